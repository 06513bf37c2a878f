// List boxes (single and multiple selection, owner-drawn fixed and variable, strings and
// item data, tab stops) and drop-down list combo boxes (owner-drawn fixed).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/winctl/wximpl.h"
#include "foundation/alloc.h"

namespace wx {
namespace {

// Runs three window procedures: the list box, the combo box and the combo's dropped list, over one
// shared item model with a current index and a top index. A procedure fetches its state through
// Track, and helpers change the items first, then the indices that point into them, then the
// scroll bar and the picture. The dropped list holds no items: it looks up the combo's state by
// handle and works on that. Comparing, measuring and drawing of owner-drawn items go to the parent
// by SendMessage, which may destroy the control, so IsWindow is asked after many of these calls.
struct Item {
  std::string text;
  // For owner-drawn lists without strings this is the item itself: the value of the add message
  // lands here and the text stays empty. In lists with strings it is extra data, 0 until set.
  UINT_PTR data = 0;
  int height = 0;  // owner-drawn variable lists
  bool selected = false;  // multiple-selection lists
};

// What list boxes and combo boxes share: the items, in order.
struct Items {
  std::vector<Item> items;
  // -1 when nothing is current. In a multiple-selection list this is the line last clicked or
  // moved to, and the selection itself is in the items' selected flags.
  int cur = -1;
  // First row drawn. For a combo it belongs to the dropped list.
  int top = 0;
  // Height in pixels of the rows that share one height; a variable list passes it to the owner as
  // the suggested height when it measures a row.
  int itemHeight = 0;

