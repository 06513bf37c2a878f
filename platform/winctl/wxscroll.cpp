// Scroll-bar controls and tab controls.
#include <algorithm>
#include <cstring>

#include "platform/winctl/wximpl.h"

namespace wx {
namespace {

// Implements the window procedures of a scroll bar and a tab control, with per-window state
// fetched through Track on each message. The scroll bar does not change its own position on user
// input: it reports a scroll code to the parent, which answers with SBM_SETPOS or
// SBM_SETSCROLLINFO, and Measure supplies the layout for both painting and mouse handling. The tab
// control switches tabs itself, but asks the parent first through TCN_SELCHANGING and reports
// afterwards through TCN_SELCHANGE. Because the parent runs code inside these calls, the window is
// checked again before it is used further at several points.
struct ScrollBar : State {
  int min = 0, max = 100, pos = 0;
  UINT page = 0;
  int track = 0;
  bool dragging = false;
  int grab = 0;  // where in the thumb the mouse took it
};

bool Vertical(HWND hwnd) { return (Style(hwnd) & SBS_VERT) != 0; }

// The highest position still shows a full page at the end: range 0 to 100 with page 10 stops at
// 100 - 9 = 91. Page 0 or 1 allows the whole range, and the result is never below min.
int MaxPos(const ScrollBar& b) { return std::max(b.min, b.max - std::max(static_cast<int>(b.page) - 1, 0)); }

struct Geometry {
  int length = 0, arrow = 0, thumb = 0, thumbPos = 0, trackLength = 0;
};

// Works along the bar's long axis only, so one calculation serves both orientations. The position
// is a parameter because painting during a drag uses the dragged position instead of the stored
// one.
Geometry Measure(HWND hwnd, const ScrollBar& b, int pos) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Geometry g;
  bool vert = Vertical(hwnd);
  g.length = vert ? rc.bottom : rc.right;
  int breadth = vert ? rc.right : rc.bottom;
  // Arrows are square until the bar is too short for two of them, and then they take half each.
  g.arrow = std::min(breadth, g.length / 2);
  g.trackLength = std::max(0, g.length - 2 * g.arrow);
  int span = b.max - b.min + 1;
  // The thumb covers the share of the track that the page covers of the range: a 168-pixel track,
  // page 10 and range 0 to 100 give 168 * 10 / 101 = 16. Without a page it is as long as an arrow.
  g.thumb = b.page && span > 0 ? static_cast<int>(static_cast<long>(g.trackLength) * b.page / span) : g.arrow;
  // Keeps the thumb at least 8 pixels long for the mouse, but not longer than the track.
  g.thumb = std::min(std::max(g.thumb, std::min(8, g.trackLength)), g.trackLength);
  // At least 1, because it is the divisor below and is 0 when there is nothing to scroll.
  int range = std::max(MaxPos(b) - b.min, 1);
  // For a bar 200 long and 16 wide with that thumb, position 91 gives 16 + 152 * 91 / 91 = 168, so
  // the thumb ends at 184, where the second arrow begins.
  g.thumbPos = g.arrow + static_cast<int>(static_cast<long>(g.trackLength - g.thumb) * (pos - b.min) / range);
  return g;
}

// The message has only 16 bits for the position. A parent with a larger range can read the full
// value through SBM_GETSCROLLINFO with SIF_TRACKPOS during a drag.
void SendScroll(HWND hwnd, UINT code, int pos = 0) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
              MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

RECT Span(HWND hwnd, int from, int to) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return Vertical(hwnd) ? RECT{0, from, rc.right, to} : RECT{from, 0, to, rc.bottom};
}

void PaintBar(HWND hwnd, ScrollBar& b, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // During a drag the thumb follows the mouse through track, whether or not the parent has updated
  // pos yet.
  Geometry g = Measure(hwnd, b, b.dragging ? b.track : b.pos);
  bool vert = Vertical(hwnd);
  // A bar with nothing to scroll is drawn like a disabled one, with grey arrows and no thumb.
  bool enabled = IsWindowEnabled(hwnd) && MaxPos(b) > b.min;
  HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORSCROLLBAR);
  (void)back;  // the track has the scroll-bar colour of the system
  FillSolid(dc, rc, GetSysColor(COLOR_SCROLLBAR));
  RECT a1 = Span(hwnd, 0, g.arrow), a2 = Span(hwnd, g.length - g.arrow, g.length);
  for (RECT* a : {&a1, &a2}) {
    FillSolid(dc, *a, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, *a);
  }
  COLORREF glyph = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  ArrowGlyph(dc, a1, vert ? Arrow::kUp : Arrow::kLeft, glyph);
  ArrowGlyph(dc, a2, vert ? Arrow::kDown : Arrow::kRight, glyph);
  if (enabled && g.trackLength > 0) {
    RECT thumb = Span(hwnd, g.thumbPos, g.thumbPos + g.thumb);
    FillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
    RaisedEdge(dc, thumb);
  }
}

