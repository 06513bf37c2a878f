// Page layout blocks of a form definition addressed by a layout number: the
// field places (block 9105 + N) and the sectioned layout block (9140 + N).
// A form may carry several layouts; the block id of each of a layout's
// blocks is a layout code plus the layout's 16-bit number.
#pragma once

#include <cstdint>

#include "formlib/status.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdSortedEntry.h"
#include "formlib/zfdTableBlock.h"

// The object that carries a layout number. Classes that draw or read a
// layout hold one (or derive from it).
class zfdLayoutNumber {
 public:
  explicit zfdLayoutNumber(std::uint16_t number = 0) : m_number(number) {}
  std::uint16_t GetLayoutNumber() const { return m_number; }
  void SetLayoutNumber(std::uint16_t number) { m_number = number; }

 private:
  std::uint16_t m_number;
};

// code + the object's layout number (16-bit arithmetic).
inline std::uint16_t AddBlockBase(const zfdLayoutNumber& object, std::uint16_t code) {
  return static_cast<std::uint16_t>(code + object.GetLayoutNumber());
}

// Block 9105 + N: a fixed table of field places (zfdSortedEntry), place n
// - 1 belonging to field n.
class zfdLayoutBlock9105 : public zfdFixedTableBlock {
 public:
  zfdLayoutBlock9105(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdFixedTableBlock(form, AddBlockBase(object, 9105), false, false) {}
  // Binds element n - 1 (the place of field n); field 0 and fields beyond
  // the table leave the item unbound.
  void GetElement(std::uint16_t n, zfdBlockItem& item) const;
};

// Block 9140 + N: a header whose 16-bit word at byte 2 is 1 and whose
// 32-bit little-endian words at bytes 22, 26, 30 and 34 give the offsets of
// four sections from the block's first byte.
class zfdLayoutBlock9140 : public zfdDataBlock {
 public:
  static constexpr std::uint32_t kHeaderSize = 38;

  explicit zfdLayoutBlock9140(const zfdLayoutNumber& object) : zfdDataBlock(AddBlockBase(object, 9140)) {}
  zfdLayoutBlock9140(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdDataBlock(form, AddBlockBase(object, 9140)) {}

  // Fetches the block (its status when that fails): 3 without data, 10255
  // when the header word is not 1, 120 when the header or a section offset
  // lies outside the block, the block released again on each of these;
  // else records the data and the four sections.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  const std::uint8_t* GetHeader() const { return m_data; }
  // Section i (0-3) while open; null otherwise.
  const std::uint8_t* GetSection(int i) const { return (i >= 0 && i < 4) ? m_sections[i] : nullptr; }
  // Bytes from section i to the block's end; 0 when not open.
  std::uint32_t GetSectionSpan(int i) const;

 private:
  void Forget();
  const std::uint8_t* m_data = nullptr;
  const std::uint8_t* m_sections[4] = {nullptr, nullptr, nullptr, nullptr};
};
