// Copies of a form (next, previous and new copy through the copy chooser
// and its select-or-create page) and the supporting details dialog, over
// Form 1040 and its W-2 statements of the default form library.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "formviews/zfmFormCommands.h"
#include "formviews/zweCopyChooser.h"
#include "formviews/zweCopyPage.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFormDialog.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "platform/winctl/wxframes.h"
#include "printing/device/zflPrintGuard.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpFormView.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/golden.h"
#include "tests/support/picture_compare.h"

namespace {

using formviewtest::FormWindowTest;

// A document whose opener is the copy chooser and which notes the forms it
// is asked to show.
class ChooserDocument : public formviewtest::ReturnDocument {
 public:
  using ReturnDocument::ReturnDocument;
  // Commands that ask the document for an opener get the chooser, so its sheet really runs in
  // these tests.
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<zweCopyChooser>(); }
  // Reports success without opening a window; the tests read the outcome of a command from the
  // list instead.
  zbsStatus ShowForm(ztfFormBase* form, std::uint16_t, std::uint16_t) override {
    shown.push_back(form);
    return 0;
  }
  // Holds plain pointers to forms that the form set keeps. A test that runs several commands
  // clears it in between, so that a size of 1 speaks for the last command alone.
  std::vector<ztfFormBase*> shown;
};

// The enabled state an update handler gives a command.
class StateUI : public afxCmdUI {
 public:
  // This override does not call the base, so it also sets the flag that tells DoUpdate a handler
  // has decided the state.
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  // A command that no handler touches reads as disabled.
  bool enabled = false;
};

std::string ItemText(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// A press of the dialog's button, as the button tells it.
void Click(HWND dialog, int control) {
  // SendMessage returns only after the dialog has dealt with the press. If the press opens a
  // confirmation, that box is answered before this call comes back.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
              reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
    char text[256] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

class CopiesTest : public FormWindowTest {
 protected:
  // Puts a second document beside the one of the base fixture and makes it current, so that
  // openers and shown forms go through ChooserDocument. The base runs first because engine and app
  // come from it.
  void SetUp() override {
    FormWindowTest::SetUp();
    zbsStatus status = 0;
    chooserDocument = new ChooserDocument(&status, "", engine->GetFormLibrary()->FindForm("FED"));
    // The constructor reports failure through status, so it is checked before the document is
    // handed to the application.
    ASSERT_EQ(status, 0);
    ASSERT_EQ(app.AddDocument(chooserDocument), 0);
    app.SetCurrentDocument(chooserDocument);
    set = static_cast<ztfFormSet*>(chooserDocument->GetFormSet());
    ASSERT_NE(set, nullptr);
  }
  // Makes the W-2 with the given copy number; a null name leaves the copy unnamed. Failures are
  // only noted with EXPECT, as a function that returns a value cannot use ASSERT, so the result
  // may be null.
  ztfForm* MakeW2(std::uint16_t copy, const char* name) {
    zbsStatus status = 0;
    ztfForm* w2 = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), copy, 0));
    EXPECT_EQ(status, 0);
    if (w2 != nullptr && name != nullptr) {
      EXPECT_EQ(w2->SetCopyName(name, false), 0);
    }
    return w2;
  }
  // Runs a copy command of a form window over the form.
  bool Run(ztfForm* shown, UINT command, bool update) {
    // Each call makes a view of its own and deletes it after the command. With update set, the
    // result is the enabled state; otherwise it tells whether the command was handled, which is
    // also true when the user cancels the chooser.
    auto* view = new zweFormView(chooserDocument, shown, zwePageViewSettings());
    znvFastAccessMultipleCopyForm target(view);
    bool result = false;
    if (update) {
      StateUI ui;
      ui.m_nID = command;
      // The true argument has a command without a handler disabled, so such a command counts as
      // not enabled.
      ui.DoUpdate(&target, true);
      result = ui.enabled;
    } else {
      result = target.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    }
    delete view;
    return result;
  }

  ChooserDocument* chooserDocument = nullptr;
  ztfFormSet* set = nullptr;
};

TEST_F(CopiesTest, NextAndPreviousCopyWrapAndOnlySeveralCopiesEnableThem) {
  ztfForm* first = MakeW2(1, nullptr);
  // With a single W-2 there is nowhere to step to, yet New Copy is already allowed.
  EXPECT_FALSE(Run(first, kZweCmdNextCopy, true)) << "one copy is not several";
  EXPECT_TRUE(Run(first, kZweCmdNewCopy, true));
  ztfForm* second = MakeW2(2, nullptr);
  ztfForm* third = MakeW2(3, nullptr);
  EXPECT_TRUE(Run(first, kZweCmdNextCopy, true));
  EXPECT_TRUE(Run(third, kZweCmdPreviousCopy, true));
  // Form 1040 may exist only once: no copy command applies.
  for (UINT command : {kZweCmdNextCopy, kZweCmdPreviousCopy, kZweCmdNewCopy})
    EXPECT_FALSE(Run(form, command, true)) << command;

  struct Case {
    ztfForm* from;
    UINT command;
    ztfForm* to;
  } cases[] = {{first, kZweCmdNextCopy, second},
               {third, kZweCmdNextCopy, first},
               {first, kZweCmdPreviousCopy, third},
               {second, kZweCmdPreviousCopy, first}};
  // With copies 1, 2 and 3, Next from 3 comes round to 1 and Previous from 1 goes to 3; the other
  // two cases are plain steps.
  for (const Case& c : cases) {
    chooserDocument->shown.clear();
    ASSERT_TRUE(Run(c.from, c.command, false));
    ASSERT_EQ(chooserDocument->shown.size(), 1u);
    EXPECT_EQ(chooserDocument->shown[0], c.to) << c.command;
  }
}

// The Forms menu of a W-2 window with a second W-2: Next and Previous Copy
// enabled with New Copy, as the copy commands update them. The picture
// drawn is written to the build tree ("formviews_copy_menu.png"); after an
// intended change of the look, copy it over the reference in
// tests/fixtures/formviews/.
TEST_F(CopiesTest, PictureOfTheCopyCommandsMenu) {
  ztfForm* first = MakeW2(1, nullptr);
  MakeW2(2, nullptr);
  auto* view = new zweFormView(chooserDocument, first, zwePageViewSettings());
  auto* frame = new zweFormChildFrame(view);
  ASSERT_TRUE(frame->CreateFrameWindow(mdi, "W-2", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr));
  frame->ShowWindow(SW_SHOW);
  Pump();
  znvFastAccessMultipleCopyForm target(view);
  HMENU bar = LoadMenu(module, zbsResName(30001));  // the menu bar of an open return
  ASSERT_NE(bar, nullptr);
  HMENU forms = nullptr;
  // Finds the menu by its New Copy item, not by its position. GetMenuState gives 0xFFFFFFFF for a
  // menu that lacks the command.
  for (int i = 0; i < GetMenuItemCount(bar) && forms == nullptr; ++i)
    if (HMENU sub = GetSubMenu(bar, i); sub != nullptr && GetMenuState(sub, kZweCmdNewCopy, MF_BYCOMMAND) != 0xFFFFFFFF)
      forms = sub;
  ASSERT_NE(forms, nullptr);
  // The items take the states the copy commands give them.
  for (UINT command : {kZweCmdNextCopy, kZweCmdPreviousCopy, kZweCmdNewCopy}) {
    StateUI ui;
    ui.m_nID = command;
    ui.DoUpdate(&target, true);
    EXPECT_TRUE(ui.enabled) << command;
    // The states are set by command identifier before the pop-up opens, so the picture shows them.
    EnableMenuItem(forms, command, MF_BYCOMMAND | (ui.enabled ? MF_ENABLED : MF_GRAYED));
  }
  HBITMAP got = nullptr;
  // TrackPopupMenu runs a loop of its own and does not return while the menu is open, so the
  // picture has to be taken from this handler.
  responder.AnswerWith(wxMenuLoopId, [&](HWND) {
    // The pop-up shown: the visible menu window on top.
    for (HWND w = GetTopWindow(nullptr); w != nullptr && got == nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      // "#32768" is the window class of pop-up menus. A longer class name is cut to 15 characters
      // and cannot match by accident.
      char name[16] = {};
      if (IsWindowVisible(w) && GetClassName(w, name, sizeof name) > 0 && std::string(name) == "#32768")
        got = wxCaptureWindow(w);
    }
    // Escape closes the menu without a choice; without it TrackPopupMenu would go on waiting.
    wcInjectKeyStroke(VK_ESCAPE);
  });
  // TPM_RETURNCMD makes the call return the chosen command, so 0 means that the menu was
  // dismissed.
  EXPECT_EQ(TrackPopupMenu(forms, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, 0, view->GetSafeHwnd(), nullptr), 0);
  // A loaded menu that belongs to no window must be destroyed by hand, and this takes its submenus
  // along, forms among them.
  DestroyMenu(bar);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/formviews_copy_menu.png", CALVARIN_TEST_DATA "/formviews/copy_menu.png");
  DeleteObject(got);
}

