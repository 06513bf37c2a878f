// The dialog manager: dialogs from templates in dialog units, modal runs
// through the window core's modal-loop helper, the default button, and the
// keyboard interface (IsDialogMessage).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/winctl/wximpl.h"
#include "platform/winres/wrimages.h"

namespace wx {
namespace {

// Per-window state, created on WM_NCCREATE and dropped on WM_NCDESTROY. Callers hold it by shared
// pointer, so ended and result can still be read after the window is gone. ownFont and ownMenu
// belong to the dialog, whereas the inherited font may belong to someone else.
struct Dialog : State {
  DLGPROC proc;
  LRESULT msgResult = 0;
  int defId = IDOK;
  HWND savedFocus = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  HFONT ownFont = nullptr;
  SIZE units{4, 8};
  HMENU ownMenu = nullptr;
};

// The procedure of the dialog being made (its first messages come before
// CreateWindowEx returns).
DLGPROC& PendingProc() {
  static auto* proc = new DLGPROC();
  return *proc;
}

std::shared_ptr<Dialog> DialogOf(HWND hwnd) { return StateOf<Dialog>(hwnd); }

// Matches the exact class name, so a button under another class name is not treated as a push
// button. Check boxes and radio buttons share the class and are ruled out by their type bits.
bool IsPushButton(HWND hwnd) {
  char cls[32];
  if (!GetClassName(hwnd, cls, sizeof cls)) return false;
  if (std::string(cls) != kButtonClass) return false;
  DWORD kind = Style(hwnd) & BS_TYPEMASK;
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

void SetButtonDefault(HWND button, bool on) {
  if (!button || !IsPushButton(button)) return;
  DWORD kind = Style(button) & BS_TYPEMASK;
  // Leaving early when the look is already right avoids a needless style change and repaint.
  if ((kind == BS_DEFPUSHBUTTON) == on) return;
  SendMessage(button, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}

// The controls of a dialog in tab order: its children top of the z-order
// first, and the children of WS_EX_CONTROLPARENT windows in their place.
void CollectItems(HWND parent, std::vector<HWND>* out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      // A container is not an item itself. When it is hidden or disabled its whole subtree is left
      // out, whereas ordinary hidden controls stay in the list and callers filter them with
      // Usable.
      if (IsWindowVisible(c) && IsWindowEnabled(c)) CollectItems(c, out);
      continue;
    }
    out->push_back(c);
  }
}

std::vector<HWND> Items(HWND dialog) {
  std::vector<HWND> out;
  CollectItems(dialog, &out);
  return out;
}

bool Usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

// Keeps the default-button look on the focused push button, else on the
// dialog's default button.
void TrackDefaultLook(HWND dialog, HWND focus) {
  // Walks all items rather than just the old and new button, so at most one push button keeps the
  // look whatever state they were in before.
  auto d = DialogOf(dialog);
  bool focusIsPush = focus && IsPushButton(focus) && IsChild(dialog, focus);
  HWND def = d ? GetDlgItem(dialog, d->defId) : nullptr;
  for (HWND c : Items(dialog)) {
    if (!IsPushButton(c)) continue;
    SetButtonDefault(c, focusIsPush ? c == focus : c == def);
  }
}

// Moves the focus as the keyboard interface does: text is selected in controls that ask for it,
// and the default look follows.
void FocusControl(HWND dialog, HWND control) {
  if (!control) return;
  // The code is asked for before the focus moves, because focus handlers may destroy the control;
  // the IsWindow tests that follow guard against the same thing.
  LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
  SetFocus(control);
  if (!IsWindow(control)) return;
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  if (IsWindow(dialog)) TrackDefaultLook(dialog, control);
}

// Standard handling for messages the dialog procedure left alone. The state pointer can be null
// for messages that arrive before WM_NCCREATE or after the state was erased, hence the tests on
// it.
LRESULT DefaultDialog(HWND hwnd, Dialog* d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DM_GETDEFID:
      // The high word DC_HASDEFID tells a real id from no answer; a stored id of 0 reports none,
      // and the Enter key then falls back to IDOK.
      return d && d->defId ? MAKELONG(static_cast<WORD>(d->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      if (!d) return 0;
      HWND old = GetDlgItem(hwnd, d->defId);
      d->defId = static_cast<int>(wParam);
      HWND now = GetDlgItem(hwnd, d->defId);
      if (old != now) SetButtonDefault(old, false);
      HWND focus = GetFocus();
      // A focused push button holds the default look, so the new default button gets it at once
      // only when the focus is elsewhere.
      if (!(focus && IsPushButton(focus) && IsChild(hwnd, focus))) SetButtonDefault(now, true);
      return 1;
    }
    case WM_SETFONT:
      if (d) d->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // Closing acts as a click on Cancel and destroys nothing itself. A disabled Cancel button
      // blocks it; with no such button the command is still posted, with a null control handle.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(wParam);
      if (!dc) return 0;
      // The dialog asks itself for the brush, so its procedure can choose the background by
      // answering WM_CTLCOLORDLG. A zero answer means the button-face colour.
      LRESULT brush = SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd));
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return 0;  // the control takes the system's colours
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembers which control had the focus when the dialog was deactivated; WM_SETFOCUS gives
        // it back.
        if (d && focus && IsChild(hwnd, focus)) d->savedFocus = focus;
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFOCUS: {
      if (!d) return 0;
      // The remembered control may have been destroyed, moved, hidden or disabled since, so each
      // is checked before the first tab stop is taken instead.
      HWND target = d->savedFocus && IsWindow(d->savedFocus) && IsChild(hwnd, d->savedFocus) && Usable(d->savedFocus)
                        ? d->savedFocus
                        : GetNextDlgTabItem(hwnd, nullptr, FALSE);
      if (target) FocusControl(hwnd, target);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // With lParam set, wParam is the window to focus; otherwise it is a direction, nonzero
      // meaning the previous tab stop.
      HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      FocusControl(hwnd, target);
      return 0;
    }
    case WM_NCDESTROY: {
      if (d) {
        if (d->ownFont) DeleteObject(d->ownFont);
        if (d->ownMenu) {
          // The menu is detached before it is destroyed, so the window is not left referring to a
          // dead menu.
          if (GetMenu(hwnd) == d->ownMenu) SetMenu(hwnd, nullptr);
          DestroyMenu(d->ownMenu);
        }
        d->ownFont = nullptr;
        d->ownMenu = nullptr;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// For these messages the procedure's own return value is the answer, such as a brush or an item
// index. For others it just says handled, and the answer comes from SetDlgMsgResult.
bool ReturnsDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG: return true;
    default: return false;
  }
}

// Maps the predefined class ordinals of dialog templates. An unknown one gives null, which makes
// the creation of that item fail.
const char* ClassOfOrdinal(std::uint16_t ordinal) {
  switch (ordinal) {
    case 0x80: return kButtonClass;
    case 0x81: return kEditClass;
    case 0x82: return kStaticClass;
    case 0x83: return kListBoxClass;
    case 0x84: return kScrollBarClass;
    case 0x85: return kComboClass;
    default: return nullptr;
  }
}

// Converts dialog units to pixels, rounding a half up for positive values: 7 units at a base width
// of 6 give (42 + 2) / 4 = 11 for an exact 10.5.
int Scale(int value, int units, int per) { return (value * units + per / 2) / per; }

}  // namespace

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, message, wParam, lParam);
}

}  // namespace wx

