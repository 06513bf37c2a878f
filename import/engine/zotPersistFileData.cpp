/*
 * Keeps a record of the last import (stamp, file name, source kind, begin and end dates) as a
 * persistent object of the form set, and saves and loads it with the return. The free functions at
 * the end are the way in: each clears the caller's status and fetches the record through Get,
 * which makes it on first use. Setters go through Change, which marks the form set modified;
 * getters do not. WriteBinary and ReadBinary have to agree on field order, and ReadBinary also
 * accepts the shorter layouts of earlier data versions.
 */
#include "import/engine/zotPersistFileData.h"

#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/model/ztfFormSet.h"

zccClassRecord zotPersistFileData::s_classRecord = {
    "zotPersistFileData", kClassId, zccTarget::kFormSet, &zccCreators<zotPersistFileData>::NoTarget, nullptr,
    &zccCreators<zotPersistFileData>::OnFormSet, nullptr, nullptr, nullptr};
static zccClassRegistrar s_persistFileDataRegistrar(&zotPersistFileData::s_classRecord);

namespace {

// Data versions of the return file that changed the record.
constexpr std::uint8_t kVersionWithKind = 5;
// Versions 5 to 9 hold the kind but no dates, so the constructor's dates stand for them.
constexpr std::uint8_t kVersionWithDates = 10;
// The kind assumed for a record older than version 5 whose stamp is not 0.
constexpr std::uint8_t kPellmark = 2;

void DefaultDates(zbsDate* begin, zbsDate* end) {
  (void)begin->SetDate(1, 1, 1998);   // a valid constant date
  (void)end->SetDate(12, 31, 1998);  // a valid constant date
}

// The record of the form set; made (without marking the return changed)
// when it has none.
zotPersistFileData* Record(zbsStatus* status, ztfFormSetBase* formSet) {
  if (*status != 0 || formSet == nullptr) return nullptr;
  return zotPersistFileData::Get(status, formSet);
}

// A setter's record: the form set is changed afterwards.
template <typename Set>
void Change(zbsStatus* status, ztfFormSetBase* formSet, Set set) {
  *status = 0;
  zotPersistFileData* record = Record(status, formSet);
  if (record == nullptr) return;
  set(record);
  // Marked here and not in Get, since a getter may also make the record and a mere query should
  // not count as a change.
  record->SetTargetModified();
}

}  // namespace

zotPersistFileData::zotPersistFileData() { DefaultDates(&m_begin, &m_end); }

zotPersistFileData::zotPersistFileData(zbsStatus* status, ztfFormSetNode* formSet)
    : zccPersistentBase(status, formSet) {
  DefaultDates(&m_begin, &m_end);
}

zotPersistFileData* zotPersistFileData::Get(zbsStatus* status, ztfFormSetBase* formSet) {
  if (formSet == nullptr) return nullptr;
  // An object found under the class id but of another type fails the cast and is treated as not
  // found.
  if (auto* found = dynamic_cast<zotPersistFileData*>(formSet->FindPersistentObject(kClassId))) return found;
  // A status of its own shows whether this construction failed, whatever *status held before; an
  // earlier error there is not overwritten.
  zbsStatus made = 0;
  std::unique_ptr<zotPersistFileData> record = zbs::New<zotPersistFileData>(&made, &made, formSet);
  if (record == nullptr || made != 0) {
    if (*status == 0) *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  return record.release();  // the form set's list holds it now
}

zbsStatus zotPersistFileData::SetName(const std::string& name) {
  std::size_t length = name.size() < kMaxName ? name.size() : kMaxName;
  // Never in the middle of a character: continuation bytes are 10xxxxxx.
  if (length < name.size())
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  // A cut that falls between the two bytes of a character, such as C3 A9, sees A9 at the cut and
  // steps back one, so C3 is dropped as well.
  return zbs::Try([&] { m_name.assign(name, 0, length); });
}

zbsStatus zotPersistFileData::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutULong(m_stamp);
  // The length takes one byte, so a name has to stay within 255 bytes or the reader would lose its
  // place.
  stream->PutByte(static_cast<std::uint8_t>(m_name.size()));
  for (char c : m_name) stream->PutByte(static_cast<std::uint8_t>(c));
  stream->PutByte(m_kind);
  // Each date goes out as day, month, year, while SetDate takes month, day, year; ReadBinary
  // reorders its parts to match.
  for (const zbsDate* date : {&m_begin, &m_end}) {
    int month = 0, day = 0, year = 0;
    date->GetMonthDayYear(&month, &day, &year);
    stream->PutUShort(static_cast<std::uint16_t>(day));
    stream->PutUShort(static_cast<std::uint16_t>(month));
    stream->PutUShort(static_cast<std::uint16_t>(year));
  }
  // The single puts are not checked one by one; the stream's status is asked for once at the end.
  return stream->GetStatus();
}

zbsStatus zotPersistFileData::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint8_t length = 0;
  if (status == 0) status = reader->ReadULong(&m_stamp);
  if (status == 0) status = reader->ReadUChar(&length);
  if (status != 0) return status;
  std::vector<char> bytes;
  if (zbsStatus s = zbs::Try([&] { bytes.resize(length); }); s != 0) return s;
  if (length != 0 && (status = reader->ReadBytes(bytes.data(), length)) != 0) return status;
  if (zbsStatus s = zbs::Try([&] { m_name.assign(bytes.data(), length); }); s != 0) return s;
  const std::uint8_t version = GetLoadDataVersion();
  // No kind byte was stored before version 5. It must not be read then, as the bytes that follow
  // belong to something else, so the kind is derived from the stamp.
  if (version < kVersionWithKind) {
    m_kind = m_stamp != 0 ? kPellmark : 0;
    return 0;
  }
  // Returns the read's failure, or 0 for a version without dates.
  if ((status = reader->ReadUChar(&m_kind)) != 0 || version < kVersionWithDates) return status;
  // All six numbers are read before either date is set, so a stream that ends early changes
  // neither date.
  std::uint16_t parts[6] = {};
  for (std::uint16_t& part : parts)
    if ((status = reader->ReadUShort(&part)) != 0) return status;
  // A stored date that is no date leaves the default.
  (void)m_begin.SetDate(parts[1], parts[0], parts[2]);  // an invalid stored date keeps the default
  (void)m_end.SetDate(parts[4], parts[3], parts[5]);    // an invalid stored date keeps the default
  return 0;
}

zbsStatus zotGetImportDataFileName(zbsStatus* status, ztfFormSetBase* formSet, std::string* name) {
  *status = 0;
  zotPersistFileData* record = Record(status, formSet);
  // A null form set comes out here with status 0 and the name untouched, so 0 alone does not prove
  // that a name was delivered.
  if (record == nullptr) return *status;
  return zbs::Try([&] { *name = record->GetName(); });
}

// 0 means a stamp of 0, no form set or a failure; only the status tells a failure apart.
std::uint32_t zotGetImportStamp(zbsStatus* status, ztfFormSetBase* formSet) {
  *status = 0;
  zotPersistFileData* record = Record(status, formSet);
  return record != nullptr ? record->GetStamp() : 0;
}

// Returns the source kind itself, not just 0 or 1, so callers can tell the sources apart.
int zotHasImportedData(zbsStatus* status, ztfFormSetBase* formSet) {
  *status = 0;
  zotPersistFileData* record = Record(status, formSet);
  return record != nullptr ? record->GetSourceKind() : 0;
}

void zotGetImportBeginDate(zbsStatus* status, ztfFormSetBase* formSet, zbsDate* date) {
  *status = 0;
  // Without a record the caller's date keeps its value, so it should be set beforehand.
  if (zotPersistFileData* record = Record(status, formSet)) *date = record->GetBeginDate();
}

void zotGetImportEndDate(zbsStatus* status, ztfFormSetBase* formSet, zbsDate* date) {
  *status = 0;
  if (zotPersistFileData* record = Record(status, formSet)) *date = record->GetEndDate();
}

void zotSetImportDataFileName(zbsStatus* status, ztfFormSetBase* formSet, const std::string& name) {
  // SetName can fail, so its result is passed on through the status that Change cleared.
  Change(status, formSet, [&](zotPersistFileData* record) { *status = record->SetName(name); });
}

void zotSetImportStamp(zbsStatus* status, ztfFormSetBase* formSet, std::uint32_t stamp) {
  Change(status, formSet, [&](zotPersistFileData* record) { record->SetStamp(stamp); });
}

void zotSetImportSourceKind(zbsStatus* status, ztfFormSetBase* formSet, std::uint8_t kind) {
  Change(status, formSet, [&](zotPersistFileData* record) { record->SetSourceKind(kind); });
}

void zotSetImportBeginDate(zbsStatus* status, ztfFormSetBase* formSet, const zbsDate& date) {
  Change(status, formSet, [&](zotPersistFileData* record) { record->SetBeginDate(date); });
}

// Begin and end are set by separate calls and not compared here; keeping them in order is up to
// the caller.
void zotSetImportEndDate(zbsStatus* status, ztfFormSetBase* formSet, const zbsDate& date) {
  Change(status, formSet, [&](zotPersistFileData* record) { record->SetEndDate(date); });
}
