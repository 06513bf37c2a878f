// The Import and Start screens inside the interview view: the choice
// buttons and Continue move the view on by themselves (the screen object
// that asked is replaced only after its handler returned), and the screen
// of last year's returns lists the returns found under the home folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "interviewui/view/ztrView.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "tests/interviewui/view_fixture.h"
#include "tests/support/tempdir.h"

namespace {

// Screen hosts with the Import screens' class for step 2, the screen of
// last year's returns for 10115 and plain screens otherwise.
class Factory : public viewtest::ScreenHostFactory {
 public:
  ztrBaseComponent* CreateScreenComponent(ztrView* view) override { return new ztrBaseComponent(view, 98); }
  ztrBaseComponent* CreateScreenComponentB(ztrView* view) override { return new ztrBaseComponent(view, 93); }
  ztrBaseComponent* CreateScreenComponentC(ztrView* view) override { return new ztrBaseComponent(view, 95); }
  ztrBaseComponent* CreateReturnTarget(ztrView* view, std::uint16_t id) override {
    return new ztrBaseComponent(view, id);
  }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    if (ztr::StepOfScreen(id) == 2) return new ztrImportScreenCmd(owner, id);
    if (id == 10115) return new ztrPriorYearReturnsScreenCmd(owner, id);
    if (id == 10113) return new ztrTransferStartScreenCmd(owner, id);
    return new ztrScreenCmd(owner, id);
  }
};

class Source : public ztrImportSource {
 public:
  bool HasTaxScheduleFile() override { return true; }
  bool HasBusinessScheduleFile() override { return true; }
  int GetDetectedReturnType() override { return 1; }
  bool IsAccountingProductFound() override { return true; }
  zbsStatus RunImport(int, bool) override { return answer; }
  zbsStatus answer = 0;
};

class Services : public ztrImportStepServices {
 public:
  ztrImportSource* FindImportSource(ztfDocument*) override { return &source; }
  bool HasTxfImport(ztfDocument*) override { return true; }
  zbsStatus ImportTxf(ztfDocument*, int, bool) override { return 0; }
  Source source;
};

class StepScreensViewTest : public viewtest::ViewTest<Factory> {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ztrImportStepServices::Install(&services);
    ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  }
  void TearDown() override {
    CloseWindows();
    ztrImportStepServices::Install(nullptr);
    ViewTest::TearDown();
  }
  void Command(UINT id, UINT code = 0) {
    view->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
    Pump();
  }
  ztrNavItem* Item() {
    auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
    return host != nullptr ? host->GetItem() : nullptr;
  }

  Services services;
};

TEST_F(StepScreensViewTest, ImportScreensMoveTheViewOnThemselves) {
  ASSERT_EQ(view->ShowScreen(10203), 0);
  ASSERT_NE(Item(), nullptr);
  for (UINT id : {21361, 21362, 21363}) EXPECT_NE(Item()->FindControl(id), nullptr) << id;
  if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) {  // to look at the screen
    ::RedrawWindow(view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    HBITMAP picture = wxCaptureWindow(view->m_hWnd);
    wgSaveBitmapPng(picture, out);
    DeleteObject(picture);
  }
  Command(21363);
  EXPECT_EQ(view->GetCurrentScreen(), 10211);
  Command(21070);  // the TXF import succeeds
  EXPECT_EQ(view->GetCurrentScreen(), 10208);
  Command(21070);  // no forward target: the interview
  EXPECT_EQ(view->GetCurrentScreen(), 10300);

  ASSERT_EQ(view->ShowScreen(10206), 0);
  services.source.answer = 4;
  Command(21070);  // the import fails: the screen stays for a retry
  EXPECT_EQ(view->GetCurrentScreen(), 10206);
  Command(21072);
  EXPECT_EQ(view->GetCurrentScreen(), 10209);
}

TEST_F(StepScreensViewTest, LastYearsReturnsFoundUnderTheHomeFolderAreListedByFileName) {
  testsupport::TempDir home;
  testsupport::ScopedEnv homeVariable("HOME", home.path().c_str());
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").c_str());
  std::filesystem::create_directories(home / "TAX97");
  home.Write("TAX97/SMITH.TAX", "return");
  ASSERT_EQ(view->ShowScreen(10115), 0);
  HWND list = Item() != nullptr ? Item()->FindControl(ztr::kListPriorYear) : nullptr;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 1);
  char text[64] = {};
  ::SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "SMITH.TAX");
  EXPECT_EQ(::SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  // "Start Without It" goes on without last year's return.
  EXPECT_TRUE(Item()->IsContinueEnabled());
}

// Without a transfer the program can run, last year's return cannot be
// chosen: Transfer is greyed, and the button that starts without it says
// so and leads on to the return's first entries.
TEST_F(StepScreensViewTest, ANewReturnWithoutATransferOffersOnlyToStartWithoutIt) {
  ASSERT_EQ(view->ShowScreen(10113), 0);
  ASSERT_NE(Item(), nullptr);
  HWND transfer = Item()->FindControl(ztr::kCmdTransfer);
  ASSERT_NE(transfer, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(transfer));
  HWND start = Item()->FindControl(ztrNavItem::kCmdBack);
  ASSERT_NE(start, nullptr);
  char caption[64] = {};
  ::GetWindowText(start, caption, sizeof caption);
  EXPECT_STREQ(caption, "&Start Without It >");
  Command(ztrNavItem::kCmdBack);
  EXPECT_EQ(view->GetCurrentScreen(), 10106);
}

// Alt and a step's number asks the main window for that step, as the
// step's tab and the right-click menu do; the number alone is typing.
class StepKeysTest : public viewtest::ViewTest<Factory, viewtest::ViewSite, viewtest::CommandFrame> {};

TEST_F(StepKeysTest, AltAndAStepsNumberGoToThatStep) {
  ASSERT_NO_FATAL_FAILURE(MakeView(ztrView::kTemplateSmall));
  const struct {
    UINT message;
    WPARAM key;
    std::vector<UINT> commands;
  } cases[] = {{WM_SYSKEYDOWN, '1', {21040}}, {WM_SYSKEYDOWN, '4', {21011}}, {WM_SYSKEYDOWN, '7', {21044}},
               {WM_SYSKEYDOWN, '8', {}},      {WM_KEYDOWN, '4', {}}};
  for (const auto& c : cases) {
    frame->commands.clear();
    MSG key{view->m_hWnd, c.message, c.key, 0, 0, {}};
    (void)view->PreTranslateMessage(&key);  // whether taken, the commands tell
    EXPECT_EQ(frame->commands, c.commands) << static_cast<char>(c.key) << (c.message == WM_KEYDOWN ? " alone" : "");
  }
}

}  // namespace
