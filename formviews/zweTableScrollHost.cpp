/*
 * Hosts a vertical scroll bar in a small child window and passes its scroll messages to a
 * zweTableScrollTarget. WM_CREATE makes the bar with no size, WM_SIZE fits it inside the target's
 * borders, and WM_ERASEBKGND blackens the margin left around it. Without a target the borders
 * count as 0 and scrolling does nothing.
 */
#include "formviews/zweTableScrollHost.h"

#include <algorithm>

zweTableScrollHost::~zweTableScrollHost() {
  if (GetSafeHwnd()) DestroyWindow();
}

zbsStatus zweTableScrollHost::CreateHost(HWND parent, const RECT& rect) {
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, kZweTableScrollHostId))
    return zbs::kNotSupported;
  return m_bar ? zbs::kOk : zbs::kNotSupported;
}

LRESULT zweTableScrollHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_bar = ::CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_VERT, 0, 0, 0, 0,
                               m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kZweTableScrollBarId)),
                               nullptr);
      // An answer of -1 to WM_CREATE makes the creation of the host window fail, so CreateHost
      // reports it.
      return m_bar ? 0 : -1;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client;
      GetClientRect(&client);
      const int v = m_target ? m_target->GetVerticalBorder() : 0;
      const int h = m_target ? m_target->GetHorizontalBorder() : 0;
      ::PatBlt(dc, 0, 0, client.right, v, BLACKNESS);
      ::PatBlt(dc, 0, client.bottom - v, client.right, v, BLACKNESS);
      ::PatBlt(dc, 0, 0, h, client.bottom, BLACKNESS);
      ::PatBlt(dc, client.right - h - 1, 0, h + 1, client.bottom, BLACKNESS);
      return 1;
    }
    case WM_SIZE: {
      const int cx = LOWORD(lParam), cy = HIWORD(lParam);
      const int v = m_target ? m_target->GetVerticalBorder() : 0;
      const int h = m_target ? m_target->GetHorizontalBorder() : 0;
      // The extra 1 matches the right strip drawn in WM_ERASEBKGND: with cx 20 and h 2 the bar
      // covers 2 to 16 and the black starts at 17. The max keeps a tiny host from giving a
      // negative size.
      if (m_bar) ::MoveWindow(m_bar, h, v, std::max(0, cx - 2 * h - 1), std::max(0, cy - 2 * v), 1);
      return 0;
    }
    case WM_VSCROLL:
      if (m_target) m_target->ScrollByBar(LOWORD(wParam), static_cast<short>(HIWORD(wParam)),
                                          reinterpret_cast<HWND>(lParam));
      return 0;
    default: break;
  }
  return afxWnd::WindowProc(message, wParam, lParam);
}
