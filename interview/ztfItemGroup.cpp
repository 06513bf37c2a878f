/*
 * Walks the user through an ordered list of item sets: m_position is the set in hand, m_kind and
 * m_state tell where the walk last stopped. Next runs the current set to its next stop and moves
 * on when a set finishes; Previous goes back over answers already given. A set's run may begin a
 * nested group, which then takes the steps until it is done and hands its trees back. Trees are
 * listed without being owned and point back to their group, so both sides change together.
 * WriteState and ReadState carry the walk as lines of text.
 */
#include "interview/ztfItemGroup.h"

#include <algorithm>
#include <new>

#include "calc/zCalcRuleReferences.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinItemSet.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"

ztfItemGroup::ztfItemGroup(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t itemNumber, std::uint16_t mode)
    : m_formSet(formSet), m_mode(mode), m_itemNumber(itemNumber) {
  // Item number 0 means the walk is not kept: there is no entry, and CaptureState does nothing.
  if (itemNumber != 0) GetStateEntry(status);
}

ztfItemGroup::~ztfItemGroup() {
  zbsStatus ignored = 0;
  // Going away: the nested level ends without restoring anything, and a form
  // that cannot be removed now stays in the return as the user left it.
  EndNested(&ignored, false);
  ignored = 0;
  if (m_itemNumber != 0) ClearStateEntry(&ignored);
  // A status left from an earlier step would make RemoveUntitledForms drop its references without
  // removing a form, so it starts from 0 again.
  ignored = 0;
  RemoveUntitledForms(&ignored);
  for (std::size_t i = m_trees.size(); i-- > 0;) {
    zinInterviewTree* tree = m_trees[i];
    // The tree leaves the list before its group changes, so a call back into ForgetTree would find
    // nothing to erase and the index stays right. A tree that already follows another group keeps
    // it.
    m_trees.erase(m_trees.begin() + static_cast<std::ptrdiff_t>(i));
    if (tree->GetItemGroup() == this) tree->SetItemGroup(nullptr);
  }
  m_sets.clear();
}

// --- sets --------------------------------------------------------------------------------------

void ztfItemGroup::Reset(zbsStatus* status) {
  RemoveUntitledForms(status);
  // The nested level ends under its own status, so that a failed removal of forms does not hide
  // how this went; the first failure is the one reported. The walk is cleared in either case.
  zbsStatus ended = 0;
  EndNested(&ended, false);
  if (*status == 0) *status = ended;
  m_sets.clear();
  m_position = 0;
  m_kind = 0;
  m_state = zin::kGroupRestarted;
}

void ztfItemGroup::Start(zbsStatus* status, std::unique_ptr<SetList> list) {
  if (*status != 0) return;
  // The list is checked before Reset, so a call with nothing to walk leaves the present walk as it
  // was.
  if (!list || list->empty()) {
    *status = zin::kNoItemSets;
    return;
  }
  Reset(status);
  if (*status != 0) return;
  // Room for all sets is made in one guarded step, so the moves below cannot run out of memory
  // halfway and leave only part of the list here.
  zbs::Try(status, [&] {
    m_sets.reserve(list->size());
  });
  if (*status != 0) return;
  for (auto& set : *list) {
    set->SetOwner(this);
    m_sets.push_back(std::move(set));
  }
  list.reset();
  // The first set must have something to ask. NextSet passes over a set whose Reset answers 0, but
  // here that ends in kNothingToAsk.
  if (m_sets.front()->Reset(status) == 0 && *status == 0) *status = zin::kNothingToAsk;
}

void ztfItemGroup::Restart(zbsStatus* status, std::unique_ptr<SetList> list) {
  if (*status != 0) return;
  EndNested(status, true);
  RemoveUntitledForms(status);
  if (*status != 0) return;
  zinAnswerItemSet* current = GetCurrentAnswerSet();
  // When the walk stands at an answer set and the new list begins with one, only the start is
  // copied into the current set; the other sets, the position and the answers counted elsewhere
  // stay. Otherwise the new list replaces everything through Start.
  if (current != nullptr && list && !list->empty() && list->front()->GetTypeId() == zinAnswerItemSet::kClassId) {
    current->CopyStartFrom(status, static_cast<const zinAnswerItemSet&>(*list->front()));
  } else {
    Start(status, std::move(list));
  }
  // With kind 0 the next step does not take the prompt text as the answer to the question that was
  // showing.
  m_kind = 0;
  m_state = zin::kGroupRestarted;
}

// --- walking -----------------------------------------------------------------------------------

void ztfItemGroup::StateFromKind() {
  // Any other kind leaves m_state as it was, for instance kind 0 after a step back.
  switch (m_kind) {
    case zin::kRecordQuestion: m_state = zin::kGroupQuestion; break;
    case zin::kRecordStop6: m_state = zin::kGroupStop6; break;
    case zin::kRecordStop7: m_state = zin::kGroupStop7; break;
    default: break;
  }
}

