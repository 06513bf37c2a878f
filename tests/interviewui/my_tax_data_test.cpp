// My Tax Data over Form 1040 of the default library with typed, imported
// and transferred values, and the error alert's switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zbsId8.h"
#include "interviewui/navigation/znvEnteredData.h"
#include "interviewui/navigation/znvEntry.h"
#include "interviewui/navigation/znvTargets.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

using navigationtest::NavigationTest;

// A value of Form 1040 with the entry flags it gets beside "has a value".
struct Value {
  const char* field;
  std::int32_t amount;
  // With 0 nothing more is asked for, and the list is expected to call the value "Typed".
  std::uint16_t flags;
};

// Swaps the base fixture's document for one opened on the default library, then works on its main
// form. `form` is borrowed from `document`, so it has to be fetched after Open, and the helpers
// below can be used only once SetUp has succeeded.
class MyTaxDataTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    wxRegisterControls();
    // A fatal failure inside Open ends only Open itself; the wrapper makes it end SetUp too,
    // before the form is asked for.
    ASSERT_NO_FATAL_FAILURE(Open("", DEFAULT_LIBRARY));
    form = ztfForm::AsForm(document->GetMainForm());
    ASSERT_NE(form, nullptr);
  }
  // The status is dropped: callers that care, such as Enter, test the returned number against 0
  // instead.
  std::uint16_t Field(const char* key) {
    zbsStatus status = 0;
    return form->FindFieldNumber(zbsId8(key), &status);
  }
  void Enter(const std::vector<Value>& values) {
    for (const Value& v : values) {
      const std::uint16_t field = Field(v.field);
      ASSERT_NE(field, 0) << v.field;
      // Storing comes first because the flags go onto an existing entry, which Find must return
      // for the same field and row 0.
      ASSERT_EQ(testsupport::StoreNumber(form, field, 0, v.amount), 0) << v.field;
      // The entry pointer is used only between Lock and Unlock.
      ASSERT_EQ(form->Lock(), 0);
      ztfField* entry = form->GetFieldValueTable()->Find(field, 0);
      ASSERT_NE(entry, nullptr);
      entry->AddFlags(v.flags);
      (void)form->Unlock();  // given back at once
    }
  }
  std::string Title() {
    zbsString title;
    form->GetTitle(title, true, false);
    return title.GetText();
  }
  std::string Label(const char* key) {
    zbsString label;
    form->GetFieldLabel(label, Field(key), 0);
    return label.GetText();
  }

  ztfForm* form = nullptr;
};

// Either flag alone keeps a value off the list, but both together put it on as "Typed". So six
// values go in and four lines come out: L7, L8A, L9 and L13.
TEST_F(MyTaxDataTest, ListsEachEnteredValueWithItsLineAndSource) {
  ASSERT_NO_FATAL_FAILURE(Enter({
      {"L7", 52000, 0},                                          // typed
      {"L8A", 120, 0x80},                                        // imported
      {"L9", 300, 0x4},                                          // transferred
      {"L10", 75, ztfEntryFlag::kCalculated},                    // calculated: not listed
      {"L12", 40, ztfEntryFlag::kFromDetails},                   // details alone: not listed
      {"L13", 900, ztfEntryFlag::kCalculated | ztfEntryFlag::kFromDetails},  // listed
  }));
  std::vector<znvEnteredLine> lines;
  ASSERT_EQ(znvCollectEnteredLines(document->GetFormSet(), znvSourceTexts::Load(), &lines), 0);
  struct Want {
    const char* field;
    const char* value;
    const char* source;
  };
  const Want wants[] = {
      {"L7", "52,000", "Typed"}, {"L8A", "120", "Import"}, {"L9", "300", "Transfer"}, {"L13", "900", "Typed"}};
  // Stops the test before the loop can index past `wants`. Lines are compared by position, so
  // their order counts as well.
  ASSERT_EQ(lines.size(), std::size(wants));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line, value, source;
    zafEnteredDataList::SplitLine(lines[i].text, &line, &value, &source);
    EXPECT_EQ(line, Title() + ", " + Label(wants[i].field)) << i;
    EXPECT_EQ(value, wants[i].value) << i;
    EXPECT_EQ(source, wants[i].source) << i;
    EXPECT_EQ(lines[i].form, form);
    EXPECT_EQ(lines[i].field, Field(wants[i].field));
  }
  EXPECT_TRUE(znvHasEnteredData(document->GetFormSet()));
  EXPECT_TRUE(znvHasTransferredData(document->GetFormSet()));
}

