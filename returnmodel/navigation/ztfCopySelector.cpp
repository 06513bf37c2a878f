/*
 * Drives the steps of picking or creating a form copy, with one selector per step in a shared
 * list. Earlier selectors deal with forms lower in the form tree and later ones with their
 * parents, so room checks walk to previous selectors while creation asks the next one for a
 * parent. A candidate definition and its level definition share an index, and the opener holds the
 * selected index that the selectors have in common. Copy counts and matching forms are cached, and
 * Invalidate drops both. GetOrCreate goes ahead only when Check answers 1.
 */
#include "returnmodel/navigation/ztfCopySelector.h"

#include <algorithm>

#include "formlib/zfdFormDef.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Every form of the form set, children included; false when the walk cannot
// be made.
bool AllForms(ztfFormSet* formSet, std::vector<ztfForm*>* out) {
  out->clear();
  if (formSet == nullptr) return false;
  zbsStatus status = 0;
  ztfFormIterator iterator(&status, formSet, 1, 1, 0, 0, ztfFormIterator::Conditions{});
  if (status != 0) return false;
  for (ztfFormBase* form = iterator.First(); form != nullptr; form = iterator.Next()) {
    // Entries that AsForm does not turn into a ztfForm are left out of the list.
    if (ztfForm* concrete = ztfForm::AsForm(form)) out->push_back(concrete);
  }
  return true;
}

// Compares by name text, so two definition objects with the same name count as one; a null on
// either side never matches.
bool SameName(const zfdFormDef* a, const zfdFormDef* b) {
  return a != nullptr && b != nullptr && a->GetNameText() == b->GetNameText();
}

// Definition chains come from library texts; a malformed library may name
// a cycle, so walks along them stop after this many steps.
constexpr int kMaxDepth = 64;

}  // namespace

ztfCopySelector::ztfCopySelector(ztfFormOpener* opener, List* selectors, ztfFormSet* formSet, std::uint16_t kind)
    : m_opener(opener), m_selectors(selectors), m_formSet(formSet), m_kind(kind) {}

// Keeps m_levels and m_candidates parallel, which the shared index relies on. A definition
// selector with a selector before it uses the candidate as its own level. That test looks this
// selector up in the list, so it must be in the list before its candidates are added.
zbsStatus ztfCopySelector::AddCandidate(zfdFormDef* level, zfdFormDef* candidate) {
  if (m_kind == kDefinition && GetPrevSelector() != nullptr) level = candidate;
  m_levels.push_back(level);
  m_candidates.push_back(candidate);
  return 0;
}

std::uint16_t ztfCopySelector::GetCandidateCount() const {
  return m_candidates.size() == m_levels.size() ? static_cast<std::uint16_t>(m_candidates.size()) : 0;
}

zbsStatus ztfCopySelector::ListLevels(std::vector<zfdFormDef*>* list) const {
  list->clear();
  list->insert(list->end(), m_levels.begin(), m_levels.end());
  return 0;
}

// Finds the selector by its address; -1 means there is no list or it is not in it.
std::int16_t ztfCopySelector::IndexInList() const {
  if (m_selectors == nullptr) return -1;
  for (std::size_t i = 0; i < m_selectors->size(); ++i) {
    if ((*m_selectors)[i].get() == this) return static_cast<std::int16_t>(i);
  }
  return -1;
}

ztfCopySelector* ztfCopySelector::GetNextSelector() const {
  const std::int16_t i = IndexInList();
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= m_selectors->size()) return nullptr;
  return (*m_selectors)[static_cast<std::size_t>(i) + 1].get();
}

ztfCopySelector* ztfCopySelector::GetPrevSelector() const {
  const std::int16_t i = IndexInList();
  // Covers both the first selector (0) and one that is not in the list (-1).
  if (i <= 0) return nullptr;
  return (*m_selectors)[static_cast<std::size_t>(i) - 1].get();
}

