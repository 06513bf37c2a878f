/*
 * Builds a tab strip from bitmap pieces and keeps it in step with a list of tabs. Layout is the
 * centre: it places the frame pieces end to end, then sets one caption or image item per tab
 * against the rectangles they give. Adding, removing or moving tabs changes only the list and the
 * indices into it, so a layout has to follow. A press on another tab captures the pointer, and a
 * release over the same tab selects it and sends its id to the parent; hovering uses capture too.
 */
#include "toolkit/zwdTabControl.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "toolkit/status.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdText.h"

namespace {

int Extent(const RECT& r, int orientation) { return orientation == 0 ? r.right - r.left : r.bottom - r.top; }

// The signed macros matter during capture, when a point left of or above the window has negative
// coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

zwdTabControl::~zwdTabControl() = default;

int zwdTabControl::IndexOf(std::uint32_t id) const {
  for (std::size_t i = 0; i < m_tabs.size(); ++i)
    if (m_tabs[i]->id == id) return static_cast<int>(i);
  return -1;
}

zbsStatus zwdTabControl::AddTab(const zwdTabItem& tab) {
  auto copy = zbs::New<zwdTabItem>(nullptr, tab);
  if (!copy) return zbs::kNoMemory;
  m_tabs.push_back(std::move(copy));
  // Applies whenever no tab is current, so also after SelectNoTab or after the current tab was
  // removed.
  if (m_current < 0) m_current = 0;
  return 0;
}

zbsStatus zwdTabControl::AddTextDecoration(const zwdTextStyle& style) {
  auto part = zbs::New<Decoration>(nullptr);
  if (!part) return zbs::kNoMemory;
  part->kind = 0;
  part->style.CopyFrom(style);
  m_decorations.push_back(std::move(part));
  return 0;
}

zbsStatus zwdTabControl::AddImageDecoration(const zafResourceKey& images) {
  auto part = zbs::New<Decoration>(nullptr);
  if (!part) return zbs::kNoMemory;
  part->kind = 1;
  part->images = images;
  m_decorations.push_back(std::move(part));
  return 0;
}

zbsStatus zwdTabControl::RemoveTab(std::uint32_t id) {
  int index = IndexOf(id);
  if (index < 0) return zwd::kBadImage;
  m_tabs.erase(m_tabs.begin() + index);
  // Without tab 2, index 1 stays, 2 becomes -1 and 3 becomes 2. Removing the current tab thus
  // leaves none current.
  auto shift = [index](int& i) { i = i == index ? -1 : i > index ? i - 1 : i; };
  shift(m_current);
  shift(m_pressed);
  shift(m_hot);
  return 0;
}

zbsStatus zwdTabControl::MoveTab(std::uint32_t id, std::size_t place) {
  const int from = IndexOf(id);
  if (from < 0) return zwd::kBadImage;
  const int to = static_cast<int>(std::min(place, m_tabs.size() - 1));
  if (from == to) return 0;
  std::unique_ptr<zwdTabItem> tab = std::move(m_tabs[static_cast<std::size_t>(from)]);
  m_tabs.erase(m_tabs.begin() + from);
  m_tabs.insert(m_tabs.begin() + to, std::move(tab));
  // An index names the same tab after the move.
  auto follow = [from, to](int& i) {
    if (i < 0) return;
    // Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; moving 3 to 1 turns 3 into 1, 1 into 2
    // and 2 into 3.
    if (i == from) {
      i = to;
    } else if (from < to && i > from && i <= to) {
      --i;
    } else if (to < from && i >= to && i < from) {
      ++i;
    }
  };
  follow(m_current);
  follow(m_pressed);
  follow(m_hot);
  return 0;
}

std::uint32_t zwdTabControl::GetCurrentTabId() const {
  return m_current >= 0 ? m_tabs[static_cast<std::size_t>(m_current)]->id : 0xFFFF;
}

// Lays 2n + 1 pieces end to end, with bodies at the odd places: three tabs give end, body,
// separator, body, separator, body, end. A missing image or an orientation other than 0 and 1
// stops the run.
void zwdTabControl::BuildFrame() {
  int tabs = static_cast<int>(m_tabs.size());
  if (tabs == 0) return;
  std::size_t want = static_cast<std::size_t>(2 * tabs + 1);
  zwdDraw& root = GetRootItem();
  if (m_pieces.size() > want) {
    zwdDrawChildList all(m_pieces.begin(), m_pieces.end());
    root.RemoveChildren(all);
    m_pieces.clear();
  }
  while (m_pieces.size() < want) {
    auto* piece = zbs::New<zwdBitmap>(nullptr, RECT{}, m_frame).release();
    if (!piece) return;
    if (root.AddChild(piece, true) != 0) return;
    m_pieces.push_back(piece);
  }
  int p = 0;
  for (int j = 0; j < static_cast<int>(want); ++j) {
    // Separator j lies between tabs j / 2 - 1 and j / 2. With tab 1 of three current, piece 2 gets
    // the after-current look and piece 4 the before-current one.
    std::uint16_t key;
    if (j == 0)
      key = IsCurrent(0) ? zwdTabKind::kFirstEndCurrent : zwdTabKind::kFirstEnd;
    else if (j == 2 * tabs)
      key = IsCurrent(tabs - 1) ? zwdTabKind::kLastEndCurrent : zwdTabKind::kLastEnd;
    else if (j % 2 == 1)
      key = GetBodyKind(j / 2);
    else
      key = IsCurrent(j / 2 - 1)  ? zwdTabKind::kSeparatorBeforeCurrent
            : IsCurrent(j / 2)    ? zwdTabKind::kSeparatorAfterCurrent
                                  : zwdTabKind::kSeparator;
    RECT image;
    if (!m_frame.FindTableEntry(key, &image)) return;
    RECT rect{0, 0, image.right - image.left, image.bottom - image.top};
    if (m_orientation == 0)
      OffsetRect(&rect, p, 0);
    else if (m_orientation == 1)
      OffsetRect(&rect, 0, p);
    else
      return;
    zwdBitmap* piece = m_pieces[static_cast<std::size_t>(j)];
    piece->SetSubImage(key);
    piece->SetRect(rect);
    p = m_orientation == 0 ? rect.right : rect.bottom;
  }
}

std::uint16_t zwdTabControl::GetBodyKind(int index) const {
  return IsCurrent(index) ? zwdTabKind::kBodyCurrent : zwdTabKind::kBody;
}

// Neighbours meet in the middle of their separator, and the outer tabs reach to the middle of the
// end pieces. With pieces at 0-4, 4-64, 64-70, 70-130 and 130-134, tab 0 runs from 2 to 67 and tab
// 1 from 67 to 132. Where the pieces are not built, the result is empty.
RECT zwdTabControl::GetTabRect(int index) const {
  std::size_t body = static_cast<std::size_t>(2 * index + 1);
  if (index < 0 || body + 1 >= m_pieces.size()) return RECT{};
  RECT before = m_pieces[body - 1]->GetRect(), middle = m_pieces[body]->GetRect(),
       after = m_pieces[body + 1]->GetRect();
  RECT r = middle;
  if (m_orientation == 0) {
    r.left = before.left + Extent(before, 0) / 2;
    r.right = after.left + Extent(after, 0) / 2;
  } else {
    r.top = before.top + Extent(before, 1) / 2;
    r.bottom = after.top + Extent(after, 1) / 2;
  }
  return r;
}

// Makes the item for the next tab. Each text item gets its own style, since the caption is stored
// there, and part.styles keeps that style alive while the item has its pointer.
bool zwdTabControl::AddDecorationItem(Decoration& part) {
  zwdDraw* item = nullptr;
  if (part.kind == 0) {
    auto style = zbs::New<zwdTextStyle>(nullptr);
    if (!style) return false;
    style->CopyFrom(part.style);
    item = zbs::New<zwdText>(nullptr, RECT{}, style.get()).release();
    if (!item) return false;
    part.styles.push_back(std::move(style));
  } else {
    item = zbs::New<zwdBitmap>(nullptr, RECT{}, part.images).release();
    if (!item) return false;
  }
  if (GetRootItem().AddChild(item, true) != 0) return false;
  part.items.push_back(item);
  return true;
}

void zwdTabControl::Layout() {
  // Must come first, because decorations are placed by GetTabRect, which reads the pieces.
  BuildFrame();
  std::size_t tabs = m_tabs.size();
  for (auto& part : m_decorations) {
    if (part->items.size() > tabs) {
      GetRootItem().RemoveChildren(part->items);
      part->styles.clear();
    }
    while (part->items.size() < tabs)
      if (!AddDecorationItem(*part)) break;
    // Both layouts index items by tab, so a short list ends the layout, for later decorations too.
    if (part->items.size() != tabs) return;
    if (part->kind == 0)
      LayoutTextDecoration(*part);
    else
      LayoutImageDecoration(*part);
  }
}

void zwdTabControl::LayoutTextDecoration(Decoration& part) {
  RECT inset;
  bool hasInset = m_frame.FindTableEntry(zwdTabKind::kCaptionInset, &inset);
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    RECT tab = GetTabRect(static_cast<int>(i));
    RECT box = tab;
    // All four inset edges count from the tab's top left corner: a tab at 67, 0 with inset 8, 4,
    // 58, 20 gives 75, 4, 125, 20. On the current tab that shifts to 74, 3, 124, 19.
    if (hasInset) box = RECT{tab.left + inset.left, tab.top + inset.top, tab.left + inset.right, tab.top + inset.bottom};
    if (IsCurrent(static_cast<int>(i))) OffsetRect(&box, -1, -1);
    part.styles[i]->SetText(m_tabs[i]->text);
    part.items[i]->SetRect(box);
    part.items[i]->MarkDirty(true);
  }
}

