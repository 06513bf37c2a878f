// What the form windows' table handler reads of its current table, over the
// TAB form's three scrolling tables (no maximum, 5 and 40 rows, five shown):
// the maximum and shown rows, used rows and the first and last of them, the
// first shown row kept in step with the renderer, the frame flag and the
// rectangles of the place.
#include <gtest/gtest.h>

#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfTableBase.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "tests/support/library_return.h"
#include "tests/support/unit_page_device.h"

namespace {

enum : std::uint16_t { kAmt = 1, kOpen, kOdesc, kOamt, kFive, kFdesc, kForty, kXdesc, kXamt };
enum : std::uint16_t { kOpenTable = 1, kFiveTable, kFortyTable };

class TableInstanceTest : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    OpenReturn(TABLE_FORMS_LIBRARY, "tables");
    if (HasFatalFailure()) return;
    zbsStatus st = 0;
    form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("TAB"), 0, 0));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(renderer.Attach(form, 1, 1), 0);
    renderer.SetPageMapper(&st, &device);
    geometry.SetForm(form, 1);
    geometry.SetRenderer(&renderer);
    ztfFormReference reference(&st, set, "TAB");
    locator = std::make_unique<ztfTableCellLocator>(&st, reference);
    ASSERT_EQ(st, 0);
    locator->BindTable(&geometry, false, 1, 0);
  }
  void StoreText(std::uint16_t field, std::uint16_t row, const char* text) {
    zfdValueCell* cell = AllocValueCell();
    cell->Zero();
    ASSERT_EQ(cell->SetText(zfd::kTypeText, text, 0, zfd::kDefaultHeap), 0);
    ASSERT_EQ(form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF), 0);
  }

  ztfForm* form = nullptr;
  UnitPageDevice device;
  ztfTable renderer;
  ztfTableGeometry geometry;
  std::unique_ptr<ztfTableCellLocator> locator;
};

TEST_F(TableInstanceTest, MaximumShownRowsAndFrame) {
  struct Case {
    std::uint16_t table, maximum, field;
  };
  for (Case c : {Case{kOpenTable, 0, kOpen}, Case{kFiveTable, 5, kFive}, Case{kFortyTable, 40, kForty}}) {
    ztfTableInstance table;
    ASSERT_EQ(table.Open(locator.get(), c.table), 0);
    EXPECT_EQ(table.GetMaxRowCount(), c.maximum) << c.table;
    EXPECT_EQ(table.GetShownRowCount(), 5) << c.table;
    EXPECT_EQ(table.GetTableField(), c.field);
    EXPECT_TRUE(table.DrawsFrame());
  }
  // Without a renderer the page is unknown: no frame, no rectangles.
  ztfTableGeometry bare;
  bare.SetForm(form, 1);
  locator->BindTable(&bare, false, 1, 0);
  ztfTableInstance table;
  ASSERT_EQ(table.Open(locator.get(), kOpenTable), 0);
  EXPECT_EQ(table.GetShownRowCount(), 0);
  EXPECT_FALSE(table.DrawsFrame());
  zfdRect rect;
  EXPECT_EQ(table.GetTableRect(&rect), ztf::kNotScrolled);
  EXPECT_FALSE(table.GetCurrentRowArea(&rect));
}

TEST_F(TableInstanceTest, UsedRowsAndTheFirstAndLastOfThem) {
  ztfTableInstance table;
  ASSERT_EQ(table.Open(locator.get(), kFortyTable), 0);
  zbsStatus st = 0;
  std::uint16_t column = 0;
  EXPECT_EQ(table.FindUsedRow(&st, false, &column), 0);  // an empty table
  EXPECT_EQ(st, 0);
  StoreText(kXdesc, 3, "c");
  StoreText(kXdesc, 7, "g");
  EXPECT_EQ(table.GetUsedRowCount(&st), 2);
  EXPECT_TRUE(table.IsRowInUse(&st, 3));
  EXPECT_FALSE(table.IsRowInUse(&st, 4));
  EXPECT_EQ(table.FindUsedRow(&st, false, &column), 3);
  EXPECT_EQ(column, kXdesc);
  EXPECT_EQ(table.FindUsedRow(&st, true, &column), 7);
  EXPECT_EQ(st, 0);
}

TEST_F(TableInstanceTest, FirstShownRowMovesTheRowsOfThePlace) {
  ztfTableInstance table;
  ASSERT_EQ(table.Open(locator.get(), kOpenTable), 0);
  zfdRect whole, area, row1, row4;
  ASSERT_EQ(table.GetTableRect(&whole), 0);
  EXPECT_EQ(whole.Height(), 100);  // five rows of 20 units
  EXPECT_EQ(whole.Width(), 260);
  ASSERT_TRUE(table.GetCurrentRowArea(&area));
  EXPECT_EQ(area.bottom, whole.top);  // the band above the first row
  EXPECT_EQ(area.Height(), 20);
  ASSERT_EQ(table.GetRowRect(1, &row1), 0);
  EXPECT_EQ(row1.top, whole.top);
  ASSERT_EQ(table.SetFirstShownRow(4), 0);
  EXPECT_EQ(table.GetFirstShownRow(), 4);
  EXPECT_EQ(renderer.GetFirstRow(kOpen), 3);
  ASSERT_EQ(table.GetRowRect(4, &row4), 0);
  EXPECT_EQ(row4.top, whole.top);  // row 4 now shows at the top of the place
  EXPECT_EQ(table.SetFirstShownRow(0), ztf::kNotScrolled);
}

}  // namespace
