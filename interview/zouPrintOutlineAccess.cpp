/*
 * Runs PrepareForFormSet for a print job once the status is clear and there is a list to fill, and
 * answers load and save requests with a fixed status.
 */
#include "interview/zouPrintOutlineAccess.h"

#include "interview/status.h"

zouPrintOutlineAccess::~zouPrintOutlineAccess() = default;

// The pointer may be null, as Load and Save pass it.
zbsStatus zouPrintOutlineAccess::NoBlock(zbsStatus* status) {
  if (status != nullptr) *status = zin::kOutlineNoDefinition;
  return zin::kOutlineNoDefinition;
}

zbsStatus zouPrintOutlineAccess::RunPass(zbsStatus* status, ztfFormSetBase* formSet, std::vector<ztfFormBase*>* list,
                                         std::uint32_t kind, bool attachedForms) {
  if (*status != 0) return *status;
  if (list == nullptr) return *status = zbs::kNullItem;
  *status = PrepareForFormSet(list, formSet, kind, attachedForms);
  return *status;
}
