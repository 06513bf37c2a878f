// Form commands over Form 1040 in form windows: Find Next Error, the error
// summary's header, snapshot and Go To Error, removal and its
// confirmations, Select Line, the zoom of all form windows and the labels
// of field kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zfmMagnify.h"
#include "formviews/zweErrorSummary.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditor.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/app/ztpEntryTable.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "platform/winres/wrimages.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "printing/device/zwdListPrintSession.h"
#include "toolkit/status.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdListBox.h"
#include "tests/support/compiled_library.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/pdfread.h"

namespace formviewtest {
namespace {

// Both overrides do nothing, so printing in the summary test opens no status window and waits for
// no one. The maker lambda there hands out a fresh one for the status window it is asked for.
struct QuietPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

// Form 1040's first name, last name and social security number, the first
// three fields in entry order.
constexpr std::uint16_t kFirstName = 95, kLastName = 96, kSsn = 3;

// The value goes in before the error flag, so the flag lands on an entry that exists. An ASSERT
// here leaves this helper and not the test that called it, so after a failed store the test still
// runs on.
void MarkInError(ztfForm* form, std::uint16_t field, const char* value) {
  ASSERT_EQ(form->StoreValue(field, value), 0);
  ASSERT_EQ(form->SetEntryFlags(field, 0, 0, zfd::kFlagError, 0, zfd::kFlagError, nullptr), 0);
}

class FormCommandsTest : public FormWindowTest {
 protected:
  // The text of each message box, answered with OK.
  void KeepMessages() {
    // The answer is given from inside the call that shows the box; without it a modal box would
    // wait for input and the test would hang. Text beyond 1023 characters is cut off by the
    // buffer.
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      messages.push_back(text);
      SendMessage(box, WM_COMMAND, IDOK, 0);
    });
  }
  // Kept in the order shown. Tests also compare its size before and after a step to prove that the
  // step said nothing.
  std::vector<std::string> messages;
};

