// Flyover tips on the fake clock: hover timing from injected pointer moves,
// hiding by keys and buttons, the size and place of a tip, and the records'
// lifetime.
#include "toolkit/zwdFlyover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/toolkit/windows_fixture.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdFrame.h"

namespace toolkittest {
namespace {

// Gives each test an active main window, a child window called tool that carries the tips, and the
// flyover under test. Nothing relays messages on its own here: a test passes them to
// OnMouseMessage itself, or through Deliver.
class FlyoverTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    MakeMain();
    // Tips appear only while the tool's top window is active, so without this the hover tests
    // would see none.
    SetActiveWindow(app.GetMainWnd());
    RECT r{100, 100, 200, 140};
    ASSERT_TRUE(tool.CreateEx(0, nullptr, "tool", WS_CHILD | WS_VISIBLE, r, app.GetMainWnd(), 0));
    flyover = std::make_unique<zwdFlyover>(app.m_pMainWnd);
    ASSERT_TRUE(flyover->Create());
  }
  void TearDown() override {
    // The flyover goes first, while its parent window still exists.
    flyover.reset();
    if (tool.GetSafeHwnd()) tool.DestroyWindow();
    WindowsTest::TearDown();
  }
  zwdFlyoverTool* Add(HWND window, const char* text, std::uint16_t flags = kZwdTipWrap, std::uint16_t id = 1) {
    // The flyover owns the record, so the pointer handed back lasts only as long as the record
    // stays registered. With the default id, a second call for the same window replaces the first
    // record.
    auto record = std::make_unique<zwdFlyoverTool>();
    record->window = window;
    record->controlId = id;
    record->hasText = true;
    record->text = text;
    record->flags = flags;
    zwdFlyoverTool* raw = record.get();
    flyover->AddTool(std::move(record));
    return raw;
  }
  // The pointer moves to (x, y) of the tool window; what arrives goes
  // through the relay, then to its window.
  void MoveTo(int x, int y, HWND over = nullptr) {
    POINT p{x, y};
    ClientToScreen(over ? over : tool.m_hWnd, &p);
    wcInjectMouse(WM_MOUSEMOVE, p);
    Deliver();
  }
  void Deliver() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Timer messages skip the relay but are still dispatched, as a waiting timer needs its
      // message to reach its window.
      if (msg.message != WM_TIMER) flyover->OnMouseMessage(msg);
      DispatchMessage(&msg);
    }
  }
  void Key() {
    // The key goes straight to the relay, past the queue and the tool window.
    MSG msg{tool.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
    flyover->OnMouseMessage(msg);
  }
  // Both are needed: a current record alone does not prove that the window is on the screen.
  bool Shown() const { return flyover->GetShownTool() != nullptr && flyover->IsWindowVisible(); }
  RECT TipRect() const {
    RECT r{};
    flyover->GetWindowRect(&r);
    return r;
  }

  afxWnd tool;
  std::unique_ptr<zwdFlyover> flyover;
};

TEST_F(FlyoverTest, HoverTimingFollowsThePointer) {
  Add(tool.m_hWnd, "Tip");
  MoveTo(10, 10);
  clock.RunFor(499);
  EXPECT_FALSE(Shown()) << "not before the delay";
  MoveTo(12, 10);  // the delay counts from the last move
  // 998 ms have passed since the first move but only 499 since the second, so a delay that did not
  // restart would already show the tip. Two more milliseconds pass the 500.
  clock.RunFor(499);
  EXPECT_FALSE(Shown());
  clock.RunFor(2);
  ASSERT_TRUE(Shown());
  RECT first = TipRect();
  POINT anchor = flyover->GetAnchor();
  POINT cursor{12, 10};
  ClientToScreen(tool.m_hWnd, &cursor);
  // The anchor comes from the last move, to x = 12, not from the first one at x = 10.
  EXPECT_EQ(anchor.x, cursor.x);
  EXPECT_EQ(anchor.y, cursor.y + GetCursorSize().cy) << "below the pointer";

  MoveTo(12 + 49, 10);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(TipRect().left, first.left) << "49 pixels from the anchor keep the tip where it is";
  // The pointer has moved just one pixel since the last step, from 61 to 62. The distance counts
  // from the anchor at 12, and at 50 pixels the tip is replaced.
  MoveTo(12 + 50, 10);
  EXPECT_TRUE(Shown()) << "the replacing tip shows without a new delay";
  EXPECT_EQ(TipRect().left, first.left + 50);

  Key();
  EXPECT_FALSE(Shown()) << "a key hides the tip";
  // After a key the tip needs a new move and a full new delay.
  MoveTo(20, 20);
  clock.RunFor(501);
  ASSERT_TRUE(Shown());
  MSG click{tool.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20), 0, {}};
  flyover->OnMouseMessage(click);
  EXPECT_FALSE(Shown()) << "a button hides the tip";

  // The tool starts at y = 100 in the main window, so this point lies above it.
  MoveTo(150, 10, app.GetMainWnd());  // off the tool
  clock.RunFor(1000);
  EXPECT_FALSE(Shown());
}

