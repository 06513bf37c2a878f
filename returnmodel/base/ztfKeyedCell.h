// Value cells keyed by a 16-bit number, in lists sorted by the key: the
// numbered values handed from data-block command results to object-list
// items and to the condition evaluators.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"

class zfdValueCell;

// A key and an owned value cell (released and returned to the cell pool
// with the object; may be null).
class ztfKeyedCell : public zbsObject {
 public:
  ztfKeyedCell(std::uint16_t key, zfdValueCell* cell) : m_key(key), m_cell(cell) {}
  ~ztfKeyedCell() override;
  ztfKeyedCell(const ztfKeyedCell&) = delete;
  ztfKeyedCell& operator=(const ztfKeyedCell&) = delete;

  std::uint16_t GetKey() const { return m_key; }
  zfdValueCell* GetCell() const { return m_cell; }
  // By the unsigned keys: -1, 0 or 1.
  int Compare(const zbsObject* other) const override;

 private:
  std::uint16_t m_key;
  zfdValueCell* m_cell;  // owned
};

// The same with a 32-bit value besides the cell.
class ztfKeyedCellEx : public ztfKeyedCell {
 public:
  ztfKeyedCellEx(std::uint16_t key, zfdValueCell* cell, std::uint32_t value) : ztfKeyedCell(key, cell), m_value(value) {}
  std::uint32_t GetValue() const { return m_value; }

 private:
  std::uint32_t m_value;
};

// An owning list of keyed cells, ordered by key when searched.
class ztfKeyedCellList : public zbsObject {
 public:
  ztfKeyedCellList();
  // Deletes the objects.
  ~ztfKeyedCellList() override;
  ztfKeyedCellList(const ztfKeyedCellList&) = delete;
  ztfKeyedCellList& operator=(const ztfKeyedCellList&) = delete;

  // Keeps the object (deleted when it cannot be added: 3 or 2).
  ZBS_NODISCARD zbsStatus Add(std::unique_ptr<ztfKeyedCell> cell);
  std::uint16_t GetCount() const { return m_items.GetCount(); }
  ztfKeyedCell* GetAt(int index) const { return static_cast<ztfKeyedCell*>(static_cast<zbsObject*>(m_items.GetAt(index))); }
  // The object with the key, or null; sorts the list first when it is not
  // in key order (a list that cannot be sorted is searched from the start).
  ztfKeyedCell* Find(std::uint16_t key);

 private:
  zbsPtrArray m_items;  // of ztfKeyedCell, owned
};

class ztfKeyedCellExList : public ztfKeyedCellList {
 public:
  ZBS_NODISCARD zbsStatus Add(std::unique_ptr<ztfKeyedCellEx> cell) { return ztfKeyedCellList::Add(std::move(cell)); }
  ztfKeyedCellEx* GetAt(int index) const { return static_cast<ztfKeyedCellEx*>(ztfKeyedCellList::GetAt(index)); }
  ztfKeyedCellEx* Find(std::uint16_t key) { return static_cast<ztfKeyedCellEx*>(ztfKeyedCellList::Find(key)); }
};
