/*
 * Turns a request for a form into one concrete form. The opening methods record the target
 * definitions and let BuildChain and BuildFromDefinitionList set up one selector per level at
 * which a choice is needed, index 0 being nearest the target. GetSelectedForm later ends in
 * GetForm, which asks the first selector or, when there is none, goes straight to FindOrCreateForm
 * with the stored parent and copy number. FindOrCreateForm creates missing parents on the way.
 * Targets and selectors are appended to by the opening methods and emptied by Reset.
 */
#include "returnmodel/navigation/ztfFormOpener.h"

#include <new>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"

namespace {
// Definition chains come from library texts; a malformed library may name
// a cycle, so walks along them stop after this many steps.
constexpr int kMaxDepth = 64;
}  // namespace

ztfFormOpener::~ztfFormOpener() { Reset(); }

void ztfFormOpener::SetAlternatives(ztfFormSetBase*, const std::vector<zfdFormDef*>& alternatives) {
  // A copy that cannot be made leaves no alternatives: nothing is chosen.
  if (zbs::Try([&] { m_alternatives = alternatives; }) != 0) m_alternatives.clear();
}

// One index, m_selectedCandidate, serves both lists: the candidates are asked first, then the
// alternatives. An index that is negative or past the end of the alternatives gives null.
zfdFormDef* ztfFormOpener::GetChosenDefinition() {
  if (zfdFormDef* candidate = GetChosenCandidate()) return candidate;
  if (m_selectedCandidate < 0 || static_cast<std::size_t>(m_selectedCandidate) >= m_alternatives.size()) return nullptr;
  return m_alternatives[static_cast<std::size_t>(m_selectedCandidate)];
}

// The selectors belong to the opener and are destroyed here, so pointers obtained from NewSelector
// or GetSelector end with this call. Definitions and forms are merely pointed to.
void ztfFormOpener::Reset() {
  m_targets.clear();
  m_selectors.reset();
  m_copy = 0;
  m_parent = nullptr;
  m_formSet = nullptr;
}

// Text 11 of a definition holds the name of its parent definition; a blank text means that it has
// no parent.
zfdFormDef* ztfFormOpener::GetParentDefinition(const ztfFormSet* formSet, const zfdFormDef* definition) {
  if (formSet == nullptr || definition == nullptr || formSet->GetFormDefinition() == nullptr) return nullptr;
  const zbsId8 name = const_cast<zfdFormDef*>(definition)->GetText11();
  if (name.IsBlank()) return nullptr;
  return formSet->GetFormDefinition()->Find(name);
}

zfdFormDef* ztfFormOpener::GetParentDefinition(const zfdFormDef* definition) const {
  return GetParentDefinition(m_formSet, definition);
}

// When a parent cannot be found, the walk ends at the highest definition reached, so the result
// may itself still be a child definition.
zfdFormDef* ztfFormOpener::GetTopDefinition(zfdFormDef* definition) const {
  for (int depth = 0; definition != nullptr && definition->GetKind() == zfdFormDef::kChild && depth < kMaxDepth;
       ++depth) {
    zfdFormDef* parent = GetParentDefinition(definition);
    if (parent == nullptr) break;
    definition = parent;
  }
  return definition;
}

// The search starts with the definition itself. A child definition counts as multi-copy unless its
// maximum is exactly 1, so a maximum of 0 counts too. For a child with maximum 1 below a child
// with maximum 5, the latter is returned. A single form ends the search with null.
zfdFormDef* ztfFormOpener::FindMultiCopyAncestor(zfdFormDef* definition) const {
  for (int depth = 0; definition != nullptr && depth < kMaxDepth; ++depth) {
    const std::uint16_t kind = definition->GetKind();
    if (kind == zfdFormDef::kSingle) return nullptr;
    if (kind == zfdFormDef::kMultiCopy) return definition;
    if (kind == zfdFormDef::kChild && definition->GetMaxCopies() != 1) return definition;
    definition = GetParentDefinition(definition);
  }
  return nullptr;
}

