/*
 * Keeps item pointers in one contiguous array that grows on demand, with an optional sorted mode.
 * Insertions end in InsertAtIndex, which makes room and shifts the tail; in sorted mode Add,
 * Prepend and InsertAt first get the index from a binary search. Lookups by key go through Locate,
 * which searches by halves in sorted mode and from the front otherwise, so the sorted flag must be
 * set only while the items really are in order. Null items can be stored in unsorted mode, but a
 * comparison that meets one is reported through a flag rather than carried out.
 */
#include "foundation/zbsPtrArray.h"

#include "foundation/alloc.h"
#include "foundation/arraygrowth.h"
#include "foundation/ptrsort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {
using zbsArrayGrowth::GrownCapacity;
using zbsArrayGrowth::kMaxItems;
// Locate's answer when a comparison met a null. It is negative like the -1 for no match, so
// callers that need no distinction just test for below 0; FindRange tells them apart.
constexpr int kNullMet = -2;
}  // namespace

zbsObArray::zbsObArray() : zbsObArray(1, 1) {}

// Allocates nothing: the first insertion does, using the initial capacity, which is raised to at
// least 1 so that there is a slot to fill.
zbsObArray::zbsObArray(std::uint16_t initialCapacity, std::uint16_t growStep, zbsCompareFn comparator,
                       void* context)
    : m_initialCapacity(std::max<std::uint16_t>(initialCapacity, 1)),
      m_growStep(growStep),
      m_comparator(comparator),
      m_context(context) {}

// Frees the slots and leaves the items alone; DeleteAll is the call that deletes them.
zbsObArray::~zbsObArray() { delete[] m_items; }

// ---------------------------------------------------------------------------
// Comparison

int zbsObArray::CompareWith(zbsCompareFn compare, void* context, const zbsObject* item,
                            const zbsObject* key, bool* nullMet) const {
  // A null key is refused only without a comparator, since a comparator may handle one itself. The
  // 0 returned here is no match: callers must look at nullMet before they use the result.
  if (!item || (!compare && !key)) {
    *nullMet = true;
    return 0;
  }
  if (compare) return compare(item, key, context);
  return item->Compare(key);
}

