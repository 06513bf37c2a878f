// ztfCopySelector: one level of the chain a form opener builds when a form
// to open lies at or below a form that may exist in several copies. Each
// selector offers the copies of its candidate definitions at its level,
// counts them against the definitions' maximum numbers of copies, and at the
// end finds or creates the form that the selection names.
//
// Kinds: 2 a copy of a multi-copy child form under the copy chosen one level
// up; 3 the single child form between the target and its nearest multi-copy
// ancestor; 4 one definition among several candidate definitions; 5 a copy
// of a top-level multi-copy form. Index 0 of the opener's chain is the level
// nearest the target, the last index the top.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zfdFormDef;
class ztfForm;
class ztfFormSet;
class ztfFormOpener;

class ztfCopySelector : public zbsObject {
 public:
  using List = std::vector<std::unique_ptr<ztfCopySelector>>;
  static constexpr std::uint16_t kChildCopy = 2, kSingleChild = 3, kDefinition = 4, kTopCopy = 5;
  // Definition flags read here.
  static constexpr std::int32_t kNumberedCopies = 8, kNoNewCopies = 0x400;

  ztfCopySelector(ztfFormOpener* opener, List* selectors, ztfFormSet* formSet, std::uint16_t kind);
  ztfCopySelector(const ztfCopySelector&) = delete;
  ztfCopySelector& operator=(const ztfCopySelector&) = delete;

  std::uint16_t GetKind() const { return m_kind; }
  // Appends the pair; a kind-4 selector with a selector below it stores the
  // candidate as its own level.
  ZBS_NODISCARD zbsStatus AddCandidate(zfdFormDef* level, zfdFormDef* candidate);
  std::uint16_t GetLevelCount() const { return static_cast<std::uint16_t>(m_levels.size()); }
  zfdFormDef* GetLevel(std::uint16_t i) const { return i < m_levels.size() ? m_levels[i] : nullptr; }
  zfdFormDef* GetCandidate(std::uint16_t i) const { return i < m_candidates.size() ? m_candidates[i] : nullptr; }
  // The number of candidates when it equals the number of levels, else 0.
  std::uint16_t GetCandidateCount() const;
  ZBS_NODISCARD zbsStatus ListLevels(std::vector<zfdFormDef*>* list) const;

  // Neighbours in the opener's chain (null at the ends): next is one level
  // up, previous one level nearer the target.
  ztfCopySelector* GetNextSelector() const;
  ztfCopySelector* GetPrevSelector() const;
  // The previous selector, skipping one of kind 4.
  ztfCopySelector* GetLowerSelector() const;
  // The selector of the parent form's level (the next one up), or null at
  // the top.
  ztfCopySelector* GetParentSelector() const { return GetNextSelector(); }

  // Copies allowed in the whole form set: 1 for a single form, the maximum
  // of a multi-copy form, the product along the parents for a child form (0
  // when either is unlimited), -1 otherwise.
  std::int32_t MaxCopies(zfdFormDef* definition) const;
  // Always 1; remaining is -1 when there is no limit. 0 when the forms cannot
  // be walked.
  std::uint16_t CountCopies(std::int32_t* count, std::int32_t* remaining, zfdFormDef* definition) const;
  // Cached after the first success until SetMode.
  std::uint16_t GetCopyCounts(std::int32_t* used, std::int32_t* remaining);
  bool CanCreateCopy() const;
  // The smallest unused copy number from 1 to the maximum under the parent
  // form (or among the form set's forms); 0 when none is free.
  std::uint16_t FirstFreeCopy(zfdFormDef* definition, ztfForm* parent) const;
  // The form of the definition with copy 0 below the form, going through the
  // definition's parent definitions; null when a level is missing.
  ztfForm* FindFormForDefinition(zfdFormDef* definition, ztfForm* form) const;
  // The forms this selector offers; cached for the selected candidate index.
  ZBS_NODISCARD zbsStatus GetMatchingForms(std::vector<ztfForm*>* list);
  bool MatchesForm(ztfForm* form) const;
  // Whether choosing the existing form leaves room below it.
  bool IsFormAvailable(ztfForm* form) const;
  std::uint16_t LowerLevelsHaveRoom(std::int16_t index) const;
  // 1 when the selection resolves without asking, else the kind.
  std::uint16_t Check();
  ztfForm* GetOrCreate(zbsStatus* status, std::uint16_t copy);

  void SelectCopy(ztfForm* form);
  void SetMode(std::int32_t mode);
  std::int32_t GetMode() const { return m_mode; }
  std::uint16_t SelectParentCopy(ztfForm* form);
  void SetSelectedCandidate(std::int16_t index);
  std::int16_t GetSelectedCandidate() const { return m_selected; }
  void SetChoice(std::int32_t choice) { m_choice = choice; }
  std::int32_t GetChoice() const { return m_choice; }
  void SetCurrentForm(ztfForm* form) { m_current = form; }
  ztfForm* GetCurrentForm() const { return m_current; }
  ztfForm* GetChosenForm() const { return m_chosen; }
  const zbsString& GetName() const { return m_name; }
  ZBS_NODISCARD zbsStatus SetName(const char* name) { return m_name.SetText(name); }

  // Texts for the copy dialog; each answers 0 when there is no such
  // candidate.
  std::uint16_t GetCandidateTitle(zbsString& text, std::uint16_t index) const;
  std::uint16_t GetSelectedTitle(zbsString& text) const;
  std::uint16_t GetOpenerCandidateTitle(zbsString& text, std::uint16_t index) const;
  std::uint16_t GetCandidateText13(zbsString& text) const;
  bool FirstCandidateHasFlag(std::int32_t mask) const;

 private:
  std::int16_t IndexInList() const;
  std::int16_t CandidateIndexOf(const zfdFormDef* definition) const;
  std::int16_t OpenerCandidate() const;
  std::int16_t OpenerLevel() const;
  bool IsLast() const { return GetNextSelector() == nullptr; }
  // Whether a copy of the selector's candidate at the index can still be
  // placed under the form.
  bool HasRoomUnder(const ztfCopySelector* below, std::int16_t index, ztfForm* form) const;
  void Invalidate();

  ztfFormOpener* m_opener;
  List* m_selectors;
  ztfFormSet* m_formSet;
  std::uint16_t m_kind;
  std::vector<zfdFormDef*> m_levels;
  std::vector<zfdFormDef*> m_candidates;
  std::int32_t m_mode = 2;
  std::int32_t m_choice = 0;
  ztfForm* m_current = nullptr;
  std::int16_t m_selected = -1;
  ztfForm* m_remembered = nullptr;
  ztfForm* m_chosen = nullptr;
  zbsString m_name;
  bool m_countsComputed = false;
  std::int32_t m_used = 0;
  std::int32_t m_remaining = 0;
  std::int32_t m_formsFor = -2;
  std::vector<ztfForm*> m_forms;
};
