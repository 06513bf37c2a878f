// A block holding one 32-bit number tested against a range, and the table of
// fixed-size elements sorted by a 16-bit key with the item through which one
// element is read.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdTableBlock.h"

// A block whose data is one little-endian 32-bit unsigned number.
class zfdULongBlock : public zfdDataBlock {
 public:
  zfdULongBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdDataBlock(owner, blockId) {}
  ~zfdULongBlock() override;
  // Opens the block, reads the number and closes it. The status of Open
  // passes through (202 without the block); a block shorter than four bytes
  // gives 203. The value is 0 on any failure.
  std::uint32_t GetValue(zbsStatus* status);
  // 1 when the status is 0 and low <= value <= high (unsigned), else 0.
  std::uint16_t IsInRange(zbsStatus* status, std::uint32_t high, std::uint32_t low);
};

// Block 2401 of a form definition: the version of its calculation data,
// which the reader of block 2600 requires to be 12 or 13.
class zfdVersionBlock2401 : public zfdULongBlock {
 public:
  explicit zfdVersionBlock2401(zfdFormDefBase* form) : zfdULongBlock(form, 2401) {}
  std::uint16_t IsVersionInRange(zbsStatus* status, std::uint32_t high, std::uint32_t low) {
    return IsInRange(status, high, low);
  }
};

// One element of a keyed table: a 16-bit key, then the body that the
// caller's item reads. Binding takes the key and notes where the body begins;
// BindBody binds the caller's item there.
class zfdKeyedElementItem : public zfdBlockItem {
 public:
  explicit zfdKeyedElementItem(zfdBlockItem& body) : m_body(body) {}
  std::uint32_t GetSize() const override { return m_body.GetSize() + 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // This key minus the other's, as a 16-bit signed number (it wraps).
  int Compare(const zbsObject* other) const override;
  std::uint16_t GetKey() const { return m_key; }
  void BindBody() { m_body.Bind(m_bodyAddress, GetEnd()); }

 private:
  std::uint16_t m_key = 0;
  zfdBlockItem& m_body;
  const std::uint8_t* m_bodyAddress = nullptr;
};

// A fixed table (little-endian count) of elements sorted by a 16-bit key.
class zfdKeyedTableBlock : public zfdFixedTableBlock {
 public:
  zfdKeyedTableBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdFixedTableBlock(owner, blockId, false, false) {}
  ~zfdKeyedTableBlock() override;
  // Binary search in place: 0 with the body item bound to the element's
  // body, zfd::kNotFound when no element has the key, the table is not open, empty or
  // holds more than 32767 elements, or an element lies outside the block.
  ZBS_NODISCARD zbsStatus Find(std::uint16_t key, zfdBlockItem& body) const;
  ZBS_NODISCARD zbsStatus FindByKey(std::uint16_t key, zfdBlockItem& body) const { return Find(key, body); }
};
using zfdKeyedFixedTableBlock = zfdKeyedTableBlock;
