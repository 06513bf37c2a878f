// The view of a Tax Library book: the hotspot links of its panes (message
// 2032), the history it records, its re-layout above the button row, and
// its buttons and hotkeys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "help/content/status.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvLibraryView.h"
#include "help/view/zmvPopup.h"
#include "help/content/zmvRtDisplay.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvDefaultViewerKit.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "platform/wintest/wtFixture.h"
#include "toolkit/zwdBitmapButton.h"
#include "tests/help/title_fixtures.h"

namespace {

// What the view asked of its window.
class RecordingHost : public zmvLibraryHost {
 public:
  zbsStatus AddTitleHistory(std::unique_ptr<zmvTopicLocator> place, bool leaving) override {
    history.push_back((leaving ? "left " : "shown ") + std::string(place->name.GetText()));
    return 0;
  }
  zbsStatus ShowTitleTopic(std::uint16_t titleId, const char* context) override {
    calls.push_back("title " + std::to_string(titleId) + " " + context);
    return 0;
  }
  void PlayClip(const std::string& clip, const RECT&) override { calls.push_back("clip " + clip); }
  std::vector<std::string> calls;
  std::vector<std::string> history;
};

// The help services of a form set that knows "qnap" (25751) and "irspubs"
// (25750) but offers only Tax Q&A.
class Services : public ztrHelpServices {
 public:
  std::uint16_t FindHelpTitleByName(const char* name) override {
    const std::string n(name);
    if (n == "qnap") return 25751;
    if (n == "irspubs") return 25750;
    return 0;
  }
  int OpenHelpTopic(const char*, std::uint16_t, int) override { return 0; }
  void* LockHelpData() override { return nullptr; }
  void UnlockHelpData() override {}
  std::uint16_t MapTitleAlias(std::uint16_t id) override { return id; }
  std::uint16_t MapTitleId(std::uint16_t id) override { return id == 25751 ? 2 : 0; }
  int OpenTitle(std::uint16_t, HWND, int) override { return 0; }
};

// The main window: it counts the commands it is sent.
class MainWindow : public afxWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return afxWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> commands;
};

class LibraryViewTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_TRUE(resources.Loaded());
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 640, 480},
                              nullptr, 0));
    app.m_pMainWnd = &main;
    ASSERT_TRUE(
        helptest::MakeBookView(kit, VIEWER_TITLE, 25750, 25800, main.m_hWnd, RECT{0, 0, 600, 420}, &host, &ref, &view));
    ztrHelpServices::Install(&services);
  }
  void TearDown() override {
    ztrHelpServices::Install(nullptr);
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
  RECT ChildRect(HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, view->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  afxWinApp app;
  helptest::Resources resources;
  zmvDefaultViewerKit kit;
  MainWindow main;
  RecordingHost host;
  Services services;
  std::unique_ptr<zmvViewerTitleRef> ref;
  std::vector<std::unique_ptr<zmvTopicLocator>> places;
  zmvLibraryView* view = nullptr;
};

TEST(MacroTextTest, EachTextAsksForOneThing) {
  struct Case {
    const char* text;
    zmvMacroLink::Kind kind;
    const char* what;
  } cases[] = {
      {"$tourin01.avi", zmvMacroLink::kClip, "tourin01.avi"},
      {"$-S 320,240 tourin01.avi more", zmvMacroLink::kClip, "-S 320,240 tourin01.avi"},
      {"$TOURIN01.AVI trailing", zmvMacroLink::kClip, "TOURIN01.AVI"},
      {".AVI", zmvMacroLink::kNone, ""},
      {"x.avi", zmvMacroLink::kNone, ""},
      {"$../../etc/x.avi", zmvMacroLink::kNone, ""},
      {"TC", zmvMacroLink::kTopicCommand, ""},
      {"ctx@qnap.mvb", zmvMacroLink::kTitleLink, "ctx qnap"},
      {"$ctx@qnap.mvb more", zmvMacroLink::kTitleLink, "ctx qnap"},
      {"ctx@../x.mvb", zmvMacroLink::kNone, ""},
      {"@qnap.mvb", zmvMacroLink::kNone, ""},
      {"*tips]", zmvMacroLink::kPopup, "tips"},
      {"*]", zmvMacroLink::kNone, ""},
      // A title's links as helpc writes them.
      {"clip:$-S 320,240 -X qnap:qa_must_file tourin01.avi", zmvMacroLink::kClip,
       "-S 320,240 -X qnap:qa_must_file tourin01.avi"},
      {"clip:$../x.avi", zmvMacroLink::kNone, ""},
      {"title:std@irspubs.mvb", zmvMacroLink::kTitleLink, "std irspubs"},
      {"anything else", zmvMacroLink::kNone, ""},
  };
  for (const Case& c : cases) {
    const zmvMacroLink link = zmvParseMacro(c.text, "TC");
    EXPECT_EQ(link.kind, c.kind) << c.text;
    std::string what = link.kind == zmvMacroLink::kClip        ? link.clip
                       : link.kind == zmvMacroLink::kTitleLink ? link.context + " " + link.base
                       : link.context;
    EXPECT_EQ(what, c.what) << c.text;
  }
}

// The Video Library's tour: its clip link, compiled with its size and See
// Also, plays the tour's descriptor when clicked.
TEST_F(LibraryViewTest, TheVideoLibrarysTourLinkPlaysTheClip) {
  view->DestroyWindow();
  zbsStatus st = 1;
  ref = std::make_unique<zmvViewerTitleRef>(&st, &kit, VIDLIB_TITLE, 25752);
  ASSERT_EQ(st, 0);
  view = static_cast<zmvLibraryView*>(kit.CreateLibraryView(&st, nullptr, nullptr, ref.get(), 25802, &host));
  ASSERT_EQ(st, 0);
  ASSERT_TRUE(view->Create(main.m_hWnd, RECT{0, 0, 600, 420}, 1));
  ASSERT_EQ(view->GoTo(Place("tour"), true, true), 0);
  zmvDisplayPane* pane = view->GetMainPane();
  ASSERT_NE(pane, nullptr);
  zmvRtDisplay* rt = pane->GetDisplay()->GetRuntime();
  POINT link{-1, -1};
  for (int y = 0; y < 300 && link.x < 0; y += 2)
    for (int x = 0; x < 560 && link.x < 0; x += 2) {
      zmvRtPointInfo info;
      zmvRtHotspot hotspot;
      if (rt->PointInfo(POINT{x, y}, &info, &hotspot) && info.hotspot && hotspot.text.rfind("clip:$", 0) == 0)
        link = POINT{x, y};
    }
  ASSERT_GE(link.x, 0) << "the tour's clip link";
  host.calls.clear();
  ::SendMessage(pane->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link.x, link.y));
  ::SendMessage(pane->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(link.x, link.y));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"clip -S 320,240 -X qnap:qa_must_file tourin01.avi"}));
}

