// Page-level drawing of layout elements through the page mapper.
#include <algorithm>

#include "formlib/zfdLayoutElements.h"
#include "formlib/zfdPageMapper.h"

namespace {
// The range is half-open: with origin 10 and extent 5, the values 10 to 14 pass and 15 does not,
// and an extent of 0 admits nothing.
bool InRange(std::int32_t v, std::int32_t origin, std::int32_t extent) { return v >= origin && v < origin + extent; }
}  // namespace

void zfdPageMapper::SetView(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  m_viewX = x;
  m_viewY = y;
  m_viewWidth = width;
  m_viewHeight = height;
}

// The corners are mapped separately, so the device width is the difference of two truncated
// positions, not a scaled width. At scale 1.5 with no origin or shift, page 1 to 2 becomes 1 to 3
// and page 2 to 3 becomes 3 to 4: widths differ by a unit, but neighbours still share their edge.
void zfdPageMapper::ToDeviceRect(const zfdRect& page, zfdRect* device) const {
  std::int16_t l, t, r, b;
  ToDevicePoint(page.left, page.top, &l, &t);
  ToDevicePoint(page.right, page.bottom, &r, &b);
  *device = zfdRect{l, t, r, b};
}

zbsStatus zfdPageMapper::MapLine(int kind, const zfdLayoutElement2002& line, std::int32_t dy) {
  if (kind < 0 || kind > 3 || !line.IsBound()) return zbs::kBadArgument;
  const bool vertical = kind == 0 || kind == 2;
  // The line runs from `start` to `end` along its axis at `across`.
  std::int32_t across = vertical ? line.GetX() : line.GetY() + dy;
  std::int32_t start = vertical ? line.GetY() + dy : line.GetX();
  std::int32_t end = start + line.GetLength();
  bool adjustStart = line.AdjustsStart(), adjustEnd = line.AdjustsEnd();
  // The view is compared with the page position before the shift is added, so the view and the
  // elements must be given in the same unshifted page coordinates. A line that merely touches the
  // view's edge is left out.
  if (m_clip) {
    const std::int32_t acrossOrigin = vertical ? m_viewX : m_viewY, acrossExtent = vertical ? m_viewWidth : m_viewHeight;
    const std::int32_t alongOrigin = vertical ? m_viewY : m_viewX, alongExtent = vertical ? m_viewHeight : m_viewWidth;
    if (!InRange(across, acrossOrigin, acrossExtent) || end <= alongOrigin || start >= alongOrigin + alongExtent)
      return zbs::kOk;
    // With a view from 100 over 50 units, a line from 90 to 200 is cut to 100 to 150. Both
    // adjustments go, since half a thickness added later would stick out of the view.
    if (start < alongOrigin) start = alongOrigin, adjustStart = false;
    if (end > alongOrigin + alongExtent) end = alongOrigin + alongExtent, adjustEnd = false;
  }
  // The rectangle has no thickness yet; that is added after the mapping because GetLineWidth
  // answers in device units.
  zfdRect page = vertical ? zfdRect{across, start, across, end} : zfdRect{start, across, end, across};
  page.left += m_shiftX, page.right += m_shiftX, page.top += m_shiftY, page.bottom += m_shiftY;
  zfdRect d;
  ToDeviceRect(page, &d);
  // The thickness lies across the line: horizontal units for a vertical line.
  const std::int32_t thickness = GetLineWidth(line.GetWidthCode(), vertical ? 0 : 1);
  const std::int32_t half = thickness / 2;
  if (vertical) {
    // The far side is taken from the near side plus the whole thickness, so an odd thickness loses
    // nothing to the halving: 5 at position 100 covers 98 to 103.
    d.left -= half;
    d.right = d.left + thickness;
    if (adjustStart) d.top -= half;
    if (adjustEnd) d.bottom += half;
  } else {
    d.top -= half;
    d.bottom = d.top + thickness;
    if (adjustStart) d.left -= half;
    if (adjustEnd) d.right += half;
  }
  switch (kind) {
    case 0: return DrawLineKind0(d, line.GetStyle(), line.GetExtra());
    case 1: return DrawLineKind1(d, line.GetStyle(), line.GetExtra());
    case 2: return DrawLineKind2(d, line.GetStyle(), line.GetExtra());
    default: return DrawLineKind3(d, line.GetStyle(), line.GetExtra());
  }
}

