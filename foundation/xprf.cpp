/*
 * Decodes indexed resource files from a byte source that callers supply. LoadXprfIndex validates
 * the header and builds a sorted index, FindXprfEntry searches it, and ReadXprfRecord fetches the
 * data at the offset found. The caller carries the header's byte order from the first step to the
 * last, as nothing is kept here between calls. A source may report the end together with a
 * complete read, so the byte count is weighed along with the status.
 */
#include "foundation/xprf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsMemBlock.h"

namespace {

// Building the value from single bytes makes it independent of the machine's own order and
// alignment: 01 02 reads as 0x0102 when swapped, else as 0x0201.
std::uint16_t Get16(const std::uint8_t* p, bool swapped) {
  return swapped ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                 : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p, bool swapped) {
  if (swapped) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
  }
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}

// A strict order: {3, 9} is below {4, 0}, but {4, 0} is not below itself. The load check and the
// search must share it, or the search could miss entries.
bool KeyBelow(const zbsXprfIndexEntry& a, std::uint16_t id, std::uint16_t subId) {
  return a.id < id || (a.id == id && a.subId < subId);
}

}  // namespace

zbsStatus zbsXprfMemorySource::ReadAt(std::uint32_t offset, std::uint8_t* buffer,
                                      std::uint32_t length, std::uint32_t* count) {
  *count = 0;
  // Returning here also keeps the subtraction below from wrapping when the offset lies past the
  // end.
  if (offset >= m_size) return length == 0 ? zbs::kOk : zbs::kEndOfFile;
  std::size_t avail = m_size - offset;
  std::size_t n = std::min<std::size_t>(avail, length);
  if (n != 0) std::memcpy(buffer, m_data + offset, n);
  *count = static_cast<std::uint32_t>(n);
  // A short read still delivers its bytes: with 10 bytes held, offset 6 and length 8 give a count
  // of 4 and kEndOfFile.
  return n < length ? zbs::kEndOfFile : zbs::kOk;
}

zbsStatus ParseXprfHeader(const std::uint8_t* b, zbsXprfHeader* header) {
  // The caller must supply all 16 bytes. Byte 4 has to be checked before the wider fields are
  // decoded, since it selects their byte order; on failure the header is left untouched.
  if (std::memcmp(b, "XPRF", 4) != 0 || b[4] > 1 || b[5] != 1 || b[6] != kXprfHeaderSize ||
      b[7] != kXprfEntrySize || b[8] != kXprfRecordHeaderSize || b[9] != 0) {
    return zbs::kCorrupt;
  }
  const bool swapped = b[4] == 1;
  header->order = b[4];
  header->value = Get16(b + 10, swapped);
  header->count = Get32(b + 12, swapped);
  return zbs::kOk;
}

zbsStatus LoadXprfIndex(zbsXprfSource& source, zbsXprfHeader* header,
                        std::vector<zbsXprfIndexEntry>* index) {
  // Cleared first, so a failed load leaves no entries of an earlier file behind.
  index->clear();
  std::uint8_t head[kXprfHeaderSize];
  std::uint32_t got = 0;
  zbsStatus status = source.ReadAt(0, head, kXprfHeaderSize, &got);
  if (status != zbs::kOk && !(status == zbs::kEndOfFile && got == kXprfHeaderSize)) return status;
  status = ParseXprfHeader(head, header);
  if (status != zbs::kOk) return status;

  // The count comes from the file: the index must lie inside it before
  // anything is allocated for it.
  const std::uint64_t indexBytes = static_cast<std::uint64_t>(header->count) * kXprfEntrySize;
  const std::uint64_t size = source.GetSourceSize();
  // The size is compared with the header first so that the subtraction cannot wrap. A count of 3
  // needs 36 index bytes, hence a file of at least 52.
  if (size < kXprfHeaderSize || indexBytes > size - kXprfHeaderSize) return zbs::kCorrupt;

  // Filled locally and handed over only after the last entry passes, so a bad entry halfway leaves
  // the caller's index empty.
  std::vector<zbsXprfIndexEntry> entries;
  std::vector<std::uint8_t> raw;
  if (zbsStatus s = zbs::Try([&] {
        entries.resize(header->count);
        raw.resize(static_cast<std::size_t>(indexBytes));
      }))
    return s;
  if (indexBytes != 0) {
    status = source.ReadAt(kXprfHeaderSize, raw.data(), static_cast<std::uint32_t>(indexBytes), &got);
  }
  if (status == zbs::kEndOfFile && got == indexBytes) status = zbs::kOk;
  if (status == zbs::kEndOfFile) status = zbs::kCorrupt;  // the file shrank under us
  if (status != zbs::kOk) return status;

  const bool swapped = header->IsSwapped();
  for (std::uint32_t i = 0; i < header->count; ++i) {
    const std::uint8_t* p = raw.data() + static_cast<std::size_t>(i) * kXprfEntrySize;
    zbsXprfIndexEntry& e = entries[i];
    e.id = Get16(p, swapped);
    e.subId = Get16(p + 2, swapped);
    e.offset = Get32(p + 4, swapped);
    // The first entry is compared with {0, 0}, which is therefore refused as a key. Duplicates
    // fail as well: after {5, 1}, neither {5, 1} nor {4, 9} is accepted.
    const zbsXprfIndexEntry before = i == 0 ? zbsXprfIndexEntry{} : entries[i - 1];
    if (!KeyBelow(before, e.id, e.subId)) return zbs::kCorrupt;
  }
  *index = std::move(entries);
  return zbs::kOk;
}

