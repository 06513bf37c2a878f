// Drawing: device contexts over surfaces (window back stores, memory
// bitmaps), bitmaps and DIBs, palettes, raster operations, pens, brushes,
// regions, fonts and text.
//
// Surfaces are 32-bit colour images or monochrome bitmaps. Raster
// operations, monochrome/colour conversion, lines and fills are done pixel by
// pixel here, with the Windows rules: a monochrome source blitted to colour
// takes the destination's text colour for black (0) and its back colour for
// white (1); a colour source blitted to monochrome gives white where it has
// the source DC's back colour and black elsewhere; a monochrome pattern brush
// in a colour DC follows the same text/back rule. Text is rasterised by the
// current font backend (see wgfont.h).
//
// Coordinates are in the MM_TEXT mapping: device = logical - window origin
// + viewport origin. Handles are validated: a deleted or foreign handle is
// refused with a failure answer, never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wingdi/gdibase.h"

using HGDIOBJ = void*;
struct wgBitmapObj;
struct wgPaletteObj;
struct wgFontObj;
struct wgPenObj;
using HBITMAP = wgBitmapObj*;
using HPALETTE = wgPaletteObj*;
using HFONT = wgFontObj*;
using HPEN = wgPenObj*;
// HDC, HBRUSH, HRGN, HICON and HCURSOR: see gdibase.h.

// ---- Structures in their standard layouts --------------------------------

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;  // bytes per row of GetBitmapBits (16-bit aligned)
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // negative: top-down rows
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

// A header with room for a full colour table (256 RGBQUAD entries, or 256
// 16-bit palette indices for DIB_PAL_COLORS).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};

// palNumEntries entries follow the two words (version 0x300).
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

inline constexpr int LF_FACESIZE = 32;

struct LOGFONT {
  LONG lfHeight = 0;  // > 0 cell height, < 0 character (em) height, 0 default
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;  // 0 default (400), 400 normal, 700 bold
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  LONG tmOverhang = 0;
  LONG tmDigitizedAspectX = 96;
  LONG tmDigitizedAspectY = 96;
  BYTE tmFirstChar = 0x20;
  BYTE tmLastChar = 0xFF;
  BYTE tmDefaultChar = 0x1F;
  BYTE tmBreakChar = 0x20;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;
};

struct LOGPEN {
  UINT lopnStyle = 0;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};

// ---- Constants ------------------------------------------------------------

// Ternary raster operations (the index byte of each is its truth table over
// pattern, source and destination).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Binary raster operations of pens (SetROP2).
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// System colours (the window core defines them when it has its own types).
inline constexpr int COLOR_COUNT = 25;

// Pens.
inline constexpr UINT PS_SOLID = 0;
inline constexpr UINT PS_DASH = 1;
inline constexpr UINT PS_DOT = 2;
inline constexpr UINT PS_DASHDOT = 3;
inline constexpr UINT PS_DASHDOTDOT = 4;
inline constexpr UINT PS_NULL = 5;
inline constexpr UINT PS_INSIDEFRAME = 6;

// Brushes.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_PATTERN = 3;

// Regions.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0;

// DIBs.
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 4;
inline constexpr DWORD BI_RGB = 0;

// Object types (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

// Device capabilities.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int RC_BITBLT = 1;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Fonts.
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_EXTRALIGHT = 200;
inline constexpr LONG FW_LIGHT = 300;
// Output and clip precision and quality: recorded in the LOGFONT; the
// backends realise every font alike.
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

// Text alignment (SetTextAlign) and ExtTextOut options.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_TABSTOP = 0x0080;  // the high byte holds the tab width in characters
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_EXTERNALLEADING = 0x0200;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;

// ---- Rectangles, colours and system information ---------------------------

HBRUSH GetSysColorBrush(int index);

// ---- Objects --------------------------------------------------------------

