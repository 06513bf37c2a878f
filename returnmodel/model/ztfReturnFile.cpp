// Saving a return to its binary file and loading its form sets back.
//
// File: header, the return word (data version 2 and later), the form-set
// section (seek table 199 with one entry per form-set record and the end),
// the return's object section, and the two end bytes 193 193.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/bytewriter.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {
constexpr std::uint8_t kEndByte = 193;

// Reads the header of the file at the reader's position into the return's
// header and sets the byte order; 511 for a file that is not a return file.
ZBS_NODISCARD zbsStatus ReadHeaderAndWord(zbsStreamReader* reader, ztfReturnFileHeader* header, std::uint16_t* word,
                                          zbsStatus badSignature) {
  zbsStatus st = header->Read(reader);
  if (st == ztf::kBadSignature) return badSignature;
  if (st != 0) return st;
  reader->SetOrder(header->IsReversedOrder() ? 1 : 0);
  if (header->GetDataVersion() > 1) {
    reader->GetUShort(word);
    if ((st = reader->GetStatus()) != 0) return st;
  }
  return 0;
}

// Whether the file is whole: the form-set section's entries rise within the
// file, and after the section come the return's object section (return
// files; the shared-data file has none) and the two end bytes. A file cut
// short anywhere, or whose tables point past its end, gives 120. The reader
// is left after the end bytes.
ZBS_NODISCARD zbsStatus CheckFileEnd(zbsStreamReader* reader, const ztfSeekTable& formSets, bool objectSection) {
  zbsStream* stream = reader->GetStream();
  const std::uint16_t used = formSets.GetUsed();
  if (used == 0) return zbs::kCorrupt;
  for (std::uint16_t n = 0; n < used; ++n) {
    if (formSets.GetAt(n) < 0 || (n > 0 && formSets.GetAt(n) < formSets.GetAt(static_cast<std::uint16_t>(n - 1)))) {
      return zbs::kCorrupt;
    }
  }
  zbsStatus st = stream->Seek(formSets.GetAt(static_cast<std::uint16_t>(used - 1)));
  if (st != 0) return st;
  if (objectSection) {
    ztfSeekTable objects(ztfSection::kReturnObjects);
    st = objects.Read(reader);
    if (st != 0) return st == zbs::kEndOfFile ? zbs::kCorrupt : st;
    const std::uint16_t count = objects.GetUsed();
    for (std::uint16_t n = 0; n < count; ++n) {
      const std::int32_t at = objects.GetAt(n);
      if (at < objects.GetPosition() || (n > 0 && at < objects.GetAt(static_cast<std::uint16_t>(n - 1)))) {
        return zbs::kCorrupt;
      }
    }
    if (count > 0 && (st = stream->Seek(objects.GetAt(static_cast<std::uint16_t>(count - 1)))) != 0) return st;
  }
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  reader->GetUChar(&first);
  const bool gotFirst = stream->LastGetDelivered();
  reader->GetUChar(&second);
  const bool gotSecond = stream->LastGetDelivered();
  if (!gotFirst || !gotSecond || first != kEndByte || second != kEndByte) return zbs::kCorrupt;
  st = stream->GetStatus();
  return st == zbs::kEndOfFile ? 0 : st;
}

}  // namespace

zbsStatus ztfTaxReturnBase::SaveToFile(const char* path, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                       std::uint16_t writtenBy, std::uint16_t alsoShared) {
  if (path == nullptr || *path == '\0') return zbs::kEmptyPath;
  zbsStatus st = 0;
  ztfByteWriter writer(&st);
  if (st != 0) return st;
  // The return file is replaced first; the shared data follows it, so that a
  // shared-data file that cannot be written does not cost the return its save.
  if ((st = Save(&writer, formSet, clearModified, writtenBy, 0)) != 0) return st;
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  st = zbsReplaceFile(path, bytes.data(), bytes.size());
  // The old file stays when it could not be replaced: the return is still
  // unsaved.
  if (st != 0) SetModified();
  if (st == 0 && alsoShared == 1) st = SaveSharedData(formSet);
  return st;
}

