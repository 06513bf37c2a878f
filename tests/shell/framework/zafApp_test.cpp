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
  ztpTaxApp app;
  EXPECT_EQ(GetAppObject(), &app);
  (void)app.GetTargetList()->AddTarget(new Handler("first"));
  (void)app.GetTargetList()->AddTarget(new Handler("second"));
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
    if (m == WM_USER) got.push_back(-1);
    return 0;
  });
  DestroyWindow(dead.m_hWnd);
  for (afxWnd* w : {&never, &dead, &live}) (void)app.RegisterWindow(w);
  app.BroadcastMessage(WM_USER, 1, 0, 0);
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

TEST_F(AppTest, DocumentsIdleBlockAndLabels) {
  ztpTaxApp app;
  auto* help = new Doc("help", false);
  auto* ret = new Doc("return", true);
  (void)app.AddDocument(ret);
  (void)app.AddDocument(help);
  app.SetCurrentDocument(help);
  EXPECT_EQ(app.GetActiveDocument(), help);
  EXPECT_EQ(app.GetActiveTaxDocument(), nullptr);
  app.SetCurrentDocument(ret);
  EXPECT_EQ(app.GetActiveTaxDocument(), ret);

  EXPECT_FALSE(app.IsIdleEnabled());
  app.EnableIdleAfterStartup();
  EXPECT_TRUE(app.IsIdleEnabled());
  app.SuspendIdle();
  EXPECT_FALSE(app.IsIdleEnabled());
  app.ResumeIdle();
  EXPECT_TRUE(app.IsIdleEnabled());
  EXPECT_EQ(app.GetFieldKindLabel(1, 0, 0, 0, true, false, false), 10568);
  EXPECT_TRUE(app.IsPlainF6Key(117, false, false));
  EXPECT_FALSE(app.IsPlainF6Key(117, true, false));

  app.CloseAllDocuments();
  EXPECT_EQ(app.GetActiveDocument(), nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"close help 0", "~help", "close return 0", "~return"}));
}

TEST_F(AppTest, MediaPathAndInstalledFiles) {
  ztpTaxApp app;
  EXPECT_EQ(app.GetIniPath(), (dir / "calvarin" / "TPRWIN98.INI").string());
  EXPECT_EQ(app.GetMediaPath(), GetProgramDir() + "/MEDIA");
  fs::create_directories(dir / "media");
  std::ofstream(dir / "media" / "intro.avi") << "x";
  EXPECT_EQ(app.SetMediaPath((dir / "nowhere").c_str()), zaf::kNoMediaPath);
  EXPECT_EQ(app.SetMediaPath((dir / "media").c_str()), 0);
  EXPECT_EQ(ztpTaxApp().GetMediaPath(), (dir / "media").string());

  WritePrivateProfileString("Media", "intro.avi", (dir / "media").c_str(), "TPRWIN98.INI");
  std::string name = "intro.avi";
  app.GetMediaPath(&name);
  EXPECT_EQ(name, (dir / "media" / "intro.avi").string());
  name = "absent.avi";
  app.GetMediaPath(&name);
  EXPECT_EQ(name, "");

  WritePrivateProfileString("UninstallInfo", "InstDir", (dir / "media").c_str(), "TPRWIN98.INI");
  EXPECT_EQ(app.GetInstallDirectory(), (dir / "media").string());
  std::string path;
  EXPECT_TRUE(app.FindInstalledFile(&path, "intro.avi"));
  EXPECT_EQ(path, (dir / "media" / "intro.avi").string());
  EXPECT_FALSE(app.FindInstalledFile(&path, "none.dat"));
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
  EXPECT_FALSE(app.IsCommandEnabled(502));
  app.m_pMainWnd = nullptr;
  main.DestroyWindow();
}

}  // namespace