TEST_F(FlyoverTest, AnActivatedTipStaysAtLeastItsTime) {
  Add(tool.m_hWnd, "Tip");
  // Activation shows the tip at once, without a pointer or a delay, and anchors it at the middle
  // of the control's lower edge.
  flyover->ActivateTool(tool.m_hWnd, 1);
  ASSERT_TRUE(Shown());
  RECT wr;
  tool.GetWindowRect(&wr);
  EXPECT_EQ(flyover->GetAnchor().x, (wr.left + wr.right) / 2);
  EXPECT_EQ(flyover->GetAnchor().y, wr.bottom);
  // One millisecond short of the limit the key is ignored; at exactly 1500 ms the same key hides
  // the tip.
  clock.Advance(1499);
  Key();
  EXPECT_TRUE(Shown()) << "within 1500 ms of the activation";
  clock.Advance(1);
  Key();
  EXPECT_FALSE(Shown());
}

TEST_F(FlyoverTest, NoTipsOverAnInactiveWindow) {
  Add(tool.m_hWnd, "Tip");
  afxWnd other;
  RECT r{300, 300, 400, 400};
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, r, nullptr, 0));
  // The other popup takes the activation from the main window, though the pointer message still
  // names the tool.
  SetActiveWindow(other.m_hWnd);
  MSG move{tool.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
  EXPECT_EQ(flyover->ToolAtPoint(move), nullptr);
  flyover->OnMouseMessage(move);
  clock.RunFor(1000);
  EXPECT_FALSE(Shown());
  SetActiveWindow(app.GetMainWnd());
  // The same message finds the record again, so only the activation made the difference.
  EXPECT_NE(flyover->ToolAtPoint(move), nullptr);
  other.DestroyWindow();
}

TEST_F(FlyoverTest, TipsAreSizedByTheirTextAndKeptOnTheWorkArea) {
  HDC dc = GetDC(nullptr);
  // The texts are measured in the tips' own font, so the expected sizes hold whatever font the
  // system supplies.
  SelectObject(dc, GetFlyoverFont(false));
  auto extent = [&](const std::string& text) {
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s;
  };
  const std::string shortText = "Save";
  const std::string longText = "Print forms from your current tax return, all of them, on the printer chosen";
  SIZE shortSize = extent(shortText), longSize = extent(longText);
  // These two conditions keep the rest meaningful: one text must fit the wrap width and the other
  // must exceed it.
  ASSERT_LE(shortSize.cx, zwdFlyover::kWrapWidth);
  ASSERT_GT(longSize.cx, zwdFlyover::kWrapWidth);
  ReleaseDC(nullptr, dc);

  POINT at{300, 300};
  zwdFlyoverTool* plain = Add(tool.m_hWnd, shortText.c_str(), kZwdTipWrap, 1);
  flyover->ShowTip(plain, &at);
  RECT r = TipRect();
  // A tip is its text plus 8 pixels in width and 4 in height, so a text of 30 by 14 gives a tip of
  // 38 by 18.
  EXPECT_EQ(r.right - r.left, shortSize.cx + 8);
  EXPECT_EQ(r.bottom - r.top, shortSize.cy + 4);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 300);
  // ShowTip writes to the record itself: the wrap flag is cleared once the text proves to fit.
  EXPECT_EQ(plain->flags & kZwdTipWrap, 0) << "a short text needs no wrapping";

  // Each record gets its own id, so this one does not replace the first, which is shown again
  // further down.
  zwdFlyoverTool* wrapped = Add(tool.m_hWnd, longText.c_str(), kZwdTipWrap, 2);
  flyover->ShowTip(wrapped, &at);
  r = TipRect();
  EXPECT_LE(r.right - r.left, zwdFlyover::kWrapWidth + 8);
  EXPECT_GE(r.bottom - r.top, 2 * longSize.cy + 4) << "wrapped on several lines";

  // Without the wrap flag the width may exceed kWrapWidth and the text stays on one line.
  zwdFlyoverTool* oneLine = Add(tool.m_hWnd, longText.c_str(), 0, 3);
  flyover->ShowTip(oneLine, &at);
  r = TipRect();
  EXPECT_EQ(r.right - r.left, longSize.cx + 8);
  EXPECT_EQ(r.bottom - r.top, longSize.cy + 4);

  // The work area's bottom puts the tip above the control; its right edge
  // keeps 34 pixels free.
  RECT work;
  GetWorkArea(&work);
  RECT toolRect;
  tool.GetWindowRect(&toolRect);
  // Two pixels above the bottom leave no room for a tip. It then takes its place from the control
  // and not from the given point: its bottom meets the control's top and its left edge the
  // control's left.
  POINT low{200, work.bottom - 2};
  flyover->ShowTip(plain, &low);
  r = TipRect();
  EXPECT_EQ(r.bottom, toolRect.top);
  EXPECT_EQ(r.left, toolRect.left);
  // The tip would start 10 pixels from the edge, so it is moved left until its right side keeps
  // the free margin.
  POINT right{work.right - 10, 300};
  flyover->ShowTip(plain, &right);
  r = TipRect();
  EXPECT_EQ(r.right, work.right - 34);
}

