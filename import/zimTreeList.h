// The import's tree list: the rows of the item tree (a category, its
// classes and its transactions, or the business program's accounts) in an
// owner-drawn list box with five tab-separated columns (name, amount, item
// count, tax form and copy, line). Rows are 16 pixels high and each level
// indents by half the row mark's width. The same row drawing serves the
// screen (scale 1) and the printed report (its own scale).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/afx/afxCtrl.h"

class zimTaxLineTable;
class zimTreeNode;

// A row of the list, owned by the list box as its row's item data.
struct zimTreeRow {
  // Bits of the image id: the last of its siblings, an expanded group.
  static constexpr std::uint16_t kLastSiblingImage = 1;
  static constexpr std::uint16_t kExpandedImage = 2;
  // The expansion states.
  static constexpr std::uint8_t kExpanded = 0;
  static constexpr std::uint8_t kCollapsed = 1;
  static constexpr std::uint8_t kLeaf = 8;

  std::string text;
  std::uint16_t imageId = 0;
  int level = 0;
  std::uint8_t state = kCollapsed;
  std::uint32_t reserved = 1;
  // For each ancestor from the top-level one down to the parent: whether
  // siblings follow it, so that a connector runs down through this row.
  std::vector<bool> continuing;
  const zimTreeNode* node = nullptr;

  bool IsLastSibling() const { return (imageId & kLastSiblingImage) != 0; }
  bool IsExpanded() const { return state == kExpanded; }
};

// The column widths (they only grow) and the five tab positions in pixels:
// position 0 is fixed, each further one the previous one plus its column's
// width and the gap of two average character widths (column 1 twelve
// pixels more).
class zimTreeColumns {
 public:
  static constexpr int kPositions = 5;
  static constexpr int kFirstPosition = 212;
  static constexpr int kAmountGap = 12;

  zimTreeColumns();
  // Takes a row's column widths; true when a column widened (a width not
  // less than the stored one), after which the positions are recomputed.
  bool Widen(const std::vector<int>& widths, int averageCharWidth);
  const std::array<int, kPositions>& GetPositions() const { return m_positions; }
  const std::vector<int>& GetWidths() const { return m_widths; }

 private:
  std::vector<int> m_widths;
  std::array<int, kPositions> m_positions{};
};

// The width of each of a row's columns in the DC's font; column 0 adds
// the row's indentation (level times half the row mark's width).
std::vector<int> zimMeasureRowColumns(HDC dc, const std::string& text, int level, int markWidth);
// The same into widths; last (may be null) keeps each column's last text
// and width, which a following row with the same text takes unmeasured.
void zimMeasureRowColumns(HDC dc, const std::string& text, int level, int markWidth,
                          std::vector<std::pair<std::string, int>>* last, std::vector<int>* widths);

// A row's text and the first of its images, as the sheet's pages and the
// import summary build them: name, amount, item count, the form (with the
// copy when the line's form keeps its copies apart) and the line. A
// category's name is the caller's (the session's category list).
struct zimComposedRow {
  std::string text;
  std::uint16_t imageBase = 0;
};
inline constexpr std::uint16_t kZimPellmarkItemImage = 24240;
inline constexpr std::uint16_t kZimLedgroveItemImage = 24272;
inline constexpr std::uint16_t kZimClassImage = 24244;
inline constexpr std::uint16_t kZimCategoryImage = 24248;
inline constexpr std::uint16_t kZimSummaryClassImage = 24276;
inline constexpr std::uint16_t kZimSummaryCategoryImage = 24278;
zimComposedRow zimComposeRow(const zimTreeNode& node, const std::string& categoryName, bool summary,
                             const zimTaxLineTable* table);

// How a row is drawn: the five column positions (from the rectangle's left
// edge, already scaled), the scale, whether the row shows selected, and
// whether the list is the All list (which draws every column of every row).
struct zimTreeRowLook {
  std::array<int, zimTreeColumns::kPositions> positions{};
  int scale = 1;
  bool selected = false;
  bool allList = false;
  HFONT font = nullptr;
  // The module of the row pictures; at scale 1 the row's picture and the
  // connectors are drawn from it (white transparent), otherwise (and when
  // a picture cannot be had) as lines.
  HINSTANCE images = nullptr;
};
inline constexpr std::uint16_t kZimConnectorImage = 24256;