// MaxPos is never less than min, which std::clamp needs of its bounds.
int Clamp(const ScrollBar& b, int pos) { return std::clamp(pos, b.min, MaxPos(b)); }

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto b = Track<ScrollBar>(hwnd, message);
  if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Painting fills the whole client area, so erasing it first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintBar(hwnd, *b, p.dc());
      return 0;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, 0); return 0;
    case SBM_SETPOS: {
      int old = b->pos;
      b->pos = Clamp(*b, static_cast<int>(wParam));
      if (lParam && b->pos != old) InvalidateRect(hwnd, nullptr, 0);
      return old;
    }
    case SBM_GETPOS: return b->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      b->min = static_cast<int>(wParam);
      b->max = static_cast<int>(lParam);
      // The old position may lie outside the new range, so it is pulled in before it is returned.
      b->pos = Clamp(*b, b->pos);
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(hwnd, nullptr, 0);
      return b->pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = b->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = b->max;
      return 0;
    case SBM_SETSCROLLINFO: {
      const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return 0;
      if (si->fMask & SIF_RANGE) {
        b->min = si->nMin;
        b->max = si->nMax;
      }
      // The range comes first, so the page is limited by the new span: range 0 to 9 caps a page of
      // 50 at 10.
      if (si->fMask & SIF_PAGE) b->page = std::min<UINT>(si->nPage, static_cast<UINT>(std::max(b->max - b->min + 1, 0)));
      if (si->fMask & SIF_POS) b->pos = si->nPos;
      // Clamped once range, page and position are all in place, since both ends of the limit
      // depend on them. This also corrects a position that was not part of the call.
      b->pos = Clamp(*b, b->pos);
      if (wParam) InvalidateRect(hwnd, nullptr, 0);
      return b->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return 0;
      if (si->fMask & SIF_RANGE) {
        si->nMin = b->min;
        si->nMax = b->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = b->page;
      if (si->fMask & SIF_POS) si->nPos = b->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b->dragging ? b->track : b->pos;
      return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (Style(hwnd) & WS_TABSTOP) SetFocus(hwnd);
      // Taking the focus runs other windows' handlers, which may destroy this bar. A bar with
      // nothing to scroll ignores the press.
      if (!IsWindow(hwnd) || MaxPos(*b) <= b->min) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int at = Vertical(hwnd) ? pt.y : pt.x;
      Geometry g = Measure(hwnd, *b, b->pos);
      if (at >= g.thumbPos && at < g.thumbPos + g.thumb && at >= g.arrow && at < g.length - g.arrow) {
        b->dragging = true;
        b->track = b->pos;
        // Remembers the offset within the thumb, so the same spot stays under the mouse and the
        // thumb does not jump at the first move.
        b->grab = at - g.thumbPos;
        SetCapture(hwnd);
        return 0;
      }
      // A press off the thumb is a line step on an arrow and a page step on the track, towards the
      // side of the thumb that was hit. The vertical codes have the same values as the horizontal
      // ones, so one set does for both.
      UINT code = at < g.arrow ? SB_LINEUP : at >= g.length - g.arrow ? SB_LINEDOWN : at < g.thumbPos ? SB_PAGEUP
                                                                                                    : SB_PAGEDOWN;
      SendScroll(hwnd, code);
      // The parent's handler may have destroyed the bar during the first message.
      if (IsWindow(hwnd)) SendScroll(hwnd, SB_ENDSCROLL);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->dragging) {
        int at = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        Geometry g = Measure(hwnd, *b, b->pos);
        int room = std::max(1, g.trackLength - g.thumb);
        // The reverse of the thumb position in Measure. With 152 pixels of room and positions 0 to
        // 91, a thumb dragged 76 pixels from the track's start gives 76 * 91 / 152 = 45.
        int pos = b->min + static_cast<int>(static_cast<long>(at - b->grab - g.arrow) * (MaxPos(*b) - b->min) / room);
        pos = Clamp(*b, pos);
        // Mouse moves too small to change the position send nothing to the parent.
        if (pos != b->track) {
          b->track = pos;
          InvalidateRect(hwnd, nullptr, 0);
          SendScroll(hwnd, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->dragging) {
        b->dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        SendScroll(hwnd, SB_THUMBPOSITION, b->track);
        if (IsWindow(hwnd)) SendScroll(hwnd, SB_ENDSCROLL);
        // The thumb is drawn from pos again, so it goes back to the old place if the parent did
        // not take the new position.
        InvalidateRect(hwnd, nullptr, 0);
      }
      return 0;
    // Losing the capture to another window ends the drag without an SB_THUMBPOSITION message.
    case WM_CAPTURECHANGED: b->dragging = false; return 0;
    case WM_KEYDOWN: {
      UINT code;
      // Both arrow-key pairs work whatever the bar's orientation. The bar only reports the code
      // and leaves the new position to the parent.
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      SendScroll(hwnd, code);
      if (IsWindow(hwnd)) SendScroll(hwnd, SB_ENDSCROLL);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---- Tab controls ----------------------------------------------------------------
namespace {

// An image of -1 means no icon. The data value belongs to the application and is only stored and
// handed back.
struct TabItem {
  std::string text;
  int image = -1;
  LPARAM data = 0;
};

// cur is the selected tab, or -1 when none is. The focused flag follows the keyboard focus and
// only decides whether the focus rectangle is drawn.
struct Tabs : State {
  std::vector<TabItem> items;
  int cur = -1;
  int focus = 0;
  bool focused = false;
  HIMAGELIST images = nullptr;
};

constexpr int kTabPad = 6;

int StripHeight(const Tabs& t) { return static_cast<int>(Metrics(FontOf(&t)).tmHeight) + 6; }

// Lays the tabs out in one row from x = 2, for painting and hit testing alike, so both agree. A
// 40-pixel label gives 40 + 12 = 52, so the first tab spans 2 to 54 and the next starts at 54. A
// 16-pixel icon adds 19.
std::vector<RECT> TabRects(HWND, const Tabs& t) {
  std::vector<RECT> out;
  int x = 2;
  int h = StripHeight(t);
  for (const TabItem& it : t.items) {
    int w = TextWidth(FontOf(&t), StripPrefix(it.text)) + 2 * kTabPad;
    if (t.images && it.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t.images, &cx, &cy);
      w += cx + 3;
    }
    out.push_back(RECT{x, 2, x + w, h});
    x += w;
  }
  return out;
}

void PaintTabs(HWND hwnd, Tabs& t, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORDLG);
  FillRect(dc, &rc, back);
  int h = StripHeight(t);
  // The body's frame.
  RECT body{rc.left, h, rc.right, rc.bottom};
  // The frame is drawn before the tabs, so the selected tab, which reaches one pixel lower, covers
  // the frame's top edge and looks joined to the body.
  RaisedEdge(dc, body);
  std::vector<RECT> rects = TabRects(hwnd, t);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    bool sel = static_cast<int>(i) == t.cur;
    if (sel) InflateRect(&r, 2, 0), r.top -= 2, r.bottom += 1;
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    FillSolid(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillSolid(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillSolid(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillSolid(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, GetSysColor(COLOR_3DDKSHADOW));
    FillSolid(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
    RECT label = r;
    label.left += kTabPad;
    const TabItem& it = t.items[i];
    if (t.images && it.image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t.images, &cx, &cy);
      ImageList_Draw(t.images, it.image, dc, label.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      // The same 3-pixel gap is counted in TabRects. The two must change together or the label no
      // longer fits its tab.
      label.left += cx + 3;
    }
    Text(dc, FontOf(&t), it.text, label, DT_LEFT | DT_SINGLELINE | DT_VCENTER, GetSysColor(COLOR_BTNTEXT), enabled);
    if (sel && t.focused) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }
}

// Handles changes made by the user or by TCM_SETCURFOCUS. The parent refuses by answering
// TCN_SELCHANGING with nonzero, and picking the current tab or one out of range does nothing.
bool ChangeSelection(HWND hwnd, Tabs& t, int to) {
  if (to == t.cur || to < 0 || to >= static_cast<int>(t.items.size())) return false;
  NMHDR h;
  if (NotifyParent(hwnd, &h, TCN_SELCHANGING)) return false;
  // The parent may have destroyed the control while it handled the question.
  if (!IsWindow(hwnd)) return false;
  // Set before TCN_SELCHANGE, so a parent that asks for TCM_GETCURSEL in its handler gets the new
  // tab.
  t.cur = t.focus = to;
  InvalidateRect(hwnd, nullptr, 0);
  NotifyParent(hwnd, &h, TCN_SELCHANGE);
  return true;
}

// Copies only the fields named in the mask, so TCM_SETITEM can change one and leave the rest. A
// null text pointer keeps the old text.
bool FillItem(TabItem& it, const TCITEM* in) {
  if (!in) return false;
  if ((in->mask & TCIF_TEXT) && in->pszText) it.text = in->pszText;
  if (in->mask & TCIF_IMAGE) it.image = in->iImage;
  if (in->mask & TCIF_PARAM) it.data = in->lParam;
  return true;
}

}  // namespace

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto t = Track<Tabs>(hwnd, message);
  if (!t) return DefWindowProc(hwnd, message, wParam, lParam);
  // Narrowed to int first, so a caller's -1 stays negative and the range checks below catch it.
  auto index = static_cast<std::intptr_t>(static_cast<int>(wParam));
  int count = static_cast<int>(t->items.size());
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintTabs(hwnd, *t, p.dc());
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      t->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEM: {
      TabItem it;
      if (!FillItem(it, reinterpret_cast<const TCITEM*>(lParam))) return -1;
      // An index past the end appends, and the index actually used is returned.
      std::intptr_t at = std::clamp<std::intptr_t>(index, 0, count);
      t->items.insert(t->items.begin() + at, std::move(it));
      // An insertion at or before the selected tab shifts it: with tab 1 selected, inserting at 0
      // makes it 2. When nothing is selected the first tab becomes current, without a
      // notification.
      if (t->cur >= at) ++t->cur;
      if (t->cur < 0) t->cur = 0;
      InvalidateRect(hwnd, nullptr, 0);
      return at;
    }
    case TCM_SETITEM:
      if (index < 0 || index >= count) return 0;
      FillItem(t->items[static_cast<std::size_t>(index)], reinterpret_cast<const TCITEM*>(lParam));
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    case TCM_GETITEM: {
      auto* out = reinterpret_cast<TCITEM*>(lParam);
      if (!out || index < 0 || index >= count) return 0;
      const TabItem& it = t->items[static_cast<std::size_t>(index)];
      if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        // cchTextMax counts the terminator, so a buffer of 4 takes at most 3 characters.
        // string::copy writes no terminator, hence the next step.
        std::size_t n = std::min(it.text.size(), static_cast<std::size_t>(out->cchTextMax - 1));
        it.text.copy(out->pszText, n);
        out->pszText[n] = 0;
      }
      if (out->mask & TCIF_IMAGE) out->iImage = it.image;
      if (out->mask & TCIF_PARAM) out->lParam = it.data;
      return 1;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return 0;
      t->items.erase(t->items.begin() + index);
      // Deleting the selected tab leaves none selected. Deleting an earlier one moves the index
      // down so that it still names the same item.
      if (t->cur == index) t->cur = -1;
      else if (t->cur > index) --t->cur;
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->cur = -1;
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    case TCM_GETCURSEL: return t->cur;
    // Unlike TCM_SETCURFOCUS, this sends no notification, so a parent can call it from its own
    // handlers without being called back.
    case TCM_SETCURSEL: {
      if (index < 0 || index >= count) return -1;
      int old = t->cur;
      t->cur = t->focus = static_cast<int>(index);
      InvalidateRect(hwnd, nullptr, 0);
      return old;
    }
    case TCM_GETCURFOCUS: return t->focus;
    case TCM_SETCURFOCUS:
      if (index >= 0 && index < count) ChangeSelection(hwnd, *t, static_cast<int>(index));
      return 0;
    case TCM_GETITEMRECT: {
      if (!lParam || index < 0 || index >= count) return 0;
      *reinterpret_cast<RECT*>(lParam) = TabRects(hwnd, *t)[static_cast<std::size_t>(index)];
      return 1;
    }
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!hit) return -1;
      std::vector<RECT> rects = TabRects(hwnd, *t);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], hit->pt)) return static_cast<LRESULT>(i);
      return -1;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      int h = StripHeight(*t);
      // Nonzero wParam turns a display area into the control's outer rectangle, zero does the
      // reverse. With a strip 19 high, a 200 by 100 area becomes 208 by 127.
      if (wParam) {
        r->left -= 4, r->right += 4, r->bottom += 4, r->top -= h + 4;
      } else {
        r->left += 4, r->right -= 4, r->bottom -= 4, r->top += h + 4;
      }
      return 0;
    }
    // The previous list is handed back to the caller and not destroyed here.
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, 0);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case WM_KEYDOWN:
      // Without tabs the remainder below would divide by zero.
      if (count == 0) return 0;
      // Adding count before the remainder wraps the left end: from tab 0 of 3, (0 - 1 + 3) % 3
      // selects tab 2.
      if (wParam == VK_LEFT) ChangeSelection(hwnd, *t, (t->cur - 1 + count) % count);
      if (wParam == VK_RIGHT) ChangeSelection(hwnd, *t, (t->cur + 1) % count);
      return 0;
    case WM_LBUTTONDOWN: {
      TCHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = static_cast<int>(SendMessage(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (i >= 0) {
        ChangeSelection(hwnd, *t, i);
        // The selection change may have destroyed the control, so it is checked before it takes
        // the focus.
        if (IsWindow(hwnd) && (Style(hwnd) & WS_TABSTOP)) SetFocus(hwnd);
      }
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx
