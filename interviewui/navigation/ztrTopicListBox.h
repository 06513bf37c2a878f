// The topic list: one 24-pixel row per shown node of the step's topic root,
// drawn by the program (the node's done or open icon, its name indented by
// its level, a frame around the current topic) over the topic list's
// background. While the list is pulled out ("open") it highlights the topic
// under the pointer, shows a name that does not fit whole in a tool tip,
// scrolls smoothly on timer 21068 and answers a few keys. The bound topic
// root tells it of every change of the tree.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdListBox.h"
#include "toolkit/zwdText.h"

class ztfTreeNode;
class ztrTopicRoot;

// What the list asks of the interview view that owns it.
class ztrTopicListOwner {
 public:
  virtual ~ztrTopicListOwner() = default;
  // The view's current topic root, or null.
  virtual ztrTopicRoot* GetCurrentTopicRoot() = 0;
  virtual const ztrScreenFontSet& GetFontSet() = 0;
  virtual const ztrScreenColors& GetColors() = 0;
  // Whether the view, or a window that holds it, is the active one.
  virtual bool IsViewActive() = 0;
};

class ztrTopicListBox : public zwdListBox {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kRowHeight = 24;
  static constexpr UINT kScrollTimer = 21068;
  static constexpr UINT kPullOutCommand = 21025;
  static constexpr UINT kLayoutId = 21068;
  static constexpr int kOpenIcon = 3;
  static constexpr int kDoneIcon = 4;
  static constexpr int kPageKeyRows = 10;

  // The background is kind 5627 of the list key, the icons kinds 3 and 4
  // of the icon key; the root is the owner's current one.
  ztrTopicListBox(ztrTopicListOwner* owner, const zafResourceKey& listKey, const zafResourceKey& iconKey);
  ~ztrTopicListBox() override;

  // The window, with the style given plus owner drawing of fixed rows and
  // no integral height.
  BOOL Create(DWORD style, const RECT& rect, afxWnd* parent, UINT id);

  // zwdListBox
  int CreateDrawItems() override;
  void DrawRow(int row, bool current, bool selected) override;
  void EraseBelowRows(HDC dc, const RECT& rect) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;

  // The root (null: none); the old root forgets the list.
  void SetTopicRoot(ztrTopicRoot* root);
  ztrTopicRoot* GetTopicRoot() const { return m_root; }
  ztfTreeNode* GetSelectedNode() const;
  ztfTreeNode* GetRowNode(int row) const;

  // Rebuilds every row from the owner's current root and selects its
  // current node's row.
  ZBS_NODISCARD zbsStatus Refill();
  ZBS_NODISCARD zbsStatus Fill();
  ZBS_NODISCARD zbsStatus InsertRows(int first, int count);
  ZBS_NODISCARD zbsStatus DeleteRows(int first, int count);
  void InvalidateRows(int first, int count);
  void SelectRow(int row);
  // 1 when the list scrolls to bring the row a quarter page below the top.
  int EnsureVisible(int row);
  // Starts a smooth scroll towards the top row.
  void ScrollTo(int top);
  void SetTopRow(int row);
  void UpdateScrollBar();
  // The widest name's room (level × indent + text + 30), or the limit kept
  // when one is wider; 3 without a device context.
  ZBS_NODISCARD zbsStatus MeasureWidth(int* limit);
  // The text cut with "..." to the room, or as it is when it fits.
  std::string FitText(const std::string& text, int room, const zwdLogFont& font) const;

  void Suspend();
  void Resume();
  void SetOpen(bool open) { m_open = open; }
  bool IsOpen() const { return m_open; }

  int GetHoverRow() const { return m_hoverRow; }
  int GetTargetTop() const { return m_targetTop; }
  int GetCurrentTop() const { return m_currentTop; }
  int GetScrollStep() const { return m_scrollStep; }
  int GetIndent() const { return m_indent; }
  // What the row shows after it was last drawn (for the tests).
  const std::string& GetDrawnText() const { return m_drawnText; }
  std::uint32_t GetDrawnIcon() const { return m_icon.GetSubImage(); }
  // The name the hover's tool tip shows; empty without one.
  const std::string& GetToolTipText() const { return m_tipText; }

 protected:
  void OnTimer(UINT_PTR id);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnMouseMove(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);

 private:
  int RowsThatFit() const;
  void SetHoverRow(int row);
  void EndHover();
  const zwdLogFont& RowFont(const ztfTreeNode* node, bool selected) const;

  ztrTopicListOwner* m_owner;
  ztrTopicRoot* m_root = nullptr;
  zafResourceKey m_listKey;
  zwdDraw m_pageRoot;
  zafResourceKey m_iconKey;
  zwdTile m_pageTile;
  zwdTile m_rowTile;
  zwdText m_text;
  zwdBitmap m_icon;
  zwdBorder m_frame;
  std::uint16_t m_indent = 0;
  int m_currentTop = 0;
  int m_targetTop = 0;
  int m_scrollStep = 0;
  UINT_PTR m_timer = 0;
  bool m_open = false;
  int m_savedTop = 0;
  int m_pendingRow = -1;
  int m_hoverRow = -1;
  bool m_suspended = false;
  std::string m_drawnText;
  std::string m_tipText;
};
