/*
 * Runs the state list dialog modally with two different choice objects behind it, one for going to
 * a state and one for removing one. The choice decides which lines are offered, the caption and
 * when OK works, and afterwards holds the chosen name. A scripted responder stands in for the
 * user: it reads the open dialog's controls and then sends OK. The choice for going to a state
 * also keeps its result in a profile file, which the next run reads back.
 */
#include "interviewui/navigation/ztrStateListDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "tests/interviewui/interviewui_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using interviewtest::InterviewTest;

class StateListTest : public InterviewTest {
 protected:
  void SetUp() override {
    InterviewTest::SetUp();
    wxRegisterControls();
    dialogs = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/interviewui/interviewui.res");
    ASSERT_NE(dialogs, nullptr);
    // Dialog templates are looked up through the resource handle, so it points at the fixture's
    // module during a test. TearDown puts the program's handle back before that module is freed.
    afxSetResourceHandle(dialogs);
    for (auto [name, flags] : {std::pair{"FED", 0x10000}, std::pair{"CA", 1},
                             std::pair{"NY", 0}, std::pair{"TX", 0}}) {
      auto set = std::make_unique<zfdFormDefSet>(name);
      set->SetFlags(flags);
      sets.push_back(std::move(set));
    }
  }
  void TearDown() override {
    afxSetResourceHandle(program);
    FreeResourceModule(dialogs);
    InterviewTest::TearDown();
  }
  // The pointers are borrowed from sets, which keeps ownership and has to outlive any choice built
  // from them.
  std::vector<zfdFormDefBase*> Definitions() {
    std::vector<zfdFormDefBase*> all;
    for (auto& set : sets) all.push_back(set.get());
    return all;
  }
  // What the list offers, by line.
  static std::vector<std::string> Lines(HWND dialog) {
    HWND list = GetDlgItem(dialog, ztrStateListDialog::kList);
    std::vector<std::string> lines;
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[64] = {};
      // LB_GETTEXT takes no buffer length, so the fixture's titles must stay shorter than 64
      // characters.
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    return lines;
  }
  static int Selection(HWND dialog) {
    return static_cast<int>(SendMessage(GetDlgItem(dialog, ztrStateListDialog::kList), LB_GETCURSEL, 0, 0));
  }

  // The directory is declared before the variable that points at it, because members are
  // initialised in this order and destroyed in reverse.
  testsupport::TempDir config;
  testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  HINSTANCE dialogs = nullptr;
  std::vector<std::unique_ptr<zfdFormDefSet>> sets;
};

TEST_F(StateListTest, GoToStateLeavesOutTheCurrentSetAndRemembersTheChoice) {
  // What each run of the dialog showed (one script serves every run).
  std::vector<std::string> lines;
  // LB_GETCURSEL gives -1 for no selection, so -2 shows that the script has not run.
  int selection = -2;
  bool okEnabled = true;
  responder.AnswerWith(ztrStateListDialog::kTemplate, [&](HWND dialog) {
    lines = Lines(dialog);
    selection = Selection(dialog);
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, ztrStateListDialog::kHelp)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The definitions' titles are their names here (they have no records).
  struct Case {
    const char* remembered;
    int selection;
  } cases[] = {{"", 0}, {"Ohio", 0}, {"TX", 1}};
  // An empty or unlisted remembered name falls back to the first line, CA; "TX" is found on the
  // second line, so the selection is 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    WritePrivateProfileString("Preferences", "SelectedState", c.remembered, "TPRWIN98.INI");
    ztrGoToStateChoice choice("NY", {sets[1].get(), sets[2].get(), sets[3].get()});
    ztrStateListDialog dialog(ztrStateListDialog::kTemplate, &choice);
    EXPECT_EQ(dialog.RunModal(), IDOK);
    EXPECT_EQ(lines, (std::vector<std::string>{"CA", "TX"}));
    EXPECT_EQ(selection, c.selection);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(choice.GetChosenName(), c.selection == 0 ? "CA" : "TX");
    char stored[32] = {};
    GetPrivateProfileString("Preferences", "SelectedState", "", stored, sizeof stored, "TPRWIN98.INI");
    EXPECT_EQ(std::string(stored), choice.GetChosenName());
  }

  // Nothing to offer: OK is disabled, and the dialog ends as cancelled.
  ztrGoToStateChoice none("CA", {sets[1].get()});
  ztrStateListDialog empty(ztrStateListDialog::kTemplate, &none);
  // The script still sends IDOK, but with no line to choose from the dialog ends with IDCANCEL.
  EXPECT_EQ(empty.RunModal(), IDCANCEL);
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(none.GetChosenName(), "");
}

TEST_F(StateListTest, RemoveStateWaitsForAChoiceBeforeItsOkWorks) {
  std::vector<std::string> lines;
  std::string caption, button;
  std::vector<bool> okEnabled;
  responder.AnswerWith(ztrStateListDialog::kTemplate, [&](HWND dialog) {
    lines = Lines(dialog);
    char text[64] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    GetDlgItemText(dialog, IDOK, text, sizeof text);
    button = text;
    HWND ok = GetDlgItem(dialog, IDOK);
    okEnabled.push_back(IsWindowEnabled(ok));
    HWND list = GetDlgItem(dialog, ztrStateListDialog::kList);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL sends no notification itself, so the script sends LBN_SELCHANGE as a user's
    // click would; the dialog enables OK in answer to it.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(ztrStateListDialog::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    okEnabled.push_back(IsWindowEnabled(ok));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ztrRemoveStateChoice choice(Definitions());
  ztrStateListDialog dialog(ztrStateListDialog::kTemplate, &choice);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(caption, "Remove State");
  EXPECT_EQ(button, "Remove");
  EXPECT_EQ(lines, (std::vector<std::string>{"CA", "NY", "TX"}));
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(choice.GetChosenName(), "NY");
}

}  // namespace
