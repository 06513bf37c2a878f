/*
 * Draws an image or a part of it at its own size, grown by repeating its middle cells, or tiled
 * over an area. Draw settles the source rectangle first, brings the item's rectangle into context
 * coordinates and hands both to DrawImagePart, which the tile item overrides. Stretched drawing
 * and hit testing must cut the axes alike: AxisCells places the cells for MakeStretchGrid, and
 * MapBack undoes the same division for HitTest.
 */
#include "toolkit/zwdBitmap.h"

#include "toolkit/zwdRect.h"

using namespace zwdRect;

namespace {

// Cell edges along one axis: n cells (1 or 3) of a source extent s, the
// middle one taking the remainder and, in the destination, the growth.
void AxisCells(int n, int s, int grow, int* src, int* dst) {
  if (n == 1) {
    src[0] = dst[0] = 0;
    src[1] = dst[1] = s;
    return;
  }
  // A source of 10 grown by 5 gives cells of 3, 4 and 3: source edges 0, 3, 7, 10 and destination
  // edges 0, 3, 12, 15.
  int cell = s / n, rem = s % n;
  src[0] = dst[0] = 0;
  src[1] = dst[1] = cell;
  src[2] = 2 * cell + rem;
  dst[2] = src[2] + grow;
  src[3] = s;
  dst[3] = s + grow;
}

// A coordinate of the destination mapped back onto the source cells: the
// last cell by the growth, the repeated middle cell modulo its size.
int MapBack(int v, int s, int d) {
  if (d <= s) return v;
  // With s = 10 and d = 15, 13 lies in the last cell and maps to 8, while 9 lies in the repeated
  // middle and maps to 3 + 6 % 4 = 5.
  int cell = s / 3, rem = s % 3;
  if (v >= d - cell) return v - (d - s);
  // The size test keeps an empty source from dividing by zero.
  if (v >= cell && cell + rem > 0) return cell + (v - cell) % (cell + rem);
  return v;
}

}  // namespace

zwdStretchGrid MakeStretchGrid(const RECT& dest, const RECT& source, int mode) {
  zwdStretchGrid grid;
  int cols = mode == zwdBitmap::kTall ? 1 : 3;
  int rows = mode == zwdBitmap::kWide ? 1 : 3;
  int sw = Width(source), sh = Height(source);
  int sx[4], dx[4], sy[4], dy[4];
  AxisCells(cols, sw, cols == 3 ? Width(dest) - sw : 0, sx, dx);
  AxisCells(rows, sh, rows == 3 ? Height(dest) - sh : 0, sy, dy);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      grid.source[grid.count] = RECT{source.left + sx[c], source.top + sy[r], source.left + sx[c + 1], source.top + sy[r + 1]};
      grid.dest[grid.count] = RECT{dest.left + dx[c], dest.top + dy[r], dest.left + dx[c + 1], dest.top + dy[r + 1]};
      ++grid.count;
    }
  return grid;
}

zwdBitmap::zwdBitmap() { m_type = kBitmap; }

zwdBitmap::zwdBitmap(const RECT& rect, const zafResourceKey& key) {
  m_type = kBitmap;
  SetRect(rect);
  SetBitmap(key);
}

void zwdBitmap::SetBitmap(const zafResourceKey& key) {
  m_key = key;
  COLORREF colour = m_keyColour;
  // A key without a colour entry leaves m_keyColour alone; the item then counts as opaque and
  // drawing does not use the colour.
  bool keyed = key.bitmapId != 0 && key.FindTableColor(kTransparentColorKey, &colour);
  if (keyed) m_keyColour = colour;
  SetTransparent(keyed);
  MarkDirty(true);
}

void zwdBitmap::SetStretchMode(int mode) {
  if (mode == m_stretch) return;
  m_stretch = mode;
  MarkDirty(true);
}

bool zwdBitmap::LookupSubImageRect(std::uint32_t id, RECT* rect) {
  // A larger id is refused, not cut down: 0x10001 would otherwise find entry 1.
  return id <= 0xFFFF && m_key.FindTableEntry(static_cast<std::uint16_t>(id), rect);
}

void zwdBitmap::SetSubImage(std::uint32_t id) {
  if (id == m_subImage) return;
  m_subImage = id;
  MarkDirty(true);
}

