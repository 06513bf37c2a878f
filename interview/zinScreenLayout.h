// zinScreenLayout: places the controls of one interview screen.
//
// An interview screen is not a fixed dialog: its controls are placed from
// the layout attributes each interview item carries (placement code,
// horizontal and vertical alignment). The layout builds a tree of nodes from
// the screen's items (one per item; a group item's node holds one child per
// child item), takes the size of each leaf's control from the caller, places
// the nodes in a flow of cells, lines the cells up in a grid, aligns each
// node inside its cell, picks the smallest of four page classes whose usable
// height holds the result, and places the row of engine buttons at the
// bottom (Back at the left; Next, the item buttons, Print, Done and
// DeleteTopicData from the right edge leftwards).
//
// Geometry only: all positions are 16-bit unsigned units of the caller's
// choice (the interview screens use window pixels); nothing is drawn and no
// window is made. The interview screens create one control per leaf node and
// per engine button, hand their sizes in, and move the windows to the
// positions computed here.
//
// Placement codes (the cursor moves before a node is placed; the first node
// of a list is always placed as code 1):
//   0, 1, >9  where the cursor is, same cell
//   2         right of the previous node (+ horizontal gap), same cell
//   3         below the previous node (+ vertical gap), same cell
//   4         right of the current cell, at its top, same cell
//   5         below the current cell, at its left, same cell
//   6         a new grid column right of everything placed so far
//   7         a new grid row below everything placed so far
//   8         a new cell below the current cell (next row, same column)
//   9         a new cell right of the current cell (next column, same row)
//
// Alignment (horizontal: 0 left, 2 right, else centre; vertical: 0 top,
// 2 bottom, else middle) works in three passes inside each cell: nodes that
// pack towards the leading edge, nodes that pack towards the trailing edge,
// and the rest centred between their neighbours. A node that has a
// leading-aligned node after it on its line is packed to the leading edge
// with it; likewise for trailing.
//
// Fit problems are no statuses: Arrange and PlaceEngineButtons answer 0 and
// set the too-wide or too-tall flag, and write a diagnostic line to the log
// stream when one is given. Only memory (3) and a failing log stream set the
// status; every operation does nothing once the status is set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "interview/zinItem.h"

class zbsResourceModule;
class zbsStream;
class zinControlMeasure;
class zinScreen;

namespace zin {
// Alignments (any other value means centre or middle).
inline constexpr std::uint32_t kAlignLeading = 0;  // left or top
inline constexpr std::uint32_t kAlignCentre = 1;
inline constexpr std::uint32_t kAlignTrailing = 2;  // right or bottom

// Engine button kinds.
inline constexpr std::int32_t kButtonBack = 1;
inline constexpr std::int32_t kButtonDeleteTopicData = 2;
inline constexpr std::int32_t kButtonDone = 3;
inline constexpr std::int32_t kButtonPrint = 4;
inline constexpr std::int32_t kButtonItem = 5;
inline constexpr std::int32_t kButtonNext = 6;

// Page size classes.
inline constexpr std::int32_t kPageExtraSmall = 1;
inline constexpr std::int32_t kPageLarge = 4;

// Rounds of the centring pass and of fitting the button widths.
inline constexpr int kLayoutRounds = 101;

// Product resource texts the layout keeps for the interview screens.
inline constexpr std::uint16_t kLayoutTextIds[4] = {2603, 2605, 2604, 2606};
}  // namespace zin

struct zinLayoutRect {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t right = 0;
  std::uint16_t bottom = 0;
  friend bool operator==(const zinLayoutRect&, const zinLayoutRect&) = default;
};

// What the layout reads of an item.
struct zinLayoutAttributes {
  std::uint16_t type = 0;        // item type: 1 group, 8 layout-only, 9 button, ...
  std::uint32_t placement = 0;   // placement code 0-9
  std::uint32_t vertical = 0;    // vertical alignment
  std::uint32_t horizontal = 0;  // horizontal alignment
};

class zinLayoutNode;
using zinLayoutNodeList = std::vector<std::unique_ptr<zinLayoutNode>>;

class zinLayoutNode : public zbsObject {
 public:
  zinLayoutNode(zinItem* item, const zinLayoutAttributes& attributes) : m_item(item), m_attributes(attributes) {}

  zinItem* GetItem() const { return m_item; }
  const zinLayoutAttributes& GetAttributes() const { return m_attributes; }
  bool IsGroup() const { return m_attributes.type == zin::kItemGroup; }
  std::uint16_t GetWidth() const { return m_width; }
  std::uint16_t GetHeight() const { return m_height; }
  const zinLayoutRect& GetRect() const { return m_rect; }
  const zinLayoutRect& GetCell() const { return m_cell; }
  std::uint16_t GetCellRow() const { return m_cellRow; }
  std::uint16_t GetCellColumn() const { return m_cellColumn; }
  std::uint16_t GetOverflow() const { return m_overflow; }
  const zinLayoutNodeList& GetChildren() const { return m_children; }

 private:
  friend class zinScreenLayout;
  friend struct zinLayoutPlacer;

