// Line (type 1) and border (type 3) items of the draw list: solid bands in
// one colour. A border lies around the rectangle it is set around, its bands
// outside it.
#pragma once

#include "toolkit/zwdDraw.h"

class zwdLine : public zwdDraw {
 public:
  zwdLine() { m_type = kLine; }
  zwdLine(POINT start, bool vertical, int length);
  // A horizontal line runs from the start to x + length with its thickness
  // downwards, a vertical one to y + length with its thickness to the
  // right; negative lengths run left (up) and put the thickness above (to
  // the left).
  void Set(POINT start, bool vertical, int length);
  void SetColor(COLORREF colour) override;
  void SetThickness(int thickness);
  COLORREF GetColor() const { return m_colour; }
  int GetThickness() const { return m_thickness; }
  int GetLength() const { return m_length; }
  void Draw(zwdDrawContext& context) override;

 private:
  void Place();
  POINT m_start{0, 0};
  bool m_vertical = false;
  int m_length = 0;
  COLORREF m_colour = 0;
  int m_thickness = 1;
};

class zwdBorder : public zwdDraw {
 public:
  zwdBorder();
  explicit zwdBorder(const RECT& rect);
  void SetColor(COLORREF colour) override;
  void SetWidth(int width);
  COLORREF GetColor() const { return m_colour; }
  // The width of the frame's bands (the 3-D frame has two rings).
  virtual int GetWidth() const { return m_width; }
  // The rectangle (host coordinates) grown by the width on every side,
  // taken into the parent's coordinates.
  void SetAround(const RECT& rect);
  // Around the window's rectangle in its parent's client coordinates.
  void SetRectFromWindow(HWND window) override;
  // Around an item's own area.
  void SetAroundItem(const zwdDraw& item);
  void Draw(zwdDrawContext& context) override;

 protected:
  COLORREF m_colour = 0;
  int m_width = 1;
};