// The walk moves to the parent before it compares, so a form of the very definition asked about
// does not count as its ancestor.
std::uint16_t ztfFormOpener::IsAncestorDefinition(zfdFormDef* definition, ztfForm* form) const {
  if (form == nullptr) return 0;
  for (int depth = 0; definition != nullptr && definition->GetKind() == zfdFormDef::kChild && depth < kMaxDepth;
       ++depth) {
    definition = GetParentDefinition(definition);
    if (definition != nullptr && definition == form->GetDefinition()) return 1;
  }
  return 0;
}

zfdFormDef* ztfFormOpener::FindDefinition(const std::string& name) const {
  if (m_formSet == nullptr || m_formSet->GetFormDefinition() == nullptr) return nullptr;
  return m_formSet->GetFormDefinition()->Find(name.c_str());
}

// A position that is negative or past the end appends; otherwise the selector goes in front of the
// one now at that position. The list owns the selector. Later insertions move only the owning
// pointers, so the raw pointer returned here stays valid while the selector is in the list.
ztfCopySelector* ztfFormOpener::NewSelector(zbsStatus* status, std::uint16_t kind, std::int32_t position) {
  if (!m_selectors) {
    m_selectors = zbs::New<ztfCopySelector::List>(nullptr);
    if (!m_selectors) {
      *status = zbs::kNoMemory;
      return nullptr;
    }
  }
  std::unique_ptr<ztfCopySelector> selector =
      zbs::New<ztfCopySelector>(nullptr, this, m_selectors.get(), m_formSet, kind);
  if (!selector) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  ztfCopySelector* raw = selector.get();
  if (position < 0 || static_cast<std::size_t>(position) >= m_selectors->size())
    m_selectors->push_back(std::move(selector));
  else
    m_selectors->insert(m_selectors->begin() + position, std::move(selector));
  return raw;
}

// Walks from the target to the top, one multi-copy level per pass. With b at -1 it creates the
// selectors; with b at 0 or more it adds a further definition to the chain that exists, starting
// at index b. A single child form under a multi-copy child form under a top-level multi-copy form
// yields the kinds 3, 2, 5 at indexes 0, 1, 2.
void ztfFormOpener::BuildChain(zbsStatus* status, zfdFormDef* q, std::int16_t b) {
  for (int depth = 0; *status == 0 && depth < kMaxDepth; ++depth) {
    zfdFormDef* m = FindMultiCopyAncestor(q);
    if (m == nullptr) return;
    // The list has to exist before the test for an empty list below, which runs ahead of
    // NewSelector.
    if (!m_selectors) {
      m_selectors = zbs::New<ztfCopySelector::List>(nullptr);
      if (!m_selectors) {
        *status = zbs::kNoMemory;
        return;
      }
    }
    if (q != m) {
      // A single child form below the multi-copy level.
      if (b == -1 && m_selectors->empty()) {
        ztfCopySelector* single = NewSelector(status, ztfCopySelector::kSingleChild, -1);
        if (single == nullptr) return;
        *status = single->AddCandidate(q, q);
        q = GetParentDefinition(q);
      } else if (b == 0) {
        // A further definition may bring a single child level only if the first definition opened
        // the chain with one.
        ztfCopySelector* single = GetSelector(0);
        if (single == nullptr || single->GetKind() != ztfCopySelector::kSingleChild) {
          *status = ztf::kChainMismatch;
          return;
        }
        *status = single->AddCandidate(q, q);
        b = 1;
        q = GetParentDefinition(q);
      }
      if (*status != 0) return;
    }
    const std::uint16_t kind = m->GetKind() == zfdFormDef::kChild ? ztfCopySelector::kChildCopy
                                                                   : ztfCopySelector::kTopCopy;
    ztfCopySelector* selector = nullptr;
    if (b == -1) {
      selector = NewSelector(status, kind, -1);
      if (selector == nullptr) return;
    } else {
      // The levels of a further definition must agree in kind with those of the first, position by
      // position; a chain that is too short fails as well.
      selector = GetSelector(static_cast<std::uint16_t>(b));
      if (selector == nullptr || selector->GetKind() != kind) {
        *status = ztf::kChainMismatch;
        return;
      }
    }
    *status = selector->AddCandidate(q, m);
    // A top-level multi-copy form has no level above it, so the chain is complete.
    if (*status != 0 || m->GetKind() != zfdFormDef::kChild) return;
    q = GetParentDefinition(m);
    if (b != -1) ++b;
  }
}

