// Tables on form windows: the table handler of a form window takes the
// table of the current field as its current table, frames the rows its
// place shows, shows a vertical scroll bar beside a table that can hold
// more rows than it shows, scrolls the rows by keys and the scroll bar, and
// serves "Sort Data in Table" and "Delete Line in Table".
//
// The arithmetic of scrolling is kept apart (zweTableScroll) so that the
// rules for every scroll code can be checked without a window.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/zweTableScrollHost.h"
#include "foundation/status.h"
#include "platform/afx/afxWnd.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfTableGeometry.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/framework/zafNamedTarget.h"

class zweFieldEditorHost;

// The table commands of the Edit menu and the "Table Context" menu.
inline constexpr UINT kZweCmdSortTable = 10024;
inline constexpr UINT kZweCmdDeleteTableRow = 10025;
// Messages and captions of deleting a row.
inline constexpr std::uint16_t kZweTableErrorCaption = 10600;
inline constexpr std::uint16_t kZweRowHasCalculatedData = 10601;
inline constexpr std::uint16_t kZweRowHasAttachedForms = 10602;
inline constexpr std::uint16_t kZweConfirmFormRemovalCaption = 12311;
// A deletion with more rows than this after the current one shows the wait
// cursor.
inline constexpr std::uint16_t kZweWaitCursorRows = 25;

// Scroll codes of ScrollTable (those of WM_VSCROLL).
namespace zweScrollCode {
inline constexpr int kLineUp = 0;
inline constexpr int kLineDown = 1;
inline constexpr int kPageUp = 2;
inline constexpr int kPageDown = 3;
inline constexpr int kThumbPosition = 4;
inline constexpr int kThumbTrack = 5;
inline constexpr int kTop = 6;
inline constexpr int kBottom = 7;
}  // namespace zweScrollCode

namespace zweTableScroll {
// The rows the scroll bar covers: the larger of the shown rows and the
// used rows plus one, limited to the maximum when the table has one (0: no
// limit).
std::uint16_t TotalRows(std::uint16_t shown, std::uint16_t used, std::uint16_t maximum);
// A table needs a scroll bar when it has no maximum or a maximum above the
// rows it shows.
bool NeedsScrollBar(std::uint16_t maximum, std::uint16_t shown);
// The last first row: total - shown + 1, at least 1.
std::uint16_t LastFirstRow(std::uint16_t total, std::uint16_t shown);

struct State {
  std::uint16_t shown = 0;
  std::uint16_t first = 1;  // the first shown row (1-based)
  std::uint16_t used = 0;
  std::uint16_t maximum = 0;
  std::uint16_t row = 1;  // the current row
};
struct Move {
  std::uint16_t first = 1;
  std::uint16_t row = 1;
  bool beep = false;
};
// The new first row and current row of one scroll code; position is the
// scroll bar's (codes 4 and 5), usedRow the first (6) or last (7) used row
// of the table, 0 when none is used. Codes above 7 change nothing.
Move Compute(const State& state, int code, std::uint16_t position, std::uint16_t usedRow);
}  // namespace zweTableScroll

// The form window whose table is being redrawn, else null.
HWND zweGetDrawingTableWindow();

