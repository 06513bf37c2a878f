// Field descriptions and the field queries of form definitions built on them.
#include "formlib/zfdFieldInfo.h"

#include "formlib/fieldkey.h"
#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdFormDef.h"

zfdFieldInfo::zfdFieldInfo(zbsStatus* status, zfdFormDef* form, std::uint16_t index) {
  // An earlier failure stays in *status, and the members keep their defaults.
  if (*status != zbs::kOk) return;
  *status = Fill(form, index);
}

zfdFieldInfo::zfdFieldInfo(zbsStatus* status, zfdFormDef* form, const zbsId8& key) {
  if (*status != zbs::kOk) return;
  *status = FillByKey(form, key);
}

void zfdFieldInfo::Reset(std::uint16_t index) {
  m_key.Clear();
  m_index = index;
  m_label.Empty();
  m_kind = m_attribute = 0;
  m_attributes = 0;
  m_extension = m_kind3 = m_inTable = 0;
  m_tableRowLimit = m_tableFirst = m_tableLast = 0;
  m_firstRowLabel = 0;
  m_tableIndex = 0;
}

zbsStatus zfdFieldInfo::FillLocked(zfdFormDef* form, std::uint16_t n) {
  // Clears what a previous fill left, so the early return below and a field outside any table both
  // read as zero.
  Reset(n);
  const zfdFieldRecordView record = form->GetFieldView(n);
  if (!record.IsPresent()) return zbs::kOk;
  m_key.SetBytes(record.GetKeyBytes());
  m_kind = record.GetValueType();
  m_attribute = record.GetDisplayKind();
  m_attributes = record.GetOptions();
  m_extension = form->IsExtensionField(n);
  m_kind3 = m_kind == 3 ? 1 : 0;
  // A mask test, so other flags do not matter: 0x41 gives 1, 0x01 gives 0.
  m_inTable = (m_attributes & zfdFieldDirectory::kInTable) != 0 ? 1 : 0;
  const std::uint16_t table = form->FindTableOfField(n);
  // The table number is 0 when no range holds the field; without a table record the zeros from
  // Reset stand.
  if (const zfdTableRecordView t = form->GetTableView(table); t.IsPresent()) {
    m_tableRowLimit = t.GetRowLimit();
    m_tableFirst = t.GetFirstColumn();
    m_tableLast = t.GetLastColumn();
    m_firstRowLabel = t.GetFirstRowLabel();
    m_tableIndex = table;
  }
  // The label comes last, so when formatting fails its status is returned with the other members
  // already filled.
  return FormatFieldKey(m_key, m_label, false);
}

zbsStatus zfdFieldInfo::Fill(zfdFormDef* form, std::uint16_t n) {
  if (form == nullptr) return zbs::kNullItem;
  // The lock spans the whole fill because the record views read directory bytes that are valid
  // only while locked.
  zbsStatus status = form->Lock();
  if (status != zbs::kOk) return status;
  status = FillLocked(form, n);
  (void)form->Unlock();  // giving back a held lock cannot fail
  return status;
}

zbsStatus zfdFieldInfo::FillByKey(zfdFormDef* form, const zbsId8& key) {
  if (form == nullptr) return zbs::kNullItem;
  zbsStatus status = form->Lock();
  if (status != zbs::kOk) return status;
  // Needs the lock taken above: an unlocked directory answers 0 for any key, which would look like
  // a missing field.
  const std::uint16_t n = form->FindFieldIndex(key);
  if (n == 0) {
    Reset(0);
    // Must follow Reset, which blanks the key.
    m_key = key;
    status = zfd::kFieldNotFound;
  } else {
    // Runs under the same lock as the search, so the number still refers to the directory that was
    // searched.
    status = FillLocked(form, n);
  }
  (void)form->Unlock();  // giving back a held lock cannot fail
  return status;
}

// ---------------------------------------------------------------------------
zbsStatus zfdFormDef::GetFieldInfo(std::uint16_t n, zfdFieldInfo& info) { return info.Fill(this, n); }

zbsStatus zfdFormDef::FillFieldInfoByKey(const zbsId8& key, zfdFieldInfo& info) { return info.FillByKey(this, key); }

zbsStatus zfdFormDef::GetFieldKindName(std::uint16_t n, zbsId8* name) {
  // Cleared before anything can fail, so no old name remains after an error.
  name->Clear();
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  const std::uint8_t* record = GetFieldRecord(n);
  // Byte 8 of the record is its value type; the name is looked up before the unlock, while the
  // record can still be read.
  status = record != nullptr ? GetItemKindName(record[8], name) : zfd::kFieldNotFound;
  (void)Unlock();  // giving back a held lock cannot fail
  return status;
}

// The search includes the start field itself. If fields 1 to 4 have value types 3, 2, 5 and 5, a
// start of 4 passes 4 and 3 and answers kind 2, index 2. A start beyond the last field has no
// record and gives kFieldNotFound at once, with both outputs 0.
zbsStatus zfdFormDef::FindPrecedingChoiceField(std::uint16_t start, std::uint16_t* kind, std::uint16_t* index) {
  *kind = 0;
  *index = 0;
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  status = zfd::kFieldNotFound;
  // Walks down to field 1; field 0 has no record and ends the search.
  for (std::uint16_t n = start;; --n) {
    const std::uint8_t* record = GetFieldRecord(n);
    if (record == nullptr) break;
    if (record[8] == 1 || record[8] == 2) {
      *kind = record[8];
      *index = n;
      status = zbs::kOk;
      break;
    }
  }
  (void)Unlock();  // giving back a held lock cannot fail
  return status;
}
