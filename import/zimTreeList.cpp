/*
 * Builds tree rows as tab-separated text, measures them into shared column positions and paints
 * them in an owner-drawn list box with a matching header. Inserting a row stores its record in a
 * list, indexes it by address, measures it and hands that address to the control as item data.
 * Drawing, lookup and deletion then check the address against the index before using it. Expanding
 * a row inserts its accepted children below it, and collapsing removes the deeper rows, whose
 * records go when the control reports each deletion. Widths gathered during measuring only grow,
 * and the drawing code takes its column edges from the positions they yield.
 */
#include "import/zimTreeList.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "import/zimSornellDialogs.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wincore.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "toolkit/zwdPicture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The business program's items.
constexpr std::uint32_t kLedgroveProduct = 1;
// The gap between the amount and count columns' right ends and the next
// column.
constexpr int kRightGap = 20;

// Returns at least one column, since an empty text yields a single empty string; the drawing code
// relies on this when it takes columns[0] unchecked. Empty cells are kept, so "a\t\tb" gives three
// columns.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> columns;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', start);
    columns.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return columns;
    start = tab + 1;
  }
}

// A failed metrics call gives 0, which leaves the columns without their character gap but still
// usable.
int AverageCharWidth(HDC dc) {
  TEXTMETRIC metrics{};
  return ::GetTextMetrics(dc, &metrics) ? static_cast<int>(metrics.tmAveCharWidth) : 0;
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

// DT_NOPREFIX keeps an ampersand in the text as a character instead of turning it into an
// underline. Text wider than the cell is clipped to it.
void DrawRight(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
  RECT cell{left, top, right, bottom};
  ::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &cell, DT_RIGHT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

// A row picture drawn with its white left out; false when it cannot be
// had (the caller draws lines instead). It is loaded for this drawing only.
bool DrawPicture(HDC dc, HINSTANCE module, std::uint16_t id, int x, int y) {
  if (module == nullptr) return false;
  zbsStatus status = 0;
  zwdPicture picture(&status, id, module);
  if (status != 0) return false;
  afxDC target;
  if (!target.Attach(dc)) return false;
  status = picture.DrawAt(&target, x, y, true, RGB(255, 255, 255));
  (void)target.Detach();  // the caller's DC, not ours to delete
  return status == 0;
}

// The row in the rectangle, its colours as when not selected.
void DrawRowAt(HDC dc, const RECT& rect, const zimTreeRow& row, const zimTreeRowLook& look) {
  // Every offset that belongs to the row mark is multiplied by the scale, while the positions in
  // the look arrive already scaled.
  const int s = look.scale;
  const int w = zimTreeListBox::kMarkWidth;
  const int top = rect.top;
  const int bottom = rect.bottom;
  const int middle = (top + bottom) / 2;
  // The DC belongs to the caller, so the font and pen replaced here are kept and selected back at
  // the end. With no font given, the DC's current one is used.
  HGDIOBJ oldFont = look.font != nullptr ? ::SelectObject(dc, look.font) : nullptr;
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_WINDOW));
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));

  // The connectors of the ancestors that have siblings below, then the
  // row's own mark (the expanded group's line down to its children).
  const bool pictures = s == 1 && look.images != nullptr;
  // x moves right by half a mark for each ancestor, whether or not a connector is drawn there. At
  // scale 1 a row of level 2 has its own mark at rect.left + 30.
  int x = rect.left;
  for (int ancestor = 0; ancestor < row.level; ++ancestor) {
    // A row may be added with no continuing flags at all, so the index is checked against the
    // vector's size first; an absent flag means no connector.
    const auto at = static_cast<std::size_t>(ancestor);
    if (at < row.continuing.size() && row.continuing[at] &&
        !(pictures && DrawPicture(dc, look.images, kZimConnectorImage, x, top)))
      Line(dc, x + s * w / 2, top, x + s * w / 2, bottom);
    x += s * w / 2;
  }
  if (!(pictures && DrawPicture(dc, look.images, row.imageId, x, top))) {
    // The vertical line stops at the middle for a last sibling, which makes a corner, and
    // otherwise runs on to meet the next row.
    Line(dc, x + s * w / 2, top, x + s * w / 2, row.IsLastSibling() ? middle : bottom);
    Line(dc, x + s * w / 2, middle, x + s * (w + 2), middle);
    // A child's mark starts half a mark further right and has its vertical line half a mark into
    // it, so the line down to the children stands a whole mark from x: 30 pixels at scale 1.
    if (row.IsExpanded()) Line(dc, x + s * w, middle, x + s * w, bottom);
  }

  const auto& p = look.positions;
  HPEN dotted = ::CreatePen(PS_DOT, 1, kBlack);
  if (dotted != nullptr) {
    HGDIOBJ before = ::SelectObject(dc, dotted);
    Line(dc, rect.left + p[2] - 7 * s, top, rect.left + p[2] - 7 * s, bottom);
    ::SelectObject(dc, before);
    ::DeleteObject(dotted);
  }

  const std::vector<std::string> columns = SplitColumns(row.text);
  // The name starts 5 scaled pixels after the mark and ends 4 before position 0. At scale 1, level
  // 1 and position 0 of 212, it has the pixels from 50 to 208 of the row, and a longer name is
  // clipped.
  RECT name{x + s * (w + 5), top, rect.left + p[0] - 4 * s, bottom};
  ::DrawText(dc, columns[0].c_str(), static_cast<int>(columns[0].size()), &name,
             DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);

  // Such a row shows its name alone outside the All list. In the All list it also gets its amount
  // and count, but the form and line columns stay blank there too.
  const bool ledgroveTop = row.level == 0 && row.node != nullptr && row.node->item.product == kLedgroveProduct;
  if (!(ledgroveTop && !look.allList)) {
    const std::string amount = columns.size() > 1 ? columns[1] : std::string();
    const COLORREF text = ::GetTextColor(dc);
    // The sign is read from the formatted text, so red depends on the amount starting with '-'. A
    // selected row keeps the plain colour because its pixels are inverted afterwards, which would
    // turn red into cyan.
    if (!amount.empty() && amount[0] == '-' && !look.selected) ::SetTextColor(dc, kRed);
    DrawRight(dc, amount, rect.left + p[0], top, rect.left + p[1] - kRightGap, bottom);
    ::SetTextColor(dc, text);
    if (columns.size() > 2) DrawRight(dc, columns[2], rect.left + p[1], top, rect.left + p[2] - kRightGap * s, bottom);
    if (!ledgroveTop && columns.size() > 3) {
      // The remaining columns are joined again with tabs because TabbedTextOut places them itself.
      // The form starts at position 2, and the first tab carries the line text to position 3,
      // counted from rect.left.
      std::string rest = columns[3];
      for (std::size_t i = 4; i < columns.size(); ++i) rest += "\t" + columns[i];
      const int stops[] = {p[3], p[4]};
      // TabbedTextOut has no vertical centring, so the height of a sample digit gives the top: a
      // 13 pixel font in a row from 0 to 16 is drawn at 8 - 6 = 2.
      SIZE extent{};
      ::GetTextExtentPoint32(dc, "0", 1, &extent);
      ::TabbedTextOut(dc, rect.left + p[2], middle - extent.cy / 2, rest.c_str(), static_cast<int>(rest.size()), 2,
                      stops, rect.left);
    }
  }
  ::SelectObject(dc, oldPen);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

}  // namespace

