// My Tax Data of a return that offers the interview: the Interview button
// goes to the question that asks for the selected line, or says that none
// does and keeps the list open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zbsId8.h"
#include "interviewui/navigation/ztrMyTaxDataDialog.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

using navigationtest::NavigationTest;

// A command base whose interview asks for the fields listed.
class AskingBase : public ztrCmdBase {
 public:
  using ztrCmdBase::ztrCmdBase;
  bool HasInterviewItem(ztfFormSetBase*, ztfFormBase*, std::uint16_t field) override { return field == asked; }
  zbsStatus GoToInterviewItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override {
    went.push_back({form, field, row});
    return 0;
  }
  std::uint16_t asked = 0;
  std::vector<navigationtest::ShownForm> went;
};

class MyTaxDataInterviewTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    wxRegisterControls();
    (void)document->GetTargets()->RemoveTarget(ztrCmdBase::kName);
    zbsStatus status = 0;
    asking = new AskingBase(&status, document.get());
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(asking), 0);
    form = ztfForm::AsForm(document->GetMainForm());
    ASSERT_NE(form, nullptr);
    zbsStatus found = 0;
    field = form->FindFieldNumber(zbsId8("AMT"), &found);
    ASSERT_NE(field, 0);
    ASSERT_EQ(testsupport::StoreNumber(form, field, 0, 125), 0);
    Answer();
  }
  // Runs the dialog: selects the only line and presses the button (then
  // Close, when the dialog is to stay open).
  void Run(ztrEntry& entry, int button, bool staysOpen) {
    press = button;
    close = staysOpen;
    entry.ShowEnteredData();
  }
  void Answer() {
    responder.AnswerWith(ztrMyTaxDataDialog::kTemplate, [this](HWND dialog) {
      HWND list = GetDlgItem(dialog, zafEnteredDataDialog::kList);
      SendMessage(list, LB_SETCURSEL, 0, 0);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zafEnteredDataDialog::kList, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(list));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, ztrMyTaxDataDialog::kInterview)));
      SendMessage(dialog, WM_COMMAND, press, 0);
      if (close) SendMessage(dialog, WM_COMMAND, zafEnteredDataDialog::kClose, 0);
    });
  }

  int press = 0;
  bool close = false;
  AskingBase* asking = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0;
};

TEST_F(MyTaxDataInterviewTest, InterviewGoesToTheQuestionThatAsksForTheLine) {
  asking->asked = field;
  ztrEntry entry(document.get());
  Run(entry, ztrMyTaxDataDialog::kInterview, false);
  ASSERT_EQ(asking->went.size(), 1u);
  EXPECT_EQ(asking->went[0].form, form);
  EXPECT_EQ(asking->went[0].field, field);
  EXPECT_TRUE(document->shown.empty());
}

TEST_F(MyTaxDataInterviewTest, ALineWithoutAQuestionSaysSoAndTheFormButtonStillWorks) {
  int messages = 0;
  responder.AnswerWith(8000, [&](HWND box) {
    ++messages;
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  ztrEntry entry(document.get());
  Run(entry, ztrMyTaxDataDialog::kInterview, true);
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(asking->went.empty());
  EXPECT_TRUE(document->shown.empty());

  Run(entry, zafEnteredDataDialog::kGoToForm, false);
  ASSERT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->shown[0].field, field);
}

}  // namespace
