// zinInterviewNode: one topic of the guided interview in one return: the
// instance of one compiled interview item for one copy position of the
// forms the item fills.
//
// How the node reads a compiled item record: value 0 is the open mode (0
// always open, 1 open with its parent, 2 open when it or a descendant has
// entries), value 1 the open-first flag of its children's order, value 2
// the indicator its children take, value 3 the all-fields flag, value 4 the
// report flag of topic search; the first text names the parent item, the
// third is the help text; the first text list holds the keywords, the
// second the child item names, the third the copy keys of the selection
// code; the prompt parts are the title pieces (a literal, or the copy level
// whose form gives the title); the number table is the form table (a form
// key and the field numbers the topic covers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/base/ztfTreeNode.h"

class zfdInterviewItemRecord;
class zinInterviewTree;
class zinNodeChangeListener;
class zinNodeLocator;
class zinNodePosition;
class ztfForm;
class ztfFormBase;
class ztfFormReference;
class ztfFormSetBase;

namespace zin {
// Open modes of an item.
inline constexpr std::uint32_t kOpenAlways = 0;
inline constexpr std::uint32_t kOpenWithParent = 1;
inline constexpr std::uint32_t kOpenWithData = 2;
// The title of a copy level the node's copy path does not reach.
inline constexpr const char* kUntitled = "Untitled";

// What a compiled item record holds, in the node's terms.
std::string ItemName(const zfdInterviewItemRecord& record);
// The parent item's name; empty for a top-level item.
std::string ParentItemName(const zfdInterviewItemRecord& record);
std::uint16_t ChildNameCount(const zfdInterviewItemRecord& record);
// Child name n; empty with the status when it cannot be read (nothing when
// *status is already set).
std::string ChildName(zbsStatus* status, const zfdInterviewItemRecord& record, std::uint16_t n);
bool HasReportFlag(const zfdInterviewItemRecord& record);
// Whether the form table lists the field under the form key.
bool FormTableCovers(const zfdInterviewItemRecord& record, const zbsId8& formKey, std::uint16_t field);
// The words of a text split for topic search (see zouOutline::Search).
void SplitSearchWords(zbsStatus* status, const std::string& text, std::vector<std::string>* words);
}  // namespace zin

class zinInterviewNode : public ztfTreeNode {
 public:
  static constexpr std::uint16_t kClassId = 1409;
  struct FormEntry {
    ztfForm* form;
    std::uint16_t count;
  };

  // A node for the record under `parent` (an interview node or the tree's
  // root); takes the position. Item index -1: looked up. On failure the
  // caller deletes the node.
  zinInterviewNode(zbsStatus* status, zinInterviewNode* parent, const zfdInterviewItemRecord& record,
                   std::unique_ptr<zinNodePosition> position, std::int32_t itemIndex, bool refresh);
  // The tree's hidden root.
  explicit zinInterviewNode(zinInterviewTree* tree);
  ~zinInterviewNode() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  void ReadState(zbsStatus* status, zbsStream* stream) override;
  void ClearNames(zbsStatus*, bool) override {}
  void CloseAll(zbsStatus*, bool) override {}
  void Search(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
              bool recursive) override;
  // The text lower-cased and split, then Search.
  void SearchText(zbsStatus* status, const std::string& text, zbsPtrArray* hits, bool recursive);
  // The node's keywords alone, then every child's.
  void SearchLoaded(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits);

  // Fills the root with the tree's topics.
  void LoadItems(zbsStatus* status);
  void LoadChildren(zbsStatus* status, const zfdInterviewItemRecord& record, bool refresh);
  // Positions of an item under this node: one copy of this node's own
  // position without selection code, else one per table row or form copy
  // the code selects (only that row when `onlyRow` is not 0).
  void BuildPositions(zbsStatus* status, const zfdInterviewItemRecord& record,
                      std::vector<std::unique_ptr<zinNodePosition>>* list, const ztfFormReference* reference,
                      std::uint16_t onlyRow);

