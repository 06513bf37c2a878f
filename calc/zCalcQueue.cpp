/*
 * Turns changed fields into recalculated nodes in two stages. AddPending records which field of
 * which form changed; ProcessFirstPending later looks up the nodes that read it and appends them
 * to the active list. Calculate drives both stages and takes nodes from the end of that list
 * through TakeNext. When nodes were added or removed, TakeNext first has OrderAll rebuild the list
 * with each node's dependents below it, so a node runs before what depends on it. Pending entries,
 * the resume cursor and the stop flags are file-level state shared by the methods; the active list
 * and the form-set states belong to the queue object.
 */
#include "calc/zCalcQueue.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>
#include <utility>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcListener.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// Set by a constructor whose status is good and cleared by that queue's destructor. StopRequested
// reads it, so without a registered queue no stop is ever reported.
zCalcQueue* s_instance = nullptr;
// Insertion order is processing order.
std::vector<std::unique_ptr<zCalcQueueEntry>> s_pending;
// Where processing of the first pending entry goes on.
std::uint16_t s_resumeForm = 0;
// Belongs to the form s_resumeForm names; it goes back to 0 when that form's nodes are done, so
// the next form starts at its first node.
std::uint16_t s_resumeItem = 0;
// Once the callback asked to stop, every check answers stop until cleared.
std::uint16_t s_stopLatch = 0;
// Set by built-ins that must not be cut short for the rest of their node.
std::uint16_t s_nodeNoStop = 0;

// Stands both for a node without a place on the active list and for a node that is not on Place's
// current path.
constexpr std::uint16_t kNone = kCalcNotQueued;

// The places in a form set's form list of the forms a changed form's
// pending entry concerns: the form itself and the forms whose passes read
// it. Worked out once for each changed form and kept while the form list,
// the form set's passes and what they read stay as they were, so that an
// entry does not ask every form of a large return whether it reads the
// changed one. Kept for a few form sets (the returns open together).
struct RelatedForms {
  // Null marks a slot whose contents must not be reused.
  const ztfFormSetBase* formSet = nullptr;
  const zCalcFormSetState* state = nullptr;
  std::uint64_t generation = 0;
  // A copy, compared element by element, so adding, removing or reordering forms makes the stored
  // places invalid.
  std::vector<ztfFormSetMember*> forms;  // the list the places are for
  std::unordered_map<const ztfFormBase*, std::vector<std::uint16_t>> places;  // ascending
  // Stamp taken from s_relatedUse at each use; the slot with the smallest stamp is replaced.
  std::uint64_t used = 0;
};
constexpr std::size_t kRelatedSets = 4;
std::array<RelatedForms, kRelatedSets> s_related;
std::uint64_t s_relatedUse = 0;

// The kept places, worked out again when what they depend on changed;
// null when there is no memory for them.
const std::vector<std::uint16_t>* FindRelatedForms(const ztfFormSetBase* formSet, const zCalcFormSetState* state,
                                                   ztfFormBase* changed,
                                                   const std::vector<ztfFormSetMember*>& forms) {
  // Part of the key: a different generation means that what the passes read may have changed, so
  // the stored places are not used.
  const std::uint64_t generation = zCalcFormPass::GetReadsGeneration();
  RelatedForms* kept = nullptr;
  for (RelatedForms& r : s_related) {
    // A null form set matches no slot, since null also marks an emptied one.
    if (r.formSet == formSet && formSet != nullptr) kept = &r;
  }
  if (kept == nullptr) {
    // The one used longest ago makes room.
    kept = &s_related[0];
    for (RelatedForms& r : s_related)
      if (r.used < kept->used) kept = &r;
    kept->formSet = nullptr;
  }
  kept->used = ++s_relatedUse;
  const zbsStatus made = zbs::Try([&] {
    // One mismatch drops the places of all changed forms in the slot, because they are indexes
    // into the same list and rest on the same reads.
    if (kept->formSet != formSet || kept->state != state || kept->generation != generation || kept->forms != forms) {
      kept->places.clear();
      kept->forms = forms;
      kept->formSet = formSet;
      kept->state = state;
      kept->generation = generation;
    }
    auto found = kept->places.find(changed);
    if (found != kept->places.end()) return;
    std::vector<std::uint16_t> places;
    // Walking the list from the front gives ascending places, which ProcessFirstPending needs to
    // move its cursor forward in one direction.
    for (std::size_t i = 0; i < forms.size(); ++i) {
      ztfFormSetMember* member = forms[i];
      const zCalcFormPass* pass = state != nullptr ? state->FindFormPass(member) : nullptr;
      if (member == static_cast<ztfFormSetMember*>(changed) || (pass != nullptr && pass->ReadsForm(changed)))
        places.push_back(static_cast<std::uint16_t>(i));
    }
    kept->places.emplace(changed, std::move(places));
  });
  // An allocation may have failed halfway through filling the slot, so it is emptied instead of
  // being found again with partial contents.
  if (made != zbs::kOk) {
    kept->formSet = nullptr;
    kept->places.clear();
    return nullptr;
  }
  // The pointer survives further insertions, as unordered_map does not move its elements, but not
  // the clearing or reuse of the slot. Callers use it for the one walk and do not keep it.
  return &kept->places.find(changed)->second;
}

