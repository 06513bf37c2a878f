/*
 * Registers the two transfer record classes through static registrars and stores and reloads their
 * bodies. Each body follows what the base class writes, so writer and reader must keep the same
 * field order. The flag record is made on demand by Get, while the path record is only looked up
 * by Find.
 */
#include "returnmodel/import/zimTransferRecords.h"

#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

zccClassRecord zimConversionSource::s_classRecord = {
    "zimConversionSource", kClassId, zccTarget::kFormSet, &zccCreators<zimConversionSource>::NoTarget, nullptr,
    &zccCreators<zimConversionSource>::OnFormSet, nullptr, nullptr, nullptr};
zccClassRecord zdxfPath::s_classRecord = {"zdxfPath", kClassId, zccTarget::kReturn,
                                          &zccCreators<zdxfPath>::NoTarget, &zccCreators<zdxfPath>::OnReturn,
                                          nullptr, nullptr, nullptr, nullptr};
static zccClassRegistrar s_conversionSourceRegistrar(&zimConversionSource::s_classRecord);
static zccClassRegistrar s_pathRegistrar(&zdxfPath::s_classRecord);

zimConversionSource* zimConversionSource::Get(zbsStatus* status, ztfFormSetBase* formSet) {
  if (formSet == nullptr) return nullptr;
  if (auto* found = dynamic_cast<zimConversionSource*>(formSet->FindPersistentObject(kClassId))) return found;
  zbsStatus made = 0;
  // The constructor attaches the record and reports through made, so when it fails the unique_ptr
  // destroys the half-made record on return.
  std::unique_ptr<zimConversionSource> record = zbs::New<zimConversionSource>(&made, &made, formSet);
  if (record == nullptr || made != 0) {
    // An error already in *status is kept rather than overwritten.
    if (*status == 0) *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
    return nullptr;
  }
  return record.release();  // the form set's list holds it now
}

void zimConversionSource::SetDone(int flag) {
  // Shifting a 32-bit word by 32 or more is undefined, so other numbers are ignored. Flag 2 on an
  // empty set gives 1 << 2 = 4.
  if (flag < 0 || flag >= 32) return;
  m_flags |= 1u << flag;
  SetTargetModified();
}

void zimConversionSource::ClearAll() {
  m_flags = 0;
  SetTargetModified();
}

zbsStatus zimConversionSource::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutULong(m_flags);
  return stream->GetStatus();
}

zbsStatus zimConversionSource::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status == 0) status = reader->ReadULong(&m_flags);
  return status;
}

zdxfPath* zdxfPath::Find(ztfTaxReturnBase* ret) {
  return ret != nullptr ? dynamic_cast<zdxfPath*>(ret->FindPersistentObject(kClassId)) : nullptr;
}

zbsStatus zdxfPath::SetPath(const std::string& path) {
  // A path of exactly 4096 bytes still passes; a refused one leaves the stored path as it was.
  if (path.size() > kMaxLength) return zbs::kWriteFailed;
  return zbs::Try([&] { m_path = path; });
}

zbsStatus zdxfPath::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  // Checked before anything of the path is written, so that the cast to 16 bits below cannot cut
  // the length.
  if (m_path.size() > kMaxLength) return zbs::kWriteFailed;
  stream->PutUShort(static_cast<std::uint16_t>(m_path.size()));
  if (!m_path.empty()) stream->PutBlock(m_path.data(), static_cast<std::uint32_t>(m_path.size()));
  return stream->GetStatus();
}

zbsStatus zdxfPath::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t length = 0;
  if (status == 0) status = reader->ReadUShort(&length);
  if (status != 0) return status;
  // The stored length is trusted no further than a sane path length, and
  // the characters must all be there.
  if (length > kMaxLength) return zbs::kCorrupt;
  std::vector<char> bytes;
  if (zbsStatus grown = zbs::Try([&] { bytes.resize(length); }); grown != 0) return grown;
  if (length != 0) status = reader->ReadBytes(bytes.data(), length);
  // Assigned only once all the characters have arrived, so a body cut short leaves the earlier
  // path in place.
  if (status == 0) status = zbs::Try([&] { m_path.assign(bytes.data(), length); });
  return status;
}
