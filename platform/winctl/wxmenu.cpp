// Menus: menu objects, pop-up menu windows, tracking of pop-ups and of the
// menu bar through the modal-loop helper, and accelerator tables.
#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/wincore/wckeys.h"
#include "platform/winctl/wximpl.h"

// Implements menus as heap objects, shows pop-ups in windows of their own and tracks them and the
// menu bar in a modal loop. Handles are looked up with M in a set of live menus before use.
// Tracking keeps its state in a Session on the stack of the tracking function, which the pop-up
// windows point to: Run makes a hidden anchor window, OpenPopup or OpenBarPopup shows a level,
// Loop feeds input to OnKey and OnMouse until Finish, and End clears up. Only then is the chosen
// command posted to the owner. Accelerator tables work without a session and send their command
// directly.
struct HMENU__ {
  // MF_POPUP in flags decides which member counts: sub for a pop-up, id for a command.
  struct Item {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU sub = nullptr;
    std::string text;
    // The caller's value for an owner-drawn item, which has no text; it is handed back in the
    // measure and draw messages.
    UINT_PTR data = 0;
  };
  bool popup = false;
  std::vector<Item> items;
  HWND systemOwner = nullptr;  // the window whose system menu this is
};

// The entries are searched in order and the first match wins.
struct HACCEL__ {
  std::vector<ACCEL> entries;
};

namespace wx {
namespace {

using MenuItem = HMENU__::Item;

// The set is never freed, so it stays usable while static objects are being destroyed at exit.
std::unordered_set<HMENU>& LiveMenus() {
  static auto* set = new std::unordered_set<HMENU>();
  return *set;
}

std::unordered_set<HACCEL>& LiveTables() {
  static auto* set = new std::unordered_set<HACCEL>();
  return *set;
}

// Gives null for a handle that is not in the live set, null included. The test compares the
// pointer only and does not read through it.
HMENU__* M(HMENU menu) { return menu && LiveMenus().count(menu) ? menu : nullptr; }

// Each menu is made here and entered in the live set; without that entry M would reject its
// handle.
HMENU NewMenu(bool popup) {
  // A window with a menu needs the menu keys of the control layer.
  wxRegisterControls();
  auto* m = new HMENU__();
  m->popup = popup;
  LiveMenus().insert(m);
  return m;
}

// An item by command (searched through pop-ups too) or by position.
struct Found {
  HMENU menu = nullptr;
  int index = -1;
  HMENU parent = nullptr;  // the menu holding the pop-up that holds it
  int parentIndex = -1;
};

// Searches the menu's own items before going into its pop-ups, so an item nearer the top wins over
// one with the same id further down. The depth limit ends the search in a menu that contains
// itself.
bool FindCommand(HMENU menu, UINT id, Found* out, int depth = 0) {
  HMENU__* m = M(menu);
  if (!m || depth > 16) return false;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == id) {
      out->menu = menu;
      out->index = static_cast<int>(i);
      return true;
    }
  }
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if ((it.flags & MF_POPUP) && FindCommand(it.sub, id, out, depth + 1)) {
      // Set once, by the innermost caller as the recursion returns. For an item in a pop-up Recent
      // inside File, the parent is File and parentIndex is the place of Recent. The Found passed
      // in must therefore be a fresh one.
      if (!out->parent) {
        out->parent = menu;
        out->parentIndex = static_cast<int>(i);
      }
      return true;
    }
  }
  return false;
}

// A position counts in the given menu alone, while a command is also looked for in its pop-ups.
// The result points into the item vector, so adding or removing items makes it invalid.
MenuItem* Lookup(HMENU menu, UINT item, UINT flags, Found* where = nullptr) {
  Found f;
  if (flags & MF_BYPOSITION) {
    HMENU__* m = M(menu);
    if (!m || item >= m->items.size()) return nullptr;
    f.menu = menu;
    f.index = static_cast<int>(item);
  } else if (!FindCommand(menu, item, &f)) {
    return nullptr;
  }
  if (where) *where = f;
  return &f.menu->items[static_cast<std::size_t>(f.index)];
}

// Disabled items can still be highlighted; only Enabled decides whether they can be chosen.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool Enabled(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text) {
  MenuItem it;
  // MF_BYPOSITION tells how to find an item and is no property of it, so it is not stored.
  it.flags = flags & ~(MF_BYPOSITION | MF_HILITE);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
    if (HMENU__* s = M(it.sub)) s->popup = true;
  } else {
    it.id = idOrPopup;
  }
  // For an owner-drawn item the text argument is a value of the caller's, kept as a number and not
  // read as a string.
  if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<UINT_PTR>(text);
  else if (!(flags & MF_SEPARATOR) && text)
    it.text = text;
  // An item with neither text nor id, and with no special kind, becomes a separator, as in
  // AppendMenu(menu, 0, 0, nullptr).
  if (!(flags & (MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP)) && !text && idOrPopup == 0) it.flags |= MF_SEPARATOR;
  return it;
}

void DestroyTree(HMENU menu) {
  HMENU__* m = M(menu);
  if (!m) return;
  // Taken out of the live set before the pop-ups are visited, so that a menu reached a second time
  // through its own pop-ups fails the test above instead of being freed twice.
  LiveMenus().erase(menu);
  for (MenuItem& it : m->items)
    if (it.flags & MF_POPUP) DestroyTree(it.sub);
  delete m;
}

HMENU Build(const std::vector<wrMenuItem>& items, bool extended, bool popup) {
  HMENU menu = NewMenu(popup);
  for (const wrMenuItem& w : items) {
    UINT flags;
    // Extended resources keep grey, check and default marks in a separate state word, which is
    // translated to menu flags here. The older form has them in its flags, where just the
    // structure bits MF_POPUP and MF_END are dropped.
    if (extended) {
      flags = (w.flags & (MF_OWNERDRAW | MF_RADIOCHECK | MF_MENUBREAK | MF_MENUBARBREAK | MF_SEPARATOR)) |
              ((w.state & 3) ? MF_GRAYED : 0) | ((w.state & 8) ? MF_CHECKED : 0) | ((w.state & 0x1000) ? MF_DEFAULT : 0);
    } else {
      flags = w.flags & ~(MF_POPUP | MF_END);
    }
    if (w.popup) {
      // The pop-up is built complete before it is attached; from then on it is destroyed together
      // with the menu that holds it.
      HMENU sub = Build(w.children, extended, true);
      AppendMenu(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), w.text.c_str());
    } else if (w.separator) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, flags | MF_STRING, w.id, w.text.c_str());
    }
  }
  return menu;
}