std::size_t ztfItemGroup::CountAnswers() const {
  std::size_t n = 0;
  for (const auto& set : m_sets) n += set->GetCount();
  return n;
}

void ztfItemGroup::LimitAnswers() {
  // One call drops at most one answer, from the earliest set with a current one. That is enough
  // after a step that adds one: kMaxGroupAnswers + 1 comes back to kMaxGroupAnswers.
  if (CountAnswers() <= zin::kMaxGroupAnswers) return;
  for (auto& set : m_sets) {
    if (set->HasCurrent()) {
      set->RemoveFirstAnswer();
      return;
    }
  }
}

void ztfItemGroup::TrimAfterCurrent() {
  // What was answered after the current answer belongs to the path the old answer led to. With
  // four sets and position 1, set 1 is cut after its current answer and sets 2 and 3 are emptied.
  if (m_position >= m_sets.size()) return;
  m_sets[m_position]->TrimAfterCurrent();
  for (std::size_t i = m_position + 1u; i < m_sets.size(); ++i) m_sets[i]->Clear();
}

void ztfItemGroup::Next(zbsStatus* status, std::uint32_t* out, bool* finished) {
  if (*status != 0) return;
  // The count is taken before the step, so only a failure during this step can change the status.
  // A failure that the step got over, ending with status 0, is not reported.
  const std::uint32_t failuresBefore = zbs::AllocationFailures();
  NextStep(status, out, finished);
  // Whatever a step that ran out of memory met on its way (a record that
  // could not be bound, a run that stopped), its cause is told.
  if (*status != 0 && zbs::AllocationFailures() != failuresBefore) *status = zbs::kNoMemory;
}

void ztfItemGroup::NextStep(zbsStatus* status, std::uint32_t* out, bool* finished) {
  if (*status != 0) return;
  std::string prompt;
  // The text is taken out of m_prompt at once, so one step uses it up even when that step fails.
  prompt.swap(m_prompt);
  if (IsNestedActive()) {
    bool nestedDone = false;
    // An answer given to this level goes on to the nested one; without one
    // the nested level keeps what its own screen answered (a button).
    if (!prompt.empty()) m_nested->SetPromptText(prompt);
    // While the nested level still has something to show, its answer in *out is the answer of this
    // level too. When it is done, this level goes on within the same call, with the same prompt
    // text.
    m_nested->Next(status, out, &nestedDone);
    if (*status != 0 || !nestedDone) return;
    EndNested(status, true);
    if (*status != 0) return;
  }
  if (m_formSet != nullptr) m_formSet->SetModified();
  *finished = false;
  // A finished walk stays finished: further calls give the same answer without running a set.
  if (m_position >= m_sets.size()) {
    *out = m_state = zin::kGroupFinished;
    *finished = true;
    return;
  }
  // The last stop was a question, so the prompt is its answer and must be stored before the set
  // runs on. After Previous, later answers may still be there; they are cut when the set says the
  // next answer is not its own, or when SetCurrentAnswerText answers nonzero for the new text.
  if (m_kind == zin::kRecordQuestion) {
    zinItemSet* set = m_sets[m_position].get();
    if (set->IsNextAnswerHere() == 0) TrimAfterCurrent();
    set->AdvanceAndAdd(status);
    if (*status != 0) return;
    LimitAnswers();
    if (set->SetCurrentAnswerText(prompt) != 0) TrimAfterCurrent();
    // Forms created while the question was showing have had their chance to get a title; those
    // still without one go before the run continues.
    RemoveUntitledForms(status);
    if (*status != 0) return;
  }
  // Each round runs the current set once. Only a finished set leads to another round, with the set
  // NextSet chose; a stop, a new nested level or a failure returns.
  for (;;) {
    zinItemSet* set = m_sets[m_position].get();
    // Noted before Advance, because the run itself may call BeginNested; comparing afterwards
    // tells a level begun in this step from one that was already there.
    const bool hadNested = m_nested != nullptr;
    std::uint8_t kind = 0;
    const std::uint16_t result = set->Advance(status, prompt, &kind);
    m_kind = kind;
    if (*status != 0 || result == zcalc::kRunError) {
      // A run that stopped without a status has bad code (Next tells a
      // step that ran out of memory as such).
      if (*status == 0) *status = zbs::kCorrupt;
      // A level this step began and could not finish goes again.
      if (!hadNested && m_nested != nullptr) {
        zbsStatus ended = 0;
        // The level ends without restoring and under its own status, so the failure being reported
        // is not overwritten and the current set is not restarted.
        EndNested(&ended, false);
      }
      return;
    }
    if (result == zcalc::kRunFinished) {
      NextSet(status, out, finished);
      if (*status != 0 || *finished) return;
      // The answer belonged to the set that has finished, and the next one must not take it as its
      // own.
      prompt.clear();
      continue;
    }
    // The run began a nested level, so the caller gets the text, kind and flag parked by
    // BeginNested instead of this level's state. GetPromptText shows the text stored here above
    // that of the nested level.
    if (!hadNested && m_nested != nullptr) {
      m_prompt = m_returnText;
      *out = m_returnKind;
      *finished = m_returnFlag != 0;
      return;
    }
    switch (m_kind) {
      case zin::kRecordQuestion:
        if (set->IsNextAnswerHere() == 0) TrimAfterCurrent();
        set->StepAndAdd(status);
        if (*status != 0) return;
        LimitAnswers();
        *out = m_state = zin::kGroupQuestion;
        return;
      case zin::kRecordStop6: *out = m_state = zin::kGroupStop6; return;
      case zin::kRecordStop7: *out = m_state = zin::kGroupStop7; return;
      // A stop of another kind reports m_state unchanged.
      default: *out = m_state; return;
    }
  }
}

