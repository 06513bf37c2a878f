/*
 * Paints draw-list items on three kinds of surface: a borrowed DC, a bitmap selected into a memory
 * DC, and a DIB written directly. ClipBlitRects trims a destination and its source together, and
 * zwdRectWalker repeats that for each area of a list, such as the one SubtractRects builds. An
 * off-screen context is drawn into first; its BlitTo then places the result in an outer context at
 * the item's rectangle. Images fetched through a resource key stay in use until the drawing is
 * done, and only then is the key released.
 */
#include "toolkit/zwdDrawContext.h"

#include <algorithm>

#include "platform/wincore/wincore.h"
#include "toolkit/status.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdShared.h"

namespace {

using zwdRect::Empty;
using zwdRect::Intersect;
using zwdRect::Meets;


// The key's image in the form the display wants: its DIB on colour
// displays, else its screen bitmap. The caller releases the key.
zwdPicture* KeyImage(const zafResourceKey& key) {
  if (zwdGetDrawOptions().IsColorCapable()) return key.GetBitmap();
  return key.GetScreenBitmap();
}

}  // namespace

// ---- Rectangles --------------------------------------------------------------

bool ClipBlitRects(RECT* dest, RECT* source, const RECT& clip) {
  // Nothing is scaled: the destination first shrinks to the source's size, then to the clip.
  // Destination {10,10,60,60}, source {0,0,30,30} and clip {20,0,100,25} give destination
  // {20,10,40,25} and source {10,0,30,15}. When false is returned, both rectangles are unchanged.
  RECT d = *dest;
  d.right = std::min<LONG>(d.right, d.left + (source->right - source->left));
  d.bottom = std::min<LONG>(d.bottom, d.top + (source->bottom - source->top));
  RECT cut = Intersect(d, clip);
  if (Empty(cut)) return false;
  source->left += cut.left - dest->left;
  source->top += cut.top - dest->top;
  source->right = source->left + (cut.right - cut.left);
  source->bottom = source->top + (cut.bottom - cut.top);
  *dest = cut;
  return true;
}

// Cuts rect into a grid along the listed edges and keeps the cells that no listed rectangle meets.
// For {0,0,10,10} less {3,3,6,6}, rows and columns are both cut at 0, 3, 6 and 10, which gives
// {0,0,10,3}, {0,3,3,6}, {6,3,10,6} and {0,6,10,10}. Bands are not merged from row to row.
zwdRectList SubtractRects(const RECT& rect, const zwdRectList& list) {
  zwdRectList result;
  if (list.GetCount() == 0) {
    (void)result.Add(rect);  // no memory: the list stays empty and nothing is drawn there
    return result;
  }
  // Cut lines: every listed edge inside the rectangle, in order.
  auto cuts = [&](LONG from, LONG to, auto low, auto high) {
    std::vector<LONG> lines{from};
    for (;;) {
      // Each pass finds the smallest edge beyond the last line, so the lines come out sorted
      // without a sort. The strict comparison drops duplicate edges and is what makes the loop
      // advance.
      LONG next = to;
      for (const RECT& r : list.Rects())
        for (LONG edge : {low(r), high(r)})
          if (edge > lines.back() && edge < next) next = edge;
      lines.push_back(next);
      if (next >= to) return lines;
    }
  };
  std::vector<LONG> rows = cuts(rect.top, rect.bottom, [](const RECT& r) { return r.top; },
                                [](const RECT& r) { return r.bottom; });
  std::vector<LONG> cols = cuts(rect.left, rect.right, [](const RECT& r) { return r.left; },
                                [](const RECT& r) { return r.right; });
  // No listed edge runs through the inside of a cell, so a cell that meets a listed rectangle lies
  // wholly within it. Testing for contact is therefore enough.
  auto covered = [&](const RECT& cell) {
    return std::any_of(list.Rects().begin(), list.Rects().end(), [&](const RECT& r) { return Meets(cell, r); });
  };
  for (std::size_t y = 0; y + 1 < rows.size(); ++y) {
    std::size_t x = 0;
    while (x + 1 < cols.size()) {
      RECT cell{cols[x], rows[y], cols[x + 1], rows[y + 1]};
      if (covered(cell)) {
        ++x;
        continue;
      }
      // Extends the piece over free neighbours in the same row, so that one wide rectangle
      // replaces several narrow ones.
      std::size_t end = x + 1;
      while (end + 1 < cols.size() && !covered(RECT{cols[end], rows[y], cols[end + 1], rows[y + 1]})) ++end;
      (void)result.Add(RECT{cols[x], rows[y], cols[end], rows[y + 1]});  // as above: a part left out is not drawn
      x = end;
    }
  }
  return result;
}

