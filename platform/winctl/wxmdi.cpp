// The MDI client: children in creation order with ids from the first child
// id, the active child, the Window popup listing the children, tiling,
// cascading and icon arrangement; and the default procedures of MDI frames
// and children.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/winctl/wxframes.h"
#include "platform/winctl/wximpl.h"

namespace wx {
namespace {

// Keeps a record for each MDI client window and turns the messages of the client, its frame and
// its children into changes of that record. DefFrameProc and DefMDIChildProc hold no state: they
// send WM_MDI messages to the client, whose MdiClientProc calls Activate, CreateChild, ChildGone
// and the arranging functions. Many of these send messages that can destroy windows, so the code
// tests handles with IsWindow and fetches the record again with ClientOf before going on. The
// Window popup is rebuilt by ListChildren after a change, and command ids lead back from its items
// to the children. The deferred window moves at the end stand apart from all this.
struct MdiClient : State {
  std::vector<HWND> children;  // creation order; index i has id first + i
  // Null while no child is active. Prune clears it once the window is destroyed.
  HWND active = nullptr;
  // Comes from the CLIENTCREATESTRUCT or from WM_MDISETMENU; while it is null no children are
  // listed.
  HMENU windowMenu = nullptr;
  UINT first = 0xFF00;
  int listed = 0;  // items of the Window popup added for the children (with the separator)
  // Turns away nested calls of UpdateScrollBars, for instance from a WM_SIZE that arrives while
  // the bars change.
  bool scrolling = false;  // the scroll bars are being set
};

// Nine entries keep each mnemonic a single digit, &1 to &9; further children are left out of the
// popup.
constexpr int kMaxListed = 9;
// Kept in the client's style once the frame gave it scroll bars, so that a
// bar hidden for want of range comes back when a child leaves the area.
constexpr DWORD kMdiScrollStyles = 0x00000002;  // private: scroll bars wanted

// Gives null when the window has no MDI client record. The shared pointer keeps the record alive
// for its holder even if the window goes away during a sent message.
std::shared_ptr<MdiClient> ClientOf(HWND client) { return StateOf<MdiClient>(client); }

// Looks at the direct parent alone, so a control inside a child gets null here.
HWND ClientOfChild(HWND child) {
  HWND parent = GetParent(child);
  return parent && ClientOf(parent) ? parent : nullptr;
}

// Drops children that were destroyed or moved to another parent and keeps the order of the rest.
// It is called before the list is used, as windows can go away between messages.
void Prune(HWND client, MdiClient& c) {
  std::vector<HWND> alive;
  for (HWND h : c.children)
    if (IsWindow(h) && GetParent(h) == client) alive.push_back(h);
  c.children = std::move(alive);
  if (c.active && !IsWindow(c.active)) c.active = nullptr;
}

// Gives the children their ids again: child i has first + i.
void Renumber(MdiClient& c) {
  // With first at 0xFF00 the third child gets 0xFF02. The ids must stay without gaps, because
  // DefFrameProc turns an id back into an index by subtracting first.
  for (std::size_t i = 0; i < c.children.size(); ++i)
    SetWindowLongPtr(c.children[i], GWLP_ID, static_cast<LONG_PTR>(c.first + i));
}

// Takes the listed children off the end of the popup, counting on them to be its last items. With
// five items of which three are listed, positions 4, 3 and 2 go and the first two stay.
void RemoveListed(MdiClient& c) {
  // The popup may have been destroyed by its owner; then there is nothing to take off and the
  // count starts afresh.
  if (!c.windowMenu || !IsMenu(c.windowMenu)) {
    c.listed = 0;
    return;
  }
  for (int i = 0; i < c.listed; ++i) {
    int n = GetMenuItemCount(c.windowMenu);
    if (n <= 0) break;
    RemoveMenu(c.windowMenu, static_cast<UINT>(n - 1), MF_BYPOSITION);
  }
  c.listed = 0;
}

// Rebuilds the tail of the popup from scratch: the old entries go first, then the children are
// added in creation order with the active one checked.
void ListChildren(HWND client, MdiClient& c) {
  RemoveListed(c);
  if (!c.windowMenu || !IsMenu(c.windowMenu)) return;
  Prune(client, c);
  std::vector<HWND> shown;
  // IsWindowVisible is false while a parent is hidden, so the child's own WS_VISIBLE bit is tested
  // too and the list stays right under a hidden frame.
  for (HWND h : c.children)
    if (IsWindowVisible(h) || (GetWindowLongPtr(h, GWL_STYLE) & WS_VISIBLE)) shown.push_back(h);
  if (shown.empty()) return;
  // The separator is added only below items the popup already has, and it counts as listed so that
  // RemoveListed takes it off again.
  if (GetMenuItemCount(c.windowMenu) > 0) {
    AppendMenu(c.windowMenu, MF_SEPARATOR, 0, nullptr);
    ++c.listed;
  }
  int n = 0;
  for (HWND h : shown) {
    if (n == kMaxListed) break;
    std::string text = "&" + std::to_string(n + 1) + " " + GetWindowTextString(h);
    UINT flags = MF_STRING | (h == c.active ? MF_CHECKED : MF_UNCHECKED);
    // The command id is the child's control id as set by Renumber, so choosing the item reaches
    // that child through WM_COMMAND in DefFrameProc.
    AppendMenu(c.windowMenu, flags, static_cast<UINT_PTR>(GetDlgCtrlID(h)), text.c_str());
    ++c.listed;
    ++n;
  }
}

// Makes a child the active one, or none when child is null. The old child hears of it first, then
// the new one is raised, told and given the focus, and last the popup is rebuilt.
void Activate(HWND client, MdiClient& c, HWND child) {
  Prune(client, c);
  // A window that is not on the list is ignored, so CreateChild has to add a new child before
  // activating it.
  if (child && std::find(c.children.begin(), c.children.end(), child) == c.children.end()) return;
  HWND old = c.active;
  if (old == child) return;
  // Read before any message goes out, since the state is handed on to the new child further down.
  bool wasMaximized = old && IsZoomed(old);
  // The record changes before the messages are sent: a nested request for the same child then
  // finds it active already and returns, which ends the recursion.
  c.active = child;
  wcInvalidateCaption(old);
  wcInvalidateCaption(child);
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    if (IsWindow(old))
      SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (child && IsWindow(child)) {
    // The maximised state moves from the old child to the new one, unless the new one is
    // minimised.
    if (wasMaximized && old && IsWindow(old) && !IsIconic(child)) {
      ShowWindow(old, SW_RESTORE);
      if (IsWindow(child)) ShowWindow(child, SW_MAXIMIZE);
    }
    if (IsWindow(child)) SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (IsWindow(child)) SendMessage(child, WM_NCACTIVATE, 1, 0);
    if (IsWindow(child))
      SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    HWND frame = GetParent(client);
    // The focus moves only when the frame is the active window, so a change in a background frame
    // takes no focus from elsewhere. A focus already inside the child stays where it is.
    if (IsWindow(child) && frame && GetActiveWindow() == frame) {
      HWND focus = GetFocus();
      if (!focus || !IsChild(child, focus)) SetFocus(child);
    }
  }
  // The messages above may have destroyed the client, so its record is looked up again instead of
  // using the reference passed in.
  auto again = ClientOf(client);
  // The focus does not stay in a child that is no longer the active one
  // (none is active now, or the new one could not take it).
  if (again && old && again->active != old && IsWindow(old) && (GetFocus() == old || IsChild(old, GetFocus())))
    SetFocus(client);
  if (again) ListChildren(client, *again);
}

// Takes a child off the list and picks the next active one. It can be reached several times for
// one child, from WM_MDIDESTROY, the child's WM_DESTROY and WM_PARENTNOTIFY; the later calls no
// longer find it and return.
void ChildGone(HWND client, HWND child) {
  auto c = ClientOf(client);
  if (!c) return;
  auto it = std::find(c->children.begin(), c->children.end(), child);
  if (it == c->children.end()) return;
  // The last child takes the id of the one that goes.
  std::size_t index = static_cast<std::size_t>(it - c->children.begin());
  // With children A, B, C and D, removing B leaves A, C, D; then D moves to index 1, giving A, D,
  // C. D takes over the id of B, while A and C keep theirs.
  HWND last = c->children.back();
  c->children.erase(it);
  if (last != child && index < c->children.size()) {
    c->children.erase(std::find(c->children.begin(), c->children.end(), last));
    c->children.insert(c->children.begin() + static_cast<std::ptrdiff_t>(index), last);
  }
  Renumber(*c);
  if (c->active == child) {
    // Cleared before Activate runs, so that the window going away counts as no old child and gets
    // no activation messages.
    c->active = nullptr;
    // The next child below in the z-order becomes active.
    HWND next = nullptr;
    // The walk starts at the top of the z-order and passes over child windows of the client that
    // are not on the list.
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != child && std::find(c->children.begin(), c->children.end(), h) != c->children.end()) {
        next = h;
        break;
      }
    }
    if (next) {
      // Activate rebuilds the popup itself, hence the return before ListChildren.
      Activate(client, *c, next);
      return;
    }
  }
  ListChildren(client, *c);
}

// Children taking part in an arrangement, top of the z-order first.
std::vector<HWND> Arranged(HWND client, const MdiClient& c, bool skipDisabled, bool iconic) {
  std::vector<HWND> out;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (std::find(c.children.begin(), c.children.end(), h) == c.children.end()) continue;
    // The child's own style bit is tested, not IsWindowVisible, so that children can be arranged
    // while the frame is still hidden.
    if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_VISIBLE)) continue;
    if ((IsIconic(h) != 0) != iconic) continue;
    if (skipDisabled && !IsWindowEnabled(h)) continue;
    out.push_back(h);
  }
  return out;
}

// Must run before Arranged and the placing of windows, since a maximised child would otherwise be
// sized as if it were a normal one.
void RestoreMaximized(MdiClient& c) {
  if (c.active && IsZoomed(c.active)) ShowWindow(c.active, SW_RESTORE);
}

// The area arrangements use: the client area less a row of icons.
RECT ArrangeArea(HWND client, const MdiClient& c) {
  RECT r;
  GetClientRect(client, &r);
  // One row is taken off however many icons there are.
  if (!Arranged(client, c, false, true).empty()) r.bottom -= GetSystemMetrics(SM_CYMINIMIZED);
  return r;
}

void Tile(HWND client, MdiClient& c, WPARAM flags) {
  Prune(client, c);
  RestoreMaximized(c);
  std::vector<HWND> wins = Arranged(client, c, (flags & MDITILE_SKIPDISABLED) != 0, false);
  if (wins.empty()) return;
  RECT area = ArrangeArea(client, c);
  int n = static_cast<int>(wins.size());
  // Horizontal tiling stacks wide windows in columns of rows; vertical
  // tiling sets tall windows side by side in rows of columns.
  int major = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(n))));
  if (n == 3) major = 1;
  bool horizontal = (flags & MDITILE_HORIZONTAL) != 0;
  int width = area.right - area.left, height = area.bottom - area.top;
  int index = 0;
  for (int m = 0; m < major; ++m) {
    // The last n % major strips take one window more. Five windows give major 2, with two windows
    // in the first strip and three in the second.
    int inThis = n / major + (m >= major - n % major ? 1 : 0);
    for (int k = 0; k < inThis; ++k, ++index) {
      RECT r;
      if (horizontal) {
        // Multiplying before dividing makes neighbours share an edge, with no gap from rounding: a
        // width of 100 in three strips is cut at 0, 33, 66 and 100.
        int x0 = area.left + width * m / major, x1 = area.left + width * (m + 1) / major;
        int y0 = area.top + height * k / inThis, y1 = area.top + height * (k + 1) / inThis;
        r = RECT{x0, y0, x1, y1};
      } else {
        int y0 = area.top + height * m / major, y1 = area.top + height * (m + 1) / major;
        int x0 = area.left + width * k / inThis, x1 = area.left + width * (k + 1) / inThis;
        r = RECT{x0, y0, x1, y1};
      }
      SetWindowPos(wins[static_cast<std::size_t>(index)], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void Cascade(HWND client, MdiClient& c, WPARAM flags) {
  Prune(client, c);
  RestoreMaximized(c);
  std::vector<HWND> wins = Arranged(client, c, (flags & MDITILE_SKIPDISABLED) != 0, false);
  if (wins.empty()) return;
  RECT area = ArrangeArea(client, c);
  // One step is a caption and a frame edge, so the title of each window stays in sight above the
  // next one.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int width = area.right - area.left, height = area.bottom - area.top;
  int n = static_cast<int>(wins.size());
  // Each further window costs one step of size, but the size never falls below half the area.
  int cx = std::max(width - step * (n - 1), width / 2);
  int cy = std::max(height - step * (n - 1), height / 2);
  // The bottom of the z-order goes first, so the active child ends on top.
  int k = 0;
  for (auto it = wins.rbegin(); it != wins.rend(); ++it, ++k) {
    int offset = step * k;
    // Offsets start again at the corner once a window would leave the area. For an area of 800 by
    // 400, a step of 25 and 20 windows, the height is 200 and nine offsets fit, so window 9 goes
    // back to offset 0.
    if (offset + cx > width || offset + cy > height) offset = step * (k % std::max(1, (height - cy) / step + 1));
    SetWindowPos(*it, HWND_TOP, area.left + offset, area.top + offset, cx, cy, SWP_NOACTIVATE);
  }
}

// Lays the icons out from the bottom left corner, to the right and then in rows upwards.
void ArrangeIcons(HWND client, MdiClient& c) {
  Prune(client, c);
  std::vector<HWND> icons = Arranged(client, c, false, true);
  RECT r;
  GetClientRect(client, &r);
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int x = r.left, y = r.bottom - cy;
  for (HWND h : icons) {
    // The second test keeps at least one icon in a row when the area is narrower than an icon. At
    // a width of 400 and icons of 160, two fit and the third starts a new row.
    if (x + cx > r.right && x > r.left) {
      x = r.left;
      y -= cy;
    }
    SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    x += cx;
  }
}

HWND CreateChild(HWND client, MdiClient& c, const MDICREATESTRUCT& mcs) {
  Prune(client, c);
  RECT area;
  GetClientRect(client, &area);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = static_cast<int>(c.children.size());
  int x = mcs.x, y = mcs.y, cx = mcs.cx, cy = mcs.cy;
  if (x == CW_USEDEFAULT) {
    // Default positions step down through the top quarter of the client area and then start again.
    // With a height of 400 and a step of 25 there are five places, at offsets 0 to 100. The
    // default applies to x and y together, whatever y holds.
    int room = std::max(1, (area.bottom * 1 / 4) / std::max(1, step) + 1);
    x = y = step * (n % room);
  }
  if (cx == CW_USEDEFAULT) {
    cx = area.right * 3 / 4;
    cy = area.bottom * 3 / 4;
  }
  // Taken before the window is created, because the messages of creation may change the active
  // child.
  bool maximize = c.active && IsZoomed(c.active);
  // Children keep the styles they ask for (a child without a caption stays so).
  DWORD style = (mcs.style | WS_CHILD | WS_CLIPSIBLINGS) & ~(WS_POPUP | WS_VISIBLE);
  UINT id = c.first + static_cast<UINT>(n);
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs.szClass, mcs.szTitle, style, x, y, cx, cy, client,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                              reinterpret_cast<void*>(mcs.lParam));
  // Creating the child runs its window procedure, which may destroy the client, so the record is
  // looked up anew.
  auto again = ClientOf(client);
  if (!child || !again) return child;
  // The child has to be on the list before it is shown and activated; for that reason WS_VISIBLE
  // was taken out of the style it was created with.
  again->children.push_back(child);
  Renumber(*again);
  // A visible child is shown and activated; a hidden one waits for its
  // maker to show and activate it.
  if (mcs.style & WS_VISIBLE) {
    if (!(mcs.style & WS_MINIMIZE) && (maximize || (mcs.style & WS_MAXIMIZE)))
      ShowWindow(child, SW_SHOWMAXIMIZED);
    else if (mcs.style & WS_MINIMIZE)
      ShowWindow(child, SW_SHOWMINNOACTIVE);
    else
      ShowWindow(child, SW_SHOW);
    if (IsWindow(child)) Activate(client, *again, child);
  }
  return IsWindow(child) ? child : nullptr;
}

}  // namespace

// The scroll bars show the part of the children's area (the client area
// and every child that is not minimised) that lies outside the client
// area; none while a child is maximised or when the frame gave the client
// no scroll bar styles.
void UpdateScrollBars(HWND client, MdiClient& c) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(client, GWL_STYLE));
  // A client without scroll bar styles is left alone, and so is a call made from within this one.
  if (c.scrolling || !(style & (WS_HSCROLL | WS_VSCROLL | kMdiScrollStyles))) return;
  c.scrolling = true;
  Prune(client, c);
  // Showing one bar narrows the area the other measures: again until the
  // bars stay as they are.
  for (int pass = 0; pass < 3; ++pass) {
    const DWORD before = static_cast<DWORD>(GetWindowLongPtr(client, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
    RECT area;
    GetClientRect(client, &area);
    const RECT inside = area;
    bool maximized = false;
    for (HWND h : c.children) {
      if (!IsWindowVisible(h) || IsIconic(h)) continue;
      if (IsZoomed(h)) maximized = true;
      RECT r;
      GetWindowRect(h, &r);
      POINT tl{r.left, r.top}, br{r.right, r.bottom};
      ScreenToClient(client, &tl);
      ScreenToClient(client, &br);
      area.left = std::min(area.left, tl.x);
      area.top = std::min(area.top, tl.y);
      area.right = std::max(area.right, br.x);
      area.bottom = std::max(area.bottom, br.y);
    }
    // A maximised child makes the range equal to the page, which leaves nothing to scroll.
    if (maximized) area = inside;
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = area.left;
    // The range includes its last value. A client 300 wide with a child reaching to 400 gets the
    // range 0 to 399 and a page of 300, so the position can go up to 100.
    h.nMax = area.right - 1;
    h.nPage = static_cast<UINT>(inside.right - inside.left);
    // The position is 0 each time, as scrolling moves the children themselves; what lies to the
    // left or above shows as a negative minimum.
    h.nPos = 0;
    SCROLLINFO v = h;
    v.nMin = area.top;
    v.nMax = area.bottom - 1;
    v.nPage = static_cast<UINT>(inside.bottom - inside.top);
    SetScrollInfo(client, SB_HORZ, &h, TRUE);
    SetScrollInfo(client, SB_VERT, &v, TRUE);
    const DWORD after = static_cast<DWORD>(GetWindowLongPtr(client, GWL_STYLE));
    // The style remembers that the frame asked for the bars.
    SetWindowLongPtr(client, GWL_STYLE, static_cast<LONG_PTR>(after | kMdiScrollStyles));
    if ((after & (WS_HSCROLL | WS_VSCROLL)) == before) break;
  }
  c.scrolling = false;
}

// Moves the children so that the scroll position becomes the new one.
void Scroll(HWND client, MdiClient& c, int bar, UINT code, int thumb) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(client, bar, &info)) return;
  const int page = static_cast<int>(info.nPage);
  const int line = 16;
  int pos = info.nPos;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
  }
  // Keeps the last page inside the range. With 0 to 399 and a page of 300, SB_BOTTOM asks for 399
  // and gets 100.
  pos = std::max(info.nMin, std::min(pos, info.nMax - std::max(page - 1, 0)));
  // The children move against the scroll position: going from 0 to 100 moves them by -100.
  const int delta = info.nPos - pos;
  if (delta == 0) return;
  if (bar == SB_HORZ)
    ScrollWindow(client, delta, 0, nullptr, nullptr);
  else
    ScrollWindow(client, 0, delta, nullptr, nullptr);
  // Measures the children where they now are, which brings the position back to 0 with a shifted
  // range, such as -100 to 299.
  UpdateScrollBars(client, c);
}

