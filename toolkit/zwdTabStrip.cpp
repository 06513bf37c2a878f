/*
 * Runs a strip of tabs as a window of its own: it measures, lays out, paints and hit-tests the
 * tabs, and sends the command of a chosen one to the target. Layout writes the tabs' rects, and
 * painting, hit-testing and scrolling read them, so a change to the tabs needs a new layout first;
 * an empty rect means hidden. A click on a tab and the arrow keys both go through SelectTab, which
 * moves m_current and then scrolls or rotates that tab into view. OnSize gives the window the
 * height that the layout worked out. The memory DC at the end stands apart from the strip.
 */
#include "toolkit/zwdTabStrip.h"

#include <algorithm>
#include <map>

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/status.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdShared.h"

using namespace zwdRect;

namespace {

// Bitmap 8003, loaded once for all strips (again when it has gone).
HBITMAP ArrowsBitmap(SIZE* size) {
  // The handle is kept between calls and probed with GetObject each time. Callers share it and
  // must not delete it. On failure the size is 0 by 0, so the arrow cell becomes 0 wide and is not
  // left unset.
  static HBITMAP arrows = nullptr;
  BITMAP info{};
  if (!arrows || ::GetObject(arrows, sizeof info, &info) <= 0) {
    arrows = nullptr;
    if (HINSTANCE module = afxFindResourceHandle(8003, zbsResType::kBitmap)) arrows = LoadBitmap(module, 8003);
    if (!arrows || ::GetObject(arrows, sizeof info, &info) <= 0) {
      *size = SIZE{0, 0};
      return nullptr;
    }
  }
  *size = SIZE{info.bmWidth, info.bmHeight};
  return arrows;
}

RECT Inflated(const RECT& r, int d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// The right and bottom edges lie outside, as usual for Win32 rectangles, so two tabs that touch
// cannot both claim a point.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zwdTabStrip, afxWnd)
AFX_ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMessage)
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_KILLFOCUS()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_WM_LBUTTONDBLCLK()
AFX_ON_WM_TIMER()
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

zwdTabStrip::~zwdTabStrip() {
  // The window goes while the members are still alive, because messages sent during its
  // destruction may be handled with them.
  if (GetSafeHwnd()) DestroyWindow();
}

bool zwdTabStrip::Create(DWORD style, const RECT& rect, afxWnd* parent, afxCmdTarget* target, UINT id,
                         std::uint16_t flags) {
  // The target is kept as a plain pointer that the strip does not delete, so it has to live as
  // long as tabs can be chosen.
  m_target = target;
  m_flags = flags;
  HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  // The fonts are made before CreateEx because a size message during creation already lays out the
  // tabs, and a tab's natural width is measured once and then kept. A second Create keeps a bold
  // font that is already there.
  if (!m_bold && parentWindow) {
    // Copies of the parent's font in bold and light; without one the
    // system font serves for both.
    zwdLogFont description;
    if (GetLogFont(reinterpret_cast<HFONT>(::SendMessage(parentWindow, WM_GETFONT, 0, 0)), &description)) {
      description.lfWeight = FW_BOLD;
      auto bold = std::make_unique<afxFont>();
      if (bold->CreateFontIndirect(&description)) m_bold = std::move(bold);
      description.lfWeight = FW_LIGHT;
      auto light = std::make_unique<afxFont>();
      if (light->CreateFontIndirect(&description)) m_light = std::move(light);
    }
  }
  const char* cls = afxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                        reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1)));
  return CreateEx(0, cls, "", style, rect, parentWindow, id);
}

zbsStatus zwdTabStrip::AddTab(std::uint16_t labelId, std::uint16_t command) {
  auto tab = zbs::New<zwdTabStripItem>(nullptr);
  if (!tab) return zbs::kNoMemory;
  zafResString label;
  // A label that cannot be loaded ends the call before the tab joins the strip, so the existing
  // tabs stay as they were.
  if (zbsStatus status = label.LoadString(labelId)) return status;
  tab->label = label.GetText();
  tab->command = command;
  if (zbsStatus status = zbs::Try([&] { m_tabs.push_back(std::move(tab)); })) return status;
  // Without a window the tab just waits in m_tabs with a natural width of -1, and the first layout
  // measures it.
  if (GetSafeHwnd()) {
    Layout(m_first);
    Invalidate();
  }
  return 0;
}

