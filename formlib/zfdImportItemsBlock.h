// Block 4410 of a form definition: the import items that map the finance
// products' data to form fields. A kind-1 record table; each record has a
// 16-byte fixed part and then its variable fields, counted eight-character
// keys one after the other. Byte 0 of a record gives the length of the
// variable part, so a record spans byte 0 + 16 bytes.
//
// Records are found by (code, byte 10) through the sorted positions: the
// word at bytes 1-2 of the record at position p is the number of the record
// that stands at position p in (code, byte 10) order.
#pragma once

#include <cstdint>
#include <vector>

#include "formlib/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdTableBlock.h"

class zfdImportItemRecord : public zfdBlockItem {
 public:
  static constexpr std::uint32_t kFixedSize = 16;

  // Byte 0 + 16; 16 when unbound.
  std::uint32_t GetSize() const override { return m_address ? kFixedSize + m_address[0] : kFixedSize; }
  // Unbound when the fixed part or the variable part does not fit.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  // Fields of the fixed part (0 when unbound).
  std::uint8_t GetVariableLength() const { return Byte(0); }
  std::uint16_t GetSortedPosition() const { return Word(1); }
  std::uint16_t GetCode() const { return Word(3); }
  // Byte 5: the item's kind; 1 and 2 are table items.
  std::uint8_t GetKind() const { return Byte(5); }
  // Byte 6: the action code ('B', 'C', 'N', 'D', ...).
  std::uint8_t GetActionCode() const { return Byte(6); }
  // Word 7: the row the item's values go to (0: the field itself).
  std::uint16_t GetRow() const { return Word(7); }
  // Bytes 9 to 15.
  std::uint8_t GetByteAt(std::uint16_t offset) const { return offset >= 9 && offset < 16 ? Byte(offset) : 0; }
  // Byte 10, the second search key.
  std::uint8_t GetSearchByte() const { return Byte(10); }

  // The counted keys of the variable part.
  std::uint16_t GetKeyCount() const;
  // Key i (from 0); blank when there is none.
  zbsId8 GetKey(std::uint16_t i) const;

 private:
  std::uint8_t Byte(std::uint16_t at) const { return m_address ? m_address[at] : 0; }
};

class zfdImportItemsBlock : public zfdTableBlock {
 public:
  explicit zfdImportItemsBlock(zfdFormDefBase* form) : zfdTableBlock(form, 4410, 1, false, false) {}

  // The record with the code and search byte: 0 and its number in
  // *position; 10350 when there is none; 120 when a record or a sorted
  // position does not fit the table.
  ZBS_NODISCARD zbsStatus FindByCode(std::uint16_t code, std::uint8_t byte, std::uint16_t* position) const;
  // The numbers of the records whose first key is the key, in record order;
  // the records are kept in rising order of their first key. 10350 when
  // there is none.
  ZBS_NODISCARD zbsStatus FindAllByKey(const zbsId8& key, std::vector<std::uint16_t>* records) const;
};