// Draws the row into the rectangle. A selected row is drawn into a memory
// DC of the row's size, inverted and copied, so that a negative amount is
// red only while its row is not selected. A top-level row of a business
// list other than the All list shows its name only.
void zimDrawTreeRow(HDC dc, const RECT& rect, const zimTreeRow& row, const zimTreeRowLook& look);

// The list control it subclasses is owner-drawn with rows of their own
// heights and keeps no strings: each item is its zimTreeRow.
class zimTreeListBox : public afxListBox {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The row mark's size: rows are its height, levels indent by half its width.
  static constexpr int kMarkWidth = 30;
  static constexpr int kMarkHeight = 16;
  // The height of a row without its row object.
  static constexpr int kNoRowHeight = 40;
  // The expander box: its left edge at the row's indentation, its top this
  // far below the row's top.
  static constexpr int kExpanderSize = 9;
  static constexpr int kExpanderTop = 4;
  // The list that draws every column of every row.
  static constexpr int kAllListId = 1000;

  // Which child nodes a row shows when it expands, and how each is composed.
  using Filter = std::function<bool(const zimTreeNode&)>;
  using Composer = std::function<zimComposedRow(const zimTreeNode&)>;

  explicit zimTreeListBox(HFONT ownerFont);
  void SetOwnerFont(HFONT font) { m_font = font; }
  void SetControlId(int id) { m_controlId = id; }
  // The row's index, or LB_ERR (the row is dropped) when the list refuses
  // it; a row whose node is a leaf cannot expand.
  int AddRow(const std::string& text, std::uint16_t imageId, int level, const zimTreeNode* node,
             std::vector<bool> continuing = {});
  int InsertRow(int index, const std::string& text, std::uint16_t imageId, int level, const zimTreeNode* node,
                std::vector<bool> continuing = {});
  zimTreeRow* GetRow(int index) const;
  // Expands a collapsed row: the children of its node that the filter
  // accepts go in below it, one level deeper, with redrawing off; the row
  // shows its expanded picture. The number of rows added, 0 when the row
  // is not collapsed; -1 when the list refused a row (those added stay).
  int ExpandRow(int index, const Filter& include, const Composer& compose);
  // Collapses an expanded row: every deeper row below it goes. Whether the
  // row was expanded.
  bool CollapseRow(int index);
  const zimTreeColumns& GetColumns() const { return m_columns; }
  // Whether a point (relative to the row's top left corner) falls in the
  // expander box of a row at this level; a press there tells the owner of
  // a double click (LBN_DBLCLK) once the press is handled.
  static bool InExpander(int level, POINT inRow);

  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  void DeleteItem(DELETEITEMSTRUCT* item) override;

 protected:
  void OnLButtonDown(UINT flags, POINT p);

 private:
  // The DC rows are measured with (the list's, its font selected): taken
  // for one row, or once for the rows a row's expansion adds.
  struct Measuring {
    HDC dc = nullptr;
    HGDIOBJ oldFont = nullptr;
    int average = 0;
    bool widened = false;
    std::vector<std::pair<std::string, int>> last;
    std::vector<int> widths;
  };
  // Whether this call took the DC (false when one is taken already or
  // none can be had).
  bool BeginMeasuring();
  void EndMeasuring();
  void Measure(const zimTreeRow& row);

  HFONT m_font;
  int m_controlId = 0;
  zimTreeColumns m_columns;
  Measuring m_measuring;
  std::list<zimTreeRow> m_rows;
  std::unordered_map<const zimTreeRow*, std::list<zimTreeRow>::iterator> m_rowAt;
};

// The titles above a tree list: painted on the button face at the list's
// tab positions, each column a raised cell.
class zimColumnHeader : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kId = 1028;

  explicit zimColumnHeader(HFONT ownerFont) : m_font(ownerFont) {}
  void SetOwnerFont(HFONT font) { m_font = font; }
  void SetTitles(std::vector<std::string> titles) { m_titles = std::move(titles); }
  const std::vector<std::string>& GetTitles() const { return m_titles; }
  // Copies the list's positions and repaints at once.
  void SetPositions(const std::array<int, zimTreeColumns::kPositions>& positions);
  const std::array<int, zimTreeColumns::kPositions>& GetPositions() const { return m_positions; }

 protected:
  void OnPaint();

 private:
  HFONT m_font;
  std::vector<std::string> m_titles;
  std::array<int, zimTreeColumns::kPositions> m_positions{};
};