// ---- Layout and painting of pop-ups ------------------------------------------
constexpr int kFrame = 3;
// Room at the left for the check mark and at the right for the arrow of a pop-up.
constexpr int kGutter = 18;

// The rectangles have the same indices as the menu's items at the time of layout.
struct Layout {
  std::vector<RECT> rects;  // client coordinates
  SIZE size;                // client size
};

// Splits at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O", and a text without a tab
// gives an empty second part.
std::pair<std::string, std::string> SplitAccel(const std::string& text) {
  auto tab = text.find('\t');
  if (tab == std::string::npos) return {text, std::string()};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

HFONT MenuFont() { return DefaultFont(); }

// A font 16 high gives 20; a font 13 high would give 17 and is raised to 18.
int ItemHeight() { return std::max(18, static_cast<int>(Metrics(MenuFont()).tmHeight) + 4); }

// Measures all items first and then stacks them from the top at one common width, that of the
// widest.
Layout LayoutPopup(HMENU menu, HWND owner) {
  Layout l;
  HMENU__* m = M(menu);
  if (!m) return l;
  int textW = 0, accelW = 0;
  std::vector<int> heights;
  std::vector<int> ownerWidths;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    int h = ItemHeight(), w = 0;
    if (it.flags & MF_SEPARATOR) {
      h = 8;
    } else if (it.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = static_cast<UINT>(it.id);
      // Filled in beforehand, so an owner that does not answer WM_MEASUREITEM gets the normal item
      // height.
      mis.itemHeight = static_cast<UINT>(h);
      mis.itemData = it.data;
      if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      h = static_cast<int>(mis.itemHeight);
      w = static_cast<int>(mis.itemWidth);
    } else {
      auto [label, accel] = SplitAccel(it.text);
      textW = std::max(textW, TextWidth(MenuFont(), StripPrefix(label)));
      accelW = std::max(accelW, TextWidth(MenuFont(), accel));
    }
    heights.push_back(h);
    ownerWidths.push_back(w);
  }
  // The widest label and the widest accelerator need not be in the same item, as they form two
  // columns. With 80 and 40 the width is 18 + 80 + 16 + 40 + 18 = 172.
  int width = kGutter + textW + (accelW ? 16 + accelW : 0) + kGutter;
  for (int w : ownerWidths) width = std::max(width, w + kGutter);
  int y = 0;
  for (int h : heights) {
    l.rects.push_back(RECT{0, y, width, y + h});
    y += h;
  }
  // A menu without items still gets a small height, so its window is not empty.
  l.size = SIZE{width, std::max(y, 4)};
  return l;
}

struct Session;

struct MenuWindow : State {
  HMENU menu = nullptr;
  // Points to the session on the stack of the tracking function, so it must not be used once
  // tracking has ended.
  Session* session = nullptr;
  Layout layout;
  // The index of the highlighted item, -1 for none.
  int hot = -1;
  bool anchor = false;  // the session's own window (not shown)
};

struct Session {
  HWND owner = nullptr;
  HWND anchor = nullptr;
  HMENU root = nullptr;  // the tracked pop-up, or the bar
  bool bar = false;
  // The bar item that is highlighted, whether or not its pop-up is open.
  int barIndex = -1;
  // Tells an open bar from one where an item is only highlighted: it decides whether moving to a
  // neighbour opens that one too.
  bool barOpen = false;
  UINT flags = 0;
  std::vector<HWND> levels;  // open pop-up windows, innermost last
  // 0 means that nothing was chosen, so no command is posted then.
  UINT chosen = 0;
  bool done = false;
};

// Holds entries only for windows whose bar has a highlighted item; PaintMenuBar reads it.
std::unordered_map<HWND, int>& BarHot() {
  static auto* map = new std::unordered_map<HWND, int>();
  return *map;
}

// The bar item shown highlighted in a window's menu bar (-1: none).
void SetBarHot(HWND owner, int index) {
  auto it = BarHot().find(owner);
  // Returns when nothing would change, which saves a repaint. It also ensures that the entry
  // erased below exists.
  if (index < 0 ? it == BarHot().end() : it != BarHot().end() && it->second == index) return;
  if (index < 0)
    BarHot().erase(it);
  else
    BarHot()[owner] = index;
  wcInvalidateCaption(owner);
}

