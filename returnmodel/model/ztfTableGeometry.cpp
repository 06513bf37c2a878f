/*
 * Works out which rows of a form's tables are on screen and where a cell lies. One scroll offset
 * is shared by the whole object and belongs to the active table, so an inactive table is treated
 * as scrolled to 0. GetCellRanges joins that offset with the table shape and row count from the
 * form, while GetCellRect relies on the attached renderer and needs no form.
 */
#include "returnmodel/model/ztfTableGeometry.h"

#include <algorithm>

#include "formlib/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormRows.h"
#include "returnmodel/model/ztfTableBase.h"

void ztfTableGeometry::SetForm(ztfForm* form, std::uint16_t layoutNumber) {
  m_form = form;
  m_layout = layoutNumber;
  m_active = 0;
  m_scroll = 0;
}

void ztfTableGeometry::SetActiveTable(std::uint16_t table, bool on) {
  if (on) {
    // Activating the table that is already active keeps its scroll offset; a change of table
    // resets it.
    if (m_active != table) {
      m_active = table;
      m_scroll = 0;
    }
  } else if (m_active == table) {
    m_active = 0;
    m_scroll = 0;
  }
}

zbsStatus ztfTableGeometry::SetScroll(std::uint16_t table, std::uint16_t offset) {
  if (!IsActiveTable(table)) return ztf::kNotScrolled;
  m_scroll = offset;
  return zbs::kOk;
}

void ztfTableGeometry::SetVisibleRowCount(std::uint16_t table, std::uint16_t rows) {
  for (Visible& v : m_visible) {
    if (v.table == table) {
      v.rows = rows;
      return;
    }
  }
  m_visible.push_back(Visible{table, rows});
}

std::uint16_t ztfTableGeometry::GetVisibleRowCount(std::uint16_t table) const {
  for (const Visible& v : m_visible) {
    if (v.table == table) return v.rows;
  }
  return 0;
}

zbsStatus ztfTableGeometry::GetCellRect(std::uint16_t field, std::uint16_t row, std::int32_t* left,
                                        std::int32_t* top, std::int32_t* right, std::int32_t* bottom) const {
  *left = *top = *right = *bottom = 0;
  if (m_renderer == nullptr) return ztf::kNotScrolled;
  std::int32_t width = 0, height = 0;
  const zbsStatus st = m_renderer->GetFieldCellRect(field, row, left, top, &width, &height);
  if (st != zbs::kOk) return st;
  *right = *left + width;
  *bottom = *top + height;
  return zbs::kOk;
}

zbsStatus ztfTableGeometry::GetCellRanges(std::uint16_t table, ztfCellRange* shown, ztfCellRange* whole) const {
  // Both outputs are cleared before the first check, so a failed call leaves zero ranges instead
  // of old values.
  if (shown != nullptr) *shown = ztfCellRange();
  if (whole != nullptr) *whole = ztfCellRange();
  if (m_form == nullptr) return ztf::kNotScrolled;
  ztfTableShape shape;
  if (!m_form->GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  zbsStatus st = zbs::kOk;
  const std::uint16_t rows = m_form->GetRowCount(&st, table, 0);
  if (st != zbs::kOk) return st;
  // With scroll 3 and 5 visible rows the shown range is rows 4 to 8; with a visible count of 0 it
  // is 4 to 3, which means no rows. If the form counts 6 rows, the whole range still runs from 1
  // to 8.
  if (shown != nullptr) *shown = ztfCellRange{shape.first, shape.last, GetFirstVisibleRow(table), GetLastVisibleRow(table)};
  if (whole != nullptr) *whole = ztfCellRange{shape.first, shape.last, 1, std::max(rows, GetLastVisibleRow(table))};
  return zbs::kOk;
}
