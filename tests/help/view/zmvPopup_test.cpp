// Topic popups: where a popup opens for a hotspot near each corner of the
// screen, which clicks keep or close it, and a hotspot inside it that
// closes it and acts in the book view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvLibraryView.h"
#include "help/view/zmvPopup.h"
#include "help/content/zmvRtDisplay.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wintest/wtFixture.h"
#include "tests/help/title_fixtures.h"
#include "tests/support/golden.h"

namespace {

// A kit whose popup pane cannot be made.
class NoPaneKit : public zmvDefaultViewerKit {
 public:
  std::unique_ptr<zmvStyledPane> CreatePopupPane(zbsStatus* status) override {
    *status = zbs::kNoMemory;
    return nullptr;
  }
};

class PopupTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(resources.Loaded());
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The main window covers the work area, so that only the area bounds a
    // popup.
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE, work, nullptr, 0));
    app.m_pMainWnd = &main;
    ASSERT_TRUE(helptest::MakeBookView(kit, VIEWER_TITLE, 25750, 25800, main.m_hWnd,
                                       RECT{0, 0, work.right - work.left, work.bottom - work.top}, &host, &ref, &view));
    responder.SetStrict(true);
  }
  void TearDown() override {
    helptest::DestroyBookView(&ref, view);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    wtWindowTest::TearDown();
  }
  // A place of the book, kept for the test.
  const zmvTopicLocator& Place(const char* context) {
    places.push_back(std::make_unique<zmvTopicLocator>());
    EXPECT_EQ(ref->FromContextString(places.back().get(), context), 0);
    return *places.back();
  }
  static zmvDisplayPane* PaneOf(HWND popup) {
    return dynamic_cast<zmvDisplayPane*>(afxWnd::FromHandlePermanent(::GetDlgItem(popup, zmvPopupId::kPane)));
  }
  static void ClickOutside(HWND popup) { ::SendMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5)); }
  std::string Shown() {
    zmvTopicLocator shown;
    return view->GetCurrentLocator(&shown) == 0 ? shown.name.GetText() : "";
  }

  afxWinApp app;
  helptest::Resources resources;
  zmvDefaultViewerKit kit;
  afxWnd main;
  helptest::NoHost host;
  RECT work{};
  std::unique_ptr<zmvViewerTitleRef> ref;
  std::vector<std::unique_ptr<zmvTopicLocator>> places;
  zmvLibraryView* view = nullptr;
};

// The popup's corner goes to the hotspot's centre; near the right or the
// bottom edge it opens to the left or above, always inside the work area.
TEST_F(PopupTest, APopupOpensAtTheHotspotInsideTheWorkArea) {
  struct Case {
    const char* where;
    int x, y;  // the hotspot's centre, from the corner named
    bool left, above;
  } cases[] = {{"top left", 20, 20, false, false},
               {"top right", -20, 20, true, false},
               {"bottom left", 20, -20, false, true},
               {"bottom right", -20, -20, true, true},
               {"middle", 0, 0, false, false}};
  for (const Case& c : cases) {
    POINT centre{c.x >= 0 ? work.left + c.x : work.right + c.x, c.y >= 0 ? work.top + c.y : work.bottom + c.y};
    if (std::string(c.where) == "middle") centre = POINT{work.left + 40, work.top + 40};
    const RECT hotspot{centre.x - 10, centre.y - 4, centre.x + 10, centre.y + 4};
    RECT placed{};
    std::string topic;
    responder.AnswerWith(zmvPopupId::kTemplate, [&](HWND popup) {
      ::GetWindowRect(popup, &placed);
      zmvTopicLocator shown;
      if (PaneOf(popup) && PaneOf(popup)->GetDisplay()->GetCurrentLocator(&shown) == 0) topic = shown.name.GetText();
      ClickOutside(popup);
    });
    zmvTopicPopup popup(view, Place("tips"), hotspot);
    EXPECT_EQ(popup.RunModal(), IDCANCEL) << c.where;
    EXPECT_EQ(topic, "Tips") << c.where;
    EXPECT_GE(placed.left, work.left) << c.where;
    EXPECT_GE(placed.top, work.top) << c.where;
    EXPECT_LE(placed.right, work.right) << c.where;
    EXPECT_LE(placed.bottom, work.bottom) << c.where;
    if (c.left)
      EXPECT_LT(placed.left, centre.x) << c.where;
    else
      EXPECT_EQ(placed.left, centre.x) << c.where;
    if (c.above)
      EXPECT_LT(placed.top, centre.y) << c.where;
    else
      EXPECT_EQ(placed.top, centre.y) << c.where;
  }
}

