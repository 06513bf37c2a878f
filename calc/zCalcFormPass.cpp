/*
 * Maintains the calculation graph of one form: a node for each item of its definition data, linked
 * to the nodes that depend on it, on this form or on others. Run registers the form's path key and
 * then BuildGraph makes the nodes, links them across the form set, cuts the excluded links and
 * queues the work. A stored graph comes in through BeginRestore instead, with FinishRestored
 * queuing what must be calculated after loading. Passes reach each other through the shared state
 * and hold raw pointers to each other's nodes, so links and queued work have to go before nodes
 * are freed.
 */
#include "calc/zCalcFormPass.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "calc/status.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcItemData.h"
#include "calc/zCalcQueue.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

constexpr std::uint16_t kDetails = zfdFormDef::kSupportingDetails;

// A null form yields kind 0, which zCalcFormsRelated reports as kKindZero where the kind matters.
std::uint16_t KindOf(ztfFormBase* form) { return form != nullptr ? form->GetKind() : 0; }

// The field of that name on the form; 0 when the form has none.
std::uint16_t PseudoField(ztfFormBase* form, const char* name) {
  zfdFormDef* definition = form->GetDefinition();
  if (definition == nullptr) return 0;
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(name), &status);
  return status == 0 ? field : 0;
}

// The definition's calculate-after-load code: 2 for flag 0x20, 1 for 0x10,
// else 0.
std::uint16_t CalcAfterLoadCode(zfdFormDef* definition) {
  // The higher flag is tested first, so a definition with both flags (0x30) gets code 2.
  if (definition->HasFlag(0x20)) return 2;
  if (definition->HasFlag(0x10)) return 1;
  return 0;
}

// A form without a form set counts as being destroyed too, so callers that get false can rely on a
// form set being there.
bool Destroying(ztfFormBase* form) {
  ztfFormSetBase* formSet = form->GetFormSet();
  if (formSet == nullptr || formSet->IsBeingDestroyed() != 0) return true;
  return false;
}

// 1 same form, 2 another copy, 3 none.
int CopyTest(ztfFormBase* x, ztfFormBase* y) {
  // Walks from y up through its parents. Identity is tested before the name, because x also
  // carries its own name and would otherwise be taken for another copy of itself.
  for (ztfFormBase* walked = y; walked != nullptr; walked = walked->GetParent()) {
    if (walked == x) return 1;
    if (walked->GetNameKey() == x->GetNameKey()) return 2;
  }
  return 3;
}

}  // namespace

// Decides by the two kinds whether the reader may use the other form's values. The order of tests
// matters: a kind 1 form is related to any reader, even one of kind 0, while the reader's kind 0
// is an error only against kinds 2 and 4. Other kinds are unrelated without an error.
ZBS_NODISCARD zbsStatus zCalcFormsRelated(ztfFormBase* reader, ztfFormBase* other, bool* related) {
  *related = false;
  const std::uint16_t a = KindOf(reader);
  const std::uint16_t b = KindOf(other);
  if (b == 0) return zcalc::kKindZero;
  if (b == 1) {
    *related = true;
    return 0;
  }
  if (b != 2 && b != 4) return 0;
  if (a == 0) return zcalc::kKindZero;
  if (a == 1) {
    *related = true;
    return 0;
  }
  if (a == 2 && b == 2) {
    *related = true;
    return 0;
  }
  // The walk starts at the kind 4 form, or at the other form when both are of kind 4. Only meeting
  // a different copy of x makes them unrelated: a kind 4 form under copy 2 of a form is not
  // related to copy 1 of that form, but a form whose name is not met on the way up is.
  if ((a == 2 && b == 4) || (a == 4 && (b == 2 || b == 4))) {
    ztfFormBase* x = b == 4 ? reader : other;
    ztfFormBase* y = b == 4 ? other : reader;
    *related = CopyTest(x, y) != 2;
  }
  return 0;
}

zCalcFormPass::zCalcFormPass(ztfFormBase* form, zCalcFormSetState* state) : m_form(form), m_state(state) {
  NoteReadsChanged();
}

