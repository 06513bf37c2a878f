// Callback types shared by the collections, and the abstract iterator over
// them.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsObject.h"

#include <cstdint>

// Orders an item against a key: negative when the item comes before the key,
// 0 when they match, positive when it comes after. The context is the value
// stored with the comparator in the collection.
using zbsCompareFn = int (*)(const void* item, const void* key, void* context);

// Accepts (non-zero) or rejects (0) an item; gets the iterator's user value.
using zbsFilterFn = int (*)(const void* item, std::uintptr_t value);

// Called for each item by ForEach; a non-zero answer stops the walk.
using zbsForEachFn = int (*)(void* item, void* value);

// The filter every iterator starts with: accepts every item.
int zbsAcceptAll(const void* item, std::uintptr_t value);

// ---------------------------------------------------------------------------
// zbsIterator: walks a collection forwards or backwards. First, Last, Next and
// Prev answer the item at the new position, or null past either end. An
// iterator can present a sorted view of its collection without reordering
// the collection itself. The match operations skip items that the filter
// rejects; since a null item cannot be told from the end, they stop at the
// first null item.
class zbsIterator : public zbsObject {
 public:
  zbsIterator() = default;

  // Walks a sorted copy of the collection from now on, ordered by the
  // comparator; a second call re-sorts the same copy. kNoMemory when out of memory.
  ZBS_NODISCARD virtual zbsStatus Sort(zbsCompareFn comparator, void* context) = 0;
  // The comparator and context of what is walked (the sorted view or the
  // collection); null when it orders by address or by the items' Compare.
  virtual zbsCompareFn GetComparator() const = 0;
  virtual void* GetComparatorContext() const = 0;
  virtual void* First() = 0;
  virtual void* Last() = 0;
  virtual void* Next() = 0;
  virtual void* Prev() = 0;

  // The filter the match operations apply, with the value it is given; a
  // null filter accepts every item.
  void SetFilter(zbsFilterFn filter, std::uintptr_t value);
  zbsFilterFn GetFilter() const { return m_filter; }
  std::uintptr_t GetFilterValue() const { return m_filterValue; }

  // The first item from the start that the filter accepts, else null.
  void* FirstMatch();
  // The next accepted item after the current position, else null.
  void* NextMatch();

 protected:
  bool Accepts(const void* item) const { return !m_filter || m_filter(item, m_filterValue) != 0; }

 private:
  zbsFilterFn m_filter = zbsAcceptAll;
  std::uintptr_t m_filterValue = 0;
};
