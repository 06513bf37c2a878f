/*
 * Keeps item pointers in a chain of pooled nodes and walks them with an iterator. Insertions go
 * through LinkBefore, which keeps head, tail, both link directions and the count in step; the
 * sorted flag decides whether Add searches for a place or appends. The iterator reads the nodes
 * directly, either those of the attached list or those of its own view, a second list of the same
 * item pointers that Sort fills and orders.
 */
#include "foundation/zbsList.h"

#include "foundation/alloc.h"
#include "foundation/ptrsort.h"

#include <new>
#include <vector>

zbsList::zbsList(zbsCompareFn comparator, void* context) : m_comparator(comparator), m_context(context) {}

zbsList::~zbsList() { RemoveAll(); }

// A comparator gets the pointers as they are, null included; the virtual Compare is called only
// when both are non-null.
int zbsList::CompareItems(const void* item, const void* key) const {
  if (m_comparator) return m_comparator(item, key, m_context);
  if (item && key) return static_cast<const zbsObject*>(item)->Compare(static_cast<const zbsObject*>(key));
  return zbsCompareAddresses(item, key);
}

zbsList::Node* zbsList::NewNode(void* item, zbsStatus* status) {
  // The count is 16 bits wide, so one more item would wrap it to 0.
  if (m_count == 0xFFFF) {
    *status = zbs::kCapacity;
    return nullptr;
  }
  void* block = zbsNodePool().Alloc();
  if (!block) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return new (block) Node{nullptr, nullptr, item};
}

zbsStatus zbsList::LinkBefore(Node* before, void* item) {
  zbsStatus status = zbs::kOk;
  Node* node = NewNode(item, &status);
  if (!node) return status;
  node->next = before;
  // With A and C linked and `before` at C, the new node takes A as prev, then A's next and C's
  // prev are turned to it. A null `before` makes the old tail the predecessor.
  node->prev = before ? before->prev : m_tail;
  if (node->prev) {
    node->prev->next = node;
  } else {
    m_head = node;
  }
  if (before) {
    before->prev = node;
  } else {
    m_tail = node;
  }
  ++m_count;
  return zbs::kOk;
}

zbsStatus zbsList::Add(void* item) { return m_sorted ? InsertSorted(item) : LinkBefore(nullptr, item); }

zbsStatus zbsList::InsertSorted(void* item) {
  if (!m_sorted) return LinkBefore(nullptr, item);
  Node* before = m_head;
  while (before && CompareItems(before->item, item) < 0) before = before->next;
  return LinkBefore(before, item);
}

void* zbsList::RemoveFirst() {
  Node* node = m_head;
  if (!node) return nullptr;
  m_head = node->next;
  if (m_head) {
    m_head->prev = nullptr;
  } else {
    m_tail = nullptr;
  }
  --m_count;
  void* item = node->item;
  zbsNodePool().Free(node);
  return item;
}

// Walks from the head even in sorted mode. A matching null item looks like no match here;
// FindIndex tells the two apart.
void* zbsList::Find(const void* key) const {
  for (const Node* n = m_head; n; n = n->next) {
    if (CompareItems(n->item, key) == 0) return n->item;
  }
  return nullptr;
}

