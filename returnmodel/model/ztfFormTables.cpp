// The field entries, tables and rows of a form: finding entries and values,
// walking the entries, counting, moving, swapping, sorting and deleting the
// rows of tables, row forms and row names, references of reference fields,
// and the persistent objects attached to fields.
#include <algorithm>
#include <new>
#include <vector>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfFieldLink.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

constexpr std::uint16_t kAllEntryFlags = 0xFFFF;
constexpr std::uint8_t kAllCellFlags = 0xFF;
// StoreMovedValue passes this mask for kTypeSmallInt fields and the next one for kTypeSmallInt2
// fields.
constexpr std::uint16_t kSingleChoiceMask = 0x0800;
constexpr std::uint16_t kCountGroupMask = 0x1FAE;
const char kUntitled[] = "Untitled";

// The eight-character form name of a record of block 2150 (the field key
// after it is not read here).
class FormNameItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 2 * zbsId8::kSize; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override {
    // The key changes only when the whole record, both eight-character parts, lies before end.
    if (Accept(address, end, 2 * zbsId8::kSize)) m_key.SetBytes(address);
  }
  const zbsId8& GetKey() const { return m_key; }

 private:
  zbsId8 m_key;
};

// Takes null as no value, so the result of a table lookup can be passed in directly. An entry can
// exist without a value, for instance with flags alone.
bool HoldsValue(const ztfField* entry) {
  return entry != nullptr && (entry->GetFlags() & ztfEntryFlag::kHasValue) != 0;
}

