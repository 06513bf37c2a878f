/*
 * A fixed array filled in order: *full turns true with the entry that takes the last place, so a
 * caller learns of it before an Add is refused.
 */
#include "printing/device/zflAreaPageList.h"

zbsStatus zflAreaPageList::Add(ztfForm* form, std::uint16_t area, std::int32_t line, bool* full) {
  *full = false;
  if (form == nullptr || m_count >= kCapacity) return zbs::kNotSupported;
  m_entries[m_count++] = Entry{form, area, line};
  *full = m_count == kCapacity;
  return zbs::kOk;
}

zbsStatus zflAreaPageList::GetAt(std::uint16_t i, ztfForm** form, std::uint16_t* area, std::int32_t* line) const {
  if (i >= m_count) return zbs::kNotSupported;
  *form = m_entries[i].form;
  *area = m_entries[i].area;
  *line = m_entries[i].line;
  return zbs::kOk;
}
