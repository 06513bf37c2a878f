// The program's own resource module as the resource handle, on the
// fixed-metrics font (every measure exact), over the toolkit's fixture.
#pragma once

#include <vector>

#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessages.h"
#include "toolkit_fixture.h"

namespace toolkittest {

class ProgramTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    m_fonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wxRegisterControls();
    m_program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_program, nullptr);
    afxSetResourceHandle(m_program);
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_program);
    if (m_widgets) FreeResourceModule(m_widgets);
    wgSetFontBackend(m_fonts);
  }
  HINSTANCE Program() const { return m_program; }
  // The test module of the controls (templates, strips, a version).
  HINSTANCE Widgets() {
    if (!m_widgets) m_widgets = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/toolkit/widgets.res");
    return m_widgets;
  }

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
  HINSTANCE m_program = nullptr;
  HINSTANCE m_widgets = nullptr;
};

// A visible, active pop-up for buttons: it hands WM_DRAWITEM to the button
// objects, gives the controls' default font, paints the button face, notes
// the commands it hears and takes keys offered by 2039 while *takeKeys.
inline HWND MakeButtonParent(int width, int height, std::vector<int>* clicks = nullptr,
                             const bool* takeKeys = nullptr) {
  HWND parent = CreateWindowObject(nullptr, [clicks, takeKeys](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    switch (m) {
      case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (auto* b = dynamic_cast<afxButton*>(afxWnd::FromHandlePermanent(item->hwndItem))) b->DrawItem(item);
        return 1;
      }
      case WM_GETFONT: return reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
      case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(w), &r, GetBtnFaceBrush());
        return 1;
      }
      case WM_COMMAND:
        if (clicks) clicks->push_back(static_cast<int>(LOWORD(w)));
        break;
      case ZWM_MENUCHANGE: return takeKeys && *takeKeys ? 1 : 0;
      default: break;
    }
    return DefWindowProc(h, m, w, l);
  });
  SetWindowLongPtr(parent, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(parent, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_FRAMECHANGED);
  SetActiveWindow(parent);
  return parent;
}

}  // namespace toolkittest
