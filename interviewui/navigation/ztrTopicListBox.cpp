/*
 * Draws the topic tree of the current step as list rows and keeps the rows in step with the tree.
 * Each row's item data is a bare node pointer, put there by Fill or InsertRows in the order of the
 * outline walk and read back by GetRowNode for drawing, measuring and the mouse. Refill starts
 * over from the owner's current root. While suspended, row repaints are dropped and a scroll
 * request is kept, and Resume makes up for both. Scrolling runs on a timer: ScrollTo sets target
 * and step, OnTimer moves the top row.
 */
#include "interviewui/navigation/ztrTopicListBox.h"

#include <algorithm>

#include "interview/zouOutline.h"
#include "interviewui/resources/resids.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "platform/afx/afxDC.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdTextStyle.h"

AFX_BEGIN_MESSAGE_MAP(ztrTopicListBox, zwdListBox)
AFX_ON_WM_TIMER()
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_RBUTTONDOWN()
AFX_END_MESSAGE_MAP()

namespace {

// Fonts and colour slots of the screen sets.
constexpr int kPlainFont = 8, kBoldFont = 9;
constexpr int kClosedText = 8, kOpenText = 9, kCurrentText = 11;
constexpr UINT_PTR kNoTimer = 0;
constexpr int kToolTipDelay = 200;
constexpr std::uint16_t kWholeWindow = 0xFFFF;

}  // namespace

ztrTopicListBox::ztrTopicListBox(ztrTopicListOwner* owner, const zafResourceKey& listKey, const zafResourceKey& iconKey)
    : m_owner(owner), m_listKey(listKey), m_iconKey(iconKey) {
  m_root = nullptr;
  if (m_owner) SetTopicRoot(m_owner->GetCurrentTopicRoot());
}

ztrTopicListBox::~ztrTopicListBox() {
  // Unbinds the root, which would otherwise keep a pointer to a deleted list.
  SetTopicRoot(nullptr);
  if (m_hWnd && m_timer != kNoTimer) KillTimer(m_timer);
}

BOOL ztrTopicListBox::Create(DWORD style, const RECT& rect, afxWnd* parent, UINT id) {
  return CreateEx(0, "LISTBOX", "", style | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, rect, parent ? parent->m_hWnd : nullptr, id);
}

int ztrTopicListBox::CreateDrawItems() {
  m_pageTile.SetBitmap(m_listKey);
  m_pageTile.SetSubImage(ZTR_IMG_BACKGROUND);
  m_rowTile.SetBitmap(m_listKey);
  m_rowTile.SetSubImage(ZTR_IMG_BACKGROUND);
  m_pageTile.SetTransparent(false);
  m_rowTile.SetTransparent(false);
  if (m_rowTile.AddChild(&m_icon, false) || m_rowTile.AddChild(&m_text, false) || m_rowTile.AddChild(&m_frame, false) ||
      RowItem().AddChild(&m_rowTile, false) || m_pageRoot.AddChild(&m_pageTile, false))
    return -1;
  // The icon's width is the indent of a level.
  m_icon.SetBitmap(m_iconKey);
  m_icon.SetSubImage(kOpenIcon);
  RECT icon{};
  if (m_icon.LookupSubImageRect(kOpenIcon, &icon)) m_indent = static_cast<std::uint16_t>(icon.right - icon.left);
  if (zwdTextStyle* style = m_text.GetStyle()) style->SetBackMode(TRANSPARENT);
  return 0;
}

void ztrTopicListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (item) item->itemHeight = kRowHeight;
}

ztfTreeNode* ztrTopicListBox::GetRowNode(int row) const {
  if (!m_hWnd || row < 0 || row >= GetCount()) return nullptr;
  UINT_PTR data = GetItemData(row);
  // LB_GETITEMDATA answers -1 on failure, which must not be taken for a node.
  if (data == 0 || data == static_cast<UINT_PTR>(-1)) return nullptr;
  return reinterpret_cast<ztfTreeNode*>(data);
}

ztfTreeNode* ztrTopicListBox::GetSelectedNode() const { return GetRowNode(GetCurSel()); }

