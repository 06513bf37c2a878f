#include "interviewui/questions/ztrTableLayout.h"

#include <algorithm>

namespace {

constexpr int kButtonWidth = 106;
constexpr int kButtonHeight = 25;

}  // namespace

bool ztrTableLayout::Compute() {
  const int c = static_cast<int>(labels.size());
  labelRects.clear();
  cellPlaces.clear();
  strokes.clear();
  records.clear();
  if (cells.size() < static_cast<std::size_t>(c) * static_cast<std::size_t>(std::max(lines, 0))) return false;

  // The labels, in column order from (5, 3); D is the band's depth.
  int x = 5, y = 3;
  labelDepth = 0;
  for (const SIZE& size : labels) {
    RECT r{x, y, x + size.cx, y + size.cy};
    labelRects.push_back(r);
    if (rowLayout) {
      x = r.right + 9;
      labelDepth = std::max<int>(labelDepth, size.cy);
    } else {
      y = r.bottom + 6;
      labelDepth = std::max<int>(labelDepth, size.cx);
    }
  }
  const int d = labelDepth;

  // The record thickness: the largest cell of the first line across it.
  thickness = 0;
  for (int k = 0; k < c; ++k) thickness = std::max<int>(thickness, rowLayout ? cells[k].cy : cells[k].cx);
  const int m = thickness;

  // The cells, centred on their labels and within their line.
  int s = rowLayout ? d + 8 : d + 15;
  for (int v = 0; v < lines; ++v) {
    for (int k = 0; k < c; ++k) {
      const RECT& l = labelRects[k];
      const SIZE& cell = cells[static_cast<std::size_t>(v * c + k)];
      if (rowLayout)
        cellPlaces.push_back(POINT{l.left + (l.right - l.left) / 2 - cell.cx / 2, s + m / 2 - cell.cy / 2});
      else
        cellPlaces.push_back(POINT{s + m / 2 - cell.cx / 2, l.top + (l.bottom - l.top) / 2 - cell.cy / 2});
    }
    s += rowLayout ? m + 5 : m + 10;
  }

  // The size. In column layout the records' steps (m + 10) outgrow the
  // width's own reckoning (m + 9 a record) from six records on, which would
  // cut the last line's cells off: the width then takes the last line's far
  // edge with the same 3-pixel margin as the rows.
  if (rowLayout) {
    width = c > 0 ? labelRects.back().right + 5 : 10;
    height = d + lines * (m + 5) + 6;
  } else {
    height = c > 0 ? labelRects.back().bottom + 3 : 6;
    width = d + lines * (m + 9) + 10;
    if (lines > 0) width = std::max(width, d + 15 + (lines - 1) * (m + 10) + m + 3);
  }

  // Separators between neighbouring labels: black, then white beside it.
  int e = 0;
  for (const RECT& l : labelRects) e = std::max<int>(e, rowLayout ? l.bottom : l.right);
  for (int k = 0; k + 1 < c; ++k) {
    const RECT& l = labelRects[k];
    if (rowLayout) {
      strokes.push_back({POINT{l.right + 4, 1}, true, e + 1, ztrTableColours::kBlack});
      strokes.push_back({POINT{l.right + 5, 1}, true, e + 1, ztrTableColours::kWhite});
    } else {
      strokes.push_back({POINT{1, l.bottom + 2}, false, e + 1, ztrTableColours::kBlack});
      strokes.push_back({POINT{1, l.bottom + 3}, false, e + 1, ztrTableColours::kWhite});
    }
  }

  // One rectangle per visible line; neighbours overlap by 2 pixels.
  int t = rowLayout ? e + 2 : e + 4;
  for (int v = 0; v < lines; ++v) {
    if (rowLayout) {
      records.push_back(RECT{0, t, width, t + m + 7});
      t += m + 5;
    } else {
      records.push_back(RECT{t, 0, t + m + 12, height});
      t += m + 10;
    }
  }

  // The scroll bar along the far edge; the control grows by its thickness.
  scrollRect = RECT{};
  scrollFrame = RECT{};
  if (scrollBar > 0) {
    RECT r;
    if (rowLayout) {
      r = RECT{width - 1, d + 4, width + scrollBar, height - 1};
      width += scrollBar + 1;
    } else {
      r = RECT{d + 9, height - 1, width, height + scrollBar};
      scrollFrame = r;
      height += scrollBar + 1;
    }
    scrollRect = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }

  frame = RECT{0, 0, width, height};

  // The raised label band: white edges at the top and left, a black one
  // where it meets the cells.
  if (rowLayout) {
    strokes.push_back({POINT{1, 1}, true, d + 4, ztrTableColours::kWhite});
    strokes.push_back({POINT{1, 1}, false, width - 2, ztrTableColours::kWhite});
    strokes.push_back({POINT{1, d + 4}, false, width - 2, ztrTableColours::kBlack});
    band = RECT{0, 0, width, d + 4};
    tile = RECT{0, d + 4, width, height};
  } else {
    strokes.push_back({POINT{1, 1}, false, d + 8, ztrTableColours::kWhite});
    strokes.push_back({POINT{1, 1}, true, height - 2, ztrTableColours::kWhite});
    strokes.push_back({POINT{d + 8, 1}, true, height - 2, ztrTableColours::kBlack});
    band = RECT{0, 0, d + 8, height};
    tile = RECT{d + 8, 0, width, height};
  }

  // The Delete Record button centred below the grid.
  deletePlace = POINT{0, 0};
  if (deleteButton) {
    deletePlace = POINT{width / 2 - kButtonWidth / 2, height + 10};
    height += kButtonHeight + 10;
  }
  return true;
}