// Message 2032: what runs for each action, and whether the view takes it.
TEST_F(LibraryViewTest, AHotspotLinkRunsItsActionAndIsTakenOnlyForJumpsAndPopups) {
  ASSERT_EQ(view->GoTo(Place("wages"), true, true), 0);
  struct Case {
    const char* macro;
    LRESULT answer;
    const char* call;  // empty: nothing runs
    bool command;      // 25814 reaches the main window
  } cases[] = {
      {"$tourin01.avi", 0, "clip tourin01.avi", false},
      {"$-S 320,240 tourin01.avi more", 0, "clip -S 320,240 tourin01.avi", false},
      {".AVI", 0, "", false},
      {"x.avi", 0, "", false},
      {"TC", 0, "", true},
      {"ctx@qnap.mvb", 0, "title 25751 ctx", false},
      {"ctx@nosuch.mvb", 0, "", false},
      {"ctx@irspubs.mvb", 0, "", false},  // known but not offered by the form set
      {"*tips]", 1, "popup Tips", false},
      {"*nosuch]", 1, "", false},
      {"anything else", 0, "", false},
  };
  // A popup runs modally: it names the topic it shows and is closed by a
  // click outside it.
  responder.AnswerWith(zmvPopupId::kTemplate, [this](HWND popup) {
    auto* pane = dynamic_cast<zmvDisplayPane*>(afxWnd::FromHandlePermanent(::GetDlgItem(popup, zmvPopupId::kPane)));
    zmvTopicLocator shown;
    if (pane && pane->GetDisplay() && pane->GetDisplay()->GetCurrentLocator(&shown) == 0)
      host.calls.push_back(std::string("popup ") + shown.name.GetText());
    ::SendMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5));
  });
  for (Case& c : cases) {
    host.calls.clear();
    main.commands.clear();
    auto* action = new zmvHotspotAction;
    action->kind = zmvHotspotAction::kMacro;
    ASSERT_EQ(action->macro.SetText(c.macro), 0);
    const LRESULT answer = ::SendMessage(view->m_hWnd, zmvPaneId::kMsgHelpLink, 0, reinterpret_cast<LPARAM>(action));
    EXPECT_EQ(answer, c.answer) << c.macro;
    if (answer == 0) delete action;  // the pane deletes what the view leaves
    EXPECT_EQ(host.calls, c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.macro;
    EXPECT_EQ(main.commands, c.command ? std::vector<UINT>{zmvViewId::kTopicCommand} : std::vector<UINT>{})
        << c.macro;
  }
  // A jump is taken and shows its place; no action answers 0.
  auto* jump = new zmvHotspotAction;
  jump->kind = zmvHotspotAction::kJump;
  jump->target = std::make_unique<zmvTopicLocator>();
  ASSERT_EQ(ref->FromContextString(jump->target.get(), "tips"), 0);
  EXPECT_EQ(::SendMessage(view->m_hWnd, zmvPaneId::kMsgHelpLink, 0, reinterpret_cast<LPARAM>(jump)), 1);
  zmvTopicLocator shown;
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Tips");
  EXPECT_EQ(::SendMessage(view->m_hWnd, zmvPaneId::kMsgHelpLink, 0, 0), 0);
}

TEST_F(LibraryViewTest, GoingToThePlaceShownRecordsNoHistory) {
  ASSERT_EQ(view->GoTo(Place("wages"), true, true), 0);
  EXPECT_EQ(host.history, (std::vector<std::string>{"shown Wages, salaries and tips"}));
  ASSERT_EQ(view->GoTo(Place("wages"), true, true), 0);
  EXPECT_EQ(host.history.size(), 1u);
  ASSERT_EQ(view->GoTo(Place("tips"), true, true), 0);
  EXPECT_EQ(host.history, (std::vector<std::string>{"shown Wages, salaries and tips",
                                                    "left Wages, salaries and tips", "shown Tips"}));
}