zbsStatus zfdPageMapper::MapBox(const zfdLayoutElement2004& box, std::int32_t dy) {
  if (!box.IsBound()) return zbs::kBadArgument;
  zfdRect page{box.GetX(), box.GetY() + dy, box.GetX() + box.GetExtentX(), box.GetY() + dy + box.GetExtentY()};
  // Edges lying exactly on the view's border still count as inside, here also at the far side,
  // unlike in InRange.
  if (m_clip && (page.left < m_viewX || page.right > m_viewX + m_viewWidth || page.top < m_viewY ||
                 page.bottom > m_viewY + m_viewHeight))
    return zbs::kOk;
  page.left += m_shiftX, page.right += m_shiftX, page.top += m_shiftY, page.bottom += m_shiftY;
  zfdRect d;
  ToDeviceRect(page, &d);
  // Left and right edges use the horizontal unit, top and bottom the vertical one, as the axes may
  // scale differently. A thickness of 1 halves to 0 and insets nothing.
  const std::int32_t halfX = GetLineWidth(box.GetWidthCode(), 0) / 2;
  const std::int32_t halfY = GetLineWidth(box.GetWidthCode(), 1) / 2;
  const std::uint8_t style = box.GetStyle();
  if (style & 0x10) d.top += halfY;
  if (style & 0x40) d.bottom -= halfY;
  if (style & 0x20) d.left += halfX;
  if (style & 0x80) d.right -= halfX;
  // The insets can use up a small box: 6 units wide with 3 taken from each side leaves 0, which
  // counts as success without drawing.
  if (d.right <= d.left || d.bottom <= d.top) return zbs::kOk;
  return DrawBox(d, style, box.GetWidthCode());
}

zbsStatus zfdPageMapper::MapBitmap(const zfdLayoutElement2000& place, const zfdLayoutElement2001& bitmap,
                                   std::int32_t dy) {
  if (!place.IsBound() || !bitmap.IsBound()) return zbs::kBadArgument;
  // The binding check comes first, so an unbound element is reported even while clipping would
  // leave the bitmap out.
  if (m_clip) return zbs::kOk;
  zfdRect page{place.GetX() + m_shiftX, place.GetY() + dy + m_shiftY, 0, 0};
  page.right = page.left + bitmap.GetPixelWidth();
  page.bottom = page.top + bitmap.GetPixelHeight();
  zfdRect d;
  ToDeviceRect(page, &d);
  zfdBitmapDrawing drawing;
  drawing.word = bitmap.GetWord();
  drawing.width = bitmap.GetPixelWidth();
  drawing.height = bitmap.GetPixelHeight();
  drawing.rows = bitmap.GetRows();
  return DrawBitmap(d, drawing);
}

zbsStatus zfdPageMapper::MapText(const zfdRect& page, const zfdTextDrawing& text) {
  // Only the top left corner is tested, so a text that starts in the view is passed on whole even
  // where it runs past the view.
  if (m_clip && !(InRange(page.left, m_viewX, m_viewWidth) && InRange(page.top, m_viewY, m_viewHeight)))
    return zbs::kOk;
  zfdRect moved{page.left + m_shiftX, page.top + m_shiftY, page.right + m_shiftX, page.bottom + m_shiftY};
  zfdRect d;
  ToDeviceRect(moved, &d);
  return DrawText(d, text);
}

zbsStatus zfdPageMapper::MapField(const zfdRect& page, const zfdFieldDrawing& field) {
  if (m_clip && !(InRange(page.left, m_viewX, m_viewWidth) && InRange(page.top, m_viewY, m_viewHeight)))
    return zbs::kOk;
  zfdRect moved{page.left + m_shiftX, page.top + m_shiftY, page.right + m_shiftX, page.bottom + m_shiftY};
  zfdRect d;
  ToDeviceRect(moved, &d);
  // The mark is only a side effect: the field is drawn either way, and a failed size query leaves
  // the mark as it was. It stays set over later fields until ClearOverflow, so one check after a
  // whole page is enough. Fields clipped away above do not reach this test.
  if (m_watchOverflow && field.text != nullptr) {
    std::int16_t width = 0, height = 0;
    if (GetPrintableSize(&width, &height) == zbs::kOk &&
        (d.left < 0 || d.top < 0 || d.right > width || d.bottom > height))
      m_overflow = 1;
  }
  return DrawField(d, field);
}

zbsStatus zfdPageMapper::MapDoubleLine(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t gap,
                                       std::uint8_t style) {
  zbsStatus status = zbs::kOk;
  // The view clipping is not applied here. A failure on the first line returns at once, so the
  // second is then not drawn.
  for (std::int32_t at : {y, y + gap}) {
    zfdRect page{x + m_shiftX, at + m_shiftY, x + length + m_shiftX, at + m_shiftY};
    zfdRect d;
    ToDeviceRect(page, &d);
    const std::int32_t thickness = GetLineWidth(style & 0x0F, 1);
    d.top -= thickness / 2;
    d.bottom = d.top + thickness;
    zbsStatus drawn = DrawLineKind1(d, style, 0);
    if (!zfdIsDrawn(drawn)) return drawn;
    // Keeps the first fitting notice, so a plain success of the second line does not hide it.
    if (status == zbs::kOk) status = drawn;
  }
  return status;
}
