// Palettes, 8-bit device-independent bitmaps and bitmap drawing. Every
// picture of the program shares one palette; off-screen drawing on 256-colour
// displays happens in 8-bit DIBs whose pixels are palette indices, copied,
// keyed, blended and filled here byte by byte before the system sees them.
//
// Colours: 0x00BBGGRR an RGB colour, 0x01000000 + index a palette index,
// 0x02BBGGRR a palette-relative colour. Operations that need an index turn
// anything but a palette index into the nearest index of the palette in use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafDialog.h"

// ---- Rectangle helpers ----------------------------------------------------

// Cuts a destination to the source's size and to the clip; the source moves
// with the destination's corner. False (both emptied) when nothing is left.
bool ClipDrawRects(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source, const RECT& clip);
// The tiles of a pattern anchored at origin that cover area ∩ clip (the
// visible part): columns first..last and rows first..last. False when the
// visible part is empty.
bool TileRange(int* firstColumn, int* firstRow, int* lastColumn, int* lastRow, RECT* visible, const RECT& area,
               const RECT& tile, const RECT& clip, POINT origin);

// The RGB colour a colour stands for on a palette (a palette-index colour
// becomes that entry's colour, 0 when there is no such entry).
COLORREF PlainColour(HPALETTE palette, COLORREF colour);
// The palette index of a colour (a palette-index colour keeps its index).
int ColorIndex(HPALETTE palette, COLORREF colour);
// The nearest indices of the colour and of its mixes with the background in
// eighths (5:3, 3:5, 1:7), computed on the top five bits of each component.
void ComputeShades(std::array<std::uint8_t, 4>* shades, COLORREF colour, COLORREF background, HPALETTE palette);

// ---- Palettes ---------------------------------------------------------------

class zwdPalette : public afxPalette {
 public:
  // From a colour table; 10250 for an empty table or a palette the system
  // refuses.
  zwdPalette(zbsStatus* status, std::span<const RGBQUAD> colours);
  int GetEntryCount() const;
  // The entry as a palette-relative colour (0x02BBGGRR).
  COLORREF GetEntryColor(int index) const;
};

// Selects a palette (none: the application's) into a DC and realises it for
// a scope; nothing when there is no palette at all.
class zwdPaletteSelector {
 public:
  zwdPaletteSelector(HDC dc, HPALETTE palette);
  ~zwdPaletteSelector();
  zwdPaletteSelector(const zwdPaletteSelector&) = delete;
  zwdPaletteSelector& operator=(const zwdPaletteSelector&) = delete;

 private:
  HDC m_dc;
  HPALETTE m_previous = nullptr;
  bool m_selected = false;
};

// The application's palette and colour-cube table (4096 palette indices by
// red × 256 + green × 16 + blue, four bits each), which blending uses.
class zwdDIBitmap;
namespace zwdApp {
void SetPalette(std::unique_ptr<zwdPalette> palette);
zwdPalette* GetPalette();
HPALETTE GetPaletteHandle();
// 3 out of memory, 10250 for a source without a colour table.
ZBS_NODISCARD zbsStatus CreatePaletteFromBitmap(const zwdDIBitmap& bitmap);
// Loads bitmap id of the module (null: the current resource module) and
// makes the palette from its colours; the load's status.
ZBS_NODISCARD zbsStatus LoadPalette(std::uint16_t id, HINSTANCE module);
// 4096 entries, or empty for none.
void SetColorIndexTable(std::vector<std::uint8_t> table);
const std::vector<std::uint8_t>& GetColorIndexTable();
// Selects and realises the palette in a DC of the window (null: the main
// window); with redraw, a palette that changed colours redraws the window
// and the main window. The palette realised, or null.
zwdPalette* SelectAndRealizePalette(HWND window, bool redraw);
// The shared answers of frames, property sheets and dialogs to the palette
// messages: WM_QUERYNEWPALETTE realises the application's palette for the
// window (true when it did); WM_PALETTECHANGED caused by the window itself
// redraws the main window and its children at once, caused by another
// window realises the palette for this one.
bool OnQueryNewPalette(HWND window);
void OnPaletteChanged(HWND window, HWND changer);
}  // namespace zwdApp

// ---- Bitmaps ----------------------------------------------------------------

// The program's bitmap (the framework's zafBitmap) with the toolkit's
// drawing operations, which every bitmap object the toolkit draws has; the
// mask for transparent drawing is made on first use. (The draw list's
// picture item is another class.)
class zwdPicture : public zafBitmap {
 public:
  zwdPicture() = default;
  zwdPicture(zbsStatus* status, std::uint16_t id, HINSTANCE module) : zafBitmap(status, id, module) {}
  explicit zwdPicture(HBITMAP bitmap) : zafBitmap(bitmap) {}

  virtual int GetColorCount() const { return zafBitmap::GetColorCount(); }
  virtual int GetBitsPerPixel() const { return zafBitmap::GetBitsPerPixel(); }
  virtual int GetWidth() const { return zafBitmap::GetWidth(); }
  virtual int GetHeight() const { return zafBitmap::GetHeight(); }
  virtual RECT GetRect() const { return RECT{0, 0, GetWidth(), GetHeight()}; }
  virtual int GetWidthBytes() const { return zafBitmap::GetWidthBytes(); }
  // The palette the bitmap is drawn through: its own, else the application's.
  virtual HPALETTE GetDrawPalette() const;
  // The mask while it holds no bitmap (see CreateMask), else null.
  virtual afxBitmap* GetMask();
  // An opaque pixel; true without a mask.
  virtual bool HitTest(POINT point, COLORREF key);
  // The whole bitmap at (x, y); 10250 for a bitmap without size.
  ZBS_NODISCARD virtual zbsStatus DrawAt(afxDC* dc, int x, int y, bool transparent, COLORREF key);
  // Copies source to dest (cut by clip) with the viewport moved by origin;
  // transparent: pixels of the key colour keep the target (three raster
  // passes through a mask).
  ZBS_NODISCARD virtual zbsStatus Draw(afxDC* dc, const RECT& dest, const RECT& source, const RECT& clip,
                                       POINT origin, bool transparent, COLORREF key);
  // Tiles tile (a part of the bitmap) over area ∩ clip anchored at origin;
  // excluded rectangles are kept out of the DC's clip for the duration.
  ZBS_NODISCARD virtual zbsStatus Tile(afxDC* dc, const RECT& area, const RECT& tile, const RECT& clip,
                                       POINT origin, bool transparent, const std::vector<RECT>* excluded,
                                       COLORREF key);
  // The monochrome mask: set where the bitmap has the key colour. 10250
  // when one exists.
  ZBS_NODISCARD virtual zbsStatus CreateMask(afxDC* dc, COLORREF key);

  HBITMAP GetMaskHandle() const { return m_mask ? m_mask->GetSafeHandle() : nullptr; }

 protected:
  // Replaces the held bitmap (the old one is deleted).
  void ReplaceHandle(HBITMAP bitmap);
  std::unique_ptr<afxBitmap> m_mask;
};

// An 8-bit DIB of palette indices.
class zwdDIBitmap : public zwdPicture {
 public:
  // Colour table kinds.
  static constexpr int kPaletteIndices = 0;  // 256 indices 0-255 (DIB_PAL_COLORS)
  static constexpr int kRgbColours = 1;      // RGBQUAD entries (DIB_RGB_COLORS)
  // The largest width or height accepted from a file or resource.
  static constexpr int kMaxSide = 16384;

  // A blank DIB (all index 0). 10250 when the palette's entries cannot be read.
  zwdDIBitmap(zbsStatus* status, int width, int height, HPALETTE palette, int kind = kRgbColours);
  // RT_BITMAP id of the module (null: the current resource module): 149
  // missing, 10250 malformed or not 8 bits per pixel.
  zwdDIBitmap(zbsStatus* status, std::uint16_t id, int kind, HINSTANCE module, HPALETTE palette);
  // A .bmp file: 10250 when it cannot be read, is not an 8-bit BMP or
  // holds fewer bytes than its header promises.
  zwdDIBitmap(zbsStatus* status, const std::string& fileName, int kind, HPALETTE palette);

  // From the bytes of a packed DIB (header, colour table, bits).
  ZBS_NODISCARD zbsStatus LoadFromPacked(std::span<const std::uint8_t> data, int kind);

