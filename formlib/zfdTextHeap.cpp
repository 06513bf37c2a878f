/*
 * Stores texts in growable blocks behind 16-bit slot numbers and registers such heaps under 16-bit
 * indexes. Adding a text takes the head of the free-slot list, growing the slot table when that
 * list is empty, and finds, compacts or enlarges a block before the entry is written at its used
 * end. Freeing marks or trims the entry and puts its slot back at the head of the list. Slots
 * record offsets and not pointers, so blocks can be compacted or reallocated while the slot
 * numbers held by callers stay good.
 */
#include "formlib/zfdTextHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"

namespace {

constexpr std::uint32_t kEntryOverhead = 3;  // slot number and terminator

void PutSlotNumber(std::uint8_t* at, std::uint16_t slot) {
  at[0] = static_cast<std::uint8_t>(slot & 0xFF);
  at[1] = static_cast<std::uint8_t>(slot >> 8);
}

std::uint16_t GetSlotNumber(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

// ---------------------------------------------------------------------------
// zfdHeapTextBlock

zfdHeapTextBlock::~zfdHeapTextBlock() { std::free(m_data); }

zbsStatus zfdHeapTextBlock::Resize(std::uint32_t capacity) {
  if (capacity == m_capacity) return zbs::kOk;
  if (capacity == 0) {
    std::free(m_data);
    m_data = nullptr;
    m_capacity = m_used = m_garbage = 0;
    return zbs::kOk;
  }
  // realloc leaves the old buffer alone when it fails, so m_data is overwritten only after the
  // null test and the block keeps its texts.
  void* grown = std::realloc(m_data, capacity);
  if (!grown) return zbs::kNoMemory;
  m_data = static_cast<std::uint8_t*>(grown);
  m_capacity = capacity;
  if (m_used > capacity) m_used = capacity;
  if (m_garbage > m_used) m_garbage = m_used;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// zfdTextHeap

zfdTextHeap::zfdTextHeap(std::uint32_t initialBlockSize, std::uint32_t blockGrowth,
                         std::uint32_t initialSlotCount, std::uint32_t slotGrowth)
    : m_blockSize(initialBlockSize),
      m_blockGrowth(blockGrowth),
      m_slotCount(initialSlotCount),
      m_slotGrowth(slotGrowth) {}

zfdTextHeap::~zfdTextHeap() = default;

void zfdTextHeap::Reset() {
  m_textsCut = false;
  m_blocks.clear();
  m_slots.clear();
  m_slots.shrink_to_fit();
  m_slotCapacity = 0;
  m_freeHead = kNoSlot;
  m_textCount = 0;
}

bool zfdTextHeap::GrowSlots(zbsStatus* status) {
  // A table of 65535 slots ends at slot 0xFFFE, so the number 0xFFFF stays free to mean kNoSlot.
  if (m_slotCapacity == 0xFFFF) {
    *status = zfd::kHeapFull;
    return false;
  }
  std::uint32_t capacity = m_slotCapacity == 0 ? m_slotCount : m_slotCapacity + m_slotGrowth;
  if (capacity > 0xFFFF) capacity = 0xFFFF;
  if (capacity <= m_slotCapacity) capacity = m_slotCapacity + 1u;  // a zero growth still grows
  if (zbsStatus s = zbs::Try([&] { m_slots.resize(capacity); })) {
    *status = s;
    return false;
  }
  // The lowest new slot becomes the head; the last new one leads to the old head.
  for (std::uint32_t s = m_slotCapacity; s < capacity; ++s) {
    m_slots[s].block = 0;
    // With the default sizes the second growth links 64 to 65 and so on up to 127, whose offset
    // takes the old head. AddText grows only when that head is kNoSlot, which then ends the chain.
    m_slots[s].offset = s + 1 < capacity ? static_cast<std::uint16_t>(s + 1) : m_freeHead;
  }
  m_freeHead = m_slotCapacity;
  m_slotCapacity = static_cast<std::uint16_t>(capacity);
  return true;
}

// Tries free room first, then compaction, then growth, so that bytes are moved or memory is
// requested only when needed. Nothing is reserved: the room counts as taken once AddText raises
// m_used.
std::int32_t zfdTextHeap::ChooseBlock(zbsStatus* status, std::uint32_t need) {
  const std::int32_t count = static_cast<std::int32_t>(m_blocks.size());
  // A block with room at its end, latest first.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const zfdHeapTextBlock& b = *m_blocks[i];
    if (b.m_capacity >= b.m_used + need) return i;
  }
  // A block whose garbage would make room, latest first.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const zfdHeapTextBlock& b = *m_blocks[i];
    if (b.m_capacity - b.m_used + b.m_garbage >= need) {
      Compact(static_cast<std::uint32_t>(i));
      // Compacting frees what the entries say is free, whatever the count
      // promised: the room is taken only when it is there.
      if (b.m_capacity >= b.m_used + need) return i;
    }
  }
  // A block that can grow, earliest first, then a new block.
  for (std::int32_t i = 0; i <= count; ++i) {
    std::unique_ptr<zfdHeapTextBlock> fresh;
    zfdHeapTextBlock* b;
    if (i < count) {
      b = m_blocks[i].get();
    } else {
      zbsStatus made = zbs::kOk;
      fresh = zbs::New<zfdHeapTextBlock>(&made);
      if (!fresh) break;
      b = fresh.get();
    }
    // Garbage is subtracted because it is compacted away before the resize. With a capacity of
    // 512, 500 bytes used, 100 of them garbage, and a need of 200, the target is 512 + 512 - 100 =
    // 924 and the least is 500 - 100 + 200 = 600, so 924 is taken; the 400 live bytes then leave
    // 524 free.
    std::uint64_t capacity = b->m_capacity == 0
                                 ? m_blockSize
                                 : std::uint64_t{b->m_capacity} + m_blockGrowth - b->m_garbage;
    const std::uint64_t least = std::uint64_t{b->m_used} - b->m_garbage + need;
    if (least > capacity) capacity = least;
    if (capacity > zfdHeapTextBlock::kMaxBytes) continue;
    if (b->m_garbage != 0) Compact(static_cast<std::uint32_t>(i));
    if (b->Resize(static_cast<std::uint32_t>(capacity)) != zbs::kOk) continue;
    if (fresh && zbs::Try([&] { m_blocks.push_back(std::move(fresh)); }) != zbs::kOk) break;
    return i;
  }
  *status = zfd::kHeapNoRoom;
  return -1;
}

// The text must not point into this heap, since ChooseBlock may move or reallocate blocks before
// the copy.
std::uint16_t zfdTextHeap::AddText(zbsStatus* status, const char* text, std::int32_t length) {
  if (*status != zbs::kOk) return kNoSlot;
  if (!text) text = "";
  // Entries are zero-terminated and measured by their terminator when freed
  // or moved, so a text is stored up to its first zero byte.
  std::uint64_t n = length < 0 ? std::strlen(text) : static_cast<std::uint64_t>(length);
  if (length >= 0) {
    if (const void* zero = std::memchr(text, 0, static_cast<std::size_t>(n)))
      n = static_cast<std::uint64_t>(static_cast<const char*>(zero) - text);
  }
  // The slot is secured before the block but leaves the free list only once a block is found, so a
  // failed block choice keeps any newly grown slots on the list.
  if (m_freeHead == kNoSlot && !GrowSlots(status)) return kNoSlot;
  if (n + kEntryOverhead > zfdHeapTextBlock::kMaxBytes) {
    *status = zfd::kHeapNoRoom;
    return kNoSlot;
  }
  const std::uint32_t need = static_cast<std::uint32_t>(n) + kEntryOverhead;
  const std::int32_t index = ChooseBlock(status, need);
  if (index < 0) return kNoSlot;

  const std::uint16_t slot = m_freeHead;
  m_freeHead = m_slots[slot].offset;
  zfdHeapTextBlock& b = *m_blocks[index];
  std::uint8_t* at = b.m_data + b.m_used;
  PutSlotNumber(at, slot);
  std::memcpy(at + 2, text, n);
  at[2 + n] = 0;
  m_slots[slot].block = static_cast<std::uint16_t>(index + 1);
  m_slots[slot].offset = static_cast<std::uint16_t>(b.m_used + 2);
  b.m_used += need;
  ++m_textCount;
  return slot;
}

std::uint16_t zfdTextHeap::AddString(zbsStatus* status, const zbsString& text) {
  return AddText(status, text.GetText(), static_cast<std::int32_t>(text.GetLength()));
}

void zfdTextHeap::FreeSlot(std::uint16_t slot) {
  if (!IsSlotInUse(slot)) return;
  Slot& s = m_slots[slot];
  zfdHeapTextBlock& b = *m_blocks[s.block - 1];
  const std::uint32_t start = s.offset - 2u;
  const std::uint8_t* text = b.m_data + s.offset;
  const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(text)));
  // Compact and CheckLoaded recognise a freed entry by this number. The characters and terminator
  // stay, because a walk through the block still needs them to find the next entry.
  PutSlotNumber(b.m_data + start, kNoSlot);
  // A 5-character text at offset 2 ends at 2 + 5 + 1 = 8. When 8 is the used end, m_used drops to
  // 0; otherwise the entry's 8 bytes become garbage. Freed entries before a trimmed one stay
  // counted as garbage.
  if (s.offset + n + 1 == b.m_used) {
    b.m_used = start;
  } else {
    b.m_garbage += n + kEntryOverhead;
  }
  s.block = 0;
  s.offset = m_freeHead;
  m_freeHead = slot;
  if (m_textCount) --m_textCount;
}