const zwdLogFont& ztrTopicListBox::RowFont(const ztfTreeNode* node, bool selected) const {
  const ztrScreenFontSet& fonts = m_owner->GetFontSet();
  bool current = m_root && node == m_root->GetCurrentNode();
  return node->GetLevel() <= 1 || current || selected ? fonts.GetLogFont(kBoldFont) : fonts.GetLogFont(kPlainFont);
}

void ztrTopicListBox::DrawRow(int row, bool, bool selected) {
  // The same draw items serve every row, so what the last row left visible is hidden first.
  for (zwdDraw* item : {static_cast<zwdDraw*>(&m_rowTile), static_cast<zwdDraw*>(&m_text),
                        static_cast<zwdDraw*>(&m_icon), static_cast<zwdDraw*>(&m_frame)})
    item->SetVisible(false);
  RECT client;
  GetClientRect(&client);
  int width = client.right - client.left;
  m_rowTile.SetRect(RECT{0, 0, width, kRowHeight});
  m_rowTile.SetVisible(true);
  RECT place;
  ::GetWindowRect(m_hWnd, &place);
  POINT corner{place.left, place.top};
  if (HWND parent = ::GetParent(m_hWnd)) ::ScreenToClient(parent, &corner);
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  // The row's place in the parent's coordinates, so that the tiles of neighbouring rows line up: a
  // list at y 100 with top row 5 puts row 7 at 100 + 2 * 24 = 148.
  m_rowTile.SetTileOrigin(corner.x, corner.y + (row - top) * kRowHeight);
  ztfTreeNode* node = GetRowNode(row);
  m_drawnText.clear();
  if (!node || !m_owner) return;  // a row without a node shows the background

  const ztrScreenColors& colors = m_owner->GetColors();
  bool current = m_root && node == m_root->GetCurrentNode();
  COLORREF textColor = colors.GetColor(m_open ? (row == m_hoverRow ? kCurrentText : kOpenText) : kClosedText);
  if (selected || current) {
    COLORREF frameColor = colors.GetColor(current ? kCurrentText : kOpenText);
    m_frame.SetColor(frameColor);
    m_frame.SetRect(RECT{0, 0, width, kRowHeight});
    m_frame.SetVisible(true);
    textColor = frameColor;
  }
  const zwdLogFont& font = RowFont(node, selected);
  int level = std::max<int>(node->GetLevel(), 0);
  // With an indent of 16, level 2 starts at 48 when open; closed, levels 0 and 1 start at 16 and
  // deeper ones at 32.
  int x = m_open ? m_indent * (level + 1) : (level <= 1 ? m_indent : 2 * m_indent);
  std::string text = node->GetNameText().GetText();
  if (m_open) text = FitText(text, width - x, font);
  m_drawnText = text;
  if (zwdTextStyle* style = m_text.GetStyle()) {
    style->SetFont(font);
    style->SetText(text);
    style->SetColors(textColor, colors.GetColor(6));
  }
  m_text.SetRect(RECT{x, 3, width, kRowHeight + 3});
  m_text.SetVisible(true);

  m_icon.SetSubImage(node->GetMark() ? kDoneIcon : kOpenIcon);
  RECT icon{};
  if (m_icon.LookupSubImageRect(node->GetMark() ? kDoneIcon : kOpenIcon, &icon)) {
    m_icon.SetRect(RECT{0, 2, icon.right - icon.left, 2 + icon.bottom - icon.top});
    m_icon.SetVisible(true);
  }
}

void ztrTopicListBox::EraseBelowRows(HDC dc, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  RECT place;
  ::GetWindowRect(m_hWnd, &place);
  POINT corner{place.left, place.top};
  if (HWND parent = ::GetParent(m_hWnd)) ::ScreenToClient(parent, &corner);
  // The rows from the top one to the end: 10 rows with top 4 leave 6, so the tiles go on 144
  // pixels below the list's corner, where the last row ends.
  int rows = GetCount() - static_cast<int>(SendMessage(LB_GETTOPINDEX));
  m_pageTile.SetRect(rect);
  m_pageTile.SetTileOrigin(corner.x, corner.y + std::max(rows, 0) * kRowHeight);
  m_pageRoot.SetRectFromWindow(m_hWnd);
  m_pageRoot.SetOwnerAndDraw(m_hWnd, afxDC::FromHandle(dc), rect);
}

