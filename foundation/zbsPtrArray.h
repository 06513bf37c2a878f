// Growable arrays of pointers and their iterators.
//
// zbsPtrArray holds plain pointers or, with the items-are-objects flag,
// pointers to zbsObject; zbsObArray always holds zbsObject pointers. Either
// can be switched into a sorted mode (Sort, or InsertSorted on a sorted
// array) in which insertions keep the comparator's order and lookups use a
// binary search. Without a comparator, object items are ordered by their
// virtual Compare and plain items by address.
//
// Neither array owns its items: destroying an array frees its storage only.
// An owner that keeps its items in an array deletes them with DeleteAll.
//
// Items of an object array are stored as zbsObject pointers. A class derived
// from zbsObject through more than one base must be converted to zbsObject*
// before it is added to a zbsPtrArray, and converted back from zbsObject*.
//
// Counts, capacities and indexes are 16-bit: an array holds at most 65535
// items. Index arguments are plain ints so that a negative or too large index
// is refused rather than wrapped.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsIterator.h"
#include "foundation/zbsObject.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// zbsPtrArray
class zbsPtrArray : public zbsObject {
 public:
  // The first insertion allocates initialCapacity slots (growStep when it is
  // 0); a full array grows by growStep slots (at least 1). The array starts
  // unsorted.
  explicit zbsPtrArray(bool itemsAreObjects = false, std::uint16_t initialCapacity = 0,
                       std::uint16_t growStep = 1, zbsCompareFn comparator = nullptr,
                       void* context = nullptr);
  // The source's settings, then every item of the source added; 3 in the
  // status when memory runs out.
  zbsPtrArray(zbsStatus* status, const zbsPtrArray& source);
  zbsPtrArray(const zbsPtrArray&) = delete;
  zbsPtrArray& operator=(const zbsPtrArray&) = delete;
  ~zbsPtrArray() override;

  // --- Insertion: 0, kNoMemory out of memory (array unchanged), kCapacity when 65535 items
  // are held, kRange for an index past the count.

  // Sorted mode: at the item's search position; else appended.
  ZBS_NODISCARD zbsStatus Add(void* item);
  // Sorted mode: at the item's search position; else at index 0.
  ZBS_NODISCARD zbsStatus Prepend(void* item);
  // Sorted mode: at the item's search position (the index is ignored); else
  // at the index.
  ZBS_NODISCARD zbsStatus InsertAt(int index, void* item);
  // Sorted mode: at the item's search position; else appended.
  ZBS_NODISCARD zbsStatus InsertSorted(void* item);
  // Add of each item of the other array, stopping at the first failure.
  ZBS_NODISCARD zbsStatus AddAll(const zbsPtrArray& other);

  // --- Removal: each answers the removed item, or null.
  void* RemoveAt(int index);
  void* RemoveFirst();
  void* RemoveLast();
  // The item matching the key (by the comparator).
  void* Remove(const void* key);
  // The first slot holding exactly this pointer.
  void* RemoveItem(const void* item);

  // --- Access.
  void* GetAt(int index) const;  // null when out of range
  ZBS_NODISCARD zbsStatus SetAt(int index, void* item);  // 5 when out of range; re-sorts a sorted array
  std::uint16_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  // --- Lookup by the comparator: a binary search in sorted mode, else a scan
  // from index 0 for the first item that compares 0 with the key.
  void* Find(const void* key) const;
  // 1 and the index in *index, or 0.
  int FindIndex(const void* key, std::uint16_t* index) const;
  bool Contains(const void* key) const;
  // As Find, comparing with the given function and the array's context.
  void* FindWith(const void* key, zbsCompareFn compare) const;
  // The number of items matching the key (the given function, else the
  // comparator); in sorted mode the whole run of equal neighbours.
  std::uint16_t CountMatches(const void* key, zbsCompareFn compare = nullptr) const;

  // Calls fn with each item in index order until one answers non-zero, and
  // answers that value (0 when all answered 0).
  int ForEach(zbsForEachFn fn, void* value) const;