zbsStatus ztfTaxReturnBase::AttachFile(zbsStream* stream) {
  if (stream == nullptr) return zbs::kBadArgument;
  if (stream->GetStatus() != 0) return stream->GetStatus();
  if (m_attached != nullptr) return ztf::kAlreadyAttached;
  m_attached = stream;
  return 0;
}

zbsStream* ztfTaxReturnBase::DetachFile(zbsStatus* status) {
  zbsStream* stream = m_attached;
  if (stream == nullptr && status != nullptr) *status = ztf::kNotAttached;
  m_attached = nullptr;
  m_removed.RemoveAll();
  return stream;
}

namespace {

struct CarriedRecord {
  std::int32_t start;
  std::int32_t end;
};

// The records of the attached file that the save carries into the new file:
// those of form sets not loaded (or, when one form set is saved, of every
// other one) that the user did not remove. *header receives the old file's
// header: a file of the other byte order has its records converted.
ZBS_NODISCARD zbsStatus FindCarriedRecords(ztfTaxReturnBase* ret, zbsStream* file, ztfFormSetBase* saved,
                                           const ztfFormSetInfoList& removed, std::vector<CarriedRecord>* carried,
                                           ztfReturnFileHeader* header) {
  zbsStatus st = file->Seek(0);
  if (st != 0) return st;
  zbsSwapStreamReader reader(&st, file, 0);
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, header, &word, ztf::kBadDataVersion);
  if (st != 0) return st;
  SetLoadContext(header, 0, 0);
  ztfSeekTable table(ztfSection::kFormSets);
  st = table.Read(&reader);
  if (st == 0) st = CheckFileEnd(&reader, table, true);
  for (std::uint16_t n = 0; st == 0 && n + 1 < table.GetUsed(); ++n) {
    if ((st = table.SeekTo(file, n)) != 0) break;
    ztfFormSetRecordHead head;
    if ((st = ReadFormSetRecordHead(&reader, &head)) != 0) break;
    const char* name = head.name.c_str();
    if (removed.FindByName(name) != nullptr) continue;
    const bool loaded = ret->FindFormSet(name) != nullptr;
    const bool other = saved != nullptr && head.name != (saved->GetName() != nullptr ? saved->GetName() : "");
    if (loaded && !other) continue;
    const std::int32_t start = table.GetAt(n);
    const std::int32_t end = table.GetAt(static_cast<std::uint16_t>(n + 1));
    if (start < 0 || end < start) {
      st = ztf::kBadDataVersion;
      break;
    }
    carried->push_back({start, end});
  }
  ClearLoadContext();
  return st;
}

// Copies a record byte for byte, in blocks of at most 128 bytes.
ZBS_NODISCARD zbsStatus CopyRecord(zbsStream* from, zbsStream* to, const CarriedRecord& record) {
  zbsStatus st = from->Seek(record.start);
  std::uint8_t block[128];
  for (std::int32_t left = record.end - record.start; st == 0 && left > 0;) {
    const std::uint32_t n = static_cast<std::uint32_t>(left < 128 ? left : 128);
    for (std::uint32_t i = 0; i < n; ++i) {
      from->GetChar(&block[i]);
      if (!from->LastGetDelivered()) return zbs::kCorrupt;
    }
    if ((st = from->GetStatus()) == zbs::kEndOfFile) st = 0;
    if (st != 0) break;
    for (std::uint32_t i = 0; i < n; ++i) to->PutChar(block[i]);
    st = to->GetStatus();
    left -= static_cast<std::int32_t>(n);
  }
  return st;
}

