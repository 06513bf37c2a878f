/*
 * Runs message boxes for real and checks their buttons, results, focus, size, position and check
 * box. A box blocks in DoModal, so its answer is registered with the responder beforehand; that
 * function is called with the box's window, records what it shows and then ends it. Run wraps
 * these steps and leaves the findings in the fixture's shown, which the next Run overwrites. The
 * picture test talks to the responder itself, since it must capture the box before closing it.
 */
#include "shell/framework/zafMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "platform/wintest/wtFixture.h"
#include "shell/framework/zafApp.h"
#include "tests/support/golden.h"
#include "tests/shell/framework/shell_fixture.h"

namespace {

// What a box showed while it ran.
struct Shown {
  std::vector<std::string> buttons;
  int focused = 0;
  std::string caption;
  std::string text;
  RECT window{};
  RECT textRect{};
  RECT checkRect{};
  RECT firstButton{};
  bool checkShown = false;
  // Stays -1 when the box has no check box.
  int checkState = -1;
  bool mainEnabled = true;
};

class MessageBoxTest : public MainWindowTest {
 protected:
  MessageBoxTest() : MainWindowTest(CALVARIN_BUILD_DIR "/resources/program.res", RECT{100, 100, 900, 700}) {}
  // Runs the box: records what it shows, runs `act` on its window, then
  // presses Escape and, when the box is still there, button `press`.
  int Run(zafMessageBox& box, int press, std::function<void(HWND)> act = nullptr) {
    // Cleared here too, so that a box that never opens cannot pass with the findings of the one
    // before.
    shown = Shown{};
    // GetCancelButton gives -1 for a box without a cancel button; such a box ignores Escape and
    // needs a button pressed to end.
    const bool escapeEnds = box.GetCancelButton() > 0;
    responder.AnswerWith(kMessageBoxTemplate, [this, press, act, escapeEnds](HWND dlg) {
      shown = Shown{};
      // The buttons have consecutive ids, four at most; an id the style does not use finds no
      // window and is skipped.
      for (int id = kMessageBoxFirstButton; id < kMessageBoxFirstButton + 4; ++id)
        if (HWND b = GetDlgItem(dlg, id)) shown.buttons.push_back(GetWindowTextString(b));
      GetWindowRect(GetDlgItem(dlg, kMessageBoxFirstButton), &shown.firstButton);
      shown.focused = static_cast<int>(GetDlgCtrlID(GetFocus()));
      shown.caption = GetWindowTextString(dlg);
      shown.text = GetWindowTextString(GetDlgItem(dlg, kMessageBoxText));
      GetWindowRect(dlg, &shown.window);
      GetWindowRect(GetDlgItem(dlg, kMessageBoxText), &shown.textRect);
      if (HWND check = GetDlgItem(dlg, kMessageBoxCheck)) {
        shown.checkShown = true;
        shown.checkState = static_cast<int>(SendMessage(check, BM_GETCHECK, 0, 0));
        GetWindowRect(check, &shown.checkRect);
      }
      shown.mainEnabled = IsWindowEnabled(main.m_hWnd);
      // Comes after the recording, so shown holds the box as it opened, before act changes
      // anything.
      if (act) act(dlg);
      // Escape first: the box ends with its cancel button's result, or
      // ignores it and ends with the button pressed after it.
      SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      // A box that Escape has ended must not get a second command. The press is posted, so it is
      // handled after this function has returned to the box's loop.
      if (!escapeEnds)
        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton + press, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg, kMessageBoxFirstButton + press)));
    });
    return box.DoModal();
  }
  Shown shown;
};

TEST_F(MessageBoxTest, StylesChooseButtonsResultsEscapeAndTheFocusedButton) {
  using V = std::vector<std::string>;
  struct Case {
    std::uint32_t style;
    V buttons;
    int press;     // pressed when Escape does not end the box
    // A standard button answers with its Windows id, a custom one with its control id: the fourth
    // custom button gives 1002 + 3 = 1005.
    int result;    // what the box answers
    // The first button is 1002 and the style's default bits count on from it: 0x100 gives 1003,
    // 0x300 gives 1005.
    int focused;   // control with the focus
  };
  const Case cases[] = {
      {MB_OK, V{"&OK"}, 0, IDOK, 1002},  // Escape ignored: OK has no cancel button
      {MB_OKCANCEL, V{"&OK", "&Cancel"}, 0, IDCANCEL, 1002},
      {MB_ABORTRETRYIGNORE | ZMB_YESALLNOCANCEL, V{"&Abort", "&Retry", "&Ignore"}, 2, IDIGNORE, 1002},
      {ZMB_YESALLNOCANCEL | 0x100, V{"&Yes", "Yes &All", "&No", "&Cancel"}, 1, IDCANCEL, 1003},
      {MB_YESNOCANCEL | 0x100, V{"&Yes", "&No", "&Cancel"}, 0, IDCANCEL, 1003},
      {MB_YESNO, V{"&Yes", "&No"}, 1, IDNO, 1002},
      {MB_RETRYCANCEL, V{"&Retry", "&Cancel"}, 0, IDCANCEL, 1002},
      {ZMB_CUSTOM | 0x300, V{"&Abort", "&Retry", "&Ignore", "&OK"}, 3, 1005, 1005},
      {ZMB_CUSTOM2 | 0x100, V{"&Abort", "&Retry"}, 0, 1002, 1003},
      {ZMB_CUSTOM1 | 0x300, V{"&Abort"}, 0, 1002, 1002},  // a default past the last button: the first
      {9, V{"&OK"}, 0, IDOK, 1002},                       // an unknown type still has a way out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
    // The last four ids name the texts of custom buttons; the standard styles show their own texts
    // although the ids are passed here as well.
    zafMessageBox box("Message text", c.style, kNoStringId, nullptr, kNoStringId, 0, 0, 9007, 9008, 9009, 9010);
    EXPECT_EQ(Run(box, c.press), c.result);
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.focused, c.focused);
    EXPECT_EQ(shown.caption, "Calvarin") << "the application's title";
    EXPECT_EQ(shown.text, "Message text");
    // The main window is disabled while the box runs and must be enabled again once it has ended,
    // as checked after the loop.
    EXPECT_FALSE(shown.mainEnabled);
    EXPECT_FALSE(shown.checkShown);
  }
  EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
}

