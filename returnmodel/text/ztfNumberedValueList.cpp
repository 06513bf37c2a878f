/*
 * Keeps the caller's values in a vector sorted by number, which Set and Find both search by
 * halving; the list owns its cell copies and releases them in Clear, also on destruction.
 */
#include "returnmodel/text/ztfNumberedValueList.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"

namespace {
bool Before(const ztfNumberedValue& entry, std::uint16_t number) { return entry.GetNumber() < number; }
}  // namespace

ztfNumberedValueList::~ztfNumberedValueList() { Clear(); }

void ztfNumberedValueList::Clear() {
  for (ztfNumberedValue& entry : m_entries) entry.m_cell.Release();
  m_entries.clear();
}

zbsStatus ztfNumberedValueList::Set(std::uint16_t number, const zfdValueCell& cell, std::uint16_t flags) {
  // With entries 2, 5 and 9, number 7 lands on 9 and is inserted before it, while 5 lands on its
  // own entry and is overwritten.
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), number, Before);
  if (at == m_entries.end() || at->m_number != number) {
    ztfNumberedValue entry;
    entry.m_number = number;
    entry.m_cell.Zero();
    if (zbs::Try([&] { at = m_entries.insert(at, entry); }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
  }
  at->m_flags = flags;
  return at->m_cell.CopyFrom(cell, zfd::kDefaultHeap);
}

// The pointer goes into the vector, so inserting a new number or calling Clear invalidates it.
const ztfNumberedValue* ztfNumberedValueList::Find(std::uint16_t number) const {
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), number, Before);
  return at != m_entries.end() && at->m_number == number ? &*at : nullptr;
}
