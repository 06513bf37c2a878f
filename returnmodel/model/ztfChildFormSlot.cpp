/*
 * Keeps a slot either as a single form or as an array: the first numbered copy switches it to an
 * array for good, unless a single form is already held.
 */
#include "returnmodel/model/ztfChildFormSlot.h"

#include <new>

#include "foundation/alloc.h"

zbsStatus ztfChildFormSlot::Set(ztfForm* form, std::uint16_t copy) {
  if (copy == 0) {
    if (m_isArray) return zbs::kBadArgument;
    m_single = form;
    return 0;
  }
  if (!m_isArray && m_single != nullptr) return zbs::kBadArgument;
  if (zbs::Try([&] {
        if (m_forms.size() < copy) m_forms.resize(copy, nullptr);
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  // Set after the growth succeeded, so a failed allocation keeps the old mode.
  m_isArray = true;
  m_forms[copy - 1u] = form;
  return 0;
}

ztfForm* ztfChildFormSlot::Get(std::uint16_t copy) const {
  if (copy == 0) return m_isArray ? nullptr : m_single;
  return m_isArray && copy <= m_forms.size() ? m_forms[copy - 1u] : nullptr;
}
