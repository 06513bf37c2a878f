/*
 * Walks a container's entries by index and returns those that carry every bit of both masks. Next
 * and Prev share Scan, which moves m_position only on a match; a walk that finds nothing parks it
 * just outside the range, so the next call in the same direction starts over. The four Keys
 * variants run the same walks under the container's lock and hand out numbers instead of a
 * pointer.
 */
#include "returnmodel/model/zfdCellIterator.h"

#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {
constexpr std::uint16_t kInUse = 0x0001;

std::uint16_t WithInUse(std::uint16_t mask, std::uint16_t allRecords) {
  // With allRecords 0, a mask of 0x0004 becomes 0x0005, so entries without the in-use bit are
  // passed over.
  return allRecords == 0 ? static_cast<std::uint16_t>(mask | kInUse) : mask;
}
}  // namespace

zfdCellIterator::zfdCellIterator(ztfForm* container, std::uint8_t cellMask, std::uint16_t attributeMask,
                                 std::uint16_t wrap, std::uint16_t allRecords)
    : m_container(container),
      m_cellMask(cellMask),
      m_attributeMask(WithInUse(attributeMask, allRecords)),
      m_wrap(wrap) {}

// The position is kept, so a walk under way continues from the same entry with the new masks.
void zfdCellIterator::SetMasks(std::uint8_t cellMask, std::uint16_t attributeMask, std::uint16_t allRecords) {
  m_cellMask = cellMask;
  m_attributeMask = WithInUse(attributeMask, allRecords);
}

bool zfdCellIterator::Matches(const ztfField* entry) const {
  if (entry == nullptr) return false;
  // A mask of 0x03 rejects flags of 0x01, while a mask of 0 accepts any flags.
  return (entry->GetValue().GetFlags() & m_cellMask) == m_cellMask &&
         (entry->GetFlags() & m_attributeMask) == m_attributeMask;
}

// Both bounds are inclusive, and a start already past the end scans nothing. The failed flag tells
// an error from a plain miss, so that callers do not wrap around after an error.
ztfField* zfdCellIterator::Scan(zbsStatus* status, int from, int to, int step, bool* failed) {
  for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
    ztfField* entry = m_container->GetEntryAt(status, static_cast<std::uint16_t>(i));
    if (*status != 0) {
      *failed = true;
      return nullptr;
    }
    if (Matches(entry)) {
      m_position = static_cast<std::int16_t>(i);
      return entry;
    }
  }
  return nullptr;
}

ztfField* zfdCellIterator::Next(zbsStatus* status) {
  if (m_container == nullptr) {
    m_position = -1;
    return nullptr;
  }
  const int n = m_container->GetEntryCount();
  // A Prev that found nothing leaves the position at the entry count, from which Next starts again
  // at 0.
  if (m_position >= n) m_position = -1;
  const int start = m_position + 1;
  bool failed = false;
  ztfField* found = Scan(status, start, n - 1, 1, &failed);
  // With 5 entries and position 2, the first scan covers 3 and 4 and this one 0, 1 and 2, so the
  // current entry is tried last and can be returned again.
  if (found == nullptr && !failed && m_wrap != 0) found = Scan(status, 0, start - 1, 1, &failed);
  if (found == nullptr) m_position = -1;
  return found;
}

ztfField* zfdCellIterator::Prev(zbsStatus* status) {
  if (m_container == nullptr) {
    m_position = 0;
    return nullptr;
  }
  const int n = m_container->GetEntryCount();
  if (m_position < 0) m_position = static_cast<std::int16_t>(n);
  const int start = m_position - 1;
  bool failed = false;
  ztfField* found = Scan(status, start, 0, -1, &failed);
  // With 5 entries and position 2, Prev tries 1 and 0, then 4, 3 and 2.
  if (found == nullptr && !failed && m_wrap != 0) found = Scan(status, n - 1, start + 1, -1, &failed);
  if (found == nullptr) m_position = static_cast<std::int16_t>(n);
  return found;
}

ztfField* zfdCellIterator::First(zbsStatus* status) {
  m_position = -1;
  return Next(status);
}

ztfField* zfdCellIterator::Last(zbsStatus* status) {
  m_position = m_container != nullptr ? static_cast<std::int16_t>(m_container->GetEntryCount()) : 0;
  return Prev(status);
}

zbsStatus zfdCellIterator::Keys(ztfField* (zfdCellIterator::*walk)(zbsStatus*), std::uint16_t* field,
                                std::uint16_t* row) {
  *field = 0;
  *row = 0;
  if (m_container == nullptr) return zbs::kBadArgument;
  const zbsStatus locked = m_container->Lock();
  if (locked != 0) return locked;
  zbsStatus status = 0;
  // The numbers are copied before the lock is given back, so the entry pointer is not used after
  // it. A walk without a match answers status 0 with both numbers 0.
  if (const ztfField* entry = (this->*walk)(&status)) {
    *field = entry->GetFieldNumber();
    *row = entry->GetRow();
  }
  (void)m_container->Unlock();  // giving back the lock taken above cannot fail
  return status;
}

zbsStatus zfdCellIterator::FirstKeys(std::uint16_t* field, std::uint16_t* row) {
  return Keys(&zfdCellIterator::First, field, row);
}
zbsStatus zfdCellIterator::NextKeys(std::uint16_t* field, std::uint16_t* row) {
  return Keys(&zfdCellIterator::Next, field, row);
}
zbsStatus zfdCellIterator::PrevKeys(std::uint16_t* field, std::uint16_t* row) {
  return Keys(&zfdCellIterator::Prev, field, row);
}
zbsStatus zfdCellIterator::LastKeys(std::uint16_t* field, std::uint16_t* row) {
  return Keys(&zfdCellIterator::Last, field, row);
}
