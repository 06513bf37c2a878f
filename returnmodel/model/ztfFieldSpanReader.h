// ztfFieldSpanReader: the entry span of a field, read from the stop layout
// of its form definition (block 9140 + the layout number, see
// ztfLayoutIndex): the field's stop gives the first bound (bytes 0-1, the
// stop's left edge) and the last bound (bytes 2-3, its right edge), both in
// the layout's form units; the span is last - first + 1. A field outside
// tables has the stop its field-stop record names; a table column the stop
// of its cell in that shown row, or of its first cell for a row the layout
// does not list. The text field editor offers its supporting-details button
// only for a span of at least 4.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/model/ztfLayoutIndex.h"

class zfdFormDef;

class ztfFieldSpanReader {
 public:
  // The form views' layout (number 1) unless another is given.
  explicit ztfFieldSpanReader(std::uint16_t layout = 1) : m_layout(layout) {}

  // 6 without a definition, 5 when the layout has no stop for the field;
  // the status of reading the layout otherwise (it is read again only for
  // another definition). *span is 0 on failure.
  ZBS_NODISCARD zbsStatus Bind(std::uint16_t* span, zfdFormDef* definition, std::uint16_t field, std::uint16_t row);

 private:
  std::uint16_t m_layout;
  zfdFormDef* m_definition = nullptr;
  ztfLayoutIndex m_index;
};
