/*
 * Runs row, scroll and caret commands on one table of a form, reached through a field locator.
 * Open has to succeed first: it caches the table's field range, row limit and settings, then makes
 * the table the active one. After that, row counting, deleting and sorting go to the form, scroll
 * state goes to the table object, and rectangles come from that object's renderer, addressed by
 * the table's field number. Only a table cell locator supplies a table object; with another
 * locator the form commands still work, while scrolling and rectangles answer fallbacks or
 * kNotScrolled.
 */
#include "returnmodel/model/ztfTableEntry.h"

#include <vector>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdLayoutElements.h"
#include "returnmodel/model/ztfColumnComparator.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableBase.h"
#include "returnmodel/model/ztfTableGeometry.h"

namespace {
constexpr std::uint8_t kTypeLink23 = 23;
}  // namespace

// Giving the table back goes through m_locator, which is not owned, so the locator must outlive an
// entry that still holds its table.
ztfTableEntry::~ztfTableEntry() { Hold(false); }

// Null for a missing locator as well as for one of another class, since dynamic_cast passes null
// through; callers need just the one check.
ztfTableGeometry* ztfTableEntry::TableObject() const {
  auto* cells = dynamic_cast<ztfTableCellLocator*>(m_locator);
  return cells != nullptr ? cells->GetTableObject() : nullptr;
}

// An error already in status is kept, so status must be initialised before the call. Without a
// locator the result is null and status is never kOk.
ztfForm* ztfTableEntry::Form(zbsStatus* status) const {
  if (m_locator == nullptr) {
    if (*status == zbs::kOk) *status = ztf::kNotScrolled;
    return nullptr;
  }
  return m_locator->GetForm(status);
}

zbsStatus ztfTableEntry::Open(ztfFieldLocator* locator, std::uint16_t table) {
  // Must come before the members change: Hold finds the table to release through the old locator
  // and table number.
  Hold(false);
  m_locator = locator;
  m_table = table;
  // Cleared up front so that an Open that fails further on leaves no values of the table opened
  // before.
  m_first = m_last = m_maxRows = 0;
  m_hasLinkedForm = 0;
  m_linkedForm = zbsId8();
  m_deletable = m_extraFlag = m_sortable = m_sortColumn = 0;
  m_tableField = 0;

  zbsStatus st = zbs::kOk;
  ztfForm* form = Form(&st);
  if (form == nullptr) return st;
  zfdFormDef* definition = form->GetDefinition();
  if (definition == nullptr) return ztf::kNotScrolled;
  zbsId8 linked;
  if (form->GetLinkedFormKey(table, &linked)) {
    m_hasLinkedForm = 1;
    m_linkedForm = linked;
  }
  ztfTableShape shape;
  if (!form->GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  m_first = shape.first;
  m_last = shape.last;
  m_maxRows = shape.maxRows;
  zbsId8 key;
  form->GetTableKey(table, &key);
  zbsStatus keyStatus = zbs::kOk;
  m_tableField = form->FindFieldNumber(key, &keyStatus);
  // A table without a matching field is still usable. Field 0 then makes the rectangle methods
  // refuse and SetFirstShownRow skip the renderer.
  if (keyStatus != zbs::kOk) m_tableField = 0;

  zfdKeyedElementBlock2165 settings(definition);
  st = settings.Open();
  if (st == zbs::kOk) {
    zfdFiveByteItem record;
    const zbsStatus found = settings.Find(table, record);
    // A table missing from the block is no error: its settings stay 0, so it is neither deletable
    // nor sortable. Other lookup errors are returned after Close, unless Close itself fails.
    if (found == zbs::kOk) {
      m_deletable = record.GetByte0();
      m_extraFlag = record.GetByte1();
      m_sortable = record.GetFlag();
      m_sortColumn = record.GetFlag() != 0 ? record.GetValue() : 0;
    }
    st = settings.Close();
    if (st == zbs::kOk && found != zfd::kNotFound) st = found;
  } else if (st == zfd::kNoBlock || st == zfd::kNoData) {
    if (st == zfd::kNoData) (void)settings.Close();  // an empty block stays fetched
    st = zbs::kOk;
  }
  if (st != zbs::kOk) return st;
  // Held only once everything has been read, so a failed Open leaves no active table behind.
  Hold(true);
  // A table object that does not know the rows its page shows learns them
  // from the renderer's place of the table.
  ztfTableGeometry* geometry = TableObject();
  ztfTableBase* renderer = geometry != nullptr ? geometry->GetRenderer() : nullptr;
  // Only a count of 0 is filled in; a count the table object already has wins. If the renderer
  // cannot answer, the count stays as it is and Open still succeeds.
  if (renderer != nullptr && m_tableField != 0 && geometry->GetVisibleRowCount(m_table) == 0) {
    zbsStatus rows = zbs::kOk;
    const std::uint16_t shown = renderer->GetRowCount(&rows, m_tableField);
    if (rows == zbs::kOk) geometry->SetVisibleRowCount(m_table, shown);
  }
  return zbs::kOk;
}

void ztfTableEntry::Hold(bool on) {
  // Makes repeated calls harmless. A second Hold(true) would otherwise find the table active
  // through this entry, record that as the former state, and the release would then leave it
  // active.
  if (on == (m_holding != 0)) return;
  ztfTableGeometry* table = TableObject();
  if (on) {
    m_wasActive = table != nullptr && table->IsActiveTable(m_table) ? 1 : 0;
    if (table != nullptr) table->SetActiveTable(m_table, true);
    m_holding = 1;
  } else {
    // A table that was active before this entry took hold stays active.
    if (table != nullptr && !m_wasActive) table->SetActiveTable(m_table, false);
    m_holding = 0;
  }
}

std::uint16_t ztfTableEntry::GetRowCount(zbsStatus* status) {
  ztfForm* form = Form(status);
  return form != nullptr ? form->GetRowCount(status, m_table, 0) : 0;
}

// Status must be kOk on entry, and any error met on the way answers false. False alone therefore
// does not tell a protected row from a failure; status does.
bool ztfTableEntry::CanDeleteRow(zbsStatus* status, std::uint16_t row) {
  if (*status != zbs::kOk || !m_deletable) return false;
  ztfForm* form = Form(status);
  if (form == nullptr) return false;
  std::vector<ztfFormBase*> forms;
  zbsStatus st = form->CollectRowForms(m_table, row, &forms);
  if (st != zbs::kOk) {
    *status = st;
    return false;
  }
  if (!forms.empty()) return false;
  return !form->RowHasFlaggedField(status, m_table, row, kDiagnosticMark) && *status == zbs::kOk;
}

zbsStatus ztfTableEntry::DeleteRows(std::uint16_t first, std::uint16_t last, std::uint16_t* firstDeleted,
                                    std::uint16_t* newCount) {
  zbsStatus st = zbs::kOk;
  ztfForm* form = Form(&st);
  if (form == nullptr) return st;
  // Calculated values belong to the calculation: a row holding one stays.
  // Totals of supporting details go with their details, and overridden
  // values are the user's.
  if ((st = form->Lock()) != zbs::kOk) return st;
  bool calculated = false;
  // The row counter is wider than last, because a 16-bit one would wrap from 65535 to 0 and never
  // end. The field loop stays 16-bit and stops on 0, which covers both the wrap and an entry with
  // no table open.
  for (std::uint32_t row = first; row <= last && !calculated && st == zbs::kOk; ++row) {
    for (std::uint16_t field = m_first; field <= m_last && field != 0 && !calculated; ++field) {
      const ztfField* entry = form->GetField(&st, field, static_cast<std::uint16_t>(row), false);
      if (st != zbs::kOk) break;
      // A cell without an entry counts as having no flags and does not block the deletion.
      const std::uint16_t flags = entry != nullptr ? entry->GetFlags() : 0;
      calculated = (flags & ztfEntryFlag::kCalculated) != 0 &&
                   (flags & (ztfEntryFlag::kFromDetails | ztfEntryFlag::kOverride)) == 0;
    }
  }
  (void)form->Unlock();  // the lock above succeeded
  if (st != zbs::kOk) return st;
  // The whole range is examined before anything is deleted, so one calculated value in rows 3 to 5
  // keeps all three rows.
  if (calculated) return ztf::kRowHasCalculatedData;
  if ((st = form->DeleteRows(m_table, first, last)) != zbs::kOk) return st;
  *firstDeleted = first;
  *newCount = form->GetRowCount(&st, m_table, 0);
  return st;
}

zbsStatus ztfTableEntry::Sort() {
  // Open leaves the sort column at 0 unless the table's sort flag is set.
  if (!m_sortable || m_sortColumn == 0) return ztf::kTableNotSortable;
  zbsStatus st = zbs::kOk;
  ztfForm* form = Form(&st);
  if (form == nullptr) return st;
  ztfColumnComparator comparator(form, m_sortColumn);
  return form->SortRows(m_table, &comparator);
}

zbsStatus ztfTableEntry::SetScroll(std::uint16_t row) {
  ztfTableGeometry* table = TableObject();
  // Rows are 1-based and offsets 0-based: row 5 becomes offset 4. Row 0 is refused because row - 1
  // would wrap to 65535.
  if (table == nullptr || row == 0) return ztf::kNotScrolled;
  return table->SetScroll(m_table, static_cast<std::uint16_t>(row - 1));
}

std::uint16_t ztfTableEntry::GetScroll() const {
  ztfTableGeometry* table = TableObject();
  return static_cast<std::uint16_t>((table != nullptr ? table->GetScroll(m_table) : 0) + 1);
}

std::uint16_t ztfTableEntry::GetVisibleRowCount() const {
  ztfTableGeometry* table = TableObject();
  return table != nullptr ? table->GetVisibleRowCount(m_table) : 0;
}

std::uint16_t ztfTableEntry::GetFirstVisibleRow() const {
  ztfTableGeometry* table = TableObject();
  return table != nullptr ? table->GetFirstVisibleRow(m_table) : 1;
}

// Without a table object the first visible row is 1 and the last is 0, an empty range, so
// IsScrolled answers false.
std::uint16_t ztfTableEntry::GetLastVisibleRow() const {
  ztfTableGeometry* table = TableObject();
  return table != nullptr ? table->GetLastVisibleRow(m_table) : 0;
}

zbsStatus ztfTableEntry::GetCellRanges(ztfCellRange* shown, ztfCellRange* whole) const {
  ztfTableGeometry* table = TableObject();
  if (table == nullptr) {
    // Either output may be null; the ones given are reset, so a caller does not read stale ranges
    // after the error.
    if (shown != nullptr) *shown = ztfCellRange();
    if (whole != nullptr) *whole = ztfCellRange();
    return ztf::kNotScrolled;
  }
  return table->GetCellRanges(m_table, shown, whole);
}

zbsStatus ztfTableEntry::MoveCaret(std::uint16_t field, std::uint16_t row, std::uint16_t fieldTable, int direction,
                                   bool* found, ztfCaretTarget* target) {
  auto* cells = dynamic_cast<ztfTableCellLocator*>(m_locator);
  if (cells == nullptr) return ztf::kNotScrolled;
  int kind = 1;
  std::uint16_t toField = 0, toRow = 0;
  zbsStatus st = cells->GetLayoutIndex().FindStop(direction, field, row, fieldTable, m_table, &kind, &toField, &toRow);
  if (st != zbs::kOk) return st;
  if (kind == 0) {
    *found = false;
  } else if (kind == 3) {
    *found = true;
    // The found flag is already true here, even if describing the target fails, so the status has
    // to be checked before the target is used.
    st = DescribeTarget(toField, toRow, target);
  }
  return st;
}

zbsStatus ztfTableEntry::DescribeTarget(std::uint16_t field, std::uint16_t row, ztfCaretTarget* target) {
  zbsStatus st = zbs::kOk;
  ztfForm* form = Form(&st);
  if (form == nullptr) return st;
  if ((st = form->Lock()) != zbs::kOk) return st;
  // The form is locked before its definition and released in reverse order. The field view is read
  // only while both locks are held.
  if ((st = form->LockDefinition()) == zbs::kOk) {
    zfdFormDef* definition = form->GetDefinition();
    const zfdFieldRecordView record = definition->GetFieldView(field);
    if (!record.IsPresent()) {
      st = zfd::kFieldNotFound;
    } else {
      const std::uint8_t type = record.GetValueType();
      std::uint16_t first = 0;
      if (type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2) {
        first = field;
      } else if (type == zfd::kTypeCheck) {
        // Walks back over adjacent check fields to the first field of another type, which heads
        // the group. With field 10 a small integer and 11 and 12 checks, field 12 passes 11 and
        // stops at 10: first is 10 and kind 3, while field 10 itself gives kind 4. A gap in the
        // numbering, or reaching field 1 without a head, leaves first at 0.
        for (std::uint16_t f = static_cast<std::uint16_t>(field - 1); f >= 1; --f) {
          const zfdFieldRecordView before = definition->GetFieldView(f);
          if (!before.IsPresent()) break;
          if (before.GetValueType() != zfd::kTypeCheck) {
            first = f;
            break;
          }
        }
      }
      if (first != 0) {
        target->kind = first == field ? 4 : 3;
      } else {
        target->kind = type == zfd::kTypeFormRef ? 1 : type == kTypeLink23 ? 2 : 0;
      }
      target->first = first;
      target->field = field;
      target->row = row;
    }
    (void)form->UnlockDefinition();  // the lock above succeeded
  }
  (void)form->Unlock();  // giving back a held lock cannot fail
  return st;
}

zbsStatus ztfTableCellReference::Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row) {
  ztfCellPtr cell;  // the value is not kept
  return m_binding.Bind(locator, field, row, &cell);
}

