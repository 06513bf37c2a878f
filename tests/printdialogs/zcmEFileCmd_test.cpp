// The e-file command target: every command disabled and idle without the
// interview; the screens each command shows; the start-up check asking for
// a rejected return always and for a filed one only after 12 hours on the
// program's clock, and the print warning's status command.
#include "efile/filing/zcmEFileCmd.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/zbsResourceModule.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "tests/printdialogs/dialog_fixture.h"
#include "tests/support/product_texts.h"

namespace {

// Answers the command target's questions from plain fields that a test sets directly. As it
// starts, the interview is active and filing is allowed, but no reply and no filing time are
// stored.
class FakeFiling : public zcmEFileServices {
 public:
  bool IsInterviewActive() override { return interview; }
  bool CanFile() override { return canFile; }
  std::string GetMainFormSetName() override { return "FED"; }
  // Differs from the main form set's name on purpose of the lookup: with "FEDSTATUS" and "FED" as
  // separate keys, a test can tell which of the two found a reply.
  std::string GetEFileStatusText() override { return "FEDSTATUS"; }
  // For an unknown key state is left untouched, so the caller may use it only after true.
  bool FindEFileReply(const std::string& key, std::uint32_t* state) override {
    auto it = replies.find(key);
    if (it == replies.end()) return false;
    *state = it->second;
    return true;
  }
  std::vector<std::string> GetFormSetNames() override { return {"FED", "CA"}; }
  // A stored time of 0 means that none is kept. The value is written in both cases, and the result
  // tells whether it counts.
  bool GetEFileStatusTime(std::time_t* time) override {
    *time = stored;
    return stored != 0;
  }
  void GoToScreen(std::uint16_t screen) override { screens.push_back(screen); }

  bool interview = true;
  bool canFile = true;
  std::map<std::string, std::uint32_t> replies;
  std::time_t stored = 0;
  // The screens in the order they were asked for; a command that does nothing adds no entry.
  std::vector<std::uint16_t> screens;
};

class StateUI : public afxCmdUI {
 public:
  // Replaces the base's Enable, so it has to note in m_bEnableChanged itself that a handler has
  // decided the state.
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  // Starts as false, so a command that nobody enables counts as disabled.
  bool enabled = false;
};

// The target with the question answered by the test.
class AnsweredTarget : public zcmEFileCmd {
 public:
  bool answer = true;
  std::vector<std::uint16_t> asked;

 protected:
  // Keeps the question's text id and gives the prepared answer, so no message box opens.
  bool AskUser(std::uint16_t textId) override {
    asked.push_back(textId);
    return answer;
  }
};

class EFileTarget : public PrintDialogTest {
 protected:
  void SetUp() override {
    PrintDialogTest::SetUp();
    // The services are installed as a pointer to a member of this fixture. TearDown must therefore
    // put the previous ones back before the fixture is gone.
    previous = zcmSetEFileServices(&filing);
  }
  void TearDown() override {
    zcmSetEFileServices(previous);
    PrintDialogTest::TearDown();
  }
  // Hides the fixture's Enabled for dialog controls. Each call uses a new StateUI, so an earlier
  // answer cannot carry over.
  bool Enabled(zcmEFileCmd* target, std::uint16_t command) {
    StateUI ui;
    ui.m_nID = command;
    ui.DoUpdate(target, true);
    return ui.enabled;
  }
  // Reads the program's clock, which the tests move by hand, and not the system's. Times stored
  // from it therefore age exactly as far as clock.Advance goes.
  static std::time_t Now() {
    zbsClockReading now;
    EXPECT_TRUE(zbsReadClock(&now));
    return std::mktime(&now.local);
  }

  FakeFiling filing;
  zcmEFileServices* previous = nullptr;
};

TEST_F(EFileTarget, WithoutTheInterviewTheCommandsAreDisabledAndDoNothing) {
  // Without a stored reply the command for the filing forms would be disabled from the start, and
  // the later checks would prove nothing about the interview.
  filing.replies["FED"] = 1;
  AnsweredTarget target;
  const std::uint16_t commands[] = {zcmEFile::kFileElectronically, zcmEFile::kCheckStatus, zcmEFile::kPrintFilingForms};
  for (std::uint16_t command : commands) EXPECT_TRUE(Enabled(&target, command)) << command;
  filing.interview = false;
  for (std::uint16_t command : commands) {
    EXPECT_FALSE(Enabled(&target, command)) << command;
    // A disabled command that arrives anyway is still taken as handled; what shows that it did
    // nothing is the empty list of screens.
    EXPECT_TRUE(target.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) << command;
  }
  EXPECT_TRUE(filing.screens.empty());
  // A return that the filing check refuses: disabled too.
  filing.interview = true;
  filing.canFile = false;
  for (std::uint16_t command : commands) EXPECT_FALSE(Enabled(&target, command)) << command;
  // Without services nothing is offered.
  zcmSetEFileServices(nullptr);
  for (std::uint16_t command : commands) EXPECT_FALSE(Enabled(&target, command)) << command;
  zcmSetEFileServices(&filing);
}

TEST_F(EFileTarget, EachCommandShowsItsScreen) {
  AnsweredTarget target;
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kFileElectronically, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kCheckStatus, CN_COMMAND, nullptr, nullptr));
  // Filing forms: none stored (disabled, nothing shown), then under the
  // status text, then under the main form set's name.
  EXPECT_FALSE(Enabled(&target, zcmEFile::kPrintFilingForms));
  // Handled without showing anything, which is why six commands leave five screens in the list
  // below.
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kPrintFilingForms, CN_COMMAND, nullptr, nullptr));
  filing.replies["FEDSTATUS"] = 1;
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kPrintFilingForms, CN_COMMAND, nullptr, nullptr));
  // Both replies are stored now, and the one under the main form set's name wins.
  filing.replies["FED"] = 1;
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kPrintFilingForms, CN_COMMAND, nullptr, nullptr));
  // Still 0 although kCheckStatus has already shown the status screen: of these commands it is
  // kShowStatus that sets the flag.
  EXPECT_EQ(target.GetStatusShownFlag(), 0);
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kShowStatus, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(target.GetStatusShownFlag(), 1);
  EXPECT_EQ(filing.screens, (std::vector<std::uint16_t>{zcmEFile::kFilingScreen, zcmEFile::kStatusScreen,
                                                        zcmEFile::kFilingFormsByStatus, zcmEFile::kFilingFormsByMainSet,
                                                        zcmEFile::kStatusScreen}));
}