// The selectors are asked from the target upwards, and the first one that accepts the parent ends
// the search. A parent that none accepts is dropped without an error. m_parent is set only when
// there are no selectors, the one case in which GetForm reads it.
void ztfFormOpener::AttachParentForm(zbsStatus* status, ztfForm* parent) {
  if (*status != 0 || parent == nullptr) return;
  if (GetSelectorCount() != 0) {
    for (std::uint16_t i = 0; i < GetSelectorCount(); ++i) {
      if (GetSelector(i)->SelectParentCopy(parent)) return;
    }
    return;
  }
  m_parent = parent;
}

zbsStatus ztfFormOpener::Open(ztfFormSet* formSet, zfdFormDef* definition, ztfForm* parent, std::uint16_t copy) {
  zbsStatus status = 0;
  if (definition == nullptr) return zbs::kNoMemory;
  m_targets.push_back(definition);
  m_formSet = formSet;
  bool exists = false;
  if (copy != 0 && definition->HasFlag(ztfCopySelector::kNumberedCopies)) {
    // A child copy can be looked up only under a form of its direct parent definition. When the
    // numbered copy is found, no chain is built, and GetForm reaches the copy through m_copy
    // without asking for a choice. A number that is not found is kept too and passed on to the
    // first selector.
    if (definition->GetKind() == zfdFormDef::kChild)
      exists = parent != nullptr && parent->GetDefinition() == GetParentDefinition(definition) &&
               parent->FindChildFormFor(definition, copy) != nullptr;
    else if (definition->GetKind() == zfdFormDef::kMultiCopy)
      exists = formSet != nullptr && formSet->FindFormOfDefinition(definition, copy) != nullptr;
    m_copy = copy;
  }
  if (!exists) BuildChain(&status, definition, -1);
  AttachParentForm(&status, parent);
  // Without a form set, a later GetForm has nothing in which to create a form.
  if (status != 0) m_formSet = nullptr;
  return status;
}

