// Typed views of directory records and stop-layout entries, read from
// records written out byte by byte.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "formlib/zfdDefinitionRecords.h"

namespace {

// The record is 14 bytes: the key in bytes 0 to 7, value type in 8, display kind in 9 and the
// options in 10 to 13, lowest byte first.
TEST(DefinitionRecords, FieldRecordReadsKeyTypeKindAndOptions) {
  // "AMOUNT  ", type 10, kind 4, options 0x00018A40 little-endian.
  const std::uint8_t bytes[zfdFieldRecordView::kSize] = {'A', 'M', 'O', 'U',  'N',  'T',  ' ',
                                                         ' ', 10,  4,   0x40, 0x8A, 0x01, 0x00};
  const zfdFieldRecordView record(bytes);
  ASSERT_TRUE(record.IsPresent());
  // The key is padded with blanks and has no terminating zero, so it is compared by length and not
  // as a string.
  EXPECT_EQ(std::memcmp(record.GetKeyBytes(), "AMOUNT  ", 8), 0);
  EXPECT_EQ(record.GetValueType(), 10);
  EXPECT_EQ(record.GetDisplayKind(), 4);
  EXPECT_EQ(record.GetOptions(), 0x18A40u);
  // Byte 10 holds just 0x40 here, so that is the table bit; the entry bit in the same byte is
  // clear, as checked below.
  EXPECT_TRUE(record.IsInTable());
  // Byte 11 is 0x8A = 0x80 + 0x08 + 0x02. Its 0x02 is option 0x200, the continued total, and its
  // 0x08 is option 0x800, the statement total, so both answer true.
  EXPECT_TRUE(record.ShowsContinuedTotal());
  EXPECT_TRUE(record.HasStatementTotal());
  EXPECT_TRUE(record.ShowsZero());
  EXPECT_FALSE(record.HasOption(zfdFieldOption::kEntryField));
  EXPECT_FALSE(record.IsHiddenColumnKind());
}

// The flag byte (byte 10) carries the allocation permission 0x04 and the
// smart-worksheet mark 0x08 beside the table and entry bits; a record of a
// library compiled before either was given has them clear.
TEST(DefinitionRecords, FlagByteCarriesAllocationAndSmartWorksheetMarks) {
  struct Case {
    std::uint8_t flags;
    bool allocation;
    bool smart;
  };
  // Each mark is set alone, then both, then neither. 0xCC is 0x80 + 0x40 + 0x08 + 0x04, so the
  // marks must be picked out by mask and not by comparing the whole byte.
  const Case cases[] = {{0x84, true, false}, {0x88, false, true}, {0xCC, true, true}, {0x80, false, false}};
  for (const Case& c : cases) {
    const std::uint8_t bytes[zfdFieldRecordView::kSize] = {'W', 'A', 'G', 'E', 'S', ' ', ' ', ' ', 10, 0, c.flags,
                                                           0,   0,   0};
    const zfdFieldRecordView record(bytes);
    EXPECT_EQ(record.AllowsAllocation(), c.allocation) << int(c.flags);
    EXPECT_EQ(record.IsInSmartWorksheet(), c.smart) << int(c.flags);
  }
  // The same bits one byte up are other options.
  const std::uint8_t high[zfdFieldRecordView::kSize] = {'W', 'A', 'G', 'E', 'S', ' ', ' ', ' ', 10, 0, 0, 0x0C, 0, 0};
  // 0x0C in byte 11 means options 0x400 and 0x800, not 0x04 and 0x08, so neither mark may show.
  EXPECT_FALSE(zfdFieldRecordView(high).AllowsAllocation());
  EXPECT_FALSE(zfdFieldRecordView(high).IsInSmartWorksheet());
  EXPECT_FALSE(zfdFieldRecordView().IsInSmartWorksheet());
}

TEST(DefinitionRecords, TheTwoTotalOptionsAreSeparateBits) {
  // Byte 11 holds option bits 8-15: 0x02 is the form's continued total
  // (0x200), 0x08 the statement's total (0x800).
  std::uint8_t bytes[zfdFieldRecordView::kSize] = {'C', 'O', 'L', ' ', ' ', ' ', ' ', ' ', 10, 4, 0, 0x02, 0, 0};
  EXPECT_TRUE(zfdFieldRecordView(bytes).ShowsContinuedTotal());
  EXPECT_FALSE(zfdFieldRecordView(bytes).HasStatementTotal());
  // The array is changed in place and a new view made over it; with 0x08 in place of 0x02 the two
  // answers swap.
  bytes[11] = 0x08;
  EXPECT_FALSE(zfdFieldRecordView(bytes).ShowsContinuedTotal());
  EXPECT_TRUE(zfdFieldRecordView(bytes).HasStatementTotal());
}

TEST(DefinitionRecords, StatementTotalRowNeedsTheOptionAndAKindAbove3OrZero) {
  struct Case {
    std::uint8_t kind;
    std::uint8_t optionsByte1;
    bool hidden;
    bool makesRow;
  };
  // Hidden and making no row are separate matters. Kinds 1 and 2 are hidden and make no row, kind
  // 3 is visible and still makes none, and kinds 0 and 4 make one. The last case has kind 4 with
  // 0x02, the continued total, which does not count as the statement option.
  const Case cases[] = {
      {0, 0x08, false, true},  {1, 0x08, true, false}, {2, 0x08, true, false},
      {3, 0x08, false, false}, {4, 0x08, false, true}, {4, 0x02, false, false},
  };
  for (const Case& c : cases) {
    const std::uint8_t bytes[zfdFieldRecordView::kSize] = {
        'C', 'O', 'L', ' ', ' ', ' ', ' ', ' ', 10, c.kind, 0, c.optionsByte1, 0, 0};
    const zfdFieldRecordView record(bytes);
    EXPECT_EQ(record.IsHiddenColumnKind(), c.hidden) << int(c.kind);
    EXPECT_EQ(record.MakesStatementTotalRow(), c.makesRow) << int(c.kind) << " " << int(c.optionsByte1);
  }
}

TEST(DefinitionRecords, TableRecordReadsColumnsRowLimitAndFirstLabel) {
  // "DEPS    ", columns 0x010A..0x010D, row limit 300, first row 'A'.
  const std::uint8_t bytes[zfdTableRecordView::kSize] = {'D',  'E',  'P',  'S',  ' ',  ' ',  ' ', ' ',
                                                         0x0A, 0x01, 0x0D, 0x01, 0x2C, 0x01, 'A', 0};
  // Words are stored low byte first: 0x2C, 0x01 is 0x012C = 300. The label is the single byte 14.
  const zfdTableRecordView table(bytes);
  ASSERT_TRUE(table.IsPresent());
  EXPECT_EQ(std::memcmp(table.GetKeyBytes(), "DEPS    ", 8), 0);
  EXPECT_EQ(table.GetFirstColumn(), 0x010A);
  EXPECT_EQ(table.GetLastColumn(), 0x010D);
  EXPECT_EQ(table.GetRowLimit(), 300);
  EXPECT_EQ(table.GetFirstRowLabel(), 'A');
}

TEST(DefinitionRecords, AbsentRecordsAnswerZero) {
  // A view made without an argument and one made from a null pointer both count as absent. Their
  // getters answer zero or false, so a caller can ask without testing IsPresent first.
  const zfdFieldRecordView field;
  const zfdTableRecordView table(nullptr);
  EXPECT_FALSE(field.IsPresent());
  EXPECT_EQ(field.GetValueType(), 0);
  EXPECT_EQ(field.GetDisplayKind(), 0);
  EXPECT_EQ(field.GetOptions(), 0u);
  EXPECT_FALSE(field.MakesStatementTotalRow());
  EXPECT_FALSE(table.IsPresent());
  EXPECT_EQ(table.GetFirstColumn(), 0);
  EXPECT_EQ(table.GetLastColumn(), 0);
  EXPECT_EQ(table.GetRowLimit(), 0);
  EXPECT_EQ(table.GetFirstRowLabel(), 0);
}

TEST(DefinitionRecords, StopLayoutEntries) {
  // Header: counts at byte 14 (2, 1, 3, 4).
  std::uint8_t header[38] = {};
  header[14] = 2;
  header[16] = 1;
  header[18] = 3;
  header[20] = 4;
  // The counts are two-byte words, so count i lies at byte 14 + 2 * i: the last, with i = 3, is at
  // byte 20.
  EXPECT_EQ(zfdStopLayout::GetCount(header, 0), 2);
  EXPECT_EQ(zfdStopLayout::GetCount(header, 1), 1);
  EXPECT_EQ(zfdStopLayout::GetCount(header, 2), 3);
  EXPECT_EQ(zfdStopLayout::GetCount(header, 3), 4);

  const std::uint8_t fieldStop[4] = {0x07, 0x01, 0x03, 0x00};
  const zfdStopLayout::FieldStop f = zfdStopLayout::ReadFieldStop(fieldStop);
  EXPECT_EQ(f.field, 0x0107);
  EXPECT_EQ(f.stop, 3);

  // The shown row count is the single byte 8. Byte 9 holds 0xEE to prove that it is not read as
  // the high half, which would give 0xEE05 instead of 5; the stop follows at byte 10.
  const std::uint8_t cell[12] = {0x0B, 0x00, 0x02, 0x00, 0x01, 0x00, 0x14, 0x00, 0x05, 0xEE, 0x09, 0x01};
  const zfdStopLayout::Cell c = zfdStopLayout::ReadCell(cell);
  EXPECT_EQ(c.field, 11);
  EXPECT_EQ(c.shownRow, 2);
  EXPECT_EQ(c.table, 1);
  EXPECT_EQ(c.rowLimit, 20);
  EXPECT_EQ(c.shownRows, 5);
  EXPECT_EQ(c.stop, 0x0109);

  const std::uint8_t line[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x06, 0x00};
  const zfdStopLayout::Line l = zfdStopLayout::ReadLine(line);
  EXPECT_TRUE(l.hidden);
  EXPECT_EQ(l.first, 6);
  // The word at byte 4 is 0x7FFF here and 0x8000 in the line before, so within that word it can
  // only be the top bit that marks a line as hidden. The first stop is the word at byte 6.
  const std::uint8_t shownLine[8] = {0, 0, 0, 0, 0xFF, 0x7F, 0x00, 0x02};
  EXPECT_FALSE(zfdStopLayout::ReadLine(shownLine).hidden);
  EXPECT_EQ(zfdStopLayout::ReadLine(shownLine).first, 0x0200);

  // Flags and span are single bytes between words. The span is signed, so 0xFE reads as -2 and not
  // 254.
  const std::uint8_t stop[10] = {0x10, 0x00, 0x40, 0x01, 0x0A, 0xFE, 0x03, 0x00, 0x22, 0x00};
  const zfdStopLayout::Stop s = zfdStopLayout::ReadStop(stop);
  EXPECT_EQ(s.left, 16);
  EXPECT_EQ(s.right, 0x0140);
  EXPECT_EQ(s.flags, 0x0A);
  EXPECT_EQ(s.span, -2);
  EXPECT_EQ(s.line, 3);
  EXPECT_EQ(s.ref, 0x22);
}

}  // namespace
