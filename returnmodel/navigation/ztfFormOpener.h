// ztfFormOpener: turns what a caller knows about a form to open (a
// definition, a list of related definitions, a parent form, a reference
// field) into a chain of copy selectors, one per level at which a copy must
// be chosen, and afterwards into the form itself, creating the missing forms
// (parents first) on the way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/base/status.h"
#include "returnmodel/navigation/ztfCopySelector.h"

class zfdFormDef;
class zfdFormDefBase;
class zfdFormDefSet;
class ztfForm;
class ztfFormSet;
class ztfFormSetBase;
class ztfIndexTreeEntry;

// Where the opener learns which group of related definitions a definition
// belongs to: the calculation engine's form-data cache answers it. Kept as
// an interface so that the return model does not depend on the engine.
class ztfFormGroupSource {
 public:
  virtual ~ztfFormGroupSource() = default;
  // The group (an index tree entry listing more than one definition name)
  // that holds the definition in the form set's definition set; null when
  // there is none.
  virtual ztfIndexTreeEntry* FindGroup(const zfdFormDefSet* setDefinition,
                                       const zfdFormDefBase* definition) const = 0;
};

// What converting a form to an alternative definition asks of its selection
// object: it is handed the alternatives, gives the form under which the new
// form goes (null: the form set's top level; a status such as a cancel ends
// the conversion) and the alternative chosen (null: none).
class ztfConversionChoice {
 public:
  virtual ~ztfConversionChoice() = default;
  virtual void SetAlternatives(ztfFormSetBase* formSet, const std::vector<zfdFormDef*>& alternatives) = 0;
  virtual ztfForm* ChooseContainer(zbsStatus* status) = 0;
  virtual zfdFormDef* GetChosenDefinition() = 0;
};

// The owner of a link being made from a field to a form: an opener in link
// mode asks it whether the link exists, links a form (none removes the
// link) and finishes the link for the form chosen.
class ztfLinkOwner {
 public:
  virtual ~ztfLinkOwner() = default;
  virtual bool HasLink() = 0;
  ZBS_NODISCARD virtual zbsStatus Link(ztfForm* form) = 0;
  ZBS_NODISCARD virtual zbsStatus FinishLink(ztfForm* form) = 0;
};

class ztfFormOpener : public ztfConversionChoice {
 public:
  ztfFormOpener() = default;
  ~ztfFormOpener() override;
  ztfFormOpener(const ztfFormOpener&) = delete;
  ztfFormOpener& operator=(const ztfFormOpener&) = delete;

  // Forgets the targets, selectors, copy number, parent form and form set.
  void Reset();

  ZBS_NODISCARD zbsStatus Open(ztfFormSet* formSet, zfdFormDef* definition, ztfForm* parent, std::uint16_t copy);
  // The chains of a list of related definitions matched level by level,
  // with a kind-4 selector choosing the definition.
  ZBS_NODISCARD zbsStatus OpenDefinitionList(ztfFormSet* formSet, const std::vector<std::string>& names);
  // The definitions listed by an index tree entry (a group of related
  // definitions), as OpenDefinitionList.
  ZBS_NODISCARD zbsStatus OpenGroup(ztfFormSet* formSet, const ztfIndexTreeEntry* group);
  ZBS_NODISCARD zbsStatus OpenParentsOf(ztfFormSet* formSet, const std::vector<std::string>& names);
  ZBS_NODISCARD zbsStatus OpenReferencedForm(ztfFormSet* formSet, zfdFormDef* definition, ztfForm* referencing,
                                             std::uint16_t field, std::uint16_t row);
  // The form of a definition linked from a field of `form`: found under
  // the nearest ancestor of `form` that the definition lies below.
  ZBS_NODISCARD zbsStatus OpenLinkedForm(ztfFormSet* formSet, ztfForm* form, zfdFormDef* definition,
                                         const ztfFormGroupSource* groups, std::uint16_t copy);
  // "Select or create a copy" for an active form that is not a top-level
  // multi-copy form: its group (or its definition alone), with the active
  // form's parent preselected.
  ZBS_NODISCARD zbsStatus SelectOrCreateCopyOfActiveForm(ztfFormSet* formSet, ztfForm* active,
                                                         const ztfFormGroupSource* groups);
  // The form the selection leads to, its link finished in link mode; the
  // interactive openers override it.
  virtual ztfForm* GetSelectedForm(zbsStatus* status);

