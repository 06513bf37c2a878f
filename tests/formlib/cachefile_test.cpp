// The definition cache file and the link file on their own: layouts, round
// trips, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include <sys/stat.h>

#include "formlib/zfdDefinitionCache.h"
#include "formlib/zfdLinkFile.h"
#include "tests/support/tempdir.h"

using testsupport::TempDir;

namespace {

// Reads in binary so that byte offsets match the file exactly. A file that can't be opened gives
// an empty string, which the callers' size or substring checks then catch.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds one set holding one form, for caches whose layout is checked byte by byte. A source is a
// file index, a group and a first value. The form's second source names file 0 whatever the
// argument, so the cache needs a file 0 as well as fileIndex. The set takes ownership of the form.
// EXPECT is used because gtest's ASSERT macros can't return from a function with a result.
std::unique_ptr<zfdCacheSetEntry> MakeSet(const char* name, std::uint16_t number, std::uint16_t fileIndex) {
  auto set = std::make_unique<zfdCacheSetEntry>();
  set->name = name;
  set->number = number;
  set->flags = -2;
  set->recordId = 18500;
  set->sources.push_back({fileIndex, 1, 1});
  auto form = std::make_unique<zfdCacheFormEntry>();
  form->name = "F1040";
  form->number = 7;
  form->flags = 0x1000;
  form->recordId = 18000;
  form->kind = 2;
  form->maxCopies = 3;
  form->sources.push_back({fileIndex, 2, 1});
  form->sources.push_back({0, 4, 0});
  EXPECT_EQ(set->AddFormEntry(std::move(form)), 0);
  return set;
}

}  // namespace

TEST(PackedFileTime, PacksLocalTimeAndUnpacksIt) {
  std::tm local{};
  local.tm_year = 98, local.tm_mon = 1, local.tm_mday = 14, local.tm_hour = 13, local.tm_min = 5, local.tm_sec = 9;
  // A negative value lets mktime decide whether daylight saving applies. The local clock time is
  // fixed, so the expected packed value is the same in any time zone.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  const std::uint32_t packed = zfdPackFileTime(t);
  // Months count from zero and take 32 day slots each, so no two dates share a number. Here (1177
  // * 32 + 14) * 86400 + 47109 = 3255426309, which fits 32 bits but not a signed int, hence the
  // unsigned literal.
  EXPECT_EQ(packed, ((98u * 12 + 1) * 32 + 14) * 86400 + 13 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(zfdUnpackFileTime(packed), t);
}

TEST(PackedFileTime, WrapsPast2029WithoutColliding) {
  // From mid-2029 the packed value no longer fits 32 bits; it wraps, and
  // neighbouring times still pack to different values.
  std::tm local{};
  local.tm_year = 131, local.tm_mon = 5, local.tm_mday = 1, local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  // The sum is formed in 64 bits to keep the carry: 50465 * 86400 + 43200 = 4360219200. Cutting it
  // to 32 bits takes off 4294967296 and leaves 65251904.
  const std::uint64_t exact = ((131ull * 12 + 5) * 32 + 1) * 86400 + 12 * 3600;
  ASSERT_GT(exact, 0xFFFFFFFFull);
  EXPECT_EQ(zfdPackFileTime(t), static_cast<std::uint32_t>(exact));
  EXPECT_NE(zfdPackFileTime(t), zfdPackFileTime(t + 1));
  EXPECT_EQ(zfdPackFileTime(t), zfdPackFileTime(t));
}

// The stamp stands for the library's contents: the files' times (one
// installation's and another's) leave it as it is, a file's check of its
// bytes changes it; the check is the entry's first word.
TEST(DefinitionCacheFile, StampFollowsTheFilesBytesNotTheirTimes) {
  TempDir dir;
  // Makes caches that differ only in the file's time and check, so a difference between stamps can
  // come from nothing else. Restamp comes last, once the check and the set are in place.
  auto make = [](std::uint32_t time, std::uint16_t check) {
    auto cache = std::make_unique<zfdDefinitionCache>();
    std::uint16_t index = 0;
    EXPECT_EQ(cache->AddFileEntry("FEDERAL.FL1", time, &index), 0);
    cache->GetFileEntry(index)->SetCheck(check);
    EXPECT_EQ(cache->AddSetEntry(MakeSet("US1040", 2, 0)), 0);
    cache->Restamp();
    return cache;
  };
  const auto installed = make(5, 0x1234);
  EXPECT_NE(installed->GetStamp(), 0u);
  EXPECT_EQ(make(0x7000000, 0x1234)->GetStamp(), installed->GetStamp());
  EXPECT_NE(make(5, 0x1235)->GetStamp(), installed->GetStamp());
  EXPECT_FALSE(installed->HasUncheckedFile());
  // A check of zero marks a file whose bytes haven't been checked, so zero can't serve as a real
  // check value.
  EXPECT_TRUE(make(5, 0)->HasUncheckedFile());

  const std::string path = dir / "ctfcache";
  ASSERT_EQ(installed->Write(path), 0);
  // The file entry starts at 10, after the signature, the tag and the file count, and its check is
  // stored low byte first. The literal is split because "\x12FE" would be read as one hex escape.
  EXPECT_EQ(ReadAll(path).substr(10, 4), std::string("\x34\x12" "FE", 4));
  zbsStatus status = 0;
  zfdDefinitionCache read(&status, path);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read.GetFileEntry(0)->GetCheck(), 0x1234);
  EXPECT_EQ(read.GetStamp(), installed->GetStamp());
  // Even empty input must give a non-zero check, or such a file would look unchecked.
  EXPECT_NE(zfdDefinitionCache::CheckOf(nullptr, 0), 0);
}

