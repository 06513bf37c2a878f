/*
 * Paints the interview's tile behind a screen's controls, offers commands and keys to the windows
 * around it before using them itself, and scrolls a page that is too tall. SetScrolledRoom records
 * where each page window stands unscrolled; the scroll bar, the wheel and the Tab key then all
 * move the page through ScrollTo, which works from those recorded places. The tile's commonest
 * colour becomes a brush, made on first need, for the buttons that sit on the pane.
 */
#include "interviewui/view/ztrDialogPane.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/alloc.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wcwheel.h"
#include "toolkit/zwdMenu.h"

AFX_IMPLEMENT_DYNAMIC(ztrDialogPane, zwdControl)

AFX_BEGIN_MESSAGE_MAP(ztrDialogPane, zwdControl)
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_WM_VSCROLL()
AFX_ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
AFX_ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColor)
AFX_ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
AFX_END_MESSAGE_MAP()

LRESULT ztrEditChildColors(HWND child, WPARAM dc) {
  // Zero means that the child gave no colours of its own, and OnCtlColor then goes on to its next
  // choice.
  if (!child || !::IsWindow(child)) return 0;
  return ::SendMessage(child, ztrPaneIds::kGetEditColors, dc, 0);
}

ztrDialogPane* ztrDialogPane::s_translating = nullptr;

ztrDialogPane::ztrDialogPane(afxWnd* owner) : m_owner(owner) {
  zwdDraw& root = GetRootItem();
  root.SetOffscreenMode(2);
  auto tile = zbs::New<zwdTile>(nullptr);
  if (!tile) return;
  if (ztrScreenResources* set = ztrScreenResources::Get()) tile->SetTileImage(*set->GetTileKey());
  m_background = tile.get();
  // The pointer is kept only while the tile is in the root's tree, so CreateDrawItems has a single
  // thing to test.
  if (root.AddChild(tile.release(), true) != 0) m_background = nullptr;
}

ztrDialogPane::~ztrDialogPane() {
  if (m_paperBrush != nullptr) ::DeleteObject(m_paperBrush);
}

int ztrDialogPane::CreateDrawItems() {
  if (!m_background) return 0;
  const RECT& root = GetRootItem().GetRect();
  m_background->SetRect(RECT{0, 0, root.right - root.left, root.bottom - root.top});
  m_background->SetHorzAnchor(0, 1);
  m_background->SetVertAnchor(0, 1);
  // The pane's place in its parent's client area.
  RECT place{};
  ::GetWindowRect(m_hWnd, &place);
  POINT corner{place.left, place.top};
  if (HWND parent = ::GetParent(m_hWnd)) ::ScreenToClient(parent, &corner);
  // The origin undoes the pane's offset in its parent, so the pattern runs on across the pane's
  // edge. A pane at 10, 100 gets the origin -10, -77.
  m_background->SetTileOrigin(-corner.x, 23 - corner.y);
  return 0;
}

bool ztrDialogPane::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_owner && m_owner->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zwdControl::OnCmdMsg(id, code, extra, handlerInfo);
}

bool ztrDialogPane::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_owner && m_owner->OnCommand(wParam, lParam)) return true;
  return zwdControl::OnCommand(wParam, lParam);
}

void ztrDialogPane::SetDialogHeight(std::uint16_t size, std::uint16_t height) {
  if (size < kSizes) m_heights[size] = height;
}

std::uint16_t ztrDialogPane::GetDialogHeight(std::uint16_t size) const { return size < kSizes ? m_heights[size] : 0; }

int ztrDialogPane::SelectDialogSize(std::uint16_t size) {
  // The current size is passed over even if SetDialogHeight has changed its height since; the new
  // height takes effect only when the size is selected again after another one. A size whose
  // height was never set would make the pane 0 high.
  if (size == m_size || size >= kSizes) return 0;
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, m_heights[size], SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_size = size;
  return 0;
}

bool ztrDialogPane::PreTranslateDialogMessage(MSG* msg) {
  if (!msg || !m_hWnd) return false;
  HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
  if (top && !::IsWindowEnabled(top)) return false;  // a modal window runs over the frame
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  // The parent's pre-translation (the interview view's) comes back here:
  // once is enough. The mark lives outside the pane: a key the frame
  // handles (Ctrl+N, the return closed) may delete the pane before the
  // translation unwinds.
  if (s_translating == this) return false;
  // Restores the previous mark on every way out. It touches only the static and its own copy,
  // never the pane, so it also works when the pane has been deleted meanwhile.
  struct Guard {
    ztrDialogPane* previous;
    explicit Guard(ztrDialogPane* pane) : previous(s_translating) { s_translating = pane; }
    ~Guard() { s_translating = previous; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
  } guard(this);
  afxWnd* main = afxGetMainWnd();
  bool first = true;
  for (afxFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame()) {
    // Only when the nearest frame is the main window itself does the pane's parent get the key
    // before that frame. If the parent calls back into this method, the mark answers false and the
    // walk goes on from here.
    if (first && main && frame == main)
      if (afxWnd* parent = afxWnd::FromHandlePermanent(::GetParent(m_hWnd)))
        if (parent->PreTranslateMessage(msg)) return true;
    first = false;
    if (frame->PreTranslateMessage(msg)) return true;
  }
  // Tab to a window of the page outside the room brings it in first: the
  // dialog keys pass over hidden windows.
  if (!m_scrolled.empty() && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    for (const Scrolled& entry : m_scrolled) ::ShowWindow(entry.window, SW_SHOWNA);
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), ::GetKeyState(VK_SHIFT) < 0);
    // Hides again what the loop above showed outside the room. ScrollIntoView cannot be left to do
    // it, because it does nothing when the next window is one of the fixed buttons.
    ScrollTo(m_position);
    if (next != nullptr) ScrollIntoView(next);
  }
  return ::IsDialogMessage(m_hWnd, msg) != 0;
}

