// The printing dialogs: the kind and flags each choice leaves in the print
// options, copies and order, the current-form choice without a form, the
// form sets without filing choices, the 1040ZI choice, the forms-to-print
// list and its marks, the Print Review dialog; pictures of the printing
// dialog and the Print Review dialog.
#include "printing/jobs/zflPrintDialog.h"
#include "printing/jobs/zflReviewReportPrint.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "tests/printdialogs/dialog_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

namespace ids = zflPrintDialogIds;

// Compares the dialog's picture with the reference in
// tests/fixtures/printdialogs/; the picture drawn goes to the build tree.
void ExpectPicture(HWND dialog, const std::string& name) {
  // The dialog is made visible before its picture is taken. The checks here leave only this helper
  // when they fail, so the caller still goes on to close the dialog.
  ShowWindow(dialog, SW_SHOW);
  HBITMAP got = wxCaptureWindow(dialog);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, std::string(CALVARIN_BUILD_DIR "/printdialogs_") + name + ".png",
                      std::string(CALVARIN_TEST_DATA "/printdialogs/") + name + ".png");
  // The captured bitmap belongs to the caller and has to be freed here.
  DeleteObject(got);
}

class PrintDialogs : public PrintDialogTest {
 protected:
  // Runs the printing dialog of the template over the options; the action
  // sees the dialog after its opening clicks and presses OK afterwards.
  // (One script per template: the responder keeps a template's last script.)
  INT_PTR Run(std::uint16_t templateId, zflPrintOptions* options, const std::function<void(HWND)>& action,
              bool markedFor1040ZI = false, const char* set = "FED") {
    // The document lives only for this call, so the form set is put into the options anew each
    // time. A test that needs a current form or the form set afterwards makes its own document and
    // runs the dialog itself.
    auto document = NewDocument(set);
    options->formSet = document->GetFormSet();
    m_action = action;
    // The insertion succeeds only the first time a template is used. The script reads m_action
    // when the dialog opens, so one registered script serves each later Run with that run's
    // action.
    if (m_scripted.insert(templateId).second) {
      responder.AnswerWith(templateId, [this](HWND dialog) {
        if (m_action) m_action(dialog);
        // The action may have closed the dialog itself; OK is sent only if it is still there.
        if (IsWindow(dialog)) SendMessage(dialog, WM_COMMAND, IDOK, 0);
      });
    }
    INT_PTR result = 0;
    if (templateId == ids::kPlain) {
      zflSimplePrintDialog dialog(options, document.get());
      result = dialog.RunModal();
    } else {
      zflPrintDialog dialog(templateId, options, document.get());
      // Has to be set before RunModal, because the mark decides which choice the dialog opens on.
      dialog.SetMarkedFor1040ZI(markedFor1040ZI);
      result = dialog.RunModal();
    }
    return result;
  }

 private:
  // Keeps the last action, which may refer to local variables of the test. Run replaces it before
  // the next dialog opens, so an old one is not called again.
  std::function<void(HWND)> m_action;
  std::set<std::uint16_t> m_scripted;
};