void PaintPopup(HWND hwnd, MenuWindow& mw, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillSolid(dc, rc, GetSysColor(COLOR_MENU));
  HMENU__* m = M(mw.menu);
  if (!m) return;
  HWND owner = mw.session ? mw.session->owner : nullptr;
  // The items can change while the pop-up is open, so the loop is bounded by the layout made at
  // opening as well.
  for (std::size_t i = 0; i < m->items.size() && i < mw.layout.rects.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT r = mw.layout.rects[i];
    r.right = rc.right;
    bool hot = static_cast<int>(i) == mw.hot;
    bool enabled = Enabled(it);
    if (it.flags & MF_SEPARATOR) {
      // In a separator 8 high, starting at 0, the dark line is at 3 and the light one at 4.
      int y = (r.top + r.bottom) / 2 - 1;
      FillSolid(dc, RECT{r.left + 1, y, r.right - 1, y + 1}, GetSysColor(COLOR_BTNSHADOW));
      FillSolid(dc, RECT{r.left + 1, y + 1, r.right - 1, y + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_MENU;
      dis.itemID = static_cast<UINT>(it.id);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
      dis.hwndItem = reinterpret_cast<HWND>(mw.menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      // The owner paints the whole item, highlight included, so nothing more is drawn here.
      if (owner) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (hot) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    COLORREF colour = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (it.flags & MF_CHECKED) {
      int cy = (r.top + r.bottom) / 2;
      if (it.flags & MF_RADIOCHECK) {
        FillSolid(dc, RECT{r.left + 6, cy - 2, r.left + 11, cy + 3}, colour);
      } else {
        // Draws the check mark as seven columns, each one pixel wide and three high. Their tops go
        // down from cy - 1 to cy + 1 in the first three and then up to cy - 3 in the last.
        for (int k = 0; k < 7; ++k) {
          int yy = k < 3 ? cy - 1 + k : cy + 3 - k;
          FillSolid(dc, RECT{r.left + 5 + k, yy, r.left + 6 + k, yy + 3}, colour);
        }
      }
    }
    auto [label, accel] = SplitAccel(it.text);
    RECT tr{r.left + kGutter, r.top, r.right - kGutter, r.bottom};
    // A disabled item loses its embossed look while highlighted and is then drawn in plain grey.
    bool embossed = !enabled && !hot;
    Text(dc, MenuFont(), label, tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER, enabled ? colour : GetSysColor(COLOR_GRAYTEXT),
         !embossed);
    if (!accel.empty())
      Text(dc, MenuFont(), accel, tr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
           enabled ? colour : GetSysColor(COLOR_GRAYTEXT), !embossed);
    if (it.flags & MF_POPUP) ArrowGlyph(dc, RECT{r.right - kGutter, r.top, r.right - 4, r.bottom}, Arrow::kRight, colour);
  }
}

std::shared_ptr<MenuWindow> WindowOf(HWND hwnd) { return StateOf<MenuWindow>(hwnd); }

void Select(Session& s, HWND popup, int hot) {
  auto mw = WindowOf(popup);
  // An unchanged highlight returns at once, so moving the mouse within an item sends no repeated
  // WM_MENUSELECT.
  if (!mw || mw->hot == hot) return;
  mw->hot = hot;
  InvalidateRect(popup, nullptr, 0);
  HMENU__* m = M(mw->menu);
  if (!m || hot < 0 || hot >= static_cast<int>(m->items.size()) || (s.flags & TPM_NONOTIFY)) return;
  const MenuItem& it = m->items[static_cast<std::size_t>(hot)];
  // As WM_MENUSELECT expects, a pop-up is named by its position and a command by its id.
  WORD id = (it.flags & MF_POPUP) ? static_cast<WORD>(hot) : static_cast<WORD>(it.id);
  SendMessage(s.owner, WM_MENUSELECT, MAKEWPARAM(id, static_cast<WORD>(it.flags & 0xFFFF)),
              reinterpret_cast<LPARAM>(mw->menu));
}

void CloseLevels(Session& s, std::size_t keep) {
  while (s.levels.size() > keep) {
    HWND w = s.levels.back();
    // Taken off the list before the window is destroyed, so messages sent during that do not find
    // it among the open levels. The innermost goes first.
    s.levels.pop_back();
    DestroyWindow(w);
  }
}

// Opens a pop-up with its top-left corner (or other corner by the alignment
// flags) at a screen point.
HWND OpenPopup(Session& s, HMENU menu, POINT at, UINT align, int indexInParent) {
  if (!M(menu)) return nullptr;
  // Sent before the layout is made, so that the owner can still add, remove or disable items.
  if (!(s.flags & TPM_NONOTIFY))
    SendMessage(s.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(static_cast<WORD>(indexInParent), 0));
  // The owner's handler may have ended the tracking or destroyed the menu, so both are tested
  // again.
  if (s.done || !M(menu)) return nullptr;
  Layout layout = LayoutPopup(menu, s.owner);
  int w = layout.size.cx + 2 * kFrame, h = layout.size.cy + 2 * kFrame;
  int x = at.x, y = at.y;
  if (align & TPM_RIGHTALIGN)
    x -= w;
  else if (align & TPM_CENTERALIGN)
    x -= w / 2;
  if (align & TPM_BOTTOMALIGN)
    y -= h;
  else if (align & TPM_VCENTERALIGN)
    y -= h / 2;
  // Moves a pop-up that would leave the screen back inside: 200 wide at 700 on a screen of 800
  // goes to 600. The inner max keeps the limits in order when the pop-up is larger than the
  // screen.
  x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
  y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kMenuClass, "",
                              WS_POPUP | WS_DLGFRAME, x, y, w, h, nullptr, nullptr, nullptr);
  auto mw = popup ? WindowOf(popup) : nullptr;
  if (!mw) return nullptr;
  // The window does not know its menu when it is created. These fields must be set before it is
  // shown, because painting reads them.
  mw->menu = menu;
  mw->session = &s;
  mw->layout = std::move(layout);
  s.levels.push_back(popup);
  // Shown without activation, so the owner stays the active window while the menu is open.
  ShowWindow(popup, SW_SHOWNA);
  return popup;
}

// The first call decides: later ones change neither the choice nor the loop.
void Finish(Session& s, UINT id) {
  if (s.done) return;
  s.done = true;
  s.chosen = id;
  wcEndModalLoop(s.anchor, static_cast<INT_PTR>(id));
}

RECT BarItemRect(HWND hwnd, int index);  // window coordinates

// Moves the highlight to a bar item and opens its pop-up, after closing whatever was open. An item
// that is a plain command is only highlighted, and barOpen stays false.
void OpenBarPopup(Session& s, int index) {
  CloseLevels(s, 0);
  HMENU__* bar = M(s.root);
  if (!bar || index < 0 || index >= static_cast<int>(bar->items.size())) return;
  s.barIndex = index;
  SetBarHot(s.owner, index);
  const MenuItem& it = bar->items[static_cast<std::size_t>(index)];
  s.barOpen = (it.flags & MF_POPUP) != 0;
  if (!s.barOpen) return;
  RECT r = BarItemRect(s.owner, index);
  RECT wr;
  GetWindowRect(s.owner, &wr);
  // The item's rectangle is in window coordinates, so the window's corner is added to get a screen
  // point just below the item.
  HWND popup = OpenPopup(s, it.sub, POINT{wr.left + r.left, wr.top + r.bottom}, 0, index);
  if (popup) Select(s, popup, -1);
}

// Opens the pop-up of an item or finishes the session with its command. Separators and disabled
// items do nothing and leave the menu open.
void Activate(Session& s, HWND popup, int index) {
  auto mw = WindowOf(popup);
  HMENU__* m = mw ? M(mw->menu) : nullptr;
  if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItem& it = m->items[static_cast<std::size_t>(index)];
  if (!Selectable(it) || !Enabled(it)) return;
  if (it.flags & MF_POPUP) {
    auto at = std::find(s.levels.begin(), s.levels.end(), popup);
    // Closes the levels beyond this one, so a sibling's pop-up goes before the new one opens. For
    // a pop-up at index 1 two levels are kept.
    CloseLevels(s, static_cast<std::size_t>(at - s.levels.begin()) + 1);
    RECT wr;
    GetWindowRect(popup, &wr);
    RECT r = mw->layout.rects[static_cast<std::size_t>(index)];
    // The new pop-up overlaps its parent by four pixels and starts at the height of the item it
    // belongs to.
    HWND sub = OpenPopup(s, it.sub, POINT{wr.right - 4, wr.top + kFrame + r.top}, 0, index);
    if (sub) {
      HMENU__* sm = M(it.sub);
      int first = 0;
      while (sm && first < static_cast<int>(sm->items.size()) && !Selectable(sm->items[static_cast<std::size_t>(first)]))
        ++first;
      Select(s, sub, sm && first < static_cast<int>(sm->items.size()) ? first : -1);
    }
    return;
  }
  Finish(s, static_cast<UINT>(it.id));
}

// Steps to the next item that is not a separator and wraps at both ends: among four items a step
// of -1 from 0 gives 3. A negative start means none, so stepping down begins at the first item and
// stepping up at the last. The result is -1 when there is nothing to select.
int NextSelectable(HMENU menu, int from, int step) {
  HMENU__* m = M(menu);
  if (!m || m->items.empty()) return -1;
  int n = static_cast<int>(m->items.size());
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
    if (Selectable(m->items[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

int MnemonicItem(HMENU menu, char ch) {
  HMENU__* m = M(menu);
  if (!m) return -1;
  ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    // Owner-drawn items have no text and so no mnemonic; among equal letters the first item wins.
    if (Selectable(it) && !(it.flags & MF_OWNERDRAW) && Mnemonic(it.text) == ch) return static_cast<int>(i);
  }
  return -1;
}

// The item of a popup window under a screen point; -1 for none.
int ItemAtPoint(HWND popup, POINT screen) {
  auto mw = WindowOf(popup);
  if (!mw) return -1;
  POINT pt = screen;
  ScreenToClient(popup, &pt);
  for (std::size_t i = 0; i < mw->layout.rects.size(); ++i) {
    RECT r = mw->layout.rects[i];
    RECT cr;
    GetClientRect(popup, &cr);
    // Stretched to the client edge as in PaintPopup, so that the area that reacts is the area
    // painted.
    r.right = cr.right;
    if (PtInRect(&r, pt)) return static_cast<int>(i);
  }
  return -1;
}

bool InWindow(HWND hwnd, POINT screen) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  return PtInRect(&wr, screen) != 0;
}

bool KeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
// Includes the mouse messages outside the client area, since the menu bar lies there.
bool MouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Keys act on the innermost open pop-up, or on the bar when none is open. The function returns
// true for each message it gets, including keys that do nothing.
bool OnKey(Session& s, MSG* msg) {
  UINT m = msg->message;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return true;
  HWND inner = s.levels.empty() ? nullptr : s.levels.back();
  auto mw = inner ? WindowOf(inner) : nullptr;
  if (m == WM_CHAR || m == WM_SYSCHAR) {
    auto ch = static_cast<char>(msg->wParam);
    if (mw) {
      int i = MnemonicItem(mw->menu, ch);
      if (i >= 0) {
        Select(s, inner, i);
        Activate(s, inner, i);
      } else {
        MessageBeep(0);
      }
    } else if (s.bar) {
      int i = MnemonicItem(s.root, ch);
      if (i >= 0) {
        OpenBarPopup(s, i);
        // A bar item without a pop-up is chosen directly by its letter, provided it is enabled.
        if (!s.barOpen) {
          const MenuItem& it = M(s.root)->items[static_cast<std::size_t>(i)];
          if (Enabled(it)) Finish(s, static_cast<UINT>(it.id));
        }
      }
    }
    return true;
  }
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return true;
  switch (msg->wParam) {
    case VK_ESCAPE:
      // Escape goes back one level at a time. Closing the last pop-up of a bar leaves the bar item
      // highlighted, and the next Escape ends the session; a pop-up tracked by itself ends at
      // once.
      if (s.levels.size() > 1 || (s.bar && s.levels.size() == 1)) {
        CloseLevels(s, s.levels.size() - 1);
        if (s.bar && s.levels.empty()) s.barOpen = false;
      } else {
        Finish(s, 0);
      }
      return true;
    case VK_MENU:
    case VK_F10: Finish(s, 0); return true;
    case VK_UP:
    case VK_DOWN:
      if (mw) {
        Select(s, inner, NextSelectable(mw->menu, mw->hot, msg->wParam == VK_DOWN ? 1 : -1));
      } else if (s.bar) {
        // With the bar highlighted but closed, an arrow up or down opens the pop-up and selects
        // its first item.
        OpenBarPopup(s, s.barIndex);
        if (!s.levels.empty()) Select(s, s.levels.back(), NextSelectable(WindowOf(s.levels.back())->menu, -1, 1));
      }
      return true;
    case VK_LEFT:
      if (s.levels.size() > 1) {
        CloseLevels(s, s.levels.size() - 1);
      } else if (s.bar) {
        bool wasOpen = s.barOpen;
        int n = static_cast<int>(M(s.root)->items.size());
        // The second addition keeps the remainder from being negative: from item 0 of three, (-1 %
        // 3 + 3) % 3 gives 2.
        int next = ((s.barIndex - 1) % n + n) % n;
        // An open bar opens the neighbour as well and selects its first item; a closed one moves
        // only the highlight.
        if (wasOpen) {
          OpenBarPopup(s, next);
          if (!s.levels.empty()) Select(s, s.levels.back(), NextSelectable(WindowOf(s.levels.back())->menu, -1, 1));
        } else {
          s.barIndex = next;
          SetBarHot(s.owner, next);
        }
      }
      return true;
    case VK_RIGHT:
      // Right goes into a pop-up when the highlighted item has one; otherwise it moves on along
      // the bar.
      if (mw && mw->hot >= 0 && (M(mw->menu)->items[static_cast<std::size_t>(mw->hot)].flags & MF_POPUP)) {
        Activate(s, inner, mw->hot);
      } else if (s.bar) {
        bool wasOpen = s.barOpen;
        int n = static_cast<int>(M(s.root)->items.size());
        int next = (s.barIndex + 1) % n;
        if (wasOpen) {
          OpenBarPopup(s, next);
          if (!s.levels.empty()) Select(s, s.levels.back(), NextSelectable(WindowOf(s.levels.back())->menu, -1, 1));
        } else {
          s.barIndex = next;
          SetBarHot(s.owner, next);
        }
      }
      return true;
    case VK_RETURN:
      if (mw && mw->hot >= 0) {
        Activate(s, inner, mw->hot);
      } else if (s.bar && s.levels.empty()) {
        OpenBarPopup(s, s.barIndex);
        if (!s.levels.empty()) Select(s, s.levels.back(), NextSelectable(WindowOf(s.levels.back())->menu, -1, 1));
      }
      return true;
    default:
      // Letters come back as characters: mnemonics.
      TranslateMessage(msg);
      return true;
  }
}

bool OnMouse(Session& s, MSG* msg) {
  POINT pt = msg->pt;
  UINT m = msg->message;
  bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
              m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN;
  // Releasing the right button chooses an item only in a pop-up tracked with TPM_RIGHTBUTTON,
  // never while the bar is tracked.
  bool up = m == WM_LBUTTONUP || m == WM_NCLBUTTONUP || ((m == WM_RBUTTONUP || m == WM_NCRBUTTONUP) &&
                                                          (!s.bar ? (s.flags & TPM_RIGHTBUTTON) != 0 : false));
  // The innermost pop-up is tested first, since it overlaps its parent and lies on top of it.
  for (auto it = s.levels.rbegin(); it != s.levels.rend(); ++it) {
    HWND popup = *it;
    if (!InWindow(popup, pt)) continue;
    int i = ItemAtPoint(popup, pt);
    // Moving and pressing highlight, a press also opens a pop-up item, and the release chooses.
    // One can thus press, drag to a command and let go.
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE || down) {
      Select(s, popup, i);
      auto mw = WindowOf(popup);
      if (mw && i >= 0 && (M(mw->menu)->items[static_cast<std::size_t>(i)].flags & MF_POPUP) && down)
        Activate(s, popup, i);
    } else if (up && i >= 0) {
      Activate(s, popup, i);
    }
    return true;
  }
  if (s.bar) {
    int i = wxMenuBarItemAt(s.owner, pt);
    if (i >= 0) {
      // While a pop-up is open, just moving over another bar item opens that one; with the bar
      // closed it takes a press. A press on the open item closes it.
      if ((down || ((m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) && s.barOpen)) && i != s.barIndex) OpenBarPopup(s, i);
      else if (down && i == s.barIndex && s.barOpen) CloseLevels(s, 0), s.barOpen = false;
      else if (up && !s.barOpen) {
        const MenuItem& it = M(s.root)->items[static_cast<std::size_t>(i)];
        if (!(it.flags & MF_POPUP) && Enabled(it)) Finish(s, static_cast<UINT>(it.id));
      }
      return true;
    }
  }
  // A press anywhere else ends the menu and does what it does there: the
  // window under it takes it once the menu has gone (a field clicked after
  // Escape closed a menu takes the caret, and the keys typed next).
  if (down) {
    Finish(s, 0);
    wcPutBackInput(*msg);
  }
  return true;
}

// The command a responder asked for: chosen when it is an enabled item of
// the tracked menus.
void Answer(Session& s, UINT id) {
  // An id of 0 closes the menu without a choice, while an unknown or disabled id leaves it open.
  if (id == 0) {
    Finish(s, 0);
    return;
  }
  Found f;
  if (!FindCommand(s.root, id, &f)) return;
  const MenuItem& it = f.menu->items[static_cast<std::size_t>(f.index)];
  if (!Enabled(it)) return;
  Finish(s, id);
}

// Makes the anchor window, which is never shown and serves as the window of the modal loop.
// Success shows in s.anchor, which the callers test, and not in the result.
UINT Run(Session& s) {
  HWND anchor = CreateWindowEx(WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  auto mw = anchor ? WindowOf(anchor) : nullptr;
  if (!mw) return 0;
  mw->anchor = true;
  mw->session = &s;
  s.anchor = anchor;
  return 0;
}

// Closes the pop-ups, the anchor and the bar highlight, and tells the owner last. It must run
// before the Session leaves scope, since the windows point to it.
void End(Session& s) {
  CloseLevels(s, 0);
  if (s.anchor) {
    // Cleared first, so that a command arriving while the anchor is destroyed does not reach the
    // session.
    if (auto mw = WindowOf(s.anchor)) mw->session = nullptr;
    DestroyWindow(s.anchor);
  }
  if (s.bar) SetBarHot(s.owner, -1);
  if (!(s.flags & TPM_NONOTIFY) && IsWindow(s.owner)) {
    // Flags of 0xFFFF with a null menu are the sign in WM_MENUSELECT that the menu has closed.
    SendMessage(s.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(s.owner, WM_EXITMENULOOP, s.bar ? 0 : 1, 0);
  }
}

void Loop(Session& s) {
  // The choice may have been made before the loop, as when Alt and a letter name a plain bar item;
  // then there is nothing to wait for.
  if (s.done) return;
  // The owner hears WM_ENTERIDLE (MSGF_MENU) while the menu waits.
  HWND idleOwner = (s.flags & TPM_NONOTIFY) ? nullptr : s.owner;
  wcRunModalLoop(s.anchor, idleOwner, wxMenuLoopId, idleOwner ? wcMLF_MENU : wcMLF_NOIDLEMSG, [&s](MSG* msg) {
    if (s.done) return true;
    if (KeyMessage(msg->message)) return OnKey(s, msg);
    if (MouseMessage(msg->message)) return OnMouse(s, msg);
    return false;
  });
  // The loop can also end without Finish; marking the session done keeps a late call from choosing
  // something.
  s.done = true;
}

// A command is a system command (WM_SYSCOMMAND) when its item lies in a
// window's system menu; any other item is a plain command, whatever its id
// (the MDI window list numbers its children from 0xFF00). An id found in no
// menu is a system command when it is one of the SC_ codes.
bool IsSystemCommand(HMENU menu, UINT id) {
  Found f;
  if (FindCommand(menu, id, &f)) return M(f.menu) && M(f.menu)->systemOwner;
  // Covers 0xF000 to 0xF1FF, so an id such as 0xFF01 counts as a plain command.
  return id >= SC_SIZE && id < 0xF200;
}

void PostCommand(const Session& s, HWND owner, UINT id) {
  // Posted and not sent, so the owner handles the command after the tracking function has returned
  // to its caller.
  PostMessage(owner, IsSystemCommand(s.root, id) ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
}

}  // namespace

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto mw = Track<MenuWindow>(hwnd, message);
  if (!mw) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    // A click on a pop-up leaves the activation where it is.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // PaintPopup fills the whole client area itself, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      Paint p(hwnd);
      if (p.dc() && !mw->anchor) PaintPopup(hwnd, *mw, p.dc());
      return 0;
    }
    case DM_GETDEFID: return MAKELONG(0, DC_HASDEFID);  // the default answer closes the menu
    case WM_COMMAND:
      // A command sent to the anchor counts as an answer to the menu; the visible pop-ups ignore
      // it.
      if (mw->anchor && mw->session) Answer(*mw->session, LOWORD(wParam));
      return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

bool MenuInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Alt opens the menu bar when it goes up with no other key pressed since
  // it went down, also a key that its window took before it came here (Alt
  // and a digit choosing a step).
  static bool altAlone = false;
  // The count of key presses when Alt went down. A different count when it comes up shows that
  // another key was pressed in between, even one not seen here.
  static std::uint32_t altPresses = 0;
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) {
        altAlone = true;
        altPresses = wcKeyPressCount();
        return true;
      }
      altAlone = false;
      if (wParam == VK_F10) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && altAlone) {
        altAlone = false;
        if (wcKeyPressCount() != altPresses) return true;
        SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      altAlone = false;
      // Alt with a printable character passes it in lParam, where it becomes the mnemonic to look
      // for in the bar.
      if (wParam >= 0x20) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return true;
      }
      return false;
    case WM_SYSCOMMAND: {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      if ((wParam & 0xFFF0) == SC_KEYMENU) {
        if (!M(GetMenu(top))) {
          // Without a menu a letter gets a beep, while Alt alone passes in silence.
          if (lParam) MessageBeep(0);
          return true;
        }
        wxTrackMenuBar(top, static_cast<char>(lParam));
        return true;
      }
      // System commands other than SC_KEYMENU are taken as a press on the bar, with the screen
      // point in lParam.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = wxMenuBarItemAt(top, pt);
      if (i < 0) return true;
      HMENU bar = GetMenu(top);
      HMENU__* m = M(bar);
      if (!m) return true;
      // Track from the pressed item.
      Session s;
      s.owner = top;
      s.root = bar;
      s.bar = true;
      SendMessage(top, WM_ENTERMENULOOP, 0, 0);
      SendMessage(top, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
      Run(s);
      // Without an anchor there is no window to run the loop on, so tracking is given up.
      if (!s.anchor) return true;
      OpenBarPopup(s, i);
      Loop(s);
      End(s);
      if (s.chosen) PostCommand(s, top, s.chosen);
      return true;
    }
    case WM_NCLBUTTONDOWN:
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      return true;
    default: return false;
  }
}

// Returns the bar in window coordinates, or an empty rectangle for a child window or one without a
// live menu. The place is derived from the client area, which lies directly below the bar.
RECT MenuBarRect(HWND hwnd) {
  RECT out{};
  if (!hwnd || (Style(hwnd) & WS_CHILD) || !M(GetMenu(hwnd))) return out;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT client{0, 0};
  ClientToScreen(hwnd, &client);
  // With the window's top at 100, the client area at 143 and a menu height of 19, the bar runs
  // from 24 to 43. A client edge between bar and client area moves it up by the edge's height.
  int bottom = client.y - wr.top;
  int menu = GetSystemMetrics(SM_CYMENU);
  DWORD ex = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  if (ex & WS_EX_CLIENTEDGE) bottom -= GetSystemMetrics(SM_CXEDGE);
  int left = client.x - wr.left;
  if (ex & WS_EX_CLIENTEDGE) left -= GetSystemMetrics(SM_CXEDGE);
  int right = (wr.right - wr.left) - left;
  return RECT{left, bottom - menu, right, bottom};
}

namespace {
// Lays the items out from the left, each as wide as its text plus 14, in a single row. An index
// beyond the items gives an empty rectangle, which GetMenuItemRect relies on.
RECT BarItemRect(HWND hwnd, int index) {
  RECT bar = MenuBarRect(hwnd);
  HMENU__* m = M(GetMenu(hwnd));
  if (!m) return RECT{};
  int x = bar.left;
  for (int i = 0; i < static_cast<int>(m->items.size()); ++i) {
    const MenuItem& it = m->items[static_cast<std::size_t>(i)];
    int w = TextWidth(MenuFont(), StripPrefix(it.text)) + 14;
    if (i == index) return RECT{x, bar.top, x + w, bar.bottom};
    x += w;
  }
  return RECT{};
}
}  // namespace

void PaintMenuBar(HWND hwnd, HDC dc) {
  RECT bar = MenuBarRect(hwnd);
  // The rectangle is empty for a window without a bar, so nothing is painted for it.
  if (IsRectEmpty(&bar)) return;
  FillSolid(dc, bar, GetSysColor(COLOR_MENU));
  HMENU__* m = M(GetMenu(hwnd));
  auto hot = BarHot().find(hwnd);
  for (int i = 0; m && i < static_cast<int>(m->items.size()); ++i) {
    const MenuItem& it = m->items[static_cast<std::size_t>(i)];
    RECT r = BarItemRect(hwnd, i);
    bool isHot = hot != BarHot().end() && hot->second == i;
    if (isHot) FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    Text(dc, MenuFont(), it.text, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER,
         GetSysColor(isHot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), Enabled(it) || isHot);
  }
}

}  // namespace wx

using namespace wx;

namespace {
// A change of the items of a menu shows at once in the menu bars it is.
void BarChanged(HMENU menu) {
  // A menu does not know which windows show it, so the top-level windows are searched. A pop-up is
  // no window's bar and normally matches none.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetMenu(h) == menu) wcInvalidateCaption(h);
}
}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// Destroys the pop-ups inside the menu as well, so their handles become invalid with it.
BOOL DestroyMenu(HMENU menu) {
  if (!M(menu)) return 0;
  DestroyTree(menu);
  return 1;
}

BOOL IsMenu(HMENU menu) { return M(menu) ? 1 : 0; }

HMENU LoadMenuIndirect(const wrMenu& menu) { return Build(menu.items, menu.extended, false); }

// Returns null when the resource cannot be loaded; otherwise the caller gets a new menu.
HMENU LoadMenu(HINSTANCE module, const zbsResName& name) {
  wrMenu menu;
  if (wrLoadMenu(module, name, &menu) != 0) return nullptr;
  return LoadMenuIndirect(menu);
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text) {
  HMENU__* m = M(menu);
  if (!m) return 0;
  // A dead pop-up handle is refused before anything changes. Once attached, the pop-up is
  // destroyed with this menu.
  if ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idOrPopup))) return 0;
  m->items.push_back(MakeItem(flags, idOrPopup, text));
  BarChanged(menu);
  return 1;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
  HMENU__* m = M(menu);
  if (!m) return 0;
  if ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idOrPopup))) return 0;
  HMENU holder = menu;
  std::size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // Positions beyond the end, and 0xFFFFFFFF, append the item.
    if (position != 0xFFFFFFFFu) at = std::min<std::size_t>(position, m->items.size());
  } else {
    Found f;
    // By command, the new item goes before the one found, possibly in a nested pop-up, and that
    // menu becomes the one that changed. An unknown command appends to the menu itself.
    if (FindCommand(menu, position, &f)) {
      m = f.menu;
      holder = f.menu;
      at = static_cast<std::size_t>(f.index);
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, idOrPopup, text));
  BarChanged(holder);
  return 1;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
  Found f;
  MenuItem* it = Lookup(menu, position, flags, &f);
  if (!it) return 0;
  // Tested before the old item is touched, so a failed call leaves the menu as it was.
  if ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idOrPopup))) return 0;
  // Replacing a pop-up destroys the old one, unless the same handle is set again with new text or
  // flags.
  if ((it->flags & MF_POPUP) && it->sub != reinterpret_cast<HMENU>(idOrPopup)) DestroyTree(it->sub);
  *it = MakeItem(flags, idOrPopup, text);
  BarChanged(f.menu);
  return 1;
}