ztfFormSetBase* FormSetOf(const zCalcFormulaNode* node) {
  return node->GetForm() != nullptr ? node->GetForm()->GetFormSet() : nullptr;
}

// The cast is unchecked: the lists passed here must hold nothing but formula nodes. A null item
// comes back as null, and callers test for it.
zCalcFormulaNode* NodeAt(const zbsObArray* list, int index) {
  return static_cast<zCalcFormulaNode*>(list->GetAt(index));
}

zCalcFormulaNode* NodeAt(const zCalcNodeList* list, int index) { return list->GetAt(index); }

void SetPendingFlag(ztfFormSetBase* formSet) {
  if (formSet != nullptr) formSet->SetKindFlag(zcalc::kCalcPendingFlag);
}

}  // namespace

// A queue built with a failed status is not registered, so GetInstance does not hand it out.
zCalcQueue::zCalcQueue(zbsStatus* status, ztfEngine* engine) : m_engine(engine) {
  if (*status == 0) s_instance = this;
}

zCalcQueue::~zCalcQueue() {
  m_listener.reset();
  s_pending.clear();
  s_resumeForm = s_resumeItem = 0;
  // The states leave the list before they go, so that their forms' teardown
  // finds a queue that no longer knows them.
  std::vector<std::unique_ptr<zCalcFormSetState>> states = std::move(m_states);
  m_states.clear();
  m_currentState = nullptr;
  // All states drop their forms before the first state is destroyed, while the queue object and
  // its lists still exist.
  for (auto& state : states) state->RemoveAll();
  states.clear();
  m_active->Clear();
  m_spare->Clear();
  // Cleared at the end, so code reached by the teardown above still finds the queue. The test
  // leaves another queue's registration alone.
  if (s_instance == this) s_instance = nullptr;
}

// Replaces the current listener. A listener that was allocated but reports a failure is discarded,
// and its status goes back to the caller.
zbsStatus zCalcQueue::Listen(ztfEngine* engine) {
  m_listener.reset();
  if (engine == nullptr) return 0;
  m_engine = engine;
  zbsStatus status = 0;
  m_listener = zbs::New<zCalcListener>(&status, &status, engine);
  if (m_listener == nullptr) return zbs::kNoMemory;
  if (status != 0) m_listener.reset();
  m_originator = m_listener.get();
  return status;
}

// Stops at the first state that fails; the states after it keep their old keys.
zbsStatus zCalcQueue::RekeyForms() {
  for (const auto& state : m_states) {
    const zbsStatus status = state->Rekey();
    if (status != 0) return status;
  }
  return 0;
}

zCalcQueue* zCalcQueue::GetInstance() { return s_instance; }

zCalcFormulaNode* zCalcQueue::GetActiveAt(std::uint16_t index) const { return NodeAt(m_active, index); }

// ---------------------------------------------------------------------------
// Pending entries

zbsStatus zCalcQueue::AddPending(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t key) {
  for (const auto& entry : s_pending) {
    if (entry->key == key && entry->form == form && entry->formSet == formSet) return 0;
  }
  std::unique_ptr<zCalcQueueEntry> entry = zbs::New<zCalcQueueEntry>(nullptr, zCalcQueueEntry{formSet, form, key});
  if (!entry) return zbs::kNoMemory;
  const zbsStatus status = zbs::Try([&] { s_pending.push_back(std::move(entry)); });
  SetPendingFlag(formSet);
  return status;
}

// A null form set counts the work of all form sets. Both stages count: entries not yet processed
// and nodes waiting on the active list.
std::uint16_t zCalcQueue::CountPending(ztfFormSetBase* formSet) const {
  std::uint32_t count = 0;
  if (formSet == nullptr) {
    count = static_cast<std::uint32_t>(s_pending.size()) + m_active->GetCount();
  } else {
    for (const auto& entry : s_pending) count += entry->formSet == formSet ? 1 : 0;
    for (std::uint16_t i = 0; i < m_active->GetCount(); ++i) {
      const zCalcFormulaNode* node = NodeAt(m_active, i);
      if (node != nullptr && FormSetOf(node) == formSet) ++count;
    }
  }
  // Clamped before narrowing, because callers take 0 to mean idle: 65536 items would otherwise
  // become 0, and now give 65535.
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 0xFFFF));
}

// Answers the same question as a nonzero CountPending for one form set, but stops at the first
// match.
bool zCalcQueue::IsFormSetPending(ztfFormSetBase* formSet) const {
  for (const auto& entry : s_pending) {
    if (entry->formSet == formSet) return true;
  }
  for (std::uint16_t i = 0; i < m_active->GetCount(); ++i) {
    const zCalcFormulaNode* node = NodeAt(m_active, i);
    if (node != nullptr && FormSetOf(node) == formSet) return true;
  }
  return false;
}

void zCalcQueue::ResetPendingCursor() { s_resumeForm = s_resumeItem = 0; }

