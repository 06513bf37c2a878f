// The calculation state of one form: its formula nodes in item order, the
// queued node of the form that will run last, the forms its formulas read,
// its path key and the form-number table handed to each formula run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "calc/status.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcItemData.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"

class ztfFormBase;
class ztfFormSetBase;
class zCalcDefinitionData;
class zCalcFormSetState;
class zCalcFormulaNode;

namespace zcalc {
// Pseudo-fields queued when a form is created or deleted.
inline const char* const kFormCreatedField = "__FMCDP_";
inline const char* const kFormDeletedField = "__FMDDP_";
}  // namespace zcalc

class zCalcFormPass : public zbsObject {
 public:
  explicit zCalcFormPass(ztfFormBase* form, zCalcFormSetState* state = nullptr);
  ~zCalcFormPass() override;
  zCalcFormPass(const zCalcFormPass&) = delete;
  zCalcFormPass& operator=(const zCalcFormPass&) = delete;

  ztfFormBase* GetForm() const { return m_form; }
  zCalcFormSetState* GetState() const { return m_state; }

  // Prepares the state: path key, nodes from the form's calculation data,
  // the links to the other forms of the form set, and (unless deferred) the
  // form's nodes queued with its form-created entry.
  ZBS_NODISCARD zbsStatus Run(ztfFormBase* form, std::uint16_t defer, std::uint16_t build);

  // The graph of the form: built from the calculation data and the other
  // forms, restored from a saved return (nodes made, links still to come),
  // or restored and linked.
  enum GraphState : std::uint8_t { kGraphNone, kGraphBuilt, kGraphRestored, kGraphLinked };
  GraphState GetGraphState() const { return m_graph; }
  void SetGraphLinked() { m_graph = kGraphLinked; }
  // The build half of Run: nodes, links, exclusions and the queueing.
  ZBS_NODISCARD zbsStatus BuildGraph(std::uint16_t defer, std::uint16_t build);
  // Makes nodes 1..count bound to the form's calculation data and takes the
  // form-number table of a saved graph; 11390 when they do not fit the data
  // (or the state already has nodes). The nodes are made in one block, with
  // their list and room for `links` node slots (GetLinks): the restored
  // dependents of every node, lent to the nodes' lists.
  ZBS_NODISCARD zbsStatus RestoreNodes(std::uint16_t count, std::vector<std::uint16_t> numbers, std::size_t links = 0);
  // RestoreNodes in steps: checks, takes the table and makes room, then
  // each AddRestoredNode makes the next node (all `count` of them are to
  // be made), its same-form dependents being the run given.
  ZBS_NODISCARD zbsStatus BeginRestore(std::uint16_t count, std::vector<std::uint16_t> numbers, std::size_t links);
  void AddRestoredNode(zCalcFormulaNode** run, std::uint16_t runLength) {
    const std::size_t i = m_nodeCount;
    if (i >= m_restoredCount) return;
    auto* node = ::new (static_cast<void*>(GetRestoredNodes() + i))
        zCalcFormulaNode(m_form, static_cast<std::uint16_t>(i + 1), this, m_restoredItems + i);
    node->GetDependents(0)->Lend(run, runLength);
    m_restoredAt[i] = node;
    m_nodeCount = i + 1;
  }
  // The slots RestoreNodes made room for (null when none).
  zCalcFormulaNode** GetLinks() const { return m_links; }
  // The restored nodes, item order, one block (GetNodeCount of them); null
  // when the nodes were not restored.
  zCalcFormulaNode* GetRestoredNodes() const {
    return m_nodeBlock != nullptr ? reinterpret_cast<zCalcFormulaNode*>(m_nodeBlock.get()) : nullptr;
  }
  // Forgets nodes, links and data, so that the graph can be built again.
  void ResetGraph();
  // ResetGraph without taking its nodes out of the other forms' nodes: for
  // when every form of the form set drops its graph at once
  // (zCalcFormSetState::ResetGraphs), which keeps the reset linear.
  void DropGraph();
  // What building would have queued for a form calculated after loading.
  ZBS_NODISCARD zbsStatus FinishRestored();
  const std::vector<std::uint16_t>& GetFormNumbers() const { return m_numbers; }
  const std::vector<ztfFormBase*>& GetDependedForms() const { return m_dependsOn; }

  // Keeps the node; 3 when memory runs out (the node is then deleted).
  ZBS_NODISCARD zbsStatus AddNode(std::unique_ptr<zCalcFormulaNode> node);
  std::uint16_t GetNodeCount() const { return static_cast<std::uint16_t>(m_nodeCount); }
  zCalcFormulaNode* GetNodeAt(std::uint16_t index) const { return index < m_nodeCount ? m_nodeAt[index] : nullptr; }
  // Node of item i (1-based); null outside 1..count.
  zCalcFormulaNode* GetItemNode(std::uint16_t item) const {
    return item >= 1 && item <= m_nodeCount ? m_nodeAt[item - 1u] : nullptr;
  }
  // The node whose targets hold the field, or null.
  zCalcFormulaNode* FindNodeComputing(zbsStatus* status, std::uint16_t field) const;

