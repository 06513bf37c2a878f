// The menus of the started program: the main window shows the return's own
// menu bar while a return is open and its short bar without one, and every
// command the return's bar and the form windows' context menus offer has
// someone to answer it. The status bar names what the current field takes
// and shows "Computing" only while calculations are pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "foundation/zbsId8.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "shell/app/zafMainFrame.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFileIO.h"
#include "shell/product/ztpMainFrame.h"
#include "tests/shell/product/startup_fixture.h"

namespace {

std::vector<std::string> Bar(HMENU menu) {
  std::vector<std::string> bar;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    bar.push_back(text);
  }
  return bar;
}

constexpr UINT kFirstMdiChild = 0xFF00;

// Every command of a menu, its sub-menus' included.
void Collect(HMENU menu, std::vector<UINT>* ids) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      Collect(sub, ids);
      continue;
    }
    // (The Window menu's list of open windows belongs to the MDI client.)
    const UINT id = GetMenuItemID(menu, i);
    if (id != 0 && id < kFirstMdiChild) ids->push_back(id);
  }
}

class MenusTest : public producttest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (!HasFatalFailure()) WriteIni("[Cache]\nBuild=Yes\n");
  }
  zafMDIFrameWnd* Frame() { return dynamic_cast<zafMDIFrameWnd*>(app->m_pMainWnd); }
  ztpTaxDocument* Document() { return dynamic_cast<ztpTaxDocument*>(app->GetActiveDocument()); }
  // Whether a command sent to the main window (as the menu bar and the form
  // windows' context menus send theirs) finds a handler on its way.
  bool Answered(UINT id) {
    afxCmdHandlerInfo info;
    return Frame()->OnCmdMsg(id, CN_COMMAND, nullptr, &info);
  }
  // Starts on a new return with the window of its main form shown.
  void StartOnMainForm() {
    ASSERT_TRUE(Start({}));
    ASSERT_NE(Document(), nullptr);
    ASSERT_EQ(Document()->ShowForm(Document()->GetMainForm(), 0, 0), 0);
    Pump();
  }
};

TEST_F(MenusTest, AnOpenReturnShowsItsOwnMenuBar) {
  ASSERT_TRUE(Start({}));
  ASSERT_NE(Frame(), nullptr);
  ztpTaxDocument* document = Document();
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(document->GetMenu().IsLoaded());
  HWND main = Frame()->m_hWnd;
  EXPECT_EQ(GetMenu(main), document->GetMenu().GetMenu());
  EXPECT_EQ(Bar(GetMenu(main)), (std::vector<std::string>{"&File", "&Edit", "&View", "&Go", "F&orms", "&Review",
                                                         "&Tools", "&Window", "&Help"}));

  // Closed, the return takes its bar with it: the short one comes back.
  SendMessage(main, WM_COMMAND, kCmdCloseReturn, 0);
  Pump();
  ASSERT_EQ(app->GetActiveDocument(), nullptr);
  EXPECT_EQ(GetMenu(main), Frame()->GetDefaultMenu());
  EXPECT_EQ(Bar(GetMenu(main)), (std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}));

  // A new one brings a bar of its own again.
  SendMessage(main, WM_COMMAND, kCmdNewReturn, 0);
  Pump();
  ASSERT_NE(Document(), nullptr);
  EXPECT_EQ(GetMenu(main), Document()->GetMenu().GetMenu());
}

TEST_F(MenusTest, EveryCommandOnTheReturnsMenusIsAnswered) {
  ASSERT_NO_FATAL_FAILURE(StartOnMainForm());
  ASSERT_NE(Frame()->MDIGetActive(), nullptr);
  // The form window shows: the return's menu bar stays.
  ASSERT_EQ(GetMenu(Frame()->m_hWnd), Document()->GetMenu().GetMenu()) << ::testing::PrintToString(Bar(GetMenu(Frame()->m_hWnd)));

  std::vector<UINT> ids;
  Collect(GetMenu(Frame()->m_hWnd), &ids);
  // The form windows' context menus: the form, a field (of a form window or
  // of a form edited inside the interview), a field of a table.
  for (const UINT menu : {10001u, 10002u, 21001u, 10003u}) {
    HMENU popup = LoadMenu(m_module, zbsResName(menu));
    ASSERT_NE(popup, nullptr) << menu;
    Collect(popup, &ids);
    DestroyMenu(popup);
  }
  ASSERT_GT(ids.size(), 60u);
  std::vector<UINT> unanswered;
  for (const UINT id : ids)
    if (!Answered(id)) unanswered.push_back(id);
  EXPECT_TRUE(unanswered.empty()) << ::testing::PrintToString(unanswered);
}

