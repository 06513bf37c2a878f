// The Open Form dialog over a small return: a main form, a business with a
// depreciation form below it, supporting details under the main form; the
// form catalogue of the form set from a form-data cache of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcFormDataCache.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdValueCell.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/znvTargets.h"
#include "interviewui/navigation/zofOpenFormDialog.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfIdleCalc.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

using navigationtest::NavigationTest;

// Four forms cover the cases the tests need. DEPR names BUS and DET names MAIN, matching the
// parents the fixture gives them below. Short and long titles differ ("Business" and "Business
// activity"), so the catalogue test can look lines up by the long title. The form set must carry
// the federal flag, because Open makes the document from the first set that has it and fails when
// there is none.
const char* const kFormsLibrary = R"(file "FED/OPEN.FL1"
  group
    formset FED
      number 1
      flags 0x10001
    end
    block 7000 texts
      "MAIN"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
      maxcopies 1
      title "Main form"
      longtitle "Main return form"
    end
    block 1900 fields
      field AMT type 10
    end
  end
  group
    form BUS
      set FED 1
      number 2
      kind 2
      maxcopies 5
      title "Business"
      longtitle "Business activity"
    end
    block 1900 fields
      field AMT type 10
    end
  end
  group
    form DEPR
      set FED 1
      number 3
      kind 4
      maxcopies 3
      title "Depreciation"
      longtitle "Depreciation schedule"
      text 11 "BUS"
    end
    block 1900 fields
      field AMT type 10
    end
    block 5000 texts
      "" "" "" "" "" "" "" "" "" "" "" "BUS"
    end
  end
  group
    form DET
      set FED 1
      number 4
      kind 8
      maxcopies 9
      title "Details"
      text 11 "MAIN"
    end
    block 1900 fields
      field AMT type 10
    end
  end
end
)";

// Fixed answers in place of questions to a user: No, Cancel and no filing status. No test has to
// wait on a person for these, and posted commands are dropped.
class Services : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override { return active; }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = ztr::kNoFilingStatus;
    return 0;
  }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kNo; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override { return ztrAnswer::kCancel; }
  void PostCommandToMainWnd(std::uint16_t) override {}
  // Borrowed from the fixture. It has to name the document of the latest Open, since each Open
  // destroys the one before.
  ztrEntityDocument* active = nullptr;
};

// The target with the test's catalogue cache (none: the catalogue cannot
// be read).
class OpenFormTarget : public zofPerOpenForm {
 public:
  using zofPerOpenForm::zofPerOpenForm;
  // Null until UseCatalogue sets it. The target only borrows the cache; the fixture owns it.
  zCalcFormDataCache* GetFormDataCache() const override { return cache; }
  zCalcFormDataCache* cache = nullptr;
};