zwdRectWalker::zwdRectWalker(const zwdRectList* areas, const RECT& dest, const RECT& source, const RECT& clip)
    : m_areas(areas), m_dest(dest), m_source(source) {
  // If the clip leaves nothing, m_more starts false and the first Next ends the walk.
  m_more = ClipBlitRects(&m_dest, &m_source, clip);
}

bool zwdRectWalker::Next(RECT* dest, RECT* source) {
  if (!m_more) return false;
  // A null list and an empty one are treated alike: the clipped destination is handed out once.
  if (!m_areas || m_areas->GetCount() == 0) {
    *dest = m_dest;
    *source = m_source;
    m_more = false;
    return true;
  }
  while (const RECT* area = m_areas->At(m_next++)) {
    // Works on copies, because the full destination must be kept for the areas that follow. Areas
    // that miss it are skipped, and m_next remembers the position between calls.
    RECT d = m_dest, s = m_source;
    if (ClipBlitRects(&d, &s, *area)) {
      *dest = d;
      *source = s;
      return true;
    }
  }
  m_more = false;
  return false;
}

// ---- zwdBitmapDC ----------------------------------------------------------------

zwdBitmapDC::zwdBitmapDC(HBITMAP bitmap) : m_bitmap(bitmap) { Open(); }

zwdBitmapDC::zwdBitmapDC(int width, int height) {
  HDC screen = ::GetDC(nullptr);
  // The bitmap is made from the screen's DC to get its colour format. A new memory DC is only the
  // fallback, as it holds a monochrome bitmap and would yield another one.
  HDC made = screen ? nullptr : ::CreateCompatibleDC(nullptr);
  m_bitmap = CreateCompatibleBitmap(screen ? screen : made, std::max(1, width), std::max(1, height));
  if (screen) ::ReleaseDC(nullptr, screen);
  if (made) ::DeleteDC(made);
  // Only a bitmap made here is deleted by the destructor; one passed in by handle stays the
  // caller's.
  m_owns = m_bitmap != nullptr;
  if (m_bitmap) Open();
}

void zwdBitmapDC::Open() {
  // On failure m_hDC stays null, which is what the blits and the callers' GetSafeHdc checks look
  // for.
  if (!m_bitmap || !CreateCompatibleDC(nullptr)) return;
  m_previousBitmap = ::SelectObject(m_hDC, m_bitmap);
  if (HPALETTE palette = zwdGetPaletteHolder().GetPalette()) {
    m_previousPalette = ::SelectPalette(m_hDC, palette, FALSE);
    ::RealizePalette(m_hDC);
  }
}

zwdBitmapDC::~zwdBitmapDC() {
  if (m_hDC) {
    // The old palette and bitmap go back before the DC is deleted. The bitmap must also be out of
    // the DC before DeleteObject, which fails on a bitmap that is still selected.
    if (m_previousPalette) ::SelectPalette(m_hDC, m_previousPalette, FALSE);
    if (m_previousBitmap) ::SelectObject(m_hDC, m_previousBitmap);
    DeleteDC();
  }
  if (m_owns && m_bitmap) DeleteObject(m_bitmap);
}

bool zwdBitmapDC::BlitFrom(afxDC* source, const RECT& dest, const RECT& sourceRect) {
  if (!m_bitmap || !m_hDC) return false;
  return BitBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source, sourceRect.left,
                sourceRect.top, SRCCOPY);
}

bool zwdBitmapDC::BlitTo(afxDC* target, const RECT& dest, const RECT& sourceRect) {
  if (!m_bitmap || !m_hDC) return false;
  return target->BitBlt(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, this, sourceRect.left,
                        sourceRect.top, SRCCOPY);
}

int zwdBitmapDC::Escape(int escape, int inSize, const void* in, void* out) {
  return ::Escape(m_hDC, escape, inSize, in, out);
}