void zwdTabStrip::RemoveTab(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  m_tabs.erase(m_tabs.begin() + index);
  // Keeps the selection on the same tab when one before it goes: with tab 3 current, removing tab
  // 1 makes it tab 2. Removing the current tab selects the one that slides into its place, or tab
  // 0 if it was the last. No command is sent for this.
  if (index < m_current) --m_current;
  if (m_current >= GetTabCount()) m_current = 0;
  if (m_first >= GetTabCount()) m_first = 0;
  if (GetSafeHwnd()) {
    // A single row starts again at the first tab; the multi-row layout goes by m_current and
    // ignores this argument.
    Layout(0);
    Invalidate();
  }
}

// ---- Measuring and layout -------------------------------------------------------------------------

int zwdTabStrip::Measure(const std::string& text, HFONT font, int* height) {
  // Without a window the text is measured on the screen's DC. If no DC can be had the width is 0
  // and *height is left alone, which is why the callers set it to 0 first.
  HDC dc = GetSafeHwnd() ? ::GetDC(m_hWnd) : ::GetDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  ::ReleaseDC(GetSafeHwnd(), dc);
  if (height) *height = size.cy;
  return size.cx;
}

int zwdTabStrip::ArrowCellWidth() const {
  SIZE size;
  // The bitmap holds five pictures side by side, so a width of 150 gives cells of 30.
  ArrowsBitmap(&size);
  return size.cx / 5;
}

bool zwdTabStrip::IsShown(int index) const {
  return index >= 0 && index < GetTabCount() && !Empty(m_tabs[index]->rect);
}

bool zwdTabStrip::IsFullyShown(int index) const {
  // A tab cut short in front of the arrows is narrower than its natural width; one stretched to
  // fill its row is wider and still counts as full.
  return IsShown(index) && Width(m_tabs[index]->rect) >= m_tabs[index]->naturalWidth;
}

void zwdTabStrip::Layout(int first) {
  if (GetStyle() & kMultiRow)
    LayoutMultiRow(m_current);
  else
    LayoutSingleRow(first);
}

void zwdTabStrip::LayoutSingleRow(int first) {
  HFONT light = m_light ? static_cast<HFONT>(m_light->GetSafeHandle()) : nullptr;
  int mHeight = 0;
  Measure("M", light, &mHeight);
  // One letter sets the height for all labels. If it is 16 high, the strip gets 16 + 4 + 6 = 26
  // and the tabs run from 2 to 24.
  m_stripHeight = mHeight + 2 * kGapY + 2 * kPadY;
  RECT client{};
  GetClientRect(&client);
  int x = kGapX;
  for (int i = 0; i < GetTabCount(); ++i) {
    zwdTabStripItem& tab = *m_tabs[i];
    if (tab.naturalWidth < 0) tab.naturalWidth = static_cast<std::int16_t>(Measure(tab.label, light) + 2 * kPadX);
    // Tabs before the first visible one are measured but get an empty rect and take no room, so
    // tab "first" starts at the left gap.
    if (i < first) {
      tab.rect = RECT{0, 0, 0, 0};
      continue;
    }
    tab.rect = RECT{x, kGapY, x + tab.naturalWidth, m_stripHeight - kGapY};
    x += tab.naturalWidth + kGapX;
  }
  int a = ArrowCellWidth();
  // Leaves room for one arrow cell and a third of a cell before it: a client width of 200 and
  // cells of 30 give 200 - 30 - 10 = 160.
  LONG limit = client.right - a - a / 3;
  if (!m_tabs.empty()) {
    LONG lastRight = m_tabs.back()->rect.right;
    // Once the row is scrolled the arrows are on show, so the last tab has to end before them.
    // Unscrolled, the tabs may use the full width, and only running past it brings in the narrower
    // limit.
    if (first > 0 ? lastRight > limit : lastRight > client.right) {
      // Walks back from the last tab, hiding those that start past the limit; the first that does
      // not is cut there and ends the walk. With a limit of 160, a tab from 170 to 220 goes and
      // one from 100 to 168 ends at 160. The natural width stays as it was, so IsFullyShown can
      // still tell that the tab is cut.
      for (int i = GetTabCount() - 1; i >= 0; --i) {
        RECT& r = m_tabs[i]->rect;
        if (Empty(r)) continue;
        if (r.left > limit) {
          r = RECT{0, 0, 0, 0};
          continue;
        }
        r.right = std::min(r.right, limit);
        break;
      }
    }
  }
  m_first = first;
}

