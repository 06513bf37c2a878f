/*
 * Answers where a caret goes on a form layout and which field, table or item it meets there. Four
 * tables (field stops, cells, lines and stops) are copied out of the layout block and checked
 * once; after that, binary searches by field and row and walks along the stops work on the copies
 * alone. The public queries first call Refresh, or bind the form themselves, so that the tables
 * match the current form and layout. The const helpers index the tables directly and rely on that
 * binding and on the checks made when the layout was read.
 */
#include "returnmodel/model/ztfLayoutIndex.h"

#include <algorithm>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLayoutBlock.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableGeometry.h"


// Dropping the form and the positioned mark makes the next Refresh read the layout again, even if
// the new table shows the same form and layout number.
void ztfLayoutIndex::SetTable(ztfTableGeometry* table) {
  m_table = table;
  m_form = nullptr;
  m_positioned = false;
}

// Reads the layout again only when the form or layout number has changed or the last binding
// failed; otherwise the copied tables serve on. Callers must stop on a status other than kOk,
// since the tables may then be empty.
zbsStatus ztfLayoutIndex::Refresh() {
  if (m_table == nullptr) return ztf::kNotScrolled;
  ztfForm* form = m_table->GetForm();
  if (form == nullptr) return ztf::kNotScrolled;
  if (form != m_form || m_table->GetLayoutNumber() != m_layout || !m_positioned) {
    const zbsStatus st = Bind(form, m_table->GetLayoutNumber());
    if (st != zbs::kOk) return st;
  }
  // Taken anew on each call, because switching hidden lines on or off changes no table and so
  // triggers no new binding.
  m_showHidden = m_table->GetShowHidden();
  return zbs::kOk;
}

// The form is recorded only after the tables were read and checked. A failure leaves m_positioned
// false, so the next Refresh tries again instead of using empty tables.
zbsStatus ztfLayoutIndex::Bind(ztfForm* form, std::uint16_t layout) {
  m_form = nullptr;
  m_positioned = false;
  zfdFormDef* definition = form->GetDefinition();
  if (definition == nullptr) {
    (void)ReadDefinition(nullptr, layout);  // only clears the tables
    return ztf::kNotScrolled;
  }
  const zbsStatus st = ReadDefinition(definition, layout);
  if (st != zbs::kOk) return st;
  m_form = form;
  m_positioned = true;
  return zbs::kOk;
}

