// A description of one field of a form definition: its key and label, the
// kind and attribute bytes of its directory record and, for a field inside a
// table, the table's row settings.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"

class zfdFormDef;

class zfdFieldInfo {
 public:
  zfdFieldInfo() = default;
  // Fill by field number or by key; kNullItem when the definition is null. Nothing
  // is done when *status is already set.
  zfdFieldInfo(zbsStatus* status, zfdFormDef* form, std::uint16_t index);
  zfdFieldInfo(zbsStatus* status, zfdFormDef* form, const zbsId8& key);

  // Locks the definition's directories and fills the record for field n. A
  // number without a field record leaves the key blank and the kind,
  // attributes and table data zero, keeps the number and succeeds. kNullItem for a
  // null definition; a failing lock gives its status.
  ZBS_NODISCARD zbsStatus Fill(zfdFormDef* form, std::uint16_t n);
  // As Fill, for the field of that key; zfd::kFieldNotFound when the form has no such field
  // (the key is kept, the rest reads zero).
  ZBS_NODISCARD zbsStatus FillByKey(zfdFormDef* form, const zbsId8& key);

  const zbsId8& GetKey() const { return m_key; }
  std::uint16_t GetIndex() const { return m_index; }
  const zbsString& GetLabel() const { return m_label; }
  std::uint8_t GetKind() const { return m_kind; }
  std::uint8_t GetAttribute() const { return m_attribute; }
  std::uint32_t GetAttributes() const { return m_attributes; }
  std::uint16_t IsExtension() const { return m_extension; }
  std::uint16_t IsKind3() const { return m_kind3; }
  std::uint16_t IsInTable() const { return m_inTable; }
  // Table data, zero for a field outside any table.
  std::uint16_t GetTableRowLimit() const { return m_tableRowLimit; }
  std::uint16_t GetTableFirst() const { return m_tableFirst; }
  std::uint16_t GetTableLast() const { return m_tableLast; }
  std::uint8_t GetFirstRowLabel() const { return m_firstRowLabel; }
  std::uint16_t GetTableIndex() const { return m_tableIndex; }

  // Row labels of a table field: byte 14 of the table is the label of its
  // first row ('1', 'A', ...).
  bool IsRowLabelNonDigit() const { return m_firstRowLabel < '0' || m_firstRowLabel > '9'; }
  // The label character of the row (1-based); 0 outside a table.
  int RowLabelChar(int row) const { return m_tableIndex ? m_firstRowLabel + row - 1 : 0; }
  // The row's number counted from the label character '1'; 0 outside a table.
  int RowNumberFromLabel(int row) const { return m_tableIndex ? m_firstRowLabel + row - '1' : 0; }

 private:
  void Reset(std::uint16_t index);
  // Fills from the locked directories.
  ZBS_NODISCARD zbsStatus FillLocked(zfdFormDef* form, std::uint16_t n);

  zbsId8 m_key;
  std::uint16_t m_index = 0;
  zbsString m_label;
  std::uint8_t m_kind = 0;
  std::uint8_t m_attribute = 0;
  std::uint32_t m_attributes = 0;
  std::uint16_t m_extension = 0;
  std::uint16_t m_kind3 = 0;
  std::uint16_t m_inTable = 0;
  std::uint16_t m_tableRowLimit = 0;
  std::uint16_t m_tableFirst = 0;
  std::uint16_t m_tableLast = 0;
  std::uint8_t m_firstRowLabel = 0;
  std::uint16_t m_tableIndex = 0;
};
