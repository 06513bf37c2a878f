// The table question of an interview page (dependants, employers,
// accounts): one child control of the dialog pane whose records are lines of
// cells under column labels. Each cell is an ordinary item control (edit,
// check box or combo box) bound to the interview item the table item
// (zinItem1425) gives for its place, so a cell behaves like the same
// question outside a table; the table only creates, places, scrolls, rebinds
// and highlights them. A scroll bar (id 6001) appears when more records may
// exist than fit, a "Delete Record" button (id 6000) when the table allows
// deleting; the record holding the focus is framed and is the one deleted.
// A column label wider than its cells wraps between its words, never inside
// one; a check column, whose boxes have no caption of their own, takes for
// its label the width the row leaves in the dialog, so that the label band,
// and with it the table, stays within the page's room.
//
// Records are 0-based here; the table item maps record r to row r + 1 of the
// form table behind it. Cells take consecutive ids from the dialog's control
// count + 5100 (the base id), line by line: the cell of visible line v and
// column k has the id base + v x c + k.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "interviewui/questions/ztrTableLayout.h"
#include "toolkit/zwdControl.h"

class afxCmdUI;
class zinItem;
class zinItem1425;
class zwdBorder;
class zwdFill;
class zwdTile;
class ztrItemControl;
class ztrScreenDialog;
class ztrTableItemControl;

namespace ztrTableIds {
inline constexpr std::uint16_t kDeleteButton = 6000;
inline constexpr std::uint16_t kScrollBar = 6001;
inline constexpr std::uint16_t kCellBase = 5100;
// "&Delete Line in Table" / "&Delete Table Row".
inline constexpr UINT kDeleteLine = 10025;
// The question asked before a record is deleted.
inline constexpr std::uint16_t kDeleteQuestion = 345;
}  // namespace ztrTableIds

class ztrTableControl : public zwdControl {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Binds the item control and its table item; the window comes with
  // CreateEx (which builds the cells in CreateDrawItems).
  ztrTableControl(zbsStatus* status, ztrTableItemControl* owner);
  ~ztrTableControl() override;

  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(MSG* msg) override;
  // The cells, labels, lines, scroll bar and Delete button: 0, or -1 (the
  // status kept) when a step fails.
  int CreateDrawItems() override;
  // A notification of a cell, passed to that cell's OnNotify: its answer, 0
  // when the id is no child of the table.
  virtual int ForwardCellCommand(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam);
  virtual void RefreshCells(zbsStatus* status);

  void ShowCells();
  void LoadCellValues(zbsStatus* status);
  // The first cell's focus window, or null.
  afxWnd* GetFirstTabStop();
  // The table itself or the cell window with the id; null when neither.
  afxWnd* FindCellWindow(std::uint16_t id);
  // Asks with the record's display name, then deletes it through the table
  // item; the page is refreshed either way.
  void DeleteRecord();
  // The cells show the records from `record` on.
  void ScrollTo(std::uint16_t record);
  // Frames the record of the focused cell and enables Delete (on), or
  // takes the frame away and disables Delete (off).
  void HighlightRecord(bool on);
  // The scroll range (one empty record after the filled ones), set only
  // when forced or when the record is the last that can be reached.
  void UpdateScrollRange(std::uint16_t record, bool force);
  std::uint16_t GetLastReachableRecord() const;
  // Moves the focus to the next (or previous) cell in entry order,
  // scrolling by one record where needed: 1, or 0 when there is none.
  int MoveFocus(HWND cell, bool backwards);
  // The scroll bar's message: line, page, thumb, top and bottom.
  void OnScroll(UINT code, UINT position);

  // Whether the window is one of the table's cells.
  bool IsCell(HWND window) const;
  std::uint16_t GetFirstRecord() const { return m_first; }
  std::uint16_t GetBaseId() const { return m_baseId; }
  std::uint16_t GetCurrentLine() const { return m_currentLine; }
  std::size_t GetCellCount() const { return m_cells.size(); }
  ztrItemControl* GetCell(std::size_t i) const;
  zinItem* GetCellItem(std::size_t i) const;
  afxWnd* GetScrollBar() const { return m_scrollBar; }
  afxWnd* GetDeleteButton() const { return m_deleteButton; }
  int GetScrollMaximum() const;
  const ztrTableLayout& GetLayout() const { return m_layout; }
  RECT GetFocusRect() const;
  zbsStatus GetStatus() const { return m_status; }
  int GetColumnCount() const { return m_columns; }
  int GetVisibleCount() const { return m_lines; }
  bool IsRowLayout() const { return m_rowLayout; }