void zCalcQueue::RemoveEntryAt(std::size_t index) {
  if (index >= s_pending.size()) return;
  s_pending.erase(s_pending.begin() + static_cast<std::ptrdiff_t>(index));
  // The resume cursor describes progress through the first entry. Once that entry goes, the next
  // one must start at form 0, item 0; removing a later entry leaves the progress intact.
  if (index == 0) ResetPendingCursor();
}

// The test covers the whole queue, so the flag also stays up while another form set still has
// work.
void zCalcQueue::ClearPendingFlagIfIdle(ztfFormSetBase* formSet) {
  if (formSet != nullptr && CountPending(nullptr) == 0) formSet->ClearKindFlag(zcalc::kCalcPendingFlag);
}

// Queues the nodes that read the first entry's field. When a stop is requested the walk ends
// early, the cursor keeps the position and the result is 0, so a caller learns from the entry
// still being in the list that work remains. A nonzero noInterrupt turns the stop checks off.
zbsStatus zCalcQueue::ProcessFirstPending(std::uint16_t noInterrupt) {
  if (s_pending.empty()) return 0;
  s_stopLatch = 0;
  zCalcQueueEntry* entry = s_pending.front().get();
  ztfFormBase* changed = entry->form;
  ztfFormSetBase* formSet = entry->formSet;
  // Held during the whole walk because the nodes are asked about this form's fields; each way out
  // below has to release it.
  zbsStatus status = changed != nullptr ? changed->LockDefinition() : 0;
  if (status != 0) return status;

  const zCalcFormSetState* state = FindFormSetStateObject(formSet);
  const std::vector<ztfFormSetMember*> empty;
  const std::vector<ztfFormSetMember*>& forms = formSet != nullptr ? formSet->GetFormList() : empty;
  // The forms the entry concerns, in the order of the list; the others are
  // passed over. Without memory for them the entry waits.
  const std::vector<std::uint16_t>* places = FindRelatedForms(formSet, state, changed, forms);
  if (places == nullptr) {
    if (changed != nullptr) (void)changed->UnlockDefinition();  // the lock taken above is held, so its release succeeds
    return zbs::kNoMemory;
  }
  std::size_t place = 0;
  // The cursor jumps from one related form to the next. With places {2, 5} and s_resumeForm at 3,
  // place 2 is skipped and the walk goes on at form 5.
  while (s_resumeForm < forms.size()) {
    while (place < places->size() && (*places)[place] < s_resumeForm) ++place;
    if (place == places->size()) {
      // No related form is left, so the cursor moves past the list, which the test after the loop
      // takes as the entry being finished.
      s_resumeForm = static_cast<std::uint16_t>(forms.size());
      break;
    }
    s_resumeForm = (*places)[place];
    zCalcFormPass* pass = state != nullptr ? state->FindFormPass(forms[s_resumeForm]) : nullptr;
    bool stoppedInside = false;
    if (pass != nullptr && pass->GetNodeCount() != 0) {
      status = pass->OpenInputBlocks();
      if (status == 0) {
        while (s_resumeItem < pass->GetNodeCount()) {
          zCalcFormulaNode* node = pass->GetNodeAt(s_resumeItem);
          const std::uint16_t reads = node->DependsOnField(&status, changed, entry->key);
          if (reads != 0 && status == 0) status = QueueNode(node, 1);
          // A node that could not be queued for want of memory is tried
          // again when the entry is resumed; its work must not be lost.
          if (status == zbs::kNoMemory) break;
          // Advanced before the failure and stop checks, so a resumed entry goes on with the
          // following node and does not queue this one twice.
          ++s_resumeItem;
          if (status != 0) break;
          if (noInterrupt == 0 && StopRequested() != 0) {
            status = zcalc::kStopped;
            break;
          }
        }
        // With 10 nodes, a stop after index 3 leaves the cursor at 4 for the next call. A stop
        // after index 9 gives 10, which counts as the form being done and becomes 0. Lack of
        // memory leaves the cursor on the node that failed.
        if (status != zbs::kNoMemory && (s_resumeItem >= pass->GetNodeCount() || status == 0)) s_resumeItem = 0;
      }
      pass->CloseInputBlocks();
      // A stop after the form's last node leaves nothing of it to resume;
      // a form whose inputs or queueing ran out of memory is resumed.
      stoppedInside = status != 0 && (s_resumeItem != 0 || status == zbs::kNoMemory);
    }
    if (!stoppedInside) ++s_resumeForm;
    if (status != 0) break;
  }
  if (changed != nullptr) (void)changed->UnlockDefinition();  // the lock taken above is held, so its release succeeds

  // A stop or failure after the last form leaves nothing to resume, so the entry goes then too. In
  // other cases a nonzero status keeps it for the next call.
  if (status == 0 || s_resumeForm >= forms.size()) {
    RemoveEntryAt(0);
    ClearPendingFlagIfIdle(formSet);
  }
  // A stop is not a failure for the caller; the entry and cursor already hold what is needed to go
  // on.
  return status == zcalc::kStopped ? 0 : status;
}

// ---------------------------------------------------------------------------
// Queueing nodes

