// The tab control over its frame pieces: pieces and tab rectangles for one
// to three tabs in both orientations, hit tests on opaque pixels, the hot
// tab with its capture, the selection reaching the parent's routing, and the
// tabs' tips.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/afx/afxFrame.h"
#include "program_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdTabControl.h"

namespace {

// A parent that records the commands its routing is offered.
class RoutingParent : public afxWnd {
 public:
  // Notifications with another code or with extra data, such as queries about a command's state,
  // are not recorded. Everything still goes on to the base class, so recording doesn't change the
  // routing.
  bool OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    if (code == 0 && !extra) heard.emplace_back(id, code);
    return afxWnd::OnCmdMsg(id, code, extra, info);
  }
  std::vector<std::pair<UINT, int>> heard;
};

class TabControlTest : public toolkittest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_NE(Widgets(), nullptr);
    ASSERT_TRUE(parent.CreateEx(0, afxRegisterWndClass(0), "Tabs", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200},
                                nullptr, 0));
    SetActiveWindow(parent.m_hWnd);
  }
  void TearDown() override {
    parent.DestroyWindow();
    ProgramTest::TearDown();
  }
  // Images, orientation, tabs and decorations are all set before the window is created, so its
  // first layout already knows them. The checks are EXPECT because the fatal ASSERT forms can't be
  // used in a function that returns a value.
  std::unique_ptr<zwdTabControl> Make(int tabs, int orientation, bool hotImages = false) {
    auto control = std::make_unique<zwdTabControl>();
    control->SetFrameImages(zafResourceKey(303, Widgets(), 303, Widgets()));
    control->SetOrientation(orientation);
    for (int i = 0; i < tabs; ++i) {
      zwdTabItem tab;
      tab.id = 100 + static_cast<std::uint32_t>(i);
      tab.text = "Tab";
      EXPECT_EQ(control->AddTab(tab), 0);
    }
    if (hotImages) {
      EXPECT_EQ(control->AddImageDecoration(zafResourceKey(25805, Module(), 25805, Module())), 0);
    }
    EXPECT_TRUE(control->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 150},
                                  parent.m_hWnd, 7));
    return control;
  }
  // Button messages carry MK_LBUTTON and moves carry no button, so a move sent here looks like
  // plain hovering and not like dragging.
  static void Mouse(zwdTabControl& c, UINT message, int x, int y) {
    SendMessage(c.m_hWnd, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  RoutingParent parent;
};

TEST_F(TabControlTest, PiecesAbutAndTabsTakeHalfOfTheirNeighbours) {
  for (int orientation : {0, 1}) {
    for (int tabs : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << tabs << " tabs, orientation " << orientation);
      auto control = Make(tabs, orientation);
      // One end, a body for each tab, a separator between neighbours and the other end: 1 + 3 + 2
      // + 1 = 7 for three tabs.
      ASSERT_EQ(control->GetPieceCount(), static_cast<std::size_t>(2 * tabs + 1));
      for (std::size_t j = 0; j < control->GetPieceCount(); ++j) {
        RECT r = control->GetPiece(j)->GetRect();
        // A piece is 12 wide and 14 high in both orientations; just the direction in which the
        // pieces follow each other changes.
        RECT want = orientation == 0 ? RECT{12 * static_cast<int>(j), 0, 12 * static_cast<int>(j) + 12, 14}
                                     : RECT{0, 14 * static_cast<int>(j), 12, 14 * static_cast<int>(j) + 14};
        EXPECT_TRUE(EqualRect(&r, &want)) << j;
      }
      int width, height;
      control->GetPreferredSize(&width, &height);
      // Three tabs need 7 * 12 = 84 pixels across, or 7 * 14 = 98 down.
      EXPECT_EQ(orientation == 0 ? width : height, (orientation == 0 ? 12 : 14) * (2 * tabs + 1));
      RECT first = control->GetTabRect(0);
      // A tab is its body and half the piece on either side. The first body spans 12 to 24, the
      // end before it gives 6 to 12 and the separator after it 24 to 30; vertically the halves are
      // 7 high.
      RECT want = orientation == 0 ? RECT{6, 0, 30, 14} : RECT{0, 7, 12, 35};
      EXPECT_TRUE(EqualRect(&first, &want));
      control->DestroyWindow();
    }
  }
  // The keys: ends and bodies by the current tab, separators by their sides.
  auto three = Make(3, 0);
  std::vector<std::uint32_t> keys;
  for (std::size_t j = 0; j < three->GetPieceCount(); ++j) keys.push_back(three->GetPiece(j)->GetSubImage());
  // Tab 0 is current, so the left end is 5630 and its body 5628. Separator 5634 has the current
  // tab before it, and 5636 lies between two tabs that are not current.
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{5630, 5628, 5634, 5629, 5636, 5629, 5633}));
  three->SelectTab(101);
  keys.clear();
  for (std::size_t j = 0; j < three->GetPieceCount(); ++j) keys.push_back(three->GetPiece(j)->GetSubImage());
  // With tab 1 current, the left end turns to 5631 and the separator before the current body is
  // 5635; the one after it is 5634.
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{5631, 5629, 5635, 5628, 5634, 5629, 5633}));
  EXPECT_EQ(three->GetCurrentTabId(), 101u);
  three->SelectTab(999);  // unknown: nothing changes
  EXPECT_EQ(three->GetCurrentTabId(), 101u);
  // No tab chosen: every end and body is drawn as not current.
  three->SelectNoTab();
  EXPECT_EQ(three->GetCurrentTabId(), 0xFFFFu);
  // Index 0 is the left end, and 1, 3 and 5 are the bodies. The separators and the right end are
  // left out.
  for (std::size_t j : {0u, 1u, 3u, 5u})
    EXPECT_EQ(three->GetPiece(j)->GetSubImage(), j == 0 ? 5631u : 5629u) << j;
  three->SelectTab(101);
  EXPECT_EQ(three->RemoveTab(999), zwd::kBadImage);
  zwdTabControl empty;
  // A control without tabs reports the same id as one where no tab is chosen.
  EXPECT_EQ(empty.GetCurrentTabId(), 0xFFFFu);
}

