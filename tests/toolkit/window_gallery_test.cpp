// The gallery of the toolkit's small windows under the offscreen platform:
// each kind is written to build/gallery_<kind>.png to be looked at, and a
// few are compared with golden pictures.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"
#include "tests/support/golden.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdEmbossedLabel.h"
#include "toolkit/zwdStatus.h"

namespace {

class WindowGalleryTest : public toolkittest::ProgramTest {
 protected:
  static void Save(HWND hwnd, const char* kind, bool golden) {
    HBITMAP picture = wxCaptureWindow(hwnd);
    ASSERT_NE(picture, nullptr);
    std::string name = std::string("gallery_") + kind;
    wgSaveBitmapPng(picture, (std::string(CALVARIN_BUILD_DIR) + "/" + name + ".png").c_str());
    if (golden) testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/toolkit/" + name + ".pgm");
    DeleteObject(picture);
  }
};

TEST_F(WindowGalleryTest, StatusWindowsAndThePrintingDialog) {
  {
    zwdStatusWindow busy(10546, ZSW_TEXT | ZSW_PROGRESS | ZSW_ICON);
    busy.SetIcon(10003);
    busy.SetProgressRange(100, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_ACTIVECAPTION));
    busy.SetProgress(60);
    Save(busy.GetDialog()->m_hWnd, "status_window", true);
  }
  {
    zwdPrintStatusDialog printing(8005, 8000, 6, nullptr, true);
    ASSERT_TRUE(printing.Create(8005));
    printing.ShowWindow(SW_SHOW);
    printing.NextFrame(false);
    printing.NextFrame(false);
    printing.SetTwoNumberText(3, 12, 9041, 1002);
    Save(printing.m_hWnd, "printing", true);
    printing.DestroyWindow();
  }
}

TEST_F(WindowGalleryTest, EmbossedLabels) {
  afxWnd panel;
  ASSERT_TRUE(panel.CreateEx(0, afxRegisterWndClass(0, nullptr, GetBtnFaceBrush()), "Labels", WS_POPUP | WS_VISIBLE,
                             RECT{0, 0, 240, 100}, nullptr, 0));
  zwdEmbossedLabel plain(false, false), engraved(true, false), raised(true, true);
  ASSERT_TRUE(plain.CreateEx(0, "STATIC", "Transparent", WS_CHILD | WS_VISIBLE | SS_LEFT, RECT{8, 8, 232, 28},
                             panel.m_hWnd, 1));
  ASSERT_TRUE(engraved.CreateEx(0, "STATIC", "Highlight only", WS_CHILD | WS_VISIBLE | SS_CENTER,
                                RECT{8, 38, 232, 58}, panel.m_hWnd, 2));
  ASSERT_TRUE(raised.CreateEx(0, "STATIC", "Both effects", WS_CHILD | WS_VISIBLE | SS_RIGHT, RECT{8, 68, 232, 88},
                              panel.m_hWnd, 3));
  engraved.SetColors(RGB(0, 0, 0), GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255), RGB(128, 128, 128), true);
  raised.SetColors(RGB(0, 0, 128), GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255), RGB(64, 64, 64), true);
  Save(panel.m_hWnd, "labels", false);
  panel.DestroyWindow();
}

}  // namespace
