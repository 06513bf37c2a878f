// Per-item blocks of a form definition's calculation data, and its lookup
// tables. The layouts are the project's own (docs/formats.md); all numbers
// are little-endian.
//
// Blocks 2700 (own-form inputs), 2800 (targets) and 2900 (other-form
// inputs) are keyed-offset blocks like 2600: a 16-bit count, then entries
// {16-bit item number, 16-bit offset from the block's first byte} in rising
// item order, then the records. A 2700 or 2800 record is a 16-bit count k
// and k field numbers (rising in the blocks formlib writes). A 2900 record
// is a 16-bit group count g, then g groups in rising order of their form
// name: the eight-character form name, a 16-bit count k and k
// eight-character field names in rising order. An item without an entry
// reads or computes nothing.
//
// Block 14000 + n (lookup table n): a 16-bit row count, the key type byte,
// the result type byte, then per row a 32-bit key and a 32-bit result, keys
// rising.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"

class zfdFormDef;

// One item's record of block 2700 or 2800.
class zfdItemFieldsRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return IsBound() ? 2u + 2u * m_count : 0; }
  // Unbound when the count or the numbers do not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetCount() const { return IsBound() ? m_count : 0; }
  // Field number i; 0 when i is not below the count.
  std::uint16_t GetField(std::uint16_t i) const;
  // Binary search for the field number.
  bool Holds(std::uint16_t field) const;

 private:
  std::uint16_t m_count = 0;
};

// A keyed-offset block whose records belong to calculation items.
class zfdItemKeyedBlock : public zfdDataBlock {
 public:
  zfdItemKeyedBlock(zfdFormDefBase* form, std::uint16_t blockId) : zfdDataBlock(form, blockId) {}
  // The fetch's status; 203 without data; 120 (released) when the entries
  // do not fit the block.
  zbsStatus Open() override;
  zbsStatus Close() override;
  std::uint16_t GetCount() const { return m_count; }

 protected:
  // Binds the record of item n: 200 (record unbound) when the block is not
  // open, has no entry for the item, or the record does not fit.
  zbsStatus Bind(std::uint16_t item, zfdBlockItem& record) const;

 private:
  std::uint16_t m_count = 0;
};

// Blocks 2700 and 2800.
class zfdItemFieldsBlock : public zfdItemKeyedBlock {
 public:
  static constexpr std::uint16_t kInputs = 2700;
  static constexpr std::uint16_t kTargets = 2800;

  zfdItemFieldsBlock(zfdFormDefBase* form, std::uint16_t blockId) : zfdItemKeyedBlock(form, blockId) {}
  // Positions the record cursor on item n (counted from 1): 200 (record
  // unbound) when the block is not open or has no record for the item.
  zbsStatus Position(std::uint16_t item, zfdItemFieldsRecord& record) const { return Bind(item, record); }
};

// One item's record of block 2900.
class zfdCrossInputRecord : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }
  // Unbound when a group does not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetGroupCount() const { return IsBound() ? m_groups : 0; }
  // The group of the form's name: true with its position.
  bool FindForm(const zbsId8& form, std::uint16_t* position) const;
  // The form name and field count of group `position` (blanks and 0 beyond).
  zbsId8 GetForm(std::uint16_t position) const;
  std::uint16_t GetFieldCount(std::uint16_t position) const;
  // Field name i of the group; blanks beyond.
  zbsId8 GetField(std::uint16_t position, std::uint16_t i) const;
  // Whether the record lists the pair (form, field).
  bool HasPair(const zbsId8& form, const zbsId8& field) const;
  // Whether a field of group `position` is one of the targets: each name is
  // looked up in the other form's definition (`other`, locked by the
  // caller) and its number searched in the targets record.
  bool NamesTarget(std::uint16_t position, const zfdFormDef& other, const zfdItemFieldsRecord& targets) const;

 private:
  // The first byte of group `position`; null beyond.
  const std::uint8_t* Group(std::uint16_t position) const;
  std::uint16_t m_groups = 0;
  std::uint32_t m_size = 0;
};

// Block 2900.
class zfdCrossInputBlock : public zfdItemKeyedBlock {
 public:
  static constexpr std::uint16_t kBlockId = 2900;
  explicit zfdCrossInputBlock(zfdFormDefBase* form) : zfdItemKeyedBlock(form, kBlockId) {}
  // As zfdItemFieldsBlock::Position.
  zbsStatus Position(std::uint16_t item, zfdCrossInputRecord& record) const { return Bind(item, record); }
};

// Block 14000 + n.
class zfdLookupTableBlock : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kFirstBlock = 14000;
  zfdLookupTableBlock(zfdFormDefBase* form, std::uint16_t table)
      : zfdDataBlock(form, static_cast<std::uint16_t>(kFirstBlock + table)) {}
  // The fetch's status; 203 without data; 120 (released) when the rows do
  // not fit the block.
  zbsStatus Open() override;
  zbsStatus Close() override;
  std::uint16_t GetRowCount() const { return m_rows; }
  std::uint8_t GetKeyType() const { return m_data ? m_data[2] : 0; }
  std::uint8_t GetResultType() const { return m_data ? m_data[3] : 0; }
  // Row i; false when i is not below the count.
  bool GetRow(std::uint16_t i, std::int32_t* key, std::int32_t* result) const;

 private:
  const std::uint8_t* m_data = nullptr;
  std::uint16_t m_rows = 0;
};
