// Picture items of the draw list. The image item (type 4) shows an image of
// the resource cache, or a part of it named by the image's table, with an
// optional transparent key colour; in a stretch mode it grows to a larger
// rectangle by keeping its corners and repeating its edges and middle (a
// 3 × 3 grid, one row in mode 1, one column in mode 2), never scaling. The
// tile item (type 5) repeats an image over its rectangle, only where its
// opaque children leave it visible.
#pragma once

#include <cstdint>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDraw.h"

class zwdBitmap : public zwdDraw {
 public:
  // Table key of an image's transparent colour.
  static constexpr std::uint16_t kTransparentColorKey = 5608;
  enum StretchMode { kPlain = 0, kWide = 1, kTall = 2, kBoth = 3 };

  zwdBitmap();
  // SetRect, then SetBitmap.
  zwdBitmap(const RECT& rect, const zafResourceKey& key);

  // Takes the key; the image's table entry 5608 gives the key colour, and
  // whether it has one makes the item transparent.
  void SetBitmap(const zafResourceKey& key);
  const zafResourceKey& GetBitmapKey() const { return m_key; }
  void SetStretchMode(int mode);
  int GetStretchMode() const { return m_stretch; }
  COLORREF GetKeyColor() const { return m_keyColour; }
  std::uint32_t GetSubImage() const { return m_subImage; }
  const RECT& GetSourceRectField() const { return m_source; }

  void Draw(zwdDrawContext& context) override;
  // The table's rectangle of the id; false when the table lacks it.
  virtual bool LookupSubImageRect(std::uint32_t id, RECT* rect);
  // 0: the explicit source rectangle.
  virtual void SetSubImage(std::uint32_t id);
  virtual void SetSourceRect(const RECT& rect);
  // Whether the point (item coordinates, its top-left corner at 0, 0) shows
  // a pixel of the image: inside the source and, for a transparent item, not
  // the key colour. Stretched parts map back onto the cells they repeat.
  virtual bool HitTest(POINT point);
  virtual void DrawImagePart(zwdDrawContext& context, const RECT& dest, const RECT& source);
  virtual void DrawPlain(zwdDrawContext& context, const RECT& dest, const RECT& source);
  virtual void DrawStretched(zwdDrawContext& context, const RECT& dest, const RECT& source);
  // The part of the image shown. An all-zero item first takes the image's
  // size. With a sub-image the table's rectangle, else the explicit source
  // rectangle, else the item's size.
  virtual RECT GetSourceRect();

 protected:
  zafResourceKey m_key;
  RECT m_source{};
  std::uint32_t m_subImage = 0;
  COLORREF m_keyColour = RGB(255, 0, 255);
  int m_stretch = kPlain;
};

class zwdTile : public zwdBitmap {
 public:
  zwdTile();
  // The tiles start at the destination's corner moved by the origin.
  void SetTileOrigin(int x, int y) { m_originX = x, m_originY = y; }
  // The whole image of the key is the tile (its table names no part).
  void SetTileImage(const zafResourceKey& key);
  void DrawImagePart(zwdDrawContext& context, const RECT& dest, const RECT& source) override;

 private:
  int m_originX = 0;
  int m_originY = 0;
};

// The cells of the stretch grid in row order (9, or 3 for one row or
// column); each destination cell keeps the size of its source cell except
// the middle ones, which take the growth. Exposed for the tests.
struct zwdStretchGrid {
  int count = 0;
  RECT source[9];
  RECT dest[9];
};
zwdStretchGrid MakeStretchGrid(const RECT& dest, const RECT& source, int mode);