// Takes the form out of everything that can still reach it, then frees the nodes. The key, the
// queued work and the other passes' links go first because they refer to this pass or its nodes.
// While the surroundings are being destroyed, steps that look at the form or at other passes are
// left out.
zCalcFormPass::~zCalcFormPass() {
  NoteReadsChanged();
  zCalcQueue* queue = zCalcQueue::GetInstance();
  if (queue != nullptr && queue->GetDiagnostics() != nullptr) queue->GetDiagnostics()->DropForm(m_form);
  // A state torn down as a whole (its form set, its return or the queue
  // goes) may outlive forms already gone: the form is not looked at then.
  const bool destroying = m_form == nullptr || (m_state != nullptr && m_state->IsTearingDown()) || Destroying(m_form);
  if (m_state != nullptr && m_inKeyList) {
    m_state->RemoveKey(this);
    // a removed form is not worth failing the teardown; keys are rebuilt on the next take.
    if (!destroying && m_form->GetCopyNumber() != 0 && queue != nullptr) (void)queue->RekeyForms();
  }
  if (queue != nullptr) {
    // The queue was handed pointers to these nodes, so its work for the form must go before
    // DropNodes frees them.
    queue->RemoveFormWork(this);
    zCalcQueue::ResetPendingCursor();
  }
  // Unlink asks this pass for its form and nodes, so it has to run while both still exist.
  if (!destroying && m_state != nullptr) {
    for (std::uint16_t i = 0; i < m_state->GetPassCount(); ++i) {
      zCalcFormPass* other = m_state->GetPassAt(i);
      if (other != nullptr && other != this) other->Unlink(this);
    }
  }
  DropNodes();
  m_dependsOn.clear();
  NoteReadsChanged();
  LeaveLinkIndex();
  zCalcClearReferenceCache();
  // Comes last, when this form has no nodes left, so that only nodes of other forms remain to be
  // queued.
  if (!destroying && queue != nullptr) {
    const std::uint16_t field = PseudoField(m_form, zcalc::kFormDeletedField);
    // the form is going; its dependents are calculated again on the next full pass.
    if (field != 0) (void)queue->QueueFieldDependents(m_form->GetFormSet(), m_form, field);
  }
}

// Nodes have two kinds of storage. Those inside the restored block are only destructed, since the
// block is freed as a whole afterwards; those added singly are deleted. With three restored nodes
// and one added later, the first three are destructed in place and the fourth is deleted. Without
// a block the range is empty and every node is deleted.
void zCalcFormPass::DropNodes() {
  const zCalcFormulaNode* block = GetRestoredNodes();
  const std::size_t inBlock = m_nodeBlock != nullptr ? m_restoredCount : 0;
  for (zCalcFormulaNode* node : Nodes()) {
    if (node >= block && node < block + inBlock)
      node->~zCalcFormulaNode();
    else
      delete node;
  }
  m_ownNodes.clear();
  // The list pointer aims into m_ownNodes or into the block, so it is cleared along with them.
  m_nodeAt = nullptr;
  m_nodeCount = 0;
  m_restoredAt = nullptr;
  m_links = nullptr;
  m_nodeBlock.reset();
  m_restoredCount = 0;
  m_restoredItems = nullptr;
}

zbsStatus zCalcFormPass::AddNode(std::unique_ptr<zCalcFormulaNode> node) {
  if (!node) return zbs::kBadArgument;
  // A node added to restored ones joins them in the state's own list.
  if (zbs::Try([&] {
        // After a restore the list lies in the block, which has no spare slot for another node, so
        // it is copied out first. The nodes themselves stay in the block.
        if (m_nodeAt != m_ownNodes.data()) m_ownNodes.assign(m_nodeAt, m_nodeAt + m_nodeCount);
        m_ownNodes.push_back(node.get());
      }) != zbs::kOk) {
    // The pass still uses its old list and count here, and the caller's pointer, not yet released,
    // deletes the node.
    return zbs::kNoMemory;
  }
  (void)node.release();  // the list owns it now (DropNodes deletes it)
  // Read again after each addition, because growing the vector may move its storage.
  m_nodeAt = m_ownNodes.data();
  m_nodeCount = m_ownNodes.size();
  return 0;
}