TEST_F(LibraryViewTest, TheMainPaneSitsBelowTheStripAboveTheButtonRow) {
  // A topic with a non-scrolling region: the strip shows, the main pane
  // starts 9 pixels below it and ends 3 below the usable bottom.
  ASSERT_EQ(view->GoTo(Place("wages"), true, true), 0);
  RECT strip = ChildRect(view->GetUpperPane()->m_hWnd);
  RECT main = ChildRect(view->GetMainPane()->m_hWnd);
  EXPECT_TRUE(::IsWindowVisible(view->GetUpperPane()->m_hWnd));
  EXPECT_EQ(main.top, strip.bottom + zmvViewId::kMainGap);
  EXPECT_EQ(main.bottom, 420 - zmvViewId::kButtonRow + zmvViewId::kBottomGap);
  EXPECT_EQ(main.right, 600 - zmvViewId::kRightMargin);
  // The band in the strip's colour runs behind it to the view's right edge,
  // and the 4 rows of the strip's picture (bitmap 25803) lie below it
  // along the whole width.
  const zmvLibraryView::Backdrop& backdrop = view->GetBackdrop();
  EXPECT_TRUE(backdrop.band.IsVisible());
  EXPECT_TRUE(backdrop.strip.IsVisible());
  EXPECT_EQ(backdrop.strip.GetBitmapKey().bitmapId, zmvViewId::kStripBitmap);
  EXPECT_EQ(backdrop.strip.GetBitmapKey().tableId, zmvViewId::kWholePictureTable);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  if (const char* folder = std::getenv("CALVARIN_SAVE_PICTURES"))
    wgSaveBitmapPng(picture, (std::string(folder) + "/library_view_band.png").c_str());
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, picture);
  HBITMAP shadow = ::LoadBitmap(afxGetResourceHandle(), zmvViewId::kStripBitmap);
  ASSERT_NE(shadow, nullptr);
  HDC shadowDC = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldShadow = ::SelectObject(shadowDC, shadow);
  const COLORREF band = static_cast<zmvBufferedPane*>(view->GetUpperPane())->GetBackground();
  EXPECT_EQ(::GetPixel(dc, 597, strip.top + 2) & 0xFFFFFF, band & 0xFFFFFF);
  for (int row = 0; row < zmvViewId::kStripHeight; ++row)
    for (int x : {0, 300, 599})
      EXPECT_EQ(::GetPixel(dc, x, strip.bottom + row) & 0xFFFFFF, ::GetPixel(shadowDC, 8, row) & 0xFFFFFF)
          << x << "," << row;
  EXPECT_NE(::GetPixel(dc, 597, strip.bottom + zmvViewId::kStripHeight + 1) & 0xFFFFFF, band & 0xFFFFFF);
  ::SelectObject(shadowDC, oldShadow);
  ::DeleteDC(shadowDC);
  ::DeleteObject(shadow);
  ::SelectObject(dc, old);
  ::DeleteObject(picture);
  // Without one the strip hides and the main pane starts 9 below its top.
  ASSERT_EQ(view->GoTo(Place("tips"), true, true), 0);
  EXPECT_FALSE(::IsWindowVisible(view->GetUpperPane()->m_hWnd));
  main = ChildRect(view->GetMainPane()->m_hWnd);
  EXPECT_EQ(main.top, strip.top + zmvViewId::kMainGap);
  EXPECT_FALSE(backdrop.band.IsVisible());
  EXPECT_FALSE(backdrop.strip.IsVisible());
  // The hidden strip's place is painted as the rest of the background: no
  // band is left there.
  Pump();
  picture = wxCaptureWindow(view->m_hWnd);
  old = ::SelectObject(dc, picture);
  EXPECT_EQ(::GetPixel(dc, 300, strip.top + 2) & 0xFFFFFF, ::GetPixel(dc, 597, 300) & 0xFFFFFF);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(picture);
}

// A change of the main pane's width lays the text out again at the same
// relative place: the position grows and shrinks with the text's height,
// also when the reader scrolled less than a line and when the text fits
// the pane for a moment while its scroll bar is hidden; a change of height
// alone keeps the position.
TEST_F(LibraryViewTest, AWidthChangeKeepsTheRelativePlaceInTheText) {
  ASSERT_EQ(view->GoTo(Place("wages"), true, true), 0);
  zmvDisplayPane* pane = view->GetMainPane();
  ASSERT_NE(pane, nullptr);
  struct Case {
    int scroll;  // the thumb position scrolled to (pixels)
    int width, height;  // the pane's new size
  };
  const Case cases[] = {{5, 320, 150}, {5, 280, 150}, {120, 420, 150}, {120, 240, 150},
                        {100000, 420, 150}, {120, 300, 110}};
  for (const Case& c : cases) {
    ::MoveWindow(pane->m_hWnd, 10, 10, 300, 150, TRUE);
    ASSERT_EQ(pane->ScrollVertical(SB_THUMBPOSITION, c.scroll), 0);
    auto place = [&](SIZE* text) {
      POINT pos{};
      SIZE range{};
      pane->GetDisplay()->GetScrollPos(&pos);
      pane->GetDisplay()->GetScrollSizes(&range);
      EXPECT_EQ(pane->GetDisplay()->GetLayoutSize(text, nullptr), 0);
      return std::pair<int, int>{pos.y, range.cy};
    };
    SIZE before{}, after{};
    const auto [y0, range0] = place(&before);
    ASSERT_GT(y0, 0) << c.scroll;
    ::MoveWindow(pane->m_hWnd, 10, 10, c.width, c.height, TRUE);
    const auto [y1, range1] = place(&after);
    const int kept = std::min<int>(range1, static_cast<int>(std::int64_t{y0} * after.cy / before.cy));
    EXPECT_EQ(y1, kept) << c.scroll << " at " << c.width << " x " << c.height << " of " << range0;
    EXPECT_GT(y1, 0) << c.scroll << " at " << c.width;
  }
}