HGDIOBJ GetStockObject(int which);
// Deletes a pen, brush, font, bitmap, palette or region. Stock objects and
// objects selected into a DC are not deleted (false).
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP, LOGFONT, LOGPEN, LOGBRUSH, or the
// palette's entry count as a WORD) into buffer; answers the bytes copied, or
// the size needed when buffer is null; 0 for an invalid handle.
int GetObject(HGDIOBJ object, int size, void* buffer);

HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the bitmap is copied (8x8 or any size)
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(UINT style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);

// ---- Bitmaps --------------------------------------------------------------

// A bitmap of 1 bit (monochrome) or 32 bits per pixel; other depths are made
// as 32-bit colour bitmaps. bits (may be null) are rows of GetBitmapBits'
// layout.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Answers the bytes copied: rows of bmWidthBytes (16-bit aligned), 1 bit per
// pixel MSB first for monochrome bitmaps (1 = white), 32 bits (0x00RRGGBB)
// for colour bitmaps.
long GetBitmapBits(HBITMAP bitmap, long size, void* bits);
long SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// The bytes of the rows of a DIB of this header (0 for a header that is not
// a supported uncompressed 1/4/8/24/32-bit DIB or is too large).
std::size_t DibImageSize(const BITMAPINFOHEADER& header);
// The number of colour table entries that follow the header.
int DibColourCount(const BITMAPINFOHEADER& header);
// A colour bitmap (monochrome when the DC's bitmap is and the DIB has one
// bit) from a DIB; with CBM_INIT the bits are converted. usage
// DIB_PAL_COLORS reads the colour table as indices into the DC's palette.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Copies (stretching) a part of a DIB to the DC with a raster operation.
// Answers the number of scan lines drawn (0 on failure).
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                  int wSrc, int hSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// Reads rows of a bitmap as a 32-bit or 24-bit DIB (bits null: fills in the header).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

// ---- Palettes -------------------------------------------------------------

// From a LOGPALETTE of version 0x300 with 1 to 1024 entries; null otherwise.
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The index of the entry nearest to the colour (squared RGB distance, the
// first of equals); CLR_INVALID for an invalid palette.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Answers the number of entries mapped (the palette's count).
UINT RealizePalette(HDC dc);
// The colour the DC would draw for a colour reference.
COLORREF GetNearestColor(HDC dc, COLORREF colour);

// ---- Device contexts ------------------------------------------------------

// The screen's DC (hwnd null) or a window's: the window's client back store
// (see wgSetWindowSurface); null for a window without one. When the window
// core hands out DCs itself (GetDC, BeginPaint), it gets them from these
// through wgInstallWindowDCs.
HDC wgGetDC(HWND hwnd);
int wgReleaseDC(HWND hwnd, HDC dc);
// The store of a whole window, frame included, that GetWindowDC draws on:
// made (at the window's size, filled with the window colour) by the first
// whole-window DC and remade when the window's size changed. A window that
// has one draws (part of) its own frame: its picture takes the frame from
// it (wxCaptureWindow). wgSetFrameSurface with a zero size drops it.
HDC wgGetWholeWindowDC(HWND hwnd);
HBITMAP wgGetFrameSurface(HWND hwnd);
bool wgSetFrameSurface(HWND hwnd, int width, int height);
// Makes the window core's GetDC, GetWindowDC, BeginPaint and ReleaseDC give
// DCs on the windows' back stores (made at the client size on first use;
// GetWindowDC: the whole-window store),
// and its erase, scroll and region-box steps draw through this layer.
void wgInstallWindowDCs();
// A memory DC with a 1x1 monochrome bitmap selected; dc null: like the screen.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // saved < 0: relative to the latest
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // for a region: the region type (as an integer)
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int GetDeviceCaps(HDC dc, int index);
// The colour depth the screen reports (GetDeviceCaps of colour surfaces):
// 32 by default; 8 makes it a palette device (RC_PALETTE, 256 palette
// entries, 20 reserved, 20 colours) and 4 a 16-colour one, so that the
// program's paths for such displays can be run. Drawing stays true colour.
void wgSetScreenColourDepth(int bitsPerPixel);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
// MM_TEXT: both extents are (1, 1).
BOOL GetViewportExtEx(HDC dc, SIZE* size);
BOOL GetWindowExtEx(HDC dc, SIZE* size);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---- Regions and clipping -------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* rc);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rc);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
// The DC keeps a copy of the region (in device coordinates); null removes
// the clip region.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* rc);
// 1 with a copy of the clip region in region, 0 when the DC has none.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rc);

