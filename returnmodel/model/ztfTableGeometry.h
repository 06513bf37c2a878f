// ztfTableGeometry: the table object of a form page as the field editor sees
// it. It knows the form it shows and the layout number of the page, keeps
// one active table with its scroll offset, how many rows of each table the
// view shows, and whether hidden items are shown. Cell rectangles come from
// the page renderer the view attaches (ztfTableBase), when there is one.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"

class ztfForm;
class ztfTableBase;

// A block of a table's cells: its columns (first to last field) in rows
// first to last. A range without rows has lastRow below firstRow.
struct ztfCellRange {
  std::uint16_t firstField = 0;
  std::uint16_t lastField = 0;
  std::uint16_t firstRow = 0;
  std::uint16_t lastRow = 0;
};

class ztfTableGeometry : public zbsObject {
 public:
  ztfTableGeometry() = default;
  ztfTableGeometry(ztfForm* form, std::uint16_t layoutNumber) : m_form(form), m_layout(layoutNumber) {}

  // A new form or layout: no active table, nothing scrolled.
  void SetForm(ztfForm* form, std::uint16_t layoutNumber);
  ztfForm* GetForm() const { return m_form; }
  std::uint16_t GetLayoutNumber() const { return m_layout; }

  // On: another active table is deactivated first and the scroll offset
  // starts at 0. Off: no table is active afterwards (when this one was).
  void SetActiveTable(std::uint16_t table, bool on);
  bool IsActiveTable(std::uint16_t table) const { return table != 0 && m_active == table; }
  std::uint16_t GetActiveTable() const { return m_active; }
  ZBS_NODISCARD zbsStatus SetScroll(std::uint16_t table, std::uint16_t offset);
  // 0 for a table that is not active.
  std::uint16_t GetScroll(std::uint16_t table) const { return IsActiveTable(table) ? m_scroll : 0; }

  // The rows of the table the view shows at once (0 until the view says).
  void SetVisibleRowCount(std::uint16_t table, std::uint16_t rows);
  std::uint16_t GetVisibleRowCount(std::uint16_t table) const;
  std::uint16_t GetFirstVisibleRow(std::uint16_t table) const {
    return static_cast<std::uint16_t>(GetScroll(table) + 1);
  }
  std::uint16_t GetLastVisibleRow(std::uint16_t table) const {
    return static_cast<std::uint16_t>(GetScroll(table) + GetVisibleRowCount(table));
  }

  // The cell ranges of a table of the form: the cells the view shows (the
  // visible rows) and all of the table's cells (rows 1 to the row count, or
  // to the last visible row when that lies beyond). 10250 without a form,
  // 213 for a table the form does not have; the form's status otherwise.
  ZBS_NODISCARD zbsStatus GetCellRanges(std::uint16_t table, ztfCellRange* shown, ztfCellRange* whole) const;

  bool GetShowHidden() const { return m_showHidden; }
  void SetShowHidden(bool on) { m_showHidden = on; }

  // The renderer that answers cell rectangles (not owned; null: none).
  void SetRenderer(ztfTableBase* renderer) { m_renderer = renderer; }
  ztfTableBase* GetRenderer() const { return m_renderer; }
  // The device rectangle of a field's cell in a row: 10250 without a
  // renderer, else the renderer's answer.
  ZBS_NODISCARD zbsStatus GetCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left,
                                      std::int32_t* top, std::int32_t* right, std::int32_t* bottom) const;

 private:
  struct Visible {
    std::uint16_t table;
    std::uint16_t rows;
  };
  ztfForm* m_form = nullptr;
  std::uint16_t m_layout = 0;
  std::uint16_t m_active = 0;
  std::uint16_t m_scroll = 0;
  bool m_showHidden = false;
  std::vector<Visible> m_visible;
  ztfTableBase* m_renderer = nullptr;
};
