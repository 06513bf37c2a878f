// zfdDefinitionCache: the definition cache "ctfcache" of one library folder.
//
// The cache lists the folder's library files with their modification times
// and, for every form set and form defined in them, what the library load
// needs to make the definition (name, number, flags, record id, kind,
// maximum copies, sources). A start-up whose folder has not changed builds
// its definitions from the cache without opening a library file; files that
// are new or changed are read and the cache is written again.
//
// File layout (all numbers little-endian): "FFC2"; the format tag 13 06 18
// 1D; a 16-bit file count and 19-byte file entries {16-bit check of the
// file's bytes (0: not known), name and extension in 13 bytes NUL-padded,
// 32-bit packed time}; a 16-bit set count
// and the sets: a 29-byte set record {name 15, number 16, flags 32, record id
// 16, range flag 16, source count 16, form count 16}, its 6-byte sources
// {file index, group, first flag}, then per form a 24-byte record {name 8,
// number 16, flags 32, record id 16, kind 16, maximum copies 16, range flag
// 16, source count 16} and its sources.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zfdFormLibrary;
class zfdLibraryFile;

namespace zfd {
}

// The file's name in a folder.
inline constexpr const char* kDefinitionCacheName = "ctfcache";

// Packs a modification time (local time): ((years since 1900 x 12 + month
// 0-11) x 32 + day) x 86400 + seconds of the day. The value is kept modulo
// 2^32 (it passes 2^32 in 2029); callers compare packed values with each
// other, never an unpacked time with a file's time.
std::uint32_t zfdPackFileTime(std::time_t time);
// The local time a packed value stands for (daylight saving unknown).
std::time_t zfdUnpackFileTime(std::uint32_t packed);

// A source of a cached definition: the index of its library file in the
// cache's file table, the group, and whether it is the definition's first.
struct zfdCacheSource {
  std::uint16_t fileIndex = 0;
  std::uint16_t group = 0;
  std::uint16_t first = 0;
};

class zfdCacheFileEntry : public zbsObject {
 public:
  static constexpr std::size_t kNameSize = 13;
  // Change marks, or-ed.
  static constexpr std::uint16_t kChanged = 1;
  static constexpr std::uint16_t kGone = 2;

  zfdCacheFileEntry(const std::string& name, std::uint32_t packedTime);

  // Name and extension, at most 13 characters.
  const std::string& GetName() const { return m_name; }
  std::uint32_t GetPackedTime() const { return m_packedTime; }
  std::uint16_t GetMark() const { return m_mark; }
  void AddMark(std::uint16_t mark) { m_mark |= mark; }
  zfdLibraryFile* GetFile() const { return m_file; }
  void SetFile(zfdLibraryFile* file) { m_file = file; }
  // A check of the file's bytes, never 0 once known (see CheckOf).
  std::uint16_t GetCheck() const { return m_check; }
  void SetCheck(std::uint16_t check) { m_check = check; }

  // Whether a name can be stored in a file entry.
  static bool FitsName(const std::string& name) { return !name.empty() && name.size() <= kNameSize; }

 private:
  std::string m_name;
  std::uint32_t m_packedTime;
  std::uint16_t m_mark = 0;
  std::uint16_t m_check = 0;
  zfdLibraryFile* m_file = nullptr;  // made by the load, owned by the library
};

// Values shared by cached set and form records.
class zfdCacheDefEntry : public zbsObject {
 public:
  std::string name;
  std::uint16_t number = 0;
  std::int32_t flags = 0;
  std::uint16_t recordId = 0;
  std::uint16_t rangeFlag = 0;
  std::vector<zfdCacheSource> sources;
  // In memory only: the entry has a source in an unchanged file.
  bool used = false;

  std::uint16_t GetSourceCount() const { return static_cast<std::uint16_t>(sources.size()); }
  // Source i, or null past the end.
  const zfdCacheSource* GetSource(std::uint16_t i) const { return i < sources.size() ? &sources[i] : nullptr; }
};

class zfdCacheFormEntry : public zfdCacheDefEntry {
 public:
  std::uint16_t kind = 0;
  std::uint16_t maxCopies = 0;
};

