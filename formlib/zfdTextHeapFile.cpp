// The saved form of a text heap.
//
// Integers go through the binary stream (most significant byte first). The
// text blocks and the slot table are written as the bytes they hold in
// memory: slot halves and the slot numbers of entries low byte first. Heaps
// saved on a machine of the other byte order have those reversed; a reader
// that reports the other order has them turned round after reading.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "formlib/zfdTextHeap.h"

namespace {

// Write stores layout 2, and Read also takes layout 1. A saved slot block holds at most 65000
// bytes in either: 16250 slots of 4 bytes or 8125 of 8.
constexpr std::uint16_t kLayoutVersion = 2;
// Slots per saved slot block in layout 1, whose slots take 8 bytes each.
constexpr std::uint32_t kOldSlotsPerBlock = zfdHeapTextBlock::kMaxBytes / 8;
// Data versions from which the blocks are compressed blocks.
constexpr std::uint8_t kFirstCompressedVersion = 10;

// The bytes 01 02 give 0x0201 = 513, or 0x0102 = 258 when swapped.
std::uint16_t Get16(const std::uint8_t* at, bool swapped) {
  return swapped ? static_cast<std::uint16_t>((at[0] << 8) | at[1])
                 : static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Reads one value through the reader: it must arrive; end of input after it
// is left for the next read to find.
class FieldReader {
 public:
  explicit FieldReader(zbsStreamReader* reader) : m_reader(reader), m_stream(reader->GetStream()) {}

  // The first failure sticks: later reads return false at once and leave their targets untouched,
  // so callers can chain several Gets and test the status once.
  zbsStatus Status() const { return m_status; }

  template <typename T>
  bool Get(T* value) {
    if (m_status != zbs::kOk) return false;
    if (!m_stream) return Fail(zbs::kNoStream);
    if constexpr (sizeof(T) == 2) {
      m_reader->GetUShort(value);
    } else {
      m_reader->GetULong(value);
    }
    return Check();
  }

  // Exactly `length` bytes, as a compressed block or raw.
  bool GetBytes(std::uint8_t* data, std::uint32_t length, bool compressed) {
    if (m_status != zbs::kOk) return false;
    if (!m_stream) return Fail(zbs::kNoStream);
    if (compressed) {
      zbsCompressedBlock block(length, data);
      const zbsStatus status = block.Read(m_reader);
      // End of input counts as success here, since the block may be the last thing in the file.
      // The length comparison then catches a block that does not hold the number of bytes the
      // caller expects.
      if (status != zbs::kOk && status != zbs::kEndOfFile) return Fail(status);
      if (block.GetLength() != length) return Fail(zbs::kCorrupt);
      return true;
    }
    // A raw read of nothing skips the stream, whereas a compressed block is read even for length
    // 0, because Write stores one for a text block that has capacity but no used bytes.
    if (length == 0) return true;
    zbsBlock block{length, data};
    m_reader->GetBlock(&block);
    if (!Check()) return false;
    if (block.length != length) return Fail(zbs::kReadFailed);
    return true;
  }

 private:
  // Delivery is asked first: a value that did not arrive is a failure even when the status is kOk
  // or kEndOfFile, and is then reported as kReadFailed. A value that did arrive passes even with
  // kEndOfFile.
  bool Check() {
    const zbsStatus status = m_stream->GetStatus();
    if (!m_stream->LastGetDelivered()) {
      return Fail(status != zbs::kOk && status != zbs::kEndOfFile ? status : zbs::kReadFailed);
    }
    if (status != zbs::kOk && status != zbs::kEndOfFile) return Fail(status);
    return true;
  }
  bool Fail(zbsStatus status) {
    m_status = status;
    return false;
  }

  zbsStreamReader* m_reader;
  zbsStream* m_stream;
  zbsStatus m_status = zbs::kOk;
};

}  // namespace

zbsStatus zfdTextHeap::Write(zbsStream* stream) const {
  stream->PutUShort(kLayoutVersion)
      .PutULong(m_blockSize)
      .PutULong(m_blockGrowth)
      .PutULong(m_slotCount)
      .PutULong(m_slotGrowth)
      .PutUShort(m_freeHead)
      .PutUShort(m_slotCapacity)
      .PutUShort(static_cast<std::uint16_t>(m_blocks.size()));
  if (stream->GetStatus() != zbs::kOk) return stream->GetStatus();
  for (const auto& block : m_blocks) {
    stream->PutULong(block->m_used).PutULong(block->m_capacity).PutULong(block->m_garbage);
    if (stream->GetStatus() != zbs::kOk) return stream->GetStatus();
    if (block->m_capacity == 0) continue;  // nothing is read back into such a block
    zbsCompressedBlock bytes(block->m_used, block->m_data);
    const zbsStatus status = bytes.Write(stream);
    if (status != zbs::kOk) return status;
  }
  std::vector<std::uint8_t> buffer;
  // One buffer serves all the slot blocks: 20000 slots go out as 16250 (65000 bytes) and then 3750
  // (15000 bytes).
  if (zbsStatus s = zbs::Try([&] { buffer.resize(std::min<std::uint32_t>(m_slotCapacity, kSlotsPerBlock) * 4u); })) return s;
  for (std::uint32_t first = 0; first < m_slotCapacity; first += kSlotsPerBlock) {
    const std::uint32_t count = std::min<std::uint32_t>(m_slotCapacity - first, kSlotsPerBlock);
    for (std::uint32_t i = 0; i < count; ++i) {
      Put16(&buffer[i * 4], m_slots[first + i].block);
      Put16(&buffer[i * 4 + 2], m_slots[first + i].offset);
    }
    zbsCompressedBlock bytes(count * 4, buffer.data());
    const zbsStatus status = bytes.Write(stream);
    if (status != zbs::kOk) return status;
  }
  return stream->GetStatus();
}

// Fills the heap's own fields as it goes. Until m_slots is resized, m_slotCapacity may exceed the
// number of records, so slots must not be indexed earlier. A failure ends in Reset, which drops
// the blocks loaded so far.
zbsStatus zfdTextHeap::Read(zbsStreamReader* reader, std::uint8_t dataVersion) {
  Reset();
  FieldReader in(reader);
  const bool compressed = dataVersion >= kFirstCompressedVersion;
  const bool swapped = reader->GetOrder() == 1;

  std::uint16_t layout = 0;
  std::uint16_t blockCount = 0;
  // When the layout itself cannot be read this test is skipped, so the read failure is reported
  // and not kHeapBadLayout.
  if (in.Get(&layout) && layout != 1 && layout != 2) {
    Reset();
    return zfd::kHeapBadLayout;
  }
  in.Get(&m_blockSize);
  in.Get(&m_blockGrowth);
  in.Get(&m_slotCount);
  in.Get(&m_slotGrowth);
  in.Get(&m_freeHead);
  in.Get(&m_slotCapacity);
  in.Get(&blockCount);
  zbsStatus status = in.Status();

  for (std::uint32_t i = 0; status == zbs::kOk && i < blockCount; ++i) {
    std::uint32_t used = 0, capacity = 0, garbage = 0;
    in.Get(&used);
    in.Get(&capacity);
    in.Get(&garbage);
    status = in.Status();
    if (status != zbs::kOk) break;
    // Checked before the bytes are read: the used bytes go into a buffer of capacity bytes, and
    // with at most 65000 of them each offset fits a slot's 16 bits.
    if (capacity > zfdHeapTextBlock::kMaxBytes || used > capacity || garbage > used) {
      status = zbs::kCorrupt;
      break;
    }
    auto block = zbs::New<zfdHeapTextBlock>(nullptr);
    if (!block || block->Resize(capacity) != zbs::kOk) {
      status = zbs::kNoMemory;
      break;
    }
    if (capacity != 0 && !in.GetBytes(block->m_data, used, compressed)) {
      status = in.Status();
      break;
    }
    block->m_used = used;
    block->m_garbage = garbage;
    if (zbsStatus s = zbs::Try([&] { m_blocks.push_back(std::move(block)); })) status = s;
  }

  if (status == zbs::kOk) {
    if (zbsStatus s = zbs::Try([&] { m_slots.resize(m_slotCapacity); })) status = s;
  }
  // Layout 1 gives block and offset 4 bytes each, so slot 3 starts at byte 24 with its offset at
  // 28; in layout 2 these are 12 and 14. Only the first two bytes of each half are used.
  const std::uint32_t slotBytes = layout == 1 ? 8 : 4;
  const std::uint32_t perBlock = layout == 1 ? kOldSlotsPerBlock : kSlotsPerBlock;
  std::vector<std::uint8_t> buffer;
  for (std::uint32_t first = 0; status == zbs::kOk && first < m_slotCapacity; first += perBlock) {
    const std::uint32_t count = std::min<std::uint32_t>(m_slotCapacity - first, perBlock);
    if (zbsStatus s = zbs::Try([&] { buffer.resize(count * slotBytes); })) {
      status = s;
      break;
    }
    if (!in.GetBytes(buffer.data(), count * slotBytes, compressed)) {
      status = in.Status();
      break;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* at = &buffer[i * slotBytes];
      m_slots[first + i].block = Get16(at, swapped);
      m_slots[first + i].offset = Get16(at + slotBytes / 2, swapped);
    }
  }

  if (status == zbs::kOk && swapped) {
    // The entries' slot numbers are turned round as well.
    for (auto& block : m_blocks) {
      std::uint32_t at = 0;
      while (at + 3 <= block->m_used) {
        std::uint8_t* entry = block->m_data + at;
        // Reads high byte first and stores low byte first, the order in which CheckLoaded and
        // Compact read the number. The free mark 0xFFFF is the same either way.
        Put16(entry, Get16(entry, true));
        const void* end = std::memchr(entry + 2, 0, block->m_used - at - 2);
        if (!end) break;
        at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - block->m_data) + 1;
      }
    }
  }
  // The order matters: CheckLoaded proves the offsets and terminators that EntriesFollowOn and
  // RewriteEntries then use without testing, and it counts the texts.
  if (status == zbs::kOk) status = CheckLoaded();
  if (status == zbs::kOk && !EntriesFollowOn()) status = RewriteEntries();
  if (status != zbs::kOk) Reset();
  return status;
}

