// Buttons (push, default, check boxes, radio buttons, group boxes, owner
// drawn) and statics (texts, icons, frames).
#include <algorithm>

#include "platform/winctl/wximpl.h"
#include "platform/winctl/wxstatic.h"

namespace wx {
namespace {

// Runs the button and static controls, each as a window procedure over a state object that Track
// hands back for the window. Mouse, keyboard and BM_ messages change the button's state and
// invalidate the window, and the next WM_PAINT draws it afresh from that state, the style bits and
// the window text. A completed press goes through Click, which updates the check state by sending
// BM_SETCHECK and then notifies with BN_CLICKED. Statics keep a font and an icon, and choose what
// to draw from their style.
struct Button : State {
  LRESULT check = BST_UNCHECKED;
  bool pushed = false;
  bool tracking = false;  // the mouse or the space bar holds it down
  bool focused = false;
};

DWORD Kind(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }
bool IsCheckKind(DWORD k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadioKind(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool IsPushKind(DWORD k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_OWNERDRAW || k == BS_USERBUTTON; }

void DrawCheckMark(HDC dc, const RECT& box, COLORREF colour) {
  // A tick of three-pixel-thick strokes.
  int x = box.left + 3, y = box.top + 5;
  // Seven one-pixel columns, each three pixels high: the first three step down, the rest climb.
  // With the box top at 0, y is 5, so the columns start at rows 5, 6, 7, 6, 5, 4, 3 and stay
  // inside a 13 pixel box.
  for (int i = 0; i < 7; ++i) {
    int yy = i < 3 ? y + i : y + 4 - i;
    FillSolid(dc, RECT{x + i, yy, x + i + 1, yy + 3}, colour);
  }
}

// Draws from the state without changing it. Each special kind returns from its own branch, so
// whatever reaches the end is drawn as a push button.
void PaintButton(HWND hwnd, Button& b, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = Style(hwnd);
  DWORD kind = style & BS_TYPEMASK;
  bool enabled = IsWindowEnabled(hwnd) != 0;
  std::string text = GetWindowTextString(hwnd);
  HFONT font = FontOf(&b);

  if (kind == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(Id(hwnd));
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    // The parent draws during this call, so the structure can live on the stack. Neither
    // background nor focus mark is drawn here for this kind; the parent gets the state as ODS_
    // flags instead.
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  HBRUSH bg = ControlColours(hwnd, dc, kind == BS_GROUPBOX || IsCheckKind(kind) || IsRadioKind(kind)
                                           ? WM_CTLCOLORSTATIC
                                           : WM_CTLCOLORBTN);
  // Read after the colour request, because a WM_CTLCOLOR handler may set the text colour on the DC
  // it is given.
  COLORREF textColour = GetTextColor(dc);
  if (kind == BS_GROUPBOX) {
    // Only the frame and the label: the controls inside show through.
    TEXTMETRIC tm = Metrics(font);
    RECT frame = rc;
    // Lowering the top edge by half the text height makes the line run through the middle of the
    // label.
    frame.top += tm.tmHeight / 2;
    FillRect(dc, &rc, bg);
    EtchedFrame(dc, frame);
    if (!text.empty()) {
      int width = TextWidth(font, StripPrefix(text));
      // The extra 4 leaves two pixels on each side of the text. A text 40 wide gives a label from
      // 8 to 52, with the text starting at 10.
      RECT label{rc.left + 8, rc.top, rc.left + 8 + width + 4, rc.top + tm.tmHeight};
      // Wipes the stretch of frame line behind the label, so it must come after EtchedFrame and
      // before the text.
      FillRect(dc, &label, bg);
      label.left += 2;
      Text(dc, font, text, label, DT_LEFT | DT_SINGLELINE, textColour, enabled);
    }
    return;
  }
  if (IsCheckKind(kind) || IsRadioKind(kind)) {
    FillRect(dc, &rc, bg);
    constexpr int kBox = 13;
    bool leftText = (style & BS_LEFTTEXT) != 0;
    int top = (rc.top + rc.bottom - kBox) / 2;
    // The right edge is a placeholder until the next line, as it depends on the left edge chosen
    // here. In a client area 21 high, the box runs from 4 to 17.
    RECT box{leftText ? rc.right - kBox : rc.left, top, 0, top + kBox};
    box.right = box.left + kBox;
    if (IsCheckKind(kind)) {
      FillSolid(dc, box, GetSysColor(b.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
      SunkenEdge(dc, box);
      // The third state shows the same tick as the checked one, but in grey.
      if (b.check == BST_CHECKED || b.check == BST_INDETERMINATE)
        DrawCheckMark(dc, box, GetSysColor(b.check == BST_INDETERMINATE || !enabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    } else {
      HBRUSH fill = CreateSolidBrush(GetSysColor(b.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ oldBrush = SelectObject(dc, fill);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
      // The old brush and pen go back first, since a GDI object must not be deleted while it is
      // selected into a DC.
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(fill);
      DeleteObject(pen);
      if (b.check == BST_CHECKED) {
        HBRUSH dot = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        HGDIOBJ ob = SelectObject(dc, dot);
        HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
        // The bounds run from 4 to 9 in a 13 pixel box, leaving 4 on each side.
        Ellipse(dc, box.left + 4, box.top + 4, box.left + 9, box.top + 9);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(dot);
      }
    }
    RECT label = rc;
    if (leftText)
      label.right = box.left - 4;
    else
      label.left = box.right + 4;
    // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, so it serves as the mask and has to be
    // compared whole. With neither bit set the text goes left here, while push buttons centre it.
    UINT align = (style & BS_CENTER) == BS_CENTER ? DT_CENTER : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT : DT_LEFT;
    // DT_VCENTER works only on single-line text, so multi-line labels start at the top of their
    // rectangle.
    UINT format = align | ((style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    Text(dc, font, text, label, format, textColour, enabled);
    if (b.focused && !text.empty()) {
      RECT calc = label;
      // DT_CALCRECT measures without drawing and overwrites the rectangle, hence the copy of
      // label.
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, format | DT_CALCRECT);
      int h = calc.bottom - calc.top;
      RECT focus{label.left - 1, (rc.top + rc.bottom - h) / 2 - 1, label.left + (calc.right - calc.left) + 1,
                 (rc.top + rc.bottom + h) / 2 + 1};
      DrawFocusRect(dc, &focus);
    }
    return;
  }
  // Push buttons.
  FillRect(dc, &rc, bg);
  RECT face = rc;
  bool isDefault = kind == BS_DEFPUSHBUTTON;
  if (isDefault) {
    FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, GetSysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    FillSolid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, GetSysColor(COLOR_WINDOWFRAME));
    // The edge and the focus mark are placed from face, so they move inside the dark outline of a
    // default button.
    InflateRect(&face, -1, -1);
  }
  if (b.pushed) {
    Edge3D(dc, face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else {
    RaisedEdge(dc, face);
  }
  RECT label = face;
  InflateRect(&label, -3, -3);
  // The one-pixel shift of the text, with the flat edge above, gives the pressed look.
  if (b.pushed) OffsetRect(&label, 1, 1);
  UINT align = (style & BS_CENTER) == BS_LEFT ? DT_LEFT : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT : DT_CENTER;
  UINT format = align | ((style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
  Text(dc, font, text, label, format, textColour, enabled);
  if (b.focused) {
    RECT focus = face;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

// Painting waits for the next WM_PAINT, so several state changes in a row can share one repaint.
void Redraw(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, 0);
}

// The group of a button: from the WS_GROUP control at or before it up to the
// next WS_GROUP control, among its siblings.
std::vector<HWND> GroupOf(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  std::vector<HWND> siblings;
  // Copies the sibling handles in z-order, which is the order that defines groups. Callers that
  // send messages while walking the result must expect some of the windows to be gone.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  if (at == siblings.end()) return {hwnd};
  // The backward walk begins at the button itself, so a button with WS_GROUP starts its own group.
  auto first = at;
  while (first != siblings.begin() && !(Style(*first) & WS_GROUP)) --first;
  // Starts one past the button so that its own WS_GROUP does not end the group. With A and D
  // marked among A B C D E, asking for C gives A, B and C.
  auto last = at + 1;
  while (last != siblings.end() && !(Style(*last) & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

// The class is checked as well because the low style bits mean different things in other window
// classes.
bool IsAutoRadio(HWND hwnd) {
  char cls[32] = {};
  GetClassName(hwnd, cls, sizeof cls);
  return std::string(cls) == kButtonClass && (Style(hwnd) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Only the auto kinds change their own check state. The plain check and radio kinds just notify,
// leaving the new state to whoever handles that.
void Click(HWND hwnd, Button& b) {
  DWORD kind = Kind(hwnd);
  if (kind == BS_AUTOCHECKBOX) {
    SendMessage(hwnd, BM_SETCHECK, b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (kind == BS_AUTO3STATE) {
    // Cycles through unchecked, checked and indeterminate: 0, 1, 2 and back to 0.
    SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>((b.check + 1) % 3), 0);
  } else if (kind == BS_AUTORADIOBUTTON) {
    // This button is checked before the others are cleared, and BN_CLICKED comes last, so its
    // handler finds the group settled.
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND other : GroupOf(hwnd))
      if (other != hwnd && IsWindow(other) && IsAutoRadio(other)) SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  // The messages above run other code that may have destroyed the window.
  if (IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
}

// Returning early when nothing changes spares a repaint on every mouse move during a press.
void SetPushed(HWND hwnd, Button& b, bool pushed) {
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  Redraw(hwnd);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto b = Track<Button>(hwnd, message);
  if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: {
      DWORD kind = Kind(hwnd);
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPushKind(kind)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioKind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      // Compose, which builds window pictures, relies on this exact value: a button-class window
      // answering DLGC_STATIC is drawn beneath its siblings.
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
      // Lets the mouse through to the controls the group box surrounds.
      if (Kind(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintButton(hwnd, *b, p.dc());
      return 0;
    }
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handling goes first because it stores the text or enabled state that painting
      // reads back.
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case BM_GETCHECK: return IsCheckKind(Kind(hwnd)) || IsRadioKind(Kind(hwnd)) ? b->check : 0;
    case BM_SETCHECK: {
      DWORD kind = Kind(hwnd);
      if (!IsCheckKind(kind) && !IsRadioKind(kind)) return 0;
      LRESULT value = static_cast<LRESULT>(wParam);
      // Two-state kinds never hold the third state; a request for it checks them.
      if (value == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) value = BST_CHECKED;
      if (value != b->check) {
        b->check = value;
        Redraw(hwnd);
      }
      // A checked auto radio button is its group's tab stop.
      if (kind == BS_AUTORADIOBUTTON && value == BST_CHECKED) {
        // Moves WS_TABSTOP to this button and takes it from the group's other auto radio buttons,
        // so Tab enters the group at the checked one. Unchecking skips this, so a group with
        // nothing checked keeps its tab stop.
        for (HWND other : GroupOf(hwnd)) {
          if (other != hwnd && !IsAutoRadio(other)) continue;
          LONG_PTR style = GetWindowLongPtr(other, GWL_STYLE);
          LONG_PTR next = other == hwnd ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
          if (next != style) SetWindowLongPtr(other, GWL_STYLE, next);
        }
      }
      return 0;
    }
    // Packs check state, pushed and focus into separate bits: a checked button with the focus
    // gives 1 | 8 = 9.
    case BM_GETSTATE:
      return ((IsCheckKind(Kind(hwnd)) || IsRadioKind(Kind(hwnd))) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) |
             (b->focused ? BST_FOCUS : 0);
    // Changes the look alone; no press begins and no click follows.
    case BM_SETSTATE: SetPushed(hwnd, *b, wParam != 0); return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
      // The button styles live in the low 16 bits; the window styles above them, such as
      // WS_VISIBLE, are kept.
      SetWindowLongPtr(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wParam & 0xFFFF));
      if (lParam) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      Click(hwnd, *b);
      return 0;
    case WM_SETFOCUS:
      b->focused = true;
      Redraw(hwnd);
      if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      if (b->tracking) {
        // Losing the focus cancels a press without a click. Tracking is cleared before the capture
        // is released, so the WM_CAPTURECHANGED this causes finds nothing left to cancel.
        b->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        SetPushed(hwnd, *b, false);
      }
      Redraw(hwnd);
      if (Style(hwnd) & BS_NOTIFY) Notify(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These buttons report the double click and start no press. For the others it falls through
      // and counts as another press, so rapid clicking loses none.
      if (Style(hwnd) & BS_NOTIFY || Kind(hwnd) == BS_RADIOBUTTON || Kind(hwnd) == BS_OWNERDRAW) {
        Notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (Kind(hwnd) == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // SetFocus runs other handlers, which may destroy this window or move the focus elsewhere;
      // then no press starts.
      if (!IsWindow(hwnd) || GetFocus() != hwnd) return 0;
      // With the capture, the release arrives even when the mouse has left the button.
      SetCapture(hwnd);
      b->tracking = true;
      SetPushed(hwnd, *b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Dragging off the button raises it and dragging back pushes it again. The signed macros
        // matter because captured coordinates can be negative.
        SetPushed(hwnd, *b, PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      b->tracking = false;
      // Must be read before SetPushed clears it: it tells whether the mouse was over the button at
      // the end.
      bool inside = b->pushed;
      SetPushed(hwnd, *b, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      // Comes last, with press and capture already ended, because a click handler may open another
      // window or destroy this one.
      if (inside) Click(hwnd, *b);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the capture, so the press ends without a click.
      if (b->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        b->tracking = false;
        SetPushed(hwnd, *b, false);
      }
      return 0;
    case WM_KEYDOWN:
      // The tracking test ignores the repeated key-downs of a held space bar.
      if (wParam == VK_SPACE && !b->tracking && Kind(hwnd) != BS_GROUPBOX) {
        b->tracking = true;
        SetPushed(hwnd, *b, true);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->tracking) {
        b->tracking = false;
        SetPushed(hwnd, *b, false);
        Click(hwnd, *b);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---- Statics ---------------------------------------------------------------------
namespace {
// The icon handle is only stored and handed back; nothing here destroys it.
struct Static : State {
  HICON icon = nullptr;
};
}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto s = Track<Static>(hwnd, message);
  if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Without SS_NOTIFY the mouse passes through to what lies below, and Compose draws the control
    // under siblings that take the mouse.
    case WM_NCHITTEST: return (Style(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = reinterpret_cast<HICON>(wParam);
      // An icon label takes the icon's size unless it centres it.
      SIZE size;
      POINT hot;
      bool cursor = false;
      // The size is used only once wgGetIconInfo has succeeded, so that call stands last. A 48 by
      // 48 icon resizes the control to 48 by 48 and leaves its position alone.
      if ((Style(hwnd) & SS_TYPEMASK) == SS_ICON && !(Style(hwnd) & SS_CENTERIMAGE) && s->icon &&
          wgGetIconInfo(s->icon, &size, &hot, &cursor))
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(hwnd, nullptr, 0);
      // Returning the previous handle lets the caller dispose of it.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    case WM_SETTEXT:
    case WM_ENABLE: {
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, 0);
      return r;
    }
    case WM_LBUTTONDOWN:
      if (Style(hwnd) & SS_NOTIFY) Notify(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(hwnd) & SS_NOTIFY) Notify(hwnd, STN_DBLCLK);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      HDC dc = p.dc();
      if (!dc) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      DWORD style = Style(hwnd);
      DWORD kind = style & SS_TYPEMASK;
      bool enabled = IsWindowEnabled(hwnd) != 0;
      if (kind == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(Id(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = enabled ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return 0;
      }
      // The solid rectangles cover the whole client area, so they return before any background
      // colour is asked for.
      switch (kind) {
        case SS_BLACKRECT: FillSolid(dc, rc, GetSysColor(COLOR_WINDOWFRAME)); return 0;
        case SS_GRAYRECT: FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW)); return 0;
        case SS_WHITERECT: FillSolid(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT)); return 0;
        default: break;
      }
      HBRUSH bg = ControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &rc, bg);
      switch (kind) {
        case SS_BLACKFRAME: Edge3D(dc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)); return 0;
        case SS_GRAYFRAME: Edge3D(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW)); return 0;
        case SS_WHITEFRAME: Edge3D(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT)); return 0;
        case SS_ETCHEDFRAME: EtchedFrame(dc, rc); return 0;
        case SS_ETCHEDHORZ:
          FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, GetSysColor(COLOR_BTNSHADOW));
          FillSolid(dc, RECT{rc.left, rc.top + 1, rc.right, rc.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
          return 0;
        case SS_ETCHEDVERT:
          FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, GetSysColor(COLOR_BTNSHADOW));
          FillSolid(dc, RECT{rc.left + 1, rc.top, rc.left + 2, rc.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
          return 0;
        case SS_ICON:
          if (s->icon) {
            SIZE size;
            POINT hot;
            bool cursor = false;
            wgGetIconInfo(s->icon, &size, &hot, &cursor);
            // A 32 pixel icon in a client area 100 wide starts at 34. A larger icon gets a
            // negative start and is cropped on both sides.
            int x = (style & SS_CENTERIMAGE) ? (rc.right - size.cx) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (rc.bottom - size.cy) / 2 : 0;
            DrawIcon(dc, x, y, s->icon);
          }
          return 0;
        default: break;
      }
      UINT format = DT_EXPANDTABS;
      switch (kind) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
        default: format |= DT_LEFT | DT_WORDBREAK; break;
      }
      if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
      // Vertical centring needs a single line, so word wrapping is dropped.
      if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      std::string text = GetWindowTextString(hwnd);
      if (style & SS_PATHELLIPSIS) {
        // DT_NOPREFIX keeps an ampersand in a path as a plain character.
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_NOPREFIX;
        text = CompactPath(dc, FontOf(s.get()), text, rc.right - rc.left);
      }
      Text(dc, FontOf(s.get()), text, rc, format, GetTextColor(dc), enabled);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx
