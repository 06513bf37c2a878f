/*
 * Draws lines and borders as solid filled bands. Both items reduce their settings to the rectangle
 * held by the base class, and Draw converts that to context coordinates and fills it, skipping an
 * empty one. A line recomputes its rectangle whenever its geometry changes, while a border gets
 * its own from a caller or from the area it is set around.
 */
#include "toolkit/zwdLine.h"

#include <algorithm>

#include "toolkit/zwdRect.h"

using namespace zwdRect;

zwdLine::zwdLine(POINT start, bool vertical, int length) {
  m_type = kLine;
  Set(start, vertical, length);
}

void zwdLine::Set(POINT start, bool vertical, int length) {
  m_start = start;
  m_vertical = vertical;
  m_length = length;
  Place();
}

// Swaps the ends for a negative length so that left stays below right and top below bottom. From
// (10, 10) with thickness 2, a horizontal length of 5 gives {10, 10, 15, 12} and -5 gives {5, 8,
// 10, 10}.
void zwdLine::Place() {
  LONG x = m_start.x, y = m_start.y, t = m_thickness;
  RECT r;
  if (!m_vertical)
    r = m_length < 0 ? RECT{x + m_length, y - t, x, y} : RECT{x, y, x + m_length, y + t};
  else
    r = m_length < 0 ? RECT{x - t, y + m_length, x, y} : RECT{x, y, x + t, y + m_length};
  SetTransparent(false);
  SetRect(r);
}

void zwdLine::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  MarkDirty(true);
}

void zwdLine::SetThickness(int thickness) {
  if (thickness == m_thickness) return;
  m_thickness = thickness;
  MarkDirty(true);
  Place();
}

void zwdLine::Draw(zwdDrawContext& context) {
  if (Empty(m_rect)) return;
  context.FillSolid(ToContextCoords(context, m_rect), m_colour, nullptr);
}

// ---- Borders --------------------------------------------------------------------------------------

zwdBorder::zwdBorder() {
  m_type = kBorder;
  SetTransparent(false);
}

zwdBorder::zwdBorder(const RECT& rect) : zwdBorder() { SetRect(rect); }

void zwdBorder::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  MarkDirty(true);
}

// The rectangle is not recomputed, so set the width before SetAround for the bands to lie outside
// the area.
void zwdBorder::SetWidth(int width) {
  if (width == m_width) return;
  m_width = width;
  MarkDirty(true);
}

void zwdBorder::SetAround(const RECT& rect) {
  // Asks the virtual GetWidth, so a derived frame with wider bands grows the area by its own
  // width. With width 2, {10, 10, 50, 30} becomes {8, 8, 52, 32}.
  int w = GetWidth();
  SetRect(FromRootCoords(RECT{rect.left - w, rect.top - w, rect.right + w, rect.bottom + w}));
}

void zwdBorder::SetRectFromWindow(HWND window) {
  if (!window || !IsWindow(window)) return;
  RECT r{};
  GetWindowRect(window, &r);
  HWND parent = ::GetParent(window);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  // Without a parent the screen coordinates are used as they are.
  if (parent) {
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
  }
  SetAround(RECT{a.x, a.y, b.x, b.y});
}

void zwdBorder::SetAroundItem(const zwdDraw& item) { SetAround(item.ToRootCoords(item.GetRect())); }

void zwdBorder::Draw(zwdDrawContext& context) {
  if (Empty(m_rect)) return;
  RECT r = ToContextCoords(context, m_rect);
  LONG w = m_width;
  for (const RECT& band : {RECT{r.left, r.top, r.right, r.top + w}, RECT{r.right - w, r.top, r.right, r.bottom},
                           RECT{r.left, r.bottom - w, r.right, r.bottom}, RECT{r.left, r.top, r.left + w, r.bottom}})
    context.FillSolid(band, m_colour, nullptr);
}