// Steps over one definition selector, since that kind creates no form of its own.
ztfCopySelector* ztfCopySelector::GetLowerSelector() const {
  ztfCopySelector* lower = GetPrevSelector();
  if (lower != nullptr && lower->m_kind == kDefinition) lower = lower->GetPrevSelector();
  return lower;
}

std::int16_t ztfCopySelector::CandidateIndexOf(const zfdFormDef* definition) const {
  for (std::size_t i = 0; i < m_candidates.size(); ++i) {
    if (m_candidates[i] == definition) return static_cast<std::int16_t>(i);
  }
  return -1;
}

// Without an opener index 0 is used, so the first candidate counts as selected. A negative index
// means nothing is selected.
std::int16_t ztfCopySelector::OpenerCandidate() const { return m_opener ? m_opener->GetSelectedCandidate() : 0; }
std::int16_t ztfCopySelector::OpenerLevel() const { return m_opener ? m_opener->GetSelectedLevel() : 0; }

// Multiplies the limits up the definition chain to get the most copies the whole form set can
// hold. A child with a limit of 3 under a multi-copy form with a limit of 5 gives 15. 0 means no
// limit, and one unlimited child level makes the whole result unlimited. An unknown kind or a
// chain longer than kMaxDepth gives -1.
std::int32_t ztfCopySelector::MaxCopies(zfdFormDef* definition) const {
  std::int32_t product = 1;
  for (int depth = 0; definition != nullptr && depth < kMaxDepth; ++depth) {
    switch (definition->GetKind()) {
      case zfdFormDef::kSingle:
        return product;
      case zfdFormDef::kMultiCopy:
        return product * definition->GetMaxCopies();
      case zfdFormDef::kChild: {
        if (definition->GetMaxCopies() == 0) return 0;
        product *= definition->GetMaxCopies();
        zfdFormDef* parent = ztfFormOpener::GetParentDefinition(m_formSet, definition);
        if (parent == nullptr) return product;
        definition = parent;
        break;
      }
      default:
        return -1;
    }
  }
  return -1;
}

// Counts over the whole form set, whatever the parent. A limit of 8 with 3 forms present leaves 5;
// with no limit the remainder is -1. On a 0 return neither output is written.
std::uint16_t ztfCopySelector::CountCopies(std::int32_t* count, std::int32_t* remaining,
                                           zfdFormDef* definition) const {
  std::vector<ztfForm*> forms;
  if (!AllForms(m_formSet, &forms)) return 0;
  std::int32_t n = 0;
  for (ztfForm* form : forms) {
    if (SameName(form->GetDefinition(), definition)) ++n;
  }
  const std::int32_t max = MaxCopies(definition);
  *count = n;
  *remaining = max != 0 ? max - n : -1;
  return 1;
}

// Sums the copies over the candidates, or in mode 1 counts just the children of the remembered
// form. The result is kept until Invalidate, so a change to the forms or the mode has to be
// followed by that call. A failed walk returns 0 and caches nothing.
std::uint16_t ztfCopySelector::GetCopyCounts(std::int32_t* used, std::int32_t* remaining) {
  if (!m_countsComputed) {
    std::int32_t sumUsed = 0, sumRemaining = 0;
    if (m_mode == 1) {
      const std::int16_t level = OpenerLevel();
      zfdFormDef* definition = level >= 0 ? GetLevel(static_cast<std::uint16_t>(level)) : nullptr;
      std::vector<ztfForm*> forms;
      if (!AllForms(m_formSet, &forms)) return 0;
      for (ztfForm* form : forms) {
        // The limit used below is the one per parent, so only forms directly under m_remembered
        // may count against it.
        if (definition != nullptr && form->GetDefinition() == definition && form->GetParent() != nullptr &&
            form->GetParent() == m_remembered)
          ++sumUsed;
      }
      const std::int32_t max = definition != nullptr ? definition->GetMaxCopies() : 0;
      sumRemaining = max != 0 ? max - sumUsed : -1;
    } else {
      for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        // A top copy selector counts just the candidate selected in the opener.
        if (m_kind == kTopCopy && static_cast<std::int32_t>(i) != OpenerCandidate()) continue;
        std::int32_t count = 0, left = 0;
        if (!CountCopies(&count, &left, m_candidates[i])) return 0;
        sumUsed += count;
        // A negative remainder means no limit and sticks once it is seen: remainders 2, -1 and 4
        // give 2, then -1, and stay at -1.
        if (left < 0)
          sumRemaining = left;
        else if (sumRemaining >= 0)
          sumRemaining += left;
      }
    }
    m_used = sumUsed;
    m_remaining = sumRemaining;
    m_countsComputed = true;
  }
  *used = m_used;
  *remaining = m_remaining;
  return 1;
}

