/*
 * Stores pointers in one contiguous block and keeps them either in insertion order or in
 * comparator order. The m_sorted flag picks the path: insertions end in InsertAtIndex, which grows
 * the block, but in sorted mode a binary search chooses the slot first; lookups through Locate
 * switch between binary search and linear scan the same way. Removals by index, key or address end
 * in TakeAt, which closes the gap. Because binary search relies on the order, code that could
 * disturb it either sorts again or clears the flag.
 */
#include "foundation/zbsPtrArray.h"

#include "foundation/alloc.h"
#include "foundation/arraygrowth.h"
#include "foundation/ptrsort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
using zbsArrayGrowth::GrownCapacity;
using zbsArrayGrowth::kMaxItems;
}  // namespace

// ---------------------------------------------------------------------------
// Construction

zbsPtrArray::zbsPtrArray(bool itemsAreObjects, std::uint16_t initialCapacity, std::uint16_t growStep,
                         zbsCompareFn comparator, void* context)
    : m_initialCapacity(initialCapacity), m_growStep(growStep), m_itemsAreObjects(itemsAreObjects) {
  SetComparator(comparator, context);
}

// The sorted flag is copied before any item is, so Add places the items of a sorted source by
// search instead of appending them. A status that is already non-zero leaves the new array empty
// but with the source's settings; a failure part way keeps the items added so far.
zbsPtrArray::zbsPtrArray(zbsStatus* status, const zbsPtrArray& source)
    : m_initialCapacity(source.m_initialCapacity),
      m_growStep(source.m_growStep),
      m_sorted(source.m_sorted),
      m_itemsAreObjects(source.m_itemsAreObjects),
      m_comparator(source.m_comparator),
      m_context(source.m_context) {
  if (*status != 0) return;
  *status = AddAll(source);
}

zbsPtrArray::~zbsPtrArray() { delete[] m_items; }

// ---------------------------------------------------------------------------
// Comparison

int zbsPtrArray::CompareWith(zbsCompareFn compare, void* context, const void* item,
                             const void* key) const {
  // The stored item goes first and the key second, so a comparator may treat its two arguments as
  // different types as long as it is used only for lookups. Sorting and ordered insertion pass
  // items on both sides.
  if (compare) return compare(item, key, context);
  if (m_itemsAreObjects && item && key) {
    return static_cast<const zbsObject*>(item)->Compare(static_cast<const zbsObject*>(key));
  }
  // Plain items, and null object items, order by address.
  return zbsCompareAddresses(item, key);
}

