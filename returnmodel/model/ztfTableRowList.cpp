/*
 * Tracks how many rows of a form's tables are in use and stores those counts as a tagged binary
 * list. Build fills the list from the definition's table directory, after which NoteRow,
 * NoteRowByKey and Refresh correct the counts by asking the owner about its rows. Records hold
 * their own copy of the owner pointer, taken when they are made, so the list's owner has to be set
 * before Build or Read. Lookups, Write and SetUsedRowsAtLeast work without an owner.
 */
#include "returnmodel/model/ztfTableRowList.h"

#include <algorithm>
#include <new>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"

namespace {

// Asks whether the last get brought its value, which the reader's status alone does not tell: it
// can be kEndOfFile although the last value arrived whole.
bool Delivered(zbsStreamReader* reader) {
  return reader->GetStream() != nullptr && reader->GetStream()->LastGetDelivered();
}

// The status of a field that did not arrive (146 alone only means the file
// ended).
ZBS_NODISCARD zbsStatus Missing(zbsStreamReader* reader) {
  const zbsStatus st = reader->GetStatus();
  return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
}

}  // namespace

// ---------------------------------------------------------------------------
// ztfTableRowRecord

zbsStatus ztfTableRowRecord::LowerToRowInUse(std::uint16_t from) {
  // The caller has checked m_owner. The walk goes down under the owner's lock and stops at the
  // first row in state 1: with rows 1 and 4 in use, a start at 6 asks about 6, 5 and 4 and gives
  // 4. A start of 0 skips the loop and gives 0. After a failure m_usedRows keeps its old value.
  zbsStatus st = 0;
  std::uint16_t used = 0;
  if ((st = m_owner->LockRows()) != 0) return st;
  for (std::uint16_t row = from; row >= 1; --row) {
    const std::uint16_t state = m_owner->GetRowState(&st, m_tableIndex, row);
    if (st != 0) break;
    if (state == 1) {
      used = row;
      break;
    }
  }
  m_owner->UnlockRows();
  if (st == 0) m_usedRows = used;
  return st;
}

zbsStatus ztfTableRowRecord::RaiseUsedRows(std::uint16_t row) {
  // A row equal to the used rows is still checked, because it may just have been cleared. With 5
  // used rows, row 5 now empty and row 3 the next one in use, the count drops to 3.
  if (row < m_usedRows) return 0;
  if (m_owner == nullptr) return zbs::kNullItem;
  zbsStatus st = 0;
  const std::uint16_t state = m_owner->GetRowState(&st, m_tableIndex, row);
  if (st != 0) return st;
  if (state == 1) {
    m_usedRows = row;
    return 0;
  }
  // The row must not be 0 here, since row - 1 would wrap to 65535; NoteRow and NoteRowByKey filter
  // 0 out.
  return LowerToRowInUse(static_cast<std::uint16_t>(row - 1));
}

zbsStatus ztfTableRowRecord::Refresh(std::uint16_t mode) {
  if (m_owner == nullptr) return zbs::kNullItem;
  if (mode == 1) {
    zbsStatus st = 0;
    const std::uint16_t count = m_owner->GetRowCount(&st, m_tableIndex, 1);
    if (st == 0) m_usedRows = count;
    return st;
  }
  // The walk can lower the count but not raise it: 9 used rows with a limit of 6 start at row 6.
  // Rows filled above the old count are picked up by mode 1 or RaiseUsedRows.
  return LowerToRowInUse(std::min(m_usedRows, m_rowLimit));
}

void ztfTableRowRecord::Write(zbsStream* stream) const {
  stream->PutChar(kTag)
      .PutUShort(m_tableIndex)
      .PutUShort(m_firstField)
      .PutUShort(m_lastField)
      .PutUShort(m_rowLimit)
      .PutUShort(m_usedRows);
}

zbsStatus ztfTableRowRecord::Read(zbsStreamReader* reader) {
  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  if (!Delivered(reader)) return Missing(reader);
  if (tag != kTag) return ztf::kBadRecordTag;
  // The order of these addresses is the file order and has to match Write.
  std::uint16_t* words[] = {&m_tableIndex, &m_firstField, &m_lastField, &m_rowLimit, &m_usedRows};
  for (std::uint16_t* word : words) {
    reader->GetUShort(word);
    if (!Delivered(reader)) return Missing(reader);
  }
  // This may be kEndOfFile for a complete record that ends the file, so the list's Read accepts
  // that status.
  return reader->GetStatus();
}

// ---------------------------------------------------------------------------
// ztfTableRowList

zbsStatus ztfTableRowList::Build(zfdFormDef* definition, bool openEndedOnly) {
  m_records.clear();
  zfdTableDirectory& tables = definition->GetTableDirectory();
  zbsStatus st = tables.Lock(definition);
  if (st != 0) return st;
  // The directory counts from 1, and t also advances over skipped tables, so a record keeps its
  // directory index rather than its place in the list. Failures leave by break so that the unlock
  // below is still reached.
  for (std::uint16_t t = 1; t <= tables.GetCount(); ++t) {
    const zfdTableRecordView record(tables.GetRecord(t));
    if (!record.IsPresent()) {
      st = zfd::kFieldNotFound;
      break;
    }
    zbsId8 key;
    key.SetBytes(record.GetKeyBytes());
    const std::uint16_t rowWord = record.GetRowLimit();
    if (key.IsBlank() || (openEndedOnly && rowWord != ztfTableRowRecord::kOpenEnded)) continue;
    if (zbs::Try([&] {
          m_records.emplace_back(m_owner, key, t, record.GetFirstColumn(), record.GetLastColumn(), rowWord);
        }) != zbs::kOk) {
      st = zbs::kNoMemory;
      break;
    }
  }
  (void)tables.Unlock(definition);  // the lock taken above is held, so its release succeeds
  // A failure halfway must not leave a partial list that looks complete.
  if (st != 0) m_records.clear();
  return st;
}

zbsStatus ztfTableRowList::BuildForForm(ztfRowListOwner* form) {
  zbsStatus st = zbs::kNullItem;
  zfdFormDef* definition = form != nullptr ? form->GetRowListDefinition() : nullptr;
  if (form != nullptr) st = definition != nullptr ? 0 : zfd::kFormNotFound;
  if (st == 0) {
    // Set before Build, which copies the owner into the records.
    m_owner = form;
    st = Build(definition, true);
  }
  if (st != 0) {
    m_records.clear();
    m_owner = nullptr;
  }
  return st;
}

zbsStatus ztfTableRowList::BuildForDefinition(zfdFormDef* definition) {
  m_owner = nullptr;
  if (definition == nullptr) {
    m_records.clear();
    return zbs::kNullItem;
  }
  return Build(definition, false);
}

ztfTableRowRecord* ztfTableRowList::FindByIndex(std::uint16_t tableIndex) {
  if (tableIndex == 0) return nullptr;
  for (ztfTableRowRecord& r : m_records) {
    if (r.GetTableIndex() == tableIndex) return &r;
  }
  return nullptr;
}

ztfTableRowRecord* ztfTableRowList::FindByKey(const zbsId8& key) {
  for (ztfTableRowRecord& r : m_records) {
    if (r.GetKey() == key) return &r;
  }
  return nullptr;
}

ztfTableRowRecord* ztfTableRowList::FindTableOfField(std::uint16_t field) {
  for (ztfTableRowRecord& r : m_records) {
    if (r.HoldsField(field)) return &r;
  }
  return nullptr;
}

// The status is written on failure alone, so the caller has to clear it beforehand to tell a
// missing table from a table with 0 used rows.
std::uint16_t ztfTableRowList::GetUsedRows(zbsStatus* status, std::uint16_t tableIndex) {
  const ztfTableRowRecord* r = FindByIndex(tableIndex);
  if (r == nullptr) {
    *status = zfd::kFieldNotFound;
    return 0;
  }
  return r->GetUsedRows();
}

