/*
 * Saves the error records with a form set and puts them back on loading, as text or as binary. The
 * records live in an entry table that GetTable finds; the writers walk that table, and the readers
 * build new records and give each to PutBack. Form pointers are not stored: a record carries its
 * form's key, so the forms must be in the form set before the list is read. Writer and reader of
 * each format share a fixed order of values, and a change to one needs the same change in the
 * other.
 */
#include "formviews/zfePersistentErrorList.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "calc/zbsEnvironment.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztpEntryTable.h"

zccClassRecord zfePersistentErrorList::s_classRecord = {
    "zfePersistentErrorList", kClassId, zccTarget::kFormSet, &zccCreators<zfePersistentErrorList>::NoTarget,
    nullptr, &zccCreators<zfePersistentErrorList>::OnFormSet, nullptr, nullptr, nullptr};
// Constructing this static object registers the class during static initialization, without any
// call from elsewhere.
static zccClassRegistrar s_errorListRegistrar(&zfePersistentErrorList::s_classRecord);

namespace {

// A record's form set: it belongs to the list's form set when equal.
ztfFormSetBase* FormSetOf(const zweErrorRecord& record) {
  // A record without a form answers null, so it does not match a list that has a form set.
  return record.form != nullptr ? record.form->GetFormSet() : nullptr;
}

// One whole line, without its end (LF or CR LF). False at the end of input
// before any character, and for a line longer than the limit (the rest of
// it is not read).
bool ReadWholeLine(zbsStream* stream, std::string* line, std::size_t limit, bool* tooLong) {
  line->clear();
  *tooLong = false;
  bool any = false;
  for (;;) {
    char c = 0;
    stream->GetChar(&c);
    // Asks whether a character was delivered rather than testing its value. A last line without a
    // line end still counts: "12" at the end of input is returned as a line, and the next call
    // returns false.
    if (!stream->LastGetDelivered()) return any;
    any = true;
    if (c == '\n') return true;
    // Drops a carriage return wherever it stands, and before the limit test, so it does not count
    // towards the length.
    if (c == '\r') continue;
    // With a limit of 16, sixteen characters followed by a line end pass; a seventeenth makes the
    // line too long.
    if (line->size() >= limit) {
      *tooLong = true;
      return false;
    }
    line->push_back(c);
  }
}

// An unsigned decimal that fills the whole text and fits the limit.
bool ParseNumber(const std::string& text, std::uint32_t limit, std::uint32_t* value) {
  // Ten digits are enough for 4294967295, the largest 32-bit value, and keep the 64-bit sum from
  // overflowing. 4294967296 also has ten digits and is refused by the limit test below.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (v > limit) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

// Binds a record read back to its form in the form set: dropped (answer 0,
// nothing kept) when the form is gone; else its field is marked in error
// and the table takes it.
ZBS_NODISCARD zbsStatus PutBack(zbsEntryTable* table, ztfFormSetBase* formSet,
                                std::unique_ptr<zweErrorRecord> record) {
  ztfForm* form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(formSet->FindIndexedNode(record->formKey)));
  // A missing form does not stop the load: the record is destroyed on return and the reader goes
  // on to the next one.
  if (form == nullptr) return 0;
  record->form = form;
  // The mark is what Find Next Error looks for; a field the library no
  // longer has keeps its record in the list all the same.
  (void)form->SetEntryFlags(record->field, record->row, 0, zfd::kFlagError, 0, zfd::kFlagError, nullptr);
  // Ownership passes to the table here, so the form pointer and the error mark have to be set
  // before.
  return table->Restore(std::move(record));
}

}  // namespace

namespace {
zbsEntryTable* s_fallbackTable = nullptr;
}  // namespace

void zfePersistentErrorList::SetFallbackTable(zbsEntryTable* table) { s_fallbackTable = table; }

// A table set on the list wins, then the environment's, then the fallback. An environment table of
// another class counts as none. The answer can be null, and callers must handle that.
zbsEntryTable* zfePersistentErrorList::GetTable() const {
  if (m_table != nullptr) return m_table;
  zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
  auto* own = environment != nullptr ? dynamic_cast<zbsEntryTable*>(environment->GetEntryTable()) : nullptr;
  return own != nullptr ? own : s_fallbackTable;
}