zCalcFormPass* zCalcQueue::PassOf(const zCalcFormulaNode* node) const {
  // The pass a node is bound to wins; the lookup through its form set's state serves unbound nodes
  // and may give null.
  return node->GetPass() != nullptr ? node->GetPass() : FindFormPass(node->GetForm());
}

zCalcFormPass* zCalcQueue::FindFormPass(ztfFormBase* form) const {
  if (form == nullptr) return nullptr;
  const zCalcFormSetState* state = FindFormSetStateObject(form->GetFormSet());
  return state != nullptr ? state->FindFormPass(form) : nullptr;
}

namespace {
std::uint32_t g_queueLimit = zCalcQueue::kMaxQueued;
}  // namespace

// Can lower the limit but not raise it: 0 or a value of kMaxQueued and above gives kMaxQueued. The
// limit is shared by the whole process.
void zCalcQueue::SetQueueLimit(std::uint32_t limit) {
  g_queueLimit = limit != 0 && limit < kMaxQueued ? limit : kMaxQueued;
}

bool zCalcQueue::HasRoomFor(std::size_t nodes) const { return m_active->GetCount() + nodes <= g_queueLimit; }

// Does not test whether the node is on the list already. A duplicate disappears at the next
// ordering, where Place skips a node that has a position. A nonzero count makes the next TakeNext
// reorder; 0 puts the node at the end to be taken next, without reordering.
zbsStatus zCalcQueue::QueueNode(zCalcFormulaNode* node, std::uint16_t count) {
  if (node == nullptr) return zbs::kBadArgument;
  if (!HasRoomFor(1)) return zbs::kCapacity;
  const zbsStatus status = m_active->Append(node);
  SetPendingFlag(FormSetOf(node));
  if (status == 0) {
    // Positions start at 1: the first node appended gets 1, the index plus one.
    node->SetQueuePosition(m_active->GetCount());
    zCalcFormPass* pass = PassOf(node);
    // The list is taken from its end, so the first node appended for a form is the last one to
    // run. TakeNext uses this to report that the form is finished.
    if (pass != nullptr && pass->GetLastNode() == nullptr) pass->SetLastNode(node);
    if (count != 0) ++m_added;
  }
  return status;
}

zbsStatus zCalcQueue::QueueFormNodes(ztfFormBase* form, std::uint16_t count) {
  const zCalcFormPass* pass = FindFormPass(form);
  if (pass == nullptr) return 0;
  // Checked for the whole form first, so a form that does not fit is refused before any of its
  // nodes is queued. A failed append can still leave some of them on the list.
  if (!HasRoomFor(pass->GetNodeCount())) return zbs::kCapacity;
  for (std::uint16_t i = 0; i < pass->GetNodeCount(); ++i) {
    const zbsStatus status = QueueNode(pass->GetNodeAt(i), count);
    if (status != 0) return status;
  }
  return 0;
}

zbsStatus zCalcQueue::QueueFormSetNodes(ztfFormSetBase* formSet, std::uint16_t count) {
  const zCalcFormSetState* state = FindFormSetStateObject(formSet);
  if (state == nullptr) return 0;
  // The nodes of all forms are added up before the first is queued, so exceeding the limit leaves
  // the list as it was.
  std::size_t nodes = 0;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    if (const zCalcFormPass* pass = state->FindFormPass(member)) nodes += pass->GetNodeCount();
  }
  if (!HasRoomFor(nodes)) return zbs::kCapacity;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    const zCalcFormPass* pass = state->FindFormPass(member);
    if (pass == nullptr) continue;
    for (std::uint16_t i = 0; i < pass->GetNodeCount(); ++i) {
      const zbsStatus status = QueueNode(pass->GetNodeAt(i), count);
      if (status != 0) return status;
    }
  }
  return 0;
}

// Queues the readers of a form, or of one of its fields when byField is set, at once and without
// stop checks. It ends at the first failure, and nodes queued until then stay queued. A form set
// without a state has nothing to queue and gives 0.
zbsStatus zCalcQueue::QueueDependents(ztfFormSetBase* formSet, ztfFormBase* form, bool byField,
                                      std::uint16_t field) {
  const zCalcFormSetState* state = FindFormSetStateObject(formSet);
  if (state == nullptr || form == nullptr) return 0;
  zbsStatus status = 0;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    zCalcFormPass* pass = state->FindFormPass(member);
    if (pass == nullptr || pass->GetNodeCount() == 0) continue;
    const bool self = member == static_cast<ztfFormSetMember*>(form);
    // The form itself is searched without asking ReadsForm; other forms are searched only when
    // their pass reads it.
    if (!self && !pass->ReadsForm(form)) continue;
    status = pass->OpenInputBlocks();
    bool locked = false;
    if (status == 0 && !self) {
      status = form->LockDefinition();
      locked = status == 0;
    }
    // The status test in the loop condition also skips the nodes when opening the blocks or
    // locking failed, while the cleanup below still runs.
    for (std::uint16_t i = 0; status == 0 && i < pass->GetNodeCount(); ++i) {
      zCalcFormulaNode* node = pass->GetNodeAt(i);
      const std::uint16_t reads =
          byField ? node->DependsOnField(&status, form, field) : node->DependsOnForm(&status, form);
      if (reads != 0 && status == 0) status = QueueNode(node, 1);
    }
    if (locked) (void)form->UnlockDefinition();  // the lock taken above is held, so its release succeeds
    pass->CloseInputBlocks();
    if (status != 0) break;
  }
  return status;
}

