// The error counter the application installs on the engine: it keeps the
// error records of field values per form set and answers the number of
// errors of the current form set. The text export asks it for a form set's
// count; the value store tells it about checked and removed fields.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class ztfField;
class ztfFormBase;
class ztfFormSetBase;

class ztfErrorCounter : public zbsObject {
 public:
  // The number of errors of the current form set.
  virtual std::uint16_t GetErrorCount() = 0;
  // Forgets the error records of a field and row of the form.
  ZBS_NODISCARD virtual zbsStatus RemoveFieldRecords(ztfFormBase* form, std::uint16_t field, std::uint16_t row) = 0;
  // Records the error code (0: none) the entry of the field and row has.
  ZBS_NODISCARD virtual zbsStatus CheckField(ztfFormBase* form, std::uint16_t field, std::uint16_t row, ztfField* entry,
                                             std::uint16_t code) = 0;
  // Makes the form set current and answers the one that was.
  virtual ztfFormSetBase* SetCurrentFormSet(ztfFormSetBase* formSet) = 0;
};