// Current takes precedence over hot. A missing entry gives false, and the layout then hides the
// item.
bool zwdTabControl::GetDecorationImage(RECT* rect, const zafResourceKey& images, int n, bool current, bool hot) {
  if (current) return images.FindTableEntry(zwdTabKind::kBodyCurrent, rect, n);
  if (hot && HasHotDecorations()) return images.FindTableEntry(zwdTabKind::kImageHot, rect, n);
  return images.FindTableEntry(zwdTabKind::kBody, rect, n);
}

void zwdTabControl::LayoutImageDecoration(Decoration& part) {
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    const zwdTabItem& tab = *m_tabs[i];
    auto* item = static_cast<zwdBitmap*>(part.items[i]);
    int n = tab.imageNumber ? static_cast<int>(tab.imageNumber) : static_cast<int>(i) + 1;
    bool current = IsCurrent(static_cast<int>(i));
    RECT image;
    bool found = GetDecorationImage(&image, part.images, n, current, tab.hot);
    if (found) {
      RECT tabRect = GetTabRect(static_cast<int>(i));
      RECT place;
      // The hot place is tried first, then the current or plain one, each relative to the tab.
      // With no entry the image keeps its own size at the tab's top left corner.
      bool placed = (tab.hot && !current && part.images.FindTableEntry(zwdTabKind::kPlaceHot, &place)) ||
                    part.images.FindTableEntry(current ? zwdTabKind::kPlaceCurrent : zwdTabKind::kPlace, &place);
      if (placed)
        OffsetRect(&place, tabRect.left, tabRect.top);
      else
        place = RECT{tabRect.left, tabRect.top, tabRect.left + image.right - image.left,
                     tabRect.top + image.bottom - image.top};
      item->SetSubImage(0);
      item->SetSourceRect(image);
      item->SetRect(place);
    }
    item->SetVisible(found);
  }
}