  zCalcFormulaNode* GetLastNode() const { return m_lastNode; }
  void SetLastNode(zCalcFormulaNode* node) { m_lastNode = node; }

  // The forms the formulas of this form read: by name, or as forms.
  ZBS_NODISCARD zbsStatus AddReadForm(const zbsId8& name);
  ZBS_NODISCARD zbsStatus AddDependedForm(ztfFormBase* form);
  bool ReadsForm(const ztfFormBase* form) const;
  bool DependsOnForm(const ztfFormBase* form) const;
  // A count that moves on whenever a form's passes or the forms a pass
  // reads change (passes made or gone, read forms added, links dropped):
  // what was worked out from ReadsForm holds while it stays the same.
  static std::uint64_t GetReadsGeneration() { return s_readsGeneration; }
  static void NoteReadsChanged() { ++s_readsGeneration; }

  // Nested opening of the item-input and cross-form input data.
  ZBS_NODISCARD zbsStatus OpenInputBlocks();
  void CloseInputBlocks();
  std::uint16_t GetInputOpenCount() const { return m_inputOpen; }

  // Pending entries for the form-created and form-deleted pseudo-fields and
  // every node queued (a renumbered copy).
  ZBS_NODISCARD zbsStatus QueueFormEntryWork();
  ZBS_NODISCARD zbsStatus QueuePending(std::uint16_t key);
  // The other state's nodes leave every node's dependents; its form leaves
  // the forms depended on.
  void Unlink(const zCalcFormPass* other);

  // --- path key and form names
  const std::vector<zCalcPathElement>& GetPathKey() const { return m_pathKey; }
  ZBS_NODISCARD zbsStatus BuildPathKey();
  const zCalcDefinitionData* GetData() const { return m_data.get(); }
  // The formula's form-name table: name i of block 3100 with its number (the
  // kind of that form in the form-set definition, 0 when it has none).
  bool GetFormName(std::uint16_t index, zbsId8* name, std::uint16_t* number) const;
  // Whether the formulas of this form refer to that form (its name, or for
  // the parent of a supporting-details form the reserved parent name).
  ZBS_NODISCARD zbsStatus RefersTo(ztfFormBase* form, bool* refers) const;

 private:
  ZBS_NODISCARD zbsStatus BuildNodes();
  ZBS_NODISCARD zbsStatus LinkWith(zCalcFormPass* other);
  ZBS_NODISCARD zbsStatus TakeAsPrerequisite(zCalcFormPass* other);
  ZBS_NODISCARD zbsStatus LinkThroughIndex(zCalcFormPass* other);
  // LinkWith for the forms of the form set, in list order.
  ZBS_NODISCARD zbsStatus LinkWithFormSet(ztfFormSetBase* formSet);
  // The form joins the state's link index with its calculation data, or
  // leaves it.
  void JoinLinkIndex();
  void LeaveLinkIndex();
  void ApplyExclusions();
  void ApplyExclusionsOf(zCalcFormPass* other);

  ztfFormBase* m_form;
  zCalcFormSetState* m_state;
  std::span<zCalcFormulaNode* const> Nodes() const { return {m_nodeAt, m_nodeCount}; }
  // Destroys the nodes and frees the node block.
  void DropNodes();

  // The nodes in item order (m_nodeCount of them at m_nodeAt), owned by the
  // state: a node made on its own is deleted, a restored one lives in the
  // node block and is only destroyed (DropNodes). The list is m_ownNodes,
  // or for a restored graph a list in the node block.
  std::vector<zCalcFormulaNode*> m_ownNodes;
  zCalcFormulaNode* const* m_nodeAt = nullptr;
  std::size_t m_nodeCount = 0;
  zCalcFormulaNode** m_restoredAt = nullptr;  // the list in the node block
  struct FreeBlock {
    void operator()(std::byte* block) const { std::free(block); }
  };
  std::unique_ptr<std::byte, FreeBlock> m_nodeBlock;  // from zbs::Allocate
  std::uint16_t m_restoredCount = 0;     // nodes in the node block
  const zCalcItem* m_restoredItems = nullptr;
  zCalcFormulaNode** m_links = nullptr;  // in the node block
  zCalcFormulaNode* m_lastNode = nullptr;
  std::vector<zbsId8> m_readForms;
  std::vector<ztfFormBase*> m_dependsOn;
  static inline std::uint64_t s_readsGeneration = 0;
  std::uint16_t m_inputOpen = 0;
  std::shared_ptr<const zCalcDefinitionData> m_data;
  std::vector<zCalcPathElement> m_pathKey;
  std::vector<std::uint16_t> m_numbers;
  bool m_inKeyList = false;
  GraphState m_graph = kGraphNone;
  // What the form joined the link index with.
  bool m_linkJoined = false;
  bool m_linkAlways = false;
  zbsId8 m_linkName;
  std::shared_ptr<const zCalcDefinitionData> m_linkData;
};

// Whether forms of kinds a (the reading form) and b are related: 1 related,
// 0 not, or a status (804) when a form of kind 0 is met.
ZBS_NODISCARD zbsStatus zCalcFormsRelated(ztfFormBase* reader, ztfFormBase* other, bool* related);
