#include "returnmodel/base/ztfKeyedCell.h"

#include "formlib/zfdValueCell.h"

ztfKeyedCell::~ztfKeyedCell() {
  if (m_cell != nullptr) {
    m_cell->Release();
    FreeValueCell(m_cell);
  }
}

int ztfKeyedCell::Compare(const zbsObject* other) const {
  const std::uint16_t theirs = static_cast<const ztfKeyedCell*>(other)->m_key;
  return m_key < theirs ? -1 : (m_key > theirs ? 1 : 0);
}

ztfKeyedCellList::ztfKeyedCellList() : m_items(true, 8, 8) {}

ztfKeyedCellList::~ztfKeyedCellList() { m_items.DeleteAll(); }

zbsStatus ztfKeyedCellList::Add(std::unique_ptr<ztfKeyedCell> cell) {
  if (!cell) return zbs::kNullItem;
  const zbsStatus st = m_items.Add(static_cast<zbsObject*>(cell.get()));
  if (st == 0) (void)cell.release();  // the list owns it now
  return st;
}

ztfKeyedCell* ztfKeyedCellList::Find(std::uint16_t key) {
  // A sort that runs out of memory leaves the list as it was; the search
  // then scans it.
  if (!m_items.IsSorted()) (void)m_items.Sort();
  const ztfKeyedCell probe(key, nullptr);
  return static_cast<ztfKeyedCell*>(static_cast<zbsObject*>(m_items.Find(static_cast<const zbsObject*>(&probe))));
}