TEST_F(PrintDialogs, EachChoiceLeavesItsKindAndFlags) {
  // Clicks are made in the order given. The kinds are 0 for filing, 4 for the records, 6 for
  // selected forms and 7 for the current form; the last three numbers are the flags expected after
  // OK. "All forms", for example, sets details and extras to 1 and clears recommended, which the
  // records choice has set when it opens.
  struct Case {
    const char* name;
    std::uint32_t startKind;
    std::vector<int> clicks;
    std::uint32_t kind;
    std::uint16_t details, extras, recommended;
  } cases[] = {
      {"records opens on recommended", 4, {}, 4, 0, 0, 1},
      {"records, all forms", 4, {ids::kAllWorksheets}, 4, 1, 1, 0},
      {"records, return only", 0, {ids::kRecords, ids::kReturnOnly}, 4, 0, 0, 0},
      {"filing", 4, {ids::kStandard}, 0, 0, 0, 0},
      {"selected forms only", 4, {ids::kSelected}, 6, 0, 0, 0},
      {"selected with details", 6, {ids::kWithDetails}, 6, 1, 0, 0},
      {"this form", 4, {ids::kThisForm}, 7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    zflPrintOptions options;
    options.kind = c.startKind;
    // A form index counts as a current form even though currentForm is not set. Without it "this
    // form" would be greyed and the last case could not choose it.
    options.currentFormIndex = 0;
    EXPECT_EQ(Run(ids::kPaperOnly, &options,
                  [&](HWND dialog) {
                    for (int id : c.clicks) Click(dialog, id);
                  }),
              IDOK)
        << c.name;
    EXPECT_EQ(options.kind, c.kind) << c.name;
    EXPECT_EQ(options.supportingDetails, c.details) << c.name;
    EXPECT_EQ(options.extras, c.extras) << c.name;
    EXPECT_EQ(options.recommended, c.recommended) << c.name;
  }
}

TEST_F(PrintDialogs, CopiesTypedAsTextGiveNoneAndBackToFrontIsStored) {
  // The same options go through both runs, so the second dialog opens on what the first one
  // stored.
  zflPrintOptions options;
  options.kind = 4;
  options.copies = 3;
  std::string shown;
  ASSERT_EQ(Run(ids::kPaperOnly, &options,
                [&](HWND dialog) {
                  shown = Text(dialog, ids::kCopies);
                  // Text that is no number is stored as 0 copies, not as the 3 the dialog opened
                  // with.
                  SetDlgItemText(dialog, ids::kCopies, "two");
                  // The second entry of the order list is back to front, stored as frontToBack 0.
                  SendDlgItemMessage(dialog, ids::kOrder, CB_SETCURSEL, 1, 0);
                }),
            IDOK);
  EXPECT_EQ(shown, "3");
  EXPECT_EQ(options.copies, 0);
  EXPECT_EQ(options.frontToBack, 0);

  options.frontToBack = 0;
  int selection = -1;
  ASSERT_EQ(Run(ids::kPaperOnly, &options,
                [&](HWND dialog) {
                  selection = static_cast<int>(SendDlgItemMessage(dialog, ids::kOrder, CB_GETCURSEL, 0, 0));
                  SetDlgItemText(dialog, ids::kCopies, "12");
                }),
            IDOK);
  // The stored 0 selects the second entry again, so the order survives being saved and reopened.
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(options.copies, 12);
  EXPECT_EQ(options.frontToBack, 0);
}

TEST_F(PrintDialogs, WithoutACurrentFormThisFormCannotBeChosen) {
  // The printing dialog: "No Active Form", disabled; a saved kind 7 opens
  // on the filing choice.
  zflPrintOptions options;
  // Neither a form nor a form index is given, so kind 7 has nothing to refer to.
  options.kind = 7;
  std::string text;
  bool enabled = true, filing = false;
  ASSERT_EQ(Run(ids::kPaperOnly, &options,
                [&](HWND dialog) {
                  text = Text(dialog, ids::kThisForm);
                  // Covers the button and the text beside it: the result is false only if both are
                  // greyed. It starts as true, so a script that did not run cannot pass for a
                  // disabled choice.
                  enabled = Enabled(dialog, ids::kThisForm) || Enabled(dialog, ids::kThisFormText);
                  filing = Checked(dialog, ids::kStandard);
                }),
            IDOK);
  // Looking backwards from position 0 finds the text only at the very start, so this tests a
  // prefix.
  EXPECT_EQ(text.rfind("No Active Form...", 0), 0u) << text;
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(filing);
  // OK was pressed without a click, so the replacement choice is what gets stored: 7 has become 0.
  EXPECT_EQ(options.kind, 0u);

  // The plain dialog falls back to kind 4 and opens on "Print All Forms".
  zflPrintOptions plain;
  plain.kind = 7;
  // A value the test does not expect from the dialog, so it shows if the script did not run.
  std::uint32_t kindShown = 99;
  bool all = false;
  ASSERT_EQ(Run(ids::kPlain, &plain,
                [&](HWND dialog) {
                  // Reads the options while the dialog is still open. The fallback to 4 is already
                  // written there at opening; OK then turns it into 8, the kind of "Print All
                  // Forms".
                  kindShown = plain.kind;
                  all = Checked(dialog, ids::kPrintAll);
                  text = Text(dialog, ids::kPlainThisForm);
                }),
            IDOK);
  EXPECT_EQ(kindShown, 4u);
  EXPECT_TRUE(all);
  EXPECT_EQ(text.rfind("No Active Form...", 0), 0u) << text;
  EXPECT_EQ(plain.kind, 8u);
}

TEST_F(PrintDialogs, TheCurrentFormChoiceNamesTheFormWithItsAmpersandsDoubled) {
  // The test keeps the document itself, since the current form belongs to it and must exist as
  // long as the dialog does. Run would use another document.
  auto document = NewDocument();
  zflPrintOptions options;
  options.kind = 7;
  options.formSet = document->GetFormSet();
  options.currentForm = MakeForm(document.get(), "W2");
  std::string text;
  bool chosen = false;
  responder.AnswerWith(ids::kPaperOnly, [&](HWND dialog) {
    text = Text(dialog, ids::kThisForm);
    chosen = Checked(dialog, ids::kThisForm);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zflPrintDialog dialog(ids::kPaperOnly, &options, document.get());
  ASSERT_EQ(dialog.RunModal(), IDOK);
  // In a button's caption a single ampersand marks the access key and is not drawn. "W-2 Wages &
  // Tips" must therefore be set with two of them to be read with one.
  EXPECT_EQ(text, "W-2 Wages && Tips...");
  EXPECT_TRUE(chosen);
  EXPECT_EQ(options.kind, 7u);
}

// A sub-choice can be ticked only while its own group is the one that
// prints: "Tax Return for Your Records"'s three, and Selected Forms' two,
// are greyed under every other main choice, also the current form.
TEST_F(PrintDialogs, OnlyTheChosenGroupsSubChoicesCanBeTicked) {
  auto document = NewDocument();
  // The script collects the enabled controls in the order of these two arrays, and the expected
  // lists are copied from them, so both sides agree on the order.
  const int records[] = {ids::kReturnOnly, ids::kRecommended, ids::kAllWorksheets};
  const int selected[] = {ids::kFormOnly, ids::kWithDetails};
  struct Case {
    std::uint16_t templateId;
    int choice;
  };
  // The filing choice is a different control in each template: kStandard in the first, kFiling in
  // the second, where kStandard is a choice below it.
  const Case cases[] = {{ids::kPaperOnly, ids::kStandard},     {ids::kPaperOnly, ids::kRecords},
                        {ids::kPaperOnly, ids::kSelected},     {ids::kPaperOnly, ids::kThisForm},
                        {ids::kPaperOr1040ZI, ids::kFiling},   {ids::kPaperOr1040ZI, ids::kRecords},
                        {ids::kPaperOr1040ZI, ids::kSelected}, {ids::kPaperOr1040ZI, ids::kThisForm}};
  // One script per template, over the case that runs.
  int choice = 0;
  std::vector<int> open;
  // Both scripts refer to choice and open, so each case sets them before its dialog opens.
  for (std::uint16_t templateId : {ids::kPaperOnly, ids::kPaperOr1040ZI}) {
    responder.AnswerWith(templateId, [&](HWND dialog) {
      // The click comes before the controls are read, because it is what greys one group and opens
      // another. Cancel then ends the dialog, as only the state on screen matters here.
      SendMessage(GetDlgItem(dialog, choice), BM_CLICK, 0, 0);
      for (int id : records)
        if (Enabled(dialog, id)) open.push_back(id);
      for (int id : selected)
        if (Enabled(dialog, id)) open.push_back(id);
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.templateId << " " << c.choice);
    zflPrintOptions options;
    // With a current form present the dialog opens on "this form", so a case for another choice
    // really has to switch away from it.
    options.kind = 7;
    options.formSet = document->GetFormSet();
    options.currentForm = MakeForm(document.get(), "W2");
    choice = c.choice;
    open.clear();
    zflPrintDialog dialog(c.templateId, &options, document.get());
    (void)dialog.RunModal();
    // Stays empty for the filing and the current-form choices, under which no sub-choice may be
    // open.
    std::vector<int> expected;
    if (c.choice == ids::kRecords) expected.assign(std::begin(records), std::end(records));
    if (c.choice == ids::kSelected) expected.assign(std::begin(selected), std::end(selected));
    EXPECT_EQ(open, expected);
  }
}

// The filing kind, or the current form's without a current form: the
// dialog never opens on a greyed choice.
TEST_F(PrintDialogs, AFormSetWithoutFilingChoicesOpensOnRecords) {
  // "PLAN" has the flags 0x10000, without the 2 that "FED" carries in 0x10002, so filing is not
  // offered. Kind 0 asks for just that, and kind 7 has no form to fall back on.
  for (std::uint32_t kind : {0u, 7u}) {
    SCOPED_TRACE(kind);
    zflPrintOptions options;
    options.kind = kind;
    // Both start with the opposite of what is expected, so the test fails if the script does not
    // run.
    bool records = false, filingEnabled = true;
    ASSERT_EQ(Run(
                  ids::kPaperOnly, &options,
                  [&](HWND dialog) {
                    records = Checked(dialog, ids::kRecords);
                    filingEnabled = Enabled(dialog, ids::kStandard) || Enabled(dialog, ids::kStandardText);
                  },
                  false, "PLAN"),
              IDOK);
    EXPECT_TRUE(records);
    EXPECT_FALSE(filingEnabled);
    // Nothing was clicked: the choice the dialog opened on is what OK stores, whichever of the two
    // kinds came in.
    EXPECT_EQ(options.kind, 4u);
  }
}

TEST_F(PrintDialogs, AReturnMarkedFor1040ZIOpensOn1040ZI) {
  zflPrintOptions options;
  options.kind = 0;
  // Filing is the main choice in this template, with standard paper and 1040ZI below it. A marked
  // return must therefore show filing and 1040ZI as chosen, but not standard.
  bool zi = false, standard = true, filing = false;
  ASSERT_EQ(Run(
                ids::kPaperOr1040ZI, &options,
                [&](HWND dialog) {
                  zi = Checked(dialog, ids::k1040ZI);
                  standard = Checked(dialog, ids::kStandard);
                  filing = Checked(dialog, ids::kFiling);
                },
                true),
            IDOK);
  EXPECT_TRUE(zi);
  EXPECT_FALSE(standard);
  EXPECT_TRUE(filing);
  EXPECT_EQ(options.kind, 2u);

  // Not marked: the standard paper format, and choosing 1040ZI gives kind 2.
  options.kind = 0;
  ASSERT_EQ(Run(ids::kPaperOr1040ZI, &options,
                [&](HWND dialog) {
                  // The format is read before the click, so it shows how an unmarked return opens;
                  // the click then leads to kind 2.
                  standard = Checked(dialog, ids::kStandard);
                  Click(dialog, ids::k1040ZI);
                }),
            IDOK);
  EXPECT_TRUE(standard);
  EXPECT_EQ(options.kind, 2u);
}

TEST_F(PrintDialogs, TheFormListKeepsEarlierMarksAndClearsUnchosenOnes) {
  auto document = NewDocument();
  // MakeForm marks each form as printing. Together they give the three lines expected in the list.
  ztfForm* f1040 = MakeForm(document.get(), "F1040");
  ztfForm* w2 = MakeForm(document.get(), "W2");
  ztfForm* scha = MakeForm(document.get(), "SCHA");
  ASSERT_TRUE(f1040 && w2 && scha);
  // The marks as an earlier use of the list would have left them: W-2 and Schedule A chosen, Form
  // 1040 not.
  w2->SetFlagBits(kPrintSelectionMark);
  scha->SetFlagBits(kPrintSelectionMark);
  std::vector<std::string> lines;
  std::vector<int> selected;
  // The script reads this when the list opens, so one script plays both the OK round and the
  // Cancel round.
  bool cancel = false;
  responder.AnswerWith(ids::kFormChoice, [&](HWND dialog) {
    if (cancel) {
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    HWND list = GetDlgItem(dialog, ids::kFormList);
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char text[128] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
      // LB_GETSEL gives a positive number for a selected line, 0 for others and a negative one on
      // error, so comparing with 0 alone would take an error for a selection.
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) selected.push_back(i);
    }
    // The user drops Schedule A and adds Form 1040.
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      // For LB_SETSEL the first parameter switches the line on or off and the second is its index.
      // The lines are found by their text, so the test does not depend on the order of the list.
      if (lines[static_cast<std::size_t>(i)] == "Schedule A") SendMessage(list, LB_SETSEL, 0, i);
      if (lines[static_cast<std::size_t>(i)] == "Form 1040") SendMessage(list, LB_SETSEL, 1, i);
    }
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zflFormChoiceLauncher launcher(document.get());
  ASSERT_EQ(launcher.Run(true), IDOK);
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> marked;
  for (int i : selected) marked.push_back(lines[static_cast<std::size_t>(i)]);
  EXPECT_EQ(marked.size(), 2u);
  EXPECT_NE(std::find(marked.begin(), marked.end(), "Schedule A"), marked.end());
  // A list box draws an ampersand as it is, so here the title keeps its single one, unlike in the
  // caption of the current-form choice.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "W-2 Wages & Tips"), lines.end());
  // Form 1040 gained the mark, W-2 kept it untouched and Schedule A lost it: OK writes the state
  // of each line, not just the added ones.
  EXPECT_NE(f1040->GetFlags() & kPrintSelectionMark, 0);
  EXPECT_NE(w2->GetFlags() & kPrintSelectionMark, 0);
  EXPECT_EQ(scha->GetFlags() & kPrintSelectionMark, 0);

  // Cancel changes no mark.
  cancel = true;
  zflFormChoiceLauncher again(document.get());
  EXPECT_EQ(again.Run(true), IDCANCEL);
  // The mark set by the first round is still there.
  EXPECT_NE(f1040->GetFlags() & kPrintSelectionMark, 0);
}

TEST_F(PrintDialogs, ThePrintingDialogsPicture) {
  auto document = NewDocument();
  zflPrintOptions options;
  options.kind = 4;
  options.formSet = document->GetFormSet();
  options.currentForm = MakeForm(document.get(), "F1040");
  // The default printer's names: "<device> on <port>".
  PRINTDLG defaults;
  // With this flag PrintDlg opens no dialog and returns memory handles for the default printer.
  // The caller owns them and frees them with GlobalFree.
  defaults.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&defaults));
  options.devMode = defaults.hDevMode;
  options.devNames = defaults.hDevNames;
  std::string line;
  responder.AnswerWith(ids::kPaperOnly, [&](HWND dialog) {
    line = Text(dialog, ids::kPrinterLine);
    // The picture is taken inside the script because the dialog exists only while RunModal is
    // running.
    ExpectPicture(dialog, "printing_dialog");
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zflPrintDialog dialog(ids::kPaperOnly, &options, document.get());
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  EXPECT_NE(line.find(" on "), std::string::npos) << line;
  // The options only carry the handles, so they are freed here, after the dialog has finished with
  // them.
  GlobalFree(options.devMode);
  GlobalFree(options.devNames);
}

TEST_F(PrintDialogs, PrintReviewChoosesTheItemOrTheReport) {
  zflReviewPrinter printer;
  // Choice 0 prints the item and 1 the report. The third case clicks the report and then the item,
  // so the last click decides and the result is 0 again.
  struct Case {
    std::uint16_t templateId;
    std::vector<int> clicks;
    std::uint16_t choice;
  } cases[] = {{ids::kReviewTip, {}, 0},
               {ids::kReviewTip, {ids::kReviewReport}, 1},
               {ids::kReviewScreen, {ids::kReviewReport, ids::kReviewItem}, 0}};
  // Lets one script serve both templates. It must point to the running case before RunModal, as
  // the script follows it without a check.
  const Case* current = nullptr;
  std::string first;
  bool itemChecked = false;
  const auto answer = [&](HWND dialog) {
    first = Text(dialog, ids::kReviewItem);
    itemChecked = Checked(dialog, ids::kReviewItem);
    for (int id : current->clicks) Click(dialog, id);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  responder.AnswerWith(ids::kReviewTip, answer);
  responder.AnswerWith(ids::kReviewScreen, answer);
  for (const Case& c : cases) {
    current = &c;
    itemChecked = false;
    zflReviewPrintDialog dialog(c.templateId, &printer);
    EXPECT_EQ(dialog.RunModal(), IDOK);
    EXPECT_TRUE(itemChecked);
    // The caption of the item choice tells the two templates apart: one speaks of a tip, the other
    // of a screen.
    EXPECT_EQ(first, c.templateId == ids::kReviewTip ? "Print This &Tip" : "Print This &Screen");
    EXPECT_EQ(dialog.GetChoice(), c.choice);
  }
}

// The review windows reach the dialog through their printer: the template
// asked for, the choice made, and Cancel; without printer settings of the
// caller's the dialog shows its own.
TEST_F(PrintDialogs, TheReviewPrinterRunsThePrintReviewDialog) {
  std::vector<std::uint16_t> shown;
  bool report = false;
  bool confirm = true;
  const auto answer = [&](HWND dialog) {
    // The script is shared, so the template that opened is told from the caption of its item
    // choice.
    shown.push_back(Text(dialog, ids::kReviewItem) == "Print This &Tip" ? ids::kReviewTip : ids::kReviewScreen);
    if (report) Click(dialog, ids::kReviewReport);
    SendMessage(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  };
  responder.AnswerWith(ids::kReviewTip, answer);
  responder.AnswerWith(ids::kReviewScreen, answer);
  zflReviewTreePrinter hook;
  zflReviewPrinter printer;
  zbsStatus status = 0;
  // Neither 0 nor 1, so the first check proves that the call wrote the choice.
  std::uint16_t choice = 9;
  EXPECT_EQ(hook.RunPrintReviewDialog(&status, ids::kReviewTip, &printer, nullptr, &choice), IDOK);
  EXPECT_EQ(choice, 0);
  report = true;
  // No printer settings are passed here, and the dialog must still open and return its choice.
  EXPECT_EQ(hook.RunPrintReviewDialog(&status, ids::kReviewScreen, nullptr, nullptr, &choice), IDOK);
  EXPECT_EQ(choice, 1);
  confirm = false;
  EXPECT_EQ(hook.RunPrintReviewDialog(&status, ids::kReviewScreen, &printer, nullptr, &choice), IDCANCEL);
  // One status went through the three calls; Cancel is reported by the result and is no error.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown, (std::vector<std::uint16_t>{ids::kReviewTip, ids::kReviewScreen, ids::kReviewScreen}));
}

TEST_F(PrintDialogs, ThePrintReviewDialogsPicture) {
  PRINTDLG defaults;
  defaults.Flags = PD_RETURNDEFAULT;
  ASSERT_TRUE(PrintDlg(&defaults));
  // The caller's printer holds the default printer's handles, so the dialog has a printer to show.
  // They stay the test's to free once the dialog is done.
  zflReviewPrinter printer{defaults.hDevMode, defaults.hDevNames};
  responder.AnswerWith(ids::kReviewTip, [&](HWND dialog) {
    // The reference picture shows the report as the chosen one, so the click must come before the
    // capture.
    Click(dialog, ids::kReviewReport);
    ExpectPicture(dialog, "print_review");
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zflReviewPrintDialog dialog(ids::kReviewTip, &printer);
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  GlobalFree(printer.devMode);
  GlobalFree(printer.devNames);
}

}  // namespace

namespace {

// "Set&up..." of Print Review: Cancel keeps the caller's printer handles,
// OK takes the setup's and shows its printer.
TEST_F(PrintDialogs, PrintReviewSetupKeepsThePrinterUnlessConfirmed) {
  // Starts without handles, so the first dialog has no printer to name and any handle found later
  // comes from the setup.
  zflReviewPrinter printer;
  std::string before, after;
  bool confirm = false;
  // Answers the setup dialog, which opens on top of Print Review. confirm is read at that moment,
  // so the same script cancels the first time and confirms the second.
  responder.AnswerWith(wsPrintSetupLoopId,
                       [&](HWND setup) { SendMessage(setup, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0); });
  responder.AnswerWith(ids::kReviewScreen, [&](HWND dialog) {
    before = Text(dialog, ids::kReviewPrinterLine);
    // The click returns only after the setup has been closed, so the printer line read next
    // already shows its outcome.
    Click(dialog, ids::kReviewSetup);
    after = Text(dialog, ids::kReviewPrinterLine);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zflReviewPrintDialog cancelled(ids::kReviewScreen, &printer);
  EXPECT_EQ(cancelled.RunModal(), IDCANCEL);
  EXPECT_EQ(printer.devMode, nullptr);
  EXPECT_EQ(printer.devNames, nullptr);
  EXPECT_EQ(after, "");

  confirm = true;
  zflReviewPrintDialog confirmed(ids::kReviewScreen, &printer);
  // Print Review itself is cancelled both times. A confirmed setup still stays in the caller's
  // printer: the names are set although the dialog gives IDCANCEL.
  EXPECT_EQ(confirmed.RunModal(), IDCANCEL);
  // The cancelled round left nothing behind, so the second dialog opens with an empty printer line
  // too.
  EXPECT_EQ(before, "");
  EXPECT_NE(printer.devNames, nullptr);
  EXPECT_NE(after.find(" on "), std::string::npos) << after;
  // The handles from the setup have passed to the caller's printer, so the test frees them.
  GlobalFree(printer.devMode);
  GlobalFree(printer.devNames);
}

}  // namespace
