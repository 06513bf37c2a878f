/*
 * Connects an edit control's value to one field and row of a form. Bind copies the field's
 * definition, flags and current cell into the binding, and the questions about editing, estimates
 * and details are answered from that copy without touching the form. Commit makes a new cell,
 * clears old marks where asked and passes it to Store, which opens the form if none is held yet,
 * stores the cell and reads the resulting flags back. A binding therefore has to be bound before
 * it can store.
 */
#include "returnmodel/model/ztfFieldBinding.h"

#include <string>
#include <utility>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableEntry.h"
#include "returnmodel/model/ztfTableGeometry.h"

void ztfFieldBinding::SetFieldState(std::uint16_t flagWord, std::uint8_t type, bool entryField,
                                    bool supportingForm, std::int32_t formDefFlags) {
  m_flagWord = flagWord;
  // The comparison relies on the amount types being numbered without a gap from integer to whole.
  m_amountType = (type >= zfd::kTypeInteger && type <= zfd::kTypeWhole) ? 1 : 0;
  m_entryField = entryField ? 1 : 0;
  m_supportingForm = supportingForm ? 1 : 0;
  m_formDefFlags = formDefFlags;
  m_clearMarksOnEdit = 1;
  m_overrideRemoved = 0;
}

// The order decides. Supporting details close the field even when it is overridden; an override or
// the open flag then wins over a calculation. Only a field with none of these flags falls back to
// the definition's entry attribute.
bool ztfFieldBinding::CanEdit() const {
  if (m_flagWord & ztfFieldFlag::kSupportingDetails) return false;
  if (m_flagWord & (ztfFieldFlag::kOverridden | ztfFieldFlag::kOpenToEntry)) return true;
  if (m_flagWord & ztfFieldFlag::kCalculated) return false;
  return m_entryField != 0;
}

bool ztfFieldBinding::IsEstimateBlocked() const {
  return (m_flagWord & ztfFieldFlag::kEstimateBlockers) != 0;
}

bool ztfFieldBinding::CanMarkEstimated() const {
  return CanEdit() && !IsEstimateBlocked() && (m_flagWord & ztfFieldFlag::kNoEstimate) == 0;
}

// A field that already has details keeps offering them, whatever the later checks say. Otherwise
// an override, a form flag against details, or a field that is not an amount for entry rules them
// out, and a calculated field qualifies only when it is open to entry.
bool ztfFieldBinding::OffersSupportingDetails() const {
  if (m_flagWord & ztfFieldFlag::kSupportingDetails) return true;
  if (m_flagWord & ztfFieldFlag::kOverridden) return false;
  if (m_formDefFlags & kNoDetailsDefFlags) return false;
  if (!m_amountType || !m_entryField) return false;
  if ((m_flagWord & ztfFieldFlag::kCalculated) == 0) return true;
  return (m_flagWord & ztfFieldFlag::kOpenToEntry) != 0;
}

void ztfFieldBinding::SetOverride(bool on) {
  if (on) {
    m_flagWord |= ztfFieldFlag::kOverridden;
    m_overrideRemoved = 0;
  } else {
    // Only a real change from overridden to not overridden is remembered; switching off an
    // override that was not there leaves the record as it was.
    if (m_flagWord & ztfFieldFlag::kOverridden) m_overrideRemoved = 1;
    m_flagWord &= static_cast<std::uint16_t>(~ztfFieldFlag::kOverridden);
  }
  // The mark goes once an override has been removed. Switching the override on resets that record
  // first, so the mark then survives.
  if (m_overrideRemoved && (m_flagWord & ztfFieldFlag::kOverrideMark)) {
    m_flagWord &= static_cast<std::uint16_t>(~ztfFieldFlag::kOverrideMark);
  }
  if (m_format) m_format->changed = 1;
}

void ztfFieldBinding::ClearMarks() {
  if (m_format) m_format->flags &= static_cast<std::uint8_t>(~ztfFieldFormat::kErrorMark);
  // An AND with the kept set: every flag outside it is dropped, not just the marks.
  m_flagWord &= ztfFieldFlag::kKeptOnEdit;
}

