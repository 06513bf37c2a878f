// The form selection dialog: the items by name in order, the chosen item's
// description under "Selection:", and OK without a selection as Cancel.
#include "formviews/zweFormSelectDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "tests/support/golden.h"
#include "tests/formviews/document_fixture.h"

namespace {

// Drives a modal dialog from inside its own message loop. The test lends the dialog pointers to
// two local items and an address for the choice, and the registered answer runs during RunModal,
// where it reads the list and presses OK. What it saw comes back through locals captured by
// reference, so they are checked only after RunModal returns.
class Item : public zweSelectItem {
 public:
  Item(std::string name, std::string description) : m_name(std::move(name)), m_description(std::move(description)) {}
  std::string GetName() const override { return m_name; }
  std::string GetDescription() const override { return m_description; }

 private:
  std::string m_name;
  std::string m_description;
};

TEST_F(DocumentTest, TheFormSelectionDialogGivesTheChosenItemOnly) {
  wgInstallWindowDCs();
  wxRegisterControls();
  Item w2("W-2", "Wage and Tax Statement");
  Item schedA("Schedule A", "Itemized Deductions");
  const std::vector<zweSelectItem*> items{&w2, &schedA};
  std::vector<std::string> names;
  std::string shown;
  bool select = true;
  responder.AnswerWith(zweFormSelectDialog::kTemplate, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, zweFormSelectDialog::kList);
    names.clear();
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      // LB_GETTEXT takes no buffer length, so item names here must stay under 64 characters.
      char text[64] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    if (select) {
      SendMessage(list, LB_SETCURSEL, 1, 0);
      // LB_SETCURSEL does not notify the parent, so the notification a user's click would cause is
      // sent by hand before the description is read.
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweFormSelectDialog::kList, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(list));
      char text[128] = {};
      GetDlgItemText(dialog, zweFormSelectDialog::kSelection, text, sizeof text);
      shown = text;
      ShowWindow(dialog, SW_SHOW);
      HBITMAP picture = wxCaptureWindow(dialog);
      testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/form_select_dialog.pgm");
      DeleteObject(picture);
    }
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zweSelectItem* chosen = nullptr;
  zweFormSelectDialog dialog(items, &chosen);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(names, (std::vector<std::string>{"W-2", "Schedule A"}));
  EXPECT_EQ(shown, "Itemized Deductions");
  EXPECT_EQ(chosen, &schedA);

  select = false;
  // The first run left this pointing at Schedule A; cleared, it shows whether the second run
  // writes a choice.
  chosen = nullptr;
  zweFormSelectDialog none(items, &chosen);
  EXPECT_EQ(none.RunModal(), IDCANCEL);
  EXPECT_EQ(chosen, nullptr);
}

}  // namespace
