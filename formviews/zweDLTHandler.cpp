/*
 * Keeps the table of the current field as the one current table of a form window and turns scroll
 * codes into row moves. Control enters through SetCurrentTable, which closes the old table, opens
 * the new one and has ShowTable frame it and bring the current row into sight. ScrollTable gathers
 * a State from the table, lets Compute decide the move, commits or hides the open editor, and only
 * then shifts and redraws the rows. The base class holds the commands and the shared state
 * (m_table, m_column, m_row, m_active) and reaches the drawing through virtual methods that
 * zweFormDLTHandler implements.
 */
#include "formviews/zweDLTHandler.h"

#include <algorithm>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFieldEditorHost.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

// ---------------------------------------------------------------------------
// Scrolling arithmetic

namespace zweTableScroll {

// The extra row leaves an empty one to scroll to after the last used row. With 10 shown and no
// maximum, 4 used rows give 10 and 12 used rows give 13; a maximum of 12 cuts the 13 back to 12.
std::uint16_t TotalRows(std::uint16_t shown, std::uint16_t used, std::uint16_t maximum) {
  std::uint32_t total = std::max<std::uint32_t>(shown, std::uint32_t{used} + 1);
  if (maximum != 0) total = std::min<std::uint32_t>(total, maximum);
  return static_cast<std::uint16_t>(total);
}

bool NeedsScrollBar(std::uint16_t maximum, std::uint16_t shown) { return maximum == 0 || maximum > shown; }

// With 13 rows in total and 10 shown the result is 4, so that rows 4 to 13 fill the table and no
// blank space follows the last row.
std::uint16_t LastFirstRow(std::uint16_t total, std::uint16_t shown) {
  return total <= shown ? 1 : static_cast<std::uint16_t>(total - shown + 1);
}

// Works on signed 32-bit copies, because a page step can take first or row below 1 before the
// limits at the end are applied. The table itself is not touched; ScrollTable carries out the
// result.
Move Compute(const State& s, int code, std::uint16_t position, std::uint16_t usedRow) {
  const std::uint16_t total = TotalRows(s.shown, s.used, s.maximum);
  const std::int32_t lastFirst = LastFirstRow(total, s.shown);
  const std::int32_t shown = s.shown;
  std::int32_t first = s.first;
  std::int32_t row = s.row;
  Move move;
  switch (code) {
    case zweScrollCode::kLineUp:
      if (row <= 1) {
        move.beep = true;
        break;
      }
      --row;
      // The first row follows only when the current row would leave the top, so moving inside the
      // shown rows does not scroll.
      if (row < first) first = row;
      break;
    case zweScrollCode::kLineDown:
      if (row >= total) {
        move.beep = true;
        break;
      }
      ++row;
      // With 10 rows shown from row 1, a step from row 10 to row 11 makes row 2 the first row,
      // which puts row 11 on the last line.
      if (row > first + shown - 1) first = row - shown + 1;
      break;
    case zweScrollCode::kPageUp:
      // A full page fits above only when first is greater than shown. With 10 shown, first 12 and
      // row 15 become 2 and 5; first 4 is too near the top, so first becomes 1 and the row goes
      // back by 10, but not below 1.
      if (shown < first) {
        first -= shown;
        row -= shown;
      } else {
        first = 1;
        row = std::max(1, row - shown);
      }
      break;
    case zweScrollCode::kPageDown:
      // The two are limited separately: with 13 rows, 10 shown, first 1 and row 3, the first row
      // stops at 4 while the current row still advances the full page to 13.
      first = std::min(first + shown, lastFirst);
      row = std::min<std::int32_t>(row + shown, total);
      break;
    case zweScrollCode::kThumbPosition:
    // The current row is left as it is, even if it is now out of sight; ScrollTable then moves it
    // to an edge of the shown rows.
    case zweScrollCode::kThumbTrack: first = position; break;
    case zweScrollCode::kTop:
    case zweScrollCode::kBottom:
      // A table without a used row keeps its current row, yet first still goes to the chosen end.
      if (usedRow != 0) row = usedRow;
      first = code == zweScrollCode::kTop ? 1 : lastFirst;
      break;
    default: break;
  }
  // This limit also covers thumb positions, which arrive unchecked: position 0 becomes first row
  // 1, and one beyond the end becomes the last first row.
  move.first = static_cast<std::uint16_t>(std::clamp<std::int32_t>(first, 1, std::max(1, lastFirst)));
  move.row = static_cast<std::uint16_t>(std::max(1, row));
  return move;
}

}  // namespace zweTableScroll

