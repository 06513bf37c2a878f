// Update regions, paint generation, scrolling and the scroll bars of windows.
#include <algorithm>

#include "platform/wincore/wcstate.h"

using namespace wc;

namespace wc {

// A window owes a paint for any of three reasons: an update region, a frame waiting for
// WM_NCPAINT, or an internal paint that has no area. InvalidateTree sets them, UpdateNow and
// FindPaintWindow act on them, and BeginPaint settles all three.
bool NeedsPaint(const Window* w) { return !w->update.IsEmpty() || w->ncPaint || w->internalPaint; }

namespace {
// Depth first, a window before its children. A hidden window ends the search of its whole subtree,
// whatever its children still owe.
HWND FindPaintUnder(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (NeedsPaint(w)) return hwnd;
  for (HWND c : w->children)
    if (HWND found = FindPaintUnder(c)) return found;
  return nullptr;
}
}  // namespace

HWND FindPaintWindow(HWND root) {
  auto& s = S();
  // The flag saves walking every window when nothing is owed. Only a search of the whole desktop
  // that finds nothing may clear it; a search under one root proves nothing about the other
  // windows.
  if (!s.paintMaybe) return nullptr;
  // FindPaintUnder looks only downwards, so hidden ancestors of root must be ruled out here.
  if (root) return IsVisibleChain(root) ? FindPaintUnder(root) : nullptr;
  for (HWND top : Object(s.desktop)->children)
    if (HWND found = FindPaintUnder(top)) return found;
  s.paintMaybe = false;
  return nullptr;
}

namespace {
// The top-level window of a shown window, else null.
Window* ShownTop(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w || hwnd == S().desktop) return nullptr;
  for (;;) {
    if (!(w->style & WS_VISIBLE)) return nullptr;
    if (IsTopLevel(w)) return w;
    w = Live(w->parent);
    if (!w) return nullptr;
  }
}

// Adds a screen rectangle (null: all of it) to a top-level window's change.
void MarkTop(Window* top, const RECT* screen) {
  RECT area = screen ? IntersectRects(*screen, top->rect) : top->rect;
  if (IsEmptyRect(area)) return;
  // The change is kept relative to the window's top left corner, frame included. With the window
  // at (100,50), screen area (120,80)-(140,90) is stored as (20,30)-(40,40).
  area = OffsetRectBy(area, -top->rect.left, -top->rect.top);
  RECT& c = top->pictureChange;
  // An empty change is replaced, not joined, since joining with the zero rectangle would stretch
  // it to the corner. Later marks grow one bounding box, so (0,0)-(10,10) and (90,90)-(100,100)
  // give (0,0)-(100,100).
  if (IsEmptyRect(c))
    c = area;
  else
    c = RECT{std::min(c.left, area.left), std::min(c.top, area.top), std::max(c.right, area.right),
             std::max(c.bottom, area.bottom)};
  ++top->pictureGeneration;
}

// A window's rect and client are held in its parent's client coordinates, so the parent's client
// origin takes either of them to the screen.
RECT ScreenRectOf(const Window* w, const RECT& inParent) {
  POINT o = ClientOrigin(w->parent);
  return OffsetRectBy(inParent, o.x, o.y);
}
}  // namespace

void MarkPicture(HWND hwnd, const RECT& screen) {
  if (Window* top = ShownTop(hwnd)) MarkTop(top, &screen);
}

void MarkWindow(HWND hwnd) {
  Window* w = Live(hwnd);
  if (w) MarkPicture(hwnd, ScreenRectOf(w, w->rect));
}

// Marks the full-width band between the window's top edge and its client area. A window whose
// client area starts at its top edge has no such band and marks nothing.
void MarkCaption(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w) return;
  RECT wr = ScreenRectOf(w, w->rect);
  RECT band{wr.left, wr.top, wr.right, ScreenRectOf(w, w->client).top};
  if (band.bottom > band.top) MarkPicture(hwnd, band);
}

