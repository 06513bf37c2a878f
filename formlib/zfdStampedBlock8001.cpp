/*
 * Reads the stamp block of a container of calculation texts and the block of its text triples.
 * Opening a block checks its size before its header is read; the text lookups then check each
 * offset against the bytes held.
 */
#include "formlib/zfdStampedBlock8001.h"

#include <cstring>

#include "formlib/blockversion.h"
#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"

zbsStatus zfdStampedBlock8001::Open() {
  // Version 0 differs from kVersion, so IsCurrent is false after an open that failed before
  // reading the header.
  m_version = 0;
  m_stamp = 0;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  if (GetDataSize() < 6) {
    (void)Close();  // the corrupt record is what is reported
    return zbs::kCorrupt;
  }
  m_version = zfdReadWord(data);
  m_stamp = zfdReadLong(data + 2);
  status = CheckExactVersion(kVersion, m_version);
  if (status != zbs::kOk) (void)Close();  // the version's failure is reported
  return status;
}

bool zfdStampedBlock8001::IsCurrent(const zfdStampSource* source) const {
  return m_version == kVersion && m_stamp == (source ? source->GetStamp() : 0);
}

zbsStatus zfdTripleOffsetBlock::Open() {
  m_count = 0;
  zbsStatus status = Fetch();
  if (status != zbs::kOk) return status;
  const std::uint8_t* data = GetData();
  if (data == nullptr) return zfd::kNoData;
  const std::uint32_t size = GetDataSize();
  // The count is widened to 32 bits, so 6 * 65535 does not wrap. A count of 3 needs 2 + 18 = 20
  // bytes, and a block of just 20 passes with an empty data area.
  if (size < 2 || 2 + 6 * std::uint32_t{zfdReadWord(data)} > size) {
    (void)Close();  // the corrupt record is what is reported
    return zbs::kCorrupt;
  }
  m_count = zfdReadWord(data);
  return zbs::kOk;
}

zbsStatus zfdTripleOffsetBlock::Close() {
  m_count = 0;
  return Release();
}

zbsStatus zfdTripleOffsetBlock::GetText(std::uint16_t offset, zbsString& text) const {
  const std::uint8_t* data = GetData();
  const std::uint32_t area = 2 + 6 * std::uint32_t{m_count};
  const std::uint32_t size = GetDataSize();
  if (data == nullptr || area + offset >= size) return zbs::kCorrupt;
  const std::uint8_t* start = data + area + offset;
  // The search stops at the block's end, so a text without a terminator is refused instead of read
  // past it.
  const void* terminator = std::memchr(start, 0, size - area - offset);
  if (terminator == nullptr) return zbs::kCorrupt;
  return text.SetText(reinterpret_cast<const char*>(start),
                      static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(terminator) - start));
}

zbsStatus zfdTripleOffsetBlock::GetEntry(std::uint16_t index, zbsString& first, zbsString& second,
                                         zbsString& third) const {
  // The count is 0 unless an Open succeeded, so this also stops a call on a closed block before
  // its data is used.
  if (index >= m_count) return zbs::kRange;
  const std::uint8_t* entry = GetData() + 2 + 6 * std::uint32_t{index};
  zbsString* texts[3] = {&first, &second, &third};
  for (int i = 0; i < 3; ++i) {
    const zbsStatus status = GetText(zfdReadWord(entry + 2 * i), *texts[i]);
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}
