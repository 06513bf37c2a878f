/*
 * Finds the form behind a reference when it is first needed, then steps through its fields and
 * tells what kind each one is. Ensure does the groundwork: it fills m_form and m_cursor, and
 * GetForm, Step and Describe rely on it. Step and StepInTable share StepWith and differ in the
 * cursor they pass, the second using one filtered to a table and a range of rows. The table-cell
 * locator also ties its cursors and layout index to one table object, so BindTable has to run
 * before those depend on the table.
 */
#include "returnmodel/model/ztfFieldLocator.h"

#include <algorithm>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTableGeometry.h"

namespace {

constexpr std::uint8_t kTypeLink23 = 23;

// Kind and group head of a field from its definition entry; the definition
// is locked by the caller.
ZBS_NODISCARD zbsStatus DescribeField(zfdFormDef* definition, std::uint16_t field, ztfFieldDescription* d) {
  const zfdFieldRecordView record = definition->GetFieldView(field);
  if (!record.IsPresent()) return zfd::kFieldNotFound;
  const std::uint8_t type = record.GetValueType();
  d->table = 0;
  d->first = 0;
  d->smartWorksheet = record.IsInSmartWorksheet();
  // Table membership is tested before the type, so a check mark or form reference inside a table
  // is still kind 0.
  if (record.IsInTable()) {
    d->kind = 0;
    d->table = definition->FindTableOfField(field);
  } else if (type == zfd::kTypeFormRef) {
    d->kind = 2;
  } else if (type == kTypeLink23) {
    d->kind = 3;
  } else if (type == zfd::kTypeCheck) {
    d->kind = 4;
    // Walks back over neighbouring check marks to the first field of another type. If field 5 is a
    // number and 6 and 7 are check marks, field 7 gets first = 5. Reaching field 0 or an absent
    // record leaves first at 0.
    for (std::uint16_t f = static_cast<std::uint16_t>(field - 1); f >= 1; --f) {
      const zfdFieldRecordView before = definition->GetFieldView(f);
      if (!before.IsPresent()) break;
      if (before.GetValueType() != zfd::kTypeCheck) {
        d->first = f;
        break;
      }
    }
  } else if (type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2) {
    d->kind = 5;
    d->first = field;
  } else {
    d->kind = 1;
  }
  return zbs::kOk;
}

}  // namespace

// ---------------------------------------------------------------------------
ztfFieldLocator::ztfFieldLocator() = default;

ztfFieldLocator::ztfFieldLocator(zbsStatus* status, const ztfFormReference& reference) {
  if (*status != zbs::kOk) return;
  m_reference = zbs::New<ztfFormReference>(status, reference);
  if (!m_reference) return;
  zbsStatus st = zbs::kOk;
  ztfForm* form = m_reference->Resolve(&st);
  // The result of Resolve stays in the local st, so a form that is not there yet does not fail the
  // construction.
  if (form == nullptr) return;  // made on the first Ensure
  m_form = form;
  m_ownedCursor = zbs::New<ztfFieldCursor>(status, form, nullptr);
  if (!m_ownedCursor) return;
  m_cursor = m_ownedCursor.get();
}

ztfFieldLocator::~ztfFieldLocator() = default;

// Form and cursor are kept as plain pointers and must outlive their use here. The reference is
// kept, but is not consulted while a form is held.
void ztfFieldLocator::Attach(ztfForm* form, ztfFieldCursor* cursor) {
  m_ownedCursor.reset();
  m_form = form;
  m_cursor = cursor;
}

