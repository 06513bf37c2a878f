// Saving a return to its binary file and loading its form sets back.
//
// File: header, the return word (data version 2 and later), the form-set
// section (seek table 199 with one entry per form-set record and the end),
// the return's object section, and the two end bytes 193 193.
#include <cstring>
#include <memory>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/loadcontext.h"
#include "returnmodel/objectsection.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfSeekTable.h"
#include "returnmodel/ztfTaxReturn.h"

namespace {

constexpr zbsStatus kNoLibrary = 4;
constexpr zbsStatus kNotAttached = 543;
constexpr zbsStatus kAlreadyAttached = 544;
constexpr zbsStatus kNotReturnFile = 511;
constexpr std::uint8_t kEndByte = 193;

// Form-set load statuses that keep what was read.
bool KeepsFormSet(zbsStatus st) { return st == 0 || st == 213 || st == 501 || st == 542; }
// 213 and 542 keep the form set but are answered ahead of the loaded event's status; 503 and 523
// give way to that status although the form set is dropped.
bool IsLoadSuccess(zbsStatus st) { return st == 0 || st == 501 || st == 503 || st == 523; }

// Reads the header of the file at the reader's position into the return's
// header and sets the byte order; 511 for a file that is not a return file.
zbsStatus ReadHeaderAndWord(zbsStreamReader* reader, ztfReturnFileHeader* header, std::uint16_t* word,
                            zbsStatus badSignature) {
  zbsStatus st = header->Read(reader);
  // LoadFromFile passes kBadSignature and gets it back unchanged; the other callers pass 511.
  if (st == ztf::kBadSignature) return badSignature;
  if (st != 0) return st;
  reader->SetOrder(header->IsReversedOrder() ? 1 : 0);
  // Version 1 files have no return word; the caller's 0 then stays.
  if (header->GetDataVersion() > 1) {
    reader->GetUShort(word);
    if ((st = reader->GetStatus()) != 0) return st;
  }
  return 0;
}

// A seekable output stream over memory: the whole file is built here and
// then put in place at once.
class ByteWriter : public zbsStream {
 public:
  explicit ByteWriter(zbsStatus* status) : zbsStream(status, kBinary | kOutput) {}
  // Flushed here because in the base destructor a virtual call would no longer reach this
  // WriteDevice.
  ~ByteWriter() override { WriteBufferOut(); }
  zbsStatus Seek(std::int32_t offset) override {
    // Pending bytes belong at the old position and have to go out before it changes.
    WriteBufferOut();
    if (offset < 0) return zbs::kSeekFailed;
    m_position = static_cast<std::size_t>(offset);
    ResetBuffer();
    return 0;
  }
  std::int32_t Tell() override { return static_cast<std::int32_t>(m_position + position()); }
  std::uint32_t ReadDevice(std::uint8_t*, std::uint32_t) override { return 0; }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    // Grows only past the end: 30 bytes written at position 20 of 100 overwrite in place and leave
    // 100. After a seek beyond the end the gap is filled with zeros.
    if (m_position + length > m_bytes.size()) m_bytes.resize(m_position + length);
    std::memcpy(m_bytes.data() + m_position, data, length);
    m_position += length;
    return 0;
  }
  const std::vector<std::uint8_t>& Bytes() {
    WriteBufferOut();
    return m_bytes;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

}  // namespace

zbsStatus ztfTaxReturnBase::SaveToFile(const char* path, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                       std::uint16_t writtenBy) {
  if (path == nullptr || *path == '\0') return zbs::kBadArgument;
  zbsStatus st = 0;
  ByteWriter writer(&st);
  if (st != 0) return st;
  if ((st = Save(&writer, formSet, clearModified, writtenBy)) != 0) return st;
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  st = zbsReplaceFile(path, bytes.data(), bytes.size());
  // The old file stays when it could not be replaced: the return is still
  // unsaved.
  if (st != 0) SetModified();
  return st;
}

zbsStatus ztfTaxReturnBase::AttachFile(zbsStream* stream) {
  if (stream == nullptr) return zbs::kBadArgument;
  if (stream->GetStatus() != 0) return stream->GetStatus();
  if (m_attached != nullptr) return kAlreadyAttached;
  m_attached = stream;
  return 0;
}

zbsStream* ztfTaxReturnBase::DetachFile(zbsStatus* status) {
  zbsStream* stream = m_attached;
  if (stream == nullptr && status != nullptr) *status = kNotAttached;
  m_attached = nullptr;
  // The removed names refer to records of the detached file and would hide records of the same
  // name in the next one.
  m_removed.RemoveAll();
  return stream;
}

namespace {

// A byte range in the attached file; end is the first byte after the record, so 200 to 350 is 150
// bytes.
struct CarriedRecord {
  std::int32_t start;
  std::int32_t end;
};

// The records of the attached file that the save carries into the new file:
// those of form sets not loaded (or, when one form set is saved, of every
// other one) that the user did not remove. Records of a file in the other
// byte order are left out.
zbsStatus FindCarriedRecords(ztfTaxReturnBase* ret, zbsStream* file, ztfFormSetBase* saved,
                             const ztfFormSetInfoList& removed, std::vector<CarriedRecord>* carried) {
  zbsStatus st = file->Seek(0);
  if (st != 0) return st;
  zbsSwapStreamReader reader(&st, file, 0);
  ztfReturnFileHeader header;
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, &header, &word, kNotReturnFile);
  if (st != 0) return st;
  if (header.IsReversedOrder()) return 0;
  // From here on errors break out of the loop instead of returning, so that ClearLoadContext is
  // reached.
  SetLoadContext(&header, 0, 0);
  ztfSeekTable table(ztfSection::kFormSets);
  st = table.Read(&reader);
  // The last entry marks the end of the records: 4 entries in use mean records 0 to 2.
  for (std::uint16_t n = 0; st == 0 && n + 1 < table.GetUsed(); ++n) {
    if ((st = table.SeekTo(file, n)) != 0) break;
    ztfFormSetRecordHead head;
    if ((st = ReadFormSetRecordHead(&reader, &head)) != 0) break;
    const char* name = head.name.c_str();
    if (removed.FindByName(name) != nullptr) continue;
    const bool loaded = ret->FindFormSet(name) != nullptr;
    const bool other = saved != nullptr && head.name != (saved->GetName() != nullptr ? saved->GetName() : "");
    // With A and B loaded and A, B, C on file, saving all carries C; saving only A carries B and
    // C, so B goes over as it stands on file, without its changes in memory.
    if (loaded && !other) continue;
    const std::int32_t start = table.GetAt(n);
    const std::int32_t end = table.GetAt(static_cast<std::uint16_t>(n + 1));
    // A range running backwards would give CopyRecord a negative length, which it copies as
    // nothing, and the record would be lost without an error.
    if (start < 0 || end < start) {
      st = kNotReturnFile;
      break;
    }
    carried->push_back({start, end});
  }
  ClearLoadContext();
  return st;
}

// Copies a record byte for byte, in blocks of at most 128 bytes.
zbsStatus CopyRecord(zbsStream* from, zbsStream* to, const CarriedRecord& record) {
  zbsStatus st = from->Seek(record.start);
  std::uint8_t block[128];
  for (std::int32_t left = record.end - record.start; st == 0 && left > 0;) {
    const std::uint32_t n = static_cast<std::uint32_t>(left < 128 ? left : 128);
    for (std::uint32_t i = 0; i < n; ++i) block[i] = from->GetByte();
    // Tested before the block goes out, so bytes of a failed read are not written.
    if ((st = from->GetStatus()) != 0) break;
    for (std::uint32_t i = 0; i < n; ++i) to->PutChar(block[i]);
    st = to->GetStatus();
    left -= static_cast<std::int32_t>(n);
  }
  return st;
}

}  // namespace

