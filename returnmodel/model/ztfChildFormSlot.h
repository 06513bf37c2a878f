// The child forms of one child definition of a form: one form (copy 0), or
// an array of forms indexed by copy number - 1. The slot owns the array, not
// the forms.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"

class ztfForm;

class ztfChildFormSlot {
 public:
  ztfChildFormSlot() = default;
  ztfChildFormSlot(const ztfChildFormSlot&) = delete;
  ztfChildFormSlot& operator=(const ztfChildFormSlot&) = delete;

  // Copy 0 keeps the single form; a copy above 0 goes into the array, which
  // grows with empty entries up to it. 6 when the slot is used the other
  // way already, 3 out of memory.
  ZBS_NODISCARD zbsStatus Set(ztfForm* form, std::uint16_t copy);
  // Copy 0: the single form (null for a slot holding an array); otherwise
  // the array entry copy - 1 (null beyond the array).
  ztfForm* Get(std::uint16_t copy) const;
  // The array's length; 0 for a single form.
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_forms.size()); }
  bool IsArray() const { return m_isArray; }

 private:
  bool m_isArray = false;
  ztfForm* m_single = nullptr;
  std::vector<ztfForm*> m_forms;
};