// Applies RDW_INVALIDATE/RDW_VALIDATE and their erase and frame flags to the
// window and, as the flags and WS_CLIPCHILDREN say, to its children. rect is
// in the window's client coordinates (null: all of it).
void InvalidateTree(HWND hwnd, const RECT* rect, UINT flags) {
  Window* w = Live(hwnd);
  // Hidden windows collect no update area, and neither do the children below them.
  if (!w || !(w->style & WS_VISIBLE)) return;
  RECT client = ClientRectOf(w);
  RECT area = rect ? IntersectRects(*rect, client) : client;
  if (flags & RDW_INVALIDATE) {
    NotePaint();
    w->update.Add(area);
    if ((flags & RDW_ERASE) && !IsEmptyRect(area)) w->erase = true;
    if (flags & RDW_FRAME) w->ncPaint = true;
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    // The frame lies outside the client area, so a frame repaint marks the whole window rectangle;
    // otherwise only the client part given is marked.
    if (flags & RDW_FRAME) {
      MarkWindow(hwnd);
    } else if (!IsEmptyRect(area)) {
      POINT o = ClientOrigin(hwnd);
      MarkPicture(hwnd, OffsetRectBy(area, o.x, o.y));
    }
  } else if (flags & RDW_VALIDATE) {
    if (rect)
      w->update.Subtract(area);
    else
      w->update.Clear();
    if (w->update.IsEmpty() && (flags & RDW_NOERASE)) w->erase = false;
    if (flags & RDW_NOFRAME) w->ncPaint = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    // An erase is owed only together with an update region, so it lapses once nothing is left to
    // paint.
    if (w->update.IsEmpty()) w->erase = false;
  }
  // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither flag, WS_CLIPCHILDREN keeps the
  // children out.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  for (HWND c : w->children) {
    Window* cw = Live(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    RECT overlap = IntersectRects(area, cw->rect);
    if (IsEmptyRect(overlap)) continue;
    // For a child with rect (10,10)-(110,60) and client (12,30)-(108,58), area (0,0)-(50,40)
    // overlaps in (10,10)-(50,40), which becomes (-2,-20)-(38,10) here. The call below clips that
    // to (0,0)-(38,10).
    RECT inChild = OffsetRectBy(overlap, -cw->client.left, -cw->client.top);
    UINT childFlags = flags;
    // An overlap that reaches outside the child's client area touches its frame, which must then
    // be painted as well.
    if ((flags & RDW_INVALIDATE) && overlap != IntersectRects(overlap, cw->client)) childFlags |= RDW_FRAME;
    if ((flags & RDW_INVALIDATE) && !rect) childFlags |= RDW_FRAME;
    InvalidateTree(c, rect ? &inChild : nullptr, childFlags);
  }
}

}  // namespace wc

namespace {
// Sends WM_PAINT directly, parent before children, so the handlers have run by the time this
// returns.
void UpdateNow(HWND hwnd, bool allChildren) {
  Window* w = Live(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (NeedsPaint(w)) {
    // The WM_PAINT handler may destroy the window, so it is pinned here and looked up again below
    // before its children are read.
    Pin pin(hwnd);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!pin.Alive()) return;
    // A window that did not validate is validated here, so updating ends.
    if (pin->internalPaint) pin->internalPaint = false;
  }
  w = Live(hwnd);
  if (!w) return;
  if (!allChildren && (w->style & WS_CLIPCHILDREN)) return;
  // Works on a copy because paint handlers may add, remove or reorder children; a child destroyed
  // meanwhile fails the Live test in its own call.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) UpdateNow(c, allChildren);
}

// Paints the frame, then the background, and leaves the update region alone, so WM_PAINT still
// follows. Each flag is cleared before its message is sent, so a request the handler makes is kept
// for later.
void EraseNow(HWND hwnd) {
  Window* w = Live(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return;
  Pin pin(hwnd);
  if (pin->ncPaint) {
    pin->ncPaint = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  }
  if (pin.Alive() && pin->erase) {
    pin->erase = false;
    HDC dc = GetDC(hwnd);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
  }
}
}  // namespace

// A null window reaches RedrawWindow as the desktop and so invalidates every visible top-level
// window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  auto& s = S();
  if (!hwnd) hwnd = s.desktop;
  if (!Live(hwnd)) return 0;
  RECT box;
  // A region counts only when no rect is given, and then as its bounding box: an L-shaped region
  // redraws the whole box around it.
  if (!rect && region && s.dc.regionBox && s.dc.regionBox(region, &box)) rect = &box;
  if (hwnd == s.desktop) {
    // The desktop passes the request on to each top-level window as a whole. The list is copied
    // because an immediate update runs handlers that may change it.
    std::vector<HWND> tops = Object(hwnd)->children;
    for (HWND t : tops) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return 1;
  }
  // A window hidden itself or through an ancestor answers success, though nothing is recorded for
  // it.
  if (!IsVisibleChain(hwnd)) return 1;
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE)) InvalidateTree(hwnd, rect, flags);
  if (flags & RDW_UPDATENOW) {
    UpdateNow(hwnd, (flags & RDW_ALLCHILDREN) != 0);
    wcPoll(true);
  } else if (flags & RDW_ERASENOW)
    EraseNow(hwnd);
  return 1;
}

