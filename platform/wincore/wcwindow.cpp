// Window classes, the window tree, creation and destruction, geometry,
// showing, z-order and the state behind them.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

#include "platform/wincore/wcgone.h"
#include "platform/wincore/wcstate.h"

namespace wc {

// ---- Rectangles and regions ------------------------------------------------
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The result is normalised: two rectangles that only touch, or lie apart, give the all-zero
// rectangle rather than one with negative extents. {0,0,10,10} with {5,5,20,20} gives {5,5,10,10};
// with {10,0,20,10} it gives {0,0,0,0}.
RECT IntersectRects(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsEmptyRect(r)) return RECT{};
  return r;
}

RECT OffsetRectBy(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not, so
// a point on the border between two adjoining rectangles hits just one of them.
bool PointIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

namespace {
// Appends the parts of a that lie outside s.
void SubtractInto(const RECT& a, const RECT& s, std::vector<RECT>* out) {
  // What is left of a is cut into at most four strips: above and below the overlap at a's full
  // width, left and right of it only as high as the overlap, so no two strips overlap. Cutting
  // {4,4,6,6} out of {0,0,10,10} leaves {0,0,10,4}, {0,6,10,10}, {0,4,4,6} and {6,4,10,6}.
  RECT i = IntersectRects(a, s);
  if (IsEmptyRect(i)) {
    out->push_back(a);
    return;
  }
  if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}
}  // namespace

// Keeps the stored rectangles free of overlap: r is whittled down by each one already held and
// only the rest is appended. With {0,0,10,10} held, adding {5,0,15,10} stores just {10,0,15,10}.
void Region::Add(const RECT& r) {
  if (IsEmptyRect(r)) return;
  std::vector<RECT> pieces{r};
  for (const RECT& e : m_rects) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) SubtractInto(p, e, &next);
    pieces.swap(next);
    // Nothing of r is left uncovered, so the region stays as it is.
    if (pieces.empty()) return;
  }
  m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

// Each held rectangle is replaced by its strips outside r. As the old ones did not overlap,
// neither do their strips, and the rule Add keeps still holds.
void Region::Subtract(const RECT& r) {
  if (IsEmptyRect(r)) return;
  std::vector<RECT> out;
  for (const RECT& a : m_rects) SubtractInto(a, r, &out);
  m_rects.swap(out);
}

// Overlaps that come out empty are dropped, so clipping to an empty rectangle empties the region.
void Region::Clip(const RECT& c) {
  std::vector<RECT> out;
  for (const RECT& a : m_rects) {
    RECT i = IntersectRects(a, c);
    if (!IsEmptyRect(i)) out.push_back(i);
  }
  m_rects.swap(out);
}

void Region::Offset(int dx, int dy) {
  for (RECT& a : m_rects) a = OffsetRectBy(a, dx, dy);
}

// Starts from the first rectangle and not from a zero one, which would stretch the bounds to the
// origin. An empty region answers the zero rectangle.
RECT Region::Bounds() const {
  if (m_rects.empty()) return RECT{};
  RECT b = m_rects.front();
  for (const RECT& a : m_rects) {
    b.left = std::min(b.left, a.left);
    b.top = std::min(b.top, a.top);
    b.right = std::max(b.right, a.right);
    b.bottom = std::max(b.bottom, a.bottom);
  }
  return b;
}

// ---- State -------------------------------------------------------------------
State::State() {
  // The desktop is an ordinary entry in the window map and the root of the tree. It takes the
  // first handle; later windows take the following ones in steps of 0x10. Its client area equals
  // its whole rectangle, and the upward walks in this code stop at its handle.
  auto desk = std::make_unique<Window>();
  desktop = reinterpret_cast<HWND>(nextHandle);
  nextHandle += 0x10;
  desk->handle = desktop;
  desk->cls = std::make_shared<Class>();
  desk->cls->name = "#32769";
  desk->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  desk->rect = RECT{0, 0, 1024, 768};
  desk->client = desk->rect;
  windows.emplace(desktop, std::move(desk));
}

// Answers whatever the map holds under the handle, a window already marked dead included, and
// stores the pointer in handleSlots. A miss stores nothing. Since the slot keeps a raw pointer, an
// entry leaving the map has to leave the slots too.
Window* ObjectLookup(State& s, HWND hwnd) {
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return nullptr;
  s.handleSlots.Put(hwnd, it->second.get());
  return it->second.get();
}

// The handle comes by value because Reap passes it out of the very object that the erase destroys.
void ForgetWindow(HWND hwnd) {
  auto& s = S();
  s.handleSlots.Forget(hwnd);
  s.windows.erase(hwnd);
}

// Drops the objects of all windows except the desktop and those a Pin still counts as busy,
// whether alive or dead, and sends them no message on the way. The slots are then cleared as a
// whole, as they may point to any of the erased objects.
void ForgetIdleWindows() {
  auto& s = S();
  std::erase_if(s.windows, [&](const auto& kv) { return kv.first != s.desktop && kv.second->busy == 0; });
  s.handleSlots.Clear();
}

// Counts the window as busy so that its object outlives a handler that destroys it. Pins on one
// window may nest, since busy is a count. A handle with no object leaves the pin empty.
Pin::Pin(HWND hwnd) : m_w(Object(hwnd)) {
  if (m_w) ++m_w->busy;
}

// The last pin to go may erase the object, so a raw pointer to a dead window must not be used once
// its pin has left scope.
Pin::~Pin() {
  if (!m_w) return;
  --m_w->busy;
  Reap(m_w);
}

// A window goes only when it is both dead and unpinned. FreeTree merely marks it dead; the release
// of the last pin brings control here to erase it.
void Reap(Window* w) {
  if (w->alive || w->busy > 0) return;
  ForgetWindow(w->handle);
}

// Runs a window's procedure directly. A window that is gone or has no procedure answers 0.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Live(hwnd);
  if (!w || !w->proc) return 0;
  // A copy keeps the procedure alive while it runs, even when the handler
  // replaces it or destroys its window.
  WNDPROC proc = w->proc;
  // Declared after the copy of the procedure, so it is released first: the Window may be erased at
  // that point while the copy is still whole.
  Pin pin(hwnd);
  return proc(hwnd, message, wParam, lParam);
}

// Goes by the place in the tree, not by style: an owned popup is top-level too, because ownership
// does not alter its parent.
bool IsTopLevel(const Window* w) { return w->parent == S().desktop; }

HWND Root(HWND hwnd) {
  // Climbs parents until one sits directly under the desktop. The desktop is tested on its own
  // because it is not its own child; it answers itself. A missing link on the way gives null.
  Window* w = Live(hwnd);
  while (w && !IsTopLevel(w) && w->handle != S().desktop) w = Live(w->parent);
  return w ? w->handle : nullptr;
}

// Each window's client rectangle is given in its parent's client coordinates, so adding the
// corners up to the desktop gives the screen position. A client at (10,10) inside a top-level
// client at (4,23) starts at (14,33). Object is used, so a dead window whose object still exists
// can be measured too.
POINT ClientOrigin(HWND hwnd) {
  POINT p;
  for (Window* w = Object(hwnd); w && w->handle != S().desktop; w = Object(w->parent)) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

RECT ClientRectOf(const Window* w) {
  return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// The answer holds four widths, not a rectangle in space. Only one basic border counts, the thick
// frame before the dialog frame before the thin line, while client and static edges add to it.
// Caption and menu then enlarge the top, scroll bars the right and bottom.
RECT NcInsets(DWORD style, DWORD exStyle, bool menu, bool scrollBars) {
  RECT in;
  int b = 0;
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  in.left = in.top = in.right = in.bottom = b;
  // WS_CAPTION is made of more than one bit, shared with the border styles, so all of them must be
  // set; a plain & test would see a caption on a window with just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION);
  if (menu) in.top += GetSystemMetrics(SM_CYMENU);
  if (scrollBars) {
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return in;
}

// A window shows only if it and its ancestors below the desktop have WS_VISIBLE. The check for
// null comes first, because the loop would otherwise fall through to true for a window that is
// gone.
bool IsVisibleChain(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w) return false;
  for (; w && w->handle != S().desktop; w = Live(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// One disabled ancestor disables everything below it. A handle that is not live never enters the
// loop and so answers true, unlike in IsVisibleChain.
bool IsEnabledChain(HWND hwnd) {
  for (Window* w = Live(hwnd); w && w->handle != S().desktop; w = Live(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

namespace {

// The hook is allocated once and never freed, so it can still be called by a window that dies
// while static objects are being destroyed.
wcWindowGoneHook& GoneHook() {
  static auto* hook = new wcWindowGoneHook();
  return *hook;
}

// Names compare without regard to case. The shared pointer handed out keeps the class in existence
// even if it is unregistered meanwhile.
std::shared_ptr<Class> FindClass(const char* name) {
  if (!name) return nullptr;
  for (auto& c : S().classes)
    if (strcasecmp(c->name.c_str(), name) == 0) return c;
  return nullptr;
}

// The place in the sibling list for a window going to the top: below the
// topmost ones unless it is topmost itself.
std::size_t TopIndex(const Window* parent, const Window* w) {
  // Index 0 is the top of the stack. With two topmost windows in front of an ordinary one, a
  // topmost newcomer gets 0 and an ordinary one gets 2. The window itself must not be in the list
  // yet, or it could be counted; the callers insert it afterwards.
  if (w->exStyle & WS_EX_TOPMOST) return 0;
  std::size_t i = 0;
  for (; i < parent->children.size(); ++i) {
    Window* c = Object(parent->children[i]);
    if (!c || !(c->exStyle & WS_EX_TOPMOST)) break;
  }
  return i;
}

// Takes the window out of its parent's list only; its own parent field stays set until a caller
// changes it.
void Unlink(Window* w) {
  if (Window* p = Object(w->parent)) std::erase(p->children, w->handle);
}

// Restacks w among its siblings: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or below a sibling. Owned windows stay above their owner.
void Restack(Window* w, HWND after) {
  Window* p = Object(w->parent);
  if (!p) return;
  // The topmost bit has to be settled before TopIndex reads it to choose the window's band.
  if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  // Removed before any insertion, so the handle is never listed twice and the index or iterator
  // found below refers to the list it is inserted into.
  std::erase(p->children, w->handle);
  auto& sib = p->children;
  if (after == HWND_BOTTOM) {
    sib.push_back(w->handle);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !Object(after)) {
    // A handle in `after` that names no window is treated like HWND_TOP.
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(TopIndex(p, w)), w->handle);
  } else {
    auto it = std::find(sib.begin(), sib.end(), after);
    // Being below a sibling means standing one place after it in the list. A window that exists
    // but has another parent is not found here, and then w goes to the bottom.
    sib.insert(it == sib.end() ? sib.end() : it + 1, w->handle);
  }
  if (!IsTopLevel(w) || after == HWND_BOTTOM) return;
  // Owned windows go just above their owner, in their present order.
  std::vector<HWND> owned;
  // The handles are gathered first because the moves below edit the list being walked.
  for (HWND h : sib)
    if (Window* o = Object(h); o && o->owner == w->handle) owned.push_back(h);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    std::erase(sib, *it);
    auto pos = std::find(sib.begin(), sib.end(), w->handle);
    sib.insert(pos, *it);
  }
}

void SetPlacement(Window* w, const RECT& rect) {
  w->rect = rect;
}

// Sends WM_NCCALCSIZE for the window rectangle and answers the client one.
RECT CalcClient(HWND hwnd, const RECT& newRect, bool withParams, const RECT& oldRect, const RECT& oldClient,
                WINDOWPOS* pos) {
  Window* w = Live(hwnd);
  // A minimised window has no client area: an empty rectangle at its top left corner is answered
  // without asking the window.
  if (w && (w->style & WS_MINIMIZE)) return RECT{newRect.left, newRect.top, newRect.left, newRect.top};
  // The long form passes new window, old window and old client rectangle, and the handler writes
  // the new client one over the first. The short form, used at creation when there is no old
  // geometry, edits a single rectangle in place. The handler may destroy the window, so callers
  // check their pin before storing the answer.
  if (withParams) {
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = oldClient;
    p.lppos = pos;
    SendMessage(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
    return p.rgrc[0];
  }
  RECT r = newRect;
  SendMessage(hwnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Fills in the defaults that a WM_GETMINMAXINFO handler may then change. Screen-sized limits serve
// top-level windows, the parent's client area the others.
void FillMinMax(const Window* w, MINMAXINFO* mm) {
  RECT in = NcInsets(w->style, w->exStyle, false, false);
  RECT area = IsTopLevel(w) ? RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                            : ClientRectOf(Object(w->parent));
  // A maximised window is larger than its area by the border, which falls outside. With a border
  // of 4 and an area of 1024 by 768 the size is 1032 by 776 and the position (-4,-4). The left and
  // right insets serve for the height too, since the top one may include the caption.
  mm->ptMaxSize = POINT{area.right - area.left + in.left + in.right, area.bottom - area.top + in.left + in.right};
  mm->ptMaxPosition = POINT{area.left - in.left, area.top - in.left};
  mm->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
}

// Size limits concern windows with a sizing frame and overlapped ones, that is, neither popup nor
// child.
bool WantsMinMax(const Window* w) {
  return (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
}

void ClampToMinMax(HWND hwnd, int* cx, int* cy) {
  Window* w = Live(hwnd);
  if (!w || !WantsMinMax(w)) return;
  MINMAXINFO mm;
  FillMinMax(w, &mm);
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  // The handler may have destroyed or minimised the window, so it is looked up afresh; in either
  // case the sizes stay as they were passed in.
  if (!(w = Live(hwnd)) || (w->style & WS_MINIMIZE)) return;
  // Only the largest size is enforced here; the smallest applies to sizing
  // by the user.
  *cx = std::min(*cx, static_cast<int>(mm.ptMaxTrackSize.x));
  *cy = std::min(*cy, static_cast<int>(mm.ptMaxTrackSize.y));
}

// Tells only the direct parent, and only for a WS_CHILD window without WS_EX_NOPARENTNOTIFY. The
// low word of wParam is the event, the high word the child's id cut to 16 bits.
void SendParentNotify(HWND hwnd, UINT event) {
  Window* w = Live(hwnd);
  if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  SendMessage(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(w->id)),
              reinterpret_cast<LPARAM>(hwnd));
}

// WM_DESTROY to the window, then to its children.
void SendDestroy(HWND hwnd) {
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  Window* w = Object(hwnd);
  if (!w) return;
  // A copy, since the handlers called below may destroy or move siblings and so change the list.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    Window* cw = Object(c);
    if (!cw || !cw->alive) continue;
    // Set before the message, so that a handler calling DestroyWindow on this child gets 0 instead
    // of starting a second teardown.
    cw->destroying = true;
    SendDestroy(c);
  }
}

// WM_NCDESTROY children first; each window is dead afterwards.
void FreeTree(HWND hwnd) {
  Window* w = Object(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  // The recursion finishes the children before this window hears WM_NCDESTROY, so a parent is
  // still alive while its children go.
  for (HWND c : kids) FreeTree(c);
  Pin pin(hwnd);
  // A window already freed, perhaps by one of the children's handlers, is not told twice.
  if (!pin.Alive()) return;
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  auto& s = S();
  // The window was still alive during WM_NCDESTROY, or the message would not have reached it, and
  // may have taken focus or capture again. The state is cleared directly, with no message, so that
  // no dead handle stays behind in it.
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.lastClick.hwnd == hwnd) s.lastClick = LastClick{};
  // From here Live no longer answers the window, but the pin holds the object, so its fields
  // remain usable for the rest of the cleanup.
  pin->alive = false;
  if (const wcWindowGoneHook& gone = GoneHook()) gone(hwnd);
  // The field is emptied before the release, so the menu is handed over once only, even if the
  // callback leads back here.
  if (HMENU menu = std::exchange(pin->systemMenu, nullptr); menu && s.releaseSystemMenu) s.releaseSystemMenu(menu);
  Unlink(pin.get());
  RemoveQueued(hwnd);
  // Owned windows that outlive their owner lose it.
  for (auto& [h, o] : s.windows)
    if (o->owner == hwnd) o->owner = nullptr;
}

// Builds the window and takes it through its first messages: WM_GETMINMAXINFO where limits apply,
// WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, the notice to the parent, and finally
// the showing. Any handler may destroy the window, hence the check of the pin after each step;
// null is answered then. procOverride, if given, replaces the class procedure from the very first
// message.
HWND CreateInternal(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parentIn, HMENU menuOrId, void* param, const WNDPROC* procOverride) {
  auto& s = S();
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  HWND parent = s.desktop;
  HWND owner = nullptr;
  // For a child, parentIn is the tree parent, which must be alive and not the desktop. For any
  // other window it names the owner: the tree parent stays the desktop, and the owner is raised to
  // its top-level window.
  if (style & WS_CHILD) {
    if (!Live(parentIn) || parentIn == s.desktop) return nullptr;
    parent = parentIn;
  } else if (parentIn && parentIn != s.desktop) {
    if (!Live(parentIn)) return nullptr;
    owner = Root(parentIn);
  }
  // A style that is neither child nor popup means an overlapped window, which gets a caption
  // whether asked for or not.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
  if (x == CW_USEDEFAULT) {
    if (style & WS_CHILD) {
      x = y = 0;
    } else {
      // Default positions cascade in eight steps: 0, 22, 44 and so on to 154, the ninth window
      // starting again at 0. The y passed in is ignored when x is the default.
      int n = s.defaultPlacement++ % 8;
      x = y = 22 * n;
    }
    if (cx == CW_USEDEFAULT) {
      // The default size is three quarters of the screen, so a width of 1024 gives 768; a child
      // gets 0. This holds only when x is the default as well.
      cx = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      cy = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
  }
  // A default width next to a given x counts as no size at all, for both width and height.
  if (cx == CW_USEDEFAULT) cx = cy = 0;
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);

  auto w = std::make_unique<Window>();
  HWND hwnd = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 0x10;
  w->handle = hwnd;
  w->parent = parent;
  w->owner = owner;
  w->cls = cls;
  w->proc = procOverride ? *procOverride : cls->proc;
  // `initial` keeps the requested state, while the window starts hidden and in normal state.
  // ShowWindow applies the bits at the end; were they set already, it would take the window as
  // shown or maximised and skip the work.
  DWORD initial = style;
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  // One argument with two meanings: the control id of a child, the menu of any other window.
  if (style & WS_CHILD)
    w->id = reinterpret_cast<UINT_PTR>(menuOrId);
  else
    w->menu = menuOrId;
  // Stays valid after the move below, as the map takes over the pointer and the object does not
  // change its address.
  Window* raw = w.get();
  s.windows.emplace(hwnd, std::move(w));
  Window* p = Object(parent);
  p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(TopIndex(p, raw)), hwnd);
  // Runs when the window is in the map and in its parent's list but has not had a message yet.
  if (s.createHook) s.createHook(hwnd);

  Pin pin(hwnd);
  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hMenu = menuOrId;
  cs.hwndParent = parentIn;
  cs.style = initial;
  cs.dwExStyle = exStyle;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  // The size is limited before the creation structure and the rectangle are filled, so that the
  // handlers of WM_NCCREATE and WM_CREATE see the final numbers.
  if (pin.Alive() && WantsMinMax(pin.get())) ClampToMinMax(hwnd, &cx, &cy);
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  if (!pin.Alive()) return nullptr;
  pin->rect = RECT{x, y, x + cx, y + cy};
  // Provisional: until WM_NCCALCSIZE has been answered, the client area is taken to be the whole
  // window.
  pin->client = pin->rect;
  pin->normal = pin->rect;
  // A false answer cancels the creation, unless a procedure was passed in. WM_CREATE has not been
  // sent yet, so FreeTree is called directly and the window gets WM_NCDESTROY without WM_DESTROY.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && !procOverride) {
    FreeTree(hwnd);
    return nullptr;
  }
  if (!pin.Alive()) return nullptr;
  RECT client = CalcClient(hwnd, pin->rect, false, RECT{}, RECT{}, nullptr);
  if (!pin.Alive()) return nullptr;
  pin->client = client;
  // Only -1 refuses here. The window is complete by now and takes the full way out through
  // DestroyWindow.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (pin.Alive()) DestroyWindow(hwnd);
    return nullptr;
  }
  if (!pin.Alive()) return nullptr;
  RECT cr = ClientRectOf(pin.get());
  // Sent directly, since no SetWindowPos has run that could report the first size and position.
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(cr.right), static_cast<WORD>(cr.bottom)));
  if (!pin.Alive()) return nullptr;
  SendMessage(hwnd, WM_MOVE, 0,
              MAKELPARAM(static_cast<WORD>(pin->client.left), static_cast<WORD>(pin->client.top)));
  if (!pin.Alive()) return nullptr;
  SendParentNotify(hwnd, WM_CREATE);
  if (!pin.Alive()) return nullptr;
  if (initial & WS_VISIBLE) {
    // With both bits set, maximised wins over minimised.
    int cmd = (initial & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (initial & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  } else if (initial & (WS_MAXIMIZE | WS_MINIMIZE)) {
    // The state without showing: placement changes, the window stays hidden.
    ShowWindow(hwnd, (initial & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWMINIMIZED);
    ShowWindow(hwnd, SW_HIDE);
  }
  return pin.Alive() ? hwnd : nullptr;
}

}  // namespace

// Picks who becomes active after `leaving`: its owner first, if visible, enabled and not being
// destroyed, else the first such window from the top of the z-order. With no candidate null is
// passed on, which leaves no window active.
void ActivateOther(HWND leaving) {
  auto& s = S();
  Window* l = Object(leaving);
  HWND next = nullptr;
  if (l && l->owner) {
    Window* o = Live(l->owner);
    if (o && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o->handle;
  }
  if (!next) {
    for (HWND h : Object(s.desktop)->children) {
      Window* c = Live(h);
      if (!c || h == leaving || c->destroying) continue;
      if ((c->style & WS_VISIBLE) && !(c->style & WS_DISABLED)) {
        next = h;
        break;
      }
    }
  }
  SetActiveWindow(next);
}

}  // namespace wc

using namespace wc;

// ---- Classes ---------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc) {
  auto& s = S();
  // A name already taken, in whatever case, is refused like a missing or empty one.
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
  auto c = std::make_shared<Class>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc ? wc->lpfnWndProc : WNDPROC(DefWindowProc);
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  s.classes.push_back(c);
  // The number follows from the length of the list after the insertion: with one class in it the
  // answer is 0xC001.
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

// Refused while a live window uses the class. Dead windows still pinned do not count; they hold
// the class through their own shared pointer.
BOOL UnregisterClass(const char* className) {
  auto c = FindClass(className);
  if (!c) return 0;
  for (auto& [h, w] : S().windows)
    if (w->alive && w->cls == c) return 0;
  std::erase(S().classes, c);
  return 1;
}

BOOL GetClassInfo(const char* className, WNDCLASS* wc) {
  auto c = FindClass(className);
  if (!c || !wc) return 0;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // Points into the class's own string, so it is valid only as long as the class exists.
  wc->lpszClassName = c->name.c_str();
  return 1;
}

int GetClassName(HWND hwnd, char* buffer, int size) {
  Window* w = Live(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator and longer names are cut. "#32769" into a buffer of 4
  // becomes "#32" with the answer 3.
  std::size_t n = std::min(w->cls->name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  switch (index) {
    case GCL_STYLE: return w->cls->style;
    case GCLP_HCURSOR: return reinterpret_cast<LONG_PTR>(w->cls->cursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(w->cls->background);
    case GCLP_HICON: return reinterpret_cast<LONG_PTR>(w->cls->icon);
    default: return 0;
  }
}

// Windows share their class object, so a change here takes effect for every window of the class.
LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetClassLongPtr(hwnd, index);
  switch (index) {
    case GCL_STYLE: w->cls->style = static_cast<UINT>(value); break;
    case GCLP_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HICON: w->cls->icon = reinterpret_cast<HICON>(value); break;
    default: return 0;
  }
  if (index != GCLP_HCURSOR) wcInvalidatePicture(nullptr, nullptr);
  return old;
}

// ---- Creation and destruction ------------------------------------------
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, void* param) {
  return CreateInternal(exStyle, className, windowName, style, x, y, width, height, parent, menuOrId, param,
                        nullptr);
}

HWND CreateWindowObject(HWND parent, WNDPROC proc, UINT id) {
  // The class is registered at the first call and reused later. Its own procedure is never run for
  // these windows, because the wrapped one is passed as the override.
  static const char* kClass = "wcPlainWindow";
  if (!FindClass(kClass)) {
    WNDCLASS wc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
  }
  DWORD style = parent ? WS_CHILD : WS_POPUP;
  WNDPROC wrapped = [proc = std::move(proc)](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    LRESULT r = proc ? proc(h, m, w, l) : 0;
    // WM_NCCREATE is always answered with 1, so a procedure that returns 0 for messages it does
    // not know cannot appear to refuse the creation. An empty procedure answers 0 to the rest.
    return m == WM_NCCREATE ? 1 : r;
  };
  return CreateInternal(0, kClass, nullptr, style, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, &wrapped);
}

// The order matters: notice to the parent, hiding, owned windows, activation, focus and capture,
// then WM_DESTROY down the tree and WM_NCDESTROY up it. Thus the messages about lost focus and
// capture still reach a living window. Answers 0 for a window that is gone or already on its way
// out, and 1 even when a handler completed the destruction midway.
BOOL DestroyWindow(HWND hwnd) {
  auto& s = S();
  Window* w = Live(hwnd);
  if (!w || hwnd == s.desktop || w->destroying) return 0;
  Pin pin(hwnd);
  pin->destroying = true;
  SendParentNotify(hwnd, WM_DESTROY);
  if (!pin.Alive()) return 1;
  if (pin->style & WS_VISIBLE) {
    // Hidden while still intact, so that SetWindowPos can repaint what the window covered in its
    // parent and pass on activation and focus.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (!pin.Alive()) return 1;
  }
  if (IsTopLevel(pin.get())) {
    // Collected first, because each destruction edits the desktop's list. The recursive call takes
    // along windows owned by these in turn.
    std::vector<HWND> owned;
    for (HWND h : Object(s.desktop)->children)
      if (Window* o = Live(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // Comes after the owned windows are gone, so that none of them is picked as the next active
    // one.
    if (s.active == hwnd) ActivateOther(hwnd);
  }
  if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) SetFocus(nullptr);
  if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) ReleaseCapture();
  if (!pin.Alive()) return 1;
  // Two passes: the whole tree hears WM_DESTROY, parent first, while the windows still exist; only
  // then are they freed from the bottom up.
  SendDestroy(hwnd);
  FreeTree(hwnd);
  return 1;
}

BOOL IsWindow(HWND hwnd) { return Live(hwnd) ? 1 : 0; }

wcWindowGoneHook wcSetWindowGoneHook(wcWindowGoneHook hook) { return std::exchange(GoneHook(), std::move(hook)); }

// ---- Procedures and data ---------------------------------------------------
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Window* w = Live(hwnd);
  if (!w) return {};
  // After the swap the parameter holds the previous procedure, which is the answer a caller needs
  // to chain to it.
  std::swap(w->proc, proc);
  return proc;
}

WNDPROC GetWindowProc(HWND hwnd) {
  Window* w = Live(hwnd);
  return w ? w->proc : WNDPROC{};
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
  // The window object is held here, but proc is only a reference: the caller must keep it intact
  // until the call returns.
  Pin pin(hwnd);
  return proc(hwnd, message, wParam, lParam);
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
    default: return 0;
  }
}

// A style change is announced before and after, and the handler of the first message may alter the
// new value. Nothing here recomputes the client area; a frame change needs SetWindowPos with
// SWP_FRAMECHANGED. The answer is the value before the call.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if (!(w = Live(hwnd))) return old;
      if (ss.styleNew != static_cast<DWORD>(old)) MarkWindow(hwnd);  // before it may hide
      (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
      NotePaint();
      // Marked a second time because the new style may have made the window visible, in which case
      // the first call saw it hidden.
      if (ss.styleNew != static_cast<DWORD>(old)) MarkWindow(hwnd);
      SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWLP_HWNDPARENT: {
      HWND owner = reinterpret_cast<HWND>(value);
      // The same rule as at creation: an owner is raised to its top-level window. A handle that is
      // not live clears the owner.
      w->owner = Live(owner) ? Root(owner) : nullptr;
      break;
    }
    default: return 0;
  }
  return old;
}

UINT GetDlgCtrlID(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && (w->style & WS_CHILD) ? static_cast<UINT>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
  Window* p = Live(parent);
  if (!p) return nullptr;
  // Looks at direct children only and takes the first from the top of the z-order. The id is
  // widened as unsigned, so -1 is compared as 0xFFFFFFFF and not as a 64-bit -1.
  for (HWND h : p->children)
    if (Window* c = Live(h); c && c->id == static_cast<UINT_PTR>(static_cast<UINT>(id))) return h;
  return nullptr;
}

BOOL SetWindowText(HWND hwnd, const char* text) {
  if (!Live(hwnd)) return 0;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? 1 : 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated first, so the caller has a valid empty string even if the window is gone or writes
  // nothing.
  buffer[0] = 0;
  if (!Live(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  return Live(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

std::string GetWindowTextString(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // Room for the terminator: text of length 3 needs a buffer of 4. The string is then cut to the
  // count really copied, which may be lower than announced, and a negative count becomes 0.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowText(hwnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Live(hwnd);
  if (!w || (w->style & WS_CHILD)) return 0;
  w->menu = menu;
  // The size stays the same, so SWP_FRAMECHANGED is what makes SetWindowPos ask for the client
  // area again, now with the menu row gained or lost.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 1;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

// ---- Tree and z-order --------------------------------------------------------
HWND GetDesktopWindow() { return S().desktop; }

// A child answers its tree parent, a popup its owner. An overlapped window answers null even when
// it has an owner; GW_OWNER finds that one.
HWND GetParent(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Live(hwnd);
  if (!w || hwnd == S().desktop) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return Root(hwnd);
    case GA_ROOTOWNER: {
      HWND r = Root(hwnd);
      // Climbs from owner to owner. Owners are stored as top-level windows, so no further climb
      // through parents is needed between the steps.
      while (Window* rw = Live(r)) {
        if (!rw->owner) break;
        r = rw->owner;
      }
      return r;
    }
    default: return nullptr;
  }
}

// Null as the new parent means the desktop. A window cannot go into itself or into one of its
// descendants, which would close a loop the upward walks never leave. The rectangle keeps its
// numbers and is from then on measured in the new parent; the style bits are not changed either.
HWND SetParent(HWND hwnd, HWND newParent) {
  auto& s = S();
  Window* w = Live(hwnd);
  if (!newParent) newParent = s.desktop;
  Window* np = Live(newParent);
  if (!w || !np || hwnd == s.desktop || hwnd == newParent || IsChild(hwnd, newParent)) return nullptr;
  HWND old = w->parent;
  bool visible = (w->style & WS_VISIBLE) != 0;
  // Hidden for the move and shown again afterwards, so that both the old and the new parent are
  // repainted by the usual path. The handlers may destroy the window, hence the new lookup.
  if (visible) ShowWindow(hwnd, SW_HIDE);
  if (!(w = Live(hwnd))) return nullptr;
  Unlink(w);
  w->parent = newParent;
  np->children.insert(np->children.begin() + static_cast<std::ptrdiff_t>(TopIndex(np, w)), hwnd);
  NotePaint();
  if (visible) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

// Lists run from top to bottom: GW_CHILD is the topmost child and GW_HWNDNEXT the window just
// below. The ends answer null, as does a sibling query on the desktop.
HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Live(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  Window* p = Live(w->parent);
  if (!p) return nullptr;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND parent) { return GetWindow(parent ? parent : S().desktop, GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

// Searches top-level windows from the top down. A null argument matches anything; the class
// compares without case, the title exactly and against the stored text, with no WM_GETTEXT sent.
HWND FindWindow(const char* className, const char* title) {
  for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    Window* w = Live(h);
    if (w == nullptr) continue;
    if (className != nullptr && (w->cls == nullptr || strcasecmp(w->cls->name.c_str(), className) != 0)) continue;
    if (title != nullptr && w->text != title) continue;
    return h;
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!Live(parent)) return 0;
  Window* w = Live(hwnd);
  // The climb ends at the first window without WS_CHILD, so an owned popup is no child of its
  // owner. A window is not its own child.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return 1;
    w = Live(w->parent);
  }
  return 0;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL EnumChildWindows(HWND parent, const std::function<bool(HWND)>& fn) {
  Window* p = Live(parent ? parent : S().desktop);
  if (!p) return 0;
  // Visits each child before its own children. The copy lets the callback create and destroy
  // windows during the walk.
  std::vector<HWND> kids = p->children;
  for (HWND c : kids) {
    if (!Live(c)) continue;
    if (!fn(c)) return 0;
    // The liveness test matters: a child destroyed by the callback would make the recursive call
    // answer 0, which would look like a request to stop.
    if (Live(c) && !EnumChildWindows(c, fn)) return 0;
  }
  return 1;
}

// ---- Geometry ------------------------------------------------------------------
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = Live(hwnd);
  if (!w || !rect) return 0;
  // Window rectangles are kept in the parent's client coordinates. With the parent's client at
  // (14,33), {10,10,60,30} becomes {24,43,74,63}.
  POINT o = ClientOrigin(w->parent);
  *rect = OffsetRectBy(w->rect, o.x, o.y);
  return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Live(hwnd);
  if (!w || !rect) return 0;
  *rect = ClientRectOf(w);
  return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  if (!Live(hwnd) || !point) return 0;
  POINT o = ClientOrigin(hwnd);
  point->x += o.x;
  point->y += o.y;
  return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!Live(hwnd) || !point) return 0;
  POINT o = ClientOrigin(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return 1;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  // A null window stands for the screen. From an origin of (100,50) to one of (30,20) each point
  // moves by (70,30). The shift is also packed into the result, each part cut to 16 bits, and with
  // null points that is the only effect.
  POINT a = from ? ClientOrigin(from) : POINT{};
  POINT b = to ? ClientOrigin(to) : POINT{};
  int dx = a.x - b.x;
  int dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return 0;
  // Must match the rule in CreateInternal, or an overlapped window would come out short by its
  // caption.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION;
  RECT in = NcInsets(style, exStyle, menu != 0, false);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return 1;
}

namespace {
inline constexpr UINT kStateChanged = 0x8000;  // min/max state changed: WM_SIZE even at equal size

// Invalidates in the parent what the window no longer covers. Moving from {0,0,10,10} to
// {5,0,15,10} leaves {0,0,5,10}; a hidden window leaves all of its old rectangle. The desktop is
// skipped.
void InvalidateExposed(HWND parent, const RECT& oldRect, const RECT& newRect, bool stillVisible) {
  Window* p = Live(parent);
  if (!p || parent == S().desktop) return;
  Region r;
  r.Add(oldRect);
  if (stillVisible) r.Subtract(newRect);
  for (const RECT& rc : r.Rects()) RedrawWindow(parent, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
}  // namespace

// The common path for moving, sizing, stacking, showing and hiding. WM_WINDOWPOSCHANGING may alter
// the request, the new geometry is worked out and stored, pictures and update areas are marked,
// the window is activated if due, and WM_WINDOWPOSCHANGED reports the result. The window may die
// in any message, so the pin is checked before its fields are used again.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto& s = S();
  Pin pin(hwnd);
  if (!pin.Alive() || hwnd == s.desktop) return 0;
  if (pin->style & WS_CHILD) flags |= SWP_NOACTIVATE;
  bool wasVisible = (pin->style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is no change. The flags are removed, so
  // handlers see only real transitions.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) flags &= ~SWP_HIDEWINDOW;
  WINDOWPOS wp;
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insertAfter;
  // The current values fill in for what is not to change, so the handler sees true numbers and the
  // arithmetic below needs no special cases.
  wp.x = (flags & SWP_NOMOVE) ? pin->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? pin->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? pin->rect.right - pin->rect.left : cx;
  wp.cy = (flags & SWP_NOSIZE) ? pin->rect.bottom - pin->rect.top : cy;
  // The private bit is kept out of the structure that handlers see, and is read from `flags`
  // later. The other flags are read from wp after the message, because the handler may have
  // changed them.
  wp.flags = flags & ~kStateChanged;
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!pin.Alive()) return 0;
  }
  // With a state change the size has already been settled by ShowWindow, so the limits are not
  // asked for or applied again.
  if (!(wp.flags & SWP_NOSIZE) && !(flags & kStateChanged)) {
    ClampToMinMax(hwnd, &wp.cx, &wp.cy);
    if (!pin.Alive()) return 0;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  RECT oldRect = pin->rect;
  RECT oldClient = pin->client;
  RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  // Taken before the new rectangle is stored; afterwards the old place on the screen could no
  // longer be worked out.
  RECT oldScreen{};
  GetWindowRect(hwnd, &oldScreen);
  const bool wasShown = IsVisibleChain(hwnd);
  bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
               (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
  RECT newClient;
  if (sized || (wp.flags & SWP_FRAMECHANGED) || (flags & kStateChanged)) {
    newClient = CalcClient(hwnd, newRect, true, oldRect, oldClient, &wp);
    if (!pin.Alive()) return 0;
  } else {
    // With size and frame unchanged the client area just moves along with the window, and no
    // WM_NCCALCSIZE is sent.
    newClient = OffsetRectBy(oldClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
  }
  SetPlacement(pin.get(), newRect);
  pin->client = newClient;
  if (!(wp.flags & SWP_NOZORDER)) Restack(pin.get(), wp.hwndInsertAfter);
  if (wp.flags & SWP_SHOWWINDOW) pin->style |= WS_VISIBLE;
  NotePaint();
  if (wp.flags & SWP_HIDEWINDOW) pin->style &= ~WS_VISIBLE;
  bool visible = (pin->style & WS_VISIBLE) != 0;
  bool clientSized = (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
                     (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
  bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
  // Left off for a minimise or maximise even at equal size, so that receivers of
  // WM_WINDOWPOSCHANGED still treat it as a sizing.
  if (!clientSized && !(flags & kStateChanged)) wp.flags |= SWP_NOCLIENTSIZE;
  if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;

  // The pictures change, redrawn or not: a top-level window's when it shows
  // or its size or frame changes (moving it moves its picture), a child's
  // parent's where the child was and where it is now.
  const bool framed = (wp.flags & SWP_FRAMECHANGED) || (flags & kStateChanged);
  if (IsTopLevel(pin.get())) {
    if (visible && (sized || !wasVisible || framed)) MarkWindow(hwnd);
  } else if (oldRect != newRect || visible != wasVisible || !(wp.flags & SWP_NOZORDER) || framed) {
    if (wasShown) MarkPicture(pin->parent, oldScreen);
    MarkWindow(hwnd);
  }

  if (!(wp.flags & SWP_NOREDRAW)) {
    bool moved = oldRect != newRect;
    if (visible && !wasVisible) {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (!visible && wasVisible) {
      InvalidateExposed(pin->parent, oldRect, newRect, false);
    } else if (visible && (moved || (wp.flags & SWP_FRAMECHANGED))) {
      // The parent repaints what was uncovered; the branches below decide how much of the window
      // itself must be redrawn.
      InvalidateExposed(pin->parent, oldRect, newRect, true);
      UINT cstyle = pin->cls->style;
      bool widthChanged = (newClient.right - newClient.left) != (oldClient.right - oldClient.left);
      bool heightChanged = (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
      if ((wp.flags & (SWP_FRAMECHANGED | SWP_NOCOPYBITS)) || (widthChanged && (cstyle & CS_HREDRAW)) ||
          (heightChanged && (cstyle & CS_VREDRAW))) {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      } else if (clientSized) {
        RECT cr = ClientRectOf(pin.get());
        // What was visible before is kept and only the gained strips are invalidated. Growing from
        // 100 by 50 to 120 by 60 gives {0,50,120,60} and {100,0,120,50}; shrinking gives none.
        RECT keep{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top};
        Region exposed;
        exposed.Add(cr);
        exposed.Subtract(keep);
        for (const RECT& rc : exposed.Rects()) RedrawWindow(hwnd, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE);
        if (pin.Alive()) pin->ncPaint = true;
        NotePaint();
      } else if (sized) {
        // Only the outer size changed, so the frame needs painting while the client content
        // stands.
        pin->ncPaint = true;
        NotePaint();
      }
    }
  }
  if (!pin.Alive()) return 1;
  // Only a visible top-level window is activated, and only if it was restacked or has just been
  // shown; a plain move or sizing with SWP_NOZORDER leaves activation alone.
  if (IsTopLevel(pin.get()) && !(wp.flags & SWP_NOACTIVATE) && visible &&
      (!(wp.flags & SWP_NOZORDER) || (wp.flags & SWP_SHOWWINDOW))) {
    if (!(pin->style & WS_DISABLED)) SetActiveWindow(hwnd);
    if (!pin.Alive()) return 1;
  }
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (pin.Alive() && !visible && wasVisible) {
    // A hidden window gives up activation and focus.
    if (s.active == hwnd) ActivateOther(hwnd);
    // Tested after the activation has moved on, since that may have taken the focus along. For a
    // hidden child the focus goes to its parent, for other windows to nobody.
    if (pin.Alive() && s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
      SetFocus((pin->style & WS_CHILD) ? pin->parent : nullptr);
  }
  return 1;
}

namespace {
RECT MaximizedRect(const Window* w) {
  MINMAXINFO mm;
  FillMinMax(w, &mm);
  // The handler may change size and position, or destroy the window; w is not used after this, and
  // the caller checks its pin.
  SendMessage(w->handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
  return RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
              mm.ptMaxPosition.y + mm.ptMaxSize.y};
}

RECT MinimizedRect(const Window* w) {
  int cx = GetSystemMetrics(SM_CXMINIMIZED);
  int cy = GetSystemMetrics(SM_CYMINIMIZED);
  RECT area = IsTopLevel(w) ? RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                            : ClientRectOf(Object(w->parent));
  // The bottom left corner of the area: in one 768 high, a minimised height of 24 spans 744 to
  // 768.
  return RECT{area.left, area.bottom - cy, area.left + cx, area.bottom};
}
}  // namespace

// Turns a command into style bits, a target rectangle and flags, then lets SetWindowPos do the
// work. The answer is whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
  auto& s = S();
  Pin pin(hwnd);
  if (!pin.Alive() || hwnd == s.desktop) return 0;
  bool wasVisible = (pin->style & WS_VISIBLE) != 0;
  UINT flags = 0;
  bool show = true;
  RECT target = pin->rect;
  bool stateChange = false;
  // The normal rectangle is saved only when leaving the normal state. Otherwise minimising a
  // maximised window would overwrite it with the maximised one, and restoring could not find the
  // old place.
  auto remember = [&] {
    if (!(pin->style & (WS_MINIMIZE | WS_MAXIMIZE))) pin->normal = pin->rect;
  };
  switch (command) {
    case SW_HIDE:
      if (!wasVisible) return 0;
      show = false;
      flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (s.active != hwnd) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      flags = SWP_SHOWWINDOW;
      if (command != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      if (!(pin->style & WS_MINIMIZE)) {
        remember();
        // Read before the next line clears WS_MAXIMIZE; SW_RESTORE uses it later to go back to the
        // maximised state.
        pin->restoreToMaximized = (pin->style & WS_MAXIMIZE) != 0;
        pin->style = (pin->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = MinimizedRect(pin.get());
        stateChange = true;
      } else {
        flags |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
    case SW_SHOWMAXIMIZED:
      flags = SWP_SHOWWINDOW;
      if (!(pin->style & WS_MAXIMIZE)) {
        remember();
        // The style changes before the rectangle is asked for, so the handler of WM_GETMINMAXINFO
        // already finds the window in its new state.
        pin->style = (pin->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        target = MaximizedRect(pin.get());
        if (!pin.Alive()) return wasVisible;
        stateChange = true;
      } else {
        flags |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
    case SW_SHOWNA:
    case SW_SHOW:
      // A child shown already neither moves nor activates: nothing to do.
      if (wasVisible && (pin->style & WS_CHILD)) return 1;
      flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (command == SW_SHOWNA) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    default:
      flags = SWP_SHOWWINDOW;
      if (command == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      if (pin->style & WS_MINIMIZE) {
        pin->style &= ~WS_MINIMIZE;
        // Only SW_RESTORE returns to maximised; the other commands that land here put a minimised
        // window back to its normal rectangle.
        if (pin->restoreToMaximized && command == SW_RESTORE) {
          pin->style |= WS_MAXIMIZE;
          target = MaximizedRect(pin.get());
        } else {
          target = pin->normal;
        }
        stateChange = true;
      } else if (pin->style & WS_MAXIMIZE) {
        pin->style &= ~WS_MAXIMIZE;
        target = pin->normal;
        stateChange = true;
      } else {
        flags |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
  }
  if (!pin.Alive()) return wasVisible;
  if (pin->style & WS_CHILD) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  if (show != wasVisible) {
    // Sent while the visible bit still has its old value, and only when visibility really changes.
    SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!pin.Alive()) return wasVisible;
  }
  // Equal sizes would otherwise skip the new client area: both bits force WM_NCCALCSIZE and a
  // sizing report for the new state.
  if (stateChange) flags |= kStateChanged | SWP_FRAMECHANGED;
  SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags);
  return wasVisible ? 1 : 0;
}

BOOL IsWindowVisible(HWND hwnd) { return IsVisibleChain(hwnd) ? 1 : 0; }

BOOL IsIconic(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? 1 : 0;
}

namespace {
// Searches from the top down and goes into a window's children before asking the window itself.
// The list is copied because WM_NCHITTEST handlers may alter it.
HWND FindAt(HWND parent, POINT screen) {
  Window* p = Live(parent);
  if (!p) return nullptr;
  std::vector<HWND> kids = p->children;
  for (HWND h : kids) {
    Window* c = Live(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // A disabled child is passed over, so the point falls to what lies beneath or to the parent. A
    // disabled top-level window is still found.
    if ((c->style & (WS_CHILD | WS_DISABLED)) == (WS_CHILD | WS_DISABLED)) continue;
    RECT wr;
    GetWindowRect(h, &wr);
    if (!PointIn(wr, screen)) continue;
    POINT co = ClientOrigin(h);
    RECT cr = OffsetRectBy(ClientRectOf(c), co.x, co.y);
    // Children are sought only in the client area, so a point on the frame belongs to the window
    // itself.
    if (PointIn(cr, screen) && !(c->style & WS_MINIMIZE))
      if (HWND deeper = FindAt(h, screen)) return deeper;
    // HTTRANSPARENT sends the search on to the siblings below. If none takes the point, the level
    // above tests the parent.
    if (SendMessage(h, WM_NCHITTEST, 0, PointToLParam(screen)) == HTTRANSPARENT) continue;
    return h;
  }
  return nullptr;
}
}  // namespace

HWND WindowFromPoint(POINT screen) { return FindAt(S().desktop, screen); }

HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags) {
  Window* p = Live(parent);
  if (!p) return nullptr;
  // The point is in the parent's client coordinates. Outside that area the answer is null; inside,
  // but over no matching child, it is the parent itself. Only direct children are looked at and no
  // hit test message is sent.
  if (!PointIn(ClientRectOf(p), client)) return nullptr;
  for (HWND h : p->children) {
    Window* c = Live(h);
    if (!c) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (PointIn(c->rect, client)) return h;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) { return ChildWindowFromPointEx(parent, client, CWP_ALL); }

// ---- Enabling, focus, activation, capture ----------------------------------
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto& s = S();
  Window* w = Live(hwnd);
  if (!w) return 0;
  // The answer is the state before the call. Asking for the state the window already has sends no
  // message.
  BOOL wasDisabled = (w->style & WS_DISABLED) ? 1 : 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hwnd, WM_ENABLE, 1, 0);
    // The active window was activated while disabled (the owner of a modal
    // dialog that its caller disabled itself): it could not take the focus
    // then and takes it now, so that keys do not go astray.
    if (s.active == hwnd && !s.focus && Live(hwnd) && IsWindowEnabled(hwnd) && !IsIconic(hwnd)) SetFocus(hwnd);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so that it can end a drag or a menu; focus and
    // capture are taken away only once the bit is set.
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    if (!(w = Live(hwnd))) return 0;
    w->style |= WS_DISABLED;
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) SetFocus(nullptr);
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture))) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, 0, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Live(hwnd);
  return w && !(w->style & WS_DISABLED) ? 1 : 0;
}

namespace {
// The window that takes the focus asked for a window inside an MDI child
// that is not the active child of its MDI client: that client's active
// child (its WM_SETFOCUS passes the focus on to what it holds). Keys never reach a form window that is not the active one,
// whoever remembered a window in it. The child itself may take the focus:
// its WM_SETFOCUS makes it the active one. Null when the window is gone.
HWND FocusInActiveMdiChild(HWND hwnd) {
  auto& s = S();
  // Each round settles one level of nested MDI clients and starts again from the active child
  // found. The bound ends the search even if handlers keep changing their answers.
  for (int depth = 0; depth < 8; ++depth) {
    HWND inactive = nullptr;
    HWND active = nullptr;
    for (Window* w = Live(hwnd); w && w->handle != s.desktop; w = Live(w->parent)) {
      if (w->handle == hwnd || !(w->exStyle & WS_EX_MDICHILD) || !(w->style & WS_CHILD)) continue;
      HWND child = w->handle;
      HWND client = w->parent;
      active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
      if (!Live(hwnd) || !Live(child)) return nullptr;
      // With no active child yet (a child being made), the focus goes where
      // it was asked.
      if (active != child && Live(active)) {
        inactive = child;
        break;
      }
      // The message may have destroyed or moved windows, so the walk goes on from a fresh lookup
      // and not from the old pointer.
      w = Live(child);
    }
    if (!inactive) return hwnd;
    hwnd = active;
  }
  return hwnd;
}
}  // namespace

// Activates the top-level window first if need be, then moves the focus with WM_KILLFOCUS and
// WM_SETFOCUS. Answers the previous focus window, but null when the request is refused: window
// gone, or it or an ancestor disabled or minimised.
HWND SetFocus(HWND hwnd) {
  auto& s = S();
  HWND prev = s.focus;
  if (hwnd) {
    if (!Live(hwnd) || hwnd == s.desktop) return nullptr;
    hwnd = FocusInActiveMdiChild(hwnd);
    if (!hwnd) return nullptr;
    for (Window* w = Live(hwnd); w && w->handle != s.desktop; w = Live(w->parent))
      if (w->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
    HWND root = Root(hwnd);
    if (root != s.active) {
      SetActiveWindow(root);
      // The handlers of the activation may have destroyed the window or activated another, and the
      // focus must not go to an inactive tree. They may also have set this very focus already.
      if (!Live(hwnd) || s.active != root) return nullptr;
      if (s.focus == hwnd) return prev;
    }
  }
  if (s.focus == hwnd) return prev;
  // Read again, since the activation may have moved the focus after prev was taken; WM_KILLFOCUS
  // has to go to the present holder.
  HWND old = s.focus;
  // Stored before the messages, so GetFocus gives the new window inside the WM_KILLFOCUS handler.
  // If that handler moves the focus elsewhere, the WM_SETFOCUS below is left out.
  s.focus = hwnd;
  if (Live(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && s.focus == hwnd && Live(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return prev;
}

HWND GetFocus() { return S().focus; }

namespace {
void BroadcastActivateApp(bool active) {
  std::vector<HWND> tops = Object(S().desktop)->children;
  for (HWND h : tops)
    if (Live(h)) SendMessage(h, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}
}  // namespace

// Makes the top-level window of hwnd active: the old one is told first, then the application if it
// was inactive, then the new one, which is raised and given the focus. Null deactivates all.
// SetFocus calls this only when its root is not the active window, so the two do not call each
// other endlessly.
HWND SetActiveWindow(HWND hwnd) {
  auto& s = S();
  if (hwnd) {
    hwnd = Root(hwnd);
    if (!hwnd || hwnd == s.desktop) return nullptr;
  }
  HWND old = s.active;
  if (old == hwnd) return old;
  s.active = hwnd;
  MarkCaption(old);
  MarkCaption(hwnd);
  if (Live(old)) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    if (Live(old))
      SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, static_cast<WORD>(IsIconic(old))),
                  reinterpret_cast<LPARAM>(hwnd));
    // The handler activated another window. That nested call has run to its end, so going on would
    // undo it.
    if (s.active != hwnd) return old;
  }
  if (hwnd && !s.appActive) {
    s.appActive = true;
    BroadcastActivateApp(true);
  } else if (!hwnd && s.appActive) {
    s.appActive = false;
    BroadcastActivateApp(false);
  }
  if (!hwnd) {
    if (s.focus) SetFocus(nullptr);
    return old;
  }
  if (!Live(hwnd) || s.active != hwnd) return old;
  Restack(Live(hwnd), HWND_TOP);
  SendMessage(hwnd, WM_NCACTIVATE, 1, 0);
  if (Live(hwnd))
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, static_cast<WORD>(IsIconic(hwnd))),
                reinterpret_cast<LPARAM>(old));
  // WM_ACTIVATE may already have put the focus somewhere inside the window, and then it stays. A
  // minimised window becomes active without the focus.
  if (s.active == hwnd && Live(hwnd) && (!s.focus || Root(s.focus) != hwnd)) {
    if (IsIconic(hwnd))
      SetFocus(nullptr);
    else
      SetFocus(hwnd);
  }
  return old;
}

HWND GetActiveWindow() { return S().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!Live(hwnd)) return 0;
  SetActiveWindow(hwnd);
  return 1;
}

// The active window is remembered while the application is in the background, but it is the
// foreground window only while the application is active.
HWND GetForegroundWindow() { return S().appActive ? S().active : nullptr; }

// Reports that the application as a whole gained or lost activation. s.active stays the same, so
// the same window is active again on return. On leaving, the window hears before the
// WM_ACTIVATEAPP round; on coming back, after it.
void wcSetAppActive(bool active) {
  auto& s = S();
  if (active == s.appActive) return;
  s.appActive = active;
  HWND a = s.active;
  MarkCaption(a);
  if (!active && Live(a)) {
    SendMessage(a, WM_NCACTIVATE, 0, 0);
    if (Live(a)) SendMessage(a, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  }
  BroadcastActivateApp(active);
  if (active && Live(a)) {
    SendMessage(a, WM_NCACTIVATE, 1, 0);
    if (Live(a)) SendMessage(a, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  }
}

HWND SetCapture(HWND hwnd) {
  auto& s = S();
  HWND old = s.capture;
  // A handle that is not live leaves the present capture in place. Null is the way to release it.
  if (hwnd && !Live(hwnd)) return old;
  if (old == hwnd) return old;
  // Stored first, so that the previous holder finds the new state when WM_CAPTURECHANGED reaches
  // it. It gets this message on a release too, with a null lParam.
  s.capture = hwnd;
  if (Live(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  SetCapture(nullptr);
  return 1;
}

HWND GetCapture() { return S().capture; }