// A 40-character text 200 wide in a room of 100 starts at (40 * 100 + 100) / 200 - 3 = 17
// characters. The product is 64-bit so that a long text does not overflow it.
std::string ztrTopicListBox::FitText(const std::string& text, int room, const zwdLogFont& font) const {
  SIZE size{};
  font.MeasureText(text.c_str(), &size);
  if (size.cx <= room || size.cx <= 0) return text;
  // The share of the characters that fits, rounded, less the three dots.
  int n = static_cast<int>((static_cast<long long>(text.size()) * room + size.cx / 2) / size.cx) - 3;
  if (n <= 0) return text;
  // The share assumes characters of equal width, so the cut is measured and loses one character at
  // a time until it fits.
  for (; n > 0; --n) {
    std::string cut = text.substr(0, static_cast<std::size_t>(n)) + "...";
    font.MeasureText(cut.c_str(), &size);
    if (size.cx <= room) return cut;
  }
  return "...";
}

void ztrTopicListBox::SetTopicRoot(ztrTopicRoot* root) {
  // Only a binding to this list is taken back; another list may have bound itself to the old root
  // since.
  if (m_root && m_root->GetListBox() == this) m_root->SetListBox(nullptr);
  m_root = root;
  if (m_root) m_root->SetListBox(this);
}

zbsStatus ztrTopicListBox::Refill() {
  if (!m_hWnd) return 0;
  // LB_RESETCONTENT in Fill loses the scroll position, so it is read first and put back, limited
  // to the new last row.
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  SetTopicRoot(m_owner ? m_owner->GetCurrentTopicRoot() : nullptr);
  zbsStatus status = Fill();
  SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(std::min(top, std::max(GetCount() - 1, 0))));
  m_currentTop = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  UpdateScrollBar();
  Invalidate();
  if (status == 0 && m_root) {
    std::uint16_t current = m_root->GetCurrentIndex();
    if (current != zou::kNoRow) SelectRow(current);
  }
  return status;
}

// Rows hold pointers and own nothing, so a row must go before its node is deleted. On failure the
// rows added so far stay.
zbsStatus ztrTopicListBox::Fill() {
  SendMessage(LB_RESETCONTENT);
  if (!m_root) return 0;
  zouOutlineIterator walk(m_root);
  for (ztfTreeNode* node = walk.First(); node; node = walk.Next())
    if (static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(node))) < 0)
      return zbs::kNoMemory;
  return 0;
}

zbsStatus ztrTopicListBox::InsertRows(int first, int count) {
  if (!m_root || !m_hWnd) return 0;
  zouOutlineIterator walk(m_root);
  ztfTreeNode* node = nullptr;
  if (first <= 0) {
    node = walk.First();
  } else {
    // The walk goes on from the node of the row above, so the tree must already hold the new
    // nodes: first 3 and count 2 take the two nodes after row 2's as rows 3 and 4.
    walk.SetCurrent(GetRowNode(first - 1));
    node = walk.Next();
  }
  for (int i = 0; i < count && node; ++i, node = walk.Next())
    if (static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(first + i), reinterpret_cast<LPARAM>(node))) < 0)
      return zbs::kNoMemory;
  UpdateScrollBar();
  return 0;
}

zbsStatus ztrTopicListBox::DeleteRows(int first, int count) {
  if (!m_hWnd) return 0;
  // From the last row up, since each deletion moves the rows below it: first 3 and count 2 delete
  // row 4, then row 3.
  for (int row = first + count - 1; row >= first; --row)
    if (static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(row))) < 0) return zbs::kNoMemory;
  UpdateScrollBar();
  return 0;
}

void ztrTopicListBox::InvalidateRows(int first, int count) {
  if (m_suspended || !m_hWnd) return;
  for (int row = first; row < first + count; ++row) {
    RECT rect{};
    if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
      ::InvalidateRect(m_hWnd, &rect, FALSE);
  }
}

void ztrTopicListBox::SelectRow(int row) {
  InvalidateRows(row, 1);
  if (row == GetCurSel()) return;
  SetCurSel(-1);  // the current topic shows by its frame
  (void)EnsureVisible(row);
}

