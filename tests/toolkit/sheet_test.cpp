// Sheets with their own buttons and wizards with their kept title.
#include "toolkit/zwdSheet.h"

#include <gtest/gtest.h>

#include "tests/support/recording_palette.h"
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/zwdFrame.h"

namespace toolkittest {
namespace {

class SheetTest : public WindowsTest {
 protected:
  // The main window made here is the parent of the modeless sheets below, and the page templates
  // are looked up through the resource handle, so both must be ready before a sheet is created.
  void SetUp() override {
    WindowsTest::SetUp();
    MakeMain();
    wxRegisterControls();
    afxSetResourceHandle(Module());
  }
  // Gives a control's rectangle in its parent's client coordinates. GetWindowRect answers in
  // screen coordinates, so both corners are converted, which leaves the size unchanged.
  RECT ClientRectOf(HWND parent, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(parent, id), &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
};

TEST_F(SheetTest, AModelessSheetWithHelpLinesUpItsOwnButtons) {
  auto* sheet = new zwdButtonSheet("Settings", 0, true);  // deletes itself
  ASSERT_TRUE(sheet->AddOwnedPage(new zwdSheetPage(sheet, 4020)));
  ASSERT_TRUE(sheet->AddOwnedPage(new zwdSheetPage(sheet, 4021)));
  EXPECT_FALSE(sheet->AddOwnedPage(nullptr));
  ASSERT_TRUE(sheet->Create(app.m_pMainWnd));
  EXPECT_EQ(sheet->GetPage(0)->m_dwFlags & PSP_HASHELP, PSP_HASHELP);
  ASSERT_EQ(sheet->CreateSheetButtons(), 0);
  // The low four bits of a button's style hold its type. The other style bits have to be masked
  // off before comparing.
  EXPECT_EQ(GetWindowLongPtr(GetDlgItem(sheet->m_hWnd, 8005), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  RECT client;
  sheet->GetClientRect(&client);
  int right = client.right - 6;
  // Each button is 84 wide with gaps of 6, so for a client width w the right edges are w - 6, w -
  // 96 and w - 186. The value of right is carried from one round to the next, so the order of the
  // ids matters.
  for (int id : {8007, 8006, 8005}) {  // from right to left
    RECT r = ClientRectOf(sheet->m_hWnd, id);
    EXPECT_EQ(r.right, right) << id;
    EXPECT_EQ(r.right - r.left, 84) << id;
    EXPECT_EQ(r.bottom - r.top, 24) << id;
    EXPECT_EQ(r.bottom, client.bottom - 6) << id;
    right = r.left - 6;
  }
  EXPECT_EQ(GetWindowTextString(GetDlgItem(sheet->m_hWnd, 8007)), "&Help");
  EXPECT_TRUE(sheet->SetActivePageIndex(1));
  EXPECT_EQ(sheet->GetActiveIndex(), 1);
  auto page = reinterpret_cast<HWND>(sheet->SendMessage(PSM_GETCURRENTPAGEHWND));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetParent(GetFocus()), page) << "a tab stop of the page shown";
  // With two pages the valid indexes are 0 and 1, so 2 is refused.
  EXPECT_FALSE(sheet->SetActivePageIndex(2));
  // The handle is copied first because Cancel destroys the window and the sheet deletes itself
  // with it. After that message the sheet pointer must not be used.
  HWND window = sheet->m_hWnd;
  sheet->SendMessage(WM_COMMAND, 8006);  // Cancel: a modeless sheet goes
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SheetTest, AModalSheetMakesNoButtonsOfItsOwn) {
  zwdButtonSheet sheet("Modal", 0, true);
  ASSERT_TRUE(sheet.AddOwnedPage(new zwdSheetPage(&sheet, 4020)));
  bool ownButtons = true;
  // Both variables start at values the test does not accept, so it fails if the callback never
  // runs.
  int made = -5;
  // DoModal does not return until the sheet is closed, so the checks on the open sheet have to run
  // from this callback. Cancel is posted rather than sent, which lets the callback finish before
  // the sheet closes.
  responder.AnswerWith(4020, [&](HWND dialog) {
    made = sheet.CreateSheetButtons();
    ownButtons = GetDlgItem(dialog, 8005) != nullptr;
    PostMessage(dialog, WM_COMMAND, 8006, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Making no buttons is not an error: the call still answers 0, just as it does when it lines
  // them up on a modeless sheet.
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(ownButtons);
}

TEST_F(SheetTest, EscapeCancelsTheSheetAlsoFromAControlOfItsPage) {
  zwdButtonSheet sheet("Modal", 0, true);
  ASSERT_TRUE(sheet.AddOwnedPage(new zwdSheetPage(&sheet, 4020)));
  bool inPage = false;
  responder.AnswerWith(4020, [&](HWND dialog) {
    HWND page = reinterpret_cast<HWND>(SendMessage(dialog, PSM_GETCURRENTPAGEHWND, 0, 0));
    // Puts the focus on a control of the page, two levels below the sheet. The Escape key then
    // goes to that control and not to the sheet, which must still close.
    SetFocus(GetNextDlgTabItem(page, nullptr, FALSE));
    inPage = GetParent(GetFocus()) == page;
    wcInjectKeyStroke(VK_ESCAPE);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(inPage);
}

TEST_F(SheetTest, WizardPagesTakeTheirButtonsFromTheirPlace) {
  zwdPropertySheet one;
  auto* only = new zwdPropertyPage(&one, 4020);
  ASSERT_TRUE(one.AddWizardPage(only, true));
  // A single page is both first and last, so it gets Finish and neither Back nor Next.
  EXPECT_EQ(only->GetWizardFlags(), static_cast<DWORD>(PSWIZB_FINISH));

  zwdPropertySheet three;
  zwdPropertyPage* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new zwdPropertyPage(&three, 4020 + i);
    ASSERT_TRUE(three.AddWizardPage(pages[i], true));
  }
  // Buttons follow from the place among all pages, not from the moment of adding: the first page
  // was alone when it was added and would then have had Finish, but with two pages after it it
  // shows Next.
  EXPECT_EQ(pages[0]->GetWizardFlags(), static_cast<DWORD>(PSWIZB_NEXT));
  EXPECT_EQ(pages[1]->GetWizardFlags(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
  EXPECT_EQ(pages[2]->GetWizardFlags(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH));

  // Finish off on a page without Next shows a disabled Finish.
  EXPECT_TRUE(pages[2]->EnableFinish(false));
  EXPECT_EQ(pages[2]->GetWizardFlags(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_DISABLEDFINISH));
  // The result is no sign of failure, since the flags do change: Next takes the place of the
  // disabled Finish. Both results match the state before the call, where Finish was on and Next
  // was off.
  EXPECT_FALSE(pages[2]->EnableNext(true));
  EXPECT_EQ(pages[2]->GetWizardFlags(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
}

TEST_F(SheetTest, AWizardAnswersByTheButtonThatEndedIt) {
  struct Case {
    WPARAM button;
    INT_PTR answer;
    UINT loop;  // each run its own answer
  };
  // The expected answers are the usual dialog results, 2 being IDCANCEL and 1 being IDOK.
  for (const Case& c : {Case{PSBTN_CANCEL, 2, 5001}, Case{PSBTN_FINISH, 1, 5002}}) {
    zwdPropertySheet wizard;
    // The responder finds its callback by this id, so it must be set before DoModal starts the
    // loop and must match the id given to AnswerWith.
    wizard.m_nLoopId = c.loop;
    ASSERT_TRUE(wizard.AddWizardPage(new zwdPropertyPage(&wizard, 4020), true));
    std::string title;
    responder.AnswerWith(c.loop, [&](HWND dialog) {
      wizard.SetTitle("Planner");
      SetWindowText(dialog, "First");  // a page caption may not replace it
      // The caption is read while the window exists. Pressing the button ends the wizard, so the
      // comparison after DoModal needs this copy.
      title = GetWindowTextString(dialog);
      wizard.PressButton(c.button);
    });
    EXPECT_EQ(wizard.DoModal(), c.answer) << c.button;
    EXPECT_EQ(title, "Planner");
  }
}

TEST_F(SheetTest, ArrangingAWizardHidesItsTabsAndTakesTheirRoom) {
  auto* sheet = new zwdPropertySheet;  // modeless: deletes itself
  ASSERT_TRUE(sheet->AddWizardPage(new zwdPropertyPage(sheet, 4020), true));
  ASSERT_TRUE(sheet->AddWizardPage(new zwdPropertyPage(sheet, 4021), true));
  ASSERT_TRUE(sheet->Create(app.m_pMainWnd));
  HWND tabs = GetDlgItem(sheet->m_hWnd, 12320);
  // The tab control may be absent, and both outcomes have a defined answer: -1 with nothing
  // changed, or 0 after the sheet was rearranged.
  if (!tabs) {
    EXPECT_EQ(sheet->ArrangeSheet(), -1) << "a wizard without tabs has nothing to arrange";
  } else {
    RECT tabRect;
    // The tabs, the sheet and its page must be measured before ArrangeSheet moves them.
    GetWindowRect(tabs, &tabRect);
    RECT before, pageBefore, pageAfter, after;
    sheet->GetWindowRect(&before);
    GetWindowRect(sheet->GetPage(0)->m_hWnd, &pageBefore);
    ASSERT_EQ(sheet->ArrangeSheet(), 0);
    sheet->GetWindowRect(&after);
    GetWindowRect(sheet->GetPage(0)->m_hWnd, &pageAfter);
    int d = tabRect.bottom - tabRect.top;
    EXPECT_FALSE(IsWindowVisible(tabs));
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top - d);
    // The page's top is taken relative to the sheet's top, so the check holds even if the whole
    // sheet moves. Hiding tabs of height d brings the page up by d and makes the sheet shorter by
    // the same d.
    EXPECT_EQ(pageAfter.top - after.top, pageBefore.top - before.top - d);
  }
  sheet->DestroyWindow();
}

// Pop-up frames (also those sized to a layout) and sheets hand the palette
// messages to the application's palette handlers: the frame or sheet
// realises the palette when it becomes active, and a change is answered
// for it with the changing window. Without handlers nothing is realised.
TEST_F(SheetTest, FramesAndSheetsAnswerThePaletteMessagesThroughTheApplicationsHandlers) {
  TestDocument doc;
  auto* frame = new zwdFrame(new zwdView(&doc));
  ASSERT_TRUE(frame->CreateFrameWindow(RECT{10, 10, 210, 110}, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  auto* layoutFrame = new zwdCenteredFrame(new SizedView(&doc, SIZE{120, 80}), false);
  ASSERT_TRUE(
      layoutFrame->CreateFrameWindow(RECT{20, 20, 220, 120}, nullptr, nullptr, kZwdPopupFrameStyle, nullptr));
  auto* sheet = new zwdButtonSheet("Settings", 0, false);  // deletes itself
  ASSERT_TRUE(sheet->AddOwnedPage(new zwdSheetPage(sheet, 4020)));
  ASSERT_TRUE(sheet->Create(app.m_pMainWnd));
  const HWND main = app.m_pMainWnd->m_hWnd;
  for (HWND window : {frame->m_hWnd, layoutFrame->m_hWnd, sheet->m_hWnd}) {
    const auto changedBy = [](HWND changer) { return reinterpret_cast<WPARAM>(changer); };
    // No recorder exists yet, so these two messages show the answers without handlers, and they
    // must not appear in the calls compared below.
    EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(main), 0), 0);
    // Declared inside the loop so that it ends with each round. The next window starts without
    // handlers again, as its first two checks require.
    testsupport::RecordingPalette palette;
    EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), TRUE);
    // The window passes on the handler's own answer: once the handler reports that nothing was
    // realised, the query turns from TRUE to FALSE, though it is still recorded.
    palette.realises = false;
    EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(main), 0), 0);
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(window), 0), 0);
    using Call = testsupport::RecordingPalette::Call;
    // A change made by the window itself is handed on like any other. Telling the two cases apart
    // is left to the handler, which receives both the window and the one that made the change.
    EXPECT_EQ(palette.calls, (std::vector<Call>{{"query", window, nullptr},
                                                {"query", window, nullptr},
                                                {"changed", window, main},
                                                {"changed", window, window}}));
  }
  // The views in both frames were given the address of doc, a local of this test, so the frames
  // are destroyed before it goes out of scope.
  sheet->DestroyWindow();
  layoutFrame->DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
}  // namespace toolkittest
