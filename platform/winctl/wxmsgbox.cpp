// The message box: a dialog made in memory, sized from its text, with the
// button set and icon of its type.
#include <algorithm>
#include <vector>

#include "platform/winctl/wximpl.h"

namespace wx {
namespace {

// Shows a modal message box and returns the id of the button that ends it. MessageBox turns the
// type flags into a button list, packs it with the text into a shared Box, and runs an in-memory
// dialog whose procedure forwards to BoxProc. At WM_INITDIALOG BoxProc measures the text, works
// out the client size, creates the icon, text and buttons, and only then sizes and centres the
// window. Later messages draw the icon and turn a button command into EndDialog.
struct BoxButton {
  int id;
  const char* label;
};

// An unlisted type falls back to OK alone, so the list is never empty. BoxProc relies on that when
// it indexes the default button and reads front().
std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

constexpr int kMargin = 12;
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kGap = 6;
constexpr int kIcon = 32;
constexpr int kMaxTextWidth = 420;

// The icon of a box, drawn in its plain form: a stop sign, a question, an
// exclamation or an information mark.
void DrawBoxIcon(HDC dc, RECT rc, UINT icon) {
  // Question and information share the blue fill, and an icon value that matches no case is drawn
  // as an "i".
  COLORREF fill = icon == MB_ICONHAND ? RGB(192, 0, 0) : icon == MB_ICONEXCLAMATION ? RGB(240, 200, 0) : RGB(0, 64, 192);
  const char* mark = icon == MB_ICONHAND ? "X" : icon == MB_ICONQUESTION ? "?" : icon == MB_ICONEXCLAMATION ? "!" : "i";
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ ob = SelectObject(dc, brush);
  HGDIOBJ op = SelectObject(dc, pen);
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{rc.left + kIcon / 2, rc.top + 1}, {rc.left + kIcon - 2, rc.top + kIcon - 3}, {rc.left + 1, rc.top + kIcon - 3}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, rc.left + 1, rc.top + 1, rc.left + kIcon - 1, rc.top + kIcon - 1);
  }
  // The old brush and pen go back into the dc first, because a GDI object must not be deleted
  // while it is selected.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
  HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The triangle is narrow at the top, so its mark is centred 3 pixels lower than in the round
  // icons.
  RECT box{rc.left, rc.top + (icon == MB_ICONEXCLAMATION ? 3 : 0), rc.left + kIcon, rc.top + kIcon};
  Text(dc, font, mark, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
       icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  DeleteObject(font);
}

struct Box {
  std::string text;
  UINT type = 0;
  std::vector<BoxButton> buttons;
};

INT_PTR BoxProc(const Box& box, HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT icon = box.type & MB_ICONMASK;
  switch (message) {
    case WM_INITDIALOG: {
      HFONT font = reinterpret_cast<HFONT>(SendMessage(dlg, WM_GETFONT, 0, 0));
      HDC dc = CreateCompatibleDC(nullptr);
      RECT text{0, 0, kMaxTextWidth, 0};
      {
        // The inner block ends the FontScope before DeleteDC destroys the dc it works on.
        FontScope f(dc, font);
        DrawText(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
                 DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      }
      DeleteDC(dc);
      int textW = std::max(1, static_cast<int>(text.right)), textH = std::max(1, static_cast<int>(text.bottom));
      int iconW = icon ? kIcon + kMargin : 0;
      int n = static_cast<int>(box.buttons.size());
      // Gaps lie only between buttons: three buttons take 3 * 75 + 2 * 6 = 237 pixels.
      int buttonsW = n * kButtonW + (n - 1) * kGap;
      int captionW = TextWidth(DefaultFont(), GetWindowTextString(dlg)) + 40;
      // The widest of body, button row and caption decides. With an icon, 100 pixels of text, one
      // button and a captionW of 90 that is max(44 + 100, 75, 90) + 24 = 168.
      int clientW = std::max({iconW + textW, buttonsW, captionW}) + 2 * kMargin;
      int bodyH = std::max(icon ? kIcon : 0, textH);
      // A 16-pixel line beside an icon gives 12 + 32 + 12 + 23 + 12 = 91, and the text then starts
      // at 12 + (32 - 16) / 2 = 20, level with the icon's middle.
      int clientH = kMargin + bodyH + kMargin + kButtonH + kMargin;
      if (icon) {
        HWND ic = CreateWindowEx(0, kStaticClass, "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, kMargin, kMargin, kIcon, kIcon,
                                 dlg, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wxMessageBoxIconId)), nullptr);
        (void)ic;  // drawn through WM_DRAWITEM below
      }
      int textTop = kMargin + (bodyH - textH) / 2;
      HWND st = CreateWindowEx(0, kStaticClass, box.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                               kMargin + iconW, textTop, textW, textH, dlg,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wxMessageBoxTextId)), nullptr);
      SendMessage(st, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
      // The default-button bits shifted down give a zero-based index: MB_DEFBUTTON2 (0x100)
      // becomes 1. An index past the last button falls back to the first one.
      int def = static_cast<int>((box.type & MB_DEFMASK) >> 8);
      if (def >= n) def = 0;
      int x = (clientW - buttonsW) / 2;
      int y = clientH - kMargin - kButtonH;
      HWND defButton = nullptr;
      for (int i = 0; i < n; ++i) {
        const BoxButton& b = box.buttons[static_cast<std::size_t>(i)];
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND btn = CreateWindowEx(0, kButtonClass, b.label, style, x, y, kButtonW, kButtonH, dlg,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.id)), nullptr);
        // Sending each button to the bottom of the z-order in turn leaves them in left-to-right
        // order, which is the order Tab walks through siblings.
        SetWindowPos(btn, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(btn, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (i == def) defButton = btn;
        x += kButtonW + kGap;
      }
      SendMessage(dlg, DM_SETDEFID, static_cast<WPARAM>(box.buttons[static_cast<std::size_t>(def)].id), 0);
      RECT wr{0, 0, clientW, clientH};
      AdjustWindowRectEx(&wr, Style(dlg), 0, static_cast<DWORD>(GetWindowLongPtr(dlg, GWL_EXSTYLE)));
      int w = wr.right - wr.left, h = wr.bottom - wr.top;
      RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      // The box is centred over its owner's window, or on the screen when there is none.
      if (HWND owner = GetParent(dlg)) GetWindowRect(owner, &around);
      SetWindowPos(dlg, nullptr, around.left + ((around.right - around.left) - w) / 2,
                   around.top + ((around.bottom - around.top) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
      // An lParam of 1 makes wParam a window handle. Returning 0 afterwards tells the dialog
      // manager not to set the focus itself, so it stays on the default button.
      SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defButton), 1);
      return 0;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!dis || static_cast<int>(dis->CtlID) != wxMessageBoxIconId) return 0;
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
      DrawBoxIcon(dis->hDC, dis->rcItem, icon);
      return 1;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      bool hasCancel = false, known = false;
      for (const BoxButton& b : box.buttons) {
        hasCancel = hasCancel || b.id == IDCANCEL;
        known = known || b.id == id;
      }
      // Esc and the close box arrive here as IDCANCEL even when no such button exists. A Yes/No
      // box swallows the command and stays open.
      if (id == IDCANCEL && !hasCancel) {
        // Esc ends a box with OK alone as OK; others have no way out but their buttons.
        if (box.buttons.size() == 1) EndDialog(dlg, box.buttons.front().id);
        return 1;
      }
      // Commands from ids outside the button list are consumed without closing the box.
      if (known) EndDialog(dlg, id);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace
}  // namespace wx

