// The layout index over the EDIT form's stop layout (see field_edit.formlib
// for its lines): moves between stops and lines, the caret moves inside and
// out of the table's three shown rows, and layouts that must be refused.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "returnmodel/model/ztfLayoutIndex.h"
#include "tests/returnmodel/field_edit_fixture.h"

namespace {

using namespace field_edit;
using ztfDirection::kDown;
using ztfDirection::kLeft;
using ztfDirection::kRight;
using ztfDirection::kUp;

class LayoutIndexTest : public FieldEditTest {
 protected:
  void SetUp() override {
    FieldEditTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would run on a fixture that is not ready.
    if (HasFatalFailure()) return;
    // The index works on the fixture's geometry by address, so tests can change scrolling or
    // hidden display there and see the effect on the next call.
    index.SetTable(&geometry);
    // Five rows hold descriptions: the table's row count is 5.
    for (std::uint16_t row = 1; row <= 5; ++row) StoreText(kDesc, row, "d");
  }
  ztfLayoutIndex index;
};

TEST_F(LayoutIndexTest, ReadsTheFourTables) {
  ASSERT_EQ(index.Refresh(), 0);
  EXPECT_EQ(index.GetStops().size(), 13u);
  EXPECT_EQ(index.GetCells().size(), 12u);
  ASSERT_EQ(index.GetLines().size(), 7u);
  EXPECT_TRUE(index.GetLines()[2].hidden);
  EXPECT_EQ(index.GetLines()[6].first, 11);
  const ztfLayoutIndex::Stop& last = index.GetStops()[12];
  EXPECT_EQ(last.flags, ztfLayoutIndex::kStopItem | ztfLayoutIndex::kStopHidden);
  EXPECT_EQ(last.ref, kAge);
  EXPECT_EQ(index.GetStops()[9].span, -3);
  // StopOf takes a field, a row and a table and gives the stop's position in the list.
  EXPECT_EQ(index.StopOf(kEin, 0, 0), 1);
  // Row 3 has a stop and row 4 has none, although five rows hold data: stops exist only for the
  // three shown rows.
  EXPECT_EQ(index.StopOf(kDesc, 3, kDeps), 9);
  EXPECT_EQ(index.StopOf(kDesc, 4, kDeps), -1);
  EXPECT_EQ(index.StopOf(kName, 0, 0), -1);
}

TEST_F(LayoutIndexTest, MovesBetweenStopsAndLines) {
  struct Case {
    const char* name;
    bool showHidden;
    int direction;
    // Position of the starting stop; -1 asks Move to find it from the field, row and table
    // instead.
    std::int32_t from;
    ztfLayoutMove result;
    std::int32_t to;  // the stop afterwards (unchanged when nothing moved)
  };
  // Stop 4 lies on the hidden line and stop 12 is itself hidden. So going down from 2 gives 5
  // normally and 4 when hidden items are shown, and 11 is the last stop until 12 becomes
  // reachable.
  const Case cases[] = {
      {"right", false, kRight, 0, ztfLayoutMove::kFound, 1},
      {"left at first", false, kLeft, 0, ztfLayoutMove::kAtBoundary, 0},
      {"right at last visible", false, kRight, 11, ztfLayoutMove::kAtBoundary, 11},
      {"right onto shown hidden", true, kRight, 11, ztfLayoutMove::kFound, 12},
      {"right at last", true, kRight, 12, ztfLayoutMove::kAtBoundary, 12},
      {"down skips hidden line", false, kDown, 2, ztfLayoutMove::kFound, 5},
      {"down onto shown hidden line", true, kDown, 2, ztfLayoutMove::kFound, 4},
      {"down keeps the column", false, kDown, 3, ztfLayoutMove::kFound, 6},
      {"down from hidden line nearby", true, kDown, 4, ztfLayoutMove::kFound, 5},
      {"up skips hidden line", false, kUp, 6, ztfLayoutMove::kFound, 3},
      {"up at top", false, kUp, 1, ztfLayoutMove::kAtBoundary, 1},
      {"down at bottom", false, kDown, 11, ztfLayoutMove::kAtBoundary, 11},
      {"other direction", false, 7, 0, ztfLayoutMove::kAtBoundary, 0},
      {"stop past the table", false, kRight, 13, ztfLayoutMove::kNotFound, 13},
  };
  for (const Case& c : cases) {
    // Changed between moves without a refresh, so Move has to consult the setting on each call.
    // Nothing in this test calls Refresh, which means Move also reads the tables by itself.
    geometry.SetShowHidden(c.showHidden);
    // Starts at the origin, because a move that finds nothing leaves the stop as it was.
    std::int32_t stop = c.from;
    ztfLayoutMove answer = ztfLayoutMove::kNotFound;
    EXPECT_EQ(index.Move(c.direction, c.from, 0, 0, 0, &stop, &answer), zbs::kOk) << c.name;
    EXPECT_EQ(answer, c.result) << c.name;
    EXPECT_EQ(stop, c.to) << c.name;
  }
  // By field: the stop of the field is looked up first.
  std::int32_t stop = -1;
  ztfLayoutMove answer = ztfLayoutMove::kNotFound;
  EXPECT_EQ(index.Move(kRight, -1, kSsn, 0, 0, &stop, &answer), zbs::kOk);
  EXPECT_EQ(answer, ztfLayoutMove::kFound);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(index.Move(kRight, -1, kName, 0, 0, &stop, &answer), zbs::kOk);
  EXPECT_EQ(answer, ztfLayoutMove::kNotFound);
}

TEST_F(LayoutIndexTest, FindsTheStopUnderAPoint) {
  ASSERT_EQ(index.Refresh(), 0);
  struct Case {
    std::uint16_t x, line;
    // Mode 0 accepts only a stop under x, mode 1 settles for one nearby, and mode 2 searches the
    // cells of the given table.
    int mode, direction;
    zbsStatus status;
    ztfLayoutMove result;
    std::int32_t stop;
  };
  const Case cases[] = {
      {30, 0, 0, 4, zbs::kOk, ztfLayoutMove::kFound, 0},
      {55, 0, 0, 4, zbs::kOk, ztfLayoutMove::kNotFound, -1},       // between the stops, nothing nearby wanted
      {55, 0, 1, 4, zbs::kOk, ztfLayoutMove::kFoundNearby, 1},     // the first stop right of x
      {55, 0, 1, kRight, zbs::kOk, ztfLayoutMove::kFoundNearby, 0},  // direction 3 prefers the one left of x
      {200, 0, 1, 4, zbs::kOk, ztfLayoutMove::kFoundNearby, 1},    // past the line: the last left of x
      {5, 0, 1, kRight, zbs::kOk, ztfLayoutMove::kFoundNearby, 0},   // nothing left of x
      {30, 3, 2, 4, zbs::kOk, ztfLayoutMove::kFound, 5},           // a cell of table 1
      {30, 0, 2, 4, zbs::kOk, ztfLayoutMove::kNotFound, -1},       // no cells of table 1 on line 0
      {30, 7, 1, 4, zbs::kRange, ztfLayoutMove::kNotFound, -1},             // past the last line
  };
  for (const Case& c : cases) {
    // For the line past the end, the expected stop and answer equal these starting values, so that
    // case shows only that no stop was reported.
    std::int32_t stop = -1;
    ztfLayoutMove answer = ztfLayoutMove::kNotFound;
    EXPECT_EQ(index.FindInLine(c.x, c.line, c.mode, c.direction, kDeps, &stop, &answer), c.status)
        << c.x << " " << c.line;
    EXPECT_EQ(answer, c.result) << c.x << " " << c.line;
    EXPECT_EQ(stop, c.stop) << c.x << " " << c.line;
  }
}

TEST_F(LayoutIndexTest, CaretMovesInsideAndOutOfTheTable) {
  geometry.SetActiveTable(kDeps, true);
  struct Case {
    const char* name;
    int direction;
    // The row is the table's own number, not the position on the page; the scroll tells how far
    // the shown rows have moved.
    std::uint16_t field, row, fieldTable, scroll;
    // 3 stands for a cell of the table, 1 for a field that has no stop, and 0 for a move that
    // leads nowhere in this table.
    int kind;
    std::uint16_t toField, toRow;
  };
  // Three rows are shown, so a row folds onto (row - 1) % 3 + 1: row 7 is on shown row 1 and row 5
  // on shown row 2. The answer is turned back into a table row, which is why going down from 3
  // gives 4. With five filled rows, down still goes from 5 to 6 but not beyond, while the sideways
  // move at row 7 is not held to that limit. Scrolled by three, row 4 sits on shown row 1 and
  // stays row 4.
  const Case cases[] = {
      {"next column, same row", kRight, kDesc, 1, kDeps, 0, 3, kAmtc, 1},
      {"row 7 folded onto shown row 1", kRight, kDesc, 7, kDeps, 0, 3, kAmtc, 7},
      {"down inside the shown rows", kDown, kDesc, 1, kDeps, 0, 3, kDesc, 2},
      {"down from the last shown row wraps", kDown, kDesc, 3, kDeps, 0, 3, kDesc, 4},
      {"down from a folded row", kDown, kDesc, 5, kDeps, 0, 3, kDesc, 6},
      {"down at the row limit", kDown, kDesc, 6, kDeps, 0, 0, 0, 0},
      {"up from row 1", kUp, kDesc, 1, kDeps, 0, 0, 0, 0},
      {"up from a folded first shown row", kUp, kAmtc, 4, kDeps, 0, 3, kAmtc, 3},
      {"up inside", kUp, kAmtc, 2, kDeps, 0, 3, kAmtc, 1},
      {"into the table from above", kDown, kAmt, 0, 0, 0, 3, kAmtc, 1},
      {"out of the table to another", kLeft, kDesc, 1, kDeps, 0, 0, 0, 0},
      {"scrolled by three", kRight, kDesc, 4, kDeps, 3, 3, kAmtc, 4},
      {"field without stop", kRight, kName, 0, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // Set for each case, also when it is 0, so that one case's scroll does not carry over to the
    // next.
    ASSERT_EQ(geometry.SetScroll(kDeps, c.scroll), 0);
    // Starts at -1 so that an expected 0 has to be written by the call.
    int kind = -1;
    std::uint16_t field = 0, row = 0;
    ASSERT_EQ(index.FindStop(c.direction, c.field, c.row, c.fieldTable, kDeps, &kind, &field, &row), 0) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    // The field and row are compared only when a cell was reached.
    if (c.kind == 3) {
      EXPECT_EQ(field, c.toField) << c.name;
      EXPECT_EQ(row, c.toRow) << c.name;
    }
  }
}

TEST_F(LayoutIndexTest, EndsFieldsWidthsAndHiddenStops) {
  int kind = 0;
  // The key starts at 99 to prove that GetEnd writes the 0 checked below.
  std::uint16_t item = 0, key = 99;
  ASSERT_EQ(index.GetEnd(0, &kind, &item, &key), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(key, 0);
  // End 0 asks for the first stop and end 1 for the last; 2 is neither and is refused further
  // down.
  ASSERT_EQ(index.GetEnd(1, &kind, &item, &key), 0);
  EXPECT_EQ(kind, 2);  // the hidden item stop is passed over
  // This stays on for the rest of the test, and the Neighbour call at the end relies on it.
  geometry.SetShowHidden(true);
  ASSERT_EQ(index.GetEnd(1, &kind, &item, &key), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(item, kAge);
  EXPECT_EQ(index.GetEnd(2, &kind, &item, &key), ztf::kNotScrolled);

  std::uint16_t first = 0, second = 0;
  // Position 0 gives the table's first column in row 1, position 1 its last column in the last
  // row.
  ASSERT_EQ(index.FindField(kDeps, 0, &kind, &first, &second), 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(first, kDesc);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(index.FindField(kDeps, 1, &kind, &first, &second), 0);
  EXPECT_EQ(first, kAmtc);
  EXPECT_EQ(second, 5);  // the row limit: five rows hold values, three are shown
  // No field belongs to table 9, which is answered with kind 1 and status 0, not with an error.
  ASSERT_EQ(index.FindField(9, 0, &kind, &first, &second), 0);
  EXPECT_EQ(kind, 1);

  std::uint16_t width = 0;
  ASSERT_EQ(index.GetStopWidth(edit, kSsn, false, &width), 0);
  EXPECT_EQ(width, 41);
  ASSERT_EQ(index.GetStopWidth(edit, kAmtc, true, &width), 0);
  EXPECT_EQ(width, 41);
  // A field without a stop is a range error, whereas a missing form is a bad argument.
  EXPECT_EQ(index.GetStopWidth(edit, kName, false, &width), zbs::kRange);
  EXPECT_EQ(index.GetStopWidth(nullptr, kSsn, false, &width), zbs::kBadArgument);

  // Starts at true so that the expected false has to come from the call.
  bool hidden = true;
  ASSERT_EQ(index.IsHidden(kPhone, 0, 0, &hidden, &kind), 0);
  EXPECT_FALSE(hidden);  // its line is hidden, the stop is not
  EXPECT_EQ(kind, 3);

  int kind2 = 0;
  // The stop to the right of kOther is the hidden kAge, reached only because hidden items are
  // shown since the earlier call.
  ASSERT_EQ(index.Neighbour(kRight, kOther, 0, 0, &kind2, &item, &key), 0);
  EXPECT_EQ(kind2, 4);
  EXPECT_EQ(item, kAge);
}

TEST_F(LayoutIndexTest, NeedsATableObjectWithAForm) {
  ztfLayoutIndex lonely;
  int kind = 0;
  std::uint16_t item = 0, key = 0;
  // An index with no geometry and one whose geometry has no form, as below, give the same status.
  EXPECT_EQ(lonely.GetEnd(0, &kind, &item, &key), ztf::kNotScrolled);
  ztfTableGeometry empty;
  lonely.SetTable(&empty);
  std::int32_t stop = 0;
  ztfLayoutMove answer = ztfLayoutMove::kNotFound;
  EXPECT_EQ(lonely.Move(kRight, 0, 0, 0, 0, &stop, &answer), ztf::kNotScrolled);
}

// The SMALL form's layouts are written byte by byte in the fixture: one
// sound layout and two damaged ones.
TEST_F(LayoutIndexTest, HandWrittenLayoutsAndDamage) {
  zbsStatus st = 0;
  ztfForm* small = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("SMALL"), 0, 0));
  ASSERT_NE(small, nullptr);
  struct Case {
    std::uint16_t layout;
    zbsStatus status;
  };
  // Layout 0 is the sound one and 1 and 2 are damaged. For 3 there is no block at all, which has
  // its own status, distinct from damage.
  for (Case c : {Case{0, 0}, Case{1, zbs::kCorrupt}, Case{2, zbs::kCorrupt}, Case{3, zfd::kNoBlock}}) {
    ztfTableGeometry page(small, c.layout);
    // Keeps the address of page, which is declared first and therefore destroyed last.
    ztfLayoutIndex small_index(&page);
    EXPECT_EQ(small_index.Refresh(), c.status) << c.layout;
    if (c.status != 0) {
      // A failed refresh must leave no half-read stops behind.
      EXPECT_TRUE(small_index.GetStops().empty());
      std::int32_t stop = 0;
      ztfLayoutMove answer = ztfLayoutMove::kNotFound;
      // The move reports the reason the layout could not be read, so a caller can tell a bad
      // layout from one without stops.
      EXPECT_EQ(small_index.Move(kRight, 0, 0, 0, 0, &stop, &answer), c.status);
      continue;
    }
    ASSERT_EQ(small_index.GetStops().size(), 1u);
    std::uint16_t width = 0;
    ASSERT_EQ(small_index.GetStopWidth(small, 1, false, &width), 0);
    EXPECT_EQ(width, 5);
    std::int32_t stop = 0;
    ztfLayoutMove answer = ztfLayoutMove::kNotFound;
    // With a single stop there is nowhere to go, which counts as a boundary and not as an error.
    EXPECT_EQ(small_index.Move(kDown, 0, 0, 0, 0, &stop, &answer), zbs::kOk);
    EXPECT_EQ(answer, ztfLayoutMove::kAtBoundary);
  }
}

}  // namespace