void ztfItemGroup::NextSet(zbsStatus* status, std::uint32_t* out, bool* finished) {
  if (*status != 0) return;
  // A set can ask for its successor to be jumped over: from position 1 the search then starts at 3
  // instead of 2.
  const std::size_t step = m_position < m_sets.size() && m_sets[m_position]->IsSkipNext() != 0 ? 2 : 1;
  std::size_t position = m_position + step;
  while (position < m_sets.size()) {
    // A nonzero answer means the set can be walked, and the search ends there. A set that answers
    // 0 loses its old answers and is passed. On a failure m_position still names the set that
    // finished.
    if (m_sets[position]->Reset(status) != 0 && *status == 0) break;
    if (*status != 0) return;
    m_sets[position]->Clear();
    ++position;
  }
  // The position is held to the end of the list: with four sets, a jump of 2 from position 3 gives
  // 5, which becomes 4 and finishes the walk.
  m_position = static_cast<std::uint16_t>(std::min<std::size_t>(position, m_sets.size()));
  if (m_position >= m_sets.size()) {
    *out = m_state = zin::kGroupFinished;
    *finished = true;
  }
}

bool ztfItemGroup::HasPrevious() const {
  const zinItemSet* current = GetSetAt(m_position);
  if (current != nullptr && current->HasCurrent() && current->GetIndex() != 0) return true;
  for (std::uint16_t i = 0; i < m_position && i < m_sets.size(); ++i)
    if (m_sets[i]->HasCurrent()) return true;
  // With a nested level open, the current answer of this level counts as a place to go back to
  // even at index 0, since Previous can end the level and return to it.
  return m_nested && current != nullptr && current->HasCurrent();
}

void ztfItemGroup::ForgetLaterStates() {
  // Unlike TrimAfterCurrent this leaves the answers and drops only the states kept for later
  // points, so a user who goes forward again can meet the earlier answers.
  if (m_position >= m_sets.size()) return;
  m_sets[m_position]->ForgetStatesAfterCurrent();
  for (std::size_t i = m_position + 1u; i < m_sets.size(); ++i) m_sets[i]->ForgetAllStates();
}

void ztfItemGroup::Previous(zbsStatus* status) {
  if (*status != 0) return;
  bool nestedEnded = false;
  if (m_nested) {
    // As long as the nested level can go back, it does so alone and this level stays untouched.
    // Otherwise it is ended with its trees returned, and the step back lands on this level.
    if (m_nested->HasPrevious()) {
      m_nested->Previous(status);
      return;
    }
    EndNested(status, true);
    if (*status != 0) return;
    nestedEnded = true;
  }
  RemoveUntitledForms(status);
  if (*status != 0) return;
  zinItemSet* current = GetSetAt(m_position);
  if (!nestedEnded && current != nullptr && current->HasCurrent() && current->GetIndex() != 0) {
    current->StepBackOne(status);
  } else {
    std::int32_t position = m_position;
    // After a nested level the current set is tried first, since its question led there. Otherwise
    // the search starts one set earlier: at 1 from position 2, and at the last set when the walk
    // had finished past the end.
    if (!nestedEnded || position >= static_cast<std::int32_t>(m_sets.size())) --position;
    while (position >= 0 && !m_sets[position]->HasCurrent()) --position;
    // No earlier set has an answer to return to: the walk stays where it is.
    if (position < 0) return;
    m_position = static_cast<std::uint16_t>(position);
    m_sets[m_position]->StepBack(status);
  }
  if (*status != 0) return;
  // Kind and state are taken from the set returned to, so that the next step treats a question
  // there as waiting for its answer.
  m_kind = m_position < m_sets.size() ? m_sets[m_position]->GetKind() : 0;
  StateFromKind();
  ForgetLaterStates();
}