// A record of a file in the other byte order, read into a form set made for
// the time and written again in this program's order (form-file sum 0, so
// that the next load re-keys its values). Forms that could not be read (no
// definition, 501; a copy that does not fit its kind, 542) are kept whole
// by the form set and turned into this order when it is written; any other
// failure of the read fails the conversion: nothing is dropped silently.
ZBS_NODISCARD zbsStatus ConvertRecord(ztfTaxReturnBase* ret, zbsStream* from, const ztfReturnFileHeader& header,
                                      const CarriedRecord& record, zbsStream* to,
                                      std::uint16_t type = ztfRecordType::kOwn) {
  zbsStatus st = from->Seek(record.start);
  if (st != 0) return st;
  zbsSwapStreamReader reader(&st, from, 1);
  if (st != 0) return st;
  ztfAbstractFormSet* formSet = ret->CreateFormSet(&st);
  if (formSet == nullptr) return st != 0 ? st : zbs::kNullItem;
  SetLoadContext(&header, 1, 1);
  if (type != ztfRecordType::kOwn) {
    // Only a form set's own record names it: a linked part takes the name of
    // its record's head, under which it is written again.
    ztfFormSetRecordHead head;
    st = ReadFormSetRecordHead(&reader, &head);
    if (st == 0) st = formSet->Rename(head.name.c_str());
    if (st == 0) st = from->Seek(record.start);
  }
  if (st == 0) st = formSet->ReadBinary(&reader, type, nullptr);
  ClearLoadContext();
  if (st == 0 || st == zfd::kFormNotFound || st == ztf::kWrongKind) st = formSet->WriteBinary(to, 0, 0, 0, 0, type);
  delete formSet;
  return st;
}

}  // namespace

zbsStatus ztfTaxReturnBase::WriteReturn(zbsStream* stream, ztfFormSetBase* formSet,
                                        std::uint16_t clearModified, std::uint16_t writtenBy) {
  std::vector<CarriedRecord> carried;
  ztfReturnFileHeader oldHeader;
  zbsStatus carryStatus = 0;
  if (m_attached != nullptr && m_attached != stream) {
    carryStatus = FindCarriedRecords(this, m_attached, formSet, m_removed, &carried, &oldHeader);
  }
  // Nothing of the old file may be lost: a save that cannot carry its
  // records fails and the old file stays.
  if (carryStatus != 0) return carryStatus;
  zbsStatus st = m_header.Write(stream);
  if (st != 0) return st;
  stream->PutUShort(GetReturnWord());
  if ((st = stream->GetStatus()) != 0) return st;

  const std::uint16_t count = formSet != nullptr ? 1 : GetFormSetCount();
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
    if (st != 0) break;
    carryStatus = oldHeader.IsReversedOrder() ? ConvertRecord(this, m_attached, oldHeader, record, stream)
                                              : CopyRecord(m_attached, stream, record);
  }
  if (st == 0 && carryStatus == 0) m_removed.RemoveAll();
  table.RecordCurrent(&st, stream);
  if (st == 0) st = table.Rewrite(stream);
  if (st == 0) st = carryStatus;
  if (st == 0 && clearModified != 0) ClearModified();
  return st;
}

zbsStatus ztfTaxReturnBase::Save(zbsStream* stream, ztfFormSetBase* formSet, std::uint16_t clearModified,
                                 std::uint16_t writtenBy, std::uint16_t alsoShared) {
  if (stream == nullptr) return zbs::kBadArgument;
  if (m_library == nullptr) return ztf::kUnsupportedRequest;
  m_header.Prepare(m_library->GetFormFileSum());
  zbsStatus st = 0;
  {
    ztfReturnSavingEvent event(nullptr, this);
    if ((st = PostEvent(&event)) != 0) return st;
  }
  if ((st = WriteReturn(stream, formSet, clearModified, writtenBy)) != 0) return st;
  if ((st = WriteReturnObjects(stream, this)) != 0) return st;
  stream->PutChar(kEndByte).PutChar(kEndByte);
  stream->Sync();
  if ((st = stream->GetStatus()) != 0) return st;
  // The shared-data file follows the return. The return stays saved when the
  // shared data cannot be, but that failure is reported, not lost.
  const zbsStatus shared = alsoShared == 1 ? SaveSharedData(formSet) : 0;
  ztfReturnSavedEvent event(nullptr, this);
  st = PostEvent(&event);
  return st != 0 ? st : shared;
}