// The status bar's field pane tells what the current field takes, in the
// product's words.
TEST_F(MenusTest, TheFieldPaneShowsTheCurrentFieldsPrompt) {
  ASSERT_TRUE(Start({}));
  ztpTaxDocument* document = Document();
  ASSERT_NE(document, nullptr);
  auto* frame = dynamic_cast<ztpMainFrame*>(Frame());
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<ztfFieldStatusPane*>(frame->GetStatusBar().Targets().FindTarget("10503"));
  ASSERT_NE(pane, nullptr);
  ztfForm* main = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(main, nullptr);
  zbsStatus status = 0;
  struct Case {
    const char* field;
    std::uint16_t prompt;
  };
  const Case cases[] = {
      {"FNAME", 20513},  // "Type in your text"
      {"SSN", 20514},    // "Type in a Social Security Number"
      {"L7", 20508},     // the sum of the W-2s: it drills to them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::uint16_t field = main->FindFieldNumber(zbsId8(c.field), &status);
    ASSERT_NE(field, 0);
    document->GetFormSet()->SetActiveForm(main);
    main->SetCurrentField(field, 0);
    EXPECT_EQ(pane->GetLabelId(), c.prompt);
  }
}

// The field pane follows the current field as the status bar updates: the
// field's prompt, a new one when the field changes, the same text kept
// until the field changes or command 10027 asks for a refresh, and an
// empty pane without an active form.
TEST_F(MenusTest, TheFieldPaneFollowsTheCurrentFieldAndEmptiesWithoutOne) {
  ASSERT_TRUE(Start({}));
  ztpTaxDocument* document = Document();
  ASSERT_NE(document, nullptr);
  auto* frame = dynamic_cast<ztpMainFrame*>(Frame());
  ASSERT_NE(frame, nullptr);
  zwdStatusBar& bar = frame->GetStatusBar();
  auto* pane = dynamic_cast<ztfFieldStatusPane*>(bar.Targets().FindTarget("10503"));
  ASSERT_NE(pane, nullptr);
  ztfForm* main = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(main, nullptr);
  zbsStatus status = 0;
  const std::uint16_t name = main->FindFieldNumber(zbsId8("FNAME"), &status);
  const std::uint16_t ssn = main->FindFieldNumber(zbsId8("SSN"), &status);
  ASSERT_NE(name, 0);
  ASSERT_NE(ssn, 0);
  document->GetFormSet()->SetActiveForm(main);

  main->SetCurrentField(name, 0);
  bar.OnUpdateCmdUI(frame, false);
  const std::string text = bar.GetPaneText(0);
  EXPECT_EQ(text, "Type in your text");
  EXPECT_FALSE(pane->IsEmpty());
  main->SetCurrentField(ssn, 0);
  bar.OnUpdateCmdUI(frame, false);
  const std::string number = bar.GetPaneText(0);
  EXPECT_EQ(number, "Type in a Social Security Number");

  // The same field: the pane is not written again until a refresh.
  bar.SetPaneText(0, "elsewhere");
  bar.OnUpdateCmdUI(frame, false);
  EXPECT_EQ(bar.GetPaneText(0), "elsewhere");
  ASSERT_TRUE(pane->OnCmdMsg(ztfFieldStatusPane::kRefreshCommand, CN_COMMAND, nullptr, nullptr));
  bar.OnUpdateCmdUI(frame, false);
  EXPECT_EQ(bar.GetPaneText(0), number);

  document->GetFormSet()->SetActiveForm(nullptr);
  bar.OnUpdateCmdUI(frame, false);
  EXPECT_EQ(bar.GetPaneText(0), "");
  EXPECT_TRUE(pane->IsEmpty());
}

// The Computing pane reads "Computing" (with its blanks) while the
// calculation queue holds work and the return's refund text once the
// queue is empty; the status bar shows what the pane last set.
TEST_F(MenusTest, TheComputingPaneShowsTheBusyTextOnlyWhileCalculationsArePending) {
  ASSERT_NO_FATAL_FAILURE(StartOnMainForm());
  ztpTaxDocument* document = Document();
  auto* frame = dynamic_cast<ztpMainFrame*>(Frame());
  ASSERT_NE(frame, nullptr);
  auto* pane = dynamic_cast<ztpComputingPane*>(frame->GetStatusBar().Targets().FindTarget("10501"));
  ASSERT_NE(pane, nullptr);
  zCalcQueue* queue = app->GetCalcQueue();
  ASSERT_NE(queue, nullptr);
  ztfFormBase* main = document->GetMainForm();

  ASSERT_EQ(queue->AddPending(document->GetFormSet(), main, 1), 0);
  frame->GetStatusBar().OnUpdateCmdUI(frame, false);
  EXPECT_EQ(pane->GetShown(), "Computing    ");
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Computing    ");

  ztfFormBase* done = nullptr;
  ASSERT_EQ(queue->Calculate(&done, 1, 1), 0);
  ASSERT_EQ(queue->CountPending(nullptr), 0);
  frame->GetStatusBar().OnUpdateCmdUI(frame, false);
  EXPECT_EQ(pane->GetShown(), "Amount you owe $0");  // the new return's refund monitor
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), pane->GetShown());
}

}  // namespace
