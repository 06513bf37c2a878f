// The MDI child that the user cannot move, size, minimise or close: it
// always fills the main window's MDI client area and fits itself again
// whenever the main frame asks its children to re-lay out. The interview's
// frame is built on it.
#pragma once

#include "platform/afx/afxFrame.h"
#include "shell/framework/zafMessages.h"

// Commands the child answers itself: Close (always greyed) and the active
// mark of the window list.
inline constexpr UINT kCmdToolChildClose = 8001;
inline constexpr UINT kCmdToolChildActiveMark = 65280;

class zwdToolMDIChild : public afxMDIChildWnd {
 public:
  zwdToolMDIChild() = default;
  // The class of the child: no Close in its system menu, redrawn on size
  // changes, no cursor, brush or icon.
  static const char* ClassName();

  bool PreCreateWindow(CREATESTRUCT& cs) override;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Places the child at (0, 0) over the whole MDI client area.
  void FitToFrame();
  bool IsFitting() const { return m_fitting; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool m_fitting = false;
};