// --- the rows -----------------------------------------------------------------------

zimComposedRow zimComposeRow(const zimTreeNode& node, const std::string& categoryName, bool summary,
                             const zimTaxLineTable* table) {
  // The result has four tabs even when cells are empty, because measuring and drawing find each
  // column by its place. The image is only a base; the bits for last sibling and expanded are
  // added to it by whoever inserts or expands the row.
  const zimImportItem& item = node.item;
  zimComposedRow row;
  std::string name;
  if (item.kind == zimImportItem::kCategoryGroup) {
    name = categoryName;
    row.imageBase = summary ? kZimSummaryCategoryImage : kZimCategoryImage;
  } else if (item.kind == zimImportItem::kClassGroup) {
    name = item.className;
    row.imageBase = summary ? kZimSummaryClassImage : kZimClassImage;
  } else {
    name = item.name;
    row.imageBase = item.product == kLedgroveProduct ? kZimLedgroveItemImage : kZimPellmarkItemImage;
  }
  std::string form = item.formText;
  if (item.kind != zimImportItem::kCategoryGroup && table != nullptr) {
    // The heading of the line says whether its copies are kept apart.
    const zimTaxLine* line = table->FindLine(item.line);
    // A parent code of 0 means the line has no heading, and then the form stays without its copy.
    // With a flagged heading, form "C" and copy "2" become "C, 2".
    const zimTaxLine* heading = line != nullptr && line->parentCode != 0 ? table->FindLine(line->parentCode) : nullptr;
    if (heading != nullptr && heading->flagY) form += ", " + item.copy;
  }
  row.text = name + "\t" + zimFormatAmount(item.amount) + "\t" + std::to_string(item.count) + "\t" + form + "\t" +
             item.lineText;
  return row;
}