zbsStatus ztfTaxReturnBase::LoadFromFile() {
  if (m_attached == nullptr) return ztf::kNotAttached;
  zbsStatus st = m_attached->Seek(0);
  if (st != 0) return st;
  zbsSwapStreamReader reader(&st, m_attached, 0);
  if (st != 0) return st;
  std::uint16_t word = 0;
  if ((st = ReadHeaderAndWord(&reader, &m_header, &word, ztf::kBadSignature)) != 0) return st;
  ztfSeekTable table(ztfSection::kFormSets);
  if ((st = table.Read(&reader)) != 0) return st;
  if ((st = CheckFileEnd(&reader, table, true)) != 0) return st;
  if ((st = table.SeekToEnd(m_attached)) != 0) return st;
  SetLoadContext(&m_header, HasLibraryChanged(), 0);
  st = ReadReturnObjects(&reader, this);
  ClearLoadContext();
  return st;
}

zbsStatus ztfTaxReturnBase::ReadFormSetInfos(ztfFormSetInfoList* list) {
  if (list == nullptr) return zbs::kBadArgument;
  if (m_attached == nullptr) return ztf::kNotAttached;
  const std::int32_t start = m_attached->Tell();
  zbsStatus st = m_attached->Seek(0);
  zbsSwapStreamReader reader(&st, m_attached, 0);
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, &m_header, &word, ztf::kBadDataVersion);
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) {
    SetLoadContext(&m_header, 0, 0);
    st = table.Read(&reader);
  }
  if (st == 0) st = CheckFileEnd(&reader, table, true);
  const std::uint32_t sum = m_library != nullptr ? m_library->GetFormFileSum() : 0;
  for (std::uint16_t n = 0; st == 0 && n + 1 < table.GetUsed(); ++n) {
    if ((st = table.SeekTo(m_attached, n)) != 0) break;
    ztfFormSetRecordHead head;
    if ((st = ReadFormSetRecordHead(&reader, &head)) != 0) break;
    std::unique_ptr<ztfFormSetInfo> info = zbs::New<ztfFormSetInfo>(&st);
    if (st != 0) break;
    if ((st = info->SetFromRecord(head, static_cast<std::int16_t>(n), sum)) != 0) break;
    info->formSet = FindFormSet(head.name.c_str());
    if (m_removed.FindByName(head.name.c_str()) != nullptr) continue;
    if ((st = list->Add(std::move(info))) != 0) break;
  }
  ClearLoadContext();
  // The file is left where it was: the next read depends on it.
  const zbsStatus back = m_attached->Seek(start);
  return st != 0 ? st : back;
}

