// The blocks of a compiled page layout with number N: the header and
// section stack (9125 + N), the section records (9120 + N), the table-field
// places (9110 + N), the cell places (9135 + N), the bitmaps (9100 + N) and
// the texts (9115 + N, read through zfdLayoutTextReader). The field places
// (9105 + N) are in zfdLayoutBlock.h.
#pragma once

#include <cstdint>

#include "formlib/zfdDataBlock.h"
#include "formlib/zfdLayoutBlock.h"
#include "formlib/zfdLayoutElements.h"
#include "formlib/zfdTableBlock.h"

class zfdLayoutTextReader;

// 2011: one section of the page, ten tables back to back: lines of four
// kinds (parts 0-3: vertical and horizontal of the first kind, vertical and
// horizontal of the second), width pairs (4, two coordinates and a byte),
// boxes (5), bitmap places (6), text groups (7), the numbers of the fields
// placed in the section (8) and the indexes of its table-field places (9).
class zfdIndexedLayoutEntry : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2011;
  static constexpr int kParts = 10;
  enum Part { kLines0, kLines1, kLines2, kLines3, kWidthPairs, kBoxes, kBitmaps, kTexts, kFields, kTableFields };

  explicit zfdIndexedLayoutEntry(std::uint16_t width = 2) : m_width(width) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  // The sum of the ten parts; 20 when unbound.
  std::uint32_t GetSize() const override { return m_size; }
  // Measures the parts; unbound when one does not fit.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetWidth() const { return m_width; }
  // The first byte of part i; null when unbound.
  const std::uint8_t* GetPart(int i) const;
  // Binds a table to part i (any part but 7); unbinds it when the entry is
  // unbound.
  void BindPart(int i, zfdFixedTable& table) const;
  // Starts the reader at part 7: its status.
  ZBS_NODISCARD zbsStatus StartTexts(zfdLayoutTextReader& reader) const;

 private:
  std::uint16_t m_width;
  std::uint32_t m_size = 20;
  std::uint32_t m_offsets[kParts + 1] = {};
};

// Block 9125 + N: a 12-byte header (six words: layout kind, horizontal and
// vertical resolution, coordinate width, page width, flag), the section
// pairs (height, kind) and a fixed table of 2013 elements.
class zfdLayoutBlock9125 : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kKind = 4;
  // Opens the block, copies the header and closes it again (GetStatus: the
  // block's status, 120 when shorter than the header).
  zfdLayoutBlock9125(zfdFormDefBase* form, const zfdLayoutNumber& object);
  ZBS_NODISCARD zbsStatus GetStatus() const { return m_status; }

  std::uint16_t GetHeaderWord(int i) const { return i >= 0 && i < 6 ? m_header[i] : 0; }
  std::uint16_t GetLayoutKind() const { return m_header[0]; }
  bool IsKind4() const { return m_header[0] == kKind; }
  std::uint16_t GetResolutionX() const { return m_header[1]; }
  std::uint16_t GetResolutionY() const { return m_header[2]; }
  std::uint16_t GetCoordWidth() const { return m_header[3]; }
  std::uint16_t GetPageWidth() const { return m_header[4]; }
  // 1 when the header's flag word is 1, else 0.
  std::uint16_t GetFlag() const { return m_header[5] == 1 ? 1 : 0; }

  // While open: binds the section-pair table at data + 12 (202 without
  // data), or the table after it (the 2013 elements).
  ZBS_NODISCARD zbsStatus BindBody(zfdFixedTable& table) const;
  ZBS_NODISCARD zbsStatus BindSections(zfdFixedTable& table) const;
  // While open: the page height (the heights of the sections that take
  // space) and the page offset of section i (202 without data; 5 for a
  // section beyond the table).
  ZBS_NODISCARD zbsStatus GetPageHeight(bool collapsibleShown, std::uint32_t* height) const;
  ZBS_NODISCARD zbsStatus GetSectionOffset(std::uint16_t i, bool collapsibleShown, std::uint32_t* offset) const;

 private:
  zbsStatus m_status = zbs::kOk;
  std::uint16_t m_header[6] = {};
};

// Block 9120 + N: one section record per section pair (kind-1 table).
class zfdLayoutBlock9120 : public zfdTableBlock {
 public:
  zfdLayoutBlock9120(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdTableBlock(form, AddBlockBase(object, 9120), 1, false, false) {}
};

// Block 9110 + N: the table-field places (2008 elements).
class zfdLayoutBlock9110 : public zfdFixedTableBlock {
 public:
  zfdLayoutBlock9110(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdFixedTableBlock(form, AddBlockBase(object, 9110), false, false) {}
};

// Block 9135 + N: the cell places of table columns (2015 elements).
class zfdLayoutBlock9135 : public zfdFixedTableBlock {
 public:
  zfdLayoutBlock9135(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdFixedTableBlock(form, AddBlockBase(object, 9135), false, false) {}
};

// Block 9100 + N: the bitmap records (2001), kind-1 table.
class zfdLayoutBlock9100 : public zfdTableBlock {
 public:
  zfdLayoutBlock9100(zfdFormDefBase* form, const zfdLayoutNumber& object)
      : zfdTableBlock(form, AddBlockBase(object, 9100), 1, false, false) {}
};

// Reads the texts of a section's text groups. Each group is a 16-bit block
// number (0: block 9115 + N; others are not read), a 32-bit offset of a
// kind-0 table of texts in that block, and a fixed table of rectangles; the
// k-th rectangle takes the k-th text. The text block stays open from group
// to group until the reader ends or is destroyed.
class zfdLayoutTextReader {
 public:
  zfdLayoutTextReader(zfdFormDefBase* form, const zfdLayoutNumber& object, std::uint16_t width);
  ~zfdLayoutTextReader();
  zfdLayoutTextReader(const zfdLayoutTextReader&) = delete;
  zfdLayoutTextReader& operator=(const zfdLayoutTextReader&) = delete;

  // Reads part 7 at `address` (bounded by `end`) and opens the first group:
  // 0, 4 for a group of another block, 202 when block 9115 + N has no data,
  // 120 when a group or its table lies outside its bytes.
  ZBS_NODISCARD zbsStatus Start(const std::uint8_t* address, const std::uint8_t* end);
  // Binds the next rectangle and text, going on to the next group when one
  // is used up: true; false at the end or at a failure (GetStatus).
  bool NextText(zfdLayoutElement2009& rect, zfdLayoutText2010& text);
  ZBS_NODISCARD zbsStatus GetStatus() const { return m_status; }

 private:
  ZBS_NODISCARD zbsStatus OpenGroup();
  void Finish();

  zfdDataBlock m_block;
  std::uint16_t m_width;
  const std::uint8_t* m_next = nullptr;  // the next group
  const std::uint8_t* m_end = nullptr;
  std::uint16_t m_groupsLeft = 0;
  zfdFixedTable m_rects{false, false};
  zfdRecordTable m_texts{0, false, false};
  std::uint16_t m_index = 0;
  zbsStatus m_status = zbs::kOk;
  bool m_open = false;
};