void zwdTabStrip::LayoutMultiRow(int current) {
  HFONT bold = m_bold ? static_cast<HFONT>(m_bold->GetSafeHandle()) : nullptr;
  int mHeight = 0;
  Measure("M", bold, &mHeight);
  const int h = mHeight + 2 * kPadY, step = h + kGapY;
  RECT client{};
  GetClientRect(&client);
  // Rows are first stacked upwards from 0, the first row lowest. With h = 22 the first row's top
  // is -24 and the second's -48, so -y is the height of all rows together, here 48.
  int x = kGapX, y = -h - kGapY;
  int rows = GetTabCount() > 0 ? 1 : 0;
  for (auto& tab : m_tabs) {
    tab->previousRect = tab->rect;
    if (tab->naturalWidth < 0) tab->naturalWidth = static_cast<std::int16_t>(Measure(tab->label, bold) + 2 * kPadX);
    // The test on x keeps a tab that is alone in its row from wrapping, so a label wider than the
    // strip does not leave an empty row before it.
    if (x + kGapX + tab->naturalWidth > client.right && x > kGapX) {
      x = kGapX;
      y -= step;
      ++rows;
    }
    tab->rect = RECT{x, y, x + tab->naturalWidth, y + h};
    x += tab->naturalWidth + kGapX;
  }
  int height = -y;
  if (current >= 0 && current < GetTabCount()) {
    // Brings the current tab's row to the bottom; rows pushed out below re-enter at the top. With
    // two rows, h = 22 and the current tab in the second (bottom -26), the shift is 48 + 26 = 74:
    // that row lands at 26 to 48, and the first at 50 to 72, which less 48 becomes 2 to 24.
    int shift = height - m_tabs[current]->rect.bottom;
    for (auto& tab : m_tabs) {
      tab->rect = Offset(tab->rect, 0, shift);
      if (tab->rect.bottom > height) tab->rect = Offset(tab->rect, 0, -height);
    }
  }
  for (auto& tab : m_tabs) tab->rect = Offset(tab->rect, 0, kGapY);
  height += kGapY;
  m_stripHeight = height;
  if (rows > 1) {
    // Each row reaches the right edge: the extra space is shared out.
    std::map<LONG, std::vector<zwdTabStripItem*>> byRow;
    // Tabs of one row share the same top, which serves as the key. The pointers are borrowed from
    // m_tabs and used only within this call.
    for (auto& tab : m_tabs) byRow[tab->rect.top].push_back(tab.get());
    for (auto& [top, row] : byRow) {
      int extra = client.right - row.back()->rect.right - kGapX - 1;
      int n = static_cast<int>(row.size());
      int per = extra / n;
      // Each tab moves right by what the tabs before it have grown, then grows by the same share:
      // 12 spare pixels over 3 tabs move them by 0, 4 and 8 and widen each by 4.
      for (int i = 0; i < n; ++i) {
        row[i]->rect = Offset(row[i]->rect, i * per, 0);
        row[i]->rect.right += per;
      }
      if (per != 0) row.back()->rect.right += extra % per;
    }
  }
  for (int i = 0; i < GetTabCount(); ++i)
    if (!Same(m_tabs[i]->rect, m_tabs[i]->previousRect)) {
      // Both the new and the old place need repainting, or a tab that changed rows would leave its
      // picture behind.
      InvalidateTab(i);
      if (GetSafeHwnd()) {
        RECT before = Inflated(m_tabs[i]->previousRect, 2);
        InvalidateRect(&before);
      }
    }
}