  // --- Order.
  // Sorts the items unless already in sorted mode, then turns sorted mode on.
  ZBS_NODISCARD zbsStatus Sort();
  // 1 when every neighbouring pair compares at most 0 by the given function
  // and context, else by the array's comparator and context.
  bool IsInOrder(zbsCompareFn compare = nullptr, void* context = nullptr) const;
  // Sets the comparator (null: items' Compare for object arrays, address order
  // for plain ones) and leaves sorted mode.
  void SetComparator(zbsCompareFn comparator, void* context = nullptr);
  // The comparator, or null when the array orders by Compare or address.
  zbsCompareFn GetComparator() const { return m_comparator; }
  void* GetComparatorContext() const { return m_context; }
  bool IsSorted() const { return m_sorted; }
  bool ItemsAreObjects() const { return m_itemsAreObjects; }

  // --- Storage.
  // Count 0, sorted mode off, storage kept.
  void Clear();
  // Storage freed, count and capacity 0, sorted mode off.
  void RemoveAll();
  // Destroys every item (objects through their virtual destructor, null items
  // skipped; plain items are released with ::operator delete, so they must
  // come from plain `new` of a type without a destructor), then RemoveAll.
  void DeleteAll();
  // Reallocates to the largest of slots, the count and the initial capacity;
  // kNoMemory when out of memory (array unchanged).
  ZBS_NODISCARD zbsStatus SetCapacity(std::uint16_t slots);
  std::uint16_t GetCapacity() const { return m_capacity; }
  std::uint16_t GetInitialCapacity() const { return m_initialCapacity; }
  std::uint16_t GetGrowStep() const { return m_growStep; }

  // Moves items first..last by offset positions; the items passed over shift
  // the other way. kRange when last < first or either end would leave the array.
  // A sorted array is re-sorted afterwards.
  ZBS_NODISCARD zbsStatus MoveRange(int first, int last, int offset);

 private:
  int CompareWith(zbsCompareFn compare, void* context, const void* item, const void* key) const;
  int CompareItems(const void* item, const void* key) const {
    return CompareWith(m_comparator, m_context, item, key);
  }
  // Index of the match (or -1) found by search or scan with the function.
  int Locate(const void* key, zbsCompareFn compare) const;
  ZBS_NODISCARD zbsStatus InsertAtIndex(std::uint16_t index, void* item);
  ZBS_NODISCARD zbsStatus InsertInOrder(void* item);
  void* TakeAt(std::uint16_t index);
  void SortItems();

  void** m_items = nullptr;
  std::uint16_t m_capacity = 0;
  std::uint16_t m_count = 0;
  std::uint16_t m_initialCapacity;
  std::uint16_t m_growStep;
  bool m_sorted = false;
  bool m_itemsAreObjects;
  zbsCompareFn m_comparator = nullptr;
  void* m_context = nullptr;
};

// ---------------------------------------------------------------------------
// zbsObArray: an array of zbsObject pointers. Comparisons go through the
// comparator when one is set, else through the item's Compare; a null item
// met during a comparison stops the operation with kNullItem (lookups answer null
// or 0).
class zbsObArray : public zbsObject {
 public:
  // Initial capacity 1, grow step 1, no comparator.
  zbsObArray();
  // An initial capacity of 0 becomes 1.
  zbsObArray(std::uint16_t initialCapacity, std::uint16_t growStep,
             zbsCompareFn comparator = nullptr, void* context = nullptr);
  zbsObArray(const zbsObArray&) = delete;
  zbsObArray& operator=(const zbsObArray&) = delete;
  ~zbsObArray() override;

  // --- Insertion: 0, kNoMemory out of memory, kCapacity when full, kRange for an index past the
  // count, kNullItem for a null item or null neighbour in sorted mode.
  ZBS_NODISCARD zbsStatus Add(zbsObject* item);      // sorted: in order; else appended
  ZBS_NODISCARD zbsStatus Append(zbsObject* item);   // appended whatever the mode (sorted mode is kept)
  ZBS_NODISCARD zbsStatus Prepend(zbsObject* item);  // sorted: in order; else at index 0
  ZBS_NODISCARD zbsStatus InsertAt(int index, zbsObject* item);
  ZBS_NODISCARD zbsStatus InsertSorted(zbsObject* item);
  // Each item of the other array appended, or inserted in order in sorted
  // mode; stops at the first failure.
  ZBS_NODISCARD zbsStatus AddAll(const zbsObArray& other);

