// The control layer: dialogs from templates run modally through the
// responder, owner-drawn lists and combos, edits, menus with command UI,
// accelerators, message boxes and the watchdog. Text is measured with the
// fixed-metrics font, so every number here is exact.
#include "platform/winctl/winctl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/winctl/wxstatic.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wintest/wtFixture.h"
#include "platform/winres/winres.h"

namespace {

using Lines = std::vector<std::string>;

// Each test gets the fixed-metrics fonts, the registered control classes, a strict responder and
// the resource module with the test dialogs, menus and accelerators. A modal loop that a test
// means to run therefore needs its answer queued beforehand; an unscripted one is noted by the
// strict responder.
class Controls : public wtWindowTest {
 protected:
  void SetUp() override {
    // The backend in use is saved before it is replaced; TearDown puts this one back.
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
    responder.SetStrict(true);
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/controls.res");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the module
    // without checking it again.
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    // The base class finishes while the module and the fixed fonts are still there; only then is
    // the module freed and the old font backend restored.
    wtWindowTest::TearDown();
    FreeResourceModule(module);
    wgSetFontBackend(previousFonts);
  }
  HINSTANCE module = nullptr;
  std::shared_ptr<wgFontBackend> previousFonts;
};

// One key stroke with its modifiers, written as an aggregate in the order of the fields: {VK_TAB,
// true} is Shift+Tab, {'R', false, true} is Alt+R and {'C', false, false, true} is Ctrl+C. Letters
// are given as capitals because those are their virtual key codes; a capital on its own does not
// mean Shift.
struct Key {
  UINT vk;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

void Inject(const Key& k) {
  // Alt goes down before the stroke and up after it, so the key arrives while Alt is held and is
  // taken as a system key. The input is queued here; callers run a message loop afterwards to have
  // it handled.
  if (k.alt) wcInjectKey(VK_MENU, true);
  wcInjectKeyStroke(k.vk, k.shift, k.ctrl);
  if (k.alt) wcInjectKey(VK_MENU, false);
}

// What a modal loop does with the dialog's messages, for steps taken inside
// a responder's action.
void RunDialogMessages(HWND dialog) {
  MSG m;
  // PeekMessage ends the loop when the queue is empty, where GetMessage would wait.
  // IsDialogMessage gets each message first, because it turns Tab, arrows, mnemonics, Enter and
  // Escape into dialog actions; what it declines, such as plain typing, is translated and
  // dispatched to the window.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

bool LooksDefault(HWND button) {
  // The button type is a number in the low style bits, not a flag: BS_DEFPUSHBUTTON is 1, but
  // BS_AUTOCHECKBOX is 3 and has that bit too. The whole type is therefore masked out and
  // compared.
  return (GetWindowLongPtr(button, GWL_STYLE) & BS_TYPEMASK) == static_cast<LONG_PTR>(BS_DEFPUSHBUTTON);
}

// ---- Dialogs -----------------------------------------------------------------
TEST_F(Controls, ADialogFromItsTemplateRunsModallyWithTabArrowsMnemonicsEnterAndEscape) {
  // One key and the state expected after it. The steps run in one dialog without a reset, so each
  // starts from what the one before left behind, and inserting or moving a step changes the later
  // ones.
  struct Step {
    Key key;
    int focus;              // control id with the focus afterwards
    Lines checked;          // checked buttons among 302-305
    int defaultLook;        // the push button drawn as the default
  };
  // The focus starts in edit 301. The first Tab goes to radio button 302 without checking it, as
  // the empty list shows; Down then moves to 303 and checks it. From 304, Down wraps to 302 and Up
  // from there returns to 304.
  const std::vector<Step> steps = {
      {{VK_TAB}, 302, {}, IDOK},
      {{VK_DOWN}, 303, {"303"}, IDOK},  // an arrow in a group of auto radio buttons checks
      {{VK_DOWN}, 304, {"304"}, IDOK},
      {{VK_DOWN}, 302, {"302"}, IDOK},  // the group wraps round
      {{VK_UP}, 304, {"304"}, IDOK},
      {{VK_TAB}, 305, {"304"}, IDOK},  // the group is left by its checked button's tab stop
      {{VK_SPACE}, 305, {"304", "305"}, IDOK},
      {{VK_TAB}, IDOK, {"304", "305"}, IDOK},
      {{VK_TAB}, IDCANCEL, {"304", "305"}, IDCANCEL},  // a focused push button looks default
      {{VK_TAB, true}, IDOK, {"304", "305"}, IDOK},
      {{VK_TAB, true}, 305, {"304", "305"}, IDOK},
      {{VK_TAB, true}, 304, {"304", "305"}, IDOK},  // back into the group at its checked button,
      {{VK_TAB, true}, 301, {"304", "305"}, IDOK},  // which holds the group's only tab stop
      {{VK_TAB}, 304, {"304", "305"}, IDOK},
      {{VK_TAB}, 305, {"304", "305"}, IDOK},
      {{VK_TAB}, IDOK, {"304", "305"}, IDOK},
      {{VK_TAB}, IDCANCEL, {"304", "305"}, IDCANCEL},
      {{VK_TAB}, 301, {"304", "305"}, IDOK},  // wraps past the label, which has no tab stop
      {{'R', false, true}, 303, {"303", "305"}, IDOK},  // Alt+R: "Ma&rried"
      {{'N', false, true}, 301, {"303", "305"}, IDOK},  // a label's mnemonic focuses the control after it
  };
  struct Seen {
    int focus;
    Lines checked;
    int defaultLook;
  };
  // The script records what it sees and the comparison follows after the dialog has ended, where
  // each mismatch can be reported with the number of its step.
  std::vector<Seen> seen;
  std::string name;
  // Returning 1 for WM_INITDIALOG lets the dialog give the focus to its first tab stop. OK and
  // Cancel both read the edit before EndDialog, while the control still exists, and the button's
  // id becomes the result of DialogBoxParam. The same procedure serves all three runs below.
  auto proc = [&](HWND d, UINT msg, WPARAM w, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) return 1;
    if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
      // The string is made 64 long to serve as the buffer, then cut to the length returned, which
      // does not count the terminator. At most 63 characters fit.
      name = std::string(64, '\0');
      name.resize(GetDlgItemText(d, 301, name.data(), 64));
      EndDialog(d, LOWORD(w));
      return 1;
    }
    return 0;
  };
  // Answers of one dialog are used in order (the last one stays).
  responder.AnswerWith(300, [&](HWND d) {
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 301u) << "the first tab stop has the focus";
    for (const Step& s : steps) {
      Inject(s.key);
      RunDialogMessages(d);
      Seen now{static_cast<int>(GetDlgCtrlID(GetFocus())), {}, 0};
      for (int id = 302; id <= 305; ++id)
        if (IsDlgButtonChecked(d, id) == BST_CHECKED) now.checked.push_back(std::to_string(id));
      if (LooksDefault(GetDlgItem(d, IDOK))) now.defaultLook = IDOK;
      // If both buttons look like the default the value becomes -1, which no step expects, so two
      // default looks at once fail as surely as none.
      if (LooksDefault(GetDlgItem(d, IDCANCEL))) now.defaultLook = now.defaultLook ? -1 : IDCANCEL;
      seen.push_back(now);
    }
    // The last step, Alt+N, left the focus in the edit. Key codes are those of capitals, so each
    // letter is raised with toupper, and Shift is held for the P alone: the edit receives "Pat".
    for (const char* k : {"P", "a", "t"}) Inject(Key{static_cast<UINT>(std::toupper(*k)), *k == 'P'});
    Inject({VK_RETURN});  // in the edit: the default button
    RunDialogMessages(d);
  });
  responder.AnswerWith(300, [&](HWND d) {
    Inject({VK_ESCAPE});
    RunDialogMessages(d);
  });
  responder.Answer(300, IDOK);
  EXPECT_EQ(DialogBoxParam(module, 300, nullptr, proc, 0), IDOK);
  // This has to be a fatal check, because the loop below indexes both vectors with the same
  // counter.
  ASSERT_EQ(seen.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(seen[i].focus, steps[i].focus);
    EXPECT_EQ(seen[i].checked, steps[i].checked);
    EXPECT_EQ(seen[i].defaultLook, steps[i].defaultLook);
  }
  // Checked before the next run, because the procedure overwrites the name on each OK or Cancel.
  EXPECT_EQ(name, "Pat");

  // Escape is Cancel; a scripted press answers too.
  EXPECT_EQ(DialogBoxParam(module, 300, nullptr, proc, 0), IDCANCEL);
  // The third answer presses a control by id. IDOK is 1, which is the number the responder's log
  // shows.
  EXPECT_EQ(DialogBoxParam(module, 300, nullptr, proc, 0), IDOK);
  EXPECT_EQ(responder.Log().back(), "dialog 300: control 1");
}

