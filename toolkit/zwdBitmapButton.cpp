/*
 * Turns window buttons into picture buttons drawn through a tree of draw items, with m_root at its
 * top. zwdButton handles the mouse, capture and messages; its subclasses choose an image kind from
 * the button's state and decide what a release does. Drawing runs from DrawItem through
 * GetImageKind to ShowImage, where SelectImage turns the wanted kind into one the image table has.
 * A click runs through Press, Release, UpdateCheckImage and NotifyParent in that order. LoadImages
 * runs during WM_CREATE and builds the items the later calls look up by key.
 */
#include "toolkit/zwdBitmapButton.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdText.h"

namespace {

bool g_passing = false;  // a mouse message is being passed to buttons underneath

// Signed words, since a captured mouse left of or above the window has negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Zero flags and a zero position mark the pair as synthetic for WindowProc, so the press and
// release skip the hit test.
void Click(HWND hwnd) {
  ::SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
  ::SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
}

}  // namespace

bool zwdIsUnderActiveWindow(HWND hwnd) {
  HWND active = ::GetActiveWindow();
  return active && (active == hwnd || ::IsChild(active, hwnd));
}

// Moves the focus past the rest of a group: forwards to the next tab item that starts a group,
// backwards to the tab item before the button's own group. Both walks stop when they come round to
// the button.
void zwdTabOutOfGroup(HWND button, bool backwards) {
  HWND dialog = ::GetParent(button);
  if (!dialog) return;
  auto groupStart = [](HWND h) { return (::GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP) != 0; };
  if (!backwards) {
    for (HWND h = GetNextDlgTabItem(dialog, button, FALSE); h && h != button; h = GetNextDlgTabItem(dialog, h, FALSE))
      if (groupStart(h)) {
        ::SetFocus(h);
        return;
      }
    return;
  }
  if (groupStart(button)) {
    HWND before = GetNextDlgTabItem(dialog, button, TRUE);
    if (before && before != button) ::SetFocus(before);
    return;
  }
  // The start of the button's own group, then the tab item before it.
  HWND start = button;
  for (HWND h = GetNextDlgGroupItem(dialog, button, TRUE); h && h != button; h = GetNextDlgGroupItem(dialog, h, TRUE)) {
    start = h;
    if (groupStart(h)) break;
  }
  HWND target = GetNextDlgTabItem(dialog, start, TRUE);
  if (target && target != button) ::SetFocus(target);
}

// ---- zwdButton ---------------------------------------------------------------------

zwdButton::~zwdButton() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

void zwdButton::DrawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  if (m_root.GetParent() && m_root.GetRoot()->IsPainting()) return;  // the parent's tree draws it
  std::uint32_t kind = GetImageKind(item);
  // An unchanged kind needs no new image, but an enabled caption is laid out again at each draw.
  if (kind != m_currentKind || (HasCaption() && m_style.IsEnabled())) {
    ShowImage(kind);
    m_currentKind = kind;
  }
  RECT rect = item->rcItem;
  if (m_root.GetParent())
    m_root.RedrawRect(rect);
  else
    m_root.SetOwnerAndDraw(m_hWnd, afxDC::FromHandle(item->hDC), rect);
}

bool zwdButton::HitTest(POINT point) {
  if (!m_hWnd) return false;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!Contains(client, point)) return false;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // Inside the client area is not enough: another window may cover the button at this point.
  return ::WindowFromPoint(screen) == m_hWnd;
}

void zwdButton::Press() { SendMessage(BM_SETSTATE, 1); }
void zwdButton::Release(bool) { SendMessage(BM_SETSTATE, 0); }

// Posted rather than sent, so the button finishes its own handling before the parent acts on the
// command.
void zwdButton::NotifyParent() {
  if (HWND parent = ::GetParent(m_hWnd))
    ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(m_hWnd)), 0),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void zwdButton::RedrawNow() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void zwdButton::CancelCapture() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetHotCursor(false);
  m_hovering = false;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The parent is offered the key first; a nonzero answer means it has dealt with it. The message
// goes by pointer, so it must be sent, not posted.
bool zwdButton::ParentTakesKey(MSG* msg) {
  HWND parent = ::GetParent(m_hWnd);
  return parent &&
         ::SendMessage(parent, ZWM_MENUCHANGE, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(msg)) != 0;
}

void zwdButton::PassThrough(UINT message, WPARAM flags, POINT point) {
  // A button underneath may pass the message on in turn; the flag ends that after one level.
  if (g_passing) return;
  g_passing = true;
  RECT mine;
  ::GetWindowRect(m_hWnd, &mine);
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // The windows are collected before any is sent the message, because a handler may reorder or
  // destroy windows during the walk.
  std::vector<HWND> under;
  for (HWND h = ::GetWindow(m_hWnd, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    RECT theirs, meet;
    ::GetWindowRect(h, &theirs);
    if (::IsWindowEnabled(h) && ::IsWindowVisible(h) && ::IntersectRect(&meet, &theirs, &mine) &&
        Contains(theirs, screen))
      under.push_back(h);
  }
  for (HWND h : under) {
    if (!::IsWindow(h)) continue;
    POINT local = screen;
    ::ScreenToClient(h, &local);
    ::SendMessage(h, message, flags, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
  }
  g_passing = false;
}

void zwdButton::OnLButtonDown(WPARAM flags, POINT point, bool synthetic) {
  if (!synthetic && !HitTest(point)) {
    if (PassesThrough()) PassThrough(WM_LBUTTONDOWN, flags, point);
    return;
  }
  // Clearing the hover flag turns the hover into a press; OnLButtonUp ignores a release while it
  // is set.
  if (m_hovering)
    m_hovering = false;  // the hover's capture is kept
  else {
    ::SetCapture(m_hWnd);
    SetHotCursor(true);
  }
  if (!m_keepFocus) ::SetFocus(m_hWnd);
  Press();
  RedrawNow();
}

void zwdButton::OnLButtonUp(POINT point, bool synthetic) {
  // Without the capture the press did not begin here, so the release is no click.
  if (m_hovering || ::GetCapture() != m_hWnd) return;
  CancelCapture();
  bool over = synthetic || HitTest(point);
  // Release changes the check state first, because the animation reads the new one; the parent
  // hears of it last, when the picture is up to date.
  Release(over);
  if (over) UpdateCheckImage();
  RedrawNow();
  if (over) NotifyParent();
}

void zwdButton::OnMouseMove(WPARAM flags, POINT point) {
  HWND capture = ::GetCapture();
  if (capture) {
    // While another window has the capture or the space bar is down, mouse moves change nothing
    // here.
    if (capture != m_hWnd || GetKeyState(VK_SPACE) < 0) return;
    bool hit = HitTest(point);
    // Hovering holds the capture so that moves outside still arrive; the first one off the button
    // ends it.
    if (TracksHover() && m_hovering) {
      if (!hit) CancelCapture();
      return;
    }
    // During a press the button follows the mouse: dragged off it springs up, dragged back it goes
    // down. Release(false) leaves the check state alone.
    bool pushed = (SendMessage(BM_GETSTATE) & BST_PUSHED) != 0;
    if (pushed && !hit)
      Release(false);
    else if (!pushed && hit)
      Press();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  if (!TracksHover()) return;
  if (!zwdIsUnderActiveWindow(m_hWnd)) return;
  if (!HitTest(point)) {
    if (PassesThrough()) PassThrough(WM_MOUSEMOVE, flags, point);
    return;
  }
  ::SetCapture(m_hWnd);
  SetHotCursor(true);
  m_hovering = true;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

bool zwdButton::MakeCaption() {
  // A style without a face takes the button's font, or else its parent's; with neither there is no
  // caption and MakeCaption fails.
  if (!m_style.HasFace()) {
    auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    if (!font) font = reinterpret_cast<HFONT>(::SendMessage(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    if (!font) return false;
    zwdLogFont description;
    if (GetObject(font, sizeof(LOGFONT), &description) == 0) return false;
    m_style.SetFont(description);
  }
  m_style.SetText(GetWindowTextString(m_hWnd));
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  auto* text = zbs::New<zwdText>(nullptr, client, &m_style).release();
  if (!text) return false;
  if (m_root.AddChild(text, true) != 0) return false;
  m_captionKey = text->GetKey();
  return true;
}

LRESULT zwdButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base goes first; -1 from here makes the window's creation fail, which is how a failed
      // LoadImages is reported.
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      m_root.SetRectFromWindow(m_hWnd);
      return LoadImages() == 0 ? result : -1;
    }
    case WM_DESTROY: {
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      // The parent's tree goes on without this window, so the root takes itself out of it.
      if (zwdDraw* parent = m_root.GetParent()) parent->RemoveChild(m_root.GetKey());
      return result;
    }
    case WM_SIZE:
    case WM_MOVE: {
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      m_root.SetRectFromWindow(m_hWnd);
      return result;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SHOWWINDOW:
      if (m_root.IsVisible() != (wParam != 0)) m_root.SetVisible(wParam != 0);
      return afxButton::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, PointOf(lParam), wParam == 0 && lParam == 0); return 0;
    case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam), wParam == 0 && lParam == 0); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, PointOf(lParam)); return 0;
    case WM_LBUTTONDBLCLK: return 0;  // a double click is never a second click
    case BM_CLICK:  // a click made by the program: pressed and released as the mouse would
      if (::IsWindowEnabled(m_hWnd)) Click(m_hWnd);
      return 0;
    case WM_SETFOCUS:
      if (!m_root.GetParent())
        if (HWND parent = ::GetParent(m_hWnd)) ::UpdateWindow(parent);
      return afxButton::WindowProc(message, wParam, lParam);
    case WM_SETTEXT: {
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      if (result && lParam) {
        m_style.SetText(reinterpret_cast<const char*>(lParam));
        if (zwdDraw* caption = m_root.FindChild(m_captionKey)) caption->MarkDirty(true);
      }
      return result;
    }
    case WM_SETFONT: {
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      zwdLogFont description;
      if (result == 0 && wParam && GetObject(reinterpret_cast<HFONT>(wParam), sizeof(LOGFONT), &description)) {
        m_style.SetFont(description);
        if (zwdDraw* caption = m_root.FindChild(m_captionKey)) caption->MarkDirty(true);
      }
      return result;
    }
    // The check state is kept here and not passed to the system control. Setting it repaints
    // nothing, so callers redraw the button themselves.
    case BM_SETCHECK: m_checked = wParam != 0; return 0;
    case BM_GETCHECK: return m_checked ? 1 : 0;
    case WM_ENABLE: {
      LRESULT result = afxButton::WindowProc(message, wParam, lParam);
      m_style.Enable(wParam != 0);
      if (zwdDraw* caption = m_root.FindChild(m_captionKey)) caption->MarkDirty(true);
      return result;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kCmdCancelCapture) {
        CancelCapture();
        return 0;
      }
      break;
    default: break;
  }
  return afxButton::WindowProc(message, wParam, lParam);
}

// ---- zwdBitmapButton ------------------------------------------------------------------

zwdBitmapButton::~zwdBitmapButton() {
  // When this destructor runs with the window alive, the one in zwdButton destroys it next, and by
  // then WM_DESTROY no longer reaches this class's WindowProc, so the timer has to stop here.
  if (m_blinkTimer && m_hWnd && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, m_blinkTimer);
}

zwdBitmap* zwdBitmapButton::GetBitmapItem() const { return static_cast<zwdBitmap*>(m_root.FindChild(m_bitmapKey)); }

bool zwdBitmapButton::HasImage(std::uint16_t kind) const {
  RECT r;
  return m_images.FindTableEntry(kind, &r);
}

void zwdBitmapButton::MapKind(std::uint16_t kind, std::uint16_t fallback) {
  // For example, without a hot image kHot is entered with kNormal as the image shown, so a lookup
  // still finds something to draw.
  m_imageMap.emplace_back(kind, HasImage(kind) ? kind : fallback);
}

zwdBitmap* zwdBitmapButton::NewBitmapItem(const RECT& rect) {
  return zbs::New<zwdBitmap>(nullptr, rect, m_images).release();
}

std::uint32_t zwdBitmapButton::SelectImage(zwdBitmap* item, std::uint32_t kind) {
  // The map is filled at the first request, when the image table can be asked. 0 means that no
  // image is known for the kind.
  if (m_imageMap.empty() && !EnsureImages(item)) return 0;
  for (const auto& [requested, shown] : m_imageMap)
    if (requested == kind) return shown;
  return 0;
}

// Being handed back the same kind proves that the image itself exists and not just a fallback.
// TracksHover uses the same test.
bool zwdBitmapButton::IsBlinkImage() { return SelectImage(GetBitmapItem(), zwdImageKind::kBlink) == zwdImageKind::kBlink; }

void zwdBitmapButton::ShowImage(std::uint32_t kind) {
  zwdBitmap* item = GetBitmapItem();
  if (!item) return;
  std::uint32_t shown = SelectImage(item, kind);
  if (shown == 0) return;
  item->SetSubImage(shown);
  if (HasCaption()) LayoutCaption(kind);
}

int zwdBitmapButton::LoadImages() {
  const RECT& root = m_root.GetRect();
  // Items are placed relative to the root, so the picture starts at 0, 0 whatever the root's place
  // in its parent.
  zwdBitmap* item = NewBitmapItem(RECT{0, 0, root.right - root.left, root.bottom - root.top});
  if (!item || m_root.AddChild(item, true) != 0) return -1;
  m_bitmapKey = item->GetKey();
  if (IsBlinkImage()) m_blinkTimer = ::SetTimer(m_hWnd, kBlinkTimer, kBlinkPeriodMs, nullptr);
  return 0;
}

bool zwdBitmapButton::TracksHover() {
  // A negative value means not yet looked up; the answer is then kept as 1 or 0.
  if (m_hotState < 0) m_hotState = SelectImage(GetBitmapItem(), zwdImageKind::kHot) == zwdImageKind::kHot ? 1 : 0;
  return m_hotState == 1;
}

void zwdBitmapButton::SetHotCursor(bool on) {
  if (!m_hotCursor) return;
  HCURSOR cursor = on ? GetSharedCursor() : nullptr;
  ::SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
}

LRESULT zwdBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY && m_blinkTimer) {
    ::KillTimer(m_hWnd, m_blinkTimer);
    m_blinkTimer = 0;
  }
  if (message == WM_TIMER && wParam == kBlinkTimer && m_blinkTimer) {
    // Normal and focused images alternate with the blink image; pressed,
    // hot, disabled and default images stay.
    if (zwdBitmap* item = GetBitmapItem()) {
      std::uint32_t kind = item->GetSubImage();
      if (kind == zwdImageKind::kNormal || kind == zwdImageKind::kFocused)
        item->SetSubImage(zwdImageKind::kBlink);
      else if (kind == zwdImageKind::kBlink)
        item->SetSubImage(::GetFocus() == m_hWnd ? zwdImageKind::kFocused : zwdImageKind::kNormal);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
  }
  return zwdButton::WindowProc(message, wParam, lParam);
}

// ---- zwdBitmapPushButton ----------------------------------------------------------------

zwdBitmapPushButton::zwdBitmapPushButton(const zafResourceKey& images) : zwdBitmapButton(images) {
  // The caption's text style starts disabled; LoadImages takes an enabled one as a request for a
  // caption.
  m_style.Enable(false);
  m_style.ClearChanged();
}

std::uint32_t zwdBitmapPushButton::GetImageKind(const DRAWITEMSTRUCT* item) {
  // The order of the tests is the precedence: a disabled button that has the focus shows
  // kDisabled, and a pressed one under the mouse shows kPressed.
  UINT state = item ? item->itemState : 0;
  if (state & ODS_DISABLED) return zwdImageKind::kDisabled;
  if (state & ODS_SELECTED) return zwdImageKind::kPressed;
  if (m_hovering) return zwdImageKind::kHot;
  if (state & ODS_FOCUS) return zwdImageKind::kFocused;
  if ((GetWindowLongPtr(m_hWnd, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON) return zwdImageKind::kDefault;
  return zwdImageKind::kNormal;
}

bool zwdBitmapPushButton::EnsureImages(zwdBitmap*) {
  if (!m_imageMap.empty()) return true;
  // The normal image is the fallback for the others, so without it the map stays empty and the
  // next lookup tries again.
  if (!HasImage(zwdImageKind::kNormal)) return false;
  // Relies on the kinds from kNormal to kDefault having consecutive values.
  for (std::uint16_t kind = zwdImageKind::kNormal; kind <= zwdImageKind::kDefault; ++kind)
    MapKind(kind, zwdImageKind::kNormal);
  return true;
}

int zwdBitmapPushButton::LoadImages() {
  if (zwdBitmapButton::LoadImages() != 0) return -1;
  ShowImage(zwdImageKind::kNormal);
  if (m_style.IsEnabled()) m_showCaption = true;
  if (!m_showCaption) return 0;
  zwdBitmap* item = GetBitmapItem();
  if (!item) return -1;
  item->SetStretchMode(zwdBitmap::kWide);
  if (!MakeCaption()) return -1;
  LayoutCaption(zwdImageKind::kNormal);
  return 0;
}

bool zwdBitmapPushButton::HitTest(POINT point) {
  if (!zwdButton::HitTest(point)) return false;
  zwdBitmap* item = GetBitmapItem();
  if (!item) return true;
  const RECT& r = item->GetRect();
  // The item wants a point relative to its own corner; a pixel in the key colour is then no hit.
  return item->HitTest(POINT{point.x - r.left, point.y - r.top});
}

bool zwdBitmapPushButton::SizeToImage(RECT* rect) {
  RECT normal;
  if (!rect || !m_images.FindTableEntry(zwdImageKind::kNormal, &normal)) return false;
  rect->right = rect->left + (normal.right - normal.left);
  rect->bottom = rect->top + (normal.bottom - normal.top);
  return true;
}

void zwdBitmapPushButton::LayoutCaption(std::uint32_t kind) {
  zwdDraw* caption = m_root.FindChild(m_captionKey);
  RECT normal, client, box;
  if (!caption || !m_images.FindTableEntry(zwdImageKind::kNormal, &normal)) return;
  ::GetClientRect(m_hWnd, &client);
  if (m_images.FindTableEntry(zwdImageKind::kCaption, &box)) {
    // Keeps the caption's right margin as the button widens: a box ending at 70 in a normal image
    // from 0 to 80 ends at 110 in a client 120 wide.
    box.right += normal.left + client.right - normal.right;
  } else {
    box = client;
    box.bottom = client.top + (normal.bottom - normal.top);
  }
  // Moves the text with the face while the button is down; the box is computed afresh each time,
  // so the shift does not add up.
  if (kind == zwdImageKind::kPressed) OffsetRect(&box, 1, 1);
  caption->SetRect(box);
}

bool zwdBitmapPushButton::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return zwdBitmapButton::PreTranslateMessage(msg);
  if (ParentTakesKey(msg)) return true;
  if (msg->wParam != VK_RETURN) return false;
  Click(m_hWnd);
  return true;
}

// ---- zwdOverlappedButton ----------------------------------------------------------------

bool zwdOverlappedButton::IsOpaqueAt(int x, int y) {
  zwdBitmap* item = GetBitmapItem();
  if (!item) return false;
  const RECT& r = item->GetRect();
  return item->HitTest(POINT{x - r.left, y - r.top});
}

bool zwdOverlappedButton::HitTest(POINT point) {
  RECT client, mine;
  ::GetClientRect(m_hWnd, &client);
  if (!PtInRect(&client, point)) return false;
  ::GetWindowRect(m_hWnd, &mine);
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // An opaque pixel sends the search to the windows below in z-order, a transparent one to those
  // above. The first enabled and visible zwdOverlappedButton that is opaque at the point takes it;
  // with none, the point stays with this button.
  UINT direction = IsOpaqueAt(point.x, point.y) ? GW_HWNDNEXT : GW_HWNDPREV;
  for (HWND h = ::GetWindow(m_hWnd, direction); h; h = ::GetWindow(h, direction)) {
    auto* other = dynamic_cast<zwdOverlappedButton*>(afxWnd::FromHandlePermanent(h));
    RECT theirs, meet;
    ::GetWindowRect(h, &theirs);
    if (!other || other == this || !::IsWindowEnabled(h) || !::IsWindowVisible(h) ||
        !::IntersectRect(&meet, &theirs, &mine) || !PtInRect(&theirs, screen))
      continue;
    POINT local = screen;
    ::ScreenToClient(h, &local);
    if (other->IsOpaqueAt(local.x, local.y)) {
      ::SendMessage(h, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
      return false;
    }
  }
  return true;
}

// ---- zwdBitmapCheckBoxButton -------------------------------------------------------------

zwdBitmapCheckBoxButton::zwdBitmapCheckBoxButton(const zafResourceKey& images) : zwdBitmapButton(images) {
  m_showCaption = true;
}

std::uint32_t zwdBitmapCheckBoxButton::GetImageKind(const DRAWITEMSTRUCT* item) {
  // Also adds or removes the focus frame, so asking for the kind changes the item tree.
  ShowFocusFrame(item && (item->itemState & ODS_FOCUS));
  return SendMessage(BM_GETCHECK) ? zwdImageKind::kChecked : zwdImageKind::kUnchecked;
}

bool zwdBitmapCheckBoxButton::EnsureImages(zwdBitmap*) {
  if (!m_imageMap.empty()) return true;
  if (!HasImage(zwdImageKind::kUnchecked) || !HasImage(zwdImageKind::kChecked)) return false;
  MapKind(zwdImageKind::kUnchecked, zwdImageKind::kUnchecked);
  MapKind(zwdImageKind::kChecked, zwdImageKind::kChecked);
  MapKind(zwdImageKind::kUnchecked2, zwdImageKind::kUnchecked);
  MapKind(zwdImageKind::kChecked2, zwdImageKind::kChecked);
  MapKind(zwdImageKind::kCheckFrames, zwdImageKind::kUnchecked);
  return true;
}

int zwdBitmapCheckBoxButton::LoadImages() {
  if (zwdBitmapButton::LoadImages() != 0) return -1;
  ShowImage(zwdImageKind::kUnchecked);
  if (!m_showCaption) return 0;
  if (!MakeCaption()) return -1;
  LayoutCaption(zwdImageKind::kUnchecked);
  return 0;
}

void zwdBitmapCheckBoxButton::Release(bool over) {
  SendMessage(BM_SETSTATE, 0);
  // Only a release over the button toggles; the redraw is left to the caller.
  if (over) SendMessage(BM_SETCHECK, SendMessage(BM_GETCHECK) ? 0 : 1);
}

void zwdBitmapCheckBoxButton::UpdateCheckImage() {
  if (m_animation == 0) return;
  zwdBitmap* item = GetBitmapItem();
  if (!item) return;
  if (m_animation < 0) {
    m_animation = SelectImage(item, zwdImageKind::kCheckFrames) == zwdImageKind::kCheckFrames ? 1 : 0;
    if (m_animation == 0) return;
  }
  RECT area = item->GetRect();
  OffsetRect(&area, -area.left, -area.top);
  zwdFrameAnimation animation(m_hWnd, area, item, zwdImageKind::kCheckFrames);
  // Release has already toggled the state, so 0 here means the box was just unchecked.
  m_lastFrames = animation.Run(SendMessage(BM_GETCHECK) == 0);
}

bool zwdBitmapCheckBoxButton::SizeToImage(RECT* rect) {
  RECT unchecked;
  if (!rect || !m_images.FindTableEntry(zwdImageKind::kUnchecked, &unchecked)) return false;
  HDC dc = ::GetDC(m_hWnd);
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  std::string text = GetWindowTextString(m_hWnd);
  RECT measure{0, 0, 0, 0};
  int height = DrawText(dc, text.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // A height of 0 is a failure only when there was text to measure.
  if (height <= 0 && !text.empty()) return false;
  // An image of 13 by 13 with text of 50 by 16 needs 13 + 50 + 3 = 66 by 16. The gap of 3 must
  // match the one in LayoutCaption.
  rect->right = rect->left + (unchecked.right - unchecked.left) + measure.right + 3;
  rect->bottom = rect->top + std::max<int>(unchecked.bottom - unchecked.top, measure.bottom);
  return true;
}

void zwdBitmapCheckBoxButton::LayoutCaption(std::uint32_t) {
  zwdBitmap* item = GetBitmapItem();
  zwdDraw* caption = m_root.FindChild(m_captionKey);
  RECT unchecked, client;
  if (!item || !caption || !m_images.FindTableEntry(zwdImageKind::kUnchecked, &unchecked)) return;
  int width = unchecked.right - unchecked.left, height = unchecked.bottom - unchecked.top;
  item->SetRect(RECT{0, 0, width, height});
  ::GetClientRect(m_hWnd, &client);
  RECT box = client;
  box.left = width + 3;
  TEXTMETRIC tm{};
  HDC dc = ::GetDC(m_hWnd);
  std::unique_ptr<afxFont> font = m_style.GetFont().CreateFont();
  if (font) {
    HGDIOBJ old = SelectObject(dc, font->GetSafeHandle());
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
  }
  ::ReleaseDC(m_hWnd, dc);
  // Centres one line of text beside a taller picture: 20 against a text height of 13 moves the box
  // down by 3.
  if (height > tm.tmHeight + 1) box.top += (height - tm.tmHeight) / 2;
  caption->SetRect(box);
}

void zwdBitmapCheckBoxButton::ShowFocusFrame(bool focused) {
  // A key of 0 means no frame is up, so repeated calls with the same state do nothing.
  if (focused && !m_focusFrameKey) {
    auto* frame = zbs::New<zwdFocusFrame>(nullptr, GetBitmapItem(), m_images).release();
    if (!frame) return;
    RECT area = m_root.GetRect();
    OffsetRect(&area, -area.left, -area.top);
    InflateRect(&area, 7, 2);
    frame->SetRect(area);
    if (m_root.AddChild(frame, true) != 0) return;
    m_focusFrameKey = frame->GetKey();
    m_root.RedrawRect(area);
  } else if (!focused && m_focusFrameKey) {
    zwdDraw* frame = m_root.FindChild(m_focusFrameKey);
    // Read before the removal, since the frame may not exist afterwards, and the area it covered
    // still has to be redrawn.
    RECT area = frame ? frame->GetRect() : RECT{};
    m_root.RemoveChild(m_focusFrameKey);
    m_focusFrameKey = 0;
    m_root.RedrawRect(area);
  }
}

bool zwdBitmapCheckBoxButton::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return zwdBitmapButton::PreTranslateMessage(msg);
  if (ParentTakesKey(msg)) return true;
  if (msg->wParam != VK_SPACE) return false;
  // A toggle by key shows the new image at once, without the animation.
  Release(true);
  RedrawNow();
  NotifyParent();
  return true;
}

// ---- zwdBitmapRadioButton ------------------------------------------------------------------

void zwdBitmapRadioButton::Release(bool over) {
  SendMessage(BM_SETSTATE, 0);
  // A radio button that is already checked stays so; a click on it never clears it.
  if (!over || SendMessage(BM_GETCHECK)) return;
  SendMessage(BM_SETCHECK, 1);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  // Goes round the group until it is back at this button; each other radio button that was checked
  // is cleared, plays its own animation if it has one and is redrawn.
  for (HWND h = GetNextDlgGroupItem(parent, m_hWnd, FALSE); h && h != m_hWnd; h = GetNextDlgGroupItem(parent, h, FALSE)) {
    auto* other = dynamic_cast<zwdBitmapRadioButton*>(afxWnd::FromHandlePermanent(h));
    if (!other || !other->SendMessage(BM_GETCHECK)) continue;
    other->SendMessage(BM_SETCHECK, 0);
    other->UpdateCheckImage();
    ::InvalidateRect(h, nullptr, TRUE);
  }
}

bool zwdBitmapRadioButton::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return zwdBitmapButton::PreTranslateMessage(msg);
  if (ParentTakesKey(msg)) return true;
  HWND parent = ::GetParent(m_hWnd);
  switch (msg->wParam) {
    case VK_TAB: zwdTabOutOfGroup(m_hWnd, GetKeyState(VK_SHIFT) < 0); return true;
    case VK_SPACE:
      // Consumed without notice to the parent, since nothing changes.
      if (SendMessage(BM_GETCHECK)) return true;
      Release(true);
      RedrawNow();
      NotifyParent();
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      bool next = msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN;
      // The walk wraps round at the group's ends; a button alone in its group gets itself back,
      // and the key is then not handled.
      HWND item = parent ? GetNextDlgGroupItem(parent, m_hWnd, next ? FALSE : TRUE) : nullptr;
      auto* button = item && item != m_hWnd ? dynamic_cast<zwdBitmapButton*>(afxWnd::FromHandlePermanent(item)) : nullptr;
      if (!button || !(GetWindowLongPtr(item, GWL_STYLE) & 0x9)) return false;
      // The synthetic click goes through the whole press and release, so the target takes the
      // focus unless its m_keepFocus is set, and the parent is notified.
      Click(item);
      return true;
    }
    default: return false;
  }
}