// The named target "zweDLTHandler" of a form window.
class zweDLTHandler : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit zweDLTHandler(zweFieldEditorHost* editor);
  ~zweDLTHandler() override;
  zweDLTHandler(const zweDLTHandler&) = delete;
  zweDLTHandler& operator=(const zweDLTHandler&) = delete;

  // Called whenever a field becomes current: the field's table index (0 for
  // a field outside tables) and the caret's column and row in it.
  ZBS_NODISCARD zbsStatus SetCurrentTable(std::uint16_t table, std::uint16_t column, std::uint16_t row);
  // The current table while one is active, else null.
  ztfTableInstance* GetCurrentTable() { return m_active ? &m_table : nullptr; }
  std::uint16_t GetCurrentColumn() const { return m_column; }
  std::uint16_t GetCurrentRow() const { return m_row; }
  // While set, the field editor leaves out its supporting-details button.
  bool IsLinkedTable() const { return m_linked != 0; }
  bool SuppressesDetailsButton() const { return IsLinkedTable(); }
  // The table object the current table scrolls (its renderer is the form
  // window's).
  ztfTableGeometry& GetTableObject() { return m_geometry; }

  ZBS_NODISCARD virtual zbsStatus PaintTable(HDC dc) = 0;
  ZBS_NODISCARD virtual zbsStatus PlaceScrollBar() = 0;
  virtual HWND GetScrollBarControl() = 0;
  virtual void SetHidden(bool hidden) = 0;
  ZBS_NODISCARD virtual zbsStatus ShowTable(bool show, bool newTable) = 0;
  ZBS_NODISCARD virtual zbsStatus CreateScrollBar(DWORD style) = 0;
  ZBS_NODISCARD virtual zbsStatus ScrollTable(int code, std::uint16_t position, HWND scrollBar) = 0;
  ZBS_NODISCARD virtual zbsStatus UpdateScrollBar() = 0;
  ZBS_NODISCARD virtual zbsStatus RedrawTable() = 0;
  ZBS_NODISCARD virtual zbsStatus DrawFrame(HDC dc) = 0;
  ZBS_NODISCARD virtual zbsStatus EraseFrame() = 0;

  // The commands: enabled states and the operations.
  bool CanSort();
  bool CanDeleteRow();
  ZBS_NODISCARD zbsStatus SortTable();
  ZBS_NODISCARD zbsStatus DeleteRow();

 protected:
  // Asks the user (a message box over the main window); the button pressed.
  virtual int Ask(std::uint16_t textId, std::uint16_t captionId, UINT style);
  // The table's linked-table flag (see the source).
  bool ComputeLinked(std::uint16_t table);
  // Hides the open field editor and asks the form window to select the
  // field at the current column and row again.
  void Reselect();
  HWND FormWindow() const;

  void OnSort();
  void OnUpdateSort(afxCmdUI* ui);
  void OnDeleteRow();
  void OnUpdateDeleteRow(afxCmdUI* ui);

  zweFieldEditorHost* m_editor;  // not owned
  ztfTableGeometry m_geometry;
  ztfTableCellLocator m_locator;
  ztfTableInstance m_table;
  std::uint16_t m_column = 0;
  std::uint16_t m_row = 0;
  std::uint16_t m_active = 0;
  std::uint16_t m_linked = 0;
};

// The table handler of form windows: a 2 x 2 frame, the scroll bar beside
// the table (in its host window, black around the bar as the frame is) and
// the hidden switch.
class zweFormDLTHandler : public zweDLTHandler, private zweTableScrollTarget {
 public:
  explicit zweFormDLTHandler(zweFieldEditorHost* editor);
  ~zweFormDLTHandler() override;

  ZBS_NODISCARD zbsStatus PaintTable(HDC dc) override;
  ZBS_NODISCARD zbsStatus PlaceScrollBar() override;
  HWND GetScrollBarControl() override { return m_host ? m_host->GetScrollBar() : nullptr; }
  // The window holding the scroll bar; none before the first table that
  // needs one.
  HWND GetScrollHost() const { return m_host ? m_host->GetSafeHwnd() : nullptr; }
  void SetHidden(bool hidden) override;
  bool IsHidden() const { return m_hidden != 0; }
  ZBS_NODISCARD zbsStatus ShowTable(bool show, bool newTable) override;
  ZBS_NODISCARD zbsStatus CreateScrollBar(DWORD style) override;
  ZBS_NODISCARD zbsStatus ScrollTable(int code, std::uint16_t position, HWND scrollBar) override;
  ZBS_NODISCARD zbsStatus UpdateScrollBar() override;
  ZBS_NODISCARD zbsStatus RedrawTable() override;
  ZBS_NODISCARD zbsStatus DrawFrame(HDC dc) override;
  ZBS_NODISCARD zbsStatus EraseFrame() override;

  // The frame's rectangle in client pixels: the table's rows (joined with
  // its current-row area) grown by the frame, one pixel taller.
  ZBS_NODISCARD zbsStatus GetFrameRect(RECT* rect);
  // The table's rectangle in the form window's client pixels.
  ZBS_NODISCARD zbsStatus GetTableClientRect(RECT* rect, RECT* area, bool* hasArea);
  // The table needs the scroll bar (see zweTableScroll::NeedsScrollBar).
  bool NeedsScrollBar();

 private:
  // Makes the current row visible, moving the first shown row as little
  // as needed; true when it moved.
  bool FollowCurrentRow();
  // What the scroll-bar host asks.
  int GetVerticalBorder() override { return m_frameHeight; }
  int GetHorizontalBorder() override { return m_frameWidth; }
  void ScrollByBar(int code, int position, HWND bar) override;

  std::int32_t m_frameWidth = 2;
  std::int32_t m_frameHeight = 2;
  std::unique_ptr<zweTableScrollHost> m_host;
  std::uint16_t m_hidden = 0;
};