int zbsList::FindIndex(const void* key, std::uint16_t* index) const {
  std::uint16_t i = 0;
  for (const Node* n = m_head; n; n = n->next, ++i) {
    if (CompareItems(n->item, key) == 0) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

zbsList::Node* zbsList::NodeAt(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  Node* n;
  // With 10 items, index 3 takes 3 steps from the head and index 7 takes 2 steps back from the
  // tail.
  if (index < m_count / 2) {
    n = m_head;
    for (int i = 0; i < index; ++i) n = n->next;
  } else {
    n = m_tail;
    for (int i = m_count - 1; i > index; --i) n = n->prev;
  }
  return n;
}

void* zbsList::GetAt(int index) const {
  const Node* n = NodeAt(index);
  return n ? n->item : nullptr;
}

int zbsList::ForEach(zbsForEachFn fn, void* value) const {
  // The link is read after fn returns, so fn must not remove the node being visited.
  for (const Node* n = m_head; n; n = n->next) {
    if (int r = fn(n->item, value)) return r;
  }
  return 0;
}

zbsStatus zbsList::Sort() {
  if (m_count >= 2 && !m_sorted) {
    // Sort the item pointers in a scratch array, then put them back into the
    // nodes in order.
    std::vector<void*> items;
    // Reserving the full count here keeps the push_back calls below from allocating, so running
    // out of memory shows before a node is changed.
    if (zbsStatus s = zbs::Try([&] { items.reserve(m_count); })) return s;
    for (const Node* n = m_head; n; n = n->next) items.push_back(n->item);
    zbs::ptrsort::QuickSort(items.data(), items.size(),
                            [this](const void* a, const void* b) { return CompareItems(a, b); });
    std::size_t i = 0;
    for (Node* n = m_head; n; n = n->next) n->item = items[i++];
  }
  m_sorted = true;
  return zbs::kOk;
}

void zbsList::RemoveAll() { FreeNodes(false); }

void zbsList::DeleteAll() { FreeNodes(true); }

void zbsList::FreeNodes(bool deleteItems) {
  // Detach the nodes first so that an item's destructor that reaches back
  // into the list finds it empty.
  Node* n = m_head;
  m_head = m_tail = nullptr;
  m_count = 0;
  m_sorted = false;
  while (n) {
    // Read the link before the node goes back to the pool.
    Node* next = n->next;
    if (deleteItems) delete static_cast<zbsObject*>(n->item);
    zbsNodePool().Free(n);
    n = next;
  }
}

void zbsList::SetComparator(zbsCompareFn comparator, void* context) {
  m_comparator = comparator;
  m_context = context;
  // The items stay where they are, but their order need not suit the new comparator, so Sort must
  // run again.
  m_sorted = false;
}

// ---------------------------------------------------------------------------
// zbsListIter

zbsListIter::zbsListIter(const zbsList* list) : m_list(list) {}

void zbsListIter::Attach(const zbsList* list) {
  m_list = list;
  // A non-null comparator in the view is what marks it active, so clearing it switches back to the
  // attached list.
  m_view.SetComparator(nullptr);
  m_view.RemoveAll();
  m_current = nullptr;
}

const zbsList* zbsListIter::GetList() const { return ViewActive() ? &m_view : m_list; }

// While a view is active its items are reused, so later changes to the attached list do not show
// until Attach drops the view. The comparator is set after filling: if a node cannot be had, the
// view stays inactive and the iterator still walks the attached list.
zbsStatus zbsListIter::Sort(zbsCompareFn comparator, void* context) {
  m_current = nullptr;
  if (!ViewActive()) {
    m_view.RemoveAll();
    if (m_list) {
      for (const zbsList::Node* n = m_list->m_head; n; n = n->next) {
        if (zbsStatus s = m_view.Add(n->item)) {
          m_view.RemoveAll();
          return s;
        }
      }
    }
  }
  m_view.SetComparator(comparator, context);
  return m_view.Sort();
}

zbsCompareFn zbsListIter::GetComparator() const {
  const zbsList* list = GetList();
  return list ? list->GetComparator() : nullptr;
}

void* zbsListIter::GetComparatorContext() const {
  const zbsList* list = GetList();
  return list ? list->GetComparatorContext() : nullptr;
}

void* zbsListIter::First() {
  const zbsList* list = GetList();
  m_current = list ? list->m_head : nullptr;
  return m_current ? m_current->item : nullptr;
}

void* zbsListIter::Last() {
  const zbsList* list = GetList();
  m_current = list ? list->m_tail : nullptr;
  return m_current ? m_current->item : nullptr;
}

void* zbsListIter::Next() {
  // At a null position there is no node to step from, so the answer stays null until First or Last
  // sets one.
  if (m_current) m_current = m_current->next;
  return m_current ? m_current->item : nullptr;
}

void* zbsListIter::Prev() {
  if (m_current) m_current = m_current->prev;
  return m_current ? m_current->item : nullptr;
}