namespace {
BOOL RemoveItem(HMENU menu, UINT position, UINT flags, bool destroy) {
  Found f;
  MenuItem* it = Lookup(menu, position, flags, &f);
  if (!it) return 0;
  // Here RemoveMenu and DeleteMenu differ: after RemoveMenu the pop-up lives on and the caller has
  // to destroy or attach it.
  if (destroy && (it->flags & MF_POPUP)) DestroyTree(it->sub);
  f.menu->items.erase(f.menu->items.begin() + f.index);
  BarChanged(f.menu);
  return 1;
}
}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return RemoveItem(menu, position, flags, true); }

int GetMenuItemCount(HMENU menu) {
  HMENU__* m = M(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  HMENU__* m = M(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  // A pop-up has no command id and gives the same result as a bad position.
  return (it.flags & MF_POPUP) ? 0xFFFFFFFFu : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  HMENU__* m = M(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Lookup(menu, item, flags);
  if (!it) return 0xFFFFFFFFu;
  if (it->flags & MF_POPUP) {
    HMENU__* sub = M(it->sub);
    // For a pop-up the item count goes above the low byte of the flags: five items add 0x0500. The
    // caller must know which kind of item it asked about.
    return (it->flags & 0xFF) | (sub ? static_cast<UINT>(sub->items.size()) << 8 : 0);
  }
  return it->flags;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  MenuItem* it = Lookup(menu, item, flags);
  if (!it) return 0;
  // Without a buffer the result is the length of the text, without the final zero.
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  // The size includes the final zero: "Open" in a buffer of 4 becomes "Ope" and the result is 3.
  std::size_t n = std::min(it->text.size(), static_cast<std::size_t>(size - 1));
  it->text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Found f;
  MenuItem* it = Lookup(menu, item, flags, &f);
  if (!it) return 0xFFFFFFFFu;
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  // The bar is repainted only when the state really changed. The result is the old state, or
  // 0xFFFFFFFF when there is no such item.
  if (old != (it->flags & (MF_GRAYED | MF_DISABLED))) BarChanged(f.menu);
  // Close of a system menu decides whether the window may be closed.
  if (M(menu)->systemOwner && !(it->flags & MF_POPUP) && (it->id & 0xFFF0) == SC_CLOSE)
    wcSetCloseGreyed(M(menu)->systemOwner, (it->flags & (MF_GRAYED | MF_DISABLED)) != 0);
  return old;
}

// Builds the system menu on first use and returns the same one afterwards. Reverting destroys it
// and allows closing again, and the next call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  HMENU menu = wcGetSystemMenuHandle(hwnd);
  if (revert) {
    if (menu) {
      // Detached from the window before it is destroyed, so the window does not keep a dead
      // handle.
      wcSetSystemMenuHandle(hwnd, nullptr, nullptr);
      DestroyMenu(menu);
    }
    wcSetCloseGreyed(hwnd, false);
    return nullptr;
  }
  if (menu && M(menu)) return menu;
  menu = NewMenu(true);
  DWORD style = Style(hwnd);
  auto add = [&](WPARAM id, const char* text, bool enabled) {
    AppendMenu(menu, MF_STRING | (enabled ? 0u : MF_GRAYED), id, text);
  };
  bool sizeable = (style & WS_THICKFRAME) != 0;
  // The enabled state follows the window's style at the moment the menu is built.
  add(SC_RESTORE, "&Restore", (style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0);
  add(SC_MOVE, "&Move", !(style & WS_MAXIMIZE));
  add(SC_SIZE, "&Size", sizeable && !(style & (WS_MINIMIZE | WS_MAXIMIZE)));
  add(SC_MINIMIZE, "Mi&nimize", (style & WS_MINIMIZEBOX) && !(style & WS_MINIMIZE));
  add(SC_MAXIMIZE, "Ma&ximize", (style & WS_MAXIMIZEBOX) && !(style & WS_MAXIMIZE));
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  add(SC_CLOSE, (style & WS_CHILD) ? "&Close\tCtrl+F4" : "&Close\tAlt+F4", wcCanClose(hwnd) != FALSE);
  // Marks the menu so that its items are sent as WM_SYSCOMMAND and greying Close affects the
  // window.
  M(menu)->systemOwner = hwnd;
  wcSetSystemMenuHandle(hwnd, menu, [](HMENU m) { DestroyMenu(m); });
  return menu;
}

// Returns the old check bit, or 0xFFFFFFFF when there is no such item.
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = Lookup(menu, item, flags);
  if (!it) return 0xFFFFFFFFu;
  UINT old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// Checks one item of a group and clears the others, with both ends included: for 10 to 12 and
// check 11, items 10 and 12 lose their mark. Returns 0 when no item was found in the range.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool any = false;
  if (flags & MF_BYPOSITION) {
    HMENU__* m = M(menu);
    if (!m) return 0;
    for (UINT i = first; i <= last && i < m->items.size(); ++i) {
      MenuItem& it = m->items[i];
      it.flags = (it.flags & ~MF_CHECKED) | (i == check ? MF_CHECKED | MF_RADIOCHECK : 0);
      any = true;
    }
    return any ? 1 : 0;
  }
  for (UINT id = first; id <= last; ++id) {
    if (MenuItem* it = Lookup(menu, id, MF_BYCOMMAND)) {
      it->flags = (it->flags & ~MF_CHECKED) | (id == check ? MF_CHECKED | MF_RADIOCHECK : 0);
      any = true;
    }
  }
  return any ? 1 : 0;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return 1;
}

std::string wxMenuItemText(HMENU menu, UINT id) {
  MenuItem* it = Lookup(menu, id, MF_BYCOMMAND);
  return it ? it->text : std::string();
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  wxRegisterControls();
  if (!M(menu) || !IsWindow(owner)) return 0;
  Session s;
  s.owner = owner;
  s.root = menu;
  s.flags = flags;
  if (!(flags & TPM_NONOTIFY)) SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
  Run(s);
  if (!s.anchor) return 0;
  HWND popup = OpenPopup(s, menu, POINT{x, y}, flags, 0);
  // A pop-up that could not be opened skips the loop, yet End still runs and removes the anchor.
  if (popup) Loop(s);
  End(s);
  // With TPM_RETURNCMD the result is the chosen id, or 0 for none, and nothing is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(s.chosen);
  if (s.chosen && IsWindow(owner)) PostCommand(s, owner, s.chosen);
  return popup ? 1 : 0;
}

// Tracks the bar from the keyboard. Without a character the first item is highlighted and its
// pop-up stays closed; with one, the matching item opens or is chosen.
void wxTrackMenuBar(HWND hwnd, char ch) {
  wxRegisterControls();
  HMENU bar = GetMenu(hwnd);
  HMENU__* m = M(bar);
  if (!m || m->items.empty()) return;
  int index = 0;
  if (ch) {
    index = MnemonicItem(bar, ch);
    // Checked before the owner hears of a menu loop, so an unknown letter causes only a beep.
    if (index < 0) {
      MessageBeep(0);
      return;
    }
  }
  Session s;
  s.owner = hwnd;
  s.root = bar;
  s.bar = true;
  SendMessage(hwnd, WM_ENTERMENULOOP, 0, 0);
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  Run(s);
  if (!s.anchor) return;
  s.barIndex = index;
  SetBarHot(hwnd, index);
  if (ch) {
    const MenuItem& it = m->items[static_cast<std::size_t>(index)];
    if (it.flags & MF_POPUP) {
      OpenBarPopup(s, index);
      if (!s.levels.empty()) Select(s, s.levels.back(), NextSelectable(WindowOf(s.levels.back())->menu, -1, 1));
    } else if (Enabled(it)) {
      // Marks the session done, so that Loop returns at once and the command is posted below.
      Finish(s, static_cast<UINT>(it.id));
    }
  }
  Loop(s);
  End(s);
  if (s.chosen && IsWindow(hwnd)) PostCommand(s, hwnd, s.chosen);
}

int wxMenuBarItemAt(HWND hwnd, POINT screen) {
  HMENU__* m = M(GetMenu(hwnd));
  if (!m) return -1;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // BarItemRect works in window coordinates, hence the shift by the window's corner.
  POINT pt{screen.x - wr.left, screen.y - wr.top};
  for (int i = 0; i < static_cast<int>(m->items.size()); ++i) {
    RECT r = BarItemRect(hwnd, i);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* screenRect) {
  // Works for the window's own bar alone; the items of pop-ups have no rectangle here.
  if (!screenRect || !M(menu) || GetMenu(hwnd) != menu) return 0;
  RECT r = BarItemRect(hwnd, static_cast<int>(position));
  if (IsRectEmpty(&r)) return 0;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  OffsetRect(&r, wr.left, wr.top);
  *screenRect = r;
  return 1;
}

// ---- Accelerators ----------------------------------------------------------------
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* t = new HACCEL__();
  // The entries are copied, so the caller's array need not outlive the call.
  t->entries.assign(entries, entries + count);
  LiveTables().insert(t);
  return t;
}

HACCEL LoadAccelerators(HINSTANCE module, const zbsResName& name) {
  std::vector<ACCEL> entries;
  if (wrLoadAccelerators(module, name, &entries) != 0 || entries.empty()) return nullptr;
  return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  // An unknown or already destroyed table gives 0 and is not touched.
  if (!table || !LiveTables().count(table)) return 0;
  LiveTables().erase(table);
  delete table;
  return 1;
}

// Returns 1 when an entry matched, even if its command was held back, so that the key is not
// handled a second time.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!table || !LiveTables().count(table) || !msg || !IsWindow(hwnd)) return 0;
  UINT m = msg->message;
  bool keyMsg = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool charMsg = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyMsg && !charMsg) return 0;
  bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
  bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
  bool alt = (GetKeyState(static_cast<int>(VK_MENU)) & 0x8000) != 0;
  for (const ACCEL& a : table->entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyMsg || a.key != msg->wParam) continue;
      // The modifiers must match exactly: an entry for Ctrl+S does not react to Ctrl+Shift+S.
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      if (!charMsg || a.key != msg->wParam) continue;
      // For characters, Shift and Ctrl are already part of the character, so only Alt is compared,
      // by the kind of message.
      if (((a.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) continue;
    }
    UINT id = a.cmd;
    HMENU menu = GetMenu(hwnd);
    Found f;
    if (!IsIconic(hwnd) && M(menu) && FindCommand(menu, id, &f)) {
      // The owner gets the same notices as when the menu opens, so that it can bring the enabled
      // state up to date before the state is read.
      SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
      if (f.menu != menu && IsWindow(hwnd))
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(f.menu),
                    MAKELPARAM(static_cast<WORD>(std::max(f.parentIndex, 0)), 0));
      // Looked up again, because the owner's handlers may have changed the items. A disabled item
      // uses up the key but sends no command.
      MenuItem* it = Lookup(menu, id, MF_BYCOMMAND);
      if (!IsWindow(hwnd) || (it && !Enabled(*it))) return 1;
    }
    Found in;
    const bool system = M(menu) && FindCommand(menu, id, &in) ? M(in.menu)->systemOwner != nullptr
                                                              : IsSystemCommand(wcGetSystemMenuHandle(hwnd), id);
    // Sent directly, so the command has been handled when the function returns. The 1 in the high
    // word marks it as coming from an accelerator; a menu choice has 0 there.
    SendMessage(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 1), 0);
    return 1;
  }
  return 0;
}
