// zinInterviewList: the interview components a document keeps up to date.
// Before each save the document hands every entry a 16-bit value, which the
// entry keeps, and runs the entry's update step; one entry's failure does not
// keep the others from being brought up to date. Entries are not owned: a
// component removes itself before it goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/status.h"

class zinInterviewListEntry {
 public:
  virtual ~zinInterviewListEntry() = default;
  void SetValue(std::uint16_t value) { m_value = value; }
  std::uint16_t GetValue() const { return m_value; }
  // Brings the entry up to date.
  ZBS_NODISCARD virtual zbsStatus Update() = 0;

 private:
  std::uint16_t m_value = 0;
};

class zinInterviewList {
 public:
  // Adds the entry once (an entry already listed stays where it is);
  // zbs::kNoMemory when the list cannot grow, zbs::kBadArgument for null.
  ZBS_NODISCARD zbsStatus Add(zinInterviewListEntry* entry);
  // Removes the entry; nothing happens when it is not listed.
  void Remove(zinInterviewListEntry* entry);
  std::size_t GetCount() const { return m_entries.size(); }
  zinInterviewListEntry* GetAt(std::size_t index) const {
    return index < m_entries.size() ? m_entries[index] : nullptr;
  }
  // Every entry takes the value and runs its update step, in the order of
  // addition (an update step does not add or remove entries); the entries' statuses are not answered. Answers the number of
  // entries whose update failed.
  std::size_t UpdateAll(std::uint16_t value);

 private:
  std::vector<zinInterviewListEntry*> m_entries;
};