// Updates every visible descendant too, even below a window with WS_CLIPCHILDREN.
BOOL UpdateWindow(HWND hwnd) {
  if (!Live(hwnd)) return 0;
  UpdateNow(hwnd, true);
  wcPoll(true);
  return 1;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Window* w = Live(hwnd);
  if (!w) return 0;
  // The bounds and the answer are taken before EraseNow, whose handlers may change the region or
  // destroy the window; w must not be used after that call.
  RECT b = w->update.Bounds();
  if (rect) *rect = b;
  bool any = !w->update.IsEmpty();
  if (any && erase && w->erase) {
    EraseNow(hwnd);
  }
  return any ? 1 : 0;
}

std::vector<RECT> wcGetUpdateRects(HWND hwnd) {
  Window* w = Live(hwnd);
  return w ? w->update.Rects() : std::vector<RECT>{};
}

// Marks the composed picture as changed without touching any update region, so no WM_PAINT
// results. With a window and a rectangle, the rectangle is clipped to the top-level window, not to
// hwnd.
void wcInvalidatePicture(HWND hwnd, const RECT* screenRect) {
  auto& s = S();
  if (hwnd) {
    if (Window* top = ShownTop(hwnd)) {
      if (screenRect)
        MarkTop(top, screenRect);
      else
        MarkWindow(hwnd);
    }
    return;
  }
  for (HWND h : Object(s.desktop)->children)
    if (Window* top = Live(h); top && (top->style & WS_VISIBLE)) MarkTop(top, screenRect);
}

void wcInvalidateCaption(HWND hwnd) { MarkCaption(hwnd); }

// The count goes up with each mark and wcClearPictureChange does not reset it, so a caller detects
// a change by comparing it with the value it kept.
DWORD wcGetPictureGeneration(HWND hwnd) {
  Window* top = Live(Root(hwnd));
  return top ? top->pictureGeneration : 0;
}

bool wcGetPictureChange(HWND top, RECT* changed) {
  Window* w = Live(top);
  if (!w || !IsTopLevel(w)) return false;
  // The window may have shrunk since the marks were made: a change of (0,0)-(300,200) in a window
  // now 200 by 100 gives (0,0)-(200,100).
  RECT c = IntersectRects(w->pictureChange, RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
  if (IsEmptyRect(c)) return false;
  if (changed) *changed = c;
  return true;
}

void wcClearPictureChange(HWND top) {
  if (Window* w = Live(top)) w->pictureChange = RECT{};
}

// Order matters: frame first, then the update region is taken and cleared, then the background is
// erased.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Pin pin(hwnd);
  if (!pin.Alive() || !paint) return nullptr;
  if (pin->ncPaint) {
    pin->ncPaint = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!pin.Alive()) return nullptr;
  }
  paint->rcPaint = pin->update.Bounds();
  // The rectangles are copied and the region cleared before WM_ERASEBKGND and the caller's
  // drawing, so whatever is invalidated from then on waits for the next paint instead of being
  // lost.
  const std::vector<RECT> update = pin->update.Rects();
  bool erase = pin->erase;
  pin->update.Clear();
  pin->erase = false;
  pin->internalPaint = false;
  auto& s = S();
  // Without update rectangles, as after a purely internal paint, the plain client DC is used.
  if (s.dc.paint && !update.empty()) {
    paint->hdc = s.dc.paint(hwnd, update);
  } else {
    paint->hdc = s.dc.get ? s.dc.get(hwnd, false) : nullptr;
  }
  paint->fErase = 0;
  // fErase is 1 only when an erase was due and the handler answered zero, which leaves the
  // background to the painter.
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? 0 : 1;
  return paint->hdc;
}

// Only gives the DC back; BeginPaint has already validated the window.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return 1;
}

HDC GetDC(HWND hwnd) {
  auto& s = S();
  if (hwnd && !Live(hwnd)) return nullptr;
  return s.dc.get ? s.dc.get(hwnd, false) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  auto& s = S();
  if (hwnd && !Live(hwnd)) return nullptr;
  return s.dc.get ? s.dc.get(hwnd, true) : nullptr;
}

