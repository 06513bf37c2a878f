// What the table and entry operations of a form hand out: the shape of a
// table, a comparator of rows for sorting, and one entry of the display walk.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/base/status.h"

class zfdValueCell;

// A table of the form's definition.
struct ztfTableShape {
  zbsId8 key;
  std::uint16_t first = 0;    // first field (column)
  std::uint16_t last = 0;     // last field
  std::uint16_t maxRows = 0;  // 0xFFF0: open-ended
  std::uint8_t labelStart = 0;  // label of row 1: a letter or a digit
};

// Orders two rows of a table for SortRows: below, equal to or above 0.
class ztfRowComparator {
 public:
  virtual int CompareRows(std::uint16_t a, std::uint16_t b) = 0;

 protected:
  ~ztfRowComparator() = default;
};

// A row that the caller moved.
struct ztfRowMove {
  std::uint16_t from = 0;
  std::uint16_t to = 0;
};

// One entry of the form's display walk.
struct ztfDisplayEntry {
  zbsId8 key;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  zbsString rowLabel;  // for a table row
  std::uint8_t display = 0;
  std::uint16_t flags = 0;
  // The entry's value when it holds one, else null; valid while the form
  // keeps its entries.
  const zfdValueCell* value = nullptr;
};