using namespace wx;

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  wxRegisterControls();
  // The dialog lambda holds its own reference to the box, so text and buttons live as long as the
  // procedure does.
  auto box = std::make_shared<Box>();
  box->text = text ? text : "";
  box->type = type;
  box->buttons = ButtonsOf(type);
  wrDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = caption ? caption : "Error";
  if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) t.exStyle |= WS_EX_TOPMOST;
  if (type & MB_ICONMASK) MessageBeep(type & MB_ICONMASK);
  // A task-modal box without an owner disables every top-level window.
  std::vector<HWND> disabled;
  // The windows are gathered before the dialog is made, so the box itself is not disabled. Hidden
  // or already disabled windows are left out, so the loop after the dialog does not enable
  // something that was disabled before.
  if (!owner && (type & MB_TASKMODAL)) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowEnabled(w) && IsWindowVisible(w)) disabled.push_back(w);
    for (HWND w : disabled) EnableWindow(w, 0);
  }
  INT_PTR r = DialogBoxIndirectParam(
      nullptr, t, owner,
      [box](HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) { return BoxProc(*box, dlg, message, wParam, lParam); },
      0, wxMessageBoxLoopId);
  // A window may have been destroyed while the box was up, so its handle is checked before use.
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, 1);
  // A failed dialog gives a negative result, which callers see as 0, the failure value of
  // MessageBox.
  return r < 0 ? 0 : static_cast<int>(r);
}