zbsStatus zCalcQueue::QueueFormDependents(ztfFormSetBase* formSet, ztfFormBase* form) {
  return QueueDependents(formSet, form, false, 0);
}

zbsStatus zCalcQueue::QueueFieldDependents(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t field) {
  return QueueDependents(formSet, form, true, field);
}

// Queues the node that computes the field, not those that read it. A field no node computes is no
// error and queues nothing.
zbsStatus zCalcQueue::QueueFieldNode(ztfFormBase* form, std::uint16_t field) {
  const zCalcFormPass* pass = FindFormPass(form);
  if (pass == nullptr) return 0;
  zbsStatus status = 0;
  zCalcFormulaNode* node = pass->FindNodeComputing(&status, field);
  if (node != nullptr && status == 0) status = QueueNode(node, 1);
  return status;
}

// ---------------------------------------------------------------------------
// Taking and ordering

zbsStatus zCalcQueue::TakeNext(zCalcFormulaNode** node, std::uint16_t* lastOfForm) {
  *lastOfForm = 0;
  *node = nullptr;
  // An empty queue is no error: the caller gets status 0 with a null node and ends its loop.
  if (m_active->IsEmpty()) return 0;
  // A changed list is ordered anew, which includes promoting the active form. When only that
  // promotion was cut short, it alone is taken up again.
  if (m_added != 0 || m_removed != 0) {
    const zbsStatus status = OrderAll();
    if (status != 0) return status;
  } else if (m_orderingInterrupted != 0) {
    PromoteActiveForm();
  }
  zCalcFormulaNode* next = static_cast<zCalcFormulaNode*>(m_active->RemoveLast());
  if (next == nullptr) return zcalc::kNullFrame;
  // The node has left the list; a position left behind would make Place treat it as already
  // placed.
  next->SetQueuePosition(kNone);
  zCalcFormPass* pass = PassOf(next);
  if (pass != nullptr && pass->GetLastNode() == next) {
    pass->SetLastNode(nullptr);
    *lastOfForm = 1;
  }
  *node = next;
  return 0;
}

// Rebuilds the active list so that taking from the end respects the dependencies. The old content
// moves to m_spare by the swap and is placed node by node. The result can be longer than before,
// because Place also brings in dependents that were not queued.
zbsStatus zCalcQueue::OrderAll() {
  std::swap(m_active, m_spare);
  for (std::uint16_t i = 0; i < m_spare->GetCount(); ++i) {
    zCalcFormulaNode* node = NodeAt(m_spare, i);
    if (node == nullptr) continue;
    // All positions are cleared before the first Place call, which reads any position as already
    // placed. The last-node marks go too, as QueueNode sets them afresh for the new order.
    node->SetQueuePosition(kNone);
    zCalcFormPass* pass = PassOf(node);
    if (pass != nullptr && pass->GetLastNode() == node) pass->SetLastNode(nullptr);
  }
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < m_spare->GetCount(); ++i) {
    zCalcFormulaNode* node = NodeAt(m_spare, i);
    if (node != nullptr) status = Place(node);
  }
  if (status != 0) {
    // Nodes not yet placed go back on the list, so no queued work is lost;
    // the counters stay up and the next take orders again.
    for (std::uint16_t i = 0; i < m_spare->GetCount(); ++i) {
      zCalcFormulaNode* node = NodeAt(m_spare, i);
      // already failing: the first failure is the answer.
      if (node != nullptr && node->GetQueuePosition() == kNone) (void)QueueNode(node, 0);
    }
    m_spare->Clear();
    return status;
  }
  PromoteActiveForm();
  m_spare->Clear();
  // Place queues with a nonzero count and so raises m_added itself; without this reset each take
  // would order the list again.
  m_added = 0;
  m_removed = 0;
  return 0;
}