// ---------------------------------------------------------------------------
// zweDLTHandler

AFX_BEGIN_MESSAGE_MAP(zweDLTHandler, zafNamedTarget)
AFX_ON_COMMAND(kZweCmdSortTable, OnSort)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdSortTable, OnUpdateSort)
AFX_ON_COMMAND(kZweCmdDeleteTableRow, OnDeleteRow)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdDeleteTableRow, OnUpdateDeleteRow)
AFX_END_MESSAGE_MAP()

zweDLTHandler::zweDLTHandler(zweFieldEditorHost* editor) : zafNamedTarget("zweDLTHandler"), m_editor(editor) {
  // The editor, its renderer and the form may each be null here; the methods that need them test
  // again.
  zweFormRenderer* renderer = editor ? editor->GetRenderer() : nullptr;
  ztfForm* form = renderer ? renderer->GetForm() : nullptr;
  m_geometry.SetForm(form, renderer ? renderer->GetLayoutNumber() : 1);
  m_geometry.SetRenderer(renderer);
  if (form) m_locator.Attach(form, nullptr);
  // The locator gets the address of m_geometry, and m_table is later opened on the address of
  // m_locator. Members are destroyed in reverse order of declaration, so keep them declared as
  // geometry, locator, table.
  m_locator.BindTable(&m_geometry, false, 1, 0);
}

zweDLTHandler::~zweDLTHandler() = default;

HWND zweDLTHandler::FormWindow() const {
  zweEditorHost* view = m_editor ? m_editor->GetView() : nullptr;
  return view ? view->GetHostWindow() : nullptr;
}

zbsStatus zweDLTHandler::SetCurrentTable(std::uint16_t table, std::uint16_t column, std::uint16_t row) {
  // Moving to another cell of the same table is no change: the table stays open and ShowTable only
  // follows the row.
  const bool changes = !m_active || table == 0 || table != m_table.GetTableNumber();
  zbsStatus status = zbs::kOk;
  // The old table must be closed before m_active and m_table are changed below, because ShowTable
  // refuses to work without an active table and reads m_table to find what to erase.
  if (m_active && changes) {
    if (zweFormRenderer* renderer = m_editor ? m_editor->GetRenderer() : nullptr)
      renderer->SetScrolledField(m_table.GetTableField(), false);
    status = ShowTable(false, false);
    m_linked = 0;
  }
  // The cell is stored before ShowTable(true) runs, since FollowCurrentRow reads m_row to decide
  // which rows to show.
  m_column = column;
  m_row = row;
  m_active = table != 0 ? 1 : 0;
  if (changes && table != 0) {
    const zbsStatus opened = m_table.Open(&m_locator, table);
    if (opened != zbs::kOk) {
      // A table that could not be opened must not stay active, or the commands and the drawing
      // would work on it.
      m_active = 0;
      return opened;
    }
    m_linked = ComputeLinked(table) ? 1 : 0;
  }
  if (m_active) status = ShowTable(true, changes);
  return status;
}

// The table's rows are copies of another form when the form names a link
// identifier for it; the link counts when that form's definition names
// this form (text 14) and this table (text 15) back.
bool zweDLTHandler::ComputeLinked(std::uint16_t table) {
  ztfForm* form = m_geometry.GetForm();
  zbsId8 link;
  // A key equal to a default zbsId8 counts as no link, just like a failed lookup.
  if (!form || !form->GetLinkedFormKey(table, &link) || link == zbsId8()) return false;
  ztfFormSetBase* set = form->GetFormSet();
  zfdFormDefSet* definitions = set ? set->GetFormDefinition() : nullptr;
  zfdFormDef* linked = definitions ? definitions->Find(link) : nullptr;
  zfdFormDef* own = form->GetDefinition();
  if (!linked || !own) return false;
  zbsString formName, tableName;
  linked->GetRecordText(14, formName);
  linked->GetRecordText(15, tableName);
  zbsId8 tableKey;
  form->GetTableKey(table, &tableKey);
  // Both names must match. A null text is replaced by an empty one first, so that no key is built
  // from a null pointer.
  return zbsId8(formName.GetText() ? formName.GetText() : "") == form->GetNameKey() &&
         zbsId8(tableName.GetText() ? tableName.GetText() : "") == tableKey;
}