// Null when the list is not on a form set of this type; both readers then answer kNullItem.
ztfFormSetBase* zfePersistentErrorList::OwnFormSet() const { return dynamic_cast<ztfFormSetBase*>(GetFormSet()); }

zbsStatus zfePersistentErrorList::WriteText(zbsStream* stream) {
  zbsEntryTable* table = GetTable();
  const std::size_t count = table != nullptr ? table->GetAllRecords().size() : 0;
  // Written even without a table, as a count of 0, because ReadText needs a count line.
  stream->PutUShort(static_cast<std::uint16_t>(count)).PutChar('\n');
  if (table == nullptr) return stream->GetStatus();
  for (const auto& record : table->GetAllRecords()) {
    stream->PutUShort(record->code).PutChar('\n');
    stream->PutULong(record->formKey).PutChar('\n');
    stream->PutUShort(record->field).PutChar('\n');
    stream->PutUShort(record->row).PutChar('\n');
    stream->PutUShort(record->textKind).PutChar(' ').PutUShort(static_cast<std::uint16_t>(record->formNumber));
    stream->PutChar('\n');
    // Only kind 0 has a text line; the reader decides by the same test whether to expect one.
    if (record->textKind == 0) stream->PutText(record->text.c_str()).PutChar('\n');
    if (stream->GetStatus() != 0) break;
  }
  return stream->GetStatus();
}

zbsStatus zfePersistentErrorList::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  zbsEntryTable* table = GetTable();
  ztfFormSetBase* own = OwnFormSet();
  // The count precedes the records in the stream, so a first pass has to find it. It stops at
  // 65535, the most its 16 bits can hold.
  std::uint16_t count = 0;
  if (table != nullptr) {
    for (const auto& record : table->GetAllRecords())
      if (FormSetOf(*record) == own && count < 0xFFFF) ++count;
  }
  stream->PutUShort(count);
  // Also covers a missing table, whose count stays 0, so the loop below can use the pointer.
  if (count == 0) return stream->GetStatus();
  std::uint16_t written = 0;
  for (const auto& record : table->GetAllRecords()) {
    // Must select by the same test as the counting pass, or the count would not match the records.
    // With 70000 matching records, the first 65535 are written and the rest skipped.
    if (FormSetOf(*record) != own || written == count) continue;
    ++written;
    stream->PutUShort(record->code).PutULong(record->formKey).PutUShort(record->field).PutUShort(record->row);
    stream->PutUShort(record->textKind).PutUShort(static_cast<std::uint16_t>(record->formNumber));
    // Other kinds store length 0 and no text, and a longer text is cut to kMaxText bytes. The
    // length stands before the bytes, so no terminator is written.
    const std::size_t length = record->textKind == 0 ? std::min<std::size_t>(record->text.size(), kMaxText) : 0;
    stream->PutUShort(static_cast<std::uint16_t>(length));
    if (length != 0) stream->PutBlock(record->text.data(), static_cast<std::uint32_t>(length));
    if (stream->GetStatus() != 0) break;
  }
  return stream->GetStatus();
}