// The old form has at most one text block, stored raw, and a slot is only a 16-bit offset, so
// which slots are free has to be worked out from the free list.
zbsStatus zfdTextHeap::ReadOld(zbsStreamReader* reader) {
  Reset();
  FieldReader in(reader);
  const bool swapped = reader->GetOrder() == 1;

  std::uint16_t capacity = 0, used = 0, blockSize = 0, growth = 0;
  in.Get(&capacity);
  in.Get(&used);
  in.Get(&blockSize);
  in.Get(&growth);
  zbsStatus status = in.Status();
  if (status == zbs::kOk && (capacity > zfdHeapTextBlock::kMaxBytes || used > capacity)) status = zbs::kCorrupt;
  m_blockSize = blockSize;
  m_blockGrowth = growth;
  if (status == zbs::kOk && capacity != 0) {
    auto block = zbs::New<zfdHeapTextBlock>(nullptr);
    if (!block || block->Resize(capacity) != zbs::kOk) {
      status = zbs::kNoMemory;
    } else if (!in.GetBytes(block->m_data, used, false)) {
      status = in.Status();
    } else {
      block->m_used = used;
      if (zbsStatus s = zbs::Try([&] { m_blocks.push_back(std::move(block)); })) status = s;
    }
  }

  std::uint16_t slotCapacity = 0, freeHead = 0, slotCount = 0, slotGrowth = 0;
  // These reads are tried even when the text area was refused. The earlier failure is kept, since
  // in.Status() is taken over only while status is still kOk.
  in.Get(&slotCapacity);
  in.Get(&freeHead);
  in.Get(&slotCount);
  in.Get(&slotGrowth);
  if (status == zbs::kOk) status = in.Status();
  m_slotCount = slotCount;
  m_slotGrowth = slotGrowth;
  std::vector<std::uint8_t> offsets;
  if (status == zbs::kOk && slotCapacity != 0) {
    if (zbsStatus s = zbs::Try([&] {
        offsets.resize(slotCapacity * 2u);
        m_slots.resize(slotCapacity);
        })) status = s;
    if (status == zbs::kOk && !in.GetBytes(offsets.data(), slotCapacity * 2u, false)) status = in.Status();
  }
  if (status == zbs::kOk) {
    m_slotCapacity = slotCapacity;
    m_freeHead = freeHead;
    for (std::uint32_t s = 0; s < slotCapacity; ++s) {
      m_slots[s].block = 1;
      m_slots[s].offset = Get16(&offsets[s * 2], swapped);
    }
    // The free list runs through the values read.
    std::uint32_t steps = 0;
    // All slots start as in use in block 1, and this walk turns the listed ones free. With head 2
    // and the offsets 2, 10, 3, 0xFFFF, slots 2 and 3 become free while 0 and 1 keep their texts
    // at 2 and 10. Meeting a slot already marked free means that the list loops.
    for (std::uint16_t s = freeHead; s != kNoSlot; s = m_slots[s].offset) {
      if (s >= slotCapacity || m_slots[s].block == 0 || ++steps > slotCapacity) {
        status = zbs::kCorrupt;
        break;
      }
      m_slots[s].block = 0;
    }
  }
  if (status == zbs::kOk && swapped && !m_blocks.empty()) {
    zfdHeapTextBlock& block = *m_blocks[0];
    std::uint32_t at = 0;
    while (at + 3 <= block.m_used) {
      std::uint8_t* entry = block.m_data + at;
      Put16(entry, Get16(entry, true));
      const void* end = std::memchr(entry + 2, 0, block.m_used - at - 2);
      if (!end) break;
      at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - block.m_data) + 1;
    }
  }
  if (status == zbs::kOk) status = CheckLoaded();
  if (status == zbs::kOk && !EntriesFollowOn()) status = RewriteEntries();
  if (status != zbs::kOk) Reset();
  return status;
}