SIZE zwdBitmapDC::TabbedTextOut(int x, int y, const char* text, int count, int tabCount, const int* tabs,
                                int origin) {
  LONG packed = ::TabbedTextOut(m_hDC, x, y, text, count, tabCount, tabs, origin);
  // A packed value of 0x00100040 gives a width of 64 and a height of 16.
  return SIZE{static_cast<std::int16_t>(packed & 0xFFFF), static_cast<LONG>((packed >> 16) & 0xFFFF)};
}

// ---- Shared by every context ------------------------------------------------------

zbsStatus zwdDrawContext::TileImage(const RECT& area, const RECT& tile, const zafResourceKey& key,
                                    const zwdRectList* areas, POINT origin) {
  int c0, r0, c1, r1;
  RECT visible;
  // With no tile in view this succeeds early. The key has not been asked for an image yet, so
  // there is nothing to release.
  if (!TileRange(&c0, &r0, &c1, &r1, &visible, area, tile, m_clip, origin)) return 0;
  zwdPicture* image = KeyImage(key);
  if (!image) {
    key.Release();
    return zwd::kBadImage;
  }
  int tw = tile.right - tile.left, th = tile.bottom - tile.top;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      // Tiles are counted from origin, not from the area's corner: with origin.x 5 and a width of
      // 8, column 2 starts at x 21. Only the right and bottom are trimmed here; a cut on the left
      // or top must also move the source, which the walker does.
      int x = origin.x + c * tw, y = origin.y + r * th;
      RECT dest{x, y, std::min<LONG>(x + tw, visible.right), std::min<LONG>(y + th, visible.bottom)};
      // Pieces are cut to the visible part of the area, so that tiles that
      // start before the area never paint outside it.
      zwdRectWalker walker(areas, dest, tile, visible);
      RECT d, s;
      // A failed draw gives up the remaining pieces of this tile only. The next tile is still
      // tried, and the returned status stays 0.
      while (walker.Next(&d, &s))
        if (!DrawImage(d, s, visible, image)) break;
    }
  key.Release();
  return 0;
}

// ---- DC contexts ---------------------------------------------------------------------

SIZE zwdGdiDrawContext::GetExtent() {
  SIZE size{0, 0};
  if (afxDC* dc = GetDC()) GetViewportExtEx(*dc, &size);
  return size;
}

bool zwdGdiDrawContext::DrawImage(const RECT& dest, const RECT& source, const RECT& clip, zwdPicture* image) {
  afxDC* dc = GetDC();
  if (!dc || !image) return false;
  return image->Draw(dc, dest, source, clip, POINT{0, 0}, false, 0) == 0;
}

bool zwdGdiDrawContext::CopyFromDC(const RECT& dest, const RECT& source, afxDC* memory) {
  afxDC* dc = GetDC();
  if (!dc) return false;
  RECT d = dest, s = source;
  // Being wholly clipped away counts as success, so a caller such as BlitTo does not report a bad
  // image for it.
  if (!ClipBlitRects(&d, &s, m_clip)) return true;
  return dc->BitBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, memory, s.left, s.top, SRCCOPY);
}

bool zwdGdiDrawContext::DrawResourceImage(const RECT& dest, const RECT& source, const zafResourceKey& key) {
  if (!GetDC()) return false;
  // DrawImage turns down a null image, so the key is released on the same path whether or not it
  // had one.
  bool drawn = DrawImage(dest, source, m_clip, KeyImage(key));
  key.Release();
  return drawn;
}

bool zwdGdiDrawContext::DrawResourceImageTransparent(const RECT& dest, const RECT& source,
                                                     const zafResourceKey& key, COLORREF keyColour) {
  afxDC* dc = GetDC();
  if (!dc) return false;
  RECT d = dest, s = source;
  // Clipping comes before the image is fetched: an invisible picture costs nothing, and the
  // temporary bitmap is only as large as the visible part.
  if (!ClipBlitRects(&d, &s, m_clip)) return true;
  zwdPicture* image = key.GetScreenBitmap();
  if (!image) {
    key.Release();
    return false;
  }
  int w = d.right - d.left, h = d.bottom - d.top;
  zwdBitmapDC temporary(w, h);
  bool ok = temporary.GetSafeHdc() != nullptr;
  RECT local{0, 0, w, h};
  // Under the picture: the target's own pixels, so that keyed pixels keep them.
  ok = ok && temporary.BlitFrom(dc, local, d);
  // The picture is drawn over the copied background in local coordinates, and one blit then
  // returns the finished result. The target never shows a half-drawn state, and any failed step
  // skips the rest, leaving it untouched.
  ok = ok && image->Draw(&temporary, local, s, local, POINT{0, 0}, true, keyColour) == 0;
  ok = ok && temporary.BlitTo(dc, d, local);
  key.Release();
  return ok;
}