namespace {

// Lines and pages of the page's scroll bar, in pixels.
constexpr int kScrollLine = 16;
constexpr int kScrollBarId = 21099;

}  // namespace

void ztrDialogPane::SetScrolledRoom(const RECT& room, const std::vector<HWND>& fixed) {
  // Clears the old list and position first, since the places collected below count as position 0.
  // The page must therefore stand at its unscrolled layout when this is called.
  StopScrolling();
  if (m_hWnd == nullptr) return;
  int bottom = room.bottom;
  // Only direct children are collected; windows inside them move along with their parent.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Its own visibility: the pane itself may not show yet (a page put up
    // while the step changes).
    const bool shown = (::GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (child == m_bar || !shown ||
        std::find(fixed.begin(), fixed.end(), child) != fixed.end())
      continue;
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    m_scrolled.push_back(Scrolled{child, place});
    bottom = std::max<int>(bottom, place.bottom);
  }
  m_room = room;
  // The part of the page below the room is what can be scrolled: with a room from 50 to 250 and
  // the lowest window ending at 400, the range is 150.
  m_range = bottom - room.bottom;
  if (m_range <= 0) {
    m_scrolled.clear();
    m_range = 0;
    return;
  }
  const int width = ::GetSystemMetrics(SM_CXVSCROLL);
  if (m_bar == nullptr)
    m_bar = ::CreateWindowEx(0, "SCROLLBAR", "", WS_CHILD | SBS_VERT, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kScrollBarId)), nullptr);
  // Without a bar the page stays where it is, and the empty list turns off the wheel and Tab
  // handling too.
  if (m_bar == nullptr) {
    m_scrolled.clear();
    m_range = 0;
    return;
  }
  // Above the page's windows, which would otherwise draw over it; it takes
  // no focus, so the order of the dialog keys stays the page's.
  ::SetWindowPos(m_bar, HWND_TOP, room.right - width, room.top, width, room.bottom - room.top, SWP_NOACTIVATE);
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // A scroll bar stops at nMax - nPage + 1, so these values make its last position equal m_range.
  // For the room 50 - 250 and a page ending at 400, nMax is 349 and nPage 200, which gives 150.
  info.nMax = bottom - room.top - 1;
  info.nPage = static_cast<UINT>(room.bottom - room.top);
  info.nPos = 0;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  ::ShowWindow(m_bar, SW_SHOWNA);
  // Nothing moves at position 0, but this first pass hides the windows that are not wholly inside
  // the room.
  ScrollTo(0);
}

void ztrDialogPane::StopScrolling() {
  // With the list empty ScrollTo does nothing. The windows themselves are left as they were last
  // placed, shown or hidden.
  m_scrolled.clear();
  m_position = 0;
  m_range = 0;
  if (m_bar != nullptr) ::ShowWindow(m_bar, SW_HIDE);
}

