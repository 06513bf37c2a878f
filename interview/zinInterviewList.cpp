/*
 * Keeps an ordered list of borrowed entry pointers without duplicates and, on an update, gives
 * each entry the value before running its update step, counting failures instead of stopping at
 * them.
 */
#include "interview/zinInterviewList.h"

#include <algorithm>

#include "foundation/alloc.h"

zbsStatus zinInterviewList::Add(zinInterviewListEntry* entry) {
  if (entry == nullptr) return zbs::kBadArgument;
  if (std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end()) return zbs::kOk;
  return zbs::Try([&] { m_entries.push_back(entry); });
}

void zinInterviewList::Remove(zinInterviewListEntry* entry) {
  m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
}

std::size_t zinInterviewList::UpdateAll(std::uint16_t value) {
  std::size_t failed = 0;
  // By index, so that an update step that changes the list leaves no
  // dangling iterator behind.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    zinInterviewListEntry* entry = m_entries[i];
    // The value goes in first, so that Update can read it with GetValue.
    entry->SetValue(value);
    if (entry->Update() != zbs::kOk) ++failed;
  }
  return failed;
}