// Any malformed line ends the read with kCorrupt. Records put back before that point stay in the
// table.
zbsStatus zfePersistentErrorList::ReadText(zbsStream* stream) {
  ztfFormSetBase* formSet = OwnFormSet();
  if (formSet == nullptr) return zbs::kNullItem;
  zbsEntryTable* table = GetTable();
  if (table == nullptr) return zbs::kNullItem;
  std::string line;
  bool tooLong = false;
  std::uint32_t count = 0;
  if (!ReadWholeLine(stream, &line, 16, &tooLong) || !ParseNumber(line, 0xFFFF, &count)) return zbs::kCorrupt;
  // While the form set is being destroyed the lines are still read and checked, which moves the
  // stream past the list, but no record is put back.
  const bool dropAll = formSet->IsBeingDestroyed() != 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t numbers[4] = {};
    // In stream order: code, form key, field and row. Only the form key may use 32 bits.
    const std::uint32_t limits[4] = {0xFFFF, 0xFFFFFFFF, 0xFFFF, 0xFFFF};
    for (int n = 0; n < 4; ++n) {
      if (!ReadWholeLine(stream, &line, 16, &tooLong) || !ParseNumber(line, limits[n], &numbers[n]))
        return zbs::kCorrupt;
    }
    // Text kind, a blank and the form number; no blank: form number 0.
    if (!ReadWholeLine(stream, &line, 32, &tooLong)) return zbs::kCorrupt;
    // "0 3" gives kind 0 and form number 3; "2" alone gives kind 2 and form number 0. A blank with
    // no number after it is corrupt.
    const std::size_t blank = line.find(' ');
    std::uint32_t kind = 0, number = 0;
    if (!ParseNumber(line.substr(0, blank), 0xFFFF, &kind)) return zbs::kCorrupt;
    if (blank != std::string::npos && !ParseNumber(line.substr(blank + 1), 0xFFFF, &number)) return zbs::kCorrupt;
    zbsStatus status = 0;
    auto record = zbs::New<zweErrorRecord>(&status);
    if (status != 0) return status;
    if (kind == 0) {
      std::string text;
      if (!ReadWholeLine(stream, &text, kMaxText, &tooLong)) return zbs::kCorrupt;
      if ((status = zbs::Try([&] { record->text = std::move(text); })) != 0) return status;
    }
    record->code = static_cast<std::uint16_t>(numbers[0]);
    record->formKey = numbers[1];
    record->field = static_cast<std::uint16_t>(numbers[2]);
    record->row = static_cast<std::uint16_t>(numbers[3]);
    record->textKind = static_cast<std::uint16_t>(kind);
    record->formNumber = static_cast<std::int32_t>(number);
    if (dropAll) continue;
    if ((status = PutBack(table, formSet, std::move(record))) != 0) return status;
  }
  return 0;
}

zbsStatus zfePersistentErrorList::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  // Checks the reader's own status too before anything is read from it.
  if ((status = reader->QueryStatus()) != 0) return status;
  ztfFormSetBase* formSet = OwnFormSet();
  if (formSet == nullptr) return zbs::kNullItem;
  if (formSet->IsBeingDestroyed() != 0) return 0;
  zbsEntryTable* table = GetTable();
  std::uint16_t count = 0;
  if ((status = reader->ReadUShort(&count)) != 0) return status;
  for (std::uint16_t i = 0; i < count; ++i) {
    auto record = zbs::New<zweErrorRecord>(&status);
    if (status != 0) return status;
    std::uint16_t number = 0, length = 0;
    if ((status = reader->ReadUShort(&record->code)) != 0 || (status = reader->ReadULong(&record->formKey)) != 0 ||
        (status = reader->ReadUShort(&record->field)) != 0 || (status = reader->ReadUShort(&record->row)) != 0 ||
        (status = reader->ReadUShort(&record->textKind)) != 0 || (status = reader->ReadUShort(&number)) != 0 ||
        (status = reader->ReadUShort(&length)) != 0)
      return status;
    record->formNumber = number;
    if (length != 0) {
      // The string gets its full size first because ReadBytes writes straight into its buffer. Try
      // turns a failed allocation into a status.
      if ((status = zbs::Try([&] { record->text.resize(length); })) != 0) return status;
      if ((status = reader->ReadBytes(record->text.data(), length)) != 0) return status;
    }
    // Without a table each record is read to its end and dropped, so the reader still ends up
    // behind the list.
    if (table == nullptr) continue;
    if ((status = PutBack(table, formSet, std::move(record))) != 0) return status;
  }
  return 0;
}

zfePersistentErrorList* zfeAttachErrorList(ztfFormSetBase* formSet) {
  // A null form set has nothing to carry a list. The attach status stays local, so the returned
  // pointer is all the caller learns.
  if (formSet == nullptr) return nullptr;
  zbsStatus status = 0;
  return zccGetOrAttach<zfePersistentErrorList, ztfFormSetNode>(&status, formSet);
}