// True when some candidate still has room; for a top copy selector only the opener's selected
// candidate is asked. The flag on the first candidate rules out new copies for the whole selector.
bool ztfCopySelector::CanCreateCopy() const {
  if (m_candidates.empty() || FirstCandidateHasFlag(kNoNewCopies)) return false;
  auto roomFor = [this](zfdFormDef* definition) {
    if (definition == nullptr) return false;
    // An unlimited definition needs no walk over the form set.
    if (definition->GetMaxCopies() == 0) return true;
    std::int32_t count = 0, left = 0;
    return CountCopies(&count, &left, definition) != 0 && left != 0;
  };
  if (m_kind == kTopCopy) {
    const std::int16_t i = OpenerCandidate();
    return i >= 0 && roomFor(GetCandidate(static_cast<std::uint16_t>(i)));
  }
  return std::any_of(m_candidates.begin(), m_candidates.end(), roomFor);
}

// Looks for the lowest unused copy number, starting at 1, under the parent or, when that is null,
// in the whole form set. With 1, 2 and 4 taken out of 5 it answers 3. 0 means that no number is
// free or that the definition has no limit.
std::uint16_t ztfCopySelector::FirstFreeCopy(zfdFormDef* definition, ztfForm* parent) const {
  if (definition == nullptr) return 0;
  const std::uint16_t max = definition->GetMaxCopies();
  // The counter is wider than the copy number so that a limit of 65535 cannot wrap it to 0 and
  // loop forever.
  for (std::uint32_t n = 1; n <= max; ++n) {
    const auto copy = static_cast<std::uint16_t>(n);
    const bool used = parent != nullptr ? parent->FindChildFormFor(definition, copy) != nullptr
                                        : m_formSet->FindFormOfDefinition(definition, copy) != nullptr;
    if (!used) return copy;
  }
  return 0;
}

// Climbs from the definition to the form's own definition, then walks the same path down through
// the existing forms. It creates nothing: the answer is null when a form on the path is absent or
// the definition does not lie below the form.
ztfForm* ztfCopySelector::FindFormForDefinition(zfdFormDef* definition, ztfForm* form) const {
  if (definition == nullptr || form == nullptr) return nullptr;
  // The definitions from this one up to the one just below the form's own.
  std::vector<zfdFormDef*> chain{definition};
  for (zfdFormDef* d = definition;;) {
    zfdFormDef* parent = ztfFormOpener::GetParentDefinition(m_formSet, d);
    if (parent == form->GetDefinition()) break;
    // Ends the climb at the top of the tree, or after kMaxDepth entries when the parents form a
    // cycle.
    if (parent == nullptr || static_cast<int>(chain.size()) >= kMaxDepth) return nullptr;
    chain.push_back(parent);
    d = parent;
  }
  ztfForm* at = form;
  // The chain was gathered bottom up, so it is read in reverse to go from parent to child.
  for (auto it = chain.rbegin(); it != chain.rend() && at != nullptr; ++it)
    at = ztfForm::AsForm(at->FindChildFormFor(*it, 0));
  return at;
}

