/*
 * Shows several records of a table item at once as a grid of child controls with labels,
 * separators and, when needed, a scroll bar and a delete button. CreateDrawItems builds it in a
 * fixed order: cells, label measures, width fitting, headers, placement. The cells stay where they
 * are; scrolling changes m_first and hands them the items of other records. Cell window ids count
 * up from m_baseId in the order of m_cells, which is how notifications and focus changes find
 * their cell. m_passing marks the moments when the table takes the focus only to make a cell
 * commit its value.
 */
#include "interviewui/questions/ztrTableControl.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/alloc.h"
#include "interview/zinGroupItems.h"
#include "interview/zinItem.h"
#include "interviewui/questions/ztrChoiceControls.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrEditItemControl.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/questions/ztrTableItemControl.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdText.h"

namespace {

// The screen colours' entries the table takes: the focus frame and the
// column labels' text.
constexpr int kFocusSlot = 14;
constexpr int kLabelSlot = 1;
// The label band's colour on the interview's palette.
constexpr COLORREF kBandColour = 0x02C6CED6;
// The widths of the focus frame and of the black frames.
constexpr int kFocusWidth = 2;
constexpr int kFrameWidth = 1;
// The delete question is cut to this length.
constexpr std::size_t kQuestionLength = 255;
// Posted to itself after a cell lost the focus: the frame goes when the
// focus left the table.
constexpr UINT kCheckFocus = WM_USER + 0x165;

std::uint16_t Id(HWND window) { return static_cast<std::uint16_t>(::GetDlgCtrlID(window)); }

bool Differ(const RECT& a, const RECT& b) {
  return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

// A child window goes with its parent, so the handle may already be null here; then just the
// object is deleted. The pointer is cleared, so a second call does nothing.
void DestroyWindowObject(afxWnd*& window) {
  if (window == nullptr) return;
  if (window->GetSafeHwnd() != nullptr) window->DestroyWindow();
  delete window;
  window = nullptr;
}

// The width of the caption's widest word in the style: a label wraps
// between its words, never inside one, so no label is narrower.
int WidestWord(const zwdTextStyle& style, const std::string& caption) {
  // Separators in a row give empty words, which are skipped: in "Start  date" the words run from 0
  // to 5 and from 7 to 11, and the empty one at 6 is passed over. An empty caption gives 0.
  int widest = 0;
  std::size_t start = 0;
  while (start < caption.size()) {
    const std::size_t end = std::min(caption.find_first_of(" \t\r\n", start), caption.size());
    SIZE size{};
    if (end > start && style.MeasureText(&size, caption.substr(start, end - start))) widest = std::max<int>(widest, size.cx);
    start = end + 1;
  }
  return widest;
}

}  // namespace

bool IsDirectChildControl(HWND window, std::uint16_t id) {
  if (window == nullptr) return false;
  HWND child = ::GetDlgItem(window, id);
  return child != nullptr && ::GetParent(child) == window;
}

AFX_BEGIN_MESSAGE_MAP(ztrTableControl, zwdControl)
AFX_ON_WM_VSCROLL()
AFX_ON_WM_HSCROLL()
AFX_ON_COMMAND(ztrTableIds::kDeleteLine, OnDeleteLine)
AFX_ON_UPDATE_COMMAND_UI(ztrTableIds::kDeleteLine, OnUpdateDeleteLine)
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_KILLFOCUS()
AFX_ON_MESSAGE(WM_CTLCOLOREDIT, OnCtlColor)
AFX_ON_MESSAGE(kCheckFocus, OnCheckFocus)
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

ztrTableControl::ztrTableControl(zbsStatus* status, ztrTableItemControl* owner)
    : m_owner(owner), m_table(owner != nullptr ? owner->GetTableItem() : nullptr) {
  // Copies the table's settings once; the windows and cells follow in CreateDrawItems. m_layout
  // needs the orientation and the number of lines before Layout fills in the sizes.
  if (*status != 0) return;
  if (m_table == nullptr) {
    *status = ztr::kCannotShow;
    return;
  }
  zbsStatus read = 0;
  m_rowLayout = m_table->GetFirstAttribute() != 0;
  m_deletes = m_table->GetSecondAttribute() != 0;
  m_lines = m_table->GetThirdAttribute();
  m_maximum = m_table->GetTableRowLimit(&read);
  m_columns = m_table->GetChildCount();
  m_layout.rowLayout = m_rowLayout;
  m_layout.lines = m_lines;
}

ztrTableControl::~ztrTableControl() {
  // The window is destroyed while the object is still a whole ztrTableControl, so that OnDestroy
  // runs and can take the table off the pane's clip list.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
  // A cell's window may still talk to its item while it goes: the control
  // first, then the item.
  for (Cell& cell : m_cells) {
    cell.control.reset();
    cell.item.reset();
  }
  m_cells.clear();
  m_labelKeys.clear();
  DestroyWindowObject(m_scrollBar);
  DestroyWindowObject(m_deleteButton);
}

ztrScreenDialog* ztrTableControl::GetDialog() const { return m_owner != nullptr ? m_owner->GetDialog() : nullptr; }

ztrItemControl* ztrTableControl::GetCell(std::size_t i) const {
  return i < m_cells.size() ? m_cells[i].control.get() : nullptr;
}

zinItem* ztrTableControl::GetCellItem(std::size_t i) const {
  return i < m_cells.size() ? m_cells[i].item.get() : nullptr;
}

// --- creation ----------------------------------------------------------------

int ztrTableControl::CreateDrawItems() {
  // The steps share one status and do no work once it is set. Their order matters: cells must
  // exist before columns can be measured, fitting must come before the labels are widened because
  // it decides what width is left, and headers need the final cell widths. The result is also kept
  // in m_status, and a failure answers -1.
  zwdDraw& root = GetRootItem();
  ztrScreenDialog* dialog = GetDialog();
  zbsStatus status = m_status;
  // The pane's painting leaves the table's rectangle alone.
  if (dialog != nullptr && dialog->GetView() != nullptr && dialog->GetPane() != nullptr) {
    m_registeredId = Id(m_hWnd);
    // 0 stands for not registered, so OnDestroy removes the id only if it was really added.
    if (dialog->GetPane()->GetRootItem().AddClipControl(m_registeredId) != 0) m_registeredId = 0;
  }
  if (auto fill = zbs::New<zwdFill>(&status)) {
    if (dialog != nullptr && dialog->GetView() != nullptr) fill->SetColor(kBandColour);
    m_fill = fill.get();
    if (root.AddChild(fill.release(), true) != 0) status = ztr::kCannotShow;
  }
  if (auto tile = zbs::New<zwdTile>(&status)) {
    if (ztrScreenResources* set = ztrScreenResources::Get()) tile->SetTileImage(*set->GetTileKey());
    m_tile = tile.get();
    if (status == 0 && root.AddChild(tile.release(), true) != 0) status = ztr::kCannotShow;
  }
  CreateCells(&status);
  LabelMeasures labels;
  MeasureLabels(&status, &labels);
  FitCellsToDialog(&status, labels);
  WidenCheckLabels(&status, labels);
  CreateHeaders(&status);
  Layout(&status);
  m_status = status;
  return status == 0 ? 0 : -1;
}

// Creates the cells line by line, each with its own item for its line and column, then the scroll
// bar, the delete button and the focus frame. A scroll bar or button that cannot be created is
// simply left out, and the other methods test for null; a frame that cannot be created fails the
// table.
void ztrTableControl::CreateCells(zbsStatus* status) {
  if (*status != 0) return;
  ztrScreenDialog* dialog = GetDialog();
  // Ids run without gaps over the cells that are made, so a window id less m_baseId is the cell's
  // index in m_cells. CellOf and ForwardCellCommand depend on this.
  m_baseId = static_cast<std::uint16_t>((dialog != nullptr ? dialog->GetCount() : 0) + ztrTableIds::kCellBase);
  std::uint16_t next = m_baseId;
  *status = zbs::Try([&] { m_cells.reserve(static_cast<std::size_t>(m_lines) * static_cast<std::size_t>(m_columns)); });
  for (int v = 0; v < m_lines && *status == 0; ++v) {
    for (int k = 0; k < m_columns && *status == 0; ++k) {
      std::unique_ptr<zinItem> item = m_table->BuildItemRecordEdit(status, static_cast<std::uint16_t>(v),
                                                                   static_cast<std::uint16_t>(k));
      if (*status != 0) return;
      std::unique_ptr<ztrItemControl> control = CreateCell(status, item.get(), &next);
      if (*status != 0) return;
      if (control == nullptr) continue;  // no item there, no cell, no id
      Cell cell;
      cell.control = std::move(control);
      cell.item = std::move(item);
      cell.line = static_cast<std::uint16_t>(v);
      cell.column = static_cast<std::uint16_t>(k);
      // Cannot reallocate: the room for all lines times all columns was reserved above, where a
      // failed allocation becomes a status.
      m_cells.push_back(std::move(cell));
      ++next;
    }
  }
  if (*status != 0) return;

  // The scroll bar, when more records may exist than lines show.
  if (m_maximum != m_lines) {
    if (auto bar = zbs::New<afxWnd>(nullptr)) {
      // Records run downwards in the row layout and sideways otherwise, so the bar's direction
      // follows.
      if (bar->CreateEx(0, "SCROLLBAR", "", WS_CHILD | (m_rowLayout ? SBS_VERT : SBS_HORZ), RECT{0, 0, 0, 0}, m_hWnd,
                        ztrTableIds::kScrollBar)) {
        m_scrollBar = bar.release();
        ztrToTabOrderEnd(m_scrollBar);
      }
    }
  }
  if (m_deletes) {
    if (auto button = zbs::New<afxButton>(nullptr)) {
      // Starts disabled; HighlightRecord enables it while a record is highlighted.
      if (button->CreateEx(0, "BUTTON", "Delete Record", WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, RECT{0, 0, 106, 25},
                           m_hWnd, ztrTableIds::kDeleteButton)) {
        if (dialog != nullptr && dialog->GetBaseFont() != nullptr)
          button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(dialog->GetBaseFont()), 0);
        m_deleteButton = button.release();
        ztrToTabOrderEnd(m_deleteButton);
      }
    }
  }