zbsStatus ztfTaxReturnBase::LoadFormSet(const ztfFormSetInfo* info, zbsId8* failedForm,
                                        std::uint16_t keepCalculated, std::uint16_t alsoShared) {
  if (m_attached == nullptr) return ztf::kNotAttached;
  zbsStatus startStatus = 0;
  {
    ztfFormSetLoadingEvent event(nullptr, this);
    startStatus = PostEvent(&event);
  }

  zbsStatus st = m_attached->Seek(0);
  zbsSwapStreamReader reader(&st, m_attached, 0);
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) st = ReadFormSetFrame(&reader, &table, keepCalculated);
  std::string loadedName;
  if (st == 0) {
    const std::int16_t index = info != nullptr ? info->index : -1;
    const std::uint16_t n = index < 0 ? 0 : static_cast<std::uint16_t>(index);
    // A form-set record carries the form-file sum of the library it was
    // written with: when it is this library's, the record's fields are this
    // library's whatever the file's header says (a damaged header byte is
    // no library change, and its values are not read again by name).
    ztfFormSetRecordHead head;
    if (n + 1 < table.GetUsed() && (st = table.SeekTo(m_attached, n)) == 0 &&
        ReadFormSetRecordHead(&reader, &head) == 0 && head.hasFormFileSum && m_library != nullptr &&
        head.formFileSum == m_library->GetFormFileSum()) {
      SetLoadContext(&m_header, 0, keepCalculated);
    }
    if (n + 1 < table.GetUsed() && (st = table.SeekTo(m_attached, n)) == 0) {
      ztfAbstractFormSet* formSet = CreateFormSet(&st);
      if (formSet == nullptr) {
        st = st != 0 ? st : zbs::kNullItem;
      } else {
        st = formSet->ReadBinary(&reader, ztfRecordType::kOwn, failedForm);
        // A form set that could not be read as a whole is not kept: the
        // return never holds a half-read form set that looks complete, and
        // the answer says whether the set stayed.
        if (!ztf::IsFormSetLoaded(st)) {
          delete formSet;
        } else if (formSet->GetName() != nullptr) {
          loadedName = formSet->GetName();
        }
        const zbsStatus seek = table.SeekToEnd(m_attached);
        if (st == 0) st = seek;
      }
    }
  }
  if (st == 0 && HasLibraryChanged() == 0 && m_removed.GetCount() == 0) ClearModified();
  ClearLoadContext();

  zbsStatus refresh = 0;
  if (alsoShared == 1 && ztf::IsFormSetLoaded(st) && !loadedName.empty()) {
    refresh = RefreshSharedData(loadedName.c_str());
    if (refresh == zbs::kFileNotFound || refresh == zbs::kPathNotFound || refresh == zbs::kEndOfFile) refresh = 0;
  }

  zbsStatus endStatus = 0;
  {
    ztfFormSetLoadedEvent event(nullptr, this, GetFormSetCount() != 0 ? GetFormSetAt(GetFormSetCount() - 1) : nullptr);
    endStatus = PostEvent(&event);
  }
  if (startStatus != 0) return startStatus;
  if (!ztf::IsFormSetLoaded(st)) return st;
  if (!ztf::IsFormSetLoaded(refresh)) return refresh;
  if (endStatus != 0) return endStatus;
  return st != 0 ? st : refresh;
}

zbsStatus ztfTaxReturnBase::ReadFormSetFrame(zbsStreamReader* reader, ztfSeekTable* table,
                                            std::uint16_t keepCalculated) {
  std::uint16_t word = 0;
  zbsStatus st = ReadHeaderAndWord(reader, &m_header, &word, ztf::kBadDataVersion);
  if (st == 0) st = m_header.CheckDataVersion();
  if (st == 0) {
    OnReturnWordRead(word);
    SetLoadContext(&m_header, HasLibraryChanged(), keepCalculated);
  }
  if (st == 0) st = table->Read(reader);
  // A file cut short or damaged in its frame loads nothing.
  if (st == 0) st = CheckFileEnd(reader, *table, true);
  return st;
}

zbsStatus ztfTaxReturnBase::ReadFormSetRecord(const ztfFormSetInfo* info, ztfAbstractFormSet* into,
                                             zbsId8* failedForm) {
  if (m_attached == nullptr) return ztf::kNotAttached;
  if (into == nullptr) return zbs::kBadArgument;
  zbsStatus st = m_attached->Seek(0);
  zbsSwapStreamReader reader(&st, m_attached, 0);
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) st = ReadFormSetFrame(&reader, &table, 0);
  if (st == 0) {
    const std::int16_t index = info != nullptr ? info->index : -1;
    const std::uint16_t n = index < 0 ? 0 : static_cast<std::uint16_t>(index);
    if (n + 1 >= table.GetUsed()) {
      st = zbs::kNotFound;
    } else if ((st = table.SeekTo(m_attached, n)) == 0) {
      st = into->ReadBinary(&reader, ztfRecordType::kOwn, failedForm);
      const zbsStatus seek = table.SeekToEnd(m_attached);
      if (st == 0) st = seek;
    }
  }
  ClearLoadContext();
  return st;
}

// ---------------------------------------------------------------------------
// The shared-data file: per form set its linked part (a type-1 record under
// its name) and the part shared by all form sets (one type-2 record), in the
// layout of a return file without an object section.