// --- the columns --------------------------------------------------------------------

zimTreeColumns::zimTreeColumns() : m_widths(kPositions, 0) {
  (void)Widen({}, 0);  // no widths: the positions of empty columns, always set
}

bool zimTreeColumns::Widen(const std::vector<int>& widths, int averageCharWidth) {
  // An empty list of widths counts as widened, so the constructor's call gets past the early
  // return and sets the positions to 212 and then 224 four times.
  bool widened = widths.empty();
  // A row with more than five columns has its extra widths stored, but the positions use only
  // columns 1 to 4.
  if (m_widths.size() < widths.size()) m_widths.resize(widths.size(), 0);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // An equal width is let through as well, so a row that ties with the widest one still has the
    // positions recomputed and true returned.
    if (widths[i] < m_widths[i]) continue;
    m_widths[i] = widths[i];
    widened = true;
  }
  if (!widened) return false;
  // Column 0's width never moves position 0.
  m_positions[0] = kFirstPosition;
  // Position i is the end of column i and the start of column i + 1. With an average of 6 and
  // widths of 50 and 20 for columns 1 and 2, position 1 is 212 + 50 + 12 + 12 = 286 and position 2
  // is 286 + 20 + 12 = 318.
  for (int i = 1; i < kPositions; ++i)
    m_positions[i] = m_positions[i - 1] + m_widths[static_cast<std::size_t>(i)] + 2 * averageCharWidth +
                     (i == 1 ? kAmountGap : 0);
  return true;
}

std::vector<int> zimMeasureRowColumns(HDC dc, const std::string& text, int level, int markWidth) {
  std::vector<int> widths;
  zimMeasureRowColumns(dc, text, level, markWidth, nullptr, &widths);
  return widths;
}

void zimMeasureRowColumns(HDC dc, const std::string& text, int level, int markWidth,
                          std::vector<std::pair<std::string, int>>* last, std::vector<int>* widths) {
  widths->clear();
  std::size_t start = 0;
  for (std::size_t column = 0;; ++column) {
    const std::size_t tab = text.find('\t', start);
    const std::size_t end = tab == std::string::npos ? text.size() : tab;
    const std::string_view cell(text.data() + start, end - start);
    // -1 stands for not yet known, since 0 is a real width for an empty cell. The remembered texts
    // carry no font, so a cache must not be used across DCs with different fonts.
    int width = -1;
    // Rows measured one after another often repeat a column's text.
    if (last != nullptr && column < last->size() && (*last)[column].first == cell) width = (*last)[column].second;
    if (width < 0) {
      SIZE extent{};
      ::GetTextExtentPoint32(dc, cell.data(), static_cast<int>(cell.size()), &extent);
      width = static_cast<int>(extent.cx);
      if (last != nullptr) {
        if (last->size() <= column) last->resize(column + 1);
        (*last)[column].first.assign(cell);
        (*last)[column].second = width;
      }
    }
    // The indentation is added after the cache is filled, so the remembered width holds for the
    // same text at any level. Level 2 with a 30 pixel mark adds 30 to column 0.
    widths->push_back(width + (column == 0 ? level * markWidth / 2 : 0));
    if (tab == std::string::npos) return;
    start = tab + 1;
  }
}