int ztrTopicListBox::RowsThatFit() const {
  RECT client;
  GetClientRect(&client);
  return (client.bottom - client.top) / kRowHeight;
}

int ztrTopicListBox::EnsureVisible(int row) {
  if (m_suspended) {
    m_pendingRow = row;
    return 0;
  }
  int n = RowsThatFit();
  // Rows in the second quarter stay put: 20 rows with top 10 give q = 5 and keep rows 15 to 19 in
  // place, while row 25 scrolls to top 20 and so lands five rows down. With one to three rows q is
  // 0 and a row wholly in sight stays.
  int q = n / 4;
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  if (row >= top + q && row <= std::max(top + q, top + n - 2 * q - 1)) return 0;
  ScrollTo(std::max(row - q, 0));
  return 1;
}

void ztrTopicListBox::ScrollTo(int top) {
  m_targetTop = std::max(top, 0);
  m_currentTop = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  if (m_targetTop == m_currentTop) return;
  int distance = m_targetTop - m_currentTop;
  // A quarter of the way per tick, at least one row: from 10 to 20 the step is 2 and takes five
  // ticks; a distance of 3 moves by 1.
  m_scrollStep = distance / 4;
  if (m_scrollStep == 0) m_scrollStep = distance > 0 ? 1 : -1;
  if (m_timer != kNoTimer) KillTimer(m_timer);
  m_timer = SetTimer(kScrollTimer, 1);
}

void ztrTopicListBox::OnTimer(UINT_PTR id) {
  if (id != kScrollTimer) {
    Default();
    return;
  }
  m_currentTop += m_scrollStep;
  // The step need not divide the distance: from 10 to 21 by 2 the sixth tick reaches 22 and is set
  // back to 21.
  if ((m_scrollStep > 0 && m_currentTop >= m_targetTop) || (m_scrollStep < 0 && m_currentTop <= m_targetTop) ||
      m_scrollStep == 0) {
    KillTimer(kScrollTimer);
    m_timer = kNoTimer;
    m_currentTop = m_targetTop;
  }
  SetTopRow(m_currentTop);
}

void ztrTopicListBox::SetTopRow(int row) {
  // The list box does not scroll past its last page, so the real top can fall short of
  // m_currentTop until ScrollTo or Refill reads it again.
  SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(row, 0)));
  if (!m_open) UpdateScrollBar();
}

void ztrTopicListBox::UpdateScrollBar() {
  if (!m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  ::ShowScrollBar(m_hWnd, SB_VERT, m_open && GetCount() * kRowHeight > client.bottom - client.top);
}

zbsStatus ztrTopicListBox::MeasureWidth(int* limit) {
  if (!m_owner) return zbs::kNoMemory;
  std::size_t threshold = 0;
  int width = 0;
  for (int row = 0; row < GetCount(); ++row) {
    ztfTreeNode* node = GetRowNode(row);
    if (!node) continue;
    std::string name = node->GetNameText().GetText();
    // Skips names unlikely to be wider: a 20-character name at level 2 sets the threshold to 26,
    // so the next one measured has at least 27.
    if (name.size() <= threshold) continue;
    int level = std::max<int>(node->GetLevel(), 0);
    threshold = name.size() + 3 * static_cast<std::size_t>(level);
    SIZE size{};
    if (!m_owner->GetFontSet().GetLogFont(kBoldFont).MeasureText(name.c_str(), &size)) return zbs::kNoMemory;
    width = level * m_indent + size.cx + 30;
    if (width > *limit) return 0;
  }
  *limit = width;
  return 0;
}

void ztrTopicListBox::Suspend() {
  m_suspended = true;
  m_savedTop = static_cast<int>(SendMessage(LB_GETTOPINDEX));
}

void ztrTopicListBox::Resume() {
  m_suspended = false;
  // Refill keeps the top row it finds, so the saved one is set before it; the pending row comes
  // last and overrides a scroll that Refill may have started.
  SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(m_savedTop));
  (void)Refill();  // rows that cannot be had stay as they are
  if (m_pendingRow >= 0) {
    (void)EnsureVisible(m_pendingRow);
    m_pendingRow = -1;
  }
}