TEST_F(TabControlTest, HitsFollowOpaquePixelsAndSeparatorHalves) {
  auto control = Make(3, 0);
  // The separators span 24 to 36 and 48 to 60. So x 26 is in the half of tab 0 and 32 in that of
  // tab 1, while 56 is past the middle at 54 and belongs to tab 2. The right end counts for tab 2
  // as far as it is opaque: 80 hits although the tab's rectangle stops at 78. At (2, 2) the left
  // end is transparent.
  struct Row {
    POINT point;
    int tab;
  } rows[] = {{{2, 2}, -1},  {{8, 8}, 0},   {{18, 8}, 0},  {{26, 8}, 0},
              {{32, 8}, 1},  {{42, 8}, 1},  {{56, 8}, 2},  {{80, 8}, 2}, {{100, 8}, -1}};
  for (const Row& r : rows) EXPECT_EQ(control->HitTest(r.point), r.tab) << r.point.x;
}

TEST_F(TabControlTest, ClicksSelectOtherTabsThroughTheParentsRouting) {
  auto control = Make(3, 0);
  Mouse(*control, WM_LBUTTONDOWN, 18, 8);  // the current tab: no capture, nothing sent
  EXPECT_NE(GetCapture(), control->m_hWnd);
  Mouse(*control, WM_LBUTTONUP, 18, 8);
  EXPECT_TRUE(parent.heard.empty());
  Mouse(*control, WM_LBUTTONDOWN, 42, 8);  // pressed on tab 1, released outside: nothing
  EXPECT_EQ(GetCapture(), control->m_hWnd);
  Mouse(*control, WM_LBUTTONUP, 66, 8);
  EXPECT_TRUE(parent.heard.empty());
  EXPECT_EQ(control->GetCurrentTabId(), 100u);
  Mouse(*control, WM_LBUTTONDOWN, 42, 8);
  // The release has to hit the pressed tab, not the same pixel: (44, 9) is still on the body of
  // tab 1.
  Mouse(*control, WM_LBUTTONUP, 44, 9);
  EXPECT_EQ(control->GetCurrentTabId(), 101u);
  // The command carries the tab's id, 101, and is offered once; the earlier cancelled press left
  // nothing behind.
  EXPECT_EQ(parent.heard, (std::vector<std::pair<UINT, int>>{{101, 0}}));
}

