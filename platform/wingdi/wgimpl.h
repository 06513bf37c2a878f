// Private to wingdi: the objects behind the handles and the DC state.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wgpixels.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wincore/wincore.h"

enum class wgKind : std::uint8_t { Pen = 1, Brush = 2, Palette = 5, Font = 6, Bitmap = 7, Region = 8, Icon = 20 };

struct wgObject {
  explicit wgObject(wgKind k) : kind(k) {}
  virtual ~wgObject() = default;
  wgKind kind;
  bool stock = false;
};

// Pixels are 0xFFRRGGBB (the layout of a 32-bit RGB image); monochrome
// bitmaps hold only 0xFF000000 and 0xFFFFFFFF.
struct wgBitmapObj : wgObject {
  wgBitmapObj() : wgObject(wgKind::Bitmap) {}
  int width = 0;
  int height = 0;
  bool mono = false;
  wgPixels px;
  HDC__* selectedIn = nullptr;
  // A bitmap not used yet is all one colour and holds no pixels (px may
  // hold the memory of a store it replaced): they are made on its first use
  // (wgi::Ready), so that a store resized or never drawn on costs nothing.
  bool blank = false;
  std::uint32_t blankColour = 0;
  // A bitmap drawn on in part has only the rows drawn on made (the rest of
  // px is unwritten memory, all blankColour to whoever reads it): made
  // marks them and unmade counts the others; made is empty once every row
  // is made (wgi::MakeRows).
  std::vector<std::uint8_t> made;
  int unmade = 0;
};

