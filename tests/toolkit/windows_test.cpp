// The tool bar's tips and command, showing windows only on a change, and
// the walks over the windows of the documents.
#include "toolkit/zwdWindows.h"

#include <gtest/gtest.h>

#include "tests/toolkit/windows_fixture.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdFrame.h"

namespace toolkittest {
namespace {

// The resource module is set before the frame is made, so that resource lookups from then on go to
// the test module. The frame also becomes the application's main window, as the tests send their
// messages through the application and use the frame as parent.
class WindowsHelpersTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    afxSetResourceHandle(Module());
    frame = new zwdFrame(nullptr);
    ASSERT_TRUE(frame->CreateFrameWindow(RECT{0, 0, 600, 400}, nullptr, "Main", WS_OVERLAPPEDWINDOW, nullptr));
    frame->ShowWindow(SW_SHOW);
    app.m_pMainWnd = frame;
  }
  zwdFrame* frame = nullptr;
};

TEST_F(WindowsHelpersTest, ToolBarButtonsGetTipsThatGoWithTheBar) {
  // The 0 makes a separator, yet it still takes a place in the bar: button 11 is item 2 there but
  // only the second tip, hence the comparison of tools[1] with item 2 further down.
  const UINT ids[] = {10, 0, 11};
  afxToolBar missing;
  EXPECT_FALSE(CreateToolBar(&missing, frame, 4999, ids, 3, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
  EXPECT_TRUE(frame->GetFlyover()->GetTools().empty()) << "no bitmap: no tips";
  // The window may already exist when the bitmap fails to load, so it is destroyed here, before
  // the object on the stack goes away.
  if (missing.GetSafeHwnd()) missing.DestroyWindow();

  afxToolBar bar;
  ASSERT_TRUE(CreateToolBar(&bar, frame, 25805, ids, 3, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE800));
  const auto& tools = frame->GetFlyover()->GetTools();
  ASSERT_EQ(tools.size(), 2u) << "the separator gets none";
  EXPECT_EQ(tools[0]->controlId, 10);
  EXPECT_EQ(tools[0]->textId, 10);
  EXPECT_EQ(tools[1]->controlId, 11);
  RECT item;
  bar.GetItemRect(2, &item);
  EXPECT_TRUE(EqualRect(&tools[1]->rect, &item));
  // Registering again replaces them.
  RegisterToolBarTips(&bar, ids, 3);
  EXPECT_EQ(frame->GetFlyover()->GetTools().size(), 2u);

  // "&Tool Bar" twice: hidden, then shown again; the check follows.
  zwdToolBarCommand command(&bar);
  struct Probe : afxCmdUI {
    void SetCheck(int check) override { checked = check; }
    // Starting at -1 tells a missing SetCheck call apart from a real answer of 0.
    int checked = -1;
  } probe;
  probe.m_nID = kZwdToolBarCommand;
  EXPECT_TRUE(command.OnCmdMsg(kZwdToolBarCommand, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(IsVisibleStyle(bar.m_hWnd));
  // The update is routed to the same command object that handled the click, so the check is taken
  // from the bar's present state.
  probe.DoUpdate(&command, false);
  EXPECT_EQ(probe.checked, 0);
  EXPECT_TRUE(command.OnCmdMsg(kZwdToolBarCommand, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(IsVisibleStyle(bar.m_hWnd));
  probe.DoUpdate(&command, false);
  EXPECT_EQ(probe.checked, 1);
  EXPECT_TRUE(ShowWindowIfChanged(&bar, true)) << "no change: answers the visibility";

  EXPECT_TRUE(zwdToolBarDestroyWindow(&bar));
  EXPECT_TRUE(frame->GetFlyover()->GetTools().empty()) << "the tips went before the bar";
}

// A window object whose window counts one message.
class Counted : public zwdView {
 public:
  using zwdView::zwdView;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message is counted and kept from the base class, so `heard` grows by one for each
    // delivery.
    if (message == WM_SYSCOLORCHANGE) {
      ++heard;
      return 0;  // the walk goes on whatever a window answers
    }
    return zwdView::WindowProc(message, wParam, lParam);
  }
  int heard = 0;
};

TEST_F(WindowsHelpersTest, SettingsChangesReachEveryWindowOfEveryDocument) {
  auto* first = new TestDocument;
  auto* second = new TestDocument;
  ASSERT_EQ(app.AddDocument(first), 0);
  ASSERT_EQ(app.AddDocument(second), 0);
  // Two views belong to the first document and one to the second, so a walk over a single document
  // can be told from a walk over both.
  Counted* views[3] = {new Counted(first), new Counted(first), new Counted(second)};
  for (Counted* v : views) {
    ASSERT_TRUE(v->CreateAsChild(frame, "v", 0, RECT{0, 0, 10, 10}, 3, nullptr));
    ASSERT_EQ(v->GetOwnerDocument()->AddWindowObject(v), 0);
  }
  zwdSettingsChanged(WM_SYSCOLORCHANGE, 0, 0);
  for (Counted* v : views) EXPECT_EQ(v->heard, 1);
  // Built on one document, this iterator limits the walk: the first view rises to 2 while the
  // second document's view stays at 1. The walk's result is 1 although these windows answer 0.
  zwdOwningIterator walk(first);
  EXPECT_EQ(SendMessageToAll(walk, WM_SYSCOLORCHANGE, 0, 0), 1);
  EXPECT_EQ(views[0]->heard, 2);
  EXPECT_EQ(views[2]->heard, 1);
  // The windows go while their documents still exist; the documents are closed only afterwards.
  for (Counted* v : views) v->DestroyWindow();
  app.CloseAllDocuments();
}

}  // namespace
}  // namespace toolkittest