std::uint32_t ztfItemGroup::GetState() const { return Innermost()->m_state; }

std::string ztfItemGroup::GetPromptText() const {
  std::string text;
  // Each level with an active nested one adds its prompt and a line break, and the innermost adds
  // the current answer, or its prompt when it has no set. An outer prompt "A" over an inner answer
  // "B" gives "A", a line break, "B".
  for (const ztfItemGroup* group = this; group != nullptr; group = group->IsNestedActive() ? group->m_nested.get() : nullptr) {
    if (group->IsNestedActive()) {
      text += group->m_prompt + "\n";
    } else {
      const zinItemSet* set = group->GetSetAt(group->m_position);
      text += set != nullptr ? set->GetCurrentAnswerText() : group->m_prompt;
    }
  }
  return text;
}

// --- trees and forms ---------------------------------------------------------------------------

void ztfItemGroup::AddTree(zinInterviewTree* tree, bool toInnermost) {
  if (tree == nullptr) return;
  // A tree given to the innermost level comes up to this one when that level ends, through
  // TakeNestedTrees.
  ztfItemGroup* group = toInnermost ? Innermost() : this;
  if (std::find(group->m_trees.begin(), group->m_trees.end(), tree) != group->m_trees.end()) return;
  // Listed first, then followed: when the list cannot grow the tree stays
  // with the group it had.
  if (zbs::Try([&] { group->m_trees.push_back(tree); }) != 0) return;
  tree->SetItemGroup(group);
}

zinInterviewTree* ztfItemGroup::FindTree(std::uint32_t kind) const {
  // This level's own tree wins over one of the same kind in the nested level, which is searched
  // even when it is no longer active.
  for (zinInterviewTree* tree : m_trees)
    if (tree->GetKind() == kind) return tree;
  return m_nested ? m_nested->FindTree(kind) : nullptr;
}

void ztfItemGroup::RemoveTree(zinInterviewTree* tree) {
  if (tree == nullptr) return;
  // The match is by kind, so the tree that leaves the list may be another object than the one
  // passed in; the binding is therefore compared with the tree removed.
  const auto it = std::find_if(m_trees.begin(), m_trees.end(),
                               [&](const zinInterviewTree* t) { return t->GetKind() == tree->GetKind(); });
  if (it == m_trees.end()) return;
  zinInterviewTree* removed = *it;
  m_trees.erase(it);
  // Only the nearest answer set at or before the position is looked at. The bound also covers a
  // finished walk: with three sets and position 3 the search starts at index 2.
  for (std::size_t i = std::min<std::size_t>(m_position + 1u, m_sets.size()); i-- > 0;) {
    if (m_sets[i]->GetTypeId() != zinAnswerItemSet::kClassId) continue;
    auto* set = static_cast<zinAnswerItemSet*>(m_sets[i].get());
    if (set->GetCurrentTree() == removed) set->ReleaseBinding();
    break;
  }
}

void ztfItemGroup::AddFormReference(zbsStatus* status, const ztfFormReference& reference) {
  if (*status != 0) return;
  std::unique_ptr<ztfFormReference> copy = zbs::New<ztfFormReference>(status, reference);
  if (*status != 0) return;
  zbs::Try(status, [&] {
    m_forms.push_back(std::move(copy));
  });
}

void ztfItemGroup::RemoveUntitledForms(zbsStatus* status) {
  for (auto& reference : m_forms) {
    if (*status != 0) break;
    // The form may be gone since the reference was noted, so a failed lookup goes to a local
    // status and the reference is passed over.
    zbsStatus lookup = 0;
    ztfForm* form = reference->Resolve(&lookup);
    if (form == nullptr || !IsUntitledFormTree(status, form) || *status != 0) continue;
    form->Remove();
  }
  // All references go, also after a failure or when a form has its title, so no form is considered
  // twice.
  m_forms.clear();
}

void ztfItemGroup::RebindNode(zbsStatus* status, zinInterviewNode* node, zinInterviewNode* other) {
  if (*status != 0) return;
  // Every answer set is visited even after one has changed. Only a change puts the walk back to
  // restarted, with kind 0 so that no waiting answer is applied to a question that is gone.
  bool changed = false;
  for (auto& set : m_sets) {
    if (set->GetTypeId() != zinAnswerItemSet::kClassId) continue;
    if (static_cast<zinAnswerItemSet&>(*set).RebindNode(status, node, other) != 0) changed = true;
    if (*status != 0) return;
  }
  if (!changed) return;
  m_kind = 0;
  m_state = zin::kGroupRestarted;
}

// --- nested groups -----------------------------------------------------------------------------

ztfItemGroup* ztfItemGroup::Innermost() { return InnermostMutable(); }