  auto border = zbs::New<zwdBorder>(status);
  if (border == nullptr) return;
  // An empty rectangle means that no record is highlighted; HighlightRecord tests for exactly
  // this.
  border->SetRect(RECT{0, 0, 0, 0});
  border->SetWidth(kFocusWidth);
  if (dialog != nullptr && dialog->GetColors() != nullptr) border->SetColor(dialog->GetColors()->GetColor(kFocusSlot));
  m_focusBorder = border.get();
  if (GetRootItem().AddChild(border.release(), true) != 0) {
    m_focusBorder = nullptr;
    *status = ztr::kCannotShow;
  }
}

// Fills the vectors under the same conditions that FitCellsToDialog and WidenCheckLabels test. In
// the other layout they stay empty and those two return before indexing them.
void ztrTableControl::MeasureLabels(zbsStatus* status, LabelMeasures* labels) const {
  if (*status != 0 || !m_rowLayout || m_owner == nullptr || m_columns == 0) return;
  const std::size_t columns = static_cast<std::size_t>(m_columns);
  labels->words.assign(columns, 0);
  labels->oneLine.assign(columns, 0);
  for (std::size_t k = 0; k < columns; ++k)
    labels->words[k] = LeastLabelWidth(static_cast<std::uint16_t>(k), &labels->oneLine[k]);
}