TEST_F(FormCommandsTest, FindNextErrorWrapsAndTellsWhenThereIsNone) {
  zweFormView* view = Open(form);
  zfmCmdNextErrorField next(view);
  KeepMessages();
  // No field in error: one message, the current field stays.
  EXPECT_EQ(next.GoToNextError(), zwe::kNoFieldFound);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "No Missing or Incomplete Items...");

  // The marks are on fields 95 and 3, with the unmarked 96 between them in entry order. From 95
  // the search must reach 3, a lower number, so it follows entry order and not field numbers; from
  // 3 it wraps back to 95.
  MarkInError(form, kFirstName, "Ann");
  MarkInError(form, kSsn, "123456789");
  ASSERT_EQ(view->SelectFieldAt(kFirstName, 0, true, false), 0);
  std::uint16_t field = 0, row = 0;
  ASSERT_EQ(next.GoToNextError(), 0);
  view->GetCurrentField(&field, &row);
  EXPECT_EQ(field, kSsn) << "the last name is not in error";
  ASSERT_EQ(next.GoToNextError(), 0);
  view->GetCurrentField(&field, &row);
  EXPECT_EQ(field, kFirstName) << "wrapped to the first field in error";
  // Still the one message from the search without errors: neither finding a field nor wrapping
  // round may show another.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(FormCommandsTest, TheSummaryHeadsItsListAndGoesOnlyToEntriesStillThere) {
  zbsEntryTable table;
  table.SetTextMode(true);
  // The summary keeps working with this table through a pointer, so the table is declared first
  // and is destroyed last.
  znvErrorSummary summary(document, &table);
  zbsStatus status = 0;
  // The constructor is given the summary's window slot and enters the new view there, which the
  // next assertion checks. The view gets its floating frame by hand here instead of through
  // OpenErrorSummary.
  auto* view = new zweErrorSummaryView(&status, summary.GetWindowSlot(), document, &summary);
  ASSERT_EQ(summary.GetWindow(), view);
  auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
  ASSERT_TRUE(frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  view->SetHostWindow(frame);
  frame->ShowWindow(SW_SHOW);
  Pump();
  EXPECT_EQ(view->GetHeaderText(), "There are no errors in your return.");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view->m_hWnd, zweErrorSummaryView::kGoTo)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(view->m_hWnd, zweErrorSummaryView::kPrint)));
  // The red error icon beside the header: none without errors.
  auto redPixels = [&] {
    // Pending paint messages are worked off first, or the capture could show the state before the
    // last Refresh.
    Pump();
    HBITMAP picture = wxCaptureWindow(view->m_hWnd);
    int width = 0, height = 0, red = 0;
    const std::uint32_t* pixels = wgBitmapPixels(picture, &width, &height, nullptr);
    // The count covers at most the first 48 rows and columns, where the icon sits, and is clipped
    // to the bitmap. When the pixels cannot be read the loop is skipped and the result is 0.
    for (int y = 0; pixels != nullptr && y < std::min(height, 48); ++y)
      for (int x = 0; x < std::min(width, 48); ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        // Red must exceed 160 while green and blue stay below 80. A pixel 0xC82020 (200, 32, 32)
        // counts; white does not, because its green and blue are 255.
        if (((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++red;
      }
    DeleteObject(picture);
    return red;
  };
  EXPECT_EQ(redPixels(), 0);

  // Adding to the table does not by itself change the list on view, which is a snapshot. That is
  // why Refresh follows before the header, the icon and the count are looked at.
  ASSERT_EQ(table.AddEntry(1, form, kFirstName, 0, 0, "Name & more"), 0);
  ASSERT_EQ(summary.Refresh(), 0);
  // A lower bound instead of an exact count, so small differences in how the icon is drawn do not
  // matter.
  EXPECT_GT(redPixels(), 20);
  EXPECT_EQ(view->GetHeaderText(), "There is 1 error in your return.  It is listed below.\nHit “Go To Error” to view the field.");
  ASSERT_EQ(table.AddEntry(2, form, kLastName, 0, 0, "Last"), 0);
  ASSERT_EQ(table.AddEntry(3, form, kSsn, 0, 0, "Number"), 0);
  ASSERT_EQ(summary.Refresh(), 0);
  // The first 30 characters hold the plural form and the number, which is what changes from one
  // entry to three; the rest of the sentence is left out of the comparison.
  EXPECT_EQ(view->GetHeaderText().substr(0, 30), "There are 3 errors in your ret");
  ASSERT_EQ(summary.GetCount(), 3);
  // Windows text drawing takes a single ampersand as the mark of a shortcut letter, so the list
  // text doubles it. The printed report further down is expected to carry the single one.
  EXPECT_NE(summary.GetTexts()[0].find("Name && more"), std::string::npos) << "ampersands shown literally";
  EXPECT_EQ(view->GetList()->SendMessage(LB_GETCOUNT), 3);
  {
    // The window as the user sees it: header, the three entries, buttons.
    const SIZE size = view->GetLayoutSize();
    // The view is brought to its own layout size before the capture, so the picture has the same
    // dimensions as the stored one whatever size the frame gave it.
    view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
    Pump();
    HBITMAP picture = wxCaptureWindow(view->m_hWnd);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/formviews_error_summary.png"));
    testsupport::ExpectGolden(picture, CALVARIN_TEST_DATA "/formviews/error_summary.pgm");
    DeleteObject(picture);
  }
  {
    // Print puts the list on paper under its report title, named by the
    // window's caption.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view->m_hWnd, zweErrorSummaryView::kPrint)));
    testsupport::TempDir printDir;
    // The print directory, the status maker and the list printer are replaced for this block, and
    // the old ones are kept to be put back. Until that is done the block uses EXPECT and no
    // ASSERT, since an early return would leave the replacements in force for later tests.
    const std::string previousDir = wsGetPrintDirectory();
    wsSetPrintDirectory(printDir.path());
    std::vector<std::uint32_t> templates;
    zflPrintStatusMaker previousMaker =
        zflSetPrintStatusMaker([&](HWND, std::uint32_t dialogTemplate, std::uint32_t, std::uint32_t) {
          templates.push_back(dialogTemplate);
          return std::make_unique<QuietPrintStatus>();
        });
    // Without the program's list printer the list is not printed.
    zwdListPrinter* previousPrinter = zwdSetListPrinter(nullptr);
    EXPECT_EQ(view->PrintList(), zwd::kPrintNotBound);
    (void)zwdSetListPrinter(&zwdGetListSessionPrinter());
    EXPECT_EQ(view->PrintList(), 0);
    (void)zwdSetListPrinter(previousPrinter);
    (void)zflSetPrintStatusMaker(previousMaker);
    // Everything is restored before the PDF is read, because the assertions on the file may leave
    // the test.
    wsSetPrintDirectory(previousDir);
    std::vector<PdfPage> pages;
    ASSERT_TRUE(ReadPdf(printDir.path() + "/" + view->GetCaption() + ".pdf", &pages)) << view->GetCaption();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].text.find("CALVARIN ERROR REPORT"), std::string::npos) << pages[0].text;
    EXPECT_NE(pages[0].text.find("Name & more"), std::string::npos) << pages[0].text;
    EXPECT_NE(pages[0].text.find("Number"), std::string::npos) << pages[0].text;
    // PrintList ran twice but exactly one status window was asked for: the call without a list
    // printer gave up before it got that far.
    EXPECT_EQ(templates, std::vector<std::uint32_t>{zweErrorSummaryView::kPrintDialog});
  }

  // The selection stays while its entry is unchanged, and goes when it is
  // mended.
  view->GetList()->SendMessage(LB_SETCURSEL, 1);
  // LB_SETCURSEL sent by a program raises no LBN_SELCHANGE, so the notification a mouse click
  // would cause is sent by hand. The view learns of the selection from it and enables Go To Error.
  view->SendMessage(WM_COMMAND, MAKEWPARAM(zweErrorSummaryView::kList, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(view->GetList()->GetSafeHwnd()));
  EXPECT_EQ(view->GetSelectedIndex(), 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(view->m_hWnd, zweErrorSummaryView::kGoTo)));
  ASSERT_EQ(summary.Refresh(), 0);
  EXPECT_EQ(view->GetSelectedIndex(), 1);
  // The table loses the last name's entry while the summary still holds its snapshot of three.
  // Index 1 is therefore stale when GoToEntry gets it: the call succeeds, the count drops from 3
  // to 2 and the selection is cleared.
  table.RemoveForField(form, kLastName, 0);
  // Going to the mended entry refreshes the list instead of opening a form.
  EXPECT_EQ(summary.GoToEntry(1), 0);
  EXPECT_EQ(summary.GetCount(), 2);
  EXPECT_EQ(view->GetSelectedIndex(), -1);
  EXPECT_EQ(view->GetList()->SendMessage(LB_GETCOUNT), 2);

  // Sizing: the list takes the new room, the buttons keep their distance to
  // the right edge, the header stretches.
  auto rectOf = [&](HWND child) {
    // GetWindowRect gives screen coordinates. Both corners are turned into the view's client
    // coordinates, so positions can be compared with sizes sent by WM_SIZE.
    RECT r;
    GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(view->m_hWnd, &a);
    ScreenToClient(view->m_hWnd, &b);
    return RECT{a.x, a.y, b.x, b.y};
  };
  HWND list = view->GetList()->GetSafeHwnd(), goTo = GetDlgItem(view->m_hWnd, zweErrorSummaryView::kGoTo);
  const SIZE layout = view->GetLayoutSize();
  // The layout size is set first as a known starting point, since the window may have any size by
  // now. Growing it by 100 and 40 must then widen the list by 100, heighten it by 40 and move the
  // button 100 to the right without changing its top.
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(layout.cx, layout.cy));
  const RECT listBefore = rectOf(list), goToBefore = rectOf(goTo);
  view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(layout.cx + 100, layout.cy + 40));
  const RECT listAfter = rectOf(list), goToAfter = rectOf(goTo);
  EXPECT_EQ(listAfter.right - listAfter.left, listBefore.right - listBefore.left + 100);
  EXPECT_EQ(listAfter.bottom - listAfter.top, listBefore.bottom - listBefore.top + 40);
  EXPECT_EQ(goToAfter.left, goToBefore.left + 100);
  EXPECT_EQ(goToAfter.top, goToBefore.top);

  // Destroying the frame takes the view with it, and the view empties the summary's slot. The view
  // pointer must not be used from here on.
  frame->DestroyWindow();
  EXPECT_EQ(summary.GetWindow(), nullptr) << "the next command makes a new window";
}

// The remover with scripted confirmations: which one showed, answered as
// the case says.
class ScriptedRemover : public zfmRemoveForm {
 public:
  using zfmRemoveForm::zfmRemoveForm;
  // Stands in for the modal dialog alone; whether to ask, and what to do with the answer, stays
  // with the inherited ConfirmRemove. The kind and the prompt are noted so that a test can see
  // what would have been shown.
  INT_PTR RunConfirmation(bool tree, const std::string& prompt) override {
    shown = tree ? "tree" : "plain";
    this->prompt = prompt;
    return answer;
  }
  // Stays "none" as long as RunConfirmation is not called, which is how tests prove that nothing
  // was asked. It is not reset between calls, so a test with several steps sees the latest kind.
  std::string shown = "none";
  std::string prompt;
  INT_PTR answer = IDYES;
};

TEST_F(FormCommandsTest, RemovalAsksAsTheFormAllowsAndRemovesOnYes) {
  KeepMessages();
  struct Case {
    const char* what;
    bool mainForm;  // the return's entry form, which may not go
    // With 0 the form goes without a question, so even the scripted No of the first case does not
    // keep it. With 1 the W-2 is asked about and the answer decides.
    std::uint16_t flags;
    INT_PTR answer;
    const char* shown;
    bool removed;
  };
  const Case cases[] = {
      {"no asking", false, 0, IDNO, "none", true},
      {"plain, Yes", false, 1, IDYES, "plain", true},
      {"plain, No", false, 1, IDNO, "plain", false},
      {"entry form", true, 1, IDYES, "none", false},
  };
  for (const Case& c : cases) {
    ztfForm* target = form;
    if (!c.mainForm) {
      zbsStatus status = 0;
      // A fresh W-2 for each such case, because an earlier case may have removed its own.
      target = ztfForm::AsForm(
          static_cast<ztfFormSet*>(document->GetFormSet())->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
      ASSERT_NE(target, nullptr) << c.what;
    }
    bool allowed = false;
    std::uint16_t reasons = 0;
    target->GetRemovalState(&allowed, &reasons);
    // Bit 0 of the reasons marks the entry form. The skip ends the whole test, but this is the
    // last case, so the three W-2 cases have been checked by then.
    if (c.mainForm && (reasons & 1) == 0) GTEST_SKIP() << "Form 1040 is not the entry form of this library";
    ScriptedRemover remover(document);
    remover.answer = c.answer;
    // Messages pile up over the cases, so the difference counts just this one: one message for the
    // entry form, none for a W-2, whose question goes through RunConfirmation.
    const std::size_t before = messages.size();
    EXPECT_EQ(remover.ConfirmRemove(target, c.flags, ""), c.removed) << c.what;
    EXPECT_EQ(remover.shown, c.shown) << c.what;
    EXPECT_EQ(messages.size() - before, c.mainForm ? 1u : 0u) << c.what;
    // The remover knows the form it asks about while ConfirmRemove runs and must have let go of it
    // on return, whether the form was removed or not.
    EXPECT_EQ(remover.GetAskedForm(), nullptr) << c.what;
    // A W-2 that was refused removal is still in the return and is deleted here. After a removal
    // the pointer must not be touched again.
    if (!c.removed && !c.mainForm) {
      zbsStatus status = 0;
      target->Delete(&status);
    }
  }
  // Relies on the entry form being the last case.
  EXPECT_EQ(messages.back(), "This form cannot be removed.");
}

// A screen's list of forms loses a form only when the document's remover
// removed it from the return.
TEST_F(FormCommandsTest, AListedFormLeavesItsListOnlyWhenRemoved) {
  class Owner : public ztfFormListOwner {
   public:
    explicit Owner(ztfDocument* document) : m_document(document) {}
    ztfDocument* GetListDocument() override { return m_document; }
    // Returned by reference, so RemoveFormFromList works on this very vector and the test sees the
    // change in it.
    std::vector<ztfFormBase*>& GetFormList() override { return forms; }
    std::vector<ztfFormBase*> forms;

   private:
    ztfDocument* m_document;
  } owner(document);
  auto* set = static_cast<ztfFormSet*>(document->GetFormSet());
  zbsStatus status = 0;
  ztfFormBase* listed = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ztfFormBase* other = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ASSERT_NE(listed, nullptr);
  ASSERT_NE(other, nullptr);
  owner.forms = {form, listed};
  EXPECT_EQ(RemoveFormFromList(&owner, listed), 0) << "no remover registered";
  auto* remover = new ScriptedRemover(document);
  // The remover goes into the document's target list, where RemoveFormFromList finds it. The test
  // keeps the pointer to script answers and read what was shown, and does not delete it.
  ASSERT_EQ(document->GetTargets()->AddTarget(remover), 0);
  EXPECT_EQ(RemoveFormFromList(&owner, other), 0);
  EXPECT_EQ(remover->shown, "none") << "a form outside the list is not asked about";
  remover->answer = IDNO;
  // The result is 0 for a refused removal and 1 once the form has gone. After the No the list must
  // be unchanged, in content and in order.
  EXPECT_EQ(RemoveFormFromList(&owner, listed), 0);
  EXPECT_EQ(remover->shown, "plain");
  EXPECT_EQ(owner.forms, (std::vector<ztfFormBase*>{form, listed}));
  remover->answer = IDYES;
  EXPECT_EQ(RemoveFormFromList(&owner, listed), 1);
  EXPECT_EQ(owner.forms, (std::vector<ztfFormBase*>{form}));
}

// The forms of the current form set by the attribute bits of their values:
// a transferred W-2 (bit 4), Form 1040 with a typed value, and a W-2 whose
// entry carries bit 4 without a value, which bit 4 does not find.
TEST_F(FormCommandsTest, FormsAreFoundByTheBitsOfTheirValues) {
  auto* set = static_cast<ztfFormSet*>(document->GetFormSet());
  zbsStatus status = 0;
  ztfForm* transferred = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ztfForm* empty = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ASSERT_NE(transferred, nullptr);
  ASSERT_NE(empty, nullptr);
  const std::uint16_t box1 = transferred->FindFieldNumber(zbsId8("BOX1"), &status);
  const std::uint16_t wages = form->FindFieldNumber(zbsId8("L7"), &status);
  ASSERT_EQ(status, 0);
  // Values are stored before any flags are set, since setFlags looks up an existing entry and
  // fails without one.
  ASSERT_EQ(testsupport::StoreNumber(form, wages, 0, 100), 0);
  ASSERT_EQ(testsupport::StoreNumber(transferred, box1, 0, 200), 0);
  ASSERT_EQ(testsupport::StoreNumber(empty, box1, 0, 300), 0);
  auto setFlags = [](ztfForm* f, std::uint16_t field, std::uint16_t flags) {
    // The entry pointer comes from the form's value table and is used just between Lock and
    // Unlock.
    ASSERT_EQ(f->Lock(), 0);
    ztfField* entry = f->GetFieldValueTable()->Find(field, 0);
    ASSERT_NE(entry, nullptr);
    entry->SetFlags(flags);
    (void)f->Unlock();  // given back at once
  };
  // The assertions inside the lambda would leave only the lambda, so the wrapper is what stops the
  // test when the flags could not be set.
  ASSERT_NO_FATAL_FAILURE(setFlags(transferred, box1, ztfEntryFlag::kHasValue | 0x4));
  // Without kHasValue the stored 300 no longer counts as a value, though its entry remains. A
  // search that looked at bit 4 alone would wrongly return this form.
  ASSERT_NO_FATAL_FAILURE(setFlags(empty, box1, 0x4));

  // Bits 0 take every form holding a value (a new W-2 holds some of its
  // own); bit 4 only what carries it with a value.
  struct Case {
    std::uint16_t bits;
    std::vector<ztfForm*> found;
    bool only;  // nothing else is found
  } cases[] = {
      {0, {form, transferred}, false},
      {0x4, {transferred}, true},
      {0x80, {}, true},
  };
  for (const Case& c : cases) {
    std::vector<ztfForm*> forms;
    ASSERT_EQ(FormsWithCellKind(document, c.bits, &forms), 0) << c.bits;
    // The order of the forms found is not part of what is tested. Both lists are sorted by address
    // so they can be compared, and std::includes needs sorted ranges.
    std::sort(forms.begin(), forms.end());
    std::vector<ztfForm*> expected = c.found;
    std::sort(expected.begin(), expected.end());
    if (c.only) {
      EXPECT_EQ(forms, expected) << c.bits;
    } else {
      // For bits 0 other forms may turn up as well, such as the second W-2 through values it was
      // created with, so the expected forms need only be among those found.
      EXPECT_TRUE(std::includes(forms.begin(), forms.end(), expected.begin(), expected.end())) << c.bits;
    }
    zbsStatus found = 0;
    // The yes-or-no search must agree with the list: true for 0 and 0x4, false for 0x80, which no
    // value carries. Finding nothing is not an error, so the status stays 0.
    EXPECT_EQ(HasFormWithCellKind(&found, set, c.bits), !c.found.empty()) << c.bits;
    EXPECT_EQ(found, 0) << c.bits;
  }
  // The vector starts with a form in it to show that the call empties its output even when it
  // rejects the missing document.
  std::vector<ztfForm*> none{form};
  EXPECT_EQ(FormsWithCellKind(nullptr, 0x4, &none), zbs::kBadArgument);
  EXPECT_TRUE(none.empty());
  zbsStatus earlier = zbs::kNoMemory;
  EXPECT_FALSE(HasFormWithCellKind(&earlier, set, 0)) << "a status already set stops the search";
}

// The confirmation that lists the connected forms shows the forms icon at
// its top left, with and without a prompt above its text.
TEST_F(FormCommandsTest, TheConnectedFormsConfirmationShowsTheFormsIcon) {
  zfmRemoveForm remover(document);
  // The prompt selects the dialog: an empty one uses the template without prompt text, any other
  // the template with it. Both must carry the icon.
  for (const std::string prompt : {"", "Remove the schedule?"}) {
    SCOPED_TRACE(prompt);
    HICON shown = nullptr;
    RECT place{};
    responder.AnswerWith(prompt.empty() ? kZfmRemoveTreeTemplate : kZfmRemoveTreePromptTemplate, [&](HWND box) {
      // Goes through the dialog's child windows until one returns an icon; controls without one
      // answer 0. The icon is thus found without relying on a control number.
      for (HWND c = GetWindow(box, GW_CHILD); c != nullptr && shown == nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        shown = reinterpret_cast<HICON>(SendMessage(c, STM_GETICON, 0, 0));
        if (shown != nullptr) {
          GetWindowRect(c, &place);
          // Converts the rectangle's two corners from screen coordinates to the dialog's client
          // area, so the position does not depend on where the dialog opened.
          MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
        }
      }
      SendMessage(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(remover.RunConfirmation(true, prompt), IDCANCEL);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(place.left, 20);
    EXPECT_LT(place.top, 20);
  }
}

TEST_F(FormCommandsTest, EnterInThePlainConfirmationAnswersNo) {
  zfmRemoveForm remover(document);
  INT_PTR answer = 0;
  responder.AnswerWith(kZfmRemoveTemplate, [](HWND box) {
    char text[256] = {};
    GetDlgItemText(box, 1002, text, sizeof text);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the question; the form's name may follow.
    EXPECT_EQ(std::string(text).rfind("Are you sure you want to remove ", 0), 0u) << text;
    EXPECT_EQ(LOWORD(SendMessage(box, DM_GETDEFID, 0, 0)), IDNO);
    EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));
    SendMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    // A key sent straight to the button bypasses the dialog's own keyboard handling, which would
    // turn Enter into the default button's command. That command is therefore sent explicitly,
    // with the number the dialog itself reports as its default.
    SendMessage(box, WM_COMMAND, LOWORD(SendMessage(box, DM_GETDEFID, 0, 0)), 0);
  });
  zbsStatus status = 0;
  ztfForm* w2 = ztfForm::AsForm(
      static_cast<ztfFormSet*>(document->GetFormSet())->CreateFormCopy(&status, zbsId8("W2"), 0, 0));
  ASSERT_NE(w2, nullptr);
  EXPECT_FALSE(remover.ConfirmRemove(w2, 1, ""));
  (void)answer;
  w2->Delete(&status);
}

// Select Line lists each field once by its caption alone (no tab stops, no
// internal numbers); the line chosen with Go To Line or a double-click is
// the one gone to.
TEST_F(FormCommandsTest, SelectLineListsEachFieldOnceAndKeepsItsPlaceOutOfTheText) {
  zweFormView* view = Open(form);
  ASSERT_EQ(view->SelectFieldAt(kLastName, 0, true, false), 0);
  // The rounds build on each other: the first goes from the last name to the social security
  // number, and the second starts there and goes back by double-click.
  for (const bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double-click" : "Go To Line");
    const std::uint16_t target = doubleClick ? kLastName : kSsn;
    std::vector<std::uint32_t> data;
    std::vector<std::string> texts;
    std::uint16_t chosenField = 0;
    responder.AnswerWith(kZfmSelectLineTemplate, [&](HWND box) {
      HWND list = GetDlgItem(box, zweSelectLineDialog::kList);
      const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        // The upper 16 bits of the item data are the field number. Field 3 gives data from
        // 0x00030000 to 0x0003FFFF, and shifting right by 16 gives 3 again.
        data.push_back(static_cast<std::uint32_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        std::string text(static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        texts.push_back(text);
      }
      const LRESULT current = SendMessage(list, LB_GETCURSEL, 0, 0);
      // Read before the loop below moves the selection, because it must tell which line was
      // selected when the dialog opened. Without a selection LB_GETCURSEL is negative and 0 is
      // kept.
      chosenField = current >= 0 ? static_cast<std::uint16_t>(data[static_cast<std::size_t>(current)] >> 16) : 0;
      for (std::size_t i = 0; i < data.size(); ++i)
        if ((data[i] >> 16) == target) SendMessage(list, LB_SETCURSEL, i, 0);
      if (doubleClick)
        SendMessage(box, WM_COMMAND, MAKEWPARAM(zweSelectLineDialog::kList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
      else
        SendMessage(box, WM_COMMAND, IDOK, 0);
    });
    zfmCmdSelectField command(view);
    ASSERT_EQ(command.SelectLine(), 0);
    // Guards the loops that follow, which would pass without checking anything if the list were
    // empty.
    ASSERT_GT(data.size(), 10u);
    std::set<std::uint32_t> fields;
    for (std::uint32_t d : data) EXPECT_TRUE(fields.insert(d >> 16).second) << "field " << (d >> 16) << " twice";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The place in the form an internal number would take in the text: data 0x00030000 gives
      // "3:0". No caption may end with its own place.
      const std::string place = std::to_string(data[i] >> 16) + ":" + std::to_string(data[i] & 0xFFFF);
      EXPECT_FALSE(texts[i].empty());
      EXPECT_EQ(texts[i].find('\t'), std::string::npos) << texts[i];
      EXPECT_FALSE(texts[i].size() >= place.size() && texts[i].ends_with(place)) << texts[i];
    }
    EXPECT_EQ(chosenField, doubleClick ? kSsn : kLastName) << "the current field's line is selected at first";
    std::uint16_t field = 0, row = 0;
    view->GetCurrentField(&field, &row);
    EXPECT_EQ(field, target);
  }
}

// A return document that notes the forms it is asked to show.
class ShowingDocument : public ReturnDocument {
 public:
  using ReturnDocument::ReturnDocument;
  // Openers in link mode while a link owner is set.
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override {
    std::unique_ptr<ztfFormOpener> opener = ReturnDocument::CreateFormOpener();
    // Set on each opener, with null in normal use, so the mode follows linkOwner at the time the
    // opener is made. A test can switch modes on an open window.
    opener->SetLinkOwner(linkOwner);
    return opener;
  }
  ztfLinkOwner* linkOwner = nullptr;
  // Replaces the display altogether: the request is recorded and reported as done, and no window
  // opens.
  zbsStatus ShowForm(ztfFormBase* shownForm, std::uint16_t field, std::uint16_t row) override {
    shown.push_back({shownForm, field, row});
    return 0;
  }
  struct Shown {
    ztfFormBase* form;
    std::uint16_t field, row;
  };
  std::vector<Shown> shown;
};

// Activating a field (a double click, a button field) runs the form
// window's drill: a line fed by another form (line 7 by the W-2) shows
// that form at the line's source; a line without a source shows nothing
// and says nothing. The Delvix command reaches the same form (it found no
// document before: a view's framework document is set only while it
// routes a verb).
TEST_F(FormCommandsTest, ActivatingAFieldDrillsToTheFormThatFeedsIt) {
  KeepMessages();
  zbsStatus status = 0;
  auto* showing = new ShowingDocument(&status, "", engine->GetFormLibrary()->FindForm("FED"));
  ASSERT_EQ(status, 0);
  ASSERT_EQ(app.AddDocument(showing), 0);
  ztfForm* main = ztfForm::AsForm(showing->GetMainForm());
  ASSERT_NE(main, nullptr);
  auto* view = new zweFormView(showing, main, zwePageViewSettings());
  auto* frame = new zweFormChildFrame(view);
  ASSERT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 480}, nullptr));
  frame->ShowWindow(SW_SHOW);
  Pump();
  const std::uint16_t total = main->FindFieldNumber(zbsId8("L22"), &status);
  const std::uint16_t wages = main->FindFieldNumber(zbsId8("L7"), &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(view->GetFormEditor()->GetFactory()->GetDrillAction(), nullptr);

  // The line without a source comes first, while the record is still empty, so an unwanted form
  // would show up at once.
  ASSERT_EQ(view->SelectFieldAt(total, 0, true, false), 0);
  EXPECT_EQ(view->GetFormEditor()->ActivateOpenEditor(), 0);
  EXPECT_TRUE(showing->shown.empty());

  ASSERT_EQ(view->SelectFieldAt(wages, 0, true, false), 0);
  EXPECT_EQ(view->GetFormEditor()->ActivateOpenEditor(), 0);
  ASSERT_EQ(showing->shown.size(), 1u);
  ztfForm* w2 = ztfForm::AsForm(showing->shown[0].form);
  ASSERT_NE(w2, nullptr);
  EXPECT_STREQ(w2->GetDefinition()->GetName(), "W2");
  EXPECT_EQ(showing->shown[0].field, w2->FindFieldNumber(zbsId8("BOX1"), &status));
  // Delvix from the menu goes the same way.
  ztfFieldDelvixTarget delvix(view);
  EXPECT_TRUE(delvix.CanRun(nullptr));
  EXPECT_TRUE(delvix.OnCmdMsg(kZfmCmdDelvix, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(showing->shown.size(), 2u);
  ztfForm* again = ztfForm::AsForm(showing->shown[1].form);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->GetDefinition()->GetName(), "W2");
  // The text after the operator is evaluated only when the expectation fails, so front() is not
  // called on an empty vector.
  EXPECT_TRUE(messages.empty()) << messages.front();

  // In link mode the form reached is linked, not shown.
  struct Owner : ztfLinkOwner {
    bool HasLink() override { return false; }
    zbsStatus Link(ztfForm*) override { return 0; }
    zbsStatus FinishLink(ztfForm* linked) override {
      finished.push_back(linked);
      return 0;
    }
    std::vector<ztfForm*> finished;
  } owner;
  showing->linkOwner = &owner;
  EXPECT_EQ(view->GetFormEditor()->ActivateOpenEditor(), 0);
  EXPECT_EQ(showing->shown.size(), 2u);
  ASSERT_EQ(owner.finished.size(), 1u);
  ASSERT_NE(owner.finished[0], nullptr);
  EXPECT_STREQ(owner.finished[0]->GetDefinition()->GetName(), "W2");
  // The document outlives the local owner, so its pointer is cleared before the owner goes out of
  // scope.
  showing->linkOwner = nullptr;
}

TEST_F(FormCommandsTest, MagnifyAllSkipsFixedWindowsAndKeepsTheChoice) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "config" / "calvarin");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the setenv below may invalidate the text getenv returned. Afterwards
  // the old pointer serves only to tell whether the variable was set.
  const std::string saved = old != nullptr ? old : "";
  // The settings the zoom commands write go below the test's own directory, so the user's
  // preferences are neither read nor changed.
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);

  zweFormView* plain = Open(form);
  zweFormViewSettings fixedSettings;
  fixedSettings.contextMenu = kZfmFixedFormMenu;
  auto* fixed = new zweFormView(document, form, zwePageViewSettings(), fixedSettings);
  auto* fixedFrame = new zweFormChildFrame(fixed);
  ASSERT_TRUE(fixedFrame->CreateFrameWindow(mdi, "fixed", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr));
  fixedFrame->ShowWindow(SW_SHOW);
  Pump();
  // ZoomAll goes through the windows the document knows, so both are registered first. They are
  // taken out again at the end of the test.
  document->AddFormWindow(plain);
  document->AddFormWindow(fixed);
  zfmCmdMagnifyAllForm all(document);
  ASSERT_EQ(all.ZoomAll(12240), 0);  // 160%
  EXPECT_EQ(plain->GetZoom(), 160);
  EXPECT_EQ(fixed->GetZoom(), 100) << "a fixed window keeps its zoom";
  EXPECT_EQ(zafIniSetting("", "Preferences", "MagnifyScaleX").GetInt(), 160);
  // The default 12421 differs from the expected 0, which proves that 0 was written and not merely
  // assumed. A plain zoom thus clears the fit that an earlier command may have saved.
  EXPECT_EQ(zafIniSetting("", "Preferences", "MagnifyScaleY", 12421).GetInt(), 0);

  ASSERT_EQ(all.ZoomAll(kZfmCmdFitAll), 0);
  EXPECT_EQ(fixed->GetHeightFit(), 100) << "Fit Page fits every window";
  EXPECT_EQ(zafIniSetting("", "Preferences", "MagnifyScaleY").GetInt(), 100);
  zfmCmdMagnifyForm one(plain);
  EXPECT_TRUE(one.IsCurrentZoom(kZfmCmdFit));
  // A new window starts from the INI: fit mode.
  zweFormView* later = Open(form);
  zfmApplySavedMagnification(later);
  EXPECT_EQ(later->GetHeightFit(), 100);

  document->RemoveFormWindow(plain);
  document->RemoveFormWindow(fixed);
  // An unset variable is removed again instead of being set to empty text, as the two are
  // different states for code that reads it.
  if (old != nullptr) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST(FieldKindLabel, TypesThenFlagsFirstMatchWins) {
  struct Case {
    std::uint16_t type, sub;
    std::uint32_t flags, second;
    bool editable, drill;
    std::uint16_t label;
  };
  // The rows show what wins. Type 10 with flag 2 gives 10559, but 0x1002 gives 10555, so 0x1000 is
  // looked at before 2. A field that drills gives 10547 for types 10 and 30 alike, and type 21
  // depends on its second number: 2 gives 10557, 9 gives 10568.
  const Case cases[] = {
      {2, 0, 0, 0, true, false, 10548},      {4, 0, 0, 0, true, false, 10551},
      {8, 0, 0, 0, true, false, 10553},      {0x10C, 0, 0, 0, true, false, 10555},
      {21, 2, 0, 0, true, false, 10557},     {21, 9, 0, 0, true, false, 10568},
      {10, 0, 0, 0, false, false, 10559},    {10, 0, 0, 0, true, true, 10547},
      {10, 0, 0x28, 0, true, false, 10562},  // imported before overridden
      {10, 0, 0x80, 0x10, true, false, 10560}, {22, 0, 0, 0, true, false, 10566},
      {10, 0, 2, 0, true, false, 10559},     {10, 0, 0x1002, 0, true, false, 10555},
      {30, 0, 0, 0, true, true, 10547},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetFieldKindLabel(c.type, c.sub, c.flags, c.second, c.editable, c.drill), c.label)
        << c.type << " " << c.flags;
}

}  // namespace
}  // namespace formviewtest