TEST_F(Controls, TemplatesAreLaidOutInDialogUnitsOfTheirFont) {
  HWND dlg = CreateDialogParam(module, 300, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
  ASSERT_NE(dlg, nullptr);
  // "MS Sans Serif" 8 points is an em of 11 pixels under the fixed font:
  // 6-pixel characters and 13-pixel cells, so 6 pixels per 4 horizontal and
  // 13 per 8 vertical dialog units.
  ShowWindow(dlg, SW_SHOW);
  RECT r{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dlg, &r));
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 13);
  RECT edit;
  GetWindowRect(GetDlgItem(dlg, 301), &edit);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  EXPECT_EQ(edit.left - origin.x, 60);    // 40 units
  EXPECT_EQ(edit.right - edit.left, 120);  // 80 units
  RECT client;
  GetClientRect(dlg, &client);
  // The client area follows the same scale as the controls: 180 units across give 180 * 6 / 4 =
  // 270 pixels and 120 units down give 120 * 13 / 8 = 195.
  EXPECT_EQ(client.right, 270);
  EXPECT_EQ(client.bottom, 195);
  // The answer carries the id in its low word and a marker that there is a default button in the
  // high word, so the low word is taken before comparing.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(SendMessage(dlg, DM_GETDEFID, 0, 0))), IDOK);
  // DM_SETDEFID moves the default look.
  SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_FALSE(LooksDefault(GetDlgItem(dlg, IDOK)));
  EXPECT_TRUE(LooksDefault(GetDlgItem(dlg, IDCANCEL)));
  // Both searches wrap. Cancel is the last tab stop, so the next one is edit 301; 302 is the first
  // button of its group, so the one before it (TRUE asks for the previous) is 304.
  EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IDCANCEL), FALSE), GetDlgItem(dlg, 301));
  EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, 302), TRUE), GetDlgItem(dlg, 304));
  // The value travels as an unsigned number, and the last argument makes it be written with its
  // sign. Reading it back signed gives -1998; reading it unsigned reports failure through ok,
  // which is how a caller tells a bad entry from a real 0.
  SetDlgItemInt(dlg, 301, static_cast<UINT>(-1998), TRUE);
  BOOL ok = 0;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dlg, 301, &ok, TRUE)), -1998);
  EXPECT_TRUE(ok);
  GetDlgItemInt(dlg, 301, &ok, FALSE);
  EXPECT_FALSE(ok) << "a negative number is no unsigned one";
  CheckRadioButton(dlg, 302, 304, 303);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 303), BST_CHECKED);
  DestroyWindow(dlg);
}

// A dialog opens wholly on the screen wherever its template or owner would
// put it; a centred one is centred over its owner's window.
TEST_F(Controls, DialogsOpenOnTheScreenAndCentredOverTheirOwner) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  HWND owner = CreateWindowEx(0, "Static", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 50, 600, 400, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // Position and size are in dialog units. The two cases beyond the edges need moving back; the
  // tall one cannot fit at all. With DS_ABSALIGN the position counts from the screen's corner
  // instead of the owner, so -300 really lies off the screen.
  struct Case {
    const char* what;
    DWORD style;
    short x, y, cx, cy;
    bool owned;
  } cases[] = {
      {"at the owner's client origin", 0, 0, 0, 100, 60, false},
      {"beyond the right and bottom edges", 0, 2000, 2000, 100, 60, false},
      {"beyond the left and top edges", DS_ABSALIGN, -300, -300, 100, 60, true},
      {"taller than the screen: the caption shows", 0, 0, 0, 100, 2000, true},
      {"centred over its owner", DS_CENTER, 0, 0, 100, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wrDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | c.style;
    t.x = c.x;
    t.y = c.y;
    t.cx = c.cx;
    t.cy = c.cy;
    t.caption = "Placed";
    HWND dlg = CreateDialogIndirectParam(nullptr, t, c.owned ? owner : nullptr,
                                         [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    ASSERT_NE(dlg, nullptr);
    RECT r;
    GetWindowRect(dlg, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    // A dialog 2000 units high is taller than the screen, so for it only the left and top edges
    // are required to be on the screen.
    if (c.cy < 1000) {
      EXPECT_LE(r.right, cx);
      EXPECT_LE(r.bottom, cy);
    }
    if (c.style & DS_CENTER) {
      // The owner spans 100 to 700 across and 50 to 450 down, so its centre is at 400, 250. One
      // pixel of tolerance allows for an odd size that cannot be halved evenly.
      EXPECT_NEAR((r.left + r.right) / 2, 100 + 600 / 2, 1);
      EXPECT_NEAR((r.top + r.bottom) / 2, 50 + 400 / 2, 1);
    }
    DestroyWindow(dlg);
  }
  DestroyWindow(owner);
}

TEST_F(Controls, CtlColorAnswersOfTheDialogProcedureColourItsControls) {
  // The brush is handed to the control by the dialog procedure but stays the test's own: it has to
  // live until the dialog is destroyed and is deleted after that.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HWND dlg = CreateDialogParam(module, 300, nullptr, [&](HWND, UINT msg, WPARAM w, LPARAM) -> INT_PTR {
    // The control's device context comes in the first parameter. Colours set on it apply to the
    // text, while the brush returned fills the background; 0 for other messages keeps the default
    // colours.
    if (msg == WM_CTLCOLOREDIT) {
      SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
      return reinterpret_cast<INT_PTR>(yellow);
    }
    return 0;
  }, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  HWND edit = GetDlgItem(dlg, 301);
  // Painting is forced now, so that the pixel read below comes from a finished drawing. The
  // surface is the edit's own, so 2, 2 counts from the edit's corner and not the dialog's.
  UpdateWindow(edit);
  HBITMAP store = wgGetWindowSurface(edit);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(store, 2, 2), RGB(255, 255, 0)) << "the edit's background is the dialog's brush";
  DestroyWindow(dlg);
  DeleteObject(yellow);
}

// ---- Owner-drawn lists and combos ---------------------------------------------
struct OwnerLog {
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<int> compares;
  Lines commands;
  // The height answered for item 0, which is also the item a control of fixed row height asks
  // about. It must be set before the control is created, since the request comes during creation.
  UINT height = 20;
};

HWND OwnerParent(OwnerLog& log) {
  // The window procedure keeps a reference to the log, so the log must outlive the window. The
  // tests declare it first and destroy the parent before they return.
  HWND parent = CreateWindowObject(nullptr, [&log](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    switch (msg) {
      case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        // Variable items are as tall as ten times their index plus ten.
        m->itemHeight = m->itemID == 0xFFFFFFFFu ? 18 : (m->itemID > 0 ? 10 * m->itemID + 10 : log.height);
        log.measured.push_back(*m);
        return 1;
      }
      case WM_DRAWITEM: log.drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l)); return 1;
      case WM_COMPAREITEM: {
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
        log.compares.push_back(1);
        // The values are compared rather than subtracted, so a difference can neither wrap round
        // nor be cut short into the wrong sign.
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
      }
      // A notification is noted as "control:code", for example "7:1" for LBN_SELCHANGE from list
      // 7.
      case WM_COMMAND: log.commands.push_back(std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w))); return 0;
      default: return DefWindowProc(h, msg, w, l);
    }
  });
  SetWindowPos(parent, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  return parent;
}

