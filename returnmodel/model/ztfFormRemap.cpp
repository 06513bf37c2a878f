// Values of a form read from a return saved with another form library: each
// stored entry finds its field again by the field's key, through the
// field-name table stored with the form.
#include <memory>
#include <new>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/ztfFieldNameTable.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {
constexpr std::uint8_t kMonthYearType = 6;

// The classes of a stored entry.
enum class EntryClass { kDropped, kOptional, kRequired };

EntryClass Classify(const ztfField& entry, std::uint8_t dataVersion) {
  if (entry.HasValue()) return EntryClass::kRequired;
  if (dataVersion < 10) return EntryClass::kDropped;
  if ((entry.GetFlags() & ztfEntryFlag::kOverride) != 0) return EntryClass::kRequired;
  if (entry.GetFlags() == 0 && entry.GetValue().GetFlags() == 0) return EntryClass::kDropped;
  return EntryClass::kOptional;
}

// "MM/YY" (or "MM.YY") as "MM/19YY": a month and year stored with a
// two-digit year.
bool WidenTwoDigitYear(zbsString& text) {
  const char* t = text.GetText();
  if (t == nullptr || text.GetLength() != 5) return false;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(t[0]) || !digit(t[1]) || (t[2] != '/' && t[2] != '.') || !digit(t[3]) || !digit(t[4])) return false;
  const char widened[] = {t[0], t[1], t[2], '1', '9', t[3], t[4], '\0'};
  // Not widened when the memory is not there: the value is read as it is.
  return text.SetText(widened) == 0;
}

}  // namespace

zbsStatus ztfForm::RemapEntries(const ztfFieldNameTable& names) {
  zfdFormDef* definition = GetDefinition();
  if (definition == nullptr || !m_values) return zfd::kFieldNotFound;
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  if ((st = Lock()) != 0) {
    (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    return st;
  }
  SetPorField(0);
  SetCopyNameField(0);
  const std::uint8_t version = GetLoadDataVersion();
  const bool keepCalculated = IsKeepCalculated() == 1;
  std::unique_ptr<ztfFieldValueTable> fresh = zbs::New<ztfFieldValueTable>(nullptr);
  if (!fresh) st = zbs::kNoMemory;
  if (st == 0) st = fresh->LockAll();
  const zbsId8 porKey("__POR__");
  // A value that finds no place in the library is left out, and the load
  // says so: the user reviews the return, and its first save keeps the
  // file as it was.
  ztfFormSet* loader = GetConcreteFormSet();
  auto dropValue = [&](ztfField* entry) {
    if (entry->HasValue() && loader != nullptr) loader->RecordFirstFailure(ztf::kValueDropped, GetNameKey());
    entry->GetValue().FreeText();
  };
  std::uint16_t position = 0;  // over the entries that reach the key lookup
  const std::uint16_t count = m_values->GetCount();
  for (std::uint16_t i = 0; i < count && st == 0; ++i) {
    ztfField* entry = m_values->GetAt(i);
    if (entry == nullptr || entry->GetFieldNumber() == 0) continue;
    const EntryClass kind = Classify(*entry, version);
    bool drop = kind == EntryClass::kDropped;
    const std::uint16_t flags = entry->GetFlags();
    const bool calculated = (flags & ztfEntryFlag::kCalculated) != 0 && (flags & ztfEntryFlag::kOverride) == 0;
    const ztfFieldNameEntry* named = nullptr;
    if (!drop) {
      zbsStatus ignored = 0;
      named = names.IsOldFormat() != 0 ? names.GetAt(&ignored, position)
                                       : names.FindByNumber(&ignored, entry->GetFieldNumber());
      ++position;
      if (calculated && !keepCalculated) drop = true;
    }
    if (!drop && named == nullptr) {
      if (kind == EntryClass::kRequired) {
        st = zbs::kNotSupported;  // a value whose field cannot be named
        break;
      }
      drop = true;
    }
    if (drop) {
      entry->GetValue().FreeText();  // calculated again, or flags of no value
      continue;
    }
    const std::uint16_t field = definition->FindFieldIndex(named->key);
    // The field left the library, or its table has no such row now (or a
    // damaged row number): the value cannot be kept where it can be shown
    // and saved again.
    bool fits = field != 0;
    if (fits) {
      zbsStatus rowStatus = 0;
      const std::uint16_t rows = GetTableRowsOfField(&rowStatus, field);
      if (rowStatus != 0) {
        st = rowStatus;
        break;
      }
      const std::uint16_t row = entry->GetRow();
      fits = rows == 0 ? row == 0 : row <= rows;
    }
    if (!fits) {
      dropValue(entry);
      continue;
    }

    // The value in the field's current type.
    zbsStatus typeStatus = 0;
    const std::uint8_t newType = GetFieldType(&typeStatus, field);
    const std::uint8_t oldType = entry->GetValue().GetType();
    zbsString text;
    bool reparse = false;
    if (entry->HasValue() && typeStatus == 0 && newType != oldType) {
      if (entry->GetValue().FormatText(text, 1, 0) != 0) {
        dropValue(entry);
        continue;
      }
      reparse = true;
    } else if (entry->HasValue() && oldType == kMonthYearType && entry->GetValue().LoadText(text) == 0 &&
               WidenTwoDigitYear(text)) {
      // The stored text decides: the displayed form shows every year with
      // two digits, and widening it would turn 2001 into 1901.
      reparse = true;
    }
    zfdValueCell parsed;
    parsed.Zero();
    const zfdValueCell* stored = &entry->GetValue();
    if (reparse) {
      parsed.Init(reparse && newType != oldType ? newType : oldType, 0, entry->GetValue().GetFlags());
      if (parsed.ParseText(parsed.GetType(), text, m_heapIndex) != 0) {
        parsed.FreeText();
        dropValue(entry);
        continue;
      }
      parsed.SetFlags(entry->GetValue().GetFlags());
      stored = &parsed;
    }
    if (named->key == porKey) SetPorField(field);

    ztfField* added = fresh->FindOrAdd(&st, field, entry->GetRow(), stored, entry->GetDisplayKind(), nullptr,
                                       m_heapIndex);
    if (reparse) parsed.FreeText();
    if (st != 0 || added == nullptr) {
      if (st == 0) st = zbs::kNoMemory;
      break;
    }
    added->GetValue().SetFlags(entry->GetValue().GetFlags());
    added->SetFlags(flags);
    entry->GetValue().FreeText();
    NoteMarkedEntry(added);
    added->GetValue().ClearFlags(zfd::kFlagError);
    if (added->HasValue() && (!calculated || (flags & ztfEntryFlag::kOverride) != 0)) {
      std::uint16_t code = 0;
      if (CheckEntry(&code, added) == 0 && code != 0) added->GetValue().AddFlags(zfd::kFlagError);
    }
  }
  if (st == 0) {
    m_values->UnlockAll();
    m_values = std::move(fresh);
  } else if (fresh) {
    fresh->UnlockAll();
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (st != 0) return st;
  (void)SetDefaultCopyName(true);  // titles are display text, made again when shown
  GetCopyNameField();
  RefreshDetailTitles();
  return 0;
}

zbsStatus ztfForm::RefreshParentField() {
  if (m_parentFieldKey.IsBlank()) return 0;
  ztfFormBase* parent = GetParent();
  if (parent == nullptr) return ztf::kNoParentForm;
  zbsStatus st = 0;
  const std::uint16_t field = parent->FindFieldNumber(m_parentFieldKey, &st);
  if (field == 0) return st != 0 ? st : zfd::kFieldNotFound;
  m_parentField = field;
  return 0;
}
