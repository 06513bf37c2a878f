// The outline of topics: a tree under a hidden root that the interview
// screens show as a flat list of rows. Interview trees hang their nodes into
// it; the outline decides which nodes are shown, keeps the current node,
// reports every change through its change note, answers rows, searches
// topics and saves its display state with the return.
//
// zouNavigationOutline is the row view: its change note is a row translator
// that turns tree changes into OnRowsChanged calls (kind 1 rows inserted, 2
// rows deleted, 3 rows changed, 4 the selection moved) and keeps the row
// count. The screens implement OnRowsChanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/base/ztfChangeNote.h"
#include "returnmodel/base/ztfTreeNode.h"

class zbsStream;
class zouOutlineStateEntry;
class ztfDataKey;
class ztfTaxReturn;

namespace zou {
// Change codes of the outline's reports.
inline constexpr std::uint32_t kNodeChanged = 3;
inline constexpr std::uint32_t kSubtreeRebuilt = 4;
// Row changes the navigation outline reports.
inline constexpr std::uint16_t kRowsInserted = 1;
inline constexpr std::uint16_t kRowsDeleted = 2;
inline constexpr std::uint16_t kRowsChanged = 3;
inline constexpr std::uint16_t kSelectionMoved = 4;
inline constexpr std::uint16_t kNoRow = 0xFFFF;
// Node states of the collapse filter.
inline constexpr std::int32_t kExpanded = 1;
inline constexpr std::int32_t kCollapsed = 2;
}  // namespace zou

class zouOutline : public zbsObject, public ztfTreeOutline {
 public:
  static constexpr std::uint16_t kClassId = 2400;

  // The hidden root is made, bound to the outline, of level -1 and open.
  zouOutline(zbsStatus* status, ztfTaxReturn* ret);
  // Detaches from its state entry, deletes the root with every node still
  // under it, and the change note.
  ~zouOutline() override;
  zouOutline(const zouOutline&) = delete;
  zouOutline& operator=(const zouOutline&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }
  virtual bool IsKindOf(std::uint16_t classId) const { return classId == kClassId; }
  virtual void DisableNotifications() { m_notify = 0; }
  virtual void EnableNotifications() { m_notify = 1; }
  virtual void Search(zbsStatus* status, const std::string& text, zbsPtrArray* hits);
  // The row filter; every node of a plain outline is shown.
  virtual bool Accepts(const ztfTreeNode* node) const;

  // --- ztfTreeOutline
  ztfTreeNode* GetHiddenRoot() const override { return m_root.get(); }
  ztfTreeNode* GetCurrentNode() const override { return m_current; }
  void SetCurrentNode(zbsStatus* status, ztfTreeNode* node) override;
  bool NotificationsEnabled() const override { return m_notify != 0 && m_note != nullptr; }
  ztfChangeNote* GetChangeNote() override { return m_note.get(); }

  // Installs the change note (the outline owns it).
  void SetChangeNote(std::unique_ptr<ztfChangeNote> note) { m_note = std::move(note); }
  // Clears the note, fills it and sends it when notifications are on.
  void Report(zbsStatus* status, std::uint32_t code, ztfTreeNode* node, int selected, ztfTreeNode* second);

  void AddNode(zbsStatus* status, ztfTreeNode* node, int position = -1);
  void RemoveNode(zbsStatus* status, ztfTreeNode* node);
  bool Contains(const ztfTreeNode* node) const;
  ztfTreeNode* FindNodeByKey(const ztfDataKey* key) const;
  ztfTreeNode* FirstAcceptedAncestor(const ztfTreeNode* node) const;

  // Rows: the shown nodes in depth-first order from 0.
  std::uint16_t CountOutlineNodes() const;
  ztfTreeNode* GetOutlineNodeAt(std::uint16_t index) const;
  std::int32_t GetCurrentRow() const;
  std::uint16_t GetRowOf(const ztfTreeNode* node) const;
  // The row of the node (of the current node), zou::kNoRow when it is not
  // shown or there is none.
  std::uint16_t IndexOfNode(const ztfTreeNode* node) const { return GetRowOf(node); }
  std::uint16_t GetCurrentIndex() const { return GetRowOf(m_current); }
  // Shown nodes of the node's subtree, the node included.
  std::uint16_t CountShownInSubtree(const ztfTreeNode* node) const;

