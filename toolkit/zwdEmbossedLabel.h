// A static text that paints its window text itself: transparently over its
// parent, or over a back colour with a light copy one pixel above and a
// dark copy one pixel below, which looks engraved or raised.
#pragma once

#include "platform/afx/afxWnd.h"

class zwdEmbossedLabel : public afxWnd {
 public:
  zwdEmbossedLabel(bool highlight, bool shadow) : m_highlight(highlight), m_shadow(shadow) {}
  ~zwdEmbossedLabel() override;

  void SetColors(COLORREF text, COLORREF back, COLORREF highlight, COLORREF shadow, bool redraw);
  // Invalidates the label's rectangle in its parent, with erasing, so the
  // parent paints the background under the label again.
  void InvalidateInParent();
  // The DrawText format of a static style; UINT(-1) for styles that paint
  // nothing.
  static UINT FormatOfStyle(DWORD style);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  void DrawLabel(HDC dc, const RECT& client, UINT format, const std::string& text);

  bool m_highlight;
  bool m_shadow;
  HFONT m_font = nullptr;
  COLORREF m_text = RGB(0, 0, 0);
  COLORREF m_back = RGB(255, 255, 255);
  COLORREF m_highlightColour = RGB(255, 255, 255);
  COLORREF m_shadowColour = RGB(128, 128, 128);
};
