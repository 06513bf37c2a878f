// Sorting the rows of a table by a column: MAIN's open-ended table DEPS of
// the model_rows library holds DESC (text) and AMT (amount) columns; DATED's
// table holds WHAT (text) and WHEN (date).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "tests/support/library_return.h"
#include "returnmodel/model/ztfColumnComparator.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

// Column numbers in MAIN, followed by the number of the table that holds both columns.
constexpr std::uint16_t kDesc = 2, kAmt = 3;
constexpr std::uint16_t kDeps = 1;

class ColumnSort : public LibraryReturnTest {
 protected:
  // A failed ASSERT inside OpenReturn leaves only that function, so HasFatalFailure has to be
  // asked before set is used.
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    OpenReturn(MODEL_ROWS_LIBRARY, "colsort");
    if (HasFatalFailure()) return;
    zbsStatus st = 0;
    main = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("MAIN"), 0, 0));
    ASSERT_EQ(st, 0);
    ASSERT_NE(main, nullptr);
  }

  // Fills one row of DEPS. With hasAmount false the amount cell is never stored, which makes the
  // row empty in that column; storing 0 would make it an ordinary amount instead.
  void Row(std::uint16_t row, const char* desc, std::int32_t amount, bool hasAmount = true) {
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeText, desc, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(main->StoreValue(kDesc, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    if (!hasAmount) return;
    cell = AllocValueCell();
    // A negative amount passes through the unsigned parameter as its bit pattern: -20 becomes
    // 0xFFFFFFEC and must still sort below 10.
    cell->Init(zfd::kTypeMoney, static_cast<std::uint32_t>(amount), 0);
    ASSERT_EQ(main->StoreValue(kAmt, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }

  // Reads the text column back in the present row order, which shows where each row went after a
  // sort. Rows count from 1. Each cell obtained is released first and freed afterwards.
  std::vector<std::string> Descriptions(std::uint16_t rows) {
    std::vector<std::string> out;
    zbsStatus st = 0;
    for (std::uint16_t row = 1; row <= rows; ++row) {
      zfdValueCell* cell = main->GetValueCell(&st, kDesc, row, false);
      zbsString text;
      if (cell) {
        EXPECT_EQ(cell->GetText(text), 0);
        cell->Release();
        FreeValueCell(cell);
      }
      out.emplace_back(text.GetText());
    }
    return out;
  }

  ztfForm* main = nullptr;
};

TEST_F(ColumnSort, AmountsInOrderWithEmptyRowsLast) {
  Row(1, "none", 0, false);
  Row(2, "big", 500);
  Row(3, "negative", -20);
  Row(4, "small", 10);
  ztfColumnComparator byAmount(main, kAmt);
  // Row 1 has no amount and so comes after 500; the swapped call must give the opposite sign.
  EXPECT_EQ(byAmount.CompareRows(1, 2), 1);
  EXPECT_EQ(byAmount.CompareRows(2, 1), -1);
  EXPECT_EQ(byAmount.CompareRows(3, 4), -1);
  ASSERT_EQ(main->SortRows(kDeps, &byAmount), 0);
  EXPECT_EQ(Descriptions(4), (std::vector<std::string>{"negative", "small", "big", "none"}));
  // Sorting must not leave the form locked.
  EXPECT_FALSE(main->IsLocked());
}

TEST_F(ColumnSort, TextsIgnoreCase) {
  Row(1, "beta", 1);
  Row(2, "Alpha", 2);
  Row(3, "ALPHA", 3);
  ztfColumnComparator byText(main, kDesc);
  EXPECT_EQ(byText.CompareRows(2, 3), 0);
  EXPECT_EQ(byText.CompareRows(1, 2), 1);
  ASSERT_EQ(main->SortRows(kDeps, &byText), 0);
  // Only the last place is checked: "Alpha" and "ALPHA" compare equal, so the comparator does not
  // settle which of them comes first.
  EXPECT_EQ(Descriptions(3)[2], "beta");
  // Rows and columns the form does not hold compare equal.
  EXPECT_EQ(byText.CompareRows(50, 60), 0);
  // A comparator without a form also answers 0 instead of reading through the null pointer.
  ztfColumnComparator none(nullptr, kDesc);
  EXPECT_EQ(none.CompareRows(1, 2), 0);
}

// Dates sort by the day they name, not by their text: "01/15/1998" comes
// after "12/31/1997".
TEST_F(ColumnSort, DatesInCalendarOrder) {
  // DATED numbers its columns and its table for itself, so the constants for MAIN do not apply
  // here.
  constexpr std::uint16_t kWhat = 1, kWhen = 2, kDates = 1;
  zbsStatus st = 0;
  ztfForm* dated = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("DATED"), 0, 0));
  ASSERT_EQ(st, 0);
  ASSERT_NE(dated, nullptr);
  const char* rows[][2] = {{"new year", "01/15/1998"}, {"old", "06/01/1990"}, {"eve", "12/31/1997"}};
  for (std::uint16_t row = 1; row <= 3; ++row) {
    zfdValueCell* what = AllocValueCell();
    what->Zero();
    ASSERT_EQ(what->SetText(zfd::kTypeText, rows[row - 1][0], 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(dated->StoreValue(kWhat, row, what, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
    zfdValueCell* when = AllocValueCell();
    // The cell is given the date type before the text is parsed into it as a date.
    when->Init(zfd::kTypeDate, 0, 0);
    ASSERT_EQ(when->ParseText(zfd::kTypeDate, zbsString(&st, rows[row - 1][1]), zfd::kDefaultHeap), 0);
    ASSERT_EQ(dated->StoreValue(kWhen, row, when, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }
  ztfColumnComparator byDate(dated, kWhen);
  // Row numbers mean positions, so this comparison has to come before SortRows moves the rows: row
  // 1 is January 1998 and row 3 is December 1997.
  EXPECT_EQ(byDate.CompareRows(1, 3), 1);
  ASSERT_EQ(dated->SortRows(kDates, &byDate), 0);
  std::vector<std::string> order;
  for (std::uint16_t row = 1; row <= 3; ++row) {
    zfdValueCell* cell = dated->GetValueCell(&st, kWhat, row, false);
    ASSERT_NE(cell, nullptr);
    zbsString text;
    EXPECT_EQ(cell->GetText(text), 0);
    cell->Release();
    FreeValueCell(cell);
    order.emplace_back(text.GetText());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"old", "eve", "new year"}));
}

}  // namespace