void zimDrawTreeRow(HDC dc, const RECT& rect, const zimTreeRow& row, const zimTreeRowLook& look) {
  if (!look.selected) {
    DrawRowAt(dc, rect, row, look);
    return;
  }
  // Drawn off the screen, then inverted onto it.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // If the memory DC or its bitmap cannot be had, the row is drawn straight onto the target and
  // inverted there, with the same final look.
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (bitmap == nullptr) {
    if (memory != nullptr) ::DeleteDC(memory);
    DrawRowAt(dc, rect, row, look);
    ::InvertRect(dc, &rect);
    return;
  }
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  // The bitmap starts at 0,0, and the column positions count from the rectangle's left edge, so
  // the look needs no shifting.
  zimTreeRowLook local = look;
  DrawRowAt(memory, RECT{0, 0, width, height}, row, local);
  ::PatBlt(memory, 0, 0, width, height, DSTINVERT);
  ::BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

// --- the list box -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimTreeListBox, afxListBox)
AFX_ON_WM_LBUTTONDOWN()
AFX_END_MESSAGE_MAP()

zimTreeListBox::zimTreeListBox(HFONT ownerFont) : m_font(ownerFont) {}

int zimTreeListBox::AddRow(const std::string& text, std::uint16_t imageId, int level, const zimTreeNode* node,
                           std::vector<bool> continuing) {
  // LB_INSERTSTRING takes index -1 as the end of the list.
  return InsertRow(-1, text, imageId, level, node, std::move(continuing));
}

int zimTreeListBox::InsertRow(int index, const std::string& text, std::uint16_t imageId, int level,
                              const zimTreeNode* node, std::vector<bool> continuing) {
  zimTreeRow row;
  row.text = text;
  row.imageId = imageId;
  row.level = level;
  row.node = node;
  row.continuing = std::move(continuing);
  if (node != nullptr && node->item.kind == zimImportItem::kLeaf) row.state = zimTreeRow::kLeaf;
  // A std::list never moves its elements, so the address given to the control stays valid while
  // other rows come and go. A vector would break this when it grows.
  m_rows.push_back(std::move(row));
  const auto at = std::prev(m_rows.end());
  // The row is indexed and measured before the control hears of it, because the control may call
  // back about the item during the insertion.
  m_rowAt[&*at] = at;
  Measure(*at);
  // The list keeps no strings: its item is the row, measured by it.
  const LRESULT added = SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&*at));
  // Both LB_ERR and LB_ERRSPACE are negative. The index entry goes first, as its key is taken from
  // the element that the next line destroys; any column widening stays.
  if (added < 0) {
    m_rowAt.erase(&*at);
    m_rows.erase(at);
    return LB_ERR;
  }
  return static_cast<int>(added);
}

zimTreeRow* zimTreeListBox::GetRow(int index) const {
  const LRESULT data = SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index));
  if (data == LB_ERR || data == 0) return nullptr;
  auto* row = reinterpret_cast<zimTreeRow*>(data);
  // The pointer is looked up by value and not followed, so item data that is not one of this
  // list's rows gives null.
  return m_rowAt.count(row) != 0 ? row : nullptr;
}

bool zimTreeListBox::BeginMeasuring() {
  // False while a DC is already held tells a nested caller not to end the measuring. That is how
  // Measure works inside ExpandRow's longer run, and each true answer needs one EndMeasuring.
  if (m_measuring.dc != nullptr) return false;
  m_measuring.dc = ::GetDC(GetSafeHwnd());
  if (m_measuring.dc == nullptr) return false;
  m_measuring.oldFont = m_font != nullptr ? ::SelectObject(m_measuring.dc, m_font) : nullptr;
  m_measuring.average = AverageCharWidth(m_measuring.dc);
  m_measuring.widened = false;
  return true;
}

void zimTreeListBox::EndMeasuring() {
  if (m_measuring.dc == nullptr) return;
  if (m_measuring.oldFont != nullptr) ::SelectObject(m_measuring.dc, m_measuring.oldFont);
  ::ReleaseDC(GetSafeHwnd(), m_measuring.dc);
  // The rows drawn before stand at the old positions.
  if (m_measuring.widened) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  m_measuring.dc = nullptr;
  m_measuring.oldFont = nullptr;
  // The cached widths belong to the font just used, and the next run may have another.
  m_measuring.last.clear();
}

void zimTreeListBox::Measure(const zimTreeRow& row) {
  const bool own = BeginMeasuring();
  // Without a DC the columns keep their widths and the row is still inserted.
  if (m_measuring.dc == nullptr) return;
  zimMeasureRowColumns(m_measuring.dc, row.text, row.level, kMarkWidth, &m_measuring.last, &m_measuring.widths);
  if (m_columns.Widen(m_measuring.widths, m_measuring.average)) m_measuring.widened = true;
  if (own) EndMeasuring();
}

bool zimTreeListBox::InExpander(int level, POINT inRow) {
  // At level 2 the box covers x from 30 to 38 and y from 4 to 12, the far edges being excluded.
  const int left = level * kMarkWidth / 2;
  return inRow.x >= left && inRow.x < left + kExpanderSize && inRow.y >= kExpanderTop &&
         inRow.y < kExpanderTop + kExpanderSize;
}

