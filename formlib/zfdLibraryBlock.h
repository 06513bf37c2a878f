// Library files, the sources a definition reads its blocks from, and the
// held library blocks in their storage kinds.
//
// A library file is an indexed resource file whose records are keyed by
// (block id, group). A definition reads block B from the first of its sources
// (file, group) that holds record (B, group). Blocks read are kept in the
// definition's cache as one of four kinds: an empty marker for a block no
// source has, an inline block for up to 13 bytes, a local heap buffer for up
// to 256 bytes, and a discardable memory block above that, re-read from its
// source when its memory has been discarded.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsMemBlock.h"
#include "foundation/zbsObject.h"
#include "formlib/zfdDiscardableBlock.h"
#include "formlib/zfdMemBuffer.h"

// ---------------------------------------------------------------------------
// zfdLibraryFile: one library file known to the library.
class zfdLibraryFile : public zbsPooledObject {
 public:
  ZBS_POOLED_NEW_DECL
  zfdLibraryFile(std::string path, std::time_t modified) : m_path(std::move(path)), m_modified(modified) {}

  const std::string& GetPath() const { return m_path; }
  std::time_t GetModified() const { return m_modified; }
  std::int16_t GetCacheIndex() const { return m_cacheIndex; }
  void SetCacheIndex(std::int16_t index) { m_cacheIndex = index; }

  // Orders files by path, without regard to case.
  int Compare(const zbsObject* other) const override;

  // Opens the file as an indexed resource file and checks its header and
  // index (kCorrupt when broken). The library keeps one file open at a time and
  // reopens only when another file is asked for.
  ZBS_NODISCARD zbsStatus Open();
  // Reads record (id, subId) into the memory block: 149 when the file has no
  // such record, 120 for a broken record, 146 when it runs past the end.
  ZBS_NODISCARD zbsStatus ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId);
  // Whether the record exists (false also when the file cannot be opened).
  bool HasRecord(std::uint16_t id, std::uint16_t subId);
  // The ids of the records of one group, in index order (for listings).
  ZBS_NODISCARD zbsStatus ListGroupRecords(std::uint16_t group, std::vector<std::uint16_t>* ids);

  // Closes the file the library holds open, if any.
  static void CloseShared();

 private:
  std::string m_path;
  std::time_t m_modified;
  std::int16_t m_cacheIndex = -1;
};

// ---------------------------------------------------------------------------
// zfdLibrarySource: a group of a library file from which a definition reads.
class zfdLibrarySource : public zbsPooledObject {
 public:
  ZBS_POOLED_NEW_DECL
  zfdLibrarySource(zfdLibraryFile* file, std::uint16_t group) : m_file(file), m_group(group) {}

  zfdLibraryFile* GetFile() const { return m_file; }
  std::uint16_t GetGroup() const { return m_group; }

  // Reads record (blockId, group) into the memory block. 4 when the flag is
  // not 0; 149 when the file has no such record.
  ZBS_NODISCARD virtual zbsStatus ReadBlock(zbsMemBlock* block, std::uint16_t blockId, std::uint16_t flag);
  // 1 when the flag is 0 and the record exists, else 0.
  virtual int HasBlock(std::uint16_t blockId, std::uint16_t flag);

 private:
  zfdLibraryFile* m_file;  // not owned
  std::uint16_t m_group;
};

// ---------------------------------------------------------------------------
// zfdLibraryBlock: a held block, keyed by (block id, occurrence). Occurrence
// 0 is the block looked up by id alone; n >= 1 is the n-th source holding the
// id, in source order.
class zfdLibraryBlock : public zbsPooledObject {
 public:
  zfdLibraryBlock(std::uint16_t id, std::uint16_t occurrence, zfdLibrarySource* source)
      : m_id(id), m_occurrence(occurrence), m_source(source) {}

  std::uint16_t GetId() const { return m_id; }
  std::uint16_t GetOccurrence() const { return m_occurrence; }
  zfdLibrarySource* GetSource() const { return m_source; }

