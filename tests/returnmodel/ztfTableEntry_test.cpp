// Table entries over the EDIT form's DEPS table: what opening reads, the
// hold on the view's active table, sorting by the sort column, deleting
// rows and the caret moves inside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/status.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfLayoutIndex.h"
#include "returnmodel/model/ztfTableEntry.h"
#include "tests/returnmodel/field_edit_fixture.h"

namespace {

using namespace field_edit;

// Drives table entries, cell cursors and cell references against one form geometry from the base
// fixture. SetUp binds a cell locator to that geometry, then a test fills rows, opens an entry
// through the locator and checks the answers. The geometry is shared state: active table, scroll
// position, visible row count and chosen layout all live there, so what an entry does can be read
// back from it. Scrolling and range queries need an open entry first.
class TableEntryTest : public FieldEditTest {
 protected:
  void SetUp() override {
    FieldEditTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    zbsStatus st = 0;
    ztfFormReference reference(&st, set, "EDIT");
    locator = std::make_unique<ztfTableCellLocator>(&st, reference);
    ASSERT_EQ(st, 0);
    locator->BindTable(&geometry, false, 1, 0);
  }
  // With hasAmount false nothing is stored in AMTC, which leaves the row in use through its
  // description but empty in the sort column.
  void Row(std::uint16_t row, const char* desc, std::int32_t amount, bool hasAmount = true) {
    StoreText(kDesc, row, desc);
    if (hasAmount) StoreNumber(kAmtc, row, zfd::kTypeMoney, amount);
  }
  std::vector<std::string> Descriptions(std::uint16_t rows) {
    std::vector<std::string> out;
    for (std::uint16_t row = 1; row <= rows; ++row) out.push_back(Shown(kDesc, row));
    return out;
  }
  // Entries are opened with the raw pointer; as a fixture member the locator outlives the entries
  // local to each test.
  std::unique_ptr<ztfTableCellLocator> locator;
};

TEST_F(TableEntryTest, OpensAndHoldsItsTable) {
  {
    // The inner scope ends the entry's life before the checks that follow it, so they see the
    // table released.
    ztfTableEntry entry;
    EXPECT_EQ(entry.GetTypeId(), 500);
    ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
    EXPECT_EQ(entry.GetFirstField(), kDesc);
    EXPECT_EQ(entry.GetLastField(), kAmtc);
    EXPECT_FALSE(entry.HasMaximum());
    EXPECT_TRUE(entry.IsDeletable());
    EXPECT_TRUE(entry.IsSortable());
    EXPECT_EQ(entry.GetSortColumn(), kAmtc);
    EXPECT_FALSE(entry.HasLinkedForm());
    EXPECT_TRUE(geometry.IsActiveTable(kDeps));
    ASSERT_EQ(entry.SetScroll(4), 0);
    EXPECT_EQ(entry.GetScroll(), 4);
    {
      // A second entry on the active table leaves it active when it goes.
      ztfTableEntry second;
      ASSERT_EQ(second.Open(locator.get(), kDeps), 0);
    }
    EXPECT_TRUE(geometry.IsActiveTable(kDeps));
  }
  // Destroying the entry gives the table back.
  EXPECT_FALSE(geometry.IsActiveTable(kDeps));
  // With no entry holding the table, the geometry refuses to scroll it.
  EXPECT_EQ(geometry.SetScroll(kDeps, 2), ztf::kNotScrolled);

  ztfTableEntry missing;
  EXPECT_EQ(missing.Open(locator.get(), 7), zfd::kFieldNotFound);
  EXPECT_FALSE(missing.IsHolding());
}

TEST_F(TableEntryTest, PassesCellRangeQueriesToTheTableObject) {
  for (std::uint16_t row = 1; row <= 5; ++row) Row(row, "d", 10 * row);
  ztfTableEntry entry;
  ztfCellRange shown, whole;
  EXPECT_EQ(entry.GetCellRanges(&shown, &whole), ztf::kNotScrolled);  // nothing open
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  // Three visible rows from row 2 make the shown range 2 to 4, while the whole range covers the
  // five filled rows.
  geometry.SetVisibleRowCount(kDeps, 3);
  ASSERT_EQ(entry.SetScroll(2), 0);
  ASSERT_EQ(entry.GetCellRanges(&shown, &whole), 0);
  EXPECT_EQ(shown.firstField, kDesc);
  EXPECT_EQ(shown.lastField, kAmtc);
  EXPECT_EQ(shown.firstRow, 2);
  EXPECT_EQ(shown.lastRow, 4);
  EXPECT_EQ(whole.firstField, kDesc);
  EXPECT_EQ(whole.lastField, kAmtc);
  EXPECT_EQ(whole.firstRow, 1);
  EXPECT_EQ(whole.lastRow, 5);
  // Shown rows beyond the filled ones belong to the table as well.
  ASSERT_EQ(entry.SetScroll(5), 0);
  ASSERT_EQ(entry.GetCellRanges(&shown, &whole), 0);
  // From row 5 three rows are shown, so the last is 5 + 3 - 1 = 7, two past the last filled row.
  EXPECT_EQ(shown.lastRow, 7);
  EXPECT_EQ(whole.lastRow, 7);
  EXPECT_EQ(geometry.GetCellRanges(7, &shown, &whole), zfd::kFieldNotFound);
  // A geometry without a form answers differently from one that has a form but not the table asked
  // for.
  ztfTableGeometry empty;
  EXPECT_EQ(empty.GetCellRanges(kDeps, &shown, &whole), ztf::kNotScrolled);
}

// Layout 1 hides the cell of AMTC row 2: the table-cell cursor passes over
// it unless the view shows hidden cells or skipping is off, and then says
// that the cell it found is hidden.
TEST_F(TableEntryTest, CellCursorWalksOverHiddenCells) {
  for (std::uint16_t row = 1; row <= 3; ++row) Row(row, "d", row);
  geometry.SetForm(edit, 1);
  ztfLayoutIndex index(&geometry);
  struct Cell {
    std::uint16_t field, row;
    bool hidden;
    bool operator==(const Cell& o) const { return field == o.field && row == o.row && hidden == o.hidden; }
  };
  // Field 0 means both "not started" and "walk finished". The backward walk therefore needs the
  // forward run first, so that the cursor stands past the last cell and not before the first.
  auto walk = [&](bool skip, bool backward) {
    ztfTableCellCursor cursor;
    cursor.Set(&geometry, &index, kDeps, skip);
    std::vector<Cell> cells;
    std::uint16_t field = 0, row = 0;
    if (backward) {
      // From the end: the forward walk first runs off the last record.
      while (cursor.NextKeys(&field, &row) == 0 && field != 0) {
      }
    }
    for (;;) {
      const zbsStatus st = backward ? cursor.PrevKeys(&field, &row) : cursor.NextKeys(&field, &row);
      EXPECT_EQ(st, 0);
      // EXPECT_EQ does not stop the test, so a failing cursor has to be caught here or the loop
      // might never end.
      if (st != 0 || field == 0) break;
      cells.push_back({field, row, cursor.WasHidden()});
    }
    return cells;
  };
  const std::vector<Cell> all = walk(false, false);
  // Three rows of two columns, DESC and AMTC; the hidden cell is included because skipping is off.
  ASSERT_EQ(all.size(), 6u);
  std::vector<Cell> shownOnly;
  for (const Cell& c : all) {
    EXPECT_EQ(c.hidden, c.field == kAmtc && c.row == 2) << c.field << " " << c.row;
    if (!c.hidden) shownOnly.push_back(c);
  }
  EXPECT_EQ(walk(true, false), shownOnly);
  const std::vector<Cell> back = walk(true, true);
  EXPECT_EQ(back, std::vector<Cell>(shownOnly.rbegin(), shownOnly.rend()));
  geometry.SetShowHidden(true);
  // Cells compare their hidden flag too, so this also proves that AMTC row 2 is still reported as
  // hidden when the view shows it.
  EXPECT_EQ(walk(true, false), all);
  // Layout 0 hides nothing.
  geometry.SetShowHidden(false);
  geometry.SetForm(edit, 0);
  ztfLayoutIndex plain(&geometry);
  ztfTableCellCursor cursor;
  cursor.Set(&geometry, &plain, kDeps, true);
  std::uint16_t field = 0, row = 0, count = 0;
  while (cursor.NextKeys(&field, &row) == 0 && field != 0) {
    EXPECT_FALSE(cursor.WasHidden());
    ++count;
  }
  EXPECT_EQ(count, 6);
}

TEST_F(TableEntryTest, SortsByTheSortColumnWithEmptyRowsLast) {
  Row(1, "none", 0, false);
  Row(2, "big", 500);
  Row(3, "negative", -20);
  Row(4, "small", 10);
  ztfTableEntry entry;
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  zbsStatus st = 0;
  // Row 1 counts although its amount is empty.
  EXPECT_EQ(entry.GetRowCount(&st), 4);
  ASSERT_EQ(entry.Sort(), 0);
  // An empty amount is not sorted as zero: that would put "none" between -20 and 10, not after
  // 500.
  EXPECT_EQ(Descriptions(4), (std::vector<std::string>{"negative", "small", "big", "none"}));
}

TEST_F(TableEntryTest, DeletesRowsThatMayGo) {
  Row(1, "one", 1);
  Row(2, "two", 2);
  Row(3, "three", 3);
  ztfTableEntry entry;
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  zbsStatus st = 0;
  EXPECT_TRUE(entry.CanDeleteRow(&st, 2));
  // A field of the row with the diagnostic mark keeps the row.
  ASSERT_EQ(edit->SetEntryFlags(kAmtc, 3, ztfTableEntry::kDiagnosticMark, 0, ztfTableEntry::kDiagnosticMark, 0,
                                nullptr),
            0);
  EXPECT_FALSE(entry.CanDeleteRow(&st, 3));
  // A refusal is an ordinary answer, so the status stays 0.
  EXPECT_EQ(st, 0);
  // So do supporting details of a cell of the row.
  zbsStatus made = 0;
  ASSERT_NE(edit->CreateChildForm(&made, zbsId8("DETAIL"), 0, kAmtc, 1), nullptr);
  ASSERT_EQ(made, 0);
  EXPECT_FALSE(entry.CanDeleteRow(&st, 1));
  EXPECT_TRUE(entry.CanDeleteRow(&st, 2));
  EXPECT_EQ(st, 0);
  std::uint16_t first = 0, count = 0;
  ASSERT_EQ(entry.DeleteRows(2, 2, &first, &count), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(count, 2);
  // Row 3 moves up into row 2 despite its mark, which keeps a row from being deleted but not from
  // shifting.
  EXPECT_EQ(Descriptions(2), (std::vector<std::string>{"one", "three"}));
}

TEST_F(TableEntryTest, MovesTheCaretAndDescribesTargets) {
  for (std::uint16_t row = 1; row <= 5; ++row) Row(row, "r", row);
  ztfTableEntry entry;
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  bool found = false;
  ztfCaretTarget target;
  ASSERT_EQ(entry.MoveCaret(kDesc, 3, kDeps, ztfDirection::kDown, &found, &target), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(target.field, kDesc);
  EXPECT_EQ(target.row, 4);
  EXPECT_EQ(target.kind, 0);
  // Running out of rows is no error: the status is 0 and found is overwritten with false.
  ASSERT_EQ(entry.MoveCaret(kDesc, 1, kDeps, ztfDirection::kUp, &found, &target), 0);
  EXPECT_FALSE(found);
  found = true;  // nothing found leaves the caller's answer
  // Table 0 means no table move is tried, so found is not written at all; callers must set it
  // beforehand.
  ASSERT_EQ(entry.MoveCaret(kName, 0, 0, ztfDirection::kRight, &found, &target), 0);
  EXPECT_TRUE(found);

  struct Case {
    std::uint16_t field;
    std::int32_t kind;
    std::uint16_t first;
  };
  // G1 and C2 both report G1 as their first field, though their kinds differ; for the other two
  // kinds first is 0.
  for (Case c : {Case{kG1, 4, kG1}, Case{kC2, 3, kG1}, Case{kLink, 1, 0}, Case{kAmt, 0, 0}}) {
    ASSERT_EQ(entry.DescribeTarget(c.field, 0, &target), 0);
    EXPECT_EQ(target.kind, c.kind) << c.field;
    EXPECT_EQ(target.first, c.first) << c.field;
  }
}

TEST_F(TableEntryTest, CellReferenceBindsWithoutValue) {
  Row(1, "one", 1234);
  ztfTableEntry entry;
  ASSERT_EQ(entry.Open(locator.get(), kDeps), 0);
  ztfTableCellReference reference;
  EXPECT_EQ(reference.GetTypeId(), 502);
  ASSERT_EQ(reference.Bind(&entry, kAmtc, 1), 0);
  EXPECT_EQ(reference.GetFormat().type, zfd::kTypeMoney);
  // The binding keeps the entry's address and not a copy, so the entry must outlive the reference.
  EXPECT_EQ(reference.GetBinding().GetTableEntry(), &entry);
  std::int32_t l = 0, t = 0, r = 0, b = 0;
  EXPECT_EQ(reference.GetGeometry().GetCellRect(&l, &t, &r, &b), ztf::kNotScrolled);  // no renderer
}

}  // namespace