// A cache written at installation is read by every user's start: it is
// readable by others, as far as the umask lets it be.
TEST(DefinitionCacheFile, IsWrittenReadableByOthersUnderTheUmask) {
  TempDir dir;
  zfdDefinitionCache cache;
  std::uint16_t index = 0;
  ASSERT_EQ(cache.AddFileEntry("FEDERAL.FL1", 5, &index), 0);
  // The umask belongs to the whole process, so the earlier one is kept and put back after the loop
  // for the tests that follow.
  const mode_t before = umask(022);
  // Each expected mode is 0666 with the mask's bits removed: 0666 without 027 is 0640.
  for (const auto& [mask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {027, 0640}, {077, 0600}}) {
    umask(mask);
    // Each mask gets a file name of its own, so every write creates a new file and no mode is
    // carried over from an earlier round.
    const std::string path = dir / ("ctfcache" + std::to_string(mask));
    ASSERT_EQ(cache.Write(path), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, expected) << std::oct << mask;
  }
  umask(before);
}

TEST(DefinitionCacheFile, WritesTheLayoutAndReadsItBack) {
  TempDir dir;
  zfdDefinitionCache cache;
  std::uint16_t index = 0;
  ASSERT_EQ(cache.AddFileEntry("ZZ.FL1", 0x01020304, &index), 0);
  // Files are kept in name order, so FEDERAL.FL1 takes index 0 and ZZ.FL1 moves to 1. The sets
  // below are made after both files are in and use these final indexes.
  ASSERT_EQ(cache.AddFileEntry("FEDERAL.FL1", 5, &index), 0);
  EXPECT_EQ(index, 0);
  // The name has 14 characters and the field in the file holds 13 bytes, so it is refused rather
  // than cut.
  EXPECT_EQ(cache.AddFileEntry("FOURTEENCHARS1", 5, &index), zbs::kBadArgument);
  ASSERT_EQ(cache.AddSetEntry(MakeSet("US1040", 2, 1)), 0);
  ASSERT_EQ(cache.AddSetEntry(MakeSet("CA540", 3, 0)), 0);
  const std::string path = dir / "ctfcache";
  ASSERT_EQ(cache.Write(path), 0);
  EXPECT_NE(cache.GetStamp(), 0u);

  const std::string bytes = ReadAll(path);
  // The total is 192: a 10-byte header, two 19-byte file entries, a 2-byte set count, and for each
  // set 29 fixed bytes, one 6-byte source, a 24-byte form and the form's two sources.
  ASSERT_EQ(bytes.size(), 4 + 4 + 2 + 2 * 19 + 2 + 2 * (29 + 6 + 24 + 12));
  EXPECT_EQ(bytes.substr(0, 8), std::string("FFC2\x13\x06\x18\x1D", 8));
  EXPECT_EQ(bytes.substr(8, 2), std::string("\x02\x00", 2));
  // First file entry: zero word, name padded to 13 bytes, packed time.
  EXPECT_EQ(bytes.substr(10, 19), std::string("\0\0FEDERAL.FL1\0\0\x05\0\0\0", 19));
  // The second entry starts at 10 + 19 = 29, and its time follows the 2-byte word and the 13-byte
  // name. It is stored low byte first.
  EXPECT_EQ(bytes.substr(29 + 15, 4), std::string("\x04\x03\x02\x01", 4));
  // Sets in name order: CA540 first.
  EXPECT_EQ(bytes.substr(50, 5), "CA540");

  zbsStatus status = 0;
  zfdDefinitionCache read(&status, path);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read.GetStamp(), cache.GetStamp());
  ASSERT_EQ(read.GetFileCount(), 2);
  EXPECT_EQ(read.GetFileEntry(1)->GetName(), "ZZ.FL1");
  EXPECT_EQ(read.GetFileEntry(1)->GetPackedTime(), 0x01020304u);
  EXPECT_EQ(read.GetFileEntry(2), nullptr);
  ASSERT_EQ(read.GetSetCount(), 2);
  // US1040 was added first but is at index 1, because CA540 sorts before it.
  const zfdCacheSetEntry* us = read.GetSetEntry(1);
  EXPECT_EQ(us->name, "US1040");
  EXPECT_EQ(us->number, 2);
  // The flags are signed and must come back negative from their stored form.
  EXPECT_EQ(us->flags, -2);
  EXPECT_EQ(us->recordId, 18500);
  ASSERT_EQ(us->GetSourceCount(), 1);
  EXPECT_EQ(us->GetSource(0)->fileIndex, 1);
  EXPECT_EQ(us->GetSource(1), nullptr);
  const zfdCacheFormEntry* form = us->GetFormEntry(0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->name, "F1040");
  EXPECT_EQ(form->kind, 2);
  EXPECT_EQ(form->maxCopies, 3);
  EXPECT_EQ(form->flags, 0x1000);
  ASSERT_EQ(form->GetSourceCount(), 2);
  EXPECT_EQ(form->GetSource(1)->group, 4);
  EXPECT_EQ(form->GetSource(1)->first, 0);
  EXPECT_EQ(us->GetFormEntry(1), nullptr);
}

