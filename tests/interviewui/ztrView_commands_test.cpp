// The interview view's own commands as the main window routes them to its
// active view: the low-memory dialog a screen that cannot be shown asks
// for (21013), program help without help loaded, the quiet message 0x919;
// and the Continue prompt a user who keeps going back is given once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/resources/ztrLowMemoryDialog.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/view_fixture.h"
#include "toolkit/zwdFlyover.h"

namespace {

// The main window: it keeps the tips of its children and the commands
// that reach it, then routes them as a frame does (to its active view).
class MainWindow : public afxFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= ZWM_ADDTOOL && message <= ZWM_ACTIVATETOOL && tips) return tips->OnToolMessage(message, wParam, lParam);
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return afxFrameWnd::WindowProc(message, wParam, lParam);
  }
  std::unique_ptr<zwdFlyover> tips;
  std::vector<UINT> commands;
};

using ViewCommandsTest = viewtest::ViewTest<viewtest::ScreenHostFactory, viewtest::ViewSite, MainWindow>;

TEST_F(ViewCommandsTest, TheMainWindowsCommandsReachTheViewsOwnHandlers) {
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  frame->SetActiveView(view);

  // 21013: the low-memory dialog runs modally; its Go To Forms posts the
  // switch to the forms to the main window.
  bool dialogShown = false;
  responder.AnswerWith(ztrLowMemoryDialog::kTemplate, [&](HWND dialog) {
    dialogShown = true;
    ::SendMessage(dialog, WM_COMMAND, ztrLowMemoryDialog::kGoToForms, 0);
  });
  frame->SendMessage(WM_COMMAND, ztrView::kCmdLowMemory, 0);
  Pump();
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(frame->commands, (std::vector<UINT>{ztrView::kCmdLowMemory, ztrLowMemoryDialog::kCmdSwitchToForms}));

  // 21061 without help loaded says so; 21063 without the Topics command
  // sends nothing on.
  std::vector<std::string> messages;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[256] = {};
    ::GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    messages.push_back(text);
    ::SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  frame->commands.clear();
  frame->SendMessage(WM_COMMAND, ztrView::kCmdProgramHelp, 0);
  frame->SendMessage(WM_COMMAND, ztrView::kCmdTopicList, 0);
  Pump();
  EXPECT_EQ(messages, std::vector<std::string>{"Help was not loaded and is unavailable."});
  EXPECT_EQ(frame->commands, (std::vector<UINT>{ztrView::kCmdProgramHelp, ztrView::kCmdTopicList}));

  EXPECT_EQ(view->SendMessage(ztrView::kMsgQuery, 1, 2), 0);
}

TEST_F(ViewCommandsTest, TheContinuePromptShowsOnTheBackButtonOnceWithABeep) {
  frame->tips = std::make_unique<zwdFlyover>(frame);
  ASSERT_TRUE(frame->tips->Create());
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  ASSERT_NE(view->GetPaneWindow(), nullptr);
  ztrHistoryList::SetCounting(true);

  // Without the screen's Back button there is nothing to show the tip on.
  EXPECT_FALSE(view->PromptContinue());
  EXPECT_FALSE(ztrHistoryList::IsCounting());

  ztrHistoryList::SetCounting(true);
  afxWnd back;
  ASSERT_TRUE(back.CreateEx(0, "BUTTON", "Back", WS_CHILD | WS_VISIBLE, RECT{10, 200, 90, 224}, view->GetPaneWindow(),
                            ztrView::kCmdBack));
  const std::size_t beeps = wcGetBeeps().size();
  EXPECT_TRUE(view->PromptContinue());
  ASSERT_NE(frame->tips->GetShownTool(), nullptr);
  EXPECT_EQ(frame->tips->GetShownTool()->controlId, ztrView::kToolContinuePrompt);
  EXPECT_EQ(frame->tips->GetShownTool()->window, back.m_hWnd);
  EXPECT_EQ(frame->tips->GetShownText(), "Click Continue when you are ready to go on.");
  EXPECT_EQ(wcGetBeeps().size(), beeps + 1);
  // Counting stays off until the program ends: no more prompts.
  EXPECT_FALSE(ztrHistoryList::IsCounting());
  frame->tips->HideTip(true);
  back.DestroyWindow();
  ztrHistoryList::SetCounting(true);
}

}  // namespace
