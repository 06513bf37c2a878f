// The draw-list buttons with injected mouse and keys: pressing, moving and
// releasing, double clicks, blinking on the fake clock, clicks through
// transparent pixels, radio groups and the check box's animation; and the
// monitor and bitmap controls; the hot button's hand on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/winhost/winhost.h"
#include "program_fixture.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdMonitorControl.h"
#include "toolkit/zwdShared.h"

namespace {

class BitmapButtonTest : public toolkittest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_NE(Widgets(), nullptr);
    parent = toolkittest::MakeButtonParent(300, 200, &clicks, &takeKeys);
  }
  void TearDown() override {
    buttons.clear();
    DestroyWindow(parent);
    ProgramTest::TearDown();
  }
  zafResourceKey Set(std::uint32_t table, std::uint32_t bitmap) { return zafResourceKey(bitmap, Widgets(), table, Widgets()); }
  template <class B>
  B* Make(std::uint32_t table, std::uint32_t bitmap, DWORD style, RECT r, UINT id, const char* text = "") {
    auto button = std::make_unique<B>(Set(table, bitmap));
    EXPECT_TRUE(button->CreateEx(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | style, r, parent, id));
    SetWindowPos(button->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    B* raw = button.get();
    buttons.push_back(std::move(button));
    return raw;
  }
  zwdBitmapPushButton* Push(std::uint32_t table, int x, UINT id) {
    return Make<zwdBitmapPushButton>(table, 300, 0, RECT{x, 10, x + 20, 26}, id);
  }
  static void Mouse(HWND h, UINT message, int x, int y) {
    SendMessage(h, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  int Clicks() {
    Pump();
    int n = static_cast<int>(clicks.size());
    clicks.clear();
    return n;
  }
  static bool Pushed(HWND h) { return (SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }
  HWND parent = nullptr;
  bool takeKeys = false;
  std::vector<int> clicks;
  std::vector<std::unique_ptr<afxWnd>> buttons;
};

TEST_F(BitmapButtonTest, PressMoveReleaseClicksOnlyWhenReleasedOnTheButton) {
  zwdBitmapPushButton* b = Push(301, 10, 5);
  b->SetKeepFocus(true);
  SetFocus(parent);
  struct Row {
    const char* name;
    std::vector<POINT> moves;  // after the press at (10, 8); the release at the last point
    bool spaceHeld;
    bool pushedBeforeRelease;
    int clicks;
  } rows[] = {
      {"press and release", {}, false, true, 1},
      {"off and released outside", {{50, 8}}, false, false, 0},
      {"off and back on", {{50, 8}, {12, 9}}, false, true, 1},
      {"Space held freezes", {{50, 8}}, true, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Mouse(b->m_hWnd, WM_LBUTTONDOWN, 10, 8);
    EXPECT_TRUE(Pushed(b->m_hWnd));
    if (r.spaceHeld) {
      wcInjectKey(VK_SPACE, true);
      Pump();
    }
    POINT last{10, 8};
    for (POINT p : r.moves) Mouse(b->m_hWnd, WM_MOUSEMOVE, (last = p).x, p.y);
    EXPECT_EQ(Pushed(b->m_hWnd), r.pushedBeforeRelease);
    if (r.spaceHeld) {
      wcInjectKey(VK_SPACE, false);
      Pump();
    }
    Mouse(b->m_hWnd, WM_LBUTTONUP, last.x, last.y);
    EXPECT_EQ(Clicks(), r.clicks);
    EXPECT_FALSE(Pushed(b->m_hWnd));
  }
  // A double click is one click.
  Mouse(b->m_hWnd, WM_LBUTTONDOWN, 10, 8);
  Mouse(b->m_hWnd, WM_LBUTTONUP, 10, 8);
  Mouse(b->m_hWnd, WM_LBUTTONDBLCLK, 10, 8);
  Mouse(b->m_hWnd, WM_LBUTTONUP, 10, 8);
  EXPECT_EQ(Clicks(), 1);
  // Enter clicks, unless the parent takes the key (2039).
  MSG enter{b->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(b->PreTranslateMessage(&enter));
  EXPECT_EQ(Clicks(), 1);
  takeKeys = true;
  EXPECT_TRUE(b->PreTranslateMessage(&enter));
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(BitmapButtonTest, TheBlinkAlternatesEveryHalfSecondAndKeepsOtherImagesSteady) {
  zwdBitmapPushButton* steady = Push(301, 40, 2);
  EXPECT_FALSE(steady->IsBlinking());  // no blink image, no timer
  zwdBitmapPushButton* b = Push(300, 10, 1);
  ASSERT_TRUE(b->IsBlinking());
  zwdBitmap* item = b->GetBitmapItem();
  UpdateWindow(b->m_hWnd);
  EXPECT_EQ(item->GetSubImage(), zwdImageKind::kNormal);
  std::vector<std::uint32_t> seen;
  for (int i = 0; i < 4; ++i) {
    clock.RunFor(500);
    seen.push_back(item->GetSubImage());
  }
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5616, 5611, 5616, 5611}));
  // Pressed and disabled images stay while the timer runs.
  SendMessage(b->m_hWnd, BM_SETSTATE, 1, 0);
  UpdateWindow(b->m_hWnd);
  clock.RunFor(1000);
  EXPECT_EQ(item->GetSubImage(), zwdImageKind::kPressed);
  SendMessage(b->m_hWnd, BM_SETSTATE, 0, 0);
  EnableWindow(b->m_hWnd, FALSE);
  UpdateWindow(b->m_hWnd);
  clock.RunFor(1000);
  EXPECT_EQ(item->GetSubImage(), zwdImageKind::kDisabled);
}

TEST_F(BitmapButtonTest, APressOnATransparentPixelReachesTheWindowUnderneath) {
  std::vector<LPARAM> heard;
  HWND below = CreateWindowObject(parent, [&heard](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN) heard.push_back(l);
    return DefWindowProc(h, m, w, l);
  });
  SetWindowLongPtr(below, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetWindowPos(below, HWND_BOTTOM, 5, 5, 40, 40, SWP_NOACTIVATE);
  zwdBitmapPushButton* b = Push(301, 10, 1);
  SetWindowPos(b->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(b->HitTest(POINT{1, 1}));  // the key-coloured corner
  EXPECT_TRUE(b->HitTest(POINT{10, 8}));
  Mouse(b->m_hWnd, WM_LBUTTONDOWN, 1, 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], MAKELPARAM(6, 6));  // the point in the window underneath
  EXPECT_FALSE(Pushed(b->m_hWnd));
  DestroyWindow(below);
}

TEST_F(BitmapButtonTest, APushButtonWithACaptionStretchesItsImageAndPlacesTheCaption) {
  auto button = std::make_unique<zwdBitmapPushButton>(Set(300, 300));
  button->GetTextStyle().Enable(true);  // a caption asked for before creation
  ASSERT_TRUE(button->CreateEx(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 70, 30}, parent, 3));
  EXPECT_TRUE(button->HasCaption());
  EXPECT_EQ(button->GetBitmapItem()->GetStretchMode(), zwdBitmap::kWide);
  // Without a caption rectangle (5609) the box is the client's top part as
  // tall as the normal image; pressed, it moves by (1, 1).
  button->LayoutCaption(zwdImageKind::kNormal);
  zwdDraw* caption = nullptr;
  for (std::size_t i = 0; i < button->GetRootItem().GetChildCount(); ++i)
    if (button->GetRootItem().GetChild(i) != button->GetBitmapItem()) caption = button->GetRootItem().GetChild(i);
  ASSERT_NE(caption, nullptr);
  RECT normal = caption->GetRect(), want{0, 0, 60, 16};
  EXPECT_TRUE(EqualRect(&normal, &want));
  button->LayoutCaption(zwdImageKind::kPressed);
  RECT pressed = caption->GetRect(), moved{1, 1, 61, 17};
  EXPECT_TRUE(EqualRect(&pressed, &moved));
  button->DestroyWindow();
}

TEST_F(BitmapButtonTest, OverlappedButtonsYieldToAnOpaqueSiblingInTheirWalk) {
  auto* top = Make<zwdOverlappedButton>(300, 300, 0, RECT{10, 10, 30, 26}, 1);
  auto* below = Make<zwdOverlappedButton>(300, 300, 0, RECT{14, 10, 34, 26}, 2);
  SetWindowPos(top->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(top->IsOpaqueAt(10, 8));
  EXPECT_FALSE(top->IsOpaqueAt(1, 1));
  // Opaque at the point: the walk goes down and the opaque sibling below
  // takes the move (it starts hovering); the top button is not hit.
  EXPECT_FALSE(top->HitTest(POINT{10, 8}));
  EXPECT_TRUE(below->IsHovering());
  SendMessage(below->m_hWnd, WM_COMMAND, kCmdCancelCapture, 0);
  // The sibling below, opaque there too, walks down and finds nobody.
  EXPECT_TRUE(below->HitTest(POINT{6, 8}));
  // Transparent corner of the top button: the walk goes up and finds nobody.
  EXPECT_TRUE(top->HitTest(POINT{1, 1}));
  // Missing the button passes nothing on.
  Mouse(top->m_hWnd, WM_LBUTTONDOWN, 50, 50);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BitmapButtonTest, RadioGroupsByClicksAndArrowsAndTabLeavesTheGroup) {
  auto* a = Make<zwdBitmapRadioButton>(302, 302, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 10, 80, 26}, 11, "A");
  auto* b = Make<zwdBitmapRadioButton>(302, 302, BS_AUTORADIOBUTTON, RECT{10, 30, 80, 46}, 12, "B");
  auto* c = Make<zwdBitmapRadioButton>(302, 302, BS_AUTORADIOBUTTON, RECT{10, 50, 80, 66}, 13, "C");
  auto* ok = Push(301, 100, IDOK);
  SetWindowLongPtr(ok->m_hWnd, GWL_STYLE, GetWindowLongPtr(ok->m_hWnd, GWL_STYLE) | WS_GROUP | WS_TABSTOP);
  SendMessage(a->m_hWnd, BM_SETCHECK, 1, 0);
  Mouse(b->m_hWnd, WM_LBUTTONDOWN, 5, 8);
  Mouse(b->m_hWnd, WM_LBUTTONUP, 5, 8);
  EXPECT_EQ(clicks, (std::vector<int>{}));
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(b->IsChecked());
  EXPECT_FALSE(c->IsChecked());
  MSG down{b->m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_TRUE(b->PreTranslateMessage(&down));
  EXPECT_TRUE(c->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  EXPECT_EQ(GetFocus(), c->m_hWnd);
  EXPECT_EQ(Clicks(), 1);
  MSG tab{c->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(c->PreTranslateMessage(&tab));
  EXPECT_EQ(GetFocus(), ok->m_hWnd);  // the start of the next group
}

TEST_F(BitmapButtonTest, ACheckBoxClickAnimatesForwardsAndBackwardsASpaceToggleDoesNot) {
  auto* box = Make<zwdBitmapCheckBoxButton>(302, 302, BS_CHECKBOX, RECT{10, 10, 90, 26}, 21, "Check");
  DWORD start = clock.Now();
  Mouse(box->m_hWnd, WM_LBUTTONDOWN, 5, 8);
  Mouse(box->m_hWnd, WM_LBUTTONUP, 5, 8);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(box->GetLastAnimationFrames(), 4);
  EXPECT_GE(clock.Now() - start, 4 * zwdFrameAnimation::kFrameTime);
  Mouse(box->m_hWnd, WM_LBUTTONDOWN, 5, 8);
  Mouse(box->m_hWnd, WM_LBUTTONUP, 5, 8);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Clicks(), 2);
  start = clock.Now();
  MSG space{box->m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
  EXPECT_TRUE(box->PreTranslateMessage(&space));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(clock.Now(), start);  // no animation
  EXPECT_EQ(Clicks(), 1);
  SendMessage(box->m_hWnd, BM_SETCHECK, 2, 0);
  EXPECT_EQ(SendMessage(box->m_hWnd, BM_GETCHECK, 0, 0), 1);
  // A click the program makes toggles the box as the mouse does; a
  // disabled box stays.
  SendMessage(box->m_hWnd, BM_CLICK, 0, 0);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Clicks(), 1);
  EnableWindow(box->m_hWnd, FALSE);
  SendMessage(box->m_hWnd, BM_CLICK, 0, 0);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(Clicks(), 0);
}

// A monitor that counts the idle passes it hears.
class CountingMonitor : public zwdMonitorControl {
 public:
  int CreateDrawItems() override { return 0; }
  void UpdateMonitor(std::uint32_t* counter) override {
    ++*counter;
    seen.push_back(counter);
  }
  std::vector<std::uint32_t*> seen;
};

TEST_F(BitmapButtonTest, MonitorsHearEachIdlePassAndBitmapControlsShowTheirImage) {
  CountingMonitor monitor;
  ASSERT_TRUE(monitor.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, parent, 1));
  EXPECT_EQ(SendMessage(monitor.m_hWnd, WM_IDLEUPDATECMDUI, 0, 0), 0);
  SendMessage(monitor.m_hWnd, WM_IDLEUPDATECMDUI, 0, 0);
  ASSERT_EQ(monitor.seen.size(), 2u);
  EXPECT_EQ(monitor.seen[0], monitor.seen[1]);
  EXPECT_EQ(*monitor.seen[0], 2u);
  monitor.DestroyWindow();

  zwdBitmapControl picture(Set(300, 300));
  picture.SetImageId(zwdImageKind::kHot);
  EXPECT_EQ(picture.SetImageRect(RECT{0, 0, 0, 0}), 1);  // the one stored
  ASSERT_TRUE(picture.CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 30, 20, 46}, parent, 2));
  ASSERT_NE(picture.GetBitmapItem(), nullptr);
  EXPECT_EQ(picture.GetBitmapItem()->GetSubImage(), zwdImageKind::kHot);
  picture.SetImageId(zwdImageKind::kBlink);  // after creation: nothing changes
  EXPECT_EQ(picture.GetBitmapItem()->GetSubImage(), zwdImageKind::kHot);
  EXPECT_EQ(picture.SetImageRect(RECT{0, 0, 5, 5}), 0);
  picture.DestroyWindow();
}

// A hot button with the hot cursor shows the program's hand (cursor 8000,
// from its own picture) in the window on the screen while the pointer
// hovers, and the arrow again once it leaves.
TEST_F(BitmapButtonTest, TheHotCursorShowsTheProgramsHandOnTheScreen) {
  constexpr int kQtArrow = 0, kQtBitmap = 24;  // Qt::CursorShape values
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ASSERT_TRUE(whStart(false));  // the fixture's fake clock keeps its wait hook
  struct Stop {
    ~Stop() { whStop(); }
  } stop;
  afxWinApp app;  // the shared cursor is the application's
  app.m_instance = Program();
  zwdSharedResources users;
  zwdBitmapPushButton* b = Push(300, 10, 5);
  b->SetHotCursorFlag(true);
  SetActiveWindow(parent);
  HCURSOR hand = GetSharedCursor();
  ASSERT_NE(hand, nullptr);
  auto moveTo = [](HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    wcInjectMouse(WM_MOUSEMOVE, p);
  };
  moveTo(b->m_hWnd, 10, 8);
  Pump();
  EXPECT_EQ(GetCapture(), b->m_hWnd);
  EXPECT_EQ(GetCursor(), hand);
  whSync();
  EXPECT_EQ(whCursorShape(hand), kQtBitmap);
  EXPECT_EQ(whCursorShapeShown(parent), kQtBitmap);
  moveTo(parent, 200, 150);
  Pump();
  whSync();
  EXPECT_EQ(whCursorShapeShown(parent), kQtArrow);
}

}  // namespace