// Fills the four tables from the block or leaves them all empty. It never marks the index as
// positioned; Bind does that on success.
zbsStatus ztfLayoutIndex::ReadDefinition(zfdFormDef* definition, std::uint16_t layout) {
  m_form = nullptr;
  m_positioned = false;
  m_fieldStops.clear();
  m_cells.clear();
  m_lines.clear();
  m_stops.clear();
  if (definition == nullptr) return zbs::kBadArgument;
  zfdLayoutBlock9140 block(definition, zfdLayoutNumber(layout));
  zbsStatus st = block.Open();
  if (st != zbs::kOk) return st;
  const std::uint8_t* header = block.GetHeader();
  std::uint16_t counts[4];
  for (int i = 0; i < 4; ++i) {
    counts[i] = zfdStopLayout::GetCount(header, i);
    // The counts come from the block's own header, so each is held against the size of its section
    // before anything is copied. With 10 entries of 8 bytes, for example, a section of 79 bytes is
    // corrupt. The block is still closed on that path.
    if (std::uint32_t{counts[i]} * zfdStopLayout::kEntrySize[i] > block.GetSectionSpan(i)) st = zbs::kCorrupt;
  }
  if (st == zbs::kOk) {
    const std::uint8_t* p = block.GetSection(0);
    m_fieldStops.resize(counts[0]);
    for (FieldStop& f : m_fieldStops) {
      f = zfdStopLayout::ReadFieldStop(p);
      p += zfdStopLayout::kEntrySize[0];
    }
    p = block.GetSection(1);
    m_cells.resize(counts[1]);
    for (Cell& c : m_cells) {
      c = zfdStopLayout::ReadCell(p);
      p += zfdStopLayout::kEntrySize[1];
    }
    p = block.GetSection(2);
    m_lines.resize(counts[2]);
    for (Line& l : m_lines) {
      l = zfdStopLayout::ReadLine(p);
      p += zfdStopLayout::kEntrySize[2];
    }
    p = block.GetSection(3);
    m_stops.resize(counts[3]);
    for (Stop& s : m_stops) {
      s = zfdStopLayout::ReadStop(p);
      p += zfdStopLayout::kEntrySize[3];
    }
  }
  (void)block.Close();  // the tables are copied; nothing of the block is kept
  if (st != zbs::kOk) return st;

  // Every index must point into its table, and the sorted tables must be
  // sorted, since the searches rely on it.
  const std::size_t stops = m_stops.size();
  bool sound = true;
  // Strictly ascending fields also rule out duplicates, so a field has at most one entry here.
  for (std::size_t i = 0; i < m_fieldStops.size() && sound; ++i) {
    sound = m_fieldStops[i].stop < stops && (i == 0 || m_fieldStops[i - 1].field < m_fieldStops[i].field);
  }
  for (std::size_t i = 0; i < m_cells.size() && sound; ++i) {
    const Cell& c = m_cells[i];
    sound = c.stop < stops;
    if (sound && i > 0) {
      const Cell& b = m_cells[i - 1];
      // Cells are ordered by field, then by shown row, with no pair twice. FirstCellOf and StopOf
      // search by this order.
      sound = b.field < c.field || (b.field == c.field && b.shownRow < c.shownRow);
    }
  }
  for (std::size_t i = 0; i < m_lines.size() && sound; ++i) {
    // A first index equal to the stop count is allowed, as is one equal to the line before: that
    // is how a line without stops is stored.
    sound = m_lines[i].first <= stops && (i == 0 || m_lines[i - 1].first <= m_lines[i].first);
  }
  for (std::size_t i = 0; i < stops && sound; ++i) {
    const Stop& s = m_stops[i];
    sound = s.line < m_lines.size() && s.left <= s.right;
    // For field and cell stops ref is an index into m_cells, so it must be in range. For other
    // stops it is no cell index and is left unchecked.
    if (sound && (s.flags & (kStopField | kStopCell)) != 0) sound = s.ref < m_cells.size();
  }
  if (!sound) {
    m_fieldStops.clear();
    m_cells.clear();
    m_lines.clear();
    m_stops.clear();
    return zbs::kCorrupt;
  }
  // Set only once the tables hold this layout, as Refresh compares it with the table's layout
  // number.
  m_layout = layout;
  return zbs::kOk;
}

// Gives null for a stop that is neither field nor cell; callers that have already tested one of
// these flags may use the result without a null test.
const ztfLayoutIndex::Cell* ztfLayoutIndex::CellOf(const Stop& stop) const {
  if ((stop.flags & (kStopField | kStopCell)) == 0) return nullptr;
  return &m_cells[stop.ref];  // checked when the layout was read
}

void ztfLayoutIndex::LineStops(std::uint16_t line, std::uint32_t* begin, std::uint32_t* end) const {
  *begin = m_lines[line].first;
  *end = line + 1u < m_lines.size() ? m_lines[line + 1u].first : static_cast<std::uint32_t>(m_stops.size());
}

std::uint16_t ztfLayoutIndex::ScrollOf(std::uint16_t table) const {
  return m_table != nullptr ? m_table->GetScroll(table) : 0;
}

// Comparing by field alone lands on the field's lowest shown row; -1 means the field has no cells.
std::int32_t ztfLayoutIndex::FirstCellOf(std::uint16_t field) const {
  auto it = std::lower_bound(m_cells.begin(), m_cells.end(), field,
                             [](const Cell& c, std::uint16_t f) { return c.field < f; });
  if (it == m_cells.end() || it->field != field) return -1;
  return static_cast<std::int32_t>(it - m_cells.begin());
}

