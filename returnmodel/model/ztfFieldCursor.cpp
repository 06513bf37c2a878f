/*
 * Walks the positions of a form definition's field order block and hands each candidate field to a
 * filter until one is accepted or the block ends. Attach must succeed before a move can find
 * anything. The public moves all run through Move, which opens the block, picks a start with Enter
 * or Step, loops over the filter, has Describe fill in the result and closes the block again.
 * Position, column, row and list shape stay in the cursor between calls, so MoveNext can resume
 * where the last move stopped.
 */
#include "returnmodel/model/ztfFieldCursor.h"

#include <algorithm>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"

namespace {

constexpr std::uint16_t kOpenEndedRows = 0xFFF0;

}  // namespace

std::uint16_t ztfGetNextFieldAnswer(ztfFormBase* form, std::uint16_t field) {
  if (form == nullptr || field == 0) return 0;
  zbsStatus status = 0;
  const std::uint8_t type = form->GetFieldType(&status, field);
  // A failed type lookup answers 0, which a caller cannot tell from an ordinary field.
  if (status != 0) return 0;
  return type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2 ? type : 0;
}

// ---------------------------------------------------------------------------
// Filters

zbsStatus ztfFieldFilter::Accept(std::uint16_t, std::uint16_t, bool* accept) {
  *accept = true;
  return 0;
}