int zimTreeListBox::ExpandRow(int index, const Filter& include, const Composer& compose) {
  zimTreeRow* row = GetRow(index);
  if (row == nullptr || row->state != zimTreeRow::kCollapsed || row->node == nullptr) return 0;
  // The state changes before the children are looked at, so a row whose children are all filtered
  // out ends up expanded with 0 rows added.
  row->state = zimTreeRow::kExpanded;
  // An image of 24248 becomes 24250, and 24249, the last sibling, becomes 24251.
  row->imageId |= zimTreeRow::kExpandedImage;
  const zimTreeNode::Children* children = row->node->GetChildren();
  // The accepted children are collected first because the last one shown needs its own image, and
  // that need not be the node's last child.
  std::vector<const zimTreeNode*> shown;
  if (children != nullptr)
    for (const zimTreeNode* child : *children)
      if (child != nullptr && include(*child)) shown.push_back(child);
  // The children's connectors run on through the rows of this row's
  // ancestors that have siblings below, and through this one's.
  std::vector<bool> continuing = row->continuing;
  // A row that has siblings below and sits under a last top-level row holds {false}, so its
  // children get {false, true}.
  continuing.push_back(!row->IsLastSibling());
  const int level = row->level + 1;
  SendMessage(WM_SETREDRAW, 0);
  // One DC measures every row.
  const bool measuring = BeginMeasuring();
  int added = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    zimComposedRow composed = compose(*shown[i]);
    const bool last = i + 1 == shown.size();
    const auto image = static_cast<std::uint16_t>(composed.imageBase + (last ? zimTreeRow::kLastSiblingImage : 0));
    // The count so far is also the offset, which keeps the children in order: below row 3 they go
    // in at 4, 5 and so on. A refusal leaves the parent marked expanded.
    if (InsertRow(index + 1 + added, composed.text, image, level, shown[i], continuing) == LB_ERR) {
      added = -1;
      break;
    }
    ++added;
  }
  if (measuring) EndMeasuring();
  SendMessage(WM_SETREDRAW, 1);
  ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  return added;
}

bool zimTreeListBox::CollapseRow(int index) {
  zimTreeRow* row = GetRow(index);
  if (row == nullptr || row->state != zimTreeRow::kExpanded) return false;
  row->state = zimTreeRow::kCollapsed;
  row->imageId = static_cast<std::uint16_t>(row->imageId & ~zimTreeRow::kExpandedImage);
  const int level = row->level;
  SendMessage(WM_SETREDRAW, 0);
  // Each deletion moves the next row up to index + 1, so the index stays put. With levels 0, 1, 2,
  // 2, 1, collapsing row 1 removes rows 2 and 3 and stops at the level 1 row. Expanded groups
  // inside go too, and come back collapsed.
  for (;;) {
    const zimTreeRow* below = index + 1 < GetCount() ? GetRow(index + 1) : nullptr;
    if (below == nullptr || below->level <= level) break;
    SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index + 1));
  }
  SendMessage(WM_SETREDRAW, 1);
  ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  return true;
}

void zimTreeListBox::DrawItem(DRAWITEMSTRUCT* item) {
  // An empty list box that gets the focus asks for item -1, which has no row to draw.
  if (item == nullptr || static_cast<int>(item->itemID) < 0) return;
  const zimTreeRow* row = m_rowAt.count(reinterpret_cast<zimTreeRow*>(item->itemData)) != 0
                              ? reinterpret_cast<const zimTreeRow*>(item->itemData)
                              : nullptr;
  if (row == nullptr) return;
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0) {
    // The scale keeps its default of 1, so the row pictures are used where they load.
    zimTreeRowLook look;
    look.positions = m_columns.GetPositions();
    look.selected = (item->itemState & ODS_SELECTED) != 0;
    look.allList = m_controlId == kAllListId;
    look.font = m_font;
    look.images = afxGetResourceHandle();
    zimDrawTreeRow(item->hDC, item->rcItem, *row, look);
  }
  // DrawFocusRect inverts its pixels, so the same call puts the frame on when the focus comes and
  // takes it off when it leaves.
  if ((item->itemAction & ODA_FOCUS) != 0) ::DrawFocusRect(item->hDC, &item->rcItem);
}

void zimTreeListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (item == nullptr) return;
  item->itemHeight = item->itemData != 0 ? kMarkHeight : kNoRowHeight;
}

