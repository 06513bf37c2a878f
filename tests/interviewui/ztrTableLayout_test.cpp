// The table question's geometry worked out by hand: labels side by side
// (row layout) or stacked (column layout), cells centred on their labels
// within each record's thickness, separators, record rectangles, the scroll
// bar's place and the Delete Record button at W / 2 - 53, H + 10.
#include <gtest/gtest.h>

#include <vector>

#include "interviewui/questions/ztrTableLayout.h"
#include "platform/wingdi/wingdi.h"

namespace {

// RECT has no operator==, so the four edges are compared one by one. Callers wrap the result in
// EXPECT_TRUE, which says that some edge differs but not which.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lays one record's cell sizes end to end, so the cell of record r and column c lands at index r *
// columns + c. The cellPlaces below are checked in the same order.
std::vector<SIZE> Repeat(std::vector<SIZE> line, int times) {
  std::vector<SIZE> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), line.begin(), line.end());
  return all;
}

struct Stroke {
  int x, y;
  bool vertical;
  int length;
  COLORREF colour;
};

// Strokes are compared by index, so their order counts as well as their places. The size check
// ends this helper before the loop could index past layout.strokes, but the calling test still
// goes on.
void ExpectStrokes(const ztrTableLayout& layout, const std::vector<Stroke>& want) {
  ASSERT_EQ(layout.strokes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const ztrTableLine& got = layout.strokes[i];
    EXPECT_EQ(got.start.x, want[i].x);
    EXPECT_EQ(got.start.y, want[i].y);
    EXPECT_EQ(got.vertical, want[i].vertical);
    EXPECT_EQ(got.length, want[i].length);
    EXPECT_EQ(got.colour, want[i].colour);
  }
}

constexpr COLORREF kBlack = ztrTableColours::kBlack;
constexpr COLORREF kWhite = ztrTableColours::kWhite;

TEST(TableLayout, RowLayoutPlacesLabelsAcrossAndRecordsDownwards) {
  ztrTableLayout layout;
  layout.rowLayout = true;
  layout.lines = 3;
  layout.labels = {SIZE{50, 16}, SIZE{30, 16}};
  layout.cells = Repeat({SIZE{60, 20}, SIZE{20, 14}}, 3);
  layout.scrollBar = 16;
  layout.deleteButton = true;
  ASSERT_TRUE(layout.Compute());

  EXPECT_TRUE(Same(layout.labelRects[0], RECT{5, 3, 55, 19}));
  EXPECT_TRUE(Same(layout.labelRects[1], RECT{64, 3, 94, 19})) << "the next label starts 9 right of the last";
  EXPECT_EQ(layout.labelDepth, 16);
  EXPECT_EQ(layout.thickness, 20);
  // Centred on the label across, on the record's thickness down; a record
  // every m + 5 from D + 8.
  const std::vector<POINT> places = {{0, 24}, {69, 27}, {0, 49}, {69, 52}, {0, 74}, {69, 77}};
  // The first cell is wider than its label: the label's centre 5 + 25 = 30 less half of 60 gives x
  // = 0. The second gives 64 + 15 - 10 = 69, and its 14 pixels sit (20 - 14) / 2 = 3 below the
  // line's top at 24.
  ASSERT_EQ(layout.cellPlaces.size(), places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(layout.cellPlaces[i].x, places[i].x) << i;
    EXPECT_EQ(layout.cellPlaces[i].y, places[i].y) << i;
  }
  ASSERT_EQ(layout.records.size(), 3u);
  // A record's rectangle is 27 high while the next one starts only 25 lower. Its right edge is the
  // last label's 94 plus 5.
  EXPECT_TRUE(Same(layout.records[0], RECT{0, 21, 99, 48}));
  EXPECT_TRUE(Same(layout.records[2], RECT{0, 71, 99, 98})) << "neighbours overlap by 2";
  // The scroll bar at the right edge widens the control by its width + 1.
  EXPECT_TRUE(Same(layout.scrollRect, RECT{99, 21, 114, 95}));
  EXPECT_TRUE(Same(layout.frame, RECT{0, 0, 116, 97}));
  // The black and white pair at 59 and 60 falls in the gap between the labels, which runs from 55
  // to 64. Its length of 20 is D + 4.
  ExpectStrokes(layout, {{59, 1, true, 20, kBlack},
                         {60, 1, true, 20, kWhite},
                         {1, 1, true, 20, kWhite},
                         {1, 1, false, 114, kWhite},
                         {1, 20, false, 114, kBlack}});
  EXPECT_TRUE(Same(layout.band, RECT{0, 0, 116, 20}));
  EXPECT_TRUE(Same(layout.tile, RECT{0, 20, 116, 97}));
  // The Delete Record button centred under the grid: W / 2 - 53, H + 10.
  EXPECT_EQ(layout.deletePlace.x, 116 / 2 - 53);
  EXPECT_EQ(layout.deletePlace.y, 97 + 10);
  EXPECT_EQ(layout.width, 116);
  EXPECT_EQ(layout.height, 97 + 35);
}

