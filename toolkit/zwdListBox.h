// Lists drawn by the program: a list box with a context menu, the numbered
// list of word-wrapped rows of different heights (with a number or picture
// column and banded rows) and its print job, and the list box whose rows
// are drawn by one row item of a draw tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/afx/afxCtrl.h"
#include "toolkit/zwdDraw.h"

inline constexpr std::uint16_t kZwdNoContextMenu = 65535;

class zwdOwnerDrawListBox : public afxListBox {
  AFX_DECLARE_DYNAMIC(zwdOwnerDrawListBox)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The context menu (65535: none) and the window its commands go to
  // (null: the main window).
  zwdOwnerDrawListBox(std::uint16_t menuId, afxWnd* target);
  afxWnd* GetTarget() const;

 protected:
  void OnRButtonDown(UINT flags, POINT p);
  std::uint16_t m_menuId;
  afxWnd* m_target;
};

class zwdNumberedListBox : public zwdOwnerDrawListBox {
  AFX_DECLARE_DYNAMIC(zwdNumberedListBox)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  enum ColumnKind { kUndecided = 0, kPicture = 1, kNumber = 2, kNoColumn = 3 };
  zwdNumberedListBox(std::uint16_t menuId, bool banded, afxWnd* target, bool numbered);
  ~zwdNumberedListBox() override;

  // The row (data: 0 or a bitmap id for its picture); the first row
  // decides the column. Answers the row index, negative on failure.
  virtual int AddItem(const char* text, UINT_PTR data);
  virtual int InsertItem(int index, const char* text, UINT_PTR data);
  // Replaces the rows with the texts (data 0) as one change (LB_SETROWS:
  // the scroll bar and the picture change once), the rows measured with
  // one DC; then the row `select` is selected when there is one. Answers
  // the rows added; it stops at the first that cannot be.
  int SetRows(const std::vector<const char*>& texts, int select = -1);
  void SetColumnKind(UINT_PTR data, HDC dc);
  // The DC rows are measured with (null: the screen); answers the former.
  HDC SetMeasureDC(HDC dc, UINT_PTR data);
  int MeasureRowText(HDC dc, int width, int row) const;
  int MeasureText(HDC dc, int width, const char* text) const;
  void DrawRow(HDC dc, const RECT& rect, int row, UINT state);

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  int CompareItem(COMPAREITEMSTRUCT*) override { return -1; }
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  ColumnKind GetColumnKind() const { return m_kind; }
  SIZE GetColumnSize() const { return SIZE{m_columnWidth, m_columnHeight}; }
  HDC GetMeasureDC() const { return m_measureDC; }
  // The number text of a row as shown: "%d. " cut to the sample's length.
  std::string NumberText(int row) const;
  // PageDown over rows of different heights; true when it moved.
  bool PageDown();

  static constexpr int kMarginX = 2;
  static constexpr int kMarginY = 2;

 protected:
  void OnPaint();
  HFONT ListFont() const;
  int RowFit(int first, int height) const;
  // Whether a row just added must be told its data (not 0 in a list that
  // keeps strings).
  bool RowNeedsData(UINT_PTR data) const;

  bool m_banded;
  HDC m_measureDC = nullptr;
  std::string m_sample = " 888.";
  int m_columnWidth = 0;
  int m_columnHeight = 0;
  ColumnKind m_kind;
  int m_clientWidth = 0;
  // While SetRows adds rows: its DC (the list's font selected) and the text
  // of the row being added.
  HDC m_rowsDC = nullptr;
  const char* m_rowText = nullptr;
  // The memory DC SetRows measures with, made at its first use.
  HDC m_sizingDC = nullptr;
};

class zwdListPrintJob;

// The printer of lists. The program's print sessions (status dialog,
// abort, the application's printer) sit above the toolkit: the program
// installs its printer once at start-up; without one a list print answers
// zwd::kPrintNotBound.
class zwdListPrinter {
 public:
  virtual ~zwdListPrinter() = default;
  // Prints the job's pages as the document `documentName`, its status
  // dialog owned by `parent`; the print's status.
  ZBS_NODISCARD virtual zbsStatus PrintList(zwdListPrintJob* job, const char* documentName, HWND parent) = 0;
};

// Installs the printer (null removes it); answers the one before.
zwdListPrinter* zwdSetListPrinter(zwdListPrinter* printer);

// Pagination and page drawing of a numbered list on a printer DC.
class zwdListPrintJob {
 public:
  // The status dialog's template, its animation's frame bitmap and frame
  // count are those of the print session the list prints through.
  zwdListPrintJob(zwdNumberedListBox* list, std::uint16_t headerId, std::uint16_t statusTemplate = 32752,
                  std::uint16_t frameBitmap = 0, int frameCount = 0);
  // Measures every row at the printable width and fills the pages; the
  // list measures with the printer DC until EndPrinting.
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC printer);
  // Draws page (from 1) with its header.
  void PrintPage(HDC printer, int page);
  void EndPrinting();
  // Prints every page through the installed list printer (a print
  // session of the program); zwd::kPrintNotBound when none is installed.
  ZBS_NODISCARD zbsStatus Print(const char* documentName, afxWnd* parent);

  // The PDF file the last Print wrote (the list printer tells it), else
  // empty: the caller tells the user where the list went.
  const std::string& GetPrintedFile() const { return m_printedFile; }
  void SetPrintedFile(const std::string& path) { m_printedFile = path; }

  std::uint16_t GetStatusTemplate() const { return m_statusTemplate; }
  std::uint16_t GetFrameBitmap() const { return m_frameBitmap; }
  int GetFrameCount() const { return m_frameCount; }

  int GetPageCount() const { return static_cast<int>(m_rowsOnPage.size()); }
  int GetRowsOnPage(int page) const { return m_rowsOnPage[static_cast<std::size_t>(page - 1)]; }
  const std::vector<int>& GetRowHeights() const { return m_heights; }

 private:
  int LineHeight(HDC dc) const;
  zwdNumberedListBox* m_list;
  std::uint16_t m_headerId;
  std::uint16_t m_statusTemplate;
  std::uint16_t m_frameBitmap;
  int m_frameCount;
  std::vector<int> m_heights;
  std::vector<int> m_rowsOnPage;
  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  std::string m_printedFile;
};

// A list box whose rows are drawn by one row item of a draw tree, moved
// from row to row; a subclass makes the row item's children, prepares them
// for each row and paints below the last row.
class zwdListBox : public zwdOwnerDrawListBox {
  AFX_DECLARE_DYNAMIC(zwdListBox)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zwdListBox();
  ~zwdListBox() override;
  virtual int CreateDrawItems() = 0;
  virtual void DrawRow(int row, bool current, bool selected) = 0;
  virtual void EraseBelowRows(HDC dc, const RECT& rect) = 0;
  void DrawItem(DRAWITEMSTRUCT* item) override;
  zwdDraw& Root() { return m_root; }
  zwdDraw& RowItem() { return m_row; }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT, int, int);
  void OnMove(int, int);
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnEraseBkgnd(HDC dc);
  zwdDraw m_row;  // before the root, which holds it without owning it
  zwdDraw m_root;
};
