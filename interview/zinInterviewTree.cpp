/*
 * Builds the interview's topic nodes for a form set from compiled item records, keeps them in step
 * as form copies and table rows come and go, and finds the node or item that belongs to a field.
 * The constructor loads the nodes under a hidden root and, given an outline, sets the host up to
 * sort them. Form changes enter through AddNodes, RemoveNodes and RemoveTableNodes, which look up
 * the affected items by form and table key and match nodes by item name and copy path. A follower
 * group may hold on to removed nodes while it tracks. Item records come from one shared reader and
 * are released after use. Failures travel in the caller's status, and most methods do nothing once
 * it is set.
 */
#include "interview/zinInterviewTree.h"

#include <algorithm>
#include <new>
#include <string>

#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "interview/zinChangeListeners.h"
#include "interview/zinInterviewItemManagerStateList.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinItemReader.h"
#include "interview/zinNodeLocator.h"
#include "interview/zouOutline.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Bounds the walks from item to parent item, which go by name, so that a chain of parent names
// leading back to itself still ends.
constexpr int kMaxClimb = 64;

// Releases with a status of its own, so the record is given back even after a failure, and the
// first failure is the one the caller sees.
void Release(zbsStatus* status, zinItemReader* reader, zfdInterviewItemRecord& item) {
  zbsStatus released = 0;
  reader->Release(&released, item);
  if (*status == 0) *status = released;
}

// A failed type lookup counts as "not a member" and leaves the caller's status alone.
bool IsGroupMember(ztfFormBase* form, std::uint16_t field) {
  zbsStatus status = 0;
  return form != nullptr && form->GetFieldType(&status, field) == zfd::kTypeCheck && status == 0;
}

}  // namespace