// Returns -1 when the text cannot be loaded. That differs from IDYES, so DeleteRow takes a
// question that could not be asked as a refusal.
int zweDLTHandler::Ask(std::uint16_t textId, std::uint16_t captionId, UINT style) {
  zbsStatus status = 0;
  zafResString text(&status, textId);
  if (status != 0) return -1;
  zafMessageBox box(text.GetText() ? text.GetText() : "", style, captionId);
  return box.DoModal();
}

// SendMessage returns only after the form window has handled the selection, so the redraw comes
// after it.
void zweDLTHandler::Reselect() {
  if (m_editor && m_editor->GetOpenEditor()) m_editor->GetOpenEditor()->Show(false);
  if (HWND window = FormWindow()) ::SendMessage(window, kZweMsgSelectField, m_column, m_row);
  (void)RedrawTable();  // drawing failures leave the table as it is
}

bool zweDLTHandler::CanSort() { return m_active && m_table.IsSortable(); }

// Rows count from 1, so row 0 means there is no current row. An error while asking the table also
// disables the command.
bool zweDLTHandler::CanDeleteRow() {
  if (!m_active || m_row == 0) return false;
  zbsStatus status = 0;
  return m_table.IsRowInUse(&status, m_row) && status == 0;
}

zbsStatus zweDLTHandler::SortTable() {
  if (!m_active) return zbs::kNotSupported;
  const zbsStatus status = m_table.Sort();
  if (status != zbs::kOk) return status;
  Reselect();
  return zbs::kOk;
}

// Returns kOk not only after a deletion but also when the table does not allow one, the user
// declines, the edit cannot be ended or the table refuses and a message was shown. A caller cannot
// tell from kOk that a row is gone.
zbsStatus zweDLTHandler::DeleteRow() {
  if (!m_active || !m_table.IsDeletable()) return zbs::kOk;
  zbsStatus status = 0;
  const std::uint16_t used = m_table.GetUsedRowCount(&status);
  if (status != 0) return status;
  ztfForm* form = m_geometry.GetForm();
  if (!form) return zbs::kNotSupported;
  std::vector<ztfFormBase*> attached;
  status = form->CollectRowForms(m_table.GetTableNumber(), m_row, &attached);
  if (status != 0) return status;
  // The question comes before the edit is ended, so answering no leaves the open editor as it was.
  if (!attached.empty() &&
      Ask(kZweRowHasAttachedForms, kZweConfirmFormRemovalCaption, MB_YESNO | MB_ICONSTOP) != IDYES)
    return zbs::kOk;
  // EndEdit returning 0 means the commit was refused; the row is then kept, as the user still has
  // an entry to settle.
  if (m_editor && m_editor->EndEdit(true) == 0) return zbs::kOk;
  // With 40 used rows, deleting row 10 leaves 30 after it and shows the wait cursor; deleting row
  // 15 leaves 25 and does not.
  const bool wait = used > m_row && used - m_row > kZweWaitCursorRows;
  if (wait) BeginWaitCursor();
  std::uint16_t firstDeleted = 0, count = 0;
  status = m_table.DeleteRows(m_row, m_row, &firstDeleted, &count);
  if (wait) EndWaitCursor();
  if (status != zbs::kOk) {
    (void)Ask(kZweRowHasCalculatedData, kZweTableErrorCaption, MB_OK);
    return zbs::kOk;
  }
  Reselect();
  return zbs::kOk;
}

void zweDLTHandler::OnSort() { (void)SortTable(); }  // a refused sort leaves the rows as they were
void zweDLTHandler::OnUpdateSort(afxCmdUI* ui) { ui->Enable(CanSort()); }
void zweDLTHandler::OnDeleteRow() { (void)DeleteRow(); }  // the user was told of a refusal
void zweDLTHandler::OnUpdateDeleteRow(afxCmdUI* ui) { ui->Enable(CanDeleteRow()); }

// ---------------------------------------------------------------------------
// zweFormDLTHandler

