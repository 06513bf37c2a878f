// What every title file holds, shared by the writer and the
// reader. A title file is an SQLite database marked with the application id
// and version below, holding exactly the tables of kTitleTables (docs/formats.md,
// "Help titles").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zhp {

// "CvHT" in the database header's application id.
inline constexpr std::int32_t kApplicationId = 0x43764854;
// The version this program writes and the newest it reads.
inline constexpr std::int32_t kTitleVersion = 1;

// Limits on what a title hands out: the caption, the information texts, topic
// and context names, picture names.
inline constexpr std::size_t kMaxNameBytes = 255;
// Each of a topic's data, upper region, body and plain text.
inline constexpr std::size_t kMaxTopicBytes = 256 * 1024;
// One picture.
inline constexpr std::size_t kMaxMediaBytes = 2 * 1024 * 1024;
// The information lists a title keeps beside its caption.
inline constexpr int kEntryList = 13;
inline constexpr int kValueList = 14;
// No address: the hash a context name may not have.
inline constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

struct zhpTableText {
  std::string_view name;
  std::string_view sql;
};

// The statements that make a title's tables, in the order the writer runs
// them; the reader compares the stored text of each with these.
inline constexpr zhpTableText kTitleTables[] = {
    {"title", "CREATE TABLE title(caption TEXT NOT NULL, contents TEXT NOT NULL) STRICT"},
    {"info",
     "CREATE TABLE info(list INTEGER NOT NULL, position INTEGER NOT NULL, value INTEGER NOT NULL, "
     "text TEXT NOT NULL, PRIMARY KEY(list, position)) STRICT"},
    {"topic",
     "CREATE TABLE topic(number INTEGER PRIMARY KEY, name TEXT NOT NULL, data TEXT NOT NULL, "
     "upper TEXT NOT NULL, body TEXT NOT NULL, plain TEXT NOT NULL) STRICT"},
    {"context",
     "CREATE TABLE context(name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, hash INTEGER NOT NULL UNIQUE, "
     "topic INTEGER NOT NULL, position INTEGER NOT NULL) STRICT"},
    {"media", "CREATE TABLE media(name TEXT NOT NULL PRIMARY KEY, data BLOB NOT NULL) STRICT"},
    {"search",
     "CREATE VIRTUAL TABLE search USING fts5(name, plain, content='topic', content_rowid='number')"},
};

// The address of a context name: FNV-1a over its bytes with ASCII letters
// taken in lower case (context names ignore case). Stable across builds, so a
// place kept in a return finds its topic again after the title is rebuilt.
std::uint32_t zhpContextHash(std::string_view name);

// A plain name: 1 to 255 letters, digits, '_', '-' and '.', not starting
// with '.'. Names that become file names (titles, clips, pictures) and
// context names are plain.
bool zhpIsPlainName(std::string_view name);

}  // namespace zhp