// In mode 1 a form matches when it is a child of the remembered form and has the opener's level
// definition; otherwise its definition has to be among the candidates.
bool ztfCopySelector::MatchesForm(ztfForm* form) const {
  if (form == nullptr) return false;
  if (m_mode == 1) {
    const std::int16_t level = OpenerLevel();
    return form->GetParent() == m_remembered && m_remembered != nullptr && level >= 0 &&
           form->GetDefinition() == GetLevel(static_cast<std::uint16_t>(level));
  }
  return CandidateIndexOf(form->GetDefinition()) >= 0;
}

zbsStatus ztfCopySelector::GetMatchingForms(std::vector<ztfForm*>* list) {
  const std::int16_t selected = OpenerCandidate();
  // The cached list belongs to one opener selection and is rebuilt when that index changes. It
  // holds plain form pointers, so Invalidate is also needed once forms are added or deleted.
  if (m_formsFor != selected) {
    std::vector<ztfForm*> forms;
    if (!AllForms(m_formSet, &forms)) return zbs::kNoMemory;
    m_forms.clear();
    zfdFormDef* only = nullptr;
    // With nothing selected this stays null, and a top copy selector then offers no form that has
    // a definition.
    if (m_kind == kTopCopy) only = selected >= 0 ? GetCandidate(static_cast<std::uint16_t>(selected)) : nullptr;
    for (ztfForm* form : forms) {
      if (!MatchesForm(form)) continue;
      if (m_kind == kTopCopy && form->GetDefinition() != only) continue;
      m_forms.push_back(form);
    }
    m_formsFor = selected;
  }
  *list = m_forms;
  return 0;
}

// Tells whether the lower selector's candidate at this index can get one more copy under the given
// form. A missing selector, index, limit or host form counts as room, because nothing there can be
// full yet.
bool ztfCopySelector::HasRoomUnder(const ztfCopySelector* below, std::int16_t index, ztfForm* form) const {
  if (below == nullptr || index < 0) return true;
  zfdFormDef* candidate = below->GetCandidate(static_cast<std::uint16_t>(index));
  if (candidate == nullptr || candidate->GetMaxCopies() == 0) return true;
  zfdFormDef* parentDefinition = ztfFormOpener::GetParentDefinition(m_formSet, candidate);
  // FindFormForDefinition searches strictly below the form, so the case where the form itself is
  // the host is handled here.
  ztfForm* host = parentDefinition == form->GetDefinition() ? form : FindFormForDefinition(parentDefinition, form);
  if (host == nullptr) return true;
  // Numbered copies have room as long as one number from 1 to the limit is unused.
  if (candidate->HasFlag(kNumberedCopies)) return FirstFreeCopy(candidate, host) != 0;
  if (host->FindChildFormFor(candidate, 0) != nullptr) return false;
  const std::uint16_t max = candidate->GetMaxCopies();
  return !(max > 1 && host->FindChildFormFor(candidate, max) != nullptr);
}

// Decides whether an existing form can serve as the parent for what the lower selector is to add.
// The form's index among this selector's candidates is also used as the index into the lower
// selector.
bool ztfCopySelector::IsFormAvailable(ztfForm* form) const {
  if (form == nullptr) return false;
  const std::int16_t index = CandidateIndexOf(form->GetDefinition());
  if (index < 0) return true;
  const ztfCopySelector* below = GetPrevSelector();
  if (below == nullptr) return true;
  switch (below->m_kind) {
    case kChildCopy:
    case kTopCopy:
      if (m_kind == kChildCopy || m_kind == kTopCopy) return HasRoomUnder(below, index, form);
      return true;
    case kSingleChild: {
      zfdFormDef* level = below->GetLevel(static_cast<std::uint16_t>(index));
      // A single child can be added only while the form does not have it yet.
      return level == nullptr || FindFormForDefinition(level, form) == nullptr;
    }
    case kDefinition: {
      // Only forms of the definition picked in the lower selector are offered, and none before a
      // pick is made there.
      if (below->m_selected < 0 || below->GetCandidate(static_cast<std::uint16_t>(below->m_selected)) != form->GetDefinition())
        return false;
      const ztfCopySelector* further = below->GetPrevSelector();
      if (further == nullptr || (further->m_kind != kChildCopy && further->m_kind != kTopCopy)) return true;
      // The opener's selection wins over the form's own index when there is one.
      const std::int16_t at = OpenerCandidate() >= 0 ? OpenerCandidate() : index;
      return HasRoomUnder(further, at, form);
    }
    default:
      return true;
  }
}