namespace formviewtest {
namespace {

// A form window that counts its repaints.
class CountingView : public zweFormView {
 public:
  using zweFormView::zweFormView;
  // The inherited painting still runs, so counting does not change what the window shows.
  zbsStatus Repaint(HDC dc) override {
    ++refreshes;
    return zweFormView::Repaint(dc);
  }
  int refreshes = 0;
};

// The supporting-details prompt with a scripted choice.
class ScriptedDetails : public zfmEditItemization {
 public:
  using zfmEditItemization::zfmEditItemization;
  INT_PTR RunChoice() override { return choice; }
  INT_PTR choice = IDCANCEL;
};

TEST_F(FormCommandsTest, RemovingSupportingDetailsRepaintsTheirParent) {
  auto* view = new CountingView(document, form, zwePageViewSettings());
  auto* frame = new zweFormChildFrame(view);
  ASSERT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 480}, nullptr));
  frame->ShowWindow(SW_SHOW);
  Pump();
  // The first amount of Form 1040 that takes supporting details.
  ztfFormOpener opener;
  ztfForm* details = nullptr;
  std::uint16_t amount = 0;
  // Fields 1 to 399 are tried in number order until the drill yields a details form. If none does,
  // details stays null and the assertion after the loop ends the test.
  for (std::uint16_t field = 1; field < 400 && details == nullptr; ++field) {
    zbsStatus status = 0;
    if (HasSupportingDetails(&status, form, field, 0) != 0) continue;
    ztfFieldDrill drill(&opener, form, field, nullptr, 0);
    std::uint16_t index = 0, row = 0;
    details = drill.Resolve(&status, &index, &row, ztfDrill::kDetails);
    if (details != nullptr) amount = field;
  }
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(details->GetKind(), zfdFormDef::kSupportingDetails);
  // The prompt takes no field number; it works on the window's current field, so the amount must
  // be selected before FindDetails is called.
  ASSERT_EQ(view->SelectFieldAt(amount, 0, true, false), 0);

  zafTargetList* targets = document->GetTargets();
  // The remover must be among the document's targets before the prompt is answered with removal.
  // It is taken out again by name at the end.
  ASSERT_EQ(targets->AddTarget(new zfmRemoveForm(document)), 0);
  ScriptedDetails prompt(view, document);
  EXPECT_EQ(prompt.FindDetails(), details);
  prompt.choice = IDCANCEL;
  EXPECT_EQ(prompt.Prompt(), IDCANCEL);
  EXPECT_EQ(prompt.FindDetails(), details) << "Cancel keeps them";
  // Counted after the cancelled prompt, so repaints from opening the window or from the cancel
  // cannot satisfy the check below.
  const int before = view->refreshes;
  prompt.choice = 1001;
  EXPECT_EQ(prompt.Prompt(), 1001);
  zbsStatus status = 0;
  EXPECT_EQ(form->FindSupportingDetails(amount, 0, &status), nullptr);
  EXPECT_GT(view->refreshes, before) << "the parent's window repainted";
  (void)targets->RemoveTarget("zfmRemoveForm");
}

}  // namespace
}  // namespace formviewtest