// Row 0 means the field outside a table and is looked up in m_fieldStops. Other rows count from 1
// through the whole table and are turned into shown rows first. Gives -1 if the layout has no such
// stop.
std::int32_t ztfLayoutIndex::StopOf(std::uint16_t field, std::uint16_t row, std::uint16_t table) const {
  if (row == 0) {
    auto it = std::lower_bound(m_fieldStops.begin(), m_fieldStops.end(), field,
                               [](const FieldStop& f, std::uint16_t key) { return f.field < key; });
    if (it == m_fieldStops.end() || it->field != field) return -1;
    return it->stop;
  }
  // With a scroll of 5, row 7 stands in shown row 2.
  const auto shown = static_cast<std::uint16_t>(row - ScrollOf(table));
  // Only field and shown row take part in the comparison; the zeros merely fill up the key.
  auto it = std::lower_bound(m_cells.begin(), m_cells.end(), Cell{field, shown, 0, 0, 0, 0},
                             [](const Cell& a, const Cell& b) {
                               return a.field != b.field ? a.field < b.field : a.shownRow < b.shownRow;
                             });
  if (it == m_cells.end() || it->field != field || it->shownRow != shown) return -1;
  return it->stop;
}

// Takes the row as a shown row, without the scroll, and falls back on the field's first shown row
// when that one does not exist.
std::int32_t ztfLayoutIndex::CellStopOf(std::uint16_t field, std::uint16_t row) const {
  if (row == 0) return StopOf(field, 0, 0);
  for (const std::uint16_t shown : {row, std::uint16_t{1}}) {
    auto it = std::lower_bound(m_cells.begin(), m_cells.end(), Cell{field, shown, 0, 0, 0, 0},
                               [](const Cell& a, const Cell& b) {
                                 return a.field != b.field ? a.field < b.field : a.shownRow < b.shownRow;
                               });
    if (it != m_cells.end() && it->field == field && it->shownRow == shown) return it->stop;
  }
  return -1;
}

// Walks from the first stop (which 0) or the last (which 1) to the nearest visible one that is a
// cell or an item. Kind 2 comes with the table in key, kind 4 with the item; kind 1 means none was
// met.
zbsStatus ztfLayoutIndex::GetEnd(int which, int* kind, std::uint16_t* item, std::uint16_t* key) {
  *kind = 1;
  zbsStatus st = Refresh();
  if (st != zbs::kOk) return st;
  if (which != 0 && which != 1) return ztf::kNotScrolled;
  const std::int32_t count = static_cast<std::int32_t>(m_stops.size());
  for (std::int32_t n = 0; n < count; ++n) {
    const Stop& s = m_stops[static_cast<std::size_t>(which == 0 ? n : count - 1 - n)];
    if (!IsVisible(s)) continue;
    if (const Cell* cell = CellOf(s)) {
      *kind = 2;
      *key = cell->table;
    } else if (s.flags & kStopItem) {
      *kind = 4;
      *item = s.ref;
    } else {
      continue;
    }
    break;
  }
  return zbs::kOk;
}

// Finds the table's first visible field stop, or its last if direction is not 0. Going forward the
// row given is the cell's shown row; going backward it is the last row of that column, from
// GetRowOfStop.
zbsStatus ztfLayoutIndex::FindField(std::uint16_t table, int direction, int* kind, std::uint16_t* first,
                                    std::uint16_t* second) {
  *kind = 1;
  zbsStatus st = Refresh();
  if (st != zbs::kOk) return st;
  const std::int32_t count = static_cast<std::int32_t>(m_stops.size());
  for (std::int32_t n = 0; n < count; ++n) {
    const std::int32_t i = direction == 0 ? n : count - 1 - n;
    const Stop& s = m_stops[static_cast<std::size_t>(i)];
    if (!IsVisible(s) || (s.flags & kStopField) == 0) continue;
    const Cell* cell = CellOf(s);
    if (cell->table != table) continue;
    *kind = 3;
    *first = cell->field;
    *second = direction == 0 ? cell->shownRow : GetRowOfStop(i);
    break;
  }
  return zbs::kOk;
}

// Gives the last row the stop's column can reach, not the row the stop itself stands in. FindStop
// uses it to decide whether a move down may go on. 0 means no such stop or no cell.
std::uint16_t ztfLayoutIndex::GetRowOfStop(std::int32_t stop) const {
  if (stop < 0 || static_cast<std::size_t>(stop) >= m_stops.size()) return 0;
  const Cell* cell = CellOf(m_stops[static_cast<std::size_t>(stop)]);
  if (cell == nullptr) return 0;
  // Without a shown-row count the cell's fixed limit is the answer, and the form is not asked.
  if (cell->shownRows == 0) return cell->rowLimit;
  std::uint16_t rows = 0;
  if (m_form != nullptr) {
    zbsStatus st = zbs::kOk;
    rows = m_form->GetRowCount(&st, cell->table, 0);
    if (st != zbs::kOk) rows = 0;
  }
  // At least the shown rows count as reachable, even if fewer are filled or the row count failed.
  // Unscrolled with 5 shown rows, 12 rows give 12 and 3 rows give 5.
  return static_cast<std::uint16_t>(ScrollOf(cell->table) + std::max<std::uint16_t>(rows, cell->shownRows));
}