// Each damaged file is a good one altered at a known offset, cut short or built by hand. Damage
// must give its own status and an empty cache, while a file that doesn't exist is no error.
TEST(DefinitionCacheFile, MissingAndDamagedFiles) {
  TempDir dir;
  zfdDefinitionCache cache;
  std::uint16_t index;
  ASSERT_EQ(cache.AddFileEntry("A.FL1", 1, &index), 0);
  ASSERT_EQ(cache.AddSetEntry(MakeSet("US1040", 2, 0)), 0);
  const std::string good = dir / "good";
  ASSERT_EQ(cache.Write(good), 0);
  const std::string bytes = ReadAll(good);

  std::string unsorted = bytes;  // two entries out of name order
  std::string badSource = bytes;
  badSource[10 + 19 + 2 + 29] = 1;  // the set's source names file 1 of 1
  std::string tooMany = bytes;
  // The set starts at 31 and its source count is at 25 within it, low byte first. At 6 bytes each,
  // 10922 sources would need 65532 bytes, far more than the file has. The expected status is about
  // the count, not a failed read.
  tooMany[10 + 19 + 2 + 25] = static_cast<char>(10922 & 0xFF);
  tooMany[10 + 19 + 2 + 26] = static_cast<char>(10922 >> 8);
  // B comes before A, which breaks the name order. The lengths are given explicitly because the
  // text is full of zero bytes, which would otherwise end it.
  std::string twoFiles = std::string("FFC2\x13\x06\x18\x1D\x02\x00", 10) + std::string("\0\0B\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 19) +
                         std::string("\0\0A\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 19) + std::string("\0\0", 2);
  // Wrong contents give kCorrupt, and a file that ends early gives kReadFailed. The empty file is
  // the exception: it has no signature to match, so it counts as corrupt.
  struct Case {
    const char* name;
    std::string bytes;
    zbsStatus status;
  } cases[] = {
      {"signature", "FFC1" + bytes.substr(4), zbs::kCorrupt},
      {"tag", bytes.substr(0, 4) + "\x13\x06\x18\x1E" + bytes.substr(8), zbs::kCorrupt},
      {"empty", "", zbs::kCorrupt},
      {"short header", bytes.substr(0, 9), zbs::kReadFailed},
      {"short file entry", bytes.substr(0, 20), zbs::kReadFailed},
      {"short set", bytes.substr(0, 40), zbs::kReadFailed},
      {"short sources", bytes.substr(0, bytes.size() - 1), zbs::kReadFailed},
      {"source file index", badSource, zbs::kCorrupt},
      {"too many sources", tooMany, zfd::kTooManySources},
      {"unsorted files", twoFiles, zbs::kCorrupt},
  };
  for (const Case& c : cases) {
    zbsStatus status = 0;
    zfdDefinitionCache read(&status, dir.Write(c.name, c.bytes));
    EXPECT_EQ(status, c.status) << c.name;
    // Nothing read before the damage may remain: in "short sources" the file entry is whole and
    // only the last byte is missing, yet both counts must be zero.
    EXPECT_EQ(read.GetFileCount(), 0) << c.name;
    EXPECT_EQ(read.GetSetCount(), 0) << c.name;
  }
  // A missing file, or even a missing folder, reads as an empty cache with status 0.
  zbsStatus status = 0;
  zfdDefinitionCache missing(&status, dir / "none");
  EXPECT_EQ(status, 0);
  zfdDefinitionCache noFolder(&status, dir / "none/ctfcache");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(noFolder.GetSetCount(), 0);
}

TEST(DefinitionCacheFile, WriteReplacesTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  // The old file's name is in capitals and the write below uses small letters. Write has to find
  // the existing name regardless of case and keep it, or the folder would end up with two files.
  dir.Write("CTFCACHE", "old contents");
  zfdDefinitionCache cache;
  ASSERT_EQ(cache.Write(dir / "ctfcache"), 0);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++count;
    EXPECT_EQ(entry.path().filename(), "CTFCACHE");
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ReadAll(dir / "CTFCACHE").substr(0, 4), "FFC2");
}

// --- link file -----------------------------------------------------------------------

namespace {

// The key is all eight bytes of the id. Link entries are held in a map by this string, so they are
// encoded in key order.
std::string Key(const char* name) { return std::string(zbsId8(name).GetBytes(), 8); }

// Builds an entry whose links all read the one item SRC. Source fields are numbered 1, 2, 3 in the
// order of the list, and a field listed twice gets two links.
zfdLinkEntryBuilder EntryWithLinksOn(std::initializer_list<std::uint16_t> fields, std::uint16_t fieldCount) {
  zfdLinkEntryBuilder entry(fieldCount);
  std::uint16_t item = 0;
  EXPECT_EQ(entry.AddItem({zbsId8("SRC"), 4, 1}, &item), 0);
  std::uint16_t source = 1;
  for (std::uint16_t f : fields) EXPECT_EQ(entry.AddLink({f, item, source++, 0, 0}), 0);
  return entry;
}

}  // namespace

TEST(LinkFile, FirstLinkMapAndLookups) {
  TempDir dir;
  std::map<std::string, zfdLinkEntryBuilder> entries;
  entries.emplace(Key("FORMB"), EntryWithLinksOn({5, 2, 2}, 6));
  zfdLinkEntryBuilder other(2);
  std::uint16_t a = 0, b = 0, again = 0;
  ASSERT_EQ(other.AddItem({zbsId8("S1"), 0, 0}, &a), 0);
  ASSERT_EQ(other.AddItem({zbsId8("S2"), 3, 9}, &b), 0);
  // Adding an equal item returns the index of the first one, so the entry ends up with two items,
  // not three.
  ASSERT_EQ(other.AddItem({zbsId8("S1"), 0, 0}, &again), 0);
  EXPECT_EQ(again, a);
  // Field 1's links: flag bit 0 first, then by item, then by source field.
  ASSERT_EQ(other.AddLink({1, b, 7, 0, 0}), 0);
  ASSERT_EQ(other.AddLink({1, a, 8, 0, 0}), 0);
  ASSERT_EQ(other.AddLink({1, b, 2, 1, 0x1234}), 0);
  ASSERT_EQ(other.AddLink({1, a, 3, 0, 0}), 0);
  entries.emplace(Key("FORMA"), std::move(other));
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(zfdEncodeLinkFile(0xA1B2C3D4, entries, &bytes), 0);
  ASSERT_GE(bytes.size(), 8u);
  // The header is 8 bytes: the signature, the library sum from offset 2 and the entry count at 6,
  // low bytes first. Index entries of 16 bytes follow, each a key, an offset at 8 and a size at
  // 12.
  EXPECT_EQ(bytes[0], 0xDC);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], 0xD4);
  EXPECT_EQ(bytes[6], 2);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), Key("FORMA"));
  EXPECT_EQ(bytes[16], 8 + 32);  // the first entry follows the index
  const std::string path = dir.Write("US1040.ALC", std::string(bytes.begin(), bytes.end()));

  zfdLinkFile file;
  ASSERT_EQ(file.Open(path), 0);
  EXPECT_EQ(file.GetLibrarySum(), 0xA1B2C3D4u);
  zbsStatus status = 0;
  // A form without an entry is no error: the result is null and the status stays 0, so callers
  // must test both.
  EXPECT_EQ(file.Lookup(&status, zbsId8("NOFORM")), nullptr);
  EXPECT_EQ(status, 0);

  zfdLinkEntry* entry = file.Lookup(&status, zbsId8("FORMB"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(file.Lookup(&status, zbsId8("FORMB")), entry);  // kept after the first read
  EXPECT_EQ(entry->GetLinkCount(), 0);                        // not locked
  // Lock has to come before any reading of links. It also checks the entry's contents and can
  // fail.
  ASSERT_EQ(entry->Lock(), 0);
  EXPECT_EQ(entry->GetFieldCount(), 6);
  EXPECT_EQ(entry->GetLinkCount(), 3);
  // The links sort to fields 2, 2, 5, and the map gives the number of links on lower fields. A
  // field's count is the next value less its own: 2 - 0 for field 2, 3 - 2 for field 5. The last
  // field is closed by the link count, 3 - 3 = 0.
  const std::uint16_t map[] = {0, 0, 2, 2, 2, 3};
  for (std::uint16_t f = 1; f <= 6; ++f) EXPECT_EQ(entry->GetFirstLink(f), map[f - 1]) << f;
  EXPECT_EQ(entry->GetLinkCountOfField(2), 2);
  EXPECT_EQ(entry->GetLinkCountOfField(5), 1);
  EXPECT_EQ(entry->GetLinkCountOfField(6), 0);
  // A field beyond the entry's six has no links, and asking for it is not a failure.
  EXPECT_EQ(entry->GetLinkCountOfField(7), 0);
  zfdLink link;
  zfdLinkItem item;
  // Link positions count from zero, unlike fields. The link on field 5 was added first but sorts
  // last, at 2.
  ASSERT_TRUE(entry->GetLink(2, &link, &item));
  EXPECT_EQ(link.field, 5);
  EXPECT_EQ(item.key, zbsId8("SRC"));
  EXPECT_EQ(item.formIndex, 4);
  EXPECT_FALSE(entry->GetLink(3, &link, &item));
  entry->Unlock();

  entry = file.Lookup(&status, zbsId8("FORMA"));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->Lock(), 0);
  EXPECT_EQ(entry->GetItemCount(), 2);
  // Rows are item, source field and table word. The flagged link leads although its item is 1;
  // then come item 0 with source fields 3 and 8, and item 1 with 7.
  const std::uint16_t order[][3] = {{1, 2, 0x1234}, {0, 3, 0}, {0, 8, 0}, {1, 7, 0}};
  for (std::uint16_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(entry->GetLink(i, &link, nullptr));
    EXPECT_EQ(link.item, order[i][0]) << i;
    EXPECT_EQ(link.sourceField, order[i][1]) << i;
    EXPECT_EQ(link.tableWord, order[i][2]) << i;
  }
  EXPECT_EQ(entry->GetLinkCountOfField(2), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Lookup(&status, zbsId8("FORMA")), nullptr);
}