TEST_F(LibraryViewTest, TheButtonsKeepTheirDistanceFromTheCornerOnResize) {
  ASSERT_EQ(view->GetButtons().size(), 3u);
  ASSERT_EQ(view->GetHotkeys().size(), 3u);
  std::vector<RECT> before;
  for (const auto& b : view->GetButtons()) before.push_back(ChildRect(b->m_hWnd));
  // A layout view grows, never shrinks below its layout.
  ::MoveWindow(view->m_hWnd, 0, 0, 700, 500, TRUE);
  Pump();
  for (std::size_t i = 0; i < before.size(); ++i) {
    RECT after = ChildRect(view->GetButtons()[i]->m_hWnd);
    EXPECT_EQ(600 - before[i].left, 700 - after.left);
    EXPECT_EQ(420 - before[i].top, 500 - after.top);
  }
  // The Next button stands 150 pixels from the right, 32 from the bottom.
  RECT next = ChildRect(view->GetButtons()[0]->m_hWnd);
  EXPECT_EQ(next.left, 700 - 150);
  EXPECT_EQ(next.top, 500 - 32);
  // Each picture holds its four 40 x 24 images (normal, pressed, focused,
  // disabled), which table 25854 cuts.
  for (const std::uint32_t picture : {25852u, 25854u, 25855u}) {
    const zafResourceKey key(picture, afxGetResourceHandle(), 25854, afxGetResourceHandle());
    int width = 0, height = 0;
    ASSERT_TRUE(key.GetSize(&width, &height)) << picture;
    EXPECT_EQ(width, 160) << picture;
    EXPECT_EQ(height, 24) << picture;
  }
  // The Next button draws its arrow: black in the middle of its face (a
  // view shows no next topic, and greys Next, until it shows a place).
  ASSERT_EQ(view->GoTo(Place("home"), true, true), 0);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->GetButtons()[0]->m_hWnd);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, picture);
  EXPECT_EQ(::GetPixel(dc, 19, 12) & 0xFFFFFF, 0u);
  EXPECT_NE(::GetPixel(dc, 5, 5) & 0xFFFFFF, 0u);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(picture);
}

// Whether the view enables a command now.
bool Enabled(afxCmdTarget* target, UINT id) {
  struct Probe : afxCmdUI {
    void Enable(bool on) override {
      enabled = on;
      m_bEnableChanged = true;
    }
    bool enabled = false;
  } probe;
  probe.m_nID = id;
  EXPECT_TRUE(probe.DoUpdate(target, true)) << id;
  return probe.enabled;
}

TEST_F(LibraryViewTest, TopicAndHitCommandsFollowThePlaceAndItsHits) {
  struct Case {
    const char* query;
    const char* context;
    bool previous, next, nextHit, previousHit;
  } cases[] = {
      {"dollars", "tips", true, false, true, false},  // one hit: 25826 stays disabled
      {"wages", "wages", true, true, true, true},
      {"dollars", "home", false, true, false, false},
  };
  for (const Case& c : cases) {
    zbsString message;
    ASSERT_EQ(ref->BuildTopicList(&message, c.query, true, false, nullptr), 0) << c.query;
    ASSERT_EQ(view->GoTo(Place(c.context), true, true), 0);
    EXPECT_EQ(Enabled(view, zmvViewId::kPrevious), c.previous) << c.context;
    EXPECT_EQ(Enabled(view, zmvViewId::kNext), c.next) << c.context;
    EXPECT_EQ(Enabled(view, zmvViewId::kNextHit), c.nextHit) << c.context;
    EXPECT_EQ(Enabled(view, zmvViewId::kPreviousHit), c.previousHit) << c.context;
  }
  // The buttons follow: at the contents (the first topic) Previous is greyed.
  const auto& buttons = view->GetButtons();
  EXPECT_TRUE(::IsWindowEnabled(buttons[0]->m_hWnd)) << "Next";
  EXPECT_FALSE(::IsWindowEnabled(buttons[1]->m_hWnd)) << "Previous";
  EXPECT_TRUE(::IsWindowEnabled(buttons[2]->m_hWnd)) << "Index";
  // Next goes from the contents to the following topic and records it.
  host.history.clear();
  // (A layout view hands its window's commands to the main frame, which
  // routes them to the active view: here the view is asked directly.)
  EXPECT_TRUE(view->OnCmdMsg(zmvViewId::kNext, CN_COMMAND, nullptr, nullptr));
  zmvTopicLocator shown;
  ASSERT_EQ(view->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Wages, salaries and tips");
  EXPECT_EQ(host.history, (std::vector<std::string>{"left Viewer Contents", "shown Wages, salaries and tips"}));
  // Index asks the window for the Tax Library Index.
  host.calls.clear();
  EXPECT_TRUE(view->OnCmdMsg(zmvViewId::kIndexButton, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"title 25756 "}));
}

