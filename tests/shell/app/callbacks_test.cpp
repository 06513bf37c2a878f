// The engine's callbacks in the program's message box, the input test that
// stops a step, the About box and the start-up messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/shell/app/app_fixture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an application whose main window does nothing but note the ids of the commands
// that reach it. Message boxes are answered by the responder, whose callback runs while the box is
// open and can inspect it. Commands that were posted arrive only when a test calls Deliver, and
// the tests then compare the list of ids. Idle work is enabled during setup so that a test can see
// it blocked and released again.
class CallbacksTest : public wtWindowTest {
 protected:
  void SetUp() override {
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    // The procedure answers 0 to every message and has no default handling. It captures the
    // fixture, so the window must not outlive it.
    main.m_hWnd = CreateWindowObject(nullptr, [this](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (m == WM_COMMAND) commands.push_back(static_cast<int>(LOWORD(w)));
      return 0;
    });
    app.m_pMainWnd = &main;
    app.EnableIdleAfterStartup();
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    wtWindowTest::TearDown();
  }
  // Dispatches the posted commands.
  void Deliver() {
    // PeekMessage does not wait, so the loop ends as soon as the queue is empty. It also takes out
    // other waiting messages, such as an injected key.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }

  ConfigDir config;
  const fs::path& dir = config.dir;
  HINSTANCE module = nullptr;
  TestApp app;
  afxWnd main;
  std::vector<int> commands;
};

TEST_F(CallbacksTest, MessagesShowByLevelAndAnswerByButton) {
  struct Case {
    std::uint16_t level;
    std::vector<std::string> buttons;
    // Position of the button to press, counted from the first one, so 1 on a Yes/No box is No.
    int press;
    // OK and Yes answer 1, No answers 0 and Cancel answers 0xFFFF. Level 77, unlike the others, is
    // no round ten and gets the plain OK box.
    std::uint16_t answer;
  };
  const Case cases[] = {
      {0, {"&OK"}, 0, 1},
      {10, {"&OK"}, 0, 1},
      {30, {"&OK", "&Cancel"}, 1, 0xFFFF},
      {40, {"&Yes", "&No"}, 1, 0},
      {40, {"&Yes", "&No"}, 0, 1},
      {50, {"&Yes", "&No", "&Cancel"}, 2, 0xFFFF},
      {77, {"&OK"}, 0, 1},
  };
  // Lets the one responder registered below serve every row; the loop points it at the row in hand
  // before the box opens.
  const Case* current = nullptr;
  std::vector<std::string> shown;
  bool idleDuringBox = true;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND dlg) {
    // Looks at four button positions and skips the missing ones, so an unexpected extra button
    // shows up in the comparison as well.
    for (int id = kMessageBoxFirstButton; id < kMessageBoxFirstButton + 4; ++id)
      if (HWND b = GetDlgItem(dlg, id)) shown.push_back(GetWindowTextString(b));
    idleDuringBox = app.IsIdleEnabled();
    const int id = kMessageBoxFirstButton + current->press;
    // Posted, not sent, so the responder returns before the box handles the press and closes.
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    current = &c;
    shown.clear();
    // Starts as true, so the check after the box fails if the responder never ran.
    idleDuringBox = true;
    zbsStatus st = 0;
    // The default answer 9 matches no row's expected answer, so a default returned in place of the
    // pressed button would be noticed.
    EXPECT_EQ(EngineMessageHandler(&st, "Check the return", nullptr, c.level, 9), c.answer);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_FALSE(idleDuringBox);
    EXPECT_TRUE(app.IsIdleEnabled());
  }
  // With a status the default answer comes back and nothing shows.
  responder.SetStrict(true);
  zbsStatus failed = 3;
  // The status is already 3 on entry, so the default 9 comes straight back. The strict responder
  // is there to catch a box that opens all the same.
  EXPECT_EQ(EngineMessageHandler(&failed, "not shown", nullptr, 40, 9), 9);
  EXPECT_TRUE(app.IsIdleEnabled());
}

TEST_F(CallbacksTest, WaitingInputStopsAStepWhileTheSwitchIsOn) {
  EXPECT_EQ(UserInputPending(), 0);
  // Keyboard input goes to the window with the focus, so this comes before the key is injected.
  SetFocus(main.m_hWnd);
  wcInjectKey('A', true);
  EXPECT_EQ(UserInputPending(), 1);
  CalcSetInputCheck(0);
  // The key is still waiting; only the check is switched off. Turning it back on also leaves the
  // switch as the other tests expect it.
  EXPECT_EQ(UserInputPending(), 0);
  CalcSetInputCheck(1);
  Deliver();
  EXPECT_EQ(UserInputPending(), 0);
  const zbsEngineCallbacks callbacks = ztfEngineCallbacks();
  // The table must hold the same functions that these tests call directly.
  EXPECT_EQ(callbacks.inputPending, &UserInputPending);
  EXPECT_EQ(callbacks.message, &EngineMessageHandler);
  EXPECT_EQ(callbacks.beep, &EngineBeep);
  EXPECT_TRUE(CalcIsIdle());
}

TEST_F(CallbacksTest, AboutShowsVersionDatAndCtrlAsksForTheDetails) {
  // Makes the temporary directory the install directory, which is where the About box looks for
  // Version.dat.
  WritePrivateProfileString("UninstallInfo", "InstDir", dir.c_str(), "TPRWIN98.INI");
  std::ofstream(dir / "Version.dat") << "Calvarin 1998\nR&D build\n";
  std::string text;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND dlg) {
    text = GetWindowTextString(GetDlgItem(dlg, kMessageBoxText));
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg, kMessageBoxFirstButton)));
  });
  EXPECT_TRUE(app.OnCmdMsg(57664, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(text, "Calvarin 1998\nR&&D build\n");  // shown as one "&"
  EXPECT_TRUE(commands.empty());

  // Without the file the box says which file is missing; Ctrl still asks
  // for the details.
  fs::remove(dir / "Version.dat");
  // Held down only around OnAbout, so the key state does not reach the later calls.
  wcInjectKey(VK_CONTROL, true);
  app.OnAbout();
  wcInjectKey(VK_CONTROL, false);
  EXPECT_NE(text.find("Version.dat is not among"), std::string::npos) << text;
  // There is no Deliver here: the command has already reached the main window by the time OnAbout
  // returns.
  EXPECT_EQ(commands, std::vector<int>{10033});
  // The details without the folder list they read say so.
  app.OnVersionDetails();
  EXPECT_NE(text.find("SCANDIRS.TXT cannot be read"), std::string::npos) << text;
}

TEST_F(CallbacksTest, StartupMessagesComeOneAtATime) {
  auto* manager = new ztpInitMsgMgr;
  ASSERT_EQ(manager->AddStandardEntries(), 0);
  ASSERT_EQ(app.GetTargetList()->AddTarget(manager), 0);
  // Performs one step: forgets the earlier ids, routes the command through the application,
  // delivers what was posted and returns a copy of the ids the main window received.
  auto send = [&](int id) {
    commands.clear();
    EXPECT_TRUE(app.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
    Deliver();
    return commands;
  };
  using Ids = std::vector<int>;
  // A return opened before the first pass ended starts nothing of its own.
  EXPECT_EQ(send(kCmdInitFirstPass), Ids{kCmdCheckUpdates});
  // The request in mid-pass is dropped without moving the position, so the next step still gives
  // the e-file entry.
  EXPECT_EQ(send(kCmdInitReturnPass), Ids{});
  EXPECT_EQ(send(kCmdInitNext), Ids{kCmdEFileStatus});
  EXPECT_EQ(send(kCmdInitNext), Ids{kCmdOfferStateReturn});
  // Handing out the last entry does not end the pass. It takes one more kCmdInitNext, which finds
  // nothing left.
  EXPECT_FALSE(manager->IsFirstPassDone());
  EXPECT_EQ(send(kCmdInitNext), Ids{});
  EXPECT_TRUE(manager->IsFirstPassDone());
  // A return pass: the entries for returns only.
  EXPECT_EQ(send(kCmdInitReturnPass), Ids{kCmdEFileStatus});
  EXPECT_EQ(send(kCmdInitNext), Ids{kCmdOfferStateReturn});
  EXPECT_EQ(send(kCmdInitNext), Ids{});
  SetStartupCommandEnabled(kCmdEFileStatus, false);
  // The disabled entry is passed over within the same step, so the one after it comes at once and
  // not an empty answer.
  EXPECT_EQ(send(kCmdInitReturnPass), Ids{kCmdOfferStateReturn});
}

TEST(PendingActionTest, ShowsByTheActionOnlyForItsDocument) {
  // Logs which way of showing was chosen, so the order of the calls can be compared at the end.
  struct Files : ztpPendingActionBase {
    void ShowOrdinary(zafDocument*, bool) override { log.push_back("ordinary"); }
    void ShowPlain(zafDocument*, bool) override { log.push_back("plain"); }
    void GoToScreen(zafDocument*, std::uint16_t screen, std::uint32_t, std::uint32_t) override {
      log.push_back("screen " + std::to_string(screen));
    }
    std::vector<std::string> log;
  };
  zafDocument a;
  zafDocument b;
  Files files;
  files.Set(&a, 12, 0, 0, true);
  EXPECT_EQ(files.GetState(), ztpPendingActionBase::kScreenInterview);
  // Logs "ordinary" and drops the action for screen 12, so the following call for its own document
  // a is "ordinary" too.
  files.ShowPending(&b, true);  // another document first: the action goes
  files.ShowPending(&a, true);
  files.Set(&a, 7, 0, 0, false);
  EXPECT_EQ(files.GetState(), ztpPendingActionBase::kScreen);
  // This time the action's own document comes first, which logs "screen 7".
  files.ShowPending(&a, true);
  files.SetSuppressShow(&b);
  // Adds nothing to the log, because the show for b was suppressed just before. That leaves three
  // entries from four calls.
  files.ShowPending(&b, true);
  EXPECT_EQ(files.log, (std::vector<std::string>{"ordinary", "ordinary", "screen 7"}));
  EXPECT_EQ(files.GetState(), ztpPendingActionBase::kNone);
}

}  // namespace
