// Typed views of a form definition's directory records and of the entries of
// a page's stop layout. The record layouts are this library's: code outside
// formlib/ reads them through these views, never by byte offset.
//
// Field record (field directory, blocks 1900/1901), 14 bytes:
//   0-7   key, eight characters, blank padded
//   8     value type code (3 a check box)
//   9     display kind (0 for records of the extension block)
//   10-13 32-bit option bits (zfdFieldOption); the low byte is the flag
//         byte of the field's element (0x04 allocation, 0x08 smart
//         worksheet, 0x40 table cell, 0x80 entry); 0x10000 a ZIP code box. Libraries compiled
//         before a bit was given have it clear: no allocation, no
//         smart worksheet.
// Table record (table directory, blocks 2000/2001), 16 bytes:
//   0-7   key
//   8-9   first column field, 10-11 last column field
//   12-13 row limit (the number of rows the table holds, 0 for no limit)
//   14    label character of the first row ('1', 'A', ...); 15 spare
//
// A view bound to a null record answers 0 everywhere and IsPresent() false.
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"

// Option bits of a field record.
namespace zfdFieldOption {
// The field may be allocated between taxpayer and spouse.
inline constexpr std::uint32_t kAllocatable = 0x4;
// The field lies in a smart worksheet: a collapsible band of the form
// window's layout, shown or hidden with the form set's worksheet setting.
inline constexpr std::uint32_t kSmartWorksheet = 0x8;
// The field is a column of a table on the form.
inline constexpr std::uint32_t kInTable = 0x40;
// The user types into the field (an entry field).
inline constexpr std::uint32_t kEntryField = 0x80;
// A table column whose cell in the form's continuation row shows the total
// of the rows continued on the statement.
inline constexpr std::uint32_t kContinuedTotal = 0x200;
// A table column that the statement ends with the list's total.
inline constexpr std::uint32_t kStatementTotal = 0x800;
// A field without a value shows "0".
inline constexpr std::uint32_t kShowZero = 0x8000;
// A text field (type 7) that takes a US ZIP code: its editor keeps typing
// to digits and the hyphen and tells when the text is not five digits or
// ZIP+4. The value stays a text, stored and filed as typed.
inline constexpr std::uint32_t kZipCode = 0x10000;
}  // namespace zfdFieldOption

class zfdFieldRecordView {
 public:
  static constexpr std::uint32_t kSize = 14;

  zfdFieldRecordView() = default;
  explicit zfdFieldRecordView(const std::uint8_t* record) : m_record(record) {}

  bool IsPresent() const { return m_record != nullptr; }
  // The eight key bytes (null when absent).
  const std::uint8_t* GetKeyBytes() const { return m_record; }
  std::uint8_t GetValueType() const { return m_record != nullptr ? m_record[8] : 0; }
  std::uint8_t GetDisplayKind() const { return m_record != nullptr ? m_record[9] : 0; }
  std::uint32_t GetOptions() const { return m_record != nullptr ? zfdReadLong(m_record + 10) : 0; }
  bool HasOption(std::uint32_t mask) const { return (GetOptions() & mask) != 0; }

  bool IsInTable() const { return HasOption(zfdFieldOption::kInTable); }
  bool AllowsAllocation() const { return HasOption(zfdFieldOption::kAllocatable); }
  bool IsInSmartWorksheet() const { return HasOption(zfdFieldOption::kSmartWorksheet); }
  bool ShowsZero() const { return HasOption(zfdFieldOption::kShowZero); }
  bool ShowsContinuedTotal() const { return HasOption(zfdFieldOption::kContinuedTotal); }
  bool HasStatementTotal() const { return HasOption(zfdFieldOption::kStatementTotal); }
  bool TakesZipCode() const { return HasOption(zfdFieldOption::kZipCode); }
  // Kinds 1 and 2 are never drawn in a table's cells.
  bool IsHiddenColumnKind() const { return GetDisplayKind() == 1 || GetDisplayKind() == 2; }
  // A column that gives its table a total row on the statement: the total
  // option and a kind other than 1, 2 or 3. A kind-3 column with the option
  // is totalled on that row only when another column makes the row.
  bool MakesStatementTotalRow() const {
    const std::uint8_t kind = GetDisplayKind();
    return HasStatementTotal() && kind != 1 && kind != 2 && kind != 3;
  }

 private:
  const std::uint8_t* m_record = nullptr;
};

class zfdTableRecordView {
 public:
  static constexpr std::uint32_t kSize = 16;

  zfdTableRecordView() = default;
  explicit zfdTableRecordView(const std::uint8_t* record) : m_record(record) {}

  bool IsPresent() const { return m_record != nullptr; }
  const std::uint8_t* GetKeyBytes() const { return m_record; }
  std::uint16_t GetFirstColumn() const { return m_record != nullptr ? zfdReadWord(m_record + 8) : 0; }
  std::uint16_t GetLastColumn() const { return m_record != nullptr ? zfdReadWord(m_record + 10) : 0; }
  std::uint16_t GetRowLimit() const { return m_record != nullptr ? zfdReadWord(m_record + 12) : 0; }
  std::uint8_t GetFirstRowLabel() const { return m_record != nullptr ? m_record[14] : 0; }

 private:
  const std::uint8_t* m_record = nullptr;
};

// The four sections of a page's stop layout (block 9140 + layout number),
// entries little-endian:
//   field stops 4 bytes  {field, stop}
//   cells       12 bytes {field, shown row, table, row limit, shown rows (8-bit), spare, stop}
//   lines       8 bytes  {4 spare, spare, flags (0x80 hidden), first stop}
//   stops       10 bytes {left, right, flags (8-bit), span (signed 8-bit), line, reference}
namespace zfdStopLayout {
inline constexpr std::uint32_t kCountOffset = 14;  // four counts in the header, one per section
inline constexpr std::uint32_t kEntrySize[4] = {4, 12, 8, 10};

struct FieldStop {
  std::uint16_t field = 0;
  std::uint16_t stop = 0;
};
struct Cell {
  std::uint16_t field = 0;
  std::uint16_t shownRow = 0;
  std::uint16_t table = 0;
  std::uint16_t rowLimit = 0;
  std::uint8_t shownRows = 0;
  std::uint16_t stop = 0;
};
struct Line {
  bool hidden = false;
  std::uint16_t first = 0;
};
struct Stop {
  std::uint16_t left = 0;
  std::uint16_t right = 0;
  std::uint8_t flags = 0;
  std::int8_t span = 0;
  std::uint16_t line = 0;
  std::uint16_t ref = 0;
};

// The entry count of section i (0-3) from the block's header.
inline std::uint16_t GetCount(const std::uint8_t* header, int i) { return zfdReadWord(header + kCountOffset + 2 * i); }
// Entry decoders; p is the entry's first byte, all its bytes present.
inline FieldStop ReadFieldStop(const std::uint8_t* p) { return {zfdReadWord(p), zfdReadWord(p + 2)}; }
inline Cell ReadCell(const std::uint8_t* p) {
  return {zfdReadWord(p), zfdReadWord(p + 2), zfdReadWord(p + 4), zfdReadWord(p + 6), p[8], zfdReadWord(p + 10)};
}
inline Line ReadLine(const std::uint8_t* p) { return {(p[5] & 0x80) != 0, zfdReadWord(p + 6)}; }
inline Stop ReadStop(const std::uint8_t* p) {
  return {zfdReadWord(p),     zfdReadWord(p + 2), p[4], static_cast<std::int8_t>(p[5]),
          zfdReadWord(p + 6), zfdReadWord(p + 8)};
}
}  // namespace zfdStopLayout