TEST_F(MessageBoxTest, TheCheckBoxStartsClearAndSetsBitZeroFromItsFinalState) {
  struct Case {
    std::uint16_t before;
    int clicks;
    // Only bit 0 follows the check box: 6 clicked once becomes 7, and 7 clicked twice, on and off
    // again, becomes 6.
    std::uint16_t after;
  };
  // A flag that starts at 1 and is checked stays 1 (toggling would clear it).
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{1, 0, 0}, Case{6, 1, 7}, Case{7, 2, 6}}) {
    SCOPED_TRACE(testing::Message() << c.before << " clicked " << c.clicks);
    std::uint16_t flag = c.before;
    zafMessageBox box("Checked?", MB_OK, 9006, &flag);
    Run(box, 0, [&](HWND dlg) {
      for (int i = 0; i < c.clicks; ++i) SendMessage(GetDlgItem(dlg, kMessageBoxCheck), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(shown.checkShown);
    // Read before the clicks: the box starts clear even when the flag came in with bit 0 set.
    EXPECT_EQ(shown.checkState, 0);
    EXPECT_EQ(flag, c.after);
    EXPECT_EQ(shown.caption, "Don't show this dialog again.") << "caption by string id";
  }
}

TEST_F(MessageBoxTest, TheBoxSizesItselfToCaptionTextAndCheckBox) {
  // A long caption widens a short box to the caption.
  std::string caption(120, 'W');
  zafMessageBox wide("Short.", MB_OK);
  wide.SetCaption(caption);
  Run(wide, 0);
  zafMessageBox narrow("Short.", MB_OK);
  narrow.SetCaption("Hi");
  Run(narrow, 0);
  // Saved because the next Run overwrites shown; the wide box is run a second time to be compared
  // with it.
  RECT narrowWindow = shown.window;
  Run(wide, 0);
  EXPECT_GT(shown.window.right - shown.window.left, narrowWindow.right - narrowWindow.left);

  // A long unbroken text is cut at the maximum width.
  zafMessageBox unbroken(std::string(1000, 'x'), MB_OK);
  Run(unbroken, 0);
  EXPECT_LE(shown.textRect.right - shown.textRect.left, 591);
  EXPECT_LE(shown.textRect.right, shown.window.right);

  // The check box sits below the text, inside the window, above the buttons.
  std::uint16_t flag = 0;
  // Passing a flag is what gives the box its check box; with a null pointer there is none.
  zafMessageBox checked("A text of a few words that wraps.", MB_ICONEXCLAMATION | MB_YESNO, kNoStringId, &flag);
  Run(checked, 0);
  EXPECT_GT(shown.checkRect.top, shown.textRect.bottom);
  EXPECT_LT(shown.checkRect.bottom, shown.firstButton.top) << "the buttons start below the check box";
  EXPECT_LT(shown.firstButton.bottom, shown.window.bottom);
  EXPECT_GT(shown.textRect.left - shown.window.left, 32) << "the icon's room comes first";
}

TEST_F(MessageBoxTest, ALongTextIsDrawnWholeInsideTheBox) {
  // Wrapped at the width the box measured, the text takes no more lines
  // than the box made room for, and its label lies inside the client area.
  const std::string text =
      "Your return will now be saved and sent to the filing center. Make sure you are connected to the Internet, "
      "then choose OK. The long line of this message wraps more than once at the box's widest text.";
  // Once with an icon and once without, since the icon takes room beside the text.
  for (std::uint32_t style : {MB_OKCANCEL | MB_ICONINFORMATION, MB_OK}) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << style);
    zafMessageBox box(text, style);
    RECT client{}, label{};
    int wrappedHeight = -1;
    Run(box, 0, [&](HWND dlg) {
      HWND st = GetDlgItem(dlg, kMessageBoxText);
      GetClientRect(dlg, &client);
      GetWindowRect(st, &label);
      // GetWindowRect gives screen coordinates; the two corners are mapped into the dialog to be
      // compared with its client area.
      MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&label), 2);
      HDC dc = CreateCompatibleDC(nullptr);
      // A new memory DC has the default font, so the label's own font is selected or the lines
      // would break elsewhere.
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(st, WM_GETFONT, 0, 0)));
      RECT wrap{0, 0, label.right - label.left, 0};
      // DT_CALCRECT only measures: the text is wrapped at the label's width and the height it
      // needs is returned.
      wrappedHeight = DrawText(dc, text.c_str(), -1, &wrap, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      // The label's font is not ours to delete and must be out of the DC before the DC goes.
      SelectObject(dc, old);
      DeleteDC(dc);
    });
    EXPECT_GT(shown.textRect.bottom - shown.textRect.top, 20) << "the text takes several lines";
    EXPECT_LE(wrappedHeight, label.bottom - label.top);
    EXPECT_GE(label.left, client.left);
    EXPECT_GE(label.top, client.top);
    EXPECT_LE(label.right, client.right);
    EXPECT_LE(label.bottom, client.bottom);
  }
}