  zinInterviewTree* GetTree() const { return m_tree; }
  ztfFormSetBase* GetFormSet() const;
  std::uint32_t GetTreeKind() const;
  ztfForm* GetPositionForm(zbsStatus* status) const;
  ztfFormReference* GetPositionReference() const;
  std::uint16_t GetPositionKeyCount() const;
  zbsId8 GetPositionKey(std::uint16_t index) const;
  std::uint16_t GetCopyCount() const;
  const zinNodePosition* GetPosition() const { return m_position.get(); }
  bool GetHelpText(std::string* text) const;
  std::int32_t GetItemIndex() const { return m_itemIndex; }
  std::int32_t GetBlockIndex() const { return m_blockIndex; }
  std::uint16_t GetChildIndicator() const { return m_childIndicator; }
  const std::string& GetItemName() const { return m_itemName; }
  std::uint32_t GetOpenMode() const { return m_openMode; }
  std::uint32_t GetOpenFirst() const { return m_openFirst; }

  // --- forms holding the topic's data
  ZBS_NODISCARD zbsStatus AddForm(ztfForm* form, std::uint16_t count);
  std::uint16_t GetFormListCount() const { return static_cast<std::uint16_t>(m_forms.size()); }
  ztfForm* GetFormAt(std::uint16_t index) const { return index < m_forms.size() ? m_forms[index].form : nullptr; }
  std::uint16_t GetFormCountAt(std::uint16_t index) const {
    return index < m_forms.size() ? m_forms[index].count : 0;
  }
  int FindForm(const ztfFormBase* form) const;
  std::uint16_t GetTotalCount() const;
  bool HasData(bool recursive) const;
  void AdjustFormCount(const ztfFormBase* form, bool up);
  void RemoveFormAt(std::uint16_t index);
  const std::vector<zbsId8>& GetMissingFormKeys() const { return m_missing; }
  std::vector<zbsId8>& MissingFormKeys() { return m_missing; }

  // 1 when that field (and row) of the form belongs to this topic.
  int EvaluateItem(zbsStatus* status, ztfFormBase* form, std::uint16_t field, std::uint16_t row);
  static int CompareSiblings(const void* a, const void* b, void* context);

  void UpdateOpenState(zbsStatus* status);
  void RefreshOpenState(zbsStatus* status, bool upward, bool quiet);

  // The copy path of the position: the form's path, plus the copy count.
  void BuildCopyPath(zbsStatus* status, ztfCopyPath* path) const;
  std::uint16_t GetCopyPathLength(zbsStatus* status) const;
  std::unique_ptr<zinNodePosition> MakeAncestorPosition(zbsStatus* status, std::uint16_t level) const;
  zinInterviewNode* FindNodeByNameAndPath(zbsStatus* status, const zinNodeLocator& locator);
  void CollectNodesByName(zbsStatus* status, const std::string& name, std::vector<zinInterviewNode*>* list);
  void ComposeTitle(zbsStatus* status, const zfdInterviewItemRecord& record, std::string* title) const;
  void SetPositionForm(zbsStatus* status, std::unique_ptr<ztfFormReference> reference);
  void RefreshDataKey(zbsStatus* status);
  void ReleaseListeners(bool recursive);
  zinNodeChangeListener* GetListener() const { return m_listener.get(); }

  // Appends a search hit (see the topic search).
  void AddSearchHit(zbsStatus* status, zbsPtrArray* hits, ztfTreeNode* node, const std::string& name,
                    const zfdInterviewItemRecord* context);

  // The interview node of a tree node, or null.
  static zinInterviewNode* From(ztfTreeNode* node);

 private:
  void CollectTopicForms(zbsStatus* status, const zfdInterviewItemRecord& record);
  std::int32_t FindItemIndex(zbsStatus* status, const zfdInterviewItemRecord& record);
  // The field's row is a copy row of another copy on the position's form.
  bool IsForeignRow(ztfForm* form, std::uint16_t field, std::uint16_t row) const;
  void PrunePositions(zbsStatus* status, std::vector<std::unique_ptr<zinNodePosition>>* list);
  void ResortAround(zbsStatus* status);
  void SearchItem(zbsStatus* status, const std::vector<std::string>& words, zbsPtrArray* hits,
                  const zfdInterviewItemRecord& record, int depth);

  zinInterviewTree* m_tree = nullptr;
  std::unique_ptr<zinNodePosition> m_position;
  std::vector<FormEntry> m_forms;
  std::vector<zbsId8> m_missing;
  std::int32_t m_itemIndex = -1;
  std::int32_t m_blockIndex = -1;
  std::unique_ptr<zinNodeChangeListener> m_listener;
  bool m_hasHelp = false;
  std::string m_help;
  std::uint16_t m_childIndicator = 0;
  std::string m_itemName;
  std::uint32_t m_openFirst = 0;
  std::uint32_t m_openMode = 0;
  bool m_counted = false;  // among the tree's live nodes
};
