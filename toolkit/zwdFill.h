// The solid fill item (type 2), which paints only what its opaque children
// leave uncovered, and the 3-D frame, a border of two rings in the button
// colours, raised or sunken.
#pragma once

#include "toolkit/zwdLine.h"

class zwdFill : public zwdDraw {
 public:
  zwdFill();
  explicit zwdFill(const RECT& rect, COLORREF colour = RGB(255, 255, 255));
  void SetColor(COLORREF colour) override;
  COLORREF GetColor() const { return m_colour; }
  void Draw(zwdDrawContext& context) override;

 private:
  COLORREF m_colour = RGB(255, 255, 255);
};

class zwd3DFrame : public zwdBorder {
 public:
  zwd3DFrame() = default;
  explicit zwd3DFrame(const RECT& rect) : zwdBorder(rect) {}
  void SetRaised(bool raised);
  bool IsRaised() const { return m_raised; }
  // Two rings of the band width.
  int GetWidth() const override { return 2 * m_width; }
  void Draw(zwdDrawContext& context) override;

 private:
  bool m_raised = false;
};
