/*
 * Runs dialogs modally and modelessly over a visible main window and checks what they leave
 * behind: focus, enabled state, holder pointers and windows. A modal run blocks, so its answer is
 * installed in responder beforehand and acts from inside the run. A modeless dialog is allocated
 * with new, enters itself in the caller's holder, and on closing clears the holder and deletes
 * itself. The remaining tests cover window placement, list box helpers, bitmaps loaded from a
 * given module, and the passing of palette messages to installed handlers.
 */
#include "shell/framework/zafDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafPalette.h"
#include "tests/shell/framework/shell_fixture.h"
#include "tests/support/recording_palette.h"

namespace {

class DialogTest : public MainWindowTest {
 protected:
  // The main window is 600 by 400 with its corner at (100, 100); the positions expected in the
  // centring test are worked out from this rectangle.
  DialogTest() : MainWindowTest(CALVARIN_BUILD_DIR "/fixtures/res/shell_dialogs.res", RECT{100, 100, 700, 500}) {}
  RECT WindowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
};

TEST_F(DialogTest, RunModalDisablesTheMainWindowAndGivesTheFocusBack) {
  wxRegisterControls();
  // The edit is a child of the main window, so the focus starts inside the window that the modal
  // run disables. It can take the focus back only once that window is enabled again.
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main.m_hWnd, nullptr, nullptr);
  SetFocus(edit);
  zafDialog dialog(100);
  ASSERT_EQ(dialog.Caption().SetText("Given caption"), 0);
  // Starts as true so that the check below fails if the answer never ran.
  bool mainEnabled = true;
  std::string caption;
  // Captured by reference: changing it later changes what the installed answer presses, so one
  // answer serves both runs.
  int press = IDOK;
  responder.AnswerWith(100, [&](HWND dlg) {
    mainEnabled = IsWindowEnabled(main.m_hWnd);
    caption = GetWindowTextString(dlg);
    PostMessage(dlg, WM_COMMAND, static_cast<WPARAM>(press), 0);
  });
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_FALSE(mainEnabled);
  EXPECT_EQ(caption, "Given caption");
  EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
  EXPECT_EQ(GetFocus(), edit);

  // Without a caption the template's stays; Escape (IDCANCEL) ends a modal run.
  zafDialog plain(100);
  press = IDCANCEL;
  EXPECT_EQ(plain.RunModal(), IDCANCEL);
  EXPECT_EQ(caption, "From the template");
}