void ztrDialogPane::ScrollTo(int position) {
  if (m_scrolled.empty()) return;
  m_position = std::clamp(position, 0, m_range);
  for (const Scrolled& entry : m_scrolled) {
    // A page window may have been destroyed since it was recorded; its entry is skipped.
    if (!::IsWindow(entry.window)) continue;
    // Computed from the recorded place, not from where the window is now, so repeated scrolling
    // adds up no error.
    const int top = entry.place.top - m_position;
    ::SetWindowPos(entry.window, nullptr, entry.place.left, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const bool inside = top >= m_room.top && entry.place.bottom - m_position <= m_room.bottom;
    ::ShowWindow(entry.window, inside ? SW_SHOWNA : SW_HIDE);
  }
  if (m_bar != nullptr) {
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    info.nPos = m_position;
    ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  }
  ::InvalidateRect(m_hWnd, &m_room, TRUE);
}

void ztrDialogPane::ScrollIntoView(HWND window) {
  for (const Scrolled& entry : m_scrolled) {
    // The window may be nested, such as the edit part inside a page control; the recorded ancestor
    // is the one brought in.
    if (entry.window != window && !::IsChild(entry.window, window)) continue;
    const int top = entry.place.top - m_position;
    const int bottom = entry.place.bottom - m_position;
    // Above the room, or taller than it, the window is aligned by its top; below it, by its
    // bottom. In a room from 50 to 250, a window at 300 - 330 scrolls to 80 and then ends exactly
    // at 250.
    if (top < m_room.top || bottom - top > m_room.bottom - m_room.top)
      ScrollTo(entry.place.top - m_room.top);
    else if (bottom > m_room.bottom)
      ScrollTo(entry.place.bottom - m_room.bottom);
    return;
  }
}

void ztrDialogPane::OnVScroll(UINT code, UINT position, HWND bar) {
  if (bar == nullptr || bar != m_bar) return;
  // A page step keeps one line of the old view in sight: a room 200 high moves by 184. In a very
  // low room the step is still one line.
  const int page = std::max<int>(m_room.bottom - m_room.top - kScrollLine, kScrollLine);
  switch (code) {
    case SB_LINEUP: ScrollTo(m_position - kScrollLine); break;
    case SB_LINEDOWN: ScrollTo(m_position + kScrollLine); break;
    case SB_PAGEUP: ScrollTo(m_position - page); break;
    case SB_PAGEDOWN: ScrollTo(m_position + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(static_cast<int>(position)); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_range); break;
    default: break;
  }
}

LRESULT ztrDialogPane::OnMouseWheel(WPARAM wParam, LPARAM) {
  // A page that scrolls moves three lines a notch (down when the wheel
  // turns toward the user); a page that fits passes the turn on.
  if (m_scrolled.empty()) return Default();
  // Fine wheels send parts of a notch, so the remainder is carried over. Two turns of 60 scroll
  // nothing and then one notch, 48 pixels up; a single turn of -180 scrolls 48 down and keeps -60.
  m_wheelRest += static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(wParam)));
  const int notches = m_wheelRest / WHEEL_DELTA;
  m_wheelRest -= notches * WHEEL_DELTA;
  if (notches != 0) ScrollTo(m_position - notches * 3 * kScrollLine);
  return 0;
}

void ztrDialogPane::OnRButtonDown(UINT, POINT point) {
  zwdPopupMenu menu(ztrPaneIds::kStepMenu, 0, false);
  menu.Track(this, point.x, point.y, TPM_RIGHTBUTTON, afxGetMainWnd());
  GetRootItem().Invalidate();
}

LRESULT ztrDialogPane::OnCtlColor(WPARAM wParam, LPARAM lParam) {
  const auto child = reinterpret_cast<HWND>(lParam);
  // An edit child's own answer comes first; the paper colour is only for buttons, and other
  // controls get the default.
  if (LRESULT colours = ztrEditChildColors(child, wParam)) return colours;
  // Check boxes and radio buttons the screens make sit on the pane's paper.
  char name[16] = {};
  // GetPaperBrush has to run before SetBkColor, because it is what fills in m_paper. The brush
  // remains the pane's and is deleted in the destructor.
  if (child != nullptr && ::GetClassName(child, name, sizeof name) > 0 && strcasecmp(name, "BUTTON") == 0)
    if (HBRUSH paper = GetPaperBrush()) {
      ::SetBkColor(reinterpret_cast<HDC>(wParam), m_paper);
      return reinterpret_cast<LRESULT>(paper);
    }
  return Default();
}

COLORREF ztrPaneTileColour(const zafResourceKey& tile, bool* found) {
  *found = false;
  zwdDIBitmap* bitmap = tile.GetBitmap();
  if (bitmap == nullptr) return 0;
  std::array<std::size_t, 256> counts{};
  const std::vector<std::uint8_t>& bits = bitmap->GetBits();
  const auto width = static_cast<std::size_t>(std::max(bitmap->GetWidth(), 0));
  const auto stride = static_cast<std::size_t>(std::max(bitmap->GetWidthBytes(), 0));
  // Only whole rows within the data are counted, and the padding bytes after each row's width are
  // left out.
  for (std::size_t row = 0; stride != 0 && (row + 1) * stride <= bits.size(); ++row)
    for (std::size_t x = 0; x < width && x < stride; ++x) ++counts[bits[row * stride + x]];
  // On a tie the lowest index wins. With no pixels counted this is index 0 with a count of 0,
  // which leaves found false.
  const auto most = static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  // The pixels are indices on the picture's drawing palette.
  PALETTEENTRY entry{};
  HPALETTE palette = bitmap->GetDrawPalette();
  *found = counts[most] != 0 && palette != nullptr &&
           ::GetPaletteEntries(palette, static_cast<UINT>(most), 1, &entry) == 1;
  // Comes after the last use of the bitmap, its bits and its palette; the colour is already copied
  // into entry.
  tile.Release();
  return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

HBRUSH ztrDialogPane::GetPaperBrush() {
  if (m_paperBrush != nullptr) return m_paperBrush;
  ztrScreenResources* set = ztrScreenResources::Get();
  if (set == nullptr) return nullptr;
  bool found = false;
  const COLORREF paper = ztrPaneTileColour(*set->GetTileKey(), &found);
  // A failure is not remembered: the next call looks for the tile's colour again.
  if (!found) return nullptr;
  m_paper = paper;
  m_paperBrush = ::CreateSolidBrush(paper);
  return m_paperBrush;
}
