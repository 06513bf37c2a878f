// The interview's widgets on screen, drawn with the bundled faces and
// compared with a reference picture within a tolerance: the button bar
// with its caption band and a button, a tab bar with a marked tab, a text
// push button and a scrolling text pane with a link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "interviewui/view/ztrButtonBar.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui_fixture.h"
#include "platform/wingdi/wgfont.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfTextLinkItem.h"
#include "tests/support/picture_compare.h"

namespace {

class WidgetPictureTest : public interviewtest::ScreenTest {
 protected:
  // Runs once before the suite's first SetUp. Qt reads the platform name when its application
  // object is made, so it has to be set by then; with "offscreen" no display is needed.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  std::shared_ptr<wgFontBackend> FontBackend() override { return wgQtFontBackend(); }
  void SetUp() override {
    ScreenTest::SetUp();
    // An ASSERT that fails in the base's SetUp returns from that method alone. Without this check
    // the next line could use resources that were never created.
    if (HasFatalFailure()) return;
    colours.Load(resources->GetModule());
  }
  // A key names a picture and its colour table; both are taken from the same module here.
  zafResourceKey Key(std::uint16_t bitmap, std::uint16_t table) {
    return zafResourceKey(bitmap, resources->GetModule(), table, resources->GetModule());
  }
  ztrScreenColors colours;
};

TEST_F(WidgetPictureTest, ButtonBarTabBarButtonAndTextPane) {
  afxWnd screen;
  ASSERT_TRUE(screen.CreateEx(0, afxRegisterWndClass(0), "Widgets", WS_POPUP | WS_VISIBLE, RECT{0, 0, 420, 200},
                              nullptr, 0));
  auto* bar = new ztrButtonBar;
  ASSERT_TRUE(bar->Create(&screen, ztrButtonBar::kBarId));
  ::MoveWindow(bar->m_hWnd, 0, 0, 420, ztrButtonBar::kHeight, TRUE);
  ::ShowWindow(bar->m_hWnd, SW_SHOW);
  ASSERT_TRUE(bar->AddButton({21008, Key(1064, 1507), 0}));
  ASSERT_TRUE(bar->SetCaption("Form &1040", true));

  ztrTabBar tabs;
  tabs.SetFrameImages(Key(120, 1518));
  // Gives the tabs the ids 100 to 102 and marks the last one. Since 101 is selected below, the
  // picture shows a marked, a selected and a plain tab.
  for (std::uint32_t i = 0; i < 3; ++i) {
    ztrTabEntry entry;
    entry.id = 100 + i;
    entry.marker = i == 2 ? 1 : 0;
    ASSERT_EQ(tabs.AddTab(entry), 0);
  }
  ASSERT_TRUE(tabs.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{10, 44, 400, 64}, screen.m_hWnd, 5));
  tabs.SelectTab(101);
  tabs.Layout();

  ztrTextPushButton next(Key(94, 1519));
  zwdLogFont font;
  font.Set("Arial", 16, false);
  next.GetTextStyle().SetFont(font);
  ASSERT_TRUE(next.CreateEx(0, "BUTTON", "Next", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 80, 110, 104},
                            screen.m_hWnd, 77));

  // The pane is given the address of the colours, which belong to the fixture and so outlive it.
  ztrScrollingTextPane pane(&screen, &colours, font, 0);
  ASSERT_TRUE(pane.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, RECT{130, 76, 410, 190},
                            screen.m_hWnd, 9));
  // The list takes over the items moved into it, while the pane gets a bare pointer. The list
  // therefore has to stay alive until the window has been destroyed.
  auto list = std::make_unique<ztfObjectList>();
  zbsStatus st = 0;
  auto text = std::make_unique<ztfTextItem>();
  ASSERT_EQ(text->SetText(zbsString(&st, "Enter the wages from each Form W-2 you received. ")), 0);
  list->Add(&st, std::move(text));
  auto link = std::make_unique<ztfTextLinkItem>();
  ASSERT_EQ(link->SetText(zbsString(&st, "What is a W-2?")), 0);
  ASSERT_EQ(link->SetLinkText(zbsString(&st, "Scr8607")), 0);
  list->Add(&st, std::move(link));
  ASSERT_EQ(pane.ShowTextList(list.get()), 0);
  ::RedrawWindow(screen.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);

  // The redraw above paints the window and its children at once, so the capture doesn't depend on
  // pending paint messages. The bitmap belongs to this test and is deleted after the comparison.
  HBITMAP got = wxCaptureWindow(screen.m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_widgets.png", CALVARIN_TEST_DATA "/interviewui/widgets.png");
  DeleteObject(got);
  // Destroys the child windows as well, while the tab, button and pane objects behind them still
  // exist.
  screen.DestroyWindow();
}

}  // namespace