  // --- Removal: the removed item, or null (also for an index out of range).
  zbsObject* RemoveAt(int index);
  zbsObject* RemoveFirst();
  zbsObject* RemoveLast();
  zbsObject* Remove(const zbsObject* key);
  zbsObject* RemoveItem(const zbsObject* item);

  zbsObject* GetAt(int index) const;  // null when out of range
  std::uint16_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // Exchanges two items and leaves sorted mode; 5 when out of range.
  ZBS_NODISCARD zbsStatus Swap(int a, int b);

  zbsObject* Find(const zbsObject* key) const;
  int FindIndex(const zbsObject* key, std::uint16_t* index) const;
  bool Contains(const zbsObject* key) const;
  zbsObject* FindWith(const zbsObject* key, zbsCompareFn compare) const;
  std::uint16_t CountMatches(const zbsObject* key, zbsCompareFn compare = nullptr) const;
  // Sorted mode: the index of the first matching item and the number of
  // matches (0 and 0 when none). Unsorted: 0 and 0 and kNotSupported. kNullItem at a
  // null item.
  ZBS_NODISCARD zbsStatus FindRange(zbsCompareFn compare, const zbsObject* key, std::uint16_t* first,
                      std::uint16_t* count) const;
  // As zbsPtrArray::ForEach; answers kNullItem at a null item.
  int ForEach(zbsForEachFn fn, void* value) const;

  // Sorts unless already sorted, then turns sorted mode on; 118 (array
  // unchanged) when an item is null.
  ZBS_NODISCARD zbsStatus Sort();
  bool IsInOrder(zbsCompareFn compare = nullptr, void* context = nullptr) const;
  void SetComparator(zbsCompareFn comparator, void* context = nullptr);
  zbsCompareFn GetComparator() const { return m_comparator; }
  void* GetComparatorContext() const { return m_context; }
  void SetUnsorted() { m_sorted = false; }
  bool IsSorted() const { return m_sorted; }

  void Clear();
  void RemoveAll();
  // Destroys the items from the last to the first (null items skipped), then
  // frees the storage.
  void DeleteAll();
  ZBS_NODISCARD zbsStatus SetCapacity(std::uint16_t slots);
  std::uint16_t GetCapacity() const { return m_capacity; }

 private:
  friend class zbsObArrayIter;

  // Compares an item with a key; sets *nullMet and answers 0 on a null item
  // (or a null key when the items' Compare is used).
  int CompareWith(zbsCompareFn compare, void* context, const zbsObject* item, const zbsObject* key,
                  bool* nullMet) const;
  // Index of the match, -1 when none, -2 when a null item stopped the search.
  int Locate(const zbsObject* key, zbsCompareFn compare) const;
  ZBS_NODISCARD zbsStatus InsertAtIndex(std::uint16_t index, zbsObject* item);
  ZBS_NODISCARD zbsStatus InsertInOrder(zbsObject* item);
  zbsObject* TakeAt(std::uint16_t index);
  // Copies another array's items and settings (for iterator views).
  ZBS_NODISCARD zbsStatus CopyFrom(const zbsObArray& other);

  zbsObject** m_items = nullptr;
  std::uint16_t m_capacity = 0;
  std::uint16_t m_count = 0;
  std::uint16_t m_initialCapacity;
  std::uint16_t m_growStep;
  bool m_sorted = false;
  zbsCompareFn m_comparator = nullptr;
  void* m_context = nullptr;
};

// ---------------------------------------------------------------------------
// zbsArrayCursor: the state both array iterators share: the attached array,
// the position and the optional sorted view. While a comparator is set on the
// view, the iterator walks the view instead of the array.
template <class Array, class Item>
class zbsArrayCursor {
 public:
  template <class... ViewArgs>
  explicit zbsArrayCursor(const Array* array, ViewArgs... viewArgs)
      : m_array(array), m_view(viewArgs...) {}

  void Attach(const Array* array) {
    m_array = array;
    DropView();
    m_position = 0;
  }
  const Array* GetArray() const { return ViewActive() ? &m_view : m_array; }
  bool ViewActive() const { return m_view.GetComparator() != nullptr; }
  void DropView() {
    m_view.SetComparator(nullptr);
    m_view.RemoveAll();
  }