TEST_F(CopiesTest, CountsTextFollowsUsedAndRemainingCopies) {
  struct Case {
    int copies;
    const char* text;
  } cases[] = {{1, "1 Copy Used, 49 Remaining"}, {2, "2 Copies Used, 48 Remaining"}};
  // Carries over from case to case: the second case adds only copy 2 to the copy 1 that is already
  // there. Used and remaining add up to 50 in both.
  int made = 0;
  for (const Case& c : cases) {
    while (made < c.copies) MakeW2(static_cast<std::uint16_t>(++made), nullptr);
    zweCopyChooser chooser;
    ASSERT_EQ(chooser.Open(set, set->GetFormDefinition()->Find("W2"), nullptr, 0), 0);
    ASSERT_EQ(chooser.GetSelectorCount(), 1);
    zweCopySheet sheet;
    // The page is built but never shown, as CountsText needs the selector's data and no window.
    zweCopyPage page(&chooser, chooser.GetSelector(0), &sheet, kZweCopyPageMulti, 0);
    EXPECT_EQ(page.CountsText(), c.text);
  }
}

TEST_F(CopiesTest, NewCopyPageOffersTheCopiesAndCreatesANamedCopy) {
  ztfForm* first = MakeW2(1, nullptr);
  MakeW2(2, nullptr);
  std::vector<std::string> lines;
  std::string title, prompt, existing, create, counts, finishNew, finishSelect, finishNamed;
  bool proposedNew = false, selectedExisting = false, createChecked = false;
  // Plays the user while the sheet is open and copies what it sees into the locals above. These
  // are compared after Run, when the sheet is gone.
  responder.AnswerWith(kZweCopyPageMulti, [&](HWND sheetWindow) {
    auto* sheet = dynamic_cast<zweCopySheet*>(afxWnd::FromHandlePermanent(sheetWindow));
    ASSERT_NE(sheet, nullptr);
    HWND page = sheet->GetActivePage()->m_hWnd;
    title = GetWindowTextString(sheetWindow);
    prompt = ItemText(page, zweCopyPageIds::kContinue);
    existing = ItemText(page, zweCopyPageIds::kExistingLabel);
    create = ItemText(page, zweCopyPageIds::kCreateLabel);
    counts = ItemText(page, zweCopyPageIds::kCounts);
    lines = ListLines(GetDlgItem(page, zweCopyPageIds::kList));
    proposedNew = IsDlgButtonChecked(page, kZweCopyCreate) == BST_CHECKED;
    finishNew = ItemText(sheetWindow, wxSheetFinishId);
    // Alt with the radio buttons' mnemonics, although their texts were set
    // when the page showed: S picks an existing copy, C a new one.
    EXPECT_TRUE(sheet->HandleMnemonic('S'));
    // Choosing the existing-copy button must also select a line, so both the button and list index
    // 0 are checked.
    selectedExisting = IsDlgButtonChecked(page, kZweCopyExisting) == BST_CHECKED &&
                       SendMessage(GetDlgItem(page, zweCopyPageIds::kList), LB_GETCURSEL, 0, 0) == 0;
    finishSelect = ItemText(sheetWindow, wxSheetFinishId);
    // No control on the page has X as its mnemonic, so the sheet must leave the key unhandled and
    // the choice as it is.
    EXPECT_FALSE(sheet->HandleMnemonic('X'));
    EXPECT_TRUE(sheet->HandleMnemonic('C'));
    createChecked = IsDlgButtonChecked(page, kZweCopyCreate) == BST_CHECKED;
    SetDlgItemText(page, zweCopyPageIds::kName, "Crane");
    // This notice is what tells the page that the name has changed. It is sent in the form an edit
    // control uses, with its identifier and window.
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zweCopyPageIds::kName, EN_CHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(page, zweCopyPageIds::kName)));
    finishNamed = ItemText(sheetWindow, wxSheetFinishId);
    ShowWindow(sheetWindow, SW_SHOW);
    HBITMAP picture = wxCaptureWindow(sheetWindow);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/copy_page.pgm");
    DeleteObject(picture);
    // Finishing with the new-copy button checked makes the copy and lets Run return.
    sheet->PressButton(PSBTN_FINISH);
  });
  ASSERT_TRUE(Run(first, kZweCmdNewCopy, false));
  EXPECT_EQ(title, "Select Wage and Tax Statement");
  EXPECT_EQ(prompt, "To continue, select a Wage and Tax Statement");
  // The ampersand marks the S that HandleMnemonic found above; in the next text it marks the C.
  EXPECT_EQ(existing, "&Select an existing Wage and Tax Statement to open");
  EXPECT_EQ(create, "&Create new copy.  Form W-2");
  EXPECT_EQ(counts, "2 Copies Used, 48 Remaining");
  // W-2 copies carry no name of their own.
  EXPECT_EQ(lines, (std::vector<std::string>{"Untitled", "Untitled"}));
  EXPECT_TRUE(proposedNew) << "numbered copies propose a new copy";
  EXPECT_EQ(finishNew, "Create");
  EXPECT_TRUE(selectedExisting) << "the first copy the selector accepts is selected";
  EXPECT_EQ(finishSelect, "Select");
  EXPECT_TRUE(createChecked);
  EXPECT_EQ(finishNamed, "Create");
  ASSERT_EQ(chooserDocument->shown.size(), 1u);
  ztfForm* made = ztfForm::AsForm(chooserDocument->shown[0]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetDefinition(), first->GetDefinition());
  // Copies 1 and 2 exist, so the new one gets the next number, 3.
  EXPECT_EQ(made->GetCopyNumber(), 3);
}