// ---- Raster operations and drawing ----------------------------------------

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL InvertRect(HDC dc, const RECT* rc);
int FillRect(HDC dc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush);
BOOL DrawFocusRect(HDC dc, const RECT* rc);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Icons and cursors ----------------------------------------------------

// An icon (or cursor) from its image as 0x00RRGGBB pixels (rows top-down)
// and its AND mask, one byte per pixel (non-zero: the screen shows through;
// a non-zero mask over a non-black image inverts the screen).
HICON wgCreateIcon(int width, int height, const std::uint32_t* image, const std::uint8_t* mask,
                   POINT hotspot, bool cursor);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// A cursor is an icon with a hot spot: these convert between the two handle
// types (null when the object is not a cursor).
HICON wgIconOfCursor(HCURSOR cursor);
HCURSOR wgCursorOfIcon(HICON icon);
// The icon's size and hot spot; false for an invalid handle.
bool wgGetIconInfo(HICON icon, SIZE* size, POINT* hotspot, bool* cursor);
// The picture of an icon: 0x00RRGGBB pixels and the AND mask as made.
bool wgGetIconImage(HICON icon, std::vector<std::uint32_t>* image, std::vector<std::uint8_t>* mask);
// The resource id an icon or cursor was loaded by, and whether it is one of
// the system's standard images (the loaders set it); false for an invalid
// handle.
bool wgSetImageId(HICON icon, std::uint16_t id, bool standard);
bool wgGetImageId(HICON icon, std::uint16_t* id, bool* standard);

// Decodes the rows of an uncompressed 1/4/8/24/32-bit DIB into 0x00RRGGBB
// pixels, top row first. colours holds colourCount RGBQUAD entries; bits
// holds bitsSize bytes; false when they are too short or the header is not
// supported.
bool wgDibToPixels(const BITMAPINFOHEADER& header, const RGBQUAD* colours, int colourCount,
                   const void* bits, std::size_t bitsSize, std::uint32_t* out);

// ---- Fonts and text -------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                 DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                 const char* face);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// The face the DC's font was realised with (after substitution).
int GetTextFace(HDC dc, int size, char* face);
// Texts are UTF-8; counts are in bytes.
BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
// How much of a text fits in maxExtent: fit (when given) takes the bytes of
// the whole characters whose extent stays within it, stopping at the first
// that does not; dx (when given, count entries) the extent through the
// character each byte belongs to; size the whole text's extent.
BOOL GetTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int* widths);
// Tab stops: none given, every 8 average character widths; one, that
// interval; several, those positions (from tabOrigin). Answers
// height << 16 | width.
DWORD GetTabbedTextExtent(HDC dc, const char* text, int count, int tabCount, const int* tabs);
LONG TabbedTextOut(HDC dc, int x, int y, const char* text, int count, int tabCount,
                   const int* tabs, int tabOrigin);
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
// Spreads extra pixels over the next texts' break characters (spaces), the
// first extra % breaks of them one pixel more; a negative extra narrows
// them likewise. TextOut, ExtTextOut without advances and
// GetTextExtentPoint follow it until it is set to 0.
BOOL SetTextJustification(HDC dc, int extra, int breaks);
// options ETO_OPAQUE (fill rc with the back colour) and ETO_CLIPPED (clip
// to rc); dx (may be null) gives each character's advance.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, const char* text, int count,
                const int* dx);
