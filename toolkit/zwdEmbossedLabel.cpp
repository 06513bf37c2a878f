/*
 * Draws a static control's text with optional offset copies in a highlight and a shadow colour.
 * WindowProc keeps the font handle, answers the erase message itself and sends WM_PAINT to Paint,
 * which reads the text and style from the window afresh each time. Paint then composes the label
 * off screen over the back colour when an effect is on, or draws over pixels copied from the
 * parent. A changed text, font or colour is shown by invalidating the label's area in the parent.
 */
#include "toolkit/zwdEmbossedLabel.h"

#include <string>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"

zwdEmbossedLabel::~zwdEmbossedLabel() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// The back colour matters only when Paint takes the off-screen path. With redraw false the colours
// wait for the next paint.
void zwdEmbossedLabel::SetColors(COLORREF text, COLORREF back, COLORREF highlight, COLORREF shadow, bool redraw) {
  m_text = text;
  m_back = back;
  m_highlightColour = highlight;
  m_shadowColour = shadow;
  if (redraw) InvalidateInParent();
}

void zwdEmbossedLabel::InvalidateInParent() {
  if (!m_hWnd) return;
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  ::InvalidateRect(parent, &r, TRUE);
}

UINT zwdEmbossedLabel::FormatOfStyle(DWORD style) {
  switch (style & 0xFF) {
    // Word breaks, tabs expanded, external leading; one line centred
    // vertically without word wrap.
    case SS_LEFT: return 0x2D0;
    case SS_CENTER: return 0x2D1;
    case SS_RIGHT: return 0x2D2;
    case SS_LEFTNOWORDWRAP: return 0x2E4;
    default: return static_cast<UINT>(-1);
  }
}

// The offset copies go first so that the real text covers their middle and leaves one-pixel rims:
// in a client 20 high the highlight uses rows -1 to 19, the shadow 1 to 21.
void zwdEmbossedLabel::DrawLabel(HDC dc, const RECT& client, UINT format, const std::string& text) {
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
  if (m_highlight) {
    RECT up = client;
    OffsetRect(&up, 0, -1);
    SetTextColor(dc, m_highlightColour);
    DrawText(dc, text.c_str(), -1, &up, format);
  }
  if (m_shadow) {
    RECT down = client;
    OffsetRect(&down, 0, 1);
    SetTextColor(dc, m_shadowColour);
    DrawText(dc, text.c_str(), -1, &down, format);
  }
  RECT r = client;
  SetTextColor(dc, m_text);
  DrawText(dc, text.c_str(), -1, &r, format);
  if (old) SelectObject(dc, old);
}

void zwdEmbossedLabel::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  UINT format = FormatOfStyle(static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)));
  if (format != static_cast<UINT>(-1)) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    std::string text = GetWindowTextString(m_hWnd);
    bool drawn = false;
    if (m_highlight || m_shadow) {
      HDC memory = CreateCompatibleDC(dc);
      // An empty client area still asks for a 1 by 1 bitmap. If the DC or the bitmap cannot be
      // made, drawn stays false and the parent path below is used.
      HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1))
                              : nullptr;
      if (bitmap) {
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        HBRUSH back = CreateSolidBrush(m_back);
        FillRect(memory, &client, back);
        DeleteObject(back);
        DrawLabel(memory, client, format, text);
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        drawn = true;
      }
      if (memory) DeleteDC(memory);
    }
    if (!drawn) {
      // Each window keeps its own picture: the parent's pixels under the
      // label are copied in first, so the text stands over the parent.
      HWND parent = ::GetParent(m_hWnd);
      if (parent) {
        // Where the label's client origin lies in the parent, which is the corner the copy starts
        // from.
        POINT at{0, 0};
        ::MapWindowPoints(m_hWnd, parent, &at, 1);
        HDC under = ::GetDC(parent);
        BitBlt(dc, 0, 0, client.right, client.bottom, under, at.x, at.y, SRCCOPY);
        ::ReleaseDC(parent, under);
      }
      DrawLabel(dc, client, format, text);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT zwdEmbossedLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // The base class stores the new text first, since Paint reads it back from the window.
      LRESULT result = afxWnd::WindowProc(message, wParam, lParam);
      InvalidateInParent();
      return result;
    }
    case WM_SETFONT:
      // Only the handle is kept and it is never deleted here, so the font must outlive its use by
      // the label.
      m_font = reinterpret_cast<HFONT>(wParam);
      InvalidateInParent();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    // Reports the background as erased; Paint supplies it, which avoids a flash before the text.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: return afxWnd::WindowProc(message, wParam, lParam);
  }
}