// Builds one chain that serves all the names together: each selector must end up with one
// candidate per name, in the order of the names. The first name creates the levels and the others
// join them. A single name is selected at once as candidate 0; with several, -1 marks the choice
// as open.
void ztfFormOpener::BuildFromDefinitionList(zbsStatus* status, const std::vector<std::string>& names) {
  m_selectedCandidate = names.size() < 2 ? 0 : -1;
  bool grouped = false;
  for (const std::string& name : names) {
    if (FindMultiCopyAncestor(FindDefinition(name)) != nullptr) grouped = true;
  }
  ztfCopySelector* shared3 = nullptr;
  ztfCopySelector* shared5 = nullptr;
  for (std::size_t i = 0; i < names.size() && *status == 0; ++i) {
    zfdFormDef* d = FindDefinition(names[i]);
    if (d == nullptr) {
      *status = zbs::kNoMemory;
      break;
    }
    BuildChain(status, d, i == 0 ? -1 : (grouped ? 0 : -1));
    if (*status != 0 || !grouped) continue;
    zfdFormDef* top = GetTopDefinition(d);
    // BuildChain adds no level for a single top form. When other names do have copies to choose,
    // such a definition still needs an entry at the top level, and at the single child level if it
    // is a child form without a multi-copy ancestor. The two shared selectors collect these
    // entries.
    if (top != nullptr && top->GetKind() == zfdFormDef::kSingle && names.size() > 1) {
      if (d->GetKind() == zfdFormDef::kChild && d->GetMaxCopies() == 1 && FindMultiCopyAncestor(d) == nullptr) {
        if (shared3 == nullptr) shared3 = NewSelector(status, ztfCopySelector::kSingleChild, -1);
        if (shared3 == nullptr) break;
        *status = shared3->AddCandidate(d, d);
        if (*status != 0) break;
      }
      if (shared5 == nullptr) shared5 = NewSelector(status, ztfCopySelector::kTopCopy, -1);
      if (shared5 == nullptr) break;
      *status = shared5->AddCandidate(top, top);
    } else if (i == 0 && GetSelectorCount() != 0) {
      shared5 = GetSelector(static_cast<std::uint16_t>(GetSelectorCount() - 1));
      ztfCopySelector* first = GetSelector(0);
      shared3 = first->GetKind() == ztfCopySelector::kSingleChild ? first : nullptr;
    }
  }
  if (*status == 0 && GetSelectorCount() != 0) {
    for (std::uint16_t i = 0; i < GetSelectorCount(); ++i) {
      // An index chosen in one selector must mean the same definition in the others, so a selector
      // with a missing or surplus candidate makes the whole chain unusable.
      if (GetSelector(i)->GetCandidateCount() != names.size()) {
        *status = ztf::kChainMismatch;
        return;
      }
    }
  }
  if (*status != 0) return;
  if (names.size() > 1) {
    // The chooser between definitions goes directly below a top-level copy selector: the kinds 2,
    // 5 become 2, 4, 5. Without such a selector it is appended at the end.
    std::int32_t position = -1;
    const std::uint16_t count = GetSelectorCount();
    if (count != 0 && GetSelector(static_cast<std::uint16_t>(count - 1))->GetKind() == ztfCopySelector::kTopCopy)
      position = count - 1;
    ztfCopySelector* chooser = NewSelector(status, ztfCopySelector::kDefinition, position);
    if (chooser == nullptr) return;
    for (const std::string& name : names) {
      zfdFormDef* d = FindDefinition(name);
      // Targets are stored in the order of the names, so that the index of the selected candidate
      // also finds the target in GetForm.
      m_targets.push_back(d);
      *status = chooser->AddCandidate(d, GetTopDefinition(d));
      if (*status != 0) return;
    }
  } else if (names.size() == 1) {
    m_targets.push_back(FindDefinition(names[0]));
  }
}

zbsStatus ztfFormOpener::OpenDefinitionList(ztfFormSet* formSet, const std::vector<std::string>& names) {
  zbsStatus status = 0;
  // Must be set before the chain is built, because the names are looked up in this form set's
  // definitions.
  m_formSet = formSet;
  BuildFromDefinitionList(&status, names);
  if (status != 0) m_formSet = nullptr;
  return status;
}

