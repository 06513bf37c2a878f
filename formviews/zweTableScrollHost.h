// The small window that holds a form table's vertical scroll bar, beside
// the table and drawn black around the bar, and what it asks of the table
// handler it serves.
#pragma once

#include "foundation/status.h"
#include "platform/afx/afxWnd.h"

// Window ids of the host and its scroll bar.
inline constexpr UINT kZweTableScrollHostId = 1100;
inline constexpr UINT kZweTableScrollBarId = 1101;

// What the scroll-bar host asks of its table handler.
class zweTableScrollTarget {
 public:
  virtual ~zweTableScrollTarget() = default;
  virtual int GetVerticalBorder() = 0;
  virtual int GetHorizontalBorder() = 0;
  // A WM_VSCROLL of the scroll bar: its code, position and window.
  virtual void ScrollByBar(int code, int position, HWND bar) = 0;
};

// The window holding a form table's vertical scroll bar, drawn black
// around it.
class zweTableScrollHost : public afxWnd {
 public:
  explicit zweTableScrollHost(zweTableScrollTarget* target) : m_target(target) {}
  ~zweTableScrollHost() override;
  ZBS_NODISCARD zbsStatus CreateHost(HWND parent, const RECT& rect);
  HWND GetScrollBar() const { return m_bar; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  zweTableScrollTarget* m_target;
  HWND m_bar = nullptr;
};
