// ztfValueEntry: the value entry of one field as the form views use it: the
// field's edit context under the names its callers give its operations.
// Binding reads the field's current value as text; the typing operations
// answer the edit to make; Store writes the validated value to the form.
//
// The table handles go by the names the form views use as well:
// ztfTableLocator and ztfTableInstance are the handle on one table of a form
// (ztfTableEntry), ztfCellLocator the binding of one table cell
// (ztfTableCellReference).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfFormFieldEditContext.h"
#include "returnmodel/model/ztfTableEntry.h"

using ztfTableLocator = ztfTableEntry;
using ztfTableInstance = ztfTableEntry;
using ztfCellLocator = ztfTableCellReference;

class ztfValueEntry : public ztfFormFieldEditContext {
 public:
  ztfValueEntry() = default;

  // Binds the field (through its form's locator, or a table locator for a
  // field in a table) and reads its current value into text.
  // Binding clears the two override locks.
  ZBS_NODISCARD zbsStatus Bind(zbsString& text, ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row) {
    SetOverrideLocks(0, 0);
    return BindAndBegin(text, locator, field, row, 0, 0);
  }
  ZBS_NODISCARD zbsStatus Bind(zbsString& text, ztfTableLocator* table, std::uint16_t field, std::uint16_t row) {
    SetOverrideLocks(0, 0);
    return BindAndBegin(text, table, field, row, 0, 0);
  }

  // The two locks of the override test: the first keeps a field that is
  // not calculated from being overridden, the second any field.
  void SetOverrideLocks(std::uint32_t first, std::uint32_t second) {
    m_firstLock = first;
    m_secondLock = second;
  }
  std::uint32_t GetFirstOverrideLock() const { return m_firstLock; }
  std::uint32_t GetSecondOverrideLock() const { return m_secondLock; }

  // Entry codes 0 and 5 store the value; any other code is an entry error
  // and stores nothing. The status reports failures that are not entry
  // errors.
  ZBS_NODISCARD zbsStatus Store(const zbsString& text, int* code) { return Commit(text, code); }

  // The edit a typed character (inserted text) makes of the text with the
  // selection [start, end).
  ZBS_NODISCARD zbsStatus TypeCharacter(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                        ztfEditAction& action) {
    return OnChar(text, start, end, c, action);
  }
  ZBS_NODISCARD zbsStatus Replace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                  const zbsString& inserted, ztfEditAction& action) {
    return OnReplace(text, start, end, inserted, action);
  }

  // Not calculated, or calculated and overridden, or open to entry.
  bool IsEnterable() const {
    const std::uint16_t flags = GetFlagWord();
    return (flags & ztfFieldFlag::kCalculated) == 0 || (flags & ztfFieldFlag::kOverridden) != 0 ||
           (flags & ztfFieldFlag::kOpenToEntry) != 0;
  }

 private:
  std::uint32_t m_firstLock = 0;
  std::uint32_t m_secondLock = 0;
};
