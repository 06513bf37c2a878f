#include "toolkit/zwdToolMDIChild.h"

#include <string>

#include "platform/winctl/winctl.h"

const char* zwdToolMDIChild::ClassName() {
  // Registered again when asked, so a window system started anew has it.
  static std::string name;
  name = afxRegisterWndClass(CS_NOCLOSE | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  return name.c_str();
}

bool zwdToolMDIChild::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = ClassName();
  if (!afxMDIChildWnd::PreCreateWindow(cs)) return false;
  // Of the frame bits only the scroll bars stay: no caption, border, frame,
  // system menu or boxes.
  cs.style &= ~(0x00FF0000u & ~(WS_HSCROLL | WS_VSCROLL));
  return true;
}

bool zwdToolMDIChild::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (code == CN_UPDATE_COMMAND_UI && extra && (id == kCmdToolChildClose || id == kCmdToolChildActiveMark)) {
    auto* ui = static_cast<afxCmdUI*>(extra);
    if (id == kCmdToolChildActiveMark) {
      afxMDIFrameWnd* frame = GetMDIFrame();
      ui->SetCheck(frame && frame->MDIGetActive() == m_hWnd ? 1 : 0);
    }
    ui->Enable(false);
    return true;
  }
  return afxMDIChildWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void zwdToolMDIChild::FitToFrame() {
  afxMDIFrameWnd* frame = GetMDIFrame();
  if (!frame || !frame->m_hWndMDIClient || !m_hWnd) return;
  RECT client;
  ::GetClientRect(frame->m_hWndMDIClient, &client);
  m_fitting = true;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  m_fitting = false;
}

LRESULT zwdToolMDIChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT result = afxMDIChildWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      FitToFrame();
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      // Visible, the change passes as it is; hidden, only the child's own
      // fitting may move or size it, and it stays at the bottom.
      if (::IsWindowVisible(m_hWnd)) return 0;
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (pos) {
        if (!m_fitting) pos->flags |= SWP_NOMOVE | SWP_NOSIZE;
        pos->hwndInsertAfter = HWND_BOTTOM;
        pos->flags &= ~static_cast<UINT>(SWP_NOZORDER);
      }
      return afxMDIChildWnd::WindowProc(message, wParam, lParam);
    }
    case ZWM_RELAYOUT:
      if (::IsWindowVisible(m_hWnd)) FitToFrame();
      return 0;
    case WM_SYSCOMMAND: return 0;  // no system command reaches the default handling
    default: return afxMDIChildWnd::WindowProc(message, wParam, lParam);
  }
}