// Gives a move's answer; the status of a move that ended is success.
static zbsStatus Answer(ztfLayoutMove* answer, ztfLayoutMove where) {
  *answer = where;
  return zbs::kOk;
}

// Looks for the stop covering x, both edges included, and relies on a line's stops running from
// left to right. Mode 0 accepts only such a hit, mode 1 also a near stop, and mode 2 does the same
// among the cell stops of one table. The value in found is set only for kFound and kFoundNearby.
zbsStatus ztfLayoutIndex::FindInLine(std::uint16_t x, std::uint16_t line, int mode, int direction,
                                     std::uint16_t table, std::int32_t* found, ztfLayoutMove* answer) const {
  if (line >= m_lines.size()) return zbs::kRange;
  std::uint32_t begin = 0, end = 0;
  LineStops(line, &begin, &end);
  std::int32_t leftOfX = -1;
  for (std::uint32_t i = begin; i < end; ++i) {
    const Stop& s = m_stops[i];
    if (mode == 2) {
      const Cell* cell = (s.flags & kStopCell) != 0 ? CellOf(s) : nullptr;
      if (cell == nullptr || cell->table != table) continue;
    }
    // Kept as the fallback in case x lies in a gap or past the last stop.
    if (s.right < x) {
      leftOfX = static_cast<std::int32_t>(i);
      continue;
    }
    if (s.left <= x) {
      *found = static_cast<std::int32_t>(i);
      return Answer(answer, ztfLayoutMove::kFound);
    }
    // The first stop right of x.
    if (mode == 0) return Answer(answer, ztfLayoutMove::kNotFound);
    *found = direction == ztfDirection::kRight && leftOfX >= 0 ? leftOfX : static_cast<std::int32_t>(i);
    return Answer(answer, ztfLayoutMove::kFoundNearby);
  }
  // Every stop considered ends before x, so the last of them is the nearest, whatever the
  // direction.
  if (mode != 0 && leftOfX >= 0) {
    *found = leftOfX;
    return Answer(answer, ztfLayoutMove::kFoundNearby);
  }
  return Answer(answer, ztfLayoutMove::kNotFound);
}

// Starts from the given stop, or with -1 from the stop of field, row and table. Left and right
// follow the order of the stop table and so run on across lines; up and down look in the next line
// that may be shown.
zbsStatus ztfLayoutIndex::Move(int direction, std::int32_t stop, std::uint16_t field, std::uint16_t row,
                               std::uint16_t table, std::int32_t* found, ztfLayoutMove* answer) {
  zbsStatus st = Refresh();
  if (st != zbs::kOk) return st;
  const std::int32_t count = static_cast<std::int32_t>(m_stops.size());
  if (count == 0) return Answer(answer, ztfLayoutMove::kNotFound);
  if (stop == -1) stop = StopOf(field, row, table);
  if (stop < 0 || stop >= count) return Answer(answer, ztfLayoutMove::kNotFound);
  switch (direction) {
    case ztfDirection::kLeft:
    case ztfDirection::kRight: {
      const std::int32_t step = direction == ztfDirection::kLeft ? -1 : 1;
      for (std::int32_t i = stop + step; i >= 0 && i < count; i += step) {
        if (IsVisible(m_stops[static_cast<std::size_t>(i)])) {
          *found = i;
          return Answer(answer, ztfLayoutMove::kFound);
        }
      }
      return Answer(answer, ztfLayoutMove::kAtBoundary);
    }
    case ztfDirection::kUp:
    case ztfDirection::kDown: {
      const Stop& s = m_stops[static_cast<std::size_t>(stop)];
      const std::int32_t step = direction == ztfDirection::kUp ? -1 : 1;
      const std::int32_t lines = static_cast<std::int32_t>(m_lines.size());
      for (std::int32_t l = s.line + step; l >= 0 && l < lines; l += step) {
        if (!m_showHidden && m_lines[static_cast<std::size_t>(l)].hidden) continue;
        // Aims from the middle of the stop: edges 10 and 21 give x 15. Between stops at 1 to 12
        // and 18 to 30, a move down then takes the left one and a move up the right one.
        const auto x = static_cast<std::uint16_t>((std::uint32_t{s.left} + s.right) / 2);
        return FindInLine(x, static_cast<std::uint16_t>(l), 1,
                          direction == ztfDirection::kUp ? 4 : ztfDirection::kRight, 0, found, answer);
      }
      return Answer(answer, ztfLayoutMove::kAtBoundary);
    }
    default:
      return Answer(answer, ztfLayoutMove::kAtBoundary);
  }
}