const char* zfdTextHeap::GetTextPointer(std::uint16_t slot) const {
  if (!IsSlotInUse(slot)) return nullptr;
  const Slot& s = m_slots[slot];
  return reinterpret_cast<const char*>(m_blocks[s.block - 1]->m_data + s.offset);
}

zbsStatus zfdTextHeap::GetText(std::uint16_t slot, zbsString& out) const {
  const char* text = GetTextPointer(slot);
  return out.SetText(text ? text : "");
}

void zfdTextHeap::Lock(zbsStatus* status) {
  if (*status != zbs::kOk) return;
  ++m_lockCount;
}

void zfdTextHeap::Unlock(zbsStatus* status) {
  if (*status != zbs::kOk) return;
  if (m_lockCount == 0) return;
  if (--m_lockCount == 0) m_locked = false;
}

zbsStatus zfdTextHeap::LockAll() {
  m_locked = true;
  return zbs::kOk;
}

void zfdTextHeap::UnlockAll() { m_locked = false; }

// Slides the live entries down in one pass. With a live entry of 8 bytes, a freed one of 5 and a
// live one of 6, the last moves from 13 to 8, its slot's offset goes from 15 to 10 and m_used from
// 19 to 14. The capacity stays as it is.
void zfdTextHeap::Compact(std::uint32_t block) {
  if (block >= m_blocks.size()) return;
  zfdHeapTextBlock& b = *m_blocks[block];
  std::uint8_t* data = b.m_data;
  std::uint32_t read = 0;
  std::uint32_t write = 0;
  while (read + kEntryOverhead <= b.m_used) {
    const std::uint16_t slot = GetSlotNumber(data + read);
    // The search starts past the slot number, whose own bytes may be zero.
    const void* end = std::memchr(data + read + 2, 0, b.m_used - read - 2);
    if (!end) break;  // an unterminated tail is dropped
    const std::uint32_t size =
        static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - (data + read)) + 1;
    if (slot != kNoSlot) {
      if (write != read) std::memmove(data + write, data + read, size);
      if (slot < m_slots.size() && m_slots[slot].block == block + 1 &&
          m_slots[slot].offset == read + 2) {
        m_slots[slot].offset = static_cast<std::uint16_t>(write + 2);
      }
      write += size;
    }
    read += size;
  }
  b.m_used = write;
  b.m_garbage = 0;
}