void zwdTabControl::RedrawTab(int index) {
  if (index < 0 || m_pieces.empty()) return;
  // The pieces on both sides change their look with the tab, so tab 1 invalidates pieces 2, 3 and
  // 4.
  std::size_t first = index == 0 ? 0 : static_cast<std::size_t>(2 * index);
  std::size_t last = std::min(m_pieces.size() - 1, static_cast<std::size_t>(2 * index + 2));
  for (std::size_t j = first; j <= last; ++j) m_pieces[j]->Invalidate();
}

bool zwdTabControl::HasHotDecorations() {
  // -1 means not yet determined. The answer is kept, so image decorations have to be added before
  // the first call.
  if (m_hotDecorations < 0) {
    m_hotDecorations = 0;
    RECT r;
    for (auto& part : m_decorations)
      if (part->kind == 1 && part->images.FindTableEntry(zwdTabKind::kImageHot, &r)) m_hotDecorations = 1;
  }
  return m_hotDecorations == 1;
}

void zwdTabControl::GetPreferredSize(int* width, int* height) {
  Layout();
  RECT last = m_pieces.empty() ? RECT{} : m_pieces.back()->GetRect();
  *width = last.right;
  *height = last.bottom;
}

// SWP_NOREDRAW leaves the repainting to the caller.
void zwdTabControl::SizeToTabs() {
  if (!m_hWnd) return;
  int width = 0, height = 0;
  GetPreferredSize(&width, &height);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void zwdTabControl::SelectTab(std::uint32_t id) {
  int index = IndexOf(id);
  if (index < 0) return;
  int previous = m_current;
  m_current = index;
  // Gives the pieces their new look before they are invalidated. No command is sent here;
  // OnLButtonUp does that after a click.
  Layout();
  if (previous >= 0) RedrawTab(previous);
  RedrawTab(index);
  GetRootItem().UpdateHost();
}

void zwdTabControl::SelectNoTab() {
  const int previous = m_current;
  if (previous < 0) return;
  m_current = -1;
  Layout();
  RedrawTab(previous);
  GetRootItem().UpdateHost();
}

int zwdTabControl::CreateDrawItems() {
  m_parentWnd = ::GetParent(m_hWnd);
  Layout();
  // Needs the layout before it, as a tool takes its rectangle from GetTabRect.
  RegisterTips();
  return 0;
}

void zwdTabControl::RegisterTips() {
  RemoveFlyoverTool(m_hWnd, kZwdAnyTool);
  HWND owner = GetFlyoverOwner(m_hWnd);
  if (!owner) return;
  for (std::size_t i = 0; i < m_tabs.size(); ++i) {
    const zwdTabItem& tab = *m_tabs[i];
    if (tab.tipText == 0) continue;
    auto tool = std::make_unique<zwdFlyoverTool>();
    tool->window = m_hWnd;
    tool->controlId = static_cast<std::uint16_t>(tab.id);
    tool->textId = static_cast<std::uint16_t>(tab.tipText);
    tool->flags = static_cast<std::uint16_t>(tab.tipOption);
    tool->rect = GetTabRect(static_cast<int>(i));
    (void)SendFlyoverTool(owner, std::move(tool));
  }
}

zwdDraw* zwdTabControl::GetDecorationItem(std::size_t part, std::size_t tab) const {
  if (part >= m_decorations.size() || tab >= m_decorations[part]->items.size()) return nullptr;
  return m_decorations[part]->items[tab];
}

// Maps a piece back to its tab: with three tabs, body 3 gives (3 - 1) / 2 = 1 and the last end, 6,
// gives 2. A separator is split at its middle, so the first half of piece 2 belongs to tab 0 and
// the rest to tab 1.
int zwdTabControl::HitTest(POINT point) {
  int tabs = static_cast<int>(m_tabs.size());
  for (int j = 0; j < static_cast<int>(m_pieces.size()); ++j) {
    zwdBitmap* piece = m_pieces[static_cast<std::size_t>(j)];
    const RECT& r = piece->GetRect();
    if (!PtInRect(&r, point) || !piece->HitTest(POINT{point.x - r.left, point.y - r.top})) continue;
    int tab = j <= 2 ? 0 : (j - 1) / 2;
    bool separator = j % 2 == 0 && j > 0 && j < 2 * tabs;
    if (separator) {
      tab = j / 2 - 1;
      int middle = m_orientation == 0 ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
      if ((m_orientation == 0 ? point.x : point.y) >= middle) ++tab;
    }
    // Until the next layout the pieces may still count a removed tab; the limit keeps the index
    // within the list and gives -1 when no tab is left.
    return std::min(tab, tabs - 1);
  }
  return -1;
}

void zwdTabControl::ForgetHot(bool redraw) {
  if (m_hot < 0) return;
  int hot = m_hot;
  m_tabs[static_cast<std::size_t>(hot)]->hot = false;
  m_hot = -1;
  if (redraw) {
    Layout();
    RedrawTab(hot);
  }
}

// Capture brings in moves outside the window too, which is how the end of hovering is noticed.
// Another window's capture is left alone. Going to the next tab takes two moves: one drops the old
// hot tab, one picks the new.
void zwdTabControl::OnMouseMove(POINT point) {
  if (!HasHotDecorations()) return;
  HWND capture = ::GetCapture();
  if (!capture) {
    if (!zwdIsUnderActiveWindow(m_hWnd)) return;
    int tab = HitTest(point);
    if (tab < 0 || IsCurrent(tab)) return;
    ::SetCapture(m_hWnd);
    m_hot = tab;
    m_tabs[static_cast<std::size_t>(tab)]->hot = true;
    Layout();
    RedrawTab(tab);
  } else if (capture == m_hWnd && m_hot >= 0 && HitTest(point) != m_hot) {
    ::ReleaseCapture();
    ForgetHot(true);
  }
}

// A press on the current tab or beside the tabs hands the focus back at once; after a press on
// another tab OnLButtonUp returns it.
void zwdTabControl::OnLButtonDown(POINT point) {
  m_savedFocus = ::GetFocus();
  ::SetFocus(m_hWnd);
  m_pressed = HitTest(point);
  if (m_pressed >= 0 && !IsCurrent(m_pressed)) {
    ::SetCapture(m_hWnd);
    return;
  }
  if (m_savedFocus && ::IsWindow(m_savedFocus)) ::SetFocus(m_savedFocus);
}

void zwdTabControl::OnLButtonUp(POINT point) {
  if (::GetCapture() != m_hWnd) return;
  ::ReleaseCapture();
  int formerHot = m_hot;
  ForgetHot(false);
  if (m_pressed < 0) return;
  if (m_savedFocus && ::IsWindow(m_savedFocus)) ::SetFocus(m_savedFocus);
  int pressed = m_pressed;
  int hit = HitTest(point);
  if (hit >= 0 && m_tabs[static_cast<std::size_t>(hit)]->id == m_tabs[static_cast<std::size_t>(pressed)]->id) {
    // The id is taken before selecting, and the selection comes before the command, so the
    // parent's handler already finds the new tab current.
    std::uint32_t id = m_tabs[static_cast<std::size_t>(pressed)]->id;
    SelectTab(id);
    // The selection goes through the parent's command routing.
    if (afxWnd* parent = m_parentWnd ? afxWnd::FromHandlePermanent(m_parentWnd) : nullptr)
      parent->OnCmdMsg(id, 0, nullptr, nullptr);
    RedrawTab(pressed);
    m_pressed = -1;
  } else if (formerHot >= 0) {
    // Released elsewhere, the press selects nothing and just the former hot look is undone.
    Layout();
    RedrawTab(formerHot);
  }
}

LRESULT zwdTabControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;  // default processing follows
    case WM_LBUTTONDOWN: OnLButtonDown(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(PointOf(lParam)); return 0;
    case WM_LBUTTONDBLCLK: return 0;
    case WM_COMMAND:
      // Ends hovering or a pending press from outside: without the capture, OnLButtonUp ignores
      // the release.
      if (LOWORD(wParam) == kCmdCancelCapture) {
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        ForgetHot(true);
        return 0;
      }
      break;
    default: break;
  }
  return zwdControl::WindowProc(message, wParam, lParam);
}
