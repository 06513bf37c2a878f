// The numbered values that accompany a build of an object list from a rich
// text: the caller's variables. References in the text name a copy, a row or
// a value by variable number, and the list supplies the value cell (and, in
// the lists that carry them, a 16-bit flags word).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "formlib/zfdValueCell.h"

class ztfNumberedValue {
 public:
  std::uint16_t GetNumber() const { return m_number; }
  const zfdValueCell& GetCell() const { return m_cell; }
  std::uint16_t GetFlags() const { return m_flags; }

 private:
  friend class ztfNumberedValueList;
  std::uint16_t m_number = 0;
  zfdValueCell m_cell;
  std::uint16_t m_flags = 0;
};

// Kept sorted by number; a number appears once.
class ztfNumberedValueList {
 public:
  ztfNumberedValueList() = default;
  ztfNumberedValueList(const ztfNumberedValueList&) = delete;
  ztfNumberedValueList& operator=(const ztfNumberedValueList&) = delete;
  ~ztfNumberedValueList();

  // Stores a copy of the cell (and the flags) under the number, replacing
  // what the number held; the copy's status (3 when memory runs out).
  ZBS_NODISCARD zbsStatus Set(std::uint16_t number, const zfdValueCell& cell, std::uint16_t flags = 0);
  // The entry of that number, or null.
  const ztfNumberedValue* Find(std::uint16_t number) const;
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  void Clear();

 private:
  std::vector<ztfNumberedValue> m_entries;
};

// The caller's numbered values handed with a request for a text: `values`
// supplies the number parts and the references (a copy, a row or a value by
// variable number), `flagValues` the values and flags words of the
// referenced field values (ztfObjectList::AddFromCommand). Either may be
// null; a text that needs one it was not given answers 11302.
struct ztfTextValues {
  const ztfNumberedValueList* values = nullptr;
  const ztfNumberedValueList* flagValues = nullptr;
};