void zfdTextHeap::CompactAll() {
  for (std::uint32_t i = 0; i < m_blocks.size(); ++i) {
    if (m_blocks[i]->m_used != 0) Compact(i);
  }
}

// ---------------------------------------------------------------------------
// zfdTextHeapTable

zfdTextHeapTable::zfdTextHeapTable(std::uint16_t capacity) : m_capacity(capacity) {
  m_entries.reserve(capacity);
}

std::int32_t zfdTextHeapTable::Add(zbsStatus* status, zfdTextHeap* heap, std::int32_t index) {
  if (*status != zbs::kOk) return -1;
  if (m_entries.size() >= m_capacity) {
    // The capacity climbs from 1024 in steps of 16. At 8160 it still grows, to 8176, which is
    // above kMaxCapacity, so a table of the default size is full at 8176 heaps.
    if (m_capacity > kMaxCapacity) {
      *status = zfd::kHeapFull;
      return -1;
    }
    if (zbsStatus s = zbs::Try([&] { m_entries.reserve(m_capacity + kGrowth); })) {
      *status = s;
      return -1;
    }
    m_capacity = static_cast<std::uint16_t>(m_capacity + kGrowth);
  }
  if (index == -1) index = NextIndex();
  // 0xFFFF names the default heap in a call and "none" in a cell.
  if (index < 0 || index >= 0xFFFF) {
    *status = index == 0xFFFF ? zfd::kHeapFull : zbs::kBadArgument;
    return -1;
  }
  if (Find(static_cast<std::uint16_t>(index)) != kNotFound) {
    *status = zfd::kHeapIndexTaken;
    return -1;
  }
  // Both vectors grow before any position is written. If the second step fails, the added cells
  // hold kNotFound and lookups answer as before.
  if (zbsStatus s = zbs::Try([&] {
      if (m_position.size() <= static_cast<std::size_t>(index)) m_position.resize(index + 1, kNotFound);
      m_entries.push_back({static_cast<std::uint16_t>(index), heap});
      })) {
    *status = s;
    return -1;
  }
  m_position[index] = static_cast<std::uint16_t>(m_entries.size() - 1);
  if (index > m_largest) m_largest = static_cast<std::uint16_t>(index);
  return index;
}