zbsStatus ztfFieldLocator::Ensure() {
  if (m_form == nullptr) {
    if (!m_reference) return ztf::kNotScrolled;
    zbsStatus st = zbs::kOk;
    ztfForm* form = m_reference->Resolve(&st);
    // Creation is tried only when the lookup found nothing and reported no error; a real failure
    // is returned instead.
    if (form == nullptr && st == zbs::kOk) form = m_reference->ResolveOrCreate(&st);
    if (form == nullptr) return st != zbs::kOk ? st : ztf::kNotScrolled;
    m_form = form;
  }
  // Also covers a form attached without a cursor.
  if (m_cursor == nullptr) {
    zbsStatus st = zbs::kOk;
    m_ownedCursor = zbs::New<ztfFieldCursor>(&st, m_form, nullptr);
    if (!m_ownedCursor) return st;
    m_cursor = m_ownedCursor.get();
  }
  return zbs::kOk;
}

ztfForm* ztfFieldLocator::GetForm(zbsStatus* status) {
  if (*status != zbs::kOk) return nullptr;
  // The usual path once both are held: nothing is resolved again.
  if (m_form != nullptr && m_cursor != nullptr) return m_form;
  *status = Ensure();
  return *status == zbs::kOk ? m_form : nullptr;
}

ztfForm* ztfFieldLocator::FindExistingForm(zbsStatus* status) {
  if (*status != zbs::kOk) return nullptr;
  if (m_form == nullptr && m_reference) {
    ztfForm* form = m_reference->Resolve(status);
    if (form == nullptr) return nullptr;
    m_form = form;
  }
  // A form is held at this point, so Ensure only makes the cursor and cannot reach its creating
  // branch.
  if (m_form != nullptr && m_cursor == nullptr) *status = Ensure();
  return *status == zbs::kOk ? m_form : nullptr;
}

zfdFormDef* ztfFieldLocator::GetFormDefinition(zbsStatus* status) {
  // Ensure is not called, so asking for the definition does not make this locator hold a form.
  if (m_form != nullptr) return m_form->GetDefinition();
  if (!m_reference) {
    if (*status == zbs::kOk) *status = ztf::kNotScrolled;
    return nullptr;
  }
  return m_reference->FindFormDefinition(status);
}

ztfFormSetBase* ztfFieldLocator::GetFormSet() const {
  if (m_form != nullptr) return m_form->GetFormSet();
  return m_reference ? m_reference->GetFormSet() : nullptr;
}