// Checks the same index in every lower selector, counting over the whole form set. Only a
// remainder of exactly 0 blocks; -1 means no limit and passes.
std::uint16_t ztfCopySelector::LowerLevelsHaveRoom(std::int16_t index) const {
  if (index < 0) return 0;
  for (const ztfCopySelector* below = GetPrevSelector(); below != nullptr; below = below->GetPrevSelector()) {
    zfdFormDef* candidate = below->GetCandidate(static_cast<std::uint16_t>(index));
    if (candidate == nullptr) continue;
    std::int32_t count = 0, left = 0;
    if (CountCopies(&count, &left, candidate) && left == 0) return 0;
  }
  return 1;
}

// Answers 1 when the selector's choice is complete enough for GetOrCreate, otherwise its kind.
// Choice 0 takes the existing form in m_current, and choice 1 makes a new one.
std::uint16_t ztfCopySelector::Check() {
  switch (m_kind) {
    case kChildCopy:
    case kTopCopy:
      if (m_choice == 0 && m_current != nullptr && IsFormAvailable(m_current)) return 1;
      // A new copy needs a name. Without a chosen parent it is accepted only in the last selector;
      // with one, the remainder must not be 0, where -1 stands for no limit.
      if (m_choice == 1 && m_name.GetLength() != 0) {
        if (m_chosen == nullptr && IsLast()) return 1;
        std::int32_t used = 0, remaining = 0;
        if (m_chosen != nullptr && GetCopyCounts(&used, &remaining) && remaining != 0) return 1;
      }
      return m_kind;
    case kSingleChild:
      if (m_choice == 0 && m_current != nullptr && IsFormAvailable(m_current)) return 1;
      if (m_choice == 1) {
        if (m_chosen != nullptr || IsLast()) return 1;
      }
      return m_kind;
    case kDefinition: {
      if (m_selected < 0 || !LowerLevelsHaveRoom(m_selected)) return m_kind;
      zfdFormDef* chosen = GetCandidate(static_cast<std::uint16_t>(m_selected));
      // A single definition is complete in itself, while other kinds are accepted only in the last
      // selector.
      if (chosen != nullptr && chosen->GetKind() == zfdFormDef::kSingle) return 1;
      return IsLast() ? 1 : m_kind;
    }
    default:
      return m_kind;
  }
}