zbsStatus ztfTaxReturnBase::SaveSharedData(ztfFormSetBase* formSet) {
  if (m_library == nullptr) return ztf::kUnsupportedRequest;
  m_header.Prepare(m_library->GetFormFileSum());
  if (formSet == nullptr) formSet = GetFormSetCount() != 0 ? GetFormSetAt(0) : nullptr;
  if (m_sharedPath == nullptr || formSet == nullptr) return 0;
  const bool kept = !formSet->GetKeptRecords(ztfRecordType::kLinked).empty() ||
                    !formSet->GetKeptRecords(ztfRecordType::kShared).empty();
  if (!formSet->HasSharedForms() && !kept) return 0;
  const std::string path = m_sharedPath->GetText();
  const std::string name = formSet->GetName() != nullptr ? formSet->GetName() : "";

  // The records of the other form sets in the old file come along.
  zbsStatus st = 0;
  zbsInFileStream old(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  // The engine makes the file empty before anything is saved into it.
  if (st != 0 && st != zbs::kFileNotFound) return st;  // there, but unreadable: keep it as it is
  const bool haveOld = st == 0 && old.GetStatus() != zbs::kEndOfFile;
  st = 0;
  std::vector<CarriedRecord> carried;
  ztfReturnFileHeader header;
  if (haveOld) {
    zbsSwapStreamReader reader(&st, &old, 0);
    std::uint16_t word = 0;
    if (st == 0) st = ReadHeaderAndWord(&reader, &header, &word, ztf::kBadDataVersion);
    ztfSeekTable table(ztfSection::kFormSets);
    if (st == 0) {
      SetLoadContext(&header, 0, 0);
      st = table.Read(&reader);
    }
    if (st == 0) st = CheckFileEnd(&reader, table, false);
    for (std::uint16_t n = 0; st == 0 && n + 1 < table.GetUsed(); ++n) {
      if ((st = table.SeekTo(&old, n)) != 0) break;
      ztfFormSetRecordHead head;
      if ((st = ReadFormSetRecordHead(&reader, &head)) != 0) break;
      if (head.name == name || head.name == kSharedForAllName) continue;
      carried.push_back({table.GetAt(n), table.GetAt(static_cast<std::uint16_t>(n + 1))});
    }
    ClearLoadContext();
    if (st != 0) return st;
  }

  ztfByteWriter writer(&st);
  if (st != 0) return st;
  if ((st = m_header.Write(&writer)) != 0) return st;
  writer.PutUShort(GetReturnWord());
  if (carried.size() + 3 > 0xFFFF) return zbs::kCapacity;
  ztfSeekTable table(&st, ztfSection::kFormSets, static_cast<std::uint16_t>(carried.size() + 3));
  if (st != 0 || (st = table.Write(&writer)) != 0) return st;
  const std::uint32_t sum = m_header.GetFormFileSum();
  table.RecordCurrent(&st, &writer);
  if (st == 0) st = formSet->WriteBinary(&writer, 0, sum, 0, 0, ztfRecordType::kShared);
  table.RecordCurrent(&st, &writer);
  if (st == 0) st = formSet->WriteBinary(&writer, 0, sum, 0, 0, ztfRecordType::kLinked);
  // Other form sets' linked parts come along; a file of the other byte
  // order has them converted, so that the new file holds one order.
  for (const CarriedRecord& record : carried) {
    table.RecordCurrent(&st, &writer);
    if (st == 0) {
      st = header.IsReversedOrder() ? ConvertRecord(this, &old, header, record, &writer, ztfRecordType::kLinked)
                                    : CopyRecord(&old, &writer, record);
    }
    if (st != 0) return st;
  }
  table.RecordCurrent(&st, &writer);
  if (st == 0) st = table.Rewrite(&writer);
  if (st != 0) return st;
  writer.PutChar(kEndByte).PutChar(kEndByte);
  if ((st = writer.GetStatus()) != 0) return st;
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  return zbsReplaceFile(path.c_str(), bytes.data(), bytes.size());
}

zbsStatus ztfTaxReturnBase::RefreshSharedData(const char* formSetName) {
  if (m_sharedPath == nullptr || formSetName == nullptr) return 0;
  ztfFormSetBase* formSet = FindFormSet(formSetName);
  if (formSet == nullptr || !formSet->DefinitionHasSharedForms()) return 0;
  const std::string path = m_sharedPath->GetText();
  zbsStatus st = 0;
  zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (st != 0) return st;
  if (in.GetStatus() == zbs::kEndOfFile) return 0;  // made empty, nothing saved into it yet

  // The parts held now give way to the stored ones.
  const std::vector<ztfFormSetMember*> forms = formSet->GetFormList();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if ((*it)->GetSharingClass() != 0) (*it)->Remove();
  }
  formSet->DropKeptRecords(ztfRecordType::kLinked);
  formSet->DropKeptRecords(ztfRecordType::kShared);

  zbsSwapStreamReader reader(&st, &in, 0);
  ztfReturnFileHeader header;
  std::uint16_t word = 0;
  if (st == 0) st = ReadHeaderAndWord(&reader, &header, &word, ztf::kBadDataVersion);
  if (st == 0) st = header.CheckDataVersion();
  ztfSeekTable table(ztfSection::kFormSets);
  if (st == 0) st = table.Read(&reader);
  if (st == 0) st = CheckFileEnd(&reader, table, false);
  if (st != 0) return st;
  const std::uint16_t changed = m_library != nullptr && header.GetFormFileSum() != m_library->GetFormFileSum() ? 1 : 0;
  zbsStatus sharedStatus = 0;
  zbsStatus linkedStatus = 0;
  for (std::uint16_t n = 0; n + 1 < table.GetUsed(); ++n) {
    if ((st = table.SeekTo(&in, n)) != 0) return st;
    SetLoadContext(&header, 0, 0);
    ztfFormSetRecordHead head;
    st = ReadFormSetRecordHead(&reader, &head);
    ClearLoadContext();
    if (st != 0) return st;
    std::uint16_t type = 0;
    if (head.name == kSharedForAllName) {
      type = ztfRecordType::kShared;
    } else if (head.name == formSetName) {
      type = ztfRecordType::kLinked;
    } else {
      continue;
    }
    if ((st = table.SeekTo(&in, n)) != 0) return st;
    SetLoadContext(&header, changed, 0);
    st = formSet->ReadBinary(&reader, type, nullptr);
    ClearLoadContext();
    if (type == ztfRecordType::kShared && sharedStatus == 0) sharedStatus = st;
    if (type == ztfRecordType::kLinked && linkedStatus == 0) linkedStatus = st;
  }
  return sharedStatus != 0 ? sharedStatus : linkedStatus;
}

