/*
 * Keeps an entry's two lists in order as they grow: references to definition records by position,
 * and owned child entries by sort key. Both inserts find their place by binary search, so the
 * positions, and the values or order numbers behind a sort key, must not change once an item is in
 * its list.
 */
#include "returnmodel/index/zCalcFormIndexEntry.h"

#include <algorithm>
#include <utility>

#include "foundation/alloc.h"
#include "returnmodel/index/ztfFormOutline.h"

zbsStatus zCalcFormIndexEntry::AddDependency(ztfDefinitionRecord* record) {
  if (record == nullptr) return zbs::kNullItem;
  const auto at = std::lower_bound(m_references.begin(), m_references.end(), record,
                                   [](const ztfDefinitionRecord* a, const ztfDefinitionRecord* b) {
                                     return a->GetPosition() < b->GetPosition();
                                   });
  if (at != m_references.end() && *at == record) return 0;
  return zbs::Try([&] { m_references.insert(at, record); });
}

zbsStatus zCalcFormIndexEntry::AddFormEntry(std::unique_ptr<zCalcFormIndexEntry> child) {
  if (child == nullptr) return zbs::kNullItem;
  // After the last child of an equal key: equal keys keep their arrival order.
  const auto at = std::upper_bound(m_children.begin(), m_children.end(), child->GetSortKey(),
                                   [](std::uint32_t key, const std::unique_ptr<zCalcFormIndexEntry>& entry) {
                                     return key < entry->GetSortKey();
                                   });
  // With children keyed 10, 20, 20, 30 a new 20 goes in at index 3, just before the 30.
  return zbs::Try([&] { m_children.insert(at, std::move(child)); });
}