using namespace wx;

// Runs the dialog procedure first and the default handling after it if the message was not
// handled. The local shared pointer keeps the state alive even if the procedure destroys the
// window.
LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Dialog> d = DialogOf(hwnd);
  if (!d && message == WM_NCCREATE) {
    d = std::make_shared<Dialog>();
    // Takes over the waiting procedure and clears the slot, so a dialog created from within this
    // one's messages does not pick it up.
    d->proc = std::move(PendingProc());
    PendingProc() = nullptr;
    States().Set(hwnd, d);
  }
  if (d && d->proc) {
    DLGPROC proc = d->proc;
    // Messages nest: the procedure may send the dialog another message before it returns. Saving,
    // clearing and restoring the result gives each level its own value.
    LRESULT saved = d->msgResult;
    d->msgResult = 0;
    INT_PTR handled = proc(hwnd, message, wParam, lParam);
    LRESULT result = d->msgResult;
    d->msgResult = saved;
    // WM_NCDESTROY goes on to the default handling even when handled, because the font, the menu
    // and the state entry are released there.
    if (handled && message != WM_NCDESTROY) return ReturnsDirectly(message) ? static_cast<LRESULT>(handled) : result;
    // The procedure may have destroyed the window without claiming the message; there is then
    // nothing left to apply the default to.
    if (!IsWindow(hwnd) && message != WM_NCDESTROY && message != WM_DESTROY) return 0;
  }
  LRESULT r = DefaultDialog(hwnd, d.get(), message, wParam, lParam);
  if (message == WM_NCDESTROY) States().Erase(hwnd);
  return r;
}