// ---------------------------------------------------------------------------
// The text form of a return: the form sets' text blocks, then (for two or
// more) a trailer of their names and positions.

zbsStatus ztfTaxReturnBase::WriteFormSetText(zbsStream* stream, std::vector<ztfTextTrailerEntry>* entries,
                                             ztfFormSetBase* formSet, std::uint16_t type) {
  if (stream == nullptr || entries == nullptr || formSet == nullptr) return zbs::kBadArgument;
  ztfTextTrailerEntry entry;
  entry.name = type == ztfRecordType::kShared ? kSharedForAllName : (formSet->GetName() ? formSet->GetName() : "");
  entry.position = stream->Tell();
  if (zbs::Try([&] { entries->push_back(entry); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return formSet->WriteText(stream, 0, 0, type);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lines of a text, without their line ends.
std::vector<std::pair<std::size_t, std::string>> SplitLines(const std::string& text, std::size_t from,
                                                            std::size_t to) {
  std::vector<std::pair<std::size_t, std::string>> lines;
  std::size_t at = from;
  while (at < to) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos || end > to) end = to;
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.emplace_back(at, line);
    at = end + 1;
  }
  return lines;
}

// A whole line of decimal digits as a number; false for anything else.
bool LineNumber(const std::string& line, std::size_t* value) {
  if (line.empty() || line.size() > 9) return false;
  std::size_t n = 0;
  for (char c : line) {
    if (!IsDigit(c)) return false;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  *value = n;
  return true;
}

// The entries of an old text form and where its trailer begins.
ZBS_NODISCARD zbsStatus ReadTextEntries(const std::string& text, std::vector<ztfTextTrailerEntry>* entries,
                                        std::size_t* trailer) {
  entries->clear();
  if (!HasTextTrailer(text.data(), text.size())) {
    // One form set: its name is the value of its "Formset" line.
    for (const auto& [at, line] : SplitLines(text, 0, text.size())) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos && line.compare(0, equals, "Formset") == 0) {
        entries->push_back({line.substr(equals + 1), 0});
        *trailer = text.size();
        return 0;
      }
    }
    return ztf::kBadSection;
  }
  const auto lines = SplitLines(text, 0, text.size());
  std::size_t last = lines.size();
  while (last > 0 && lines[last - 1].second.empty()) --last;
  std::size_t start = 0;
  std::size_t count = 0;
  if (last < 2 || !LineNumber(lines[last - 1].second, &start) || !LineNumber(lines[last - 2].second, &count)) {
    return ztf::kBadSection;
  }
  if (start > text.size()) return ztf::kBadSection;
  const auto trailerLines = SplitLines(text, start, text.size());
  if (trailerLines.size() < count + 2) return ztf::kBadSection;
  std::size_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& line = trailerLines[i].second;
    if (line.size() < 16 || !IsDigit(line[15])) return ztf::kBadSection;
    std::string name = line.substr(0, 15);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::size_t position = 0;
    if (!LineNumber(line.substr(15), &position) || position > start || position < previous) return ztf::kBadSection;
    previous = position;
    entries->push_back({name, static_cast<std::int32_t>(position)});
  }
  *trailer = start;
  return 0;
}

}  // namespace