std::uint16_t zfdTextHeapTable::Find(std::uint16_t index) const {
  return index < m_position.size() ? m_position[index] : kNotFound;
}

zfdTextHeap* zfdTextHeapTable::Remove(std::uint16_t index) {
  const std::uint16_t at = Find(index);
  if (at == kNotFound) return nullptr;
  zfdTextHeap* heap = m_entries[at].heap;
  m_entries[at] = m_entries.back();
  m_position[m_entries[at].index] = at;
  m_entries.pop_back();
  // Cleared last: when the removed entry is itself the last one, re-pointing the moved entry has
  // just written this same cell.
  m_position[index] = kNotFound;
  // With 1, 2 and 5 registered, removing 5 makes the largest 2 and NextIndex 3. Removing 2 instead
  // leaves the largest at 5, and NextIndex does not offer the gap.
  if (index == m_largest) {
    m_largest = 0;
    for (const Entry& e : m_entries) {
      if (e.index > m_largest) m_largest = e.index;
    }
  }
  return heap;
}

std::int32_t zfdTextHeapTable::NextIndex() const { return m_entries.empty() ? 1 : m_largest + 1; }

zfdTextHeapTable& GetTextHeapTable() {
  // Never destroyed: cells released by static destructors still look it up.
  static zfdTextHeapTable* const table = new zfdTextHeapTable;
  return *table;
}