TEST_F(DialogTest, OneHolderNamesOneModelessDialogUntilItCloses) {
  zafDialog* holder = nullptr;
  auto* first = new zafDialog(100);
  ASSERT_TRUE(first->CreateModeless(&holder));
  EXPECT_EQ(holder, first);
  // Kept apart from the dialog, because first is deleted along with its window and cannot be asked
  // afterwards.
  HWND window = first->m_hWnd;
  ASSERT_TRUE(IsWindow(window));
  // A second request through the holder brings the first up and makes nothing.
  auto* second = new zafDialog(100);
  EXPECT_TRUE(second->CreateModeless(&holder));
  EXPECT_EQ(holder, first);
  EXPECT_EQ(second->m_hWnd, nullptr);
  // It never got a window, so no closing will delete it; it still belongs to the test.
  delete second;
  // A modal run of an open modeless dialog answers IDCANCEL and shows nothing.
  EXPECT_EQ(first->RunModal(), IDCANCEL);
  EXPECT_TRUE(responder.Log().empty());
  // Closing from the system menu destroys the window, clears the holder and
  // deletes the dialog (the sanitizer sees a leak otherwise).
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(holder, nullptr);

  // Cancel of a modeless dialog closes it the same way.
  auto* third = new zafDialog(100);
  ASSERT_TRUE(third->CreateModeless(&holder));
  window = third->m_hWnd;
  SendMessage(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(holder, nullptr);

  // A template that is not there leaves the holder empty.
  zafDialog missing(999);
  // A failed creation does not delete the dialog, which is why this one can live on the stack.
  EXPECT_FALSE(missing.CreateModeless(&holder));
  EXPECT_EQ(holder, nullptr);
}

TEST_F(DialogTest, CentringFollowsTheMainWindowOrTheScreen) {
  HWND box = CreateWindowObject(nullptr, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  MoveWindow(box, 0, 0, 100, 50, 0);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    int kind, onScreen;
    bool minimised;
    LONG left, top;
  };
  // The main window spans 100 to 700 across and 100 to 500 down, and the box is 100 by 50. Kind 0
  // centres: 100 + (600 - 100) / 2 = 350 and 100 + (400 - 50) / 2 = 275. Kinds 1 to 4 take the top
  // left, top right, bottom right and bottom left corners, so kind 3 gives 700 - 100 = 600 and 500
  // - 50 = 450. With onScreen set the screen replaces the main window, and so it does when the
  // main window is minimised.
  const Case cases[] = {
      {0, 0, false, 350, 275},         {1, 0, false, 100, 100},      {2, 0, false, 600, 100},
      {3, 0, false, 600, 450},         {4, 0, false, 100, 450},      {1, 1, false, 0, 0},
      {3, 1, false, sw - 100, sh - 50}, {0, 0, true, (sw - 100) / 2, (sh - 50) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " screen " << c.onScreen << " min " << c.minimised);
    // The state is set anew for each case, so the cases do not depend on their order.
    ShowWindow(main.m_hWnd, c.minimised ? SW_MINIMIZE : SW_RESTORE);
    CenterWindowOnParent(box, c.kind, c.onScreen);
    RECT r = WindowRect(box);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right - r.left, 100);
  }
  // Other kinds leave the window where it is.
  RECT before = WindowRect(box);
  CenterWindowOnParent(box, 5, 0);
  EXPECT_EQ(WindowRect(box).left, before.left);
  DestroyWindow(box);
}

TEST_F(DialogTest, ListHelpersAnswerMinusOneForAMissingItem) {
  zafDialog* holder = nullptr;
  auto* dialog = new zafDialog(100);
  ASSERT_TRUE(dialog->CreateModeless(&holder));
  HWND list = GetDlgItem(dialog->m_hWnd, 101);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
  // Nothing is selected yet. The same -1 comes back below for control 555, which the dialog does
  // not have, so a caller cannot tell the two apart.
  EXPECT_EQ(GetDlgListCurSel(dialog->m_hWnd, 101), -1);
  EXPECT_EQ(SetDlgListCurSel(dialog->m_hWnd, 101, 1), 1);
  EXPECT_EQ(GetDlgListCurSel(dialog->m_hWnd, 101), 1);
  EXPECT_EQ(GetDlgListCurSel(dialog->m_hWnd, 555), -1);
  EXPECT_EQ(SetDlgListCurSel(dialog->m_hWnd, 555, 0), -1);
  // Destroying the window directly clears the holder as closing does; dialog must not be used
  // after this.
  dialog->DestroyWindow();
  EXPECT_EQ(holder, nullptr);
}