// Turns the result of Move into a kind: 0 at the edge of the layout, 2 for a field cell with its
// table in key, 4 for an item, and 1 for anything else or a failure.
zbsStatus ztfLayoutIndex::Neighbour(int direction, std::uint16_t field, std::uint16_t row, std::uint16_t table,
                                    int* kind, std::uint16_t* item, std::uint16_t* key) {
  std::int32_t found = -1;
  ztfLayoutMove answer = ztfLayoutMove::kNotFound;
  const zbsStatus st = Move(direction, -1, field, row, table, &found, &answer);
  if (st != zbs::kOk) {
    *kind = 1;
    return st;
  }
  if (answer == ztfLayoutMove::kAtBoundary) {
    *kind = 0;
  } else if (answer == ztfLayoutMove::kFound || answer == ztfLayoutMove::kFoundNearby) {
    const Stop& s = m_stops[static_cast<std::size_t>(found)];
    *kind = 1;
    if ((s.flags & kStopField) != 0) {
      *kind = 2;
      *key = CellOf(s)->table;
    } else if ((s.flags & kStopItem) != 0) {
      *kind = 4;
      *item = s.ref;
    }
  } else {
    *kind = 1;
  }
  return zbs::kOk;
}

// The caret move of the form editor. A move up or down inside the table
// that is asked for stays in the cell's column: past the column's last shown
// row it wraps to the line of the column's first shown row and the rows go
// on by the shown-row count (and the reverse upwards). Rows beyond the rows
// the layout shows are folded onto them first, and the answer unfolded.
zbsStatus ztfLayoutIndex::FindStop(int direction, std::uint16_t field, std::uint16_t row,
                                   std::uint16_t fieldTable, std::uint16_t requestedTable, int* kind,
                                   std::uint16_t* outField, std::uint16_t* outRow) {
  *kind = 1;
  zbsStatus st = Refresh();
  if (st != zbs::kOk) return st;
  if (m_stops.empty()) return zbs::kOk;
  const std::uint16_t scroll = ScrollOf(requestedTable);

  std::int32_t stop = StopOf(field, row, fieldTable);
  std::uint16_t rowOffset = 0;
  // Unscrolled with 5 shown rows, row 12 has no stop of its own: back is 11, folded is 2 and
  // rowOffset is 10. A move down to shown row 3 is then answered as row 13.
  if (stop < 0 && row != 0) {
    const std::int32_t first = FirstCellOf(field);
    if (first < 0) return zbs::kOk;
    const std::uint16_t shown = m_cells[static_cast<std::size_t>(first)].shownRows;
    // Also keeps the remainder below from dividing by zero.
    if (shown == 0) return zbs::kOk;
    const auto back = static_cast<std::uint16_t>(row - scroll - 1);
    const auto folded = static_cast<std::uint16_t>(back % shown + 1 + scroll);
    rowOffset = static_cast<std::uint16_t>(row - folded);
    stop = StopOf(field, folded, fieldTable);
  }
  if (stop < 0 || static_cast<std::size_t>(stop) >= m_stops.size()) return zbs::kOk;

  const Stop& s = m_stops[static_cast<std::size_t>(stop)];
  std::int32_t found = -1;
  std::int32_t wrap = 0;
  ztfLayoutMove answer = ztfLayoutMove::kNotFound;
  // Only a move up or down that starts in a cell of the requested table keeps to the column; all
  // others go through Move.
  if (fieldTable == requestedTable && (s.flags & kStopCell) != 0 &&
      (direction == ztfDirection::kUp || direction == ztfDirection::kDown)) {
    const std::int32_t shown = CellOf(s)->shownRows;
    std::int32_t target = s.line;
    if (direction == ztfDirection::kDown) {
      if (s.span < 0) {
        // The row the caret stands in, not its folded place, decides
        // whether the column has a further row.
        if (row >= GetRowOfStop(stop)) {
          *kind = 0;
          return zbs::kOk;
        }
        target = s.line + s.span + 1;
        // The landing cell has shown row 1, so the count is added: from row 5 of 5 shown,
        // unscrolled, the answer is 1 + 5 = row 6.
        wrap = shown;
      } else {
        target = s.line + 1;
      }
    } else {
      if (s.span >= 1) {
        if (row < 2) {
          *kind = 0;
          return zbs::kOk;
        }
        target = s.line + s.span - 1;
        wrap = -shown;
      } else {
        target = s.line - 1;
      }
    }
    if (target < 0 || target >= static_cast<std::int32_t>(m_lines.size())) {
      answer = ztfLayoutMove::kAtBoundary;
    } else {
      const auto x = static_cast<std::uint16_t>((std::uint32_t{s.left} + s.right) / 2);
      st = FindInLine(x, static_cast<std::uint16_t>(target), 2,
                      direction == ztfDirection::kDown ? ztfDirection::kRight : 4, requestedTable, &found, &answer);
    }
  } else {
    // The stop is passed on because it may be the folded one, which Move could not find from the
    // unfolded row.
    st = Move(direction, stop, field, row, fieldTable, &found, &answer);
  }
  // A line past the last is no stop, as nothing found is.
  if (st == zbs::kRange) return zbs::kOk;
  if (st != zbs::kOk) return st;

  if (answer == ztfLayoutMove::kAtBoundary) {
    *kind = 0;
  } else if (answer == ztfLayoutMove::kFound || answer == ztfLayoutMove::kFoundNearby) {
    *kind = 0;
    // Kind 0 stays when the stop reached is no field cell of the requested table; outField and
    // outRow are written only with kind 3.
    const Stop& to = m_stops[static_cast<std::size_t>(found)];
    const Cell* cell = (to.flags & kStopField) != 0 ? CellOf(to) : nullptr;
    if (cell != nullptr && cell->table == requestedTable) {
      *kind = 3;
      *outField = cell->field;
      *outRow = static_cast<std::uint16_t>(cell->shownRow + rowOffset + scroll + wrap);
    }
  }
  return zbs::kOk;
}