  zinItem* m_item;  // not owned
  zinLayoutAttributes m_attributes;
  std::uint16_t m_width = 0;
  std::uint16_t m_height = 0;
  zinLayoutRect m_rect;
  zinLayoutRect m_cell;
  std::uint16_t m_cellRow = 0;
  std::uint16_t m_cellColumn = 0;
  std::uint16_t m_overflow = 0;
  zinLayoutNodeList m_children;
};

// One cell of the grid, made while aligning.
struct zinLayoutCell {
  zinLayoutRect rect;
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::vector<zinLayoutNode*> nodes;  // not owned
};

class zinEngineButton : public zbsObject {
 public:
  zinEngineButton(std::int32_t kind, zinItem* item, std::uint16_t index, std::uint16_t focus)
      : m_kind(kind), m_item(item), m_index(index), m_focus(focus) {}

  std::int32_t GetKind() const { return m_kind; }
  zinItem* GetItem() const { return m_item; }
  std::uint16_t GetWidth() const { return m_width; }
  std::uint16_t GetHeight() const { return m_height; }
  std::uint16_t GetMinimumWidth() const { return m_minimumWidth; }
  const zinLayoutRect& GetRect() const { return m_rect; }
  std::uint16_t GetIndex() const { return m_index; }
  // The focus flag of a kind-5 button's item (0 for the others).
  std::uint16_t GetFocus() const { return m_focus; }

  // Button order: kind-5 buttons whose item has the focus flag first, then
  // everything else by decreasing (kind, index).
  static bool ComesBefore(const zinEngineButton& a, const zinEngineButton& b);

 private:
  friend class zinScreenLayout;

  std::int32_t m_kind;
  zinItem* m_item;  // a zinItem1421 for kind 5; not owned
  std::uint16_t m_width = 0;
  std::uint16_t m_height = 0;
  zinLayoutRect m_rect;
  std::uint16_t m_minimumWidth = 0;
  std::uint16_t m_index;
  std::uint16_t m_focus;
};

class zinScreenLayout : public zbsObject {
 public:
  zinScreenLayout();
  // Runs Reset.
  ~zinScreenLayout() override;
  zinScreenLayout(const zinScreenLayout&) = delete;
  zinScreenLayout& operator=(const zinScreenLayout&) = delete;

  // --- settings ------------------------------------------------------------
  void SetPageWidth(std::uint16_t width) { m_pageWidth = width; }
  std::uint16_t GetPageWidth() const { return m_pageWidth; }
  // Class 1-4 (1 extra small ... 4 large): the page height and the
  // percentage of it that controls may use; other classes are ignored.
  void SetPageClass(std::int32_t pageClass, std::uint16_t height, std::uint16_t percentage);
  void SetGaps(std::uint16_t horizontal, std::uint16_t vertical);
  // The space between engine buttons; 0 means the horizontal gap.
  void SetButtonGap(std::uint16_t gap) { m_buttonGap = gap; }
  // The page size setting (0 extra small .. 3 large) the page class starts
  // from when no screen is laid out; Clear forgets it (any other value keeps
  // the class in use).
  void SetPageSizeSetting(std::int32_t setting) { m_pageSizeSetting = setting; }
  // Placed before every diagnostic line.
  ZBS_NODISCARD zbsStatus SetLogPrefix(const char* prefix) { return m_logPrefix.SetText(prefix); }
  // The height and usable height of a class (0 for none or another number).
  std::uint16_t GetPageHeight(std::int32_t pageClass) const;
  std::uint16_t GetUsableHeight(std::int32_t pageClass) const;

  // --- nodes ---------------------------------------------------------------
  // Appends a node for the item with the given attributes: at the top level
  // when parent is null, else as the parent's last child. The node is answered
  // (null and 3 out of memory).
  zinLayoutNode* AddLayoutNode(zbsStatus* status, zinItem* item, const zinLayoutAttributes& attributes,
                               zinLayoutNode* parent = nullptr);
  const zinLayoutNodeList& GetNodes() const { return m_nodes; }

  // Leaves by number: 0, 1, ... in depth-first order, a group counting
  // through its children. Out-of-range numbers answer null or 0 and are
  // ignored by the setter.
  std::uint16_t CountLayoutControls() const;
  zinLayoutNode* GetLeaf(std::uint16_t n) const;
  zinItem* GetNodeItem(std::uint16_t n) const;
  void SetNodeSize(std::uint16_t n, std::uint16_t width, std::uint16_t height);
  std::uint16_t GetNodeOverflow(std::uint16_t n) const;
  // Sizes every leaf through the measure, each at most the page width less
  // the horizontal gap on both sides.
  void MeasureControls(zbsStatus* status, zinControlMeasure& measure);
  void GetNodePosition(std::uint16_t n, std::uint16_t* left, std::uint16_t* top) const;