TEST_F(DialogTest, BitmapsLoadFromTheirModuleAndKnowTheirDepth) {
  HINSTANCE before = afxGetResourceHandle();
  // With no current module, the bitmaps can be found only through the module passed to the
  // constructor.
  afxSetResourceHandle(nullptr);
  zbsStatus status = 0;
  zafBitmap eight(&status, 200, module);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(afxGetResourceHandle(), nullptr) << "the current module comes back";
  EXPECT_EQ(eight.GetColorCount(), 256);
  EXPECT_EQ(eight.GetBitsPerPixel(), 8);
  EXPECT_GT(eight.GetWidth(), 0);
  // Rows are padded to whole 16-bit words: a width of 5 gives (40 + 15) / 16 = 3 words, or 6
  // bytes.
  EXPECT_EQ(eight.GetWidthBytes(), (eight.GetWidth() * 8 + 15) / 16 * 2);
  RECT r = eight.GetRect();
  EXPECT_EQ(r.right, eight.GetWidth());
  EXPECT_EQ(r.bottom, eight.GetHeight());
  zafBitmap deep(&status, 201, module);
  EXPECT_EQ(deep.GetColorCount(), 0) << "24 bits have no colour table";
  zafBitmap missing(&status, 202, module);
  EXPECT_EQ(status, zaf::kBitmapNotLoaded);
  // A bitmap that failed to load can still be asked for its size and answers with zeros.
  EXPECT_EQ(missing.GetWidth(), 0);
  RECT none = missing.GetRect();
  EXPECT_TRUE(none.right == 0 && none.bottom == 0);
  afxSetResourceHandle(before);
}

using testsupport::RecordingPalette;

// A dialog hands the palette messages to the handlers start-up installs:
// another window's change is realised in the dialog with redraw, its own
// change takes the shared redraw of the main window. Frames and sheets
// take the shared answers through zafOnPaletteMessage. Without handlers
// nothing is realised.
TEST_F(DialogTest, PaletteMessagesGoToTheInstalledHandlers) {
  zafDialog* holder = nullptr;
  auto* dialog = new zafDialog(100);
  ASSERT_TRUE(dialog->CreateModeless(&holder));
  const HWND window = dialog->m_hWnd;
  // WM_PALETTECHANGED carries in its WPARAM the window that changed the palette; the dialog
  // compares it with its own to choose the handler.
  const auto changedBy = [](HWND changer) { return reinterpret_cast<WPARAM>(changer); };
  LRESULT result = -1;
  EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), FALSE);
  EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(main.m_hWnd), 0), 0);
  EXPECT_FALSE(zafOnPaletteMessage(main.m_hWnd, WM_QUERYNEWPALETTE, 0, &result));
  {
    // The handlers are in place only while this object lives; the end of the block takes them out
    // again, as the null check after it shows.
    RecordingPalette palette;
    EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), TRUE);
    // The handler is still called, but its refusal becomes the FALSE that the message returns.
    palette.realises = false;
    EXPECT_EQ(SendMessage(window, WM_QUERYNEWPALETTE, 0, 0), FALSE);
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(main.m_hWnd), 0), 0);
    EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, changedBy(window), 0), 0);
    EXPECT_EQ(palette.calls, (std::vector<RecordingPalette::Call>{{"query", window, nullptr},
                                                                  {"query", window, nullptr},
                                                                  {"realise and redraw", window, nullptr},
                                                                  {"changed", window, window}}));
    palette.calls.clear();
    palette.realises = true;
    ASSERT_TRUE(zafOnPaletteMessage(main.m_hWnd, WM_QUERYNEWPALETTE, 0, &result));
    EXPECT_EQ(result, TRUE);
    // Here the changer is another window, yet the call is "changed" and not "realise and redraw":
    // the shared path does not make the dialog's distinction.
    ASSERT_TRUE(zafOnPaletteMessage(main.m_hWnd, WM_PALETTECHANGED, changedBy(window), &result));
    EXPECT_EQ(result, 0);
    // Any message that is not about the palette is left to the caller, and no handler is called
    // for it.
    EXPECT_FALSE(zafOnPaletteMessage(main.m_hWnd, WM_PAINT, 0, &result));
    EXPECT_EQ(palette.calls, (std::vector<RecordingPalette::Call>{{"query", main.m_hWnd, nullptr},
                                                                  {"changed", main.m_hWnd, window}}));
  }
  EXPECT_EQ(zafGetPaletteHandlers(), nullptr);
  dialog->DestroyWindow();
  EXPECT_EQ(holder, nullptr);
}

}  // namespace
