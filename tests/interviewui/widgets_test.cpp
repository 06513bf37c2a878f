// The interview's panes and widgets: the dialog pane's heights, command and
// key routing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "interviewui/ztrDialogPane.h"
#include "interviewui_fixture.h"
#include "platform/afx/afxFrame.h"

namespace {

// A frame that records the keys it is offered and takes F5.
class KeyFrame : public afxFrameWnd {
 public:
  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) offered.push_back(static_cast<UINT>(msg->wParam));
    return msg->message == WM_KEYDOWN && msg->wParam == VK_F5;
  }
  std::vector<UINT> offered;
};

// An interview view stand-in that takes command 700.
class OwnerView : public afxWnd {
 public:
  bool OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    if (code == 0 && !extra) heard.push_back(id);
    return id == 700 || afxWnd::OnCmdMsg(id, code, extra, info);
  }
  std::vector<UINT> heard;
};

// A pane that counts its size changes.
class CountingPane : public ztrDialogPane {
 public:
  using ztrDialogPane::ztrDialogPane;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE) ++sizes;
    return ztrDialogPane::WindowProc(message, wParam, lParam);
  }
  int sizes = 0;
};

class DialogPaneTest : public interviewtest::InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    frame = new KeyFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr));
    ASSERT_TRUE(view.CreateEx(0, afxRegisterWndClass(0), "View", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 400},
                              frame->m_hWnd, 1));
    pane = std::make_unique<CountingPane>(&view);
    ASSERT_TRUE(pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{20, 40, 420, 240},
                               view.m_hWnd, 2));
    for (UINT id : {10u, 11u})
      edits.push_back(CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * static_cast<int>(id - 10),
                                     100, 20, pane->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr));
    ::SetActiveWindow(frame->m_hWnd);
  }
  void TearDown() override {
    pane.reset();
    view.DestroyWindow();
    if (frame) frame->DestroyWindow();
    InterviewTest::TearDown();
  }
  MSG Key(UINT key) {
    MSG msg{};
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return msg;
  }
  KeyFrame* frame = nullptr;
  OwnerView view;
  std::unique_ptr<CountingPane> pane;
  std::vector<HWND> edits;
};

TEST_F(DialogPaneTest, KeysReachTheFramesBeforeDialogNavigation) {
  ::SetFocus(edits[0]);
  MSG accelerator = Key(VK_F5);
  EXPECT_TRUE(pane->PreTranslateDialogMessage(&accelerator));
  EXPECT_EQ(::GetFocus(), edits[0]);
  MSG tab = Key(VK_TAB);
  EXPECT_TRUE(pane->PreTranslateDialogMessage(&tab));
  EXPECT_EQ(frame->offered, (std::vector<UINT>{VK_F5, VK_TAB})) << "the frame saw the tab before navigation";
  EXPECT_EQ(::GetFocus(), edits[1]) << "tab moved between the dialog's controls";
  MSG mouse{};
  mouse.hwnd = edits[1];
  mouse.message = WM_LBUTTONDOWN;
  EXPECT_FALSE(pane->PreTranslateDialogMessage(&mouse));
  // While a modal window disables the frame, nothing is looked at.
  ::EnableWindow(frame->m_hWnd, FALSE);
  MSG blocked = Key(VK_F5);
  EXPECT_FALSE(pane->PreTranslateDialogMessage(&blocked));
  ::EnableWindow(frame->m_hWnd, TRUE);
  EXPECT_EQ(frame->offered.size(), 2u);
}

TEST_F(DialogPaneTest, ARepeatedDialogSizeDoesNotResize) {
  const std::uint16_t heights[] = {0, 120, 180, 260, 330};
  for (std::uint16_t size = 1; size <= 4; ++size) pane->SetDialogHeight(size, heights[size]);
  EXPECT_EQ(pane->GetDialogHeight(3), 260);
  EXPECT_EQ(pane->SelectDialogSize(3), 0);
  RECT r;
  ::GetWindowRect(pane->m_hWnd, &r);
  POINT corner{r.left, r.top};
  ::ScreenToClient(view.m_hWnd, &corner);
  EXPECT_EQ(corner.x, 20);
  EXPECT_EQ(corner.y, 40);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 260);
  int sizes = pane->sizes;
  EXPECT_EQ(pane->SelectDialogSize(3), 0);
  EXPECT_EQ(pane->sizes, sizes);
  EXPECT_EQ(pane->SelectDialogSize(1), 0);
  ::GetWindowRect(pane->m_hWnd, &r);
  EXPECT_EQ(r.bottom - r.top, 120);
  EXPECT_EQ(pane->GetDialogSize(), 1);
}

TEST_F(DialogPaneTest, CommandsGoToTheViewFirstAndTheTileContinuesItsPattern) {
  EXPECT_TRUE(pane->OnCmdMsg(700, 0, nullptr, nullptr));
  EXPECT_FALSE(pane->OnCmdMsg(701, 0, nullptr, nullptr));
  EXPECT_EQ(view.heard, (std::vector<UINT>{700, 701}));
  ASSERT_NE(pane->GetBackground(), nullptr);
  RECT tile = pane->GetBackground()->GetRect();
  EXPECT_EQ(tile.right, 400);
  EXPECT_EQ(tile.bottom, 200);
}

}  // namespace