// Works for a form handed in directly, even with no table set, in which case the layout number
// last read is used. Binding another form here makes the next Refresh bind the table's own form
// again.
zbsStatus ztfLayoutIndex::GetStopWidth(ztfForm* form, std::uint16_t field, bool inTable, std::uint16_t* width) {
  *width = 0;
  if (form == nullptr) return zbs::kBadArgument;
  if (form != m_form || !m_positioned) {
    const zbsStatus st = Bind(form, m_table != nullptr ? m_table->GetLayoutNumber() : m_layout);
    if (st != zbs::kOk) return st;
  }
  const std::int32_t stop = CellStopOf(field, inTable ? 1 : 0);
  if (stop < 0) return zbs::kRange;
  // Both edges belong to the stop, hence the added 1: edges 10 and 14 give a width of 5.
  const Stop& s = m_stops[static_cast<std::size_t>(stop)];
  *width = static_cast<std::uint16_t>(s.right - s.left + 1);
  return zbs::kOk;
}

// Reports the stop's own hidden flag, whether or not hidden parts are being shown. Rows are not
// folded here as in FindStop, so a row outside the shown ones gives kRange.
zbsStatus ztfLayoutIndex::IsHidden(std::uint16_t field, std::uint16_t row, std::uint16_t table, bool* hidden,
                                   int* kind) {
  *hidden = false;
  *kind = 0;
  const zbsStatus st = Refresh();
  if (st != zbs::kOk) return st;
  const std::int32_t stop = StopOf(field, row, table);
  if (stop < 0) return zbs::kRange;
  const Stop& s = m_stops[static_cast<std::size_t>(stop)];
  *hidden = (s.flags & kStopHidden) != 0;
  *kind = (s.flags & kStopItem) != 0 ? 4 : 3;
  return zbs::kOk;
}