  virtual bool IsEmptyMarker() const { return false; }
  // Counts a lock and answers the data address; null when there is no data.
  virtual const std::uint8_t* Lock() { return nullptr; }
  virtual void Unlock() {}
  virtual bool IsLocked() const { return false; }
  // The block holds no data now (never loaded or its memory given up).
  virtual bool NeedsReload() const { return false; }
  virtual bool IsDiscarded() const { return false; }
  virtual std::uint32_t GetSize() const { return 0; }
  // The locked data address; null while not locked.
  virtual const std::uint8_t* GetDataAddress() const { return nullptr; }
  // Takes the bytes of a freshly read memory block; 161 when locked.
  ZBS_NODISCARD virtual zbsStatus Load(zbsMemBlock* block);
  // The most bytes this kind holds.
  virtual std::uint32_t GetCapacity() const { return 0; }
  // Gives up the data bytes; 161 when locked.
  ZBS_NODISCARD virtual zbsStatus FreeData() { return zbs::kOk; }

 private:
  std::uint16_t m_id;
  std::uint16_t m_occurrence;
  zfdLibrarySource* m_source;  // not owned; null in an empty marker
};

// Marks a block id or occurrence that no source has.
class zfdEmptyBlock : public zfdLibraryBlock {
 public:
  ZBS_POOLED_NEW_DECL
  zfdEmptyBlock(std::uint16_t id, std::uint16_t occurrence) : zfdLibraryBlock(id, occurrence, nullptr) {}
  bool IsEmptyMarker() const override { return true; }
};

// Up to 13 bytes inside the object. With length 0 it is also the placeholder
// of an occurrence that has been counted but not read.
class zfdInlineBlock : public zfdLibraryBlock {
 public:
  ZBS_POOLED_NEW_DECL
  static constexpr std::uint32_t kCapacity = 13;
  using zfdLibraryBlock::zfdLibraryBlock;

  const std::uint8_t* Lock() override;
  void Unlock() override {
    if (m_lockCount) --m_lockCount;
  }
  bool IsLocked() const override { return m_lockCount != 0; }
  bool NeedsReload() const override { return m_length == 0; }
  std::uint32_t GetSize() const override { return m_length; }
  const std::uint8_t* GetDataAddress() const override { return m_lockCount ? m_bytes : nullptr; }
  ZBS_NODISCARD zbsStatus Load(zbsMemBlock* block) override;
  std::uint32_t GetCapacity() const override { return kCapacity; }
  ZBS_NODISCARD zbsStatus FreeData() override;

 private:
  std::uint16_t m_lockCount = 0;
  std::uint8_t m_length = 0;
  std::uint8_t m_bytes[kCapacity] = {};
};

// 14 to 256 bytes (and anything up to 65535 reloaded into it) in a heap buffer.
class zfdLocalBlock : public zfdLibraryBlock {
 public:
  ZBS_POOLED_NEW_DECL
  static constexpr std::uint32_t kCapacity = 65535;
  using zfdLibraryBlock::zfdLibraryBlock;

  const std::uint8_t* Lock() override;
  void Unlock() override;
  bool IsLocked() const override { return m_buffer.IsLocked(); }
  bool NeedsReload() const override { return m_buffer.IsEmpty(); }
  std::uint32_t GetSize() const override { return m_buffer.GetLength(); }
  const std::uint8_t* GetDataAddress() const override { return m_address; }
  ZBS_NODISCARD zbsStatus Load(zbsMemBlock* block) override;
  std::uint32_t GetCapacity() const override { return kCapacity; }
  ZBS_NODISCARD zbsStatus FreeData() override { return m_buffer.Free(); }

 private:
  zfdMemBuffer m_buffer;
  const std::uint8_t* m_address = nullptr;
};

// More than 256 bytes in discardable memory, re-read from the source when the
// memory has been discarded.
class zfdGlobalBlock : public zfdLibraryBlock {
 public:
  ZBS_POOLED_NEW_DECL
  static constexpr std::uint32_t kCapacity = 2147483647;
  using zfdLibraryBlock::zfdLibraryBlock;

  const std::uint8_t* Lock() override;
  void Unlock() override;
  bool IsLocked() const override { return m_memory.IsLocked(); }
  bool NeedsReload() const override { return !m_memory.HasMemory(); }
  bool IsDiscarded() const override { return m_memory.IsDiscarded(); }
  std::uint32_t GetSize() const override { return m_memory.GetSize(); }
  const std::uint8_t* GetDataAddress() const override { return m_address; }
  ZBS_NODISCARD zbsStatus Load(zbsMemBlock* block) override;
  std::uint32_t GetCapacity() const override { return kCapacity; }
  ZBS_NODISCARD zbsStatus FreeData() override;

  // For tests: discards the memory as the system may while it is unlocked.
  bool Discard() { return m_memory.SimulateDiscard(); }

 private:
  zfdDiscardableBlock m_memory;
  const std::uint8_t* m_address = nullptr;
};