TEST_F(TabControlTest, TheHotTabHoldsTheCaptureUntilThePointerLeavesOrAKeyComes) {
  auto control = Make(3, 0, true);
  ASSERT_TRUE(control->HasHotDecorations());
  Mouse(*control, WM_MOUSEMOVE, 18, 8);  // the current tab is never hot
  EXPECT_EQ(control->GetHotTab(), -1);
  Mouse(*control, WM_MOUSEMOVE, 42, 8);
  EXPECT_EQ(control->GetHotTab(), 1);
  EXPECT_EQ(GetCapture(), control->m_hWnd);
  // The first index is the decoration and the second the tab, so this is the hot image of tab 1.
  EXPECT_TRUE(control->GetDecorationItem(0, 1)->IsVisible());
  // The pointer is already over tab 2, but this move just ends the old hot state and releases the
  // capture. It takes the next move to make tab 2 hot.
  Mouse(*control, WM_MOUSEMOVE, 66, 8);  // left: hot tab forgotten
  EXPECT_EQ(control->GetHotTab(), -1);
  EXPECT_EQ(GetCapture(), nullptr);
  Mouse(*control, WM_MOUSEMOVE, 66, 8);
  EXPECT_EQ(control->GetHotTab(), 2);
  SendMessage(control->m_hWnd, WM_COMMAND, kCmdCancelCapture, 0);
  EXPECT_EQ(control->GetHotTab(), -1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TabControlTest, TextDecorationsTakeTheCaptionInsetAndTheCurrentTabMovesUp) {
  auto control = std::make_unique<zwdTabControl>();
  control->SetFrameImages(zafResourceKey(303, Widgets(), 303, Widgets()));
  for (std::uint32_t i = 0; i < 2; ++i) {
    zwdTabItem tab;
    tab.id = 100 + i;
    tab.text = i == 0 ? "One" : "Two";
    ASSERT_EQ(control->AddTab(tab), 0);
  }
  zwdTextStyle style;
  ASSERT_EQ(control->AddTextDecoration(style), 0);
  ASSERT_TRUE(control->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 150},
                                parent.m_hWnd, 7));
  // Tab 0 spans (6, 0)-(30, 14), tab 1 (30, 0)-(54, 14); the inset is 2,2,10,12.
  RECT current = control->GetDecorationItem(0, 0)->GetRect(), other = control->GetDecorationItem(0, 1)->GetRect();
  // All four inset numbers are offsets from the tab's top left corner. Tab 1 gives 30 + 2, 2, 30 +
  // 10 and 12. Tab 0 would give 8, 2, 16, 12, and being current it is drawn one pixel further left
  // and up.
  RECT wantCurrent{7, 1, 15, 11}, wantOther{32, 2, 40, 12};
  EXPECT_TRUE(EqualRect(&current, &wantCurrent));
  EXPECT_TRUE(EqualRect(&other, &wantOther));
  EXPECT_EQ(control->RemoveTab(101), 0);
  // The item is looked up after a new layout, in which the decoration has an item for the
  // remaining tab and none at index 1.
  control->Layout();
  EXPECT_EQ(control->GetDecorationItem(0, 1), nullptr);  // one item per tab
}

}  // namespace

namespace {

// A frame that keeps the flyover records its controls send it.
class TipOwner : public afxFrameWnd {
 public:
  // The control passes a bare pointer in lParam, and this frame takes ownership of it in a
  // unique_ptr. The result 1 answers for the frame, and the base class doesn't see either message.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ZWM_ADDTOOL) {
      tools.emplace_back(reinterpret_cast<zwdFlyoverTool*>(lParam));
      return 1;
    }
    if (message == ZWM_REMOVETOOL) {
      ++removals;
      return 1;
    }
    return afxFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::unique_ptr<zwdFlyoverTool>> tools;
  int removals = 0;
};

TEST_F(TabControlTest, TabsWithATipRegisterItWithTheFlyoverOwner) {
  auto* frame = new TipOwner;
  ASSERT_TRUE(frame->Create(nullptr, "Tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr));
  auto control = std::make_unique<zwdTabControl>();
  control->SetFrameImages(zafResourceKey(303, Widgets(), 303, Widgets()));
  // A text id of 0 stands for no tip, so tab 1 gets no record.
  const std::uint32_t tips[] = {9010, 0, 9011};
  for (std::uint32_t i = 0; i < 3; ++i) {
    zwdTabItem tab;
    tab.id = 100 + i;
    tab.tipText = tips[i];
    tab.tipOption = i == 0 ? kZwdTipNoPrefix : 0;
    ASSERT_EQ(control->AddTab(tab), 0);
  }
  ASSERT_TRUE(control->CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 150},
                                frame->m_hWnd, 7));
  EXPECT_EQ(frame->removals, 1) << "the control's old records go first";
  ASSERT_EQ(frame->tools.size(), 2u) << "a tab without a tip text has no record";
  // The records skip tab 1, so record 0 belongs to tab 0 and record 1 to tab 2.
  const int tabs[] = {0, 2};
  for (int i = 0; i < 2; ++i) {
    const zwdFlyoverTool& tool = *frame->tools[static_cast<std::size_t>(i)];
    SCOPED_TRACE(tool.controlId);
    EXPECT_EQ(tool.window, control->m_hWnd);
    EXPECT_EQ(tool.controlId, 100 + tabs[i]);
    EXPECT_EQ(tool.textId, tips[tabs[i]]);
    // The record names its text by resource id and carries no string of its own.
    EXPECT_FALSE(tool.hasText);
    EXPECT_EQ(tool.flags, i == 0 ? kZwdTipNoPrefix : 0);
    // The area of the tip is the tab's rectangle as GetTabRect gives it, in the control's own
    // coordinates.
    RECT tab = control->GetTabRect(tabs[i]);
    EXPECT_TRUE(EqualRect(&tool.rect, &tab));
  }
  // The control is a child of the frame and goes first. The frame keeps the records, so they are
  // read before it is destroyed.
  control->DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
