/*
 * Opens data blocks that begin with a version header and gives access to the data behind it. Each
 * Open clears the payload pointer, fetches the data, checks its size and version, and only then
 * sets the pointer. A failed check closes the block again. The payload points into the fetched
 * data, so Close clears it before the release.
 */
#include "formlib/zfdVersionedBlock.h"

#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"

zbsStatus zfdPairHeaderBlock::Open() {
  m_payload = nullptr;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  if (GetDataSize() < zfdVersion::kPairHeaderSize) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  m_blockVersion = zfdReadLong(data, true);
  m_oldestReader = zfdReadLong(data + 4, true);
  status = CheckNamedBlockVersion(m_programVersion, m_programVersion, m_blockVersion, m_oldestReader, m_name);
  if (status == zbs::kOk) {
    m_payload = data + zfdVersion::kPairHeaderSize;
    // The payload is already set here, so an override can use GetPayload. If binding fails, the
    // block is closed just as for a version mismatch.
    status = BindPayload(m_payload, GetDataEnd());
  }
  if (status != zbs::kOk) (void)Close();  // the version's failure is reported
  return status;
}

zbsStatus zfdPairHeaderBlock::Close() {
  m_payload = nullptr;
  return Release();
}

zbsStatus zfdItemSetHeaderBlock::Open() {
  m_payload = nullptr;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  // The size is tested first, so the version is read only when its four bytes are there.
  status = GetDataSize() < 4 ? zbs::kCorrupt : CheckExactVersion(zfdVersion::kItemSet, zfdReadLong(data));
  if (status != zbs::kOk) {
    (void)Close();  // the failure above is what is reported
    return status;
  }
  m_payload = data + 4;
  return zbs::kOk;
}

zbsStatus zfdItemSetHeaderBlock::Close() {
  m_payload = nullptr;
  return Release();
}

zbsStatus zfdVersionWordHeaderBlock::Open() {
  m_payload = nullptr;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  // The word is read only when both its bytes are present.
  status = GetDataSize() < 2 ? zbs::kCorrupt : CheckExactVersion(m_version, zfdReadWord(data));
  if (status != zbs::kOk) {
    (void)Close();  // the failure above is what is reported
    return status;
  }
  m_payload = data + 2;
  return zbs::kOk;
}

zbsStatus zfdVersionWordHeaderBlock::Close() {
  m_payload = nullptr;
  return Release();
}