void zwdTabStrip::InvalidateTab(int index) {
  if (!GetSafeHwnd() || index < 0 || index >= GetTabCount()) return;
  // The 2 extra pixels cover the current tab, which is drawn that much larger than its rect.
  RECT r = Inflated(m_tabs[index]->rect, 2);
  InvalidateRect(&r);
}

void zwdTabStrip::EnsureTabVisible(int index) {
  if (index < 0 || index >= GetTabCount()) return;
  if (GetStyle() & kMultiRow) {
    LayoutMultiRow(index);
    return;
  }
  // Scrolls one tab at a time towards the index until that tab has its full width. It stops at
  // m_first == index at the latest, so a tab wider than the strip does not loop forever.
  int before = m_first;
  while (!IsFullyShown(index) && m_first != index) LayoutSingleRow(m_first + (index > m_first ? 1 : -1));
  if (m_first != before) Invalidate();
}

bool zwdTabStrip::SelectTab(int index) {
  if (m_tabs.empty() || index < 0 || index >= GetTabCount()) return false;
  if (index != m_current) {
    int old = m_current;
    m_current = index;
    // Both tabs are marked at their present places, before EnsureTabVisible may move them.
    InvalidateTab(old);
    InvalidateTab(index);
    EnsureTabVisible(index);
  } else if (!IsFullyShown(index)) {
    EnsureTabVisible(index);
  }
  // The command goes out even if the tab was current already. It comes after the new selection and
  // layout, so a target that asks the strip sees the new state.
  if (m_target) (void)m_target->OnCmdMsg(m_tabs[index]->command, 0, nullptr, nullptr);
  return true;
}

bool zwdTabStrip::NeedsTabArrows() const {
  if (m_tabs.empty()) return false;
  return !(IsShown(0) && IsFullyShown(GetTabCount() - 1));
}

int zwdTabStrip::HitTestTab(POINT point) const {
  // The arrows are tested before the tabs because they are painted over them. With a cell 30 wide
  // starting at 170, x = 184 is the left arrow and 185 the right.
  if (NeedsTabArrows() && Contains(m_arrows, point))
    return point.x < m_arrows.left + Width(m_arrows) / 2 ? kLeftArrow : kRightArrow;
  for (int i = 0; i < GetTabCount(); ++i)
    if (Contains(m_tabs[i]->rect, point)) return i;
  return -1;
}

void zwdTabStrip::ScrollTabs(bool right) {
  if (m_tabs.empty()) return;
  if (right) {
    if (IsFullyShown(GetTabCount() - 1)) return;
    LayoutSingleRow(m_first + 1);
  } else {
    if (IsShown(0) || m_first == 0) return;
    LayoutSingleRow(m_first - 1);
  }
  if (GetSafeHwnd()) {
    RECT client{};
    GetClientRect(&client);
    client.right = m_arrows.left;
    InvalidateRect(&client, true);
  }
}

// ---- Keyboard and focus ---------------------------------------------------------------------------

LRESULT zwdTabStrip::OnGetDlgCodeMessage(WPARAM, LPARAM) { return Default() | DLGC_WANTARROWS; }

void zwdTabStrip::OnKeyDown(UINT key, UINT, UINT) {
  int n = GetTabCount();
  // Adding n keeps the remainder from going negative: from tab 0 of 4, left gives (0 - 1 + 4) % 4
  // = 3. Other keys, and all keys in an empty strip, get the default handling.
  if (n > 0 && key == VK_LEFT)
    SelectTab((m_current - 1 + n) % n);
  else if (n > 0 && key == VK_RIGHT)
    SelectTab((m_current + 1) % n);
  else
    Default();
}

// DrawFocusRect inverts pixels, so the same call draws the frame here and wipes it out in
// OnKillFocus. An extra or a missing call would leave the frame wrong.
void zwdTabStrip::OnSetFocus(HWND old) {
  afxWnd::OnSetFocus(old);
  DrawTabFocus(nullptr);
}

void zwdTabStrip::OnKillFocus(HWND next) {
  afxWnd::OnKillFocus(next);
  DrawTabFocus(nullptr);
}