// Depth-first walk that appends a node after all its dependents. If A has the dependents B and C,
// which have none, the list gets B, C, A and is taken as A, C, B. List 0 holds dependents in the
// same form, list 1 those in other forms. An explicit stack replaces recursion, so long chains do
// not use up the call stack.
zbsStatus zCalcQueue::Place(zCalcFormulaNode* root) {
  if (root->GetQueuePosition() != kNone) return 0;
  struct Frame {
    zCalcFormulaNode* node;
    std::uint16_t list;
    std::uint16_t remaining;
    std::uint16_t iterator;
  };
  std::vector<Frame> frames;
  zbsStatus status = 0;
  // The walk's own stack grows as it goes deeper.
  status = zbs::TryStatus([&] {
    // Bottom frame: its null node ends the loop once the root itself has been queued and this
    // frame is popped.
    frames.push_back({nullptr, 2, 0, 0});
    zCalcFormulaNode* current = root;
    std::uint16_t list = 0;
    std::uint16_t remaining = current->GetDependents(0)->GetCount();
    std::uint16_t iterator = 0;
    while (current != nullptr && status == 0) {
      while (list != 2 && remaining != 0) {
        zCalcFormulaNode* dependent = NodeAt(current->GetDependents(list), iterator++);
        if (dependent == nullptr) {
          status = zbs::kNullItem;
          break;
        }
        // Placed already, or on the walk's path (a cycle in the dependencies,
        // which the walk does not follow).
        if (dependent->GetQueuePosition() != kNone || dependent->GetWalkMark() != kNone || dependent == current) {
          // The test against current is needed since a node gets its walk mark only when the walk
          // goes below it, so a node that depends on itself would not be recognised by its mark.
          --remaining;
          continue;
        }
        // Saves where the parent goes on: this dependent is already counted off and the iterator
        // points at the next one.
        frames.push_back({current, list, static_cast<std::uint16_t>(remaining - 1), iterator});
        // Marks the parent as waiting on the path. With A and B depending on each other, the walk
        // from A reaches B, finds A marked, skips it and queues B, then A.
        current->SetWalkMark(static_cast<std::uint16_t>(frames.size()));
        current = dependent;
        list = 0;
        remaining = current->GetDependents(0)->GetCount();
        iterator = 0;
      }
      if (status != 0) break;
      // Both dependent lists must be finished before the node is queued, so the first pass through
      // here only switches to the other-form list.
      if (list == 0) {
        list = 1;
        remaining = current->GetDependents(1)->GetCount();
        iterator = 0;
        continue;
      }
      status = QueueNode(current, 1);
      if (status != 0) break;
      if (frames.empty()) {
        status = zcalc::kWalkUnderflow;
        break;
      }
      const Frame top = frames.back();
      frames.pop_back();
      current = top.node;
      list = top.list;
      remaining = top.remaining;
      iterator = top.iterator;
      if (current != nullptr) current->SetWalkMark(kNone);
    }
    return status;
  });
  // A walk that failed leaves frames behind; marks left on their nodes would make later walks pass
  // over them.
  for (const Frame& frame : frames) {
    if (frame.node != nullptr) frame.node->SetWalkMark(kNone);
  }
  return status;
}

// Moves nodes of the form the user has active toward the end of the list, where they run sooner,
// without letting a node overtake one it depends on. Each exchange keeps a valid order, so a stop
// may fall between moves; m_orderingInterrupted then makes the next TakeNext go on.
void zCalcQueue::PromoteActiveForm() {
  m_orderingInterrupted = 0;
  s_stopLatch = 0;
  ztfTaxReturnBase* ret = m_engine != nullptr ? m_engine->GetCurrentReturn() : nullptr;
  ztfFormSetBase* formSet = ret != nullptr ? ret->GetActiveFormSet() : nullptr;
  ztfFormSetMember* activeForm = formSet != nullptr ? formSet->GetActiveForm() : nullptr;
  if (activeForm == nullptr) return;

  zbsObArray* list = m_active;
  const int n = list->GetCount();
  if (n < 2) return;
  auto inActive = [&](int index) {
    const zCalcFormulaNode* node = NodeAt(list, index);
    return node != nullptr && static_cast<ztfFormSetMember*>(node->GetForm()) == activeForm;
  };
  // Gives 0 when the node to be taken next belongs to the active form, otherwise 1.
  auto othersAtTop = [&]() { return inActive(n - 1) ? 0 : 1; };

  int othersAbove = othersAtTop();
  int i = n - 2;
  while (i >= 0) {
    // Acts where a node of the active form lies directly below one of another form. With X active
    // and the list X, O, one exchange gives O, X, and X is taken first.
    if (othersAbove != 0 && inActive(i) && !inActive(i + 1)) {
      if (StopRequested() != 0) {
        m_orderingInterrupted = 1;
        return;
      }
      zCalcFormulaNode* carried = NodeAt(list, i);
      bool endedEarly = false;
      bool lastPassed = false;
      for (int j = i + 1; j < n; ++j) {
        zCalcFormulaNode* other = NodeAt(list, j);
        if (carried == nullptr || other == nullptr) break;
        const bool sameForm = carried->GetForm() == other->GetForm();
        // The other node now runs earlier. Passing it is allowed if the carried node is not among
        // its dependents and it has not itself been carried before.
        const bool mayPass = other->GetMoved() == 0 && !other->HasDependent(carried, sameForm ? 0 : 1);
        lastPassed = mayPass;
        if (!mayPass) {
          // A node that may not be passed is carried on in place of the first one, so that it
          // moves up and can make room for its dependent.
          carried = other;
          continue;
        }
        if (sameForm) {
          zCalcFormPass* pass = PassOf(carried);
          // The carried node was the last of its form to run; now the node it passed runs after it
          // and takes over that role.
          if (pass != nullptr && pass->GetLastNode() == carried) pass->SetLastNode(other);
        }
        (void)list->Swap(j - 1, j);  // both indexes lie inside the list
        // Positions are exchanged along with the places, so a position remains the index plus one.
        const std::uint16_t position = carried->GetQueuePosition();
        carried->SetQueuePosition(other->GetQueuePosition());
        other->SetQueuePosition(position);
        carried->SetMoved(1);
        if (j == i + 1 && othersAbove == 1) {
          othersAbove = 0;
          endedEarly = true;
          break;
        }
      }
      // After a carry that reached the end of the list, the scan starts again near the top because
      // the nodes in between have shifted; a carry that was blocked there lets the scan go further
      // down.
      if (endedEarly) {
        othersAbove = othersAtTop();
      } else if (lastPassed) {
        i = n - 3;
        othersAbove = othersAtTop();
      } else {
        --i;
      }
      continue;
    }
    if (!inActive(i)) ++othersAbove;
    --i;
  }
}