TEST_F(MyTaxDataTest, TheDialogSelectsTheFieldBeingEditedAndGoesToTheChosenOne) {
  ASSERT_NO_FATAL_FAILURE(Enter({{"L7", 52000, 0}, {"L8A", 120, 0x80}, {"L9", 300, 0x4}}));
  document->SetActiveForm(form);
  // Must be set before the dialog opens: L8A is the second of the three lines, hence the expected
  // selection index 1.
  form->SetCurrentField(Field("L8A"), 0);
  znvEntry entry(document.get());
  // LB_GETCURSEL gives -1 when nothing is selected, so a remaining -2 means the dialog's answer
  // never ran.
  int selected = -2;
  int count = 0;
  responder.AnswerWith(zafEnteredDataDialog::kTemplate, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, zafEnteredDataDialog::kList);
    count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, zafEnteredDataDialog::kGoToForm)));
    // RDW_UPDATENOW paints the dialog and its controls before the call returns, so the capture
    // doesn't catch an unpainted window.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HBITMAP got = wxCaptureWindow(dialog);
    ASSERT_NE(got, nullptr);
    ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_my_tax_data.png", CALVARIN_TEST_DATA "/interviewui/my_tax_data.png");
    DeleteObject(got);
    // The user picks the third line and goes to its form.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    // LB_SETCURSEL doesn't notify the parent, so the test sends the LBN_SELCHANGE that a user's
    // click would cause. Index 2 is L9, the field expected in `shown` below.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zafEnteredDataDialog::kList, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(list));
    SendMessage(dialog, WM_COMMAND, zafEnteredDataDialog::kGoToForm, 0);
  });
  entry.ShowEnteredData();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->shown[0].form, form);
  EXPECT_EQ(document->shown[0].field, Field("L9"));
  EXPECT_EQ(document->shown[0].row, 0);
}

TEST_F(MyTaxDataTest, AReturnWithoutEnteredValuesListsNothingAndOffersNoForm) {
  znvEntry entry(document.get());
  // Both start at values the checks reject, so the test can't pass without the dialog having
  // appeared.
  int count = -1;
  bool goEnabled = true;
  responder.AnswerWith(zafEnteredDataDialog::kTemplate, [&](HWND dialog) {
    count = static_cast<int>(SendDlgItemMessage(dialog, zafEnteredDataDialog::kList, LB_GETCOUNT, 0, 0));
    goEnabled = IsWindowEnabled(GetDlgItem(dialog, zafEnteredDataDialog::kGoToForm));
    // A message sent straight to the dialog arrives even though the button is disabled, so this
    // also checks that the command itself opens no form without a choice.
    SendMessage(dialog, WM_COMMAND, zafEnteredDataDialog::kGoToForm, 0);
  });
  entry.ShowEnteredData();
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(goEnabled);
  EXPECT_FALSE(entry.HasChoice());
  EXPECT_TRUE(document->shown.empty());
  EXPECT_FALSE(znvHasEnteredData(document->GetFormSet()));

  // A chosen line without a field number opens nothing.
  entry.SetChoice(form, 0, 0, true);
  entry.GoToChosenField();
  EXPECT_TRUE(document->shown.empty());
}

class AlertTest : public MyTaxDataTest {
 protected:
  // Puts the test's own entry table under the alert and counts the dialogs, while still running
  // the real one.
  struct Alert : znvErrorAlert {
    using znvErrorAlert::znvErrorAlert;
    ztpEntryTable* GetEntryTable() const override { return table; }
    INT_PTR RunDialog(znvErrorAlertDialog& dialog) override {
      ++shown;
      return dialog.DoModal();
    }
    // Not owned; the test has to set it before the first ShowAlert and keep the table alive as
    // long as the alert.
    ztpEntryTable* table = nullptr;
    int shown = 0;
  };
};

TEST_F(AlertTest, AnAlertShowsForTheCurrentFormUpToCode26AndCanTurnAlertsOff) {
  ztpEntryTable table;
  Alert alert(document.get());
  alert.table = &table;
  document->SetActiveForm(form);
  bool hide = false;
  std::string text;
  // This one answer serves both dialogs, and it reads `hide` by reference, so changing the
  // variable between alerts decides whether the box gets ticked.
  responder.AnswerWith(znvErrorAlertDialog::kTemplate, [&](HWND dialog) {
    char buffer[256] = {};
    GetDlgItemText(dialog, znvErrorAlertDialog::kText, buffer, sizeof buffer);
    text = buffer;
    if (hide) CheckDlgButton(dialog, znvErrorAlertDialog::kHide, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // Code 27 is just past the limit and the next call has no form; both return 0 without a dialog.
  EXPECT_EQ(alert.ShowAlert("Line 7 is too large", form, 27), 0);
  EXPECT_EQ(alert.ShowAlert("Line 7 is too large", nullptr, 3), 0);
  EXPECT_EQ(alert.shown, 0);
  EXPECT_EQ(alert.GetCode(), 3);  // remembered all the same

  EXPECT_EQ(alert.ShowAlert("Line 7 is too large", form, 26), ztf::kAlertTookIt);
  EXPECT_EQ(text, "Line 7 is too large");
  EXPECT_TRUE(table.AreAlertsOn());
  hide = true;
  // Ticking the box affects later alerts only: this one was shown and still reports kAlertTookIt.
  // The same call repeated returns 0, leaving the count at 2.
  EXPECT_EQ(alert.ShowAlert("Line 8 is missing", form, 2), ztf::kAlertTookIt);
  EXPECT_FALSE(table.AreAlertsOn());
  EXPECT_EQ(alert.ShowAlert("Line 8 is missing", form, 2), 0);
  EXPECT_EQ(alert.shown, 2);
  // The menu command turns them on again.
  alert.ToggleAlerts();
  EXPECT_TRUE(table.AreAlertsOn());
}

}  // namespace