// The definition locked for a scope; the lock's status is kept.
class DefinitionHold {
 public:
  explicit DefinitionHold(zfdFormDef* definition) : m_definition(definition) {
    // A null definition counts as a failed lock, so users need to check only GetStatus before they
    // use the definition.
    m_status = definition != nullptr ? definition->Lock() : zbs::kNullItem;
  }
  ~DefinitionHold() {
    if (m_status == 0) (void)m_definition->Unlock();  // the lock taken above is held, so its release succeeds
  }
  DefinitionHold(const DefinitionHold&) = delete;
  DefinitionHold& operator=(const DefinitionHold&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  zfdFormDef* m_definition;
  zbsStatus m_status;
};

// The form locked for a scope.
class FormHold {
 public:
  // The form must not be null. A failed lock is not given back, so users that depend on the lock
  // have to check GetStatus.
  explicit FormHold(ztfForm* form) : m_form(form), m_status(form->Lock()) {}
  ~FormHold() {
    if (m_status == 0) (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  }
  FormHold(const FormHold&) = delete;
  FormHold& operator=(const FormHold&) = delete;
  zbsStatus GetStatus() const { return m_status; }

 private:
  ztfForm* m_form;
  zbsStatus m_status;
};

}  // namespace

// ---------------------------------------------------------------------------
// Entries

ztfField* ztfForm::FindField(zbsStatus* status, const zbsId8& key, std::uint16_t row, bool any) {
  // Field number 0 means the key is unknown; null is then returned with whatever status
  // FindFieldNumber set.
  const std::uint16_t field = FindFieldNumber(key, status);
  return field != 0 ? GetField(status, field, row, any) : nullptr;
}

zfdValueCell* ztfForm::GetValueCell(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool any) {
  // The lock covers both the lookup and the copy, since the entry belongs to the form's value
  // table. The cell returned is a separate copy that the caller has to free, and it stays usable
  // after the lock is released.
  FormHold hold(this);
  if (hold.GetStatus() != 0) {
    *status = hold.GetStatus();
    return nullptr;
  }
  const ztfField* entry = GetField(status, field, row, any);
  if (entry == nullptr) return nullptr;
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (HoldsValue(entry)) {
    // A text goes into the default heap; a copy that fails gives no cell.
    const zbsStatus copied = cell->InitCopy(entry->GetValue());
    if (copied != 0) {
      FreeValueCell(cell);
      *status = copied;
      return nullptr;
    }
  } else {
    // An entry without a value still gives a cell, with the entry's type and cell flags and a
    // payload of 0. The caller can thus tell an empty field from a missing entry, which gives
    // null.
    cell->Init(entry->GetValue().GetType(), 0, entry->GetValue().GetFlags());
  }
  return cell;
}

zfdValueCell* ztfForm::GetValueCellByKey(zbsStatus* status, const zbsId8& key, std::uint16_t row, bool any) {
  const std::uint16_t field = FindFieldNumber(key, status);
  return field != 0 ? GetValueCell(status, field, row, any) : nullptr;
}

std::uint16_t ztfForm::GetEntryCount() { return m_values->GetCount(); }

ztfField* ztfForm::GetEntryAt(zbsStatus* status, std::uint16_t index) {
  // The entry pointers lead into the value table, so they are handed out only while the caller
  // holds the form locked. An index past the end gives null without an error.
  if (!IsLocked()) {
    *status = ztf::kFormNotLocked;
    return nullptr;
  }
  return index < m_values->GetCount() ? m_values->GetAt(index) : nullptr;
}

// The caller keeps the position in *walk, starting at 0, so several walks can run side by side.
// False means either the end or a failure, so the caller has to set *status to 0 first and look at
// it afterwards.
bool ztfForm::NextEntry(zbsStatus* status, std::uint16_t* field, std::uint16_t* row, ztfField** entry,
                        std::uint16_t* walk) {
  const std::uint16_t count = m_values->GetCount();
  // An empty table needs no lock: the walk just ends, without an error.
  if (count != 0 && !IsLocked()) {
    *status = ztf::kFormNotLocked;
    return false;
  }
  while (*walk < count) {
    // The index moves on before the entry is judged, so skipped slots are not seen again. With
    // slot 0 empty and slot 1 holding field 5, a walk from 0 returns field 5 and leaves *walk at
    // 2.
    ztfField* at = m_values->GetAt((*walk)++);
    // Empty slots of a table read back without compaction are no entries.
    if (at == nullptr || (at->GetFieldNumber() == 0 && at->GetFlags() == 0)) continue;
    if (GetDefinition() != nullptr && !GetDefinition()->GetFieldView(at->GetFieldNumber()).IsPresent()) {
      *status = zfd::kFieldNotFound;
      return false;
    }
    *field = at->GetFieldNumber();
    *row = at->GetRow();
    *entry = at;
    return true;
  }
  return false;
}

bool ztfForm::NextEntryWithKey(zbsStatus* status, zbsId8* key, std::uint16_t* row, ztfField** entry,
                               std::uint16_t* walk, zfdFormDef* definition) {
  std::uint16_t field = 0;
  if (!NextEntry(status, &field, row, entry, walk)) return false;
  // The key is looked up in the definition passed in, which need not be the form's own. Without a
  // definition the record is not present and the walk stops with kFieldNotFound.
  const zfdFieldRecordView record = definition != nullptr ? definition->GetFieldView(field) : zfdFieldRecordView();
  if (!record.IsPresent()) {
    *status = zfd::kFieldNotFound;
    return false;
  }
  key->SetBytes(record.GetKeyBytes());
  return true;
}

// Resets the position NextDisplayEntry keeps in the form. That position is shared, so two display
// walks over one form would disturb each other.
void ztfForm::StartEntryWalk() { SetWalkIndex(0); }

bool ztfForm::NextDisplayEntry(zbsStatus* status, ztfDisplayEntry* record) {
  FormHold hold(this);
  // Both locks are needed: the entry comes from the form's values, its key from the definition. If
  // both fail, the form's status is the one reported.
  DefinitionHold definitionHold(GetDefinition());
  if (hold.GetStatus() != 0 || definitionHold.GetStatus() != 0) {
    *status = hold.GetStatus() != 0 ? hold.GetStatus() : definitionHold.GetStatus();
    return false;
  }
  std::uint16_t walk = GetWalkIndex();
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ztfField* entry = nullptr;
  bool found = false;
  while (NextEntry(status, &field, &row, &entry, &walk)) {
    if (HoldsValue(entry) || entry->GetFlags() != 0) {
      found = true;
      break;
    }
  }
  // Saved even when nothing was found, so a further call goes on from the end rather than starting
  // over.
  SetWalkIndex(walk);
  if (!found) return false;
  *record = ztfDisplayEntry{};
  record->key.SetBytes(GetDefinition()->GetFieldView(field).GetKeyBytes());
  record->field = field;
  record->row = row;
  if (row != 0) (void)GetRowLabel(field, row, record->rowLabel);  // display text: on failure the label stays shorter
  record->display = entry->GetDisplayKind();
  record->flags = entry->GetFlags();
  // This points into the entry itself and is no copy, so it is good only as long as the entry
  // stays where it is.
  record->value = HoldsValue(entry) ? &entry->GetValue() : nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Tables

bool ztfForm::GetTableShape(std::uint16_t table, ztfTableShape* shape) {
  *shape = ztfTableShape{};
  // The record is copied into the shape while the definition is locked, so callers can use the
  // shape after the lock is gone. A missing definition, a failed lock and an unknown table all
  // give false and an empty shape.
  zfdFormDef* definition = GetDefinition();
  DefinitionHold hold(definition);
  if (hold.GetStatus() != 0) return false;
  const zfdTableRecordView record = definition->GetTableView(table);
  if (!record.IsPresent()) return false;
  shape->key.SetBytes(record.GetKeyBytes());
  shape->first = record.GetFirstColumn();
  shape->last = record.GetLastColumn();
  shape->maxRows = record.GetRowLimit();
  shape->labelStart = record.GetFirstRowLabel();
  return true;
}

zbsStatus ztfForm::FindTableByKey(const zbsId8& key, std::uint16_t* table) {
  *table = 0;
  zfdFormDef* definition = GetDefinition();
  if (definition == nullptr) return zbs::kNullItem;
  DefinitionHold hold(definition);
  if (hold.GetStatus() != 0) return hold.GetStatus();
  *table = definition->FindTableOfKey(key);
  return *table != 0 ? 0 : zfd::kFieldNotFound;
}

void ztfForm::GetTableKey(std::uint16_t table, zbsId8* key) {
  // The result of GetTableShape can be ignored: for an unknown table the shape is reset, and its
  // default key is returned.
  ztfTableShape shape;
  GetTableShape(table, &shape);
  *key = shape.key;
}

std::uint16_t ztfForm::GetTableRowsOfField(zbsStatus* status, std::uint16_t field) {
  zfdFormDef* definition = GetDefinition();
  if (definition == nullptr) {
    *status = zbs::kNullItem;
    return 0;
  }
  DefinitionHold hold(definition);
  if (hold.GetStatus() != 0) {
    *status = hold.GetStatus();
    return 0;
  }
  const zfdTableRecordView record = definition->GetTableView(definition->FindTableOfField(field));
  // The result is the most rows the table may have, not the rows in use. A field whose table
  // record is not present gives 0 without an error.
  return record.IsPresent() ? record.GetRowLimit() : 0;
}

std::uint16_t ztfForm::GetTableRowsOfFieldKey(zbsStatus* status, const zbsId8& key) {
  const std::uint16_t field = FindFieldNumber(key, status);
  if (field == 0) {
    // FindFieldNumber may answer 0 without setting a status; the unknown key is then reported
    // here. This relies on the caller having set *status to 0.
    if (*status == 0) *status = zfd::kFieldNotFound;
    return 0;
  }
  return GetTableRowsOfField(status, field);
}

zbsStatus ztfForm::RefreshRowList(std::uint16_t mode) {
  if (m_rows == nullptr || m_rows->GetOwner() == nullptr) return zbs::kNotSupported;
  return m_rows->Refresh(mode);
}

// ---------------------------------------------------------------------------
// Row forms

bool ztfForm::GetRowFormKey(std::uint16_t table, zbsId8* key) {
  key->Clear();
  ztfTableShape shape;
  // A blank table key is refused, because it could equal a blank table text in a candidate.
  if (!GetTableShape(table, &shape) || shape.key.IsBlank()) return false;
  ztfFormSetBase* formSet = GetFormSet();
  zfdFormDefSet* definitions = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definitions == nullptr) return false;
  // A row form names this form and this table in its texts 14 and 15.
  for (std::uint16_t i = 0; i < definitions->GetFormCount(); ++i) {
    zfdFormDef* candidate = definitions->GetForm(i);
    if (candidate == nullptr || !candidate->HasFlag(ztfFormDefFlag::kRowCopies)) continue;
    zbsId8 form;
    zbsId8 tableKey;
    candidate->GetTexts14And15(&form, &tableKey);
    // The first matching definition in the set's order wins, and its name is the key under which
    // FindRowForm looks for the copies.
    if (form == GetNameKey() && tableKey == shape.key) {
      *key = candidate->GetNameText();
      return true;
    }
  }
  return false;
}

namespace {

// The chain of a form and its ancestors, outermost first.
std::vector<ztfFormBase*> Ancestry(ztfFormBase* form) {
  std::vector<ztfFormBase*> chain;
  // The parents are gathered from the inside out and then reversed, so index 0 is the topmost form
  // and two chains can be compared level by level.
  for (ztfFormBase* f = form; f != nullptr; f = f->GetParent()) chain.push_back(f);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

bool ztfForm::IsOwnRowForm(ztfForm* candidate) {
  const std::uint16_t kind = candidate->GetKind();
  // Single and multi-copy row forms are not tied to a parent, so every form that names them in its
  // table may take them as its own.
  if (kind == zfdFormDef::kSingle || kind == zfdFormDef::kMultiCopy) return true;
  // A child row form belongs to this form when, compared from the top, the
  // numbered levels of both chains are the same forms.
  const std::vector<ztfFormBase*> mine = Ancestry(this);
  // The candidate's chain starts at its parent, so that it lines up with the chain of this form,
  // which includes the form itself.
  const std::vector<ztfFormBase*> theirs = Ancestry(candidate->GetParent());
  const auto numbered = [](ztfFormBase* f) {
    return f->GetKind() == zfdFormDef::kMultiCopy || f->GetKind() == zfdFormDef::kChild;
  };
  for (std::size_t i = 0; i < theirs.size() && i < mine.size(); ++i) {
    // A level is compared only if one side is a multi-copy or child form. If this form is copy 2
    // of a multi-copy form and the candidate hangs under copy 1, the two differ at that level and
    // the candidate is refused. Levels beyond the shorter chain are not compared.
    if ((numbered(theirs[i]) || numbered(mine[i])) && theirs[i] != mine[i]) return false;
  }
  return true;
}

ztfForm* ztfForm::FindRowForm(zbsStatus* /*status*/, std::uint16_t table, std::uint16_t row) {
  zbsId8 key;
  // A row form's copy number is the number of its row. Rows start at 1, so row 0 has no row form.
  if (row == 0 || !GetRowFormKey(table, &key)) return nullptr;
  for (ztfFormSetMember* member : GetFormSet()->GetFormList()) {
    // Several parents may each have a row form with the same name and copy number, so a match on
    // both still has to pass IsOwnRowForm.
    if (!(member->GetNameKey() == key) || member->GetCopyNumber() != row) continue;
    ztfForm* candidate = AsForm(member);
    if (candidate != nullptr && IsOwnRowForm(candidate)) return candidate;
  }
  return nullptr;
}

std::uint16_t ztfForm::GetHighestRowFormCopy(std::uint16_t table) {
  zbsId8 key;
  if (!GetRowFormKey(table, &key)) return 0;
  ztfTableShape shape;
  GetTableShape(table, &shape);
  zfdFormDefSet* definitions = GetFormSet()->GetFormDefinition();
  const zfdFormDef* rowDefinition = definitions != nullptr ? definitions->Find(key) : nullptr;
  if (rowDefinition == nullptr) return 0;
  // The copies that count are those under the parent of the first row form
  // (by row) that belongs to this form.
  const std::uint16_t tries = rowDefinition->HasFlag(ztfFormDefFlag::kRowCopies) ? shape.maxRows : 1;
  ztfForm* first = nullptr;
  for (ztfFormSetMember* member : GetFormSet()->GetFormList()) {
    if (!(member->GetNameKey() == key)) continue;
    const std::uint16_t copy = member->GetCopyNumber();
    // Copies above the limit are left out, and so is one that is not lower than the best found so
    // far. With own copies 4, 2 and 3 in list order, 4 is taken, then replaced by 2, and 3 is
    // passed over.
    if (copy == 0 || copy > tries || (first != nullptr && first->GetCopyNumber() <= copy)) continue;
    ztfForm* candidate = AsForm(member);
    if (candidate != nullptr && IsOwnRowForm(candidate)) first = candidate;
  }
  std::uint16_t highest = 0;
  if (first != nullptr && first->GetParent() != nullptr) {
    ztfFormBase* parent = first->GetParent();
    // Only the siblings of that first row form are counted, so row forms under another parent do
    // not lengthen this table.
    for (std::uint16_t i = 0; i < parent->GetChildCount(); ++i) {
      ztfFormBase* child = parent->GetChildAt(i);
      if (child->GetNameKey() == key) highest = std::max(highest, child->GetCopyNumber());
    }
    return highest;
  }
  for (ztfFormSetMember* member : GetFormSet()->GetFormList()) {
    if (member->GetNameKey() == key) highest = std::max(highest, member->GetCopyNumber());
  }
  return highest;
}

// ---------------------------------------------------------------------------
// Rows

std::uint16_t ztfForm::GetRowCount(zbsStatus* status, std::uint16_t table, std::uint16_t mode) {
  // The row list's own count is preferred. Mode 1 goes round it and counts from the stored values;
  // the same happens when there is no list or it reports an error, which is then dropped.
  if (mode != 1 && m_rows != nullptr) {
    zbsStatus st = 0;
    const std::uint16_t used = m_rows->GetUsedRows(&st, table);
    if (st == 0) return used;
  }
  ztfTableShape shape;
  if (GetDefinition() == nullptr) {
    *status = zfd::kFormNotFound;
    return 0;
  }
  if (!GetTableShape(table, &shape)) {
    *status = zfd::kFieldNotFound;
    return 0;
  }
  std::uint16_t count = 0;
  {
    // The lock is held for the value lookup and given back before the row forms are searched.
    FormHold hold(this);
    count = m_values->GetHighestRow(shape.first, shape.last);
  }
  // A row can exist through its row form alone. With values up to row 3 and a row form of copy 5,
  // the count is 5. This is the highest row in use, so gaps below it are counted too.
  return std::max(count, GetHighestRowFormCopy(table));
}

std::uint16_t ztfForm::GetRowState(zbsStatus* status, std::uint16_t table, std::uint16_t row) {
  ztfTableShape shape;
  if (GetDefinition() == nullptr) {
    *status = zfd::kFormNotFound;
    return 0;
  }
  if (!GetTableShape(table, &shape)) {
    *status = zfd::kFieldNotFound;
    return 0;
  }
  if (row > shape.maxRows) {
    *status = zbs::kBadArgument;
    return 0;
  }
  // A row is in use (1) when one of its fields holds a value or when it has a row form. The values
  // are tried first, as the row form needs a search through the form set.
  if (RowHoldsValue(table, row)) return 1;
  zbsStatus st = 0;
  return FindRowForm(&st, table, row) != nullptr ? 1 : 0;
}

std::uint16_t ztfForm::GetFirstFreeRow(zbsStatus* status, std::uint16_t table) {
  ztfTableShape shape;
  const std::uint16_t count = GetRowCount(status, table, 0);
  // The check reads *status after the call, so the caller must pass it in as 0; an old error would
  // be taken for a new one.
  if (*status != 0 || !GetTableShape(table, &shape)) return 0;
  // Starts just behind the last row, so a table without gaps yields the next row. With rows 1 and
  // 3 in use, the count is 3 and the loop finds row 2. The wider type keeps 65535 + 1 from
  // wrapping to 0.
  std::uint32_t free = std::uint32_t{count} + 1;
  for (std::uint16_t row = 1; row <= count; ++row) {
    const std::uint16_t state = GetRowState(status, table, row);
    if (*status != 0) return 0;
    if (state != 1) {
      free = row;
      break;
    }
  }
  // 0 means the table is full: with a limit of 3 and three rows in use, free is 4 and there is no
  // row to give.
  return free > shape.maxRows ? 0 : static_cast<std::uint16_t>(free);
}

std::uint16_t ztfForm::GetUsedRowCount(zbsStatus* status, std::uint16_t table) {
  const std::uint16_t count = GetRowCount(status, table, 0);
  std::uint16_t used = 0;
  // Counts rows in use, without gaps: with rows 1 and 3 in use GetRowCount gives 3 and this gives
  // 2. The loop ends at the first error, and the partial count is then not returned.
  for (std::uint16_t row = 1; row <= count && *status == 0; ++row) {
    if (GetRowState(status, table, row) == 1) ++used;
  }
  return *status == 0 ? used : 0;
}

std::uint16_t ztfForm::TableOfKey(zbsStatus* status, const zbsId8& key) {
  std::uint16_t table = 0;
  const zbsStatus st = FindTableByKey(key, &table);
  // Written only on failure, so an earlier error in *status is kept. The ByKey methods test
  // *status after this call and therefore need it to be 0 on entry.
  if (st != 0) *status = st;
  return table;
}

std::uint16_t ztfForm::GetRowCountByKey(zbsStatus* status, const zbsId8& key, std::uint16_t mode) {
  const std::uint16_t table = TableOfKey(status, key);
  return *status == 0 ? GetRowCount(status, table, mode) : 0;
}
std::uint16_t ztfForm::GetFirstFreeRowByKey(zbsStatus* status, const zbsId8& key) {
  const std::uint16_t table = TableOfKey(status, key);
  return *status == 0 ? GetFirstFreeRow(status, table) : 0;
}
std::uint16_t ztfForm::GetUsedRowCountByKey(zbsStatus* status, const zbsId8& key) {
  const std::uint16_t table = TableOfKey(status, key);
  return *status == 0 ? GetUsedRowCount(status, table) : 0;
}
std::uint16_t ztfForm::GetRowStateByKey(zbsStatus* status, const zbsId8& key, std::uint16_t row) {
  const std::uint16_t table = TableOfKey(status, key);
  return *status == 0 ? GetRowState(status, table, row) : 0;
}

bool ztfForm::RowHasFlaggedField(zbsStatus* status, std::uint16_t table, std::uint16_t row, std::uint16_t flags) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) {
    *status = zfd::kFieldNotFound;
    return false;
  }
  // A row not in use is settled without touching the fields. A row that exists only through its
  // row form passes this test, but no field of it qualifies below.
  if (GetRowState(status, table, row) != 1 || *status != 0) return false;
  FormHold hold(this);
  for (std::uint32_t field = shape.first; field <= shape.last; ++field) {
    const ztfField* entry = m_values->Find(static_cast<std::uint16_t>(field), row);
    // The entry must hold a value and carry all the given flags at once; an entry with flags but
    // no value does not count.
    if (HoldsValue(entry) && entry->HasAllFlags(flags)) return true;
  }
  return false;
}

bool ztfForm::RowHasCalculatedField(zbsStatus* status, std::uint16_t table, std::uint16_t row) {
  return RowHasFlaggedField(status, table, row, ztfEntryFlag::kCalculated);
}

zbsStatus ztfForm::StoreMovedValue(std::uint16_t field, std::uint16_t row, const ztfField* from) {
  const std::uint8_t type = from->GetValue().GetType();
  // The presence flag is not handed on with the other entry flags of the source.
  const std::uint16_t flags = static_cast<std::uint16_t>(from->GetFlags() & ~ztfEntryFlag::kHasValue);
  const std::uint8_t cellFlags = from->GetValue().GetFlags();
  // A check-box head takes only its flags: its value follows from the
  // members moved with it.
  if (type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2) {
    return SetEntryFlags(field, row, flags, cellFlags, type == zfd::kTypeSmallInt ? kSingleChoiceMask : kCountGroupMask,
                         kAllCellFlags, nullptr);
  }
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Zero();
  // The text is copied into the form's own text heap, so the new entry does not share storage with
  // the source. After a failed copy the cell has not been passed on yet, so it is released and
  // freed here.
  const zbsStatus st = cell->CopyFrom(from->GetValue(), GetTextHeapIndex());
  if (st != 0) {
    cell->Release();
    FreeValueCell(cell);
    return st;
  }
  return StoreValueCore(field, row, cell, flags, nullptr, cellFlags, false, false, kAllEntryFlags, kAllCellFlags,
                        false);
}

// Moves the contents of one row into another, column by column. Columns without a value in the
// source are skipped and leave the target as it is, so the target row should be empty; DeleteRows
// sees to that by moving rows upwards in order.
zbsStatus ztfForm::MoveRow(std::uint16_t table, std::uint16_t from, std::uint16_t to, bool keepForms) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  zbsStatus st = 0;
  {
    DefinitionHold definitionHold(GetDefinition());
    FormHold hold(this);
    // The counter is unsigned, so the test against 0 ends the loop before it could wrap below a
    // first column of 0.
    for (std::uint32_t f = shape.last; f >= shape.first && f != 0 && st == 0; --f) {
      const auto field = static_cast<std::uint16_t>(f);
      // Attached objects go first and before the value test, so an object on a field without a
      // value moves as well.
      st = MoveFieldObjects(field, from, field, to);
      if (st != 0) break;
      ztfField* old = m_values->Find(field, from);
      if (!HoldsValue(old)) continue;
      if (old->GetValue().GetType() == zfd::kTypeFormRef) {
        // The target is looked up before the old reference is cleared, since the lookup reads the
        // value that SetReference takes away.
        ztfForm* target = GetReferencedForm(&st, field, from);
        st = SetReference(field, from, nullptr);
        if (st == 0 && target != nullptr) st = SetReference(field, to, target);
        continue;
      }
      // A supporting-details form knows its field and row, so it has to be told the new row or it
      // would stay with the old one. The status of the lookup is dropped; having no details form
      // is the normal case.
      if (ztfFormBase* details = FindSupportingDetails(field, from, &st)) {
        if (ztfForm* d = AsForm(details)) {
          d->SetParentField(field, to);
          (void)d->SetTitleField(this);  // titles are display text, made again when shown
        }
      }
      st = 0;
      // The stored copy is taken before the old entry is cleared.
      ztfField moved = *old;
      st = StoreMovedValue(field, to, &moved);
      if (st == 0) {
        st = StoreValueCore(field, from, nullptr, 0, nullptr, 0, true, false, kAllEntryFlags, kAllCellFlags, false);
      }
    }
  }
  if (st != 0) return st;
  if (!keepForms) {
    // The row form follows its row by taking the new row number as its copy number. With keepForms
    // set, the row forms keep their numbers.
    zbsStatus lookup = 0;
    if (ztfForm* rowForm = FindRowForm(&lookup, table, from)) {
      rowForm->SetCopyNumber(to);
      // the row list is rebuilt from the values on its next refresh.
      if (m_rows != nullptr) (void)m_rows->NoteRowByKey(shape.key, to);
    }
  }
  zbsStatus stateStatus = 0;
  // The events go out only if the target row ended up in use, first for the row given up and then
  // for the row taken. If the first event fails, the second is not posted.
  if (GetRowState(&stateStatus, table, to) == 1 && stateStatus == 0) {
    ztfRowUnusedEvent unused(nullptr, this, table, from);
    st = PostEvent(&unused);
    if (st == 0) {
      ztfRowUsedEvent used(nullptr, this, table, to);
      st = PostEvent(&used);
    }
  }
  return st;
}