void zwdTabStrip::DrawTabFocus(afxDC* dc) {
  if (!IsShown(m_current)) return;
  RECT r = m_tabs[m_current]->rect;
  r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 1};
  // OnPaint passes its own DC; the focus handlers pass null, and the frame is then drawn at once
  // on a DC fetched from the window.
  if (dc) {
    DrawFocusRect(*dc, &r);
    return;
  }
  if (!IsWindowVisible()) return;
  HDC own = ::GetDC(m_hWnd);
  if (!own) return;
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessage(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(parent));
  DrawFocusRect(own, &r);
  ::ReleaseDC(m_hWnd, own);
}

// ---- Mouse ----------------------------------------------------------------------------------------

void zwdTabStrip::OnLButtonDown(UINT, POINT point) {
  // Must be read before the strip takes the focus, so that the focus can be handed back later.
  m_focusBefore = ::GetFocus();
  ::SetFocus(m_hWnd);
  int hit = HitTestTab(point);
  // One byte holds either a tab's index, which has to be below 249, or one of the codes 249 to
  // 251; OnLButtonUp relies on that split.
  m_pressed = hit == kLeftArrow    ? kPressedLeft
              : hit == kRightArrow ? kPressedRight
              : hit >= 0           ? static_cast<std::uint8_t>(hit)
                                   : kPressedNone;
  if (hit == kLeftArrow || hit == kRightArrow) {
    bool right = hit == kRightArrow;
    bool atEnd = right ? IsFullyShown(GetTabCount() - 1) : IsShown(0);
    // Scrolls once right away and then every 500 ms while the button is held. With nothing left to
    // scroll, no capture or timer is started.
    if (!atEnd) {
      ScrollTabs(right);
      SetCapture(m_hWnd);
      SetTimer(kArrowTimer, kArrowRepeat);
      m_arrowState = hit;
      InvalidateRect(&m_arrows, false);
    }
    return;
  }
  if (hit < 0) return;
  // Tabs are compared by command, so two tabs with the same command count as one choice. Pressing
  // a different one only captures the mouse and posts the notice; the selection waits for the
  // button to come up. Pressing the current one gives the focus back.
  if (m_tabs[hit]->command != m_tabs[m_current]->command) {
    SetCapture(m_hWnd);
    if (HWND parent = ::GetParent(m_hWnd))
      ::PostMessage(parent, kSwitchingNotice, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
  } else if (m_focusBefore && IsWindow(m_focusBefore)) {
    ::SetFocus(m_focusBefore);
  }
}

// Runs after a press on a tab as well as on an arrow; killing a timer that is not running does no
// harm.
void zwdTabStrip::ReleaseArrow() {
  ReleaseCapture();
  KillTimer(kArrowTimer);
  m_arrowState = kNoArrow;
  InvalidateRect(&m_arrows, false);
}

void zwdTabStrip::OnLButtonUp(UINT, POINT point) {
  // The capture marks a press that scrolled or may select, so a button-up without it is ignored.
  if (::GetCapture() != m_hWnd) return;
  ReleaseArrow();
  if (m_pressed == kPressedNone) return;
  // The earlier window has the focus again before the command goes out; the strip takes it only
  // after a selection.
  if (m_focusBefore && IsWindow(m_focusBefore)) ::SetFocus(m_focusBefore);
  int hit = HitTestTab(point);
  // Selects only when the release is over a tab with the same command as the pressed one. The
  // arrow codes 250 and 251 fail the range test, and letting go elsewhere leaves the selection
  // alone.
  if (hit >= 0 && m_pressed < kPressedNone && m_pressed < GetTabCount() &&
      m_tabs[hit]->command == m_tabs[m_pressed]->command) {
    SelectTab(hit);
    ::SetFocus(m_hWnd);
    m_pressed = kPressedNone;
  }
}

void zwdTabStrip::OnLButtonDblClk(UINT, POINT) {}

void zwdTabStrip::OnTimer(UINT_PTR id) {
  if (id != kArrowTimer) {
    afxWnd::OnTimer(id);
    return;
  }
  // ScrollTabs returns by itself at either end, so the timer can simply run until the button comes
  // up.
  if (m_arrowState == kLeftArrow || m_arrowState == kRightArrow) ScrollTabs(m_arrowState == kRightArrow);
}

void zwdTabStrip::OnSize(UINT kind, int cx, int cy) {
  afxWnd::OnSize(kind, cx, cy);
  SIZE size;
  ArrowsBitmap(&size);
  // Set before the m_sizing test, because SetWindowPos below sends a nested OnSize with the final
  // height and the arrows must follow the bottom edge. The nested call then stops at that test, or
  // the resizing would recurse.
  m_arrows = RECT{cx - size.cx / 5, cy - size.cy - 1, cx, cy - 1};
  if (m_sizing) return;
  m_sizing = true;
  Layout(m_first);
  EnsureTabVisible(m_current);
  SetWindowPos(nullptr, 0, 0, cx, m_stripHeight, SWP_NOMOVE | SWP_NOZORDER);
  m_sizing = false;
}

// ---- Painting -------------------------------------------------------------------------------------

BOOL zwdTabStrip::OnEraseBkgnd(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  if (HBRUSH face = GetBtnFaceBrush()) {
    ::FillRect(dc, &client, face);
  } else {
    afxBrush brush;
    if (brush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) ::FillRect(dc, &client, static_cast<HBRUSH>(brush.GetSafeHandle()));
  }
  // A nonzero result tells Windows that the background is done.
  return 1;
}

int zwdTabStrip::GetArrowCell() const {
  // Cell 2 is for the left end, 4 for the right end and 0 for anything between; an arrow being
  // held picks 1 or 3 instead.
  int cell = IsFullyShown(0) ? 2 : (!m_tabs.empty() && IsFullyShown(GetTabCount() - 1)) ? 4 : 0;
  if (!m_arrowPressed) {
    if (m_arrowState == kLeftArrow) cell = 1;
    if (m_arrowState == kRightArrow) cell = 3;
  }
  return cell;
}

void zwdTabStrip::DrawTabArrows(afxDC* dc) {
  SIZE size;
  HBITMAP arrows = ArrowsBitmap(&size);
  if (!arrows || !dc) return;
  afxDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  HGDIOBJ old = SelectObject(memory.GetSafeHdc(), arrows);
  int cellWidth = size.cx / 5;
  // The source offset is the cell's number times its width: cell 3 of a bitmap 150 wide starts at
  // x = 90.
  BitBlt(*dc, m_arrows.left, m_arrows.top, cellWidth, size.cy, memory.GetSafeHdc(), GetArrowCell() * cellWidth, 0,
         SRCCOPY);
  // The bitmap is shared by all strips and can be selected into only one DC at a time, so it has
  // to come out again.
  SelectObject(memory.GetSafeHdc(), old);
}

void zwdTabStrip::DrawTab(afxDC* dc, int index, HFONT font, bool current, int kind) {
  const zwdTabStripItem& tab = *m_tabs[index];
  RECT r = current ? Inflated(tab.rect, 2) : tab.rect;
  bool cut = Width(tab.rect) < tab.naturalWidth;
  afxPen highlight, shadow, text;
  if (!highlight.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)) ||
      !shadow.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)) ||
      !text.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)))
    return;
  HDC h = *dc;
  HGDIOBJ oldPen = SelectObject(h, highlight.GetSafeHandle());
  auto line = [h](LONG x0, LONG y0, LONG x1, LONG y1) {
    MoveToEx(h, x0, y0, nullptr);
    LineTo(h, x1, y1);
  };
  auto torn = [&](LONG from) {
    for (LONG y = from; y < r.bottom; y += 3) {
      // Shifts successive 3-pixel pieces of the edge by 0, 1, 0 and -1, which makes the zigzag: 3
      // pixels down, (6 - 3) / 3 = 1; 9 pixels down, (6 - 9) / 3 = -1.
      LONG d = ((6 - (y - from) % 12) / 3) % 2;
      line(r.right + d, y, r.right + d, std::min(y + 3, r.bottom));
    }
  };
  if (kind == 1) {
    MoveToEx(h, r.left, r.bottom - 1, nullptr);
    LineTo(h, r.left, r.top + 2);
    LineTo(h, r.left + 2, r.top);
    LineTo(h, r.right - 1, r.top);
    SelectObject(h, shadow.GetSafeHandle());
    if (cut) {
      torn(r.top);
    } else {
      // Goes on from where the top edge ended, since changing the pen does not move the drawing
      // position.
      LineTo(h, r.right - 1, r.bottom);
      SelectObject(h, text.GetSafeHandle());
      line(r.right, r.top + 2, r.right, r.bottom);
    }
  } else {
    // This tab hangs below the content, so its top stays open and the dark lines run along the
    // bottom.
    line(r.left, r.top + 1, r.left, r.bottom - 2);
    SelectObject(h, shadow.GetSafeHandle());
    line(r.left + 1, r.bottom - 3, r.left + 1, r.bottom - 1);
    line(r.left + 2, r.bottom - 2, r.right - 1, r.bottom - 2);
    SelectObject(h, text.GetSafeHandle());
    line(r.left + 2, r.bottom - 1, r.right - 1, r.bottom - 1);
    if (cut) {
      torn(r.top + 1);
    } else {
      SelectObject(h, shadow.GetSafeHandle());
      line(r.right, r.top + 1, r.right - 2, r.top + 1);
      MoveToEx(h, r.right - 1, r.top + 2, nullptr);
      LineTo(h, r.right - 1, r.bottom - 3);
      LineTo(h, r.right - 3, r.bottom - 3);
      SelectObject(h, text.GetSafeHandle());
      line(r.right, r.top + 2, r.right, r.bottom - 2);
      line(r.right - 1, r.bottom - 2, r.right - 2, r.bottom - 2);
    }
  }
  // The pens are locals, and a pen still selected into a DC cannot be deleted, so the old one goes
  // back first.
  SelectObject(h, oldPen);
  // The label centred on the tab (a cut tab on its full width).
  HGDIOBJ oldFont = font ? SelectObject(h, font) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32(h, tab.label.c_str(), static_cast<int>(tab.label.size()), &size);
  // A cut label keeps the place it would have on the whole tab, and ETO_CLIPPED trims the rest.
  // The 4 stands for the 2 pixels added on each side of the current tab.
  int width = cut ? tab.naturalWidth + (current ? 4 : 0) : Width(r);
  int x = r.left + (width - size.cx) / 2, y = r.top + (Height(r) - size.cy) / 2;
  ExtTextOut(h, x, y, ETO_CLIPPED, &r, tab.label.c_str(), static_cast<int>(tab.label.size()), nullptr);
  if (oldFont) SelectObject(h, oldFont);
}

