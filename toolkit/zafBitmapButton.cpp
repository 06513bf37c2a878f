/*
 * Draws and drives an owner-drawn push button, check box or radio button from a strip of picture
 * cells. Create reads the kind from the style bits, loads the strip and sizes the window to it;
 * after that WindowProc hands mouse, text, font and check messages to the handlers. Painting goes
 * from DrawItem through SelectState, which picks a cell, to DrawPass, which draws strip and
 * caption. Bit 1 of m_state marks a checked button and bit 2 a hovering one. Mouse messages that
 * miss the picture are offered to sibling windows, and two file-level variables carry the answer
 * back.
 */
#include "toolkit/zafBitmapButton.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/status.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdPicture.h"

namespace {

// The button passing a mouse message on, and whether a receiver took it.
zafBitmapButton* g_passing = nullptr;
bool g_accepted = false;

constexpr UINT kCaptionFormat = 0x130;  // DT_NOCLIP | DT_SINGLELINE | DT_WORDBREAK
constexpr DWORD kMinimumPassMs = 10;

// The macros keep the sign: while the mouse is captured, points left of or above the button arrive
// as negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

zafBitmapButton* ButtonOf(HWND hwnd) { return dynamic_cast<zafBitmapButton*>(afxWnd::FromHandlePermanent(hwnd)); }

}  // namespace

