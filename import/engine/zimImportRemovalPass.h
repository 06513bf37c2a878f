// zimImportRemovalPass: takes imported data out of a form set again.
//
// The removal of imported data (sources 31: every import kind; 6: the
// finance products') removes the values of the fields that carry the marks
// of its kinds, in every form (RemoveItems), and then the forms the imports
// left that hold nothing else: supporting details, copies made and tagged
// by an import, copies whose name is still "Untitled" (RemoveForms). Fields
// without a mark are never touched.
//
// Unlinking is the other use: the interview, before the user edits a field
// that holds imported data, collects the import items linked to the field
// (GatherFieldTaxLines) and unlinks them (RunOnLinkedItems): the marks go,
// the values stay. The gathering also gives the tax-line codes the form
// library's import items take into the field, which a finance program is
// told to link to nothing (a higher level does that).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "import/engine/zimLinkApplier.h"

class ztfForm;

class zimImportRemovalPass : public zimLinkApplier {
 public:
  static constexpr std::uint8_t kAllSources = 31;
  static constexpr std::uint8_t kFinanceSources = 6;

  zimImportRemovalPass(ztfFormSetBase* formSet, std::uint8_t sources);
  ~zimImportRemovalPass() override;

  ZBS_NODISCARD zbsStatus RemoveItems();
  // `step` (may be null) is called once per form looked at.
  ZBS_NODISCARD zbsStatus RemoveForms(void (*step)(void*) = nullptr, void* context = nullptr);

  // The linked fields of the form's field and row: the field itself, and
  // the fields of its supporting details that carry a mark of the pass's
  // kinds. True when any were found. The field's tax-line codes are
  // gathered with them (GetGatheredCodes).
  bool GatherFieldTaxLines(ztfForm* form, std::uint16_t field, std::uint16_t row);
  // The codes of the import items (block 4410) that write into the field:
  // for a supporting-details form, the field owning the details on the
  // first enclosing form that is none. In the block's order, each once.
  ZBS_NODISCARD zbsStatus GatherFieldCodes(ztfForm* form, std::uint16_t field, std::vector<std::uint16_t>* codes);
  const std::vector<std::uint16_t>& GetGatheredCodes() const { return m_codes; }
  // The marks of the gathered fields go; their values stay.
  ZBS_NODISCARD zbsStatus RunOnLinkedItems();
  // Every kind's marks of the pass's sources.
  std::uint16_t GetRemovalMarks() const override;

 protected:
  ZBS_NODISCARD zbsStatus ProcessFields(ztfFormBase* form, std::uint16_t mask) override;
  // Removes one form; a higher level removes it through the document.
  ZBS_NODISCARD virtual zbsStatus RemoveForm(ztfForm* form);

 private:
  struct Linked {
    ztfForm* form;
    std::uint16_t field;
    std::uint16_t row;
  };
  std::uint8_t m_sources;
  std::vector<Linked> m_linked;
  std::vector<std::uint16_t> m_codes;
};