zbsStatus ztfTaxReturnBase::CopyOtherFormSetTexts(zbsStream* output, std::vector<ztfTextTrailerEntry>* entries,
                                                  const char* oldTextPath, const std::vector<std::string>& skip) {
  if (output == nullptr || entries == nullptr || oldTextPath == nullptr) return zbs::kBadArgument;
  zbsStatus st = 0;
  zbsFile file(&st, oldTextPath);
  if (st == 0) st = file.Open(zbsFile::kRead, true);
  if (st != 0) return st;
  std::string text;
  std::uint8_t chunk[4096];
  for (;;) {
    std::uint32_t got = 0;
    st = file.ReadExact(chunk, sizeof chunk, &got);
    text.append(reinterpret_cast<const char*>(chunk), got);
    if (st != 0) break;
  }
  (void)file.Close();  // closing after a read loses nothing
  if (st != zbs::kEndOfFile) return st;
  std::vector<ztfTextTrailerEntry> old;
  std::size_t trailer = 0;
  if ((st = ReadTextEntries(text, &old, &trailer)) != 0) return st;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (std::find(skip.begin(), skip.end(), old[i].name) != skip.end()) continue;
    const std::size_t from = static_cast<std::size_t>(old[i].position);
    const std::size_t to = i + 1 < old.size() ? static_cast<std::size_t>(old[i + 1].position) : trailer;
    ztfTextTrailerEntry entry{old[i].name, output->Tell()};
    output->PutBlock(text.data() + from, static_cast<std::uint32_t>(to - from));
    if ((st = output->GetStatus()) != 0) return st;
    if (zbs::Try([&] { entries->push_back(entry); }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
  }
  return 0;
}

ztfFormSetBase* ztfTaxReturnBase::CreateFormSetFromFile(zbsStatus* status, const ztfFormSetInfo* info,
                                                        zbsId8* failedForm, std::uint16_t keepCalculated,
                                                        std::uint16_t alsoShared) {
  if (*status != 0) return nullptr;
  const std::uint16_t before = GetFormSetCount();
  *status = LoadFormSet(info, failedForm, keepCalculated, alsoShared);
  if (GetFormSetCount() != before + 1) return nullptr;
  return GetFormSetAt(before);
}
