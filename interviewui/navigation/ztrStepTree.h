// The step tree of a document: the topic root of each interview step, built
// from the step menus (RCDATA 21000-21010 of the program's own resources)
// and filtered for the return, and the interview trees the screen
// components walk, each for a form set and a kind (1 interview, 2
// planning). Both are built on first use and cached.
//
// Step menu: entries of a 16-bit screen id, a caption ending in 0 and a
// 16-bit level (0 top, 1 under the last level-0 entry, 2 under the last
// level-1 entry), little-endian, closed by the id 0xFFFF. Topic-table
// header (RCDATA 21011): a name ending in 0 and the 16-bit value every
// topic item carries. Reads are bounded by the resource: a menu cut short
// answers ztr::kUnavailable like a missing one; an entry without a parent
// to hang under (level 2 before any level 1) is skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "returnmodel/base/ztfEventHub.h"

class zinInterviewTree;
class ztfFormSetBase;
class ztfTaxReturn;
class ztrEntityDocument;

// What a step tree asks of its document and of the return's navigation.
class ztrStepTreeHost {
 public:
  virtual ~ztrStepTreeHost() = default;
  virtual ztfTaxReturn* GetReturn() = 0;
  // The main (federal) return's form set, or null.
  virtual ztfFormSetBase* GetMainFormSet() = 0;
  // The return's state form sets in navigation order.
  virtual std::vector<ztfFormSetBase*> GetStateFormSets() = 0;
  // The main form set is one of the two business form sets.
  virtual bool IsBusinessReturn() = 0;
  // The main return's definition lists planner forms.
  virtual bool IsPlanningMode() = 0;
  // The step (1-7) a screen id belongs to; 0 for none.
  virtual std::uint16_t GetStepOfScreen(std::uint16_t screenId) = 0;
  // The document as the interview's entities know it (its e-file status).
  virtual ztrEntityDocument* GetEntityDocument() = 0;
};

class ztrStepTree {
 public:
  static constexpr std::uint32_t kInterviewKind = 1;
  static constexpr std::uint32_t kPlanningKind = 2;

  // Reads the topic-table header from the application's resources:
  // ztr::kUnavailable when it is missing or cut short.
  ztrStepTree(zbsStatus* status, ztrStepTreeHost* host);
  ~ztrStepTree();
  ztrStepTree(const ztrStepTree&) = delete;
  ztrStepTree& operator=(const ztrStepTree&) = delete;

  // The step's root, built for the form set (the main one unless the form
  // set is federal) when not cached; null with the status of a menu that
  // is missing or cut short.
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step, ztfFormSetBase* formSet);
  // The form set's (null: the main one's) cached tree of the kind; with a
  // non-zero kind, one built under the topic item of the screen when there
  // is none yet. Null when there is no such topic or the tree cannot be
  // built.
  zinInterviewTree* GetInterviewTree(zbsStatus* status, std::uint16_t screenId, std::uint32_t kind,
                                     ztfFormSetBase* formSet);
  zinInterviewTree* GetInterviewTreeFor(zbsStatus* status, ztrTopicRoot* root, std::uint32_t kind,
                                        std::uint16_t screenId, ztfFormSetBase* formSet);
  // Deletes the cached trees of the form set (null: the main one).
  ZBS_NODISCARD zbsStatus ReleaseInterviewTrees(ztfFormSetBase* formSet);
  // Every root gets its step number again and loses its current node.
  void ResetRoots();
  void LockRoots();
  void UnlockRoots();
  // Removes from the Review step's topic of the main form set the nodes
  // that are not topic items.
  void PruneReviewTopic(zbsStatus* status);

  std::uint16_t GetTableValue() const { return m_tableValue; }
  std::size_t GetRootCount() const { return m_roots.size(); }
  std::size_t GetTreeCount() const { return m_trees.size(); }

  // Building steps.
  ZBS_NODISCARD zbsStatus BuildStepMenu(std::uint16_t step, ztrTopicRoot* root, ztfFormSetBase* formSet);
  ZBS_NODISCARD zbsStatus ReadStepMenu(std::uint16_t id, ztrTopicRoot* root, ztfFormSetBase* formSet,
                                       const std::string& title = "");
  // Whether an entry goes into the tree; the caption may change.
  bool KeepMenuEntry(std::uint16_t screenId, std::uint16_t level, ztfFormSetBase* formSet, std::string* caption);
  ZBS_NODISCARD zbsStatus BuildStateMenus(ztrTopicRoot* root);
  ZBS_NODISCARD zbsStatus BuildStateReviewMenus(std::uint16_t id, ztrTopicRoot* root);

 private:
  ztrStepTreeHost* m_host;
  std::vector<std::unique_ptr<ztrTopicRoot>> m_roots;
  // Their nodes hang in the roots: they go first.
  std::vector<std::unique_ptr<zinInterviewTree>> m_trees;
  std::uint16_t m_tableValue = 0;
};

// Listens on a return for form sets that go (event kind 14) and releases
// the step tree's interview trees of each.
class ztrFormSetListener : public ztfEventListener {
 public:
  // Registers at the return's hub; its status when that fails.
  ztrFormSetListener(zbsStatus* status, ztfTaxReturn* ret, ztrStepTree* tree);
  ~ztrFormSetListener();
  ztrFormSetListener(const ztrFormSetListener&) = delete;
  ztrFormSetListener& operator=(const ztrFormSetListener&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;

 private:
  ztfTaxReturn* m_return = nullptr;
  ztrStepTree* m_tree;
};

// A caption with its first "%s" replaced by the text (the caption is never
// used as a format).
std::string ztrFormatCaption(const std::string& caption, const std::string& text);