struct wgPaletteObj : wgObject {
  wgPaletteObj() : wgObject(wgKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct wgPattern {
  int width = 0;
  int height = 0;
  bool mono = false;
  std::vector<std::uint32_t> px;
};

struct HBRUSH__ : wgObject {
  HBRUSH__() : wgObject(wgKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int sysColour = -1;  // a system-colour brush follows its colour
  std::shared_ptr<wgPattern> pattern;
};

struct wgPenObj : wgObject {
  wgPenObj() : wgObject(wgKind::Pen) {}
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

// A region: disjoint rectangles.
struct wgRegion {
  std::vector<RECT> rects;
  void Set(const RECT& rc);
  void Combine(const wgRegion& a, const wgRegion& b, int mode);
  void Offset(int dx, int dy);
  RECT Box() const;
  bool Contains(int x, int y) const;
  int Type() const;
};

struct HRGN__ : wgObject {
  HRGN__() : wgObject(wgKind::Region) {}
  wgRegion rgn;
};

struct wgFontObj : wgObject {
  wgFontObj() : wgObject(wgKind::Font) {}
  LOGFONT lf;
  mutable std::shared_ptr<wgFontFace> face;  // shared with the face cache
  mutable int generation = -1;
};

struct HICON__ : wgObject {
  HICON__() : wgObject(wgKind::Icon) {}
  int width = 0;
  int height = 0;
  POINT hotspot;
  bool cursor = false;
  std::uint16_t resourceId = 0;  // the id it was loaded by (0: made otherwise)
  bool standard = false;         // one of the system's images
  std::vector<std::uint32_t> image;  // 0x00RRGGBB
  std::vector<std::uint8_t> mask;
};

// A cursor: an icon with its hot spot, as its own handle type.
struct HCURSOR__ : HICON__ {};

struct wgDCState {
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  HFONT font = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  COLORREF text = 0x000000;
  COLORREF back = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = 0;
  POINT vpOrg;
  POINT winOrg;
  POINT brushOrg;
  POINT current;
  int justifyExtra = 0;   // SetTextJustification: pixels spread over the breaks
  int justifyBreaks = 0;
  std::optional<wgRegion> clip;  // device coordinates
};

struct HDC__ {
  // Window: the client back store; WholeWindow: the store of the whole
  // window, frame included (GetWindowDC).
  enum class Kind { Screen, Window, Memory, WholeWindow };
  Kind kind = Kind::Memory;
  HWND hwnd = nullptr;
  wgDCState s;
  std::vector<wgDCState> saved;
  std::shared_ptr<wgDevice> device;  // a device of a layer above (printers)
};

// Shared helpers of the wingdi sources.
namespace wgi {
void RegisterObject(wgObject* object);  // makes it a live handle
HDC__* Dc(HDC dc);                       // null unless a live DC
wgObject* Obj(HGDIOBJ h, wgKind kind);  // null unless a live object of that kind
wgBitmapObj* Surface(HDC__* dc);         // the pixels the DC draws on (made, see Ready)
wgBitmapObj* RawSurface(HDC__* dc);      // the same, its pixels perhaps not made yet
void MakePixels(wgBitmapObj* bitmap);
// The bitmap with its pixels made: every use of px goes through it, or
// through MakeRows.
inline wgBitmapObj* Ready(wgBitmapObj* bitmap) {
  if (bitmap && (bitmap->blank || bitmap->unmade > 0)) MakePixels(bitmap);
  return bitmap;
}
// Whether every pixel of the bitmap is made.
inline bool Whole(const wgBitmapObj* bitmap) { return !bitmap->blank && bitmap->unmade == 0; }
// Makes the rows the pieces (device rectangles inside the bitmap) lie on, for
// a step that touches nothing outside them. With `covered` the step writes
// every pixel of the pieces without reading it: those are left for it and
// only the rest of their rows is filled.
void MakeRows(wgBitmapObj* bitmap, const std::vector<RECT>& pieces, bool covered);
// Decodes rows [first, last) (top row 0) of a DIB as wgDibToPixels does, each
// pixel ORed with alpha, into out (which holds every row).
bool DibRowsToPixels(const BITMAPINFOHEADER& header, const RGBQUAD* colours, int colourCount, const void* bits,
                     std::size_t bitsSize, std::uint32_t* out, int first, int last, std::uint32_t alpha);
std::uint32_t Resolve(const HDC__* dc, COLORREF colour);  // 0xFFRRGGBB
std::uint32_t ToMono(std::uint32_t pixel);
const wgFontFace* Face(const HDC__* dc);
// The rectangles of the surface a drawing may touch, each inside bounds (a
// device rectangle), after clipping. Drawing steps ask ClipPieces, which
// marks what they touch on a window's store as a change of its picture
// (wcInvalidatePicture); tests of the clip ask VisiblePieces.
std::vector<RECT> ClipPieces(const HDC__* dc, const wgBitmapObj* surface, const RECT& bounds);
std::vector<RECT> VisiblePieces(const HDC__* dc, const wgBitmapObj* surface, const RECT& bounds);
POINT ToDevice(const HDC__* dc, int x, int y);
void FillSolid(HDC__* dc, const RECT& device, std::uint32_t pixel);
// Whether the DC's device keeps a record of its drawing, and reporting one
// step to it (the clip region is added here).
inline bool Recording(const HDC__* dc) { return dc->device && dc->device->record; }
void Record(const HDC__* dc, wgDrawStep step);
// A raster-only step over a device rectangle.
void RecordRaster(const HDC__* dc, const RECT& device, DWORD rop = 0);
// For tests: blits take the pixel-by-pixel path for every operation, the
// reference the whole-row paths are checked against.
void SetPixelByPixelBlits(bool on);
// One run of a row through the ternary raster operation `code`: d[i] =
// op(pattern, s[i], d[i]) with every pixel's alpha byte set; the pattern is
// p[i], or `colour` when p is null; a null s is a source of 0 pixels.
void RasterRow(std::uint8_t code, std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* p,
               std::uint32_t colour, int n);
// For tests: the Qt faces draw every glyph through QPainter, the reference
// their own blending of the glyphs' coverage is checked against.
void SetPainterGlyphs(bool on);
// Starts Qt and adds every bundled face (once); false when Qt cannot run.
bool EnsureQtFonts();
}  // namespace wgi