// Meant to be called from inside the dialog procedure: the value holds for the message being
// handled and is restored to the outer one's when that message ends.
void SetDlgMsgResult(HWND dialog, LRESULT result) {
  if (auto d = DialogOf(dialog)) d->msgResult = result;
}

// Builds the window hidden, creates the controls, sends WM_INITDIALOG and only then shows the
// dialog if the template asks for it. Returns null if creation fails or if a handler destroys the
// dialog on the way.
HWND CreateDialogIndirectParam(HINSTANCE module, const wrDialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  wxRegisterControls();
  HFONT font = DefaultFont();
  HFONT ownFont = nullptr;
  if (t.style & DS_SETFONT) {
    // Points become pixels at 96 per inch, rounded to nearest: 8 points give (768 + 36) / 72 = 11.
    // The negative sign asks CreateFont for character height rather than cell height.
    int height = -((static_cast<int>(t.pointSize) * 96 + 36) / 72);
    ownFont = CreateFont(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0, t.charSet, 0, 0, 0, 0,
                         t.faceName.c_str());
    if (ownFont) font = ownFont;
  }
  // Template coordinates depend on the font, so it must be chosen before anything is measured or
  // placed.
  SIZE units = BaseUnits(font);
  auto px = [&](int v) { return Scale(v, units.cx, 4); };
  auto py = [&](int v) { return Scale(v, units.cy, 8); };

  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    // An embedded dialog becomes a plain child without caption, and WS_EX_CONTROLPARENT lets the
    // outer dialog's tab order run through its controls.
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  HMENU menu = nullptr;
  if (!(style & WS_CHILD) && (t.menu.IsId() || !t.menu.GetName().empty())) menu = LoadMenu(module, t.menu);
  RECT r{0, 0, px(t.cx), py(t.cy)};
  // Grows the client size by borders, caption and menu. The left and top of the result become the
  // negative offsets that are later added to the origin.
  AdjustWindowRectEx(&r, style, menu ? 1 : 0, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  POINT origin{px(t.x), py(t.y)};
  if (!(style & WS_CHILD)) {
    if (parent && !(style & DS_ABSALIGN)) ClientToScreen(parent, &origin);
    // The template places the client area; a centred dialog places its
    // whole window.
    origin.x += r.left;
    origin.y += r.top;
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    (void)SystemParametersInfo(SPI_GETWORKAREA, 0, &screen, 0);  // without a work area, the whole screen
    if (style & DS_CENTER) {
      RECT around = screen;
      if (parent) GetWindowRect(GetAncestor(parent, GA_ROOT), &around);
      origin.x = around.left + ((around.right - around.left) - width) / 2;
      origin.y = around.top + ((around.bottom - around.top) - height) / 2;
    }
    // A dialog opens wholly on the screen, its caption first when it is
    // taller than the screen.
    origin.x = std::max(std::min(origin.x, static_cast<int>(screen.right) - width), static_cast<int>(screen.left));
    origin.y = std::max(std::min(origin.y, static_cast<int>(screen.bottom) - height), static_cast<int>(screen.top));
  }
  const char* cls = kDialogClass;
  std::string customClass;
  if (!t.windowClass.IsId() && !t.windowClass.GetName().empty()) {
    customClass = t.windowClass.GetName();
    cls = customClass.c_str();
  }
  // Must be set right before the window is created, since WM_NCCREATE collects it during that
  // call. Clearing it afterwards covers a creation that failed before collecting it.
  PendingProc() = std::move(proc);
  HWND dlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style & ~WS_VISIBLE, origin.x, origin.y, width, height,
                            parent, style & WS_CHILD ? nullptr : menu, nullptr);
  PendingProc() = nullptr;
  auto d = dlg ? DialogOf(dlg) : nullptr;
  // A custom class whose windows do not pass WM_NCCREATE to DefDlgProc has no dialog state and is
  // refused. The font and menu are still this function's to free here.
  if (!dlg || !d) {
    if (dlg) DestroyWindow(dlg);
    if (ownFont) DeleteObject(ownFont);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  // From here on the window owns the font and menu and frees them on WM_NCDESTROY, so later
  // failures just destroy the window.
  d->ownFont = ownFont;
  d->ownMenu = menu;
  d->units = units;
  SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (const wrDialogItem& item : t.items) {
    // Creating and setting up controls sends messages, and a handler may destroy the dialog
    // between two items.
    if (!IsWindow(dlg)) return nullptr;
    const char* itemClass = nullptr;
    std::string className;
    if (item.windowClass.IsId()) {
      itemClass = ClassOfOrdinal(item.windowClass.GetId());
    } else {
      className = item.windowClass.GetName();
      itemClass = className.c_str();
    }
    std::string text = item.title.IsId() ? std::string() : item.title.GetName();
    HWND ctl = itemClass ? CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass, text.c_str(),
                                          item.style | WS_CHILD, px(item.x), py(item.y), px(item.cx), py(item.cy), dlg,
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)), nullptr)
                         : nullptr;
    if (!ctl) {
      // With DS_NOFAILCREATE a control that cannot be made is skipped; without it one failure
      // gives up the whole dialog.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    // Template order is the tab order: each control goes below the others.
    SetWindowPos(ctl, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    char created[32] = {};
    GetClassName(ctl, created, sizeof created);
    bool isButton = std::string(created) == kButtonClass;
    // Checks the class actually created, not the template's. If several buttons are marked
    // default, the last one wins; the id is cut to 16 bits like the one given to the control.
    if (isButton && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) d->defId = static_cast<int>(item.id & 0xFFFF);
    // A static control whose title is a resource id shows that icon; its text was left empty
    // above.
    if (item.title.IsId() && item.windowClass.IsId() && item.windowClass.GetId() == 0x82) {
      if (HICON icon = LoadIcon(module, item.title)) SendMessage(ctl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks for the focus to go to the first tab stop; zero means the procedure has
  // dealt with the focus itself.
  LRESULT focusFirst = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // Stored rather than applied, because the dialog is still hidden. Showing it can bring
  // WM_SETFOCUS, which uses this value, and the check after ShowWindow covers the case where the
  // focus did not arrive.
  if (focusFirst && first && IsWindow(first)) d->savedFocus = first;
  if (t.style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (IsWindow(dlg) && focusFirst && d->savedFocus && GetFocus() != d->savedFocus) FocusControl(dlg, d->savedFocus);
  }
  return IsWindow(dlg) ? dlg : nullptr;
}

HWND CreateDialogParam(HINSTANCE module, const zbsResName& name, HWND parent, DLGPROC proc, LPARAM param) {
  wrDialogTemplate t;
  if (wrLoadDialogTemplate(module, name, &t) != 0) return nullptr;
  return CreateDialogIndirectParam(module, t, parent, std::move(proc), param);
}

// Runs a dialog to its end and returns the value given to EndDialog, or -1 if the dialog cannot be
// created. It destroys the window itself, so procedures should call EndDialog rather than
// DestroyWindow.
INT_PTR DialogBoxIndirectParam(HINSTANCE module, const wrDialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param, UINT loopId, const std::function<bool(MSG*)>& preTranslate) {
  wrDialogTemplate t = dialogTemplate;
  // Creation must not show the window: a procedure may call EndDialog during WM_INITDIALOG, and
  // the dialog then ends without having appeared.
  t.style &= ~WS_VISIBLE;
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  HWND dlg = CreateDialogIndirectParam(module, t, top, std::move(proc), param);
  if (!dlg) return -1;
  auto d = DialogOf(dlg);
  INT_PTR result = -1;
  if (d && d->ended) {
    result = d->result;
  } else {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (IsWindow(dlg) && d->savedFocus && IsWindow(d->savedFocus) && GetFocus() != d->savedFocus)
      FocusControl(dlg, d->savedFocus);
    if (IsWindow(dlg) && !d->ended) {
      UINT flags = (t.style & DS_NOIDLEMSG) ? wcMLF_NOIDLEMSG : 0;
      result = wcRunModalLoop(dlg, top, loopId, flags, [dlg, &preTranslate](MSG* m) {
        // The caller's filter sees each message before the dialog keyboard handling and can
        // consume it by returning true.
        return (preTranslate && preTranslate(m)) || IsDialogMessage(dlg, m) != 0;
      });
    }
    // The stored result takes precedence over the loop's own. It is readable even if the window is
    // already gone, because d still holds the state.
    if (d->ended) result = d->result;
  }
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (top && IsWindow(top) && IsWindowVisible(top)) SetActiveWindow(top);
  return result;
}

INT_PTR DialogBoxParam(HINSTANCE module, const zbsResName& name, HWND owner, DLGPROC proc, LPARAM param) {
  wrDialogTemplate t;
  if (wrLoadDialogTemplate(module, name, &t) != 0) return -1;
  return DialogBoxIndirectParam(module, t, owner, std::move(proc), param, name.IsId() ? name.GetId() : 0);
}

// Records the result and asks the loop to stop; the window is not destroyed here. It also works
// before the loop has started, since ended is checked first.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto d = DialogOf(dialog);
  if (!d) return 0;
  d->ended = true;
  d->result = result;
  wcEndModalLoop(dialog, result);
  // The owner gets its activation back when the loop ends; the dialog is
  // hidden at once, as the user sees it.
  if (!wcGetModalLoops().empty()) ShowWindow(dialog, SW_HIDE);
  return 1;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> items = Items(dialog);
  int n = static_cast<int>(items.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (items[static_cast<std::size_t>(i)] == control) at = i;
  int step = previous ? -1 : 1;
  // An unknown or null control starts just outside the list: forward from n - 1, so the first step
  // lands on 0, and backward from 0, so it lands on n - 1.
  int start = at >= 0 ? at : (previous ? 0 : n - 1);
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second remainder keeps the index positive: with 5 items, one step back
    // from 0 is -1, which becomes 4. The last step returns to the start itself.
    HWND c = items[static_cast<std::size_t>(((start + step * k) % n + n) % n)];
    if ((Style(c) & WS_TABSTOP) && Usable(c)) return c;
  }
  return control;
}

// Moves within one group and wraps at its ends. A group starts at the nearest WS_GROUP control at
// or before the given one and stops before the next such control. If no other control is usable,
// the given one is returned.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> items = Items(dialog);
  int n = static_cast<int>(items.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (items[static_cast<std::size_t>(i)] == control) at = i;
  if (at < 0) return n > 0 ? items.front() : nullptr;
  int first = at;
  while (first > 0 && !(Style(items[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < n && !(Style(items[static_cast<std::size_t>(last)]) & WS_GROUP)) ++last;
  int size = last - first;
  int step = previous ? -1 : 1;
  for (int k = 1; k < size; ++k) {
    // With a group at indices 2 to 4, a step forward from 4 gives 2 + (2 + 1) % 3 = 2, back at the
    // group's start.
    int i = first + (((at - first) + step * k) % size + size) % size;
    HWND c = items[static_cast<std::size_t>(i)];
    if (Usable(c)) return c;
  }
  return control;
}

namespace {

// A control whose text has the mnemonic, searched after the focus.
HWND FindMnemonic(HWND dialog, char ch, HWND from) {
  ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::vector<HWND> items = Items(dialog);
  int n = static_cast<int>(items.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (items[static_cast<std::size_t>(i)] == from) at = i;
  // The search wraps and tries the starting control last, so repeated presses cycle through
  // controls that share a mnemonic. With no start, at is -1 and the first item is tried first.
  for (int k = 1; k <= n; ++k) {
    HWND c = items[static_cast<std::size_t>(((at + k) % n + n) % n)];
    if (!Usable(c)) continue;
    char cls[32];
    GetClassName(c, cls, sizeof cls);
    if (std::string(cls) == kStaticClass && (Style(c) & SS_NOPREFIX)) continue;
    if (Mnemonic(GetWindowTextString(c)) == ch) return c;
  }
  return nullptr;
}

// Sends the command a click would. A disabled button beeps instead, while a missing one still
// sends the command, so Enter and Escape work in dialogs without those buttons.
void PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Returns true when the key was used up. That includes a label with no usable control after it,
// where nothing else happens.
bool DoMnemonic(HWND dialog, char ch) {
  HWND focus = GetFocus();
  HWND c = FindMnemonic(dialog, ch, IsChild(dialog, focus) ? focus : nullptr);
  if (!c) return false;
  LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_STATIC) {
    // A label gives the focus to the control after it.
    std::vector<HWND> items = Items(dialog);
    auto it = std::find(items.begin(), items.end(), c);
    for (++it; it != items.end(); ++it) {
      if (!Usable(*it) || (SendMessage(*it, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) continue;
      FocusControl(dialog, *it);
      return true;
    }
    return true;
  }
  // Push buttons are focused and pressed through WM_COMMAND; check boxes and radio buttons further
  // down get a simulated click, which also changes their state.
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    FocusControl(dialog, c);
    if (IsWindow(c)) PressButton(dialog, Id(c));
    return true;
  }
  FocusControl(dialog, c);
  if ((code & DLGC_BUTTON) && IsWindow(c)) SendMessage(c, BM_CLICK, 0, 0);
  return true;
}

}  // namespace

// Returns 0 only for messages that do not belong to the dialog, which the caller must dispatch.
// For the rest it does the dispatching itself and returns 1, so the caller must not dispatch them
// again.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return 0;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return 0;
  UINT m = msg->message;
  // Other keyboard messages, such as WM_SYSKEYDOWN, take the plain path, where TranslateMessage
  // can turn them into the WM_SYSCHAR handled below.
  bool key = m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR;
  if (!key) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return 1;
  }
  LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  if (code & DLGC_WANTMESSAGE) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return 1;
  }
  HWND focus = GetFocus();
  if (m == WM_KEYDOWN) {
    bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    switch (msg->wParam) {
      case VK_TAB:
        // A break in this switch means the control wants the key itself; it is then translated and
        // dispatched normally.
        if (code & DLGC_WANTTAB) break;
        FocusControl(dialog, GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : nullptr, shift ? 1 : 0));
        return 1;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        if (!IsChild(dialog, focus)) return 1;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, focus, back ? 1 : 0);
        if (next && next != focus) {
          FocusControl(dialog, next);
          LRESULT nextCode = IsWindow(next) ? SendMessage(next, WM_GETDLGCODE, 0, 0) : 0;
          // Arrowing onto an automatic radio button also selects it, so focus and choice move
          // together within the group.
          if ((nextCode & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        }
        return 1;
      }
      case VK_RETURN: {
        int id = 0;
        // Enter presses the focused push button if there is one, otherwise the dialog's default
        // button.
        if (focus && IsChild(dialog, focus) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          id = Id(focus);
        } else {
          LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
        }
        PressButton(dialog, id);
        return 1;
      }
      case VK_ESCAPE: PressButton(dialog, IDCANCEL); return 1;
      default: break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return 1;
  }
  if (m == WM_CHAR && (code & DLGC_WANTCHARS)) {
    // Character messages are already the product of translation, so this one is just dispatched.
    DispatchMessage(msg);
    return 1;
  }
  if (m == WM_CHAR || m == WM_SYSCHAR) {
    auto ch = static_cast<char>(msg->wParam);
    if (std::isgraph(static_cast<unsigned char>(ch)) && DoMnemonic(dialog, ch)) return 1;
    // An unmatched plain character is swallowed, since the control did not ask for characters. An
    // unmatched WM_SYSCHAR goes on to the window for its default handling.
    if (m == WM_CHAR) return 1;
  }
  DispatchMessage(msg);
  return 1;
}

// Converts in place with the units of the dialog's own font. At a base of 6 by 13, a left of 10
// becomes (60 + 2) / 4 = 15 and a top of 10 becomes (130 + 4) / 8 = 16.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  auto d = DialogOf(dialog);
  if (!d || !rect) return 0;
  rect->left = Scale(rect->left, d->units.cx, 4);
  rect->right = Scale(rect->right, d->units.cx, 4);
  rect->top = Scale(rect->top, d->units.cy, 8);
  rect->bottom = Scale(rect->bottom, d->units.cy, 8);
  return 1;
}

// Based on the default font, so it can differ from the units of a dialog whose template sets a
// font; MapDialogRect uses the dialog's own.
LONG GetDialogBaseUnits() {
  SIZE units = BaseUnits(DefaultFont());
  return MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control also yields 0, which callers cannot tell from a genuine zero answer.
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : 0;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // The buffer is emptied even when the control is missing, so callers can read it without
    // checking the return value.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Large enough for the longest case, "-2147483648" with its terminator, which takes 12 bytes.
  char buf[16];
  if (isSigned)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
  else
    std::snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemText(dialog, id, buf);
}

// A return of 0 may be a real zero or a failure; translated tells them apart and is cleared first,
// so each early return reports failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = 0;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  std::string text = GetWindowTextString(c);
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  text = text.substr(b, e - b + 1);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be a number: "12a" leaves end on the 'a' and fails, and a value too large
  // for long long sets errno.
  if (!end || *end || errno) return 0;
  // Parsing in 64 bits lets both 32-bit ranges be checked exactly: -1 fails as unsigned and
  // 4294967295 fails as signed. A negative signed result is returned as its unsigned bit pattern,
  // to be cast back.
  if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > static_cast<long long>(UINT32_MAX))) return 0;
  if (translated) *translated = 1;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  SendMessage(c, BM_SETCHECK, check, 0);
  return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included and ids without a control are skipped. A check value
// outside the range clears the whole group.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    HWND c = GetDlgItem(dialog, id);
    if (c) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return 1;
}
