// The review walker: the walk through the review topics the user chose on
// the Review step. Its items are the review items of the review screen
// (10401, or 10613 for a form set whose definition carries 0x20000), each
// a condition node (class 2605) that the help library's topic index makes.
// Build adds the chosen items under the review topic of the step's topic
// list and evaluates them; the walk then steps through the nodes of their
// condition trees: locator nodes (2602, 2603) are its stops, every node it
// passes is marked seen (tree-node mark 1, the topic list's done icon),
// each stop becomes the current node of the topic list, and each gives the
// pages (a node description) the question handler shows.
//
// The help library is a layer above: it installs its topic index as a
// ztrReviewIndex. Without one the review has no items, and a Review step
// shows no review topics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrBusyDialog.h"

class ztfConditionNode;
class ztfFormSetBase;
class ztfTreeIterator;
class ztfTreeNode;
class zouNodeDescription;
class ztrView;

// The review items of one review screen.
class ztrReviewItems {
 public:
  virtual ~ztrReviewItems() = default;
  virtual std::uint16_t GetCount() const = 0;
  // A new condition node for the item; null with a status.
  virtual std::unique_ptr<ztfConditionNode> MakeItem(zbsStatus* status, std::uint16_t index) = 0;
  // The item's kind: 2 for a tip.
  virtual std::uint32_t GetItemKind(std::uint16_t) const { return 0; }
  // Whether the item offers its own print choice.
  virtual bool HasPrintChoice(std::uint16_t) const { return false; }
  // Prints the item on the printer settings; zaf::kNotBuilt when it cannot.
  ZBS_NODISCARD virtual zbsStatus PrintItem(std::uint16_t index, void* printTarget);
};

// The help library's topic index as the review sees it.
class ztrReviewIndex {
 public:
  virtual ~ztrReviewIndex() = default;
  // The items of the review screen for the form set; null (status 0) when
  // it has none.
  virtual std::unique_ptr<ztrReviewItems> CreateReviewItems(zbsStatus* status, ztfFormSetBase* formSet,
                                                            std::uint16_t screen) = 0;
};
// Installs the index (null removes it); answers the one before.
ztrReviewIndex* ztrSetReviewIndex(ztrReviewIndex* index);
ztrReviewIndex* ztrGetReviewIndex();

namespace ztr {
// Node classes of the walk.
inline constexpr std::uint16_t kNodeReviewItem = 2602;
inline constexpr std::uint16_t kNodeReviewPlace = 2603;
inline constexpr std::uint16_t kNodeCondition = 2605;
inline constexpr std::uint16_t kScreenReview = 10401;
inline constexpr std::uint16_t kScreenStateReview = 10613;
// Whether the node is a stop of the walk (class 2602 or 2603).
bool IsReviewStop(const ztfTreeNode* node);
}  // namespace ztr

class ztrReviewWalker {
 public:
  // The "One moment..." notice of a build: five frames of bitmap 8002.
  static constexpr std::uint16_t kBusyAnimation = 8002;
  static constexpr int kBusyFrames = 5;

  // The walk over the review items of the view's document's form set
  // (10250 without one or without items to walk). `selection` names the
  // chosen items by index (null: every item); the first chosen item
  // becomes the current one.
  ztrReviewWalker(zbsStatus* status, ztrView* view, const std::vector<bool>* selection);
  virtual ~ztrReviewWalker();
  ztrReviewWalker(const ztrReviewWalker&) = delete;
  ztrReviewWalker& operator=(const ztrReviewWalker&) = delete;

