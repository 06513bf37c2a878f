// Brushes of the system colours for one painting: the shared ones, or
// (before the shared objects are made) brushes made for the painting and
// deleted with this object.
#pragma once

#include <vector>

#include "platform/wingdi/wingdi.h"

class zwdPaintBrushes {
 public:
  zwdPaintBrushes() = default;
  ~zwdPaintBrushes() {
    for (HBRUSH b : m_made) ::DeleteObject(b);
  }
  zwdPaintBrushes(const zwdPaintBrushes&) = delete;
  zwdPaintBrushes& operator=(const zwdPaintBrushes&) = delete;

  HBRUSH Get(HBRUSH shared, int colour) {
    if (shared) return shared;
    m_made.push_back(::CreateSolidBrush(::GetSysColor(colour)));
    return m_made.back();
  }

 private:
  std::vector<HBRUSH> m_made;
};

// Fills (x, y, width, height) with the brush.
inline void zwdFillStrip(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
  RECT r{x, y, x + w, y + h};
  ::FillRect(dc, &r, brush);
}
