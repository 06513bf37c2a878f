// The activity-type page of the copy chooser over Form 1040 and the W-2
// statements of the default form library: its titles with and without a
// parent level, the candidate lines, the first allowed candidate chosen,
// the maximum message and the wizard buttons.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formviews/zafActivityTypePage.h"
#include "formviews/zweCopyChooser.h"
#include "formviews/zweFormDialog.h"
#include "platform/winctl/wxframes.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/golden.h"

namespace {

using formviewtest::FormWindowTest;

// The buffer starts zeroed, so a control that is absent or has no text gives an empty string;
// longer texts are cut at 511 characters.
std::string ItemText(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// LB_GETTEXT takes no buffer size, so a line and its terminator must fit in the 256 bytes here.
std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
    char text[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// What the page showed and did while the sheet was open.
struct Seen {
  std::string title, prompt, finish;
  std::vector<std::string> lines;
  // LB_GETCURSEL gives -1 when no line is selected, so -2 can only mean that the sheet handler
  // never got that far. chosenAfterSelection starts at -2 for the same reason.
  LRESULT selectedLine = -2;
  std::uint16_t sheetChoice = 0xFFFF;
  DWORD buttons = 0;
  std::vector<std::string> boxes;
  // Stays 0 when Run gets a pick of -1, because no selection is made then.
  DWORD buttonsAfterSelection = 0;
  std::int16_t chosenAfterSelection = -2;
};

class ActivityPageTest : public FormWindowTest {
 protected:
  void SetUp() override {
    // The base fixture supplies document and form, which the lines below read, so it has to run
    // first.
    FormWindowTest::SetUp();
    set = static_cast<ztfFormSet*>(document->GetFormSet());
    ASSERT_NE(set, nullptr);
    w2 = set->GetFormDefinition()->Find("W2");
    f1040 = form->GetDefinition();
    ASSERT_NE(w2, nullptr);
    ASSERT_NE(f1040, nullptr);
  }
  // Each selector gets the address of the list that owns it and can so reach the other levels. The
  // order of calls sets the levels: a lower level is added before the one above it.
  ztfCopySelector* AddSelector(std::uint16_t kind) {
    selectors.push_back(std::make_unique<ztfCopySelector>(nullptr, &selectors, set, kind));
    return selectors.back().get();
  }
  // Runs a one-page sheet with the page over the selector; after noting
  // what shows, the list's line `pick` is selected (none for -1).
  Seen Run(ztfCopySelector* selector, LRESULT pick, const char* golden = nullptr) {
    Seen seen;
    // The handlers go in before DoModal, which returns only when the sheet has closed. This one
    // notes the message and presses the box's first button, so a refused selection cannot leave
    // the box waiting.
    responder.AnswerWith(kMessageBoxTemplate, [&seen](HWND box) {
      seen.boxes.push_back(ItemText(box, kMessageBoxText));
      SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
    });
    responder.AnswerWith(kZweCopyPageFormType, [&](HWND sheetWindow) {
      auto* sheet = dynamic_cast<zweCopySheet*>(afxWnd::FromHandlePermanent(sheetWindow));
      ASSERT_NE(sheet, nullptr);
      auto* page = dynamic_cast<zafActivityTypePage*>(sheet->GetActivePage());
      ASSERT_NE(page, nullptr);
      HWND list = GetDlgItem(page->m_hWnd, zafActivityIds::kList);
      seen.title = GetWindowTextString(sheetWindow);
      seen.prompt = ItemText(page->m_hWnd, zafActivityIds::kPrompt);
      seen.finish = ItemText(sheetWindow, wxSheetFinishId);
      seen.lines = ListLines(list);
      seen.selectedLine = SendMessage(list, LB_GETCURSEL, 0, 0);
      seen.sheetChoice = sheet->GetChosenCandidate();
      seen.buttons = page->GetWizardFlags();
      // The picture is taken before the pick, so it shows the page as it opened.
      if (golden != nullptr) {
        ShowWindow(sheetWindow, SW_SHOW);
        HBITMAP picture = wxCaptureWindow(sheetWindow);
        testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/" + golden);
        DeleteObject(picture);
      }
      if (pick >= 0) {
        // LB_SETCURSEL does not notify the parent window, so the LBN_SELCHANGE that a user's click
        // would cause is sent by hand; the page reacts to that message.
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(pick), 0);
        SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(zafActivityIds::kList, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(list));
        seen.buttonsAfterSelection = page->GetWizardFlags();
        seen.chosenAfterSelection = selector->GetSelectedCandidate();
        seen.sheetChoice = sheet->GetChosenCandidate();
      }
      // Cancel ends the modal loop. All that the tests compare has been copied into seen by now,
      // as the page is not read after the sheet closes.
      sheet->PressButton(PSBTN_CANCEL);
    });
    zweCopySheet sheet;
    EXPECT_TRUE(sheet.AddWizardPage(new zafActivityTypePage(&sheet, kZweCopyPageFormType, selector), true));
    (void)sheet.DoModal();
    return seen;
  }

  ztfFormSet* set = nullptr;
  zfdFormDef* w2 = nullptr;
  zfdFormDef* f1040 = nullptr;
  ztfCopySelector::List selectors;
};

TEST_F(ActivityPageTest, WithoutParentTheFirstAllowedCandidateIsChosenAndASelectionChangesIt) {
  ztfCopySelector* selector = AddSelector(ztfCopySelector::kDefinition);
  ASSERT_EQ(selector->AddCandidate(w2, w2), 0);
  ASSERT_EQ(selector->AddCandidate(f1040, f1040), 0);
  const Seen seen = Run(selector, 1, "activity_page.pgm");
  EXPECT_EQ(seen.title, "Activity Type");
  EXPECT_EQ(seen.prompt, "Select the type of activity");
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"Form W-2", "Form 1040"}));
  EXPECT_EQ(seen.selectedLine, 0) << "the first candidate with room is chosen";
  EXPECT_EQ(seen.finish, "Select") << "a one-page sheet finishes with Select";
  EXPECT_NE(seen.buttons & PSWIZB_FINISH, 0u) << "the last level's choice ends the chooser";
  EXPECT_TRUE(seen.boxes.empty());
  EXPECT_EQ(seen.chosenAfterSelection, 1);
  EXPECT_EQ(seen.sheetChoice, 1);
  EXPECT_NE(seen.buttonsAfterSelection & PSWIZB_FINISH, 0u);
}