  int GetColorCount() const override;
  int GetBitsPerPixel() const override { return 8; }
  int GetWidth() const override { return m_info.bmiHeader.biWidth; }
  int GetHeight() const override {
    return m_info.bmiHeader.biHeight < 0 ? -m_info.bmiHeader.biHeight : m_info.bmiHeader.biHeight;
  }
  int GetWidthBytes() const override { return Stride(); }
  HPALETTE GetDrawPalette() const override;
  bool HitTest(POINT point, COLORREF key) override;
  ZBS_NODISCARD zbsStatus Draw(afxDC* dc, const RECT& dest, const RECT& source, const RECT& clip, POINT origin,
                               bool transparent, COLORREF key) override;

  // The pixel's byte; null outside the image or without bits.
  std::uint8_t* PixelAt(int x, int y);
  const std::uint8_t* PixelAt(int x, int y) const { return const_cast<zwdDIBitmap*>(this)->PixelAt(x, y); }
  int Stride() const { return (GetWidth() * 8 + 31) / 32 * 4; }
  bool TopDown() const { return m_info.bmiHeader.biHeight < 0; }
  int GetKind() const { return m_kind; }
  const BITMAPINFO& GetInfo() const { return m_info; }
  const std::vector<std::uint8_t>& GetBits() const { return m_bits; }
  int Index(COLORREF colour) const { return ColorIndex(GetDrawPalette(), colour); }

  // Cuts dest to this DIB and to clip, moving source alike.
  bool ClipToSelf(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source, const RECT& clip) const;
  void BlitFrom(const zwdDIBitmap& source, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                bool transparent, COLORREF key);
  // weight 0 keeps this DIB's colours, 32 takes the source's; nothing
  // without the application's colour-cube table.
  void Blend(const zwdDIBitmap& source, const RECT& dest, const RECT& sourceRect, const RECT& clip,
             bool transparent, COLORREF key, int weight);
  // Black pixels of a monochrome bitmap write the colour.
  void PaintMono(HBITMAP mono, const RECT& dest, const RECT& sourceRect, const RECT& clip, COLORREF colour);
  // A double-size monochrome bitmap: each pixel here covers 2 × 2 of it and
  // takes shades[4 − black count] (sourceRect in this DIB's pixels).
  void PaintMono2x(HBITMAP mono, const RECT& dest, const RECT& sourceRect, const RECT& clip,
                   const std::array<std::uint8_t, 4>& shades);
  void FillRect(const RECT& rect, COLORREF colour);
  void DottedFrame(const RECT& rect, COLORREF colour, bool doubleSize);
  // Tiles another DIB into this one (the DC tiling stays available too).
  using zwdPicture::Tile;
  void Tile(const zwdDIBitmap& source, const RECT& tile, const RECT& area, const RECT& clip, POINT origin,
            bool transparent, COLORREF key);
  // The same tiles drawn one by one (no row copies): the reference the
  // faster paths are held to.
  void TilePlain(const zwdDIBitmap& source, const RECT& tile, const RECT& area, const RECT& clip, POINT origin,
                 bool transparent, COLORREF key);
  // Turns the pixels into indices of the palette (the nearest entry of each
  // colour of the table): the DIB then holds palette indices (kind 0).
  void ConvertToPalette(HPALETTE palette);
  // Makes the held bitmap a device bitmap of the pixels (3 when it cannot
  // be made).
  ZBS_NODISCARD zbsStatus MakeDeviceBitmap(HDC dc);
  // A new plain bitmap of the pixels; null when it cannot be made.
  std::unique_ptr<zwdPicture> MakeBitmap(HDC dc) const;

 private:
  ZBS_NODISCARD zbsStatus CreateBlank(int width, int height, int kind);
  ZBS_NODISCARD zbsStatus LoadFromFile(const std::string& fileName, int kind);
  ZBS_NODISCARD zbsStatus SetFromParts(const BITMAPINFOHEADER& header, std::span<const RGBQUAD> colours,
                                       std::span<const std::uint8_t> bits, int kind);
  std::uint8_t* Row(int y) {
    int row = TopDown() ? y : GetHeight() - 1 - y;
    return m_bits.data() + static_cast<std::size_t>(row) * Stride();
  }
  const std::uint8_t* Row(int y) const { return const_cast<zwdDIBitmap*>(this)->Row(y); }
  HBITMAP CreateDevice(HDC dc) const;

  HPALETTE m_palette = nullptr;
  BITMAPINFO m_info{};
  int m_kind = kRgbColours;
  std::vector<std::uint8_t> m_bits;
};