  // Link mode: a link owner (not owned) is set.
  void SetLinkOwner(ztfLinkOwner* owner) { m_linkOwner = owner; }
  ztfLinkOwner* GetLinkOwner() const { return m_linkOwner; }
  bool IsLinkMode() const { return m_linkOwner != nullptr; }
  bool HasExistingLink() const { return m_linkOwner != nullptr && m_linkOwner->HasLink(); }
  // Links the form (none removes the link); nothing outside link mode.
  ZBS_NODISCARD zbsStatus LinkForm(ztfForm* form) { return m_linkOwner != nullptr ? m_linkOwner->Link(form) : 0; }
  // The form made or found (GetForm), with its link finished in link mode;
  // none when either fails.
  ztfForm* GetFormAndFinishLink(zbsStatus* status);

  // As the selection object of a form conversion: the alternatives are kept
  // (not owned); the container is the parent form; the chosen definition is
  // the chosen candidate, else the alternative at the chosen index.
  void SetAlternatives(ztfFormSetBase* formSet, const std::vector<zfdFormDef*>& alternatives) override;
  ztfForm* ChooseContainer(zbsStatus*) override { return m_parent; }
  zfdFormDef* GetChosenDefinition() override;
  const std::vector<zfdFormDef*>& GetAlternatives() const { return m_alternatives; }

  std::uint16_t IsReferenceSet() const;
  bool HasReferencingForm() const { return m_referencing != nullptr; }
  ZBS_NODISCARD zbsStatus SetReference(ztfForm* form);

  ztfForm* GetForm(zbsStatus* status);
  static ztfForm* FindOrCreateForm(zbsStatus* status, ztfFormSet* formSet, zfdFormDef* definition,
                                   ztfForm* parent, std::uint16_t copy);

  zfdFormDef* GetChosenCandidate() const;
  zfdFormDef* FindMultiCopyAncestor(zfdFormDef* definition) const;
  std::uint16_t IsAncestorDefinition(zfdFormDef* definition, ztfForm* form) const;
  zfdFormDef* GetParentDefinition(const zfdFormDef* definition) const;
  static zfdFormDef* GetParentDefinition(const ztfFormSet* formSet, const zfdFormDef* definition);
  zfdFormDef* GetTopDefinition(zfdFormDef* definition) const;

  // --- state shared with the selectors
  ztfCopySelector::List* GetSelectors() const { return m_selectors.get(); }
  std::uint16_t GetSelectorCount() const {
    return m_selectors ? static_cast<std::uint16_t>(m_selectors->size()) : 0;
  }
  ztfCopySelector* GetSelector(std::uint16_t i) const {
    return m_selectors && i < m_selectors->size() ? (*m_selectors)[i].get() : nullptr;
  }
  std::int16_t GetSelectedCandidate() const { return m_selectedCandidate; }
  void SetSelectedCandidate(std::int16_t index) { m_selectedCandidate = index; }
  std::int16_t GetSelectedLevel() const { return m_selectedLevel; }
  void SetSelectedLevel(std::int16_t index) { m_selectedLevel = index; }
  const std::vector<zfdFormDef*>& GetTargets() const { return m_targets; }
  const std::vector<zfdFormDef*>& GetCandidates() const { return m_candidates; }
  ztfFormSet* GetFormSet() const { return m_formSet; }
  ztfForm* GetParentForm() const { return m_parent; }
  std::uint16_t GetCopyNumber() const { return m_copy; }

 private:
  void BuildChain(zbsStatus* status, zfdFormDef* definition, std::int16_t index);
  void BuildFromDefinitionList(zbsStatus* status, const std::vector<std::string>& names);
  void BuildFromEntry(zbsStatus* status, const ztfIndexTreeEntry* group);
  // The group's position of the definition's name; -1 when it lists none.
  static std::int16_t PositionInGroup(const ztfIndexTreeEntry* group, const zfdFormDef* definition);
  ztfIndexTreeEntry* FindGroupOf(const ztfFormGroupSource* groups, ztfFormSet* formSet,
                                 const zfdFormDef* definition) const;
  void AttachParentForm(zbsStatus* status, ztfForm* parent);
  ztfCopySelector* NewSelector(zbsStatus* status, std::uint16_t kind, std::int32_t position);
  zfdFormDef* FindDefinition(const std::string& name) const;

  std::vector<zfdFormDef*> m_targets;
  std::vector<zfdFormDef*> m_candidates;
  std::unique_ptr<ztfCopySelector::List> m_selectors;
  ztfFormSet* m_formSet = nullptr;
  ztfForm* m_parent = nullptr;
  std::uint16_t m_copy = 0;
  ztfLinkOwner* m_linkOwner = nullptr;
  ztfForm* m_referencing = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::int16_t m_selectedCandidate = 0;
  std::int16_t m_selectedLevel = -1;
  std::vector<zfdFormDef*> m_alternatives;
};