// The comparator passed in is given the array's own context. In sorted mode it must agree with the
// order the items are in, or the halving goes the wrong way.
int zbsObArray::Locate(const zbsObject* key, zbsCompareFn compare) const {
  bool nullMet = false;
  if (m_sorted) {
    const auto r = zbs::ptrsort::BinarySearch(
        m_count, [&](std::size_t i) { return CompareWith(compare, m_context, m_items[i], key, &nullMet); });
    if (nullMet) return kNullMet;
    return r.found ? static_cast<int>(r.index) : -1;
  }
  for (std::uint16_t i = 0; i < m_count; ++i) {
    const int c = CompareWith(compare, m_context, m_items[i], key, &nullMet);
    // A null ends the search even if a match follows: with A, null, B, looking for A answers 0 but
    // looking for B answers kNullMet.
    if (nullMet) return kNullMet;
    if (c == 0) return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Insertion

zbsStatus zbsObArray::InsertAtIndex(std::uint16_t index, zbsObject* item) {
  if (index > m_count) return zbs::kRange;
  if (m_count >= kMaxItems) return zbs::kCapacity;
  // The new block is filled before the old one is freed, so running out of memory leaves the array
  // as it was.
  if (!m_items || m_count == m_capacity) {
    const std::uint16_t capacity =
        (!m_items && m_initialCapacity > m_count) ? m_initialCapacity : GrownCapacity(m_capacity, m_growStep);
    zbsStatus st = zbs::kOk;
    zbsObject** grown = zbs::NewArray<zbsObject*>(&st, capacity).release();
    if (!grown) return st;
    if (m_count) std::memcpy(grown, m_items, m_count * sizeof(zbsObject*));
    delete[] m_items;
    m_items = grown;
    m_capacity = capacity;
  }
  // The ranges overlap, hence memmove. Inserting at 2 among 5 items moves slots 2 to 4 up to 3 to
  // 5; inserting at the end moves nothing.
  std::memmove(m_items + index + 1, m_items + index, (m_count - index) * sizeof(zbsObject*));
  m_items[index] = item;
  ++m_count;
  return zbs::kOk;
}

zbsStatus zbsObArray::InsertInOrder(zbsObject* item) {
  if (!item) return zbs::kNullItem;
  bool nullMet = false;
  const auto r = zbs::ptrsort::BinarySearch(
      m_count, [&](std::size_t i) { return CompareWith(m_comparator, m_context, m_items[i], item, &nullMet); });
  // A null met on the way makes the index found meaningless, so nothing is inserted.
  if (nullMet) return zbs::kNullItem;
  return InsertAtIndex(static_cast<std::uint16_t>(r.index), item);
}

zbsStatus zbsObArray::Add(zbsObject* item) { return m_sorted ? InsertInOrder(item) : InsertAtIndex(m_count, item); }

// Places the item last even in sorted mode and leaves that mode on, so the caller must then pass
// an item that does not order below the last one.
zbsStatus zbsObArray::Append(zbsObject* item) { return InsertAtIndex(m_count, item); }

zbsStatus zbsObArray::Prepend(zbsObject* item) { return m_sorted ? InsertInOrder(item) : InsertAtIndex(0, item); }

// In sorted mode the index is ignored, even one out of range.
zbsStatus zbsObArray::InsertAt(int index, zbsObject* item) {
  if (m_sorted) return InsertInOrder(item);
  if (index < 0 || index > m_count) return zbs::kRange;
  return InsertAtIndex(static_cast<std::uint16_t>(index), item);
}

zbsStatus zbsObArray::InsertSorted(zbsObject* item) { return Add(item); }

// Stops at the first item that cannot be added; those added before it stay.
zbsStatus zbsObArray::AddAll(const zbsObArray& other) {
  std::vector<zbsObject*> snapshot;
  if (&other == this) {
    // Adding an array to itself: work from a snapshot of the items.
    if (zbsStatus s = zbs::Try([&] { snapshot.assign(m_items, m_items + m_count); })) return s;
  }
  // Add may replace m_items while the loop runs, so an array added to itself is read from the
  // snapshot, and the count is fixed beforehand to keep the loop from chasing its own additions.
  zbsObject* const* items = (&other == this) ? snapshot.data() : other.m_items;
  const std::uint16_t count = other.m_count;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (zbsStatus s = Add(items[i])) return s;
  }
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Removal and access

zbsObject* zbsObArray::TakeAt(std::uint16_t index) {
  zbsObject* item = m_items[index];
  // Closes the gap without changing the order of the rest, so sorted mode can stay on.
  std::memmove(m_items + index, m_items + index + 1, (m_count - index - 1) * sizeof(zbsObject*));
  --m_count;
  return item;
}

zbsObject* zbsObArray::RemoveAt(int index) {
  if (index < 0 || index >= m_count) return nullptr;
  return TakeAt(static_cast<std::uint16_t>(index));
}

zbsObject* zbsObArray::RemoveFirst() { return RemoveAt(0); }

// An empty array gives index -1, which RemoveAt answers with null.
zbsObject* zbsObArray::RemoveLast() { return RemoveAt(static_cast<int>(m_count) - 1); }

zbsObject* zbsObArray::Remove(const zbsObject* key) {
  const int i = Locate(key, m_comparator);
  return i < 0 ? nullptr : TakeAt(static_cast<std::uint16_t>(i));
}

// Matches by address, without the comparator, so it scans from the front in sorted mode too.
zbsObject* zbsObArray::RemoveItem(const zbsObject* item) {
  for (std::uint16_t i = 0; i < m_count; ++i) {
    if (m_items[i] == item) return TakeAt(i);
  }
  return nullptr;
}

zbsObject* zbsObArray::GetAt(int index) const {
  if (!m_items || index < 0 || index >= m_count) return nullptr;
  return m_items[index];
}

zbsStatus zbsObArray::Swap(int a, int b) {
  if (a < 0 || b < 0 || a >= m_count || b >= m_count) return zbs::kRange;
  std::swap(m_items[a], m_items[b]);
  // The exchange may break the order, and a binary search must not run on it.
  m_sorted = false;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Lookup

zbsObject* zbsObArray::Find(const zbsObject* key) const {
  const int i = Locate(key, m_comparator);
  return i < 0 ? nullptr : m_items[i];
}

int zbsObArray::FindIndex(const zbsObject* key, std::uint16_t* index) const {
  const int i = Locate(key, m_comparator);
  if (i < 0) return 0;
  if (index) *index = static_cast<std::uint16_t>(i);
  return 1;
}

bool zbsObArray::Contains(const zbsObject* key) const { return Locate(key, m_comparator) >= 0; }

zbsObject* zbsObArray::FindWith(const zbsObject* key, zbsCompareFn compare) const {
  const int i = Locate(key, compare ? compare : m_comparator);
  return i < 0 ? nullptr : m_items[i];
}

zbsStatus zbsObArray::FindRange(zbsCompareFn compare, const zbsObject* key, std::uint16_t* first,
                                std::uint16_t* count) const {
  *first = 0;
  *count = 0;
  if (!m_sorted) return zbs::kNotSupported;
  if (!compare) compare = m_comparator;
  const int found = Locate(key, compare);
  if (found == kNullMet) return zbs::kNullItem;
  if (found < 0) return zbs::kOk;
  bool nullMet = false;
  // Locate may land anywhere in a run of equal items, so the range is widened both ways. In 1 3 3
  // 3 5 with key 3 and a hit at index 2, lo falls to 1 and hi rises to 3, giving first 1 and count
  // 3. A null neighbour stops the widening, and the outputs stay 0.
  auto matches = [&](int i) { return CompareWith(compare, m_context, m_items[i], key, &nullMet) == 0 && !nullMet; };
  int lo = found;
  int hi = found;
  while (lo > 0 && matches(lo - 1)) --lo;
  while (!nullMet && hi + 1 < m_count && matches(hi + 1)) ++hi;
  if (nullMet) return zbs::kNullItem;
  *first = static_cast<std::uint16_t>(lo);
  *count = static_cast<std::uint16_t>(hi - lo + 1);
  return zbs::kOk;
}

std::uint16_t zbsObArray::CountMatches(const zbsObject* key, zbsCompareFn compare) const {
  std::uint16_t first = 0;
  std::uint16_t n = 0;
  if (!compare) compare = m_comparator;
  // Equal items are adjacent in sorted mode, so the range has the count; otherwise each item must
  // be compared. A null met gives 0 either way, not a partial count.
  if (m_sorted) return FindRange(compare, key, &first, &n) == zbs::kOk ? n : 0;
  bool nullMet = false;
  for (std::uint16_t i = 0; i < m_count; ++i) {
    const int c = CompareWith(compare, m_context, m_items[i], key, &nullMet);
    if (nullMet) return 0;
    if (c == 0) ++n;
  }
  return n;
}

int zbsObArray::ForEach(zbsForEachFn fn, void* value) const {
  for (std::uint16_t i = 0; i < m_count; ++i) {
    // Items before the null have already been passed to fn by then. The caller gets this status
    // through the same return value as fn's own non-zero answers.
    if (!m_items[i]) return zbs::kNullItem;
    if (int r = fn(m_items[i], value)) return r;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Order

zbsStatus zbsObArray::Sort() {
  if (m_count >= 2 && !m_sorted) {
    // Checked before an item moves, because a comparison with null yields a 0 that says nothing
    // about order. On this return the array and its mode are unchanged.
    if (std::find(m_items, m_items + m_count, nullptr) != m_items + m_count) return zbs::kNullItem;
    bool nullMet = false;
    zbs::ptrsort::QuickSort(m_items, m_count, [&](const zbsObject* a, const zbsObject* b) {
      return CompareWith(m_comparator, m_context, a, b, &nullMet);
    });
  }
  m_sorted = true;
  return zbs::kOk;
}

bool zbsObArray::IsInOrder(zbsCompareFn compare, void* context) const {
  // The context given is used only with the comparator given; falling back to the stored
  // comparator brings its own context along.
  if (!compare) {
    compare = m_comparator;
    context = m_context;
  }
  bool nullMet = false;
  for (int i = 1; i < m_count; ++i) {
    const int c = CompareWith(compare, context, m_items[i - 1], m_items[i], &nullMet);
    // Equal neighbours count as in order; arrays of 0 or 1 items skip the loop and answer true.
    if (nullMet || c > 0) return false;
  }
  return true;
}

void zbsObArray::SetComparator(zbsCompareFn comparator, void* context) {
  m_comparator = comparator;
  m_context = context;
  m_sorted = false;
}

// ---------------------------------------------------------------------------
// Storage

void zbsObArray::Clear() {
  // The slots and their capacity are kept for the next insertions, unlike in RemoveAll.
  m_count = 0;
  m_sorted = false;
}

void zbsObArray::RemoveAll() {
  delete[] m_items;
  m_items = nullptr;
  m_capacity = 0;
  m_count = 0;
  m_sorted = false;
}

void zbsObArray::DeleteAll() {
  // Detach the items first so that a destructor reaching back into this
  // array finds it empty.
  zbsObject** items = m_items;
  const std::uint16_t count = m_count;
  // Without this, RemoveAll would free the slots that the loop below still reads.
  m_items = nullptr;
  RemoveAll();
  // Deletes from the last item to the first; the signed index lets the loop end at -1, and null
  // items are harmless to delete.
  for (int i = count - 1; i >= 0; --i) delete items[i];
  delete[] items;
}

zbsStatus zbsObArray::SetCapacity(std::uint16_t slots) {
  // Never goes below the count, so no item is cut off: a request for 2 slots with 10 items and an
  // initial capacity of 4 gives 10.
  const std::uint16_t capacity = std::max({slots, m_count, m_initialCapacity});
  if (capacity == m_capacity) return zbs::kOk;
  zbsStatus st = zbs::kOk;
  zbsObject** items = zbs::NewArray<zbsObject*>(&st, capacity).release();
  if (!items) return st;
  if (m_count) std::memcpy(items, m_items, m_count * sizeof(zbsObject*));
  delete[] m_items;
  m_items = items;
  m_capacity = capacity;
  return zbs::kOk;
}

// Copies the pointers, not the items, so both arrays then refer to the same objects and only one
// side may delete them. The old contents are dropped first: if memory runs out, this array is left
// empty with its former comparator.
zbsStatus zbsObArray::CopyFrom(const zbsObArray& other) {
  if (&other == this) return zbs::kOk;
  RemoveAll();
  m_initialCapacity = other.m_initialCapacity;
  m_growStep = other.m_growStep;
  if (other.m_count) {
    if (zbsStatus s = SetCapacity(other.m_count)) return s;
    std::memcpy(m_items, other.m_items, other.m_count * sizeof(zbsObject*));
    m_count = other.m_count;
  }
  m_comparator = other.m_comparator;
  m_context = other.m_context;
  // The order came over with the pointers and the comparator, so the flag holds here without
  // sorting again.
  m_sorted = other.m_sorted;
  return zbs::kOk;
}
