// zinInterviewTree: the interview nodes of one form set for one interview
// kind, the compiled interview they come from (through the item reader), the
// outline that shows them and the listener that adds and removes nodes as
// form copies and table rows come and go.
//
// Kind 0 is the whole interview of the form set (every item set under block
// 3302); kinds 1 and 2 read the set of block 3300 or 3301. With an outline,
// the tree's top-level nodes are shown under a host node (by default the
// outline's root, so a kind-0 tree fills the outline's top level), sorted
// among the host's other children by the host position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "interview/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "returnmodel/model/ztfFormReference.h"

class zbsStream;
class zfdFormDefBase;
class zfdInterviewItemRecord;
class zinFormSetListener;
class zinInterviewNode;
class zinItemReader;
class zinInterviewItemManagerStateEntry;
class zinNodeLocator;
class zouOutline;
class ztfCopyPath;
class ztfForm;
class ztfFormBase;
class ztfFormSetBase;
class ztfTreeNode;

namespace zin {
// Most nodes one tree holds at once; compiled data that would make more (items
// that list their children many times over, say) gives zbs::kCapacity.
inline constexpr std::uint32_t kMaxNodes = 20000;
}  // namespace zin

// What a tree asks of the item group that follows it (the question flow is
// built above this layer).
class zinTreeFollower {
 public:
  virtual bool IsTracking() const = 0;
  virtual void SetTracking(bool on) = 0;
  // Whether the flow now stands on the node or below it and keeps it.
  virtual bool KeepRemovedNode(zinInterviewNode* node) = 0;
  virtual void NodeRemoved(zinInterviewNode* node, zinInterviewNode* owner) = 0;
  virtual void ForgetTree(class zinInterviewTree* tree) = 0;

 protected:
  ~zinTreeFollower() = default;
};

// One field a topic deletion clears: in one row, or (table not 0) in every
// row of that table.
struct zinTopicClear {
  std::unique_ptr<ztfFormReference> form;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  std::uint16_t table = 0;
};

class zinInterviewTree : public zbsObject {
 public:
  // hostPosition -1: after the host's children.
  zinInterviewTree(zbsStatus* status, ztfFormSetBase* formSet, std::uint32_t kind, zouOutline* outline,
                   ztfTreeNode* host, std::int32_t hostPosition);
  ~zinInterviewTree() override;
  zinInterviewTree(const zinInterviewTree&) = delete;
  zinInterviewTree& operator=(const zinInterviewTree&) = delete;

  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  zinItemReader* GetReader() const { return m_reader.get(); }
  zinInterviewNode* GetRoot() const { return m_root; }
  zouOutline* GetOutline() const { return m_outline; }
  ztfTreeNode* GetHost() const { return m_host; }
  std::int32_t GetHostPosition() const { return m_hostPosition; }
  std::uint32_t GetKind() const { return m_kind; }

  void SetStateId(std::uint16_t id) { m_stateId = id; }
  std::uint16_t GetStateId() const { return m_stateId; }
  void SetItemGroup(zinTreeFollower* group);
  zinTreeFollower* GetItemGroup() const { return m_group; }
  // True while the tree is being destroyed (its follower is told last).
  bool IsClosing() const { return m_closing; }

  std::uint16_t GetRootChildCount() const;
  zinInterviewNode* GetRootChild(std::uint16_t index) const;

  zinInterviewNode* FindNodeForItem(zbsStatus* status, ztfFormBase* form, std::uint16_t field, std::uint16_t row,
                                    int* found, bool fallback);
  zinInterviewNode* FindNodeForField(zbsStatus* status, ztfFormBase* form, std::uint16_t field,
                                     std::uint16_t row, int* found);
  static int FindItemForField(zbsStatus* status, std::uint32_t kind, zfdFormDefBase* setDefinition,
                              ztfFormBase* form, std::uint16_t field);
  zinInterviewNode* FindNodeByNameAndPath(zbsStatus* status, const zinNodeLocator& locator);
  zinInterviewNode* FindNodeForCopy(zbsStatus* status, const zfdInterviewItemRecord& record,
                                    const ztfCopyPath& path, bool parentItem);
  void RemoveNode(zbsStatus* status, zinInterviewNode* node, bool notify);
  void DeleteTopicData(zbsStatus* status, zinInterviewNode* node);

  // Saved tree state: the open flags, marks, states, indicators and names of
  // the nodes, kept under the state id in the form set's interview item
  // manager state list (nothing is kept while the state id is 0).
  // The entry of the state id, the list made when absent; the tree becomes
  // its owner, so the entry captures the tree's state when the return is
  // saved. Null without a state id.
  zinInterviewItemManagerStateEntry* GetStateEntry(zbsStatus* status);
  // The entry captures the tree's state now; on a failure its state is
  // discarded.
  void SaveState(zbsStatus* status);
  // Clears the nodes' display state and reads the saved state back, with
  // the outline told once that the whole tree changed.
  void RestoreState(zbsStatus* status);
  // The entry stops referring to the tree (the tree calls it when it goes).
  void DetachState();
  // The entry's saved state is emptied.
  void DiscardState();
  // The root's subtree state in a text stream.
  void WriteTreeState(zbsStatus* status, zbsStream* stream);
  void ReadTreeState(zbsStatus* status, zbsStream* stream);

  // Form-set listener work (also called directly).
  void AddNodes(zbsStatus* status, ztfForm* form, std::uint16_t table, std::uint16_t row);
  void RemoveNodes(zbsStatus* status, ztfForm* form, std::uint16_t table, std::uint16_t row);
  void RemoveTableNodes(zbsStatus* status, ztfForm* form, const zbsId8& tableKey);
  // Removes the node unless the item group keeps it; deletes it.
  void DropNode(zbsStatus* status, zinInterviewNode* node);
  // Counts a live node; false with zbs::kCapacity beyond the tree's limit.
  bool NoteNodeMade(zbsStatus* status);
  void NoteNodeGone() {
    if (m_nodesMade > 0) --m_nodesMade;
  }

 private:
  // Takes every node out of the host and deletes it; the root stays.
  void DropAllNodes();
  // Calls `each` for every interview item of the form (and table), block by
  // block, until the status is set; the items are released afterwards.
  void ForEachFormItem(zbsStatus* status, ztfForm* form, const zbsId8& tableKey,
                       const std::function<void(zfdInterviewItemRecord&)>& each);
  // The node an item of the copy path hangs under: the root for a top-level
  // item, else its parent item's node for the copy (null when there is none).
  zinInterviewNode* ParentNodeFor(zbsStatus* status, zfdInterviewItemRecord& item, const ztfCopyPath& path);
  void GatherTopicData(zbsStatus* status, zinInterviewNode* node, std::vector<struct zinTopicClear>* clears,
                       std::vector<std::unique_ptr<ztfFormReference>>* removable);

  // The entry of the state id when the list and the entry exist (nothing is
  // made).
  zinInterviewItemManagerStateEntry* FindStateEntry() const;

  ztfFormSetBase* m_formSet;
  std::unique_ptr<zinItemReader> m_reader;
  zinInterviewNode* m_root = nullptr;
  std::unique_ptr<zinFormSetListener> m_listener;
  zouOutline* m_outline;
  ztfTreeNode* m_host = nullptr;
  // The host given at construction (null: the outline's root by default).
  ztfTreeNode* m_givenHost = nullptr;
  std::int32_t m_hostPosition;
  std::uint32_t m_kind;
  zinTreeFollower* m_group = nullptr;
  std::uint16_t m_stateId = 0;
  std::uint32_t m_nodesMade = 0;
  bool m_closing = false;
};