namespace formviewtest {
namespace {

TEST_F(FormCommandsTest, TheSummaryOpensDockedAtTheTopOnceAndClosesItsSlot) {
  zbsEntryTable table;
  // The entry exists before the summary opens. The count of 1 is then reached without a call to
  // Refresh in the test, so opening fills the list itself.
  ASSERT_EQ(table.AddEntry(1, form, kSsn, 0, 0, "Number"), 0);
  znvErrorSummary summary(document, &table);
  ASSERT_EQ(summary.OpenErrorSummary(), 0);
  Pump();
  zweErrorSummaryView* window = summary.GetWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(IsTopLevelChildFrame(window)) << "docked in the main window";
  // The cast gives null when the view sits in any other kind of window, so it also proves that the
  // view is inside a docking bar.
  auto* bar = dynamic_cast<zwdDockingBar*>(window->GetParent());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetEdge(), HTBOTTOM) << "a bar at the top sizes at its bottom edge";
  EXPECT_EQ(summary.GetCount(), 1);
  EXPECT_NE(LoadIcon(afxGetResourceHandle(), zbsResName(kZweErrorIcon)), nullptr) << "the icon it draws";
  ASSERT_EQ(summary.OpenErrorSummary(), 0);
  EXPECT_EQ(summary.GetWindow(), window) << "a second command raises the same window";
  // The main frame routes the view's buttons back to it as the active window.
  ASSERT_TRUE(window->OnCmdMsg(zweErrorSummaryView::kClose, 0, nullptr, nullptr));
  // Lets the closing finish before the slot is checked. The window pointer is stale after this,
  // and the summary's empty slot is what tells that the view has gone.
  Pump();
  EXPECT_EQ(summary.GetWindow(), nullptr);
}

}  // namespace
}  // namespace formviewtest