// Being the client's active child is not enough: the top-level window above it must also be the
// active window.
bool IsActiveMdiChild(HWND hwnd) {
  HWND client = ClientOfChild(hwnd);
  auto c = client ? ClientOf(client) : nullptr;
  return c && c->active == hwnd && GetActiveWindow() == GetAncestor(hwnd, GA_ROOT);
}

LRESULT MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto c = Track<MdiClient>(hwnd, message);
  if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // Without creation data the record keeps its defaults, with no Window popup and ids from
      // 0xFF00.
      if (cs && cs->lpCreateParams) {
        const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        c->windowMenu = ccs->hWindowMenu;
        c->first = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_MDICREATE: {
      const auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
      if (!mcs) return 0;
      return reinterpret_cast<LRESULT>(CreateChild(hwnd, *c, *mcs));
    }
    case WM_MDIDESTROY: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (!IsWindow(child) || GetParent(child) != hwnd) return 0;
      // The list and the activation are settled while the child still exists. The destroy notices
      // that DestroyWindow causes then find it gone from the list.
      ChildGone(hwnd, child);
      DestroyWindow(child);
      UpdateScrollBars(hwnd, *c);
      return 0;
    }
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      // A minimised child is restored first, so activating it also opens it.
      if (child && IsIconic(child)) ShowWindow(child, SW_RESTORE);
      Activate(hwnd, *c, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      Prune(hwnd, *c);
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = c->active && IsZoomed(c->active) ? 1 : 0;
      return reinterpret_cast<LRESULT>(c->active);
    // Walks the z-order, not the creation order: a zero lParam goes to the next child below,
    // another value to the one above, and both wrap round at the ends.
    case WM_MDINEXT: {
      Prune(hwnd, *c);
      std::vector<HWND> order;
      for (HWND h = GetWindow(hwnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(c->children.begin(), c->children.end(), h) != c->children.end()) order.push_back(h);
      if (order.size() < 2) return 0;
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : c->active;
      HWND to = lParam ? order.back() : order[1];
      if (from != order.front()) {
        auto it = std::find(order.begin(), order.end(), from);
        if (it == order.end()) return 0;
        to = lParam ? (it == order.begin() ? order.back() : *(it - 1)) : (it + 1 == order.end() ? order.front() : *(it + 1));
      }
      // Going forward sends the left child to the bottom, so that repeated steps visit all
      // children: A, B, C becomes B, C, A and then C, A, B.
      if (!lParam && from && IsWindow(from))
        SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      Activate(hwnd, *c, to);
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (HWND child = reinterpret_cast<HWND>(wParam); IsWindow(child)) ShowWindow(child, SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      if (HWND child = reinterpret_cast<HWND>(wParam); IsWindow(child)) ShowWindow(child, SW_RESTORE);
      return 0;
    case WM_MDITILE: Tile(hwnd, *c, wParam); return 1;
    case WM_MDICASCADE: Cascade(hwnd, *c, wParam); return 1;
    case WM_MDIICONARRANGE: ArrangeIcons(hwnd, *c); return 0;
    case WM_MDISETMENU: {
      HWND frame = GetParent(hwnd);
      // Read before SetMenu replaces it, since the old frame menu is the result of the message.
      HMENU old = frame ? GetMenu(frame) : nullptr;
      HMENU frameMenu = reinterpret_cast<HMENU>(wParam);
      HMENU windowMenu = reinterpret_cast<HMENU>(lParam);
      // The entries must leave the old popup before the handle changes; afterwards they could no
      // longer be found. A null lParam keeps the present popup.
      if (windowMenu) {
        RemoveListed(*c);
        c->windowMenu = windowMenu;
      }
      if (frameMenu && frame) SetMenu(frame, frameMenu);
      ListChildren(hwnd, *c);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: {
      ListChildren(hwnd, *c);
      HWND frame = GetParent(hwnd);
      return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SIZE: {
      Prune(hwnd, *c);
      if (c->active && IsZoomed(c->active)) {
        // A maximised child keeps filling the client area.
        ShowWindow(c->active, SW_RESTORE);
        if (IsWindow(c->active)) ShowWindow(c->active, SW_MAXIMIZE);
      }
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      // Comes last, so that the bars are measured with the client and the maximised child at their
      // new sizes.
      UpdateScrollBars(hwnd, *c);
      return r;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The thumb position is read as a signed 16-bit value, because the range can begin below
      // zero.
      Scroll(hwnd, *c, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam),
             static_cast<short>(HIWORD(wParam)));
      return 0;
    // The client hands the focus on to its active child, and keeps it when there is none or when
    // that child is minimised.
    case WM_SETFOCUS:
      Prune(hwnd, *c);
      if (c->active && !IsIconic(c->active)) SetFocus(c->active);
      return 0;
    case WM_PARENTNOTIFY:
      // Catches children whose own procedure does not pass WM_DESTROY to DefMDIChildProc.
      if (LOWORD(wParam) == WM_DESTROY) ChildGone(hwnd, reinterpret_cast<HWND>(lParam));
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx

// Returns a copy in creation order, and an empty list when the window is not an MDI client.
std::vector<HWND> wxMDIChildren(HWND client) {
  auto c = wx::ClientOf(client);
  if (!c) return {};
  wx::Prune(client, *c);
  return c->children;
}

LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  auto c = client ? wx::ClientOf(client) : nullptr;
  if (c) {
    switch (message) {
      case WM_COMMAND: {
        UINT id = LOWORD(wParam);
        wx::Prune(client, *c);
        // With first at 0xFF00 and three children, the ids 0xFF00 to 0xFF02 activate a child;
        // other commands go on to the default procedure.
        if (id >= c->first && id < c->first + c->children.size()) {
          HWND child = c->children[id - c->first];
          SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
          return 0;
        }
        break;
      }
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
          RECT r;
          GetClientRect(frame, &r);
          // The client fills the frame's whole client area, so a frame that places other controls
          // there must handle WM_SIZE itself and not pass it on.
          MoveWindow(client, 0, 0, r.right, r.bottom, 1);
        }
        return 0;
      case WM_SETFOCUS:
        // Together with WM_SETFOCUS in MdiClientProc this brings the focus from the frame to the
        // active child.
        SetFocus(client);
        return 0;
      default: break;
    }
  }
  return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = wx::ClientOfChild(child);
  if (!client) return DefWindowProc(child, message, wParam, lParam);
  switch (message) {
    // Closing goes through the client, so that the list, the next activation and the scroll bars
    // are dealt with in one place.
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0); return 0;
    case WM_DESTROY: wx::ChildGone(client, child); return 0;
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW: {
      // The default handling comes first, so that the bars are measured from the child's final
      // place and visibility.
      LRESULT r = DefWindowProc(child, message, wParam, lParam);
      if (auto c = wx::ClientOf(client)) wx::UpdateScrollBars(client, *c);
      return r;
    }
    case WM_MOUSEACTIVATE:
    case WM_CHILDACTIVATE:
      SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      return message == WM_MOUSEACTIVATE ? DefWindowProc(child, message, wParam, lParam) : 0;
    case WM_SETFOCUS: {
      auto c = wx::ClientOf(client);
      // Covers a focus that arrives without a click; the test avoids a message when the child is
      // already active.
      if (c && c->active != child) SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command belong to the system and are masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          if (wcCanClose(child)) SendMessage(child, WM_CLOSE, 0, 0);
          return 0;
        case SC_MAXIMIZE: SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0); return 0;
        case SC_RESTORE: SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0); return 0;
        default: return DefWindowProc(child, message, wParam, lParam);
      }
    case WM_GETMINMAXINFO: {
      // Maximised, the child's client area fills the MDI client: its
      // caption and frame lie outside.
      LRESULT r = DefWindowProc(child, message, wParam, lParam);
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!mm) return r;
      RECT area;
      GetClientRect(client, &area);
      // Grows the client area by the child's borders. With a frame of 4 and a caption of 20, an
      // area of 400 by 300 gives the position -4, -24 and the size 408 by 328.
      AdjustWindowRectEx(&area, static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE)), 0,
                         static_cast<DWORD>(GetWindowLongPtr(child, GWL_EXSTYLE)));
      mm->ptMaxPosition = POINT{area.left, area.top};
      mm->ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
      return r;
    }
    case WM_SETTEXT: {
      // The new text must be stored before the popup is rebuilt, because ListChildren reads the
      // titles from the windows.
      LRESULT r = DefWindowProc(child, message, wParam, lParam);
      if (auto c = wx::ClientOf(client)) wx::ListChildren(client, *c);
      return r;
    }
    default: return DefWindowProc(child, message, wParam, lParam);
  }
}