// Enter pressed in the new copy's name box presses Create, as the sheet's
// default button (the key goes through the sheet's modal loop as typed).
TEST_F(CopiesTest, EnterInTheNameBoxCreatesTheNamedCopy) {
  ztfForm* first = MakeW2(1, nullptr);
  std::string finish;
  responder.AnswerWith(kZweCopyPageMulti, [&](HWND sheetWindow) {
    auto* sheet = dynamic_cast<zweCopySheet*>(afxWnd::FromHandlePermanent(sheetWindow));
    ASSERT_NE(sheet, nullptr);
    HWND page = sheet->GetActivePage()->m_hWnd;
    HWND name = GetDlgItem(page, zweCopyPageIds::kName);
    ASSERT_NE(name, nullptr);
    // Key strokes go to the window with the focus, so the name box must have it before the first
    // letter.
    SetFocus(name);
    for (const char c : std::string("Crane")) {
      // A letter's virtual key is its capital's character code, and the second argument tells
      // whether Shift is held. So "C" goes in as C with Shift and "r" as R without it.
      wcInjectKeyStroke(static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))),
                        std::isupper(static_cast<unsigned char>(c)) != 0);
    }
    wcInjectKeyStroke(VK_RETURN);
    finish = ItemText(sheetWindow, wxSheetFinishId);
  });
  ASSERT_TRUE(Run(first, kZweCmdNewCopy, false));
  EXPECT_EQ(finish, "Create");
  ASSERT_EQ(chooserDocument->shown.size(), 1u) << "Enter left the chooser open or closed it without a copy";
  ztfForm* made = ztfForm::AsForm(chooserDocument->shown[0]);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetCopyNumber(), 2);
  // The name shows that the typed letters reached the box before Enter closed the sheet.
  zbsString copyName;
  made->GetCopyName(copyName);
  EXPECT_STREQ(copyName.GetText(), "Crane");
}

// Drilling from line 7 of Form 1040 to its W-2s asks which W-2 when there
// are two, and opens the one chosen.
TEST_F(CopiesTest, ADrillToSeveralCopiesAsksWhichCopy) {
  MakeW2(1, "Acme");
  ztfForm* second = MakeW2(2, "Bolt");
  ztfForm* main = ztfForm::AsForm(chooserDocument->GetMainForm());
  ASSERT_NE(main, nullptr);
  zbsStatus status = 0;
  const std::uint16_t line7 = main->FindFieldNumber(zbsId8("L7"), &status);
  ASSERT_NE(line7, 0);
  main->SetCurrentField(line7, 0);
  int asked = 0;
  // Selects the second line and double-clicks it, which closes the sheet with that copy. The
  // counter shows later how often the question came up.
  const auto chooseSecond = [&](HWND sheetWindow) {
    ++asked;
    auto* sheet = dynamic_cast<zweCopySheet*>(afxWnd::FromHandlePermanent(sheetWindow));
    ASSERT_NE(sheet, nullptr);
    HWND page = sheet->GetActivePage()->m_hWnd;
    HWND list = GetDlgItem(page, zweCopyPageIds::kList);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zweCopyPageIds::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zweCopyPageIds::kList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  };
  // The same answer is registered for three page templates, so the test does not depend on which
  // of them the drill uses.
  for (UINT page : {kZweCopyPageMulti, kZweCopyPageFastMulti, kZweCopyPageLinkMulti})
    responder.AnswerWith(page, chooseSecond);
  auto* view = new zweFormView(chooserDocument, main, zwePageViewSettings());
  ztfFieldDelvixTarget drill(view);
  EXPECT_TRUE(drill.OnCmdMsg(kZfmCmdDelvix, CN_COMMAND, nullptr, nullptr));
  delete view;
  EXPECT_EQ(asked, 1) << ::testing::PrintToString(responder.Log());
  ASSERT_EQ(chooserDocument->shown.size(), 1u);
  EXPECT_EQ(chooserDocument->shown[0], second);
}

