/*
 * Draws, tiles and hit-tests pictures in two forms: device bitmaps drawn through GDI, and 8-bit
 * DIBs whose pixel indices are written directly in memory. The copying methods cut the source
 * rectangle to the source's own pixels first and then clip the destination, moving both corners
 * together, so nothing is scaled. Loaded, blank and converted DIBs all end in SetFromParts, which
 * rebuilds header, colour table and pixels and drops the device bitmap made from the old ones. One
 * static holds the application's palette and the blend table; pictures without a palette fall back
 * to that palette, so it must be set before such a DIB is created blank.
 */
#include "toolkit/zwdPicture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"
#include "platform/wincore/wincore.h"
#include "platform/winres/wrimages.h"
#include "toolkit/status.h"
#include "toolkit/zwdRect.h"

namespace {

using zwdRect::Empty;
using zwdRect::Height;
using zwdRect::Intersect;
using zwdRect::Width;

// Rounds towards minus infinity, where plain division rounds towards zero; b must be positive.
// With b = 10, a = -1 and a = -10 both give -1, and a = -11 gives -2.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Cuts a source rectangle to a source of w × h pixels, moving the
// destination's corner with it.
void CutSource(RECT* dest, RECT* source, int w, int h) {
  // The destination must move before the source edge is reset, since the shift is read from it:
  // source left -3 and destination left 10 become 0 and 13.
  if (source->left < 0) {
    dest->left -= source->left;
    source->left = 0;
  }
  if (source->top < 0) {
    dest->top -= source->top;
    source->top = 0;
  }
  // A source wholly outside ends with right at or below left; ClipDrawRects then gets a width of
  // zero or less and finds nothing to draw.
  source->right = std::min<LONG>(source->right, w);
  source->bottom = std::min<LONG>(source->bottom, h);
}

// The colour a key matches in a full-colour bitmap drawn through a palette:
// the palette's nearest entry, as an 8-bit display would show it.
COLORREF KeyColour(HPALETTE palette, COLORREF key) {
  // Without a palette only the red, green and blue bytes count; a type mark in the top byte is
  // dropped.
  if (!palette) return key & 0xFFFFFF;
  PALETTEENTRY e;
  if (GetPaletteEntries(palette, static_cast<UINT>(ColorIndex(palette, key)), 1, &e) != 1) return key & 0xFFFFFF;
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

// The palette and the index table are set separately: replacing one leaves the other as it was, so
// a caller that changes the palette must also supply a matching table.
struct AppPalette {
  std::unique_ptr<zwdPalette> palette;
  std::vector<std::uint8_t> table;
};
// Built on the first call, so it also works when called from another static object's constructor.
AppPalette& App() {
  static AppPalette app;
  return app;
}

}  // namespace

// ---- Rectangle helpers ----------------------------------------------------

bool ClipDrawRects(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source, const RECT& clip) {
  // Example: destination {-5, 0, 20, 10} with source {0, 0, 12, 10} and a wide clip gives
  // destination {0, 0, 7, 10} and source {5, 0, 12, 10}. Destination coordinates below 0 are cut
  // whatever the clip says.
  RECT d = dest;
  d.left = std::max<LONG>(d.left, 0);
  d.top = std::max<LONG>(d.top, 0);
  // The far edges are measured from the destination as given, so that a
  // destination left of 0 never reads past the source's own width.
  d.right = std::max<LONG>(0, std::min<LONG>(dest.right, dest.left + Width(source)));
  d.bottom = std::max<LONG>(0, std::min<LONG>(dest.bottom, dest.top + Height(source)));
  d = Intersect(d, clip);
  // Both results are zeroed here, so a caller that ignores the return value still holds empty
  // rectangles.
  if (Empty(d)) {
    *outDest = *outSource = RECT{0, 0, 0, 0};
    return false;
  }
  // The source start moves by as much as the destination's near edge was cut, and its size is
  // taken from the clipped destination, so the copy stays one to one.
  LONG sx = source.left + (d.left - dest.left);
  LONG sy = source.top + (d.top - dest.top);
  *outDest = d;
  *outSource = RECT{sx, sy, sx + Width(d), sy + Height(d)};
  return true;
}

// Gives the inclusive range of tile columns and rows that touch the visible part. With origin 0,
// tiles 10 wide and visible columns 25 to 40, the range is 2 to 3: the right edge is exclusive,
// hence the -1. When it returns false the four indices are not written.
bool TileRange(int* firstColumn, int* firstRow, int* lastColumn, int* lastRow, RECT* visible, const RECT& area,
               const RECT& tile, const RECT& clip, POINT origin) {
  *visible = Intersect(area, clip);
  int tw = Width(tile), th = Height(tile);
  // The size test also keeps the divisor of FloorDiv positive.
  if (Empty(*visible) || tw <= 0 || th <= 0) return false;
  // Floor division keeps the pattern anchored at the origin also for tiles
  // that start left of or above it.
  *firstColumn = FloorDiv(visible->left - origin.x, tw);
  *firstRow = FloorDiv(visible->top - origin.y, th);
  *lastColumn = FloorDiv(visible->right - origin.x - 1, tw);
  *lastRow = FloorDiv(visible->bottom - origin.y - 1, th);
  return true;
}

// Turns a COLORREF into plain RGB. A top byte of 1 marks a palette index, which is looked up and
// becomes black when it cannot be read; other marks are simply stripped.
COLORREF PlainColour(HPALETTE palette, COLORREF colour) {
  if ((colour >> 24) == 1) {
    PALETTEENTRY e;
    if (palette && GetPaletteEntries(palette, colour & 0xFFFF, 1, &e) == 1) return RGB(e.peRed, e.peGreen, e.peBlue);
    return 0;
  }
  return colour & 0xFFFFFF;
}

// An index colour is answered from its low byte without asking the palette. A result of 0 can mean
// entry 0 as well as no palette or a failed search.
int ColorIndex(HPALETTE palette, COLORREF colour) {
  if ((colour >> 24) == 1) return static_cast<int>(colour & 0xFF);
  if (!palette) return 0;
  UINT index = GetNearestPaletteIndex(palette, colour & 0xFFFFFF);
  return index == CLR_INVALID ? 0 : static_cast<int>(index);
}

// Fills the four shades PaintMono2x picks from: entry 0 is the full colour, entries 1 to 3 hold
// 5/8, 3/8 and 1/8 of it over the background, each as a palette index.
void ComputeShades(std::array<std::uint8_t, 4>* shades, COLORREF colour, COLORREF background, HPALETTE palette) {
  COLORREF c = PlainColour(palette, colour), b = PlainColour(palette, background);
  auto mix = [&](int shift, int wc) {
    // Channels are mixed at five bits. For 255 over 0 at weight 5: 31 * 5 / 8 = 19, shifted back
    // to 152.
    int cv = ((c >> shift) & 0xFF) >> 3, bv = ((b >> shift) & 0xFF) >> 3;
    return ((cv * wc + bv * (8 - wc)) / 8) << 3;
  };
  (*shades)[0] = static_cast<std::uint8_t>(ColorIndex(palette, c));
  const int weights[3] = {5, 3, 1};
  for (int i = 0; i < 3; ++i)
    (*shades)[i + 1] = static_cast<std::uint8_t>(
        ColorIndex(palette, RGB(mix(0, weights[i]), mix(8, weights[i]), mix(16, weights[i]))));
}

// ---- Palettes ---------------------------------------------------------------

zwdPalette::zwdPalette(zbsStatus* status, std::span<const RGBQUAD> colours) {
  // A status that already holds an error is left alone and no palette is made, so constructor
  // calls can be chained on one status.
  if (*status) return;
  if (colours.empty() || colours.size() > 1024) {
    *status = zwd::kBadImage;
    return;
  }
  // LOGPALETTE is a header with its entries running on behind it, so it is laid over a byte block
  // sized for all the colours.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i)
    lp->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
  if (!CreatePalette(lp)) *status = zwd::kBadImage;
}

// For a palette GetObject delivers just a WORD with the number of entries; no handle or a failed
// call counts as 0.
int zwdPalette::GetEntryCount() const {
  WORD count = 0;
  if (!GetSafeHandle() || ::GetObject(GetSafeHandle(), sizeof count, &count) == 0) return 0;
  return count;
}

COLORREF zwdPalette::GetEntryColor(int index) const {
  PALETTEENTRY e;
  if (GetPaletteEntries(GetSafeHandle(), static_cast<UINT>(index), 1, &e) != 1) return 0;
  // The top byte 2 asks GDI to match the colour to the nearest entry of the selected palette. The
  // failure value above is plain 0, without that mark.
  return 0x02000000u | RGB(e.peRed, e.peGreen, e.peBlue);
}

// A null palette stands for the application's. If there is none either, or no DC, nothing is
// selected and the destructor has nothing to undo.
zwdPaletteSelector::zwdPaletteSelector(HDC dc, HPALETTE palette) : m_dc(dc) {
  if (!palette) palette = zwdApp::GetPaletteHandle();
  if (!palette || !dc) return;
  m_previous = SelectPalette(dc, palette, FALSE);
  // Realizing must follow selecting: it maps the palette now in the DC to the system's colours.
  RealizePalette(dc);
  m_selected = true;
}

// Needs the DC to be still alive, so a selector must end its scope before the DC is deleted or
// released.
zwdPaletteSelector::~zwdPaletteSelector() {
  if (m_selected && m_previous) SelectPalette(m_dc, m_previous, FALSE);
}

// ---- The application's palette ---------------------------------------------

namespace zwdApp {

// The former palette object is destroyed here, so a pointer got from GetPalette must not be kept
// across this call.
void SetPalette(std::unique_ptr<zwdPalette> palette) { App().palette = std::move(palette); }
zwdPalette* GetPalette() { return App().palette.get(); }
HPALETTE GetPaletteHandle() { return App().palette ? App().palette->GetSafeHandle() : nullptr; }

// Only a DIB with real colours will do: one of kind kPaletteIndices keeps 16-bit indices in the
// same table. On failure the current palette stays in place.
zbsStatus CreatePaletteFromBitmap(const zwdDIBitmap& bitmap) {
  if (bitmap.GetKind() != zwdDIBitmap::kRgbColours) return zwd::kBadImage;
  zbsStatus status = 0;
  auto palette = std::make_unique<zwdPalette>(
      &status, std::span<const RGBQUAD>(bitmap.GetInfo().bmiColors, static_cast<std::size_t>(bitmap.GetColorCount())));
  if (status) return status;
  SetPalette(std::move(palette));
  return 0;
}

// The DIB serves only as a carrier of colours and is gone on return; it is loaded as kRgbColours
// because CreatePaletteFromBitmap accepts no other kind.
zbsStatus LoadPalette(std::uint16_t id, HINSTANCE module) {
  zbsStatus status = 0;
  zwdDIBitmap bitmap(&status, id, zwdDIBitmap::kRgbColours, module, nullptr);
  if (status) return status;
  return CreatePaletteFromBitmap(bitmap);
}

// The table has 16 * 16 * 16 entries, one for each mix of four-bit red, green and blue. Any other
// size clears it, and Blend then draws nothing.
void SetColorIndexTable(std::vector<std::uint8_t> table) {
  App().table = table.size() == 4096 ? std::move(table) : std::vector<std::uint8_t>{};
}
const std::vector<std::uint8_t>& GetColorIndexTable() { return App().table; }

// Maps the application's palette to the system through a window's DC, the main window's if none is
// given. Answers null when there is no palette, main window or DC.
zwdPalette* SelectAndRealizePalette(HWND window, bool redraw) {
  afxWnd* main = afxGetMainWnd();
  if (!App().palette || !main || !main->GetSafeHwnd()) return nullptr;
  HWND mainWindow = main->GetSafeHwnd();
  if (!window) window = mainWindow;
  HDC dc = GetDC(window);
  if (!dc) return nullptr;
  // The palette is in the DC only while it is realized; the count of changed entries is kept to
  // decide about redrawing.
  HPALETTE old = SelectPalette(dc, App().palette->GetSafeHandle(), FALSE);
  UINT changed = RealizePalette(dc);
  if (old) SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  // Repainting is needed only if the mapping moved. Another window is redrawn first, then the main
  // window with its children.
  if (redraw && changed > 0) {
    const UINT flags = RDW_FRAME | RDW_ERASENOW | RDW_ALLCHILDREN | RDW_INVALIDATE;
    if (window != mainWindow) RedrawWindow(window, nullptr, nullptr, flags);
    RedrawWindow(mainWindow, nullptr, nullptr, flags);
  }
  return App().palette.get();
}

// True means a palette was realized, even if no entry changed and nothing was redrawn.
bool OnQueryNewPalette(HWND window) { return SelectAndRealizePalette(window, true) != nullptr; }

// When another window changed the palette, ours is mapped again without a redraw. When the change
// came from this window itself, the main window is only repainted and nothing is realized again.
void OnPaletteChanged(HWND window, HWND changer) {
  if (changer != window) {
    SelectAndRealizePalette(window, false);
    return;
  }
  afxWnd* main = afxGetMainWnd();
  if (main && main->GetSafeHwnd())
    RedrawWindow(main->GetSafeHwnd(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

}  // namespace zwdApp

// ---- zwdPicture ----------------------------------------------------------------

HPALETTE zwdPicture::GetDrawPalette() const { return GetPalette() ? GetPalette() : zwdApp::GetPaletteHandle(); }

afxBitmap* zwdPicture::GetMask() { return m_mask && !m_mask->GetSafeHandle() ? m_mask.get() : nullptr; }

// Takes over the bitmap and deletes the former one, unless both are the same handle. The size
// fields go back to -1 so that the old bitmap's size is not kept.
void zwdPicture::ReplaceHandle(HBITMAP bitmap) {
  if (m_bitmap && m_bitmap != bitmap) DeleteObject(m_bitmap);
  m_bitmap = bitmap;
  m_width = m_height = -1;
}

// Without a mask every point counts as a hit, even one outside the picture; with a mask, points
// outside are misses. The key is not used, as the mask already fixes which pixels show through.
bool zwdPicture::HitTest(POINT point, COLORREF /*key*/) {
  if (!m_mask) return true;
  BITMAP info;
  if (m_mask->GetObject(sizeof info, &info) == 0) return true;
  if (point.x < 0 || point.y < 0 || point.x >= info.bmWidth || point.y >= info.bmHeight) return false;
  // Set mask bits (white) mark the key colour: the pixel shows through.
  return wgGetBitmapPixel(m_mask->GetSafeHandle(), point.x, point.y) == 0;
}

// Draws the whole picture at its own size. The destination doubles as the clip, so only parts at
// negative coordinates are cut away; an all-zero rectangle means there is no picture to draw.
zbsStatus zwdPicture::DrawAt(afxDC* dc, int x, int y, bool transparent, COLORREF key) {
  RECT all = GetRect();
  if (all.left == 0 && all.top == 0 && all.right == 0 && all.bottom == 0) return zwd::kBadImage;
  RECT dest{x, y, x + all.right, y + all.bottom};
  return Draw(dc, dest, all, dest, POINT{0, 0}, transparent, key);
}

// Clipping is done before the viewport is shifted by origin, so dest and clip are both in
// unshifted coordinates. Nothing visible counts as success.
zbsStatus zwdPicture::Draw(afxDC* dc, const RECT& dest, const RECT& source, const RECT& clip, POINT origin,
                          bool transparent, COLORREF key) {
  RECT d, s;
  RECT src = source, dst = dest;
  CutSource(&dst, &src, GetWidth(), GetHeight());
  if (!ClipDrawRects(&d, &s, dst, src, clip)) return 0;
  zbsStatus status = 0;
  // The mask is made on the first transparent draw and reused afterwards, so its key is the one
  // given then. This must come before the bitmap is selected below, because CreateMask selects it
  // too and a bitmap fits into only one DC at a time.
  if (transparent && !m_mask && (status = CreateMask(dc, key)) != 0) return status;
  afxDC image;
  if (!image.CreateCompatibleDC(dc)) return zbs::kRecordNotFound;
  HGDIOBJ oldBitmap = image.SelectObject(static_cast<HGDIOBJ>(GetHandle()));
  HPALETTE palette = GetDrawPalette();
  HPALETTE oldPalette = palette ? SelectPalette(image, palette, FALSE) : nullptr;
  POINT oldOrigin{0, 0};
  OffsetViewportOrgEx(*dc, origin.x, origin.y, &oldOrigin);
  int w = Width(d), h = Height(d);
  if (!transparent) {
    dc->BitBlt(d.left, d.top, w, h, &image, s.left, s.top, SRCCOPY);
  } else {
    afxDC mask;
    if (!mask.CreateCompatibleDC(dc)) {
      status = zbs::kRecordNotFound;
    } else {
      HGDIOBJ oldMask = mask.SelectObject(static_cast<HGDIOBJ>(m_mask->GetSafeHandle()));
      // A monochrome source blitted to a colour DC takes the back colour for set bits and the text
      // colour for clear ones; SRCAND needs exactly white and black there to keep or clear the
      // target.
      COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
      COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
      // target ^ picture, cleared where the mask is black, ^ picture again:
      // the key colour's pixels keep the target, the others the picture.
      dc->BitBlt(d.left, d.top, w, h, &image, s.left, s.top, SRCINVERT);
      // Example with target 0x0F and picture 0x3C: the first step left 0x33. A white mask keeps it
      // and the last step gives 0x0F again; a black mask makes it 0 and the last step gives 0x3C.
      dc->BitBlt(d.left, d.top, w, h, &mask, s.left, s.top, SRCAND);
      dc->BitBlt(d.left, d.top, w, h, &image, s.left, s.top, SRCINVERT);
      dc->SetBkColor(oldBk);
      dc->SetTextColor(oldText);
      mask.SelectObject(oldMask);
    }
  }
  // Also reached when the mask DC failed, so the caller's origin comes back in every case once it
  // was shifted.
  SetViewportOrgEx(*dc, oldOrigin.x, oldOrigin.y, nullptr);
  if (oldPalette) SelectPalette(image, oldPalette, FALSE);
  // The bitmap must leave the memory DC before it can be selected into another one or deleted.
  image.SelectObject(oldBitmap);
  return status;
}

zbsStatus zwdPicture::Tile(afxDC* dc, const RECT& area, const RECT& tile, const RECT& clip, POINT origin,
                          bool transparent, const std::vector<RECT>* excluded, COLORREF key) {
  int c0, r0, c1, r1;
  RECT visible;
  // Leaves before the clip region is touched, so the DC stays as it was when no tile is visible.
  if (!TileRange(&c0, &r0, &c1, &r1, &visible, area, tile, clip, origin)) return 0;
  if (excluded)
    for (const RECT& r : *excluded) dc->ExcludeClipRect(&r);
  int tw = Width(tile), th = Height(tile);
  zbsStatus status = 0;
  // The first error ends both loops, but the clip region is still set again below.
  for (int r = r0; r <= r1 && !status; ++r)
    for (int c = c0; c <= c1 && !status; ++c) {
      int x = origin.x + c * tw, y = origin.y + r * th;
      // The far edges are cut to the visible area here; Draw cuts the near ones through its clip
      // argument.
      RECT dest{x, y, std::min<LONG>(x + tw, visible.right), std::min<LONG>(y + th, visible.bottom)};
      status = Draw(dc, dest, tile, visible, POINT{0, 0}, transparent, key);
    }
  if (excluded) {
    // With exclusions the DC is left with clip as its region, not with whatever region the caller
    // had selected. An earlier drawing error takes precedence over one from here.
    afxRgn region;
    if (!region.CreateRectRgnIndirect(&clip)) return status ? status : zbs::kNoMemory;
    if (dc->SelectClipRgn(&region) == RGN_ERROR && !status) status = zwd::kBadImage;
  }
  return status;
}

// Makes the one-bit mask Draw and HitTest use: set where the pixel has the key colour, clear
// elsewhere. It refuses to replace an existing mask; the DC given serves only as the model for the
// memory DCs.
zbsStatus zwdPicture::CreateMask(afxDC* dc, COLORREF key) {
  if (m_mask) return zwd::kBadImage;
  afxDC source, target;
  if (!source.CreateCompatibleDC(dc) || !target.CreateCompatibleDC(dc)) return zbs::kRecordNotFound;
  auto mask = std::make_unique<afxBitmap>();
  if (!mask->CreateBitmap(GetWidth(), GetHeight(), 1, 1, nullptr)) return zbs::kNoMemory;
  HGDIOBJ oldSource = source.SelectObject(static_cast<HGDIOBJ>(GetHandle()));
  HPALETTE palette = GetDrawPalette();
  HPALETTE oldPalette = palette ? SelectPalette(source, palette, FALSE) : nullptr;
  HGDIOBJ oldTarget = target.SelectObject(static_cast<HGDIOBJ>(mask->GetSafeHandle()));
  // A colour source copied to monochrome is white where it has the source's
  // back colour: the mask is set exactly on the key colour.
  source.SetBkColor(KeyColour(palette, key));
  target.BitBlt(0, 0, GetWidth(), GetHeight(), &source, 0, 0, SRCCOPY);
  // The mask has to be deselected before it is kept, because Draw selects it into a DC of its own.
  target.SelectObject(oldTarget);
  if (oldPalette) SelectPalette(source, oldPalette, FALSE);
  source.SelectObject(oldSource);
  m_mask = std::move(mask);
  return 0;
}

// ---- zwdDIBitmap --------------------------------------------------------------

zwdDIBitmap::zwdDIBitmap(zbsStatus* status, int width, int height, HPALETTE palette, int kind)
    : m_palette(palette) {
  // m_palette is already set at this point, and CreateBlank relies on that: it takes size and
  // colours of the table from GetDrawPalette.
  if (*status) return;
  *status = CreateBlank(width, height, kind);
}

zwdDIBitmap::zwdDIBitmap(zbsStatus* status, std::uint16_t id, int kind, HINSTANCE module, HPALETTE palette)
    : m_palette(palette) {
  if (*status) return;
  std::span<const std::uint8_t> data;
  // Any failure to find the resource is reported as zbs::kRecordNotFound, while data that is found
  // but unusable gives zwd::kBadImage. The pixels are copied, so the DIB does not depend on the
  // resource afterwards.
  zbsStatus found = wrLoadResource(module, zbsResType::kBitmap, id, &data);
  *status = found ? zbs::kRecordNotFound : LoadFromPacked(data, kind);
}

zwdDIBitmap::zwdDIBitmap(zbsStatus* status, const std::string& fileName, int kind, HPALETTE palette)
    : m_palette(palette) {
  if (*status) return;
  *status = LoadFromFile(fileName, kind);
}

// A null m_palette means the application's palette, looked up on each call, so the DIB follows a
// later SetPalette.
HPALETTE zwdDIBitmap::GetDrawPalette() const { return m_palette ? m_palette : zwdApp::GetPaletteHandle(); }

// In an 8-bit DIB a colour count of 0 stands for the full 256.
int zwdDIBitmap::GetColorCount() const {
  return m_info.bmiHeader.biClrUsed ? static_cast<int>(m_info.bmiHeader.biClrUsed) : 256;
}

// Makes a DIB with the colours of the drawing palette, at most its first 256. It fails without a
// palette, and for a width or height that is not positive.
zbsStatus zwdDIBitmap::CreateBlank(int width, int height, int kind) {
  HPALETTE palette = GetDrawPalette();
  WORD count = 0;
  if (!palette || ::GetObject(palette, sizeof count, &count) == 0 || count == 0 || width <= 0 || height <= 0)
    return zwd::kBadImage;
  count = std::min<WORD>(count, 256);
  std::vector<PALETTEENTRY> entries(count);
  if (GetPaletteEntries(palette, 0, count, entries.data()) != count) return zwd::kBadImage;
  std::vector<RGBQUAD> colours(count);
  for (std::size_t i = 0; i < count; ++i)
    colours[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  BITMAPINFOHEADER header;
  header.biWidth = width;
  header.biHeight = height;
  header.biBitCount = 8;
  header.biClrUsed = count;
  // No pixels are passed on, so SetFromParts fills the picture with index 0, the palette's first
  // colour.
  m_bits.clear();
  return SetFromParts(header, colours, {}, kind);
}

// Keeps width, height and colour count from the header and forces the rest to one uncompressed
// 8-bit plane, so the drawing code has a single format to handle.
zbsStatus zwdDIBitmap::SetFromParts(const BITMAPINFOHEADER& header, std::span<const RGBQUAD> colours,
                                    std::span<const std::uint8_t> bits, int kind) {
  m_info = BITMAPINFO{};
  m_info.bmiHeader = header;
  m_info.bmiHeader.biSize = 40;
  m_info.bmiHeader.biPlanes = 1;
  m_info.bmiHeader.biBitCount = 8;
  m_info.bmiHeader.biCompression = BI_RGB;
  m_info.bmiHeader.biSizeImage = static_cast<DWORD>(Stride() * GetHeight());
  m_kind = kind;
  if (kind == kRgbColours) {
    std::size_t n = std::min<std::size_t>(colours.size(), 256);
    std::copy_n(colours.begin(), n, m_info.bmiColors);
    m_info.bmiHeader.biClrUsed = static_cast<DWORD>(n);
  } else {
    // 256 indices 0-255 into the palette selected when drawing.
    auto* indices = reinterpret_cast<std::uint16_t*>(m_info.bmiColors);
    for (std::uint16_t i = 0; i < 256; ++i) indices[i] = i;
    m_info.bmiHeader.biClrUsed = 256;
  }
  std::size_t size = static_cast<std::size_t>(Stride()) * GetHeight();
  // Too few pixels leave the rest at index 0 and surplus ones are dropped. The span given must not
  // point into m_bits, which is overwritten here before it is read.
  m_bits.assign(size, 0);
  if (!bits.empty()) std::copy_n(bits.begin(), std::min(size, bits.size()), m_bits.begin());
  // A device bitmap made from the earlier pixels is now out of date and is deleted;
  // MakeDeviceBitmap has to be called again.
  ReplaceHandle(nullptr);
  return 0;
}

zbsStatus zwdDIBitmap::LoadFromPacked(std::span<const std::uint8_t> data, int kind) {
  wrPackedDib dib;
  // The block starts with its header's size; 12 is that of the old core header, whose fields are
  // laid out differently and which is turned away.
  if (data.size() < 4 || data[0] == 12 || wrReadPackedDib(data, &dib) != 0) return zwd::kBadImage;
  const BITMAPINFOHEADER& h = dib.header;
  if (h.biBitCount != 8 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
      std::abs(h.biHeight) > kMaxSide)
    return zwd::kBadImage;
  return SetFromParts(h, dib.colours, dib.bits, kind);
}

zbsStatus zwdDIBitmap::LoadFromFile(const std::string& fileName, int kind) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return zwd::kBadImage;
  in.seekg(0, std::ios::end);
  // If the position cannot be told the result is -1, which the minimum size check turns away as
  // well.
  std::streamoff fileSize = in.tellg();
  // A picture of the largest sides at 8 bits is well under 300 MB.
  if (fileSize < 14 + 40 || fileSize > (std::streamoff{1} << 28)) return zwd::kBadImage;
  std::vector<std::uint8_t> file(static_cast<std::size_t>(fileSize));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(file.data()), fileSize)) return zwd::kBadImage;
  // Joins four bytes, lowest first, without needing alignment. The fixed offsets used below end at
  // byte 49, inside the 54 bytes already required.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                      static_cast<std::uint32_t>(file[at + 3]) << 24);
  };
  if (file[0] != 'B' || file[1] != 'M') return zwd::kBadImage;
  std::uint32_t bitsOffset = u32(10);
  std::uint32_t infoSize = u32(14);
  if (infoSize < 40 || 14 + std::size_t{infoSize} > file.size()) return zwd::kBadImage;  // also the core header
  BITMAPINFOHEADER h;
  h.biWidth = static_cast<LONG>(u32(18));
  h.biHeight = static_cast<LONG>(u32(22));
  h.biBitCount = static_cast<WORD>(file[28] | file[29] << 8);
  h.biCompression = u32(30);
  h.biClrUsed = u32(46);
  if (h.biBitCount != 8 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
      h.biHeight < -kMaxSide || h.biHeight > kMaxSide || h.biClrUsed > 256)
    return zwd::kBadImage;
  // The same rule as in GetColorCount, needed here to find how long the table in the file is.
  std::size_t colourCount = h.biClrUsed ? h.biClrUsed : 256;
  std::size_t tableAt = 14 + std::size_t{infoSize};
  // The offset must be known to lie inside the file before it is subtracted from the size further
  // down, or the unsigned difference would wrap.
  if (tableAt + colourCount * 4 > file.size() || bitsOffset > file.size()) return zwd::kBadImage;
  std::vector<RGBQUAD> colours(colourCount);
  for (std::size_t i = 0; i < colourCount; ++i)
    colours[i] = RGBQUAD{file[tableAt + i * 4], file[tableAt + i * 4 + 1], file[tableAt + i * 4 + 2], 0};
  // Rows are padded to four bytes: a width of 5 gives (40 + 31) / 32 = 2 words, or 8 bytes.
  std::size_t stride = (static_cast<std::size_t>(h.biWidth) * 8 + 31) / 32 * 4;
  // A negative height marks a top-down picture; its range was checked above, so std::abs cannot
  // overflow.
  std::size_t rows = static_cast<std::size_t>(std::abs(h.biHeight));
  if (stride * rows > file.size() - bitsOffset) return zwd::kBadImage;
  return SetFromParts(h, colours, std::span<const std::uint8_t>(file).subspan(bitsOffset, stride * rows), kind);
}

std::uint8_t* zwdDIBitmap::PixelAt(int x, int y) {
  if (m_bits.empty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return nullptr;
  return Row(y) + x;
}

// Compares palette indices, not colours: a pixel of another index counts as a hit even if both
// entries look alike. Points outside are misses.
bool zwdDIBitmap::HitTest(POINT point, COLORREF key) {
  const std::uint8_t* p = PixelAt(point.x, point.y);
  return p && *p != Index(key);
}

// Adds the DIB's own bounds to the clip. The memory-writing methods depend on this, as they go
// through row pointers without further checks.
bool zwdDIBitmap::ClipToSelf(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source,
                             const RECT& clip) const {
  return ClipDrawRects(outDest, outSource, dest, source, Intersect(clip, RECT{0, 0, GetWidth(), GetHeight()}));
}

// Draws opaque in every case; transparency is left to BlitFrom and Blend, which work on the
// indices.
zbsStatus zwdDIBitmap::Draw(afxDC* dc, const RECT& dest, const RECT& source, const RECT& clip, POINT origin,
                            bool /*transparent*/, COLORREF /*key*/) {
  if (m_bits.empty()) return zbs::kNoMemory;
  RECT d, s, dst = dest, src = source;
  CutSource(&dst, &src, GetWidth(), GetHeight());
  if (!ClipDrawRects(&d, &s, dst, src, clip)) return 0;
  POINT old{0, 0};
  OffsetViewportOrgEx(*dc, origin.x, origin.y, &old);
  // Null makes the selector use the application's palette. It stays selected until the function
  // returns, as DIB_PAL_COLORS looks its indices up in the DC's palette.
  zwdPaletteSelector selector(*dc, m_kind == kPaletteIndices ? GetDrawPalette() : nullptr);
  // A bottom-up DIB counts its source rows from the bottom.
  int sy = TopDown() ? s.top : GetHeight() - s.bottom;
  // Both rectangles have the same size, so nothing is stretched. In a bottom-up DIB 100 rows high,
  // rows 10 to 30 start at 100 - 30 = 70.
  StretchDIBits(*dc, d.left, d.top, Width(d), Height(d), s.left, sy, Width(s), Height(s), m_bits.data(), &m_info,
                m_kind == kPaletteIndices ? DIB_PAL_COLORS : DIB_RGB_COLORS, SRCCOPY);
  SetViewportOrgEx(*dc, old.x, old.y, nullptr);
  return 0;
}

void zwdDIBitmap::BlitFrom(const zwdDIBitmap& source, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                           bool transparent, COLORREF key) {
  RECT d, s, dst = dest, src = sourceRect;
  CutSource(&dst, &src, source.GetWidth(), source.GetHeight());
  if (m_bits.empty() || source.m_bits.empty() || !ClipToSelf(&d, &s, dst, src, clip)) return;
  int w = Width(d);
  // The value -1 equals no byte, so it switches the key test off.
  int keyIndex = transparent ? source.Index(key) : -1;
  for (int y = 0; y < Height(d); ++y) {
    const std::uint8_t* from = source.Row(s.top + y) + s.left;
    std::uint8_t* to = Row(d.top + y) + d.left;
    if (!transparent) {
      // memmove rather than memcpy, since the source may be this same DIB and the two spans of a
      // row may overlap.
      std::memmove(to, from, static_cast<std::size_t>(w));
      continue;
    }
    for (int x = 0; x < w; ++x)
      if (from[x] != keyIndex) to[x] = from[x];
  }
}

// Mixes the source into this DIB, weight being its share in 32nds. Both sets of indices are looked
// up in this DIB's palette, so the source must use the same one. Without a full table or a palette
// nothing is drawn.
void zwdDIBitmap::Blend(const zwdDIBitmap& source, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                        bool transparent, COLORREF key, int weight) {
  const std::vector<std::uint8_t>& table = zwdApp::GetColorIndexTable();
  HPALETTE palette = GetDrawPalette();
  if (table.size() != 4096 || !palette) return;
  RECT d, s, dst = dest, src = sourceRect;
  CutSource(&dst, &src, source.GetWidth(), source.GetHeight());
  if (m_bits.empty() || source.m_bits.empty() || !ClipToSelf(&d, &s, dst, src, clip)) return;
  // Zeroed first, so indices beyond a shorter palette count as black.
  PALETTEENTRY entries[256] = {};
  GetPaletteEntries(palette, 0, 256, entries);
  weight = std::clamp(weight, 0, 32);
  int keyIndex = transparent ? source.Index(key) : -1;
  for (int y = 0; y < Height(d); ++y) {
    const std::uint8_t* from = source.Row(s.top + y) + s.left;
    std::uint8_t* to = Row(d.top + y) + d.left;
    for (int x = 0; x < Width(d); ++x) {
      if (from[x] == keyIndex) continue;
      const PALETTEENTRY& a = entries[to[x]];
      const PALETTEENTRY& b = entries[from[x]];
      // Each sum is at most 255 × 32: bits 9-12 are its top four bits.
      int r = (a.peRed * (32 - weight) + b.peRed * weight) >> 9;
      // Example: 200 here and 100 in the source at weight 8 give 200 * 24 + 100 * 8 = 5600, and
      // 5600 >> 9 = 10. The three four-bit results together form the table position.
      int g = (a.peGreen * (32 - weight) + b.peGreen * weight) >> 9;
      int bl = (a.peBlue * (32 - weight) + b.peBlue * weight) >> 9;
      to[x] = table[static_cast<std::size_t>(r * 256 + g * 16 + bl)];
    }
  }
}

namespace {
// The rows of a monochrome bitmap, 1 bit per pixel, MSB first, 1 white.
struct MonoBits {
  // Copies all rows out of the bitmap. If that fails or it is not one bit deep, width and height
  // stay or become 0, and the callers then paint nothing.
  explicit MonoBits(HBITMAP mono) {
    BITMAP info;
    if (!mono || GetObject(mono, sizeof info, &info) == 0 || info.bmBitsPixel != 1) return;
    width = info.bmWidth;
    height = info.bmHeight;
    stride = info.bmWidthBytes;
    bytes.resize(static_cast<std::size_t>(stride) * height);
    if (GetBitmapBits(mono, static_cast<long>(bytes.size()), bytes.data()) != static_cast<long>(bytes.size()))
      width = height = 0;
  }
  // Has no range check, so callers must clip first. For x = 10 it tests bit 0x20 of the row's
  // second byte.
  bool Black(int x, int y) const {
    return !(bytes[static_cast<std::size_t>(y) * stride + (x >> 3)] & (0x80 >> (x & 7)));
  }
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bytes;
};
}  // namespace

// Paints the colour where the monochrome bitmap is black and leaves the pixels under white as they
// are.
void zwdDIBitmap::PaintMono(HBITMAP mono, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                            COLORREF colour) {
  MonoBits bits(mono);
  RECT d, s, dst = dest, src = sourceRect;
  CutSource(&dst, &src, bits.width, bits.height);
  if (m_bits.empty() || bits.width == 0 || !ClipToSelf(&d, &s, dst, src, clip)) return;
  auto index = static_cast<std::uint8_t>(Index(colour));
  int w = Width(d);
  for (int y = 0; y < Height(d); ++y) {
    const std::uint8_t* row = bits.bytes.data() + static_cast<std::size_t>(s.top + y) * bits.stride;
    std::uint8_t* to = Row(d.top + y) + d.left;
    int x = 0, sx = s.left;
    while (x < w) {
      // The shortcut needs a byte boundary in the source and eight pixels left. Starting at sx = 5
      // with 20 pixels, three go singly, then two bytes if they are plain, then one pixel. A mixed
      // byte is done pixel by pixel.
      if ((sx & 7) == 0 && w - x >= 8) {
        // Whole bytes: white ones are skipped, black ones filled at once.
        std::uint8_t byte = row[sx >> 3];
        if (byte == 0xFF || byte == 0) {
          if (byte == 0) std::memset(to + x, index, 8);
          x += 8;
          sx += 8;
          continue;
        }
      }
      if (!(row[sx >> 3] & (0x80 >> (sx & 7)))) to[x] = index;
      ++x;
      ++sx;
    }
  }
}

// Shrinks a bitmap drawn at double size, turning each 2 × 2 block into one pixel. sourceRect
// counts in the halved size.
void zwdDIBitmap::PaintMono2x(HBITMAP mono, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                              const std::array<std::uint8_t, 4>& shades) {
  MonoBits bits(mono);
  RECT d, s, dst = dest, src = sourceRect;
  // Halving drops an odd last column or row, so the block's second pixel always exists: a width of
  // 5 counts as 2 and column 3 is the last one read.
  CutSource(&dst, &src, bits.width / 2, bits.height / 2);
  if (m_bits.empty() || bits.width < 2 || !ClipToSelf(&d, &s, dst, src, clip)) return;
  for (int y = 0; y < Height(d); ++y) {
    std::uint8_t* to = Row(d.top + y) + d.left;
    int my = (s.top + y) * 2;
    for (int x = 0; x < Width(d); ++x) {
      int mx = (s.left + x) * 2;
      int n = bits.Black(mx, my) + bits.Black(mx + 1, my) + bits.Black(mx, my + 1) + bits.Black(mx + 1, my + 1);
      // Four black pixels take the full colour at shades[0], one takes the faintest at shades[3];
      // an all-white block leaves the target alone.
      if (n > 0) to[x] = shades[static_cast<std::size_t>(4 - n)];
    }
  }
}

void zwdDIBitmap::FillRect(const RECT& rect, COLORREF colour) {
  RECT r = Intersect(rect, RECT{0, 0, GetWidth(), GetHeight()});
  if (m_bits.empty() || Empty(r)) return;
  auto index = static_cast<std::uint8_t>(Index(colour));
  for (int y = r.top; y < r.bottom; ++y) std::memset(Row(y) + r.left, index, static_cast<std::size_t>(Width(r)));
}

// Dots are counted from the rectangle's corner, so cutting the frame at the DIB's edge does not
// shift the pattern. Along a side, positions 0, 2, 4 are set, or 0, 1, 4, 5 at double size.
void zwdDIBitmap::DottedFrame(const RECT& rect, COLORREF colour, bool doubleSize) {
  if (Empty(rect)) return;
  auto index = static_cast<std::uint8_t>(Index(colour));
  // Every second pixel, or at double size two pixels of every four.
  auto on = [doubleSize](int i) { return doubleSize ? (i % 4) < 2 : (i % 2) == 0; };
  // PixelAt answers null outside the DIB, which is all the clipping the frame needs.
  auto put = [&](int x, int y) {
    if (std::uint8_t* p = PixelAt(x, y)) *p = index;
  };
  for (int i = 0; i < Width(rect); ++i)
    if (on(i)) {
      put(rect.left + i, rect.top);
      put(rect.left + i, rect.bottom - 1);
    }
  for (int i = 0; i < Height(rect); ++i)
    if (on(i)) {
      put(rect.left, rect.top + i);
      put(rect.right - 1, rect.top + i);
    }
}

// The general way, also used by Tile when its row copies do not apply: each tile is blitted whole
// and BlitFrom cuts it to the visible part.
void zwdDIBitmap::TilePlain(const zwdDIBitmap& source, const RECT& tile, const RECT& area, const RECT& clip,
                            POINT origin, bool transparent, COLORREF key) {
  int c0, r0, c1, r1;
  RECT visible;
  if (!TileRange(&c0, &r0, &c1, &r1, &visible, area, tile, clip, origin)) return;
  int tw = Width(tile), th = Height(tile);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      int x = origin.x + c * tw, y = origin.y + r * th;
      BlitFrom(source, RECT{x, y, x + tw, y + th}, tile, visible, transparent, key);
    }
}

// Blits only the first tile of a row and copies it sideways within this DIB; if the tiling spans
// the full width, later rows are copied from the first complete one.
void zwdDIBitmap::Tile(const zwdDIBitmap& source, const RECT& tile, const RECT& area, const RECT& clip,
                       POINT origin, bool transparent, COLORREF key) {
  int c0, r0, c1, r1;
  RECT visible;
  if (m_bits.empty() || !TileRange(&c0, &r0, &c1, &r1, &visible, area, tile, clip, origin)) return;
  // The copies below write through row pointers unchecked, so the area must lie inside the DIB.
  // The tile range was taken before this cut and may reach past it, which the length and row
  // limits below absorb.
  visible = Intersect(visible, RECT{0, 0, GetWidth(), GetHeight()});
  int tw = Width(tile), th = Height(tile);
  int x0 = origin.x + c0 * tw;
  // Row copies need the first tile of a row drawn whole from its left edge,
  // and a tile that is whole within the source.
  bool sourceWhole = tile.left >= 0 && tile.top >= 0 && tile.right <= source.GetWidth() &&
                     tile.bottom <= source.GetHeight();
  if (transparent || c1 <= c0 || origin.x != area.left || x0 != visible.left || !sourceWhole || Empty(visible)) {
    TilePlain(source, tile, area, visible, origin, transparent, key);
    return;
  }
  // Whole rows may be copied once a complete row of tiles spans the DIB.
  bool wholeRows = r1 > r0 && origin.x == 0 && area.left == 0 && area.right >= GetWidth() &&
                   visible.left == 0 && visible.right == GetWidth();
  int firstWhole = -1;  // the first tile row drawn completely
  for (int r = r0; r <= r1; ++r) {
    int y = origin.y + r * th;
    int top = std::max<int>(y, visible.top), bottom = std::min<int>(y + th, visible.bottom);
    // The pattern repeats every th rows. With origin 0, tiles 16 high and firstWhole 0, row 50
    // lies in tile row 3 and is copied from row 50 - 48 = 2.
    if (wholeRows && firstWhole >= 0) {
      for (int yy = top; yy < bottom; ++yy)
        std::memcpy(Row(yy), Row(yy - (r - firstWhole) * th), static_cast<std::size_t>(Stride()));
      continue;
    }
    BlitFrom(source, RECT{x0, y, x0 + tw, y + th}, tile, visible, false, key);
    for (int yy = top; yy < bottom; ++yy) {
      std::uint8_t* row = Row(yy);
      for (int c = c0 + 1; c <= c1; ++c) {
        int dx = x0 + (c - c0) * tw;
        int len = std::min<int>(tw, visible.right - dx);
        // The target starts at least one tile width to the right and no more than that is copied,
        // so the spans never overlap, as memcpy requires.
        if (len > 0) std::memcpy(row + dx, row + x0, static_cast<std::size_t>(len));
      }
    }
    // A tile row cut at the top or bottom lacks some lines and cannot serve as the pattern for the
    // others.
    if (y >= visible.top && y + th <= visible.bottom) firstWhole = r;
  }
}

// Replaces each pixel by the index of the palette entry nearest to its colour. A DIB that already
// holds palette indices is left alone, so a second call does nothing.
void zwdDIBitmap::ConvertToPalette(HPALETTE palette) {
  if (!palette || m_kind != kRgbColours) return;
  // Pixels whose index lies beyond the colour table map to 0.
  std::uint8_t map[256] = {};
  int count = GetColorCount();
  for (int i = 0; i < 256 && i < count; ++i) {
    const RGBQUAD& c = m_info.bmiColors[i];
    map[i] = static_cast<std::uint8_t>(ColorIndex(palette, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
  }
  for (std::uint8_t& p : m_bits) p = map[p];
  // On the application's palette the DIB follows it (none kept), so that a
  // palette made again later is the one drawn through.
  m_palette = palette == zwdApp::GetPaletteHandle() ? nullptr : palette;
  // SetFromParts clears m_info and refills m_bits while reading its arguments, so the pixels are
  // moved out and the header is copied first.
  std::vector<std::uint8_t> bits = std::move(m_bits);
  BITMAPINFOHEADER header = m_info.bmiHeader;
  // bits that cannot be taken back leave the picture empty; it is drawn as nothing
  (void)SetFromParts(header, {}, bits, kPaletteIndices);
}

// Makes a device bitmap that the caller has to delete or hand on. Without a DC a temporary memory
// DC is used.
HBITMAP zwdDIBitmap::CreateDevice(HDC dc) const {
  if (m_bits.empty()) return nullptr;
  HDC screen = dc ? nullptr : CreateCompatibleDC(nullptr);
  HDC target = dc ? dc : screen;
  HBITMAP made = nullptr;
  {
    // The inner block ends the selector, and so restores the old palette, before the temporary DC
    // is deleted.
    zwdPaletteSelector selector(target, GetDrawPalette());
    made = CreateDIBitmap(target, &m_info.bmiHeader, CBM_INIT, m_bits.data(), &m_info,
                          m_kind == kPaletteIndices ? DIB_PAL_COLORS : DIB_RGB_COLORS);
  }
  if (screen) DeleteDC(screen);
  return made;
}

// Keeps the device bitmap in this picture in place of an earlier one, which stays if the new one
// cannot be made.
zbsStatus zwdDIBitmap::MakeDeviceBitmap(HDC dc) {
  HBITMAP made = CreateDevice(dc);
  if (!made) return zbs::kNoMemory;
  ReplaceHandle(made);
  return 0;
}

// Gives the device bitmap to a new picture and leaves this DIB unchanged; the result is null if it
// could not be made.
std::unique_ptr<zwdPicture> zwdDIBitmap::MakeBitmap(HDC dc) const {
  HBITMAP made = CreateDevice(dc);
  if (!made) return nullptr;
  return std::make_unique<zwdPicture>(made);
}
