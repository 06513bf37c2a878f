// A text source feeds a text item piece by piece (each piece its text and
// its rectangle). When the item draws through an 8-bit off-screen image the
// source is enabled: the item draws every piece at double size and scales
// it down, which smooths the glyphs.
#pragma once

#include "foundation/zbsObject.h"
#include "platform/wingdi/wingdi.h"

class zwdDraw;
class zwdTextStyle;

class zwdTextSource : public zbsObject {
 public:
  // False when there is nothing to draw.
  virtual bool Start(zwdTextStyle& style, const RECT& rect) = 0;
  // True while it hands out a piece: it sets the style's text and the
  // piece's rectangle.
  virtual bool NextPiece(zwdTextStyle& style, RECT* rect) = 0;
  virtual void End() = 0;

  // Enabled when off-screen DIB drawing is possible and the item is buffered.
  void Setup(const zwdDraw* item, COLORREF back);
  // Enabled, with the back colour then.
  bool GetBackColor(COLORREF* colour) const;
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  int ScaleUp(int v) const { return m_enabled ? 2 * v : v; }
  int ScaleDown(int v) const { return m_enabled ? v / 2 : v; }
  // Prepares the style for double size when enabled and not yet doubled,
  // then measures its text.
  bool Measure(zwdTextStyle& style, SIZE* size);

 private:
  bool m_enabled = false;
  COLORREF m_back = 0xFFFFFF;
};