zfdFormDefSet* ztfFieldLocator::GetFormSetDefinition() const {
  // The cast gives null both for no form set and for one that is not a ztfFormSet.
  auto* formSet = dynamic_cast<ztfFormSet*>(GetFormSet());
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

zbsStatus ztfFieldLocator::Step(std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                                ztfFieldDescription* description, ztfCaretPoint* position) {
  const zbsStatus st = Ensure();
  if (st != zbs::kOk) return st;
  return StepWith(m_cursor, field, row, backward, found, description, position);
}

zbsStatus ztfFieldLocator::StepWith(ztfFieldCursor* cursor, std::uint16_t field, std::uint16_t row, bool backward,
                                    bool* found, ztfFieldDescription* description, ztfCaretPoint* position) {
  *found = false;
  ztfCursorPlace place;
  zbsStatus st;
  // Field 0 with row 0 means no starting place, so the walk begins at the end it comes from.
  if (field == 0 && row == 0) {
    st = backward ? cursor->MoveLast(&place) : cursor->MoveFirst(&place);
  } else {
    st = backward ? cursor->MovePreviousBefore(field, row, &place) : cursor->MoveNextAfter(field, row, &place);
  }
  // Running off the order is no error: the status is kOk and *found stays false.
  if (st != zbs::kOk || !place.found) return st;
  *found = true;
  if (place.table != 0) {
    *description = ztfFieldDescription{0, place.table, place.head, place.field, place.row};
    // The position is written for table cells only; for other fields it keeps what it held.
    if (position != nullptr) {
      position->first = place.head;
      position->field = place.field;
      position->row = place.row;
    }
    return zbs::kOk;
  }
  // *found is already true here, so a caller has to look at the status before it uses the
  // description.
  st = Describe(place.field, place.row, description);
  // The head the cursor answered replaces the one Describe worked out.
  if (st == zbs::kOk) description->first = place.head;
  return st;
}

zbsStatus ztfFieldLocator::Describe(std::uint16_t field, std::uint16_t row, ztfFieldDescription* description) {
  zbsStatus st = zbs::kOk;
  ztfForm* form = GetForm(&st);
  if (form == nullptr) return st;
  // The form is locked before its definition, and the two are given back in reverse order. When
  // the definition cannot be locked the form is still unlocked.
  if ((st = form->Lock()) != zbs::kOk) return st;
  if ((st = form->LockDefinition()) == zbs::kOk) {
    description->field = field;
    description->row = row;
    st = DescribeField(form->GetDefinition(), field, description);
    (void)form->UnlockDefinition();  // the lock above succeeded
  }
  (void)form->Unlock();  // giving back a held lock cannot fail
  return st;
}

// ---------------------------------------------------------------------------
void ztfTableCellFilter::Set(ztfForm* form, std::uint16_t table, std::uint16_t firstRow, std::uint16_t lastRow) {
  m_form = form;
  m_table = table;
  m_firstRow = firstRow;
  m_lastRow = lastRow;
}

// A refused cell is not an error: the status is kOk with *accept false. Row 0 is refused whatever
// the range.
zbsStatus ztfTableCellFilter::Accept(std::uint16_t field, std::uint16_t row, bool* accept) {
  *accept = false;
  if (m_form == nullptr || m_form->GetDefinition() == nullptr) return zbs::kOk;
  // With rows 2 to 5, row 6 is refused; with first 2 and last 0, row 40 passes.
  if (row < m_firstRow || (m_lastRow != 0 && row > m_lastRow)) return zbs::kOk;
  zfdFormDef* definition = m_form->GetDefinition();
  const zbsStatus st = definition->Lock();
  if (st != zbs::kOk) return st;
  *accept = row != 0 && definition->FindTableOfField(field) == m_table;
  (void)definition->Unlock();  // as above
  return zbs::kOk;
}

zbsStatus ztfTableCursor::SetRange(ztfForm* form, std::uint16_t table, std::uint16_t firstRow,
                                   std::uint16_t lastRow) {
  m_table = table;
  m_filter.Set(form, table, firstRow, lastRow);
  // The filter is a member, so it lives as long as the cursor that is handed its address.
  return Attach(form, &m_filter);
}

// ---------------------------------------------------------------------------
void ztfTableCellCursor::Set(ztfTableGeometry* table, ztfLayoutIndex* index, std::uint16_t tableNumber,
                             bool skipHidden) {
  m_table = table;
  m_index = index;
  m_tableNumber = tableNumber;
  m_skipHidden = skipHidden;
  m_hidden = false;
  SetContainer(table != nullptr ? table->GetForm() : nullptr);
}

// Sets m_hidden for the entry just found. False together with an error in *status means stop,
// which Next and Prev turn into null.
bool ztfTableCellCursor::Skip(zbsStatus* status, ztfField* entry) {
  m_hidden = false;
  if (m_index == nullptr) return false;
  bool hidden = false;
  int kind = 0;
  const zbsStatus st = m_index->IsHidden(entry->GetFieldNumber(), entry->GetRow(), m_tableNumber, &hidden, &kind);
  if (st == zbs::kRange) return false;  // a cell the page does not show is not hidden
  if (st != zbs::kOk) {
    *status = st;
    return false;
  }
  // A hidden cell is passed over only if skipping is on and no table object asks to show hidden
  // cells; otherwise it is returned and WasHidden answers true.
  if (hidden && m_skipHidden && !(m_table != nullptr && m_table->GetShowHidden())) return true;
  m_hidden = hidden;
  return false;
}

ztfField* ztfTableCellCursor::Next(zbsStatus* status) {
  for (;;) {
    ztfField* entry = zfdCellIterator::Next(status);
    if (entry == nullptr || *status != zbs::kOk) return entry;
    // A skipped cell sends the loop on to the next one, so a run of hidden cells is crossed in a
    // single call.
    if (!Skip(status, entry)) return *status == zbs::kOk ? entry : nullptr;
  }
}

ztfField* ztfTableCellCursor::Prev(zbsStatus* status) {
  for (;;) {
    ztfField* entry = zfdCellIterator::Prev(status);
    if (entry == nullptr || *status != zbs::kOk) return entry;
    if (!Skip(status, entry)) return *status == zbs::kOk ? entry : nullptr;
  }
}

// ---------------------------------------------------------------------------
void ztfTableCellLocator::BindTable(ztfTableGeometry* table, bool backward, std::uint16_t rangeStart,
                                    std::uint16_t rangeEnd) {
  m_table = table;
  m_backward = backward;
  m_rangeStart = rangeStart;
  m_rangeEnd = rangeEnd;
  m_rangeCursor.SetTableObject(table);
  m_index.SetTable(table);
  // The active table number is read once, here; after it changes, the cell cursor keeps the old
  // number until it is set again.
  m_cellCursor.Set(table, &m_index, table != nullptr ? table->GetActiveTable() : 0, true);
}

zbsStatus ztfTableCellLocator::StepInTable(std::uint16_t table, std::uint16_t firstRow, std::uint16_t lastRow,
                                           std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                                           ztfFieldDescription* description, ztfCaretPoint* position) {
  *found = false;
  zbsStatus st = Ensure();
  if (st != zbs::kOk) return st;
  // GetHeldForm does not resolve anything, so Ensure has to come first. The range is set anew on
  // each call, and the locator's own cursor is not used.
  if ((st = m_rangeCursor.SetRange(GetHeldForm(), table, firstRow, lastRow)) != zbs::kOk) return st;
  return StepWith(&m_rangeCursor, field, row, backward, found, description, position);
}

zbsStatus ztfTableCellLocator::GetRowLimit(std::uint16_t table, std::uint16_t* rows, bool includeVisible) {
  *rows = 0;
  zbsStatus st = zbs::kOk;
  ztfForm* form = GetForm(&st);
  if (form == nullptr) return st;
  std::uint16_t count = form->GetRowCount(&st, table, 0);
  if (st != zbs::kOk) return st;
  ztfTableShape shape;
  // The extra row is the one still to be added: 3 rows with a maximum of 5 give 4, while 5 of 5
  // stay 5. A maximum of 0xFFF0 is not compared, so the row is added whatever the count.
  if (form->GetTableShape(table, &shape) && (shape.maxRows == 0xFFF0 || count < shape.maxRows)) ++count;
  if (includeVisible && m_table != nullptr) {
    const auto visible =
        static_cast<std::uint16_t>(m_table->GetScroll(table) + m_table->GetVisibleRowCount(table));
    // Scrolled by 10 with 8 rows visible, a count of 4 becomes 18.
    count = std::max(count, visible);
  }
  *rows = count;
  return zbs::kOk;
}

zbsStatus ztfTableCellLocator::Locate(int direction, std::uint16_t field, std::uint16_t row, std::uint16_t table,
                                      bool* found, ztfFieldDescription* description) {
  *found = false;
  int kind = 0;
  std::uint16_t item = 0, key = 0;
  zbsStatus st = m_index.Neighbour(direction, field, row, table, &kind, &item, &key);
  if (st != zbs::kOk) return st;
  // For kind 2 the key is the table number and the rest of the description is zero. For kind 4 the
  // item is a field number, described with row 0. Other kinds leave *found false with an kOk
  // status.
  if (kind == 2) {
    *found = true;
    *description = ztfFieldDescription{0, key, 0, 0, 0};
  } else if (kind == 4) {
    st = Describe(item, 0, description);
    *found = st == zbs::kOk;
  }
  return st;
}