// Becoming the active view brings a book view's buttons up to date with its
// place at once, though the place changed while another view was active
// and nothing else told the buttons.
TEST_F(LibraryViewTest, AViewThatBecomesActiveShowsItsCommandStatesAtOnce) {
  auto* frame = new afxFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, "Library", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}));
  std::unique_ptr<zmvViewerTitleRef> otherRef;
  zmvLibraryView* other = nullptr;
  ASSERT_TRUE(helptest::MakeBookView(kit, VIEWER_TITLE, 25750, 25800, frame->m_hWnd, RECT{0, 0, 600, 420}, &host,
                                     &otherRef, &other));
  ASSERT_TRUE(::SetParent(view->m_hWnd, frame->m_hWnd));
  zmvTopicLocator home, last;
  ASSERT_EQ(ref->FromContextString(&home, "home"), 0);
  ASSERT_EQ(ref->FromContextString(&last, "tips"), 0);
  ASSERT_EQ(view->GoTo(home, true, true), 0);
  zmvTopicLocator otherHome;
  ASSERT_EQ(otherRef->FromContextString(&otherHome, "home"), 0);
  ASSERT_EQ(other->GoTo(otherHome, true, true), 0);
  auto enabled = [](zmvLibraryView* v, std::size_t button) {
    return ::IsWindowEnabled(v->GetButtons()[button]->m_hWnd) != 0;
  };
  frame->SetActiveView(other);
  // The book's last topic, shown while the other view is active: the
  // buttons still show the contents (Next on, Previous off).
  ASSERT_EQ(view->GetMainPane()->SetAddress(last, false), 0);
  EXPECT_TRUE(enabled(view, 0));
  EXPECT_FALSE(enabled(view, 1));
  // A click into the view makes it the active one.
  ::SendMessage(view->m_hWnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd),
                MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(frame->GetActiveView(), view);
  EXPECT_FALSE(enabled(view, 0)) << "Next at the last topic";
  EXPECT_TRUE(enabled(view, 1)) << "Previous";
  // The view left keeps the states of its own place.
  EXPECT_TRUE(enabled(other, 0));
  EXPECT_FALSE(enabled(other, 1));
  frame->SetActiveView(nullptr, false);
  helptest::DestroyBookView(&otherRef, other);
  ::SetParent(view->m_hWnd, main.m_hWnd);
  frame->DestroyWindow();
}

// The index keeps its contents in the strip whatever the main pane shows,
// and offers 25824 only when the book has its home topic.
TEST_F(LibraryViewTest, TheIndexKeepsItsContentsInTheStrip) {
  view->DestroyWindow();
  zbsStatus st = 1;
  view = static_cast<zmvLibraryView*>(
      kit.CreateLibraryView(&st, nullptr, nullptr, ref.get(), zmvViewId::kIndexLayout, &host));
  auto* index = dynamic_cast<zmvIndexView*>(view);
  ASSERT_NE(index, nullptr) << "the kit makes the index view for the index's layout";
  ASSERT_TRUE(index->Create(main.m_hWnd, RECT{0, 0, 600, 420}, 1));
  EXPECT_EQ(index->GetButtons().size(), 2u) << "no Index button";
  ASSERT_EQ(index->GoTo(Place("wages"), true, true), 0);
  zmvTopicLocator strip, shown;
  ASSERT_EQ(index->GetUpperPane()->GetDisplay()->GetCurrentLocator(&strip), 0);
  EXPECT_STREQ(strip.name.GetText(), "Viewer Contents");
  ASSERT_EQ(index->GetCurrentLocator(&shown), 0);
  EXPECT_STREQ(shown.name.GetText(), "Wages, salaries and tips");
  EXPECT_FALSE(Enabled(index, zmvViewId::kIndexHome)) << "the fixture has no TaxLibrary topic";
}

}  // namespace