// In sorted mode the function passed in must agree with the order the items were sorted by, or the
// binary search can miss a match. Among several equal items, the scan finds the lowest index,
// while the search may settle on another one of them.
int zbsPtrArray::Locate(const void* key, zbsCompareFn compare) const {
  if (m_sorted) {
    const auto r = zbs::ptrsort::BinarySearch(
        m_count, [&](std::size_t i) { return CompareWith(compare, m_context, m_items[i], key); });
    return r.found ? static_cast<int>(r.index) : -1;
  }
  for (std::uint16_t i = 0; i < m_count; ++i) {
    if (CompareWith(compare, m_context, m_items[i], key) == 0) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Insertion

zbsStatus zbsPtrArray::InsertAtIndex(std::uint16_t index, void* item) {
  if (index > m_count) return zbs::kRange;
  if (m_count >= kMaxItems) return zbs::kCapacity;
  if (!m_items || m_count == m_capacity) {
    // The initial capacity applies whenever there is no block, so also to the first insertion
    // after RemoveAll. With an initial capacity of 8, the first insertion allocates 8 slots and
    // the ninth item triggers the grow step.
    std::uint16_t capacity = (!m_items && m_initialCapacity > m_count) ? m_initialCapacity
                                                                      : GrownCapacity(m_capacity, m_growStep);
    zbsStatus st = zbs::kOk;
    // The new block is obtained before the old one is touched, so a failed allocation leaves
    // items, count and capacity as they were.
    void** grown = zbs::NewArray<void*>(&st, capacity).release();
    if (!grown) return st;
    if (m_count) std::memcpy(grown, m_items, m_count * sizeof(void*));
    delete[] m_items;
    m_items = grown;
    m_capacity = capacity;
  }
  // The ranges overlap, which memcpy would not allow. With 5 items and index 2, the three pointers
  // in slots 2 to 4 move to 3 to 5; at index 5 nothing moves and the item is appended.
  std::memmove(m_items + index + 1, m_items + index, (m_count - index) * sizeof(void*));
  m_items[index] = item;
  ++m_count;
  return zbs::kOk;
}

zbsStatus zbsPtrArray::InsertInOrder(void* item) {
  const auto r = zbs::ptrsort::BinarySearch(m_count, [&](std::size_t i) { return CompareItems(m_items[i], item); });
  // The index is used whether or not an equal item was found, so duplicates are kept and placed
  // next to their equals.
  return InsertAtIndex(static_cast<std::uint16_t>(r.index), item);
}

zbsStatus zbsPtrArray::Add(void* item) { return m_sorted ? InsertInOrder(item) : InsertAtIndex(m_count, item); }

zbsStatus zbsPtrArray::Prepend(void* item) { return m_sorted ? InsertInOrder(item) : InsertAtIndex(0, item); }

zbsStatus zbsPtrArray::InsertAt(int index, void* item) {
  if (m_sorted) return InsertInOrder(item);
  if (index < 0 || index > m_count) return zbs::kRange;
  return InsertAtIndex(static_cast<std::uint16_t>(index), item);
}

zbsStatus zbsPtrArray::InsertSorted(void* item) { return Add(item); }

zbsStatus zbsPtrArray::AddAll(const zbsPtrArray& other) {
  // Each Add raises m_count, so the plain loop below would keep chasing its own end until the
  // array was full.
  if (&other == this) {
    // Adding an array to itself: work from a snapshot of the items.
    std::vector<void*> snapshot;
    if (zbsStatus s = zbs::Try([&] { snapshot.assign(m_items, m_items + m_count); })) return s;
    for (void* item : snapshot) {
      if (zbsStatus s = Add(item)) return s;
    }
    return zbs::kOk;
  }
  for (std::uint16_t i = 0; i < other.m_count; ++i) {
    if (zbsStatus s = Add(other.m_items[i])) return s;
  }
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Removal and access

void* zbsPtrArray::TakeAt(std::uint16_t index) {
  // Callers must pass an index below m_count, as nothing is checked here. Closing the gap keeps
  // the remaining order, so sorted mode stays valid; the capacity does not shrink.
  void* item = m_items[index];
  std::memmove(m_items + index, m_items + index + 1, (m_count - index - 1) * sizeof(void*));
  --m_count;
  return item;
}

void* zbsPtrArray::RemoveAt(int index) {
  if (index < 0 || index >= m_count) return nullptr;
  return TakeAt(static_cast<std::uint16_t>(index));
}

void* zbsPtrArray::RemoveFirst() { return RemoveAt(0); }

// On an empty array the index becomes -1, which RemoveAt answers with null.
void* zbsPtrArray::RemoveLast() { return RemoveAt(static_cast<int>(m_count) - 1); }

void* zbsPtrArray::Remove(const void* key) {
  const int i = Locate(key, m_comparator);
  return i < 0 ? nullptr : TakeAt(static_cast<std::uint16_t>(i));
}

// Scans by address even in sorted mode, because a comparator match could be a different item that
// merely compares equal.
void* zbsPtrArray::RemoveItem(const void* item) {
  for (std::uint16_t i = 0; i < m_count; ++i) {
    if (m_items[i] == item) return TakeAt(i);
  }
  return nullptr;
}

void* zbsPtrArray::GetAt(int index) const {
  if (!m_items || index < 0 || index >= m_count) return nullptr;
  return m_items[index];
}

zbsStatus zbsPtrArray::SetAt(int index, void* item) {
  if (index < 0 || index >= m_count) return zbs::kRange;
  m_items[index] = item;
  // The new item may not belong at this index, so after the sort it can sit elsewhere. The
  // replaced pointer is neither deleted nor returned.
  if (m_sorted) SortItems();
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Lookup

void* zbsPtrArray::Find(const void* key) const {
  const int i = Locate(key, m_comparator);
  return i < 0 ? nullptr : m_items[i];
}

int zbsPtrArray::FindIndex(const void* key, std::uint16_t* index) const {
  const int i = Locate(key, m_comparator);
  if (i < 0) return 0;
  if (index) *index = static_cast<std::uint16_t>(i);
  return 1;
}

bool zbsPtrArray::Contains(const void* key) const { return Locate(key, m_comparator) >= 0; }

void* zbsPtrArray::FindWith(const void* key, zbsCompareFn compare) const {
  const int i = Locate(key, compare ? compare : m_comparator);
  return i < 0 ? nullptr : m_items[i];
}

std::uint16_t zbsPtrArray::CountMatches(const void* key, zbsCompareFn compare) const {
  if (!compare) compare = m_comparator;
  auto matches = [&](std::uint16_t i) { return CompareWith(compare, m_context, m_items[i], key) == 0; };
  // The search may land anywhere in a run of equal items, so the run is widened both ways. For
  // keys 1, 3, 3, 3, 7 and a hit at index 2, lo stops at 1 and hi at 3, giving 3 matches.
  if (m_sorted) {
    const int found = Locate(key, compare);
    if (found < 0) return 0;
    int lo = found;
    int hi = found;
    while (lo > 0 && matches(static_cast<std::uint16_t>(lo - 1))) --lo;
    while (hi + 1 < m_count && matches(static_cast<std::uint16_t>(hi + 1))) ++hi;
    return static_cast<std::uint16_t>(hi - lo + 1);
  }
  std::uint16_t n = 0;
  for (std::uint16_t i = 0; i < m_count; ++i) {
    if (matches(i)) ++n;
  }
  return n;
}

int zbsPtrArray::ForEach(zbsForEachFn fn, void* value) const {
  for (std::uint16_t i = 0; i < m_count; ++i) {
    if (int r = fn(m_items[i], value)) return r;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Order

void zbsPtrArray::SortItems() {
  zbs::ptrsort::QuickSort(m_items, m_count, [this](const void* a, const void* b) { return CompareItems(a, b); });
}

zbsStatus zbsPtrArray::Sort() {
  // In sorted mode nothing is compared again, so an item whose key was changed in place is not
  // moved. Calling SetComparator first clears the flag and makes Sort do the work.
  if (m_count >= 2 && !m_sorted) SortItems();
  m_sorted = true;
  return zbs::kOk;
}

bool zbsPtrArray::IsInOrder(zbsCompareFn compare, void* context) const {
  // Without a function, the context argument is replaced too, since the array's comparator expects
  // its own context.
  if (!compare) {
    compare = m_comparator;
    context = m_context;
  }
  for (int i = 1; i < m_count; ++i) {
    if (CompareWith(compare, context, m_items[i - 1], m_items[i]) > 0) return false;
  }
  return true;
}

void zbsPtrArray::SetComparator(zbsCompareFn comparator, void* context) {
  m_comparator = comparator;
  m_context = context;
  // Items already held may not follow the new comparator, so lookups have to scan until Sort is
  // called again.
  m_sorted = false;
}

// ---------------------------------------------------------------------------
// Storage

void zbsPtrArray::Clear() {
  // The block stays allocated and the items are not deleted. Later insertions append again until
  // Sort is called.
  m_count = 0;
  m_sorted = false;
}

void zbsPtrArray::RemoveAll() {
  delete[] m_items;
  m_items = nullptr;
  m_capacity = 0;
  m_count = 0;
  m_sorted = false;
}

void zbsPtrArray::DeleteAll() {
  // Detach the items first: a destructor that reaches back into this array
  // then finds it empty instead of shifting slots under the loop.
  void** items = m_items;
  const std::uint16_t count = m_count;
  // With the field null, the delete[] in RemoveAll has no effect and the detached block survives
  // for the loop below.
  m_items = nullptr;
  RemoveAll();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!items[i]) continue;
    if (m_itemsAreObjects) {
      // Every slot is deleted separately, so a pointer must not be stored twice when DeleteAll is
      // called.
      delete static_cast<zbsObject*>(items[i]);
    } else {
      ::operator delete(items[i]);
    }
  }
  delete[] items;
}

zbsStatus zbsPtrArray::SetCapacity(std::uint16_t slots) {
  // Including the count means a small request never cuts off items: slots 2, count 5 and initial
  // capacity 4 give 5. The result is 0 only when the array is empty.
  const std::uint16_t capacity = std::max({slots, m_count, m_initialCapacity});
  if (capacity == m_capacity) return zbs::kOk;
  if (capacity == 0) {
    delete[] m_items;
    m_items = nullptr;
    m_capacity = 0;
    return zbs::kOk;
  }
  zbsStatus st = zbs::kOk;
  void** items = zbs::NewArray<void*>(&st, capacity).release();
  if (!items) return st;
  if (m_count) std::memcpy(items, m_items, m_count * sizeof(void*));
  delete[] m_items;
  m_items = items;
  m_capacity = capacity;
  return zbs::kOk;
}

zbsStatus zbsPtrArray::MoveRange(int first, int last, int offset) {
  if (first < 0 || last < first || last >= m_count || first + offset < 0 || last + offset >= m_count) {
    return zbs::kRange;
  }
  if (offset == 0) return zbs::kOk;
  void** begin = m_items;
  // A move is a rotation of the block together with the items it passes. For A B C D E with first
  // 1, last 2 and offset 2, slots 1 to 4 rotate to give A D E B C; first 3, last 4 and offset -2
  // gives the same result.
  if (offset > 0) {
    std::rotate(begin + first, begin + last + 1, begin + last + offset + 1);
  } else {
    std::rotate(begin + first + offset, begin + first, begin + last + 1);
  }
  // In sorted mode the move can therefore only affect the arrangement of items that compare equal.
  if (m_sorted) SortItems();
  return zbs::kOk;
}