// The first node that computes the field wins. Null with status 0 means that none does; a status
// already set on entry stops the search at once.
zCalcFormulaNode* zCalcFormPass::FindNodeComputing(zbsStatus* status, std::uint16_t field) const {
  for (zCalcFormulaNode* node : Nodes()) {
    if (*status != 0) return nullptr;
    if (node->ComputesField(status, field) != 0 && *status == 0) return node;
  }
  return nullptr;
}

zbsStatus zCalcFormPass::AddReadForm(const zbsId8& name) {
  NoteReadsChanged();
  if (zbs::Try([&] { m_readForms.push_back(name); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

zbsStatus zCalcFormPass::AddDependedForm(ztfFormBase* form) {
  // Each form is listed once; Unlink relies on this, as it erases a single entry.
  if (DependsOnForm(form)) return 0;
  NoteReadsChanged();
  if (zbs::Try([&] { m_dependsOn.push_back(form); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

bool zCalcFormPass::DependsOnForm(const ztfFormBase* form) const {
  return std::find(m_dependsOn.begin(), m_dependsOn.end(), form) != m_dependsOn.end();
}

// A form is read either as a particular form recorded while linking or by name, and a name matches
// every copy of the form.
bool zCalcFormPass::ReadsForm(const ztfFormBase* form) const {
  if (form == nullptr) return false;
  if (DependsOnForm(form)) return true;
  if (m_readForms.empty()) return false;
  const zbsId8 name = const_cast<ztfFormBase*>(form)->GetNameKey();
  return std::find(m_readForms.begin(), m_readForms.end(), name) != m_readForms.end();
}

zbsStatus zCalcFormPass::OpenInputBlocks() {
  ++m_inputOpen;
  return 0;
}

void zCalcFormPass::CloseInputBlocks() {
  // A close without an open leaves the count at 0.
  if (m_inputOpen != 0) --m_inputOpen;
}

zbsStatus zCalcFormPass::QueuePending(std::uint16_t key) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  // Without a queue there is nothing to calculate, which counts as success.
  if (queue == nullptr) return 0;
  return queue->AddPending(m_form->GetFormSet(), m_form, key);
}

zbsStatus zCalcFormPass::QueueFormEntryWork() {
  zbsStatus status = 0;
  const std::uint16_t created = PseudoField(m_form, zcalc::kFormCreatedField);
  if (created != 0) status = QueuePending(created);
  const std::uint16_t deleted = PseudoField(m_form, zcalc::kFormDeletedField);
  if (status == 0 && deleted != 0) status = QueuePending(deleted);
  zCalcQueue* queue = zCalcQueue::GetInstance();
  // Room for all nodes is asked for at once, so that the form's nodes are not queued in part when
  // the queue is nearly full.
  if (status == 0 && queue != nullptr && !queue->HasRoomFor(m_nodeCount)) status = zbs::kCapacity;
  for (std::size_t i = 0; status == 0 && queue != nullptr && i < m_nodeCount; ++i) {
    status = queue->QueueNode(m_nodeAt[i], 1);
  }
  return status;
}

// Drops what this pass holds of the other: its nodes' links and the recorded dependency. The other
// pass keeps its own links to this one.
void zCalcFormPass::Unlink(const zCalcFormPass* other) {
  for (zCalcFormulaNode* node : Nodes()) node->UnlinkForm(other);
  const auto it = std::find(m_dependsOn.begin(), m_dependsOn.end(), other->GetForm());
  if (it != m_dependsOn.end()) {
    m_dependsOn.erase(it);
    NoteReadsChanged();
  }
}

zbsStatus zCalcFormPass::BuildPathKey() {
  if (zbs::Try([&] {
        m_pathKey.clear();
        // Levels are collected from the form upwards and reversed afterwards, so the key reads
        // from the outermost form down: copy 2 of a form under copy 1 of its parent gives the
        // parent with 1, then the form with 2. The list is cleared first because Run may build the
        // key again.
        for (ztfFormBase* level = m_form; level != nullptr; level = level->GetParent()) {
          zCalcPathElement element{};
          const zbsId8 name = level->GetNameKey();
          std::memcpy(element.name, name.GetBytes(), sizeof element.name);
          element.copy = level->GetCopyNumber();
          m_pathKey.push_back(element);
        }
        std::reverse(m_pathKey.begin(), m_pathKey.end());
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

bool zCalcFormPass::GetFormName(std::uint16_t index, zbsId8* name, std::uint16_t* number) const {
  // The numbers run parallel to the form names of the definition data, and a name without a number
  // gets 0.
  if (m_data == nullptr || index >= m_data->GetFormNames().size()) return false;
  *name = m_data->GetFormNames()[index];
  *number = index < m_numbers.size() ? m_numbers[index] : 0;
  return true;
}

zbsStatus zCalcFormPass::RefersTo(ztfFormBase* form, bool* refers) const {
  *refers = false;
  if (m_data == nullptr || form == nullptr) return 0;
  const zbsId8 name = form->GetNameKey();
  // References are matched by name, so a form without one is an error and not simply unreferenced.
  if (name.IsBlank()) return zcalc::kUnkeyedForm;
  *refers = m_data->RefersTo(name);
  // Supporting details can also name their parent through the special parent name, which matches
  // only the form they really hang under.
  if (!*refers && KindOf(m_form) == kDetails && m_form->GetParent() == form) {
    *refers = m_data->RefersTo(zCalcParentFormName());
  }
  return 0;
}

// Makes a node for each item and then links them. Items are numbered from 1, and the pairs wait
// until all nodes exist because a pair may name an item that comes later.
zbsStatus zCalcFormPass::BuildNodes() {
  const zCalcDefinitionData* data = m_data.get();
  for (std::uint16_t item = 1; item <= data->GetItemCount(); ++item) {
    zbsStatus status = 0;
    std::unique_ptr<zCalcFormulaNode> node = zbs::New<zCalcFormulaNode>(&status, &status, m_form, item);
    if (status != 0) return status;
    node->Bind(this, data->GetItem(item));
    if ((status = AddNode(std::move(node))) != 0) return status;
  }
  for (const auto& [dependent, prerequisite] : data->GetPairs()) {
    zCalcFormulaNode* d = GetItemNode(dependent);
    zCalcFormulaNode* p = GetItemNode(prerequisite);
    if (d == nullptr || p == nullptr) return zbs::kNullItem;
    // The prerequisite holds the link to its dependent. Links inside a form are added with 0,
    // those LinkThroughIndex makes between forms with 1.
    const zbsStatus status = p->AddDependent(d, 0);
    if (status != 0) return status;
  }
  return 0;
}

// Links one direction only: the other form's nodes become prerequisites of this form's nodes.
// LinkWith calls it on both passes to cover both directions.
zbsStatus zCalcFormPass::TakeAsPrerequisite(zCalcFormPass* other) {
  if (m_nodeCount == 0 || other->m_nodeCount == 0) return 0;
  ztfFormBase* b = other->GetForm();
  bool refers = false;
  bool related = false;
  zbsStatus status = 0;
  // Supporting details are judged by their parent. Details of this very form always count; details
  // of another form count when that form is referred to and related; details without a parent are
  // not linked.
  if (KindOf(b) == kDetails) {
    ztfFormBase* parent = b->GetParent();
    if (parent == nullptr) return 0;
    if (parent == m_form) {
      refers = related = true;
    } else {
      if ((status = RefersTo(parent, &refers)) != 0) return status;
      if (refers && (status = zCalcFormsRelated(m_form, parent, &related)) != 0) return status;
    }
  } else {
    if ((status = RefersTo(b, &refers)) != 0) return status;
    if (refers && (status = zCalcFormsRelated(m_form, b, &related)) != 0) return status;
  }
  if (!refers || !related) return 0;
  if ((status = AddDependedForm(b)) != 0) return status;
  for (zCalcFormulaNode* node : Nodes()) {
    if ((status = node->LinkToForm(this, other)) != 0) return status;
  }
  return 0;
}

// Links one direction from the index's item pairs and expects LinkWith to have tested the
// relation. The pair (3, 7) means that item 3 here reads item 7 there, so the other form's node 7
// gets this form's node 3 as a dependent.
zbsStatus zCalcFormPass::LinkThroughIndex(zCalcFormPass* other) {
  bool refers = false;
  zbsStatus status = RefersTo(other->GetForm(), &refers);
  if (status == 0 && refers) status = AddDependedForm(other->GetForm());
  if (status != 0) return status;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  if ((status = m_state->GetIndexPairs(m_form->GetNameKey(), other->GetForm()->GetNameKey(), &pairs)) != 0) {
    return status;
  }
  for (const auto& [mine, theirs] : pairs) {
    zCalcFormulaNode* reader = GetItemNode(mine);
    zCalcFormulaNode* source = other->GetItemNode(theirs);
    // Pairs come by form name, so one whose item has no node here or there is passed over.
    if (reader == nullptr || source == nullptr) continue;
    // The test keeps a repeated pair, or a second linking of the same two forms, from adding the
    // link twice.
    if (!source->HasDependent(reader, 1) && (status = source->AddDependent(reader, 1)) != 0) return status;
  }
  return 0;
}

zbsStatus zCalcFormPass::LinkWith(zCalcFormPass* other) {
  if (other == this || other == nullptr) return 0;
  ztfFormBase* g = other->GetForm();
  // Supporting details go by their parent, which the name-based index does not cover, so they take
  // the direct way even when an index exists.
  if (KindOf(g) == kDetails || KindOf(m_form) == kDetails || m_state == nullptr || !m_state->HasIndex()) {
    zbsStatus status = other->TakeAsPrerequisite(this);
    if (status == 0) status = TakeAsPrerequisite(other);
    return status;
  }
  // Through the form set's dependency index.
  bool related = false;
  // Asked once and used for both directions.
  zbsStatus status = zCalcFormsRelated(g, m_form, &related);
  if (status != 0 || !related) return status;
  status = other->LinkThroughIndex(this);
  if (status == 0) status = LinkThroughIndex(other);
  return status;
}

zbsStatus zCalcFormPass::LinkWithFormSet(ztfFormSetBase* formSet) {
  const std::vector<ztfFormSetMember*>& list = formSet->GetFormList();
  auto link = [&](ztfFormSetMember* member) -> zbsStatus {
    zCalcFormPass* other = m_state->FindFormPass(member);
    // A pass without definition data has not been built yet; it links with this one, in both
    // directions, when its own graph is built.
    if (other == nullptr || other == this || other->m_data == nullptr) return 0;
    return LinkWith(other);
  };
  zbsStatus status = 0;
  // Through the dependency index a form links only with the forms it names
  // or that name it (and those every form visits): the list is in name
  // order, so the forms of those names, taken name by name, are met in list
  // order. Otherwise every form is visited.
  std::vector<zbsId8> names;
  const std::uint16_t kind = KindOf(m_form);
  const zbsId8 own = m_form->GetNameKey();
  if (kind == 0 || kind == kDetails || own.IsBlank() || m_data == nullptr ||
      !m_state->GetLinkNames(own, m_data->GetFormNames(), &names)) {
    for (ztfFormSetMember* member : list) {
      if ((status = link(member)) != 0) return status;
    }
    return 0;
  }
  // The search position carries over from name to name, so the names must ascend like the list.
  // With forms A, A, B, C and names A, C, the search for C starts at B. The inner loop takes all
  // copies of a name.
  auto at = list.begin();
  for (const zbsId8& name : names) {
    at = std::lower_bound(at, list.end(), name,
                          [](ztfFormSetMember* member, const zbsId8& n) { return member->GetNameKey() < n; });
    for (; at != list.end() && (*at)->GetNameKey() == name; ++at) {
      if ((status = link(*at)) != 0) return status;
    }
  }
  return 0;
}

void zCalcFormPass::JoinLinkIndex() {
  // Leaving first keeps a pass from being counted twice when its graph is built again.
  LeaveLinkIndex();
  if (m_state == nullptr || m_data == nullptr || m_form == nullptr) return;
  const std::uint16_t kind = KindOf(m_form);
  // What was registered is kept, so that LeaveLinkIndex withdraws exactly the same values even
  // when m_data has been replaced or the form can no longer be asked.
  m_linkName = m_form->GetNameKey();
  m_linkAlways = kind == 0 || kind == kDetails;
  m_linkData = m_data;
  m_state->JoinLinkIndex(m_linkName, m_linkData->GetFormNames(), m_linkAlways, !m_linkData->GetExclusions().empty());
  m_linkJoined = true;
}

// Touches only the remembered values and the state, not the form, so the destructor can call it
// during a teardown.
void zCalcFormPass::LeaveLinkIndex() {
  if (!m_linkJoined) return;
  m_state->LeaveLinkIndex(m_linkName, m_linkData->GetFormNames(), m_linkAlways, !m_linkData->GetExclusions().empty());
  m_linkData.reset();
  m_linkJoined = false;
}

void zCalcFormPass::ApplyExclusionsOf(zCalcFormPass* other) {
  // Records of the other form's block naming this form.
  const zbsId8 own = m_form->GetNameKey();
  // A record names a form and an item there, plus the item of its own form that must not depend on
  // it. If the other form's record names this form, item X and its own item 4, node X here loses
  // the dependent 4 of the other form.
  for (const zCalcExclusion& exclusion : other->m_data->GetExclusions()) {
    if (!(exclusion.form == own)) continue;
    const std::uint16_t item = m_data->FindItem(exclusion.itemName);
    zCalcFormulaNode* node = GetItemNode(item);
    if (node != nullptr) node->RemoveDependent(other->GetForm()->GetNameKey(), exclusion.item);
  }
}

// Removes links that already exist, so it must run after linking. It covers this form's own
// records first and then the records of other forms that name this one.
void zCalcFormPass::ApplyExclusions() {
  const zbsId8 own = m_form->GetNameKey();
  for (const zCalcExclusion& exclusion : m_data->GetExclusions()) {
    if (exclusion.form == own) {
      zCalcFormulaNode* node = GetItemNode(m_data->FindItem(exclusion.itemName));
      if (node != nullptr) node->RemoveDependent(own, exclusion.item);
      continue;
    }
    // The record holds for every copy of the named form, so the loop goes on after a match.
    for (std::uint16_t i = 0; i < m_state->GetPassCount(); ++i) {
      zCalcFormPass* other = m_state->GetPassAt(i);
      if (other == this || other->m_data == nullptr || !(other->GetForm()->GetNameKey() == exclusion.form)) continue;
      zCalcFormulaNode* node = other->GetItemNode(other->m_data->FindItem(exclusion.itemName));
      if (node != nullptr) node->RemoveDependent(own, exclusion.item);
    }
  }
  // Every form with calculation data has joined the link index, which
  // counts those with exclusions: without any there is nothing to look for.
  for (std::uint16_t i = 0; m_state->AnyExclusions() && i < m_state->GetPassCount(); ++i) {
    zCalcFormPass* other = m_state->GetPassAt(i);
    if (other != this && other->m_data != nullptr && !other->m_data->GetExclusions().empty()) ApplyExclusionsOf(other);
  }
}

// Registers the path key before the graph is built. A form without a definition gets neither and
// still succeeds.
zbsStatus zCalcFormPass::Run(ztfFormBase* form, std::uint16_t defer, std::uint16_t build) {
  m_form = form;
  if (form == nullptr || form->GetDefinition() == nullptr) return 0;
  zbsStatus status = BuildPathKey();
  if (status == 0 && m_state != nullptr) {
    status = m_state->InsertKey(this);
    // The destructor removes the key only when this is set, so it must stay false after a failed
    // insertion.
    m_inKeyList = status == 0;
  }
  if (status != 0) return status;
  zCalcQueue::ResetPendingCursor();

  // Supporting details: the parent's state must be able to tell which of its
  // nodes computes the detailed field.
  if (KindOf(form) == kDetails && m_state != nullptr) {
    const ztfForm* details = ztfForm::AsForm(form);
    ztfFormBase* parent = form->GetParent();
    const zCalcFormPass* parentPass = parent != nullptr ? m_state->FindFormPass(parent) : nullptr;
    if (details != nullptr && parentPass != nullptr) {
      // Only the status matters; finding no node for the field is no error.
      parentPass->FindNodeComputing(&status, details->GetParentField());
      if (status != 0) return status;
    }
  }

  return BuildGraph(defer, build);
}

// With build 0 no graph is made and only the created field may be queued; with defer set nothing
// is queued. A definition calculated after loading overrides the deferral, but only when building:
// flag 0x10 with defer 1 and build 1 queues all nodes.
zbsStatus zCalcFormPass::BuildGraph(std::uint16_t defer, std::uint16_t build) {
  ztfFormBase* form = m_form;
  zfdFormDef* definition = form->GetDefinition();
  zCalcQueue* queue = zCalcQueue::GetInstance();
  zbsStatus status = 0;
  bool locked = false;
  const std::uint16_t afterLoadCode = CalcAfterLoadCode(definition);
  const bool afterLoading = afterLoadCode != 0;
  if (build != 0 && m_state != nullptr) {
    m_data = m_state->GetDefinitionData(&status, definition);
    if (status != 0) return status;
    // Must precede ApplyExclusions, which looks at other forms' records only if the index counts
    // any.
    JoinLinkIndex();
    // The form-number table: the kind of each named form in the form set.
    if (zbs::Try([&] {
          m_numbers.clear();
          ztfFormSetBase* formSet = form->GetFormSet();
          zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
          for (const zbsId8& name : m_data->GetFormNames()) {
            zfdFormDef* named = set != nullptr ? set->Find(name) : nullptr;
            m_numbers.push_back(named != nullptr ? named->GetKind() : 0);
          }
        }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
    // Once the lock is taken, failures travel in the status and are not returned directly, so that
    // the unlock at the end is always reached.
    if (KindOf(form) != kDetails) {
      if ((status = form->LockDefinition()) != 0) return status;
      locked = true;
    }
    // Nodes already present are kept, and only linking and queuing are done again.
    if (m_nodeCount == 0) status = BuildNodes();
    m_graph = kGraphBuilt;
    ztfFormSetBase* formSet = form->GetFormSet();
    if (status == 0 && formSet != nullptr) status = LinkWithFormSet(formSet);
    if (status == 0) ApplyExclusions();
    if (status == 0 && afterLoading) defer = 0;
    if (status == 0 && defer == 0 && queue != nullptr && !queue->HasRoomFor(m_nodeCount)) status = zbs::kCapacity;
    for (std::size_t i = 0; status == 0 && defer == 0 && queue != nullptr && i < m_nodeCount; ++i) {
      status = queue->QueueNode(m_nodeAt[i], 1);
    }
    // Forms that depend on this one are queued too, if the form set has the flag for the same
    // code, 1 or 2, set.
    if (status == 0 && afterLoading && queue != nullptr && formSet != nullptr &&
        formSet->GetCalcAfterLoadFlag(afterLoadCode) != 0) {
      status = queue->QueueFormDependents(formSet, form);
    }
  }
  if (status == 0 && defer == 0) {
    const std::uint16_t created = PseudoField(form, zcalc::kFormCreatedField);
    if (created != 0) status = QueuePending(created);
  }
  if (locked) (void)form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
  return status;
}

// BeginRestore only prepares the memory; the loop then makes the nodes in it.
zbsStatus zCalcFormPass::RestoreNodes(std::uint16_t count, std::vector<std::uint16_t> numbers, std::size_t links) {
  const zbsStatus status = BeginRestore(count, std::move(numbers), links);
  if (status != 0) return status;
  for (std::uint16_t i = 0; i < count; ++i) AddRestoredNode(nullptr, 0);
  return 0;
}

// Prepares an empty pass for a stored graph. The pass must have no nodes, and item count and
// number count must match the current definition data, else the answer is kGraphMismatch and the
// pass stays unchanged.
zbsStatus zCalcFormPass::BeginRestore(std::uint16_t count, std::vector<std::uint16_t> numbers, std::size_t links) {
  if (m_form == nullptr || m_state == nullptr || m_form->GetDefinition() == nullptr || m_nodeCount != 0) {
    return zcalc::kGraphMismatch;
  }
  zbsStatus status = 0;
  std::shared_ptr<const zCalcDefinitionData> data = m_state->GetDefinitionData(&status, m_form->GetDefinition());
  if (status != 0) return status;
  // A stored graph fits only the calculation data it was made from.
  if (data == nullptr || data->GetItemCount() != count || data->GetFormNames().size() != numbers.size()) {
    return zcalc::kGraphMismatch;
  }
  // The nodes, their list and the link slots are made in one block of raw
  // memory (the nodes are made in it one by one): one allocation for the
  // form.
  const std::size_t nodeBytes = sizeof(zCalcFormulaNode) * count;
  // The pointer slots follow the node bodies. For 3 nodes and 5 links there are 8 slots: the first
  // 3 are the node list and the link slots begin at the fourth. With no nodes there is no block,
  // and the links are ignored.
  const std::size_t slots = std::size_t{count} + links;
  if (count != 0) {
    m_nodeBlock.reset(static_cast<std::byte*>(zbs::Allocate(nodeBytes + sizeof(zCalcFormulaNode*) * slots)));
    if (m_nodeBlock == nullptr) return zbs::kNoMemory;
  }
  m_restoredCount = count;
  m_restoredAt = count != 0 ? reinterpret_cast<zCalcFormulaNode**>(m_nodeBlock.get() + nodeBytes) : nullptr;
  m_nodeAt = m_restoredAt;
  // The block holds no constructed node yet, so the count must not claim any.
  m_nodeCount = 0;
  m_links = links != 0 && count != 0 ? m_restoredAt + count : nullptr;
  m_numbers = std::move(numbers);
  // The item count is the node count, so item i + 1 is items[i].
  m_restoredItems = count != 0 ? data->GetItem(1) : nullptr;
  // The item pointer had to be read before this move empties the local pointer; it stays valid
  // because m_data now keeps the same data alive.
  m_data = std::move(data);
  JoinLinkIndex();
  m_graph = kGraphRestored;
  return 0;
}

// Drops the graph while the form lives on. Other passes are unlinked first, as their nodes would
// otherwise keep pointers to freed ones.
void zCalcFormPass::ResetGraph() {
  if (m_state != nullptr) {
    for (std::uint16_t i = 0; i < m_state->GetPassCount(); ++i) {
      zCalcFormPass* other = m_state->GetPassAt(i);
      if (other != nullptr && other != this) other->Unlink(this);
    }
  }
  DropGraph();
  zCalcClearReferenceCache();
}

// Leaves other passes' links into these nodes alone, so where other passes stay in use ResetGraph
// is the one to call. The form and its path key remain, and a graph can be built or restored
// again.
void zCalcFormPass::DropGraph() {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  if (queue != nullptr) {
    queue->RemoveFormWork(this);
    zCalcQueue::ResetPendingCursor();
  }
  // Points at one of the nodes about to be freed.
  m_lastNode = nullptr;
  DropNodes();
  m_dependsOn.clear();
  NoteReadsChanged();
  m_numbers.clear();
  LeaveLinkIndex();
  m_data.reset();
  m_graph = kGraphNone;
}

// Queues after a restore what BuildGraph queues after building. A definition without a
// calculate-after-load code keeps its stored results and queues nothing. The links must be in
// place by now, because the form's dependents are found through them.
zbsStatus zCalcFormPass::FinishRestored() {
  if (m_form == nullptr || m_form->GetDefinition() == nullptr) return 0;
  const std::uint16_t afterLoadCode = CalcAfterLoadCode(m_form->GetDefinition());
  if (afterLoadCode == 0) return 0;
  zbsStatus status = 0;
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfFormSetBase* formSet = m_form->GetFormSet();
  if (queue != nullptr && !queue->HasRoomFor(m_nodeCount)) return zbs::kCapacity;
  for (std::size_t i = 0; queue != nullptr && status == 0 && i < m_nodeCount; ++i) {
    status = queue->QueueNode(m_nodeAt[i], 1);
  }
  if (status == 0 && queue != nullptr && formSet != nullptr && formSet->GetCalcAfterLoadFlag(afterLoadCode) != 0) {
    status = queue->QueueFormDependents(formSet, m_form);
  }
  if (status == 0) {
    const std::uint16_t created = PseudoField(m_form, zcalc::kFormCreatedField);
    if (created != 0) status = QueuePending(created);
  }
  return status;
}
