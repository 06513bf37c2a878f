// ztfItemGroup: one level of the guided interview's question flow over a
// form set.
//
// The group holds an ordered list of item sets (an interview sequence,
// zinAnswerItemSet, or a single prepared page, zinActionItemSet), each with
// its answers, and walks them: Next starts the first set that has something
// to ask, advances to the next answer or set and reports the state reached
// (1 a question, 3 and 2 the stops of kinds '6' and '7', 4 the level is
// finished); Previous steps back. A set may open a nested group (a
// sub-interview); the outer group forwards every step to it until it
// finishes.
//
// The group also keeps the interview trees that follow it (by kind), the
// forms the interview created for it (removed again when they stay untitled
// and untouched) and, with an item number, its entry in the form set's
// state list.
//
// Saved state, text streams of lines (every number followed by a newline):
//   first:  position, kind character, state; 1 when there are sets, then
//           the set count and per set its class id (1401 or 1402) and the
//           set's own record;
//   second: 1 when there are sets, then the set count and each set's
//           answers.
// While the first is written a nested group is folded away: the level is
// written as if it stood at its question (kind '4', state 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinPCMStateList.h"
#include "interview/zinScreen.h"

class zbsStream;
class zinAnswerItemSet;
class zinInterviewItemManager;
class zinInterviewNode;
class zinItemSet;
class zinQuestionScreen;
class ztfFormReference;
class ztfFormSetBase;

namespace zin {
// States of a group.
inline constexpr std::uint32_t kGroupRestarted = 0;
inline constexpr std::uint32_t kGroupQuestion = 1;
inline constexpr std::uint32_t kGroupStop7 = 2;
inline constexpr std::uint32_t kGroupStop6 = 3;
inline constexpr std::uint32_t kGroupFinished = 4;
// Most answers all sets of a group keep together.
inline constexpr std::size_t kMaxGroupAnswers = 50;
}  // namespace zin

class ztfItemGroup : public zbsObject, public zinTreeFollower, public zinPCMStateOwner, public zinScreenOwner {
 public:
  using SetList = std::vector<std::unique_ptr<zinItemSet>>;

  // With an item number the group fetches its state entry.
  ztfItemGroup(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t itemNumber, std::uint16_t mode);
  ~ztfItemGroup() override;
  ztfItemGroup(const ztfItemGroup&) = delete;
  ztfItemGroup& operator=(const ztfItemGroup&) = delete;

  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  std::uint16_t GetMode() const { return m_mode; }

  // --- sets
  // Removes untitled forms, ends the nested group, deletes the sets.
  void Reset(zbsStatus* status) override;
  // Takes the sets and starts the first: 1104 for a list without sets (the
  // group stays as it was), 1101 when the first set has nothing to ask.
  void Start(zbsStatus* status, std::unique_ptr<SetList> list);
  // Hands the list's first set to the current interview sequence, else
  // starts the list.
  void Restart(zbsStatus* status, std::unique_ptr<SetList> list);
  std::uint16_t GetSetCount() const { return static_cast<std::uint16_t>(m_sets.size()); }
  zinItemSet* GetSetAt(std::uint16_t i) const { return i < m_sets.size() ? m_sets[i].get() : nullptr; }
  std::uint16_t GetPosition() const { return m_position; }
  std::uint8_t GetKind() const { return m_kind; }

  // --- walking
  // The answer the user gave (a button caption, a text): the next step
  // stores it as the current answer's text.
  void SetPromptText(const std::string& text) { m_prompt = text; }
  void Next(zbsStatus* status, std::uint32_t* out, bool* finished);
  void Previous(zbsStatus* status);
  bool HasPrevious() const;
  // The state of the innermost active group.
  std::uint32_t GetState() const;
  // The nested groups' prompt texts, each with a newline, then this one's.
  std::string GetPromptText() const;

  // --- trees and forms
  void AddTree(zinInterviewTree* tree, bool toInnermost);
  zinInterviewTree* FindTree(std::uint32_t kind) const;
  void RemoveTree(zinInterviewTree* tree);
  std::uint16_t GetTreeCount() const { return static_cast<std::uint16_t>(m_trees.size()); }
  void AddFormReference(zbsStatus* status, const ztfFormReference& reference);
  void RemoveUntitledForms(zbsStatus* status);

  // `other` stands in for `node` (a topic its tree rebuilt): every
  // interview sequence re-resolves its start and moves its frames to
  // `other`; when one changed, the level counts as restarted (kind and
  // state 0).
  void RebindNode(zbsStatus* status, zinInterviewNode* node, zinInterviewNode* other);

  // --- nested groups
  void BeginNested(std::unique_ptr<ztfItemGroup> nested, const std::string& text, std::uint32_t kind,
                   std::uint32_t flag);
  void EndNested(zbsStatus* status, bool restore);
  bool IsNestedActive() const { return m_nested && m_nestedFinished == 0; }
  void MarkNestedFinished() { m_nestedFinished = 1; }
  bool IsNestedFinished() const { return m_nested && m_nestedFinished != 0; }
  ztfItemGroup* GetNested() const { return m_nested.get(); }
  // This group, or the innermost active nested group.
  ztfItemGroup* Innermost();
  const ztfItemGroup* Innermost() const;