// The first line stands for the whole column, since each line repeats the same columns. A cell's
// extent includes 6 beyond its window, which is taken off, and the label's widest word is the
// lower bound: an extent of 56 under a word of 70 gives 70. The words vector must have an entry
// for each column.
void ztrTableControl::MeasureColumns(zbsStatus* status, const std::vector<int>& words, std::vector<int>* widths) const {
  const std::size_t columns = static_cast<std::size_t>(m_columns);
  widths->assign(columns, 0);
  for (const Cell& cell : m_cells) {
    if (cell.line != 0 || cell.column >= columns) continue;
    std::uint16_t w = 0, h = 0;
    cell.control->GetExtent(status, &w, &h);
    (*widths)[cell.column] = std::max({0, w - 6, words[cell.column]});
  }
}

// The part of a row that no column can give up: 10, then 9 for each column after the first, then
// the scroll bar and 1 when there is one. Three columns without a bar give 28. FitCellsToDialog
// and WidenCheckLabels must reckon with the same figure.
int ztrTableControl::RowFixedWidth() const {
  return 10 + 9 * (m_columns - 1) + (m_scrollBar != nullptr ? ::GetSystemMetrics(SM_CXVSCROLL) + 1 : 0);
}

// Narrows the cells of a row layout until the row fits the width available to the table. The
// excess is shared among the columns that can shrink, in proportion to their widths, and the
// columns are then measured again, as a cell may give up less than it was asked. If nothing can
// shrink, the row stays too wide.
void ztrTableControl::FitCellsToDialog(zbsStatus* status, const LabelMeasures& labels) {
  if (*status != 0 || !m_rowLayout || m_owner == nullptr || m_columns == 0) return;
  const int room = m_owner->GetAvailableWidth();
  if (room <= 0) return;
  const std::size_t columns = static_cast<std::size_t>(m_columns);
  // The labels' widest words: a label wraps no narrower, so a column is at
  // least that wide whatever its cells give up.
  const std::vector<int>& words = labels.words;
  const int fixed = RowFixedWidth();
  std::vector<int> widths, before;
  std::vector<bool> narrows(columns, true);  // cells that can give up width (a check box cannot)
  MeasureColumns(status, words, &widths);
  // A column as wide as its label's widest word gains nothing from its cells.
  for (std::size_t k = 0; k < columns; ++k) narrows[k] = widths[k] > words[k];
  // The second pass spreads what is still too much over the columns that did shrink in the first.
  for (int pass = 0; pass < 2 && *status == 0; ++pass) {
    int sum = 0, share = 0;
    for (std::size_t k = 0; k < columns; ++k) {
      sum += widths[k];
      if (narrows[k]) share += widths[k];
    }
    const int excess = fixed + sum - room;
    if (excess <= 0 || share <= 0) return;
    for (Cell& cell : m_cells) {
      if (cell.column >= columns || !narrows[cell.column]) continue;
      // Rounded up, so that the cuts together cover the excess. With an excess of 78 and shrinking
      // columns of 240 and 160, the share is 400 and the cuts are 47 and 32, together 79.
      const int cut = (excess * widths[cell.column] + share - 1) / share;
      // The same cut goes to the cells of all lines, which keeps a column equally wide from top to
      // bottom.
      if (cut > 0 && cut < widths[cell.column]) cell.control->ShrinkWidth(static_cast<std::uint16_t>(cut));
    }
    before = widths;
    MeasureColumns(status, words, &widths);
    // A column that did not get narrower is dropped for good, and its width no longer counts in
    // the share.
    for (std::size_t k = 0; k < columns; ++k) narrows[k] = narrows[k] && widths[k] < before[k];
  }
}

// A null item gives no cell and leaves the status alone, which CreateCells reads as an empty
// place. An item of a type other than these three sets the status and so fails the whole table.
std::unique_ptr<ztrItemControl> ztrTableControl::CreateCell(zbsStatus* status, zinItem* item, std::uint16_t* id) {
  if (*status != 0 || item == nullptr) return nullptr;
  ztrScreenDialog* dialog = GetDialog();
  std::unique_ptr<ztrItemControl> cell;
  switch (item->GetItemType()) {
    case zin::kItemFieldEntry: cell = zbs::New<ztrEditItemControl>(status, status, dialog, item, this, id); break;
    case zin::kItemCheckBox: cell = zbs::New<ztrCheckItemControl>(status, status, dialog, item, this, id); break;
    case zin::kItemChoice: cell = zbs::New<ztrComboItemControl>(status, status, dialog, item, this, id); break;
    default: *status = ztr::kCannotShow; return nullptr;
  }
  if (*status != 0) return nullptr;
  // The tile and the fill never paint over a cell.
  if (GetRootItem().AddClipControl(*id) != 0) *status = ztr::kCannotShow;
  return cell;
}

// Measures with a temporary text in the base font, the same font CreateHeaderText uses, so both
// agree on the widths. The return value is the widest word; oneLine receives the width of the
// unwrapped caption, or 0 when it cannot be measured.
int ztrTableControl::LeastLabelWidth(std::uint16_t column, int* oneLine) const {
  if (oneLine != nullptr) *oneLine = 0;
  ztrScreenDialog* dialog = GetDialog();
  zwdLogFont font;
  if (dialog != nullptr && dialog->GetFontSet() != nullptr) font = dialog->GetFontSet()->GetLogFont(0);
  zwdText text(RECT{0, 0, 0, 0}, std::string(m_table->GetTableColumnCaption(column).GetText()), font);
  zwdTextStyle* style = text.GetStyle();
  if (style == nullptr) return 0;
  SIZE size{};
  if (oneLine != nullptr && style->Measure(&size)) *oneLine = size.cx;
  return WidestWord(*style, style->GetText());
}