TEST_F(EFileTarget, TheStartupCheckAsksForARejectedReturnAndForAFiledOneAfterTwelveHours) {
  // State 1 is a filed return and 4 a rejected one; 0 means that no reply is stored. Twelve hours
  // are 12 * 3600 = 43200 seconds, and that exact age does not yet bring the question: one second
  // more does.
  struct Case {
    const char* name;
    std::uint32_t state;
    std::uint32_t secondsAgo;
    bool answer;
    std::vector<std::uint16_t> asked;
    std::vector<std::uint16_t> screens;
  } cases[] = {
      {"filed, 12 hours ago", 1, 43200, true, {}, {}},
      {"filed, 12 hours and a second ago", 1, 43201, true, {zcmEFile::kFiledQuestion}, {zcmEFile::kStatusScreen}},
      {"filed long ago, declined", 1, 90000, false, {zcmEFile::kFiledQuestion}, {}},
      {"rejected just now", 4, 0, true, {zcmEFile::kRejectedQuestion}, {zcmEFile::kStatusScreen}},
      {"no reply stored", 0, 90000, true, {}, {}},
  };
  for (const Case& c : cases) {
    filing.replies.clear();
    filing.screens.clear();
    // Stored under "CA", the second form set, so the check has to look beyond the main one.
    if (c.state != 0) filing.replies["CA"] = c.state;
    // The time is stored first and the clock moved afterwards, so the filing is exactly secondsAgo
    // old. Taking the time anew for each case keeps the advances of earlier cases from adding up.
    filing.stored = Now();
    clock.Advance(c.secondsAgo * 1000u);
    AnsweredTarget target;
    target.answer = c.answer;
    EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kStartupStatusCheck, CN_COMMAND, nullptr, nullptr)) << c.name;
    EXPECT_EQ(target.asked, c.asked) << c.name;
    EXPECT_EQ(filing.screens, c.screens) << c.name;
    // The flag follows the screen and not the question: a declined question leaves it at 0.
    EXPECT_EQ(target.GetStatusShownFlag(), c.screens.empty() ? 0 : 1) << c.name;
  }
  // Without the interview nothing is asked.
  filing.interview = false;
  // A rejected return would bring the question at once, so the silence comes from the missing
  // interview.
  filing.replies["CA"] = 4;
  AnsweredTarget quiet;
  EXPECT_TRUE(quiet.OnCmdMsg(zcmEFile::kStartupStatusCheck, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(quiet.asked.empty());
}

TEST_F(EFileTarget, TheRejectedQuestionOffersContinueAndCancel) {
  // Must outlive the message box, whose captions are compared with the product's texts.
  testsupport::ProductTexts texts(CALVARIN_BUILD_DIR "/resources/product.res");
  filing.replies["FED"] = 4;
  std::vector<std::string> buttons;
  // Runs while the box is open. Controls 1002 and 1003 are read as the two buttons, and sending
  // 1002 then chooses "Continue", which leads to the status screen.
  responder.AnswerWith(8000, [&](HWND box) {
    for (int id = 1002; id <= 1003; ++id) {
      char text[64] = {};
      GetDlgItemText(box, id, text, sizeof text);
      buttons.push_back(text);
    }
    SendMessage(box, WM_COMMAND, 1002, 0);
  });
  // The class itself and not AnsweredTarget, so the real question box opens.
  zcmEFileCmd target;
  EXPECT_TRUE(target.OnCmdMsg(zcmEFile::kStartupStatusCheck, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(filing.screens, std::vector<std::uint16_t>{zcmEFile::kStatusScreen});
  EXPECT_EQ(buttons, (std::vector<std::string>{"Continue", "Cancel"}));
}

}  // namespace
