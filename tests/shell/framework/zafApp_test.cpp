/*
 * Drives the application object through command routing, window broadcasts, the recent-file list
 * and the enabling of commands. Handlers added to its target list log the commands they take in
 * g_events, which the fixture empties before each test. SetUp also points XDG_CONFIG_HOME at a
 * temporary folder, and each test builds its zafApp only after that. Main windows are locals lent
 * to the app through m_pMainWnd, and the tests take the pointer back before destroying them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/afx/afxCmdTarget.h"
#include "shell/framework/zafApp.h"
#include "platform/winini/profile.h"
#include "shell/framework/zafResString.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_events;

class Doc : public zafDocument {
 public:
  Doc(std::string name, bool tax) : m_name(std::move(name)), m_tax(tax) {}
  ~Doc() override { g_events.push_back("~" + m_name); }
  void Close(int ask) override { g_events.push_back("close " + m_name + " " + std::to_string(ask)); }
  bool IsTaxDocument() const override { return m_tax; }

 private:
  std::string m_name;
  bool m_tax;
};

class Handler : public zafNamedTarget {
 public:
  explicit Handler(const char* name) : zafNamedTarget(name), m_name(name) {}
  // False passes the command on to the next target; true claims it and ends the search.
  bool OnCmdMsg(UINT id, int, void*, void*) override {
    if (id != 57664) return false;
    g_events.push_back(m_name);
    return true;
  }
  std::string m_name;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    fs::create_directories(dir / "calvarin");
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    ResetWindowSystem();
  }
  testsupport::TempDir temp;
  fs::path dir = temp.path();
};

TEST_F(AppTest, CommandsReachTheEarliestTargetAndBroadcastsSkipDeadWindows) {
  zafApp app;
  EXPECT_EQ(GetAppObject(), &app);
  (void)app.GetTargetList()->AddTarget(new Handler("first"));
  (void)app.GetTargetList()->AddTarget(new Handler("second"));
  // Both handlers would take 57664, but only "first" is logged, so the one added earlier wins.
  EXPECT_TRUE(app.OnCmdMsg(57664, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(app.OnCmdMsg(1, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_events, (std::vector<std::string>{"first"}));

  std::vector<int> got;
  afxWnd live, dead, never;
  live.m_hWnd = CreateWindowObject(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_USER) got.push_back(static_cast<int>(w));
    return 0;
  });
  dead.m_hWnd = CreateWindowObject(nullptr, [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    // A -1 in the list would mean that a destroyed window was still reached.
    if (m == WM_USER) got.push_back(-1);
    return 0;
  });
  DestroyWindow(dead.m_hWnd);
  // live goes in last, so a broadcast has to get past a window never created and one already
  // destroyed to reach it.
  for (afxWnd* w : {&never, &dead, &live}) (void)app.RegisterWindow(w);
  app.BroadcastMessage(WM_USER, 1, 0, 0);
  // The last argument of 1 posts instead of sending: the 2 arrives only once the queue is pumped
  // below.
  app.BroadcastMessage(WM_USER, 2, 0, 1);
  EXPECT_EQ(got, (std::vector<int>{1}));
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  app.UnregisterWindow(&live);
  app.BroadcastMessage(WM_USER, 3, 0, 0);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  app.ExitInstance();
  EXPECT_EQ(GetAppObject(), nullptr);
}

TEST_F(AppTest, RecentFilesAreNamedByTheirCommandsAndTheMainWindowShows) {
  zafApp app;
  app.LoadStdProfileSettings(4);
  app.AddToRecentFileList("/r/old.tax");
  app.AddToRecentFileList("/r/new.tax");
  std::string name;
  // The newest file answers to the first command. With two files the valid offsets are 0 and 1, so
  // 2 and -1 are refused.
  EXPECT_TRUE(app.GetRecentFileName(&name, ID_FILE_MRU_FILE1));
  EXPECT_EQ(name, "/r/new.tax");
  EXPECT_TRUE(app.GetRecentFileName(&name, ID_FILE_MRU_FILE1 + 1));
  EXPECT_EQ(name, "/r/old.tax");
  EXPECT_FALSE(app.GetRecentFileName(&name, ID_FILE_MRU_FILE1 + 2));
  EXPECT_FALSE(app.GetRecentFileName(&name, ID_FILE_MRU_FILE1 - 1));
  // The framework level has no main frame of its own.
  EXPECT_EQ(app.CreateMainFrame(), nullptr);
  EXPECT_EQ(app.GetStatusBar(), nullptr);

  afxWnd main;
  // Created without WS_VISIBLE, so that showing it can only be ShowMainWindow's work.
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
  app.ShowMainWindow();  // no main window yet: nothing
  EXPECT_FALSE(IsWindowVisible(main.m_hWnd));
  app.m_pMainWnd = &main;
  app.ShowMainWindow();
  EXPECT_TRUE(IsWindowVisible(main.m_hWnd));
  // main is declared after app and so is destroyed first; the app must not be left pointing to it.
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

// A main window that handles 500, disables 501 through its update handler
// and knows nothing of 502.
class CommandWnd : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()
 public:
  void OnHandled() {}
  void OnDisabled() {}
  void OnUpdateDisabled(afxCmdUI* ui) { ui->Enable(false); }
};
AFX_BEGIN_MESSAGE_MAP(CommandWnd, afxWnd)
AFX_ON_COMMAND(500, OnHandled)
AFX_ON_COMMAND(501, OnDisabled)
AFX_ON_UPDATE_COMMAND_UI(501, OnUpdateDisabled)
AFX_END_MESSAGE_MAP()

TEST_F(AppTest, ACommandIsEnabledWhenItsRoutingEnablesIt) {
  zafApp app;
  CommandWnd main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
  app.m_pMainWnd = &main;
  EXPECT_TRUE(app.IsCommandEnabled(500));
  EXPECT_FALSE(app.IsCommandEnabled(501));
  // No map entry names 502, and a command without a handler counts as disabled. 500 shows that a
  // handler alone, with no update handler, is enough to enable.
  EXPECT_FALSE(app.IsCommandEnabled(502));
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace
