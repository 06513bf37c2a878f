/*
 * Reads one field-search entry at a time from block 3200. Load fetches the block, checks its
 * version and binds the two texts, whose sizes lead to the two number bytes at the end; Close
 * drops it all again.
 */
#include "formlib/zfdSearchEntryBlock.h"

#include "formlib/status.h"

std::uint16_t zfdSearchEntryBlock::GetEntryCount() {
  zfdFormDefBase* owner = GetPrimaryOwner() ? GetPrimaryOwner() : GetSecondaryOwner();
  return owner ? owner->CountOccurrences(kBlockId) : 0;
}

void zfdSearchEntryBlock::Clear() {
  m_first.Unbind();
  m_second.Unbind();
  m_kind = 0;
  m_a = m_b = 0;
}

zbsStatus zfdSearchEntryBlock::Load(std::uint16_t n) {
  Clear();
  SetSubId(n);
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  const std::uint8_t* end = GetDataEnd();
  if (GetDataSize() < 3) {
    (void)Close();  // the failure above is what is reported
    return GetDataSize() >= 2 && zfdReadWord(data) != kVersion ? zfd::kBadVersion : zbs::kCorrupt;
  }
  if (zfdReadWord(data) != kVersion) {
    (void)Close();  // the failure above is what is reported
    return zfd::kBadVersion;
  }
  // The texts start after the version word and the kind byte; a first text of 6 bytes puts the
  // second at byte 9.
  m_first.Bind(data + 3, end);
  if (m_first.IsBound()) m_second.Bind(data + 3 + m_first.GetSize(), end);
  const std::uint8_t* numbers = m_second.IsBound() ? m_second.GetAddress() + m_second.GetSize() : nullptr;
  if (numbers == nullptr || end - numbers < 2) {
    (void)Close();  // the failure above is what is reported
    return zbs::kCorrupt;
  }
  // Set only after the checks have passed, so a failed Load leaves zeros here.
  m_kind = data[2];
  m_a = numbers[0];
  m_b = numbers[1];
  return zbs::kOk;
}

zbsStatus zfdSearchEntryBlock::Close() {
  Clear();
  return Release();
}