TEST_F(FlyoverTest, RecordsOfWindowsGoneArePurgedAndNeverShow) {
  afxWnd gone;
  RECT r{0, 0, 50, 20};
  ASSERT_TRUE(gone.CreateEx(0, nullptr, "gone", WS_CHILD | WS_VISIBLE, r, app.GetMainWnd(), 0));
  Add(gone.m_hWnd, "Gone");
  gone.DestroyWindow();
  MSG move{gone.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
  EXPECT_EQ(flyover->ToolAtPoint(move), nullptr);
  // Destroying the window does not remove its record; the lookup just passes over it. The next
  // AddTool is what purges it.
  EXPECT_EQ(flyover->GetTools().size(), 1u);
  Add(tool.m_hWnd, "Kept");
  ASSERT_EQ(flyover->GetTools().size(), 1u);
  EXPECT_EQ(flyover->GetTools()[0]->window, tool.m_hWnd);
  // Registering the same window and id again replaces the text.
  Add(tool.m_hWnd, "Again");
  ASSERT_EQ(flyover->GetTools().size(), 1u);
  EXPECT_EQ(flyover->GetTools()[0]->text, "Again");
  // A one-shot record goes when its tip hides.
  zwdFlyoverTool* once = Add(tool.m_hWnd, "Once", kZwdTipOneShot, 9);
  POINT at{10, 10};
  flyover->ShowTip(once, &at);
  EXPECT_TRUE(Shown());
  flyover->HideTip(true);
  EXPECT_EQ(flyover->GetTools().size(), 1u);
}

TEST_F(FlyoverTest, ControlsRegisterWithTheirFramesTipsWhichHideOnRequest) {
  TestDocument doc;
  auto* view = new zwdView(&doc);
  auto* frame = new zwdFrame(view);
  RECT r{50, 50, 450, 350};
  ASSERT_TRUE(frame->CreateFrameWindow(r, nullptr, "frame", kZwdPopupFrameStyle, nullptr));
  ASSERT_NE(frame->GetFlyover(), nullptr);
  // For a child window the menu argument holds the control id, here 77.
  HWND button = CreateWindowEx(0, "BUTTON", "B", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, view->m_hWnd,
                               reinterpret_cast<HMENU>(77), nullptr);
  // The button's parent is the view, but the search for an owner goes on up to the frame, which
  // holds the tips.
  EXPECT_EQ(GetFlyoverOwner(button), frame->m_hWnd);
  // These calls return nonzero on success. With kZwdAnyTool for the id, the record takes its id
  // from the window.
  EXPECT_NE(AddFlyoverTool(button, 0, nullptr, kZwdAnyTool, kZwdTipWrap, "Press", 500, nullptr, nullptr), 0);
  ASSERT_EQ(frame->GetFlyover()->GetTools().size(), 1u);
  EXPECT_EQ(frame->GetFlyover()->GetTools()[0]->controlId, 77) << "the window's own id";
  // A tip shown at once is hidden at once when its owner is asked to.
  EXPECT_NE(ActivateFlyoverTool(button, 77), 0);
  EXPECT_NE(frame->GetFlyover()->GetShownTool(), nullptr);
  EXPECT_NE(HideFlyoverTip(frame->m_hWnd), 0);
  EXPECT_EQ(frame->GetFlyover()->GetShownTool(), nullptr);
  // Without a window there is nothing to hide, and the call reports 0.
  EXPECT_EQ(HideFlyoverTip(nullptr), 0);
  EXPECT_NE(RemoveFlyoverTool(button, kZwdAnyTool), 0);
  EXPECT_TRUE(frame->GetFlyover()->GetTools().empty());
  frame->DestroyWindow();
}

}  // namespace
}  // namespace toolkittest

namespace toolkittest {
namespace {

TEST_F(FlyoverTest, DialogsKeepTheTipsOfTheirControls) {
  // This comes before the dialog is created, so the dialog can have a relay for its controls'
  // tips.
  zwdInstallDialogTips();
  auto* dialog = new zafDialog(4030);
  zafDialog* holder = nullptr;
  // The dialog template is looked up in the test module, so this has to come before
  // CreateModeless.
  afxSetResourceHandle(Module());
  ASSERT_TRUE(dialog->CreateModeless(&holder, app.m_pMainWnd));
  HWND go = GetDlgItem(dialog->m_hWnd, 301);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(GetFlyoverOwner(go), dialog->m_hWnd);
  EXPECT_NE(AddFlyoverTool(go, 0, nullptr, kZwdAnyTool, kZwdTipWrap, "Go on", 500, nullptr, nullptr), 0)
      << "the dialog's relay took the record";
  // The record was added without an explicit id, yet it answers to 301, the control's own.
  EXPECT_NE(ActivateFlyoverTool(go, 301), 0);
  EXPECT_NE(RemoveFlyoverTool(go, kZwdAnyTool), 0);
  dialog->DestroyWindow();
  // The maker is shared by the whole process, so it is cleared to keep later dialogs free of it.
  zafSetRelayMaker(nullptr);
}

}  // namespace
}  // namespace toolkittest
