// The product's printing dialog: Choose... lists the return's forms, as the
// form windows' dialog does, and leaves the printing dialog with the focus.
// (Which forms the list leaves out is the list's own test.)
#include "printing/jobs/ztpPrintDialog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "tests/printdialogs/dialog_fixture.h"

namespace {

namespace ids = zflPrintDialogIds;

TEST_F(PrintDialogTest, TheProductsChooseListsTheFormsAndGivesTheFocusBack) {
  auto document = NewDocument();
  ASSERT_NE(MakeForm(document.get(), "F1040"), nullptr);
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
    EXPECT_TRUE(focused) << product;
  }
}

}  // namespace