void ztrTableControl::WidenCheckLabels(zbsStatus* status, const LabelMeasures& labels) {
  // Cleared before the first return, so CreateHeaders finds a 0, meaning no widening, for each
  // column even when nothing is done here.
  m_labelWidths.assign(static_cast<std::size_t>(std::max(m_columns, 0)), 0);
  if (*status != 0 || !m_rowLayout || m_owner == nullptr || m_columns == 0) return;
  const int room = m_owner->GetAvailableWidth();
  const std::size_t columns = static_cast<std::size_t>(m_columns);
  // The row as the layout will reckon it (as FitCellsToDialog does), and
  // each check column's label on one line.
  std::vector<int> widths;
  MeasureColumns(status, labels.words, &widths);
  if (*status != 0) return;
  const std::vector<int>& wanted = labels.oneLine;
  std::vector<bool> check(columns, false);
  for (const Cell& cell : m_cells) {
    // The first line alone decides whether a column counts as a check column.
    if (cell.line == 0 && cell.column < columns)
      check[cell.column] = dynamic_cast<ztrCheckItemControl*>(cell.control.get()) != nullptr;
  }
  int spare = room - RowFixedWidth();
  for (int width : widths) spare -= width;
  // A check box has no caption of its own: its column's label is all that
  // says what it asks, so it takes the width the row leaves in the dialog
  // (shared among the check columns) rather than a line a word.
  std::size_t waiting = 0;
  for (std::size_t k = 0; k < columns; ++k) waiting += check[k] && wanted[k] > widths[k] ? 1 : 0;
  // Goes from left to right, offering each waiting column an equal part of what is left. With 50
  // to spare and two columns short of 10 and 40, the first takes 10 and the second is then offered
  // the full 40; in the reverse order the first gets 25 and the second 10.
  for (std::size_t k = 0; k < columns && spare > 0 && waiting > 0; ++k) {
    if (!check[k] || wanted[k] <= widths[k]) continue;
    const int give = std::min(wanted[k] - widths[k], spare / static_cast<int>(waiting));
    m_labelWidths[k] = widths[k] + give;
    spare -= give;
    --waiting;
  }
}

void ztrTableControl::CreateHeaders(zbsStatus* status) {
  if (*status != 0) return;
  *status = zbs::Try([&] { m_labelKeys.reserve(static_cast<std::size_t>(m_columns)); });
  // Takes the first m_columns cells, which are the first line because CreateCells goes line by
  // line.
  for (std::size_t k = 0; k < m_cells.size() && k < static_cast<std::size_t>(m_columns) && *status == 0; ++k) {
    std::uint16_t w = 0;
    std::uint16_t h = 0;
    m_cells[k].control->GetExtent(status, &w, &h);
    if (*status != 0) return;
    // A check column's label may be wider than its box (WidenCheckLabels).
    const std::size_t column = m_cells[k].column;
    const int width = std::max(std::max(0, w - 6), column < m_labelWidths.size() ? m_labelWidths[column] : 0);
    const int height = std::max(0, h - 6);
    // In the row layout the label above a column is bound by its width; otherwise the label stands
    // beside its cells and must be at least as high as they are.
    std::uint32_t key = CreateHeaderText(status, m_cells[k].column, m_rowLayout ? width : 0, m_rowLayout ? 0 : height);
    if (*status != 0) return;
    m_labelKeys.push_back(key);
  }
}

// Adds one label to the root item and answers its key, by which Layout finds it again. A minWidth
// of 0 means no width limit, so the caption stays on one line; the label is never made smaller
// than either minimum.
std::uint32_t ztrTableControl::CreateHeaderText(zbsStatus* status, std::uint16_t column, int minWidth,
                                                int minHeight) {
  if (*status != 0) return 0;
  ztrScreenDialog* dialog = GetDialog();
  zwdLogFont font;
  if (dialog != nullptr && dialog->GetFontSet() != nullptr) font = dialog->GetFontSet()->GetLogFont(0);
  const zbsString caption = m_table->GetTableColumnCaption(column);
  auto text = zbs::New<zwdText>(nullptr, RECT{0, 0, 0, 0}, std::string(caption.GetText()), font);
  if (text == nullptr || text->GetStyle() == nullptr) {
    *status = ztr::kCannotShow;
    return 0;
  }
  zwdTextStyle* style = text->GetStyle();
  style->SetBackMode(TRANSPARENT);
  if (dialog != nullptr && dialog->GetColors() != nullptr)
    style->SetColors(dialog->GetColors()->GetColor(kLabelSlot), style->GetBackColor());
  SIZE size{};
  if (!style->Measure(&size)) size = SIZE{0, 0};
  if (minWidth > 0 && size.cx > minWidth) {
    // Wider than its cells: the label wraps within them and grows down,
    // its words whole (a column as narrow as a check box is as wide as its
    // label's widest word).
    style->SetFormat(style->GetFormat() | DT_WORDBREAK);
    // The wrapping width is raised to the widest word when the cells are narrower. For a check box
    // 20 wide under a word of 45, the label wraps at 45.
    int width = std::max(minWidth, WidestWord(*style, std::string(caption.GetText())));
    const int height = style->MeasureWrapped(&width);
    size = SIZE{width, std::max<LONG>(height, size.cy)};
  }
  text->SetRect(RECT{0, 0, std::max<int>(size.cx, minWidth), std::max<int>(size.cy, minHeight)});
  // Read while the local pointer still owns the text; after adding, the key is asked for again and
  // used if it is not 0, since joining the root item may assign one.
  const std::uint32_t key = text->GetKey();
  zwdText* added = text.get();
  if (GetRootItem().AddChild(text.release(), true) != 0) {
    *status = ztr::kCannotShow;
    return 0;
  }
  return added->GetKey() != 0 ? added->GetKey() : key;
}