zbsStatus ztfFieldValue::MakeCell(bool on, ztfCellPtr* cell) const {
  // Switched off gives a null cell with an ok status, so callers must read null as no value and
  // not as a failure.
  cell->reset();
  if (!on) return zbs::kOk;
  zfdValueCell* made = AllocValueCell();
  if (!made) return zbs::kNoMemory;
  made->Init(m_format.type, 1, m_format.flags);
  cell->reset(made);
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Binding through a locator

namespace {

constexpr std::uint32_t kEntryFieldAttribute = 0x80;
constexpr std::uint32_t kSupportingFieldAttribute = 0x0400;  // bit 2 of the second flag byte
constexpr std::uint8_t kTypeLink23 = 23;

// The form name block 2150 gives a field: 0 with the key, 200 or 202 when
// there is none, another status when the block cannot be read.
ZBS_NODISCARD zbsStatus LinkedFormOf(zfdFormDef* definition, std::uint16_t field, zbsId8* key) {
  zfdWordKeyedBlock block(definition, 2150);
  zbsStatus st = block.Open();
  if (st != zbs::kOk) return st;
  zfdFirstKeyItem name;
  st = block.FindByWord(field, name);
  // The key is written only on success; otherwise the caller's value stays.
  if (st == zbs::kOk) *key = name.GetKey();
  (void)block.Close();  // nothing of the block is kept
  return st;
}

bool LibraryHasForm(zfdFormDef* definition, const zbsId8& key) {
  zfdFormDefSet* owner = definition->GetOwnerSet();
  zfdFormLibrary* library = owner != nullptr ? owner->GetLibrary() : nullptr;
  // Without a library the definition's own set is the only place to look.
  if (library == nullptr) return owner != nullptr && owner->Find(key) != nullptr;
  if (library == nullptr) return false;
  // When the set of all forms exists its answer is final, and the single sets are not searched.
  if (zfdFormDefSet* all = library->GetAllSet()) return all->Find(key) != nullptr;
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    if (library->GetFormSet(i)->Find(key) != nullptr) return true;
  }
  return false;
}

}  // namespace

zbsStatus ztfFieldBinding::Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row,
                                ztfCellPtr* cell) {
  // Everything left from an earlier binding is cleared before the first step that can fail, so a
  // failed Bind does not leave the old cell, flags or linked form showing.
  cell->reset();
  m_locator = locator;
  m_entry = nullptr;
  m_field = field;
  m_row = row;
  m_linkedFound = 0;
  m_linkedName = zbsId8();
  m_flagWord = 0;
  m_overrideRemoved = 0;
  m_clearMarksOnEdit = 1;
  m_zipCode = 0;
  if (locator == nullptr) return ztf::kNotScrolled;

  zbsStatus st = zbs::kOk;
  zfdFormDef* definition = locator->GetFormDefinition(&st);
  if (definition == nullptr) return st != zbs::kOk ? st : ztf::kNotScrolled;
  // The record is read under the definition's lock, and what is needed later is copied into locals
  // and members before the lock is given back.
  if ((st = definition->Lock()) != zbs::kOk) return st;
  std::uint8_t type = 0, subkind = 0;
  const zfdFieldRecordView record = definition->GetFieldView(field);
  if (record.IsPresent()) {
    type = record.GetValueType();
    subkind = record.GetDisplayKind();
    const std::uint32_t attributes = record.GetOptions();
    m_entryField = (attributes & kEntryFieldAttribute) != 0 ? 1 : 0;
    m_supportingForm =
        ((attributes & kSupportingFieldAttribute) != 0 || definition->GetKind() == kSupportingDetailsKind) ? 1 : 0;
    m_formDefFlags = definition->GetFlags();
    // Both conditions must hold: the record takes a zip code and its value type is text.
    m_zipCode = record.TakesZipCode() && type == zfd::kTypeText ? 1 : 0;
  }
  (void)definition->Unlock();  // the lock above succeeded
  if (!record.IsPresent()) return zfd::kFieldNotFound;

  zbsId8 linked;
  st = LinkedFormOf(definition, field, &linked);
  if (st == zbs::kOk) {
    // The two link types keep the name without a lookup. For any other type the link counts only
    // when the library really has that form.
    if (type == zfd::kTypeFormRef || type == kTypeLink23 || LibraryHasForm(definition, linked)) {
      m_linkedFound = 1;
      m_linkedName = linked;
    }
  } else if (st != zfd::kNotFound && st != zfd::kNoBlock) {
    return st;
  }

  std::uint8_t cellFlags = 0;
  // A form that exists is read, also one made since the locator was; a form
  // that does not exist yet is made by the first store.
  st = zbs::kOk;
  ztfForm* form = locator->FindExistingForm(&st);
  if (st != zbs::kOk) return st;
  if (form != nullptr) {
    if ((st = form->Lock()) != zbs::kOk) return st;
    // A row without an entry leaves the flag word and the cell flags at 0, and binding still
    // succeeds with no cell.
    ztfField* entry = form->GetField(&st, field, row, true);
    if (st == zbs::kOk && entry != nullptr) {
      m_flagWord = entry->GetFlags();
      cellFlags = entry->GetValue().GetFlags();
      if ((m_flagWord & ztfFieldFlag::kHasValue) != 0) {
        // The cell is fetched only for an entry flagged as filled, so null with an ok status is
        // taken as out of memory.
        cell->reset(form->GetValueCell(&st, field, row, false));
        if (st == zbs::kOk && !*cell) st = zbs::kNoMemory;
      }
    }
    (void)form->Unlock();  // the lock above succeeded
    // Checked after the unlock, so that a failed fetch also gives the lock back.
    if (st != zbs::kOk) {
      cell->reset();
      return st;
    }
  }
  // Comes last because the format needs the cell flags read from the form; a field without an
  // entry gets 0.
  if (m_format != nullptr) m_format->Set(type, subkind, cellFlags);
  m_amountType = (type >= zfd::kTypeInteger && type <= zfd::kTypeWhole) ? 1 : 0;
  return zbs::kOk;
}

