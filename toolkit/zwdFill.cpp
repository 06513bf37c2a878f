/*
 * Paints solid rectangles and two-ring borders through the draw context. Both Draw methods skip an
 * empty rectangle and convert m_rect to context coordinates first, and the setters mark the item
 * dirty only when a value really changes.
 */
#include "toolkit/zwdFill.h"

#include "toolkit/zwdRect.h"

using namespace zwdRect;

zwdFill::zwdFill() {
  m_type = kFill;
  SetTransparent(false);
  SetUseUncovered(true);
}

zwdFill::zwdFill(const RECT& rect, COLORREF colour) : zwdFill() {
  m_colour = colour;
  SetRect(rect);
}

void zwdFill::SetColor(COLORREF colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  MarkDirty(true);
}

void zwdFill::Draw(zwdDrawContext& context) {
  if (Empty(m_rect)) return;
  RECT r = ToContextCoords(context, m_rect);
  // When there is a list of uncovered areas it limits the fill, so opaque children are not painted
  // over; otherwise null is passed.
  auto areas = GetUncoveredRects(context);
  context.FillSolid(r, m_colour, areas ? &*areas : nullptr);
}

void zwd3DFrame::SetRaised(bool raised) {
  if (raised == m_raised) return;
  MarkDirty(true);
  m_raised = raised;
}

void zwd3DFrame::Draw(zwdDrawContext& context) {
  if (Empty(m_rect)) return;
  LONG w = m_width;
  RECT outer = ToContextCoords(context, m_rect);
  // With a width of 1, an outer ring from 0 to 10 has its inner ring from 1 to 9.
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  const COLORREF light[2] = {RGB(255, 255, 255), RGB(0xC0, 0xC0, 0xC0)};
  const COLORREF dark[2] = {RGB(0x80, 0x80, 0x80), RGB(0, 0, 0)};
  // Top and left take the light pair when raised, right and bottom the dark.
  const COLORREF* topLeft = m_raised ? light : dark;
  const COLORREF* bottomRight = m_raised ? dark : light;
  auto edges = [w](const RECT& r, int edge) {
    switch (edge) {
      case 0: return RECT{r.left, r.top, r.right, r.top + w};
      case 1: return RECT{r.right - w, r.top, r.right, r.bottom};
      case 2: return RECT{r.left, r.bottom - w, r.right, r.bottom};
      default: return RECT{r.left, r.top, r.left + w, r.bottom};
    }
  };
  // Edges run top, right, bottom, left and overlap at the corners, so the later one wins: right
  // takes the top right corner, left the bottom left.
  for (int edge = 0; edge < 4; ++edge) {
    const COLORREF* colours = edge == 0 || edge == 3 ? topLeft : bottomRight;
    context.FillSolid(edges(outer, edge), colours[0], nullptr);
    context.FillSolid(edges(inner, edge), colours[1], nullptr);
  }
}