const ztfItemGroup* ztfItemGroup::Innermost() const { return InnermostMutable(); }

ztfItemGroup* ztfItemGroup::InnermostMutable() const {
  // A nested level that exists but is not active is not entered. The const_cast is kept here so
  // that both forms of Innermost share this one walk.
  const ztfItemGroup* group = this;
  while (group->IsNestedActive()) group = group->m_nested.get();
  return const_cast<ztfItemGroup*>(group);
}

void ztfItemGroup::BeginNested(std::unique_ptr<ztfItemGroup> nested, const std::string& text, std::uint32_t kind,
                               std::uint32_t flag) {
  // The group owns the new level from here on. Text, kind and flag are only parked: NextStep hands
  // them to its caller once the set's Advance returns, and a nonzero flag is then reported as
  // finished.
  m_nested = std::move(nested);
  if (m_nested && m_nested->m_textSource == nullptr) m_nested->m_textSource = m_textSource;
  m_nestedFinished = 0;
  m_returnText = text;
  m_returnKind = kind;
  m_returnFlag = flag;
}

bool ztfItemGroup::TakeNestedTrees(zbsStatus* status) {
  if (!m_nested) return true;
  // Room for those this group does not list first, so that none is left
  // with a level that goes (a tree lent to the level for a while left room
  // behind in this group's list, so taking it back needs no memory).
  std::size_t missing = 0;
  for (zinInterviewTree* tree : m_nested->m_trees)
    if (std::find(m_trees.begin(), m_trees.end(), tree) == m_trees.end()) ++missing;
  // Room is made before the first tree moves, so a failure leaves both lists whole. With two trees
  // here and three below, one of them shared, two are missing and the list needs room for four.
  if (m_trees.capacity() < m_trees.size() + missing &&
      zbs::Try([&] { m_trees.reserve(m_trees.size() + missing); }) != 0) {
    if (*status == 0) *status = zbs::kNoMemory;
    return false;
  }
  std::vector<zinInterviewTree*>& theirs = m_nested->m_trees;
  for (std::uint32_t kind : {1u, 2u, 0u}) {
    for (std::size_t i = 0; i < theirs.size();) {
      zinInterviewTree* tree = theirs[i];
      if (tree->GetKind() != kind) {
        ++i;
        continue;
      }
      if (std::find(m_trees.begin(), m_trees.end(), tree) == m_trees.end()) m_trees.push_back(tree);  // room reserved
      // Following this group, the tree leaves the nested level's list.
      tree->SetItemGroup(this);
      // SetItemGroup may already have taken the tree out of this list through ForgetTree, so it is
      // erased only if it still stands at i. The index does not advance, because the next tree has
      // moved into its place.
      if (i < theirs.size() && theirs[i] == tree) theirs.erase(theirs.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return true;
}

void ztfItemGroup::EndNested(zbsStatus* status, bool restore) {
  if (!m_nested) return;
  // With restore set, the outcome goes to this level's current set before the nested level is
  // gone. Both texts are loaded first, and a failure returns with the level still in place.
  if (restore && IsNestedActive()) {
    zbsString confirm;
    zbsString cancel;
    zbsStatus loaded = ztfLoadProductString(zin::kTextConfirm, confirm);
    if (loaded == 0) loaded = ztfLoadProductString(zin::kTextCancel, cancel);
    if (loaded != 0 || confirm.GetLength() == 0 || cancel.GetLength() == 0) {
      if (*status == 0) *status = zbs::kNoMemory;
      return;
    }
    const zinItemSet* last = m_nested->m_sets.empty() ? nullptr : m_nested->m_sets.back().get();
    // Only a last answer equal to the confirm text, in the last set of the nested level, counts as
    // confirmed; any other answer, or no set at all, gives 0.
    const bool confirmed = last != nullptr && last->GetLastAnswerText() == confirm.GetText();
    if (zinAnswerItemSet* set = GetCurrentAnswerSetHere(); set != nullptr) set->SetConfirmed(confirmed ? 1 : 0);
  }
  // Without room to take the trees back the level stays, and nothing is lost.
  if (!TakeNestedTrees(status)) return;
  m_nested.reset();
  m_nestedFinished = 0;
  if (restore) {
    // The set is restarted after the nested level has gone and its trees are listed here again.
    if (zinAnswerItemSet* set = GetCurrentAnswerSetHere(); set != nullptr) set->Restart(status, false);
  }
}

// --- state entry -------------------------------------------------------------------------------

void ztfItemGroup::GetStateEntry(zbsStatus* status) {
  if (*status != 0) return;
  zinPCMStateList* list = zinPCMStateList::FindOrCreate(status, m_formSet);
  zinPCMStateEntry* entry = list != nullptr ? list->GetEntry(status, m_itemNumber) : nullptr;
  if (*status != 0 || entry == nullptr) return;
  // The old entry is let go only after the new one has been found, so a failure leaves the group
  // with the entry it had.
  ClearStateEntry(status);
  m_entry = entry;
  m_entry->SetOwner(this);
}

void ztfItemGroup::ClearStateEntry(zbsStatus*) {
  // Another group may have become the entry's owner in the meantime, and its claim must stay; only
  // the pointer here is dropped then.
  if (m_entry != nullptr && m_entry->GetOwner() == this) m_entry->ClearOwner();
  m_entry = nullptr;
}

void ztfItemGroup::SetItemNumber(zbsStatus* status, std::uint16_t number) {
  // The entry of the new number is not fetched here. Until GetStateEntry runs, CaptureState has
  // nothing to write into.
  ClearStateEntry(status);
  m_itemNumber = number;
}

void ztfItemGroup::CaptureState(zbsStatus* status) {
  if (*status != 0 || m_entry == nullptr) return;
  m_entry->Capture(status);
}

void ztfItemGroup::RestoreState(zbsStatus* status) {
  if (*status != 0) return;
  // The walk is cleared first, so a group without an entry ends up empty and restarted.
  Reset(status);
  if (m_entry != nullptr) m_entry->Restore(status);
}

void ztfItemGroup::WriteState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  const std::uint8_t kind = m_kind;
  const std::uint32_t state = m_state;
  // Counts the trees that were really added, so that the undo below takes off exactly those even
  // when one push failed. The trees are not told about it and keep following the nested level.
  std::size_t borrowed = 0;
  if (m_nested) {
    // The nested level is folded away while the level is written: its trees
    // serve this level's sequence, which stands at its question again.
    for (std::uint32_t k : {1u, 2u, 0u}) {
      for (zinInterviewTree* tree : m_nested->m_trees) {
        if (tree->GetKind() != k) continue;
        zbs::Try(status, [&] {
          m_trees.push_back(tree);
          ++borrowed;
        });
      }
    }
    if (zinAnswerItemSet* set = GetCurrentAnswerSetHere(); set != nullptr) set->Restart(status, true);
    m_kind = zin::kRecordQuestion;
    m_state = zin::kGroupQuestion;
  }
  if (*status == 0) {
    // ReadState takes the lines in this same order: position, kind, state, whether there are sets,
    // their count, then a class id before each set. Both must change together.
    zin::PutNumberLine(stream, m_position);
    zin::PutNumberLine(stream, m_kind);
    zin::PutNumberLine(stream, static_cast<std::uint16_t>(m_state));
    zin::PutNumberLine(stream, m_sets.empty() ? 0 : 1);
    if (!m_sets.empty()) {
      zin::PutNumberLine(stream, GetSetCount());
      for (auto& set : m_sets) {
        zin::PutNumberLine(stream, set->GetTypeId());
        set->Write(status, stream);
        if (*status != 0) break;
      }
    }
    if (*status == 0) *status = stream->GetStatus();
  }
  // The undo runs after a failed write as well, since the nested level goes on afterwards. The
  // innermost set is restarted under its own status, which is reported only when nothing failed
  // before.
  if (m_nested) {
    m_trees.resize(m_trees.size() - borrowed);
    m_kind = kind;
    m_state = state;
    ztfItemGroup* inner = Innermost();
    if (zinAnswerItemSet* set = inner->GetCurrentAnswerSetHere(); set != nullptr) {
      zbsStatus restarted = 0;
      set->Restart(&restarted, true);
      if (*status == 0) *status = restarted;
    }
  }
}

// Answers 1 when the whole walk is back and 0 otherwise. A 0 can come with status 0, when a set
// could not be read completely or does not stand at the question the lines tell of.
int ztfItemGroup::ReadState(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return 0;
  Reset(status);
  std::uint16_t position = 0;
  std::uint16_t kind = 0;
  std::uint16_t state = 0;
  std::uint16_t hasSets = 0;
  if (!zin::GetNumberLine(status, stream, &position) || !zin::GetNumberLine(status, stream, &kind) ||
      !zin::GetNumberLine(status, stream, &state) || !zin::GetNumberLine(status, stream, &hasSets))
    return 0;
  bool complete = true;
  if (hasSets != 0) {
    std::uint16_t count = 0;
    if (!zin::GetNumberLine(status, stream, &count)) return 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      std::uint16_t classId = 0;
      if (!zin::GetNumberLine(status, stream, &classId)) return 0;
      std::unique_ptr<zinItemSet> set;
      if (classId == zinActionItemSet::kClassId) {
        set = zbs::New<zinActionItemSet>(status);
      } else if (classId == zinAnswerItemSet::kClassId) {
        set = zbs::New<zinAnswerItemSet>(status);
      } else {
        *status = ztf::kBadObjectTag;
        return 0;
      }
      if (*status != 0) return 0;
      set->SetOwner(this);
      // The unique_ptr is empty once the list has taken the set, so its address is kept for the
      // read that follows.
      zinItemSet* made = set.get();
      zbs::Try(status, [&] {
        m_sets.push_back(std::move(set));
      });
      if (*status != 0) return 0;
      if (made->Read(status, m_formSet, stream) == 0) {
        // The sets after this one are not read, but position, kind and state are still stored
        // before 0 is answered.
        complete = false;
        break;
      }
    }
  }
  if (*status != 0) return 0;
  m_position = position;
  m_kind = static_cast<std::uint8_t>(kind);
  m_state = state;
  if (!complete) return 0;
  // A walk saved at a question must find its current set at one too. The answer is then added as
  // NextStep does when it stops there, so the next call can fill it in.
  if (m_kind == zin::kRecordQuestion) {
    zinItemSet* current = GetSetAt(m_position);
    if (current == nullptr || current->GetKind() != zin::kRecordQuestion) return 0;
    current->StepAndAdd(status);
    if (*status != 0) return 0;
  }
  return 1;
}

void ztfItemGroup::WriteAnswers(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  // Neither position nor class ids are written, so these lines can only be read into a group that
  // already holds matching sets.
  zin::PutNumberLine(stream, m_sets.empty() ? 0 : 1);
  if (!m_sets.empty()) {
    zin::PutNumberLine(stream, GetSetCount());
    for (auto& set : m_sets) {
      set->WriteAnswers(status, stream);
      if (*status != 0) return;
    }
  }
  *status = stream->GetStatus();
}

int ztfItemGroup::ReadAnswers(zbsStatus* status, zbsStream* stream) {
  std::uint16_t hasSets = 0;
  if (!zin::GetNumberLine(status, stream, &hasSets)) return 0;
  if (hasSets == 0) return 1;
  std::uint16_t count = 0;
  if (!zin::GetNumberLine(status, stream, &count)) return 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    zinItemSet* set = GetSetAt(i);
    // More answers than sets means the data does not belong to this group. A smaller count is
    // accepted and leaves the remaining sets as they are.
    if (set == nullptr) {
      *status = zbs::kCorrupt;
      return 0;
    }
    if (set->ReadAnswers(status, stream) == 0) return 0;
  }
  return 1;
}

