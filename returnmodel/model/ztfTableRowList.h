// ztfTableRowList: for each open-ended table of a form, how many of its rows
// are in use, so that printing, copying and the table views know where the
// filled rows end.
//
// The list is built from the form's definition (the tables whose row word is
// 0xFFF0), kept up to date as rows are filled and cleared, and written with
// the form:
//   record: byte 212, then u16 table index, first field, last field, row
//           limit, used rows;
//   list:   byte 213, u16 record count, then per record a u16 key length L
//           (at most 8), the L characters of the key without its trailing
//           blanks, and the record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zbsStreamReader;
class zfdFormDef;

// What the row list asks of the form whose rows it counts. The form class
// derives from this face.
class ztfRowListOwner {
 public:
  // The form's definition, or null.
  virtual zfdFormDef* GetRowListDefinition() = 0;
  // 1 when the row of the table (1-based index in the table directory) is
  // in use, else 0; a failure goes into *status.
  virtual std::uint16_t GetRowState(zbsStatus* status, std::uint16_t table, std::uint16_t row) = 0;
  // The number of rows of the table; mode 1 counts them from the form's
  // entries and row forms.
  virtual std::uint16_t GetRowCount(zbsStatus* status, std::uint16_t table, std::uint16_t mode) = 0;
  // The form's nesting lock, held while rows are counted down; its values
  // cannot be read when taking it fails.
  ZBS_NODISCARD virtual zbsStatus LockRows() = 0;
  virtual void UnlockRows() = 0;

 protected:
  ~ztfRowListOwner() = default;
};

class ztfTableRowRecord {
 public:
  static constexpr std::uint8_t kTag = 212;
  // The row word of the tables whose row count is open-ended.
  static constexpr std::uint16_t kOpenEnded = 0xFFF0;

  ztfTableRowRecord() = default;
  ztfTableRowRecord(ztfRowListOwner* owner, const zbsId8& key, std::uint16_t tableIndex, std::uint16_t firstField,
                    std::uint16_t lastField, std::uint16_t rowLimit, std::uint16_t usedRows = 0)
      : m_owner(owner),
        m_key(key),
        m_tableIndex(tableIndex),
        m_firstField(firstField),
        m_lastField(lastField),
        m_rowLimit(rowLimit),
        m_usedRows(usedRows) {}

  ztfRowListOwner* GetOwner() const { return m_owner; }
  void SetOwner(ztfRowListOwner* owner) { m_owner = owner; }
  const zbsId8& GetKey() const { return m_key; }
  std::uint16_t GetTableIndex() const { return m_tableIndex; }
  std::uint16_t GetFirstField() const { return m_firstField; }
  std::uint16_t GetLastField() const { return m_lastField; }
  std::uint16_t GetRowLimit() const { return m_rowLimit; }
  std::uint16_t GetUsedRows() const { return m_usedRows; }
  void SetUsedRows(std::uint16_t rows) { m_usedRows = rows; }
  bool HoldsField(std::uint16_t field) const { return field != 0 && field >= m_firstField && field <= m_lastField; }

  // Nothing for a row below the used rows. Otherwise the row becomes the
  // used rows when the owner reports it in use; when not, the used rows drop
  // to the highest row below it that is in use (0 when none). 118 without an
  // owner.
  ZBS_NODISCARD zbsStatus RaiseUsedRows(std::uint16_t row);
  // Mode 1: the used rows become the owner's counted rows of the table.
  // Otherwise they are capped at the row limit and lowered to the highest
  // row in use.
  ZBS_NODISCARD zbsStatus Refresh(std::uint16_t mode);

  // Byte 212 and the five words.
  void Write(zbsStream* stream) const;
  // The five words after byte 212 (510 for another byte).
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);

 private:
  // The highest row from `from` down that the owner reports in use.
  ZBS_NODISCARD zbsStatus LowerToRowInUse(std::uint16_t from);

  ztfRowListOwner* m_owner = nullptr;
  zbsId8 m_key;
  std::uint16_t m_tableIndex = 0;
  std::uint16_t m_firstField = 0;
  std::uint16_t m_lastField = 0;
  std::uint16_t m_rowLimit = 0;
  std::uint16_t m_usedRows = 0;
};

class ztfTableRowList {
 public:
  static constexpr std::uint8_t kTag = 213;

  ztfTableRowList() = default;
  ztfTableRowList(const ztfTableRowList&) = delete;
  ztfTableRowList& operator=(const ztfTableRowList&) = delete;

  // One record per table of the form's definition whose row word is 0xFFF0
  // and whose key is not blank, in directory order, each counting the form's
  // rows. 118 without a form, 501 when it has no definition, 213 when a
  // table record cannot be read, 3 out of memory, or the directory's lock
  // status; the list is then empty and has no form.
  ZBS_NODISCARD zbsStatus BuildForForm(ztfRowListOwner* form);
  // One record per table with a key, whatever its row word, without a form;
  // 118 without a definition.
  ZBS_NODISCARD zbsStatus BuildForDefinition(zfdFormDef* definition);

  ztfRowListOwner* GetOwner() const { return m_owner; }
  // Only records the form (a form without definition).
  void SetOwner(ztfRowListOwner* owner) { m_owner = owner; }
  void Clear() { m_records.clear(); }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_records.size()); }
  ztfTableRowRecord* GetAt(std::uint16_t i) { return i < m_records.size() ? &m_records[i] : nullptr; }

  // Lookups; a table index or field of 0 finds nothing.
  ztfTableRowRecord* FindByIndex(std::uint16_t tableIndex);
  ztfTableRowRecord* FindByKey(const zbsId8& key);
  // The first record whose first and last fields enclose the field.
  ztfTableRowRecord* FindTableOfField(std::uint16_t field);

  // The used rows of the table; 213 when it has no record.
  std::uint16_t GetUsedRows(zbsStatus* status, std::uint16_t tableIndex);
  // Raises the table's used rows to the row; 213 when it has no record.
  ZBS_NODISCARD zbsStatus SetUsedRowsAtLeast(const zbsId8& key, std::uint16_t row);
  // RaiseUsedRows on the record of the field's (or key's) table for a
  // non-zero row; nothing when there is no such record.
  ZBS_NODISCARD zbsStatus NoteRow(std::uint16_t field, std::uint16_t row);
  ZBS_NODISCARD zbsStatus NoteRowByKey(const zbsId8& key, std::uint16_t row);
  // Refresh on every record; the first failure stops the walk.
  ZBS_NODISCARD zbsStatus Refresh(std::uint16_t mode);

  // The list's file form; the stream's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  // Replaces the records by those read, each taking the list's owner form:
  // 510 for a wrong list or record byte or a key longer than 8 characters,
  // 3 out of memory, else the stream's status (146 when the list ended the
  // file). After a failure the list is empty.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);

 private:
  ZBS_NODISCARD zbsStatus Build(zfdFormDef* definition, bool openEndedOnly);

  ztfRowListOwner* m_owner = nullptr;
  std::vector<ztfTableRowRecord> m_records;
};