// count -1: up to the terminating zero. Answers the text's height (0 on
// failure); with DT_CALCRECT rc receives the text's extent and nothing is
// drawn.
int DrawText(HDC dc, const char* text, int count, RECT* rc, UINT format);

// ---- Surfaces of windows ---------------------------------------------------

// Gives a window a client back store of the given size (0x0 removes it),
// filled with COLOR_WINDOW; GetDC(hwnd) draws on it. The window core calls
// this when a window is sized.
bool wgSetWindowSurface(HWND hwnd, int width, int height);
// A DC on the window's back store whose clip region is the update rectangle
// (device pixels; null: the whole store). The window core's BeginPaint hands
// it out and EndPaint gives it back with ReleaseDC.
HDC wgGetPaintDC(HWND hwnd, const RECT* update);
// The window's back store as a bitmap handle (owned by the window; do not
// delete or select it); null without one.
HBITMAP wgGetWindowSurface(HWND hwnd);
// The surface under a DC (its selected bitmap or the window's back store).
HBITMAP wgGetDCSurface(HDC dc);
// The pixel at (x, y) of a bitmap as 0x00RRGGBB, reading past nothing;
// CLR_INVALID outside it.
COLORREF wgGetBitmapPixel(HBITMAP bitmap, int x, int y);
// Direct access to a bitmap's pixels for fast paths and image export: rows of
// width 32-bit values 0xAARRGGBB (alpha ignored; monochrome bitmaps hold only
// black and white). Null for an invalid handle.
std::uint32_t* wgBitmapPixels(HBITMAP bitmap, int* width, int* height, bool* monochrome);
// Writes a bitmap as a PNG file; false when the handle is not a bitmap or
// the file cannot be written.
bool wgSaveBitmapPng(HBITMAP bitmap, const char* path);
// Reads a PNG file into a new 32-bit bitmap (the caller deletes it); null
// when the file is missing or is not a readable picture.
HBITMAP wgLoadBitmapPng(const char* path);
// ---- Devices of other layers (printers) -----------------------------------

// A memory DC standing for a device of a layer above (a printer page): caps
// answers GetDeviceCaps for it first (an answer below 0 leaves the index to
// this layer), and gone is called once the DC has been deleted (its
// selected bitmap is then free to be deleted).
//
// record, when set, is told of every drawing step on the DC after it was
// drawn, in device pixels: what a printer keeps as the page's record.
struct wgDrawStep {
  enum class Kind : std::uint8_t {
    Fill,     // a solid rectangle: rect in colour
    Line,     // a solid cosmetic or wide line from `from` to `to` (end excluded), width pixels
    Text,     // a run of characters: the pen starts at (x, baseline); advances[i] moves it after text[i]
    Image,    // pixels changed in rect by a blit or a raster-only operation (rop when a blit)
    Picture,  // a step the record cannot describe (rotated text): the page is only a picture
  };
  Kind kind = Kind::Fill;
  RECT rect;                  // the area the step may touch (Text: the character cells)
  std::uint32_t colour = 0;   // 0x00RRGGBB: Fill, Line, Text
  DWORD rop = 0;              // Image: the blit's raster operation (0 for other raster steps)
  POINT from, to;             // Line
  int width = 0;              // Line
  int x = 0, baseline = 0;    // Text
  std::u32string text;        // Text
  std::vector<int> advances;  // Text
  LOGFONT font;               // Text: the font as asked for
  std::string face;           // Text: the face it was realised with
  int em = 0;                 // Text: the em height in pixels
  bool clipped = false;       // the DC's clip region (or the text's clip rectangle) limits the step
  std::vector<RECT> clip;     // and these are its rectangles
};
struct wgDevice {
  std::function<int(int index)> caps;
  std::function<void()> gone;
  std::function<void(const wgDrawStep& step)> record;
};
HDC wgCreateDeviceDC(wgDevice device);

// Number of live GDI objects and DCs (leak checks in tests).
int wgLiveObjectCount();