void zwdGdiDrawContext::FillSolid(const RECT& rect, COLORREF colour, const zwdRectList* areas) {
  afxDC* dc = GetDC();
  if (!dc) return;
  RECT r = Intersect(rect, m_clip);
  if (Empty(r)) return;
  afxBrush brush;
  // The mask removes the palette flag in the top byte, so 0x02BBGGRR becomes a plain 0x00BBGGRR.
  if (!brush.CreateSolidBrush(colour & 0xFFFFFF)) return;
  // A fill has no source, so the same rectangle serves as both and the source pieces are ignored.
  zwdRectWalker walker(areas, r, r, m_clip);
  RECT d, s;
  while (walker.Next(&d, &s)) dc->FillRect(&d, &brush);
}

void zwdGdiDrawContext::DrawImageObject(const RECT& rect, zwdImageStrip* image) {
  afxDC* dc = GetDC();
  if (!dc || !image) return;
  RECT r = Intersect(rect, m_clip);
  if (!Empty(r)) image->DrawToDC(dc, r, true, POINT{0, 0});
}

void zwdGdiDrawContext::DrawText(const RECT& rect, const std::string& text, HFONT font, UINT format,
                                 COLORREF textColour, COLORREF backColour, int backMode) {
  afxDC* dc = GetDC();
  // The clip only decides whether to draw at all. The full rectangle goes to DrawText, since
  // cutting it would shift centred or wrapped text.
  if (!dc || Empty(Intersect(rect, m_clip))) return;
  HGDIOBJ oldFont = font ? dc->SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
  COLORREF oldText = dc->SetTextColor(textColour);
  COLORREF oldBack = dc->SetBkColor(backColour);
  int oldMode = dc->SetBkMode(backMode);
  RECT r = rect;
  dc->DrawText(text.c_str(), -1, &r, format);
  // The DC is borrowed, so its mode, colours and font are put back for whoever draws next.
  dc->SetBkMode(oldMode);
  dc->SetBkColor(oldBack);
  dc->SetTextColor(oldText);
  if (oldFont) dc->SelectObject(oldFont);
}

// Drawing has already gone straight to the target, so there is nothing to copy; the status only
// tells whether there is a DC.
zbsStatus zwdGdiDrawContext::BlitTo(zwdDrawContext* /*outer*/) { return GetDC() ? 0 : zwd::kBadImage; }

void zwdGdiDrawContext::ExcludeRects(const zwdRectList& list) {
  afxDC* dc = GetDC();
  if (!dc) return;
  // Exclusions add up in the DC's clip region and last until the region is replaced, for example
  // by SetClipRect.
  for (const RECT& r : list.Rects()) dc->ExcludeClipRect(&r);
}

void zwdGdiDrawContext::SetClipRect(const RECT& rect) {
  afxDC* dc = GetDC();
  if (!dc) return;
  afxRgn region;
  // Replaces the whole clip region, earlier exclusions included. The system copies the region, so
  // the local one may go out of scope. m_clip is not changed.
  if (region.CreateRectRgnIndirect(&rect)) dc->SelectClipRgn(&region);
}

// ---- Bitmap context --------------------------------------------------------------------

zwdBitmapDrawContext::zwdBitmapDrawContext(zwdDraw* item, HBITMAP bitmap, const RECT& clip)
    : zwdGdiDrawContext(item, clip), m_bitmap(bitmap) {
  m_dc = std::make_unique<zwdBitmapDC>(bitmap);
  // Without a usable DC the pointer is dropped, so GetDC returns null and the inherited operations
  // do nothing.
  if (!m_dc->GetSafeHdc()) m_dc.reset();
}