// Adds the line to the root item and keeps no pointer to it, so it cannot be moved or removed
// individually later.
void ztrTableControl::AddLine(zbsStatus* status, const ztrTableLine& line) {
  if (*status != 0) return;
  auto item = zbs::New<zwdLine>(nullptr, line.start, line.vertical, line.length);
  if (item == nullptr) {
    *status = ztr::kCannotShow;
    return;
  }
  item->SetColor(line.colour);
  if (GetRootItem().AddChild(item.release(), true) != 0) *status = ztr::kCannotShow;
}

void ztrTableControl::AddFrame(zbsStatus* status, const RECT& rect) {
  if (*status != 0) return;
  auto item = zbs::New<zwdBorder>(nullptr, rect);
  if (item == nullptr) {
    *status = ztr::kCannotShow;
    return;
  }
  item->SetColor(ztrTableColours::kBlack);
  item->SetWidth(kFrameWidth);
  if (GetRootItem().AddChild(item.release(), true) != 0) *status = ztr::kCannotShow;
}

// Collects the sizes of labels and cells, lets m_layout compute the places, then moves everything
// there and resizes the table itself. CreateDrawItems runs it once; another run would add the
// lines and frames a second time, since nothing here removes them.
void ztrTableControl::Layout(zbsStatus* status) {
  if (*status != 0) return;
  zwdDraw& root = GetRootItem();
  m_layout.labels.clear();
  m_layout.cells.clear();
  *status = zbs::Try([&] {
    for (std::uint32_t key : m_labelKeys) {
      zwdDraw* label = root.FindChild(key);
      RECT r = label != nullptr ? label->GetRect() : RECT{};
      m_layout.labels.push_back(SIZE{r.right - r.left, r.bottom - r.top});
    }
    for (const Cell& cell : m_cells) {
      std::uint16_t w = 0;
      std::uint16_t h = 0;
      zbsStatus extent = 0;
      cell.control->GetExtent(&extent, &w, &h);
      // Takes off the 6 that the extents include. The clamp matters for a cell with an extent of
      // 0, which would otherwise give -6.
      m_layout.cells.push_back(SIZE{std::max(0, w - 6), std::max(0, h - 6)});
    }
  });
  if (*status != 0) return;
  // The bar's thickness: its width when vertical in the row layout, its height when horizontal.
  m_layout.scrollBar =
      m_scrollBar != nullptr ? ::GetSystemMetrics(m_rowLayout ? SM_CXVSCROLL : SM_CYHSCROLL) : 0;
  m_layout.deleteButton = m_deleteButton != nullptr;
  // A missing cell leaves a place without its cell.
  if (!m_layout.Compute()) {
    *status = ztr::kCannotShow;
    return;
  }

  // The labels and the cells.
  for (std::size_t k = 0; k < m_labelKeys.size() && k < m_layout.labelRects.size(); ++k) {
    if (zwdDraw* label = root.FindChild(m_labelKeys[k])) label->SetRect(m_layout.labelRects[k]);
  }
  for (std::size_t i = 0; i < m_cells.size() && i < m_layout.cellPlaces.size(); ++i) {
    m_cells[i].control->MoveTo(status, m_layout.cellPlaces[i].x, m_layout.cellPlaces[i].y);
  }

  // The separators and band edges, the frames, the fill and the tile.
  for (const ztrTableLine& line : m_layout.strokes) AddLine(status, line);
  if (m_scrollBar != nullptr) {
    if (!m_rowLayout) AddFrame(status, m_layout.scrollFrame);
    const RECT& r = m_layout.scrollRect;
    m_scrollBar->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
    // Forced, because the range has not been set yet and the usual test for the last record would
    // compare with a meaningless value.
    UpdateScrollRange(0, true);
  }
  AddFrame(status, m_layout.frame);
  if (m_fill != nullptr) m_fill->SetRect(m_layout.band);
  if (m_tile != nullptr) m_tile->SetRect(m_layout.tile);
  if (m_deleteButton != nullptr)
    m_deleteButton->SetWindowPos(nullptr, m_layout.deletePlace.x, m_layout.deletePlace.y, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // After a failure the table window keeps its size, as the computed one belongs to an incomplete
  // layout.
  if (*status != 0) return;
  SetWindowPos(nullptr, 0, 0, m_layout.width, m_layout.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- the cells' operations -----------------------------------------------------

void ztrTableControl::ShowCells() {
  for (Cell& cell : m_cells) cell.control->Show();
  if (m_scrollBar != nullptr) m_scrollBar->ShowWindow(SW_SHOWNORMAL);
  if (m_deleteButton != nullptr) m_deleteButton->ShowWindow(SW_SHOWNORMAL);
}

void ztrTableControl::LoadCellValues(zbsStatus* status) {
  for (Cell& cell : m_cells) {
    // The first cell that fails stops the loading, and the cells after it stay as they are.
    if (*status != 0) return;
    cell.control->Load(status);
  }
}

void ztrTableControl::RefreshCells(zbsStatus* status) {
  for (Cell& cell : m_cells) {
    if (*status != 0) return;
    cell.control->Refresh(status);
  }
}

// The first cell in line order that offers a focus window; null when none does, for instance with
// no cells.
afxWnd* ztrTableControl::GetFirstTabStop() {
  for (Cell& cell : m_cells) {
    if (afxWnd* window = cell.control->GetFocusWindow()) return window;
  }
  return nullptr;
}

// The table's own id is tested before the cells, so the id of the whole control finds the table
// window.
afxWnd* ztrTableControl::FindCellWindow(std::uint16_t id) {
  if (m_hWnd != nullptr && Id(m_hWnd) == id) return this;
  for (Cell& cell : m_cells) {
    if (afxWnd* window = cell.control->FindControl(id)) return window;
  }
  return nullptr;
}

// The id must belong to a direct child and fall within the range of the cells. Ids below m_baseId
// or past the last cell answer 0 without reaching a cell.
int ztrTableControl::ForwardCellCommand(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) {
  const std::uint16_t id = LOWORD(idAndCode);
  if (!IsDirectChildControl(m_hWnd, id) || id < m_baseId) return 0;
  const std::size_t position = static_cast<std::size_t>(id - m_baseId);
  if (position >= m_cells.size()) return 0;
  return m_cells[position].control->OnNotify(status, idAndCode, lParam);
}

// Maps a window back to its cell by parent and id. The scroll bar and the delete button are
// children of the table too, so the parent test alone would not do; the id range decides. IsCell,
// RecordOfCell, MoveFocus and HighlightRecord rest on this.
const ztrTableControl::Cell* ztrTableControl::CellOf(HWND window) const {
  if (window == nullptr || m_hWnd == nullptr || ::GetParent(window) != m_hWnd) return nullptr;
  const std::uint16_t id = Id(window);
  if (id < m_baseId) return nullptr;
  const std::size_t position = static_cast<std::size_t>(id - m_baseId);
  return position < m_cells.size() ? &m_cells[position] : nullptr;
}

bool ztrTableControl::IsCell(HWND window) const { return CellOf(window) != nullptr; }

std::uint16_t ztrTableControl::RecordOfCell(HWND window) const {
  const Cell* cell = CellOf(window);
  return static_cast<std::uint16_t>(m_first + (cell != nullptr ? cell->line : 0));
}

// --- scrolling -------------------------------------------------------------------

void ztrTableControl::ScrollTo(std::uint16_t record) {
  // Set first, as the items below are built for m_first plus the cell's line. The windows stay in
  // place and merely receive other items.
  m_first = record;
  for (Cell& cell : m_cells) {
    zbsStatus status = 0;
    std::unique_ptr<zinItem> item =
        m_table->BuildItemRecordEdit(&status, static_cast<std::uint16_t>(m_first + cell.line), cell.column);
    if (status != 0) break;
    if (item == nullptr) continue;  // beyond the table: the cell keeps what it shows
    (void)cell.control->SetItem(item.get());  // a cell that cannot take it keeps what it shows
    cell.item = std::move(item);
  }
  // Placed after the loop so that the bar shows the new position even when an item could not be
  // built.
  if (m_scrollBar != nullptr) ::SetScrollPos(m_scrollBar->GetSafeHwnd(), SB_CTL, m_first, TRUE);
}

// Without a scroll bar the maximum is 0, and the last reachable record is then simply the one on
// the last line.
int ztrTableControl::GetScrollMaximum() const {
  if (m_scrollBar == nullptr) return 0;
  int low = 0;
  int high = 0;
  ::GetScrollRange(m_scrollBar->GetSafeHwnd(), SB_CTL, &low, &high);
  return high;
}

// Records count from 0: with 3 lines and a maximum of 3, the furthest view shows records 3 to 5,
// so this answers 5.
std::uint16_t ztrTableControl::GetLastReachableRecord() const {
  return static_cast<std::uint16_t>(m_lines + GetScrollMaximum() - 1);
}

// Sets the bar's maximum from the number of records. Unforced, it acts for the last reachable
// record only and returns for others without asking the table for its count. The count is capped
// by m_maximum unless that is 0, and a failed count is taken as 0.
void ztrTableControl::UpdateScrollRange(std::uint16_t record, bool force) {
  if (m_scrollBar == nullptr) return;
  if (!force && record != GetLastReachableRecord()) return;
  zbsStatus status = 0;
  int count = m_table->GetTableRowCount(&status);
  if (status != 0) count = 0;
  if (m_maximum != 0) count = std::min<int>(count, m_maximum);
  // The 1 lets the view go one past the counted records: 5 records on 3 lines give a maximum of 3,
  // whose last line is record 5, the place after the existing 0 to 4. Fewer records than lines
  // give 0.
  const int maximum = std::max(0, count - m_lines + 1);
  int low = 0;
  int high = 0;
  HWND bar = m_scrollBar->GetSafeHwnd();
  ::GetScrollRange(bar, SB_CTL, &low, &high);
  // Left alone when unchanged, which avoids a needless redraw of the bar.
  if (maximum != high) ::SetScrollRange(bar, SB_CTL, low, maximum, TRUE);
}

void ztrTableControl::OnVScroll(UINT code, UINT position, HWND) { OnScroll(code, position); }

void ztrTableControl::OnHScroll(UINT code, UINT position, HWND) { OnScroll(code, position); }

void ztrTableControl::OnScroll(UINT code, UINT position) {
  if (m_scrollBar == nullptr) return;
  // The focused cell commits its value before the cells move on.
  HWND had = ::GetFocus();
  // Without the flag, OnSetFocus would jump to the first cell and OnKillFocus would remove the
  // frame during this short change of focus.
  m_passing = true;
  ::SetFocus(m_hWnd);
  // The commit may have destroyed the window that had the focus, so it is tested before the focus
  // goes back.
  if (had != nullptr && ::IsWindow(had)) ::SetFocus(had);
  m_passing = false;

  // Read after the commit, since committing a value can change the range.
  const int maximum = GetScrollMaximum();
  const int first = m_first;
  int to = first;
  switch (code) {
    case SB_LINEUP: to = std::max(first - 1, 0); break;
    case SB_TOP: to = 0; break;
    case SB_LINEDOWN: to = std::min(first + 1, maximum); break;
    // A page is as many records as there are lines: from record 7 with 3 lines, a page up goes to
    // 4 and a page down to 10, if the maximum allows it.
    case SB_PAGEUP: to = std::max(first - m_lines, 0); break;
    case SB_PAGEDOWN: to = std::min(first + m_lines, maximum); break;
    case SB_THUMBPOSITION:
      // A thumb dropped where it started keeps the current position and causes no reload.
      if (static_cast<int>(position) != ::GetScrollPos(m_scrollBar->GetSafeHwnd(), SB_CTL))
        to = static_cast<int>(position);
      break;
    case SB_BOTTOM: to = maximum; break;
    default: return;  // tracking and the end of a scroll change nothing
  }
  if (to != first) ScrollTo(static_cast<std::uint16_t>(std::max(to, 0)));
}

// --- focus and keys ------------------------------------------------------------------

void ztrTableControl::OnSetFocus(HWND previous) {
  zwdControl::Default();
  // Focus that comes from a cell, or that the table takes for a commit, must not be passed on, or
  // the user would be thrown back to the first cell.
  if (m_passing || IsCell(previous)) return;
  // Coming in from the page's other controls: the table starts at its
  // first record.
  if (previous != nullptr && ::GetParent(previous) == ::GetParent(m_hWnd)) ScrollTo(0);
  if (HWND first = ::GetDlgItem(m_hWnd, m_baseId)) {
    ::SetFocus(first);
    HighlightRecord(true);
  }
}

void ztrTableControl::OnKillFocus(HWND next) {
  zwdControl::Default();
  if (!m_passing && !IsCell(next)) HighlightRecord(false);
}

// Makes Tab and Enter in a cell move to the neighbouring cell, backwards with Shift. Other keys,
// and keys pressed while no cell has the focus, take the base class's way.
bool ztrTableControl::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN || (msg->wParam != VK_TAB && msg->wParam != VK_RETURN))
    return zwdControl::PreTranslateMessage(msg);
  HWND cell = ::GetFocus();
  if (!IsCell(cell)) return zwdControl::PreTranslateMessage(msg);
  // A combo cell whose list is open takes its own Enter.
  if (::SendMessage(cell, CB_GETDROPPEDSTATE, 0, 0) != 0) return zwdControl::PreTranslateMessage(msg);
  const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
  // The cell commits as the table takes the focus for a moment.
  m_passing = true;
  ::SetFocus(m_hWnd);
  m_passing = false;
  // Enter becomes Tab before the move, so that if the table has no further cell the base class
  // sees a Tab and leaves the table.
  msg->wParam = VK_TAB;
  // The window remembered from before is passed, because the focus is now on the table and can no
  // longer tell where the user was.
  if (MoveFocus(cell, backwards) != 0) return true;
  // The table item has no cell there: the Tab goes on to the page's next
  // control.
  return zwdControl::PreTranslateMessage(msg);
}

// Asks the table item for the next cell, scrolls by one record if that lies outside the view, and
// focuses it. It answers 1 when the focus has moved and 0 when there is no next cell, the target
// is still out of view or it has no window.
int ztrTableControl::MoveFocus(HWND cellWindow, bool backwards) {
  const Cell* cell = CellOf(cellWindow);
  if (cell == nullptr || m_columns == 0) return 0;
  const std::uint16_t record = static_cast<std::uint16_t>(m_first + cell->line);
  std::uint16_t toRecord = 0;
  std::uint16_t toColumn = 0;
  if (m_table->NextTableCell(record, cell->column, backwards ? 1 : 0, &toRecord, &toColumn) == 0) return 0;
  if (toRecord >= m_first + m_lines) {
    ScrollTo(static_cast<std::uint16_t>(m_first + 1));
  } else if (toRecord < m_first) {
    ScrollTo(static_cast<std::uint16_t>(m_first - 1));
  }
  // Tested again after the scrolling: a target more than one record away is still outside the
  // view.
  if (toRecord < m_first || toRecord >= m_first + m_lines) return 0;
  // Reckoned with m_first as it is after scrolling. With 2 columns, 3 lines and m_first at 2,
  // going from record 4 to record 5 scrolls to 3, and column 0 gets id m_baseId + 4.
  const int id = m_baseId + toColumn + m_columns * (toRecord - m_first);
  HWND target = ::GetDlgItem(m_hWnd, id);
  if (target == nullptr) return 0;
  ::SetFocus(target);
  HighlightRecord(true);
  return 1;
}

// Draws or removes the frame around the record of the focused cell and switches the delete button
// with it. When switched on, it takes the line from the current focus, so the focus must be set
// before the call.
void ztrTableControl::HighlightRecord(bool on) {
  if (m_deleteButton != nullptr) m_deleteButton->EnableWindow(on);
  if (m_focusBorder == nullptr) return;
  const RECT old = m_focusBorder->GetRect();
  if (!on) {
    if (IsRectEmpty(&old)) return;
    m_focusBorder->SetRect(RECT{0, 0, 0, 0});
    if (!m_layout.records.empty()) {
      const RECT& a = m_layout.records.front();
      const RECT& b = m_layout.records.back();
      // Repaints the whole span from the first record to the last, not merely the old frame.
      RepaintNow(RECT{a.left, a.top, b.right, b.bottom});
    }
    return;
  }
  const Cell* cell = CellOf(::GetFocus());
  if (cell == nullptr || cell->line >= m_layout.records.size()) return;
  // DeleteRecord uses this line, because the focus may no longer be on a cell when the button is
  // clicked.
  m_currentLine = cell->line;
  RECT rect = m_layout.records[cell->line];
  InflateRect(&rect, -1, -1);
  // Moving between the cells of one record gives the same rectangle, so nothing is painted again.
  if (!Differ(rect, old)) return;
  // The frame is moved before the old area is repainted, otherwise it would be drawn there once
  // more.
  m_focusBorder->SetRect(rect);
  if (!IsRectEmpty(&old)) RepaintNow(old);
  RepaintNow(rect);
}

RECT ztrTableControl::GetFocusRect() const { return m_focusBorder != nullptr ? m_focusBorder->GetRect() : RECT{}; }

// Invalidates without erasing the background and paints at once, so the frame follows the focus
// without waiting for the message queue.
void ztrTableControl::RepaintNow(const RECT& area) {
  if (m_hWnd == nullptr) return;
  ::InvalidateRect(m_hWnd, &area, FALSE);
  ::UpdateWindow(m_hWnd);
}

// --- notifications -------------------------------------------------------------------

bool ztrTableControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND child = reinterpret_cast<HWND>(lParam);
  // Commands that do not come from a direct child window, such as menu commands with a null
  // lParam, go to the base class.
  if (child == nullptr || ::GetParent(child) != m_hWnd) return zwdControl::OnCommand(wParam, lParam);
  const std::uint16_t id = LOWORD(wParam);
  const std::uint16_t code = HIWORD(wParam);
  if (id == ztrTableIds::kDeleteButton) {
    if (code == BN_CLICKED) DeleteRecord();
    // The button's notifications end here whatever their code, since the button is no cell and the
    // page has nothing to pass on for it.
    return true;
  }
  switch (code) {
    case BN_CLICKED:
      // Ticking a box sends no separate edit notification, so the range is brought up to date here
      // as it is when an edit or combo cell loses the focus.
      UpdateScrollRange(RecordOfCell(child), false);
      HighlightRecord(true);
      break;
    case CBN_SETFOCUS:
    case EN_SETFOCUS: HighlightRecord(true); break;
    case CBN_KILLFOCUS:
    case EN_KILLFOCUS:
      UpdateScrollRange(RecordOfCell(child), false);
      // Once the focus has settled: the frame goes when it left the table.
      ::PostMessage(m_hWnd, kCheckFocus, 0, 0);
      break;
    default: break;
  }
  // The page's own handling passes the notification to the cell.
  HWND parent = ::GetParent(m_hWnd);
  // Looks for an existing window object only and creates no temporary one; without it the
  // notification counts as not handled.
  afxWnd* pane = parent != nullptr ? afxWnd::FromHandlePermanent(parent) : nullptr;
  return pane != nullptr ? pane->OnCommand(wParam, lParam) : false;
}