void zwdTabStrip::OnPaint() {
  afxPaintDC dc(m_hWnd);
  if (!dc.GetSafeHdc()) return;
  SetBkMode(dc, TRANSPARENT);
  COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int kind = (m_flags & kTabsBelow) ? 2 : 1;
  HFONT light = m_light ? static_cast<HFONT>(m_light->GetSafeHandle()) : nullptr;
  HFONT bold = m_bold ? static_cast<HFONT>(m_bold->GetSafeHandle()) : nullptr;
  // The current tab waits until the others are drawn, because its enlarged outline reaches into
  // the gaps beside it.
  for (int i = 0; i < GetTabCount(); ++i)
    if (i != m_current && IsShown(i)) DrawTab(&dc, i, light, false, kind);
  RECT client{};
  GetClientRect(&client);
  RECT current{0, 0, 0, 0};
  if (IsShown(m_current)) {
    DrawTab(&dc, m_current, bold, true, kind);
    current = m_tabs[m_current]->rect;
  }
  // The base line, with a gap at the current tab.
  afxPen highlight, shadow, black;
  if (highlight.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)) &&
      shadow.CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)) && black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0))) {
    HGDIOBJ oldPen = SelectObject(dc, highlight.GetSafeHandle());
    auto baseLine = [&](LONG y) {
      // LineTo leaves out its end point, so for a current tab from 50 to 100 the line covers x up
      // to 47 and resumes at 103, just clear of the enlarged outline. With that tab hidden the
      // line runs right across.
      LONG gapLeft = Empty(current) ? client.right + 1 : current.left - 2;
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, gapLeft, y);
      if (!Empty(current)) {
        MoveToEx(dc, current.right + 2 + 1, y, nullptr);
        LineTo(dc, client.right + 1, y);
      }
    };
    if (kind == 1) {
      baseLine(client.bottom - 1);
    } else {
      SelectObject(dc, shadow.GetSafeHandle());
      baseLine(1);
      SelectObject(dc, black.GetSafeHandle());
      baseLine(2);
    }
    SelectObject(dc, oldPen);
  }
  // Comes after the tabs and the base line so that the arrows lie on top.
  if (NeedsTabArrows()) DrawTabArrows(&dc);
  if (::GetFocus() == m_hWnd) DrawTabFocus(&dc);
  SetTextColor(dc, oldText);
}