bool zfdTextHeap::EntriesFollowOn() const {
  std::vector<std::uint8_t> starts;
  for (std::uint32_t b = 0; b < m_blocks.size(); ++b) {
    const zfdHeapTextBlock& block = *m_blocks[b];
    if (zbs::Try([&] { starts.assign(block.m_used, 0); }) != zbs::kOk) return false;
    std::uint32_t at = 0;
    while (at < block.m_used) {
      // An entry: its slot number, its text and a zero byte.
      if (at + 3 > block.m_used) return false;
      // If a text holds "ab", a zero byte, "cd" and its terminator, the walk takes "cd" for slot
      // number 0x6463 = 25699, which a table of 64 slots does not have.
      const std::uint16_t slot = Get16(block.m_data + at, false);
      // A slot number no slot has is the rest of a text cut short.
      if (slot != kNoSlot && slot >= m_slotCapacity) return false;
      const void* end = std::memchr(block.m_data + at + 2, 0, block.m_used - at - 2);
      if (end == nullptr) return false;
      starts[at] = 1;
      at = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - block.m_data) + 1;
    }
    for (std::uint32_t s = 0; s < m_slotCapacity; ++s) {
      // After CheckLoaded an offset is at least 2 and below the used count, so the index stays
      // inside starts. A zero there means that the slot's entry begins where the walk did not
      // land.
      if (m_slots[s].block == b + 1 && starts[m_slots[s].offset - 2u] == 0) return false;
    }
  }
  return true;
}