bool zwdBitmapDrawContext::DrawResourceImageTransparent(const RECT& dest, const RECT& source,
                                                        const zafResourceKey& key, COLORREF keyColour) {
  if (!m_dc) return false;
  zwdPicture* image = key.GetScreenBitmap();
  // The bitmap already holds the background and is not on screen, so keyed pixels can be skipped
  // in place without a temporary copy.
  bool ok = image && image->Draw(m_dc.get(), dest, source, m_clip, POINT{0, 0}, true, keyColour) == 0;
  key.Release();
  return ok;
}

zbsStatus zwdBitmapDrawContext::BlitTo(zwdDrawContext* outer) {
  if (!m_dc) return 0;
  BITMAP info;
  if (GetObject(m_bitmap, sizeof info, &info) == 0) return zwd::kBadImage;
  // The item's rectangle is converted to the outer context's coordinates. CopyFromDC then cuts it
  // to the bitmap's size, so a larger item is not stretched.
  RECT dest = m_item->ToContextCoords(*outer, m_item->GetRect());
  return outer->CopyFromDC(dest, RECT{0, 0, info.bmWidth, info.bmHeight}, m_dc.get()) ? 0 : zwd::kBadImage;
}

// ---- DIB context -------------------------------------------------------------------------

bool zwdDIBDrawContext::DrawImage(const RECT& dest, const RECT& source, const RECT& clip, zwdPicture* image) {
  // Only a DIB can be copied into a DIB; other kinds of picture, and null, return false.
  auto* dib = dynamic_cast<zwdDIBitmap*>(image);
  if (!dib) return false;
  m_dib->BlitFrom(*dib, dest, source, clip, false, 0);
  return true;
}

bool zwdDIBDrawContext::DrawResourceImage(const RECT& dest, const RECT& source, const zafResourceKey& key) {
  // Without colour support the picture is skipped but still reported as drawn, and the key is not
  // touched.
  if (!zwdGetDrawOptions().IsColorCapable()) return true;
  if (zwdDIBitmap* dib = key.GetBitmap()) m_dib->BlitFrom(*dib, dest, source, m_clip, false, 0);
  key.Release();
  return true;
}

bool zwdDIBDrawContext::DrawResourceImageTransparent(const RECT& dest, const RECT& source,
                                                     const zafResourceKey& key, COLORREF keyColour) {
  if (!zwdGetDrawOptions().IsColorCapable()) return true;
  if (zwdDIBitmap* dib = key.GetBitmap()) m_dib->BlitFrom(*dib, dest, source, m_clip, true, keyColour);
  key.Release();
  return true;
}

void zwdDIBDrawContext::FillSolid(const RECT& rect, COLORREF colour, const zwdRectList* areas) {
  RECT r = Intersect(rect, m_clip);
  if (Empty(r)) return;
  zwdRectWalker walker(areas, r, r, m_clip);
  RECT d, s;
  while (walker.Next(&d, &s)) m_dib->FillRect(d, colour);
}

void zwdDIBDrawContext::DrawImageObject(const RECT& rect, zwdImageStrip* image) {
  RECT r = Intersect(rect, m_clip);
  if (image && !Empty(r)) image->DrawToDIB(m_dib, r, true, 0, 0);
}

void zwdDIBDrawContext::DrawText(const RECT& rect, const std::string& text, HFONT font, UINT format,
                                 COLORREF textColour, COLORREF backColour, int backMode) {
  if (Empty(Intersect(rect, m_clip))) return;
  zbsStatus status = 0;
  // There is no DC to write text with, so the text is first rendered into an image of its own and
  // then drawn into the DIB.
  zwdTextImage image(&status, text, rect, font, format, 0, RGB(255, 255, 255));
  if (status) return;
  (void)image.SetColors(textColour, backColour, false);
  // The background must be filled before the text goes on top. It covers the whole rectangle, as
  // far as the clip allows.
  if (backMode != TRANSPARENT) FillSolid(rect, backColour, nullptr);
  DrawImageObject(rect, &image);
}

zbsStatus zwdDIBDrawContext::BlitTo(zwdDrawContext* outer) {
  RECT dest = m_item->ToContextCoords(*outer, m_item->GetRect());
  // The outer context applies its own clip and chooses how to draw the DIB, so this works for an
  // outer DC and an outer DIB alike.
  return outer->DrawImageClipped(dest, RECT{0, 0, m_dib->GetWidth(), m_dib->GetHeight()}, m_dib)
             ? 0
             : zwd::kBadImage;
}