  // Places every node and chooses the page class; answers 1 when the screen
  // fits (then the layout-only nodes are dropped), else 0 with the too-wide
  // or too-tall flag set. Node sizes stay; only positions are recomputed.
  std::uint16_t Arrange(zbsStatus* status, zbsStream* log);
  std::int32_t GetPageClassInUse() const { return m_pageClass; }
  bool IsTooWide() const { return m_tooWide != 0; }
  bool IsTooTall() const { return m_tooTall != 0; }
  // The extent of the last Arrange: page width by usable height.
  const zinLayoutRect& GetExtent() const { return m_extent; }

  // --- building -------------------------------------------------------------
  // Clear, the four texts loaded when not yet (3 when any is missing), then
  // a node per item of the screen (a group's node with a child per child
  // item) and an engine button per engine-placed button item (kind 5, the
  // next index) and per button the screen offers: Print, Done, Next and
  // DeleteTopicData. The caller adds Back.
  void BuildFromScreen(zbsStatus* status, zinScreen* screen);
  zinScreen* GetScreen() const { return m_screen; }
  // Text i (0-3) of the four kept for the interview screens, or null.
  const zbsString* GetText(int i) const { return i >= 0 && i < 4 ? m_texts[i].get() : nullptr; }

  // --- engine buttons (by position in button order) ------------------------
  std::uint16_t CountEngineButtons() const { return static_cast<std::uint16_t>(m_buttons.size()); }
  // Adds a button of the kind (kind-5 buttons come from BuildFromScreen).
  void AddEngineButton(zbsStatus* status, std::int32_t kind);
  // Adds a kind-5 button for a button item, with the next item-button index.
  void AddItemButton(zbsStatus* status, zinItem* item, std::uint16_t focus);
  const zinEngineButton* GetButton(std::uint16_t i) const;
  // 0 and null out of range.
  std::int32_t GetButtonKind(std::uint16_t i) const;
  std::int32_t GetEngineButtonKind(std::uint16_t i) const { return GetButtonKind(i); }
  zinItem* GetButtonItem(std::uint16_t i) const;
  void SetButtonWidth(std::uint16_t i, std::uint16_t width, std::uint16_t minimumWidth);
  std::uint16_t GetButtonWidth(std::uint16_t i) const;
  void SetButtonSize(std::uint16_t i, std::uint16_t width, std::uint16_t height);
  // Shrinks the widths of the buttons other than Back in proportion, never
  // below their minimum, until they fit the page (at most 101 rounds).
  void FitButtonWidths(zbsStatus* status);
  // Answers 1 when every button fits at the bottom of the page.
  std::uint16_t PlaceEngineButtons(zbsStatus* status, zbsStream* log);
  void GetButtonPosition(std::uint16_t i, std::uint16_t* left, std::uint16_t* top) const;
  // "Back", "Done", "Print", "Next", an item button's caption or the
  // screen's delete caption; emptied on failure.
  void GetEngineButtonCaption(zbsStatus* status, std::uint16_t i, zbsString& text) const;

  // Forgets the screen, deletes nodes and buttons, no class in use, both
  // flags cleared.
  void Clear();
  // Clear, then every setting to 0, the four texts deleted and the log
  // prefix emptied.
  void Reset();

 private:
  friend struct zinLayoutPlacer;

  void AddItemNode(zbsStatus* status, zinItem* item, zinLayoutNode* parent);
  void LoadCaptions(zbsStatus* status);
  void ChoosePageClass(zbsStatus* status, zinLayoutRect& extent, zbsStream* log);
  // The screen's page size setting, else the one set; -1 (keep the class)
  // without either.
  std::int32_t GetScreenPageSizeSetting() const;
  // Writes the warning for an item placed in the flow after an engine button.
  void WarnAboutFlowAfterButtons(zbsStatus* status, zbsStream* log) const;
  void MarkWideNodes(zinLayoutNodeList& nodes);
  void DropLayoutOnlyNodes(zinLayoutNodeList& nodes);
  void SortButtons();
  void Log(zbsStatus* status, zbsStream* log, const char* text) const;
  zinEngineButton* ButtonAt(std::uint16_t i) const;
  void CollectLeaves() const;

  std::uint16_t m_pageWidth = 0;
  std::uint16_t m_classHeight[4] = {0, 0, 0, 0};
  std::uint16_t m_classPercentage[4] = {0, 0, 0, 0};
  std::uint16_t m_hgap = 0;
  std::uint16_t m_vgap = 0;
  zinScreen* m_screen = nullptr;  // not owned
  std::uint16_t m_buttonGap = 0;
  zinLayoutNodeList m_nodes;
  std::int32_t m_pageClass = 0;
  std::uint16_t m_tooWide = 0;
  std::uint16_t m_tooTall = 0;
  std::vector<std::unique_ptr<zinEngineButton>> m_buttons;
  std::unique_ptr<zbsString> m_texts[4];
  zbsString m_logPrefix;

  zinLayoutRect m_extent;
  std::int32_t m_pageSizeSetting = -1;
  std::uint16_t m_nextItemButton = 0;
  // Leaves in depth-first order, rebuilt after the tree changes.
  mutable std::vector<zinLayoutNode*> m_leaves;
  mutable bool m_leavesValid = false;
};
