/*
 * Keeps stream positions as offsets from the table's own tag byte and stores them ahead of the
 * data they point to. A writer calls Write first, which reserves the table's bytes and fixes
 * m_position, then records positions as the data goes out, then calls Rewrite to fill in the
 * reserved bytes. A reader calls Read, after which the stored offsets are turned back into
 * absolute positions by adding m_position.
 */
#include "returnmodel/io/ztfSeekTable.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/base/status.h"

ztfSeekTable::ztfSeekTable(zbsStatus* status, std::uint8_t tag, std::uint16_t capacity)
    : m_tag(tag) {
  if (*status != 0) return;
  *status = Reset(std::max<std::uint16_t>(capacity, 1));
}

ztfSeekTable::ztfSeekTable(std::uint8_t tag) : m_tag(tag) {}

zbsStatus ztfSeekTable::Reset(std::uint16_t capacity) {
  // Both counts drop to zero before the allocation, so a failed assign leaves a table that accepts
  // no entries, and m_capacity never exceeds the size of m_entries.
  m_capacity = 0;
  m_used = 0;
  if (capacity == 0) {
    m_entries.clear();
    return 0;
  }
  const zbsStatus status = zbs::Try([&] { m_entries.assign(capacity, -1); });
  if (status == 0) m_capacity = capacity;
  return status;
}

zbsStatus ztfSeekTable::Write(zbsStream* stream) {
  // Record subtracts this position, so it has to be set before entries are recorded. The buffer
  // below is allocated before the first byte goes out, so running out of memory leaves the stream
  // unwritten.
  m_position = stream->Tell();
  std::vector<std::uint8_t> bytes;
  const zbsStatus made = zbs::Try([&] { bytes.resize(static_cast<std::size_t>(m_capacity) * 4); });
  if (made != 0) return made;
  stream->PutChar(m_tag).PutUShort(m_capacity).PutUShort(m_used);
  for (std::size_t i = 0; i < m_capacity; ++i) {
    const auto v = static_cast<std::uint32_t>(m_entries[i]);
    // An offset of 258 (0x00000102) becomes the bytes 02 01 00 00, and an unused -1 becomes four
    // FF bytes.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  stream->PutBlock(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return stream->GetStatus();
}

std::uint16_t ztfSeekTable::Record(zbsStatus* status, std::int32_t position) {
  if (*status != 0) return 0;
  if (m_used >= m_capacity) {
    *status = zbs::kCapacity;
    return 0;
  }
  // With the table at 100, position 145 is stored as 45, and GetAt later answers 100 + 45. The
  // unsigned subtraction wraps where a signed one could overflow.
  m_entries[m_used] = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) -
                                                static_cast<std::uint32_t>(m_position));
  return m_used++;
}

std::uint16_t ztfSeekTable::RecordCurrent(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return 0;
  return Record(status, stream->Tell());
}

zbsStatus ztfSeekTable::Rewrite(zbsStream* stream) {
  if (m_position < 0) return ztf::kNeverWritten;
  const std::int32_t back = stream->Tell();
  zbsStatus st = stream->Seek(m_position);
  if (st != 0) return st;
  // The capacity has not changed since the first Write, so the same number of bytes is overwritten
  // and the data behind the table stays intact. If this fails, the stream is not moved back.
  st = Write(stream);
  if (st != 0) return st;
  return stream->Seek(back);
}

zbsStatus ztfSeekTable::Read(zbsStreamReader* reader) {
  (void)Reset(0);  // emptying allocates nothing and cannot fail
  m_position = reader->Tell();
  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  zbsStatus st = reader->GetStatus();
  // End of file is let through here and below because a table may be the last thing in its file.
  if (st != 0 && st != zbs::kEndOfFile) {
    m_position = -1;
    return st;
  }
  if (tag != m_tag) {
    m_position = -1;
    return ztf::kBadRecordTag;
  }
  std::uint16_t capacity = 0;
  std::uint16_t used = 0;
  reader->GetUShort(&capacity).GetUShort(&used);
  st = reader->GetStatus();
  if ((st != 0 && st != zbs::kEndOfFile) || !reader->GetStream()->LastGetDelivered()) {
    return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  }
  // Keeping the used count within the capacity lets GetAt index m_entries after comparing only
  // with m_used.
  if (used > capacity) return ztf::kBadRecordTag;
  if (capacity > 0) {
    std::vector<std::uint8_t> bytes;
    st = zbs::Try([&] { bytes.resize(static_cast<std::size_t>(capacity) * 4); });
    if (st != 0) return st;
    zbsBlock block{static_cast<std::uint32_t>(bytes.size()), bytes.data()};
    reader->GetBlock(&block);
    if (block.length != bytes.size()) {
      st = reader->GetStatus();
      return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
    }
    st = Reset(capacity);
    if (st != 0) return st;
    const bool bigEndian = reader->GetOrder() == 1;
    for (std::size_t i = 0; i < capacity; ++i) {
      std::uint32_t v = 0;
      for (int b = 0; b < 4; ++b) {
        // For the bytes 00 00 01 02, the big-endian shifts 24, 16, 8 and 0 give 258.
        const int shift = bigEndian ? 8 * (3 - b) : 8 * b;
        v |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << shift;
      }
      m_entries[i] = static_cast<std::int32_t>(v);
    }
  }
  // Set last because Reset zeroes it, so every earlier return leaves no used entries.
  m_used = used;
  return reader->GetStatus();
}

std::int32_t ztfSeekTable::GetAt(std::uint16_t n) const {
  if (n >= m_used) return -1;
  // Entries come from the file: wrap rather than overflow on nonsense.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_position) +
                                   static_cast<std::uint32_t>(m_entries[n]));
}

zbsStatus ztfSeekTable::SeekTo(zbsStream* stream, std::uint16_t n) {
  if (n >= m_used) return zbs::kRange;
  const std::int32_t target = GetAt(n);
  if (stream->Tell() == target) return 0;
  return stream->Seek(target);
}

zbsStatus ztfSeekTable::SeekToEnd(zbsStream* stream) {
  if (m_used == 0) return stream->Seek(m_position);
  return SeekTo(stream, static_cast<std::uint16_t>(m_used - 1));
}