// ---- Memory DC ------------------------------------------------------------------------------------

zwdMemoryDC::zwdMemoryDC(zbsStatus* status, afxDC* reference, int width, int height) {
  if (*status == 0) *status = Create(reference, width, height);
}

zwdMemoryDC::~zwdMemoryDC() {
  // GDI does not delete a bitmap that is still selected into a DC, hence this order.
  if (m_previous && GetSafeHdc()) ::SelectObject(GetSafeHdc(), m_previous);
  m_bitmap.reset();
}

zbsStatus zwdMemoryDC::Create(afxDC* reference, int width, int height) {
  if (!CreateCompatibleDC(reference)) return zbs::kRecordNotFound;
  auto bitmap = std::make_unique<afxBitmap>();
  // The reference comes first because a new memory DC holds a monochrome bitmap, and one made to
  // match it would be monochrome too.
  if (!bitmap->CreateCompatibleBitmap(reference ? reference->GetSafeHdc() : GetSafeHdc(), width, height))
    return zbs::kNoMemory;
  HGDIOBJ previous = ::SelectObject(GetSafeHdc(), bitmap->GetSafeHandle());
  if (!previous) return zwd::kBadImage;
  // Stored only once the selection has worked; after a failure the local bitmap frees itself and
  // the destructor has nothing to put back.
  m_previous = previous;
  m_bitmap = std::move(bitmap);
  return 0;
}