// The window is not checked, so a DC can still be given back after its window was destroyed during
// painting.
int ReleaseDC(HWND hwnd, HDC dc) {
  auto& s = S();
  if (!dc) return 0;
  if (s.dc.release) s.dc.release(hwnd, dc);
  return 1;
}

// Moves the pixels and the pending update, then works out the strip left bare. In a 100 by 100
// client scrolled by dy -10, a pending (0,50)-(100,60) becomes (0,40)-(100,50) and
// (0,90)-(100,100) is uncovered.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip, HRGN, RECT* updateRect,
                   UINT flags) {
  auto& s = S();
  Pin pin(hwnd);
  if (!pin.Alive()) return ERROR_REGION;
  RECT client = ClientRectOf(pin.get());
  RECT area = rect ? IntersectRects(*rect, client) : client;
  RECT clipTo = clip ? IntersectRects(*clip, client) : client;
  RECT visible = IntersectRects(area, clipTo);
  if (s.dc.scroll && IsVisibleChain(hwnd)) s.dc.scroll(hwnd, dx, dy, visible);
  // The pending update moves with the pixels.
  Region moved;
  Region kept;
  for (const RECT& r : pin->update.Rects()) {
    // Each pending rectangle is split: the part inside the scrolled area moves and is later
    // clipped, the rest stays where it was.
    RECT inside = IntersectRects(r, area);
    if (!IsEmptyRect(inside)) moved.Add(OffsetRectBy(inside, dx, dy));
    Region rest;
    rest.Add(r);
    rest.Subtract(area);
    for (const RECT& o : rest.Rects()) kept.Add(o);
  }
  moved.Clip(clipTo);
  pin->update.Clear();
  NotePaint();
  for (const RECT& r : kept.Rects()) pin->update.Add(r);
  for (const RECT& r : moved.Rects()) pin->update.Add(r);
  Region uncovered;
  uncovered.Add(visible);
  // What was visible, less where the scrolled area now lies, is what no moved pixel covers.
  uncovered.Subtract(OffsetRectBy(area, dx, dy));
  if (updateRect) *updateRect = uncovered.Bounds();
  if (flags & SW_INVALIDATE)
    for (const RECT& r : uncovered.Rects())
      InvalidateTree(hwnd, &r, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0u) | RDW_NOCHILDREN);
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids = pin->children;
    for (HWND c : kids) {
      Window* cw = Live(c);
      if (!cw) continue;
      // When only part of the window scrolls, children that do not touch that part stay in place.
      if (rect && IsEmptyRect(IntersectRects(cw->rect, area))) continue;
      SetWindowPos(c, nullptr, cw->rect.left + dx, cw->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  // ERROR_REGION is answered only for a dead window, which is how ScrollWindow tells failure from
  // a scroll that uncovers nothing.
  return uncovered.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  // Children move only when the whole client area scrolls; with a rect they stay.
  UINT flags = SW_INVALIDATE | SW_ERASE | (rect ? 0u : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, rect, clip, nullptr, nullptr, flags) != ERROR_REGION ? 1 : 0;
}

// ---- Scroll bars of windows --------------------------------------------------
namespace {
// Answers null for a dead window or any bar other than SB_HORZ and SB_VERT. The pointer leads into
// the window itself, so it must be fetched again after anything that sends messages.
ScrollBar* Bar(HWND hwnd, int bar) {
  Window* w = Live(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->bars[bar];
}

DWORD BarStyle(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

bool SameBar(const ScrollBar& a, const ScrollBar& b) {
  return a.min == b.min && a.max == b.max && a.page == b.page && a.pos == b.pos && a.track == b.track &&
         a.disabled == b.disabled;
}

// Marks the strip of the window's picture that holds one of its bars.
void MarkBar(HWND hwnd, int bar) {
  Window* w = Live(hwnd);
  if (!w) return;
  POINT o = ClientOrigin(w->parent);
  RECT wr = OffsetRectBy(w->rect, o.x, o.y);
  RECT cr = OffsetRectBy(w->client, o.x, o.y);
  MarkPicture(hwnd, bar == SB_VERT ? RECT{cr.right, wr.top, wr.right, wr.bottom}
                                   : RECT{wr.left, cr.bottom, wr.right, wr.bottom});
}

int ClampPos(const ScrollBar& b, int pos) {
  // The last page must still fit: range 0..99 with page 10 allows positions up to 90, so 95
  // becomes 90. Pages 0 and 1 both allow the full range. The inner max below keeps the bounds in
  // order when the page exceeds the range.
  int maxPos = b.max - std::max(static_cast<int>(b.page) - 1, 0);
  return std::clamp(pos, b.min, std::max(b.min, maxPos));
}

void ShowBar(HWND hwnd, int bar, bool show) {
  Window* w = Live(hwnd);
  if (!w) return;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : BarStyle(bar);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  // Stopping when the style is unchanged avoids a needless frame recalculation; a real change
  // needs one, since a bar takes its room from the client area.
  if (style == w->style) return;
  w->style = style;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  // A scroll-bar control keeps its own numbers.
  if (bar == SB_CTL)
    return info && Live(hwnd)
               ? static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                              reinterpret_cast<LPARAM>(info)))
               : 0;
  ScrollBar* b = Bar(hwnd, bar);
  if (!b || !info) return 0;
  const ScrollBar before = *b;
  if (info->fMask & SIF_RANGE) {
    b->min = info->nMin;
    b->max = info->nMax;
  }
  // The page is capped at the number of positions, 100 for 0..99, so a new range has to be stored
  // first.
  if (info->fMask & SIF_PAGE) b->page = std::min<UINT>(info->nPage, static_cast<UINT>(std::max(b->max - b->min + 1, 0)));
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  // Done even when no position is given, because a new range or page can leave the old one
  // outside: position 90 with page 10 becomes 40 when the range shrinks to 0..49.
  b->pos = ClampPos(*b, b->pos);
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar is needed when there is more than one position to scroll to: for 0..99, page 10 needs
    // it and page 100 does not. SIF_DISABLENOSCROLL keeps an unneeded bar visible but disabled.
    bool needed = b->min < b->max - std::max(static_cast<int>(b->page) - 1, 0);
    if (info->fMask & SIF_DISABLENOSCROLL) {
      b->disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      ShowBar(hwnd, bar, true);
    } else {
      ShowBar(hwnd, bar, needed);
    }
  }
  // ShowBar may resize the client area and run handlers that destroy the window, so the earlier
  // pointer is not trusted.
  b = Bar(hwnd, bar);
  if (b && !SameBar(before, *b)) MarkBar(hwnd, bar);
  return b ? b->pos : 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (bar == SB_CTL)
    return info && Live(hwnd) ? static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)))
                              : 0;
  ScrollBar* b = Bar(hwnd, bar);
  if (!b || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->track;
  return 1;
}