class zfdCacheSetEntry : public zfdCacheDefEntry {
 public:
  std::uint16_t GetFormCount() const { return static_cast<std::uint16_t>(m_forms.size()); }
  // Form entry i, or null past the end.
  zfdCacheFormEntry* GetFormEntry(std::uint16_t i) const { return i < m_forms.size() ? m_forms[i].get() : nullptr; }
  // Inserts in order of the first eight characters of the name; 2 when the
  // set holds 65535 forms.
  ZBS_NODISCARD zbsStatus AddFormEntry(std::unique_ptr<zfdCacheFormEntry> form);

 private:
  std::vector<std::unique_ptr<zfdCacheFormEntry>> m_forms;
};

class zfdDefinitionCache : public zbsObject {
 public:
  // At most this many sources follow one set or form record.
  static constexpr std::uint16_t kMaxSources = 10921;

  // An empty cache (stamp 0).
  zfdDefinitionCache() = default;
  // Reads the cache file. A missing file or folder gives an empty cache and
  // status 0; a bad signature, format tag or a table that does not fit the
  // file gives kCorrupt; a file that ends early kReadFailed; too many sources 217.
  zfdDefinitionCache(zbsStatus* status, const std::string& path);
  // Builds the cache of the folder of `path` from the library's files and
  // form sets and writes it: each library file of that folder gets an entry
  // and its cache index; every set and form keeps its sources in those
  // files (definitions without any are left out). With `write` clear the
  // cache is only built; the caller writes it where it can.
  zfdDefinitionCache(zbsStatus* status, const std::string& path, const zfdFormLibrary& library, bool write = true);
  zfdDefinitionCache(const zfdDefinitionCache&) = delete;
  zfdDefinitionCache& operator=(const zfdDefinitionCache&) = delete;

  std::uint32_t GetStamp() const { return m_stamp; }
  std::uint16_t GetFileCount() const { return static_cast<std::uint16_t>(m_files.size()); }
  zfdCacheFileEntry* GetFileEntry(std::uint16_t i) const { return i < m_files.size() ? m_files[i].get() : nullptr; }
  std::uint16_t GetSetCount() const { return static_cast<std::uint16_t>(m_sets.size()); }
  zfdCacheSetEntry* GetSetEntry(std::uint16_t i) const { return i < m_sets.size() ? m_sets[i].get() : nullptr; }

  // Inserts a file entry in byte order of the names (strcmp) and answers its
  // index; the indexes of entries after it move up. kCapacity when full, 6 for a
  // name that does not fit an entry.
  ZBS_NODISCARD zbsStatus AddFileEntry(const std::string& name, std::uint32_t packedTime, std::uint16_t* index);
  // The index of the entry of that name (exact), or -1.
  std::int32_t FindFileEntry(const std::string& name) const;
  // Inserts in order of the first fifteen characters of the name.
  ZBS_NODISCARD zbsStatus AddSetEntry(std::unique_ptr<zfdCacheSetEntry> set);

  // The file's bytes for these tables: 217 for too many sources, 2 for too
  // many sets. Without times every packed time is written as 0.
  ZBS_NODISCARD zbsStatus Encode(std::string* bytes, bool withTimes = true) const;
  // Writes the file atomically (a temporary file renamed over it) and takes
  // its stamp again.
  ZBS_NODISCARD zbsStatus Write(const std::string& path);
  // Takes the stamp of the tables as they stand: a hash of everything the
  // file holds but the files' times, so that the same library files give
  // the same stamp however and whenever they were installed. The checks of
  // the files' bytes stand for their contents.
  void Restamp();
  // Whether some file entry has no check of its bytes (a cache written
  // before the checks were kept).
  bool HasUncheckedFile() const;

  // The check of a file's bytes kept in its entry: never 0.
  static std::uint16_t CheckOf(const std::uint8_t* data, std::size_t size);

 private:
  ZBS_NODISCARD zbsStatus Parse(const std::uint8_t* data, std::size_t size);

  std::uint32_t m_stamp = 0;
  std::vector<std::unique_ptr<zfdCacheFileEntry>> m_files;
  std::vector<std::unique_ptr<zfdCacheSetEntry>> m_sets;
};