zbsStatus ztfFieldBinding::Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row, ztfCellPtr* cell) {
  cell->reset();
  if (entry == nullptr) return ztf::kNotScrolled;
  const zbsStatus st = Bind(entry->GetLocator(), field, row, cell);
  // Must follow the inner Bind, which sets the entry to null.
  m_entry = entry;
  return st;
}

zbsStatus ztfFieldBinding::Store(ztfCellPtr cell) {
  if (m_locator == nullptr) return ztf::kNotScrolled;
  zbsStatus st = zbs::kOk;
  // The first store into a form that is not held yet has to bring it into being: through the table
  // entry when bound by one, else through the locator.
  if (m_locator->GetHeldForm() == nullptr) {
    if (m_entry != nullptr) {
      st = m_entry->Open(m_entry->GetLocator(), m_entry->GetTableNumber());
    } else {
      st = m_locator->Ensure();
    }
    if (st != zbs::kOk) return st;
  }
  ztfForm* form = m_locator->GetForm(&st);
  if (form == nullptr) return st != zbs::kOk ? st : ztf::kNotScrolled;
  const std::uint8_t cellFlags = m_format != nullptr ? m_format->flags : 0;
  // Ownership of the cell ends here, even if the store then fails. A null cell passes through as
  // null, which is how a value is switched off.
  st = form->StoreValue(m_field, m_row, cell.release(), m_flagWord, nullptr, cellFlags, 0xFFFF, 0xFF);
  if (st != zbs::kOk) return st;
  if (m_format != nullptr) m_format->changed = 0;
  if ((st = form->Lock()) == zbs::kOk) {
    // The flags are read back because the entry, not the binding, now holds the current ones.
    zbsStatus lookup = zbs::kOk;
    if (ztfField* entry = form->GetField(&lookup, m_field, m_row, true)) m_flagWord = entry->GetFlags();
    (void)form->Unlock();  // the lock above succeeded
  }
  // The value is already stored, so a failed lock or lookup above does not turn the result into an
  // error; the old flag word then stays.
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
zbsStatus ztfCellGeometry::GetCellRect(std::int32_t* left, std::int32_t* top, std::int32_t* right,
                                       std::int32_t* bottom) const {
  *left = *top = *right = *bottom = 0;
  // The cast gives null for a missing locator as well as for one that is not of a table, so both
  // get the same answer, with all four edges at 0.
  auto* locator = dynamic_cast<ztfTableCellLocator*>(m_binding->GetLocator());
  if (locator == nullptr || locator->GetTableObject() == nullptr) return ztf::kNotScrolled;
  return locator->GetTableObject()->GetCellRect(m_binding->GetFieldNumber(), m_binding->GetRow(), left, top,
                                                right, bottom);
}

// ---------------------------------------------------------------------------
zbsStatus ztfBoundFieldValue::Bind(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row,
                                   bool* hadValue) {
  ztfCellPtr cell;
  const zbsStatus st = m_binding.Bind(locator, field, row, &cell);
  *hadValue = st == zbs::kOk && cell != nullptr;
  return st;
}

zbsStatus ztfBoundFieldValue::Bind(ztfTableEntry* entry, std::uint16_t field, std::uint16_t row, bool* hadValue) {
  ztfCellPtr cell;
  const zbsStatus st = m_binding.Bind(entry, field, row, &cell);
  *hadValue = st == zbs::kOk && cell != nullptr;
  return st;
}

zbsStatus ztfBoundFieldValue::Commit(bool on) {
  ztfCellPtr cell;
  zbsStatus st = MakeCell(on, &cell);
  if (st != zbs::kOk) return st;
  return StoreCell(std::move(cell));
}

zbsStatus ztfBoundFieldValue::CommitNumber(std::uint16_t n) {
  // Zero is stored as no value, not as the digit 0.
  if (n == 0) return Commit(false);
  ztfCellPtr cell;
  zbsStatus st = MakeCell(true, &cell);
  if (st != zbs::kOk) return st;
  // The number as the field's type reads it typed (a text field holds its
  // digits).
  zbsString text;
  // The number 12 becomes the text "12" and is then read as the field's type.
  if ((st = text.SetText(std::to_string(n).c_str())) != zbs::kOk) return st;
  cell->InitFromText(&st, GetFormat().type, text, GetFormat().flags);
  if (st != zbs::kOk) return st;
  return StoreCell(std::move(cell));
}

zbsStatus ztfBoundFieldValue::StoreCell(ztfCellPtr cell) {
  // Marks must be cleared before Store, which passes on the binding's flag word and the format's
  // flags.
  if (m_binding.ClearsMarksOnEdit()) {
    m_binding.ClearMarks();
    // The cell was made with the flags from before the clearing, so it takes the current ones.
    if (cell) cell->SetFlags(GetFormat().flags);
  }
  return m_binding.Store(std::move(cell));
}