 protected:
  void OnVScroll(UINT code, UINT position, HWND bar);
  void OnHScroll(UINT code, UINT position, HWND bar);
  void OnSetFocus(HWND previous);
  void OnKillFocus(HWND next);
  void OnDeleteLine();
  void OnUpdateDeleteLine(afxCmdUI* cmdUI);
  LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnCheckFocus(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  struct Cell {
    std::unique_ptr<ztrItemControl> control;
    std::unique_ptr<zinItem> item;  // the control is bound to it
    std::uint16_t line = 0;
    std::uint16_t column = 0;
  };

  // Per column of a row layout, its label's widest word (the least width
  // it wraps at) and its width on one line; empty for another layout.
  struct LabelMeasures {
    std::vector<int> words;
    std::vector<int> oneLine;
  };

  void CreateCells(zbsStatus* status);
  // The labels measured once for the row layout's fitting and widening.
  void MeasureLabels(zbsStatus* status, LabelMeasures* labels) const;
  // The first line's columns as the layout takes them: the cell's width
  // (extent less 6), or the label's widest word when that is wider.
  void MeasureColumns(zbsStatus* status, const std::vector<int>& words, std::vector<int>* widths) const;
  // The row's width beside its columns as the layout reckons it: the
  // columns from 5 with 9 between them, 5 after the last and the scroll bar
  // beside.
  int RowFixedWidth() const;
  // Records laid out as rows that would be wider than the dialog give up
  // width from each column in proportion to its width.
  void FitCellsToDialog(zbsStatus* status, const LabelMeasures& labels);
  std::unique_ptr<ztrItemControl> CreateCell(zbsStatus* status, zinItem* item, std::uint16_t* id);
  // The width of the column label's widest word (its least width when it
  // wraps); *oneLine, when asked, the label's width on one line.
  int LeastLabelWidth(std::uint16_t column, int* oneLine) const;
  // Row layout: the width the row leaves in the dialog goes to the labels
  // of check columns, up to each label's width on one line.
  void WidenCheckLabels(zbsStatus* status, const LabelMeasures& labels);
  void CreateHeaders(zbsStatus* status);
  std::uint32_t CreateHeaderText(zbsStatus* status, std::uint16_t column, int minWidth, int minHeight);
  void Layout(zbsStatus* status);
  void AddLine(zbsStatus* status, const ztrTableLine& line);
  void AddFrame(zbsStatus* status, const RECT& rect);
  // The cell of the window (null when it is none of them).
  const Cell* CellOf(HWND window) const;
  std::uint16_t RecordOfCell(HWND window) const;
  ztrScreenDialog* GetDialog() const;
  // Repaints the area at once.
  void RepaintNow(const RECT& area);

  ztrTableItemControl* m_owner;  // not owned
  zinItem1425* m_table;          // the owner's item
  std::vector<Cell> m_cells;
  std::vector<std::uint32_t> m_labelKeys;
  // Per column, the least width its label wraps at (0: its cells' width).
  std::vector<int> m_labelWidths;
  afxWnd* m_scrollBar = nullptr;     // owned
  afxWnd* m_deleteButton = nullptr;  // owned
  std::uint16_t m_first = 0;
  std::uint16_t m_baseId = 0;
  std::uint16_t m_currentLine = 0;
  zwdBorder* m_focusBorder = nullptr;  // owned by the root item
  zwdFill* m_fill = nullptr;           // owned by the root item
  zwdTile* m_tile = nullptr;           // owned by the root item
  ztrTableLayout m_layout;
  zbsStatus m_status = 0;
  bool m_rowLayout = true;
  int m_lines = 0;
  int m_columns = 0;
  std::uint16_t m_maximum = 0;
  bool m_deletes = false;
  // Set while the table takes the focus for a moment so that the focused
  // cell commits; its own focus handling keeps still then.
  bool m_passing = false;
  std::uint16_t m_registeredId = 0;
};

// Whether the dialog item with the id exists and is a direct child of the
// window.
bool IsDirectChildControl(HWND window, std::uint16_t id);