TEST(LinkFile, DamagedFilesAreRefused) {
  TempDir dir;
  std::map<std::string, zfdLinkEntryBuilder> entries;
  entries.emplace(Key("FORMB"), EntryWithLinksOn({1, 2}, 2));
  std::vector<std::uint8_t> encoded;
  ASSERT_EQ(zfdEncodeLinkFile(7, entries, &encoded), 0);
  const std::string good(encoded.begin(), encoded.end());
  EXPECT_TRUE(zfdLinkFile::IsCurrent(dir.Write("good.ALC", good), 7));
  EXPECT_FALSE(zfdLinkFile::IsCurrent(dir / "good.ALC", 8));  // made for another library
  // A file that holds only the signature has no sum to compare, so it isn't current.
  EXPECT_FALSE(zfdLinkFile::IsCurrent(dir.Write("sig.ALC", std::string("\xDC\xFE", 2)), 7));
  EXPECT_FALSE(zfdLinkFile::IsCurrent(dir / "missing.ALC", 7));

  std::string hugeCount = good;
  // A count of 255 would need an index of 255 * 16 = 4080 bytes, more than the file holds.
  hugeCount[6] = '\xFF';
  std::string pastEnd = good;
  pastEnd[8 + 12] = '\x7F';  // the entry's size
  std::string badSignature = good;
  badSignature[0] = 0;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"count", hugeCount}, {"size", pastEnd}, {"signature", badSignature}, {"short", good.substr(0, 5)}};
  for (const Case& c : cases) {
    zfdLinkFile file;
    // Damage to the header or the index is found when the file is opened, before any entry is
    // looked up.
    EXPECT_EQ(file.Open(dir.Write(c.name, c.bytes)), zbs::kCorrupt) << c.name;
  }

  // An entry whose counts overrun its bytes, or whose map passes its links.
  const std::size_t entryAt = 8 + 16;
  std::string overrun = good;
  // The entry starts at 24. Two bytes, the 11-byte item and two more bytes put the map at 39, the
  // link count at 43 and the first link's item at 47, after its field word.
  overrun[entryAt + 2 + 11 + 2 + 4] = 9;  // link count 9 of 2 stored
  std::string badMap = good;
  badMap[entryAt + 2 + 11 + 2] = 5;  // first link of field 1 beyond the links
  std::string badItem = good;
  badItem[entryAt + 2 + 11 + 2 + 4 + 2 + 2] = 3;  // a link naming item 3 of 1
  for (const std::string& bytes : {overrun, badMap, badItem}) {
    zfdLinkFile file;
    // Open succeeds because the index is intact. The damage lies inside the entry, so Lookup still
    // returns it and only Lock refuses it, leaving no links to read.
    ASSERT_EQ(file.Open(dir.Write("entry", bytes)), 0);
    zbsStatus status = 0;
    zfdLinkEntry* entry = file.Lookup(&status, zbsId8("FORMB"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Lock(), zbs::kCorrupt);
    EXPECT_EQ(entry->GetLinkCount(), 0);
  }
  // An entry with no bytes at all gets a status of its own, distinct from kCorrupt.
  zfdLinkEntry empty({});
  EXPECT_EQ(empty.Lock(), zbs::kNullItem);
}