zafBitmapButton::~zafBitmapButton() {
  // PassThrough refuses to work while g_passing is set, so a button destroyed during a pass must
  // not stay in it.
  if (g_passing == this) g_passing = nullptr;
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Counts the cells of the state row: the normal one and those the options add. A check box with
// ZBB_HOTCELLS and ZBB_DISABLEDCELL has 1 + 1 + 0 + 1 + 2 = 5; a push button with the same options
// has 4, as its second hot cell needs ZBB_SECONDHOT.
int zafBitmapButton::CellCount(Kind kind, std::uint32_t options) {
  bool check = kind == kCheckBox || kind == kRadio;
  int hot = (options & ZBB_HOTCELLS) ? ((check || (options & ZBB_SECONDHOT)) ? 2 : 1) : 0;
  return 1 + ((options & ZBB_NOPRESSED) ? 0 : 1) + ((options & ZBB_FOCUSCELL) ? 1 : 0) +
         ((options & ZBB_DISABLEDCELL) ? 1 : 0) + hot;
}

zbsStatus zafBitmapButton::Create(const char* text, DWORD style, const RECT& rect, HWND parent, UINT id,
                                  std::uint16_t bitmapId, std::uint32_t options, COLORREF key, HINSTANCE module,
                                  int frames) {
  m_frames = std::max(0, frames);
  m_options = options;
  if (style & 0x20) m_options |= ZBB_CAPTION;
  if (style & 0x40) m_options |= ZBB_KEEPFOCUS;
  // 0x20 and 0x40 are options of this class, moved into m_options above; left in the style, the
  // BUTTON class would read them as BS_LEFTTEXT and BS_ICON.
  style &= ~static_cast<DWORD>(0x60);
  DWORD type = style & 0xF;
  // Check and radio types are tested first because some of them are odd (3 and 9) and would pass
  // the `type & 1` test for a default push button.
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
    m_kind = kRadio;
  else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
    m_kind = kCheckBox;
  else
    m_kind = (type & 1) ? kDefaultPush : kPush;
  if (IsCheckKind()) m_textOptions = static_cast<std::uint16_t>(m_textOptions + 8);
  // The type bits must go before BS_OWNERDRAW is or-ed in, or the two values would mix into
  // another type. From here on m_kind alone tells the kinds apart.
  style &= ~static_cast<DWORD>(0xF);

  int cells = CellCount(m_kind, m_options);
  zbsStatus status = 0;
  if (!module) module = afxGetResourceHandle();
  // Row 0 holds the state cells and row 1, there only with frames, the animation; the longer of
  // the two sets the columns. With 5 cells and 8 frames the strip is cut into 2 rows of 8.
  m_image = zbs::New<zwdImageStrip>(nullptr, &status, bitmapId, (m_options & ZBB_STRIPFLAG) != 0, m_frames > 0 ? 2 : 1,
                                    std::max(cells, m_frames), key, module);
  if (!m_image) return zbs::kNoMemory;
  if (status != 0) {
    m_image.reset();
    return status;
  }
  if ((status = PrepareImage(rect)) != 0) return status;
  if (!CreateEx(0, "BUTTON", text ? text : "", style | WS_CHILD | BS_OWNERDRAW, rect, parent, id))
    return zwd::kBadImage;
  if ((status = SizeToImage()) != 0) return status;
  if (m_client.right == 0 && m_client.bottom == 0) ::GetClientRect(m_hWnd, &m_client);
  SetFrames(10, false);
  return 0;
}

zbsStatus zafBitmapButton::PrepareImage(const RECT&) {
  if ((m_options & (ZBB_TRANSPARENT | ZBB_CAPTION)) && (m_options & ZBB_STRIPFLAG)) {
    HDC screen = GetDC(nullptr);
    // Create calls this before the window exists, so the DC is the screen's. A failure is answered
    // as kRecordNotFound, whatever status the strip gave.
    zbsStatus status = m_image->ToDeviceBitmap(screen);
    ReleaseDC(nullptr, screen);
    if (status != 0) return zbs::kRecordNotFound;
  }
  // Pixel hit tests read the key colour's mask.
  if ((m_options & ZBB_TRANSPARENT) && m_image->GetImage() && !m_image->GetImage()->GetMaskHandle()) {
    HDC screen = GetDC(nullptr);
    zbsStatus status = m_image->GetImage()->CreateMask(afxDC::FromHandle(screen), m_image->GetKey());
    ReleaseDC(nullptr, screen);
    if (status != 0) return zbs::kRecordNotFound;
  }
  // The strip is drawn in the button's own client coordinates.
  m_image->MoveTo(0, 0, false);
  return 0;
}

zbsStatus zafBitmapButton::SizeToImage() {
  int width = m_image->GetCellWidth(), height = m_image->GetCellHeight();
  RECT wr;
  ::GetWindowRect(m_hWnd, &wr);
  // A captioned check box or radio button keeps a window wider than its cell, which leaves room
  // for the text. Other buttons take the cell's size, whatever rectangle Create was given.
  if ((m_options & ZBB_CAPTION) && IsCheckKind()) width = std::max<int>(width, wr.right - wr.left);
  if (!::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
    return zwd::kBadImage;
  ::GetClientRect(m_hWnd, &m_client);
  return 0;
}

void zafBitmapButton::SetFrames(std::uint16_t imageFrame, bool flag) {
  if (m_caption) m_caption->SetFrame(static_cast<std::uint16_t>(imageFrame + 1), flag);
  if (m_image) m_image->SetFrame(imageFrame, flag);
}

void zafBitmapButton::SelectAnimationFrame(int n) {
  if (m_image) m_image->SelectCell(1, n, false);
}

void zafBitmapButton::SetTextColors(COLORREF text, COLORREF focusText, COLORREF disabledText, COLORREF back,
                                    COLORREF disabledBack) {
  m_textColour = text;
  m_focusTextColour = focusText;
  m_disabledTextColour = disabledText;
  m_backColour = back;
  m_disabledBackColour = disabledBack;
}

// Picks a cell of the state row: selected comes before focused, focused before disabled, and hover
// alone comes last. A state without a cell of its own falls back to another cell, in the end to
// cell 0.
int zafBitmapButton::SelectState(UINT state) {
  bool hover = IsHovering();
  bool hot = (m_options & ZBB_HOTCELLS) != 0;
  // For check kinds `selected` means checked, not held down, so the system's flag is replaced by
  // the button's own.
  if (IsCheckKind()) state = (state & ~ODS_SELECTED) | (IsChecked() ? ODS_SELECTED : 0);
  int columns = m_image ? std::max(CellCount(m_kind, m_options), m_frames) : 1;
  if (state & ODS_SELECTED) {
    if (hover && hot) return SecondHotCell();
    if (HasPressedCell()) return PressedCell();
    return hot ? HotCell() : 0;
  }
  if (state & ODS_FOCUS) {
    int cell = F() ? FocusedCell() : hot ? HotCell() : 0;
    if (hover && (m_options & (ZBB_HOTCELLS | ZBB_SECONDHOT)))
      cell = std::min(P() + F() + D() + (hot ? 1 : 0) + ((m_options & ZBB_SECONDHOT) ? 1 : 0), columns - 1);
    return cell;
  }
  if (state & ODS_DISABLED) return D() ? DisabledCell() : 0;
  return hover && hot ? HotCell() : 0;
}

// Takes client coordinates. The strip sits at 0, 0 of the client area, so its pixel test can use
// the point unchanged. That test decides only for a transparent button, and not for a captioned
// check kind, where a click on the text counts too.
bool zafBitmapButton::HitTest(POINT point) const {
  if (!Contains(m_client, point)) return false;
  if (m_options & ZBB_WHOLEHIT) return true;
  if ((m_options & ZBB_CAPTION) && IsCheckKind()) return true;
  if (!(m_options & ZBB_TRANSPARENT) || !m_image) return true;
  return m_image->HitTest(point);
}

// ---- captions -------------------------------------------------------------

zbsStatus zafBitmapButton::RenderCaption(const std::string& text) {
  // Without a font nothing is rendered and that is no error: the caption waits for WM_SETFONT.
  if (!(m_options & ZBB_CAPTION) || !m_font) return 0;
  int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
  if (width < 1) return zwd::kBadImage;
  // The text box of a check kind starts 3 pixels past the cell: after a 13-pixel cell it runs from
  // 16 to the client width.
  RECT box{IsCheckKind() ? m_image->GetCellWidth() + 3 : 0, 0, width, height};
  zbsStatus status = 0;
  if (!m_caption) {
    m_caption =
        zbs::New<zwdTextImage>(nullptr, &status, text, box, m_font, kCaptionFormat, m_textOptions, m_backColour);
    if (!m_caption) return zbs::kNoMemory;
  } else {
    status = m_caption->Prepare(text, m_font, box, kCaptionFormat, m_textOptions, 0, false);
  }
  if (status != 0) return status;
  PlaceCaption(false);
  SetFrames(10, false);
  return 0;
}

// Works the place out from the client area each time, so repeated presses do not add up. A 60 by
// 12 caption in a 100 by 20 push button goes to 20, 4 and, while pressed, to 21, 5. One larger
// than the button starts at its left or top edge.
void zafBitmapButton::PlaceCaption(bool pressed) {
  if (!m_caption) return;
  RECT cap = m_caption->GetRect();
  int capWidth = cap.right - cap.left, capHeight = cap.bottom - cap.top;
  int width = m_client.right - m_client.left, height = m_client.bottom - m_client.top;
  int x = m_client.left, y = m_client.top;
  if (IsCheckKind())
    x += m_image->GetCellWidth();
  else if (width > capWidth)
    x += (width - capWidth) / 2;
  if (capHeight > 0 && height > capHeight) y += (height - capHeight) / 2;
  if (pressed) {
    ++x;
    ++y;
  }
  m_caption->MoveTo(x, y, false);
}

// ---- drawing ----------------------------------------------------------------

void zafBitmapButton::DrawPass(HDC dc, int cell, UINT state, int animationCell) {
  if (animationCell >= 0)
    m_image->SelectCell(1, animationCell, false);
  else
    m_image->SelectCell(0, cell, false);
  if (m_caption) {
    bool focused = (state & ODS_FOCUS) != 0;
    COLORREF text = m_textColour, back = m_backColour;
    if (state & ODS_SELECTED)
      text = focused ? m_focusTextColour : m_textColour;
    else if (focused)
      text = m_focusTextColour;
    else if (state & ODS_DISABLED) {
      text = m_disabledTextColour;
      back = m_disabledBackColour;
    }
    m_caption->SetColors(text, back, false);
    m_caption->SelectCell(focused && !F() ? 1 : 0, 0, false);
  }
  RECT all = m_client;
  bool compose = (m_options & ZBB_TRANSPARENT) || ((m_options & ZBB_CAPTION) && !IsCheckKind());
  afxDC* target = afxDC::FromHandle(dc);
  // The picture is put together in memory and copied across in one step. If the memory DC or the
  // bitmap cannot be made, control falls through to the direct drawing below.
  if (compose) {
    afxDC memory;
    afxBitmap bitmap;
    int width = std::max<int>(all.right, 1), height = std::max<int>(all.bottom, 1);
    if (memory.CreateCompatibleDC(target) && bitmap.CreateCompatibleBitmap(dc, width, height)) {
      memory.SelectObject(&bitmap);
      HWND parent = ::GetParent(m_hWnd);
      if ((m_options & ZBB_TRANSPARENT) && parent) {
        // The parent's pixels under the button (each window keeps its own
        // picture).
        POINT at{0, 0};
        ::MapWindowPoints(m_hWnd, parent, &at, 1);
        HDC under = ::GetDC(parent);
        ::BitBlt(memory.GetSafeHdc(), 0, 0, width, height, under, at.x, at.y, SRCCOPY);
        ::ReleaseDC(parent, under);
      } else {
        memory.FillSolidRect(&all, m_backColour);
      }
      m_image->DrawToDC(&memory, all, true, POINT{0, 0});
      if (m_caption) m_caption->DrawToDC(&memory, all, true, POINT{0, 0});
      ::BitBlt(dc, 0, 0, width, height, memory.GetSafeHdc(), 0, 0, SRCCOPY);
      return;
    }
  }
  zwdPaletteSelector palette(dc, zwdApp::GetPaletteHandle());
  m_image->DrawToDC(target, all, false, POINT{0, 0});
  if (m_caption) m_caption->DrawToDC(target, all, true, POINT{0, 0});
}

void zafBitmapButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item || !m_image) return;
  UINT state = item->itemState;
  // DrawPass picks the caption's colours from this state, so the checked bit is needed here as
  // well as in SelectState.
  if (IsCheckKind()) state = (state & ~ODS_SELECTED) | (IsChecked() ? ODS_SELECTED : 0);
  int cell = SelectState(item->itemState);
  // Only a selection change plays the frames; SetChecked asks for one with ODA_SELECT.
  bool animate = (item->itemAction & ODA_SELECT) && m_frames > 0 && IsCheckKind();
  if (!animate) {
    DrawPass(item->hDC, cell, state, -1);
    return;
  }
  // One pass per frame, each at least 10 ms (the program's sleep, so a
  // fake clock sees the time pass).
  for (int i = 0; i < m_frames; ++i) {
    DWORD start = GetTickCount();
    // Checking plays the row forwards, unchecking backwards: with 4 frames 0, 1, 2, 3 or 3, 2, 1,
    // 0.
    DrawPass(item->hDC, cell, state, IsChecked() ? i : m_frames - i - 1);
    DWORD spent = GetTickCount() - start;
    if (spent < kMinimumPassMs) wcSleep(kMinimumPassMs - spent);
  }
}