  int Count() const { return static_cast<int>(items.size()); }
  // Takes the wide type, so an index from a message is tested before it is cast down to int. The
  // -1 that stands for "none" fails the test.
  bool Valid(std::intptr_t i) const { return i >= 0 && i < Count(); }
};

// Compares byte by byte without regard to case, by tolower. When one text is the start of the
// other the shorter one sorts first, so "ab" comes before "ABC".
int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The casts to unsigned char are needed: tolower is undefined for negative values other than
    // EOF, which bytes above 127 would give where char is signed.
    int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The length is tested first, so the cut piece is as long as the prefix. An empty prefix matches
// every text.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

// Finds an item from start + 1 on, wrapping round: by prefix or whole text
// for lists with strings, by item data otherwise.
int Find(const Items& list, std::intptr_t start, LPARAM key, bool hasStrings, bool exact) {
  int n = list.Count();
  if (n == 0) return -1;
  // A start outside the list begins at item 0. The start item itself is tried last: with 5 items
  // and start 2 the order is 3, 4, 0, 1, 2, so repeating a search moves on to the next match.
  int from = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    const Item& it = list.items[static_cast<std::size_t>(i)];
    // Without strings the key is compared as a number with the item data, and exact has no effect.
    if (!hasStrings) {
      if (it.data == static_cast<UINT_PTR>(key)) return i;
      continue;
    }
    // A null key counts as an empty text: the prefix search then takes the first item it tries,
    // the exact search only an item with empty text.
    const char* s = key ? reinterpret_cast<const char*>(key) : "";
    if (exact ? CompareText(it.text, s) == 0 : StartsWith(it.text, s)) return i;
  }
  return -1;
}

// The index for a new item of a sorted list: after its equals.
int SortedIndex(HWND hwnd, UINT ctlType, const Items& list, const Item& item, bool hasStrings) {
  // Binary search that relies on the items being in order already. Equal items send it to the
  // right: for "b" in a, b, b, c it looks at index 2 (equal, lo = 3), then at index 3 (greater, hi
  // = 3), and answers 3.
  int lo = 0, hi = list.Count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    const Item& other = list.items[static_cast<std::size_t>(mid)];
    int c;
    if (hasStrings) {
      c = CompareText(item.text, other.text);
    } else {
      COMPAREITEMSTRUCT cis;
      cis.CtlType = ctlType;
      cis.CtlID = static_cast<UINT>(Id(hwnd));
      cis.hwndItem = hwnd;
      // The new item is not in the list yet, so it goes out with the index -1; the owner has to
      // compare by the item data.
      cis.itemID1 = 0xFFFFFFFFu;
      cis.itemData1 = item.data;
      cis.itemID2 = static_cast<UINT>(mid);
      cis.itemData2 = other.data;
      // The sign of the parent's answer decides: negative puts the new item before the other one,
      // zero or positive after it. The parent runs its own code here, so the caller tests the
      // window afterwards.
      c = static_cast<int>(SendMessage(GetParent(hwnd), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
    }
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The buffer must have room for the text and its closing zero, while the answer counts the text
// alone. A list without strings writes the item data instead, sizeof(UINT_PTR) bytes. Combo boxes
// use this too: LB_ERR and CB_ERR are both -1.
int CopyText(const Item& item, bool hasStrings, LPARAM buffer) {
  if (!buffer) return static_cast<int>(LB_ERR);
  if (!hasStrings) {
    std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
    return static_cast<int>(sizeof item.data);
  }
  std::memcpy(reinterpret_cast<char*>(buffer), item.text.c_str(), item.text.size() + 1);
  return static_cast<int>(item.text.size());
}

// Callers pass an item that is already out of the vector, with the index it had there, so a
// handler that changes the list does not touch this item.
void SendDelete(HWND hwnd, UINT ctlType, int index, const Item& item) {
  DELETEITEMSTRUCT dis;
  dis.CtlType = ctlType;
  dis.CtlID = static_cast<UINT>(Id(hwnd));
  dis.itemID = static_cast<UINT>(index);
  dis.hwndItem = hwnd;
  dis.itemData = item.data;
  SendMessage(GetParent(hwnd), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

UINT Measure(HWND hwnd, UINT ctlType, UINT itemId, UINT_PTR data, UINT fallback) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ctlType;
  mis.CtlID = static_cast<UINT>(Id(hwnd));
  mis.itemID = itemId;
  // The fallback is filled in before the message, so an owner that leaves the field alone gets the
  // usual height.
  mis.itemHeight = fallback;
  RECT rc;
  GetClientRect(hwnd, &rc);
  mis.itemWidth = static_cast<UINT>(rc.right);
  mis.itemData = data;
  SendMessage(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // At least one pixel, as row heights are used as divisors and a row without height could not be
  // hit or shown.
  return std::max<UINT>(1, mis.itemHeight);
}

// A negative index with a null item is the field of a combo with nothing selected: it goes out as
// item -1 with data 0. The control given here decides the parent and the id, not the window that
// owns the DC.
void DrawOwnerItem(HWND control, UINT ctlType, HDC dc, int index, const Item* item, RECT rc, UINT state,
                   UINT action) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ctlType;
  dis.CtlID = static_cast<UINT>(Id(control));
  dis.itemID = index < 0 ? 0xFFFFFFFFu : static_cast<UINT>(index);
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = control;
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = item ? item->data : 0;
  SendMessage(GetParent(control), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawPlainItem(HDC dc, HFONT font, const Item& item, RECT rc, bool selected, bool focus,
                   const std::vector<int>* tabs, COLORREF text, HBRUSH back) {
  if (selected) {
    FillSolid(dc, rc, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    FillRect(dc, &rc, back);
  }
  FontScope f(dc, font);
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
  // Saved after the font and colours are set, so RestoreDC takes back the clipping alone; the
  // colour and mode are put back by hand below, the font by its scope.
  int save = SaveDC(dc);
  // Without the clip a text wider or taller than its row would run into its neighbours or, in a
  // combo, over the button.
  IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
  // A null pointer means no tab expansion at all, which differs from an empty vector. Tab stops
  // are measured from the place where the text starts, two pixels in, as the last argument says.
  if (tabs)
    TabbedTextOut(dc, rc.left + 2, rc.top, item.text.c_str(), static_cast<int>(item.text.size()),
                  static_cast<int>(tabs->size()), tabs->empty() ? nullptr : tabs->data(), rc.left + 2);
  else
    TextOut(dc, rc.left + 2, rc.top, item.text.c_str(), static_cast<int>(item.text.size()));
  RestoreDC(dc, save);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
  // Comes last, since DrawFocusRect inverts the pixels already there.
  if (focus) DrawFocusRect(dc, &rc);
}

// ---- List boxes ------------------------------------------------------------------
struct ListBox : State {
  Items list;
  // The line the keyboard is on, which shows the focus rectangle. It stays at 0 or above even when
  // nothing is selected or the list is empty.
  int caret = 0;
  int anchor = 0;  // where a Shift+click range starts
  bool focused = false;
  // True between press and release in a single-selection list, while it holds the mouse capture;
  // moves then select the row under the pointer. Losing the capture clears it.
  bool tracking = false;
  std::vector<int> tabs;  // pixels; empty: every 32 dialog units
  // WM_SETREDRAW off: the scroll bar waits (pending) until it is on again.
  bool noRedraw = false;
  // Set by UpdateScroll when it had to skip the scroll bar, cleared by WM_SETREDRAW when it
  // catches up.
  bool scrollPending = false;
};

bool OwnerDrawn(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list the control draws itself must have strings; an owner-drawn one has them only with
// LBS_HASSTRINGS. This decides whether message parameters are read as text pointers or as item
// data.
bool HasStrings(DWORD style) { return !OwnerDrawn(style) || (style & LBS_HASSTRINGS); }
bool Variable(DWORD style) { return (style & LBS_OWNERDRAWVARIABLE) != 0; }
// The two styles behave differently on input: LBS_MULTIPLESEL alone toggles items, LBS_EXTENDEDSEL
// selects ranges with Shift and Ctrl.
bool Multiple(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// An index outside a variable list falls back to the common height, so queries on an empty list
// still get an answer.
int HeightOf(HWND hwnd, const ListBox& lb, int index) {
  if (Variable(Style(hwnd)) && lb.list.Valid(index)) return lb.list.items[static_cast<std::size_t>(index)].height;
  return lb.list.itemHeight;
}

// Positions are counted from the top row at y = 0; rows scrolled off above get negative ones. With
// rows of 16 pixels and top 3, item 5 spans 32 to 48 and item 1 spans -32 to -16.
RECT ItemRect(HWND hwnd, const ListBox& lb, int index) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0;
  if (index >= lb.list.top) {
    for (int i = lb.list.top; i < index; ++i) y += HeightOf(hwnd, lb, i);
  } else {
    for (int i = index; i < lb.list.top; ++i) y -= HeightOf(hwnd, lb, i);
  }
  return RECT{0, y, rc.right, y + HeightOf(hwnd, lb, index)};
}

// Whole items that fit from the top index on.
int VisibleCount(HWND hwnd, const ListBox& lb) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0, n = 0;
  for (int i = lb.list.top; i < lb.list.Count(); ++i) {
    y += HeightOf(hwnd, lb, i);
    if (y > rc.bottom) break;
    ++n;
  }
  // No whole row fits when the list is empty or the top row is taller than the window. The common
  // height then gives the count, and the answer is at least 1 so that paging moves.
  int h = std::max(1, lb.list.itemHeight);
  return std::max(1, n > 0 ? n : static_cast<int>(rc.bottom) / h);
}

// The last top index: the one from which the rows to the end fill the
// client area (at least the last row shows).
int LastTop(HWND hwnd, const ListBox& lb, int height) {
  int y = 0;
  for (int i = lb.list.Count() - 1; i >= 0; --i) {
    y += HeightOf(hwnd, lb, i);
    // Heights 10, 20, 30, 20 in 55 pixels: from the end the sums are 20, 50, then 70 at index 1,
    // so the answer is 2. The min covers a last row that is too tall by itself: it is still a
    // valid top.
    if (y > height) return std::min(i + 1, lb.list.Count() - 1);
  }
  return 0;
}

// Has to run after a change to the number of rows, their heights or the client size. It is also
// what limits the top index, so callers may leave one that is too large.
void UpdateScroll(HWND hwnd, ListBox& lb) {
  DWORD style = Style(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Whole rows only. A client of 100 pixels with rows of 16 gives a page of 6, and 20 items give a
  // last top of 14.
  int page = std::max(1, static_cast<int>(rc.bottom) / std::max(1, lb.list.itemHeight));
  int maxTop = std::max(0, lb.list.Count() - page);
  // Rows of their own heights: the range ends where the last rows fill the
  // list, the page is the rows shown there.
  if (Variable(style)) {
    maxTop = LastTop(hwnd, lb, static_cast<int>(rc.bottom));
    page = std::max(1, lb.list.Count() - maxTop);
  }
  // Done before the redraw test, so the top index is valid for painting and hit tests even while
  // the scroll bar waits.
  lb.list.top = std::clamp(lb.list.top, 0, maxTop);
  // While the list is not redrawn its scroll bar stays as it is: rows added
  // or removed in a batch change it once, when redrawing comes back.
  if (lb.noRedraw) {
    lb.scrollPending = true;
    return;
  }
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  // The range is in rows, up to the last index. The scroll bar subtracts the page itself: range 0
  // to 19 with page 6 stops at 14, the same limit as the top index has.
  si.nMax = std::max(0, lb.list.Count() - 1);
  si.nPage = static_cast<UINT>(page);
  si.nPos = lb.list.top;
  SetScrollInfo(hwnd, SB_VERT, &si, 1);
}

// Accepts any value, such as top - page or the item count. It is limited to the list here and to
// the last full page by UpdateScroll, and the list is repainted only if the top really moved.
void SetTop(HWND hwnd, ListBox& lb, int top) {
  int old = lb.list.top;
  lb.list.top = std::clamp(top, 0, std::max(0, lb.list.Count() - 1));
  UpdateScroll(hwnd, lb);
  if (lb.list.top != old) InvalidateRect(hwnd, nullptr, 0);
}

// Scrolls as little as needed: a row above the view becomes the top row, a row below it the last
// one that fits. An invalid index, as when the selection is cleared, changes nothing.
void EnsureVisible(HWND hwnd, ListBox& lb, int index) {
  if (!lb.list.Valid(index)) return;
  if (index < lb.list.top) {
    SetTop(hwnd, lb, index);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  int top = lb.list.top;
  // Rows may differ in height, so the top moves down one row at a time until everything up to the
  // index fits. Rows of 16 in 48 pixels, top 0, index 4: 80, then 64, then 48, so top 2. A row too
  // tall for the window ends as the top row.
  while (top < index) {
    int y = 0;
    for (int i = top; i <= index; ++i) y += HeightOf(hwnd, lb, i);
    if (y <= rc.bottom) break;
    ++top;
  }
  SetTop(hwnd, lb, top);
}

// Single selection. Both indices are compared, so mouse moves within one row cause no repaint and
// no message. Index -1 clears the selection but leaves the caret in place. The list messages pass
// notify as false: the parent hears of the user's changes, not of its own.
void Select(HWND hwnd, ListBox& lb, int index, bool notify) {
  if (index == lb.list.cur && index == lb.caret) return;
  bool changed = index != lb.list.cur;
  lb.list.cur = index;
  if (index >= 0) lb.caret = index;
  EnsureVisible(hwnd, lb, index);
  InvalidateRect(hwnd, nullptr, 0);
  // Last step, with the state complete, because the parent may query, change or destroy the list
  // while it handles this.
  if (changed && notify && (Style(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

// Multiple-selection lists: sets items first..last (in either order) to
// selected, the others to clear unless keep; notifies once when any changed.
void SelectRange(HWND hwnd, ListBox& lb, int first, int last, bool selected, bool keep, bool notify) {
  // Selecting all of an empty list arrives as 0 and -1; the loop then has no rows to visit.
  if (first > last) std::swap(first, last);
  bool changed = false;
  for (int i = 0; i < lb.list.Count(); ++i) {
    Item& it = lb.list.items[static_cast<std::size_t>(i)];
    // Rows outside the range are visited too, since without keep they must be cleared.
    bool want = (i >= first && i <= last) ? selected : (keep ? it.selected : false);
    changed = changed || want != it.selected;
    it.selected = want;
  }
  InvalidateRect(hwnd, nullptr, 0);
  if (changed && notify && (Style(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

// A click (or arrow key) on item i of a multiple-selection list.
void MultiClick(HWND hwnd, ListBox& lb, int i, bool shift, bool ctrl) {
  // The index must be valid, as it is used without a test. Caret and view are brought up to date
  // before SelectRange, whose notification may run code of the parent.
  DWORD style = Style(hwnd);
  lb.caret = i;
  lb.list.cur = i;
  EnsureVisible(hwnd, lb, i);
  if (!(style & LBS_EXTENDEDSEL)) {
    bool now = !lb.list.items[static_cast<std::size_t>(i)].selected;
    SelectRange(hwnd, lb, i, i, now, true, true);
  } else if (shift) {
    // The anchor is left alone, so a second Shift+click spans from the same start: with anchor 2,
    // clicks on 5 and then 3 leave 2 to 3 selected. Ctrl in addition keeps what was selected
    // outside the range.
    SelectRange(hwnd, lb, lb.anchor, i, true, ctrl, true);
  } else if (ctrl) {
    // Ctrl toggles one item and keeps the rest; the item becomes the start of the next Shift
    // range.
    lb.anchor = i;
    bool now = !lb.list.items[static_cast<std::size_t>(i)].selected;
    SelectRange(hwnd, lb, i, i, now, true, true);
  } else {
    lb.anchor = i;
    SelectRange(hwnd, lb, i, i, true, false, true);
  }
}

int ItemAt(HWND hwnd, const ListBox& lb, POINT pt, bool* outside) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  *outside = !PtInRect(&rc, pt);
  int y = 0;
  int i = lb.list.top;
  // Above the window the answer is the row before the top, so dragging there scrolls up one row
  // with each mouse move.
  if (pt.y < 0) return std::max(0, lb.list.top - 1);
  // Not stopped at the bottom of the window: a point below it gets the row that would lie there,
  // which a drag then scrolls into view. Past the last row the answer is that row, or -1 in an
  // empty list, marked as outside.
  for (; i < lb.list.Count(); ++i) {
    int h = HeightOf(hwnd, lb, i);
    if (pt.y < y + h) return i;
    y += h;
  }
  *outside = true;
  return lb.list.Count() - 1;
}

void IntegralHeight(HWND hwnd, const ListBox& lb) {
  DWORD style = Style(hwnd);
  if ((style & LBS_NOINTEGRALHEIGHT) || Variable(style) || lb.list.itemHeight <= 0) return;
  RECT client, window;
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &window);
  // The window loses the part of a row that does not fit: a client of 100 pixels with rows of 16
  // has 4 left over. A client no taller than one row is left as it is.
  int extra = client.bottom % lb.list.itemHeight;
  if (extra == 0 || client.bottom <= lb.list.itemHeight) return;
  SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Insert(HWND hwnd, ListBox& lb, std::intptr_t index, LPARAM value, bool sorted) {
  DWORD style = Style(hwnd);
  bool strings = HasStrings(style);
  Item item;
  if (strings)
    item.text = value ? reinterpret_cast<const char*>(value) : "";
  else
    item.data = static_cast<UINT_PTR>(value);
  // LB_INSERTSTRING passes sorted as false and so keeps its own index even in a sorted list. A
  // negative index appends; one beyond the count is an error.
  if (sorted && (style & LBS_SORT)) {
    index = SortedIndex(hwnd, ODT_LISTBOX, lb.list, item, strings);
  } else if (index < 0 || index > lb.list.Count()) {
    if (index >= 0) return LB_ERR;
    index = lb.list.Count();
  }
  // Finding the place in a sorted list without strings sends messages to the parent, which may
  // have destroyed the window.
  if (!IsWindow(hwnd)) return LB_ERR;
  // Running out of memory becomes a status here, so the exception does not leave the window
  // procedure; the parent hears of it and the indices are still unchanged.
  const bool ok =
      zbs::Try([&] { lb.list.items.insert(lb.list.items.begin() + index, std::move(item)); }) == zbs::kOk;
  if (!ok) {
    Notify(hwnd, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  if (Variable(style)) {
    Item& it = lb.list.items[static_cast<std::size_t>(index)];
    it.height = static_cast<int>(Measure(hwnd, ODT_LISTBOX, static_cast<UINT>(index), it.data,
                                         static_cast<UINT>(lb.list.itemHeight)));
  }
  // The row at the index moves down too, so a selection on it follows: current 3 with an insert at
  // 3 becomes 4.
  if (lb.list.cur >= index) ++lb.list.cur;
  // The very first row is the exception: the caret of an empty list is already 0 and belongs on
  // it.
  if (lb.caret >= index && lb.list.Count() > 1) ++lb.caret;
  UpdateScroll(hwnd, lb);
  InvalidateRect(hwnd, nullptr, 0);
  return index;
}

// Takes a row out and tells an owner-drawn list's owner; answers whether
// the list is still there. The scroll bar and the picture are left to the
// caller.
bool TakeOut(HWND hwnd, ListBox& lb, int index) {
  // The item is moved out and the indices are corrected before the owner is told, so a handler
  // that queries the list finds it complete without the row.
  Item item = std::move(lb.list.items[static_cast<std::size_t>(index)]);
  lb.list.items.erase(lb.list.items.begin() + index);
  // Removing the current row leaves no selection, and the parent gets no notification for it.
  if (lb.list.cur == index)
    lb.list.cur = -1;
  else if (lb.list.cur > index)
    --lb.list.cur;
  if (lb.caret > index) --lb.caret;
  // A caret on the removed row stays at its index and so falls on the row that follows; after the
  // last row it is pulled back to the new last one.
  lb.caret = std::clamp(lb.caret, 0, std::max(0, lb.list.Count() - 1));
  if (OwnerDrawn(Style(hwnd))) SendDelete(hwnd, ODT_LISTBOX, index, item);
  return IsWindow(hwnd);
}

LRESULT ReplaceRows(HWND hwnd, ListBox& lb, std::size_t count, const LBROW* rows) {
  if (count > 0 && !rows) return LB_ERR;
  const DWORD style = Style(hwnd);
  const bool strings = HasStrings(style);
  const bool owner = OwnerDrawn(style);
  // Out with the rows the owner is told of, last first; the others hold
  // nothing but their text, and their places take the new rows.
  for (int i = lb.list.Count() - 1; i >= 0; --i) {
    if (i >= lb.list.Count()) continue;  // the owner took rows itself
    // In a list with strings, rows whose data is 0 go without a message to the owner. False from
    // TakeOut means that the window is gone, hence zero rows.
    if (owner && (!strings || lb.list.items[static_cast<std::size_t>(i)].data != 0))
      if (!TakeOut(hwnd, lb, i)) return 0;
  }
  if (lb.list.items.size() > count) lb.list.items.resize(count);
  const std::size_t reused = lb.list.items.size();
  // Reset after the owner has been told, since its handlers may still move these. The parent gets
  // no notification that the selection is gone.
  lb.list.cur = -1;
  lb.list.top = 0;
  lb.caret = 0;
  lb.anchor = 0;
  LRESULT added = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const LBROW& row = rows[i];
    const char* text = strings && row.text ? row.text : "";
    if (i < reused) {
      Item& kept = lb.list.items[i];
      // Assigning into the existing string lets it use the memory it already has, which a fresh
      // item would have to allocate.
      const zbsStatus status = zbs::Try([&] { kept.text.assign(text); });
      if (status != zbs::kOk) {
        // From here on the rows still hold old texts, so they are cut off: the list ends up with
        // new rows only.
        lb.list.items.resize(i);
        Notify(hwnd, LBN_ERRSPACE);
        break;
      }
      kept.data = row.data;
      kept.height = 0;
      kept.selected = false;
    } else {
      Item item;
      item.data = row.data;
      // One guard for both allocations, the text and the growth of the vector.
      const zbsStatus status = zbs::Try([&] {
        item.text = text;
        lb.list.items.push_back(std::move(item));
      });
      if (status != zbs::kOk) {
        Notify(hwnd, LBN_ERRSPACE);
        break;
      }
    }
    if (Variable(style)) {
      // A row may bring its own height; zero or less means that the owner is asked.
      int height = row.height;
      if (height <= 0) {
        // The owner is asked: it may change the list meanwhile.
        height = static_cast<int>(Measure(hwnd, ODT_LISTBOX, static_cast<UINT>(i), row.data,
                                          static_cast<UINT>(lb.list.itemHeight)));
        if (!IsWindow(hwnd)) return added;
      }
      // The owner may have removed rows while measuring, so the index is tested again before it is
      // used.
      if (i >= lb.list.items.size()) return added;
      lb.list.items[i].height = height;
    }
    ++added;
  }
  UpdateScroll(hwnd, lb);
  InvalidateRect(hwnd, nullptr, 1);  // every row is new: the back as well
  return added;
}

void Remove(HWND hwnd, ListBox& lb, int index) {
  if (!TakeOut(hwnd, lb, index)) return;
  UpdateScroll(hwnd, lb);
  InvalidateRect(hwnd, nullptr, 0);
}

void PaintList(HWND hwnd, ListBox& lb, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = Style(hwnd);
  HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLORLISTBOX);
  // Read after ControlColours, which lets the parent put its text colour into the DC; the other
  // order would get the DC's former colour.
  COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  bool owner = OwnerDrawn(style);
  int y = 0;
  // A last row that fits only in part is drawn as well, since its top edge is what counts.
  for (int i = lb.list.top; i < lb.list.Count() && y < rc.bottom; ++i) {
    RECT item{0, y, rc.right, y + HeightOf(hwnd, lb, i)};
    const Item& it = lb.list.items[static_cast<std::size_t>(i)];
    bool selected = Multiple(style) ? it.selected : i == lb.list.cur;
    bool focus = lb.focused && i == lb.caret;
    if (owner) {
      FillRect(dc, &item, back);
      UINT state = (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      DrawOwnerItem(hwnd, ODT_LISTBOX, dc, i, &it, item, state, ODA_DRAWENTIRE);
      // The state outlives the window, but the DC and the rest of the painting do not.
      if (!IsWindow(hwnd)) return;
    } else {
      std::vector<int> tabs = lb.tabs;
      DrawPlainItem(dc, FontOf(&lb), it, item, selected, focus, (style & LBS_USETABSTOPS) ? &tabs : nullptr, text,
                    back);
    }
    y = item.bottom;
  }
  // The area below the rows is the background's: the list's erase (which
  // a subclass may take over) paints it.
  RECT rest{0, y, rc.right, rc.bottom};
  if (!IsRectEmpty(&rest)) {
    const int saved = SaveDC(dc);
    // The erase handler fills the whole client area, so without this clip it would wipe out the
    // rows just drawn.
    IntersectClipRect(dc, rest.left, rest.top, rest.right, rest.bottom);
    SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
    if (!IsWindow(hwnd)) return;
  }
  // With no row to carry it, the focus rectangle is drawn where the first row would be.
  if (lb.list.Count() == 0 && lb.focused) {
    RECT focus{0, 0, rc.right, std::max(1, lb.list.itemHeight)};
    DrawFocusRect(dc, &focus);
  }
}

// Turns dialog units into pixels: four horizontal units are one average character, so 32 units at
// a width of 6 make 48 pixels. With no stops given a single one is stored, which TabbedTextOut
// repeats at equal distances.
void SetTabStops(HWND hwnd, ListBox& lb, int count, const int* stops) {
  SIZE units = BaseUnits(FontOf(&lb));
  lb.tabs.clear();
  if (count <= 0 || !stops) {
    lb.tabs.push_back(32 * units.cx / 4);
    return;
  }
  for (int i = 0; i < count; ++i) lb.tabs.push_back(stops[i] * units.cx / 4);
  (void)hwnd;  // the tabs are the list's own
}

}  // namespace

// Handles list box messages by checking the parameters and passing the work to the helpers above.
// The local shared_ptr keeps the state, and the references into it, valid even if a parent's
// handler destroys the window.
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto lb = Track<ListBox>(hwnd, message);
  if (!lb) return DefWindowProc(hwnd, message, wParam, lParam);
  DWORD style = Style(hwnd);
  Items& list = lb->list;
  // Through int first, so a 32-bit 0xFFFFFFFF in a 64-bit parameter becomes -1 and not a large
  // positive index.
  auto index = static_cast<std::intptr_t>(static_cast<int>(wParam));
  switch (message) {
    case WM_CREATE: {
      list.itemHeight = static_cast<int>(Metrics(FontOf(lb.get())).tmHeight);
      // Only a fixed list has one height to ask for; a variable list asks for each row as it is
      // inserted.
      if (style & LBS_OWNERDRAWFIXED)
        list.itemHeight = static_cast<int>(Measure(hwnd, ODT_LISTBOX, 0, 0, static_cast<UINT>(list.itemHeight)));
      SetTabStops(hwnd, *lb, 0, nullptr);
      // Needs the row height from above, and comes before UpdateScroll so that the page is counted
      // in the trimmed window.
      IntegralHeight(hwnd, *lb);
      UpdateScroll(hwnd, *lb);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      lb->font = reinterpret_cast<HFONT>(wParam);
      // Owner-drawn rows keep the heights their owner gave, whatever the font.
      if (!OwnerDrawn(style)) {
        list.itemHeight = static_cast<int>(Metrics(FontOf(lb.get())).tmHeight);
        IntegralHeight(hwnd, *lb);
      }
      UpdateScroll(hwnd, *lb);
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(lb->font);
    case WM_SIZE: UpdateScroll(hwnd, *lb); return 0;
    case WM_SETREDRAW: {
      const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      // The flag has to be cleared before UpdateScroll runs, or that would only mark the scroll
      // bar as pending again.
      lb->noRedraw = wParam == 0;
      if (!lb->noRedraw && lb->scrollPending && IsWindow(hwnd)) {
        lb->scrollPending = false;
        UpdateScroll(hwnd, *lb);
      }
      return result;
    }
    case WM_ERASEBKGND: {
      // The list's colour over the whole client area.
      auto dc = reinterpret_cast<HDC>(wParam);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // Also reached from PaintList, which sends this message with the DC clipped to the area
      // below the rows.
      if (dc) FillRect(dc, &rc, ControlColours(hwnd, dc, WM_CTLCOLORLISTBOX));
      return 1;
    }
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintList(hwnd, *lb, p.dc());
      return 0;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, 0); return 0;
    case WM_SETFOCUS:
      lb->focused = true;
      InvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      lb->focused = false;
      InvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, LBN_KILLFOCUS);
      return 0;
    case LB_ADDSTRING: return Insert(hwnd, *lb, -1, lParam, true);
    case LB_INSERTSTRING: return Insert(hwnd, *lb, index, lParam, false);
    case LB_DELETESTRING:
      if (!list.Valid(index)) return LB_ERR;
      Remove(hwnd, *lb, static_cast<int>(index));
      return list.Count();
    case LB_SETROWS: return ReplaceRows(hwnd, *lb, static_cast<std::size_t>(wParam), reinterpret_cast<const LBROW*>(lParam));
    case LB_RESETCONTENT: {
      // Last row first, each told to the owner; the scroll bar and the
      // picture change once.
      const bool had = list.Count() > 0;
      while (list.Count() > 0)
        if (!TakeOut(hwnd, *lb, list.Count() - 1)) return 0;
      list.top = 0;
      lb->caret = 0;
      lb->anchor = 0;
      if (had) {
        UpdateScroll(hwnd, *lb);
        InvalidateRect(hwnd, nullptr, 0);
      }
      return 0;
    }
    case LB_SETCURSEL:
      // An invalid index, -1 included, clears the selection. The answer is LB_ERR then, even if
      // clearing was the purpose of the call.
      if (!list.Valid(index)) {
        Select(hwnd, *lb, -1, false);
        return LB_ERR;
      }
      Select(hwnd, *lb, static_cast<int>(index), false);
      return index;
    case LB_GETCURSEL: return list.cur >= 0 ? list.cur : LB_ERR;
    case LB_GETSEL:
      if (!list.Valid(index)) return LB_ERR;
      if (Multiple(style)) return list.items[static_cast<std::size_t>(index)].selected ? 1 : 0;
      return index == list.cur ? 1 : 0;
    case LB_SETSEL: {
      if (!Multiple(style)) return LB_ERR;
      // Here the index is in lParam and the new state in wParam, the reverse of most list
      // messages. Index -1 means all items.
      auto at = static_cast<std::intptr_t>(static_cast<int>(lParam));
      if (at == -1) {
        SelectRange(hwnd, *lb, 0, list.Count() - 1, wParam != 0, false, false);
        return 0;
      }
      if (!list.Valid(at)) return LB_ERR;
      SelectRange(hwnd, *lb, static_cast<int>(at), static_cast<int>(at), wParam != 0, true, false);
      // Selecting an item moves the caret and the start of the next Shift range to it; clearing
      // one leaves both.
      if (wParam) lb->caret = lb->anchor = static_cast<int>(at);
      return 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multiple(style)) return LB_ERR;
      int n = 0;
      for (const Item& it : list.items) n += it.selected ? 1 : 0;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!Multiple(style) || !lParam) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the room in the caller's array, in ints: no more than that are written, and the
      // answer is how many were.
      for (int i = 0; i < list.Count() && n < static_cast<int>(wParam); ++i)
        if (list.items[static_cast<std::size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_GETTEXT:
      if (!list.Valid(index)) return LB_ERR;
      return CopyText(list.items[static_cast<std::size_t>(index)], HasStrings(style), lParam);
    case LB_GETTEXTLEN:
      if (!list.Valid(index)) return LB_ERR;
      return HasStrings(style) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size())
                               : static_cast<LRESULT>(sizeof(UINT_PTR));
    case LB_GETCOUNT: return list.Count();
    case LB_SELECTSTRING: {
      int found = Find(list, index, lParam, HasStrings(style), false);
      if (found < 0) return LB_ERR;
      Select(hwnd, *lb, found, false);
      return found;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      int found = Find(list, index, lParam, HasStrings(style), message == LB_FINDSTRINGEXACT);
      return found < 0 ? LB_ERR : found;
    }
    case LB_GETTOPINDEX: return list.top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list, although it names no item.
      if (!list.Valid(index) && !(index == 0 && list.Count() == 0)) return LB_ERR;
      SetTop(hwnd, *lb, static_cast<int>(index));
      return 0;
    case LB_GETITEMRECT:
      if (!lParam || (!list.Valid(index) && !(index == 0 && list.Count() == 0))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, *lb, static_cast<int>(index));
      return 1;
    case LB_GETITEMDATA:
      if (!list.Valid(index)) return LB_ERR;
      return static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data);
    case LB_SETITEMDATA:
      if (!list.Valid(index)) return LB_ERR;
      list.items[static_cast<std::size_t>(index)].data = static_cast<UINT_PTR>(lParam);
      return 0;
    // Moves the caret and scrolls to it; the selection stays as it is.
    case LB_SETCARETINDEX:
      if (!list.Valid(index)) return LB_ERR;
      lb->caret = static_cast<int>(index);
      EnsureVisible(hwnd, *lb, lb->caret);
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case LB_GETCARETINDEX: return lb->caret;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(static_cast<std::uintptr_t>(lParam));
      if (h <= 0 || h > 255) return LB_ERR;
      if (Variable(style)) {
        if (!list.Valid(index)) return LB_ERR;
        list.items[static_cast<std::size_t>(index)].height = h;
      } else {
        list.itemHeight = h;
      }
      UpdateScroll(hwnd, *lb);
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    }
    case LB_GETITEMHEIGHT:
      if (Variable(style) && list.Count() > 0 && !list.Valid(index)) return LB_ERR;
      return HeightOf(hwnd, *lb, static_cast<int>(index));
    case LB_ITEMFROMPOINT: {
      bool outside = false;
      int i = ItemAt(hwnd, *lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      // The row is in the low word and the outside mark in the high word: row 7 with the point
      // outside gives 0x00010007. An empty list answers row 0, marked as outside.
      return MAKELONG(static_cast<WORD>(std::max(i, 0)), outside ? 1 : 0);
    }
    case LB_SETTABSTOPS:
      SetTabStops(hwnd, *lb, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    case WM_VSCROLL: {
      int page = std::max(1, VisibleCount(hwnd, *lb));
      // The targets are not checked here, as SetTop limits them to the list.
      switch (LOWORD(wParam)) {
        case SB_LINEUP: SetTop(hwnd, *lb, list.top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, *lb, list.top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, *lb, list.top - page); break;
        case SB_PAGEDOWN: SetTop(hwnd, *lb, list.top + page); break;
        case SB_TOP: SetTop(hwnd, *lb, 0); break;
        case SB_BOTTOM: SetTop(hwnd, *lb, list.Count()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: SetTop(hwnd, *lb, HIWORD(wParam)); break;
        default: break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (style & LBS_WANTKEYBOARDINPUT) {
        // The parent may handle the key itself: -2 means done, -1 means go on as usual, and zero
        // or more is the item to select. An answer past the end selects the last item.
        LRESULT r = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(wParam),
                                static_cast<WORD>(lb->caret)), reinterpret_cast<LPARAM>(hwnd));
        if (!IsWindow(hwnd) || r == -2) return 0;
        if (r >= 0) {
          Select(hwnd, *lb, std::min(static_cast<int>(r), list.Count() - 1), true);
          return 0;
        }
      }
      if (list.Count() == 0) return 0;
      int page = std::max(1, VisibleCount(hwnd, *lb));
      int from = list.cur >= 0 ? list.cur : lb->caret;
      int to = from;
      switch (wParam) {
        case VK_UP: to = from - 1; break;
        // With nothing selected, the first Down selects the row under the caret and not the one
        // after it.
        case VK_DOWN: to = list.cur < 0 ? from : from + 1; break;
        // One row less than a page, so that one stays in view: with 10 rows visible the move is 9.
        case VK_PRIOR: to = from - (page - 1); break;
        case VK_NEXT: to = from + (page - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = list.Count() - 1; break;
        case VK_SPACE:
          if (!Multiple(style)) return 0;
          to = lb->caret;
          break;
        default: return 0;
      }
      if (Multiple(style)) {
        int at = std::clamp(wParam == VK_SPACE ? lb->caret : to, 0, list.Count() - 1);
        bool move = wParam != VK_SPACE;
        if (move && (style & LBS_MULTIPLESEL)) {
          lb->caret = list.cur = at;  // arrows move the caret; space toggles
          EnsureVisible(hwnd, *lb, at);
          InvalidateRect(hwnd, nullptr, 0);
        } else {
          // Space selects the line under the caret; with Ctrl it toggles
          // it (a list of toggles toggles either way).
          MultiClick(hwnd, *lb, at, move && (GetKeyState(VK_SHIFT) & 0x8000),
                     !move && (GetKeyState(VK_CONTROL) & 0x8000) != 0);
        }
        return 0;
      }
      // Moves past either end stop at the end row; if that is the current one already, Select does
      // nothing.
      Select(hwnd, *lb, std::clamp(to, 0, list.Count() - 1), true);
      return 0;
    }
    case WM_CHAR: {
      // Codes below 0x20 are control characters such as Enter, Tab and Backspace, which are no
      // text to search for.
      if (!HasStrings(style) || wParam < 0x20) return 0;
      char key[2] = {static_cast<char>(wParam), 0};
      // The letter is a prefix of one character and the search starts after the current row, so
      // typing it again goes through the matches in turn: in Ape, Bat, Ant with Ape current, "a"
      // finds Ant, then Ape.
      int found = Find(list, list.cur, reinterpret_cast<LPARAM>(key), true, false);
      if (found < 0) return 0;
      if (Multiple(style)) {
        // As an arrow key: an extended list selects the line found alone, a
        // list of toggles only moves its caret there.
        if (style & LBS_MULTIPLESEL) {
          lb->caret = list.cur = found;
          EnsureVisible(hwnd, *lb, found);
          InvalidateRect(hwnd, nullptr, 0);
        } else {
          MultiClick(hwnd, *lb, found, false, false);
        }
        return 0;
      }
      Select(hwnd, *lb, found, true);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      // Moving the focus notifies the parent, which may have destroyed the list.
      if (!IsWindow(hwnd)) return 0;
      if (list.Count() == 0) return 0;
      bool outside = false;
      int i = ItemAt(hwnd, *lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      if (outside) return 0;
      if (Multiple(style)) {
        MultiClick(hwnd, *lb, i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
        return 0;
      }
      SetCapture(hwnd);
      // Set after the capture is taken and before Select notifies: a parent that takes the capture
      // in its handler clears this through WM_CAPTURECHANGED.
      lb->tracking = true;
      Select(hwnd, *lb, i, true);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (lb->tracking && list.Count() > 0) {
        bool outside = false;
        int i = ItemAt(hwnd, *lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        // The outside mark is ignored while dragging, so a pointer above or below the window
        // selects the next hidden row and scrolls to it.
        Select(hwnd, *lb, std::clamp(i, 0, list.Count() - 1), true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (lb->tracking) {
        lb->tracking = false;
        // A capture that another window has taken meanwhile is not released here.
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: lb->tracking = false; return 0;
    case WM_LBUTTONDBLCLK:
      if (style & LBS_NOTIFY) Notify(hwnd, LBN_DBLCLK);
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---- Combo boxes ---------------------------------------------------------------
namespace {

// The chosen item (list.cur) and the highlighted one (hot) are kept apart: moving in the open list
// changes hot, and CloseUp copies it to cur only when the choice is accepted.
struct Combo : State {
  Items list;
  int fieldHeight = 0;
  int droppedHeight = 0;  // the window's height with its list dropped
  bool fitting = false;   // the combo itself is sizing its window to the field
  // Changes the keys: Down opens the closed list and F4 does nothing.
  bool extendedUI = false;
  bool focused = false;
  // Non-null while the list is open. CloseUp clears it before it destroys the window, and other
  // code uses it as the test for "open".
  HWND popup = nullptr;
  int hot = -1;  // the highlighted item while dropped
};

struct ComboList : State {
  // A handle and not a pointer: the combo's state is looked up for each message and comes back
  // null once the combo is gone.
  HWND combo = nullptr;
};

bool ComboOwnerDrawn(DWORD style) { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool ComboHasStrings(DWORD style) { return !ComboOwnerDrawn(style) || (style & CBS_HASSTRINGS); }

constexpr int kComboFrame = 3;  // border pixels above and below the field

void FitField(HWND hwnd, Combo& c) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT cr;
  GetClientRect(hwnd, &cr);
  // Height of the window's border, the difference between window and client: 30 and 26 give 4, and
  // a field of 16 then makes the window 16 + 6 + 4 = 26 high.
  int nc = (wr.bottom - wr.top) - cr.bottom;
  // SetWindowPos sends WM_WINDOWPOSCHANGING back to the combo; without the flag TakeDroppedHeight
  // would take the field's height as that of the dropped list.
  c.fitting = true;
  SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c.fieldHeight + 2 * kComboFrame + nc,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  c.fitting = false;
}

// A size given to the window from outside is its height with the list
// dropped; the window itself stays as tall as its field.
void TakeDroppedHeight(HWND hwnd, Combo& c, WINDOWPOS* wp) {
  if (!wp || c.fitting || (wp->flags & SWP_NOSIZE)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT cr;
  GetClientRect(hwnd, &cr);
  int nc = (wr.bottom - wr.top) - cr.bottom;
  // The request is split in place before the default handler sees it: a height of 200 is
  // remembered for the list, and the window gets the height of its field.
  c.droppedHeight = wp->cy;
  wp->cy = c.fieldHeight + 2 * kComboFrame + nc;
}

RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  // Two pixels in from each side, inside the sunken edge, and as wide as a scroll bar. In a very
  // narrow combo the button begins at the left border.
  return RECT{std::max(rc.left, rc.right - 2 - w), rc.top + 2, rc.right - 2, rc.bottom - 2};
}

RECT FieldRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT b = ButtonRect(hwnd);
  return RECT{rc.left + kComboFrame, rc.top + kComboFrame, b.left - 1, rc.bottom - kComboFrame};
}

void CloseUp(HWND hwnd, Combo& c, bool accept);

// Works like Insert of the list box, but without row heights or caret. The closed field needs no
// repaint, since the current item stays the same one.
LRESULT ComboInsert(HWND hwnd, Combo& c, std::intptr_t index, LPARAM value, bool sorted) {
  DWORD style = Style(hwnd);
  bool strings = ComboHasStrings(style);
  Item item;
  if (strings)
    item.text = value ? reinterpret_cast<const char*>(value) : "";
  else
    item.data = static_cast<UINT_PTR>(value);
  if (sorted && (style & CBS_SORT)) {
    index = SortedIndex(hwnd, ODT_COMBOBOX, c.list, item, strings);
  } else if (index < 0 || index > c.list.Count()) {
    if (index >= 0) return CB_ERR;
    index = c.list.Count();
  }
  if (zbs::Try([&] { c.list.items.insert(c.list.items.begin() + index, std::move(item)); }) != zbs::kOk) {
    Notify(hwnd, CBN_ERRSPACE);
    return CB_ERRSPACE;
  }
  if (c.list.cur >= index) ++c.list.cur;
  if (c.popup) InvalidateRect(c.popup, nullptr, 0);
  return index;
}

void ComboRemove(HWND hwnd, Combo& c, int index) {
  // Taken before the erase because the owner is told afterwards, when the list is already complete
  // without the item.
  Item item = c.list.items[static_cast<std::size_t>(index)];
  c.list.items.erase(c.list.items.begin() + index);
  if (c.list.cur == index)
    c.list.cur = -1;
  else if (c.list.cur > index)
    --c.list.cur;
  if (ComboOwnerDrawn(Style(hwnd))) SendDelete(hwnd, ODT_COMBOBOX, index, item);
  if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, 0);
}

void PaintCombo(HWND hwnd, Combo& c, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) != 0;
  // Comes before the text colour is read, as the parent sets that colour in the DC during this
  // call.
  HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLOREDIT);
  COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &rc, enabled ? back : GetSysColorBrush(COLOR_BTNFACE));
  SunkenEdge(dc, rc);
  RECT b = ButtonRect(hwnd);
  FillSolid(dc, b, GetSysColor(COLOR_BTNFACE));
  if (c.popup)
    Edge3D(dc, b, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  else
    RaisedEdge(dc, b);
  RECT glyph = b;
  if (c.popup) OffsetRect(&glyph, 1, 1);
  ArrowGlyph(dc, glyph, Arrow::kDown, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT field = FieldRect(hwnd);
  // While the list is open the highlight is shown there, so the field is drawn plain.
  bool showFocus = c.focused && !c.popup;
  const Item* item = c.list.Valid(c.list.cur) ? &c.list.items[static_cast<std::size_t>(c.list.cur)] : nullptr;
  if (ComboOwnerDrawn(Style(hwnd))) {
    UINT state = ODS_COMBOBOXEDIT | (showFocus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    DrawOwnerItem(hwnd, ODT_COMBOBOX, dc, c.list.cur, item, field, state, ODA_DRAWENTIRE);
    return;
  }
  // With nothing selected an empty item is drawn, which still gives the field its background and
  // focus.
  Item empty;
  DrawPlainItem(dc, FontOf(&c), item ? *item : empty, field, showFocus, showFocus, nullptr, text, back);
}

void DropDown(HWND hwnd, Combo& c) {
  if (c.popup || !IsWindowEnabled(hwnd)) return;
  // Sent before anything is measured, so a parent may fill the list at this moment; the height and
  // scroll bar below then fit the new items.
  Notify(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int itemH = std::max(1, c.list.itemHeight);
  int room = std::max(itemH, c.droppedHeight - (wr.bottom - wr.top));
  int wanted = std::max(1, c.list.Count()) * itemH;
  // Whole rows only. With a dropped height of 200, a field window of 26 and rows of 16 the room is
  // 174, thus 160 pixels: 30 items get 10 rows and a scroll bar, 4 items a list of 64 without one.
  int height = std::min(room - room % itemH, wanted);
  height = std::max(height, itemH);
  bool scroll = wanted > height;
  c.hot = c.list.cur;
  // The current item opens as the top row unless that would leave space below the last one: with
  // 30 items, 10 rows and item 25 current the top is 20.
  c.list.top = std::clamp(c.list.cur, 0, std::max(0, c.list.Count() - height / itemH));
  // The list opens below the field, or above it when the screen has no room
  // below but has it above.
  int y = wr.bottom;
  // The two extra pixels are the list's one-pixel border above and below. If neither side has room
  // the list stays below.
  if (wr.bottom + height + 2 > GetSystemMetrics(SM_CYSCREEN) && wr.top - height - 2 >= 0) y = wr.top - height - 2;
  HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClass, "",
                              WS_POPUP | WS_BORDER | (scroll ? WS_VSCROLL : 0), wr.left, y,
                              wr.right - wr.left, height + 2, hwnd, nullptr, nullptr);
  if (!popup) return;
  // Set once the window exists; until then its procedure finds no combo and skips what needs one.
  if (auto cl = StateOf<ComboList>(popup)) cl->combo = hwnd;
  c.popup = popup;
  if (scroll) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = c.list.Count() - 1;
    si.nPage = static_cast<UINT>(height / itemH);
    si.nPos = c.list.top;
    SetScrollInfo(popup, SB_VERT, &si, 1);
  }
  // Shown without activating it, so the focus stays with the combo, which goes on handling the
  // keys.
  ShowWindow(popup, SW_SHOWNA);
  // Sends the mouse to the list even outside its window, which is how a press elsewhere closes it.
  SetCapture(popup);
  InvalidateRect(hwnd, nullptr, 0);
}

void CloseUp(HWND hwnd, Combo& c, bool accept) {
  if (!c.popup) return;
  HWND popup = c.popup;
  // Cleared first, because releasing the capture and destroying the window send messages that come
  // back here: a nested call then returns at once, and the list's capture handler sees that it is
  // already closed.
  c.popup = nullptr;
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  if (!IsWindow(hwnd)) return;
  InvalidateRect(hwnd, nullptr, 0);
  // The new item is current before the parent is told, so a handler that asks gets the new choice.
  // When the list is cancelled the former one was never changed.
  if (accept && c.hot >= 0 && c.hot != c.list.cur) {
    c.list.cur = c.hot;
    Notify(hwnd, CBN_SELCHANGE);
    if (!IsWindow(hwnd)) return;
  }
  // The order is the selection change, if there was one, then accepted or cancelled, then closed.
  // Each message may destroy the combo, hence the tests in between.
  Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(hwnd)) return;
  Notify(hwnd, CBN_CLOSEUP);
}

void SetHot(Combo& c, int hot) {
  int page = 1;
  if (c.popup) {
    RECT rc;
    GetClientRect(c.popup, &rc);
    page = std::max(1, static_cast<int>(rc.bottom) / std::max(1, c.list.itemHeight));
  }
  c.hot = std::clamp(hot, 0, std::max(0, c.list.Count() - 1));
  if (c.hot < c.list.top) c.list.top = c.hot;
  // Scrolls just far enough to make the item the last visible row: page 5, top 0, item 7 gives top
  // 3, which shows 3 to 7.
  if (c.hot >= c.list.top + page) c.list.top = c.hot - page + 1;
  if (c.popup) {
    SetScrollPos(c.popup, SB_VERT, c.list.top, 1);
    InvalidateRect(c.popup, nullptr, 0);
  }
}

// Choosing the current item again neither repaints nor notifies, so an arrow key at the end of the
// list has no effect.
void ComboSelect(HWND hwnd, Combo& c, int index, bool notify) {
  if (index == c.list.cur) return;
  c.list.cur = index;
  InvalidateRect(hwnd, nullptr, 0);
  if (notify) Notify(hwnd, CBN_SELCHANGE);
}

}  // namespace

// Handles the combo's field and also the keyboard for the open list, since the focus stays here.
// With the list open keys move the highlight; with it closed they change the selection directly.
LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto c = Track<Combo>(hwnd, message);
  if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
  DWORD style = Style(hwnd);
  Items& list = c->list;
  auto index = static_cast<std::intptr_t>(static_cast<int>(wParam));
  switch (message) {
    case WM_NCCREATE:
      // Scroll-bar styles belong to the dropped list, not to the field.
      if (style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The creation height is meant for the dropped list, so it is saved before FitField shrinks
      // the window.
      c->droppedHeight = cs ? cs->cy : 0;
      int h = static_cast<int>(Metrics(FontOf(c.get())).tmHeight);
      c->fieldHeight = h;
      list.itemHeight = h;
      if (ComboOwnerDrawn(style)) {
        // Item -1 asks for the height of the field, item 0 for that of the list rows; the owner
        // may give different ones.
        c->fieldHeight = static_cast<int>(Measure(hwnd, ODT_COMBOBOX, 0xFFFFFFFFu, 0, static_cast<UINT>(h)));
        list.itemHeight = static_cast<int>(Measure(hwnd, ODT_COMBOBOX, 0, 0, static_cast<UINT>(h)));
      }
      FitField(hwnd, *c);
      return 0;
    }
    case WM_DESTROY: CloseUp(hwnd, *c, false); return 0;
    case WM_WINDOWPOSCHANGING:
      TakeDroppedHeight(hwnd, *c, reinterpret_cast<WINDOWPOS*>(lParam));
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: {
      auto* msg = reinterpret_cast<MSG*>(lParam);
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons. With
      // the list open the combo claims them, to accept or cancel the choice.
      if (c->popup && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wParam);
      if (!ComboOwnerDrawn(style)) {
        c->fieldHeight = list.itemHeight = static_cast<int>(Metrics(FontOf(c.get())).tmHeight);
        FitField(hwnd, *c);
      }
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      std::string text = list.Valid(list.cur) ? list.items[static_cast<std::size_t>(list.cur)].text : "";
      // wParam counts the closing zero: a room of 5 turns "Monday" into "Mond" and answers 4. A
      // room of 0 was turned away above, as subtracting one from it would wrap.
      std::size_t n = std::min(text.size(), static_cast<std::size_t>(wParam - 1));
      text.copy(buf, n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return list.Valid(list.cur) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(list.cur)].text.size()) : 0;
    case WM_SETTEXT: {
      // The field cannot hold free text: setting it selects the item with the same text, without
      // regard to case, and fails if there is none.
      int found = Find(list, -1, lParam, ComboHasStrings(style), true);
      if (found < 0) return CB_ERR;
      ComboSelect(hwnd, *c, found, false);
      return 1;
    }
    // Nothing is erased, since PaintCombo fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintCombo(hwnd, *c, p.dc());
      return 0;
    }
    case WM_ENABLE:
      if (!wParam) CloseUp(hwnd, *c, false);
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_SETFOCUS:
      c->focused = true;
      InvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c->focused = false;
      // Losing the focus discards the highlighted item; the messages sent by closing may destroy
      // the combo.
      CloseUp(hwnd, *c, false);
      if (!IsWindow(hwnd)) return 0;
      InvalidateRect(hwnd, nullptr, 0);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case CB_ADDSTRING: return ComboInsert(hwnd, *c, -1, lParam, true);
    case CB_INSERTSTRING: return ComboInsert(hwnd, *c, index, lParam, false);
    case CB_DELETESTRING:
      if (!list.Valid(index)) return CB_ERR;
      ComboRemove(hwnd, *c, static_cast<int>(index));
      return list.Count();
    // Removed from the end, so no later items have to shift, and an owner-drawn combo's owner is
    // told of each one. A handler that destroys the combo ends the loop.
    case CB_RESETCONTENT:
      while (list.Count() > 0 && IsWindow(hwnd)) ComboRemove(hwnd, *c, list.Count() - 1);
      return CB_OKAY;
    case CB_GETCOUNT: return list.Count();
    case CB_GETCURSEL: return list.cur >= 0 ? list.cur : CB_ERR;
    case CB_SETCURSEL:
      if (!list.Valid(index)) {
        ComboSelect(hwnd, *c, -1, false);
        return CB_ERR;
      }
      ComboSelect(hwnd, *c, static_cast<int>(index), false);
      // Keeps the highlight of an open list in step with the selection; closing it with the old
      // one would otherwise undo this call.
      if (c->popup) SetHot(*c, static_cast<int>(index));
      return index;
    case CB_GETLBTEXT:
      if (!list.Valid(index)) return CB_ERR;
      return CopyText(list.items[static_cast<std::size_t>(index)], ComboHasStrings(style), lParam);
    case CB_GETLBTEXTLEN:
      if (!list.Valid(index)) return CB_ERR;
      return ComboHasStrings(style) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size())
                                    : static_cast<LRESULT>(sizeof(UINT_PTR));
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      int found = Find(list, index, lParam, ComboHasStrings(style), message == CB_FINDSTRINGEXACT);
      return found < 0 ? CB_ERR : found;
    }
    case CB_SELECTSTRING: {
      int found = Find(list, index, lParam, ComboHasStrings(style), false);
      if (found < 0) return CB_ERR;
      ComboSelect(hwnd, *c, found, false);
      if (c->popup) SetHot(*c, found);
      return found;
    }
    case CB_GETITEMDATA:
      if (!list.Valid(index)) return CB_ERR;
      return static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data);
    case CB_SETITEMDATA:
      if (!list.Valid(index)) return CB_ERR;
      list.items[static_cast<std::size_t>(index)].data = static_cast<UINT_PTR>(lParam);
      return CB_OKAY;
    case CB_SETITEMHEIGHT: {
      int h = LOWORD(static_cast<std::uintptr_t>(lParam));
      if (h <= 0 || h > 255) return CB_ERR;
      // Index -1 sets the field's height, which resizes the window; other indices set the one
      // height shared by the list rows.
      if (index == -1) {
        c->fieldHeight = h;
        FitField(hwnd, *c);
      } else {
        list.itemHeight = h;
      }
      InvalidateRect(hwnd, nullptr, 0);
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: return index == -1 ? c->fieldHeight : list.itemHeight;
    case CB_SETEXTENDEDUI: c->extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extendedUI ? 1 : 0;
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropDown(hwnd, *c);
      else
        CloseUp(hwnd, *c, false);
      return 1;
    case CB_GETDROPPEDSTATE: return c->popup ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // The window's own rectangle ends below the field, so the remembered height extends it down
      // to where the list would end.
      wr.bottom = std::max(wr.bottom, wr.top + c->droppedHeight);
      *reinterpret_cast<RECT*>(lParam) = wr;
      return CB_OKAY;
    }
    case WM_KEYDOWN: {
      bool alt = (GetKeyState(static_cast<int>(VK_MENU)) & 0x8000) != 0;
      // These keys open and close the list: F4, Alt with Up or Down, and in the extended mode a
      // plain Down while it is closed. Closing it this way accepts the highlighted item.
      if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP)) ||
          (c->extendedUI && !c->popup && wParam == VK_DOWN)) {
        if (wParam == VK_F4 && c->extendedUI) return 0;
        if (c->popup)
          CloseUp(hwnd, *c, true);
        else
          DropDown(hwnd, *c);
        return 0;
      }
      if (c->popup) {
        switch (wParam) {
          case VK_RETURN: CloseUp(hwnd, *c, true); return 0;
          case VK_ESCAPE: CloseUp(hwnd, *c, false); return 0;
          case VK_UP: SetHot(*c, c->hot - 1); return 0;
          case VK_DOWN: SetHot(*c, c->hot < 0 ? 0 : c->hot + 1); return 0;
          case VK_HOME: SetHot(*c, 0); return 0;
          case VK_END: SetHot(*c, list.Count() - 1); return 0;
          // Other keys are swallowed while the list is open, so they cannot change the selection
          // behind it.
          default: return 0;
        }
      }
      if (list.Count() == 0) return 0;
      // With nothing selected this is -1: Down leads to item 0, and Up is limited to item 0 as
      // well.
      int to = list.cur;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: to = list.cur - 1; break;
        case VK_DOWN:
        case VK_RIGHT: to = list.cur + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = list.Count() - 1; break;
        default: return 0;
      }
      ComboSelect(hwnd, *c, std::clamp(to, 0, list.Count() - 1), true);
      return 0;
    }
    case WM_CHAR: {
      if (!ComboHasStrings(style) || wParam < 0x20) return 0;
      char key[2] = {static_cast<char>(wParam), 0};
      // Continues from the highlight when the list is open, from the selection when it is closed,
      // so typing a letter again finds the next match in either.
      int found = Find(list, c->popup ? c->hot : list.cur, reinterpret_cast<LPARAM>(key), true, false);
      if (found < 0) return 0;
      if (c->popup)
        SetHot(*c, found);
      else
        ComboSelect(hwnd, *c, found, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      if (c->popup)
        CloseUp(hwnd, *c, false);
      else
        DropDown(hwnd, *c);
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The dropped list of a combo box: draws the combo's items and takes the
// mouse while it is open.
LRESULT ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto cl = Track<ComboList>(hwnd, message);
  if (!cl) return DefWindowProc(hwnd, message, wParam, lParam);
  // Null while the list window is being created and after the combo is gone. Held as a shared_ptr,
  // so the combo's state survives the notifications sent by CloseUp.
  auto c = cl->combo ? StateOf<Combo>(cl->combo) : nullptr;
  switch (message) {
    // A click must not activate the list: the combo would lose the focus and close it before the
    // choice is made.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      HDC dc = p.dc();
      if (!dc || !c) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
      COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
      bool owner = ComboOwnerDrawn(Style(cl->combo));
      int h = std::max(1, c->list.itemHeight);
      int y = 0;
      for (int i = c->list.top; i < c->list.Count() && y < rc.bottom; ++i, y += h) {
        RECT item{0, y, rc.right, y + h};
        const Item& it = c->list.items[static_cast<std::size_t>(i)];
        bool hot = i == c->hot;
        if (owner) {
          FillRect(dc, &item, back);
          // Drawn in the name of the combo, so the parent gets the combo's id and handle and needs
          // to know nothing of this window.
          DrawOwnerItem(cl->combo, ODT_COMBOBOX, dc, i, &it, item, hot ? ODS_SELECTED | ODS_FOCUS : 0, ODA_DRAWENTIRE);
          if (!IsWindow(hwnd)) return 0;
        } else {
          DrawPlainItem(dc, FontOf(c.get()), it, item, hot, false, nullptr, text, back);
        }
      }
      RECT rest{0, y, rc.right, rc.bottom};
      FillRect(dc, &rest, back);
      return 0;
    }
    case WM_VSCROLL:
      if (c) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        int page = std::max(1, static_cast<int>(rc.bottom) / std::max(1, c->list.itemHeight));
        int top = c->list.top;
        switch (LOWORD(wParam)) {
          case SB_LINEUP: --top; break;
          case SB_LINEDOWN: ++top; break;
          case SB_PAGEUP: top -= page; break;
          case SB_PAGEDOWN: top += page; break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: top = HIWORD(wParam); break;
          default: break;
        }
        // Scrolling moves the view alone; the highlighted item stays and may go out of sight.
        c->list.top = std::clamp(top, 0, std::max(0, c->list.Count() - page));
        SetScrollPos(hwnd, SB_VERT, c->list.top, 1);
        InvalidateRect(hwnd, nullptr, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDOWN: {
      if (!c) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT rc;
      GetClientRect(hwnd, &rc);
      bool inside = PtInRect(&rc, pt) != 0;
      if (inside) {
        int i = c->list.top + pt.y / std::max(1, c->list.itemHeight);
        // The space below the last row gives an index past the end, which leaves the highlight
        // where it was.
        if (c->list.Valid(i) && i != c->hot) {
          c->hot = i;
          InvalidateRect(hwnd, nullptr, 0);
        }
      }
      // A release outside is ignored. The press that opened the list lies on the combo's field and
      // its release arrives here through the capture, so closing on it would shut the list at
      // once.
      if (message == WM_LBUTTONUP && inside) {
        CloseUp(cl->combo, *c, true);
      } else if (message == WM_LBUTTONDOWN && !inside) {
        // A press outside closes the list; on the combo's own field it
        // only closes (the press is not passed on).
        CloseUp(cl->combo, *c, false);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse, so the list has to close. When CloseUp itself releases the
      // capture, popup is already null and the test fails.
      if (c && c->popup == hwnd && reinterpret_cast<HWND>(lParam) != hwnd) {
        HWND combo = cl->combo;
        // Posted and not called, so this window is destroyed after the present message has
        // returned.
        PostMessage(combo, CB_SHOWDROPDOWN, 0, 0);
      }
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx
