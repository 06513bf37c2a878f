// The menus of the started program: the main window shows the return's own
// menu bar while a return is open and its short bar without one, and every
// command the return's bar and the form windows' context menus offer has
// someone to answer it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "shell/app/zafMainFrame.h"
#include "shell/product/ztpDocument.h"
#include "shell/product/ztpFileIO.h"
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
// Help Topics waits for the help library, which no installation has yet:
// it is greyed.
constexpr UINT kHelpTopics = 11219;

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
    if (id != kHelpTopics && !Answered(id)) unanswered.push_back(id);
  EXPECT_TRUE(unanswered.empty()) << ::testing::PrintToString(unanswered);
}

}  // namespace
