/*
 * Keeps pairs of key and field number in a vector and converts them to and from their file form.
 * Grow reserves the storage, and both Add and Read append only inside that reserve. Write packs
 * the entries into one flat buffer for a compressed block; Read takes the buffer back, raw or
 * compressed according to the load data version, which must therefore be set beforehand. End of
 * file is passed through as a status of its own, because a complete table may be the last thing in
 * the file.
 */
#include "returnmodel/io/ztfFieldNameTable.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"

namespace {

// Files up to this data version store the entries raw.
constexpr std::uint8_t kLastRawDataVersion = 9;

// Reads `length` bytes as a compressed block or as raw bytes; a short or
// overlong block is damaged.
ZBS_NODISCARD zbsStatus ReadEntryBytes(zbsStreamReader* reader, std::vector<std::uint8_t>& bytes) {
  const auto length = static_cast<std::uint32_t>(bytes.size());
  if (GetLoadDataVersion() > kLastRawDataVersion) {
    zbsCompressedBlock block(length, bytes.data());
    const zbsStatus st = block.Read(reader);
    // End of file alone does not prove a loss; the length test below decides whether the block
    // came whole.
    if (st != 0 && st != zbs::kEndOfFile) return st;
    if (block.GetLength() != length) return zbs::kCorrupt;
    return st;
  }
  zbsBlock block{length, bytes.data()};
  reader->GetBlock(&block);
  const zbsStatus st = reader->GetStatus();
  if (block.length != length) return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  return st;
}

}  // namespace

ztfFieldNameTable::ztfFieldNameTable(std::uint16_t initialCapacity, zbsStatus* status) {
  if (initialCapacity == 0) return;
  const zbsStatus st = Grow(initialCapacity);
  if (status != nullptr && st != 0) *status = st;
}

zbsStatus ztfFieldNameTable::Grow(std::uint16_t n) {
  // Summed in 32 bits: 6000 + 60000 would wrap to 464 in 16 bits and pass the limit test.
  const std::uint32_t capacity = static_cast<std::uint32_t>(GetCount()) + n;
  if (capacity > kMaxEntries) return zbs::kCapacity;
  if (zbs::Try([&] { m_entries.reserve(capacity); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  // Counted from the entries, not from the old capacity, so it can fall: 5 entries with capacity
  // 21 and n = 4 give 9.
  m_capacity = static_cast<std::uint16_t>(capacity);
  return 0;
}

zbsStatus ztfFieldNameTable::Add(const zbsId8& key, std::uint16_t number) {
  zbsStatus st = 0;
  // A number already present counts as success, and the entry keeps its first key.
  if (FindByNumber(&st, number) != nullptr) return 0;
  if (GetCount() >= m_capacity) {
    if (GetCount() >= kMaxEntries) return zbs::kCapacity;
    // At 6540 entries only 11 more are asked for, since a full step of 16 would make Grow refuse.
    st = Grow(static_cast<std::uint16_t>(std::min<int>(16, kMaxEntries - GetCount())));
    if (st != 0) return st;
  }
  m_entries.push_back({key, number});  // within the reserved capacity: cannot throw
  return 0;
}

// The result points into m_entries, so it must not be kept across a Read or an Add that moves the
// storage.
const ztfFieldNameEntry* ztfFieldNameTable::FindByNumber(zbsStatus* /*status*/,
                                                         std::uint16_t number) const {
  for (const ztfFieldNameEntry& e : m_entries) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

const ztfFieldNameEntry* ztfFieldNameTable::GetAt(zbsStatus* status, std::uint16_t index) const {
  if (index >= GetCount()) {
    *status = zbs::kRange;
    return nullptr;
  }
  return &m_entries[index];
}

zbsStatus ztfFieldNameTable::Write(zbsStream* stream) const {
  std::vector<std::uint8_t> bytes;
  // Allocated before the first byte goes out, so running out of memory cannot leave a tag and
  // count without their block.
  const zbsStatus made = zbs::Try([&] { bytes.resize(std::size_t{GetCount()} * kEntrySize); });
  if (made != 0) return made;
  stream->PutChar(kTag).PutUShort(GetCount());
  if (GetCount() == 0) return stream->GetStatus();
  std::uint8_t* p = bytes.data();
  for (const ztfFieldNameEntry& e : m_entries) {
    std::copy_n(e.key.GetBytes(), zbsId8::kSize, p);
    // Number 300 becomes the bytes 44 and 1.
    p[8] = static_cast<std::uint8_t>(e.number);
    p[9] = static_cast<std::uint8_t>(e.number >> 8);
    p += kEntrySize;
  }
  zbsCompressedBlock block(static_cast<std::uint32_t>(bytes.size()), bytes.data());
  return block.Write(stream);
}

zbsStatus ztfFieldNameTable::Read(zbsStreamReader* reader) {
  m_entries.clear();
  m_oldFormat = 0;
  std::uint8_t tag = 0;
  reader->GetUChar(&tag);
  zbsStatus st = reader->GetStatus();
  if (st != 0 && st != zbs::kEndOfFile) return st;
  if (tag != kTag && tag != kOldTag) return ztf::kBadRecordTag;
  std::uint16_t count = 0;
  reader->GetUShort(&count);
  st = reader->GetStatus();
  // The status may be end of file even when the count arrived, so delivery is asked for
  // separately.
  if (reader->GetStream() == nullptr || !reader->GetStream()->LastGetDelivered()) {
    return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
  }
  if (count > kMaxEntries) return ztf::kTooManyFieldNames;
  // Write puts no block after a count of 0, so reading one here would eat into whatever follows.
  if (count == 0) return 0;
  if (count > m_capacity) {
    st = Grow(count);
    if (st != 0) return st;
  }

  const std::uint32_t entrySize = tag == kTag ? kEntrySize : zbsId8::kSize;
  std::vector<std::uint8_t> bytes;
  if (zbs::Try([&] { bytes.resize(count * entrySize); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  st = ReadEntryBytes(reader, bytes);
  if (st != 0 && st != zbs::kEndOfFile) return st;

  const bool reversed = reader->GetOrder() == 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes.data() + i * entrySize;
    ztfFieldNameEntry e;
    e.key.SetBytes(p);
    if (tag == kTag) {
      // In reversed order the bytes 1 and 44 give 300; otherwise 44 and 1 do.
      e.number = reversed ? static_cast<std::uint16_t>((p[8] << 8) | p[9])
                          : static_cast<std::uint16_t>(p[8] | (p[9] << 8));
    }
    m_entries.push_back(e);  // within the capacity grown above
  }
  // Entries of this form keep number 0, so FindByNumber cannot tell them apart.
  if (tag == kOldTag) m_oldFormat = 1;
  return st;
}

zbsStatus ztfFieldNameTable::Skip(zbsStreamReader* reader) {
  // A full Read into a temporary table moves the reader past exactly the bytes a kept table would
  // use.
  ztfFieldNameTable discard;
  return discard.Read(reader);
}
