// The product's main frame as the application makes it: its menu bar, tool
// bar, status bar and keys from the program's resources, the interview and
// forms layouts with their border bars, close-all and tiling around the
// interview window, and its picture (build/main_frame.png) against the
// golden one.
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxBars.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpMainFrame.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/support/picture_compare.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace fs = std::filesystem;

namespace {

class ProductFrameTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
    ASSERT_EQ(zwdApp::LoadPalette(5600, ProgramModule()), 0);
    InitSystemMetrics();
    app = std::make_unique<ztpTaxApp>();
    frame = dynamic_cast<ztpMainFrame*>(app->CreateMainFrame());
    ASSERT_NE(frame, nullptr);
    frameHwnd = frame->m_hWnd;
    EXPECT_EQ(app->m_pMainWnd, frame);
  }
  void TearDown() override {
    if (::IsWindow(frameHwnd)) frame->DestroyWindow();
    app.reset();
    zwdApp::SetPalette(nullptr);
    ProgramWindowTest::TearDown();
  }
  std::vector<HWND> BorderBars() const {
    std::vector<HWND> bars;
    for (HWND c = GetTopWindow(frameHwnd); c; c = GetWindow(c, GW_HWNDNEXT))
      if (GetDlgCtrlID(c) == 0xFFFF) bars.push_back(c);
    return bars;
  }
  HWND AddChild(const char* title) {
    auto* child = new afxMDIChildWnd;
    EXPECT_TRUE(
        child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, frame));
    return child->m_hWnd;
  }
  int Children() const { return static_cast<int>(wxMDIChildren(frame->m_hWndMDIClient).size()); }

  testsupport::TempDir temp;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", temp.path().c_str()};
  std::unique_ptr<ztpTaxApp> app;
  ztpMainFrame* frame = nullptr;
  HWND frameHwnd = nullptr;
};

std::string MenuText(HMENU menu, int index) {
  char text[64] = {};
  GetMenuString(menu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(ProductFrameTest, MenuToolBarStatusBarAndKeysComeFromTheProgramResources) {
  HMENU menu = GetMenu(frameHwnd);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> bar;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) bar.push_back(MenuText(menu, i));
  // Without a return: the short bar (an open return brings its own).
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}));
  EXPECT_FALSE(IsWindowVisible(frameHwnd)) << "the application shows the frame";

  // The tool bar: RCDATA 30000 with its two separators, images 16 x 15.
  afxToolBar* tools = app->GetToolBar();
  ASSERT_NE(tools, nullptr);
  const std::vector<UINT> ids{10002, 10005, 24000, 11300, 10019, 21022, 0, 0, 11219};
  ASSERT_EQ(tools->GetCount(), static_cast<int>(ids.size()));
  for (int i = 0; i < tools->GetCount(); ++i) EXPECT_EQ(tools->GetItemID(i), ids[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(tools->GetImageSize().cx, 16);
  EXPECT_EQ(tools->GetImageSize().cy, 15);
  EXPECT_EQ(tools->GetButtonSize().cx, 23);
  EXPECT_EQ(tools->GetButtonSize().cy, 21);
  EXPECT_TRUE(frame->GetChain().Contains(tools));
  // View > Tool Bar hides it and shows it again.
  auto shown = [tools] { return (GetWindowLongPtr(tools->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0; };
  const bool before = shown();
  frame->SendMessage(WM_COMMAND, 8003, 0);
  EXPECT_NE(shown(), before);
  frame->SendMessage(WM_COMMAND, 8003, 0);
  EXPECT_EQ(shown(), before);

  // The status bar: three panes, the third without a target until the
  // screens' resource set gives its image.
  ztpStatusBar& status = frame->GetStatusBar();
  EXPECT_EQ(app->GetStatusBar(), &status);
  ASSERT_EQ(status.GetCount(), 3);
  EXPECT_EQ(status.GetItemID(0), 10503u);
  EXPECT_EQ(status.GetItemID(1), 10501u);
  EXPECT_EQ(GetDlgCtrlID(status.m_hWnd), 59393);
  EXPECT_NE(status.Targets().FindTarget("10503"), nullptr);
  EXPECT_NE(status.Targets().FindTarget("10501"), nullptr);
  EXPECT_EQ(status.Targets().FindTarget("20698"), nullptr);
  frame->AddScreenPane(60);
  EXPECT_NE(status.Targets().FindTarget("20698"), nullptr);
  EXPECT_TRUE(frame->GetChain().Contains(&status));

  // Keys: table 30001 (Ctrl+T asks for the tax summary).
  EXPECT_EQ(frame->GetLoadedAccelId(), 30001);
  ASSERT_NE(frame->m_hAccelTable, nullptr);
  frame->ShowWindow(SW_SHOW);
  SetActiveWindow(frameHwnd);
  MSG key{frameHwnd, WM_KEYDOWN, 'T', 0, 0, {}};
  wcInjectKey(VK_CONTROL, true);
  Pump();
  EXPECT_TRUE(frame->PreTranslateMessage(&key));
  wcInjectKey(VK_CONTROL, false);
  Pump();
}

// Each command of the File menu has a key of its own, with a return open
// or without: Alt+F and the key reach the command itself.
TEST_F(ProductFrameTest, FileMenuCommandsHaveKeysOfTheirOwn) {
  for (const int id : {30000, 30001}) {
    SCOPED_TRACE("menu " + std::to_string(id));
    HMENU bar = LoadMenu(ProgramModule(), zbsResName(static_cast<std::uint16_t>(id)));
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    std::map<char, std::string> keys;
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
      const std::string text = MenuText(file, i);
      const std::size_t amp = text.find('&');
      if (amp == std::string::npos || amp + 1 >= text.size()) continue;
      const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(text[amp + 1])));
      const auto [at, added] = keys.emplace(key, text);
      EXPECT_TRUE(added) << "\"" << text << "\" and \"" << at->second << "\" share the key " << key;
    }
    if (id == 30001) {
      EXPECT_EQ(keys['f'], "Trans&fer from Last Year's Return...");
    }
    DestroyMenu(bar);
  }
}

