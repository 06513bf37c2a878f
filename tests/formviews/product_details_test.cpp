// The product's supporting-details dialog over line 21 of Form 1040 of the
// default library: Remove asks once, and a second time when the line holds
// imported data; the list goes only after every answer agrees.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "formviews/zweFieldItemize.h"
#include "returnmodel/ztfField.h"
#include "returnmodel/ztfFieldDrill.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpFormView.h"
#include "shell/product/ztpSupportingDetailsDialog.h"
#include "tests/formviews/formview_fixture.h"
#include "tests/support/compiled_library.h"

namespace {

using formviewtest::FormWindowTest;

constexpr std::uint16_t kLine21 = 34;

class ProductDetailsTest : public FormWindowTest {
 protected:
  ztfForm* Details() {
    ztfFormOpener opener;
    ztfFieldDrill drill(&opener, form, kLine21, nullptr, 0);
    zbsStatus status = 0;
    ztfForm* details = drill.GetTargetForm(&status);
    EXPECT_TRUE(status == 0 || status == zbs::kEndOfEnum) << status;
    return details;
  }
  ztfFormBase* Attached() {
    zbsStatus status = 0;
    return form->FindSupportingDetails(kLine21, 0, &status);
  }
  void MarkLineImported() {
    ASSERT_EQ(form->Lock(), 0);
    zbsStatus status = 0;
    ztfField* entry = form->GetField(&status, kLine21, 0, true);
    if (entry == nullptr) {  // the line holds no entry yet: one with a value
      ASSERT_EQ(form->Unlock(), 0);
      ASSERT_EQ(testsupport::StoreNumber(form, kLine21, 0, 40), 0);
      ASSERT_EQ(form->Lock(), 0);
      entry = form->GetField(&status, kLine21, 0, true);
    }
    ASSERT_NE(entry, nullptr);
    entry->SetFlags(entry->GetFlags() | kFieldLinkedImport);
    ASSERT_EQ(form->Unlock(), 0);
  }
};

TEST_F(ProductDetailsTest, RemoveAsksAgainForImportedDataAndRemovesOnlyWhenEveryAnswerAgrees) {
  const std::string remove = "Remove supporting details?";
  const std::string unlink = zafLoadText(kIdsRemoveLinkedDetails);
  ASSERT_FALSE(unlink.empty());
  struct Case {
    const char* name;
    bool imported;
    std::vector<int> answers;  // the buttons pressed, first = 0, in turn
    std::vector<std::string> asked;
    bool removed;
  };
  const Case cases[] = {
      {"cancelled", false, {1}, {remove}, false},
      {"plain list", false, {0}, {remove}, true},
      {"imported, cancelled first", true, {1}, {remove}, false},
      {"imported, no", true, {0, 1}, {remove, unlink}, false},
      // Yes would unlink the data, which the finance-product link does; until
      // it exists the list stays.
      {"imported, yes", true, {0, 0}, {remove, unlink}, false},
  };
  std::vector<std::string> asked;
  std::size_t next = 0;
  const Case* current = nullptr;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[512] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    asked.emplace_back(text);
    const int answer = next < current->answers.size() ? current->answers[next++] : 1;
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + answer, BN_CLICKED), 0);
  });
  bool removeSet = false;
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweDetailsIds::kRemove, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, zweDetailsIds::kRemove)));
    if (IsWindow(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweDetailsIds::kClose, BN_CLICKED), 0);
  });
  for (const Case& c : cases) {
    ztfForm* details = Details();
    ASSERT_NE(details, nullptr) << c.name;
    ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 40), 0);
    if (c.imported) {
      ASSERT_NO_FATAL_FAILURE(MarkLineImported());
    }
    EXPECT_EQ(IsDetailsFieldImported(details, document), c.imported) << c.name;
    asked.clear();
    next = 0;
    current = &c;
    {
      ztpSupportingDetailsDialog dialog(document, details);
      (void)dialog.RunModal();
      removeSet = dialog.IsRemoveSet();
    }
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(removeSet, c.removed) << c.name;
    EXPECT_EQ(Attached() == nullptr, c.removed) << c.name;
    if (Attached() != nullptr) {
      zbsStatus status = 0;
      ztfForm::AsForm(Attached())->Delete(&status);
    }
  }
}

}  // namespace
