// ztfLayoutIndex: which field lies left, right, above or below another one
// on a form page, answered from the page's stop layout (block 9140 + the
// layout number of the page's table object).
//
// The block holds, after a 38-byte header whose word at byte 2 is 1, four
// tables. Their counts are the 16-bit words at bytes 14, 16, 18 and 20, and
// their offsets the 32-bit words at bytes 22, 26, 30 and 34 (all
// little-endian, from the block's first byte):
//   field stops   4 bytes {field, stop}, sorted by field
//   cell records 12 bytes {field, shown row, table, row limit, shown rows
//                          (8-bit), spare, stop}, sorted by field then row
//   lines         8 bytes; byte 5 bit 7 hides the line, the word at byte 6
//                 is the line's first stop (a line runs to the next line's)
//   stops        10 bytes {left, right, flags, span (signed 8-bit), line,
//                          cell record or item value}
// Stop flags: 0x01 an item, 0x02 a field, 0x04 a table cell, 0x08 hidden.
// Every field or cell stop names a cell record; a field outside tables has
// one of table 0 and row 0.
//
// The tables are read once per form and checked as a whole: a count that
// overruns the block, an index that points past its table or lines whose
// first stops go backwards make the block damaged (120); nothing is read
// from it then.
#pragma once

#include <cstdint>
#include <vector>

#include "formlib/zfdDefinitionRecords.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"

class zfdFormDef;
class ztfForm;
class ztfTableGeometry;

// Where a move or a look-up along a line ended: the answer of Move and
// FindInLine beside their status.
enum class ztfLayoutMove { kAtBoundary, kNotFound, kFound, kFoundNearby };

// Directions of moves.
namespace ztfDirection {
inline constexpr int kUp = 0;
inline constexpr int kDown = 1;
inline constexpr int kLeft = 2;
inline constexpr int kRight = 3;
}  // namespace ztfDirection

class ztfLayoutIndex : public zbsObject {
 public:
  static constexpr std::uint8_t kStopItem = 0x01;
  static constexpr std::uint8_t kStopField = 0x02;
  static constexpr std::uint8_t kStopCell = 0x04;
  static constexpr std::uint8_t kStopHidden = 0x08;

  // Stop reference: the cell record of a field or cell stop, else the item value.
  using Stop = zfdStopLayout::Stop;
  using Cell = zfdStopLayout::Cell;
  using Line = zfdStopLayout::Line;

  explicit ztfLayoutIndex(ztfTableGeometry* table = nullptr) : m_table(table) {}

  // A new table object; the layout is read again on the next query.
  void SetTable(ztfTableGeometry* table);
  ztfTableGeometry* GetTable() const { return m_table; }

  // Takes the table object's form (reading its layout when the form
  // changed) and show-hidden flag: 10250 without table object or form.
  ZBS_NODISCARD zbsStatus Refresh();

  // which 0 the first stop, 1 the last, skipping hidden stops unless shown.
  // Kind 1 none, 2 a field stop (key: its table), 4 an item stop (item: its
  // value). 10250 for another value of which.
  ZBS_NODISCARD zbsStatus GetEnd(int which, int* kind, std::uint16_t* item, std::uint16_t* key);
  // The first (direction 0) or last (1) visible field stop of the table:
  // kind 3 with its field and shown row (direction 1: its row limit), else
  // kind 1.
  ZBS_NODISCARD zbsStatus FindField(std::uint16_t table, int direction, int* kind, std::uint16_t* first,
                                    std::uint16_t* second);
  // The stop of a field (row 0) or of a cell (row less the table's scroll
  // offset); -1 when there is none. Needs a refreshed index.
  std::int32_t StopOf(std::uint16_t field, std::uint16_t row, std::uint16_t table) const;
  // From a stop (-1: the stop of field, row, table) one step in a direction:
  // *answer at a boundary, not found, found or found nearby, with the stop
  // found in *found (unchanged otherwise); the status is a failure of Refresh.
  ZBS_NODISCARD zbsStatus Move(int direction, std::int32_t stop, std::uint16_t field, std::uint16_t row,
                               std::uint16_t table, std::int32_t* found, ztfLayoutMove* answer);
  // The stop of a line under x: *answer found on it, found nearby or not
  // found; zbs::kRange for a line past the last. Mode 0 only a stop under x, 1 any, 2 only cells of
  // the table; direction 3 prefers the last stop left of x.
  ZBS_NODISCARD zbsStatus FindInLine(std::uint16_t x, std::uint16_t line, int mode, int direction,
                                     std::uint16_t table, std::int32_t* found, ztfLayoutMove* answer) const;
  // Move from the stop of (field, row, table): kind 0 at a boundary, 1 not
  // found, 2 a field stop (key: its table), 4 an item stop (item: value).
  ZBS_NODISCARD zbsStatus Neighbour(int direction, std::uint16_t field, std::uint16_t row, std::uint16_t table,
                                    int* kind, std::uint16_t* item, std::uint16_t* key);
  // The caret move inside and between tables (see the source): kind 0 no
  // move, 1 nothing found, 3 the field and row to go to.
  ZBS_NODISCARD zbsStatus FindStop(int direction, std::uint16_t field, std::uint16_t row,
                                   std::uint16_t fieldTable, std::uint16_t requestedTable, int* kind,
                                   std::uint16_t* outField, std::uint16_t* outRow);
  // Width of the field's stop (in-table: the stop of its row-1 cell) on the
  // given form: 6 without form, 5 without stop.
  ZBS_NODISCARD zbsStatus GetStopWidth(ztfForm* form, std::uint16_t field, bool inTable, std::uint16_t* width);
  // The last row the stop's column reaches: the table's scroll offset plus
  // the larger of its row count and shown rows, or the record's row limit.
  std::uint16_t GetRowOfStop(std::int32_t stop) const;
  // The stop's hidden bit and kind (3 field, 4 item); 5 without stop.
  ZBS_NODISCARD zbsStatus IsHidden(std::uint16_t field, std::uint16_t row, std::uint16_t table, bool* hidden,
                                   int* kind);

  // Reads the stop layout of a definition without a form (6 without one):
  // the queries that need no table object (GetStops, GetCells, CellStopOf)
  // then answer from it.
  ZBS_NODISCARD zbsStatus ReadDefinition(zfdFormDef* definition, std::uint16_t layout);
  // The stop of a field outside tables (row 0), or of a table column's cell
  // in that shown row (a row the layout does not list takes the column's
  // first cell); -1 when the layout has none.
  std::int32_t CellStopOf(std::uint16_t field, std::uint16_t row) const;

  // The tables as read (empty before the first refresh).
  const std::vector<Stop>& GetStops() const { return m_stops; }
  const std::vector<Cell>& GetCells() const { return m_cells; }
  const std::vector<Line>& GetLines() const { return m_lines; }
  bool GetShowHidden() const { return m_showHidden; }

 private:
  ZBS_NODISCARD zbsStatus Bind(ztfForm* form, std::uint16_t layout);
  bool IsVisible(const Stop& stop) const { return m_showHidden || (stop.flags & kStopHidden) == 0; }
  // The cell record of a field or cell stop, else null.
  const Cell* CellOf(const Stop& stop) const;
  // The stop range [begin, end) of a line.
  void LineStops(std::uint16_t line, std::uint32_t* begin, std::uint32_t* end) const;
  std::uint16_t ScrollOf(std::uint16_t table) const;
  // Index of the first cell record of the field, -1 when none.
  std::int32_t FirstCellOf(std::uint16_t field) const;

  ztfTableGeometry* m_table;
  ztfForm* m_form = nullptr;  // the last form seen
  std::uint16_t m_layout = 0;
  bool m_positioned = false;
  bool m_showHidden = true;
  using FieldStop = zfdStopLayout::FieldStop;
  std::vector<FieldStop> m_fieldStops;
  std::vector<Cell> m_cells;
  std::vector<Line> m_lines;
  std::vector<Stop> m_stops;
};
