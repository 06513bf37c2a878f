/*
 * Checks that a value cell turns text, decimals and dates into what its type stores, and gives
 * them back. Numeric types keep a scaled integer in the payload; text types keep a heap index and
 * a slot leading to a text in a registered heap. The fixture therefore registers the default heap
 * and a local one before a test body runs, and the local heap's text count shows what was stored
 * or freed. Two tables drive parsing and formatting; later tests cover slot ownership, copies,
 * comparison, decimals, dates, limits and stream output.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsDate.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"
#include "tests/support/memstream.h"

namespace {

// A heap registered in the process-wide table for the length of a test.
class RegisteredHeap {
 public:
  RegisteredHeap() {
    zbsStatus status = zbs::kOk;
    m_index = static_cast<std::uint16_t>(GetTextHeapTable().Add(&status, &m_heap, -1));
    EXPECT_EQ(status, zbs::kOk);
  }
  // Takes the index out of the table before m_heap is destroyed. A cell that still names this
  // index afterwards can no longer reach its text, which the removed-heap test below relies on.
  ~RegisteredHeap() { GetTextHeapTable().Remove(m_index); }
  zfdTextHeap& heap() { return m_heap; }
  std::uint16_t index() const { return m_index; }

 private:
  zfdTextHeap m_heap;
  std::uint16_t m_index;
};

// Gives a test its own empty heap, so an exact GetTextCount() proves that a slot was taken or
// freed, whatever other tests have stored elsewhere.
class ValueCellTest : public ::testing::Test {
 protected:
  // InitCopy and SetDecimal take no heap index, so the default heap must exist before the test
  // body. This runs before each test of the fixture in one process, so registering again must also
  // give kOk.
  void SetUp() override { ASSERT_EQ(RegisterDefaultTextHeap(), zbs::kOk); }

  // A fresh cell of a type parsed from a text into `heap`.
  zfdValueCell Parse(std::uint8_t type, const char* text, zbsStatus* status) {
    zfdValueCell cell;
    cell.Init(type, 0, 0);
    *status = cell.SetText(type, text, 0, local.index());
    // The caller owns the text slot behind the returned cell and calls Release() when done, while
    // the heap is still registered.
    return cell;
  }

  // Finds the text through the heap index kept in the cell, so it serves cells in the local, a
  // second or the default heap alike.
  static std::string Text(const zfdValueCell& cell) {
    zbsString out;
    EXPECT_EQ(cell.LoadText(out), zbs::kOk);
    return out.GetText();
  }

  // A fixture member outlives the cells declared in a test body, so their slots stay reachable
  // until the body ends.
  RegisteredHeap local;
};

// The type decides which column is compared: the text for text types, even when the status is an
// error, and the payload for numeric types that parsed. The flags are compared in both cases.
struct ParseCase {
  std::uint8_t type;
  const char* input;
  zbsStatus status;
  std::uint32_t payload;  // numeric types
  const char* text;       // text types: the stored text
  std::uint8_t flags;
};

class ParseTable : public ValueCellTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTable, ParsesByType) {
  const ParseCase& c = GetParam();
  zbsStatus status = zbs::kOk;
  zfdValueCell cell = Parse(c.type, c.input, &status);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(cell.GetType(), c.type);
  if (IsTextValueType(c.type)) {
    EXPECT_EQ(Text(cell), c.text);
  } else if (status == zbs::kOk) {
    // The payload is unsigned but carries signed values. Casting both sides makes a mismatch print
    // as -5000 rather than 4294962296.
    EXPECT_EQ(static_cast<std::int32_t>(cell.GetPayload()), static_cast<std::int32_t>(c.payload));
  } else {
    EXPECT_EQ(cell.GetPayload(), 0u);  // a failed number leaves the payload alone
  }
  EXPECT_EQ(cell.GetFlags(), c.flags);
  cell.Release();
}

// A numeric payload is the value times ten to the scale of its type. Type 11 has two places, so
// "1,234.567" becomes 123456.7 and rounds to 123457. The limit is tested after rounding:
// "9999999.995" gives 1000000000, one above the largest accepted 999999999, hence status 9. A date
// text that fails with status 1 is still stored as typed, while "various" is stored with no error.
// Short type 8 numbers are filled with zeros on the right: "12345" becomes 123-45-0000.
const ParseCase kParseCases[] = {
    {11, "1,234.567", 0, 123457, nullptr, 0},  // the third decimal rounds
    {11, "(50)", 0, static_cast<std::uint32_t>(-5000), nullptr, 0},
    {11, "(50", 0, 5000, nullptr, 0},  // an unpaired parenthesis is no sign
    {11, "-(50)", 0, static_cast<std::uint32_t>(-5000), nullptr, 0},
    {11, "50-", 0, static_cast<std::uint32_t>(-5000), nullptr, 0},
    {11, "m50", 0, static_cast<std::uint32_t>(-5000), nullptr, 0},
    {11, "p50-", 0, 5000, nullptr, 0},  // the first sign decides
    {11, "12est", 0, 1200, nullptr, 0x10},
    {11, "12?", 0, 1200, nullptr, 0x90},
    {11, "12u", 0, 1200, nullptr, 0x90},
    {11, "12A", 0, 1200, nullptr, 0},
    {11, "12t?", 0, 1200, nullptr, 0x10},  // the first mark decides
    {11, "12B", 510, 0, nullptr, 0},
    {11, "1.2.3", 510, 0, nullptr, 0},
    {11, "9999999.99", 0, 999999999, nullptr, 0},
    {11, "9999999.995", 9, 0, nullptr, 0},  // rounding carries past the limit
    {11, "10000000", 9, 0, nullptr, 0},
    {20, "10", 9, 0, nullptr, 0},
    {20, "9.123456789", 0, 912345679, nullptr, 0},
    {10, "1234567890", 9, 0, nullptr, 0},  // ten integer digits
    {10, "0001", 0, 1, nullptr, 0},
    {10, "2.5", 0, 3, nullptr, 0},
    {10, "2.4", 0, 2, nullptr, 0},
    {10, "-999999999", 0, static_cast<std::uint32_t>(-999999999), nullptr, 0},
    {10, "5e", 0, 5, nullptr, 0},  // integers never take the marks
    {22, "-12", 0, static_cast<std::uint32_t>(-12), nullptr, 0},
    {14, "1. 5", 0, 105, nullptr, 0},  // a blank after the point is a zero
    {14, " 0.05 ", 0, 5, nullptr, 0},
    {12, "1,234.5", 0, 1235, nullptr, 0},
    {3, "5", 0, 1, nullptr, 0},
    {3, " x", 0, 1, nullptr, 0},
    {3, "0", 0, 0, nullptr, 0},
    {3, "no", 0, 0, nullptr, 0},
    {3, "", 0, 0, nullptr, 0},
    {1, "42", 0, 42, nullptr, 0},
    {1, "42z", 510, 0, nullptr, 0},
    {1, "X", 0, 1, nullptr, 0},
    {7, "Some text ", 0, 0, "Some text ", 0},
    {4, "12/25/98", 0, 0, "12/25/1998", 0},
    {4, "122598", 0, 0, "12/25/1998", 0},
    {4, "12251998", 0, 0, "12/25/1998", 0},
    {4, "12/98", 0, 0, "12/01/1998", 0},  // month and year: day 1
    {4, "2/29", 0, 0, "02/01/1929", 0},   // month and year come before month and day
    {4, "13/45/98", 1, 0, "13/45/98", 0},  // digits that make no date
    {4, "various", 0, 0, "various", 0},
    {6, "12/25/98", 0, 0, "12/1998", 0},
    {5, "12/98", 1, 0, "12/98", 0},  // month and year are not tried
    {5, "2-29", 0, 0, "02/29", 0},
    {8, "123 45 6789", 0, 0, "123-45-6789", 0},
    {8, "123-45-6789", 0, 0, "123-45-6789", 0},
    {8, "12345", 0, 0, "123-45-0000", 0},
    {8, "applied for  ", 0, 0, "applied for", 0},
    {9, "123456789", 0, 0, "12-3456789", 0},
    {21, "(800) 555-1212", 0, 0, "8005551212", 0},
};

// Each row becomes a test named by its position in the table, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, ParseTable, ::testing::ValuesIn(kParseCases));

struct FormatCase {
  std::uint8_t type;
  std::int32_t payload;  // numeric types
  const char* text;      // text types: the stored text
  std::uint8_t flags;
  int style;
  int kind;
  const char* expected;
  zbsStatus status;
};

class FormatTable : public ValueCellTest, public ::testing::WithParamInterface<FormatCase> {};

// Builds the cell directly instead of parsing, so a row can combine a payload, flags and stored
// text that SetText would not produce.
TEST_P(FormatTable, FormatsByStyleAndKind) {
  const FormatCase& c = GetParam();
  zfdValueCell cell;
  cell.Init(c.type, static_cast<std::uint32_t>(c.payload), c.flags);
  if (c.text) {
    // StoreText keeps the text as given. Type 8 can thus hold "123456789" without dashes, which
    // SetText would have laid out as 123-45-6789, and the row then tests the layout done by
    // FormatText.
    ASSERT_EQ(cell.StoreText(c.text, static_cast<std::uint32_t>(std::string(c.text).size()), local.index()),
              zbs::kOk);
  }
  zbsStatus status = zbs::kOk;
  // The starting text shows whether the call wrote anything: types 0 and 23 return kOk and must
  // leave it alone, which an empty start would not tell apart from an empty result.
  zbsString out(&status, "unchanged");
  EXPECT_EQ(cell.FormatText(out, c.style, c.kind), c.status);
  EXPECT_STREQ(out.GetText(), c.expected);
  cell.Release();
}

// Style 4 rounds halves away from zero: 123450 hundredths with a minus sign gives "-1235.", while
// 123449 gives "1234.". Style 0 adds "~" and the marks for the flags, and with flag 0x10 it cuts
// the cents without rounding, so 1234.56 shows as "1,234.~e". What a kind means depends on the
// type: kind 1 drops the commas of type 11 but puts slashes into type 8. A text that fits no
// layout comes out as stored, with status 510.
const FormatCase kFormatCases[] = {
    {11, 123456, nullptr, 0, 1, 0, "1,234.56", 0},
    {11, 123456, nullptr, 0, 3, 0, "1234.56", 0},
    {11, 123456, nullptr, 0, 4, 0, "1235.", 0},
    {11, -123450, nullptr, 0, 4, 0, "-1235.", 0},
    {11, 123449, nullptr, 0, 4, 0, "1234.", 0},
    {11, 123456, nullptr, 0x10, 0, 0, "1,234.~e", 0},
    {11, 123456, nullptr, 0x90, 0, 0, "1,234.~e!", 0},
    {11, 123456, nullptr, 0x10, 1, 0, "1,234.56", 0},  // no marks, cents kept
    {11, 123456, nullptr, 0, 0, 0, "1,234.56~", 0},
    {11, 123456, nullptr, 0, 1, 1, "1234.56", 0},
    {11, 5, nullptr, 0, 1, 0, "0.05", 0},
    {11, -5, nullptr, 0, 1, 0, "-0.05", 0},
    {12, 1234, nullptr, 0, 1, 0, "1,234.", 0},
    {12, 1234, nullptr, 0, 1, 2, "1234", 0},
    {12, -1234567, nullptr, 0, 1, 1, "-1234567.", 0},
    {14, 5, nullptr, 0, 1, 0, "0.05", 0},
    {14, 5, nullptr, 0, 1, 1, ".05", 0},
    {13, 12345678, nullptr, 0, 1, 0, "1,234,567.8", 0},
    {20, 912345679, nullptr, 0, 3, 0, "9.12345679", 0},
    {10, -1234567890, nullptr, 0, 1, 0, "-1,234,567,890", 0},
    {10, static_cast<std::int32_t>(0x80000000u), nullptr, 0, 3, 0, "-2147483648", 0},
    {10, 999, nullptr, 0x80, 2, 0, "999~!", 0},
    {22, 1234, nullptr, 0, 1, 0, "1,234", 0},
    {1, -7, nullptr, 0, 1, 0, "-7", 0},
    {3, 1, nullptr, 0, 1, 0, "X", 0},
    {3, 0, nullptr, 0, 1, 0, "", 0},
    {3, 0, nullptr, 0, 0, 0, "~", 0},
    {0, 5, nullptr, 0, 1, 0, "unchanged", 0},
    {23, 5, nullptr, 0, 1, 0, "unchanged", 0},
    {4, 0, "12/25/1998", 0, 1, 0, "12/25/98", 0},
    {4, 0, "12/25/1998", 0, 1, 6, "25.12.1998", 0},
    {4, 0, "12/25/1998", 0, 1, 1, "12/25/1998", 0},
    {4, 0, "12/25/1998", 0x10, 0, 2, "122598~e", 0},
    {4, 0, "various", 0, 1, 0, "various", 0},
    {5, 0, "02/29", 0, 1, 3, "29.02", 0},
    {6, 0, "12/1998", 0, 1, 1, "1298", 0},
    {6, 0, "12/1998", 0, 1, 7, "12/1998", 0},
    {8, 0, "123456789", 0, 0, 0, "123456789~", 0},
    {8, 0, "123456789", 0, 1, 0, "123-45-6789", 0},
    {8, 0, "123456789", 0, 1, 1, "123/45/6789", 0},
    {8, 0, "123456789", 0, 1, 2, "123456789", 0},
    {8, 0, "applied for", 0, 1, 0, "applied for", 0},
    {9, 0, "123456789", 0, 1, 0, "12-3456789", 0},
    {21, 0, "8005551212", 0, 1, 2, "(800) 555-1212", 0},
    {21, 0, "8005551212", 0, 1, 0, "8005551212", 0},
    {21, 0, "123456789", 0, 1, 1, "12345-6789", 0},
    {21, 0, "12-34", 0, 1, 1, "12-34", 510},
    {21, 0, "abc 1", 0, 3, 6, "ABC", 0},
    {7, 0, "Abc 12", 0, 1, 6, "ABC", 0},
    {7, 0, "Abc 12", 0, 1, 4, "ABC 12", 0},
    {7, 0, "Abc 12", 0, 1, 1, "Abc ", 0},
    {7, 0, "Abc ", 0, 1, 0, "Abc ", 0},  // free text is not trimmed
    {7, 0, "Abc", 0x10, 0, 0, "Abc~e", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatTable, ::testing::ValuesIn(kFormatCases));

// Parentheses take the place of the minus sign. Dropping the zero before the point applies to 7 at
// three places, ".007", but not to -7, which stays "-0.007". With no places the point is still
// written, as in "100.".
TEST(FormatScaledNumber, CommasParenthesesAndDroppedZero) {
  struct Case {
    std::int32_t mantissa;
    int places;
    bool parentheses, commas, dropZero;
    const char* expected;
  } const cases[] = {
      {123456789, 2, false, true, false, "1,234,567.89"},
      {-123456789, 2, true, true, false, "(1,234,567.89)"},
      {7, 3, false, false, true, ".007"},
      {-7, 3, false, false, true, "-0.007"},
      {100, 0, false, true, false, "100."},
      {1000, 0, false, true, false, "1,000."},
      {0, 2, false, true, false, "0.00"},
  };
  for (const Case& c : cases) {
    zbsString out;
    EXPECT_EQ(FormatScaledNumber(out, c.mantissa, c.places, c.parentheses, c.commas, c.dropZero), zbs::kOk);
    EXPECT_STREQ(out.GetText(), c.expected) << c.mantissa;
  }
}

// An empty text is a valid value that costs no heap space: both halves of the reference read
// 0xFFFF and the heap's count stays at zero.
TEST_F(ValueCellTest, EmptyTextUsesNoSlot) {
  zbsStatus status = zbs::kOk;
  zfdValueCell cell = Parse(7, "", &status);
  EXPECT_EQ(status, zbs::kOk);
  EXPECT_EQ(cell.GetHeapIndex(), 0xFFFF);
  EXPECT_EQ(cell.GetSlot(), 0xFFFF);
  EXPECT_EQ(local.heap().GetTextCount(), 0u);
}

TEST_F(ValueCellTest, StoreIntoUnregisteredHeapLeavesCellAlone) {
  zfdValueCell cell;
  cell.Init(7, 0, 0);
  EXPECT_EQ(cell.StoreText("abc", 3, 4000), zfd::kHeapNotRegistered);
  // Init was given payload 0, yet a text cell without text reads kNoText. The failed store must
  // leave that value, not a reference to heap 4000.
  EXPECT_EQ(cell.GetPayload(), zfdValueCell::kNoText);
}

TEST_F(ValueCellTest, ReleasingAndOverwritingFreeTheSlot) {
  zbsStatus status = zbs::kOk;
  zfdValueCell cell = Parse(7, "first", &status);
  EXPECT_EQ(local.heap().GetTextCount(), 1u);
  EXPECT_EQ(cell.SetText(7, "second", 0, local.index()), zbs::kOk);
  // Still one text: the slot of "first" was given back when "second" was stored. A leaked slot
  // would make this 2.
  EXPECT_EQ(local.heap().GetTextCount(), 1u);
  EXPECT_EQ(Text(cell), "second");
  cell.SetPayload(0);
  EXPECT_EQ(local.heap().GetTextCount(), 0u);
  EXPECT_EQ(cell.GetPayload(), 0u);  // a payload set after the release
}

// The copy starts as type 0 in no heap, so its type, flags and text must come from the source, and
// its heap from the argument.
TEST_F(ValueCellTest, CopiesTakeTheirOwnSlotInTheTargetHeap) {
  RegisteredHeap other;
  zbsStatus status = zbs::kOk;
  zfdValueCell source = Parse(8, "123-45-6789", &status);
  source.SetFlags(0x10);
  zfdValueCell copy;
  copy.Init(0, 0, 0);
  EXPECT_EQ(copy.CopyFrom(source, other.index()), zbs::kOk);
  EXPECT_EQ(copy.GetType(), 8);
  EXPECT_EQ(copy.GetFlags(), 0x10);
  EXPECT_EQ(copy.GetHeapIndex(), other.index());
  EXPECT_EQ(Text(copy), "123-45-6789");
  // Releasing the source first proves that the copy has its own slot; with a shared one the text
  // would be gone on the next line.
  source.Release();
  EXPECT_EQ(Text(copy), "123-45-6789");
  copy.Release();
  EXPECT_EQ(other.heap().GetTextCount(), 0u);

  // A cell without text keeps the target heap with no slot.
  zfdValueCell empty;
  empty.Init(7, 0, 0);
  EXPECT_EQ(copy.CopyFrom(empty, other.index()), zbs::kOk);
  EXPECT_EQ(copy.GetHeapIndex(), other.index());
  // Here the heap index is a real one, while an empty text set by SetText has 0xFFFF there. The
  // slot is what tells in both cases that there is no text.
  EXPECT_EQ(copy.GetSlot(), 0xFFFF);
}

// Source and target share one slot here. Freeing the old text before the new one is taken would
// destroy the text being copied.
TEST_F(ValueCellTest, CopyingOntoItselfKeepsTheText) {
  zbsStatus status = zbs::kOk;
  zfdValueCell cell = Parse(7, "kept", &status);
  EXPECT_EQ(cell.CopyFrom(cell, local.index()), zbs::kOk);
  EXPECT_EQ(Text(cell), "kept");
  // Set is handed the reference the cell already holds, so the same order matters: the slot must
  // survive being replaced by itself.
  EXPECT_EQ(cell.Set(7, cell.GetPayload(), 0, local.index()), zbs::kOk);
  EXPECT_EQ(Text(cell), "kept");
  EXPECT_EQ(local.heap().GetTextCount(), 1u);
  cell.Release();
}

// A copy that fails leaves the cell as it was (a value is never lost to an
// empty text).
TEST_F(ValueCellTest, CopyFromARemovedHeapGivesUnknownHeapAndLeavesTheCell) {
  zfdValueCell source;
  std::uint16_t removedIndex;
  {
    // This heap leaves the table at the closing brace, so the source keeps an index that leads
    // nowhere. The source is not released later, as its slot went with the heap.
    RegisteredHeap gone;
    removedIndex = gone.index();
    source.Init(4, 0, 0);
    ASSERT_EQ(source.StoreText("12/25/1998", 10, gone.index()), zbs::kOk);
  }
  zfdValueCell copy;
  copy.Init(10, 1234, 0);
  // The text must be fetched before the target is touched; otherwise the copy would already have
  // lost type 10 and its 1234 when the lookup fails.
  EXPECT_EQ(copy.CopyFrom(source, local.index()), zfd::kUnknownHeap);
  EXPECT_EQ(copy.GetType(), 10);
  EXPECT_EQ(copy.GetPayload(), 1234u);
  EXPECT_EQ(source.GetHeapIndex(), removedIndex);

  // A new cell made as a copy says that it failed and holds no value.
  zfdValueCell made;
  // Unlike CopyFrom, InitCopy has no earlier value to keep, so on failure it leaves payload 0.
  EXPECT_EQ(made.InitCopy(source), zfd::kUnknownHeap);
  EXPECT_EQ(made.GetPayload(), 0u);
}

TEST_F(ValueCellTest, InitCopyUsesTheDefaultHeap) {
  zbsStatus status = zbs::kOk;
  zfdValueCell source = Parse(21, "12345", &status);
  zfdValueCell copy;
  ASSERT_EQ(copy.InitCopy(source), zbs::kOk);
  EXPECT_EQ(copy.GetHeapIndex(), GetDefaultTextHeapIndex());
  EXPECT_EQ(Text(copy), "12345");
  // Nothing in the fixture removes the default heap after a test, so the copy's slot has to be
  // given back here.
  copy.Release();
  source.Release();
}

// The same payload 5 in types 10 and 22 is not equal, because the types differ. Texts are compared
// by content, since equal texts sit in different slots; a second argument of 1 ignores case.
TEST_F(ValueCellTest, IsEqualComparesTypesPayloadsAndPlainTexts) {
  zfdValueCell a, b;
  a.Init(10, 5, 0);
  b.Init(22, 5, 0);
  EXPECT_EQ(a.IsEqual(b, 0), 0);
  b.Init(10, 5, 0x10);
  EXPECT_EQ(a.IsEqual(b, 0), 1);  // flags are not compared

  zbsStatus status = zbs::kOk;
  zfdValueCell lower = Parse(7, "abc", &status);
  zfdValueCell upper = Parse(7, "ABC", &status);
  EXPECT_EQ(lower.IsEqual(upper, 1), 1);
  EXPECT_EQ(lower.IsEqual(upper, 0), 0);
  lower.Release();
  upper.Release();
}

// The decimal is moved to the scale of the type: 12345 at scale 3 is 12.345, stored in type 11 as
// 1235. In type 14, 2000000000 would need 200000000000, too large for 32 bits, hence status 9.
// Type 1 takes the mantissa and ignores the scale, type 3 stores 1 for anything but zero, and type
// 21 accepts 12345 but refuses 12.5.
TEST_F(ValueCellTest, DecimalsStoreByType) {
  struct Case {
    std::uint8_t type;
    std::int32_t mantissa;
    std::uint16_t scale;
    zbsStatus status;
    std::int32_t payload;
    const char* text;
  } const cases[] = {
      {11, 12345, 3, 0, 1235, nullptr},
      {11, 123, 1, 0, 1230, nullptr},
      {11, -12345, 3, 0, -1235, nullptr},
      {10, 2000000000, 0, 0, 2000000000, nullptr},  // no limit on stores
      {14, 2000000000, 0, 9, 0, nullptr},           // does not fit the scale
      {1, 123, 2, 0, 123, nullptr},
      {3, 0, 0, 0, 0, nullptr},
      {3, -4, 2, 0, 1, nullptr},
      {21, 125, 1, 510, 0, nullptr},
      {21, 12345, 0, 0, 0, "12345"},
      {7, 123456, 2, 0, 0, "1,234.56"},
      {8, 123456789, 0, 0, 0, "123-45-6789"},
      {9, 12, 1, 0, 0, "1.2"},
      {0, 5, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    zfdValueCell cell;
    // Starting from 77 makes the rows that expect payload 0 meaningful: the store has to write the
    // zero.
    cell.Init(c.type, 77, 0);
    EXPECT_EQ(cell.SetDecimal(c.type, zbsDecimal(c.mantissa, c.scale), 0), c.status) << int{c.type};
    if (c.text) {
      EXPECT_EQ(Text(cell), c.text);
    } else if (c.status == zbs::kOk) {
      EXPECT_EQ(static_cast<std::int32_t>(cell.GetPayload()), c.payload) << int{c.type};
    }
    cell.Release();
  }
  // A checked cell set to zero is unchecked.
  zfdValueCell check;
  check.Init(3, 1, 0);
  EXPECT_EQ(check.SetDecimal(3, zbsDecimal(0, 0), 0), zbs::kOk);
  EXPECT_EQ(check.GetPayload(), 0u);
}

// A numeric cell gives its payload as the mantissa and the scale of its type. Text is parsed at
// scale 0, with the dashes of type 8 skipped. The limit is nine digits, so 1234567890 is too large
// although it fits 32 bits.
TEST_F(ValueCellTest, DecimalsReadBack) {
  zbsDecimal d;
  zfdValueCell money;
  money.Init(11, 123456, 0);
  EXPECT_EQ(money.GetAsDecimal(d), zbs::kOk);
  EXPECT_EQ(d.GetMantissa(), 123456);
  EXPECT_EQ(d.GetScale(), 2);

  zbsStatus status = zbs::kOk;
  zfdValueCell ssn = Parse(8, "123-45-6789", &status);
  EXPECT_EQ(ssn.GetAsDecimal(d), zbs::kOk);
  EXPECT_EQ(d.GetMantissa(), 123456789);
  EXPECT_EQ(d.GetScale(), 0);
  ssn.Release();

  zfdValueCell text = Parse(7, "12.5", &status);
  EXPECT_EQ(text.GetAsDecimal(d), zbs::kOk);
  EXPECT_EQ(d.GetMantissa(), 13);  // scale 0: the first decimal rounds
  text.Release();
  text = Parse(7, "twelve", &status);
  EXPECT_EQ(text.GetAsDecimal(d), zfd::kBadNumberText);
  text.Release();
  zfdValueCell digits = Parse(21, "1234567890", &status);
  EXPECT_EQ(digits.GetAsDecimal(d), zfd::kValueTooLarge);
  digits.Release();
}

TEST_F(ValueCellTest, DatesStoreAndReadBack) {
  const zbsDate christmas(2451173);  // 25 December 1998
  // Makes sure the day number is the intended date, so that a later mismatch points at the cell
  // and not at zbsDate.
  ASSERT_EQ(christmas.GetMonth(), 12);
  ASSERT_EQ(christmas.GetDay(), 25);
  struct Case {
    std::uint8_t type;
    const char* text;  // stored text, or null for the day number
  } const cases[] = {{4, "12/25/1998"}, {5, "12/25"}, {6, "12/1998"}, {7, "12/25/1998"}, {10, nullptr}, {22, nullptr}};
  for (const Case& c : cases) {
    zfdValueCell cell;
    cell.Init(c.type, 0, 0);
    EXPECT_EQ(cell.SetDate(c.type, christmas, 0, local.index()), zbs::kOk);
    if (c.text) {
      EXPECT_EQ(Text(cell), c.text);
    } else {
      EXPECT_EQ(cell.GetPayload(), 2451173u);
    }
    zbsDate back;
    EXPECT_EQ(cell.GetAsDate(back), zbs::kOk) << int{c.type};
    // Type 5 stores no year and type 6 no day, so the full date cannot come back; for these the
    // status alone is checked.
    if (c.type != 5 && c.type != 6) {
      EXPECT_EQ(back, christmas) << int{c.type};
    }
    cell.Release();
  }
  zfdValueCell check;
  check.Init(3, 1, 0);
  EXPECT_EQ(check.SetDate(3, christmas, 0, local.index()), zfd::kNoDateForm);
  // Starts at a nonzero day to show that a failed read clears the result. An empty date cell below
  // also gives day 0 but with kOk, so the status must be read to tell the two apart.
  zbsDate back(5);
  EXPECT_EQ(check.GetAsDate(back), zfd::kBadDate);
  EXPECT_EQ(back.GetJulianDay(), 0u);

  zbsStatus status = zbs::kOk;
  zfdValueCell year = Parse(21, "1998", &status);
  EXPECT_EQ(year.GetAsDate(back), zbs::kOk);
  EXPECT_EQ(back.GetMonth(), 1);
  EXPECT_EQ(back.GetDay(), 1);
  EXPECT_EQ(back.GetYear(), 1998);
  year.Release();

  zfdValueCell word = Parse(7, "Dec 25", &status);
  EXPECT_EQ(word.GetAsDate(back), zfd::kBadDate);
  word.Release();
  zfdValueCell empty;
  empty.Init(4, 0, 0);
  EXPECT_EQ(empty.GetAsDate(back), zbs::kOk);
  EXPECT_EQ(back.GetJulianDay(), 0u);

  // A day number stored into a date cell becomes its text.
  zfdValueCell date;
  date.Init(4, 0, 0);
  EXPECT_EQ(date.SetDecimal(4, zbsDecimal(2451173, 0), 0), zbs::kOk);
  EXPECT_EQ(Text(date), "12/25/1998");
  zbsDecimal asDecimal;
  EXPECT_EQ(date.GetAsDecimal(asDecimal), zbs::kOk);
  EXPECT_EQ(asDecimal.GetMantissa(), 2451173);
  date.Release();
}

// The reported limit is in whole units and takes the sign of the value: -1000000000 at two places
// is -10000000.00, past -9999999. For a text type nothing is checked and the caller's limit stays
// as it was.
TEST(ValueLimits, ScalesAndLimits) {
  std::int32_t limit = 0;
  EXPECT_EQ(CheckValueLimit(11, -1000000000, 2, &limit), 1);
  EXPECT_EQ(limit, -9999999);
  EXPECT_EQ(CheckValueLimit(11, 999999999, 2, &limit), 0);
  EXPECT_EQ(limit, 9999999);
  limit = 42;
  EXPECT_EQ(CheckValueLimit(7, 1000000000, 0, &limit), 0);
  EXPECT_EQ(limit, 42);
  EXPECT_EQ(CheckValueLimit(20, 1000000000, 8, &limit), 1);

  const std::uint16_t scales[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0};
  for (std::uint8_t t = 0; t < 24; ++t) EXPECT_EQ(ScaleOfValueType(t), scales[t]) << int{t};
  const std::uint8_t types[] = {10, 13, 14, 15, 16, 17, 18, 19, 20, 20};
  // Not an exact inverse of the table above: types 11 and 14 both have scale 2, but scale 2 gives
  // back 14. Scales above 8 end at type 20.
  for (std::uint16_t s = 0; s < 10; ++s) EXPECT_EQ(ValueTypeOfScale(s), types[s]);
}

// Both cells are held at once, so a pool handing out the same one twice would fail here. Type 11
// owns no heap slot, so nothing needs releasing before the cell goes back.
TEST(ValueCellPool, HandsOutSixByteCells) {
  zfdValueCell* a = AllocValueCell();
  zfdValueCell* b = AllocValueCell();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  a->Init(11, 100, 0);
  FreeValueCell(a);
  FreeValueCell(b);
}

// The stream gets the same text as FormatText with style 0, marks included. Comparing the whole
// byte range also proves that no terminator or line end follows it.
TEST_F(ValueCellTest, WriteTextPutsTheStreamForm) {
  zbsStatus status = zbs::kOk;
  testsupport::MemStream stream(&status, zbsStream::kText | zbsStream::kOutput);
  zfdValueCell cell;
  cell.Init(11, 123456, 0x10);
  EXPECT_EQ(cell.WriteText(&stream, 0), zbs::kOk);
  const auto& bytes = stream.Data();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1,234.~e");
}

}  // namespace