// --- current set -------------------------------------------------------------------------------

zinItemSet* ztfItemGroup::GetCurrentSet() const {
  const ztfItemGroup* inner = Innermost();
  return inner->GetSetAt(inner->m_position);
}

// Stays on this level even while a nested one is active, as EndNested and WriteState need;
// GetCurrentAnswerSet goes to the innermost level instead.
zinAnswerItemSet* ztfItemGroup::GetCurrentAnswerSetHere() const {
  zinItemSet* set = GetSetAt(m_position);
  return set != nullptr && set->GetTypeId() == zinAnswerItemSet::kClassId ? static_cast<zinAnswerItemSet*>(set)
                                                                           : nullptr;
}

zinAnswerItemSet* ztfItemGroup::GetCurrentAnswerSet() const { return Innermost()->GetCurrentAnswerSetHere(); }

zinAnswerItemSet* ztfItemGroup::GetLastAnswerSet() const {
  // The position plays no part here: the last answer set of the list is taken even if the walk has
  // not reached it.
  for (std::size_t i = m_sets.size(); i-- > 0;)
    if (m_sets[i]->GetTypeId() == zinAnswerItemSet::kClassId) return static_cast<zinAnswerItemSet*>(m_sets[i].get());
  return nullptr;
}

zinInterviewItemManager* ztfItemGroup::GetItemManager() const {
  zinAnswerItemSet* set = GetCurrentAnswerSet();
  return set != nullptr ? &set->GetManager() : nullptr;
}