class OpenFormTest : public NavigationTest {
 protected:
  // The base SetUp has already opened its own library, and the second Open throws that document
  // and engine away. Everything taken from the document (the active document, the form set, the
  // forms, the target) is therefore fetched after it.
  void SetUp() override {
    NavigationTest::SetUp();
    wxRegisterControls();
    ASSERT_NO_FATAL_FAILURE(Open(kFormsLibrary));
    previous = ztrSetEntityServices(&services);
    services.active = document.get();
    set = static_cast<ztfFormSet*>(document->GetFormSet());
    main = Make(nullptr, "MAIN");
    business = Make(nullptr, "BUS");
    depreciation = Make(business, "DEPR");
    zbsStatus found = 0;
    // The details hang on the main form's AMT field, not just on the form, so the field number is
    // looked up first and passed as the parent field.
    details = Make(main, "DET", main->FindFieldNumber(zbsId8("AMT"), &found));
    ASSERT_TRUE(main && business && depreciation && details);
    target = std::make_unique<OpenFormTarget>(document.get());
  }
  // The order matters. The target goes first because it borrows the cache and the document. The
  // cache then gives back the definition UseCatalogue acquired, while the form set still exists.
  // The former services return before the base class destroys the document that services.active
  // points to.
  void TearDown() override {
    target.reset();
    if (cache != nullptr) cache->Release(set->GetFormDefinition());
    cache.reset();
    ztrSetEntityServices(previous);
    NavigationTest::TearDown();
  }
  // A form with a value (a form without one is not in the return's list).
  ztfForm* Make(ztfForm* parent, const char* name, std::uint16_t field = 0) {
    // Without a parent the form set makes a top-level copy; with one the parent makes the child,
    // tied to the given field (0 when none is named). Failures are reported with EXPECT, since
    // ASSERT cannot be used in a function that returns a value, and the caller gets null.
    zbsStatus status = 0;
    ztfForm* made = parent != nullptr ? parent->CreateChildForm(&status, zbsId8(name), 0, field, 0)
                                      : ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0));
    EXPECT_EQ(status, 0) << name;
    if (made == nullptr) return nullptr;
    zbsStatus st = 0;
    EXPECT_EQ(testsupport::StoreNumber(made, made->FindFieldNumber(zbsId8("AMT"), &st), 0, 100), 0) << name;
    return made;
  }
  // Call it after SetUp, as it needs the target. The form set is loaded into the cache and its
  // definition acquired before the target sees the cache; TearDown makes the matching Release.
  void UseCatalogue() {
    zbsStatus status = 0;
    cache = std::make_unique<zCalcFormDataCache>(&status, (root / "outlines.dat").string(), engine->GetFormLibrary());
    ASSERT_EQ(status, 0);
    ASSERT_EQ(cache->LoadFormSet(engine->GetFormLibrary(), 7), 0);
    ASSERT_EQ(cache->Acquire(set->GetFormDefinition()), 0);
    target->cache = cache.get();
  }
  // Expected lines are built from the form's own title text, so the tests check order, indent and
  // suffix without repeating how a title is composed.
  static std::string Title(ztfForm* form) {
    zbsString title;
    form->GetTitleWithDescription(title, false);
    return title.GetText();
  }
  static std::vector<std::string> Lines(HWND dialog) {
    HWND list = GetDlgItem(dialog, zof::kList);
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    return lines;
  }
  // The command goes straight to the dialog, so it arrives whatever state the button is in. A test
  // that cares whether a button is enabled has to ask separately.
  static void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  // The user clicks the mode's radio button.
  static void ChooseMode(HWND dialog, int id) {
    // A real click, unlike Press, lets the radio button change its own check mark before the
    // dialog hears of it; the next line relies on that.
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    ASSERT_EQ(IsDlgButtonChecked(dialog, id), BST_CHECKED);
  }
  // Each line's item data is the form pointer, so a form is found even when titles are alike. A
  // form that is not listed gives -1, which as an LB_SETCURSEL argument clears the selection.
  static int LineOf(HWND dialog, ztfFormBase* form) {
    HWND list = GetDlgItem(dialog, zof::kList);
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == reinterpret_cast<LRESULT>(form)) return i;
    return -1;
  }

  Services services;
  ztrEntityServices* previous = nullptr;
  // The form set and the four forms below are borrowed from the document and become invalid once
  // it is reset.
  ztfFormSet* set = nullptr;
  ztfForm* main = nullptr;
  ztfForm* business = nullptr;
  ztfForm* depreciation = nullptr;
  ztfForm* details = nullptr;
  std::unique_ptr<zCalcFormDataCache> cache;
  std::unique_ptr<OpenFormTarget> target;
};

// The responder's callback runs while RunOpenFormDialog is showing the dialog, so it copies what
// it sees into locals that are checked after the call. Argument 1 starts on the return's list, 0
// on the catalogue.
TEST_F(OpenFormTest, MyReturnListsChildFormsIndentedAndNeverSupportingDetails) {
  // An estimated value leaves the depreciation form not done.
  ASSERT_EQ(depreciation->Lock(), 0);
  depreciation->GetFieldValueTable()->Find(1, 0)->GetValue().AddFlags(zfd::kFlagEstimate);
  (void)depreciation->Unlock();  // given back at once
  document->SetActiveForm(business);
  std::vector<std::string> lines;
  int selected = -1;
  bool removeEnabled = false;
  responder.AnswerWith(zof::kTemplate, [&](HWND dialog) {
    lines = Lines(dialog);
    selected = static_cast<int>(SendDlgItemMessage(dialog, zof::kList, LB_GETCURSEL, 0, 0));
    removeEnabled = IsWindowEnabled(GetDlgItem(dialog, zof::kRemove));
    // Paints everything at once, so the capture holds no half-drawn control. The picture is taken
    // before the double-click, which ends the dialog.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HBITMAP got = wxCaptureWindow(dialog);
    ASSERT_NE(got, nullptr);
    ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_open_form.png", CALVARIN_TEST_DATA "/interviewui/open_form.png");
    DeleteObject(got);
    // A double-click opens the selected form.
    SendDlgItemMessage(dialog, zof::kList, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zof::kList, LBN_DBLCLK),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, zof::kList)));
  });
  ASSERT_EQ(target->RunOpenFormDialog(1), 0);
  // The document's order: each form followed by its children.
  EXPECT_EQ(lines, (std::vector<std::string>{Title(business), "    " + Title(depreciation) + " (NOT DONE)", Title(main)}));
  EXPECT_EQ(selected, 0);  // the current form
  EXPECT_TRUE(removeEnabled);
  ASSERT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->shown[0].form, depreciation);
  EXPECT_FALSE(target->IsOpenFormDialogUp());
}