TEST_F(Controls, OwnerDrawnListsAreMeasuredSortedThroughTheParentAndDrawnItemByItem) {
  OwnerLog log;
  HWND parent = OwnerParent(log);
  HWND fixed = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY,
                              0, 0, 100, 95, parent, reinterpret_cast<HMENU>(UINT_PTR{7}), nullptr);
  ASSERT_NE(fixed, nullptr);
  // A list of fixed row height asks once, during creation, before it has a single row. The height
  // is needed at once: 95 pixels hold four whole rows of 20, so the list shrinks to 80.
  ASSERT_EQ(log.measured.size(), 1u);
  EXPECT_EQ(log.measured[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(log.measured[0].CtlID, 7u);
  EXPECT_EQ(SendMessage(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
  RECT rc;
  GetClientRect(fixed, &rc);
  EXPECT_EQ(rc.bottom, 80) << "an integral number of items";
  // Without LBS_HASSTRINGS the parameter is the item's data itself, not a pointer to text. With
  // LBS_SORT each new value is placed by asking the parent to compare, so 30, 10, 20 end up as 10,
  // 20, 30.
  for (UINT_PTR data : {30, 10, 20}) SendMessage(fixed, LB_ADDSTRING, 0, static_cast<LPARAM>(data));
  EXPECT_FALSE(log.compares.empty());
  std::vector<LRESULT> order;
  for (int i = 0; i < 3; ++i) order.push_back(SendMessage(fixed, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  EXPECT_EQ(order, (std::vector<LRESULT>{10, 20, 30}));
  // Starting at -1 searches from the first row. The key 20 is again data and is matched to the row
  // at index 1.
  EXPECT_EQ(SendMessage(fixed, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1) << "item data is the key";
  EXPECT_EQ(SendMessage(fixed, LB_SETCURSEL, 1, 0), 1);
  SendMessage(fixed, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(rc, (RECT{0, 40, 100, 60}));
  // Earlier drawing is dropped from the log, so the count of three belongs to this one update:
  // each row once, in order, and the row at index 1 marked as selected.
  log.drawn.clear();
  UpdateWindow(fixed);
  ASSERT_EQ(log.drawn.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const DRAWITEMSTRUCT& d = log.drawn[i];
    EXPECT_EQ(d.CtlType, ODT_LISTBOX);
    EXPECT_EQ(d.itemID, i);
    EXPECT_EQ(d.itemData, 10 * (i + 1));
    EXPECT_EQ(d.hwndItem, fixed);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, i == 1);
    EXPECT_EQ(d.rcItem, (RECT{0, static_cast<LONG>(20 * i), 100, static_cast<LONG>(20 * i + 20)}));
  }
  // A click selects and notifies; a setting by message does not.
  log.commands.clear();
  // Rows are 20 high, so y 45 falls in the row from 40 to 60, index 2. The list does not have the
  // focus yet, so its focus notification comes before the change of selection.
  wcInjectClick(fixed, POINT{5, 45});
  Pump();
  EXPECT_EQ(SendMessage(fixed, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(log.commands, (Lines{"7:4", "7:1"}));  // LBN_SETFOCUS, LBN_SELCHANGE

  // Variable items are measured one by one, with strings kept.
  log.measured.clear();
  HWND variable = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                                 120, 0, 100, 100, parent, reinterpret_cast<HMENU>(UINT_PTR{8}), nullptr);
  for (const char* s : {"Wages", "Interest", "Dividends"})
    SendMessage(variable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Here each row is measured when it is added and none at creation, so three rows give three
  // requests. The answers are 20, 20 and 30, which puts the third row's top at 40.
  ASSERT_EQ(log.measured.size(), 3u);
  EXPECT_EQ(log.measured[2].itemID, 2u);
  EXPECT_EQ(SendMessage(variable, LB_GETITEMHEIGHT, 2, 0), 30);
  SendMessage(variable, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
  EXPECT_EQ(rc.top, 20 + 20);
  char text[32];
  // The result is the length of the text without its terminator: 8 for "Interest".
  EXPECT_EQ(SendMessage(variable, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 8);
  EXPECT_STREQ(text, "Interest");
  // The exact search must match the whole text but ignores case. LB_SELECTSTRING below needs just
  // the beginning, so "in" finds and selects "Interest" at index 1.
  EXPECT_EQ(SendMessage(variable, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("DIVIDENDS")), 2);
  EXPECT_EQ(SendMessage(variable, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("in")), 1);
  DestroyWindow(parent);
}

// LB_SETROWS replaces every row at once: the owner hears of the rows that
// hold data (a row of text alone holds nothing to free), is asked for the
// heights not given, and the rows come in as given, unsorted.
TEST_F(Controls, SetRowsReplacesTheRowsTellingTheOwnerOnlyWhatItMustKnow) {
  std::vector<UINT> deleted;
  std::vector<UINT> measured;
  HWND parent = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_DELETEITEM) deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemID);
    if (msg == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      m->itemHeight = 25;
      measured.push_back(m->itemID);
      return 1;
    }
    return DefWindowProc(h, msg, w, l);
  });
  SetWindowPos(parent, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_SORT,
                             0, 0, 150, 100, parent, reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  for (const char* s : {"a", "b", "c"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Of the three rows the middle one alone is given data, so it is the only one the owner is to
  // hear about when the rows are replaced.
  SendMessage(list, LB_SETITEMDATA, 1, 0x55);
  SendMessage(list, LB_SETCURSEL, 2, 0);
  measured.clear();

  // The entries give text, data and height. A height of 0 means that the owner is asked: "Zeta"
  // takes its 17 as it is, while "Alpha" leads to one request for index 1 and gets 25.
  const LBROW rows[] = {{"Zeta", 0, 17}, {"Alpha", 7, 0}};
  EXPECT_EQ(SendMessage(list, LB_SETROWS, 2, reinterpret_cast<LPARAM>(rows)), 2);
  EXPECT_EQ(deleted, (std::vector<UINT>{1}));
  EXPECT_EQ(measured, (std::vector<UINT>{1}));
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
  // Row 2 was selected before; replacing the rows leaves no selection behind.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  char text[16];
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Zeta") << "as given, not sorted";
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 17);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 1, 0), 25);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 7);

  // More rows than before, then fewer; without rows nothing changes.
  const LBROW more[] = {{"one", 0, 10}, {"two", 0, 10}, {"three", 0, 10}};
  // "Alpha" at index 1 came in with data 7, so replacing the rows reports that one. The three new
  // rows bring their heights and need no request.
  deleted.clear();
  EXPECT_EQ(SendMessage(list, LB_SETROWS, 3, reinterpret_cast<LPARAM>(more)), 3);
  EXPECT_EQ(deleted, (std::vector<UINT>{1})) << "the row holding data";
  SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "three");
  // A count without an array is refused and the rows stay. A count of 0 needs no array and empties
  // the list.
  EXPECT_EQ(SendMessage(list, LB_SETROWS, 1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_SETROWS, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);

  // A list that keeps no strings holds only data: every row is told.
  HWND data = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 200, 0, 150, 100, parent,
                             reinterpret_cast<HMENU>(UINT_PTR{10}), nullptr);
  // Both rows hold the value 0, yet both are reported: without strings the list treats any value
  // as the row's data. The order 1, 0 shows that deletion is told from the last row to the first.
  for (LPARAM d : {0, 0}) SendMessage(data, LB_ADDSTRING, 0, d);
  deleted.clear();
  const LBROW one[] = {{nullptr, 3, 0}};
  EXPECT_EQ(SendMessage(data, LB_SETROWS, 1, reinterpret_cast<LPARAM>(one)), 1);
  EXPECT_EQ(deleted, (std::vector<UINT>{1, 0}));
  EXPECT_EQ(SendMessage(data, LB_GETITEMDATA, 0, 0), 3);
  DestroyWindow(parent);
}

// Rows changed while a list is not redrawn leave its scroll bar as it was
// (and its client width, which the rows are measured by); it follows once
// redrawing is back.
TEST_F(Controls, AListChangedWithoutRedrawingSetsItsScrollBarWhenRedrawingComesBack) {
  OwnerLog log;
  HWND parent = OwnerParent(log);
  // LBS_NOINTEGRALHEIGHT keeps the list 60 pixels high whatever its rows measure, so the only
  // thing that can change the client width is the scroll bar.
  HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE |
                                 LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                             0, 0, 100, 60, parent, reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  ASSERT_NE(list, nullptr);
  RECT full;
  GetClientRect(list, &full);
  // The upper end of the scroll range is the index of the last row: 0 while the bar has not been
  // set, 5 with six rows.
  auto range = [list] {
    SCROLLINFO si{};
    si.fMask = SIF_RANGE;
    GetScrollInfo(list, SB_VERT, &si);
    return si.nMax;
  };
  // From here on rows are added without the bar being updated. The six measure 20, 20, 30, 40, 50
  // and 60 pixels, 220 in all, which is far more than the 60 the list has.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (const char* s : {"a", "b", "c", "d", "e", "f"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(client.right, full.right) << "no scroll bar yet";
  EXPECT_EQ(range(), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  EXPECT_EQ(range(), 5);
  GetClientRect(list, &client);
  EXPECT_LT(client.right, full.right) << "the scroll bar is shown";
  // Emptied and filled again without redrawing: the bar stays throughout.
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // Cleared so that only the four new rows are looked at. Their measured width must be the width
  // beside the bar: had emptying the list hidden it, they would have been measured too wide and
  // kept heights that no longer fit once it came back.
  log.measured.clear();
  for (const char* s : {"g", "h", "i", "j"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  ASSERT_EQ(log.measured.size(), 4u);
  for (const MEASUREITEMSTRUCT& m : log.measured) EXPECT_EQ(static_cast<LONG>(m.itemWidth), client.right);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  // The range drops from 5 to 3 only now, with four rows, after redrawing is switched on again.
  EXPECT_EQ(range(), 3);
  DestroyWindow(parent);
}

// Rows of their own heights, taller than the font (the import's error log:
// a description of three or four lines a row): the list scrolls until its
// last row shows, by the scroll bar, the keys and the wheel's lines alike.
TEST_F(Controls, AListOfTallRowsScrollsToItsLastRow) {
  OwnerLog log;
  HWND parent = OwnerParent(log);
  HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE |
                                 LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                             0, 0, 150, 100, parent, reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  ASSERT_NE(list, nullptr);
  // The heights are given here, so the parent is not asked for them. Two rows of 45 take 90 of the
  // 100 pixels and a third would not fit whole, hence a page of 2 and a highest top row of 3 - 2 +
  // 1 = 2.
  const LBROW rows[] = {{"first", 0, 45}, {"second", 0, 45}, {"third", 0, 45}, {"fourth", 0, 45}};
  ASSERT_EQ(SendMessage(list, LB_SETROWS, 4, reinterpret_cast<LPARAM>(rows)), 4);
  SCROLLINFO si{};
  si.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(list, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 3);
  EXPECT_EQ(si.nPage, 2u) << "the last two rows fill the list";
  RECT client;
  GetClientRect(list, &client);
  // The last row shows only if it lies wholly inside the client area; a row cut off at the bottom
  // does not count. The client rectangle is read after the rows are in, when the scroll bar has
  // taken its place.
  auto lastShows = [&] {
    RECT rc{};
    SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&rc));
    return rc.top >= 0 && rc.bottom <= client.bottom;
  };
  EXPECT_FALSE(lastShows());
  SendMessage(list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_TRUE(lastShows());
  SendMessage(list, WM_VSCROLL, SB_TOP, 0);
  // Three steps down from the top would make row 3 the first, but scrolling stops at row 2, where
  // the last page begins.
  for (int line = 0; line < 3; ++line) SendMessage(list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 2) << "no further than the last row's page";
  SendMessage(list, WM_VSCROLL, SB_TOP, 0);
  SendMessage(list, LB_SETCURSEL, 3, 0);
  EXPECT_TRUE(lastShows()) << "the row chosen is brought into view";
  DestroyWindow(parent);
}

TEST_F(Controls, MultipleSelectionListsToggleExtendAndReportTheirSelection) {
  OwnerLog log;
  HWND parent = OwnerParent(log);
  HWND extended = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOTIFY, 0, 0, 100,
                                 200, parent, reinterpret_cast<HMENU>(UINT_PTR{8}), nullptr);
  ASSERT_NE(extended, nullptr);
  for (const char* s : {"a", "b", "c", "d", "e"}) SendMessage(extended, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // The messages are sent straight to the list with the modifier keys in their first parameter, so
  // no keyboard state is involved. The point lies one pixel inside the row, whose place is asked
  // for each time.
  auto click = [&](HWND list, int index, WPARAM keys) {
    RECT r;
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    SendMessage(list, WM_LBUTTONDOWN, keys, MAKELPARAM(r.left + 1, r.top + 1));
    SendMessage(list, WM_LBUTTONUP, keys, MAKELPARAM(r.left + 1, r.top + 1));
  };
  auto selected = [](HWND list) {
    // Eight places are more than the rows any list here has. An error comes back as a negative
    // number and is turned into an empty selection, so the resize cannot go wrong.
    std::vector<int> items(8);
    LRESULT n = SendMessage(list, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    items.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return items;
  };
  // A plain click selects row 1 and makes it the anchor. The Shift click on 3 selects from there,
  // and the Ctrl click on 2 then takes that one row out again.
  click(extended, 1, 0);
  click(extended, 3, MK_SHIFT);    // a range from the anchor
  EXPECT_EQ(selected(extended), (std::vector<int>{1, 2, 3}));
  click(extended, 2, MK_CONTROL);  // one item toggled, the others kept
  EXPECT_EQ(selected(extended), (std::vector<int>{1, 3}));
  EXPECT_EQ(SendMessage(extended, LB_GETSELCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(extended, LB_GETSEL, 3, 0), 1);
  click(extended, 4, 0);           // a plain click selects one item
  EXPECT_EQ(selected(extended), (std::vector<int>{4}));
  // An index of -1 means every row, and the result is 0 for success. Index 9 lies past the five
  // rows and is refused.
  EXPECT_EQ(SendMessage(extended, LB_SETSEL, TRUE, -1), 0);
  EXPECT_EQ(SendMessage(extended, LB_GETSELCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(extended, LB_SETSEL, TRUE, 9), LB_ERR);
  // All five were selected, so removing the first leaves four selected. The rows also move up: "c"
  // is now at index 1, where the typed letter finds it.
  SendMessage(extended, LB_DELETESTRING, 0, 0);  // selections move with their items
  EXPECT_EQ(SendMessage(extended, LB_GETSELCOUNT, 0, 0), 4);
  // A typed letter selects the line it finds, alone, as an arrow key does.
  SendMessage(extended, WM_CHAR, 'c', 0);
  EXPECT_EQ(selected(extended), (std::vector<int>{1}));
  EXPECT_EQ(SendMessage(extended, LB_GETCARETINDEX, 0, 0), 1);
  SendMessage(extended, WM_KEYDOWN, VK_SPACE, 0);  // Space selects the line under the caret, not toggles it
  EXPECT_EQ(selected(extended), (std::vector<int>{1}));
  int changes = 0;
  for (const std::string& c : log.commands) changes += c == "8:1" ? 1 : 0;  // LBN_SELCHANGE, by the user only
  // Four clicks and the typed letter make the five. Selecting and deleting by message do not
  // notify, and neither does a Space that leaves the selection as it was.
  EXPECT_EQ(changes, 5);

  HWND multiple = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL, 0, 0, 100, 200, parent,
                                 reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  for (const char* s : {"a", "b", "c"}) SendMessage(multiple, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  click(multiple, 0, 0);
  click(multiple, 2, 0);  // each click toggles its item
  EXPECT_EQ(selected(multiple), (std::vector<int>{0, 2}));
  click(multiple, 0, 0);
  EXPECT_EQ(selected(multiple), (std::vector<int>{2}));
  // The last click left the caret on row 0, so Down takes it to row 1 without selecting, and Space
  // adds that row to the 2 already selected.
  SetFocus(multiple);
  SendMessage(multiple, WM_KEYDOWN, VK_DOWN, 0);   // the caret moves,
  SendMessage(multiple, WM_KEYDOWN, VK_SPACE, 0);  // space toggles under it
  EXPECT_EQ(selected(multiple), (std::vector<int>{1, 2}));
  SendMessage(multiple, WM_CHAR, 'a', 0);  // a list of toggles only moves its caret
  EXPECT_EQ(selected(multiple), (std::vector<int>{1, 2}));
  EXPECT_EQ(SendMessage(multiple, LB_GETCARETINDEX, 0, 0), 0);
  // Single-selection lists keep refusing the multiple-selection messages.
  HWND single = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, nullptr, nullptr);
  SendMessage(single, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
  EXPECT_EQ(SendMessage(single, LB_SETSEL, TRUE, 0), LB_ERR);
  EXPECT_EQ(SendMessage(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
  DestroyWindow(parent);
}

TEST_F(Controls, OwnerDrawnComboMeasuresFieldAndItemsAndDrawsBoth) {
  OwnerLog log;
  // Set before the combo box exists, because it measures its items while it is being created. The
  // field gets 18 whatever this value is.
  log.height = 16;
  HWND parent = OwnerParent(log);
  HWND combo = CreateWindowEx(0, "ComboBox", "",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                              10, 10, 120, 150, parent, reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(log.measured.size(), 2u);
  EXPECT_EQ(log.measured[0].itemID, 0xFFFFFFFFu) << "the selection field first";
  EXPECT_EQ(log.measured[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(log.measured[1].itemID, 0u);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 18);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 16);
  RECT wr;
  GetWindowRect(combo, &wr);
  // The height of 150 given at creation is for the dropped list. The window itself is the 18 of
  // the field plus 6 for the edges.
  EXPECT_EQ(wr.bottom - wr.top, 18 + 6) << "the window is as tall as its field";
  for (const char* s : {"Single", "Married filing jointly", "Head of household"})
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  // With the extended interface Down opens the list; without it, Down would change the selection
  // while the list stays closed. The key steps below depend on this.
  EXPECT_EQ(SendMessage(combo, CB_SETEXTENDEDUI, 1, 0), CB_OKAY);

  log.drawn.clear();
  UpdateWindow(combo);
  // With the list closed there is one thing to draw, the field. It carries the flag for the edit
  // part and shows the selected item, 0.
  ASSERT_EQ(log.drawn.size(), 1u);
  EXPECT_TRUE(log.drawn[0].itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(log.drawn[0].itemID, 0u);

  // Keys of a drop-down list with the extended interface: Down drops it,
  // Down moves, Enter chooses.
  SetFocus(combo);
  log.commands.clear();
  log.drawn.clear();
  // The first Down drops the list with item 0 current, the second moves to item 1. Both are
  // handled before Enter, so the state of the open list can be checked in between.
  for (UINT vk : {VK_DOWN, VK_DOWN}) {
    wcInjectKeyStroke(vk);
    Pump();
  }
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
  // The log also holds drawings of the field, which are told apart by their state flag. What must
  // be there is item 1, drawn as selected in the list.
  bool listDrawn = false;
  for (const DRAWITEMSTRUCT& d : log.drawn)
    if (!(d.itemState & ODS_COMBOBOXEDIT) && d.itemID == 1 && (d.itemState & ODS_SELECTED)) listDrawn = true;
  EXPECT_TRUE(listDrawn) << "the dropped list draws its items through the parent";
  wcInjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.commands, (Lines{"9:7", "9:1", "9:9", "9:8"}));  // DROPDOWN, SELCHANGE, SELENDOK, CLOSEUP
  EXPECT_EQ(GetWindowTextString(combo), "Married filing jointly");
  // Escape closes without choosing.
  log.commands.clear();
  // The list opens, moves on to item 2 and is given up with Escape. The selection stays 1 and no
  // LBN-style change is reported: code 10 is CBN_SELENDCANCEL, in the place where choosing sends
  // CBN_SELENDOK.
  wcInjectKeyStroke(VK_DOWN);
  wcInjectKeyStroke(VK_DOWN);
  wcInjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(log.commands, (Lines{"9:7", "9:10", "9:8"}));
  DestroyWindow(parent);
}

// A drop-down combo box takes the height its window is given as the height
// with its list dropped, also from its parent's CBN_DROPDOWN handler, while
// the window stays as tall as its field.
TEST_F(Controls, DropDownComboTakesTheGivenHeightAsItsDroppedHeight) {
  // While this is 0 the parent's handler does nothing, so the first measurement shows the effect
  // of MoveWindow alone. The handler reads the combo box's handle through a reference, which is
  // filled in once the window exists.
  int dropHeight = 0;
  HWND combo = nullptr;
  HWND parent = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND && HIWORD(w) == CBN_DROPDOWN && dropHeight > 0)
      SetWindowPos(combo, nullptr, 0, 0, 150, dropHeight, SWP_NOMOVE | SWP_NOZORDER);
    return DefWindowProc(h, msg, w, l);
  });
  SetWindowPos(parent, nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 60, parent,
                         reinterpret_cast<HMENU>(UINT_PTR{9}), nullptr);
  ASSERT_NE(combo, nullptr);
  for (int i = 0; i < 20; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
  const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  RECT field;
  GetWindowRect(combo, &field);
  const int fieldHeight = field.bottom - field.top;
  // Drops the list, measures it and closes it again. The open list holds the mouse capture, which
  // is how its window is found; the 2 taken off is its border above and below, leaving the rows
  // alone.
  auto droppedListHeight = [&]() {
    SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
    RECT r{};
    GetWindowRect(GetCapture(), &r);
    SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
    return static_cast<int>(r.bottom - r.top) - 2;
  };
  // The given height is read as the field plus the dropped list, so five rows of list are asked
  // for. The window keeps its field height, and the dropped rectangle reports the sum.
  MoveWindow(combo, 10, 10, 120, fieldHeight + 5 * itemHeight, 1);
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, fieldHeight) << "the window stays as tall as its field";
  ASSERT_EQ(SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r)), CB_OKAY);
  EXPECT_EQ(r.bottom - r.top, fieldHeight + 5 * itemHeight);
  EXPECT_EQ(droppedListHeight(), 5 * itemHeight);
  // Now the handler resizes the combo box during CBN_DROPDOWN, before the list shows, so the same
  // opening must already use eight rows. The new width of 150 proves that the handler ran.
  dropHeight = fieldHeight + 8 * itemHeight;
  EXPECT_EQ(droppedListHeight(), 8 * itemHeight) << "sized while CBN_DROPDOWN is handled";
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.right - r.left, 150);
  DestroyWindow(parent);
}

// Reflection: the parent's object hands owner-draw requests to the
// control's object.
class NumberList : public afxListBox {
 public:
  void MeasureItem(MEASUREITEMSTRUCT* m) override { m->itemHeight = 17; }
  void DrawItem(DRAWITEMSTRUCT* d) override { drawn.push_back(static_cast<int>(d->itemData)); }
  int CompareItem(COMPAREITEMSTRUCT* c) override {
    return static_cast<int>(c->itemData1) - static_cast<int>(c->itemData2);
  }
  std::vector<int> drawn;
};

TEST_F(Controls, OwnerDrawRequestsAreReflectedToTheControlsObject) {
  afxWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
  // The object exists before its window, because the request for the row height already arrives
  // while the window is created. The 17 read back shows that it reached this object.
  NumberList list;
  ASSERT_TRUE(list.CreateEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOINTEGRALHEIGHT,
                            RECT{0, 0, 100, 100}, parent.m_hWnd, 5));
  EXPECT_EQ(SendMessage(list.m_hWnd, LB_GETITEMHEIGHT, 0, 0), 17);
  // The list keeps no strings, so the number is passed in the place of the pointer and is stored
  // as the item's data without being followed.
  for (int v : {3, 1, 2}) list.AddString(reinterpret_cast<const char*>(static_cast<UINT_PTR>(v)));
  UpdateWindow(list.m_hWnd);
  EXPECT_EQ(list.drawn, (std::vector<int>{1, 2, 3}));
  // Both windows are destroyed while their objects are still alive, the child before its parent.
  list.DestroyWindow();
  parent.DestroyWindow();
}

// ---- Edits ------------------------------------------------------------------------
TEST_F(Controls, EditSelectionUndoAndModifyFlag) {
  HWND parent = CreateWindowObject(nullptr, [](HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(h, msg, w, l); });
  SetWindowPos(parent, nullptr, 0, 0, 400, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 20, parent,
                             reinterpret_cast<HMENU>(UINT_PTR{3}), nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  auto sel = [&] {
    DWORD s = 0, e = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return std::to_string(s) + "-" + std::to_string(e);
  };
  // An action and the edit's state expected after it: text, selection as "start-end", modify flag
  // and whether undo is possible. The rows build on each other and cannot be reordered.
  struct Op {
    const char* what;
    std::function<void()> run;
    const char* text;
    const char* selection;
    bool modified;
    bool canUndo;
  };
  // Posts finished characters to the window that has the focus when the step runs, skipping the
  // translation from keys. The keys helper below injects real strokes instead, which the edit's
  // Shift and Ctrl commands need.
  auto type = [](const char* s) {
    return [s] {
      for (const char* p = s; *p; ++p) PostMessage(GetFocus(), WM_CHAR, static_cast<WPARAM>(*p), 0);
    };
  };
  auto keys = [](std::vector<Key> ks) {
    return [ks] {
      for (const Key& k : ks) Inject(k);
    };
  };
  // "Schedule" typed over the selected "Form" counts as one change, so one undo restores the old
  // text with 0-4 selected, and the next brings the typing back. Later the cut takes 8 characters
  // and leaves " 1040"; pasting them at 5 puts the caret at 13. Ctrl+Left goes from 12 to 1, where
  // Delete removes the "1".
  const std::vector<Op> ops = {
      {"set text", [&] { SetWindowText(edit, "Form 1040"); }, "Form 1040", "0-0", false, false},
      {"select a word", [&] { SendMessage(edit, EM_SETSEL, 0, 4); }, "Form 1040", "0-4", false, false},
      {"type over it", type("Schedule"), "Schedule 1040", "8-8", true, true},
      {"undo the typing at once", [&] { SendMessage(edit, EM_UNDO, 0, 0); }, "Form 1040", "0-4", true, true},
      {"undo again redoes", [&] { SendMessage(edit, EM_UNDO, 0, 0); }, "Schedule 1040", "8-8", true, true},
      {"clear the flag", [&] { SendMessage(edit, EM_SETMODIFY, 0, 0); }, "Schedule 1040", "8-8", false, true},
      {"shift+home selects back", keys({{VK_HOME, true}}), "Schedule 1040", "0-8", false, true},
      {"ctrl+x cuts", keys({{'X', false, false, true}}), " 1040", "0-0", true, true},
      {"end, ctrl+v pastes", keys({{VK_END}, {'V', false, false, true}}), " 1040Schedule", "13-13", true, true},
      {"backspace", keys({{VK_BACK}}), " 1040Schedul", "12-12", true, true},
      {"ctrl+left goes to the word's start; delete", keys({{VK_LEFT, false, false, true}, {VK_DELETE}}), " 040Schedul",
       "1-1", true, true},
      {"select all, clear", [&] { SendMessage(edit, EM_SETSEL, 0, -1); SendMessage(edit, WM_CLEAR, 0, 0); }, "", "0-0",
       true, true},
      {"undo the clear", [&] { SendMessage(edit, EM_UNDO, 0, 0); }, " 040Schedul", "0-11", true, true},
      {"empty the undo", [&] { SendMessage(edit, EM_EMPTYUNDOBUFFER, 0, 0); }, " 040Schedul", "0-11", true, false},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.what);
    op.run();
    // Characters and keys are only queued by the step, so they have to be handled before the state
    // is read.
    Pump();
    EXPECT_EQ(GetWindowTextString(edit), op.text);
    EXPECT_EQ(sel(), op.selection);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0) != 0, op.modified);
    EXPECT_EQ(SendMessage(edit, EM_CANUNDO, 0, 0) != 0, op.canUndo);
  }
  DestroyWindow(parent);
}

TEST_F(Controls, EditLimitsMarginsAndHorizontalScrolling) {
  Lines notes;
  HWND parent = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND) notes.push_back(std::to_string(HIWORD(w)));
    return DefWindowProc(h, msg, w, l);
  });
  SetWindowPos(parent, nullptr, 0, 0, 400, 100, SWP_NOZORDER | SWP_SHOWWINDOW);
  // Without ES_AUTOHSCROLL text that would not fit is refused: 60 pixels
  // less two of margins hold nine 6-pixel characters.
  HWND fixed = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent,
                              reinterpret_cast<HMENU>(UINT_PTR{4}), nullptr);
  // Twelve characters are offered and (60 - 2) / 6 gives nine whole ones, so the last three are
  // dropped. The edit tells of this with EN_MAXTEXT, and EN_CHANGE still comes last for the part
  // that went in.
  SendMessage(fixed, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("123456789012"));
  EXPECT_EQ(GetWindowTextString(fixed), "123456789");
  EXPECT_EQ(notes.back(), std::to_string(EN_CHANGE));
  EXPECT_NE(std::find(notes.begin(), notes.end(), std::to_string(EN_MAXTEXT)), notes.end());
  // The text limit.
  HWND scroll = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 30, 60, 20, parent,
                               reinterpret_cast<HMENU>(UINT_PTR{5}), nullptr);
  // The limit cuts inserted text instead of refusing it: the first 15 characters are "Adjusted
  // gross " with the space at the end.
  SendMessage(scroll, EM_LIMITTEXT, 15, 0);
  SendMessage(scroll, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("Adjusted gross income"));
  EXPECT_EQ(GetWindowTextString(scroll), "Adjusted gross ");
  EXPECT_EQ(SendMessage(scroll, EM_GETLIMITTEXT, 0, 0), 15);
  // The caret stays in view: the text scrolled left.
  LRESULT caretX = SendMessage(scroll, EM_POSFROMCHAR, 15, 0);
  EXPECT_GE(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(caretX))), 0);
  EXPECT_LT(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(caretX))), 60);
  EXPECT_LT(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(SendMessage(scroll, EM_POSFROMCHAR, 0, 0)))), 0);
  SendMessage(scroll, EM_SETSEL, 0, 0);
  // Moving the selection does not scroll by itself here; this message brings the caret back into
  // view. The first character is then at x 1, the default left margin.
  SendMessage(scroll, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(SendMessage(scroll, EM_POSFROMCHAR, 0, 0))), 1);
  // Margins move the formatting rectangle.
  SendMessage(scroll, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(4, 6));
  EXPECT_EQ(SendMessage(scroll, EM_GETMARGINS, 0, 0), MAKELONG(4, 6));
  RECT fr;
  SendMessage(scroll, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
  EXPECT_EQ(fr.left, 4);
  EXPECT_EQ(fr.right, 54);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(SendMessage(scroll, EM_POSFROMCHAR, 0, 0))), 4);
  DestroyWindow(parent);
}