  // --- state entry (in the form set's zinPCMStateList, under the item
  // number; the group is the entry's owner while it has one)
  void GetStateEntry(zbsStatus* status);
  zinPCMStateEntry* GetEntry() const { return m_entry; }
  void ClearStateEntry(zbsStatus* status);
  void SetItemNumber(zbsStatus* status, std::uint16_t number);
  std::uint16_t GetItemNumber() const { return m_itemNumber; }
  void CaptureState(zbsStatus* status);
  void RestoreState(zbsStatus* status);
  void WriteState(zbsStatus* status, zbsStream* stream) override;
  // 1 when the state was restored.
  int ReadState(zbsStatus* status, zbsStream* stream) override;
  void WriteAnswers(zbsStatus* status, zbsStream* stream) override;
  int ReadAnswers(zbsStatus* status, zbsStream* stream) override;

  // --- the current set of the innermost active group
  zinItemSet* GetCurrentSet() const;
  // The current set when it is an interview sequence, else null.
  zinAnswerItemSet* GetCurrentAnswerSet() const;
  // The last interview sequence among the sets.
  zinAnswerItemSet* GetLastAnswerSet() const;
  zinInterviewItemManager* GetItemManager() const;
  zinQuestionScreen* GetScreen() const;
  zinInterviewNode* GetCurrentNode() const;
  zinInterviewNode* GetKeptNode() const;

  // --- zinScreenOwner: the owner of the items of every screen the group's
  // sets show. Unbound answers are values of the current frame of the
  // innermost group's current interview sequence (the answer key is the
  // variable, the number its slot) and chosen topics its object variables;
  // without a sequence there is nowhere to keep them (zin::kNoItemOwner).
  // Forms the items create are this group's, removed again while they stay
  // untitled; a pressed button's caption is the answer the next step takes.
  ztfFormSetBase* GetItemFormSet() override { return m_formSet; }
  ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) override;
  ZBS_NODISCARD zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) override;
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) override;
  ZBS_NODISCARD zbsStatus SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                               std::uint16_t number) override;
  ZBS_NODISCARD zbsStatus ItemFormCreated(const ztfFormReference& reference) override;
  ZBS_NODISCARD zbsStatus ItemButtonPressed(const zbsString& caption) override;
  zinInterviewNode* GetItemCurrentNode() override { return GetCurrentNode(); }
  // The current tree of the group's last interview sequence.
  zinInterviewTree* GetScreenTree() override;
  // The data-object store that gives the help pane its field texts (not
  // owned; none until the application gives one). A nested level takes the
  // store of the level that begins it.
  ztfDataObjectSource* GetScreenTextSource() override { return m_textSource; }
  void SetScreenTextSource(ztfDataObjectSource* source) { m_textSource = source; }
  std::uint16_t GetScreenMode() override { return m_mode; }
  // To the item manager of the current interview sequence.
  void SetScreenPendingRecord(std::unique_ptr<zfdKindedRecord> record) override;

  // --- zinTreeFollower
  bool IsTracking() const override { return m_tracking != 0; }
  void SetTracking(bool on) override { m_tracking = on ? 1 : 0; }
  bool KeepRemovedNode(zinInterviewNode* node) override;
  void NodeRemoved(zinInterviewNode* node, zinInterviewNode* owner) override;
  void ForgetTree(zinInterviewTree* tree) override;
  // The first status a tree's notice met (the notices cannot answer one);
  // reading it clears it.
  ZBS_NODISCARD zbsStatus TakeNoticeStatus();

 private:
  // The step itself; Next reports its failures.
  void NextStep(zbsStatus* status, std::uint32_t* out, bool* finished);
  void NextSet(zbsStatus* status, std::uint32_t* out, bool* finished);
  // The current set drops the answers after its current one and every
  // later set is cleared.
  void TrimAfterCurrent();
  // With more than 50 answers, the first set with a current answer drops
  // its first.
  void LimitAnswers();
  std::size_t CountAnswers() const;
  void StateFromKind();
  void ForgetLaterStates();
  // The nested group's trees of kinds 1, 2 and 0 are added to this group;
  // false (and 3) when there is no room to take them all.
  bool TakeNestedTrees(zbsStatus* status);
  ztfItemGroup* InnermostMutable() const;
  // The current set of this group (not of a nested one) when it is an
  // interview sequence.
  zinAnswerItemSet* GetCurrentAnswerSetHere() const;

  ztfFormSetBase* m_formSet;
  ztfDataObjectSource* m_textSource = nullptr;
  SetList m_sets;
  std::vector<zinInterviewTree*> m_trees;
  std::uint16_t m_position = 0;
  std::uint16_t m_mode;
  std::vector<std::unique_ptr<ztfFormReference>> m_forms;
  std::uint8_t m_kind = 0;
  std::uint32_t m_state = 0;
  std::uint16_t m_itemNumber = 0;
  std::string m_prompt;
  std::uint16_t m_nestedFinished = 0;
  std::uint16_t m_tracking = 1;
  std::unique_ptr<ztfItemGroup> m_nested;
  std::string m_returnText;
  std::uint32_t m_returnKind = 0;
  std::uint32_t m_returnFlag = 0;
  zinPCMStateEntry* m_entry = nullptr;
  zbsStatus m_noticeStatus = 0;
};
