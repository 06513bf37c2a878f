// The program's own resource module as the resource handle, on the
// fixed-metrics font (every measure exact), over the toolkit's fixture.
#pragma once

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winctl/winctl.h"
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

}  // namespace toolkittest