void ztfFormOpener::BuildFromEntry(zbsStatus* status, const ztfIndexTreeEntry* group) {
  if (*status != 0) return;
  if (group == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  zbsPtrArray items;
  *status = group->CopyItemNames(&items);
  std::vector<std::string> names;
  for (std::uint16_t i = 0; *status == 0 && i < items.GetCount(); ++i) {
    char text[zbsId8::kSize + 1];
    names.emplace_back(static_cast<const zbsId8*>(items.GetAt(i))->GetText(text));
  }
  // The copied names belong to the array and are freed on failure too; by now the strings hold
  // their own copies.
  items.DeleteAll();
  if (*status == 0) BuildFromDefinitionList(status, names);
}

zbsStatus ztfFormOpener::OpenGroup(ztfFormSet* formSet, const ztfIndexTreeEntry* group) {
  zbsStatus status = 0;
  m_formSet = formSet;
  BuildFromEntry(&status, group);
  if (status != 0) m_formSet = nullptr;
  return status;
}

std::int16_t ztfFormOpener::PositionInGroup(const ztfIndexTreeEntry* group, const zfdFormDef* definition) {
  if (group == nullptr || definition == nullptr) return -1;
  const zbsId8 name = definition->GetNameText();
  for (std::uint16_t i = 0; i < group->GetItemCount(); ++i) {
    const ztfIndexItem* item = group->GetItem(i);
    if (item != nullptr && item->GetName() == name) return static_cast<std::int16_t>(i);
  }
  return -1;
}

ztfIndexTreeEntry* ztfFormOpener::FindGroupOf(const ztfFormGroupSource* groups, ztfFormSet* formSet,
                                              const zfdFormDef* definition) const {
  if (groups == nullptr || formSet == nullptr || definition == nullptr) return nullptr;
  return groups->FindGroup(formSet->GetFormDefinition(), definition);
}

// Looks upwards from the source form for the nearest form whose definition lies above the
// target's. If that is not the direct parent, or there is none, Open builds the chain for the
// levels between. Under a direct parent the choice narrows to the target's own level, with the
// definition's group offered if it has one.
zbsStatus ztfFormOpener::OpenLinkedForm(ztfFormSet* formSet, ztfForm* form, zfdFormDef* definition,
                                        const ztfFormGroupSource* groups, std::uint16_t copy) {
  if (definition == nullptr) return zbs::kBadArgument;
  m_selectedLevel = 0;
  m_formSet = formSet;
  ztfForm* parent = form;
  for (int depth = 0; parent != nullptr && depth < kMaxDepth; ++depth) {
    if (IsAncestorDefinition(definition, parent)) break;
    parent = ztfForm::AsForm(parent->GetParent());
  }
  // If the walk stopped at the depth limit, the form now held has not been tested, so the test is
  // made again.
  if (parent != nullptr && !IsAncestorDefinition(definition, parent)) parent = nullptr;
  if (parent == nullptr || parent->GetDefinition() != GetParentDefinition(definition))
    return Open(formSet, definition, parent, copy);

  zbsStatus status = 0;
  // With the parent known and one copy allowed there is nothing to choose: no selector is built,
  // and GetForm finds or creates the child under m_parent.
  if (definition->GetMaxCopies() == 1) {
    m_targets.push_back(definition);
    m_parent = parent;
    return status;
  }
  if (ztfIndexTreeEntry* group = FindGroupOf(groups, formSet, definition)) {
    status = OpenGroup(formSet, group);
    if (status == 0) m_selectedLevel = PositionInGroup(group, definition);
  } else {
    status = Open(formSet, definition, parent, copy);
  }
  if (status == 0 && GetSelectorCount() != 0) GetSelector(0)->SelectCopy(parent);
  if (status != 0) m_formSet = nullptr;
  return status;
}

// Opens the active form's definition, or its whole group, without a copy number, and passes the
// active form's parent to the first selector. In a group, m_selectedLevel records the position of
// the active definition.
zbsStatus ztfFormOpener::SelectOrCreateCopyOfActiveForm(ztfFormSet* formSet, ztfForm* active,
                                                        const ztfFormGroupSource* groups) {
  if (active == nullptr || active->GetDefinition() == nullptr) return zbs::kBadArgument;
  zfdFormDef* definition = active->GetDefinition();
  m_selectedLevel = 0;
  zbsStatus status = 0;
  if (ztfIndexTreeEntry* group = FindGroupOf(groups, formSet, definition)) {
    status = OpenGroup(formSet, group);
    m_selectedLevel = PositionInGroup(group, definition);
  } else {
    status = Open(formSet, definition, nullptr, 0);
  }
  if (status == 0 && GetSelectorCount() != 0) {
    GetSelector(0)->SelectCopy(ztfForm::AsForm(active->GetParent()));
  }
  return status;
}

zbsStatus ztfFormOpener::OpenParentsOf(ztfFormSet* formSet, const std::vector<std::string>& names) {
  zbsStatus status = 0;
  m_formSet = formSet;
  for (const std::string& name : names) {
    zfdFormDef* d = FindDefinition(name);
    if (d == nullptr) {
      status = zbs::kNoMemory;
      break;
    }
    m_candidates.push_back(d);
  }
  if (status == 0) BuildFromDefinitionList(&status, names);
  if (status == 0 && GetSelectorCount() != 0) {
    // The first selector stands for the level nearest the named forms. Removing it leaves the
    // choice to the levels above, whose nearest one then supplies the targets. The named
    // definitions themselves remain in m_candidates, where GetChosenCandidate looks them up by
    // their parent.
    m_selectors->erase(m_selectors->begin());
    if (ztfCopySelector* first = GetSelector(0)) status = first->ListLevels(&m_targets);
  }
  if (status != 0) m_formSet = nullptr;
  return status;
}

// Only top-level multi-copy definitions can be referenced. The form that the field refers to now
// becomes the current form of the first selector. The referencing form, field and row are kept for
// IsReferenceSet and SetReference, which work only after this call has got past Open.
zbsStatus ztfFormOpener::OpenReferencedForm(ztfFormSet* formSet, zfdFormDef* definition, ztfForm* referencing,
                                            std::uint16_t field, std::uint16_t row) {
  if (definition == nullptr || definition->GetKind() != zfdFormDef::kMultiCopy)
    return ztf::kNotReferenceable;
  zbsStatus status = Open(formSet, definition, referencing, 0);
  if (status != 0) return status;
  m_referencing = referencing;
  m_field = field;
  m_row = row;
  if (GetSelectorCount() != 0 && referencing != nullptr) {
    ztfForm* target = referencing->GetReferencedForm(&status, field, row);
    GetSelector(0)->SetCurrentForm(target);
  }
  return status;
}

// A failed lookup is reported as no reference.
std::uint16_t ztfFormOpener::IsReferenceSet() const {
  if (m_referencing == nullptr) return 0;
  zbsStatus status = 0;
  ztfForm* target = m_referencing->GetReferencedForm(&status, m_field, m_row);
  return target != nullptr && status == 0 ? 1 : 0;
}

zbsStatus ztfFormOpener::SetReference(ztfForm* form) {
  if (m_referencing == nullptr) return zbs::kBadArgument;
  return m_referencing->SetReference(m_field, m_row, form);
}

ztfForm* ztfFormOpener::GetSelectedForm(zbsStatus* status) {
  if (*status != 0) return nullptr;
  return GetFormAndFinishLink(status);
}

// The link is finished only once the form exists, and an error in doing so withholds the form from
// the caller.
ztfForm* ztfFormOpener::GetFormAndFinishLink(zbsStatus* status) {
  ztfForm* form = GetForm(status);
  if (form == nullptr || *status != 0) return nullptr;
  if (m_linkOwner != nullptr) {
    *status = m_linkOwner->FinishLink(form);
    if (*status != 0) return nullptr;
  }
  return form;
}

ztfForm* ztfFormOpener::GetForm(zbsStatus* status) {
  if (*status != 0) return nullptr;
  if (GetSelectorCount() == 0) {
    zfdFormDef* target = m_targets.empty() ? nullptr : m_targets[0];
    return FindOrCreateForm(status, m_formSet, target, m_parent, m_copy);
  }
  ztfForm* form = GetSelector(0)->GetOrCreate(status, m_copy);
  // Null without an error means that the first selector left the form to the selected target.
  // While the selection is still open the target is null, and the call ends with kNoMemory.
  if (form == nullptr && *status == 0) {
    zfdFormDef* target = m_selectedCandidate >= 0 && static_cast<std::size_t>(m_selectedCandidate) < m_targets.size()
                             ? m_targets[static_cast<std::size_t>(m_selectedCandidate)]
                             : nullptr;
    form = FindOrCreateForm(status, m_formSet, target, nullptr, 0);
  }
  return form;
}

namespace {

// Calls itself until a parent of the right definition is in hand, then finds or creates the form
// below it. Given a top form and a definition two levels down, it first obtains the child form
// between them and then the target under that. The same copy number is used at each level. A
// nonzero status on entry returns null at once.
ztfForm* FindOrCreateAt(zbsStatus* status, ztfFormSet* formSet, zfdFormDef* definition, ztfForm* parent,
                        std::uint16_t copy, int depth) {
  if (*status != 0) return nullptr;
  // Ends the recursion: the form handed in is already the one wanted at this level.
  if (parent != nullptr && parent->GetDefinition() == definition) return parent;
  ztfForm* form = nullptr;
  if (formSet != nullptr && definition != nullptr && depth < kMaxDepth) {
    if (parent == nullptr && definition->GetKind() == zfdFormDef::kChild) {
      // The parents first, with the same copy number.
      parent = FindOrCreateAt(status, formSet, ztfFormOpener::GetParentDefinition(formSet, definition), nullptr,
                              copy, depth + 1);
      if (parent == nullptr) *status = zbs::kNoMemory;
    }
    if (*status == 0 && parent != nullptr) {
      zfdFormDef* parentDefinition = parent->GetDefinition();
      // The given parent is not the direct one, so the level between is found or created first,
      // starting from that same form.
      if (parentDefinition == nullptr || !(definition->GetText11() == parentDefinition->GetNameText())) {
        zfdFormDef* between = ztfFormOpener::GetParentDefinition(formSet, definition);
        parent = FindOrCreateAt(status, formSet, between, parent, copy, depth + 1);
      }
      if (*status == 0 && parent != nullptr) {
        form = ztfForm::AsForm(parent->FindChildFormFor(definition, copy));
        if (form == nullptr) form = parent->CreateChildFormFor(status, definition, copy, 0, 0);
      }
    } else if (*status == 0) {
      form = ztfForm::AsForm(formSet->FindFormOfDefinition(definition, copy));
      if (form == nullptr) form = ztfForm::AsForm(formSet->CreateNamedForm(status, definition->GetNameText(), copy, 1));
    }
  }
  // A form that came back together with an error is deleted again, so that no half-made form stays
  // behind. Whatever the cause, a result without a form is then reported as kNoMemory.
  if (form != nullptr && *status != 0) {
    zbsStatus ignored = 0;
    form->Delete(&ignored);
    form = nullptr;
  }
  if (form == nullptr) *status = zbs::kNoMemory;
  return form;
}

}  // namespace

ztfForm* ztfFormOpener::FindOrCreateForm(zbsStatus* status, ztfFormSet* formSet, zfdFormDef* definition,
                                         ztfForm* parent, std::uint16_t copy) {
  return FindOrCreateAt(status, formSet, definition, parent, copy, 0);
}

zfdFormDef* ztfFormOpener::GetChosenCandidate() const {
  if (m_selectedCandidate >= 0)
    return static_cast<std::size_t>(m_selectedCandidate) < m_candidates.size()
               ? m_candidates[static_cast<std::size_t>(m_selectedCandidate)]
               : nullptr;
  // With no index selected, the form chosen one level up decides: the first candidate whose parent
  // definition is that of the first selector's current form is taken. This suits the chain left by
  // OpenParentsOf.
  ztfCopySelector* first = GetSelector(0);
  ztfForm* current = first != nullptr ? first->GetCurrentForm() : nullptr;
  if (current == nullptr) return nullptr;
  for (zfdFormDef* candidate : m_candidates) {
    if (GetParentDefinition(candidate) == current->GetDefinition()) return candidate;
  }
  return nullptr;
}
