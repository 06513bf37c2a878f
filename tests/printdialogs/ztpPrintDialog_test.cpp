// The product's printing dialog: Choose... lists the return's forms as the
// form windows' dialog does, never a supporting-details form, and leaves
// the printing dialog with the focus.
#include "printing/jobs/ztpPrintDialog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/printdialogs/dialog_fixture.h"

namespace {

namespace ids = zflPrintDialogIds;

// The library with a supporting-details form (kind 8) that prints.
class ProductPrintDialogTest : public PrintDialogTest {
 protected:
  std::string Library() const override {
    return PrintDialogLibrary(
        "  group\n    form DETAILS\n      set FED 1\n      number 4\n      kind 8\n      title \"Details\"\n"
        "    end\n    block 1900 fields\n      field AMT type 10\n      field __POR__ type 10\n    end\n  end\n");
  }
};

TEST_F(ProductPrintDialogTest, TheProductsChooseLeavesOutSupportingDetailsAndGivesTheFocusBack) {
  auto document = NewDocument();
  ztfForm* main = MakeForm(document.get(), "F1040");
  ASSERT_NE(main, nullptr);
  // Supporting details hang under a field of their parent (its AMT).
  zbsStatus status = 0;
  ztfForm* details = main->CreateChildForm(&status, zbsId8("DETAILS"), 0, 1, 0);
  ASSERT_NE(details, nullptr) << status;
  ASSERT_EQ(details->GetKind(), 8);
  ASSERT_EQ(details->StoreValue(2, "1"), 0);  // it prints
  std::vector<std::string> lines;
  responder.AnswerWith(ids::kFormChoice, [&](HWND list) {
    HWND box = GetDlgItem(list, ids::kFormList);
    for (LRESULT i = 0; i < SendMessage(box, LB_GETCOUNT, 0, 0); ++i) {
      char text[256] = {};
      SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    SendMessage(list, WM_COMMAND, IDCANCEL, 0);
  });
  bool focused = false;
  responder.AnswerWith(ids::kPaperOnly, [&](HWND dialog) {
    Click(dialog, ids::kSelected);
    Click(dialog, ids::kChoose);
    HWND focus = GetFocus();
    focused = focus == dialog || IsChild(dialog, focus);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  for (bool product : {false, true}) {
    lines.clear();
    focused = false;
    zflPrintOptions options;
    std::unique_ptr<zflPrintDialog> dialog =
        product ? std::make_unique<ztpPrintDialog>(ids::kPaperOnly, &options, document.get())
                : std::make_unique<zflPrintDialog>(ids::kPaperOnly, &options, document.get());
    (void)dialog->RunModal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Form 1040"), lines.end()) << product;
    // A printing supporting-details form is never listed (the return's
    // form list leaves kind 8 out for the form windows' dialog too).
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Details"), lines.end()) << product;
    EXPECT_TRUE(focused) << product;
  }
}

}  // namespace
