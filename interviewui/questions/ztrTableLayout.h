// The geometry of a table question (ztrTableControl): where the column
// labels, the cells of the visible records, the separator lines, the record
// rectangles, the scroll bar and the Delete Record button go, and the size
// of the whole control. Plain arithmetic over the sizes of the labels and
// cells, so that it can be worked out and checked without windows.
//
// Row layout: a record is a horizontal line of cells under labels across
// the top; records follow downwards and the scroll bar stands at the right.
// Column layout: a record is a vertical line of cells right of labels down
// the left side; records follow to the right and the scroll bar lies at the
// bottom. All coordinates are client pixels of the table control.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wincore/wintypes.h"

struct ztrTableLine {
  POINT start{0, 0};
  bool vertical = false;
  int length = 0;
  COLORREF colour = 0;
};

struct ztrTableLayout {
  // --- input
  bool rowLayout = true;
  // Visible records (lines of cells).
  int lines = 0;
  // Each column label's measured size.
  std::vector<SIZE> labels;
  // Each cell's size (its extent less 6 each way), line by line and, within
  // a line, column by column; the first `labels.size()` give the record's
  // thickness.
  std::vector<SIZE> cells;
  // The scroll bar's thickness (the system's vertical bar width in row
  // layout, horizontal bar height in column layout); 0 without a bar.
  int scrollBar = 0;
  bool deleteButton = false;

  // --- output
  std::vector<RECT> labelRects;
  // Top-left corner of each cell, in the order of `cells`.
  std::vector<POINT> cellPlaces;
  // Separators between the labels and the raised edge of the label band.
  std::vector<ztrTableLine> strokes;
  std::vector<RECT> records;
  // The band of the labels and the area of the cells behind them.
  RECT band{};
  RECT tile{};
  // The frame around the whole control and, in column layout, the frame
  // around the scroll bar's place.
  RECT frame{};
  RECT scrollFrame{};
  // Where the scroll bar window goes (empty without one).
  RECT scrollRect{};
  POINT deletePlace{0, 0};
  // The label band's thickness and the record thickness.
  int labelDepth = 0;
  int thickness = 0;
  // The control's size.
  int width = 0;
  int height = 0;

  // Works everything out; false when a cell is missing for a place (fewer
  // cells than lines x columns).
  bool Compute();
};

// Colours of the separator and band lines.
namespace ztrTableColours {
inline constexpr COLORREF kBlack = 0x000000;
inline constexpr COLORREF kWhite = 0xFFFFFF;
}  // namespace ztrTableColours
