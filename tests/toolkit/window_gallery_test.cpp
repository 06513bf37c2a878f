// The gallery of the toolkit's small windows under the offscreen platform:
// each kind is written to build/gallery_<kind>.png to be looked at, and a
// few are compared with golden pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "tests/support/golden.h"
#include "toolkit/zafBitmapButton.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdEmbossedLabel.h"
#include "toolkit/zwdStatus.h"
#include "toolkit/zwdTabControl.h"

namespace {

// Puts small toolkit windows into chosen states and captures them as pictures. Save is the common
// last step: it takes the window's picture, writes it as a PNG and, on request, compares it with a
// stored one. The status window and the printing dialog are compared, while the labels and the
// button panel are only written out. Each test sets its states by direct calls or sent messages
// before the capture.
class WindowGalleryTest : public toolkittest::ProgramTest {
 protected:
  static void Save(HWND hwnd, const char* kind, bool golden) {
    HBITMAP picture = wxCaptureWindow(hwnd);
    // A failure here leaves only Save, and the calling test goes on to its next step.
    ASSERT_NE(picture, nullptr);
    std::string name = std::string("gallery_") + kind;
    // The PNG is written before the comparison, so the picture is there to look at when the two
    // differ.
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
    // The range of 100 was set just before, so the bar shows 60 of 100 parts.
    busy.SetProgress(60);
    Save(busy.GetDialog()->m_hWnd, "status_window", true);
  }
  {
    zwdPrintStatusDialog printing(8005, 8000, 6, nullptr, true);
    ASSERT_TRUE(printing.Create(8005));
    printing.ShowWindow(SW_SHOW);
    // Two direct steps bring the animation on before the capture, and the numbers 3 and 12 are
    // filled in after them.
    printing.NextFrame(false);
    printing.NextFrame(false);
    printing.SetTwoNumberText(3, 12, 9041, 1002);
    Save(printing.m_hWnd, "printing", true);
    printing.DestroyWindow();
  }
}

TEST_F(WindowGalleryTest, EmbossedLabels) {
  afxWnd panel;
  // The panel has the button face as its background, the same colour that the two embossed labels
  // get in SetColors, so their boxes do not stand out from it.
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
  // The label windows are children and go with the panel, while the label objects are still in
  // scope.
  panel.DestroyWindow();
}

// Buttons of both kinds in their states and a tab control with its hot
// tab, on one panel: a row of push buttons (normal, pressed, focused,
// disabled, hot), check boxes and radio buttons with their captions, a row
// of image-strip buttons (normal, pressed, checked box, checked radio) and
// a tab strip.
TEST_F(WindowGalleryTest, ButtonsAndATabControlInTheirStates) {
  HINSTANCE widgets = Widgets();
  ASSERT_NE(widgets, nullptr);
  HWND panel = toolkittest::MakeButtonParent(260, 150);
  // Holds the window objects until the picture is taken, because they handle the painting and the
  // state messages of their windows.
  std::vector<std::unique_ptr<afxWnd>> windows;
  zafResourceKey pushSet(300, widgets, 300, widgets), checkSet(302, widgets, 302, widgets);
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_unique<zwdBitmapPushButton>(pushSet);
    // The buttons are 20 wide with gaps of 6: the first spans 8 to 28 and the last, with i = 4,
    // spans 112 to 132.
    ASSERT_TRUE(b->CreateEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{8 + 26 * i, 8, 28 + 26 * i, 24},
                            panel, static_cast<UINT>(10 + i)));
    windows.push_back(std::move(b));
  }
  SendMessage(windows[1]->m_hWnd, BM_SETSTATE, 1, 0);
  SetFocus(windows[2]->m_hWnd);
  EnableWindow(windows[3]->m_hWnd, FALSE);
  // The coordinates are relative to the button, so (10, 8) is the middle of its 20 by 16 area.
  SendMessage(windows[4]->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 8));  // hot
  auto box = std::make_unique<zwdBitmapCheckBoxButton>(checkSet);
  ASSERT_TRUE(box->CreateEx(0, "BUTTON", "Check box", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{8, 32, 120, 48}, panel, 20));
  // The check is set before the move into windows, after which box is null.
  SendMessage(box->m_hWnd, BM_SETCHECK, 1, 0);
  auto radio = std::make_unique<zwdBitmapRadioButton>(checkSet);
  ASSERT_TRUE(radio->CreateEx(0, "BUTTON", "Radio button", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{130, 32, 250, 48},
                              panel, 21));
  windows.push_back(std::move(box));
  windows.push_back(std::move(radio));
  struct Strip {
    DWORD style;
    bool pressed, checked;
  } strips[] = {{BS_PUSHBUTTON, false, false}, {BS_PUSHBUTTON, true, false}, {BS_CHECKBOX, false, true},
                {BS_AUTORADIOBUTTON, false, true}};
  // These buttons are 16 wide and 24 apart, so the last one spans 80 to 96. Pressed and checked
  // are set through different messages, BM_SETSTATE and BM_SETCHECK, and no strip here uses both.
  for (int i = 0; i < 4; ++i) {
    auto b = std::make_unique<zafBitmapButton>();
    ASSERT_EQ(b->Create("", strips[i].style | WS_VISIBLE, RECT{8 + 24 * i, 60, 24 + 24 * i, 76}, panel,
                        static_cast<UINT>(30 + i), 202, 0, RGB(255, 0, 255), widgets),
              0);
    if (strips[i].pressed) SendMessage(b->m_hWnd, BM_SETSTATE, 1, 0);
    if (strips[i].checked) SendMessage(b->m_hWnd, BM_SETCHECK, 1, 0);
    windows.push_back(std::move(b));
  }
  auto tabs = std::make_unique<zwdTabControl>();
  tabs->SetFrameImages(zafResourceKey(303, widgets, 303, widgets));
  for (std::uint32_t id = 40; id < 43; ++id) {
    zwdTabItem tab;
    tab.id = id;
    ASSERT_EQ(tabs->AddTab(tab), 0);
  }
  ASSERT_EQ(tabs->AddImageDecoration(zafResourceKey(25805, Module(), 25805, Module())), 0);
  ASSERT_TRUE(tabs->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{8, 90, 100, 104}, panel, 40));
  // Tab 41 is the middle one of 40 to 42, so the selected tab and the hot tab are different ones
  // in the picture.
  tabs->SelectTab(41);
  SendMessage(tabs->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(66, 8));  // the last tab hot
  windows.push_back(std::move(tabs));
  // Paints the panel and its children at once rather than at the next paint message, so the
  // capture shows the states just set.
  RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Save(panel, "buttons", false);
  // The window objects are released before the panel that holds their windows is destroyed.
  windows.clear();
  DestroyWindow(panel);
}

}  // namespace