// On failure the object remains destructible: each member is either unset or complete, and the
// destructor copes with a missing root, host or reader. The outline may be null, in which case the
// nodes hang from the hidden root and nothing is reported.
zinInterviewTree::zinInterviewTree(zbsStatus* status, ztfFormSetBase* formSet, std::uint32_t kind,
                                   zouOutline* outline, ztfTreeNode* host, std::int32_t hostPosition)
    : m_formSet(formSet), m_outline(outline), m_hostPosition(hostPosition), m_kind(kind) {
  if (*status != 0) return;
  if (formSet == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  m_reader = zbs::New<zinItemReader>(status, status, formSet->GetFormDefinition(), static_cast<std::int32_t>(kind));
  if (*status != 0) {
    m_reader.reset();
    return;
  }
  bool wasOn = false;
  if (outline != nullptr) {
    // The host as passed, possibly null, is kept apart from the one in use, because the rebuild
    // reports name the passed one.
    m_givenHost = host;
    m_host = host != nullptr ? host : outline->GetHiddenRoot();
    // A negative position means after the children the host already has: with 4 children the
    // topics start at 4.
    if (m_hostPosition < 0) m_hostPosition = m_host->GetChildCount();
    // Notifications are held back while the nodes are made and come back only if they were on, so
    // a caller who had switched them off gets neither a change of setting nor a report.
    wasOn = outline->NotificationsEnabled();
    if (wasOn) outline->DisableNotifications();
    m_host->Renumber();
    m_host->SetComparator(&zinInterviewNode::CompareSiblings);
    m_host->Resort(status, false);
  }
  m_root = zbs::New<zinInterviewNode>(status, this).release();
  if (m_root != nullptr) m_root->LoadItems(status);
  // A compiled interview that cannot be read whole shows nothing: the
  // nodes made before the failure go again.
  if (*status != 0) DropAllNodes();
  if (outline != nullptr && wasOn) {
    outline->EnableNotifications();
    // Reported under a separate status, so the outline also hears of the rebuild when loading
    // failed and the nodes were dropped again.
    zbsStatus reported = 0;
    outline->Report(&reported, zou::kSubtreeRebuilt, host, -1, nullptr);
    if (*status == 0) *status = reported;
  }
  if (*status != 0) return;
  // Made last, so that form changes are followed only for a tree that loaded whole.
  m_listener = zbs::New<zinFormSetListener>(status, status, this);
}

// Empties the root but keeps it. Listeners go first, then the links to the host, then the nodes
// themselves, so the host is not left holding a deleted node.
void zinInterviewTree::DropAllNodes() {
  if (m_root == nullptr) return;
  m_root->ReleaseListeners(true);
  if (m_host != nullptr) {
    for (std::uint16_t i = m_root->GetChildCount(); i-- > 0;) {
      ztfTreeNode* node = m_root->GetChild(i);
      zbsStatus ignored = 0;
      // Taking a node out of the host it was added to cannot fail; there is
      // nothing to do about it while the nodes go.
      if (node->GetParentNode() == m_host) m_host->RemoveChild(&ignored, node);
    }
  }
  // The last child is fetched anew each round, and it is taken out before its deletion so the root
  // has no pointer to freed memory.
  while (m_root->GetChildCount() != 0) {
    ztfTreeNode* node = m_root->GetChild(m_root->GetChildCount() - 1);
    zbsStatus ignored = 0;
    m_root->RemoveChild(&ignored, node);
    delete node;
  }
}

zinInterviewTree::~zinInterviewTree() {
  // Set before the teardown starts, so that it holds during each of the steps below.
  m_closing = true;
  DetachState();
  DropAllNodes();
  if (m_group != nullptr) m_group->ForgetTree(this);
  m_listener.reset();
  delete m_root;
  m_root = nullptr;
  m_reader.reset();
  // The host goes on existing after the tree, so it must not keep a comparator meant for interview
  // nodes.
  if (m_host != nullptr) {
    m_host->Unsort(false);
    m_host->SetComparator(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Saved tree state

zinInterviewItemManagerStateEntry* zinInterviewTree::FindStateEntry() const {
  // Looks up without creating, so that detaching or discarding state does not make an entry just
  // to empty it. Id 0 means the tree has no saved state.
  if (m_stateId == 0) return nullptr;
  zinInterviewItemManagerStateList* list = zinInterviewItemManagerStateList::Find(m_formSet);
  return list != nullptr ? list->FindEntry(m_stateId) : nullptr;
}

// Creates the list and entry when needed and makes this tree the owner, even if another tree with
// the same state id owned the entry before.
zinInterviewItemManagerStateEntry* zinInterviewTree::GetStateEntry(zbsStatus* status) {
  if (*status != 0 || m_stateId == 0) return nullptr;
  zinInterviewItemManagerStateList* list = zinInterviewItemManagerStateList::FindOrCreate(status, m_formSet);
  zinInterviewItemManagerStateEntry* entry = list != nullptr ? list->GetEntry(status, m_stateId) : nullptr;
  if (entry != nullptr) entry->SetOwner(this);
  return entry;
}

void zinInterviewTree::SaveState(zbsStatus* status) {
  zinInterviewItemManagerStateEntry* entry = GetStateEntry(status);
  if (entry == nullptr) return;
  entry->Capture(status);
  // A capture that broke off is thrown away, so a later restore cannot apply half a state.
  if (*status != 0) entry->Clear();
}

void zinInterviewTree::RestoreState(zbsStatus* status) {
  if (*status != 0 || m_root == nullptr) return;
  const bool wasOn = m_outline != nullptr && m_outline->NotificationsEnabled();
  if (wasOn) m_outline->DisableNotifications();
  // The whole subtree is reset first, so what the entry does not mention ends up in its plain
  // state. Without an entry the reset is all that happens.
  m_root->ClearNames(status, true);
  m_root->ClearStates(status, true);
  m_root->ClearMarks(status, true);
  m_root->CloseAll(status, true);
  zinInterviewItemManagerStateEntry* entry = GetStateEntry(status);
  if (entry != nullptr) entry->Restore(status);
  if (wasOn) {
    m_outline->EnableNotifications();
    zbsStatus reported = 0;
    m_outline->Report(&reported, zou::kSubtreeRebuilt, m_givenHost, -1, nullptr);
    if (*status == 0) *status = reported;
  }
}

void zinInterviewTree::DetachState() {
  zinInterviewItemManagerStateEntry* entry = FindStateEntry();
  // Another tree may have claimed the entry since, through GetStateEntry; its ownership must stay.
  if (entry != nullptr && entry->GetOwner() == this) entry->ClearOwner();
}

void zinInterviewTree::DiscardState() {
  if (zinInterviewItemManagerStateEntry* entry = FindStateEntry()) entry->Clear();
}

void zinInterviewTree::WriteTreeState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  if (m_root != nullptr) m_root->WriteSubtreeState(status, stream);
}

void zinInterviewTree::ReadTreeState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  if (m_root != nullptr) m_root->ReadSubtreeState(status, stream);
}

// Counts a node before it is made part of the tree. The check comes before the increment, so
// exactly kMaxNodes calls succeed and a refused one is not counted.
bool zinInterviewTree::NoteNodeMade(zbsStatus* status) {
  if (*status != 0) return false;
  if (m_nodesMade >= zin::kMaxNodes) {
    *status = zbs::kCapacity;
    return false;
  }
  ++m_nodesMade;
  return true;
}

// The previous follower is told to forget the tree, since it would otherwise keep a pointer to it.
// Setting the same follower again changes nothing, and null detaches.
void zinInterviewTree::SetItemGroup(zinTreeFollower* group) {
  if (m_group != nullptr && m_group != group) m_group->ForgetTree(this);
  m_group = group;
}

std::uint16_t zinInterviewTree::GetRootChildCount() const { return m_root != nullptr ? m_root->GetChildCount() : 0; }

zinInterviewNode* zinInterviewTree::GetRootChild(std::uint16_t index) const {
  return m_root != nullptr ? zinInterviewNode::From(m_root->GetChild(index)) : nullptr;
}

zinInterviewNode* zinInterviewTree::FindNodeByNameAndPath(zbsStatus* status, const zinNodeLocator& locator) {
  return m_root != nullptr ? m_root->FindNodeByNameAndPath(status, locator) : nullptr;
}

// Finds a node by item name and the leading copy numbers of the path. For the item itself the
// whole path counts; with parentItem set, the parent's name is used with only as many levels as
// the parent's position depends on. Null with status 0 means there is no such node, or no parent
// item.
zinInterviewNode* zinInterviewTree::FindNodeForCopy(zbsStatus* status, const zfdInterviewItemRecord& record,
                                                    const ztfCopyPath& path, bool parentItem) {
  if (*status != 0) return nullptr;
  zinNodeLocator locator;
  std::uint16_t levels = path.GetCount();
  bool noParent = false;
  const zbsStatus grown = zbs::Try([&] {
    if (!parentItem) {
      locator.SetName(zin::ItemName(record));
    } else {
      const std::string parent = zin::ParentItemName(record);
      if (parent.empty()) {
        noParent = true;
        return;
      }
      locator.SetName(parent);
      levels = 0;
      std::string name = parent;
      // An item without selection code shares its parent's position, so the nearest item upward
      // that has code decides the depth. Say the parent B has no code and its own parent A has
      // code with 1 level: for path 2, 5 the locator becomes B with copy 2. If no item on the way
      // has code, the depth is 0.
      for (int steps = 0; !name.empty() && steps < kMaxClimb && *status == 0; ++steps) {
        zfdInterviewItemRecord item;
        if (m_reader->BindByName(status, name.c_str(), item) == 0) break;
        zfdCodeBodyBinder code;
        const bool hasCode = item.VisitCode(code);
        if (hasCode && code.body.IsBound()) levels = CountContextLevels(code.body);
        name = zin::ParentItemName(item);
        Release(status, m_reader.get(), item);
        if (hasCode) break;
      }
      if (*status != 0) return;
      // The code may count more levels than the path holds, and reading past its end must not
      // happen.
      levels = std::min(levels, path.GetCount());
    }
  });
  if (grown != zbs::kOk) *status = grown;
  if (*status != 0 || noParent) return nullptr;
  for (std::uint16_t i = 0; i < levels && *status == 0; ++i) *status = locator.SetCopyAt(i, path.GetAt(i));
  return FindNodeByNameAndPath(status, locator);
}

// Finds the node whose topic covers the field, or else the nearest item upward that has nodes.
// *found is set to 1 only when the answer is such an ancestor; it is not reset here, so the caller
// clears it first.
zinInterviewNode* zinInterviewTree::FindNodeForItem(zbsStatus* status, ztfFormBase* form, std::uint16_t field,
                                                    std::uint16_t row, int* found, bool fallback) {
  if (*status != 0 || form == nullptr || m_root == nullptr) return nullptr;
  zfdInterviewItemRecord item;
  if (m_reader->BindAtField(status, form->GetNameKey(), field, item, fallback) == 0) return nullptr;
  std::vector<zinInterviewNode*> nodes;
  zinInterviewNode* answer = nullptr;
  m_root->CollectNodesByName(status, zin::ItemName(item), &nodes);
  for (zinInterviewNode* node : nodes) {
    if (*status != 0) break;
    // An item can have one node per form copy or table row; this check picks the one this form and
    // row belong to.
    if (node->EvaluateItem(status, form, field, row) != 0) {
      answer = node;
      break;
    }
  }
  // Taken while the record is still bound, because the climb below goes on after its release.
  std::string parent = zin::ParentItemName(item);
  Release(status, m_reader.get(), item);
  for (int steps = 0; answer == nullptr && *status == 0 && !parent.empty() && steps < kMaxClimb; ++steps) {
    zfdInterviewItemRecord up;
    if (m_reader->BindByName(status, parent.c_str(), up) == 0) break;
    nodes.clear();
    m_root->CollectNodesByName(status, zin::ItemName(up), &nodes);
    parent = zin::ParentItemName(up);
    Release(status, m_reader.get(), up);
    // An item without nodes is passed over and the climb continues. The first one that has nodes
    // ends the search, whether or not it yields an answer.
    if (*status != 0 || nodes.empty()) continue;
    // Only nodes without a copy count can answer for a descendant; with a copy count there is no
    // telling here which copy is meant.
    if (nodes.front()->GetCopyCount() == 0) {
      // Drops nodes standing on a form that is neither the given one nor above it. With nodes on
      // copies 1, 2 and 3 and a form that is a child of copy 2, the third and then the first are
      // erased, leaving copy 2 in front. Going backward keeps the indexes still to be visited
      // valid, and the size test always leaves one node.
      for (std::size_t n = nodes.size(); n-- > 0 && nodes.size() > 1;) {
        zbsStatus lookup = 0;
        ztfForm* positionForm = nodes[n]->GetPositionForm(&lookup);
        if (positionForm == nullptr || positionForm == form) continue;
        bool isParent = false;
        for (ztfFormBase* p = form->GetParent(); p != nullptr && !isParent; p = p->GetParent())
          isParent = p == positionForm;
        if (!isParent) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(n));
      }
      answer = nodes.front();
      if (found != nullptr) *found = 1;
    }
    break;
  }
  return *status == 0 ? answer : nullptr;
}

// Three tries in order: the field itself, the head of its check box group, and the field again
// with fallback allowed. *found describes the last try made, which is why the flag is cleared
// before each.
zinInterviewNode* zinInterviewTree::FindNodeForField(zbsStatus* status, ztfFormBase* form, std::uint16_t field,
                                                     std::uint16_t row, int* found) {
  int flag = 0;
  if (found != nullptr) *found = 0;
  zinInterviewNode* node = FindNodeForItem(status, form, field, row, &flag, false);
  if (*status != 0) return nullptr;
  // Check boxes are often covered by their topic through the group head alone, so an answer that
  // is merely an ancestor (flag 1) is also tried again with the head. The second result replaces
  // the first, even when it is null.
  if ((node == nullptr || flag == 1) && IsGroupMember(form, field)) {
    std::uint8_t type = 0;
    std::uint16_t head = 0;
    const zbsStatus headStatus = form->FindPreviousMarkedField(field, row, &type, &head);
    if (headStatus != 0) {
      *status = zin::kNoGroupHead;
      return nullptr;
    }
    flag = 0;
    node = FindNodeForItem(status, form, head, row, &flag, false);
  }
  // Reached only when the stricter tries found nothing.
  if (node == nullptr && *status == 0) {
    flag = 0;
    node = FindNodeForItem(status, form, field, row, &flag, true);
  }
  if (found != nullptr) *found = flag;
  return node;
}

// Answers from the compiled items alone, with a reader of its own and without touching any nodes.
// Fallback is allowed from the start, and a check box without a group head gives 0 instead of an
// error, unlike FindNodeForField.
int zinInterviewTree::FindItemForField(zbsStatus* status, std::uint32_t kind, zfdFormDefBase* setDefinition,
                                       ztfFormBase* form, std::uint16_t field) {
  if (*status != 0 || form == nullptr) return 0;
  zinItemReader reader(status, setDefinition, static_cast<std::int32_t>(kind));
  zfdInterviewItemRecord item;
  int found = reader.BindAtField(status, form->GetNameKey(), field, item, true);
  if (found == 0 && *status == 0 && IsGroupMember(form, field)) {
    std::uint8_t type = 0;
    std::uint16_t head = 0;
    if (form->FindPreviousMarkedField(field, 0, &type, &head) == 0)
      found = reader.BindAtField(status, form->GetNameKey(), head, item, true);
  }
  if (found != 0) Release(status, &reader, item);
  return *status == 0 ? found : 0;
}

// ---------------------------------------------------------------------------
// Removing nodes

void zinInterviewTree::RemoveNode(zbsStatus* status, zinInterviewNode* node, bool notify) {
  if (*status != 0 || node == nullptr) return;
  // Read before the node is unlinked, since afterwards it can no longer name its parent.
  ztfTreeNode* parent = node->GetParentNode();
  zinInterviewNode* interviewParent = zinInterviewNode::From(parent);
  zinInterviewNode* owner = interviewParent;
  // A tree of kind 0 reports its top-level nodes to the group with no owner; other kinds name the
  // root.
  if (owner == m_root && m_kind == 0) owner = nullptr;
  node->ReleaseListeners(true);
  if (parent != nullptr) {
    parent->RemoveChild(status, node);
  } else if (m_outline != nullptr) {
    m_outline->GetHiddenRoot()->RemoveChild(status, node);
  }
  if (*status != 0) return;
  // A top-level node shown under a host is also in the root's child list, so taking it from the
  // host is only half the removal.
  if ((interviewParent == nullptr || interviewParent == m_root) && m_root != nullptr &&
      m_root->IsAncestorOf(node, false) != nullptr)
    m_root->RemoveChild(status, node);
  if (*status != 0) return;
  // The parent's open state can depend on its descendants having entries, so it is worked out
  // again, upward, after the loss.
  if (interviewParent != nullptr && interviewParent != m_root) interviewParent->RefreshOpenState(status, true, false);
  // The group is told while the node still exists; DropNode deletes it only after this returns.
  if (m_group != nullptr && notify) m_group->NodeRemoved(node, owner);
}

void zinInterviewTree::DropNode(zbsStatus* status, zinInterviewNode* node) {
  // While the group tracks, it may claim a node that has a copy count, and that node then stays
  // where it is. Otherwise it is deleted, but only after a successful removal, so a node still
  // linked somewhere is not freed.
  if (*status != 0 || node == nullptr) return;
  if (node->GetCopyCount() != 0 && m_group != nullptr && m_group->IsTracking() && m_group->KeepRemovedNode(node))
    return;
  RemoveNode(status, node, true);
  if (*status == 0) delete node;
}

// ---------------------------------------------------------------------------
// Following the form set

void zinInterviewTree::ForEachFormItem(zbsStatus* status, ztfForm* form, const zbsId8& tableKey,
                                       const std::function<void(zfdInterviewItemRecord&)>& each) {
  // Records are valid only during the callback: each block's items are released once all have been
  // visited, also after a failure. A callback that returns early skips just its item, while
  // setting the status ends the walk. A blank table key asks for the items of the form itself.
  const std::uint16_t blocks = m_reader->GetBlockCount();
  for (std::uint16_t block = 0; block < blocks && *status == 0; ++block) {
    zinItemReader::ItemList items;
    m_reader->FindItemsForForm(status, form->GetNameKey(), tableKey, &items, block);
    for (auto& item : items) {
      if (*status != 0) break;
      each(*item);
    }
    for (auto& item : items) Release(status, m_reader.get(), *item);
  }
}

// Null with status 0 means the parent topic has no node for this copy; callers then leave the item
// alone.
zinInterviewNode* zinInterviewTree::ParentNodeFor(zbsStatus* status, zfdInterviewItemRecord& item,
                                                  const ztfCopyPath& path) {
  if (zin::ParentItemName(item).empty()) return m_root;
  return FindNodeForCopy(status, item, path, true);
}

// Adds the nodes that a new form copy (table 0) or a newly used table row calls for. A table
// without a key is not followed.
void zinInterviewTree::AddNodes(zbsStatus* status, ztfForm* form, std::uint16_t table, std::uint16_t row) {
  if (*status != 0 || form == nullptr || m_root == nullptr) return;
  zbsId8 tableKey;
  if (table != 0) {
    form->GetTableKey(table, &tableKey);
    if (tableKey.IsBlank()) return;
  }
  ztfCopyPath path;
  *status = path.CopyFrom(form->GetCopyPath(), row);
  if (*status != 0) return;
  std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(status, status, form);
  // A form no reference may name (a line's supporting details) has no
  // place in the interview: it adds no node, and its making goes on.
  if (*status == ztf::kReferenceRefused) *status = 0;
  if (*status != 0 || reference == nullptr) return;
  ForEachFormItem(status, form, tableKey, [&](zfdInterviewItemRecord& item) {
    zinInterviewNode* parent = ParentNodeFor(status, item, path);
    if (parent == nullptr) return;
    std::vector<std::unique_ptr<zinNodePosition>> positions;
    parent->BuildPositions(status, item, &positions, reference.get(), row);
    if (*status != 0 || positions.empty()) return;
    // One call adds at most one node per item; further positions are discarded.
    std::unique_ptr<zinNodePosition> position = std::move(positions.front());
    // With several tables the node may already exist through another one. If row 3 of the first
    // table made it, row 3 of the second finds it here and adds no duplicate.
    if (position->GetKeyCount() > 1 && FindNodeForCopy(status, item, path, false) != nullptr) return;
    if (*status != 0) return;
    // The outline may be standing on a node for this very position. It counts as the same only if
    // name, copy number, form and all keys in order agree, and then no second node is made.
    if (m_outline != nullptr) {
      auto* current = zinInterviewNode::From(m_outline->GetCurrentNode());
      if (current != nullptr && current->GetTree() == this && current->GetItemName() == zin::ItemName(item) &&
          current->GetCopyCount() == position->GetNumber() && current->GetPositionKeyCount() == position->GetKeyCount()) {
        zbsStatus lookup = 0;
        bool same = current->GetPositionForm(&lookup) == position->ResolveForm(&lookup);
        for (std::uint16_t k = 0; same && k < position->GetKeyCount(); ++k)
          same = current->GetPositionKey(k) == position->GetKeyAt(k);
        if (same) return;
      }
    }
    // The node joins its parent as it is made.
    zinInterviewNode* node = zbs::New<zinInterviewNode>(status, status, parent, item, std::move(position), -1, true).release();
    if (node == nullptr) return;
    // The constructor can fail after the node has joined its parent, so it is unlinked from both
    // the parent and the root before being deleted. The cleanup has its own status to keep the
    // original failure.
    if (*status != 0) {
      zbsStatus ignored = 0;
      node->ReleaseListeners(true);
      if (node->GetParentNode() != nullptr) node->GetParentNode()->RemoveChild(&ignored, node);
      if (m_root->IsAncestorOf(node, false) != nullptr) m_root->RemoveChild(&ignored, node);
      delete node;
      return;
    }
    node->RefreshOpenState(status, false, false);
  });
}

void zinInterviewTree::RemoveNodes(zbsStatus* status, ztfForm* form, std::uint16_t table, std::uint16_t row) {
  if (*status != 0 || form == nullptr || m_root == nullptr) return;
  zbsId8 tableKey;
  if (table != 0) {
    form->GetTableKey(table, &tableKey);
    if (tableKey.IsBlank()) return;
  }
  ztfCopyPath path;
  *status = path.CopyFrom(form->GetCopyPath(), row);
  if (*status != 0) return;
  ForEachFormItem(status, form, tableKey, [&](zfdInterviewItemRecord& item) {
    zinInterviewNode* node = FindNodeForCopy(status, item, path, false);
    if (node == nullptr) return;
    // A node keyed to several tables stays as long as another of them still uses the row. With
    // tables A and B, emptying row 3 of A keeps the node while row 3 of B is in use. A failed
    // lookup counts as unused.
    if (!tableKey.IsBlank()) {
      bool stays = false;
      for (std::uint16_t k = 0; k < node->GetPositionKeyCount() && !stays; ++k) {
        const zbsId8 key = node->GetPositionKey(k);
        if (key == tableKey) continue;
        zbsStatus state = 0;
        stays = form->GetRowStateByKey(&state, key, row) != 0 && state == 0;
      }
      if (stays) return;
    }
    DropNode(status, node);
  });
}

// Drops the nodes of a table on this form whatever their row, so the path ends in 0 instead of a
// row number and serves only to find the parent.
void zinInterviewTree::RemoveTableNodes(zbsStatus* status, ztfForm* form, const zbsId8& tableKey) {
  if (*status != 0 || form == nullptr || m_root == nullptr || tableKey.IsBlank()) return;
  ztfCopyPath path;
  *status = path.CopyFrom(form->GetCopyPath(), 0);
  if (*status == 0) *status = path.Append(0);
  if (*status != 0) return;
  ForEachFormItem(status, form, tableKey, [&](zfdInterviewItemRecord& item) {
    zinInterviewNode* parent = ParentNodeFor(status, item, path);
    if (parent == nullptr) return;
    const std::string name = zin::ItemName(item);
    // With a host, the root's top-level nodes are also the host's children.
    for (std::uint16_t i = parent->GetChildCount(); i-- > 0 && *status == 0;) {
      zinInterviewNode* child = zinInterviewNode::From(parent->GetChild(i));
      if (child == nullptr || child->GetItemName() != name) continue;
      zbsStatus lookup = 0;
      // The same item may have nodes for other copies of the form under this parent; those are
      // left alone.
      if (child->GetPositionForm(&lookup) != form) continue;
      bool keyed = false;
      for (std::uint16_t k = 0; k < child->GetPositionKeyCount() && !keyed; ++k)
        keyed = child->GetPositionKey(k) == tableKey;
      if (keyed) DropNode(status, child);
    }
  });
}

// ---------------------------------------------------------------------------
// Deleting a topic's data

namespace {

void ClearField(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (*status != 0) return;
  zbsStatus lookup = 0;
  ztfField* entry = form->GetField(&lookup, field, row, true);
  // The child form goes before the value, while the field entry it belongs to is still in place.
  if (entry != nullptr && (entry->GetFlags() & 0x10) != 0) form->DeleteChildFor(field, row);
  zbsStatus typeStatus = 0;
  // A form reference is cleared through SetReference; other types are cleared by storing an empty
  // value.
  if (form->GetFieldType(&typeStatus, field) == zfd::kTypeFormRef && typeStatus == 0) {
    *status = form->SetReference(field, row, nullptr);
    return;
  }
  *status = form->StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
}

}  // namespace

void zinInterviewTree::DeleteTopicData(zbsStatus* status, zinInterviewNode* node) {
  if (*status != 0 || node == nullptr) return;
  // With tracking off, DropNode deletes the nodes of emptied rows instead of offering them to the
  // group. The loops below break rather than return, so tracking is switched on again after a
  // failure too.
  if (m_group != nullptr) m_group->SetTracking(false);
  // The work is gathered first and done afterwards: clearing a field may
  // remove nodes (a table row no longer used), and forms are found again by
  // reference before each step.
  std::vector<zinTopicClear> clears;
  std::vector<std::unique_ptr<ztfFormReference>> removable;
  GatherTopicData(status, node, &clears, &removable);
  for (zinTopicClear& clear : clears) {
    if (*status != 0) break;
    zbsStatus lookup = 0;
    ztfForm* form = clear.form->Resolve(&lookup);
    // An earlier step may have removed the form, and its remaining work is then void.
    if (form == nullptr) continue;
    *status = form->Lock();
    if (*status != 0) break;
    // Table 0 means a single cell. Otherwise the field is cleared in each row of its table,
    // counted from 1.
    if (clear.table == 0) {
      ClearField(status, form, clear.field, clear.row);
    } else {
      zbsStatus rowsStatus = 0;
      const std::uint16_t rows = form->GetRowCount(&rowsStatus, clear.table, 0);
      // The test for 0 catches the 16-bit counter wrapping: with 65535 rows, the increment after
      // the last gives 0, which would pass the first test again.
      for (std::uint16_t row = 1; row <= rows && row != 0 && *status == 0; ++row)
        ClearField(status, form, clear.field, row);
    }
    const zbsStatus unlocked = form->Unlock();
    if (*status == 0) *status = unlocked;
  }
  // Untouched copies go last, each found again by its reference, because a
  // removal takes nodes (and child forms) with it.
  for (auto& reference : removable) {
    if (*status != 0) break;
    zbsStatus lookup = 0;
    ztfForm* form = reference->Resolve(&lookup);
    // Checked only now, after the clearing, so a copy that still holds something is kept.
    if (form == nullptr || !IsUntitledFormTree(status, form) || *status != 0) continue;
    form->Remove();
  }
  if (m_group != nullptr) m_group->SetTracking(true);
}

void zinInterviewTree::GatherTopicData(zbsStatus* status, zinInterviewNode* node, std::vector<zinTopicClear>* clears,
                                       std::vector<std::unique_ptr<ztfFormReference>>* removable) {
  // Children are gathered before the node itself. With an outline, topics not in it are left out:
  // such a child is skipped with its whole subtree, while a starting node outside it still has its
  // children visited.
  const bool shown = m_outline == nullptr || m_outline->Contains(node);
  for (std::uint16_t i = 0; i < node->GetChildCount() && *status == 0; ++i) {
    zinInterviewNode* child = zinInterviewNode::From(node->GetChild(i));
    if (child != nullptr && (m_outline == nullptr || m_outline->Contains(child)))
      GatherTopicData(status, child, clears, removable);
  }
  if (*status != 0 || !shown) return;
  ztfCopyPath path;
  node->BuildCopyPath(status, &path);
  if (*status != 0) return;
  // The node's path ends in its copy count, but the forms are looked up by form copy alone: row 3
  // on copy 2 gives 2, 3 and is cut to 2.
  if (node->GetCopyCount() != 0) path.DropLast();
  zfdInterviewItemRecord item;
  if (m_reader->BindByName(status, node->GetItemName().c_str(), item) == 0) return;
  zfdBigEndianTable table;
  zbsStatus lookup = 0;
  ztfForm* positionForm = node->GetPositionForm(&lookup);
  // The steps report into *status themselves; only running out of memory
  // while the lists grow is turned into a status here.
  const zbsStatus grown = zbs::Try([&] {
    if (item.BindTable(table)) {
      for (std::uint16_t r = 0; r < table.GetCount() && *status == 0; ++r) {
        zfdKeyedNumberList list;
        table.BindRecord(r, list);
        if (!list.IsBound()) {
          *status = zbs::kCorrupt;
          break;
        }
        zbsId8 key;
        list.GetKey(&key);
        ztfForm* form = ztfForm::AsForm(FindFormByCopyPath(m_formSet, key, path));
        if (form == nullptr) continue;
        zfdFormDef* definition = form->GetDefinition();
        for (std::uint16_t n = 0; n < list.GetCount() && *status == 0; ++n) {
          std::uint16_t field = 0;
          if (!list.GetAt(n, &field)) break;
          std::uint16_t tableIndex = 0;
          if (definition != nullptr && definition->Lock() == 0) {
            tableIndex = definition->FindTableOfField(field);
            // A lock just taken is given back without failing.
            (void)definition->Unlock();
          }
          zinTopicClear clear;
          clear.form = zbs::New<ztfFormReference>(status, status, form);
          if (*status != 0) break;
          clear.field = field;
          // A topic for one table row clears only that row on its own form: copy count 3 sets row
          // 3 and leaves the table at 0, the single-cell case of DeleteTopicData. In other cases a
          // table field is cleared in all rows.
          if (tableIndex != 0 && node->GetCopyCount() != 0 && form == positionForm) {
            clear.row = node->GetCopyCount();
          } else {
            clear.table = tableIndex;
          }
          clears->push_back(std::move(clear));
        }
        // Only a candidate for removal; whether the copy really goes is decided after the fields
        // have been cleared.
        if (*status == 0 && definition != nullptr && IsMultiCopyDefinition(definition)) {
          std::unique_ptr<ztfFormReference> reference = zbs::New<ztfFormReference>(status, status, form);
          if (*status == 0) removable->push_back(std::move(reference));
        }
      }
    }
  });
  if (grown != zbs::kOk) *status = grown;
  // Placed after the guarded block, so the record is also released when the lists could not grow.
  Release(status, m_reader.get(), item);
}