  // --- saved display state
  void SetStateId(std::uint16_t id) { m_stateId = id; }
  std::uint16_t GetStateId() const { return m_stateId; }
  ztfTaxReturn* GetReturn() const { return m_return; }
  void WriteState(zbsStatus* status, zbsStream* stream);
  void ReadState(zbsStatus* status, zbsStream* stream);
  void SaveState(zbsStatus* status);
  bool HasSavedState() const;
  void RestoreState(zbsStatus* status);
  zouOutlineStateEntry* GetStateEntry(zbsStatus* status);
  void DetachState();

 protected:
  // The current node without a report.
  void SetCurrentDirect(ztfTreeNode* node) { m_current = node; }

 private:
  friend class zouRowTranslator;

  ztfTaxReturn* m_return;
  std::unique_ptr<ztfChangeNote> m_note;
  std::unique_ptr<ztfTreeNode> m_root;
  ztfTreeNode* m_current = nullptr;
  std::uint16_t m_notify = 0;
  std::uint16_t m_stateId = 0;
};

class zouNavigationOutline : public zouOutline {
 public:
  static constexpr std::uint16_t kClassId = 2404;

  // Installs the row translator; with notify 0 notifications start off.
  zouNavigationOutline(zbsStatus* status, ztfTaxReturn* ret, bool notify);

  std::uint16_t GetTypeId() const override { return kClassId; }
  bool IsKindOf(std::uint16_t classId) const override {
    return classId == kClassId || zouOutline::IsKindOf(classId);
  }
  // Recounts the rows first.
  void EnableNotifications() override;
  // Hits whose node is not shown point at the nearest shown ancestor.
  void Search(zbsStatus* status, const std::string& text, zbsPtrArray* hits) override;
  bool Accepts(const ztfTreeNode* node) const override;

  // Kind 1 rows inserted, 2 deleted, 3 changed, 4 the selection.
  virtual void OnRowsChanged(zbsStatus* status, std::uint16_t kind, std::uint16_t firstRow, std::uint16_t count,
                             std::uint16_t selected) = 0;

  void SetCollapseFilter(std::uint16_t on) { m_collapse = on; }
  std::uint16_t GetCollapseFilter() const { return m_collapse; }
  std::uint16_t GetRowCount() const { return m_rows; }
  // -1 recounts.
  void SetRowCount(std::int32_t value);

 private:
  std::uint16_t m_collapse = 0;
  std::uint16_t m_rows = 0;

  friend class zouRowTranslator;
};

// Depth-first iterator over the shown nodes of an outline (or of a node's
// subtree).
class zouOutlineIterator : public ztfTreeIterator {
 public:
  static constexpr std::uint16_t kClassId = 2405;
  explicit zouOutlineIterator(const zouOutline* outline);
  zouOutlineIterator(const zouOutline* outline, ztfTreeNode* subtree);
  std::uint16_t GetTypeId() const override { return kClassId; }
  ztfTreeNode* First() override;
  ztfTreeNode* Next() override;
  ztfTreeNode* Last() override;
  ztfTreeNode* Previous() override;

 private:
  const zouOutline* m_view;
};

// The change note of a navigation outline.
class zouRowTranslator : public ztfChangeNote {
 public:
  explicit zouRowTranslator(zouNavigationOutline* outline) : m_outline(outline) {}
  void Send(zbsStatus* status) override { Deliver(status); }
  void Deliver(zbsStatus* status);

 private:
  void ReportRows(zbsStatus* status, ztfTreeNode* node, std::int32_t difference, std::uint16_t count);

  zouNavigationOutline* m_outline;
};