// The base class is not called, so the keys move the top row and not the selection. Page up from
// row 4 gives -6, limited to 0.
void ztrTopicListBox::OnKeyDown(UINT key, UINT, UINT) {
  if (!m_open) return;
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  int last = std::max(GetCount() - 1, 0);
  switch (key) {
    case VK_PRIOR: top -= kPageKeyRows; break;
    case VK_NEXT: top += kPageKeyRows; break;
    case VK_END: top = last; break;
    case VK_HOME: top = 0; break;
    case VK_UP: top -= 1; break;
    case VK_DOWN: top += 1; break;
    default: return;
  }
  SetTopRow(std::clamp(top, 0, last));
}

// Captures the mouse so that moves outside the window still arrive and OnMouseMove can end the
// hover.
void ztrTopicListBox::SetHoverRow(int row) {
  if (!m_tipText.empty()) RemoveFlyoverTool(m_hWnd, kWholeWindow);
  m_tipText.clear();
  InvalidateRows(m_hoverRow, 1);
  m_hoverRow = row;
  InvalidateRows(row, 1);
  ::SetCapture(m_hWnd);
  ::SetCursor(GetSharedCursor());
}

void ztrTopicListBox::EndHover() {
  if (m_hoverRow < 0) return;
  InvalidateRows(m_hoverRow, 1);
  m_hoverRow = -1;
  ::ReleaseCapture();
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (!m_tipText.empty()) RemoveFlyoverTool(m_hWnd, kWholeWindow);
  m_tipText.clear();
}

void ztrTopicListBox::OnMouseMove(UINT flags, POINT point) {
  if (!m_open || !m_owner || !m_owner->IsViewActive() || (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) return;
  int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  int row = top + point.y / kRowHeight;
  // Above the window y is negative, and -5 / 24 rounds to 0, which would name the top row.
  ztfTreeNode* node = point.y >= 0 ? GetRowNode(row) : nullptr;
  if (!node) {
    EndHover();
    return;
  }
  bool current = m_root && node == m_root->GetCurrentNode();
  bool plain = node->GetMark() && node != GetSelectedNode() && !current;
  const zwdLogFont& font = m_owner->GetFontSet().GetLogFont(plain ? kPlainFont : kBoldFont);
  std::string name = node->GetNameText().GetText();
  SIZE size{};
  font.MeasureText(name.c_str(), &size);
  int level = std::max<int>(node->GetLevel(), 0);
  int left = m_indent * (level + 1);
  int rowTop = (row - top) * kRowHeight;
  RECT client;
  GetClientRect(&client);
  // Only the name itself is hot, not the whole row: with indent 16 a level 1 name starts at 32,
  // and row 7 under top row 5 at 48.
  if (point.y < rowTop || point.y > rowTop + size.cy || point.x < left || point.x > left + size.cx ||
      point.x > client.right) {
    EndHover();
    return;
  }
  if (row == m_hoverRow) return;
  SetHoverRow(row);
  if (client.right < left + size.cx) {
    RECT place;
    ::GetWindowRect(m_hWnd, &place);
    POINT at{place.left + left - 4, place.top + rowTop - 1};
    // Set even if the tool tip fails; a text that is not empty makes the next hover change remove
    // the tool.
    m_tipText = name;
    (void)AddFlyoverTool(m_hWnd, 0, nullptr, kWholeWindow, 1, name.c_str(), kToolTipDelay, &at, &font);
  }
}

void ztrTopicListBox::OnRButtonDown(UINT flags, POINT point) {
  if (m_open) {
    int row = static_cast<int>(SendMessage(LB_GETTOPINDEX)) + point.y / kRowHeight;
    if (GetRowNode(row)) {
      // Selected before the message is posted, so GetSelectedNode answers the clicked topic when
      // the parent handles it.
      SetCurSel(row);
      InvalidateRows(row, 1);
    }
    if (HWND parent = ::GetParent(m_hWnd)) {
      POINT at = point;
      ::ClientToScreen(m_hWnd, &at);
      ::ScreenToClient(parent, &at);
      ::PostMessage(parent, WM_RBUTTONDOWN, flags, MAKELPARAM(at.x, at.y));
    }
    return;
  }
  if (HWND main = GetThreadMainWnd()) ::SendMessage(main, WM_COMMAND, kPullOutCommand, 0);
}