zbsStatus ztfTableRowList::SetUsedRowsAtLeast(const zbsId8& key, std::uint16_t row) {
  ztfTableRowRecord* r = FindByKey(key);
  if (r == nullptr) return zfd::kFieldNotFound;
  // Takes the caller's word for the row without asking the owner, and never lowers the count.
  r->SetUsedRows(std::max(r->GetUsedRows(), row));
  return 0;
}

zbsStatus ztfTableRowList::NoteRow(std::uint16_t field, std::uint16_t row) {
  ztfTableRowRecord* r = FindTableOfField(field);
  // A field outside the listed tables is normal and counts as success, so callers may report any
  // field they fill or clear.
  return r != nullptr && row != 0 ? r->RaiseUsedRows(row) : 0;
}

zbsStatus ztfTableRowList::NoteRowByKey(const zbsId8& key, std::uint16_t row) {
  ztfTableRowRecord* r = FindByKey(key);
  return r != nullptr && row != 0 ? r->RaiseUsedRows(row) : 0;
}

zbsStatus ztfTableRowList::Refresh(std::uint16_t mode) {
  for (ztfTableRowRecord& r : m_records) {
    const zbsStatus st = r.Refresh(mode);
    if (st != 0) return st;
  }
  return 0;
}

zbsStatus ztfTableRowList::Write(zbsStream* stream) const {
  stream->PutChar(kTag).PutUShort(GetCount());
  for (const ztfTableRowRecord& r : m_records) {
    const char* key = r.GetKey().GetBytes();
    // Trailing blanks are not stored: a key of AB and six blanks is written as length 2 and two
    // characters, and a blank key as length 0 with no block.
    std::uint16_t length = zbsId8::kSize;
    while (length > 0 && key[length - 1] == ' ') --length;
    stream->PutUShort(length);
    if (length != 0) stream->PutBlock(key, length);
    r.Write(stream);
  }
  return stream->GetStatus();
}

zbsStatus ztfTableRowList::Read(zbsStreamReader* reader) {
  m_records.clear();
  auto fail = [this](zbsStatus st) {
    m_records.clear();
    return st;
  };
  std::uint8_t tag = 0;
  std::uint16_t count = 0;
  reader->GetUChar(&tag);
  if (!Delivered(reader)) return fail(Missing(reader));
  if (tag != kTag) return fail(ztf::kBadRecordTag);
  reader->GetUShort(&count);
  if (!Delivered(reader)) return fail(Missing(reader));
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t length = 0;
    reader->GetUShort(&length);
    if (!Delivered(reader)) return fail(Missing(reader));
    // Checked before the block is read, because the buffer below holds no more than kSize
    // characters.
    if (length > zbsId8::kSize) return fail(ztf::kBadRecordTag);
    // Starting from blanks puts back the ones Write cut off the key.
    char bytes[zbsId8::kSize] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (length != 0) {
      zbsBlock block{length, bytes};
      reader->GetBlock(&block);
      if (!Delivered(reader) || block.length != length) return fail(Missing(reader));
    }
    // This temporary takes the five words; the record that is kept is built below with the key and
    // the list's owner, which the file's record part does not carry.
    ztfTableRowRecord record;
    const zbsStatus st = record.Read(reader);
    // End of file is fine after the last record. If more records are due, the next length does not
    // arrive and Missing turns the end of file into kReadFailed.
    if (st != 0 && st != zbs::kEndOfFile) return fail(st);
    zbsId8 key;
    key.SetBytes(bytes);
    if (zbs::Try([&] {
          m_records.emplace_back(m_owner, key, record.GetTableIndex(), record.GetFirstField(), record.GetLastField(),
                                 record.GetRowLimit(), record.GetUsedRows());
        }) != zbs::kOk) {
      return fail(zbs::kNoMemory);
    }
  }
  return reader->GetStatus();
}