const zbsXprfIndexEntry* FindXprfEntry(const std::vector<zbsXprfIndexEntry>& index,
                                       std::uint16_t id, std::uint16_t subId) {
  auto it = std::lower_bound(index.begin(), index.end(), std::pair{id, subId},
                             [](const zbsXprfIndexEntry& e, const std::pair<std::uint16_t, std::uint16_t>& k) {
                               return KeyBelow(e, k.first, k.second);
                             });
  // The search stops at the first entry not below the key, which may be a different one: among {5,
  // 1} and {5, 3}, looking for {5, 2} stops at {5, 3} and yields null.
  if (it == index.end() || it->id != id || it->subId != subId) return nullptr;
  // The pointer refers into the vector and is valid only while the vector is not changed. An entry
  // with offset 0 is returned like the others, so the caller has to test for it.
  return &*it;
}

zbsStatus ReadXprfRecord(zbsXprfSource& source, bool swapped, std::uint32_t offset,
                         zbsMemBlock* block) {
  std::uint8_t first[kXprfFirstRead];
  std::uint32_t got = 0;
  zbsStatus status = source.ReadAt(offset, first, kXprfFirstRead, &got);
  // Meeting the end is normal here, as a small record near the end of the file has fewer than 110
  // bytes after its offset.
  if (status != zbs::kOk && status != zbs::kEndOfFile) return status;
  if (got < kXprfRecordHeaderSize) return zbs::kCorrupt;
  const std::uint32_t total = Get32(first, swapped);
  const std::uint32_t dataLength = Get32(first + 4, swapped);
  if (total < kXprfRecordHeaderSize ||
      static_cast<std::uint64_t>(total) != static_cast<std::uint64_t>(dataLength) + kXprfRecordHeaderSize ||
      first[8] != 0 || first[9] != 0) {
    return zbs::kCorrupt;
  }
  // A first read below 110 bytes met the end, so a total of 60 with only 40 bytes delivered is a
  // truncated record.
  if (got < total && got < kXprfFirstRead) return zbs::kEndOfFile;
  // The length comes from the file: a record that claims to run past the end
  // is truncated, and no memory is taken for it.
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + total;
  if (end > source.GetSourceSize()) return zbs::kEndOfFile;
  // This also keeps the 32-bit offset of the second read from wrapping, since that read starts
  // before the record's end.
  if (end > UINT32_MAX) return zbs::kCorrupt;  // offsets are 32-bit

  // Remembered before the resize because a failure frees only a block that came in without memory.
  // One that had memory stays with the caller, possibly resized and partly overwritten.
  const bool hadMemory = block->HasMemory();
  status = block->Resize(dataLength);
  if (status != zbs::kOk) return status;
  auto* data = static_cast<std::uint8_t*>(block->Lock());
  if (data == nullptr) {
    if (!hadMemory) block->Free();
    return zbs::kNoMemory;
  }
  // For 250 data bytes, 100 come from the first read and 150 from a second one at offset + 110;
  // for 40 bytes no second read is made.
  const std::uint32_t head = std::min<std::uint32_t>(dataLength, kXprfFirstRead - kXprfRecordHeaderSize);
  std::memcpy(data, first + kXprfRecordHeaderSize, head);
  if (dataLength > head) {
    const std::uint32_t rest = dataLength - head;
    status = source.ReadAt(offset + kXprfFirstRead, data + head, rest, &got);
    if (status == zbs::kEndOfFile && got == rest) status = zbs::kOk;
  }
  block->Unlock();
  if (status == zbs::kEndOfFile && dataLength <= head) status = zbs::kOk;  // the first read met the end
  if (status != zbs::kOk && !hadMemory) block->Free();
  return status;
}
