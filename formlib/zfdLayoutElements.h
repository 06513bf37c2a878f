// Elements of compiled page layouts. Coordinates are stored with the
// layout's coordinate width w (1: one unsigned byte, 2: a little-endian
// 16-bit number); a position is x then y, an extent width then height. Other
// numbers are little-endian.
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdSortedEntry.h"

// The base of the elements whose size depends on the coordinate width.
class zfdLayoutElement : public zfdBlockItem {
 public:
  explicit zfdLayoutElement(std::uint16_t width) : m_reader(width) {}
  std::uint16_t GetWidth() const { return m_reader.GetWidth(); }
  void SetWidth(std::uint16_t width) { m_reader.SetWidth(width); }

 protected:
  // Reads n coordinates at *p (advancing it) into values; widths other than
  // 1 and 2 read zeros and step over n x w bytes.
  void ReadCoords(const std::uint8_t** p, std::int32_t* values, int n) const;
  std::uint32_t Coords(int n) const { return static_cast<std::uint32_t>(n) * GetWidth(); }
  zfdCoordReader m_reader;
};

// 2000: a bitmap place: position and the number of a bitmap record of block
// 9100 + N.
class zfdLayoutElement2000 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2000;
  explicit zfdLayoutElement2000(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(2) + 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::uint16_t GetBitmapNumber() const { return m_number; }

 private:
  std::int32_t m_x = 0, m_y = 0;
  std::uint16_t m_number = 0;
};

// 2001: a bitmap record: a word, the width in pixels, the height, and the
// rows of (width + 15) / 16 words each.
class zfdLayoutElement2001 : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2001;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  // 6 + 2 x height x words per row; 6 when unbound.
  std::uint32_t GetSize() const override;
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetWord() const { return Word(0); }
  std::uint16_t GetPixelWidth() const { return Word(2); }
  std::uint16_t GetPixelHeight() const { return Word(4); }
  std::uint16_t GetWordsPerRow() const { return static_cast<std::uint16_t>((GetPixelWidth() + 15u) / 16u); }
  const std::uint8_t* GetRows() const { return m_address ? m_address + 6 : nullptr; }
};

// 2002: a line: position, length, a style byte (high nibble a style, low
// nibble a width code), a flags byte (bit 3 clear: the start is adjusted by
// half a line thickness; bit 7 clear: the end likewise) and one more byte.
class zfdLayoutElement2002 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2002;
  explicit zfdLayoutElement2002(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(3) + 3; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetLength() const { return m_length; }
  std::uint8_t GetStyle() const { return m_style; }
  std::uint8_t GetWidthCode() const { return m_style & 0x0F; }
  std::uint8_t GetFlags() const { return m_flags; }
  std::uint8_t GetExtra() const { return m_extra; }
  bool AdjustsStart() const { return (m_flags & 0x08) == 0; }
  bool AdjustsEnd() const { return (m_flags & 0x80) == 0; }

 private:
  std::int32_t m_x = 0, m_y = 0, m_length = 0;
  std::uint8_t m_style = 0, m_flags = 0, m_extra = 0;
};

// 2004: a box: position, extent, a style byte of which the high nibble is
// kept (0x10 top, 0x20 left, 0x40 bottom, 0x80 right edge) and the width
// code of its edges (5 unless read).
class zfdLayoutElement2004 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2004;
  explicit zfdLayoutElement2004(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(4) + 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetExtentX() const { return m_cx; }
  std::int32_t GetExtentY() const { return m_cy; }
  std::uint8_t GetStyle() const { return m_style; }
  std::uint8_t GetWidthCode() const { return m_code; }

 private:
  std::int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
  std::uint8_t m_style = 0, m_code = 5;
};

// 2007: one word, the index of a table-field place of block 9110 + N.
class zfdWord2007Item : public zfdWordItem {
 public:
  static constexpr std::uint16_t kTypeId = 2007;
  std::uint16_t GetTypeId() const override { return kTypeId; }
};
class zfdWord2007Table : public zfdWordTable {};

// 2008: the place of a table field: position, extent, the gap between two
// row cells, the field number, the first and last row, flags (bit 0 set:
// the rows run down, clear: across; bit 1 set: a scrolling window over the
// rows) and the number of the section record that holds it. Ordered by
// field number.
class zfdSortedEntry2008 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2008;
  explicit zfdSortedEntry2008(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(5) + 8; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  int Compare(const zbsObject* other) const override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetExtentX() const { return m_cx; }
  std::int32_t GetExtentY() const { return m_cy; }
  std::int32_t GetGap() const { return m_gap; }
  std::uint16_t GetField() const { return m_field; }
  std::uint16_t GetFirstRow() const { return m_first; }
  std::uint16_t GetLastRow() const { return m_last; }
  std::uint8_t GetFlags() const { return m_flags; }
  bool RunsDown() const { return (m_flags & 1) != 0; }
  bool IsScrolling() const { return (m_flags & 2) != 0; }
  std::uint8_t GetSection() const { return m_section; }
  void SetField(std::uint16_t field) { m_field = field; }

 private:
  std::int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0, m_gap = 0;
  std::uint16_t m_field = 0, m_first = 0, m_last = 0;
  std::uint8_t m_flags = 0, m_section = 0;
};