  // Starts over from the first chosen item: 10250 when none is chosen.
  ZBS_NODISCARD virtual zbsStatus Reset();
  // Adds the chosen items under the review topic and evaluates them, then
  // stands at the first chosen item.
  ZBS_NODISCARD virtual zbsStatus Build();
  // The next (previous) stop of the walk, selected in the topic list; null
  // at the end (start) or with a status.
  virtual ztfTreeNode* NextNode(zbsStatus* status);
  virtual ztfTreeNode* PrevNode(zbsStatus* status);
  // The pages of the next stop that can be described; null when the walk
  // is done.
  std::unique_ptr<zouNodeDescription> GetNextContext(zbsStatus* status);
  // The pages of the previous stop; null at the start.
  std::unique_ptr<zouNodeDescription> GetPrevContext(zbsStatus* status);
  // The pages of the node (an item's first stop for a node that is none),
  // and the walk goes on from there.
  std::unique_ptr<zouNodeDescription> GetContextForNode(zbsStatus* status, ztfTreeNode* node);
  // The description of a stop: 10250 for a node that is none.
  virtual std::unique_ptr<zouNodeDescription> MakeContext(zbsStatus* status, ztfTreeNode* node);

  bool NeedsBuild() const { return m_needsBuild != 0; }
  bool IsDone() const { return m_done != 0; }
  bool HasFailed() const { return m_failed != 0; }
  // Whether a stop lies before the current one.
  bool CanGoBack() const;
  ztfTreeNode* GetCurrentNode() const { return m_currentNode; }
  // The current item (its condition node), the one before it in the walk;
  // null for none.
  ztfTreeNode* GetCurrentItem() const;
  ztfTreeNode* GetPreviousItem() const;
  // The current item's index among all items (-1: none), its kind and
  // print choice.
  int GetCurrentIndex() const { return m_current; }
  std::uint32_t GetCurrentKind() const;
  bool CurrentHasPrintChoice() const;
  ZBS_NODISCARD zbsStatus PrintCurrentItem(void* printTarget);
  // 0 before the first stop, 1 on a stop, 2 when done (the refund
  // monitor's colours).
  int GetWalkState() const;
  std::uint16_t GetItemCount() const;
  std::uint16_t GetSelectedCount() const;
  std::uint16_t GetPosition() const { return m_position; }
  // The busy notice while a build runs.
  const ztrBusyDialog& GetBusyDialog() const { return m_busy; }

 protected:
  virtual void ShowBusy();
  virtual void HideBusy();

 private:
  bool IsSelected(int index) const;
  int NextSelected(int from, bool forward) const;
  // Opens the condition iterator of the selected item at the position.
  ZBS_NODISCARD zbsStatus OpenCondition(std::uint16_t position);
  // To the next (previous) chosen item: false at the end (start); at the
  // end going forward the walk is done.
  bool Advance(zbsStatus* status, bool forward);
  ztfTreeNode* Step(zbsStatus* status, bool forward);
  // The first stop in the node's subtree; the nodes passed are marked.
  ztfTreeNode* FindLocator(zbsStatus* status, ztfTreeNode* node);
  ZBS_NODISCARD zbsStatus SelectNode(ztfTreeNode* node);
  // Stands at the node: its item becomes current.
  ZBS_NODISCARD zbsStatus PositionAt(ztfTreeNode* node);
  void RemoveConditions();
  ztfTreeNode* FindReviewTopic(zbsStatus* status);

  ztrView* m_view;
  ztfFormSetBase* m_formSet = nullptr;
  std::unique_ptr<ztrReviewItems> m_items;
  std::vector<bool> m_selection;
  // The condition node of each chosen item once built (owned by the topic
  // list's tree), in walking order.
  std::vector<ztfTreeNode*> m_conditions;
  std::vector<int> m_conditionItems;
  std::unique_ptr<ztfTreeIterator> m_iterator;
  ztfTreeNode* m_currentNode = nullptr;
  int m_current = -1;
  int m_previous = -1;
  std::uint16_t m_position = 0;
  std::uint32_t m_firstStep = 1;
  std::uint32_t m_needsBuild = 1;
  std::uint32_t m_done = 0;
  std::uint32_t m_failed = 0;
  // "One moment..." while a build runs: its icon moves on one frame with
  // each item added.
  ztrBusyDialog m_busy{kBusyAnimation, kBusyFrames, false};
};
