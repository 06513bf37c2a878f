// The image-strip button: its cells by options, the cell of each state,
// pressing and releasing with the mouse, radio groups and the check box's
// animation on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "program_fixture.h"
#include "toolkit/zafBitmapButton.h"

namespace {

// Strips of 16 x 16 cells: 2, 5 and 6 cells in a row; 4 cells over 4 frames.
constexpr std::uint16_t kTwoCells = 202, kFiveCells = 205, kSixCells = 206, kFourFrames = 214;

class StripButtonTest : public toolkittest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_NE(Widgets(), nullptr);
    afxSetResourceHandle(Widgets());
    parent = toolkittest::MakeButtonParent(300, 200, &clicks);
  }
  void TearDown() override {
    buttons.clear();
    DestroyWindow(parent);
    ProgramTest::TearDown();
  }
  zafBitmapButton* Make(DWORD style, std::uint32_t options, int x, UINT id, std::uint16_t strip = kTwoCells,
                        int frames = 0) {
    auto button = std::make_unique<zafBitmapButton>();
    zbsStatus status = button->Create("", style | WS_VISIBLE, RECT{x, 10, x + 16, 26}, parent, id, strip, options,
                                      RGB(255, 0, 255), nullptr, frames);
    EXPECT_EQ(status, 0);
    // Each new button goes below the others, so the group runs in order.
    SetWindowPos(button->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    buttons.push_back(std::move(button));
    return buttons.back().get();
  }
  static void Send(zafBitmapButton* b, UINT message, int x, int y) {
    SendMessage(b->m_hWnd, message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  int Clicks() {
    Pump();
    int n = static_cast<int>(clicks.size());
    clicks.clear();
    return n;
  }
  HWND parent = nullptr;
  std::vector<int> clicks;
  std::vector<std::unique_ptr<zafBitmapButton>> buttons;
};

TEST_F(StripButtonTest, CellsFollowTheOptions) {
  using K = zafBitmapButton::Kind;
  struct Row {
    K kind;
    std::uint32_t options;
    int cells;
  } rows[] = {
      {K::kCheckBox, ZBB_FOCUSCELL | ZBB_HOTCELLS, 5},  // normal, pressed, focused, hot, second hot
      {K::kRadio, ZBB_FOCUSCELL | ZBB_HOTCELLS, 5},
      {K::kPush, ZBB_FOCUSCELL | ZBB_HOTCELLS, 4},  // no second hot cell without 0x80
      {K::kPush, ZBB_HOTCELLS | ZBB_SECONDHOT, 4},
      {K::kPush, 0, 2},
      {K::kPush, ZBB_NOPRESSED, 1},
      {K::kCheckBox, ZBB_NOPRESSED | ZBB_DISABLEDCELL, 2},
      {K::kPush, ZBB_FOCUSCELL | ZBB_DISABLEDCELL | ZBB_HOTCELLS | ZBB_SECONDHOT, 6},
  };
  for (const Row& r : rows) EXPECT_EQ(zafBitmapButton::CellCount(r.kind, r.options), r.cells) << r.options;
}

TEST_F(StripButtonTest, EachStateShowsItsCell) {
  zafBitmapButton* all =
      Make(BS_PUSHBUTTON, ZBB_FOCUSCELL | ZBB_DISABLEDCELL | ZBB_HOTCELLS | ZBB_SECONDHOT, 10, 1, kSixCells);
  zafBitmapButton* hotOnly = Make(BS_PUSHBUTTON, ZBB_FOCUSCELL | ZBB_DISABLEDCELL | ZBB_HOTCELLS, 40, 2, kFiveCells);
  RECT r;
  GetWindowRect(all->m_hWnd, &r);
  EXPECT_EQ(r.right - r.left, 16);  // sized to a cell
  struct Row {
    UINT state;
    int cell;
  } rows[] = {{0, 0}, {ODS_SELECTED, 1}, {ODS_FOCUS, 2}, {ODS_DISABLED, 3}};
  for (const Row& row : rows) EXPECT_EQ(all->SelectState(row.state), row.cell) << row.state;
  // Hovered: the hot cell; focused and hovered: the second hot cell with
  // 0x80, the hot cell without; pressed while hovered: the second hot cell.
  Send(all, WM_MOUSEMOVE, 8, 8);
  ASSERT_TRUE(all->IsHovering());
  EXPECT_EQ(GetCapture(), all->m_hWnd);
  EXPECT_EQ(all->SelectState(0), 4);
  EXPECT_EQ(all->SelectState(ODS_FOCUS), 5);
  EXPECT_EQ(all->SelectState(ODS_SELECTED), 5);
  // Leaving ends the hover.
  Send(all, WM_MOUSEMOVE, 40, 40);
  EXPECT_FALSE(all->IsHovering());
  EXPECT_EQ(GetCapture(), nullptr);
  Send(hotOnly, WM_MOUSEMOVE, 8, 8);
  ASSERT_TRUE(hotOnly->IsHovering());
  EXPECT_EQ(hotOnly->SelectState(ODS_FOCUS), 4);
}

TEST_F(StripButtonTest, PressingMovingAndReleasing) {
  zafBitmapButton* b = Make(BS_PUSHBUTTON, 0, 10, 7);
  // Released outside after moving off: no click.
  Send(b, WM_LBUTTONDOWN, 8, 8);
  EXPECT_TRUE(SendMessage(b->m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED);
  Send(b, WM_MOUSEMOVE, 40, 8);
  EXPECT_FALSE(SendMessage(b->m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED);
  Send(b, WM_LBUTTONUP, 40, 8);
  EXPECT_EQ(Clicks(), 0);
  // Moving back on before the release: one click.
  Send(b, WM_LBUTTONDOWN, 8, 8);
  Send(b, WM_MOUSEMOVE, 40, 8);
  Send(b, WM_MOUSEMOVE, 9, 9);
  Send(b, WM_LBUTTONUP, 9, 9);
  EXPECT_EQ(Clicks(), 1);
  // A double click is one click.
  Send(b, WM_LBUTTONDOWN, 8, 8);
  Send(b, WM_LBUTTONUP, 8, 8);
  Send(b, WM_LBUTTONDBLCLK, 8, 8);
  Send(b, WM_LBUTTONUP, 8, 8);
  EXPECT_EQ(Clicks(), 1);
  // Enter clicks, unless the parent takes the key first.
  MSG enter{b->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(b->PreTranslateMessage(&enter));
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(StripButtonTest, ATransparentCornerPassesTheClickToTheButtonBelow) {
  zafBitmapButton* below = Make(BS_PUSHBUTTON, 0, 10, 1);
  zafBitmapButton* above = Make(BS_PUSHBUTTON, ZBB_TRANSPARENT, 10, 2);
  SetWindowPos(above->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(above->HitTest(POINT{1, 1}));
  EXPECT_TRUE(above->HitTest(POINT{8, 8}));
  Send(above, WM_LBUTTONDOWN, 1, 1);
  EXPECT_EQ(GetCapture(), below->m_hWnd);
  Send(below, WM_LBUTTONUP, 1, 1);
  Pump();
  EXPECT_EQ(clicks, (std::vector<int>{1}));
  clicks.clear();
  // With the whole rectangle hitting, the corner is the button's own.
  zafBitmapButton* whole = Make(BS_PUSHBUTTON, ZBB_TRANSPARENT | ZBB_WHOLEHIT, 60, 3);
  EXPECT_TRUE(whole->HitTest(POINT{1, 1}));
}

TEST_F(StripButtonTest, RadioClicksCheckOneOfTheGroupAndNotifyOnce) {
  zafBitmapButton* a = Make(BS_AUTORADIOBUTTON | WS_GROUP, 0, 10, 11);
  zafBitmapButton* b = Make(BS_AUTORADIOBUTTON, 0, 40, 12);
  zafBitmapButton* c = Make(BS_AUTORADIOBUTTON, 0, 70, 13);
  Make(BS_PUSHBUTTON | WS_GROUP, 0, 100, 14);  // the next group
  SendMessage(a->m_hWnd, BM_SETCHECK, 1, 0);
  Send(b, WM_LBUTTONDOWN, 8, 8);
  Send(b, WM_LBUTTONUP, 8, 8);
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(b->IsChecked());
  EXPECT_FALSE(c->IsChecked());
  Send(b, WM_LBUTTONDOWN, 8, 8);  // already checked: no notification
  Send(b, WM_LBUTTONUP, 8, 8);
  EXPECT_EQ(Clicks(), 0);
  EXPECT_TRUE(b->IsChecked());
  // Right moves to the next radio button of the group and checks it.
  MSG right{b->m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  EXPECT_TRUE(b->PreTranslateMessage(&right));
  EXPECT_TRUE(c->IsChecked());
  EXPECT_FALSE(b->IsChecked());
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(StripButtonTest, AFourFrameCheckBoxPlaysItsFramesOverFortyMilliseconds) {
  zafBitmapButton* box = Make(BS_CHECKBOX, 0, 10, 21, kFourFrames, 4);
  ASSERT_EQ(box->GetImage()->GetCellWidth(), 16);
  DWORD start = clock.Now();
  Send(box, WM_LBUTTONDOWN, 8, 8);
  Send(box, WM_LBUTTONUP, 8, 8);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_GE(clock.Now() - start, 40u);
  EXPECT_EQ(Clicks(), 1);
  start = clock.Now();
  SendMessage(box->m_hWnd, BM_SETCHECK, 0, 0);
  EXPECT_GE(clock.Now() - start, 40u);
  EXPECT_EQ(box->GetImage()->GetRow(), 0);  // back on its state's cell afterwards
}

}  // namespace