LRESULT ztrTableControl::OnCheckFocus(WPARAM, LPARAM) {
  HWND focus = ::GetFocus();
  if (focus != m_hWnd && !IsCell(focus)) HighlightRecord(false);
  return 0;
}

LRESULT ztrTableControl::OnCtlColor(WPARAM wParam, LPARAM lParam) {
  // 0 means that the helper has no colours for this child, and the default handling then supplies
  // them.
  if (LRESULT colours = ztrEditChildColors(reinterpret_cast<HWND>(lParam), wParam)) return colours;
  return Default();
}

// --- deleting ----------------------------------------------------------------------

void ztrTableControl::DeleteRecord() {
  const std::uint16_t record = static_cast<std::uint16_t>(m_currentLine + m_first);
  zbsStatus status = 0;
  zbsString name;
  m_table->GetTableRowLabel(&status, record, name);
  const std::string form = zafLoadText(ztrTableIds::kDeleteQuestion);
  char question[kQuestionLength + 1] = {};
  // The name goes in once, cut so that the question stays within its room;
  // the question's own text is not a format for anything else.
  const std::size_t at = form.find("%s");
  std::string text = at == std::string::npos ? form : form.substr(0, at) + name.GetText() + form.substr(at + 2);
  std::snprintf(question, sizeof question, "%s", text.c_str());
  if (::MessageBox(m_hWnd, question, "Delete Record?", MB_ICONQUESTION | MB_OKCANCEL) == IDOK &&
      m_table->DeleteTableRow(record) == 0) {
    // The later records move up into the same cells.
    UpdateScrollRange(0, true);
    const int maximum = GetScrollMaximum();
    // Reloads the cells even if the position stays, since they still show the old records. With 5
    // records on 3 lines and m_first at 3, a deletion lowers the maximum from 3 to 2 and the view
    // moves back to 2.
    ScrollTo(m_scrollBar != nullptr && m_first > maximum ? static_cast<std::uint16_t>(maximum) : m_first);
  }
  if (ztrScreenDialog* dialog = GetDialog()) dialog->Notify(ztrNotify::kValueChanged);
}

void ztrTableControl::OnDeleteLine() { DeleteRecord(); }

void ztrTableControl::OnUpdateDeleteLine(afxCmdUI* cmdUI) {
  if (cmdUI == nullptr) return;
  // Follows the button's state, so the command is available exactly when HighlightRecord has
  // enabled the button.
  cmdUI->Enable(m_deleteButton != nullptr && m_deleteButton->IsWindowEnabled() && m_deletes);
}

void ztrTableControl::OnDestroy() {
  ztrScreenDialog* dialog = GetDialog();
  // The pane may already be without a window when the page is torn down, so each link is tested
  // before the id is removed. Clearing the id afterwards keeps a second call from removing it
  // again.
  if (m_registeredId != 0 && dialog != nullptr && dialog->GetPane() != nullptr &&
      dialog->GetPane()->GetSafeHwnd() != nullptr)
    dialog->GetPane()->GetRootItem().RemoveClipControl(m_registeredId);
  m_registeredId = 0;
  zwdControl::OnDestroy();
}