// ---------------------------------------------------------------------------
// Calculating

zbsStatus zCalcQueue::Calculate(ztfFormBase** doneForm, std::uint16_t runAll, std::uint16_t noInterrupt) {
  *doneForm = nullptr;
  // Without runAll a call does one step: it works on one pending entry and returns, or, with none
  // waiting, runs one node. With runAll all entries are turned into nodes first, so the first
  // ordering sees them together.
  if (!s_pending.empty()) {
    const std::uint16_t pendingNoInterrupt = (runAll != 0 || noInterrupt != 0) ? 1 : 0;
    zbsStatus status = ProcessFirstPending(pendingNoInterrupt);
    if (runAll == 0 || status != 0) return status;
    while (!s_pending.empty()) {
      status = ProcessFirstPending(1);
      if (status != 0) return status;
    }
  }
  if (m_active->IsEmpty()) return 0;
  // StopRequested answers 0 while this is set. The method has no return between here and the reset
  // at its end, so it does not leak into the next call.
  if (runAll != 0 || noInterrupt != 0) m_noInterrupt = 1;

  zCalcFormulaNode* node = nullptr;
  std::uint16_t lastOfForm = 0;
  zbsStatus status = TakeNext(&node, &lastOfForm);
  while (status == 0 && node != nullptr) {
    // Context of the running node. The removal methods clear these fields when their form or form
    // set goes, so after the run they are read again and may be null.
    m_currentNode = node;
    m_currentItem = node->GetItemNumber();
    m_currentForm = node->GetForm();
    m_currentFormSet = FormSetOf(node);
    m_currentPass = PassOf(node);
    m_currentState = FindFormSetStateObject(m_currentFormSet);
    if (m_diagnostics != nullptr) m_diagnostics->DropEntries(m_currentItem, m_currentForm, m_originator);

    // Both flags hold for one node: an earlier node's demand not to be stopped, or a stop already
    // answered, must not affect this one.
    s_nodeNoStop = 0;
    s_stopLatch = 0;
    status = node->Run(m_noInterrupt == 0 ? 1 : 0);
    if (status == zcalc::kStopped) {
      // Count 0 puts the stopped node back at the end without a reordering, so it is the next one
      // taken. If it was the form's last node, TakeNext cleared that mark and QueueNode sets it
      // again.
      status = QueueNode(node, 0);
    } else if (status == zbs::kNoMemory) {
      // The node stored nothing: it stays queued for a later step, and the
      // run ends with the failure.
      (void)QueueNode(node, 0);  // the first failure is the answer
    } else if (status == 0 && lastOfForm != 0) {
      *doneForm = m_currentForm;
      if (m_currentPass != nullptr) m_currentPass->SetLastNode(nullptr);
    }
    if (status != 0 || runAll == 0) break;
    // A pending entry that cannot be processed now stays for a later step.
    while (!s_pending.empty() && ProcessFirstPending(1) == 0) {
    }
    status = TakeNext(&node, &lastOfForm);
  }
  if (CountPending(nullptr) == 0) {
    if (m_diagnostics != nullptr) m_diagnostics->RunEnded();
    if (m_currentFormSet != nullptr) m_currentFormSet->ClearKindFlag(zcalc::kCalcPendingFlag);
  }
  m_noInterrupt = 0;
  return status;
}

// ---------------------------------------------------------------------------
// Removal

void zCalcQueue::RemoveNode(zCalcFormulaNode* node) {
  for (int i = m_active->GetCount() - 1; i >= 0; --i) {
    if (NodeAt(m_active, i) != node) continue;
    m_active->RemoveAt(i);
    ++m_removed;
    node->SetQueuePosition(kNone);
    zCalcFormPass* pass = PassOf(node);
    if (pass != nullptr && pass->GetLastNode() == node) pass->SetLastNode(nullptr);
  }
}

void zCalcQueue::RemoveFormSet(ztfFormSetBase* formSet) {
  for (int i = m_active->GetCount() - 1; i >= 0; --i) {
    const zCalcFormulaNode* node = NodeAt(m_active, i);
    if (node != nullptr && FormSetOf(node) == formSet) m_active->RemoveAt(i);
  }
  // Backward, since erasing shifts the later entries down; reaching index 0 also resets the resume
  // cursor.
  for (std::size_t i = s_pending.size(); i-- > 0;) {
    if (s_pending[i]->formSet == formSet) RemoveEntryAt(i);
  }
  if (formSet != nullptr) formSet->ClearKindFlag(zcalc::kCalcPendingFlag);
  if (m_currentFormSet == formSet) {
    m_currentFormSet = nullptr;
    m_currentForm = nullptr;
    m_currentPass = nullptr;
    m_currentNode = nullptr;
    m_currentState = nullptr;
  }
}

