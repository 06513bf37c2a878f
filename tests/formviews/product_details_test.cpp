// The product's supporting-details dialog over line 21 of Form 1040 of the
// default library: Remove asks once, and a second time when the line holds
// imported data; the list goes only after every answer agrees.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "formviews/zweFieldItemize.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpFormView.h"
#include "shell/product/ztpSupportingDetailsDialog.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/compiled_library.h"

namespace {

using formviewtest::FormWindowTest;

constexpr std::uint16_t kLine21 = 34;

// The import's removal pass: it finds linked items only on the field named
// and notes what it was asked.
struct FakeImport : ztrImportServices {
  // The caller owns the pass and may drop it at any time, so what it sees goes into the owner,
  // which the test can still read after the dialog is gone.
  struct Pass : ztrImportRemovalPass {
    FakeImport* owner;
    explicit Pass(FakeImport* o) : owner(o) {}
    // Answers true for whatever position it is given, so the caller goes on to the unlinking. A
    // later call overwrites the position noted before.
    bool CollectLinkedItems(ztfForm* form, std::uint16_t field, std::uint16_t row) override {
      owner->collected = {form, field, row};
      return true;
    }
    zbsStatus RunOnLinkedItems() override {
      ++owner->unlinked;
      return 0;
    }
  };
  int HasImportedData(ztfFormSetBase*) override { return 2; }
  std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument*, int mode) override {
    EXPECT_EQ(mode, 2);
    return std::make_unique<Pass>(this);
  }
  // Starts with a null form, so the comparison with the real form fails if the pass was never
  // asked.
  std::tuple<ztfForm*, std::uint16_t, std::uint16_t> collected{nullptr, 0, 0};
  int unlinked = 0;
};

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
  // Looks the list up afresh on each call and gives null when none hangs on the line. After a
  // dialog has run, use this rather than an earlier details pointer, since Remove may have deleted
  // that form.
  ztfFormBase* Attached() {
    zbsStatus status = 0;
    return form->FindSupportingDetails(kLine21, 0, &status);
  }
  // Sets the linked-import flag on the line's own entry in the form, not on the details list. Its
  // assertions return from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void MarkLineImported() {
    ASSERT_EQ(form->Lock(), 0);
    zbsStatus status = 0;
    ztfField* entry = form->GetField(&status, kLine21, 0, true);
    if (entry == nullptr) {  // the line holds no entry yet: one with a value
      // The lock is given up while the value is stored and taken again before the entry is
      // fetched, so the entry pointer is used under the same lock it was obtained under.
      ASSERT_EQ(form->Unlock(), 0);
      ASSERT_EQ(testsupport::StoreNumber(form, kLine21, 0, 40), 0);
      ASSERT_EQ(form->Lock(), 0);
      entry = form->GetField(&status, kLine21, 0, true);
    }
    ASSERT_NE(entry, nullptr);
    // The flag is or-ed in, which keeps the entry's other flags.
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
    bool import = false;  // the import's services are installed
  };
  // The cases without import come first because the test never takes the import flag off the line
  // again.
  const Case cases[] = {
      {"cancelled", false, {1}, {remove}, false},
      {"plain list", false, {0}, {remove}, true},
      {"imported, cancelled first", true, {1}, {remove}, false},
      {"imported, no", true, {0, 1}, {remove, unlink}, false},
      // Yes unlinks the line's data through the import; without it the
      // list stays.
      {"imported, yes, no import", true, {0, 0}, {remove, unlink}, false},
      {"imported, yes", true, {0, 0}, {remove, unlink}, true, true},
  };
  FakeImport import;
  std::vector<std::string> asked;
  std::size_t next = 0;
  const Case* current = nullptr;
  // Answers each message box as it opens: it notes the text, then presses the next button of the
  // current case. For answers {0, 1} the first box gets the first button and the second box the
  // one after it.
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    char text[512] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    asked.emplace_back(text);
    // A question beyond the listed answers gets button 1, so the box still closes, and its text
    // makes the comparison of the questions fail.
    const int answer = next < current->answers.size() ? current->answers[next++] : 1;
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + answer, BN_CLICKED), 0);
  });
  bool removeSet = false;
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweDetailsIds::kRemove, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, zweDetailsIds::kRemove)));
    // SendMessage returns after Remove has been handled, message boxes included. An agreed removal
    // may have ended the dialog by then; otherwise Close ends the modal loop.
    if (IsWindow(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweDetailsIds::kClose, BN_CLICKED), 0);
  });
  for (const Case& c : cases) {
    ztfForm* details = Details();
    ASSERT_NE(details, nullptr) << c.name;
    // One amount, so that the list isn't empty when the dialog closes and a refused removal can be
    // told from a list that went away.
    ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 40), 0);
    if (c.imported) {
      ASSERT_NO_FATAL_FAILURE(MarkLineImported());
    }
    EXPECT_EQ(IsDetailsFieldImported(details, document), c.imported) << c.name;
    asked.clear();
    next = 0;
    // Must be set before the dialog runs, as the message box answer reads the case through this
    // pointer.
    current = &c;
    import.unlinked = 0;
    ztrImportServices::Install(c.import ? &import : nullptr);
    {
      ztpSupportingDetailsDialog dialog(document, details);
      (void)dialog.RunModal();
      // Read while the dialog still exists; the block destroys it before the list is looked up.
      removeSet = dialog.IsRemoveSet();
    }
    // Taken out again before the next case, and before the local import object goes out of scope.
    ztrImportServices::Install(nullptr);
    if (c.import) {
      EXPECT_EQ(import.unlinked, 1) << c.name;
      EXPECT_EQ(import.collected, std::make_tuple(form, kLine21, std::uint16_t{0})) << "the itemized line";
    }
    EXPECT_EQ(asked, c.asked) << c.name;
    EXPECT_EQ(removeSet, c.removed) << c.name;
    EXPECT_EQ(Attached() == nullptr, c.removed) << c.name;
    // A list that was kept is deleted here, so the next case starts with a new one.
    if (Attached() != nullptr) {
      zbsStatus status = 0;
      ztfForm::AsForm(Attached())->Delete(&status);
    }
  }
}