// Empties the rows first to last, then moves the rows below up to close the gap. Row numbers start
// at 1 and both ends are included.
zbsStatus ztfForm::DeleteRows(std::uint16_t table, std::uint16_t first, std::uint16_t last) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  if (first == 0 || last < first) return zbs::kBadArgument;
  zbsStatus st = 0;
  bool keepMovedForms = false;
  // The counter is wider than the row numbers, so the loop also ends when last is 65535.
  for (std::uint32_t r = first; r <= last; ++r) {
    const auto row = static_cast<std::uint16_t>(r);
    zbsStatus stateStatus = 0;
    const bool used = GetRowState(&stateStatus, table, row) == 1;
    if (stateStatus != 0) return stateStatus;
    // A row that is not in use can still have objects attached to its fields; it is passed over
    // only if it has none.
    if (!used && !HasFieldObject(0, row, shape.first, shape.last)) continue;
    for (std::uint32_t f = shape.first; f <= shape.last && f != 0; ++f) {
      const auto field = static_cast<std::uint16_t>(f);
      DeleteFieldObjects(field, row);
      st = 0;
      std::uint8_t type = GetFieldType(&st, field);
      if (st != 0) return st;
      if (type == zfd::kTypeFormRef) {
        // References are cleared through SetReference, so that the links kept by the referenced
        // form go too. Other types are cleared in the value store directly.
        st = SetReference(field, row, nullptr);
      } else {
        st = StoreValueCore(field, row, nullptr, 0, nullptr, 0, true, true, kAllEntryFlags, kAllCellFlags, true);
      }
      if (st != 0) return st;
      zbsStatus lookup = 0;
      if (FindSupportingDetails(field, row, &lookup) != nullptr) DeleteChildFor(field, row);
    }
    zbsStatus lookup = 0;
    if (ztfForm* rowForm = FindRowForm(&lookup, table, row)) {
      if (r == last) keepMovedForms = !rowForm->GetDefinition()->HasFlag(ztfFormDefFlag::kRowCopies);
      // Set before Delete, so that it is already in force while the row form goes away.
      rowForm->SetRowEventsSuppressed(true);
      zbsStatus ignored = 0;
      rowForm->Delete(&ignored);
    }
  }

  zbsStatus countStatus = 0;
  // Counted after the clearing, so the count shows what is left. If no row lies below last,
  // nothing has to move and no event is posted.
  const std::uint16_t count = GetRowCount(&countStatus, table, 0);
  if (countStatus != 0 || count < last + 1u) return 0;
  // The event names the first deleted row, the first row that will move and how many will move.
  // Deleting rows 2 to 3 of 5 gives 2, 4 and 2. A nonzero status from it stops the call before any
  // row moves.
  ztfRowsDeletingEvent deleting(nullptr, this, table, first, static_cast<std::uint16_t>(last + 1),
                                static_cast<std::uint32_t>(count - last));
  if ((st = PostEvent(&deleting)) != 0) return st;
  const std::uint16_t gap = static_cast<std::uint16_t>(last - first + 1);
  // Runs upwards so that each target is free by then, either deleted or already moved away.
  // Deleting 2 to 3 of 5 gives a gap of 2, so row 4 goes to 2 and then row 5 to 3.
  for (std::uint32_t row = last + 1u; row <= count; ++row) {
    st = MoveRow(table, static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(row - gap), keepMovedForms);
    if (st != 0) return st;
  }
  ztfRowsDeletedEvent deleted(nullptr, this, table, 0);
  return PostEvent(&deleted);
}

