// A doubly linked list of item pointers whose nodes come from the shared node
// pool, and its iterator.
#pragma once

#include "foundation/status.h"
#include "foundation/zbsIterator.h"
#include "foundation/zbsObject.h"

#include <cstdint>

// zbsList: items are compared through the comparator, or through their
// virtual Compare when there is none (so items must then be zbsObjects). The
// list does not own its items: the destructor returns the nodes and leaves the
// items alone; an owner deletes them with DeleteAll. At most 65535 items.
class zbsList : public zbsObject {
 public:
  explicit zbsList(zbsCompareFn comparator = nullptr, void* context = nullptr);
  zbsList(const zbsList&) = delete;
  zbsList& operator=(const zbsList&) = delete;
  ~zbsList() override;

  // Sorted mode: InsertSorted; else appended at the tail. 3 when no node can
  // be had, kCapacity when 65535 items are held (list unchanged).
  ZBS_NODISCARD zbsStatus Add(void* item);
  // Sorted mode: before the first node whose item does not order below the
  // new one (after all smaller items, before equal ones); else appended.
  ZBS_NODISCARD zbsStatus InsertSorted(void* item);
  // The head's item, null when empty; its node goes back to the pool.
  void* RemoveFirst();
  // The first item that compares 0 with the key, else null.
  void* Find(const void* key) const;
  // 1 and the index of the first match, else 0.
  int FindIndex(const void* key, std::uint16_t* index) const;
  // The item at the index, null at or past the count; walks from the nearer
  // end.
  void* GetAt(int index) const;
  // Calls fn with each item from the head until one answers non-zero, and
  // answers that value (0 when all answered 0).
  int ForEach(zbsForEachFn fn, void* value) const;
  // Sorts the items unless already in sorted mode (the nodes stay, their item
  // pointers are exchanged), then turns sorted mode on. kNoMemory when out of memory
  // (list unchanged).
  ZBS_NODISCARD zbsStatus Sort();
  // Deletes every non-null item through its virtual destructor and empties
  // the list.
  void DeleteAll();
  // Empties the list without touching the items.
  void RemoveAll();

  // Sets the comparator (null: the items' Compare) and leaves sorted mode.
  void SetComparator(zbsCompareFn comparator, void* context = nullptr);
  zbsCompareFn GetComparator() const { return m_comparator; }
  void* GetComparatorContext() const { return m_context; }
  bool IsSorted() const { return m_sorted; }
  std::uint16_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

 private:
  friend class zbsListIter;

  struct Node {
    Node* next;
    Node* prev;
    void* item;
  };
  static_assert(sizeof(Node) <= kNodeBlockSize);

  int CompareItems(const void* item, const void* key) const;
  Node* NewNode(void* item, zbsStatus* status);
  // Empties the list, deleting the items too when asked.
  void FreeNodes(bool deleteItems);
  // Links a fresh node before `before` (at the tail when null).
  ZBS_NODISCARD zbsStatus LinkBefore(Node* before, void* item);
  Node* NodeAt(int index) const;

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  std::uint16_t m_count = 0;
  bool m_sorted = false;
  zbsCompareFn m_comparator;
  void* m_context;
};

// zbsListIter: walks a zbsList node by node. Once past either end it stays
// there (answers null) until First or Last. The list is not owned; removing
// the current node from the list invalidates the position.
class zbsListIter : public zbsIterator {
 public:
  explicit zbsListIter(const zbsList* list = nullptr);
  zbsListIter(const zbsListIter&) = delete;
  zbsListIter& operator=(const zbsListIter&) = delete;

  // Walks another list (null: none); drops the sorted view.
  void Attach(const zbsList* list);
  // The sorted view while one is active, else the attached list.
  const zbsList* GetList() const;

  // Fills the view with the list's items unless a view is active, then sorts
  // it by the comparator; the position is reset. kNoMemory when out of memory.
  ZBS_NODISCARD zbsStatus Sort(zbsCompareFn comparator, void* context) override;
  zbsCompareFn GetComparator() const override;
  void* GetComparatorContext() const override;
  void* First() override;
  void* Last() override;
  void* Next() override;
  void* Prev() override;

 private:
  bool ViewActive() const { return m_view.GetComparator() != nullptr; }

  const zbsList* m_list;
  zbsList m_view;
  const zbsList::Node* m_current = nullptr;
};