// A click on the box's border keeps the popup (it keeps the mouse); a
// click outside it closes it.
TEST_F(PopupTest, ABorderClickKeepsThePopupAndAClickOutsideClosesIt) {
  bool heldAfterBorder = false, heldAfterOutside = true;
  responder.AnswerWith(zmvPopupId::kTemplate, [&](HWND popup) {
    EXPECT_EQ(::GetCapture(), popup);
    // The topic in its framed box with the shadow.
    HBITMAP picture = wxCaptureWindow(popup);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/help/popup_dialog.pgm");
    ::DeleteObject(picture);
    ::SendMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::SendMessage(popup, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    heldAfterBorder = ::GetCapture() == popup;
    ClickOutside(popup);
    heldAfterOutside = ::GetCapture() == popup;
  });
  zmvTopicPopup popup(view, Place("tips"), RECT{100, 100, 120, 110});
  EXPECT_EQ(popup.RunModal(), IDCANCEL);
  EXPECT_TRUE(heldAfterBorder);
  EXPECT_FALSE(heldAfterOutside);
  // The box is the pane with its margins; the pane shows the topic whole.
  const RECT& frame = popup.GetFrameRect();
  EXPECT_GT(frame.right, zmvPopupId::kExtraWidth);
  EXPECT_GT(frame.bottom, zmvPopupId::kExtraHeight);
}

// A popup hotspot of the book opens the popup; a jump clicked inside it
// closes it and is taken by the view, which shows the place.
TEST_F(PopupTest, AHotspotInsideThePopupClosesItAndActsInTheView) {
  ASSERT_EQ(view->GoTo(Place("tips"), true, true), 0);
  std::vector<std::string> seen;
  responder.AnswerWith(zmvPopupId::kTemplate, [&](HWND popup) {
    zmvDisplayPane* pane = PaneOf(popup);
    ASSERT_NE(pane, nullptr);
    zmvRtDisplay* rt = pane->GetDisplay()->GetRuntime();
    POINT link{-1, -1};
    for (int y = 0; y < 200 && link.x < 0; y += 2)
      for (int x = 0; x < 400 && link.x < 0; x += 2) {
        zmvRtPointInfo info;
        zmvRtHotspot hotspot;
        if (rt->PointInfo(POINT{x, y}, &info, &hotspot) && info.hotspot && hotspot.text == "#wages") link = POINT{x, y};
      }
    ASSERT_GE(link.x, 0);
    RECT r;
    ::GetWindowRect(pane->m_hWnd, &r);
    ::MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&r), 2);
    const LPARAM at = MAKELPARAM(link.x + r.left, link.y + r.top);
    ::SendMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
    seen.push_back(Shown());
    ::SendMessage(popup, WM_LBUTTONUP, 0, at);
    seen.push_back(Shown());
    seen.push_back(::GetCapture() == popup ? "held" : "released");
  });
  auto* action = new zmvHotspotAction;
  action->kind = zmvHotspotAction::kPopup;
  action->target = std::make_unique<zmvTopicLocator>();
  ASSERT_EQ(ref->FromContextString(action->target.get(), "home"), 0);
  action->rect = RECT{200, 200, 240, 210};
  EXPECT_EQ(::SendMessage(view->m_hWnd, zmvPaneId::kMsgHelpLink, 0, reinterpret_cast<LPARAM>(action)), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"Tips", "Wages, salaries and tips", "released"}));
  EXPECT_EQ(Shown(), "Wages, salaries and tips");
}

// A popup whose pane cannot be made ends at once with Cancel.
TEST_F(PopupTest, APopupWithoutItsPaneEndsAtOnce) {
  NoPaneKit noPane;
  zmvPopupDialog popup(view, &noPane, ref->GetTitle(), Place("tips"), RECT{10, 10, 20, 20}, RGB(255, 255, 255));
  EXPECT_EQ(popup.RunModal(), IDCANCEL);
  EXPECT_EQ(popup.GetPane(), nullptr);
}

}  // namespace