TEST_F(ProductDetailsTest, TheListShowsInTheProductsTableWithItsLinesAndScrollsSidewaysWhenMagnified) {
  ztfForm* details = Details();
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(testsupport::StoreText(details, 1, 1, "Rent"), 0);
  ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 40), 0);
  ASSERT_EQ(testsupport::StoreText(details, 1, 2, "Gas"), 0);
  ASSERT_EQ(testsupport::StoreNumber(details, 2, 2, 25), 0);
  // Filled while the dialog is open, since the view and its window are gone once RunModal returns,
  // and checked afterwards.
  struct Seen {
    bool table = false, sameForm = false, sideways = false;
    RECT client{}, first{}, second{}, window{}, closeButton{};
    std::uint16_t hitField = 0, hitRow = 0;
  } seen;
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    auto* owner = dynamic_cast<zweFormDialog*>(afxWnd::FromHandlePermanent(dialog));
    zweFormView* view = owner != nullptr ? owner->GetView() : nullptr;
    ASSERT_NE(view, nullptr);
    seen.table = dynamic_cast<ztpFormView*>(view) != nullptr &&
                 GetDlgCtrlID(view->m_hWnd) == static_cast<int>(kZtpDetailsTableId);
    seen.sameForm = view->GetForm() == details;
    GetClientRect(view->m_hWnd, &seen.client);
    EXPECT_EQ(view->GetFieldRect(&seen.first, 2, 1), 0);
    EXPECT_EQ(view->GetFieldRect(&seen.second, 2, 2), 0);
    // Aims at the middle of the second line's amount, using the rectangle just measured. All
    // measuring comes before the zoom, which would move the fields.
    EXPECT_EQ(view->HitTest(&seen.hitField, &seen.hitRow, (seen.second.left + seen.second.right) / 2,
                            (seen.second.top + seen.second.bottom) / 2),
              0);
    GetWindowRect(dialog, &seen.window);
    GetWindowRect(GetDlgItem(dialog, zweDetailsIds::kClose), &seen.closeButton);
    ShowWindow(dialog, SW_SHOW);
    Pump();
    HBITMAP picture = wxCaptureWindow(dialog);
    if (const char* out = std::getenv("CALVARIN_SAVE_PNG")) wgSaveBitmapPng(picture, out);
    DeleteObject(picture);
    // Magnified beyond the dialog's width, the list can be scrolled sideways.
    view->SetFitOnResize(false, false);
    // Fitting to the window is switched off first, so the 200 percent holds and isn't replaced by
    // a fitted scale.
    view->SetZoom(200, true);
    seen.sideways = (GetWindowLongPtr(view->m_hWnd, GWL_STYLE) & WS_HSCROLL) != 0;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zweDetailsIds::kClose, BN_CLICKED), 0);
  });
  // The plain dialog runs first, then the product's, over the same details form. Clearing the
  // record keeps the first run's findings from passing for the second's.
  for (bool product : {false, true}) {
    seen = Seen{};
    {
      std::unique_ptr<zweSupportingDetailsDialog> dialog =
          product ? std::make_unique<ztpSupportingDetailsDialog>(document, details)
                  : std::make_unique<zweSupportingDetailsDialog>(document, details);
      EXPECT_EQ(dialog->RunModal(), IDOK);
    }
    EXPECT_EQ(seen.table, product) << "the product's list is its table (control 10004)";
    EXPECT_EQ(seen.sideways, product) << product;
    EXPECT_TRUE(seen.sameForm);
    // Both lines lie inside the list, the second below the first, and a
    // click on the second line's amount lands on it.
    EXPECT_GE(seen.first.top, seen.client.top);
    EXPECT_LE(seen.second.bottom, seen.client.bottom);
    EXPECT_GT(seen.second.top, seen.first.top);
    EXPECT_EQ(seen.hitField, 2);
    EXPECT_EQ(seen.hitRow, 2);
    // Both rectangles are in screen coordinates, so they compare directly; the field rectangles
    // above are compared with the view's client area instead.
    EXPECT_LT(seen.closeButton.bottom, seen.window.bottom);
    EXPECT_GT(seen.closeButton.top, seen.window.top);
    ASSERT_NE(Attached(), nullptr) << "closing with lines keeps them";
  }
  zbsStatus status = 0;
  ztfForm::AsForm(Attached())->Delete(&status);
}

}  // namespace
