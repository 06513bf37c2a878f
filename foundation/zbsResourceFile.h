// Indexed resource files ("XPRF", layout in foundation/xprf.h): read-only
// files of numbered records found by {id, sub-id}.
//
// A zbsResourceFile is a handle naming a file. The open files themselves
// (zbsResourceFileData) are shared through a process-wide cache: opening a
// file that is already cached shares its entry, and an entry whose last user
// lets go stays open for reuse until 40 or more cached files make room for
// others (the least recently released goes first) or CloseUnused drops it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/xprf.h"
#include "foundation/zbsFile.h"

class zbsMemBlock;
class zbsPath;
class zbsPtrArray;

// A key of the index as GetKeys lists it.
struct zbsResourceKey {
  std::uint16_t id;
  std::uint16_t subId;
};

// A container of keyed records on a file.
class zbsResourceContainer : public zbsFile {
 public:
  // Fills keys (capacity set to the number of records) with one new
  // zbsResourceKey per record, in key order; the caller deletes them.
  ZBS_NODISCARD virtual zbsStatus GetKeys(zbsPtrArray* keys) = 0;
  // The record's offset in the file, 0 when the index lists it without one;
  // kRecordNotFound when the key is not in the index.
  ZBS_NODISCARD virtual zbsStatus FindOffset(zbsResourceKey key, std::uint32_t* offset) = 0;
  // Changing operations; read-only containers answer 124.
  ZBS_NODISCARD virtual zbsStatus WriteRecord(zbsResourceKey key, zbsMemBlock* block) = 0;
  ZBS_NODISCARD virtual zbsStatus RemoveRecord(zbsResourceKey key) = 0;
  ZBS_NODISCARD virtual zbsStatus WriteIndex() = 0;
};

// An open indexed resource file: one entry of the process-wide cache.
class zbsResourceFileData : public zbsResourceContainer, private zbsXprfSource {
 public:
  // Names the file; nothing is read until Load.
  explicit zbsResourceFileData(const zbsFile& name);
  ~zbsResourceFileData() override;

  // Opens the file for reading and reads its header and index: kEndOfFile for a file
  // shorter than a header, kCorrupt for a bad header or index, kNoMemory without memory,
  // file statuses otherwise. On failure the file is closed.
  ZBS_NODISCARD zbsStatus Load();

  ZBS_NODISCARD zbsStatus GetKeys(zbsPtrArray* keys) override;
  ZBS_NODISCARD zbsStatus FindOffset(zbsResourceKey key, std::uint32_t* offset) override;
  ZBS_NODISCARD zbsStatus WriteRecord(zbsResourceKey key, zbsMemBlock* block) override;
  ZBS_NODISCARD zbsStatus RemoveRecord(zbsResourceKey key) override;
  ZBS_NODISCARD zbsStatus WriteIndex() override;

  // Reads a record: 149 when the index has no record for the key, else as
  // ReadXprfRecord.
  ZBS_NODISCARD zbsStatus ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId);
  bool HasRecord(std::uint16_t id, std::uint16_t subId) const;

  std::uint16_t GetHeaderValue() const { return m_header.value; }
  std::uint32_t GetEntryCount() const { return m_header.count; }
  bool IsSwapped() const { return m_header.IsSwapped(); }

  std::uint16_t GetUseCount() const { return m_useCount; }
  std::uint32_t GetReleaseStamp() const { return m_releaseStamp; }

 private:
  friend class zbsResourceFile;
  std::uint64_t GetSourceSize() override;
  ZBS_NODISCARD zbsStatus ReadAt(std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length,
                   std::uint32_t* count) override;

  zbsXprfHeader m_header;
  std::uint32_t m_releaseStamp = 0;  // 0 while in use
  std::uint16_t m_useCount = 0;
  std::vector<zbsXprfIndexEntry> m_index;
};

class zbsResourceFile : public zbsFile {
 public:
  // The cache keeps at least this many files open before it closes unused ones.
  static constexpr std::uint16_t kCacheSize = 40;

  zbsResourceFile() = default;
  zbsResourceFile(zbsStatus* status, const zbsPath& path) : zbsFile(status, path) {}
  // Releases the cached entry when still open.
  ~zbsResourceFile() override;

  // Opens the named file through the cache: kAlreadyOpen when this handle already
  // holds a file; 124 when the cache holds the file in another state.
  ZBS_NODISCARD zbsStatus Open();
  // kResourceNotOpen when not open; else releases the cached entry.
  ZBS_NODISCARD zbsStatus Close();
  bool IsOpen() const { return m_data != nullptr; }

  // 145 when not open; *found is 1 when the index has the key with a record.
  ZBS_NODISCARD zbsStatus HasRecord(std::uint16_t* found, std::uint16_t id, std::uint16_t subId) const;
  // 145 when not open, 149 when there is no such record; else the record's
  // data in the block.
  ZBS_NODISCARD zbsStatus ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId);
  // The open file, null when not open.
  zbsResourceFileData* GetData() const { return m_data; }

  // Closes and drops every cached file that nobody uses, last first; stops at
  // the first failure and returns it.
  ZBS_NODISCARD static zbsStatus CloseUnused();
  // What the cache holds, for tests and diagnostics.
  static std::uint16_t GetCachedCount();
  static zbsResourceFileData* GetCachedAt(std::uint16_t index);

 private:
  zbsResourceFileData* m_data = nullptr;
};

ZBS_NODISCARD zbsStatus CloseUnusedResourceFiles();