// Builds each block's new content aside, because the texts are still read from the block while
// slot offsets change. A failure part way leaves slots and bytes out of step, so the caller must
// Reset, as both readers do.
zbsStatus zfdTextHeap::RewriteEntries() {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint16_t> order;
  for (std::uint32_t b = 0; b < m_blocks.size(); ++b) {
    zfdHeapTextBlock& block = *m_blocks[b];
    bytes.clear();
    order.clear();
    if (zbsStatus s = zbs::Try([&] {
          for (std::uint32_t slot = 0; slot < m_slotCapacity; ++slot)
            if (m_slots[slot].block == b + 1) order.push_back(static_cast<std::uint16_t>(slot));
        }))
      return s;
    std::sort(order.begin(), order.end(),
              [&](std::uint16_t x, std::uint16_t y) { return m_slots[x].offset < m_slots[y].offset; });
    for (const std::uint16_t s : order) {
      // CheckLoaded found a zero byte after every text.
      const std::uint8_t* text = block.m_data + m_slots[s].offset;
      const std::size_t n = std::strlen(reinterpret_cast<const char*>(text));
      // In damaged data one entry can lie inside another's characters, so the separate copies may
      // need more bytes than the block had. This bound keeps the new offsets within 16 bits, and
      // the Resize below provides the room.
      if (bytes.size() + n + 3 > zfdHeapTextBlock::kMaxBytes) return zbs::kCorrupt;
      const std::uint16_t offset = static_cast<std::uint16_t>(bytes.size() + 2);
      if (zbsStatus st = zbs::Try([&] {
            bytes.resize(bytes.size() + 2);
            Put16(&bytes[bytes.size() - 2], s);
            bytes.insert(bytes.end(), text, text + n + 1);
          }))
        return st;
      m_slots[s].offset = offset;
    }
    if (bytes.size() > block.m_capacity && block.Resize(static_cast<std::uint32_t>(bytes.size())) != zbs::kOk)
      return zbs::kNoMemory;
    // A block without capacity has a null buffer, which memcpy must not be given.
    if (!bytes.empty()) std::memcpy(block.m_data, bytes.data(), bytes.size());
    block.m_used = static_cast<std::uint32_t>(bytes.size());
    block.m_garbage = 0;
  }
  m_textsCut = true;
  return zbs::kOk;
}

