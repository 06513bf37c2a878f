// zouPrintOutlineAccess: the form-order access that the forms print job uses
// for its one pass over a form set. It keeps no storage: its block is built
// from the form set for the pass, and Load and Save answer
// zin::kOutlineNoDefinition. A print job makes one on the stack, runs the
// pass once and drops it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "interview/zouOutlineBlockAccess.h"

class ztfFormBase;
class ztfFormSetBase;

class zouPrintOutlineAccess : public zouOutlineBlockAccess {
 public:
  // The order kind of printing.
  static constexpr std::uint32_t kPrintKind = 1;

  zouPrintOutlineAccess() = default;
  ~zouPrintOutlineAccess() override;

  // Nothing to load or save: NoBlock.
  ZBS_NODISCARD zbsStatus Load() override { return NoBlock(nullptr); }
  ZBS_NODISCARD zbsStatus Save() override { return NoBlock(nullptr); }
  // Stores zin::kOutlineNoDefinition into *status (when given) and answers it.
  ZBS_NODISCARD zbsStatus NoBlock(zbsStatus* status);

  // The pass: the form set's forms, in the order of the block built for the
  // kind, appended to the list (attached forms too when the flag is set).
  // Nothing when *status is already set; otherwise the pass's status is
  // stored into *status and answered.
  ZBS_NODISCARD zbsStatus RunPass(zbsStatus* status, ztfFormSetBase* formSet, std::vector<ztfFormBase*>* list,
                                  std::uint32_t kind = kPrintKind, bool attachedForms = false);
};
