// The field and table directories of a form definition.
//
// Each directory has a base part and an extension part, each one library
// block holding a 16-bit record count and the records: blocks 1900 and 1901
// (14-byte field records {key 8, value type, display kind, 32-bit attribute
// flags}) and blocks 2000 and 2001 (16-byte table records {key 8, first
// field, last field, word 12, word 14}). Numbers are 1-based across both
// parts: the extension's records follow the base's. Field numbers used
// everywhere else are positions in the field directory.
//
// Locks nest. The first lock fetches the blocks (again, when the definition
// has freed blocks since the last fetch); the last unlock releases them but
// keeps them held for a quick relock. Lookups on an unlocked directory answer
// 0 or null.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zfdFormDefBase;
class zfdLibraryBlock;
// Ticks of the definitions' change counter (zfdFormDef.h).
using zfdChangeTick = std::uint64_t;

class zfdTableDirectory {
 public:
  static constexpr std::uint16_t kRecordSize = 16;

  zfdTableDirectory() : zfdTableDirectory(2000, kRecordSize) {}
  zfdTableDirectory(const zfdTableDirectory&) = delete;
  zfdTableDirectory& operator=(const zfdTableDirectory&) = delete;
  virtual ~zfdTableDirectory() = default;

  // 203 for a block without data, 120 for records that do not fit their
  // block, or the status of the block lookup; the lock count is then not
  // raised.
  ZBS_NODISCARD zbsStatus Lock(zfdFormDefBase* form);
  // Releases both parts at the last unlock; serves both directories.
  ZBS_NODISCARD zbsStatus Unlock(zfdFormDefBase* form);
  bool IsLocked() const { return m_locks != 0; }
  std::uint16_t GetLockCount() const { return m_locks; }

  // Base count + extension count.
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_base.count + m_extension.count); }
  std::uint16_t GetBaseCount() const { return m_base.count; }

  // The 16-byte record of table n (1-based), null out of range or unlocked.
  const std::uint8_t* GetRecord(std::uint16_t n) const { return RecordAt(n); }
  // The first table whose first-to-last range holds the field; 0 when none.
  std::uint16_t FindTableOfField(std::uint16_t field) const;
  // The first table with that key; 0 when none.
  std::uint16_t FindByKey(const zbsId8& key) const;

 protected:
  zfdTableDirectory(std::uint16_t baseId, std::uint16_t recordSize) : m_baseId(baseId), m_recordSize(recordSize) {}

  struct Part {
    std::uint16_t count = 0;
    zfdLibraryBlock* block = nullptr;       // held, not owned
    const std::uint8_t* records = nullptr;  // while locked
    bool locked = false;                    // this part holds a lock on the block
  };
  ZBS_NODISCARD zbsStatus LockParts(zfdFormDefBase* form, bool bigEndianCount);
  const std::uint8_t* RecordAt(std::uint16_t n) const;
  // The extension's records as read (field directories clear byte 9).
  virtual void AdjustExtension(std::vector<std::uint8_t>&) const {}

 private:
  ZBS_NODISCARD zbsStatus OpenPart(zfdFormDefBase* form, Part& part, std::uint16_t blockId, bool bigEndianCount, bool extension);
  void ReleasePart(zfdFormDefBase* form, Part& part);

  std::uint16_t m_stale = 1;
  std::uint16_t m_locks = 0;
  Part m_base;
  Part m_extension;
  zfdChangeTick m_changeStamp = 0;
  std::uint16_t m_baseId;
  std::uint16_t m_recordSize;
  std::vector<std::uint8_t> m_extensionCopy;
};

class zfdFieldDirectory : public zfdTableDirectory {
 public:
  static constexpr std::uint16_t kRecordSize = 14;
  // Attribute flag of a field that belongs to a table on the form.
  static constexpr std::uint32_t kInTable = 0x40;

  zfdFieldDirectory() : zfdTableDirectory(1900, kRecordSize) {}

  // The id-range flag of the definition decides the order of the count
  // words: high byte first for forms of the 11000 range.
  ZBS_NODISCARD zbsStatus Lock(zfdFormDefBase* form, std::uint16_t idRangeFlag);

  // The 1-based field number of the key; 0 when absent or unlocked.
  std::uint16_t FindIndex(const zbsId8& key) const;
  // The 14-byte record of field n; byte 9 of extension records reads 0.
  const std::uint8_t* GetRecord(std::uint16_t n) const { return RecordAt(n); }
  // 1 when the field lies beyond the base part.
  std::uint16_t IsExtensionField(std::uint16_t n) const { return n > GetBaseCount() ? 1 : 0; }

 protected:
  void AdjustExtension(std::vector<std::uint8_t>& records) const override;

 private:
  std::uint16_t m_bigEndianCount = 0;
};