TEST_F(OpenFormTest, RemoveIsOfferedOnlyForTheReturnsFormsAndNotOnTheInterviewsOwnScreens) {
  struct Case {
    std::uint16_t mode;    // interview mode value
    std::uint16_t screen;  // saved interview screen
    int list;              // the mode button
    bool enabled;
  };
  const Case cases[] = {
      {0, 98, zof::kShowMyReturn, true},   {1, 98, zof::kShowMyReturn, false}, {1, 93, zof::kShowMyReturn, false},
      {1, 99, zof::kShowMyReturn, false},  {1, 10300, zof::kShowMyReturn, true}, {0, 0, zof::kOpenAForm, false},
  };
  // The callback is registered once and serves every case, so it reads the current one through
  // this pointer.
  const Case* current = nullptr;
  bool enabled = false;
  responder.AnswerWith(zof::kTemplate, [&](HWND dialog) {
    ChooseMode(dialog, current->list);
    enabled = IsWindowEnabled(GetDlgItem(dialog, zof::kRemove));
    Press(dialog, zof::kDone);
  });
  for (const Case& c : cases) {
    ASSERT_EQ(SetInterviewModeValue(c.mode, document.get()), 0);
    ASSERT_EQ(SetInterviewScreen(c.screen, "FED", document.get()), 0);
    current = &c;
    // Starts as the opposite of the expected answer, so a case fails if the callback never ran.
    // For {1, 10300} it starts false and must become true.
    enabled = !c.enabled;
    ASSERT_EQ(target->RunOpenFormDialog(1), 0);
    EXPECT_EQ(enabled, c.enabled) << c.mode << " " << c.screen << " " << c.list;
  }
  EXPECT_TRUE(document->shown.empty());  // Done opens nothing
}

TEST_F(OpenFormTest, RemovingAFormDropsItsLineAndOnlyTheEmptyQueueRefillsKeepingThePick) {
  const std::vector<std::string> kept{Title(business), Title(main)};
  std::vector<std::string> before, afterRemoval, afterNotice, afterRefill;
  // The two start values differ, so the comparison at the end cannot succeed unless the callback
  // has filled them in.
  int pickedAfterRefill = -1, mainLine = -2;
  document->SetActiveForm(business);
  responder.Answer(12212, IDYES);
  responder.AnswerWith(zof::kTemplate, [&](HWND dialog) {
    before = Lines(dialog);
    SendDlgItemMessage(dialog, zof::kList, LB_SETCURSEL, static_cast<WPARAM>(LineOf(dialog, depreciation)), 0);
    Press(dialog, zof::kRemove);
    afterRemoval = Lines(dialog);
    // A line put back by hand shows whether a notice fills the list again:
    // a form's own recalculation notice leaves the list as it is; the empty
    // queue's notice fills it again from the return.
    SendDlgItemMessage(dialog, zof::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
    SendMessage(dialog, ZWM_FORMCALCULATED, 0, reinterpret_cast<LPARAM>(main));
    afterNotice = Lines(dialog);
    // The refill keeps the form the user picked (not the current form).
    SendDlgItemMessage(dialog, zof::kList, LB_SETCURSEL, static_cast<WPARAM>(LineOf(dialog, main)), 0);
    // A zero lParam stands for the empty queue, where the notice above named a form. The list goes
    // from three lines, "stale" included, back to two.
    SendMessage(dialog, ZWM_FORMCALCULATED, 0, 0);
    afterRefill = Lines(dialog);
    pickedAfterRefill = static_cast<int>(SendDlgItemMessage(dialog, zof::kList, LB_GETCURSEL, 0, 0));
    mainLine = LineOf(dialog, main);
    Press(dialog, zof::kDone);
  });
  ASSERT_EQ(target->RunOpenFormDialog(1), 0);
  EXPECT_EQ(before.size(), 3u);
  EXPECT_EQ(afterRemoval, kept);
  EXPECT_EQ(afterNotice.size(), 3u);
  EXPECT_EQ(afterRefill, kept);
  EXPECT_EQ(pickedAfterRefill, mainLine);
  // The form has left the return itself, not only the list.
  EXPECT_EQ(business->GetChildCount(), 0);
}

TEST_F(OpenFormTest, TheCatalogueListsTheFormSetsFormsAndOpensTheChosenOne) {
  ASSERT_NO_FATAL_FAILURE(UseCatalogue());
  std::vector<std::string> lines;
  bool removeEnabled = true;
  // In this test the name means a line number and hides the fixture's form pointer. It stays -1 if
  // the title is not found.
  int business = -1;
  int runs = 0;
  int selected = -1;
  responder.AnswerWith(zof::kTemplate, [&](HWND dialog) {
    // The first run picks and opens a form; the second only reads the selection and leaves.
    if (++runs == 2) {
      // The remembered line is selected when the catalogue shows again.
      selected = static_cast<int>(SendDlgItemMessage(dialog, zof::kList, LB_GETCURSEL, 0, 0));
      Press(dialog, zof::kDone);
      return;
    }
    lines = Lines(dialog);
    removeEnabled = IsWindowEnabled(GetDlgItem(dialog, zof::kRemove));
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == "Business activity") business = static_cast<int>(i);
    HWND list = GetDlgItem(dialog, zof::kList);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(business), 0);
    // Setting the selection by message does not notify the dialog, so the change is announced by
    // hand, as a user's click would do.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zof::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    Press(dialog, zof::kOpen);
  });
  ASSERT_EQ(target->RunOpenFormDialog(0), 0);
  // Stops the test when the line was not found, before the number is used as an index.
  ASSERT_GE(business, 0);
  // The depreciation form is listed under the business, one level in.
  ASSERT_LT(static_cast<std::size_t>(business) + 1, lines.size());
  EXPECT_EQ(lines[static_cast<std::size_t>(business) + 1], "    Depreciation schedule");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Main return form"), lines.end());
  EXPECT_EQ(target->GetCatalogIndex(), business);
  EXPECT_FALSE(removeEnabled);
  ASSERT_EQ(document->shown.size(), 1u);
  ASSERT_NE(document->shown[0].form, nullptr);
  // Compared by name, since a catalogue entry stands for a form of the set and not for one of the
  // fixture's pointers.
  EXPECT_EQ(document->shown[0].form->GetNameKey(), zbsId8("BUS"));
  ASSERT_EQ(target->RunOpenFormDialog(0), 0);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(selected, business);
}

TEST_F(OpenFormTest, AnUnreadableCatalogueListsNothingAndOpensNothing) {
  // The return's forms are listed first; the catalogue cannot be read (no
  // cache), so none of those lines may stay to be taken for an entry.
  int count = -1;
  responder.AnswerWith(zof::kTemplate, [&](HWND dialog) {
    ASSERT_EQ(Lines(dialog).size(), 3u);
    // A line is selected before the switch, so a selection carried over from the return's list
    // would be noticed.
    SendDlgItemMessage(dialog, zof::kList, LB_SETCURSEL, 0, 0);
    ChooseMode(dialog, zof::kOpenAForm);
    count = static_cast<int>(SendDlgItemMessage(dialog, zof::kList, LB_GETCOUNT, 0, 0));
    SendDlgItemMessage(dialog, zof::kList, LB_SETCURSEL, 0, 0);
    Press(dialog, zof::kOpen);
  });
  ASSERT_EQ(target->RunOpenFormDialog(1), 0);
  // The start value -1 tells an empty list (0) from a callback that never ran.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(target->GetChosenEntry(), nullptr);
  EXPECT_TRUE(document->shown.empty());
}

}  // namespace