TEST_F(ProductFrameTest, LayoutsMakeTheBorderBarsOnceAndRestoreTheBarsAsTheyWere) {
  ztpApp* tax = app.get();
  afxToolBar* tools = tax->GetToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(frame->GetLayoutMode(), 2);
  frame->SendMessage(ZWM_FORMSLAYOUT, 0, 0);
  frame->SendMessage(ZWM_FORMSLAYOUT, 0, 0);
  EXPECT_EQ(frame->GetLayoutMode(), 1);
  EXPECT_EQ(BorderBars().size(), 4u) << "asked twice, the bars are made once";
  // The chain: the tool bar, its show/hide command and the status bar, then
  // the four border bars.
  EXPECT_EQ(frame->GetChain().GetCount(), 3 + 4);

  // The bands: 12 at the top, 1 at the bottom, 8 at the sides, around the
  // MDI client.
  frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  RECT client, mdi;
  GetClientRect(frameHwnd, &client);
  GetWindowRect(frame->m_hWndMDIClient, &mdi);
  POINT tl{mdi.left, mdi.top};
  ScreenToClient(frameHwnd, &tl);
  RECT toolRect, statusRect;
  GetWindowRect(tools->m_hWnd, &toolRect);
  GetWindowRect(frame->GetStatusBar().m_hWnd, &statusRect);
  EXPECT_EQ(tl.x, 8);
  EXPECT_EQ(tl.y, (toolRect.bottom - toolRect.top) + 12);
  EXPECT_EQ(mdi.right - mdi.left, client.right - 16);
  EXPECT_EQ(mdi.bottom - mdi.top,
            client.bottom - (toolRect.bottom - toolRect.top) - 12 - 1 - (statusRect.bottom - statusRect.top));

  // The interview layout hides both bars and drops the border bars; the
  // tool bar, hidden by the user before, stays hidden afterwards.
  tools->ShowWindow(SW_HIDE);
  frame->SendMessage(ZWM_INTERVIEWLAYOUT, 0, 0);
  EXPECT_EQ(frame->GetLayoutMode(), 0);
  EXPECT_TRUE(BorderBars().empty());
  EXPECT_EQ(frame->GetChain().GetCount(), 3);
  EXPECT_FALSE(GetWindowLongPtr(frame->GetStatusBar().m_hWnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(frame->GetToolBarMemory(), 2);
  EXPECT_EQ(frame->GetStatusBarMemory(), 1);
  frame->SendMessage(ZWM_FORMSLAYOUT, 0, 0);
  EXPECT_FALSE(GetWindowLongPtr(tools->m_hWnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongPtr(frame->GetStatusBar().m_hWnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(frame->GetToolBarMemory(), 0);
  EXPECT_EQ(BorderBars().size(), 4u);
}

TEST_F(ProductFrameTest, CloseAllAndTilingLeaveTheInterviewWindow) {
  frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  frame->ShowWindow(SW_SHOW);
  HWND interview = AddChild("Interview");
  frame->SetInterviewChild(interview);
  EXPECT_FALSE(app->IsCommandEnabled(kZafCloseAllCommand)) << "the interview window alone";
  EXPECT_FALSE(app->IsCommandEnabled(ID_WINDOW_TILE_HORZ));
  AddChild("Form 1");
  AddChild("Form 2");
  EXPECT_TRUE(app->IsCommandEnabled(kZafCloseAllCommand));
  EXPECT_TRUE(app->IsCommandEnabled(ID_WINDOW_TILE_HORZ));
  EXPECT_FALSE(app->IsCommandEnabled(kZtpStatusBarId)) << "the status bar stays while the interview is open";

  RECT before;
  GetWindowRect(interview, &before);
  ASSERT_TRUE(frame->OnCmdMsg(ID_WINDOW_TILE_HORZ, CN_COMMAND, nullptr, nullptr));
  RECT after;
  GetWindowRect(interview, &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << "tiling leaves the interview window in place";
  EXPECT_TRUE(IsWindowEnabled(interview));

  ASSERT_TRUE(frame->OnCmdMsg(kZafCloseAllCommand, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(Children(), 1);
  EXPECT_EQ(frame->MDIGetActive(), interview);
}

// Several files dropped: one question naming the first file whole (a path
// longer than any fixed buffer), and Cancel opens nothing; the drop is
// always finished.
TEST_F(ProductFrameTest, DroppedFilesAskOnceForTheFirstName) {
  frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
  frame->ShowWindow(SW_SHOW);
  const std::string first =
      temp.path() + "/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(60, 'c') + ".tax";
  std::vector<std::string> texts;
  responder.AnswerWith(kMessageBoxTemplate, [&texts](HWND box) {
    char text[2048] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    texts.push_back(text);
    SendMessage(box, WM_COMMAND, IDCANCEL, 0);
  });
  RECT r;
  GetWindowRect(frame->m_hWndMDIClient, &r);
  ASSERT_EQ(wsDropFiles({first, "/tmp/b.tax", "/tmp/c.tax"}, POINT{r.left + 20, r.top + 20}), frameHwnd);
  Pump();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("only\nopen " + first), std::string::npos) << texts[0];
  EXPECT_EQ(wsLiveDrops(), 0u);
  EXPECT_EQ(app->GetActiveDocument(), nullptr);
}

// The frame as it shows on the screen: menu bar, tool bar, the forms
// layout's border bars and the status bar.
TEST_F(ProductFrameTest, Picture) {
  frame->SetWindowPos(nullptr, 0, 0, 640, 400, SWP_NOZORDER);
  frame->SendMessage(ZWM_FORMSLAYOUT, 0, 0);
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->SendMessage(WM_SETMESSAGESTRING, 0);  // the idle prompt in the first pane
  frame->UpdateWindow();
  Pump();
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(0), "Ready");
  HBITMAP picture = wxCaptureWindow(frameHwnd);
  ASSERT_NE(picture, nullptr);
  const std::string shown = std::string(CALVARIN_BUILD_DIR) + "/main_frame.png";
  const std::string golden = std::string(CALVARIN_TEST_DATA) + "/shell/main_frame.png";
  ASSERT_TRUE(wgSaveBitmapPng(picture, shown.c_str()));
  if (std::getenv("CALVARIN_UPDATE_GOLDEN")) fs::copy_file(shown, golden, fs::copy_options::overwrite_existing);
  HBITMAP want = wgLoadBitmapPng(golden.c_str());
  ASSERT_NE(want, nullptr) << golden;
  int w = 0, h = 0;
  wgBitmapPixels(picture, &w, &h, nullptr);
  const int differ = DifferentPixels(picture, want, 96);
  EXPECT_GE(differ, 0) << "the sizes differ";
  EXPECT_LE(differ * 100, w * h * 3) << differ << " pixels differ";
  DeleteObject(want);
  DeleteObject(picture);
}

}  // namespace