// 2009: a rectangle: position and extent.
class zfdLayoutElement2009 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2009;
  explicit zfdLayoutElement2009(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(4); }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetExtentX() const { return m_cx; }
  std::int32_t GetExtentY() const { return m_cy; }

 private:
  std::int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
};

// 2010: a text of a layout: the first line's attribute byte (its font
// size), an options byte (bits 6-7 the alignment, bits 4-5 a second
// setting, bit 3 one line only), a byte handed to the drawing, a length byte
// L (0: a 16-bit length follows) and the text. Inside the text a 0 byte and
// the byte after it (the next line's attribute byte) end a line.
class zfdLayoutText2010 : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2010;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  // L + 4, or the 16-bit length + 6; 4 when unbound.
  std::uint32_t GetSize() const override { return m_address ? m_prefix + m_length : 4; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint8_t GetOptions() const { return m_address ? m_address[1] : 0; }
  std::uint16_t GetAlignment() const { return GetOptions() >> 6; }
  std::uint16_t GetSecondSetting() const { return (GetOptions() >> 4) & 3; }
  bool IsOneLine() const { return (GetOptions() & 0x08) != 0; }
  std::uint8_t GetByte2() const { return m_address ? m_address[2] : 0; }
  std::uint16_t GetTextLength() const { return m_length; }
  const char* GetText() const { return m_address ? reinterpret_cast<const char*>(m_address + m_prefix) : nullptr; }
  // 1, or 1 + the 0 bytes of the text unless it is one line.
  std::uint16_t GetLineCount() const;

  // Starts the line walk at the first line.
  void StartLines() {
    m_next = 0;
    m_attributeAt = kFirstAttribute;
    m_done = false;
  }
  // The next line's text and length, with the item bound to its attribute
  // byte; false after the last line.
  bool NextLine(const char** text, std::uint16_t* length, zfdByteItem& attribute);

 private:
  std::uint16_t m_length = 0;
  std::uint8_t m_prefix = 4;
  static constexpr std::int32_t kFirstAttribute = -1;  // byte 0 of the element
  static constexpr std::int32_t kNoAttribute = -2;
  std::uint32_t m_next = 0;                        // offset of the next line in the text
  std::int32_t m_attributeAt = kFirstAttribute;    // offset of its attribute byte in the text
  bool m_done = false;
};

// 2012: a section pair: the section's height in page units and its kind (0
// always takes space, 1 only with collapsible worksheets shown).
class zfdSectionPairItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2012;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 4; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetHeight() const { return m_height; }
  std::uint16_t GetKind() const { return m_kind; }
  // Whether the section takes space on the page.
  bool TakesSpace(bool collapsibleShown) const { return m_kind == 0 || (m_kind == 1 && collapsibleShown); }

 private:
  std::uint16_t m_height = 0, m_kind = 0;
};

class zfdSectionPairTable : public zfdFixedTable {
 public:
  zfdSectionPairTable() : zfdFixedTable(false, false) {}
};

// 2013: a word whose bit 14 is a flag and whose other bits a value, then six
// words.
class zfdLayoutElement2013 : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2013;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 14; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 14); }
  bool GetFlag() const { return (Word(0) & 0x4000) != 0; }
  std::uint16_t GetValue() const { return Word(0) & ~0x4000u; }
  // Word i (0-5) after the first.
  std::uint16_t GetWord(int i) const { return i >= 0 && i < 6 ? Word(static_cast<std::uint32_t>(2 + 2 * i)) : 0; }
};

// 2015: the place of one row cell of a table column: position, extent, the
// height k of the band that ends at the cell's y, and the column's field
// number (its key).
class zfdSortedEntry2015 : public zfdLayoutElement {
 public:
  static constexpr std::uint16_t kTypeId = 2015;
  explicit zfdSortedEntry2015(std::uint16_t width = 2) : zfdLayoutElement(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return Coords(5) + 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  int Compare(const zbsObject* other) const override;
  std::int32_t GetX() const { return m_x; }
  std::int32_t GetY() const { return m_y; }
  std::int32_t GetExtentX() const { return m_cx; }
  std::int32_t GetExtentY() const { return m_cy; }
  std::int32_t GetBand() const { return m_band; }
  std::uint16_t GetKey() const { return m_key; }
  void SetKey(std::uint16_t key) { m_key = key; }

 private:
  std::int32_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0, m_band = 0;
  std::uint16_t m_key = 0;
};