void zCalcQueue::RemoveFormWork(zCalcFormPass* pass) {
  if (pass == nullptr) return;
  // One walk over the active list, whatever the number of the form's nodes:
  // the nodes kept slide down in their order (a swap each), the form's
  // nodes gather at the end and are cut off there. A node belongs to the
  // state it was bound to, or, unbound, to the state of its form.
  ztfFormBase* form = pass->GetForm();
  const auto ofPass = [&](const zCalcFormulaNode* node) {
    return node != nullptr && (node->GetPass() != nullptr ? node->GetPass() == pass : node->GetForm() == form);
  };
  const int count = m_active->GetCount();
  int kept = 0;
  // With P for the form's nodes, the list a, P1, b, P2, c becomes a, b, c, P2, P1 with kept at 3,
  // and the last two are cut off. Positions of the nodes kept are stale afterwards; m_removed
  // brings about the reordering.
  for (int k = 0; k < count; ++k) {
    zCalcFormulaNode* node = NodeAt(m_active, k);
    if (!ofPass(node)) {
      if (kept != k) (void)m_active->Swap(kept, k);  // both indexes lie inside the list
      ++kept;
      continue;
    }
    ++m_removed;
    node->SetQueuePosition(kNone);
    if (pass->GetLastNode() == node) pass->SetLastNode(nullptr);
  }
  while (m_active->GetCount() > kept) (void)m_active->RemoveLast();
  // Compared by address with the pass's nodes, so the pass must still hold its nodes when this is
  // called.
  for (std::uint16_t i = 0; m_currentNode != nullptr && i < pass->GetNodeCount(); ++i) {
    if (m_currentNode == pass->GetNodeAt(i)) m_currentNode = nullptr;
  }
  for (std::size_t i = s_pending.size(); i-- > 0;) {
    if (s_pending[i]->form == form) RemoveEntryAt(i);
  }
  if (m_currentPass == pass) {
    m_currentPass = nullptr;
    m_currentForm = nullptr;
  }
  // The form set is the state's: the form itself may be going already.
  ztfFormSetBase* formSet = pass->GetState() != nullptr ? pass->GetState()->GetFormSet() : nullptr;
  // The flag stays up while other forms of the set have entries or nodes waiting; the list is
  // searched only when the flag is set at all.
  if (formSet != nullptr && (formSet->GetKindFlags() & zcalc::kCalcPendingFlag) != 0 &&
      !IsFormSetPending(formSet)) {
    formSet->ClearKindFlag(zcalc::kCalcPendingFlag);
  }
}

// ---------------------------------------------------------------------------
// Form-set states

zbsStatus zCalcQueue::AddFormSetState(ztfFormSetBase* formSet) {
  // A form set has at most one state; a repeated call succeeds and changes nothing.
  if (FindFormSetStateObject(formSet) != nullptr) return 0;
  zCalcFormSetState* state = zbs::New<zCalcFormSetState>(nullptr, formSet).release();
  if (state == nullptr) return zbs::kNoMemory;
  if (zbs::Try([&] { m_states.emplace_back(state); }) != zbs::kOk) {
    // The vector failed to grow before it took over the pointer, so the state is still owned here.
    delete state;
    return zbs::kNoMemory;
  }
  return 0;
}

void zCalcQueue::RemoveFormSetState(ztfFormSetBase* formSet) {
  RemoveFormSet(formSet);
  for (auto it = m_states.begin(); it != m_states.end(); ++it) {
    if ((*it)->GetFormSet() != formSet) continue;
    // The state leaves m_states before it is destroyed at the return, so lookups made during its
    // teardown no longer find it.
    std::unique_ptr<zCalcFormSetState> state = std::move(*it);
    m_states.erase(it);
    if (m_currentState == state.get()) m_currentState = nullptr;
    return;  // the state's form states take their work off the queue as they go
  }
}

zCalcFormSetState* zCalcQueue::FindFormSetStateObject(const ztfFormSetBase* formSet) const {
  for (const auto& state : m_states) {
    if (state->GetFormSet() == formSet) return state.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Stop checks

std::uint16_t zCalcQueue::StopRequested() {
  const zCalcQueue* queue = s_instance;
  if (queue == nullptr || queue->m_noInterrupt != 0 || s_nodeNoStop != 0 || queue->m_stopCallback == nullptr) {
    return 0;
  }
  if (s_stopLatch != 0) return 1;
  if (queue->m_stopCallback() != 0) {
    // Remembers the answer, so nested checks all see the stop although the callback is asked once.
    // ProcessFirstPending, PromoteActiveForm and each new node in Calculate clear it.
    s_stopLatch = 1;
    return 1;
  }
  return 0;
}

void zCalcQueue::SetStopLatch(std::uint16_t latch) { s_stopLatch = latch; }

// Lasts for the rest of the current node; Calculate clears it before the next one runs.
void zCalcQueue::SetNodeNoStop(std::uint16_t flag) { s_nodeNoStop = flag; }
