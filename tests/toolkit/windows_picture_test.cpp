// Pictures of the toolkit's windows under the offscreen platform, drawn
// with the bundled fonts and compared with reference pictures within a
// tolerance: a frame with a layout view docked at its bottom and one
// floating, and a wizard page. The pictures drawn are written to the build
// tree ("toolkit_*.png"); after an intended change of the look, copy them
// over the references in tests/fixtures/toolkit/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "tests/support/picture_compare.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdSheet.h"

namespace toolkittest {
namespace {

class WindowPictures : public WindowsTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    previous = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    WindowsTest::SetUp();
    afxSetResourceHandle(Module());
    wxRegisterControls();
  }
  void TearDown() override {
    WindowsTest::TearDown();
    wgSetFontBackend(previous);
  }
  // Writes the window's picture and compares it with its reference.
  void Compare(HWND window, const std::string& name) {
    HBITMAP got = wxCaptureWindow(window);
    ASSERT_NE(got, nullptr);
    ExpectLikeReference(got, CALVARIN_BUILD_DIR "/toolkit_" + name + ".png",
                        CALVARIN_TEST_DATA "/toolkit/" + name + ".png");
    DeleteObject(got);
  }
  std::shared_ptr<wgFontBackend> previous;
  TestDocument doc;
};

TEST_F(WindowPictures, AFrameWithADockedAndAFloatingLayoutView) {
  auto* main = new zwdFrame(nullptr);
  ASSERT_TRUE(main->CreateFrameWindow(RECT{0, 0, 640, 480}, nullptr, "Calvarin", WS_OVERLAPPEDWINDOW, nullptr));
  main->ShowWindow(SW_SHOW);
  app.m_pMainWnd = main;
  auto float_view = [&](std::uint16_t id) {
    auto* view = new zwdLayoutView(&doc, id, kZwdNoMenu, nullptr, false, true);
    auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
    EXPECT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
    view->SetHostWindow(frame);
    frame->ShowWindow(SW_SHOW);
    return view;
  };
  zwdLayoutView* docked = float_view(4001);
  ASSERT_EQ(docked->FloatOrDock(kZwdDockBottom), 0);
  zwdLayoutView* floating = float_view(4002);
  floating->GetParentFrame()->SetWindowPos(nullptr, 660, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Compare(main->m_hWnd, "frame_docked");
  Compare(floating->GetParentFrame()->m_hWnd, "frame_floating");
  floating->DestroyWindow();
  docked->DestroyWindow();
}

TEST_F(WindowPictures, AWizardPage) {
  MakeMain();
  auto* wizard = new zwdPropertySheet;
  wizard->SetWizardMode();
  wizard->SetTitle("Planner");
  ASSERT_TRUE(wizard->AddWizardPage(new zwdPropertyPage(wizard, 4020), true));
  ASSERT_TRUE(wizard->AddWizardPage(new zwdPropertyPage(wizard, 4021), true));
  ASSERT_TRUE(wizard->Create(app.m_pMainWnd));
  Compare(wizard->m_hWnd, "wizard_page");
  wizard->DestroyWindow();
}

}  // namespace
}  // namespace toolkittest
