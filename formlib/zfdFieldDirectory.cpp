/*
 * Opens the two library blocks behind a directory, checks their record counts against the block
 * sizes and serves records by one running number across both. The outermost lock reads the blocks
 * through OpenPart, and nested locks only raise a count. The searches walk the records through
 * RecordAt, so they find something only between Lock and the last Unlock. Record pointers point
 * into block data or the extension copy and must not be used after that unlock.
 */
#include "formlib/zfdFieldDirectory.h"

#include <cstring>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdLibraryBlock.h"

zbsStatus zfdTableDirectory::Lock(zfdFormDefBase* form) { return LockParts(form, false); }

zbsStatus zfdFieldDirectory::Lock(zfdFormDefBase* form, std::uint16_t idRangeFlag) {
  // The byte order may change only while unlocked, since a nested lock reuses the counts already
  // read.
  if (!IsLocked()) m_bigEndianCount = idRangeFlag ? 1 : 0;
  return LockParts(form, m_bigEndianCount != 0);
}

zbsStatus zfdTableDirectory::LockParts(zfdFormDefBase* form, bool bigEndianCount) {
  if (form == nullptr) return zbs::kNullItem;
  if (m_locks == 0) {
    zbsStatus status = OpenPart(form, m_base, m_baseId, bigEndianCount, false);
    if (status != zbs::kOk) {
      ReleasePart(form, m_base);
      m_base.count = 0;
      return status;
    }
    status = OpenPart(form, m_extension, static_cast<std::uint16_t>(m_baseId + 1), bigEndianCount, true);
    if (status != zbs::kOk) {
      // The base part is open by now, so both parts are given back; the lock count stays 0 and the
      // next Lock starts afresh.
      ReleasePart(form, m_extension);
      ReleasePart(form, m_base);
      m_base.count = m_extension.count = 0;
      return status;
    }
    m_changeStamp = zfdNextChangeTick();
    m_stale = 0;
  }
  ++m_locks;
  return zbs::kOk;
}

zbsStatus zfdTableDirectory::OpenPart(zfdFormDefBase* form, Part& part, std::uint16_t blockId, bool bigEndianCount,
                                      bool extension) {
  // Blocks freed by the definition since the last fetch are looked up anew.
  if (part.block != nullptr && (m_stale || form->IsChangedSince(m_changeStamp))) part.block = nullptr;
  const std::uint8_t* data = nullptr;
  if (part.block != nullptr) {
    // A block kept from an earlier lock is relocked first; if that yields no data, it is fetched
    // by its id below.
    data = part.block->Lock();
    if (data == nullptr) part.block = nullptr;
  }
  if (data == nullptr) {
    part.block = form->GetBlockById(blockId);
    if (part.block == nullptr) {
      part.count = 0;  // no block: an empty part
      return zbs::kOk;
    }
    data = part.block->GetDataAddress();
  }
  // Set before the size checks, so that ReleasePart gives the block back when one of them fails.
  part.locked = true;
  const std::uint32_t size = part.block->GetSize();
  if (data == nullptr || size < 2) {
    part.count = 0;
    return zfd::kNoData;
  }
  part.count = bigEndianCount ? static_cast<std::uint16_t>(data[0] << 8 | data[1])
                              : static_cast<std::uint16_t>(data[1] << 8 | data[0]);
  // Whole records that fit after the count word: 30 bytes with 14-byte records hold (30 - 2) / 14
  // = 2, so a count of 3 is corrupt.
  if ((size - 2) / m_recordSize < part.count) {
    part.count = 0;
    return zbs::kCorrupt;
  }
  part.records = part.count ? data + 2 : nullptr;
  if (extension && part.records) {
    // The adjustment works on a copy, which leaves the block's own bytes unchanged.
    m_extensionCopy.assign(part.records, part.records + std::size_t{part.count} * m_recordSize);
    AdjustExtension(m_extensionCopy);
    part.records = m_extensionCopy.data();
  }
  return zbs::kOk;
}

void zfdTableDirectory::ReleasePart(zfdFormDefBase* form, Part& part) {
  if (part.locked) form->ReleaseBlock(part.block);
  part.locked = false;
  part.records = nullptr;
}

zbsStatus zfdTableDirectory::Unlock(zfdFormDefBase* form) {
  if (m_locks == 0) return zbs::kOk;
  if (--m_locks == 0) {
    ReleasePart(form, m_extension);
    ReleasePart(form, m_base);
  }
  return zbs::kOk;
}

const std::uint8_t* zfdTableDirectory::RecordAt(std::uint16_t n) const {
  if (n == 0 || m_locks == 0) return nullptr;
  if (n <= m_base.count) return m_base.records ? m_base.records + static_cast<std::size_t>(n - 1) * m_recordSize : nullptr;
  // With 100 base records, number 103 becomes extension record 3, at offset 2 * m_recordSize.
  n = static_cast<std::uint16_t>(n - m_base.count);
  if (n > m_extension.count || m_extension.records == nullptr) return nullptr;
  return m_extension.records + static_cast<std::size_t>(n - 1) * m_recordSize;
}

std::uint16_t zfdTableDirectory::FindTableOfField(std::uint16_t field) const {
  for (std::uint16_t t = 1; t <= GetCount(); ++t) {
    const std::uint8_t* r = RecordAt(t);
    // The counts survive the last unlock but RecordAt then answers null, which ends the search
    // here.
    if (r == nullptr) return 0;
    const std::uint16_t first = static_cast<std::uint16_t>(r[9] << 8 | r[8]);
    const std::uint16_t last = static_cast<std::uint16_t>(r[11] << 8 | r[10]);
    if (field >= first && field <= last) return t;
  }
  return 0;
}

std::uint16_t zfdTableDirectory::FindByKey(const zbsId8& key) const {
  for (std::uint16_t t = 1; t <= GetCount(); ++t) {
    const std::uint8_t* r = RecordAt(t);
    if (r == nullptr) return 0;
    if (std::memcmp(r, key.GetBytes(), 8) == 0) return t;
  }
  return 0;
}

std::uint16_t zfdFieldDirectory::FindIndex(const zbsId8& key) const {
  for (std::uint16_t n = 1; n <= GetCount(); ++n) {
    const std::uint8_t* r = RecordAt(n);
    if (r == nullptr) return 0;
    if (std::memcmp(r, key.GetBytes(), 8) == 0) return n;
  }
  return 0;
}

void zfdFieldDirectory::AdjustExtension(std::vector<std::uint8_t>& records) const {
  // Steps through byte 9 of each record: offsets 9, 23, 37 and so on.
  for (std::size_t at = 9; at < records.size(); at += kRecordSize) records[at] = 0;
}