void zafBitmapButton::RedrawNow() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- state --------------------------------------------------------------------

void zafBitmapButton::NotifyParent() {
  // Posted, not sent, so the parent reacts only after the button's current handler can finish. The
  // 0 in the high word is BN_CLICKED.
  HWND parent = ::GetParent(m_hWnd);
  if (parent)
    ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(m_hWnd)), 0),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void zafBitmapButton::SetPressed(bool pressed) {
  // The caption moves before BM_SETSTATE, which can repaint the button at once.
  PlaceCaption(pressed);
  SendMessage(BM_SETSTATE, pressed ? 1 : 0);
}

// Does nothing for push buttons or when the state is already right, and does not tell the parent:
// the mouse and key handlers call NotifyParent themselves.
void zafBitmapButton::SetChecked(bool checked) {
  if (!IsCheckKind() || IsChecked() == checked) return;
  // The bit changes before DrawItem runs, as the direction of the animation depends on it.
  m_state = static_cast<std::uint16_t>(checked ? (m_state | 1) : (m_state & ~1));
  // A change of state plays the animation row (through the selection part
  // of the owner-draw record).
  if (m_hWnd) {
    HDC dc = ::GetDC(m_hWnd);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    item.itemAction = ODA_SELECT;
    item.itemState = (::GetFocus() == m_hWnd ? ODS_FOCUS : 0) | (::IsWindowEnabled(m_hWnd) ? 0 : ODS_DISABLED);
    item.hwndItem = m_hWnd;
    item.hDC = dc;
    item.rcItem = m_client;
    DrawItem(&item);
    ::ReleaseDC(m_hWnd, dc);
    // After an animation the last frame is still on the screen; this paints the resting cell.
    RedrawNow();
  }
}