// Writes header, return word, seek table and records. The table goes out first to take up its
// space and is rewritten once the position of each record is known, which needs a stream that can
// seek.
zbsStatus ztfTaxReturnBase::WriteReturn(zbsStream* stream, ztfFormSetBase* formSet,
                                        std::uint16_t clearModified, std::uint16_t writtenBy) {
  std::vector<CarriedRecord> carried;
  zbsStatus carryStatus = 0;
  // Nothing is carried when the target is the attached stream itself. A failure here is held in
  // carryStatus: the loaded form sets are still written, but the call ends with that status.
  if (m_attached != nullptr && m_attached != stream) {
    carryStatus = FindCarriedRecords(this, m_attached, formSet, m_removed, &carried);
  }
  zbsStatus st = m_header.Write(stream);
  if (st != 0) return st;
  stream->PutUShort(GetReturnWord());
  if ((st = stream->GetStatus()) != 0) return st;

  const std::uint16_t count = formSet != nullptr ? 1 : GetFormSetCount();
  // Two form sets to write and three carried records need six entries, the sixth for the end.
  ztfSeekTable table(&st, ztfSection::kFormSets, static_cast<std::uint16_t>(count + carried.size() + 1));
  if (st != 0 || (st = table.Write(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < count && st == 0; ++i) {
    ztfFormSetBase* each = formSet != nullptr ? formSet : GetFormSetAt(i);
    table.RecordCurrent(&st, stream);
    if (st == 0) {
      st = each->WriteBinary(stream, writtenBy, m_header.GetFormFileSum(), clearModified, writtenBy,
                             ztfRecordType::kOwn);
    }
  }
  // Records of the attached file that stay in the return.
  for (const CarriedRecord& record : carried) {
    if (st != 0 || carryStatus != 0) break;
    table.RecordCurrent(&st, stream);
    if (st == 0) carryStatus = CopyRecord(m_attached, stream, record);
  }
  if (st == 0 && carryStatus == 0) m_removed.RemoveAll();
  table.RecordCurrent(&st, stream);
  if (st == 0) st = table.Rewrite(stream);
  if (st == 0) st = carryStatus;
  if (st == 0 && clearModified != 0) ClearModified();
  return st;
}

// Writes the file in order: saving event, header and form sets, object section, end bytes, saved
// event. The first failure ends it and later parts are not written.
zbsStatus ztfTaxReturnBase::Save(zbsStream* stream, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                 std::uint16_t writtenBy) {
  if (stream == nullptr) return zbs::kBadArgument;
  if (m_library == nullptr) return kNoLibrary;
  m_header.Prepare(m_library->GetFormFileSum());
  zbsStatus st = 0;
  {
    ztfReturnSavingEvent event(nullptr, this);
    // Posted before the first byte is written, so a handler's nonzero status stops the save with
    // the stream untouched.
    if ((st = PostEvent(&event)) != 0) return st;
  }
  if ((st = WriteReturn(stream, formSet, clearModified, writtenBy)) != 0) return st;
  if ((st = WriteReturnObjects(stream, this)) != 0) return st;
  stream->PutChar(kEndByte).PutChar(kEndByte);
  stream->Sync();
  if ((st = stream->GetStatus()) != 0) return st;
  ztfReturnSavedEvent event(nullptr, this);
  return PostEvent(&event);
}

// Reads the header and the return's object section only; the form-set records are passed over by
// way of the table's end entry and come in through LoadFormSet.
zbsStatus ztfTaxReturnBase::LoadFromFile() {
  if (m_attached == nullptr) return kNotAttached;
  zbsStatus st = m_attached->Seek(0);
  if (st != 0) return st;
  zbsSwapStreamReader reader(&st, m_attached, 0);
  if (st != 0) return st;
  std::uint16_t word = 0;
  if ((st = ReadHeaderAndWord(&reader, &m_header, &word, ztf::kBadSignature)) != 0) return st;
  ztfSeekTable table(ztfSection::kFormSets);
  if ((st = table.Read(&reader)) != 0) return st;
  if ((st = table.SeekToEnd(m_attached)) != 0) return st;
  SetLoadContext(&m_header, HasLibraryChanged(), 0);
  st = ReadReturnObjects(&reader, this);
  ClearLoadContext();
  return st;
}

// Lists the form sets on file from their record heads without loading them. Entries added before a
// failure stay in the list, and m_header takes the header of the file.
zbsStatus ztfTaxReturnBase::ReadFormSetInfos(ztfFormSetInfoList* list) {
  if (list == nullptr) return zbs::kBadArgument;
  if (m_attached == nullptr) return kNotAttached;
  const std::int32_t start = m_attached->Tell();
  zbsStatus st = m_attached->Seek(0);
  zbsSwapStreamReader reader(&st, m_attached, 0);
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, &m_header, &word, kNotReturnFile);
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) {
    SetLoadContext(&m_header, 0, 0);
    st = table.Read(&reader);
  }
  const std::uint32_t sum = m_library != nullptr ? m_library->GetFormFileSum() : 0;
  for (std::uint16_t n = 0; st == 0 && n + 1 < table.GetUsed(); ++n) {
    if ((st = table.SeekTo(m_attached, n)) != 0) break;
    ztfFormSetRecordHead head;
    if ((st = ReadFormSetRecordHead(&reader, &head)) != 0) break;
    auto info = std::make_unique<ztfFormSetInfo>();
    if ((st = info->SetFromRecord(head, static_cast<std::int16_t>(n), sum)) != 0) break;
    info->formSet = FindFormSet(head.name.c_str());
    // Skipped records still count in n: with A, B, C on file and B removed, the infos keep indexes
    // 0 and 2, which LoadFormSet needs to find the record.
    if (m_removed.FindByName(head.name.c_str()) != nullptr) continue;
    if ((st = list->Add(info.release())) != 0) break;
  }
  ClearLoadContext();
  m_attached->Seek(start);
  return st;
}

// Loads one record into a new form set. Once a file is attached, the loading and loaded events are
// both posted, even when the load fails.
zbsStatus ztfTaxReturnBase::LoadFormSet(const ztfFormSetInfo* info, zbsId8* failedForm,
                                        std::uint16_t keepCalculated) {
  if (m_attached == nullptr) return kNotAttached;
  zbsStatus startStatus = 0;
  {
    ztfFormSetLoadingEvent event(nullptr, this);
    // A nonzero status does not stop the load; it is only returned afterwards, ahead of any other.
    startStatus = PostEvent(&event);
  }

  zbsStatus st = m_attached->Seek(0);
  zbsSwapStreamReader reader(&st, m_attached, 0);
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, &m_header, &word, kNotReturnFile);
  if (st == 0) st = m_header.CheckDataVersion();
  if (st == 0) {
    OnReturnWordRead(word);
    SetLoadContext(&m_header, HasLibraryChanged(), keepCalculated);
  }
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) st = table.Read(&reader);
  if (st == 0) {
    const std::int16_t index = info != nullptr ? info->index : -1;
    // No info or a negative index means the first record. An index at or past the end entry loads
    // nothing and leaves the status 0.
    const std::uint16_t n = index < 0 ? 0 : static_cast<std::uint16_t>(index);
    if (n + 1 < table.GetUsed() && (st = table.SeekTo(m_attached, n)) == 0) {
      ztfFormSetBase* formSet = CreateFormSet(&st);
      if (formSet == nullptr) {
        st = st != 0 ? st : zbs::kNullItem;
      } else {
        st = formSet->ReadBinary(&reader, ztfRecordType::kOwn, failedForm);
        // A form set that could not be read as a whole is not kept: the
        // return never holds a half-read form set that looks complete.
        if (!KeepsFormSet(st)) delete formSet;
        const zbsStatus seek = table.SeekToEnd(m_attached);
        if (st == 0) st = seek;
      }
    }
  }
  // Cleared only after a load with status 0, with an unchanged library and no removal still
  // waiting to be saved.
  if (st == 0 && HasLibraryChanged() == 0 && m_removed.GetCount() == 0) ClearModified();
  ClearLoadContext();

  zbsStatus endStatus = 0;
  {
    ztfFormSetLoadedEvent event(nullptr, this, GetFormSetCount() != 0 ? GetFormSetAt(GetFormSetCount() - 1) : nullptr);
    endStatus = PostEvent(&event);
  }
  // Order of precedence: loading event, failed load, loaded event, then the load's own status, so
  // 501 comes back when both events answer 0.
  if (startStatus != 0) return startStatus;
  if (!IsLoadSuccess(st)) return st;
  if (endStatus != 0) return endStatus;
  return st;
}

// Null when no form set was added. Status and pointer are to be checked separately: 542 can come
// with a form set, and 0 without one.
ztfFormSetBase* ztfTaxReturnBase::CreateFormSetFromFile(zbsStatus* status, const ztfFormSetInfo* info,
                                                        zbsId8* failedForm, std::uint16_t keepCalculated) {
  if (*status != 0) return nullptr;
  const std::uint16_t before = GetFormSetCount();
  *status = LoadFormSet(info, failedForm, keepCalculated);
  // A new form set is appended, so growing from 2 to 3 puts it at position 2, the count before the
  // load.
  if (GetFormSetCount() != before + 1) return nullptr;
  return GetFormSetAt(before);
}