// A static with SS_PATHELLIPSIS draws a path too long for it as its first
// folder, "..." and the last folders that fit, the same pixels as a plain
// static holding that text; its window text stays the whole path.
TEST_F(Controls, StaticsShortenAPathThatDoesNotFitInTheMiddle) {
  HWND parent = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 60, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const std::string path = "/home/user/returns/1998/john-public";
  // Both statics draw in the same font, which measures the widths.
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Measures with the font the statics will be given. The old font is selected back before the
  // device context is released.
  const auto width = [&](const std::string& text) {
    HDC dc = GetDC(parent);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    return static_cast<int>(size.cx);
  };
  // The pixels belong to the bitmap, so they are copied out before it is deleted.
  const auto pixels = [](HWND hwnd) {
    HBITMAP shot = wxCaptureWindow(hwnd);
    int w = 0, h = 0;
    bool mono = false;
    const std::uint32_t* px = shot ? wgBitmapPixels(shot, &w, &h, &mono) : nullptr;
    std::vector<std::uint32_t> out;
    if (px) out.assign(px, px + static_cast<std::size_t>(w) * h);
    if (shot) DeleteObject(shot);
    return out;
  };
  // Each box is as wide as the text it shows.
  for (const char* shown : {"/home/user/returns/1998/john-public", "/home/.../1998/john-public",
                            "/home/.../john-public", "...john-public", "...public"}) {
    SCOPED_TRACE(shown);
    // The box is one pixel wider than the text it should show, so that form just fits while the
    // longer form before it does not. Each round thus forces the next shorter one.
    const int cx = width(shown) + 1;
    HWND compact = CreateWindowEx(0, "STATIC", path.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS, 0, 0,
                                  cx, 20, parent, nullptr, nullptr);
    // The text is shown as it stands, with neither line breaks nor mnemonic underlines, so any
    // difference in the pixels comes from the shortening.
    HWND plain = CreateWindowEx(0, "STATIC", shown, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 30, cx, 20,
                                parent, nullptr, nullptr);
    ASSERT_NE(compact, nullptr);
    ASSERT_NE(plain, nullptr);
    // Both get the font used for measuring; with another one the box widths would no longer pick
    // the intended form.
    SendMessage(compact, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessage(plain, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(pixels(compact), pixels(plain));
    EXPECT_EQ(GetWindowTextString(compact), path);
    DestroyWindow(compact);
    DestroyWindow(plain);
  }
  DestroyWindow(parent);
}

// ---- Menus and accelerators ------------------------------------------------------
class MenuTarget : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()
 public:
  Lines log;
  void OnCopy() { log.push_back("copy"); }
  void OnOverride() { log.push_back("override"); }
  void OnForms() { log.push_back("forms"); }
  void OnUpdatePaste(afxCmdUI* ui) { ui->Enable(false); }
  void OnUpdateOverride(afxCmdUI* ui) { ui->SetCheck(1); }
  LRESULT OnInitMenuPopup(WPARAM w, LPARAM l) {
    log.push_back("init popup " + std::to_string(GetMenuItemCount(reinterpret_cast<HMENU>(w))));
    // Runs the update handlers over the pop-up just before it shows, which is what greys Paste and
    // checks Override. The high word of the second parameter says whether it is the window's
    // system menu.
    afxUpdateMenuPopup(this, reinterpret_cast<HMENU>(w), HIWORD(static_cast<std::uintptr_t>(l)) != 0);
    return 0;
  }
  LRESULT OnInitMenu(WPARAM, LPARAM) {
    log.push_back("init menu");
    return 0;
  }
  // Alt+1 is the window's own, as a step's number is the interview's.
  LRESULT OnSysKeyDown(WPARAM key, LPARAM) {
    // Every other key goes on to the default handling; without that, Alt+E and its like would no
    // longer open the menu bar.
    if (key != '1') return Default();
    log.push_back("alt+1");
    return 0;
  }
};

// Command 320 has neither a command nor an update entry and 322 has no command entry, so the tests
// can tell apart an item greyed for want of a handler and one greyed by its update handler.
AFX_BEGIN_MESSAGE_MAP(MenuTarget, afxWnd)
AFX_ON_COMMAND(321, OnCopy)
AFX_ON_COMMAND(323, OnOverride)
AFX_ON_COMMAND(330, OnForms)
AFX_ON_UPDATE_COMMAND_UI(322, OnUpdatePaste)
AFX_ON_UPDATE_COMMAND_UI(323, OnUpdateOverride)
AFX_ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
AFX_ON_MESSAGE(WM_INITMENU, OnInitMenu)
AFX_ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
AFX_END_MESSAGE_MAP()

TEST_F(Controls, AContextMenuAppliesCommandUIAndTakesKeysMnemonicsAndTheResponder) {
  MenuTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Forms", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  HMENU menu = LoadMenu(module, 310);
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_EQ(GetMenuItemCount(popup), 5);
  struct Case {
    const char* what;
    std::vector<Key> keys;  // empty: the responder chooses 321 by id
    UINT chosen;
  };
  // The pop-up holds 320, 321, 322, a separator and 323. Down stops on greyed items too: two
  // presses reach 321 and three reach 322, where Enter has no effect. Up from nothing starts at
  // the end, at 323.
  const std::vector<Case> cases = {
      {"down to the second item, enter", {{VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, 321},
      {"up wraps past the separator to the last", {{VK_UP}, {VK_RETURN}}, 323},
      {"a mnemonic chooses at once", {{'O'}}, 323},
      {"enter on a disabled item does nothing; escape closes", {{VK_DOWN}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}, {VK_ESCAPE}}, 0},
      {"by command id", {}, 321},
  };
  // All answers are queued before the first menu opens, in the order in which the loop below uses
  // them. The keys are copied into each script.
  for (const Case& c : cases) {
    if (c.keys.empty()) {
      responder.Answer(wxMenuLoopId, 321);
    } else {
      responder.AnswerWith(wxMenuLoopId, [keys = c.keys](HWND) {
        for (const Key& k : keys) Inject(k);
      });
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target.log.clear();
    // With TPM_RETURNCMD the chosen id is the result, 0 if the menu was closed without a choice.
    // No command is sent, so the log holds the pop-up's start alone.
    UINT chosen = static_cast<UINT>(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, 50, 60, 0, target.m_hWnd, nullptr));
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(target.log, (Lines{"init popup 5"}));
  }
  // The update handlers ran: no handler greys Cut, Paste's handler greys it,
  // Override is checked.
  EXPECT_EQ(GetMenuState(popup, 320, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(popup, 321, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(popup, 322, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(popup, 323, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(wxMenuItemText(popup, 323), "&Override\tF8");
  // Without TPM_RETURNCMD the command is posted to the owner.
  target.log.clear();
  // No answer is added for this run: the last one, choosing 321 by id, stays in force. The command
  // is posted, so it shows in the log only after the queue has been run.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 50, 60, 0, target.m_hWnd, nullptr));
  Pump();
  EXPECT_EQ(target.log, (Lines{"init popup 5", "copy"}));
  DestroyMenu(menu);
  EXPECT_FALSE(IsMenu(popup)) << "destroying a menu destroys its pop-ups";
  target.DestroyWindow();
}

TEST_F(Controls, TheMenuBarTracksFromAltLettersAndF10) {
  MenuTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Forms", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  HMENU menu = LoadMenu(module, 310);
  SetMenu(target.m_hWnd, menu);
  // Injected keys go to the active window, so it has to be this one before Alt or F10 means
  // anything to its menu bar.
  SetActiveWindow(target.m_hWnd);
  struct Case {
    const char* what;
    Key start;
    std::vector<Key> keys;
    Lines log;
  };
  // Alt with a letter opens that pop-up at once. F10 only enters the bar: Right goes to View, the
  // first Enter opens it and the second chooses. In the last case no pop-up opens, so none is
  // logged.
  const std::vector<Case> cases = {
      {"alt+e opens Edit; down, enter", {'E', false, true}, {{VK_DOWN}, {VK_RETURN}},
       {"init menu", "init popup 5", "copy"}},
      {"alt+v, f", {'V', false, true}, {{'F'}}, {"init menu", "init popup 1", "forms"}},
      {"f10, right, enter opens View", {VK_F10}, {{VK_RIGHT}, {VK_RETURN}, {VK_RETURN}},
       {"init menu", "init popup 1", "forms"}},
      {"f10, escape", {VK_F10}, {{VK_ESCAPE}}, {"init menu"}},
  };
  for (const Case& c : cases) {
    responder.AnswerWith(wxMenuLoopId, [keys = c.keys](HWND) {
      for (const Key& k : keys) Inject(k);
    });
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target.log.clear();
    // The starting key enters the menu's own loop while Pump handles it, and from inside that loop
    // the responder injects the remaining keys.
    Inject(c.start);
    Pump();
    EXPECT_EQ(target.log, c.log);
  }
  target.DestroyWindow();
}

// Alt pressed and released alone opens the menu bar; Alt with a key that
// its window took for itself leaves the bar alone when Alt goes up.
TEST_F(Controls, AltAloneOpensTheMenuBarButNotAfterAKeyItsWindowTook) {
  MenuTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Forms", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  SetMenu(target.m_hWnd, LoadMenu(module, 310));
  SetActiveWindow(target.m_hWnd);
  responder.AnswerWith(wxMenuLoopId, [](HWND) { Inject({VK_ESCAPE}); });
  // The two halves are injected by hand, because what is tested is Alt with no key in between.
  wcInjectKey(VK_MENU, true);
  wcInjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(target.log, Lines{"init menu"});
  target.log.clear();
  // No menu loop now: the strict responder has no answer left for one.
  Inject({'1', false, true});
  Pump();
  EXPECT_EQ(target.log, Lines{"alt+1"});
  target.DestroyWindow();
}

// A press outside the menus ends the menu and reaches the window under it,
// which then takes the keys typed next: after Escape closed the bar's
// pop-up (the bar still in menu mode), with the pop-up open, and from a
// context menu.
TEST_F(Controls, APressOutsideTheMenusEndsThemAndReachesTheWindowUnderIt) {
  MenuTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Forms", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  HMENU menu = LoadMenu(module, 310);
  SetMenu(target.m_hWnd, menu);
  HWND before = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 200, 100, 20, target.m_hWnd,
                               nullptr, nullptr);
  HWND clicked = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 250, 200, 100, 20,
                                target.m_hWnd, nullptr, nullptr);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(clicked, nullptr);
  // The focus starts in one edit and the press lands in the other, so the test can tell who
  // received the press and the letters: all of it must end up in the second edit and nothing in
  // the first.
  struct Case {
    const char* what;
    bool context;              // a context menu, else the bar by Alt+E
    std::vector<Key> first;    // keys before the press
  };
  const std::vector<Case> cases = {
      {"the bar after escape closed its pop-up", false, {{VK_ESCAPE}}},
      {"the bar's pop-up open", false, {}},
      {"a context menu", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowText(before, "");
    SetWindowText(clicked, "");
    SetActiveWindow(target.m_hWnd);
    SetFocus(before);
    // The click and the letters are queued behind each other while the menu is still running. The
    // letters therefore prove that the menu gave up the keyboard as well. Without Shift they
    // arrive as "pe".
    responder.AnswerWith(wxMenuLoopId, [&c, clicked](HWND) {
      for (const Key& k : c.first) Inject(k);
      wcInjectClick(clicked, POINT{5, 5});
      Inject({'P'});
      Inject({'E'});
    });
    if (c.context) {
      // A press outside chooses nothing, so the result is 0.
      EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 20, 20, 0, target.m_hWnd, nullptr), 0);
    } else {
      Inject({'E', false, true});
    }
    Pump();
    // The menu's loop has ended as well, not merely its windows gone from the screen.
    EXPECT_TRUE(wcGetModalLoops().empty());
    EXPECT_EQ(GetFocus(), clicked);
    EXPECT_EQ(GetWindowTextString(clicked), "pe");
    EXPECT_EQ(GetWindowTextString(before), "");
  }
  target.DestroyWindow();
}

TEST_F(Controls, AcceleratorsFromAResourceFireTheirCommandsUnlessTheMenuItemIsGreyed) {
  MenuTarget target;
  ASSERT_TRUE(target.CreateEx(0, nullptr, "Forms", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
  HMENU menu = LoadMenu(module, 310);
  SetMenu(target.m_hWnd, menu);
  SetActiveWindow(target.m_hWnd);
  HACCEL table = LoadAccelerators(module, 311);
  ASSERT_NE(table, nullptr);
  Lines commands;
  // An application's message loop in small: each message is offered to the accelerator table first
  // and dispatched only if that declines. A key that was translated must not go on, or it would be
  // typed as well.
  auto run = [&](const Key& k) {
    Inject(k);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_COMMAND) commands.push_back(std::to_string(LOWORD(m.wParam)));
      if (!TranslateAccelerator(target.m_hWnd, table, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
  };
  struct Case {
    Key key;
    Lines log;
  };
  // Before a command fires, the menu is initialised as if it were opened, so that the update
  // handlers can decide. That is why both "init" lines come first, and why Ctrl+V stops after
  // them. A plain C does not touch the menu.
  const std::vector<Case> cases = {
      {{'C', false, false, true}, {"init menu", "init popup 5", "copy"}},
      {{VK_F8}, {"init menu", "init popup 5", "override"}},
      {{'V', false, false, true}, {"init menu", "init popup 5"}},  // Paste is greyed by its update handler
      {{'C'}, {}},                                                 // no Ctrl: no accelerator
  };
  for (const Case& c : cases) {
    target.log.clear();
    run(c.key);
    EXPECT_EQ(target.log, c.log) << c.key.vk;
  }
  // "^X" is Ctrl+X; with the item enabled the command goes out.
  EnableMenuItem(menu, 320, MF_ENABLED);
  target.log.clear();
  Lines sent;
  HWND spy = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_COMMAND) sent.push_back(std::to_string(LOWORD(w)) + "/" + std::to_string(HIWORD(w)));
    return DefWindowProc(h, msg, w, l);
  });
  SetFocus(nullptr);
  // The key message is built by hand, but whether Ctrl is down comes from the keyboard state. Ctrl
  // is therefore injected as held, and the empty loop takes its message off the queue so that the
  // state is current.
  MSG m{};
  m.hwnd = spy;
  m.message = WM_KEYDOWN;
  m.wParam = 'X';
  wcInjectKey(VK_CONTROL, true);
  MSG dummy;
  while (PeekMessage(&dummy, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_TRUE(TranslateAccelerator(spy, table, &m));
  wcInjectKey(VK_CONTROL, false);
  Pump();
  // The high word is 1 for a command from an accelerator; a menu choice would have 0 there.
  EXPECT_EQ(sent, (Lines{"320/1"}));
  DestroyAcceleratorTable(table);
  DestroyWindow(spy);
  target.DestroyWindow();
}

// ---- Message boxes ---------------------------------------------------------------
TEST_F(Controls, MessageBoxesAnswerWithTheButtonPressedAndGrowWithTheirText) {
  // The box's type, the button to press and the result expected. A script value of 0 leaves the
  // box to its default button, which MB_DEFBUTTON2 moves: No for Yes/No and Cancel for
  // Retry/Cancel.
  struct Case {
    UINT type;
    int script;  // 0: the default button
    int result;
  };
  // Unscripted boxes first: once a script is given, its last answer stays.
  const std::vector<Case> cases = {
      {MB_OK | MB_ICONINFORMATION, 0, IDOK},
      {MB_YESNO | MB_ICONQUESTION, 0, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_ICONHAND, IDCANCEL, IDCANCEL},
      {MB_OKCANCEL | MB_TASKMODAL, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
  };
  // Strict mode would count the unscripted boxes as failures.
  responder.SetStrict(false);
  bool queued = false;
  for (const Case& c : cases) {
    // On reaching the first scripted case, the answers of all scripted cases are queued together
    // in table order, so each later box takes the next one.
    if (c.script && !queued) {
      for (const Case& q : cases)
        if (q.script) responder.Answer(wxMessageBoxLoopId, q.script);
      queued = true;
    }
    EXPECT_EQ(MessageBox(nullptr, "Calculation has changed the value.", "Calculation Complete", c.type), c.result)
        << std::hex << c.type;
  }
  // Escape is the answer of a box with OK alone; the box grows with its text.
  std::vector<RECT> sizes;
  wtResponder fresh;  // a script of its own, replacing the one above
  fresh.AnswerWith(wxMessageBoxLoopId, [&](HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    sizes.push_back(r);
    EXPECT_EQ(GetWindowTextString(GetDlgItem(box, wxMessageBoxTextId)).substr(0, 4), "Your");
    EXPECT_NE(GetDlgItem(box, wxMessageBoxIconId), nullptr);
    Inject({VK_ESCAPE});
  });
  EXPECT_EQ(MessageBox(nullptr, "Your return was saved.", "Save", MB_OK | MB_ICONEXCLAMATION), IDOK);
  std::string longText = "Your return has errors that must be corrected before it can be filed electronically. ";
  // The right side is two copies, added to the one already there, so the text becomes three times
  // as long. That is enough to make the box both wider and higher.
  longText += longText + longText;
  EXPECT_EQ(MessageBox(nullptr, longText.c_str(), "Check", MB_OK | MB_ICONEXCLAMATION), IDOK);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_GT(sizes[1].right - sizes[1].left, sizes[0].right - sizes[0].left);
  EXPECT_GT(sizes[1].bottom - sizes[1].top, sizes[0].bottom - sizes[0].top) << "long text wraps into more lines";
  // Four boxes of the table have an icon, two with the question mark, one with information and one
  // with the hand, and both boxes of the second part have the exclamation mark: 4 + 2 = 6.
  EXPECT_EQ(wcGetBeeps().size(), 6u) << "each box with an icon beeps";
}

// ---- Trees and tabs ------------------------------------------------------------
TEST_F(Controls, TreeViewsInsertSelectExpandAndNotify) {
  Lines notes;
  HWND parent = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_NOTIFY) {
      // Every notification begins with the common header, so its code can be read through this
      // type before it is known to be a tree's. The action is read for the three tree codes alone.
      auto* nm = reinterpret_cast<NMTREEVIEW*>(l);
      if (nm->hdr.code == TVN_SELCHANGED) notes.push_back("selchanged " + std::to_string(nm->action));
      if (nm->hdr.code == TVN_ITEMEXPANDING) notes.push_back("expanding " + std::to_string(nm->action));
      if (nm->hdr.code == TVN_ITEMEXPANDED) notes.push_back("expanded " + std::to_string(nm->action));
    }
    return DefWindowProc(h, msg, w, l);
  });
  SetWindowPos(parent, nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  HWND tree = CreateWindowEx(0, "SysTreeView32", "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                             0, 0, 200, 200, parent, reinterpret_cast<HMENU>(UINT_PTR{11}), nullptr);
  auto insert = [&](HTREEITEM parentItem, const char* text, LPARAM data) {
    TVINSERTSTRUCT ins;
    ins.hParent = parentItem;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  };
  HTREEITEM income = insert(TVI_ROOT, "Income", 1);
  HTREEITEM wages = insert(income, "Wages", 2);
  insert(income, "Interest", 3);
  HTREEITEM deductions = insert(TVI_ROOT, "Deductions", 4);
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), income);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(income))),
            deductions);
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(wages))),
            income);
  // The first expansion by message notifies; later ones do not.
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(income));
  SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(income));
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(income));
  // The action 2 is TVE_EXPAND. Neither the collapse nor the second expansion adds a line, so an
  // owner that fills in children on demand is asked once.
  EXPECT_EQ(notes, (Lines{"expanding 2", "expanded 2"}));
  notes.clear();
  EXPECT_TRUE(SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(wages)));
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), wages);
  SetFocus(tree);
  // Keys: Down to Interest, Left to the parent, Left collapses it.
  for (UINT vk : {VK_DOWN, VK_LEFT, VK_LEFT}) wcInjectKeyStroke(vk);
  Pump();
  // A selection made by message has action 0 and one made by key has 2. Down goes from Wages to
  // Interest and the first Left to Income; the second Left finds an open item and collapses it,
  // which is action 1.
  EXPECT_EQ(notes, (Lines{"selchanged 0", "selchanged 2", "selchanged 2", "expanding 1", "expanded 1"}));
  TVITEM item;
  item.hItem = income;
  item.mask = TVIF_STATE | TVIF_PARAM;
  // The mask limits the answer to these two bits. Income is selected but collapsed by now, so just
  // the selected bit comes back.
  item.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(item.state, TVIS_SELECTED);
  EXPECT_EQ(item.lParam, 1);
  // A click on the button expands.
  RECT r;
  // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle that it then
  // fills in. The 1 asks for the rectangle of the text alone, so ten pixels to its left is where
  // the expand button lies.
  std::memcpy(static_cast<void*>(&r), &income, sizeof income);
  ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  notes.clear();
  wcInjectClick(tree, POINT{r.left - 10, (r.top + r.bottom) / 2});
  Pump();
  EXPECT_EQ(notes, (Lines{"expanding 2", "expanded 2"}));
  DestroyWindow(parent);
}