zbsStatus ztfForm::DeleteRowByKey(const zbsId8& tableKey, std::uint16_t row) {
  std::uint16_t table = 0;
  const zbsStatus st = FindTableByKey(tableKey, &table);
  return st != 0 ? st : DeleteRows(table, row, row);
}

zbsStatus ztfForm::SwapRows(std::uint16_t table, std::uint16_t a, std::uint16_t b) {
  if (a == b) return 0;
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  zbsStatus stateStatus = 0;
  // Taken before the swap, because the events at the end compare the state the rows had at the
  // start.
  const bool usedA = GetRowState(&stateStatus, table, a) == 1;
  const bool usedB = GetRowState(&stateStatus, table, b) == 1;
  if (stateStatus != 0) return stateStatus;

  zbsStatus st = 0;
  {
    DefinitionHold definitionHold(GetDefinition());
    FormHold hold(this);
    // The test against 0 makes a shape without a first column run no pass at all.
    for (std::uint32_t f = shape.first; f <= shape.last && f != 0 && st == 0; ++f) {
      const auto field = static_cast<std::uint16_t>(f);
      ztfField* entryA = m_values->Find(field, a);
      ztfField* entryB = m_values->Find(field, b);
      const bool holdsA = HoldsValue(entryA);
      const bool holdsB = HoldsValue(entryB);
      const std::uint8_t type = GetFieldType(&st, field);
      if (st != 0) break;
      if (type == zfd::kTypeFormRef) {
        // Both targets are read before either reference is set; setting row a first would
        // overwrite what row a still has to give to row b.
        ztfForm* targetA = holdsA ? GetReferencedForm(&st, field, a) : nullptr;
        ztfForm* targetB = holdsB ? GetReferencedForm(&st, field, b) : nullptr;
        st = SetReference(field, a, targetB);
        if (st == 0) st = SetReference(field, b, targetA);
      } else {
        ztfFormBase* detailsA = FindSupportingDetails(field, a, &st);
        ztfFormBase* detailsB = FindSupportingDetails(field, b, &st);
        st = 0;
        // Copies of both entries first: storing one may move the other.
        ztfField copyA{};
        ztfField copyB{};
        if (holdsA) copyA = *entryA;
        if (holdsB) copyB = *entryB;
        // The entry copies are shallow, and storing row a replaces the text that row b still
        // needs. The values are therefore copied in full into the default heap, outside the form's
        // own text heap, and the entry copies are pointed at them.
        zfdValueCell keepA{};
        zfdValueCell keepB{};
        keepA.Zero();
        keepB.Zero();
        if (holdsA) st = keepA.CopyFrom(copyA.GetValue(), zfd::kDefaultHeap);
        if (st == 0 && holdsB) st = keepB.CopyFrom(copyB.GetValue(), zfd::kDefaultHeap);
        if (st == 0) {
          if (holdsA) copyA.GetValue() = keepA;
          if (holdsB) copyB.GetValue() = keepB;
          // A side without a value clears the other row's field, so an empty field is swapped like
          // a filled one.
          st = holdsB ? StoreMovedValue(field, a, &copyB)
                      : StoreValueCore(field, a, nullptr, 0, nullptr, 0, true, false, kAllEntryFlags, kAllCellFlags,
                                       false);
          if (st == 0) {
            st = holdsA ? StoreMovedValue(field, b, &copyA)
                        : StoreValueCore(field, b, nullptr, 0, nullptr, 0, true, false, kAllEntryFlags,
                                         kAllCellFlags, false);
          }
        }
        // Released on success and failure alike; StoreMovedValue made its own copy of what it
        // stored. A cell that was only zeroed is released as well.
        keepA.Release();
        keepB.Release();
        if (ztfForm* d = AsForm(detailsA)) {
          d->SetParentField(field, b);
          (void)d->SetTitleField(this);  // titles are display text, made again when shown
        }
        if (ztfForm* d = AsForm(detailsB)) {
          d->SetParentField(field, a);
          (void)d->SetTitleField(this);  // titles are display text, made again when shown
        }
      }
      // Attached objects are swapped for every field type, references included.
      if (st == 0) st = SwapFieldObjects(field, a, b);
    }
  }
  if (st != 0) return st;

  zbsStatus lookup = 0;
  // Both row forms are found before either gets its new number. Otherwise the form just renumbered
  // from a to b could be found again as the row form of b.
  ztfForm* formA = FindRowForm(&lookup, table, a);
  ztfForm* formB = FindRowForm(&lookup, table, b);
  if (formA != nullptr) formA->SetCopyNumber(b);
  if (formB != nullptr) formB->SetCopyNumber(a);

  // Only when exactly one of the rows was in use does the set of rows in use change; otherwise no
  // event is needed.
  if (usedA != usedB) {
    const std::uint16_t lost = usedA ? a : b;
    const std::uint16_t got = usedA ? b : a;
    ztfRowUnusedEvent unused(nullptr, this, table, lost);
    st = PostEvent(&unused);
    if (st == 0) {
      ztfRowUsedEvent used(nullptr, this, table, got);
      st = PostEvent(&used);
    }
  }
  return st;
}