TEST(TableLayout, ColumnLayoutStacksLabelsAndPutsRecordsToTheRight) {
  ztrTableLayout layout;
  layout.rowLayout = false;
  layout.lines = 2;
  layout.labels = {SIZE{40, 16}, SIZE{60, 16}};
  layout.cells = Repeat({SIZE{50, 20}, SIZE{50, 30}}, 2);
  layout.scrollBar = 16;
  ASSERT_TRUE(layout.Compute());

  EXPECT_TRUE(Same(layout.labelRects[1], RECT{5, 25, 65, 41})) << "the next label starts 6 below the last";
  EXPECT_EQ(layout.labelDepth, 60) << "the band is as wide as the widest label";
  // The axes swap here: x starts at D + 15 = 75 and the next record is m + 10 = 60 further right.
  // Down the page each cell is centred on its label, 3 + 8 - 10 = 1 and 25 + 8 - 15 = 18.
  const std::vector<POINT> places = {{75, 1}, {75, 18}, {135, 1}, {135, 18}};
  ASSERT_EQ(layout.cellPlaces.size(), places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(layout.cellPlaces[i].x, places[i].x) << i;
    EXPECT_EQ(layout.cellPlaces[i].y, places[i].y) << i;
  }
  EXPECT_TRUE(Same(layout.records[0], RECT{69, 0, 131, 44}));
  EXPECT_TRUE(Same(layout.records[1], RECT{129, 0, 191, 44}));
  // The scroll bar along the bottom, framed, makes the control taller.
  EXPECT_TRUE(Same(layout.scrollFrame, RECT{69, 43, 188, 60}));
  // The bar lies one pixel inside its frame on each side.
  EXPECT_TRUE(Same(layout.scrollRect, RECT{70, 44, 187, 59}));
  EXPECT_TRUE(Same(layout.frame, RECT{0, 0, 188, 61}));
  ExpectStrokes(layout, {{1, 21, false, 66, kBlack},
                         {1, 22, false, 66, kWhite},
                         {1, 1, false, 68, kWhite},
                         {1, 1, true, 59, kWhite},
                         {68, 1, true, 59, kBlack}});
  EXPECT_TRUE(Same(layout.band, RECT{0, 0, 68, 61}));
  EXPECT_TRUE(Same(layout.tile, RECT{68, 0, 188, 61}));
  EXPECT_EQ(layout.height, 61) << "no Delete button, no room below";
}

TEST(TableLayout, ManyColumnLayoutRecordsStillFitTheirWidth) {
  ztrTableLayout layout;
  layout.rowLayout = false;
  layout.lines = 7;
  layout.labels = {SIZE{60, 16}};
  layout.cells = Repeat({SIZE{50, 20}}, 7);
  ASSERT_TRUE(layout.Compute());
  // Cells step by m + 10, but the usual width allows only m + 9 a record. For seven records that
  // would be 60 + 7 * 59 + 10 = 483, short of the last cell's right edge at 485, so the width has
  // to come from that cell.
  const int lastRight = layout.cellPlaces.back().x + 50;
  EXPECT_EQ(lastRight, 75 + 6 * 60 + 50);
  EXPECT_EQ(layout.width, lastRight + 3);
  // A few records keep the narrower reckoning of D + n (m + 9) + 10.
  layout.lines = 2;
  layout.cells.resize(2);
  ASSERT_TRUE(layout.Compute());
  // Both reckonings meet at two records: the last cell ends at 75 + 60 + 50 = 185, and 185 + 3 is
  // 188 as well.
  EXPECT_EQ(layout.width, 60 + 2 * 59 + 10);
}

// Two lines of two labels need four cells. Three make Compute return false, and the same object
// can be computed again once the fourth is added.
TEST(TableLayout, TooFewCellsFailsAndNoScrollBarAddsNothing) {
  ztrTableLayout layout;
  layout.lines = 2;
  layout.labels = {SIZE{20, 10}, SIZE{20, 10}};
  layout.cells = {SIZE{10, 10}, SIZE{10, 10}, SIZE{10, 10}};
  EXPECT_FALSE(layout.Compute());
  layout.cells.push_back(SIZE{10, 10});
  ASSERT_TRUE(layout.Compute());
  EXPECT_TRUE(IsRectEmpty(&layout.scrollRect));
  // The sum is that of two labels side by side, so it also holds rowLayout to being on by default.
  EXPECT_EQ(layout.width, 5 + 20 + 9 + 20 + 5);
}

}  // namespace