// For a window's own bar, answers the position before the call; the new one is clamped by
// SetScrollInfo.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL)
    return Live(hwnd) ? static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw)) : 0;
  ScrollBar* b = Bar(hwnd, bar);
  if (!b) return 0;
  int old = b->pos;
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return Live(hwnd) ? static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0)) : 0;
  ScrollBar* b = Bar(hwnd, bar);
  return b ? b->pos : 0;
}

// Going through SetScrollInfo means a new range also clamps the position and shows or hides the
// bar: 0..0 hides it.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (bar == SB_CTL) {
    if (!Live(hwnd)) return 0;
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    return 1;
  }
  if (!Bar(hwnd, bar)) return 0;
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos;
  si.nMax = maxPos;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return 1;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  if (bar == SB_CTL) {
    if (!Live(hwnd)) return 0;
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    return 1;
  }
  ScrollBar* b = Bar(hwnd, bar);
  if (!b) return 0;
  if (minPos) *minPos = b->min;
  if (maxPos) *maxPos = b->max;
  return 1;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!Live(hwnd) || bar == SB_CTL) return 0;
  ShowBar(hwnd, bar, show != 0);
  return 1;
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  // The vertical bar is tried only if the horizontal one succeeded.
  if (bar == SB_BOTH) return EnableScrollBar(hwnd, SB_HORZ, arrows) && EnableScrollBar(hwnd, SB_VERT, arrows);
  ScrollBar* b = Bar(hwnd, bar);
  if (!b) return 0;
  if (b->disabled != arrows) MarkBar(hwnd, bar);
  // SetScrollInfo writes this same field under SIF_DISABLENOSCROLL, so a later range or page
  // change made with that flag replaces the state set here.
  b->disabled = arrows;
  return 1;
}