// A quicksort on the rows themselves, with a stack of ranges instead of recursion. Rows are
// swapped during the sort, so the comparator must judge the rows as they are at each call. Rows
// that compare equal may change their order.
zbsStatus ztfForm::SortRows(std::uint16_t table, ztfRowComparator* comparator) {
  zbsStatus st = 0;
  const std::uint16_t n = GetRowCount(&st, table, 0);
  if (st != 0 || n <= 1) return st;
  struct Range {
    std::uint16_t lo, hi;
  };
  std::vector<Range> stack;
  // zbs::Try turns a failed growth of the vector into a status, so that it can be reported as
  // kNoMemory.
  if (zbs::Try([&] { stack.push_back({1, n}); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  while (!stack.empty()) {
    const Range range = stack.back();
    stack.pop_back();
    if (range.lo >= range.hi) continue;
    const std::uint16_t lo = range.lo;
    const std::uint16_t hi = range.hi;
    // Row lo is the pivot: i stops at a row greater than it and j at one not greater. The
    // comparator must give 0 for a row compared with itself, as that is what stops j at lo.
    std::uint32_t i = lo;
    std::int32_t j = hi;
    for (;;) {
      while (i <= hi && comparator->CompareRows(static_cast<std::uint16_t>(i), lo) <= 0) ++i;
      while (j >= lo && comparator->CompareRows(static_cast<std::uint16_t>(j), lo) > 0) --j;
      if (static_cast<std::int32_t>(i) < j) {
        st = SwapRows(table, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j));
        if (st != 0) return st;
        continue;
      }
      break;
    }
    // The pivot goes to its final place j. For values 3, 1, 4, 2 the loop swaps rows 3 and 4 to
    // get 3, 1, 2, 4 and ends with j at 3; this swap gives 2, 1, 3, 4, and only rows 1 to 2 remain
    // to be sorted.
    st = SwapRows(table, lo, static_cast<std::uint16_t>(j));
    if (st != 0) return st;
    if (zbs::Try([&] {
          // Ranges of fewer than two rows are not pushed. Row j is in neither part, so the ranges
          // shrink with each pass.
          if (j - 1 > lo) stack.push_back({lo, static_cast<std::uint16_t>(j - 1)});
          if (j + 1 < hi) stack.push_back({static_cast<std::uint16_t>(j + 1), hi});
        }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
  }
  return 0;
}

// Gathers the supporting-details forms hanging on the fields of one row, not the row's own row
// form. They are appended, so what the list already holds stays, and the forms still belong to the
// form set.
zbsStatus ztfForm::CollectRowForms(std::uint16_t table, std::uint16_t row, std::vector<ztfFormBase*>* list) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  if (zbs::Try([&] {
        for (std::uint32_t f = shape.first; f <= shape.last && f != 0; ++f) {
          zbsStatus st = 0;
          if (ztfFormBase* details = FindSupportingDetails(static_cast<std::uint16_t>(f), row, &st))
            list->push_back(details);
        }
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

zbsStatus ztfForm::ReassignRowForms(std::uint16_t table, const std::vector<ztfRowMove>& moves) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  // Everything is found before anything moves, so a form is moved once.
  struct Found {
    ztfForm* details;
    std::uint16_t field;
    std::uint16_t row;
  };
  std::vector<Found> found;
  if (zbs::Try([&] {
        // With the moves 1 to 2 and 2 to 1, renumbering at once would let the form moved to row 2
        // be found again by the second move and sent back.
        for (const ztfRowMove& move : moves) {
          for (std::uint32_t f = shape.first; f <= shape.last && f != 0; ++f) {
            zbsStatus st = 0;
            ztfForm* details = AsForm(FindSupportingDetails(static_cast<std::uint16_t>(f), move.from, &st));
            if (details != nullptr) found.push_back({details, static_cast<std::uint16_t>(f), move.to});
          }
        }
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  for (const Found& f : found) {
    f.details->SetParentField(f.field, f.row);
    (void)f.details->SetTitleField(this);  // titles are display text, made again when shown
  }
  return 0;
}

zbsStatus ztfForm::ReassignRowObjects(std::uint16_t table, const std::vector<ztfRowMove>& moves) {
  ztfTableShape shape;
  if (!GetTableShape(table, &shape)) return zfd::kFieldNotFound;
  std::vector<std::pair<zccPersistentBase*, std::uint16_t>> found;
  zbsObArray* objects = GetFieldObjectList();
  if (zbs::Try([&] {
        // Gathered before anything is attached: Attach re-sorts the list being walked, and an
        // object just moved could match a later move as well.
        for (const ztfRowMove& move : moves) {
          for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
            auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
            if (object != nullptr && object->GetRow() == move.from && object->GetFieldNumber() >= shape.first &&
                object->GetFieldNumber() <= shape.last) {
              found.emplace_back(object, move.to);
            }
          }
        }
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  zbsStatus st = 0;
  for (auto& [object, row] : found) object->Attach(&st, nullptr, nullptr, this, object->GetFieldNumber(), row);
  return st;
}

zbsStatus ztfForm::ReassignRowCopies(std::uint16_t table, const std::vector<ztfRowMove>& moves) {
  std::vector<std::pair<ztfForm*, std::uint16_t>> found;
  if (zbs::Try([&] {
        // Unlike ReassignRowForms, this renumbers the row forms themselves. They are found by
        // their copy number, so all are looked up before the first one changes.
        for (const ztfRowMove& move : moves) {
          zbsStatus st = 0;
          if (ztfForm* rowForm = FindRowForm(&st, table, move.from)) found.emplace_back(rowForm, move.to);
        }
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  for (auto& [form, row] : found) form->SetCopyNumber(row);
  return 0;
}

zbsStatus ztfForm::GetRowName(zbsString& text, const zbsId8& tableKey, std::uint16_t row) {
  // The text is emptied first, so on an early failure the caller does not see an old name.
  text = zbsString();
  std::uint16_t table = 0;
  zbsStatus st = FindTableByKey(tableKey, &table);
  if (st != 0) return st;
  FormHold hold(this);
  const std::uint16_t keyField = GetTableKeyField(table);
  if (table > m_tableKeyFields.size()) return zbs::kRange;
  if (const ztfField* entry = keyField != 0 ? m_values->Find(keyField, row) : nullptr; HoldsValue(entry)) {
    st = entry->GetValue().Format(text, 1);
    if (st == 0) st = text.TrimLeft();
    if (st == 0) st = text.TrimRight();
  }
  // A table without a key field, a key field without a value and a value of blanks alone all end
  // here and give the same placeholder name.
  if (text.GetLength() == 0) st = text.SetText(kUntitled);
  return st;
}

// ---------------------------------------------------------------------------
// References

zbsStatus ztfForm::SetReference(std::uint16_t field, std::uint16_t row, ztfForm* target) {
  // The old links are deleted one at a time until the old target has none left for this field and
  // row, so deleting a link has to take it out of the target's back references. A null target just
  // clears the reference.
  zbsStatus st = 0;
  if (GetFieldType(&st, field) != zfd::kTypeFormRef) return st != 0 ? st : ztf::kNotReference;
  // Every link that any form keeps for this field and row goes.
  if (ztfForm* old = GetReferencedForm(&st, field, row)) {
    while (ztfFieldLink* link = old->FindBackReference(this, field, row)) delete link;
  }
  st = 0;
  if (target == nullptr) return 0;
  auto* link = zbs::New<ztfFieldLink>(&st, &st, target, this, field, row).release();
  if (link == nullptr) return zbs::kNoMemory;
  // The link can be allocated and still fail to set itself up; it reports that through st and is
  // deleted here.
  if (st != 0) {
    delete link;
    return st;
  }
  return link->StoreReference();
}

ztfForm* ztfForm::GetReferencedForm(zbsStatus* status, std::uint16_t field, std::uint16_t row) {
  const ztfField* entry = m_values->Find(field, row);
  if (!HoldsValue(entry) || entry->GetValue().GetType() != zfd::kTypeFormRef) return nullptr;
  zbsId8 key;
  const zbsStatus st = GetReferencedFormKey(field, &key);
  // A field without a record in block 2150, or a definition without that block, means there is no
  // referenced form, not an error. Other failures are passed on.
  if (st != 0) {
    if (st != zfd::kNotFound && st != zfd::kNoBlock) *status = st;
    return nullptr;
  }
  ztfFormSetBase* formSet = GetFormSet();
  if (formSet == nullptr) return nullptr;
  // The value stores only the copy number; the name of the form comes from the definition. Both
  // together identify the form in the form set.
  return AsForm(formSet->FindForm(key, static_cast<std::uint16_t>(entry->GetValue().GetPayload())));
}

zbsStatus ztfForm::GetReferencedFormKey(std::uint16_t field, zbsId8* key) {
  zfdWordKeyedBlock block(GetDefinition(), 2150);
  zbsStatus st = block.Open();
  if (st != 0) return st;
  FormNameItem name;
  // The block is searched by field number. The key is left unchanged when the record is not found.
  st = block.FindByWord(field, name);
  if (st == 0) *key = name.GetKey();
  (void)block.Close();  // closing after a read loses nothing
  return st;
}

// ---------------------------------------------------------------------------
// Objects attached to fields

zccPersistentBase* ztfForm::FindFieldObject(std::uint16_t classId, std::uint16_t field, std::uint16_t row) {
  zbsObArray* objects = GetFieldObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    if (object != nullptr && object->GetTypeId() == classId && object->GetFieldNumber() == field &&
        object->GetRow() == row) {
      return object;
    }
  }
  return nullptr;
}

bool ztfForm::HasFieldObject(std::uint16_t field, std::uint16_t row, std::uint16_t first, std::uint16_t last) {
  zbsObArray* objects = GetFieldObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    const auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    if (object == nullptr || object->GetRow() != row) continue;
    const std::uint16_t f = object->GetFieldNumber();
    // A nonzero field asks for that field alone. Field 0 asks for the columns first to last, and
    // with first 0 as well any object in the row counts.
    if (field != 0 ? f == field : (first == 0 || (f >= first && f <= last))) return true;
  }
  return false;
}

zccPersistentBase* ztfForm::FindFormObject(std::uint16_t classId) {
  zbsObArray* objects = GetFormObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    if (object != nullptr && object->GetTypeId() == classId) return object;
  }
  return nullptr;
}

void ztfForm::DeleteFieldObjects(std::uint16_t field, std::uint16_t row) {
  zbsObArray* objects = GetFieldObjectList();
  // Walks from the end, so an object that leaves the list on deletion does not shift the ones
  // still to be visited.
  for (std::uint16_t i = objects->GetCount(); i > 0; --i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(static_cast<std::uint16_t>(i - 1)));
    if (object != nullptr && object->GetFieldNumber() == field && object->GetRow() == row) delete object;
  }
}

zbsStatus ztfForm::MoveFieldObjects(std::uint16_t fromField, std::uint16_t fromRow, std::uint16_t toField,
                                    std::uint16_t toRow) {
  // The objects are gathered first: attaching re-sorts the list.
  std::vector<zccPersistentBase*> moving;
  zbsObArray* objects = GetFieldObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    if (object != nullptr && object->GetFieldNumber() == fromField && object->GetRow() == fromRow) {
      moving.push_back(object);
    }
  }
  zbsStatus st = 0;
  for (zccPersistentBase* object : moving) {
    object->Attach(&st, nullptr, nullptr, this, toField, toRow);
    if (st != 0) return st;
  }
  return 0;
}

zbsStatus ztfForm::SwapFieldObjects(std::uint16_t field, std::uint16_t a, std::uint16_t b) {
  std::vector<zccPersistentBase*> ofA;
  std::vector<zccPersistentBase*> ofB;
  zbsObArray* objects = GetFieldObjectList();
  for (std::uint16_t i = 0; i < objects->GetCount(); ++i) {
    auto* object = static_cast<zccPersistentBase*>(objects->GetAt(i));
    if (object == nullptr || object->GetFieldNumber() != field) continue;
    // Objects of both rows are gathered before the first is attached. Otherwise those moved from a
    // to b would be taken for objects of b and moved back.
    if (object->GetRow() == a) ofA.push_back(object);
    if (object->GetRow() == b) ofB.push_back(object);
  }
  zbsStatus st = 0;
  for (zccPersistentBase* object : ofA) object->Attach(&st, nullptr, nullptr, this, field, b);
  for (zccPersistentBase* object : ofB) object->Attach(&st, nullptr, nullptr, this, field, a);
  return st;
}