TEST_F(MessageBoxTest, TheBoxLooksAsItsGoldenPicture) {
  wgInstallWindowDCs();
  wxRegisterControls();
  std::uint16_t flag = 0;
  zafMessageBox box("The return has errors. Do you want to review them before you print it?",
                    MB_ICONQUESTION | MB_YESNOCANCEL, kNoStringId, &flag);
  responder.AnswerWith(kMessageBoxTemplate, [](HWND dlg) {
    ShowWindow(dlg, SW_SHOW);
    HBITMAP picture = wxCaptureWindow(dlg);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/shell/message_box.pgm");
    DeleteObject(picture);
    // This style has a cancel button, so the command ends the box and DoModal returns IDCANCEL.
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(box.DoModal(), IDCANCEL);
}

TEST_F(MessageBoxTest, PositionsFollowTheMainWindowOrTheScreen) {
  struct Case {
    // kind 0 centres the box, 1 is top left, 2 top right, 3 bottom right and 4 bottom left;
    // onScreen measures from the screen instead of the main window.
    int kind, onScreen;
    bool minimised;
  };
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  for (Case c : {Case{0, 0, false}, Case{1, 0, false}, Case{3, 0, false}, Case{2, 1, false}, Case{4, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " screen " << c.onScreen << " min " << c.minimised);
    ShowWindow(main.m_hWnd, c.minimised ? SW_MINIMIZE : SW_RESTORE);
    zafMessageBox box("Where am I?", MB_OK, kNoStringId, nullptr, kNoStringId, c.kind, c.onScreen);
    Run(box, 0);
    // The fixture's main window rectangle. A minimised main window gives no useful place, so the
    // box then goes by the screen, as with onScreen.
    RECT around{100, 100, 900, 700};
    if (c.onScreen || c.minimised) around = RECT{0, 0, sw, sh};
    const RECT& w = shown.window;
    switch (c.kind) {
      case 0:
        // Only the horizontal middle is compared for a centred box.
        EXPECT_EQ((w.left + w.right) / 2, (around.left + around.right) / 2);
        break;
      case 1:
        EXPECT_EQ(w.left, around.left);
        EXPECT_EQ(w.top, around.top);
        break;
      case 2:
        EXPECT_EQ(w.right, around.right);
        EXPECT_EQ(w.top, around.top);
        break;
      case 3:
        EXPECT_EQ(w.right, around.right);
        EXPECT_EQ(w.bottom, around.bottom);
        break;
      case 4:
        EXPECT_EQ(w.left, around.left);
        EXPECT_EQ(w.bottom, around.bottom);
        break;
    }
  }
  ShowWindow(main.m_hWnd, SW_RESTORE);
}

TEST_F(MessageBoxTest, IconsAndButtonTexts) {
  zafMessageBox stop("Stop.", MB_ICONHAND);
  EXPECT_EQ(stop.GetIcon(), LoadIcon(nullptr, IDI_HAND));
  // 0x50 sits in the icon bits but names no standard icon, so the box has none.
  zafMessageBox none("Plain.", 0x50);
  EXPECT_EQ(none.GetIcon(), nullptr);
  // An icon id that cannot be loaded leaves the box without an icon.
  zafMessageBox missing("Own icon.", MB_OK, kNoStringId, nullptr, 4321);
  EXPECT_EQ(missing.GetIcon(), nullptr);
  zafMessageBox custom("Custom.", ZMB_CUSTOM2, kNoStringId, nullptr, kNoStringId, 0, 0, 9012, 9013);
  // Buttons count from 0, so this replaces the second text, 9013, with string 9014; index 4 is
  // past the fourth button and is refused.
  EXPECT_EQ(custom.SetButtonText(1, 9014), 0);
  EXPECT_EQ(custom.GetButtonText(1), "Yes &All");
  EXPECT_EQ(custom.SetButtonText(4, 9014), zbs::kBadArgument);
  EXPECT_EQ(custom.GetCancelButton(), -1);
}

}  // namespace
