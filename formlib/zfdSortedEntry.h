// Small block items of page layouts: a byte with an offset encoding, words
// and word tables, the reader of coordinates whose width (one or two bytes)
// is set by the owning layout, the layout entry that places one field on a
// form page, and the level flag of the table drawing code.
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"

// One byte held as a 16-bit value. A value set as "not given" is stored
// raised by 255, so a stored byte of 255 or more reads back lowered by 255.
class zfdByteItem : public zfdBlockItem {
 public:
  zfdByteItem() = default;
  std::uint32_t GetSize() const override { return 1; }
  // Reads the byte (0 when it does not fit).
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Stores v when `given` is non-zero, else v + 255.
  void SetValue(std::uint16_t v, int given) { m_value = static_cast<std::uint16_t>(given ? v : v + 255); }
  // The stored value below 255, else the stored value less 255.
  std::uint16_t GetValue() const { return m_value < 255 ? m_value : static_cast<std::uint16_t>(m_value - 255); }
  std::uint16_t GetStoredValue() const { return m_value; }

 private:
  std::uint16_t m_value = 0;
};

// One little-endian 16-bit value.
class zfdWordItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2005;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 2; }
  // Reads the word (0 when it does not fit).
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetValue() const { return m_value; }

 private:
  std::uint16_t m_value = 0;
};

// A fixed table of 16-bit words.
class zfdWordTable : public zfdFixedTable {
 public:
  zfdWordTable() : zfdFixedTable(false, false) {}
  // 2 + 2 x the count.
  std::uint32_t GetByteSize() const { return 2u + 2u * GetCount(); }
  // Word n (from 0); 0 when n is not below the count or lies outside the bytes.
  std::uint16_t GetAt(std::uint16_t n) const;
};

// Reads coordinates of width 1 (a byte) or 2 (a little-endian word).
class zfdCoordReader {
 public:
  explicit zfdCoordReader(std::uint16_t width = 2) : m_width(width) {}
  std::uint16_t GetWidth() const { return m_width; }
  void SetWidth(std::uint16_t width) { m_width = width; }

  // Reads one value at *data and advances *data past it: 0. Any other width
  // reads nothing and answers width - 2. The caller has checked that the
  // bytes are present.
  int ReadValue(const std::uint8_t** data, std::int32_t* value) const;
  // Two values one after the other; the first non-zero answer.
  int ReadPair(const std::uint8_t** data, std::int32_t* first, std::int32_t* second) const;

 private:
  std::uint16_t m_width;
};

// The layout entry of one field on a form page: its rectangle in form units
// (four coordinates of the layout's width w), a value byte, a flags byte
// (bits 0 and 1), an extra byte and the entry kind; 4w + 4 bytes.
class zfdSortedEntry : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2006;
  // The kind that follows from the field's value type.
  static constexpr std::uint16_t kKindByValueType = 4;
  // A check box, and a row of choice boxes (see GetBoxes).
  static constexpr std::uint16_t kKindCheckBox = 2;
  static constexpr std::uint16_t kKindChoiceBoxes = 3;

  explicit zfdSortedEntry(std::uint16_t width = 2) : m_reader(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 4u * m_reader.GetWidth() + 4u; }
  // Reads the record; an entry that does not fit stays unbound and keeps
  // what it held.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetWidth() const { return m_reader.GetWidth(); }
  std::int32_t GetLeft() const { return m_left; }
  std::int32_t GetTop() const { return m_top; }
  std::int32_t GetRight() const { return m_right; }
  std::int32_t GetBottom() const { return m_bottom; }
  const zfdByteItem& GetValueItem() const { return m_value; }
  // Flag bit 0: a table place's rows run down (clear: across).
  std::uint16_t RowsRunDown() const { return m_rowsRunDown; }
  // Flag bit 1: the place is a scrolling window of its rows (clear: the
  // rows are spread evenly over the place).
  std::uint16_t IsScrollingPlace() const { return m_scrollingPlace; }
  std::uint16_t GetExtra() const { return m_extra; }
  std::uint16_t GetStoredKind() const { return m_kind; }
  // The stored kind; kind 4 gives 2 for value types 1-3, 0 for 7, 8, 9 and
  // 22, and 1 for every other type.
  std::uint16_t GetKind(std::uint16_t valueType) const;
  // The boxes a place of the stored kind draws: a check box (kind 2) is one
  // box, checked when the field holds the value byte; a row of choice
  // boxes (kind 3) has the value byte's number of boxes, and the field's
  // value k checks box k. 0 for a place that shows its value as text.
  // *checked receives the box that holds the mark (from 1), 0 for none or
  // when the field holds no value (hasValue false).
  std::uint16_t GetBoxes(std::int32_t value, bool hasValue, std::uint16_t* checked) const;

 private:
  zfdCoordReader m_reader;
  zfdByteItem m_value;
  std::int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  std::uint16_t m_rowsRunDown = 0;
  std::uint16_t m_scrollingPlace = 0;
  std::uint16_t m_extra = 0;
  std::uint16_t m_kind = kKindByValueType;
};

// The nesting level flag of the table drawing code.
class zfdLevelFlag {
 public:
  void Init() { m_level = 1; }
  // Sets the level to 1; 1 when a is not 0 or flag is 0.
  int Test(int a, int flag) {
    m_level = 1;
    return (a != 0 || flag == 0) ? 1 : 0;
  }
  // 1 for flag 0, 2 for flag 1, 3 otherwise.
  static int KindOf(int flag) { return flag == 0 ? 1 : (flag == 1 ? 2 : 3); }
  // 1 when the level is n or more.
  int AtLeast(int n) const { return m_level >= n ? 1 : 0; }
  int GetLevel() const { return m_level; }

 private:
  int m_level = 1;
};