void zimTreeListBox::DeleteItem(DELETEITEMSTRUCT* item) {
  if (item == nullptr) return;
  // This is where a row's record is freed, for single deletions and for those of a collapse. The
  // list element goes first, while the index entry still holds its iterator.
  const auto found = m_rowAt.find(reinterpret_cast<const zimTreeRow*>(item->itemData));
  if (found == m_rowAt.end()) return;
  m_rows.erase(found->second);
  m_rowAt.erase(found);
}

void zimTreeListBox::OnLButtonDown(UINT flags, POINT p) {
  bool expander = false;
  // Only a plain left press counts; with Shift or Ctrl held the flags differ and the press merely
  // selects.
  if (flags == MK_LBUTTON) {
    const int height = static_cast<int>(SendMessage(LB_GETITEMHEIGHT));
    const int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
    if (height > 0 && p.y >= 0) {
      // The division relies on all rows having one height. With top row 5, height 16 and y at 40,
      // the press is on row 7, 8 pixels down; below the last row there is no row and so no
      // expander.
      const int index = top + p.y / height;
      const zimTreeRow* row = index < GetCount() ? GetRow(index) : nullptr;
      expander = row != nullptr && InExpander(row->level, POINT{p.x, p.y % height});
    }
  }
  // The press selects the row as any press does; the owner then hears of
  // a double click. The notification is posted rather than a double click
  // itself: the press's button-up may already wait in the queue, and a
  // double click after it would leave the list tracking a button that is
  // no longer down.
  Default();
  HWND parent = ::GetParent(GetSafeHwnd());
  if (expander && parent != nullptr)
    ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_controlId), LBN_DBLCLK),
                  reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// --- the column header --------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimColumnHeader, afxWnd)
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

void zimColumnHeader::SetPositions(const std::array<int, zimTreeColumns::kPositions>& positions) {
  m_positions = positions;
  HWND window = GetSafeHwnd();
  // Before the window exists the positions are only stored, and the first paint picks them up.
  if (window == nullptr) return;
  ::InvalidateRect(window, nullptr, TRUE);
  ::UpdateWindow(window);
}

void zimColumnHeader::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (dc == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right;
  const int h = client.bottom;
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = m_font != nullptr ? ::SelectObject(dc, m_font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  std::string titles;
  for (std::size_t i = 0; i < m_titles.size(); ++i) titles += (i == 0 ? "" : "\t") + m_titles[i];
  const auto& p = m_positions;
  // The titles stand at the list's stops: the first at its left edge, the
  // others at the positions ending the columns before them.
  const int stops[] = {p[0], p[1], p[2], p[3]};
  ::TabbedTextOut(dc, 4, 4, titles.c_str(), static_cast<int>(titles.size()), 4, stops, 0);

  // Raised cells: white up the left side and along the top, black and grey
  // on the right of each.
  const int starts[] = {2, p[0] - 4, p[1] - 4, p[2] - 4, p[3] - 4};
  // The last cell has no position of its own to end at, so it runs to the window's right edge less
  // 2.
  const int ends[] = {p[0], p[1] - 4, p[2] - 4, p[3] - 4, w - 2};
  HPEN grey = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  for (int i = 0; i < 5; ++i) {
    ::MoveToEx(dc, starts[i], h, nullptr);
    ::LineTo(dc, starts[i], 2);
    ::LineTo(dc, ends[i], 2);
  }
  ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  ::MoveToEx(dc, w - 2, h, nullptr);
  ::LineTo(dc, w - 2, 1);
  ::LineTo(dc, 1, 1);
  ::LineTo(dc, 1, h);
  // Each divider is three lines side by side. With position 0 at 212 the white one stands at 208,
  // the black one at 207 and the grey one, drawn below, at 206. The first cell has none, hence the
  // start at 1.
  for (int i = 1; i < 5; ++i) Line(dc, starts[i] - 1, 2, starts[i] - 1, h);
  Line(dc, w - 2, 2, w - 2, h);
  if (grey != nullptr) {
    ::SelectObject(dc, grey);
    Line(dc, 0, h, 0, 0);
    Line(dc, 0, 0, w, 0);
    for (int i = 1; i < 5; ++i) Line(dc, starts[i] - 2, 3, starts[i] - 2, h);
  }
  ::SelectObject(dc, oldPen);
  // The pen is deleted only after the old one is selected back, as a pen still selected into a DC
  // must not be deleted.
  if (grey != nullptr) ::DeleteObject(grey);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &paint);
}