TEST_F(Controls, TabControlsChangeSelectionByKeysAndClicksButNotByMessage) {
  Lines notes;
  HWND parent = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_NOTIFY) notes.push_back(std::to_string(static_cast<int>(reinterpret_cast<NMHDR*>(l)->code)));
    return DefWindowProc(h, msg, w, l);
  });
  SetWindowPos(parent, nullptr, 0, 0, 300, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  HWND tabs = CreateWindowEx(0, "SysTabControl32", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 250, 100, parent,
                             reinterpret_cast<HMENU>(UINT_PTR{12}), nullptr);
  for (const char* t : {"Federal", "State", "Local"}) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(t);
    // An index past the end appends, so the tabs keep the order of the array.
    SendMessage(tabs, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  // The result is the tab selected before, 0, since the first one inserted is selected by itself.
  // Code that sets the tab this way has to update its page itself, as no notification follows.
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_TRUE(notes.empty());
  SetFocus(tabs);
  wcInjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0) << "wraps round";
  // TCN_SELCHANGING is -552 and TCN_SELCHANGE is -551: the parent hears before and after the
  // change. From the last tab, 2, Right goes to 0.
  EXPECT_EQ(notes, (Lines{"-552", "-551"}));
  RECT r;
  SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  wcInjectClick(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  Pump();
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
  DestroyWindow(parent);
}

// ---- The watchdog --------------------------------------------------------------
TEST(ControlsWatchdog, ADialogThatNeverEndsFailsTheTestInsteadOfBlocking) {
  // This test makes its own clock, responder and watchdog instead of using the fixture, because it
  // provokes the very problems that the fixture reports as failures.
  wtFakeClock clock;
  wtResponder responder;
  wtWatchdog watchdog;
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/controls.res");
  ASSERT_NE(module, nullptr);
  // The procedure ignores every button: the default is pressed three times,
  // then the loop is ended and counted.
  INT_PTR r = DialogBoxParam(module, 300, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
  EXPECT_EQ(r, -1);
  // The run that was broken off returned -1 and left a report, so a test learns of the dialog even
  // if it ignores the result.
  std::string problem = watchdog.Check();
  EXPECT_NE(problem.find("got no answer"), std::string::npos) << problem;
  // A loop still running when the test looks is reported as left open.
  std::string during;
  responder.AnswerWith(300, [&](HWND d) {
    // A second watchdog is asked from inside the script, while the dialog's loop is still running.
    // EndDialog comes after that, so the loop is seen open and then ends normally.
    during = wtWatchdog().Check();
    EndDialog(d, IDOK);
  });
  EXPECT_EQ(DialogBoxParam(module, 300, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0), IDOK);
  EXPECT_EQ(during, "modal loop of dialog 300 left open; ");
  // Strict answering lists a dialog nobody scripted (the fixture fails on it).
  responder.SetStrict(true);
  // Strict mode still answers the box, here with OK, so nothing blocks; it records the box as
  // unexpected in addition.
  EXPECT_EQ(MessageBox(nullptr, "Unexpected", "Oops", MB_OK), IDOK);
  EXPECT_EQ(responder.Unexpected(), (Lines{"dialog " + std::to_string(wxMessageBoxLoopId)}));
  FreeResourceModule(module);
  // There is no fixture to clean up after this test, so the window system is reset here.
  ResetWindowSystem();
}

}  // namespace

namespace {

// ---- The framework's dialog --------------------------------------------------------
class FilingDialog : public afxDialog {
 public:
  FilingDialog() : afxDialog(300) {}
  // Runs once the controls exist and before the dialog shows. Returning true leaves it to the
  // dialog to set the focus on its first tab stop.
  bool OnInitDialog() override {
    ::SetDlgItemText(m_hWnd, 301, "Pat");
    ::CheckDlgButton(m_hWnd, 303, BST_CHECKED);
    return true;
  }
  void OnOK() override {
    // The text is taken before the base class is called, because that ends the dialog and the edit
    // goes away with its window. The copy in the object can still be read after DoModal.
    name = GetDlgItemTextString(301);
    afxDialog::OnOK();
  }
  std::string GetDlgItemTextString(int id) const { return GetWindowTextString(::GetDlgItem(m_hWnd, id)); }
  std::string name;
};

TEST_F(Controls, FrameworkDialogsRunModallyAndModelessWithTheirKeyboardInterface) {
  // The framework's dialogs are found by number in this module, so it is set before either is
  // created. It is taken back at the end, before the fixture frees the module.
  afxSetResourceHandle(module);
  FilingDialog modal;
  responder.AnswerWith(300, [&](HWND d) {
    EXPECT_EQ(afxWnd::FromHandlePermanent(d), &modal) << "the object has the window from its first message";
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 301));
    // End puts the caret behind "Pat" and drops any selection, so that the capital S is added and
    // does not replace the text.
    wcInjectKeyStroke(VK_END);
    wcInjectKeyStroke('S', true);
    wcInjectKeyStroke(VK_RETURN);
  });
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_EQ(modal.name, "PatS");
  EXPECT_EQ(modal.m_hWnd, nullptr) << "the window is gone after the run";

  FilingDialog modeless;
  ASSERT_TRUE(modeless.Create(300));
  ShowWindow(modeless.m_hWnd, SW_SHOWNORMAL);
  SetFocus(GetDlgItem(modeless.m_hWnd, 301));
  wcInjectKeyStroke(VK_TAB);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // A modeless dialog has no loop of its own. The program's loop passes each message through the
    // framework's windows first, and there the dialog takes Tab; sent straight to dispatch, the
    // key would not move the focus.
    if (!afxWnd::WalkPreTranslateTree(nullptr, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  EXPECT_EQ(GetFocus(), GetDlgItem(modeless.m_hWnd, 303)) << "Tab enters the group at its checked button";
  modeless.DestroyWindow();
  afxSetResourceHandle(nullptr);
}

}  // namespace

namespace {

TEST_F(Controls, MenusBuiltInCodeKeepStatesAndDrawOwnerDrawnItemsThroughTheOwner) {
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(popup, MF_STRING, 401, "&Federal"));
  ASSERT_TRUE(AppendMenu(popup, MF_OWNERDRAW, 402, reinterpret_cast<const char*>(UINT_PTR{0xBEEF})));
  ASSERT_TRUE(AppendMenu(popup, MF_SEPARATOR, 0, nullptr));
  HMENU states = CreatePopupMenu();
  AppendMenu(states, MF_STRING, 410, "Alabama");
  AppendMenu(states, MF_STRING, 411, "Alaska");
  ASSERT_TRUE(AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(states), "&States"));
  // Inserted at position 0, this item moves the others down: 400, 401, the owner-drawn 402, the
  // separator and, at index 4, the States pop-up. The positions used below count from this order.
  ASSERT_TRUE(InsertMenu(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 400, "&New"));
  EXPECT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 0), 400u);
  EXPECT_EQ(GetMenuItemID(popup, 4), 0xFFFFFFFFu) << "a pop-up item has no command";
  // For a pop-up the low byte holds its flags and the next byte the number of its items, here 2.
  EXPECT_EQ(GetMenuState(popup, 4, MF_BYPOSITION), MF_POPUP | (2u << 8));
  EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  // The result is the state before the call, greyed as it was inserted. CheckMenuItem below
  // answers in the same way.
  EXPECT_EQ(EnableMenuItem(popup, 400, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(popup, 411, MF_CHECKED), MF_UNCHECKED) << "found in the pop-up";
  // Checks 410 with the radio mark and clears the rest of the range, which removes the check just
  // set on 411.
  EXPECT_TRUE(CheckMenuRadioItem(popup, 410, 411, 410, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(states, 0, MF_BYPOSITION) & (MF_CHECKED | MF_RADIOCHECK), MF_CHECKED | MF_RADIOCHECK);
  EXPECT_EQ(GetMenuState(states, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  ASSERT_TRUE(ModifyMenu(popup, 401, MF_BYCOMMAND | MF_STRING, 401, "&Federal return"));
  EXPECT_EQ(wxMenuItemText(popup, 401), "&Federal return");
  EXPECT_EQ(GetMenuState(popup, 999, MF_BYCOMMAND), 0xFFFFFFFFu);

  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  HWND owner = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      m->itemWidth = 80;
      m->itemHeight = 24;
      measured.push_back(*m);
      return 1;
    }
    if (msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return 1;
    }
    return DefWindowProc(h, msg, w, l);
  });
  ShowWindow(owner, SW_SHOW);
  // Right into the cascading pop-up and down to Alaska.
  responder.AnswerWith(wxMenuLoopId, [](HWND) {
    // Up starts at the last item, States. Right opens its pop-up with the first entry current,
    // Down moves to Alaska and Enter returns its id, 411, from the outer call.
    for (UINT vk : {VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}) wcInjectKeyStroke(vk);
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 411);
  // The owner-drawn item is measured once, however often it is drawn afterwards, and the number
  // stored with it comes back in both requests.
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].CtlType, ODT_MENU);
  EXPECT_EQ(measured[0].itemID, 402u);
  EXPECT_EQ(measured[0].itemData, 0xBEEFu);
  ASSERT_FALSE(drawn.empty());
  // For menus this field holds the menu's handle in place of a window's, so the owner must look at
  // the control type before using it.
  EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(popup));
  EXPECT_EQ(drawn[0].itemData, 0xBEEFu);
  EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 24);
  // Removing keeps a pop-up alive; deleting destroys it.
  ASSERT_TRUE(RemoveMenu(popup, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(states));
  ASSERT_TRUE(AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(states), "&States"));
  ASSERT_TRUE(DeleteMenu(popup, 4, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(states));
  DestroyMenu(popup);
  DestroyWindow(owner);
}

}  // namespace