// Handles Ctrl+F4 and Ctrl+F6, with Shift reversing the latter. A result of 1 means the key was
// used here, and the caller should not dispatch the message as well.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
  auto c = client ? wx::ClientOf(client) : nullptr;
  if (!c || !msg || msg->message != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000)) return 0;
  if (msg->wParam != VK_F6 && msg->wParam != VK_F4) return 0;
  wx::Prune(client, *c);
  if (!c->active) return 0;
  if (msg->wParam == VK_F4) {
    // Sent as a system command instead of WM_CLOSE, so that DefMDIChildProc can refuse when
    // closing is disabled.
    SendMessage(c->active, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(c->active), back ? 1 : 0);
  }
  return 1;
}

// The object behind an HDWP: it collects moves, and no window changes before EndDeferWindowPos.
struct wxDeferredMoves {
  struct Move {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
  };
  std::vector<Move> moves;
};

HDWP BeginDeferWindowPos(int count) {
  auto* d = new wxDeferredMoves;
  // The count only reserves room; more moves than announced can be added.
  if (count > 0) d->moves.reserve(static_cast<std::size_t>(count));
  return d;
}

HDWP DeferWindowPos(HDWP moves, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // A null handle is passed through, so callers can chain the calls and leave the check to the
  // end.
  if (!moves) return nullptr;
  moves->moves.push_back(wxDeferredMoves::Move{hwnd, insertAfter, x, y, cx, cy, flags});
  return moves;
}

BOOL EndDeferWindowPos(HDWP moves) {
  if (!moves) return 0;
  // Takes over the object and frees it on return, so the handle must not be used again. The moves
  // are applied one by one in the order they were added, and windows destroyed meanwhile are
  // skipped.
  std::unique_ptr<wxDeferredMoves> owned(moves);
  for (const auto& m : owned->moves)
    if (IsWindow(m.hwnd)) SetWindowPos(m.hwnd, m.after, m.x, m.y, m.cx, m.cy, m.flags);
  return 1;
}
