// Field and table access, labels and the form-file name of a form definition.
#include <cstring>

#include "formlib/fieldkey.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdTableBlock.h"

zbsStatus zfdFormDef::Lock(std::uint16_t /*byteOrder*/) {
  zbsStatus status = m_fields.Lock(this, GetRangeFlag());
  if (status != zbs::kOk) return status;
  status = m_tables.Lock(this);
  if (status != zbs::kOk) (void)m_fields.Unlock(this);  // giving back a held lock cannot fail
  return status;
}

zbsStatus zfdFormDef::Unlock() {
  zbsStatus status = m_fields.Unlock(this);
  zbsStatus tables = m_tables.Unlock(this);
  return status != zbs::kOk ? status : tables;
}

std::uint16_t zfdFormDef::GetRowLimitOfField(std::uint16_t n) const {
  return GetTableView(m_tables.FindTableOfField(n)).GetRowLimit();
}

std::uint8_t zfdFormDef::GetFirstRowLabelOfField(std::uint16_t n) const {
  return GetTableView(m_tables.FindTableOfField(n)).GetFirstRowLabel();
}

const std::uint8_t* zfdFormDef::FindTableByKey(const char* key) const {
  if (key == nullptr) return nullptr;
  for (std::uint16_t t = 1; t <= m_tables.GetCount(); ++t) {
    const std::uint8_t* record = m_tables.GetRecord(t);
    if (record != nullptr && std::memcmp(record, key, 8) == 0) return record;
  }
  return nullptr;
}

zbsStatus zfdFormDef::GetFieldLabel(std::uint16_t n, zbsString& label) {
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  const std::uint8_t* record = GetFieldRecord(n);
  zbsId8 key;
  if (record != nullptr) key.SetBytes(record);
  (void)Unlock();  // giving back a held lock cannot fail
  if (record == nullptr) return zfd::kFieldNotFound;
  zfdFieldLabelsBlock labels(this);
  if (labels.Open() == zbs::kOk) {
    zfdCountedText text;
    if (labels.GetLabel(n, text) == zbs::kOk) {
      status = text.AssignTo(label);
      (void)labels.Close();  // giving back a held block cannot fail
      return status;
    }
  }
  (void)labels.Close();  // giving back a held block cannot fail
  return FormatFieldKey(key, label, false);
}

zbsStatus zfdFormDef::PassFieldLabel(const zbsId8& key, const zfdLabelReceiver& receiver) {
  zbsString label;
  const zbsStatus status = GetFieldLabelByKey(key, label);
  if (status != zbs::kOk) return status;
  if (receiver) receiver(label);
  return zbs::kOk;
}

zbsStatus zfdFormDef::GetTableValue(std::uint16_t table, std::uint8_t (&value)[8]) {
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  const std::uint8_t* record = m_tables.GetRecord(table);
  const std::uint16_t word = record != nullptr ? zfdReadWord(record + 8) : 0;
  (void)Unlock();  // giving back a held lock cannot fail
  if (record == nullptr) return zfd::kNotFound;
  // Block 2150 keyed by the table record's word at byte 8.
  zfdWordKeyedBlock block(this, 2150);
  if ((status = block.Open()) != zbs::kOk) return status == zbs::kEndOfEnum ? zfd::kNotFound : status;
  zfdKeyItem item;
  status = block.FindByWord(word, item);
  if (status == zbs::kOk) std::memcpy(value, item.GetKey().GetBytes(), 8);
  (void)block.Close();  // giving back a held block cannot fail
  return status;
}

zbsStatus zfdFormDef::GetTableValueByKey(const zbsId8& tableKey, std::uint8_t (&value)[8]) {
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  const std::uint16_t table = m_tables.FindByKey(tableKey);
  (void)Unlock();  // giving back a held lock cannot fail
  if (table == 0) return zfd::kNotFound;
  return GetTableValue(table, value);
}

zbsStatus zfdFormDef::GetFieldLabelByKey(const zbsId8& key, zbsString& label) {
  zbsStatus status = Lock();
  if (status != zbs::kOk) return status;
  const std::uint16_t n = FindFieldIndex(key);
  (void)Unlock();  // giving back a held lock cannot fail
  if (n == 0) return FormatFieldKey(key, label, false);
  return GetFieldLabel(n, label);
}
