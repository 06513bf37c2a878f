// The status windows of long work on the fixed-metrics font: the text-mode
// layout, the progress bar's blocks, the status bar and its pane targets,
// and the printing status dialog.
#include <gtest/gtest.h>

#include <string>

#include "platform/afx/afxWnd.h"
#include "program_fixture.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdStatus.h"

namespace {

constexpr std::uint16_t kLongText = 10546;  // "Calvarin is completing calculations ..."
constexpr std::uint16_t kShortText = 9010;  // "&OK"

class StatusWindowTest : public toolkittest::ProgramTest {
 protected:
  // The font has to be selected into the DC first, since GetTextMetrics describes the DC's current
  // font. The old font goes back before the DC is released.
  static TEXTMETRIC Metrics(HWND dialog) {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return tm;
  }
  // This is the outer size, frame and caption included, which is what the expected sizes below add
  // up to.
  static SIZE WindowSize(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
};

TEST_F(StatusWindowTest, TextModeSizesFollowTheFontTheIconAndTheBar) {
  struct Case {
    std::uint16_t flags;
    bool icon, bar;
  } cases[] = {{0, false, false}, {ZSW_ICON, true, false}, {ZSW_PROGRESS, false, true}, {ZSW_ICON | ZSW_PROGRESS, true, true}};
  SIZE plain{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    zwdStatusWindow window(kShortText, ZSW_TEXT | c.flags);
    zwdStatusDialog* dialog = window.GetDialog();
    ASSERT_NE(dialog->m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(GetWindowTextString(dialog->m_hWnd), "Calvarin");  // the application's title
    TEXTMETRIC tm = Metrics(dialog->m_hWnd);
    // The product comes before the division so that the fraction counts: an average width of 7
    // gives 63 / 4 = 15, while 7 * (9 / 4) would give 14.
    int m = tm.tmAveCharWidth * 9 / 4;
    int iconWidth = c.icon ? GetSystemMetrics(SM_CXICON) + m : 0;
    // Icon and text stand side by side, so the taller of the two sets the height of the row.
    int body = c.icon ? std::max<int>(tm.tmHeight, GetSystemMetrics(SM_CYICON)) : tm.tmHeight;
    SIZE size = WindowSize(dialog->m_hWnd);
    // A one-word text is still as wide as the caption needs.
    EXPECT_EQ(size.cx, dialog->GetCaptionWidth() + 2 * m + iconWidth);
    // With an average width of 4, a text height of 10 and a 32 pixel icon, this is 6 + 30 + 32 =
    // 68, and the bar adds 10 + 23 for 101.
    EXPECT_EQ(size.cy, tm.tmAveCharWidth * 6 / 4 + 3 * tm.tmHeight + body + (c.bar ? tm.tmHeight + 23 : 0));
    // The text has this control id just in the layout with a bar. GetTextControl finds it without
    // a bar too, as the wide window below shows.
    EXPECT_EQ(GetDlgItem(dialog->m_hWnd, kStatusTextControl) != nullptr, c.bar);
    EXPECT_EQ(dialog->GetIconControl() != nullptr, c.icon);
    if (c.flags == 0) plain = size;
  }
  // A long text makes the window wider than the caption alone.
  zwdStatusWindow wide(kLongText, ZSW_TEXT);
  EXPECT_GT(WindowSize(wide.GetDialog()->m_hWnd).cx, plain.cx);
  EXPECT_EQ(GetWindowTextString(wide.GetDialog()->GetTextControl()), wide.GetText());
}

TEST_F(StatusWindowTest, TheBarFillsItsBlocksUpToThePosition) {
  zwdStatusWindow window(kShortText, ZSW_TEXT | ZSW_PROGRESS);
  zwdProgressWindow& bar = window.GetProgress();
  RECT client;
  GetClientRect(bar.m_hWnd, &client);
  // The step from one block to the next: two thirds of the bar's height, at least 3, plus 2. A
  // height of 18 gives 12 + 2 = 14, a height of 3 gives 3 + 2 = 5.
  int block = std::max<int>(3, client.bottom * 2 / 3) + 2;
  window.SetProgressRange(100, RGB(255, 255, 255), RGB(0, 0, 128));
  window.SetProgress(150);
  EXPECT_EQ(bar.GetPos(), 100);  // at most the range
  // The last block is drawn whole, so the extent may pass the right edge.
  EXPECT_GE(bar.GetDrawnExtent(), client.right);
  window.SetProgress(80);
  int at80 = bar.GetDrawnExtent();
  EXPECT_GE(at80, client.right * 8 / 10);
  // Whole blocks overshoot the exact position by at most one step. In a bar 200 wide with a step
  // of 14, position 80 has to end between 160 and 174.
  EXPECT_LT(at80, client.right * 8 / 10 + block + 1);
  window.SetProgress(20);  // back: drawn again from empty
  EXPECT_LT(bar.GetDrawnExtent(), client.right * 2 / 10 + block + 1);
  HBITMAP picture = wxCaptureWindow(bar.m_hWnd);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  RECT wr;
  GetWindowRect(bar.m_hWnd, &wr);
  // The captured picture covers the whole window, so client coordinates are shifted by the border,
  // which is half the difference between window and client width.
  int inset = (wr.right - wr.left - client.right) / 2;
  EXPECT_EQ(GetPixel(dc, inset + 2, inset + 3), RGB(0, 0, 128));
  // The middle is beyond the 20 percent that is filled, so it shows the background. If the blocks
  // drawn for 80 had been left standing, this pixel would be dark blue.
  EXPECT_EQ(GetPixel(dc, inset + client.right / 2, inset + 3), RGB(255, 255, 255));
  // A bitmap can't be deleted properly while it is selected into a DC, hence the order of these
  // three calls.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  // A range of 0 shows an empty bar.
  window.SetProgressRange(0, RGB(255, 255, 255), RGB(0, 0, 128));
  window.SetProgress(50);
  EXPECT_EQ(bar.GetPos(), 0);
  EXPECT_LE(bar.GetDrawnExtent(), 1);
}

TEST_F(StatusWindowTest, TheStatusBarShowsThePromptAndSizesPanesFromTheirTexts) {
  afxWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, afxRegisterWndClass(0), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             RECT{0, 0, 400, 300}, nullptr, 0));
  zwdStatusBar bar;
  ASSERT_TRUE(bar.Create(&frame, 2, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
  EXPECT_EQ(bar.GetCount(), 2);
  EXPECT_EQ(SendMessage(bar.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Saves the return\nSave")), 0);
  // The pane shows the text before the line break and drops the rest.
  EXPECT_EQ(bar.GetPaneText(0), "Saves the return");
  // The sizing text decides the pane's width here; the 10 would count if there were no text.
  auto* pane = new zwdStatusPaneTarget(&bar, 1, 4711, kShortText, 10, 0);
  ASSERT_EQ(bar.Targets().AddTarget(pane), 0);
  // The target is found by its command id written as decimal text.
  EXPECT_EQ(bar.Targets().FindTarget("4711"), pane);
  UINT id, style;
  int width;
  bar.GetPaneInfo(1, &id, &style, &width);
  HDC dc = GetDC(bar.m_hWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(bar.m_hWnd, WM_GETFONT, 0, 0)));
  SIZE text;
  // The ampersand is measured like any other character, so all 3 characters count. The bar's own
  // font must be selected, or the width would be that of the DC's default font.
  GetTextExtentPoint32(dc, "&OK", 3, &text);
  SelectObject(dc, old);
  ReleaseDC(bar.m_hWnd, dc);
  EXPECT_EQ(id, 4711u);
  EXPECT_EQ(width, text.cx + 4);
  zwdStatusPaneTarget fixed(&bar, 0, 4712, 0, 33, 0);  // no sizing text: the width given
  bar.GetPaneInfo(0, &id, &style, &width);
  EXPECT_EQ(width, 33);
  bar.Targets().RemoveTarget(nullptr);
  bar.DestroyWindow();
  frame.DestroyWindow();
}

TEST_F(StatusWindowTest, PrintingCancelSetsTheAbortFlagAndTheDialogStays) {
  // The abort flag lives outside the dialog, so it is cleared before the test and again at the end
  // to keep a cancel from reaching other tests.
  zwdSetPrintAborted(false);
  zwdPrintStatusDialog dialog(8005, 8000, 6, nullptr, true);
  ASSERT_TRUE(dialog.Create(8005));
  ASSERT_NE(dialog.GetStrip(), nullptr);
  EXPECT_EQ(dialog.GetStrip()->GetCellWidth(), 32);
  dialog.SetTwoNumberText(2, 5, 9041, 1002);
  EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog.m_hWnd, 1002)), "Printing page 2 of 5");
  dialog.SetNumberText(0, 9041, 1002);  // 0: nothing
  dialog.SetNumberText(7, 9041, 1002);
  // The format has places for two numbers; with one number given, the second place is left blank.
  EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog.m_hWnd, 1002)), "Printing page 7 of ");
  dialog.SetNumberText(3, 9041, 4242);  // no such control
  SendMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(zwdIsPrintAborted());
  // Cancel just raises the flag and disables its button, so it can't be pressed twice; the window
  // stays until the caller destroys it.
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDCANCEL)));
  dialog.DestroyWindow();
  zwdSetPrintAborted(false);
  // Formats take numbers only: a format never reads more than two.
  EXPECT_EQ(zwdFormatNumbers("%d of %ld %s %d%%", {1, 2}), "1 of 2 %s %");
}

}  // namespace