void zwdBitmap::SetSourceRect(const RECT& rect) {
  if (Same(rect, m_source)) return;
  m_source = rect;
  MarkDirty(true);
}

RECT zwdBitmap::GetSourceRect() {
  if (IsZero(m_rect)) {
    int w = 0, h = 0;
    if (!m_key.GetSize(&w, &h)) return m_rect;
    m_rect = RECT{0, 0, w, h};
  }
  if (m_subImage) {
    RECT found{};
    if (LookupSubImageRect(m_subImage, &found)) m_source = found;
  }
  if (!Empty(m_source)) return m_source;
  return RECT{0, 0, Width(m_rect), Height(m_rect)};
}

void zwdBitmap::Draw(zwdDrawContext& context) {
  if (m_key.bitmapId == 0) return;
  // Must come before m_rect is read, as it can give an all-zero item the image's size.
  RECT source = GetSourceRect();
  RECT dest = ToContextCoords(context, m_rect);
  DrawImagePart(context, dest, source);
}

void zwdBitmap::DrawImagePart(zwdDrawContext& context, const RECT& dest, const RECT& source) {
  if (m_stretch == kPlain)
    DrawPlain(context, dest, source);
  else
    DrawStretched(context, dest, source);
}

void zwdBitmap::DrawPlain(zwdDrawContext& context, const RECT& dest, const RECT& source) {
  if (IsTransparent())
    (void)context.DrawResourceImageTransparent(dest, source, m_key, m_keyColour);
  else
    (void)context.DrawResourceImage(dest, source, m_key);
}

void zwdBitmap::DrawStretched(zwdDrawContext& context, const RECT& dest, const RECT& source) {
  bool sameW = Width(dest) == Width(source), sameH = Height(dest) == Height(source);
  // Without growth along a stretched axis the grid would only redraw the image in pieces.
  if ((sameW && sameH) || (m_stretch == kWide && sameW) || (m_stretch == kTall && sameH)) {
    DrawPlain(context, dest, source);
    return;
  }
  zwdStretchGrid grid = MakeStretchGrid(dest, source, m_stretch);
  for (int i = 0; i < grid.count; ++i) {
    // In row order the ends are cells 0 and 2 of three, or 0, 2, 6 and 8 of nine; these keep their
    // size and the rest are tiled.
    bool corner = grid.count == 9 ? (i == 0 || i == 2 || i == 6 || i == 8) : (i == 0 || i == 2);
    const RECT& d = grid.dest[i];
    const RECT& s = grid.source[i];
    if (corner) {
      DrawPlain(context, RECT{d.left, d.top, d.left + Width(s), d.top + Height(s)}, s);
    } else if (!Empty(d) && !Empty(s)) {
      // an image not tiled leaves the area as it was; nothing to tell
      (void)context.TileImage(d, s, m_key, nullptr, POINT{d.left, d.top});
    }
  }
}

bool zwdBitmap::HitTest(POINT point) {
  RECT source = GetSourceRect();
  int sw = Width(source), sh = Height(source);
  int dw = Width(m_rect), dh = Height(m_rect);
  if (m_stretch == kWide || m_stretch == kBoth) point.x = MapBack(point.x, sw, dw);
  if (m_stretch == kTall || m_stretch == kBoth) point.y = MapBack(point.y, sh, dh);
  // Checked after mapping back, so the limits are those of the source, not of the stretched item.
  if (point.x < 0 || point.y < 0 || point.x >= sw || point.y >= sh) return false;
  POINT at{source.left + point.x, source.top + point.y};
  if (!IsTransparent()) return true;
  return m_key.HitTest(at, m_keyColour);
}

// ---- Tiles --------------------------------------------------------------------------------------

zwdTile::zwdTile() {
  m_type = kTile;
  SetUseUncovered(true);
}

void zwdTile::SetTileImage(const zafResourceKey& key) {
  SetBitmap(key);
  int w = 0, h = 0;
  if (m_key.GetSize(&w, &h)) SetSourceRect(RECT{0, 0, w, h});
}

void zwdTile::DrawImagePart(zwdDrawContext& context, const RECT& dest, const RECT& source) {
  POINT origin{dest.left + m_originX, dest.top + m_originY};
  auto areas = GetUncoveredRects(context);
  (void)context.TileImage(dest, source, m_key, areas ? &*areas : nullptr, origin);  // as above
}