int zwdMemoryDC::GetWidth() const {
  BITMAP info{};
  // The size is read from the bitmap itself and is 0 until Create has succeeded.
  return m_bitmap && ::GetObject(m_bitmap->GetSafeHandle(), sizeof info, &info) > 0 ? info.bmWidth : 0;
}

int zwdMemoryDC::GetHeight() const {
  BITMAP info{};
  return m_bitmap && ::GetObject(m_bitmap->GetSafeHandle(), sizeof info, &info) > 0 ? info.bmHeight : 0;
}

bool zwdMemoryDC::BlitFrom(afxDC* source, const RECT& sourceRect, const RECT& destRect) {
  if (!source || !GetSafeHdc()) return false;
  if (Width(sourceRect) == Width(destRect) && Height(sourceRect) == Height(destRect))
    return ::BitBlt(GetSafeHdc(), destRect.left, destRect.top, Width(destRect), Height(destRect), *source,
                    sourceRect.left, sourceRect.top, SRCCOPY) != 0;
  return ::StretchBlt(GetSafeHdc(), destRect.left, destRect.top, Width(destRect), Height(destRect), *source,
                      sourceRect.left, sourceRect.top, Width(sourceRect), Height(sourceRect), SRCCOPY) != 0;
}

// The destination rectangle comes first here, while BlitFrom takes the source rectangle first.
bool zwdMemoryDC::BlitTo(afxDC* target, const RECT& destRect, const RECT& sourceRect) {
  if (!target || !GetSafeHdc()) return false;
  if (Width(sourceRect) == Width(destRect) && Height(sourceRect) == Height(destRect))
    return ::BitBlt(*target, destRect.left, destRect.top, Width(destRect), Height(destRect), GetSafeHdc(),
                    sourceRect.left, sourceRect.top, SRCCOPY) != 0;
  return ::StretchBlt(*target, destRect.left, destRect.top, Width(destRect), Height(destRect), GetSafeHdc(),
                      sourceRect.left, sourceRect.top, Width(sourceRect), Height(sourceRect), SRCCOPY) != 0;
}