TEST_F(ActivityPageTest, AParentLevelNamesTheActivityAndEachLine) {
  ztfCopySelector* selector = AddSelector(ztfCopySelector::kDefinition);
  ASSERT_EQ(selector->AddCandidate(w2, w2), 0);
  ASSERT_EQ(selector->AddCandidate(f1040, f1040), 0);
  // Added after the selector, this one becomes the level above it, and its name appears in the
  // title and the prompt.
  ztfCopySelector* parent = AddSelector(ztfCopySelector::kTopCopy);
  ASSERT_EQ(parent->AddCandidate(f1040, f1040), 0);
  ASSERT_EQ(parent->AddCandidate(w2, w2), 0);
  ASSERT_EQ(parent->SetName("Smith & Sons"), 0);
  selector->SetSelectedCandidate(1);
  const Seen seen = Run(selector, -1);
  EXPECT_EQ(seen.title, "Activity Type - Smith & Sons");
  // The ampersand is doubled in the prompt because a static control takes a single one as a
  // mnemonic mark; the title bar shows it as it is.
  EXPECT_EQ(seen.prompt, "Select the type of activity to associate with Smith && Sons");
  // Lines pair the candidates of both levels by index: candidate 0 is W-2 here and Form 1040 in
  // the parent, which gives "Form W-2 (Form 1040)". The order of the AddCandidate calls therefore
  // matters.
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"Form W-2 (Form 1040)", "Form 1040 (Form W-2)"}));
  EXPECT_EQ(seen.selectedLine, 1) << "the selector's current candidate stays selected";
}

TEST_F(ActivityPageTest, CandidatesAtTheirMaximumAreRefusedAndNextStaysOff) {
  // The level below offers Form 1040 for both candidates; the return has
  // its one copy already.
  ztfCopySelector* below = AddSelector(ztfCopySelector::kTopCopy);
  ASSERT_EQ(below->AddCandidate(f1040, f1040), 0);
  ASSERT_EQ(below->AddCandidate(f1040, f1040), 0);
  ztfCopySelector* selector = AddSelector(ztfCopySelector::kDefinition);
  ASSERT_EQ(selector->AddCandidate(w2, w2), 0);
  ASSERT_EQ(selector->AddCandidate(f1040, f1040), 0);
  // Both runs use the same selector. A refused pick leaves its choice at -1, so the second run
  // starts from the same state as the first.
  for (LRESULT pick : {0, 1}) {
    SCOPED_TRACE(pick);
    const Seen seen = Run(selector, pick);
    EXPECT_EQ(seen.selectedLine, -1) << "no candidate has room";
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0], "We have already created the maximum number\nof this activity type");
    EXPECT_EQ(seen.chosenAfterSelection, -1);
    // Masks out the other wizard flags, since only Next and Finish must stay off after a refusal.
    EXPECT_EQ(seen.buttonsAfterSelection & (PSWIZB_NEXT | PSWIZB_FINISH), 0u);
  }
}

}  // namespace