  // Sorts a view of the attached array (filling it first when no view is
  // active); the array itself is left as it is.
  ZBS_NODISCARD zbsStatus Sort(zbsCompareFn comparator, void* context) {
    if (!ViewActive()) {
      m_view.RemoveAll();
      if (m_array) {
        if (zbsStatus s = m_view.AddAll(*m_array)) {
          m_view.RemoveAll();
          return s;
        }
      }
    }
    m_view.SetComparator(comparator, context);
    return m_view.Sort();
  }
  zbsCompareFn GetComparator() const {
    const Array* array = GetArray();
    return array ? array->GetComparator() : nullptr;
  }
  void* GetComparatorContext() const {
    const Array* array = GetArray();
    return array ? array->GetComparatorContext() : nullptr;
  }

  Item* Current() const {
    const Array* array = GetArray();
    return array ? array->GetAt(m_position) : nullptr;
  }
  Item* First() {
    m_position = 0;
    return Current();
  }
  Item* Last() {
    const Array* array = GetArray();
    m_position = static_cast<std::uint16_t>(array ? array->GetCount() - 1 : 0xFFFF);
    return Current();
  }
  Item* Next() {
    ++m_position;
    return Current();
  }
  Item* Prev() {
    --m_position;
    return Current();
  }

  const Array* m_array;
  Array m_view;
  std::uint16_t m_position = 0;
};

// ---------------------------------------------------------------------------
// zbsPtrArrayIter: walks a zbsPtrArray by position. The array is not owned and
// must outlive the iterator (or be detached with Attach(nullptr)).
class zbsPtrArrayIter : public zbsIterator {
 public:
  explicit zbsPtrArrayIter(const zbsPtrArray* array = nullptr);
  zbsPtrArrayIter(const zbsPtrArrayIter&) = delete;
  zbsPtrArrayIter& operator=(const zbsPtrArrayIter&) = delete;

  // Walks another array (null: none); drops the sorted view.
  void Attach(const zbsPtrArray* array);
  // The sorted view while one is active, else the attached array.
  const zbsPtrArray* GetArray() const;

  ZBS_NODISCARD zbsStatus Sort(zbsCompareFn comparator, void* context) override;
  zbsCompareFn GetComparator() const override;
  void* GetComparatorContext() const override;
  void* First() override;
  void* Last() override;
  void* Next() override;
  void* Prev() override;

 private:
  zbsArrayCursor<zbsPtrArray, void> m_cursor;
};

// ---------------------------------------------------------------------------
// zbsObArrayIter: walks a zbsObArray by position, with its own filter and
// backward match operations. Copying copies the position, filter and sorted
// view.
class zbsObArrayIter : public zbsObject {
 public:
  explicit zbsObArrayIter(const zbsObArray* array = nullptr);
  zbsObArrayIter(const zbsObArrayIter& other);
  // When the other's view cannot be copied for lack of memory, this iterator
  // walks the other's array without a view; Assign reports that as 3.
  zbsObArrayIter& operator=(const zbsObArrayIter& other);
  ZBS_NODISCARD zbsStatus Assign(const zbsObArrayIter& other);

  void Attach(const zbsObArray* array);
  const zbsObArray* GetArray() const;

  ZBS_NODISCARD zbsStatus Sort(zbsCompareFn comparator, void* context);
  zbsCompareFn GetComparator() const;
  void* GetComparatorContext() const;
  zbsObject* First();
  zbsObject* Last();
  zbsObject* Next();
  zbsObject* Prev();

  void SetFilter(zbsFilterFn filter, std::uintptr_t value);
  zbsObject* FirstMatch();
  zbsObject* NextMatch();
  zbsObject* LastMatch();
  zbsObject* PrevMatch();

 private:
  bool Accepts(const zbsObject* item) const {
    return !m_filter || m_filter(item, m_filterValue) != 0;
  }

  zbsArrayCursor<zbsObArray, zbsObject> m_cursor;
  zbsFilterFn m_filter = zbsAcceptAll;
  std::uintptr_t m_filterValue = 0;
};
