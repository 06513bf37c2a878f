#include "formviews/zweFormEntries.h"

#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

bool zweAnyEntry(ztfForm* form, const std::function<bool(std::uint16_t row, const ztfField& entry)>& fn) {
  if (form == nullptr || form->Lock() != 0) return false;
  // The walk reads each entry's field record, which the definition holds
  // only while locked.
  if (form->LockDefinition() != 0) {
    (void)form->Unlock();  // given back at once: the lock was just taken
    return false;
  }
  bool found = false;
  zbsStatus status = 0;
  std::uint16_t walk = 0, field = 0, row = 0;
  ztfField* entry = nullptr;
  while (!found && form->NextEntry(&status, &field, &row, &entry, &walk) && status == 0)
    found = entry != nullptr && fn(row, *entry);
  (void)form->UnlockDefinition();  // giving back held locks cannot fail
  (void)form->Unlock();  // as above
  return found;
}