// One shared bit is enough to satisfy a mask, but both nonzero masks must be satisfied. With entry
// mask 0x0018, entry flags 0x0010 pass and 0x0001 are refused. A field without an entry has no
// bits to offer, so it passes only when both masks are 0.
zbsStatus ztfFlagFilter::Accept(std::uint16_t field, std::uint16_t row, bool* accept) {
  *accept = false;
  if (m_form == nullptr) return zbs::kNullItem;
  zbsStatus st = m_form->Lock();
  if (st != 0) return st;
  // The entry is read only while the form's lock is held; the pointer must not be kept past the
  // unlock below.
  const ztfField* entry = m_form->GetField(&st, field, row, true);
  if (st == 0) {
    if (entry != nullptr) {
      const bool refusedByEntry = m_entryMask != 0 && (entry->GetFlags() & m_entryMask) == 0;
      const bool refusedByCell = m_cellMask != 0 && (entry->GetValue().GetFlags() & m_cellMask) == 0;
      *accept = !refusedByEntry && !refusedByCell;
    } else {
      *accept = m_entryMask == 0 && m_cellMask == 0;
    }
  }
  (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  return st;
}

// ---------------------------------------------------------------------------
// ztfFieldCursor

// a cursor that cannot attach has no fields and walks none.
ztfFieldCursor::ztfFieldCursor(ztfForm* form, ztfFieldFilter* filter) { (void)Attach(form, filter); }

// Keeps plain pointers to the form and the filter, so both must outlive the cursor or be replaced
// by another Attach. The block is opened here only to learn its status, since Move opens it again
// for itself.
zbsStatus ztfFieldCursor::Attach(ztfForm* form, ztfFieldFilter* filter) {
  m_form = form;
  m_filter = filter != nullptr ? filter : &m_acceptAll;
  m_position = kNoPlace;
  zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  m_order.SetPrimaryOwner(definition);
  if (definition == nullptr) return zbs::kNullItem;
  const zbsStatus st = m_order.Open();
  if (st == 0) (void)m_order.Close();  // closing after a read loses nothing
  return st;
}

// Needs an attached form with a definition, which Move checks before any walk gets here.
zbsStatus ztfFieldCursor::GetListRows(std::uint16_t table, std::uint16_t* rows) {
  *rows = 0;
  zfdFormDef* definition = m_form->GetDefinition();
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  const zfdTableRecordView record = definition->GetTableView(table);
  // The limit is copied out while the definition is locked, because the form's row count is asked
  // for only after the lock is released.
  const std::uint16_t word = record.IsPresent() ? record.GetRowLimit() : 0;
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (!record.IsPresent()) return zfd::kFieldNotFound;
  if (word != kOpenEndedRows) {
    *rows = word;
    return 0;
  }
  const std::uint16_t count = m_form->GetRowCount(&st, table, 0);
  // An open-ended table with 0 rows still counts as 1, so its first row can be reached. A fixed
  // limit of 0 stays 0, and Enter then skips the list.
  if (st == 0) *rows = std::max<std::uint16_t>(count, 1);
  return st;
}

// An unbound or empty list gives 0 columns and 0 rows with status 0, which Enter treats as
// something to skip, not as an error. The first column alone decides the table, so the row count
// is applied to the whole list.
zbsStatus ztfFieldCursor::ListShape(std::uint16_t p, std::uint16_t* columns, std::uint16_t* rows) {
  zfdWordListRecord list;
  m_order.GetPositionList(p, list);
  *columns = list.IsBound() ? list.GetCount() : 0;
  *rows = 0;
  if (*columns == 0) return 0;
  zfdFormDef* definition = m_form->GetDefinition();
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  const std::uint16_t table = definition->FindTableOfField(list.GetAt(0));
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  // Columns outside any table stand for one row.
  if (table == 0) {
    *rows = 1;
    return 0;
  }
  return GetListRows(table, rows);
}

// On any false return the cursor has no place; status tells a failure from the plain end of the
// block. A plain position leaves column and row untouched, because Current reads them only for
// lists.
bool ztfFieldCursor::Enter(zbsStatus* status, std::uint32_t p, bool forward) {
  const std::uint32_t count = m_order.GetPositionCount();
  for (;;) {
    if (p >= count) {
      m_position = kNoPlace;
      return false;
    }
    m_position = p;
    if (m_order.IsPlainPosition(static_cast<std::uint16_t>(p)) != 0) return true;
    *status = ListShape(static_cast<std::uint16_t>(p), &m_columns, &m_rows);
    if (*status != 0) {
      m_position = kNoPlace;
      return false;
    }
    if (m_columns != 0 && m_rows != 0) break;
    // An empty list is passed over.
    if (!forward && p == 0) {
      m_position = kNoPlace;
      return false;
    }
    p = forward ? p + 1 : p - 1;
  }
  // Columns count from 0 and rows from 1. A list of 3 columns and 5 rows is entered at column 0,
  // row 1 going forward, and at column 2, row 5 going backward.
  m_column = forward ? 0 : static_cast<std::uint16_t>(m_columns - 1);
  m_row = forward ? 1 : m_rows;
  return true;
}

// Relies on the stored shape matching the current list position. With 2 columns and 3 rows, a
// forward step from column 1, row 1 lands on column 0, row 2; from column 1, row 3 it leaves the
// list for the next position.
bool ztfFieldCursor::Step(zbsStatus* status, bool forward) {
  if (m_position == kNoPlace) return false;
  const std::uint32_t p = m_position;
  if (m_order.IsPlainPosition(static_cast<std::uint16_t>(p)) == 0) {
    if (forward) {
      if (m_column + 1 < m_columns) {
        ++m_column;
        return true;
      }
      if (m_row < m_rows) {
        ++m_row;
        m_column = 0;
        return true;
      }
    } else {
      if (m_column > 0) {
        --m_column;
        return true;
      }
      if (m_row > 1) {
        --m_row;
        m_column = static_cast<std::uint16_t>(m_columns - 1);
        return true;
      }
    }
  }
  if (!forward && p == 0) {
    m_position = kNoPlace;
    return false;
  }
  return Enter(status, forward ? p + 1 : p - 1, forward);
}

// Call only with a valid place, since the position is narrowed to 16 bits without a check for the
// no-place value.
void ztfFieldCursor::Current(std::uint16_t* field, std::uint16_t* row) const {
  const auto p = static_cast<std::uint16_t>(m_position);
  if (m_order.IsPlainPosition(p) != 0) {
    m_order.GetPosition(p, field, row);
    return;
  }
  zfdWordListRecord list;
  m_order.GetPositionList(p, list);
  *field = list.GetAt(m_column);
  *row = m_row;
}

zbsStatus ztfFieldCursor::Describe(ztfCursorPlace* place) {
  Current(&place->field, &place->row);
  place->found = 1;
  zfdFormDef* definition = m_form->GetDefinition();
  const zbsStatus st = definition->Lock();
  if (st != 0) return st;
  // A field without a definition record is still reported as found, with table and head left at 0.
  if (const zfdFieldRecordView record = definition->GetFieldView(place->field); record.IsPresent()) {
    const std::uint8_t type = record.GetValueType();
    if (record.IsInTable()) place->table = definition->FindTableOfField(place->field);
    if (type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2) {
      place->head = place->field;
    } else if (type == zfd::kTypeCheck) {
      // The head of a group of check marks is the field before its marks.
      for (std::uint16_t f = static_cast<std::uint16_t>(place->field - 1); f >= 1; --f) {
        const zfdFieldRecordView before = definition->GetFieldView(f);
        // A gap in the field numbers ends the search, leaving the head at 0.
        if (!before.IsPresent()) break;
        if (before.GetValueType() != zfd::kTypeCheck) {
          // If fields 11 and 12 are check marks and field 10 is not, a search from 12 passes 11
          // and stops with head 10.
          place->head = f;
          break;
        }
      }
    }
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return 0;
}

zbsStatus ztfFieldCursor::Move(Start start, std::uint16_t field, std::uint16_t row, ztfCursorPlace* place) {
  *place = ztfCursorPlace{};
  if (m_form == nullptr || m_form->GetDefinition() == nullptr) return zbs::kNullItem;
  // From here on errors must leave through the end of the function, not by an early return, so
  // that the block is closed again.
  zbsStatus st = m_order.Open();
  if (st != 0) return st;

  const bool forward = start != Start::kLast && start != Start::kBefore;
  bool have = false;
  const std::uint32_t count = m_order.GetPositionCount();
  switch (start) {
    case Start::kFirst:
      have = Enter(&st, 0, true);
      break;
    case Start::kLast:
      have = count != 0 && Enter(&st, count - 1, false);
      break;
    case Start::kNext:
      if (m_position != kNoPlace && m_position < count &&
          m_order.IsPlainPosition(static_cast<std::uint16_t>(m_position)) == 0) {
        // The rows of an open-ended table may have changed since.
        std::uint16_t columns = 0;
        std::uint16_t rows = 0;
        st = ListShape(static_cast<std::uint16_t>(m_position), &columns, &rows);
        // If the table grew from 3 rows to 4 while the cursor stood at the end of row 3, the fresh
        // shape lets Step go on to row 4 instead of leaving the list.
        m_columns = columns;
        m_rows = rows;
      }
      // The no-place value is the largest 32-bit number, so it fails this comparison and a
      // finished walk does not start over.
      if (st == 0) have = m_position < count && Step(&st, true);
      break;
    case Start::kAfter:
    case Start::kBefore: {
      std::uint16_t secondary = 0;
      const std::uint16_t p = m_order.FindPosition(field, row, &secondary);
      // A result at or beyond the position count means the field and row have no position; the
      // move then finds nothing.
      m_position = p < count ? p : kNoPlace;
      if (m_position != kNoPlace && m_order.IsPlainPosition(p) == 0) {
        st = ListShape(p, &m_columns, &m_rows);
        zfdWordListRecord list;
        m_order.GetPositionList(p, list);
        // The column from the lookup serves only as a fallback; the loop below replaces it when
        // the field itself is in the list.
        m_column = secondary;
        for (std::uint16_t c = 0; c < list.GetCount(); ++c) {
          if (list.GetAt(c) == field) {
            m_column = c;
            break;
          }
        }
        // Row 0 is taken as row 1. A row beyond the list's current rows drops the place, so the
        // move reports nothing.
        m_row = row != 0 ? row : 1;
        if (m_column >= m_columns || m_row > m_rows) m_position = kNoPlace;
      }
      // The given field is only the starting point: the step comes before the filter is asked.
      if (st == 0) have = Step(&st, forward);
      break;
    }
  }

  // Refused fields are stepped over in the direction of the move. On acceptance the cursor stays
  // on the reported field, from which the next MoveNext goes on.
  while (have && st == 0) {
    std::uint16_t f = 0;
    std::uint16_t r = 0;
    Current(&f, &r);
    bool accept = false;
    st = m_filter->Accept(f, r, &accept);
    if (st != 0) break;
    if (accept) {
      st = Describe(place);
      break;
    }
    have = Step(&st, forward);
  }
  (void)m_order.Close();  // closing after a read loses nothing
  return st;
}

zbsStatus ztfFieldCursor::MoveFirst(ztfCursorPlace* place) { return Move(Start::kFirst, 0, 0, place); }
zbsStatus ztfFieldCursor::MoveLast(ztfCursorPlace* place) { return Move(Start::kLast, 0, 0, place); }
zbsStatus ztfFieldCursor::MoveNext(ztfCursorPlace* place) { return Move(Start::kNext, 0, 0, place); }
// Replaces whatever place the cursor had, so a later MoveNext continues from the field found here.
zbsStatus ztfFieldCursor::MoveNextAfter(std::uint16_t field, std::uint16_t row, ztfCursorPlace* place) {
  return Move(Start::kAfter, field, row, place);
}
zbsStatus ztfFieldCursor::MovePreviousBefore(std::uint16_t field, std::uint16_t row, ztfCursorPlace* place) {
  return Move(Start::kBefore, field, row, place);
}