namespace {
// The form window a table is being drawn into.
HWND g_drawingWindow = nullptr;
// The scroll bar control is enabled for both arrows once a run.
bool g_scrollBarEnabled = false;

RECT ToRect(const zfdRect& r) {
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
              static_cast<LONG>(r.bottom)};
}

// A client DC of the window that leaves out the open field editor's window.
class EditorClippedDC {
 public:
  // The editor's rectangle comes in screen coordinates and is converted to the client coordinates
  // that the DC clips in. GetDC can fail, so callers test Get() before drawing.
  EditorClippedDC(HWND window, zweFieldEditorHost* editor) : m_window(window), m_dc(::GetDC(window)) {
    RECT r{};
    zweFieldEditor* open = editor ? editor->GetOpenEditor() : nullptr;
    if (m_dc && open && open->GetEditorRect(&r)) {
      POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
      ::ScreenToClient(window, &corners[0]);
      ::ScreenToClient(window, &corners[1]);
      ::ExcludeClipRect(m_dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
  }
  ~EditorClippedDC() {
    if (m_dc) ::ReleaseDC(m_window, m_dc);
  }
  // A copy would release the same DC a second time.
  EditorClippedDC(const EditorClippedDC&) = delete;
  EditorClippedDC& operator=(const EditorClippedDC&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
};
}  // namespace

HWND zweGetDrawingTableWindow() { return g_drawingWindow; }

zweFormDLTHandler::zweFormDLTHandler(zweFieldEditorHost* editor) : zweDLTHandler(editor) {}

zweFormDLTHandler::~zweFormDLTHandler() = default;  // the host destroys its window

void zweFormDLTHandler::ScrollByBar(int code, int position, HWND bar) {
  // A refused commit or a failed redraw leaves the table as it was.
  (void)ScrollTable(code, static_cast<std::uint16_t>(std::clamp(position, 0, 0xFFFF)), bar);
}

bool zweFormDLTHandler::NeedsScrollBar() {
  return m_active && zweTableScroll::NeedsScrollBar(m_table.GetMaxRowCount(), m_table.GetShownRowCount());
}

// The outputs are cleared first, so they are empty when a status other than kOk is returned. The
// DC is only lent to the renderer to work out the place; nothing is drawn here. hasArea is true
// only for an area with both width and height.
zbsStatus zweFormDLTHandler::GetTableClientRect(RECT* rect, RECT* area, bool* hasArea) {
  *rect = RECT{};
  *area = RECT{};
  *hasArea = false;
  HWND window = FormWindow();
  zweFormRenderer* renderer = m_editor ? m_editor->GetRenderer() : nullptr;
  if (!m_active || !window || !renderer) return zbs::kNotSupported;
  HDC dc = ::GetDC(window);
  zfdRect rows, band;
  const zbsStatus status = renderer->GetTablePlaceAt(&m_table, dc, &rows, &band);
  ::ReleaseDC(window, dc);
  if (status != 0) return status;
  *rect = ToRect(rows);
  *area = ToRect(band);
  *hasArea = band.right > band.left && band.bottom > band.top;
  return zbs::kOk;
}

// With the 2 pixel frame, rows at 100,50 to 300,150 and no current-row area give 98,48 to 302,153.
zbsStatus zweFormDLTHandler::GetFrameRect(RECT* rect) {
  RECT table{}, area{};
  bool hasArea = false;
  const zbsStatus status = GetTableClientRect(&table, &area, &hasArea);
  if (status != 0) return status;
  if (hasArea) ::UnionRect(&table, &table, &area);
  *rect = RECT{table.left - m_frameWidth, table.top - m_frameHeight, table.right + m_frameWidth,
               table.bottom + m_frameHeight + 1};
  return zbs::kOk;
}

zbsStatus zweFormDLTHandler::PaintTable(HDC dc) {
  if (!m_active) return zbs::kOk;
  return DrawFrame(dc);
}

// For a frame of 98,48 to 302,153 the top strip covers 48 to 50 and the bottom strip 151 to 153.
// Only the parts inside the clip box are filled, and the strips may overlap at the corners because
// both paint black.
zbsStatus zweFormDLTHandler::DrawFrame(HDC dc) {
  if (!m_active || !m_table.DrawsFrame() || m_hidden) return zbs::kOk;
  RECT frame{};
  const zbsStatus status = GetFrameRect(&frame);
  if (status != 0) return status;
  RECT clip{};
  ::GetClipBox(dc, &clip);
  const LONG w = m_frameWidth, h = m_frameHeight;
  const RECT strips[4] = {
      {frame.left, frame.top, frame.right, frame.top + h},        // top
      {frame.left, frame.bottom - h, frame.right, frame.bottom},  // bottom
      {frame.left, frame.top, frame.left + w, frame.bottom},      // left
      {frame.right - w, frame.top, frame.right, frame.bottom},    // right
  };
  for (const RECT& strip : strips) {
    RECT part{};
    if (::IntersectRect(&part, &strip, &clip))
      ::PatBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, BLACKNESS);
  }
  return zbs::kOk;
}

// Whitens the whole framed rectangle, rows included, and then has the renderer draw that region of
// the form again. It needs the table still active, because GetFrameRect fails otherwise.
zbsStatus zweFormDLTHandler::EraseFrame() {
  HWND window = FormWindow();
  zweFormRenderer* renderer = m_editor ? m_editor->GetRenderer() : nullptr;
  if (!window || !renderer) return zbs::kNotSupported;
  RECT frame{};
  zbsStatus status = GetFrameRect(&frame);
  if (status != 0) return status;
  EditorClippedDC dc(window, m_editor);
  if (!dc.Get()) return zbs::kNotSupported;
  ::PatBlt(dc.Get(), frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, WHITENESS);
  return renderer->DrawRegion(frame.left, frame.top, frame.right, frame.bottom, dc.Get());
}

zbsStatus zweFormDLTHandler::RedrawTable() {
  HWND window = FormWindow();
  zweFormRenderer* renderer = m_editor ? m_editor->GetRenderer() : nullptr;
  if (!m_active || !window || !renderer) return zbs::kNotSupported;
  RECT table{}, area{};
  bool hasArea = false;
  zbsStatus status = GetTableClientRect(&table, &area, &hasArea);
  if (status != 0) return status;
  EditorClippedDC dc(window, m_editor);
  if (!dc.Get()) return zbs::kNotSupported;
  // Set only while the values and the frame are drawn, for zweGetDrawingTableWindow. Keep any new
  // early return out of this stretch, or the window would stay marked as being drawn.
  g_drawingWindow = window;
  status = renderer->RedrawValues(table.left, table.top, table.right, table.bottom, dc.Get());
  // The frame comes after the values so that they cannot paint over it.
  if (status == 0) status = DrawFrame(dc.Get());
  g_drawingWindow = nullptr;
  return status;
}

// Changes the flag and the bar only; a frame already on the window stays until something erases
// it. SW_SHOWNA shows the bar without activating it, so the focus stays where it is.
void zweFormDLTHandler::SetHidden(bool hidden) {
  m_hidden = hidden ? 1 : 0;
  if (HWND host = GetScrollHost()) ::ShowWindow(host, hidden || !NeedsScrollBar() ? SW_HIDE : SW_SHOWNA);
}

// The host's bar is always vertical (the only style a table asks for).
zbsStatus zweFormDLTHandler::CreateScrollBar(DWORD) {
  // One host serves the tables in turn, so a second call has nothing to do.
  if (m_host) return zbs::kOk;
  HWND window = FormWindow();
  if (!window) return zbs::kNotSupported;
  zbsStatus status = 0;
  // The cast is made here because zweTableScrollTarget is a private base, to which code outside
  // the class cannot convert.
  std::unique_ptr<zweTableScrollHost> host = zbs::New<zweTableScrollHost>(&status, static_cast<zweTableScrollTarget*>(this));
  if (!host) return status;
  // The host starts with an empty rectangle and gets its size from PlaceScrollBar. It is kept in
  // m_host only if its window was created, so a failed attempt can be repeated for the next table.
  status = host->CreateHost(window, RECT{});
  if (status == 0) m_host = std::move(host);
  return status;
}

zbsStatus zweFormDLTHandler::PlaceScrollBar() {
  HWND host = GetScrollHost();
  if (!host) return zbs::kNotSupported;
  RECT table{}, area{};
  bool hasArea = false;
  const zbsStatus status = GetTableClientRect(&table, &area, &hasArea);
  if (status != 0) return status;
  const int width = ::GetSystemMetrics(SM_CXHSCROLL) + 2 * m_frameWidth + 1;
  // Matches the height of the frame around the rows: rows from 50 to 150 give a height of 105,
  // starting at 48.
  const int height = (table.bottom - table.top) + 2 * m_frameHeight + 1;
  ::MoveWindow(host, table.right, table.top - m_frameHeight, width, height, TRUE);
  return zbs::kOk;
}

zbsStatus zweFormDLTHandler::UpdateScrollBar() {
  HWND bar = GetScrollBarControl();
  if (!bar || !m_active) return zbs::kOk;
  zbsStatus status = 0;
  const std::uint16_t shown = m_table.GetShownRowCount();
  // The range counts first rows, not rows: 12 used and 10 shown without a maximum give 13 in total
  // and a range of 1 to 4. A thumb position can therefore be used directly as the new first row.
  const std::uint16_t total = zweTableScroll::TotalRows(shown, m_table.GetUsedRowCount(&status), m_table.GetMaxRowCount());
  if (status != 0) return status;
  ::SetScrollRange(bar, SB_CTL, 1, zweTableScroll::LastFirstRow(total, shown), FALSE);
  ::SetScrollPos(bar, SB_CTL, m_table.GetFirstShownRow(), TRUE);
  if (!g_scrollBarEnabled) {
    g_scrollBarEnabled = true;
    ::EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
  }
  return zbs::kOk;
}

// With 10 rows shown from row 1, current row 13 makes row 4 the first; with first 4, current row 2
// makes it 2. Row 0 moves nothing, and a refused change counts as not moved.
bool zweFormDLTHandler::FollowCurrentRow() {
  const std::uint16_t first = m_table.GetFirstShownRow();
  const std::uint16_t shown = m_table.GetShownRowCount();
  std::uint16_t next = first;
  if (m_row != 0 && m_row < first) next = m_row;
  if (shown != 0 && m_row >= first + shown) next = static_cast<std::uint16_t>(m_row - shown + 1);
  if (next == first) return false;
  return m_table.SetFirstShownRow(next) == zbs::kOk;
}

zbsStatus zweFormDLTHandler::ShowTable(bool show, bool newTable) {
  if (!m_active) return zbs::kNotSupported;
  const bool needsBar = NeedsScrollBar();
  if (!show) {
    if (m_host && needsBar) {
      (void)RedrawTable();  // the rows go back to their first place
      ::ShowWindow(GetScrollHost(), SW_HIDE);
    }
    if (m_table.DrawsFrame() && !m_hidden) return EraseFrame();
    return zbs::kOk;
  }
  zbsStatus status = zbs::kOk;
  if (newTable) {
    if (needsBar && !m_host) status = CreateScrollBar(SBS_VERT);
    if (status == 0 && m_host && needsBar) {
      // The bar gets its place and range before it is shown, as the host may still have those of
      // the previous table.
      status = PlaceScrollBar();
      if (status == 0) status = UpdateScrollBar();
      // The host then goes to the bottom of the window order, so that it does not cover sibling
      // windows it overlaps.
      if (!m_hidden) ::ShowWindow(GetScrollHost(), SW_SHOWNA);
      ::SetWindowPos(GetScrollHost(), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (status == 0 && m_table.DrawsFrame()) {
      if (HWND window = FormWindow()) {
        HDC dc = ::GetDC(window);
        status = DrawFrame(dc);
        ::ReleaseDC(window, dc);
      }
    }
  }
  // This also runs when the caret moves within the same table. A table without a bar has a maximum
  // no larger than its shown rows, so no row of it can be out of sight.
  if (status == 0 && needsBar) {
    if (m_hidden) SetHidden(false);
    if (FollowCurrentRow()) status = RedrawTable();
    if (status == 0) status = UpdateScrollBar();
  }
  return status;
}

zbsStatus zweFormDLTHandler::ScrollTable(int code, std::uint16_t position, HWND) {
  if (!m_active) return zbs::kNotSupported;
  zbsStatus status = 0;
  zweTableScroll::State state;
  state.shown = m_table.GetShownRowCount();
  state.first = m_table.GetFirstShownRow();
  state.used = m_table.GetUsedRowCount(&status);
  state.maximum = m_table.GetMaxRowCount();
  state.row = m_row;
  if (status != 0) return status;
  std::uint16_t usedRow = 0, column = m_column;
  if (code == zweScrollCode::kTop || code == zweScrollCode::kBottom) {
    usedRow = m_table.FindUsedRow(&status, code == zweScrollCode::kBottom, &column);
    if (status != 0) return status;
    // Without a used row the column must be the current one, or the test for a moved cell below
    // could succeed by mistake.
    if (usedRow == 0) column = m_column;
  }
  const zweTableScroll::Move move = zweTableScroll::Compute(state, code, position, usedRow);
  if (move.beep) ::MessageBeep(0xFFFFFFFF);
  const std::uint16_t total = zweTableScroll::TotalRows(state.shown, state.used, state.maximum);
  const bool moved = move.row != m_row || column != m_column;
  // Paging at the end of the table can move the row while the first row stays, so both are tested
  // before giving up.
  if (move.first == state.first && !moved) return zbs::kOk;

  auto isShown = [&](std::uint16_t row, std::uint16_t first) {
    return row >= first && row < first + state.shown;
  };
  const bool wasShown = isShown(m_row, state.first);
  bool committed = false;
  zweFieldEditor* open = m_editor ? m_editor->GetOpenEditor() : nullptr;
  // The edit stays open only if the same cell is in sight before and after the scroll. With 10
  // shown and first going from 1 to 2, an editor in row 5 is just hidden for a moment, while one
  // in row 1 has to commit.
  if (wasShown && isShown(m_row, move.first) && !moved) {
    if (open) open->Show(false);
  } else {
    // A refused commit stops here, before the table's first row is changed, so nothing has
    // scrolled.
    if (m_editor && m_editor->EndEdit(true) == 0) return zbs::kOk;
    committed = true;
    if (open) open->Show(false);
  }
  const std::uint16_t oldFirst = state.first;
  status = m_table.SetFirstShownRow(move.first);
  if (status != 0) return status;
  HWND window = FormWindow();
  zfdRect rows{}, band{};
  zweFormRenderer* renderer = m_editor ? m_editor->GetRenderer() : nullptr;
  // The test for shown rows also protects the division that gives the row height.
  if (window && renderer && state.shown != 0) {
    HDC dc = ::GetDC(window);
    if (renderer->GetTablePlaceAt(&m_table, dc, &rows, &band) == 0) {
      // Only the rows move; the page around the table stays.
      const int rowHeight = rows.Height() / state.shown;
      // Rows 200 pixels high with 10 shown are 20 each; going from first row 1 to 4 shifts them by
      // 20 * (1 - 4) = -60, which is upwards. The redraw below then fills in the rows that came
      // into sight.
      const RECT place = ToRect(rows);
      ::ScrollWindow(window, 0, rowHeight * (oldFirst - move.first), &place, &place);
    }
    ::ReleaseDC(window, dc);
  }
  if (committed) {
    if (moved) {
      m_column = column;
      m_row = move.row;
    } else {
      // A current row above the new first row becomes the first shown row, otherwise the last.
      // With 10 shown and the first row going from 1 to 4, row 2 becomes 4; going from 11 to 1,
      // row 15 becomes 10.
      m_row = m_row < move.first ? move.first : static_cast<std::uint16_t>(move.first + state.shown - 1);
    }
    // Matters when the table holds fewer rows than its place shows: with a maximum of 6 and 10
    // shown, the last row is 6, not 10.
    if (total != 0) m_row = std::min(m_row, total);
    if (window) ::SendMessage(window, kZweMsgSelectField, m_column, m_row);
  } else if (open && isShown(m_row, move.first)) {
    open->Show(true);
    if (afxWnd* w = open->GetWindow()) ::InvalidateRect(w->GetSafeHwnd(), nullptr, TRUE);
  }
  status = RedrawTable();
  if (HWND bar = GetScrollBarControl()) ::SetScrollPos(bar, SB_CTL, move.first, TRUE);
  // RedrawTable gives kNotSupported when there is no window, renderer or DC. The first row has
  // been changed all the same, so the scroll counts as done.
  return status == zbs::kNotSupported ? zbs::kOk : status;
}