zinQuestionScreen* ztfItemGroup::GetScreen() const {
  zinItemSet* set = GetCurrentSet();
  return set != nullptr ? set->GetScreen() : nullptr;
}

zinInterviewNode* ztfItemGroup::GetCurrentNode() const {
  zinItemSet* set = GetCurrentSet();
  return set != nullptr ? set->GetCurrentNode() : nullptr;
}

zinInterviewNode* ztfItemGroup::GetKeptNode() const {
  zinAnswerItemSet* set = GetCurrentAnswerSetHere();
  return set != nullptr ? set->GetManager().GetTemporaryNode() : nullptr;
}

// --- items ------------------------------------------------------------------------------------

ztfCellPtr ztfItemGroup::GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) {
  zinAnswerItemSet* set = GetCurrentAnswerSet();
  if (set == nullptr) return nullptr;
  zCalcScriptValue value;
  if (set->GetVariable(key, &value, number) != 0) return nullptr;
  // Slot 1 holds the value, as in SetItemAnswer. The caller gets its own copy; when copying fails
  // the answer is null although *type has been set.
  const zfdValueCell* cell = value.GetSlotValue(1);
  if (cell == nullptr || cell->GetType() == zfd::kTypeNone) return nullptr;
  *type = cell->GetType();
  zbsStatus status = 0;
  return zinCopyCell(&status, cell);
}