zbsStatus zfdTextHeap::CheckLoaded() {
  m_textCount = 0;
  if (m_freeHead != kNoSlot && m_freeHead >= m_slotCapacity) return zbs::kCorrupt;
  for (std::uint32_t s = 0; s < m_slotCapacity; ++s) {
    const Slot& slot = m_slots[s];
    if (slot.block == 0) continue;
    // An entry in its block: the slot number just before the text names this
    // slot, and the text ends inside the used bytes.
    if (slot.block > m_blocks.size()) return zbs::kCorrupt;
    const zfdHeapTextBlock& block = *m_blocks[slot.block - 1];
    // The slot number takes the two bytes before the text, and the text has at least its
    // terminator, so with 8 used bytes an offset must lie between 2 and 7.
    if (slot.offset < 2 || slot.offset >= block.m_used) return zbs::kCorrupt;
    // As an entry carries a single number, this also keeps two slots from naming the same entry.
    if (Get16(block.m_data + slot.offset - 2, false) != s) return zbs::kCorrupt;
    if (!std::memchr(block.m_data + slot.offset, 0, block.m_used - slot.offset)) return zbs::kCorrupt;
    ++m_textCount;
  }
  // The free list stays among free slots and ends.
  std::uint32_t steps = 0;
  // A list that loops would not end by itself; after more steps than there are slots, one must
  // have been repeated.
  for (std::uint16_t s = m_freeHead; s != kNoSlot; s = m_slots[s].offset) {
    if (s >= m_slotCapacity || m_slots[s].block != 0 || ++steps > m_slotCapacity) return zbs::kCorrupt;
  }
  // A block's garbage is what compacting it frees: the bytes of its entries
  // marked free, whatever count was stored (a damaged one would promise
  // room that is not there). Entries that do not follow one another are
  // rewritten next, without garbage.
  for (auto& block : m_blocks) {
    std::uint32_t garbage = 0;
    std::uint32_t at = 0;
    // Steps through the entries as Compact does and also stops at an unterminated tail. A freed
    // 3-character text adds 6 bytes, a live one none.
    while (at + 3 <= block->m_used) {
      const void* end = std::memchr(block->m_data + at + 2, 0, block->m_used - at - 2);
      if (end == nullptr) break;
      const std::uint32_t next = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - block->m_data) + 1;
      if (Get16(block->m_data + at, false) == kNoSlot) garbage += next - at;
      at = next;
    }
    block->m_garbage = garbage;
  }
  return zbs::kOk;
}
