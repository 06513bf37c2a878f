/*
 * Walks pointer and object arrays through a cursor member that holds the position and an optional
 * sorted view. The object iterator adds a filter, which the match methods apply while the plain
 * steps ignore it. Both kinds of step move the same cursor, so they can be mixed, and each
 * continues from where the last one stopped.
 */
#include "foundation/zbsPtrArray.h"

// ---------------------------------------------------------------------------
// zbsPtrArrayIter

zbsPtrArrayIter::zbsPtrArrayIter(const zbsPtrArray* array) : m_cursor(array, false, 0, 1) {}

void zbsPtrArrayIter::Attach(const zbsPtrArray* array) { m_cursor.Attach(array); }
const zbsPtrArray* zbsPtrArrayIter::GetArray() const { return m_cursor.GetArray(); }
zbsStatus zbsPtrArrayIter::Sort(zbsCompareFn comparator, void* context) {
  return m_cursor.Sort(comparator, context);
}
zbsCompareFn zbsPtrArrayIter::GetComparator() const { return m_cursor.GetComparator(); }
void* zbsPtrArrayIter::GetComparatorContext() const { return m_cursor.GetComparatorContext(); }
void* zbsPtrArrayIter::First() { return m_cursor.First(); }
void* zbsPtrArrayIter::Last() { return m_cursor.Last(); }
void* zbsPtrArrayIter::Next() { return m_cursor.Next(); }
void* zbsPtrArrayIter::Prev() { return m_cursor.Prev(); }

// ---------------------------------------------------------------------------
// zbsObArrayIter

zbsObArrayIter::zbsObArrayIter(const zbsObArray* array) : m_cursor(array) {}

// A copy whose sorted view cannot be copied walks the array in its own order
// (Assign drops the view); a copy cannot report that.
zbsObArrayIter::zbsObArrayIter(const zbsObArrayIter& other) : zbsObject(other), m_cursor(nullptr) {
  (void)Assign(other);  // see above
}

// The result is the same whether or not the sorted view could be copied; code that must know calls
// Assign and checks its status.
zbsObArrayIter& zbsObArrayIter::operator=(const zbsObArrayIter& other) {
  (void)Assign(other);  // as above
  return *this;
}

// Takes over array, position and filter before trying the view, so a failed view copy still leaves
// an iterator on the other's array, with the status telling that the sorting was lost.
zbsStatus zbsObArrayIter::Assign(const zbsObArrayIter& other) {
  if (&other == this) return zbs::kOk;
  m_cursor.m_array = other.m_cursor.m_array;
  m_cursor.m_position = other.m_cursor.m_position;
  m_filter = other.m_filter;
  m_filterValue = other.m_filterValue;
  zbsStatus status = zbs::kOk;
  if (other.m_cursor.ViewActive()) status = m_cursor.m_view.CopyFrom(other.m_cursor.m_view);
  // A source without a view also leads here: a view left from this iterator's earlier array must
  // not be used with the new one.
  if (!other.m_cursor.ViewActive() || status != zbs::kOk) m_cursor.DropView();
  return status;
}

void zbsObArrayIter::Attach(const zbsObArray* array) { m_cursor.Attach(array); }
const zbsObArray* zbsObArrayIter::GetArray() const { return m_cursor.GetArray(); }
zbsStatus zbsObArrayIter::Sort(zbsCompareFn comparator, void* context) {
  return m_cursor.Sort(comparator, context);
}
zbsCompareFn zbsObArrayIter::GetComparator() const { return m_cursor.GetComparator(); }
void* zbsObArrayIter::GetComparatorContext() const { return m_cursor.GetComparatorContext(); }
zbsObject* zbsObArrayIter::First() { return m_cursor.First(); }
zbsObject* zbsObArrayIter::Last() { return m_cursor.Last(); }
zbsObject* zbsObArrayIter::Next() { return m_cursor.Next(); }
zbsObject* zbsObArrayIter::Prev() { return m_cursor.Prev(); }

// Only stores the filter. The cursor does not move, so a filter changed during a walk takes effect
// from the next match call onward.
void zbsObArrayIter::SetFilter(zbsFilterFn filter, std::uintptr_t value) {
  m_filter = filter;
  m_filterValue = value;
}

// Leaves the cursor on the item returned, which is where NextMatch goes on. With items A, B, C, D
// and a filter accepting B and D, this returns B, NextMatch then passes C and returns D, and a
// further call returns null.
zbsObject* zbsObArrayIter::FirstMatch() {
  for (zbsObject* item = First(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

// Steps before testing, so the current item is not returned a second time.
zbsObject* zbsObArrayIter::NextMatch() {
  for (zbsObject* item = Next(); item; item = Next()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

// Scans backward from the end, following the cursor's order; in the example above it tests D first
// and returns it.
zbsObject* zbsObArrayIter::LastMatch() {
  for (zbsObject* item = Last(); item; item = Prev()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}

// Also steps before testing: from D it passes C and returns B. It may follow FirstMatch or
// NextMatch as well, since only the cursor's position counts and not the direction of the earlier
// step.
zbsObject* zbsObArrayIter::PrevMatch() {
  for (zbsObject* item = Prev(); item; item = Prev()) {
    if (Accepts(item)) return item;
  }
  return nullptr;
}