void zafBitmapButton::UncheckOthers() {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  // GetNextDlgGroupItem goes round the group, so coming back to this button ends the walk.
  for (HWND other = GetNextDlgGroupItem(parent, m_hWnd, FALSE); other && other != m_hWnd;
       other = GetNextDlgGroupItem(parent, other, FALSE)) {
    zafBitmapButton* button = ButtonOf(other);
    if (button && button->m_kind == kRadio && button->IsChecked()) button->SetChecked(false);
  }
}

// ---- mouse --------------------------------------------------------------------

bool zafBitmapButton::PassThrough(UINT message, WPARAM wParam, POINT point) {
  // A receiver that misses the point too would pass the message on again; refusing here stops
  // overlapping buttons from sending it back and forth.
  if (g_passing) return false;
  g_passing = this;
  g_accepted = false;
  // A receiver may destroy this button, so from the first SendMessage on only locals and the
  // file's variables are used.
  HWND self = m_hWnd;
  RECT mine;
  ::GetWindowRect(self, &mine);
  POINT screen = point;
  ::ClientToScreen(self, &screen);
  std::vector<HWND> siblings;
  // The handles are gathered first because a receiver may reorder or destroy windows; the IsWindow
  // test below then skips those that are gone.
  for (HWND h = ::GetWindow(::GetParent(self), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) siblings.push_back(h);
  for (HWND h : siblings) {
    if (h == self || !::IsWindow(h) || !::IsWindowEnabled(h) || !::IsWindowVisible(h)) continue;
    RECT theirs, meet;
    ::GetWindowRect(h, &theirs);
    if (!::IntersectRect(&meet, &theirs, &mine) || !Contains(theirs, screen)) continue;
    POINT local = screen;
    ::ScreenToClient(h, &local);
    ::SendMessage(h, message, wParam, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    // Only a button press sets the flag, so a passed mouse move goes to every sibling that
    // qualifies.
    if (g_accepted) break;
  }
  bool accepted = g_accepted;
  g_accepted = false;
  g_passing = nullptr;
  return accepted;
}

void zafBitmapButton::OnLButtonDown(WPARAM flags, POINT point, bool synthetic) {
  HWND parent = ::GetParent(m_hWnd);
  // Synthetic clicks come from the keyboard with the point 0, 0, which may be a transparent pixel,
  // so they skip the hit test.
  if (!synthetic && !HitTest(point)) {
    PassThrough(WM_LBUTTONDOWN, flags, point);
    if (parent) ::PostMessage(parent, ZWM_CHILDNOTIFY, 0, 0);
    return;
  }
  // A hovering button already holds the capture from OnMouseMove. Clearing the hover bit hands
  // that capture over to the press, which OnMouseMove then tracks.
  if (IsHovering() && (m_options & ZBB_HOTCELLS))
    m_state = static_cast<std::uint16_t>(m_state & ~2);
  else
    ::SetCapture(m_hWnd);
  g_accepted = true;
  if (!IsCheckKind()) {
    if (!(m_options & ZBB_KEEPFOCUS)) ::SetFocus(m_hWnd);
    SetPressed(true);
  }
  if (parent) ::PostMessage(parent, ZWM_CHILDNOTIFY, 0, 0);
}

void zafBitmapButton::OnLButtonUp(POINT point, bool synthetic) {
  bool hit = synthetic || HitTest(point);
  bool over = (m_kind == kCheckBox || (m_kind == kRadio && !IsChecked())) && hit;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (over) {
    // The others go first, so that the group does not show two checked buttons at once.
    if (m_kind == kRadio) UncheckOthers();
    SetChecked(!IsChecked());
    ::SetFocus(m_hWnd);
    RedrawNow();
    NotifyParent();
    return;
  }
  // Still pushed means that the mouse was not dragged off. The press is lifted in any case, but
  // the parent hears of it only for a hit.
  if (SendMessage(BM_GETSTATE) & BST_PUSHED) {
    SetPressed(false);
    if (hit) NotifyParent();
  }
}

void zafBitmapButton::OnMouseMove(WPARAM flags, POINT point) {
  // The capture serves two ends: with the hover bit set it lets the button notice the mouse
  // leaving, and without it the button follows a held press.
  if (::GetCapture() == m_hWnd) {
    if (GetKeyState(VK_SPACE) < 0) return;
    bool hit = HitTest(point);
    if (!IsHovering()) {
      if (IsCheckKind()) return;
      bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
      // Dragging off lifts the button but keeps the capture, so dragging back presses it again.
      if (pushed && !hit) {
        SetPressed(false);
      } else if (!pushed && hit) {
        SetPressed(true);
        if (HWND parent = ::GetParent(m_hWnd)) ::PostMessage(parent, ZWM_CHILDNOTIFY, 0, 0);
      }
    } else if (!hit) {
      ::ReleaseCapture();
      m_state = static_cast<std::uint16_t>(m_state & ~2);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return;
  }
  if (!(m_options & ZBB_HOTCELLS)) return;
  if (!zwdIsUnderActiveWindow(m_hWnd)) return;
  if (!HitTest(point)) {
    PassThrough(WM_MOUSEMOVE, flags, point);
    return;
  }
  ::SetCapture(m_hWnd);
  m_state = static_cast<std::uint16_t>(m_state | 2);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- keys -----------------------------------------------------------------------

bool zafBitmapButton::MoveInGroup(bool next) {
  HWND parent = ::GetParent(m_hWnd);
  HWND item = parent ? GetNextDlgGroupItem(parent, m_hWnd, next ? FALSE : TRUE) : nullptr;
  if (!item || item == m_hWnd) return false;
  // An arrow key moves a radio group's choice along with the focus, so the neighbour gets a
  // synthetic click, which checks it and tells the parent. Other kinds only pass the focus on.
  if (m_kind == kRadio) {
    ::SendMessage(item, WM_LBUTTONDOWN, 0, 0);
    ::SendMessage(item, WM_LBUTTONUP, 0, 0);
  } else {
    ::SetFocus(item);
  }
  return true;
}

bool zafBitmapButton::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return afxButton::PreTranslateMessage(msg);
  HWND parent = ::GetParent(m_hWnd);
  // The parent sees the key first and takes it by answering non-zero.
  if (parent && ::SendMessage(parent, ZWM_MENUCHANGE, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(msg)))
    return true;
  UINT key = static_cast<UINT>(msg->wParam);
  if (!IsCheckKind()) {
    if (key != VK_RETURN) return false;
    SendMessage(WM_LBUTTONDOWN, 0, 0);
    SendMessage(WM_LBUTTONUP, 0, 0);
    return true;
  }
  switch (key) {
    case VK_TAB:
      if (m_kind != kRadio) return false;
      zwdTabOutOfGroup(m_hWnd, GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_SPACE:
      if (m_kind == kRadio) {
        // The key is taken but changes nothing: a checked radio button is unchecked only through
        // another one.
        if (IsChecked()) return true;
        UncheckOthers();
      }
      SetChecked(!IsChecked());
      NotifyParent();
      return true;
    case VK_LEFT:
    case VK_UP: return MoveInGroup(false);
    case VK_RIGHT:
    case VK_DOWN: return MoveInGroup(true);
    default: return false;
  }
}

// ---- messages ---------------------------------------------------------------------

LRESULT zafBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: {
      // The base class runs first, then m_client is refreshed, then the caption is laid out from
      // it.
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      ::GetClientRect(m_hWnd, &m_client);
      // a caption not rendered keeps the old one until the next change
      if ((m_options & ZBB_CAPTION) && m_font) (void)RenderCaption(GetWindowTextString(m_hWnd));
      return result;
    }
    case WM_SETTEXT: {
      ::SendMessage(m_hWnd, WM_SETREDRAW, FALSE, 0);
      // Redraw is off during the base call, so the new text is not drawn before its caption has
      // been rendered.
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
      if ((m_options & ZBB_CAPTION) && m_font) {
        (void)RenderCaption(lParam ? reinterpret_cast<const char*>(lParam) : "");  // as above
        RedrawNow();
      }
      return result;
    }
    case WM_SETFONT:
      m_font = reinterpret_cast<HFONT>(wParam);
      if (m_options & ZBB_CAPTION) (void)RenderCaption(GetWindowTextString(m_hWnd));  // as above
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case BM_SETCHECK: SetChecked(wParam != 0); return 0;
    case BM_GETCHECK: return IsChecked() ? 1 : 0;
    case WM_LBUTTONDBLCLK: return 0;
    // A real press carries MK_LBUTTON in wParam, so both values being zero singles out the
    // synthetic one.
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, PointOf(lParam), wParam == 0 && lParam == 0); return 0;
    case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam), wParam == 0 && lParam == 0); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, PointOf(lParam)); return 0;
    case WM_SETFOCUS: {
      if (HWND parent = ::GetParent(m_hWnd)) ::UpdateWindow(parent);
      // Focus entering a radio group is sent on to its checked button. That one is checked, so its
      // own WM_SETFOCUS does not search again.
      if (m_kind == kRadio && !IsChecked()) {
        HWND parent = ::GetParent(m_hWnd);
        for (HWND other = parent ? GetNextDlgGroupItem(parent, m_hWnd, FALSE) : nullptr; other && other != m_hWnd;
             other = GetNextDlgGroupItem(parent, other, FALSE)) {
          zafBitmapButton* button = ButtonOf(other);
          if (button && button->m_kind == kRadio && button->IsChecked()) {
            ::SetFocus(other);
            return 0;
          }
        }
      }
      return afxButton::WindowProc(message, wParam, lParam);
    }
    default: return afxButton::WindowProc(message, wParam, lParam);
  }
}