zbsStatus ztfTableCellReference::Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row) {
  ztfCellPtr cell;
  return m_binding.Bind(entry, field, row, &cell);
}

std::uint16_t ztfTableEntry::GetUsedRowCount(zbsStatus* status) {
  ztfForm* form = Form(status);
  return form != nullptr ? form->GetUsedRowCount(status, m_table) : 0;
}

// Row 0 is answered as not in use without asking the form.
bool ztfTableEntry::IsRowInUse(zbsStatus* status, std::uint16_t row) {
  ztfForm* form = Form(status);
  return form != nullptr && row != 0 && form->GetRowState(status, m_table, row) != 0;
}

std::uint16_t ztfTableEntry::FindUsedRow(zbsStatus* status, bool last, std::uint16_t* column) {
  *column = m_first;
  const std::uint16_t rows = GetRowCount(status);
  for (std::uint16_t n = 1; n <= rows && *status == zbs::kOk; ++n) {
    // Searching for the last used row counts down: with 10 rows, n = 1 tests row 10 and n = 2 row
    // 9. An error ends the search with 0 too, so status tells it from a table with no used row.
    const auto row = static_cast<std::uint16_t>(last ? rows + 1 - n : n);
    if (IsRowInUse(status, row)) return row;
  }
  return 0;
}

zbsStatus ztfTableEntry::SetFirstShownRow(std::uint16_t row) {
  // Also guards the code below: it refuses row 0, so row - 1 cannot wrap, and fails without a
  // table object, so the pointer used next is not null.
  const zbsStatus st = SetScroll(row);
  if (st != zbs::kOk) return st;
  ztfTableBase* renderer = TableObject()->GetRenderer();  // SetScroll found the table object
  if (renderer == nullptr || m_tableField == 0) return zbs::kOk;
  // The renderer keeps a single scrolled field and reports first row 0 for other fields, so this
  // table's field is selected before its row is set.
  renderer->SetScrolledField(m_tableField, true);
  return renderer->SetFirstRow(m_tableField, static_cast<std::uint16_t>(row - 1));
}

bool ztfTableEntry::DrawsFrame() const {
  ztfTableGeometry* geometry = TableObject();
  ztfTableBase* renderer = geometry != nullptr ? geometry->GetRenderer() : nullptr;
  if (renderer == nullptr || m_tableField == 0) return false;
  // The place record is built with the renderer's coordinate width, to match the layout it is read
  // from.
  zfdSortedEntry2008 place(renderer->GetCoordWidth());
  return renderer->FindFieldPlace(m_tableField, &place) == zbs::kOk && place.IsScrolling();
}

zbsStatus ztfTableEntry::GetTableRect(zfdRect* rect) const {
  ztfTableGeometry* geometry = TableObject();
  ztfTableBase* renderer = geometry != nullptr ? geometry->GetRenderer() : nullptr;
  if (renderer == nullptr || m_tableField == 0) return ztf::kNotScrolled;
  return renderer->GetFieldRect(m_tableField, rect);
}

zbsStatus ztfTableEntry::GetRowRect(std::uint16_t row, zfdRect* rect) const {
  ztfTableGeometry* geometry = TableObject();
  ztfTableBase* renderer = geometry != nullptr ? geometry->GetRenderer() : nullptr;
  if (renderer == nullptr || m_tableField == 0) return ztf::kNotScrolled;
  return renderer->GetRowRect(m_tableField, row, rect);
}

bool ztfTableEntry::GetCurrentRowArea(zfdRect* rect) const {
  *rect = zfdRect();
  ztfTableGeometry* geometry = TableObject();
  ztfTableBase* renderer = geometry != nullptr ? geometry->GetRenderer() : nullptr;
  if (renderer == nullptr || m_tableField == 0) return false;
  // An empty band counts as none: top 40 and bottom 40 answer false. The rectangle may still have
  // been written then, so the result decides whether to use it.
  return renderer->GetCellRect(m_tableField, rect) == zbs::kOk && rect->right > rect->left &&
         rect->bottom > rect->top;
}