zbsStatus ztfItemGroup::SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) {
  zinAnswerItemSet* set = GetCurrentAnswerSet();
  if (set == nullptr) return zin::kNoItemOwner;
  zCalcScriptValue value;
  const zbsStatus status = value.Allocate(1);
  if (status != 0) return status;
  // The value takes the cell over; both come from the value-cell pool.
  if (cell != nullptr) value.TakeValue(cell.release(), 1);
  return set->SetVariable(key, value, number);
}

const zinNodeLocator* ztfItemGroup::GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) {
  zinInterviewItemManager* manager = GetItemManager();
  return manager != nullptr ? manager->GetFrameObject(key, number) : nullptr;
}

zbsStatus ztfItemGroup::SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                             std::uint16_t number) {
  zinInterviewItemManager* manager = GetItemManager();
  if (manager == nullptr) return zin::kNoItemOwner;
  zbsStatus status = 0;
  manager->SetFrameObject(&status, key, std::move(locator), number);
  return status;
}

zbsStatus ztfItemGroup::ItemFormCreated(const ztfFormReference& reference) {
  zbsStatus status = 0;
  // The form is now on trial: RemoveUntitledForms removes it at a later step if it still has no
  // title.
  AddFormReference(&status, reference);
  return status;
}

zbsStatus ztfItemGroup::ItemButtonPressed(const zbsString& caption) {
  ztfItemGroup* inner = Innermost();
  // The caption goes to the level that is asking. The outer group's own prompt can stay empty
  // then, and NextStep leaves the nested text in place. A null caption becomes an empty prompt.
  return zbs::Try([&] { inner->m_prompt = caption.GetText() != nullptr ? caption.GetText() : ""; });
}

zinInterviewTree* ztfItemGroup::GetScreenTree() {
  zinAnswerItemSet* set = GetLastAnswerSet();
  return set != nullptr ? set->GetCurrentTree() : nullptr;
}

void ztfItemGroup::SetScreenPendingRecord(std::unique_ptr<zfdKindedRecord> record) {
  // Without an item manager the record is destroyed on return.
  if (zinInterviewItemManager* manager = GetItemManager(); manager != nullptr) manager->SetPendingRecord(std::move(record));
}

// --- following trees ---------------------------------------------------------------------------

bool ztfItemGroup::KeepRemovedNode(zinInterviewNode* node) {
  zinAnswerItemSet* set = GetCurrentAnswerSetHere();
  if (set == nullptr || node == nullptr) return false;
  // Only a node the interview stands on (or above) is kept, so that the
  // question shown stays answerable; any other node goes as usual.
  zinInterviewNode* current = set->GetManager().GetCurrentNode();
  if (current == nullptr || (current != node && node->IsAncestorOf(current, true) == nullptr)) return false;
  // The node becomes the manager's temporary node, where GetKeptNode finds it; true tells the
  // caller that it is kept.
  set->GetManager().SetTemporaryNode(node);
  return true;
}

void ztfItemGroup::NodeRemoved(zinInterviewNode* node, zinInterviewNode* owner) {
  zinAnswerItemSet* set = GetCurrentAnswerSetHere();
  if (set == nullptr) return;
  zbsStatus status = 0;
  (void)set->GetManager().FindNextItem(&status, node, owner);  // moved or not, the run goes on
  // There is no status to return here, so the first failure waits for TakeNoticeStatus and later
  // ones do not replace it.
  if (status != 0 && m_noticeStatus == 0) m_noticeStatus = status;
}

void ztfItemGroup::ForgetTree(zinInterviewTree* tree) {
  m_trees.erase(std::remove(m_trees.begin(), m_trees.end(), tree), m_trees.end());
  // A tree handed to another group stays usable; one being destroyed takes
  // its nodes with it, and every run over it stops.
  if (tree == nullptr || !tree->IsClosing()) return;
  for (auto& set : m_sets) {
    if (set->GetTypeId() == zinAnswerItemSet::kClassId) static_cast<zinAnswerItemSet&>(*set).GetManager().ForgetTree(tree);
  }
  // The nested level is told only of a tree that is closing; for one handed over, its own list
  // stays as it is.
  if (m_nested) m_nested->ForgetTree(tree);
}

zbsStatus ztfItemGroup::TakeNoticeStatus() {
  const zbsStatus status = m_noticeStatus;
  // Cleared as it is taken, so a failure is reported once and the next one can be noted.
  m_noticeStatus = 0;
  return status;
}
