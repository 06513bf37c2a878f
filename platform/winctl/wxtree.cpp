// Image lists and tree views.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/winctl/wximpl.h"

// Keeps image lists as rows of equal-sized icons and implements a tree view control that draws
// with them. Bitmaps and icons added to a list are cut into cells and turned into icons, and a set
// of live lists decides which handles are accepted. The tree hangs its items under a hidden root
// and flattens the expanded ones into a list of rows; scrolling, hit testing, painting and
// keyboard moves work on positions in that list. Messages change the items, then clamp the scroll
// position and invalidate the window. Selecting, expanding and deleting notify the parent window,
// whose handler can itself change the tree.
struct wxImageList {
  int cx = 0, cy = 0;
  bool masked = false;
  std::vector<HICON> icons;
};

namespace {

// The set is allocated once and not deleted, so it can still be used while other static objects
// are being destroyed at exit.
std::unordered_set<HIMAGELIST>& LiveLists() {
  static auto* set = new std::unordered_set<HIMAGELIST>();
  return *set;
}

// Turns a handle into a list only if it is in the live set. The pointer is looked up and not
// dereferenced, so a null handle or one already destroyed gives nullptr, which the callers turn
// into their failure result.
wxImageList* L(HIMAGELIST list) { return list && LiveLists().count(list) ? list : nullptr; }

// Adds the images of a strip of 0x00RRGGBB pixels; transparent(x, y) says
// which pixels show the background.
template <class Transparent>
int AddStrip(wxImageList* l, const std::uint32_t* pixels, int width, int height, Transparent transparent) {
  // A bitmap smaller than one cell in either direction adds nothing. Rows below the cell height
  // are ignored.
  if (height < l->cy || width < l->cx) return -1;
  int first = static_cast<int>(l->icons.size());
  // Only whole cells are taken: with cx 16 and a width of 50, images start at 0, 16 and 32, and
  // the last two columns are dropped. The loop advances because ImageList_Create refuses a cx of
  // zero or less.
  for (int x0 = 0; x0 + l->cx <= width; x0 += l->cx) {
    std::vector<std::uint32_t> image(static_cast<std::size_t>(l->cx * l->cy));
    std::vector<std::uint8_t> mask(image.size());
    for (int y = 0; y < l->cy; ++y) {
      for (int x = 0; x < l->cx; ++x) {
        std::size_t i = static_cast<std::size_t>(y * l->cx + x);
        // The top byte is cleared so that the comparisons made by the transparent callbacks see
        // the colour alone.
        std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x0 + x)] & 0x00FFFFFF;
        // The callback gets coordinates in the whole strip, not in the cell, and is asked only
        // when the list is masked; otherwise the pixel counts as opaque.
        bool clear = l->masked && transparent(x0 + x, y, p);
        mask[i] = clear ? 1 : 0;
        // Background pixels get colour 0 along with mask 1, so the key colour does not remain in
        // the icon.
        image[i] = clear ? 0 : p;
      }
    }
    HICON icon = wgCreateIcon(l->cx, l->cy, image.data(), mask.data(), POINT{0, 0}, false);
    // Images made before a failure stay in the list. The result is then the index of the first
    // one, or -1 if none was added.
    if (!icon) return first == static_cast<int>(l->icons.size()) ? -1 : first;
    l->icons.push_back(icon);
  }
  return first;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  // Bounds the cell to 1 to 256 pixels a side, which also keeps the cx * cy products in AddStrip
  // small and positive.
  if (cx <= 0 || cy <= 0 || cx > 256 || cy > 256) return nullptr;
  auto* l = new wxImageList();
  l->cx = cx;
  l->cy = cy;
  l->masked = (flags & ILC_MASK) != 0;
  LiveLists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  wxImageList* l = L(list);
  if (!l) return 0;
  // The list owns the icons it made, so they go with it. Taking the list out of the live set is
  // what makes later calls with the old handle fail.
  for (HICON i : l->icons) DestroyIcon(i);
  LiveLists().erase(l);
  delete l;
  return 1;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  wxImageList* l = L(list);
  int w = 0, h = 0;
  std::uint32_t* px = image ? wgBitmapPixels(image, &w, &h, nullptr) : nullptr;
  if (!l || !px) return -1;
  int mw = 0, mh = 0;
  std::uint32_t* mp = mask ? wgBitmapPixels(mask, &mw, &mh, nullptr) : nullptr;
  // The mask is read at the same strip position as the image. Any nonblack mask pixel means
  // background, and places beyond the mask's edges, or all of them without a mask, are opaque.
  return AddStrip(l, px, w, h, [&](int x, int y, std::uint32_t) {
    if (!mp || x >= mw || y >= mh) return false;
    return (mp[static_cast<std::size_t>(y) * static_cast<std::size_t>(mw) + static_cast<std::size_t>(x)] & 0x00FFFFFF) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
  wxImageList* l = L(list);
  int w = 0, h = 0;
  std::uint32_t* px = image ? wgBitmapPixels(image, &w, &h, nullptr) : nullptr;
  if (!l || !px) return -1;
  // A COLORREF holds red in its low byte while the pixels hold blue there, so the channels are
  // swapped: RGB(255, 0, 128) is 0x008000FF as a COLORREF and becomes the key 0x00FF0080.
  std::uint32_t key = static_cast<std::uint32_t>(GetRValue(mask)) << 16 | static_cast<std::uint32_t>(GetGValue(mask)) << 8 |
                      GetBValue(mask);
  bool wasMasked = l->masked;
  // AddStrip consults the key test only while masked is set. Without this, a list created without
  // ILC_MASK would show the key colour as ordinary pixels.
  l->masked = true;
  int r = AddStrip(l, px, w, h, [key](int, int, std::uint32_t p) { return p == key; });
  l->masked = wasMasked || l->masked;
  return r;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
  wxImageList* l = L(list);
  SIZE size;
  POINT hot;
  bool cursor = false;
  if (!l || !wgGetIconInfo(icon, &size, &hot, &cursor)) return -1;
  // Drawn through a bitmap of the list's size: the icon over black and over
  // white tells its transparent pixels.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP black = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
  HBITMAP white = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, black);
  PatBlt(dc, 0, 0, l->cx, l->cy, BLACKNESS);
  DrawIcon(dc, 0, 0, icon);
  SelectObject(dc, white);
  PatBlt(dc, 0, 0, l->cx, l->cy, WHITENESS);
  DrawIcon(dc, 0, 0, icon);
  // Puts the first bitmap back so that neither of the two is still selected in the dc when it is
  // deleted; their pixels are read afterwards.
  SelectObject(dc, old);
  DeleteDC(dc);
  int w = 0, h = 0;
  std::uint32_t* b = wgBitmapPixels(black, &w, &h, nullptr);
  std::uint32_t* wp = wgBitmapPixels(white, &w, &h, nullptr);
  bool wasMasked = l->masked;
  l->masked = true;
  // An opaque pixel comes out the same over both backgrounds, while a transparent one shows the
  // background, 0x000000 in one and 0xFFFFFF in the other. Any difference therefore marks the
  // pixel as transparent.
  int r = AddStrip(l, b, w, h, [&](int x, int y, std::uint32_t p) {
    return p != (wp[static_cast<std::size_t>(y * w + x)] & 0x00FFFFFF);
  });
  l->masked = wasMasked || l->masked;
  DeleteObject(black);
  DeleteObject(white);
  return r;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  wxImageList* l = L(list);
  return l ? static_cast<int>(l->icons.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  wxImageList* l = L(list);
  if (!l) return 0;
  if (cx) *cx = l->cx;
  if (cy) *cy = l->cy;
  return 1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  wxImageList* l = L(list);
  if (!l) return 0;
  // Index -1 empties the list but keeps it alive with its cell size, and succeeds even if it was
  // already empty.
  if (index == -1) {
    for (HICON i : l->icons) DestroyIcon(i);
    l->icons.clear();
    return 1;
  }
  if (index < 0 || index >= static_cast<int>(l->icons.size())) return 0;
  DestroyIcon(l->icons[static_cast<std::size_t>(index)]);
  // The images after the removed one move down by one, so indexes that callers have stored for
  // them must be adjusted.
  l->icons.erase(l->icons.begin() + index);
  return 1;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  wxImageList* l = L(list);
  if (!l || index < 0 || index >= static_cast<int>(l->icons.size())) return 0;
  if (!DrawIcon(dc, x, y, l->icons[static_cast<std::size_t>(index)])) return 0;
  if (style & ILD_SELECTED) {
    // Every other pixel in the highlight colour, the usual selected look.
    COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    // Starting at yy & 1 shifts odd rows by one pixel: row 0 colours 0, 2, 4 and row 1 colours 1,
    // 3, 5, which makes a checkerboard.
    for (int yy = 0; yy < l->cy; ++yy)
      for (int xx = (yy & 1); xx < l->cx; xx += 2) SetPixel(dc, x + xx, y + yy, hi);
  }
  return 1;
}

// ---- Tree views ----------------------------------------------------------------
namespace wx {
namespace {

// One item of the tree. The order of kids is the order on screen, and the pointers in kids and
// parent do not own; Tree::nodes does. The parent is null only for the hidden root, which is how
// loops climbing the tree know where to stop.
struct Node {
  HTREEITEM handle = nullptr;
  std::string text;
  int image = 0;
  int selectedImage = 0;
  int children = -1;  // from TVIF_CHILDREN: 1 has children even when none are inserted
  LPARAM data = 0;
  UINT state = 0;
  // Set by Expand and not cleared on collapse, so that an expansion by message notifies the parent
  // window the first time only.
  bool expandedOnce = false;
  Node* parent = nullptr;
  std::vector<Node*> kids;
};

struct Tree : State {
  // Owns the items, keyed by the handle given to the program. The nodes are on the heap, so Node
  // pointers stay valid when the map grows, until the item itself is erased.
  std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes;
  // Hidden parent of the top-level items. It is not in nodes and has no handle, so it is not
  // counted and cannot be reached through NodeOf.
  Node root;
  // Counts up with each insertion and is not wound back on deletion, so a stale handle does not
  // come to mean a newer item. It starts at 1 because a null handle means no item.
  std::uintptr_t nextHandle = 1;
  Node* selected = nullptr;
  int top = 0;  // first visible row
  int indent = 19;
  HIMAGELIST images = nullptr;
  bool focused = false;
};

Node* NodeOf(Tree& t, HTREEITEM h) {
  if (!h) return nullptr;
  auto it = t.nodes.find(h);
  return it == t.nodes.end() ? nullptr : it->second.get();
}

// An item can claim children before any are inserted. It then gets a button and can be expanded,
// which gives the parent window the chance to insert them during TVN_ITEMEXPANDING.
bool HasChildren(const Node* n) { return !n->kids.empty() || n->children > 0; }
bool Expanded(const Node* n) { return (n->state & TVIS_EXPANDED) != 0; }

// Walks depth first, each item before its children, and skips the children of collapsed items. The
// resulting order is the order from top to bottom on screen.
void VisibleRows(const Node* n, std::vector<Node*>* out) {
  for (Node* k : n->kids) {
    out->push_back(k);
    if (Expanded(k)) VisibleRows(k, out);
  }
}

// Builds the row list afresh on each call. A row number is a position in this list, as is
// Tree::top, so a list kept across an insertion, deletion or expansion no longer matches the tree.
std::vector<Node*> Rows(Tree& t) {
  std::vector<Node*> out;
  VisibleRows(&t.root, &out);
  return out;
}

// Counts the ancestors below the hidden root: a top-level item has depth 0, its child depth 1.
int Depth(const Node* n) {
  int d = 0;
  for (const Node* p = n->parent; p && p->parent; p = p->parent) ++d;
  return d;
}

int RowHeight(const Tree& t) {
  int h = static_cast<int>(Metrics(FontOf(&t)).tmHeight);
  int cx = 0, cy = 0;
  // cy stays 0 if there is no image list or its handle is no longer live, and the font alone then
  // sets the height. With a 16 pixel font and 20 pixel images a row is 22 high.
  if (t.images) ImageList_GetIconSize(t.images, &cx, &cy);
  return std::max(h, cy) + 2;
}

// Describes an item for a notification. The text is left out, and the mask says so by lacking
// TVIF_TEXT.
void FillItem(const Node* n, TVITEM* item) {
  item->hItem = n->handle;
  item->state = n->state;
  item->stateMask = 0xFFFF;
  item->lParam = n->data;
  item->iImage = n->image;
  item->iSelectedImage = n->selectedImage;
  item->cChildren = HasChildren(n) ? 1 : 0;
  item->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
}

// Brings the scroll position and the scroll bar in line with the tree. It has to run after
// anything that changes the number of rows, their height or the window size; callers may set top
// out of range and leave the clamping to it.
void UpdateScroll(HWND hwnd, Tree& t) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int page = std::max(1, static_cast<int>(rc.bottom) / RowHeight(t));
  int rows = static_cast<int>(Rows(t).size());
  // With 10 rows and a page of 4, top is held to 0 through 6, so the last page is full. If all
  // rows fit, top is 0.
  t.top = std::clamp(t.top, 0, std::max(0, rows - page));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The scroll range includes its end, so 10 rows give 0 through 9.
  si.nMax = std::max(0, rows - 1);
  si.nPage = static_cast<UINT>(page);
  si.nPos = t.top;
  SetScrollInfo(hwnd, SB_VERT, &si, 1);
}

void EnsureVisible(HWND hwnd, Tree& t, Node* n) {
  // Opens the ancestors directly, without notifications and without setting expandedOnce. This has
  // to come before Rows, or an item inside a collapsed branch would not be in the list.
  for (Node* p = n->parent; p && p->parent; p = p->parent) p->state |= TVIS_EXPANDED;
  std::vector<Node*> rows = Rows(t);
  int at = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
  RECT rc;
  GetClientRect(hwnd, &rc);
  int page = std::max(1, static_cast<int>(rc.bottom) / RowHeight(t));
  if (at < t.top) t.top = at;
  // Scrolls just far enough to make the item the last full row: for row 12 and a page of 5, top
  // becomes 8 and rows 8 to 12 show.
  if (at >= t.top + page) t.top = at - page + 1;
  UpdateScroll(hwnd, t);
  InvalidateRect(hwnd, nullptr, 0);
}

// Moves the selection, or clears it when n is null. The parent window can refuse through
// TVN_SELCHANGING, and then false is returned with nothing changed here. Selecting the current
// item again only scrolls it into view and sends no notification.
bool Select(HWND hwnd, Tree& t, Node* n, UINT action) {
  if (n == t.selected) {
    if (n) EnsureVisible(hwnd, t, n);
    return true;
  }
  NMTREEVIEW nm;
  nm.action = action;
  if (t.selected) FillItem(t.selected, &nm.itemOld);
  if (n) FillItem(n, &nm.itemNew);
  // The handle is saved before notifying because n itself may be freed by the handler; looking the
  // handle up afterwards tells whether the item still exists without touching n.
  HTREEITEM handle = n ? n->handle : nullptr;
  if (NotifyParent(hwnd, &nm.hdr, TVN_SELCHANGING)) return false;
  // The handler may have deleted items: go on only with ones still there.
  if (!IsWindow(hwnd) || (handle && NodeOf(t, handle) != n)) return false;
  // t.selected is read again here instead of being kept from before the notification, since
  // DeleteNode sets it to null when the handler deletes that item.
  if (t.selected) t.selected->state &= ~TVIS_SELECTED;
  t.selected = n;
  if (n) {
    n->state |= TVIS_SELECTED;
    EnsureVisible(hwnd, t, n);
  }
  InvalidateRect(hwnd, nullptr, 0);
  NMTREEVIEW done = nm;
  if (n) FillItem(n, &done.itemNew);
  NotifyParent(hwnd, &done.hdr, TVN_SELCHANGED);
  return true;
}

bool IsAncestor(const Node* a, const Node* n) {
  for (const Node* p = n ? n->parent : nullptr; p; p = p->parent)
    if (p == a) return true;
  return false;
}

// Expands, collapses or toggles; notify for the user's actions and an
// item's first expansion.
bool Expand(HWND hwnd, Tree& t, Node* n, WPARAM code, bool user) {
  // Returns true only if the state really changed: an item without children, one already in the
  // wanted state, or a refusal by the parent window gives false.
  if (!n || !HasChildren(n)) return false;
  // Keeps the two bits that hold the action and drops any further flags passed with it.
  code &= 3;
  bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !Expanded(n));
  if (expand == Expanded(n)) return false;
  // Actions of the user always notify. Expanding by message does so only until expandedOnce is
  // set, and collapsing by message does not.
  bool notify = user || (expand && !n->expandedOnce);
  NMTREEVIEW nm;
  nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  FillItem(n, &nm.itemNew);
  if (notify) {
    HTREEITEM handle = n->handle;
    if (NotifyParent(hwnd, &nm.hdr, TVN_ITEMEXPANDING)) return false;
    if (!IsWindow(hwnd) || NodeOf(t, handle) != n) return false;
  }
  if (expand) {
    n->state |= TVIS_EXPANDED;
    n->expandedOnce = true;
  } else {
    n->state &= ~TVIS_EXPANDED;
    // A selected item must not vanish inside a collapsed branch, so the selection moves up to the
    // collapsed item, with the usual selection notifications.
    if (t.selected && IsAncestor(n, t.selected)) Select(hwnd, t, n, TVC_UNKNOWN);
  }
  UpdateScroll(hwnd, t);
  InvalidateRect(hwnd, nullptr, 0);
  if (notify) {
    // Filled again so that TVN_ITEMEXPANDED carries the new state; the copy sent with
    // TVN_ITEMEXPANDING held the old one.
    FillItem(n, &nm.itemNew);
    NotifyParent(hwnd, &nm.hdr, TVN_ITEMEXPANDED);
  }
  return true;
}

// Deletes the subtree from the leaves up, so TVN_DELETEITEM arrives for the children before their
// parent. The item is still in the tree while its own notification is sent, so the handler can
// read its data and release it.
void DeleteNode(HWND hwnd, Tree& t, Node* n) {
  while (!n->kids.empty()) DeleteNode(hwnd, t, n->kids.back());
  NMTREEVIEW nm;
  FillItem(n, &nm.itemOld);
  NotifyParent(hwnd, &nm.hdr, TVN_DELETEITEM);
  // The selection is dropped without a selection notification, and no other item is chosen in its
  // place.
  if (t.selected == n) t.selected = nullptr;
  Node* p = n->parent;
  if (p) p->kids.erase(std::find(p->kids.begin(), p->kids.end(), n));
  // Frees the node, so it has to come last: n is gone after this line.
  t.nodes.erase(n->handle);
}

// Compares without regard to case, byte by byte. When one text begins with the other, the shorter
// comes first: "Box" against "boxes" gives -1.
int CompareText(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Rectangle of a row's text (with textOnly) or of the whole row.
bool RowRect(HWND hwnd, Tree& t, Node* n, bool textOnly, RECT* out) {
  std::vector<Node*> rows = Rows(t);
  auto it = std::find(rows.begin(), rows.end(), n);
  // An item inside a collapsed branch has no row and so no rectangle. One scrolled out of view
  // does get one, with a negative top if it lies above the window.
  if (it == rows.end()) return false;
  int row = static_cast<int>(it - rows.begin()) - t.top;
  int h = RowHeight(t);
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT r{0, row * h, rc.right, row * h + h};
  if (textOnly) {
    // The text starts after the indentation and the image. For depth 1, an indent of 19 and lines
    // at the root, x is 38; with images 16 wide it becomes 57. HitTest and PaintTree compute the
    // same positions, so the three must be changed together.
    int x = (Depth(n) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0)) * t.indent;
    if (t.images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(t.images, &cx, &cy);
      x += cx + 3;
    }
    r.left = x;
    r.right = x + TextWidth(FontOf(&t), n->text) + 4;
  }
  *out = r;
  return true;
}

UINT HitTest(HWND hwnd, Tree& t, POINT pt, Node** hit) {
  *hit = nullptr;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Points outside the client area are turned away first, so pt.y is not negative in the division
  // below.
  if (!PtInRect(&rc, pt)) return TVHT_NOWHERE;
  std::vector<Node*> rows = Rows(t);
  int row = t.top + pt.y / RowHeight(t);
  if (row < 0 || row >= static_cast<int>(rows.size())) return TVHT_NOWHERE;
  Node* n = rows[static_cast<std::size_t>(row)];
  *hit = n;
  int x = (Depth(n) + ((Style(hwnd) & TVS_LINESATROOT) ? 1 : 0)) * t.indent;
  if (pt.x < x) {
    // The button fills the last indent step before the item. Top-level items have that step only
    // with TVS_LINESATROOT; without it x is 0 for them and there is no place for a button.
    // PaintTree draws buttons under the same conditions.
    bool hasButton = (Style(hwnd) & TVS_HASBUTTONS) && HasChildren(n) && ((Style(hwnd) & TVS_LINESATROOT) || Depth(n) > 0);
    return hasButton && pt.x >= x - t.indent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  }
  int cx = 0, cy = 0;
  if (t.images) ImageList_GetIconSize(t.images, &cx, &cy);
  if (t.images && pt.x < x + cx) return TVHT_ONITEMICON;
  int right = x + (t.images ? cx + 3 : 0) + TextWidth(FontOf(&t), n->text) + 4;
  return pt.x < right ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
}

// Colours every second pixel and leaves out the end point. Equal x values mean a vertical line;
// otherwise the line is horizontal at y0.
void DottedLine(HDC dc, int x0, int y0, int x1, int y1) {
  COLORREF c = GetSysColor(COLOR_BTNSHADOW);
  if (x0 == x1) {
    for (int y = y0; y < y1; y += 2) SetPixel(dc, x0, y, c);
  } else {
    for (int x = x0; x < x1; x += 2) SetPixel(dc, x, y0, c);
  }
}

void PaintTree(HWND hwnd, Tree& t, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = Style(hwnd);
  HBRUSH back = ControlColours(hwnd, dc, WM_CTLCOLOREDIT);
  FillRect(dc, &rc, back);
  // Read after ControlColours has been given the dc, so that a text colour set there is used for
  // the unselected items.
  COLORREF text = GetTextColor(dc);
  std::vector<Node*> rows = Rows(t);
  int h = RowHeight(t);
  bool atRoot = (style & TVS_LINESATROOT) != 0;
  int cx = 0, cy = 0;
  if (t.images) ImageList_GetIconSize(t.images, &cx, &cy);
  // Runs until a row starts below the window, so a row cut off by the bottom edge is still drawn.
  for (int r = t.top; r < static_cast<int>(rows.size()) && (r - t.top) * h < rc.bottom; ++r) {
    Node* n = rows[static_cast<std::size_t>(r)];
    int y = (r - t.top) * h;
    int depth = Depth(n);
    int x = (depth + (atRoot ? 1 : 0)) * t.indent;
    int mid = y + h / 2;
    if (style & TVS_HASLINES) {
      // The line from the parent down to this row and across to the item,
      // and the lines of ancestors that have siblings below.
      if (depth > 0 || atRoot) {
        int lx = x - t.indent / 2;
        bool last = n->parent->kids.back() == n;
        bool firstRoot = !n->parent->parent && n->parent->kids.front() == n;
        // The vertical line begins at the middle for the very first item, which has nothing above
        // it, and ends at the middle for a last child. In other cases it spans the whole row and
        // joins the rows above and below.
        DottedLine(dc, lx, firstRoot ? mid : y, lx, last ? mid + 1 : y + h);
        DottedLine(dc, lx, mid, x - 2, mid);
      }
      for (Node* a = n->parent; a && a->parent; a = a->parent) {
        // An ancestor with a later sibling needs its line carried through this row, in the
        // ancestor's own column, to reach that sibling.
        bool hasBelow = a->parent->kids.back() != a;
        int ad = Depth(a);
        if (hasBelow && (ad > 0 || atRoot)) DottedLine(dc, (ad + (atRoot ? 1 : 0)) * t.indent - t.indent / 2, y, 
                                                       (ad + (atRoot ? 1 : 0)) * t.indent - t.indent / 2, y + h);
      }
    }
    if ((style & TVS_HASBUTTONS) && HasChildren(n) && (depth > 0 || atRoot)) {
      int bx = x - t.indent / 2;
      // Nine pixels a side, centred on the line at bx and mid. The minus inside is five pixels
      // wide, and a collapsed item gets a vertical stroke as well, making a plus.
      RECT box{bx - 4, mid - 4, bx + 5, mid + 5};
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      Edge3D(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
      FillSolid(dc, RECT{bx - 2, mid, bx + 3, mid + 1}, GetSysColor(COLOR_WINDOWTEXT));
      if (!Expanded(n)) FillSolid(dc, RECT{bx, mid - 2, bx + 1, mid + 3}, GetSysColor(COLOR_WINDOWTEXT));
    }
    bool sel = n == t.selected;
    if (t.images) {
      int image = sel ? n->selectedImage : n->image;
      ImageList_Draw(t.images, image, dc, x, y + (h - cy) / 2, ILD_TRANSPARENT);
      x += cx + 3;
    }
    RECT tr{x, y, x + TextWidth(FontOf(&t), n->text) + 4, y + h};
    // Without the focus the selection is shown only with TVS_SHOWSELALWAYS, and then in the button
    // face colour with the normal text colour.
    bool showSel = sel && (t.focused || (style & TVS_SHOWSELALWAYS));
    if (showSel) FillSolid(dc, tr, GetSysColor(t.focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    HFONT font = FontOf(&t);
    HFONT bold = nullptr;
    if (n->state & TVIS_BOLD) {
      LOGFONT lf;
      GetObject(font, sizeof lf, &lf);
      lf.lfWeight = FW_BOLD;
      bold = CreateFontIndirect(&lf);
    }
    Text(dc, bold ? bold : font, n->text, RECT{tr.left + 2, tr.top, tr.right, tr.bottom},
         DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
         showSel && t.focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    // The bold font is made for this one row and must be released here; the control's own font is
    // left alone.
    if (bold) DeleteObject(bold);
    if (sel && t.focused) DrawFocusRect(dc, &tr);
  }
}

// Answers with a handle, or 0 if there is no such item. The first switch holds the queries that
// need no starting item, so they work even when n is null; the others return 0 then.
LRESULT GetNext(Tree& t, WPARAM code, Node* n) {
  auto handle = [](Node* x) { return reinterpret_cast<LRESULT>(x ? x->handle : nullptr); };
  switch (code) {
    case TVGN_ROOT: return handle(t.root.kids.empty() ? nullptr : t.root.kids.front());
    case TVGN_CARET: return handle(t.selected);
    case TVGN_FIRSTVISIBLE: {
      std::vector<Node*> rows = Rows(t);
      return handle(t.top < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(t.top)] : nullptr);
    }
    default: break;
  }
  if (!n) return 0;
  switch (code) {
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      auto& sib = n->parent->kids;
      auto it = std::find(sib.begin(), sib.end(), n);
      if (code == TVGN_NEXT) return handle(it + 1 != sib.end() ? *(it + 1) : nullptr);
      return handle(it != sib.begin() ? *(it - 1) : nullptr);
    }
    // The hidden root is not given out: a top-level item reports no parent.
    case TVGN_PARENT: return handle(n->parent && n->parent->parent ? n->parent : nullptr);
    case TVGN_CHILD: return handle(n->kids.empty() ? nullptr : n->kids.front());
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      std::vector<Node*> rows = Rows(t);
      auto it = std::find(rows.begin(), rows.end(), n);
      // An item inside a collapsed branch has no row, hence no visible neighbour.
      if (it == rows.end()) return 0;
      if (code == TVGN_NEXTVISIBLE) return handle(it + 1 != rows.end() ? *(it + 1) : nullptr);
      return handle(it != rows.begin() ? *(it - 1) : nullptr);
    }
    default: return 0;
  }
}

}  // namespace

// Handles the window's messages. Those that change items, font or images finish with UpdateScroll
// and InvalidateRect. After calls that notify the parent window or move the focus, IsWindow is
// checked before going on, since a handler may have destroyed the window.
LRESULT TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto t = Track<Tree>(hwnd, message);
  if (!t) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    // Asks the dialog for the arrow keys, which would otherwise move the focus between its
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      t->font = reinterpret_cast<HFONT>(wParam);
      UpdateScroll(hwnd, *t);
      if (lParam) InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_SIZE: UpdateScroll(hwnd, *t); return 0;
    // Claims the erasing as done, because PaintTree fills the whole background itself; erasing
    // first would make the control flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc()) PaintTree(hwnd, *t, p.dc());
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      t->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, 0);
      NMHDR h;
      NotifyParent(hwnd, &h, t->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case TVM_INSERTITEM: {
      const auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lParam);
      if (!ins) return 0;
      Node* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &t->root : NodeOf(*t, ins->hParent);
      if (!parent) return 0;
      auto node = std::make_unique<Node>();
      Node* n = node.get();
      n->handle = reinterpret_cast<HTREEITEM>(t->nextHandle++);
      n->parent = parent;
      const TVITEM& item = ins->item;
      if ((item.mask & TVIF_TEXT) && item.pszText) n->text = item.pszText;
      if (item.mask & TVIF_IMAGE) n->image = item.iImage;
      if (item.mask & TVIF_SELECTEDIMAGE) n->selectedImage = item.iSelectedImage;
      if (item.mask & TVIF_PARAM) n->data = item.lParam;
      if (item.mask & TVIF_CHILDREN) n->children = item.cChildren;
      // Only bold and expanded are accepted from the caller. The selected bit is kept by Select,
      // so that it matches t->selected.
      if (item.mask & TVIF_STATE) n->state = item.state & item.stateMask & (TVIS_BOLD | TVIS_EXPANDED);
      auto& kids = parent->kids;
      auto at = kids.end();
      if (ins->hInsertAfter == TVI_FIRST) {
        at = kids.begin();
      } else if (ins->hInsertAfter == TVI_SORT) {
        // Goes before the first sibling that sorts after it, so equal texts keep their order of
        // insertion. The result is sorted only if the siblings already were.
        at = std::find_if(kids.begin(), kids.end(), [n](Node* k) { return CompareText(n->text, k->text) < 0; });
      } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
        // If the item to insert after is unknown or has another parent, the new one goes to the
        // end.
        Node* after = NodeOf(*t, ins->hInsertAfter);
        auto it = std::find(kids.begin(), kids.end(), after);
        if (it != kids.end()) at = it + 1;
      }
      kids.insert(at, n);
      HTREEITEM h = n->handle;
      // From here the map owns the node; kids holds only the plain pointer.
      t->nodes.emplace(h, std::move(node));
      UpdateScroll(hwnd, *t);
      InvalidateRect(hwnd, nullptr, 0);
      return reinterpret_cast<LRESULT>(h);
    }
    case TVM_DELETEITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      if (!h || h == TVI_ROOT) {
        while (!t->root.kids.empty()) DeleteNode(hwnd, *t, t->root.kids.back());
      } else {
        Node* n = NodeOf(*t, h);
        if (!n) return 0;
        DeleteNode(hwnd, *t, n);
      }
      UpdateScroll(hwnd, *t);
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TVM_EXPAND: return Expand(hwnd, *t, NodeOf(*t, reinterpret_cast<HTREEITEM>(lParam)), wParam, false) ? 1 : 0;
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      HTREEITEM h;
      // The caller passes the item's handle in the first bytes of the rectangle. It is copied out
      // before RowRect writes the result over the same memory.
      std::memcpy(&h, r, sizeof h);
      Node* n = NodeOf(*t, h);
      return n && RowRect(hwnd, *t, n, wParam != 0, r) ? 1 : 0;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(t->nodes.size());
    case TVM_GETINDENT: return t->indent;
    case TVM_SETINDENT:
      // A smaller indent is raised to 8.
      t->indent = std::max(static_cast<int>(wParam), 8);
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t->images);
    case TVM_SETIMAGELIST: {
      // The previous list is handed back, not destroyed: the tree only borrows image lists, and
      // the program remains responsible for them.
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lParam);
      UpdateScroll(hwnd, *t);
      InvalidateRect(hwnd, nullptr, 0);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return GetNext(*t, wParam, NodeOf(*t, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      Node* n = NodeOf(*t, reinterpret_cast<HTREEITEM>(lParam));
      // A null or unknown handle arrives here as a null n and clears the selection.
      if (wParam == TVGN_CARET) return Select(hwnd, *t, n, TVC_UNKNOWN) ? 1 : 0;
      if (wParam == TVGN_FIRSTVISIBLE && n) {
        // Opens the ancestors so that the item has a row to be found below. UpdateScroll may still
        // lower top near the end of the tree, so the item is not always the first row.
        EnsureVisible(hwnd, *t, n);
        std::vector<Node*> rows = Rows(*t);
        t->top = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
        UpdateScroll(hwnd, *t);
        InvalidateRect(hwnd, nullptr, 0);
        return 1;
      }
      return 0;
    }
    case TVM_GETITEM: {
      auto* item = reinterpret_cast<TVITEM*>(lParam);
      Node* n = item ? NodeOf(*t, item->hItem) : nullptr;
      if (!n) return 0;
      if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // Leaves room for the ending zero: a buffer of 8 receives at most 7 characters of a longer
        // text.
        std::size_t len = std::min(n->text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        n->text.copy(item->pszText, len);
        item->pszText[len] = 0;
      }
      if (item->mask & TVIF_IMAGE) item->iImage = n->image;
      if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = n->selectedImage;
      if (item->mask & TVIF_PARAM) item->lParam = n->data;
      // A stateMask of 0 is taken as a request for all state bits.
      if (item->mask & TVIF_STATE) item->state = n->state & (item->stateMask ? item->stateMask : 0xFFFF);
      if (item->mask & TVIF_CHILDREN) item->cChildren = HasChildren(n) ? 1 : 0;
      return 1;
    }
    case TVM_SETITEM: {
      const auto* item = reinterpret_cast<const TVITEM*>(lParam);
      Node* n = item ? NodeOf(*t, item->hItem) : nullptr;
      if (!n) return 0;
      if ((item->mask & TVIF_TEXT) && item->pszText) n->text = item->pszText;
      if (item->mask & TVIF_IMAGE) n->image = item->iImage;
      if (item->mask & TVIF_SELECTEDIMAGE) n->selectedImage = item->iSelectedImage;
      if (item->mask & TVIF_PARAM) n->data = item->lParam;
      if (item->mask & TVIF_CHILDREN) n->children = item->cChildren;
      if (item->mask & TVIF_STATE) {
        UINT mask = item->stateMask & (TVIS_BOLD | TVIS_EXPANDED);
        // Changes just the bits named in the mask and keeps the rest. Setting the expanded bit
        // this way sends no notifications and does not touch expandedOnce.
        n->state = (n->state & ~mask) | (item->state & mask);
      }
      UpdateScroll(hwnd, *t);
      InvalidateRect(hwnd, nullptr, 0);
      return 1;
    }
    case TVM_GETVISIBLECOUNT: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      return rc.bottom / RowHeight(*t);
    }
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      Node* n = nullptr;
      info->flags = HitTest(hwnd, *t, info->pt, &n);
      info->hItem = n ? n->handle : nullptr;
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
      Node* n = NodeOf(*t, reinterpret_cast<HTREEITEM>(lParam));
      if (!n) return 0;
      EnsureVisible(hwnd, *t, n);
      return 1;
    }
    case WM_VSCROLL: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      int page = std::max(1, static_cast<int>(rc.bottom) / RowHeight(*t));
      switch (LOWORD(wParam)) {
        // The steps may take top out of range; UpdateScroll below clamps it.
        case SB_LINEUP: --t->top; break;
        case SB_LINEDOWN: ++t->top; break;
        case SB_PAGEUP: t->top -= page; break;
        case SB_PAGEDOWN: t->top += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: t->top = HIWORD(wParam); break;
        default: break;
      }
      UpdateScroll(hwnd, *t);
      InvalidateRect(hwnd, nullptr, 0);
      return 0;
    }
    case WM_KEYDOWN: {
      std::vector<Node*> rows = Rows(*t);
      if (rows.empty()) return 0;
      Node* cur = t->selected;
      auto at = std::find(rows.begin(), rows.end(), cur);
      // Without a selected row i is -1, so Down gives row 0 through min(-1 + 1, last), and Up
      // gives row 0 through max(-2, 0).
      int i = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
      Node* to = nullptr;
      switch (wParam) {
        case VK_UP: to = rows[static_cast<std::size_t>(std::max(i - 1, 0))]; break;
        case VK_DOWN: to = rows[static_cast<std::size_t>(std::min(i + 1, static_cast<int>(rows.size()) - 1))]; break;
        case VK_HOME: to = rows.front(); break;
        case VK_END: to = rows.back(); break;
        case VK_LEFT:
          // Left first collapses an open item and only on the next press moves to the parent.
          // Right does the reverse: it opens the item first, then moves to its first child.
          if (cur && Expanded(cur) && HasChildren(cur))
            Expand(hwnd, *t, cur, TVE_COLLAPSE, true);
          else if (cur && cur->parent && cur->parent->parent)
            to = cur->parent;
          break;
        case VK_RIGHT:
          if (cur && HasChildren(cur) && !Expanded(cur))
            Expand(hwnd, *t, cur, TVE_EXPAND, true);
          else if (cur && !cur->kids.empty())
            to = cur->kids.front();
          break;
        case VK_ADD:
          if (cur) Expand(hwnd, *t, cur, TVE_EXPAND, true);
          break;
        case VK_SUBTRACT:
          if (cur) Expand(hwnd, *t, cur, TVE_COLLAPSE, true);
          break;
        case VK_RETURN: {
          NMHDR h;
          NotifyParent(hwnd, &h, NM_RETURN);
          break;
        }
        default: break;
      }
      if (to && IsWindow(hwnd)) Select(hwnd, *t, to, TVC_BYKEYBOARD);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Moving the focus notifies the parent window, so the window is checked before the click is
      // handled.
      SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      Node* n = nullptr;
      UINT where = HitTest(hwnd, *t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &n);
      // A click on the button toggles the item without selecting it and sends no NM_CLICK or
      // NM_DBLCLK.
      if (n && where == TVHT_ONITEMBUTTON) {
        Expand(hwnd, *t, n, TVE_TOGGLE, true);
        return 0;
      }
      if (n && (where & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
        Select(hwnd, *t, n, TVC_BYMOUSE);
        if (!IsWindow(hwnd)) return 0;
      }
      NMHDR h;
      if (message == WM_LBUTTONDBLCLK) {
        // A nonzero answer to NM_DBLCLK means the parent window has dealt with the double click,
        // and the item is then not toggled.
        if (NotifyParent(hwnd, &h, NM_DBLCLK) == 0 && n && IsWindow(hwnd)) Expand(hwnd, *t, n, TVE_TOGGLE, true);
      } else {
        NotifyParent(hwnd, &h, NM_CLICK);
      }
      return 0;
    }
    case WM_RBUTTONDOWN: {
      NMHDR h;
      NotifyParent(hwnd, &h, NM_RCLICK);
      return 0;
    }
    case WM_NCDESTROY: {
      // No notifications from a window going away.
      t->nodes.clear();
      t->root.kids.clear();
      return DefWindowProc(hwnd, message, wParam, lParam);
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace wx