TEST_F(CopiesTest, DoubleClickOnACopyFinishesAndCancelOpensNothing) {
  ztfForm* first = MakeW2(1, nullptr);
  ztfForm* second = MakeW2(2, nullptr);
  // The handler captures this flag by reference, so one handler plays both the double click and
  // the cancel.
  bool cancel = false;
  responder.AnswerWith(kZweCopyPageMulti, [&](HWND sheetWindow) {
    auto* sheet = dynamic_cast<zweCopySheet*>(afxWnd::FromHandlePermanent(sheetWindow));
    if (cancel) {
      sheet->PressButton(PSBTN_CANCEL);
      return;
    }
    HWND page = sheet->GetActivePage()->m_hWnd;
    HWND list = GetDlgItem(page, zweCopyPageIds::kList);
    // Setting the selection sends no notice, so the change and the double click are both sent by
    // hand, in the order a user would cause them.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zweCopyPageIds::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zweCopyPageIds::kList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  });
  ASSERT_TRUE(Run(first, kZweCmdNewCopy, false));
  ASSERT_EQ(chooserDocument->shown.size(), 1u);
  EXPECT_EQ(chooserDocument->shown[0], second);

  chooserDocument->shown.clear();
  cancel = true;
  // The command counts as handled although the sheet was cancelled; the empty list below shows
  // that nothing was opened.
  ASSERT_TRUE(Run(first, kZweCmdNewCopy, false));
  EXPECT_TRUE(chooserDocument->shown.empty());
  // Run hides the status, so the chooser is also used directly: a cancelled sheet gives no form
  // and kCancelled.
  zweCopyChooser chooser;
  ASSERT_EQ(chooser.Open(set, first->GetDefinition(), nullptr, 0), 0);
  zbsStatus status = 0;
  EXPECT_EQ(chooser.GetSelectedForm(&status), nullptr);
  EXPECT_EQ(status, zbs::kCancelled);
  // The outcome is kept: a second call does not ask again.
  cancel = false;
  // Had the sheet come up again, the handler would now pick the second W-2 and a form would come
  // back. The null result shows that the first outcome was used.
  status = 0;
  EXPECT_EQ(chooser.GetSelectedForm(&status), nullptr);
  EXPECT_EQ(status, zbs::kCancelled);
  EXPECT_EQ(set->FindForm(zbsId8("W2"), 3), nullptr) << "no copy was made";
}

// ---- Supporting details ----------------------------------------------------------------

class DetailsTest : public FormWindowTest {
 protected:
  // The supporting-details form of Form 1040's line 21, made.
  ztfForm* Details() {
    // Makes the details the way the program does, by drilling from the field with a plain opener,
    // so they are attached to row 0 of the line.
    ztfFormOpener opener;
    ztfFieldDrill drill(&opener, form, kLine21, nullptr, 0);
    zbsStatus status = 0;
    // The form is made; placing the first field of an empty list has
    // nothing to place.
    ztfForm* details = drill.GetTargetForm(&status);
    EXPECT_TRUE(status == 0 || status == zbs::kEndOfEnum) << status;
    return details;
  }
  // Looks the details up through Form 1040 each time. A test can so tell that they were deleted
  // without touching a pointer to the old form.
  ztfFormBase* Attached() {
    zbsStatus status = 0;
    return form->FindSupportingDetails(kLine21, 0, &status);
  }
  // The number of the field within the form, not the line number printed on it.
  static constexpr std::uint16_t kLine21 = 34;
};

TEST_F(DetailsTest, ClosingKeepsEnteredDetailsAndDeletesEmptyOrRemovedOnes) {
  struct Case {
    const char* name;
    bool entered;
    std::vector<std::pair<int, int>> presses;  // (control, answer to the confirmation or 0)
    bool kept;
  } cases[] = {
      {"closed empty", false, {{zweDetailsIds::kClose, 0}}, false},
      {"closed with an entry", true, {{zweDetailsIds::kClose, 0}}, true},
      {"remove, then cancel", true, {{zweDetailsIds::kRemove, IDCANCEL}, {zweDetailsIds::kClose, 0}}, true},
      {"remove", true, {{zweDetailsIds::kRemove, IDOK}}, false},
  };
  std::vector<std::string> asked;
  bool openAfterCancel = false;
  int answer = 0;
  const Case* current = nullptr;
  // Reads answer at the moment the box opens, so the dialog handler can set a different reply
  // before each press.
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    asked.push_back(ItemText(box, kMessageBoxText));
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
  });
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    for (const auto& [control, reply] : current->presses) {
      // Set before the click, because the confirmation opens and is answered inside Click.
      answer = reply;
      Click(dialog, control);
      // After a refused removal the dialog must still be there; the next press in that case then
      // closes it.
      if (reply == IDCANCEL) openAfterCancel = IsWindow(dialog) && IsWindowVisible(dialog);
    }
  });
  for (const Case& c : cases) {
    ztfForm* details = Details();
    ASSERT_NE(details, nullptr) << c.name;
    ASSERT_EQ(details->GetKind(), zfdFormDef::kSupportingDetails);
    if (c.entered) {
      // Stores 40 in field 2 of row 1, which is enough for the details to count as entered and to
      // be kept on closing.
      ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 40), 0);
    }
    asked.clear();
    current = &c;
    {
      // The inner block destroys the dialog before the details are looked up, so whatever it does
      // at its end is included in the result.
      zweSupportingDetailsDialog dialog(document, details);
      // Removing the details also ends the dialog with IDOK, so the return value does not tell
      // whether they still exist.
      EXPECT_EQ(dialog.RunModal(), IDOK) << c.name;
    }
    EXPECT_EQ(Attached() != nullptr, c.kept) << c.name;
    if (c.presses.front().second != 0) {
      EXPECT_EQ(asked, (std::vector<std::string>{"Remove supporting details?"})) << c.name;
    }
    if (c.presses.front().second == IDCANCEL) {
      EXPECT_TRUE(openAfterCancel) << c.name;
    }
    if (Attached() != nullptr) {
      // Details kept by one case are deleted here, so that the next case starts with an empty list
      // and not with the entry of this one.
      zbsStatus status = 0;
      ztfForm::AsForm(Attached())->Delete(&status);
    }
  }
}

TEST_F(DetailsTest, PrintDuringAPrintJobIsRefusedAndTheDialogFitsTheList) {
  ztfForm* details = Details();
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 125), 0);
  std::vector<std::string> asked;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    asked.push_back(ItemText(box, kMessageBoxText));
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  // Both flags start opposite to what is expected, so the checks fail if the dialog handler never
  // runs.
  bool printEnabled = true, sortEnabled = false;
  std::string caption;
  RECT window{}, closeButton{};
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    caption = GetWindowTextString(dialog);
    printEnabled = IsWindowEnabled(GetDlgItem(dialog, zweDetailsIds::kPrint)) != 0;
    sortEnabled = IsWindowEnabled(GetDlgItem(dialog, zweDetailsIds::kSort)) != 0;
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDlgItem(dialog, zweDetailsIds::kClose), &closeButton);
    {
      // While this guard lives, a print job counts as running. The inner block ends it right after
      // the press, before the picture is taken.
      zflPrintingGuard printing;
      // The button is disabled, but the message goes straight to the dialog, so its print handler
      // still runs and shows the refusal.
      Click(dialog, zweDetailsIds::kPrint);
    }
    ShowWindow(dialog, SW_SHOW);
    Pump();
    HBITMAP picture = wxCaptureWindow(dialog);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/formviews/supporting_details.pgm");
    DeleteObject(picture);
    Click(dialog, zweDetailsIds::kClose);
  });
  zweSupportingDetailsDialog dialog(document, details);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(caption, "Supporting Details");
  EXPECT_FALSE(printEnabled) << "no print job can be started yet";
  EXPECT_TRUE(sortEnabled) << "the list has a line";
  ASSERT_EQ(asked.size(), 1u);
  // A search from position 0 that returns 0 means that the text begins with this sentence;
  // whatever follows it is left open.
  EXPECT_EQ(asked[0].rfind("You cannot print until your current print job is complete.", 0), 0u) << asked[0];
  // The buttons stay inside the dialog after it shrank to the list.
  EXPECT_LT(closeButton.bottom, window.bottom);
  EXPECT_GT(closeButton.top, window.top);
}

// The itemize command over a fixed field; the dialog it would open is noted.
class ItemizeOver : public ztfFieldItemizeBase {
 public:
  ItemizeOver(ztfDocument* document, ztfForm* form, std::uint16_t field)
      : ztfFieldItemizeBase("itemize"), m_document(document), m_form(form), m_field(field) {}
  // Takes the place of a form window: document, form and field are fixed at construction, and the
  // row is 0.
  void GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field, std::uint16_t* row) override {
    *document = m_document;
    *form = m_form;
    *field = m_field;
    *row = 0;
  }
  // Notes the form and opens no dialog, so the command returns at once and the test can see which
  // details it was given.
  void OpenSupportingDetails(ztfDocument*, ztfForm* details) override { opened.push_back(details); }
  std::vector<ztfForm*> opened;

 private:
  ztfDocument* m_document;
  ztfForm* m_form;
  std::uint16_t m_field;
};

// The product's edit-itemization target removes supporting details that
// hold no linked imported data at once, through the document's remover.
TEST_F(DetailsTest, TheProductsItemizationTargetRemovesPlainDetails) {
  // The removal goes through the document's targets, so the remover has to be registered before
  // RemoveDetails is called.
  ASSERT_EQ(document->GetTargets()->AddTarget(new zfmRemoveForm(document)), 0);
  std::vector<std::string> asked;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    asked.push_back(ItemText(box, kMessageBoxText));
    // Presses the second button, so that an unexpected question ends the box and is caught by the
    // check that asked is empty.
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + 1, BN_CLICKED), 0);
  });
  ztpEditItemization itemization(nullptr, document);
  ztfForm* details = Details();
  ASSERT_NE(details, nullptr);
  itemization.RemoveDetails(details);
  // The details pointer must not be used after the removal, so the result is read through Form
  // 1040.
  EXPECT_EQ(Attached(), nullptr);
  EXPECT_TRUE(asked.empty());
}

// Details with a row linked to imported data are removed only after the
// question, and only once the link is undone, which the finance-product
// link does; until it exists, both answers keep the details.
TEST_F(DetailsTest, LinkedImportedDataIsFoundOnARowAndGuardsTheRemoval) {
  ASSERT_EQ(document->GetTargets()->AddTarget(new zfmRemoveForm(document)), 0);
  std::vector<std::string> asked;
  // Offset from the box's first button: 0 presses Yes and 1 presses No.
  int button = 0;
  responder.AnswerWith(kMessageBoxTemplate, [&](HWND box) {
    asked.push_back(ItemText(box, kMessageBoxText));
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + button, BN_CLICKED), 0);
  });
  ztpEditItemization itemization(nullptr, document);
  ztfForm* details = Details();
  ASSERT_NE(details, nullptr);
  ASSERT_EQ(testsupport::StoreNumber(details, 2, 1, 40), 0);
  EXPECT_FALSE(HasLinkedImportData(details)) << "a typed row is not linked";
  // The field pointer is used only between Lock and Unlock, which hold the form's data in place.
  ASSERT_EQ(details->Lock(), 0);
  zbsStatus status = 0;
  ztfField* entry = details->GetField(&status, 2, 1, false);
  ASSERT_NE(entry, nullptr);
  // Adds the link mark and keeps the other flags; this single row is enough for
  // HasLinkedImportData to report the form.
  entry->SetFlags(entry->GetFlags() | kFieldLinkedImport);
  ASSERT_EQ(details->Unlock(), 0);
  EXPECT_TRUE(HasLinkedImportData(details));
  for (int answer : {0, 1}) {  // Yes, No
    asked.clear();
    button = answer;
    itemization.RemoveDetails(details);
    EXPECT_EQ(asked.size(), 1u) << answer;
    // Runs for both answers on the same details, which works because neither answer removes them
    // here.
    EXPECT_NE(Attached(), nullptr) << answer;
  }
}

TEST_F(DetailsTest, ItemizingAsksAboutCalculatedValuesAndOpensExistingDetailsAsTheyAre) {
  std::vector<std::string> asked;
  int answer = IDCANCEL;
  responder.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    // Notes the caption of the box, not its message; the last check of this test compares that
    // caption.
    asked.push_back(GetWindowTextString(box));
    SendMessage(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
  });
  ItemizeOver itemize(document, form, kLine21);
  EXPECT_TRUE(itemize.CanItemize());
  EXPECT_FALSE(ItemizeOver(document, form, 1).CanItemize()) << "the filing status, a choice, may not be itemized";
  zbsStatus found = 0;
  EXPECT_FALSE(ItemizeOver(document, form, form->FindFieldNumber(zbsId8("FNAME"), &found)).CanItemize())
      << "nor may a name";

  // A calculated value is itemized only when the user agrees.
  struct Case {
    std::uint16_t flags;
    int answer;
    int result;
    std::size_t questions;
  } cases[] = {{kFieldCalculated, IDCANCEL, 0, 1}, {kFieldCalculated, IDOK, 1, 1}, {0, IDCANCEL, 1, 0}};
  // A calculated value leads to one question, and the reply decides: Cancel gives 0 and OK gives
  // 1. With no flags set, no question comes and the result is 1, although the prepared answer is
  // Cancel.
  for (const Case& c : cases) {
    asked.clear();
    answer = c.answer;
    EXPECT_EQ(itemize.ConfirmItemize(c.flags, document, form, kLine21, 0), c.result) << c.flags;
    EXPECT_EQ(asked.size(), c.questions) << c.flags;
  }
  EXPECT_EQ(asked.size(), 0u);

  // A typed line: no question, the details are made and opened; the next
  // time the same details open.
  ASSERT_TRUE(itemize.OnCmdMsg(kCmdAddSupportingDetails, CN_COMMAND, nullptr, nullptr));
  ASSERT_NE(Attached(), nullptr);
  ASSERT_EQ(itemize.opened.size(), 1u);
  EXPECT_EQ(itemize.opened[0], Attached());
  ASSERT_TRUE(itemize.OnCmdMsg(kCmdAddSupportingDetails, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(itemize.opened.size(), 2u);
  // The second command must find the details made by the first one; making new ones would give
  // another pointer.
  EXPECT_EQ(itemize.opened[1], itemize.opened[0]);
  EXPECT_TRUE(asked.empty());
  // Supporting details are not itemized themselves.
  EXPECT_FALSE(ItemizeOver(document, itemize.opened[0], 2).CanItemize());

  // A line the library does not let be itemized says so.
  ItemizeOver(document, form, 1).AddSupportingDetails();
  EXPECT_EQ(asked, (std::vector<std::string>{"ITEMIZE"}));
}

// A form dialog that cannot make its view.
class ViewlessDialog : public zweFormDialog {
 public:
  using zweFormDialog::zweFormDialog;
  // Stands for a failed creation: with no view to show, RunModal has to give up and return
  // IDCANCEL.
  zweFormView* CreateView(RECT*) override { return nullptr; }
};

TEST_F(DetailsTest, TabLeavesTheFormForTheFirstEnabledButtonAndADialogWithoutViewCancels) {
  ztfForm* details = Details();
  ASSERT_NE(details, nullptr);
  // closeDefault starts as true and the others as false, opposite to the expected results, so a
  // handler that never ran would be noticed.
  bool took = false, removeFocused = false, removeDefault = false, closeDefault = true;
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) {
    // The form view sends this message when Tab goes past its last field; an answer of 1 means
    // that the dialog took the focus.
    took = SendMessage(dialog, kZweMsgLeaveForm, 0, 0) == 1;
    // An empty list cannot be sorted or lose a line: Remove is first.
    HWND remove = GetDlgItem(dialog, zweDetailsIds::kRemove);
    removeFocused = GetFocus() == remove;
    // A button reports DLGC_DEFPUSHBUTTON while it is the default one. The mark has to move to
    // Remove together with the focus, or Enter would still press Close.
    removeDefault = (SendMessage(remove, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    closeDefault =
        (SendMessage(GetDlgItem(dialog, zweDetailsIds::kClose), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    Click(dialog, zweDetailsIds::kClose);
  });
  {
    zweSupportingDetailsDialog dialog(document, details);
    EXPECT_EQ(dialog.RunModal(), IDOK);
  }
  EXPECT_TRUE(took);
  EXPECT_TRUE(removeFocused);
  EXPECT_TRUE(removeDefault);
  EXPECT_FALSE(closeDefault);

  // Replaces the earlier handler for the same template, so a dialog that came up after all would
  // be closed and the test would not hang.
  responder.AnswerWith(kZweSupportingDetailsTemplate, [&](HWND dialog) { Click(dialog, zweDetailsIds::kClose); });
  ViewlessDialog viewless(document, form, kZweSupportingDetailsTemplate);
  EXPECT_EQ(viewless.RunModal(), IDCANCEL);
}

}  // namespace