// Returns the form to open, creating it and its parents as needed. Parents come first: either
// m_chosen or the result of the same call on the next selector, which recurses toward the end of
// the list. The copy number applies to this selector only. Null can come back with status still 0,
// for instance when Check is not satisfied.
ztfForm* ztfCopySelector::GetOrCreate(zbsStatus* status, std::uint16_t copy) {
  if (*status != 0 || Check() != 1) return nullptr;
  const std::int16_t selected = OpenerCandidate();
  const bool selectedInLevels = selected >= 0 && static_cast<std::size_t>(selected) < m_levels.size();

  if ((m_kind == kChildCopy || m_kind == kSingleChild || m_kind == kTopCopy) && m_choice == 0) {
    // The picked form may only be the container of the form wanted, in which case the level's form
    // is found or created beneath it.
    if (selectedInLevels && m_current != nullptr &&
        m_levels[static_cast<std::size_t>(selected)] != m_current->GetDefinition())
      return ztfFormOpener::FindOrCreateForm(status, m_formSet, m_levels[static_cast<std::size_t>(selected)],
                                             m_current, 0);
    return m_current;
  }

  zfdFormDef* d = selected >= 0 ? GetCandidate(static_cast<std::uint16_t>(selected)) : nullptr;
  ztfForm* parent = nullptr;
  if (m_chosen != nullptr) {
    if (d != nullptr) {
      zfdFormDef* parentDefinition = ztfFormOpener::GetParentDefinition(m_formSet, d);
      // Makes sure the form that will hold the candidate exists; a failure shows up in status,
      // which is tested below.
      if (parentDefinition != nullptr)
        ztfFormOpener::FindOrCreateForm(status, m_formSet, parentDefinition, m_chosen, 0);
    }
    parent = m_chosen;
  } else if (ztfCopySelector* next = GetNextSelector()) {
    parent = next->GetOrCreate(status, 0);
  }
  if (*status != 0) return nullptr;

  ztfForm* made = nullptr;
  switch (m_kind) {
    case kChildCopy:
    case kSingleChild: {
      if (d == nullptr) {
        *status = zbs::kNoMemory;
        return nullptr;
      }
      if (m_kind == kSingleChild && parent != nullptr) {
        // A single child that is already there is reused instead of being created twice.
        if (ztfForm* existing = ztfForm::AsForm(parent->FindChildFormFor(d, 0))) return existing;
      }
      zfdFormDef* parentDefinition = ztfFormOpener::GetParentDefinition(m_formSet, d);
      ztfForm* host = ztfFormOpener::FindOrCreateForm(status, m_formSet, parentDefinition, parent, 0);
      if (host == nullptr) return nullptr;
      std::uint16_t number = 0;
      // Child copies are numbered among the children of their own parent form.
      if (d->HasFlag(kNumberedCopies)) number = copy != 0 ? copy : FirstFreeCopy(d, host);
      made = host->CreateChildFormFor(status, d, number, 0, 0);
      break;
    }
    // This kind only picks a definition, so the parent's form is the result.
    case kDefinition:
      return parent;
    case kTopCopy: {
      if (d == nullptr) {
        *status = zbs::kNoMemory;
        return nullptr;
      }
      std::uint16_t number = 0;
      // Top copies have no parent form, so the null makes the search for a free number cover the
      // whole form set.
      if (d->HasFlag(kNumberedCopies)) number = copy != 0 ? copy : FirstFreeCopy(d, nullptr);
      made = ztfForm::AsForm(m_formSet->CreateNamedForm(status, d->GetNameText(), number, 1));
      break;
    }
    default:
      return nullptr;
  }
  if (*status != 0) {
    if (made != nullptr) {
      // The clean-up gets its own status so that the error from the creation still reaches the
      // caller.
      zbsStatus ignored = 0;
      made->Delete(&ignored);
    }
    return nullptr;
  }
  if (made == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  // A single child takes no copy name and is itself the form to open.
  if (m_kind == kSingleChild) return made;
  if (m_name.GetLength() != 0) {
    *status = made->SetCopyName(m_name.GetText(), false);
    if (*status != 0) return nullptr;
  }
  zfdFormDef* level = selectedInLevels ? m_levels[static_cast<std::size_t>(selected)] : nullptr;
  if (level == nullptr) return made;
  // As with a picked form, the new copy may only contain the wanted level, so the answer is the
  // level's form within it.
  return ztfFormOpener::FindOrCreateForm(status, m_formSet, level, made, 0);
}

void ztfCopySelector::Invalidate() {
  m_countsComputed = false;
  // -2 is neither an index nor the -1 for no selection, so the next GetMatchingForms has to
  // rebuild its list.
  m_formsFor = -2;
}

// The form is stored first because SetMode(1) takes m_chosen from m_remembered.
void ztfCopySelector::SelectCopy(ztfForm* form) {
  m_remembered = form;
  SetMode(1);
}

// Switches between working under the remembered form (1) and having no chosen form. With a chosen
// form the opener's candidate follows its level; without one the selection is cleared, unless
// there is at most one candidate and so nothing to pick. Both caches depend on the mode and are
// dropped at the end.
void ztfCopySelector::SetMode(std::int32_t mode) {
  m_mode = mode;
  m_chosen = mode == 1 ? m_remembered : nullptr;
  if (m_opener != nullptr) {
    if (m_chosen != nullptr)
      m_opener->SetSelectedCandidate(m_opener->GetSelectedLevel());
    else if (m_candidates.size() > 1)
      m_opener->SetSelectedCandidate(-1);
  }
  Invalidate();
}

// Accepts the form as parent only when the next selector offers a form with the same multi-copy
// ancestor. On a 0 return the chosen form and the opener's selection are unchanged.
std::uint16_t ztfCopySelector::SelectParentCopy(ztfForm* form) {
  ztfCopySelector* next = GetNextSelector();
  if (next == nullptr || form == nullptr || m_opener == nullptr) return 0;
  zfdFormDef* m = m_opener->FindMultiCopyAncestor(form->GetDefinition());
  if (m == nullptr) return 0;
  std::vector<ztfForm*> offered;
  if (next->GetMatchingForms(&offered) != 0) return 0;
  for (ztfForm* candidate : offered) {
    zfdFormDef* d = candidate->GetDefinition();
    // Forms offered by a single child selector can lie below the multi-copy form, so their
    // ancestor is compared instead.
    if (next->m_kind == kSingleChild) d = m_opener->FindMultiCopyAncestor(d);
    if (d != m) continue;
    m_chosen = form;
    m_remembered = form;
    const std::int16_t at = next->CandidateIndexOf(m);
    m_opener->SetSelectedCandidate(at);
    Invalidate();
    return 1;
  }
  return 0;
}

// The index is kept twice: Check reads m_selected for a definition selector, while counting and
// creation read the opener's.
void ztfCopySelector::SetSelectedCandidate(std::int16_t index) {
  m_selected = index;
  if (m_opener != nullptr) m_opener->SetSelectedCandidate(index);
}

std::uint16_t ztfCopySelector::GetCandidateTitle(zbsString& text, std::uint16_t index) const {
  zfdFormDef* candidate = GetCandidate(index);
  if (candidate == nullptr) return 0;
  candidate->GetTitle(text);
  return 1;
}

std::uint16_t ztfCopySelector::GetSelectedTitle(zbsString& text) const {
  const std::int16_t i = OpenerCandidate();
  zfdFormDef* candidate = i >= 0 ? GetCandidate(static_cast<std::uint16_t>(i)) : nullptr;
  if (candidate == nullptr) return 0;
  candidate->GetLongTitle(text);
  return 1;
}

std::uint16_t ztfCopySelector::GetOpenerCandidateTitle(zbsString& text, std::uint16_t index) const {
  // The index refers to the opener's own candidate list, which is separate from m_candidates.
  if (m_opener == nullptr || index >= m_opener->GetCandidates().size()) return 0;
  m_opener->GetCandidates()[index]->GetTitle(text);
  return 1;
}

std::uint16_t ztfCopySelector::GetCandidateText13(zbsString& text) const {
  // Other kinds take the text from their first candidate, whatever is selected.
  std::int16_t i = m_kind == kTopCopy ? OpenerCandidate() : 0;
  zfdFormDef* candidate = i >= 0 ? GetCandidate(static_cast<std::uint16_t>(i)) : nullptr;
  if (candidate == nullptr) return 0;
  candidate->GetRecordText(13, text);
  return 1;
}

bool ztfCopySelector::FirstCandidateHasFlag(std::int32_t mask) const {
  return !m_candidates.empty() && m_candidates[0] != nullptr && m_candidates[0]->HasFlag(mask);
}
