/*
 * Turns a field and row into the width of its layout stop, rereading the stop layout only when the
 * definition pointer changes.
 */
#include "returnmodel/model/ztfFieldSpanReader.h"

zbsStatus ztfFieldSpanReader::Bind(std::uint16_t* span, zfdFormDef* definition, std::uint16_t field,
                                   std::uint16_t row) {
  *span = 0;
  if (definition == nullptr) return zbs::kBadArgument;
  if (definition != m_definition) {
    // Cleared before the read, so a failed read leaves no definition remembered and the next call
    // reads again.
    m_definition = nullptr;
    const zbsStatus st = m_index.ReadDefinition(definition, m_layout);
    if (st != zbs::kOk) return st;
    m_definition = definition;
  }
  const std::int32_t stop = m_index.CellStopOf(field, row);
  if (stop < 0) return zbs::kRange;
  const ztfLayoutIndex::Stop& s = m_index.GetStops()[static_cast<std::size_t>(stop)];
  *span = static_cast<std::uint16_t>(s.right - s.left + 1);  // the layout is checked: left <= right
  return zbs::kOk;
}
