// Text heaps: the storage of the texts that value cells name.
//
// A heap hands out 16-bit slot numbers for the texts it stores and packs the
// texts into a few text blocks of at most 65000 bytes each. Every text is kept
// as an entry: its slot number (2 bytes, low byte first), the characters and a
// terminating zero, so an n-character text takes n + 3 bytes. A slot records
// the 1-based number of the block holding its entry and the offset of the
// text in that block (just after the entry's slot number); a free slot has
// block number 0 and holds the next free slot instead. Freed space is
// reclaimed lazily: a freed last entry shrinks its block at once, other gaps
// are counted as garbage and closed by Compact.
//
// All heaps are registered under 16-bit heap indexes in the process-wide
// heap table (GetTextHeapTable); value cells name a text by {heap index,
// slot}.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsObject.h"

class zbsString;
class zbsStream;
class zbsStreamReader;

// One block of text entries.
class zfdHeapTextBlock : public zbsObject {
 public:
  static constexpr std::uint32_t kMaxBytes = 65000;

  zfdHeapTextBlock() = default;
  ~zfdHeapTextBlock() override;
  zfdHeapTextBlock(const zfdHeapTextBlock&) = delete;
  zfdHeapTextBlock& operator=(const zfdHeapTextBlock&) = delete;

  // Sets the capacity, keeping the used bytes; 3 when memory runs out (the
  // block is then unchanged).
  ZBS_NODISCARD zbsStatus Resize(std::uint32_t capacity);

  std::uint8_t* GetData() { return m_data; }
  const std::uint8_t* GetData() const { return m_data; }
  std::uint32_t GetCapacity() const { return m_capacity; }
  std::uint32_t GetUsed() const { return m_used; }
  std::uint32_t GetGarbage() const { return m_garbage; }

 private:
  friend class zfdTextHeap;

  std::uint8_t* m_data = nullptr;  // malloc'd, m_capacity bytes
  std::uint32_t m_capacity = 0;
  std::uint32_t m_used = 0;
  std::uint32_t m_garbage = 0;  // bytes of freed entries inside m_used
};

class zfdTextHeap : public zbsObject {
 public:
  static constexpr std::uint16_t kNoSlot = 0xFFFF;
  // Slots per slot block of the saved form.
  static constexpr std::uint32_t kSlotsPerBlock = 16250;
  // Sizes every heap of the program is built with.
  static constexpr std::uint32_t kDefaultBlockSize = 512;
  static constexpr std::uint32_t kDefaultBlockGrowth = 512;
  static constexpr std::uint32_t kDefaultSlotCount = 64;
  static constexpr std::uint32_t kDefaultSlotGrowth = 64;

  // One slot of the slot table.
  struct Slot {
    std::uint16_t block;   // 1-based text block, 0 for a free slot
    std::uint16_t offset;  // text offset in the block; free: next free slot
  };

  zfdTextHeap(std::uint32_t initialBlockSize = kDefaultBlockSize,
              std::uint32_t blockGrowth = kDefaultBlockGrowth,
              std::uint32_t initialSlotCount = kDefaultSlotCount,
              std::uint32_t slotGrowth = kDefaultSlotGrowth);
  ~zfdTextHeap() override;
  zfdTextHeap(const zfdTextHeap&) = delete;
  zfdTextHeap& operator=(const zfdTextHeap&) = delete;

  // Stores a text of `length` characters (-1: up to its terminator) and
  // returns its slot, or kNoSlot with *status set (2 no slot left, 3 no
  // block can take it or no memory). Nothing happens when *status is set.
  std::uint16_t AddText(zbsStatus* status, const char* text, std::int32_t length = -1);
  std::uint16_t AddString(zbsStatus* status, const zbsString& text);
  // Frees the entry of a slot in use; a slot not in use is ignored.
  void FreeSlot(std::uint16_t slot);

  // The text of a slot in use, else null. Valid until the next change.
  const char* GetTextPointer(std::uint16_t slot) const;
  // Assigns the text of a slot (empty for a slot not in use); the string's
  // status.
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t slot, zbsString& out) const;
  bool IsSlotInUse(std::uint16_t slot) const {
    return slot < m_slots.size() && m_slots[slot].block != 0;
  }

  // Nested locking around reads: the outermost Unlock ends it.
  void Lock(zbsStatus* status);
  void Unlock(zbsStatus* status);
  // Locking around changes.
  ZBS_NODISCARD zbsStatus LockAll();
  void UnlockAll();
  bool IsLocked() const { return m_locked; }
  std::uint16_t GetLockCount() const { return m_lockCount; }

  // Closes the gaps of freed entries in a block (0-based), or in every block
  // that holds data.
  void Compact(std::uint32_t block);
  void CompactAll();
  // Drops every text and slot.
  void Reset();

  // The saved form. Write expects the heap compacted. Read takes the data
  // version of the file being loaded: above 9 the blocks are compressed
  // blocks, else raw bytes. ReadOld reads the form of files before version 6.
  // A failed read leaves the heap empty.
  //
  // Entries carry no length: a zero byte inside a stored text (a damaged
  // file) ends the text early and leaves bytes that no entry owns, which
  // moving the entries later would misread. A read whose entries do not
  // follow one another through each block keeps every text up to its
  // first zero byte, in entries of its own, and says so (TextsWereCut).
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader, std::uint8_t dataVersion);
  ZBS_NODISCARD zbsStatus ReadOld(zbsStreamReader* reader);

  // Queries.
  // True when the last read found damaged entries and cut texts at their
  // first zero byte (see Read).
  bool TextsWereCut() const { return m_textsCut; }
  std::uint32_t GetTextCount() const { return m_textCount; }
  std::uint16_t GetSlotCapacity() const { return m_slotCapacity; }
  std::uint16_t GetFreeSlotHead() const { return m_freeHead; }
  std::uint32_t GetBlockCount() const { return static_cast<std::uint32_t>(m_blocks.size()); }
  const zfdHeapTextBlock* GetBlock(std::uint32_t index) const {
    return index < m_blocks.size() ? m_blocks[index].get() : nullptr;
  }
  // The slot record (a free record for a slot beyond the capacity).
  Slot GetSlot(std::uint16_t slot) const {
    return slot < m_slots.size() ? m_slots[slot] : Slot{0, kNoSlot};
  }

 private:
  // Grows the slot table by one step; false with *status set when it cannot.
  bool GrowSlots(zbsStatus* status);
  // The 0-based block that can take `need` more bytes, making room as the
  // heap's rules say; -1 when none can.
  std::int32_t ChooseBlock(zbsStatus* status, std::uint32_t need);
  // Rebuilds the text count and checks that the slots and entries read from
  // a file agree; kCorrupt when they do not.
  ZBS_NODISCARD zbsStatus CheckLoaded();
  // Whether the entries of each block follow one another from its start to
  // its used end, every slot in use naming one of them (CheckLoaded done).
  bool EntriesFollowOn() const;
  // Rewrites each block as the entries of its slots in use, each text up
  // to its first zero byte; the freed entries go.
  ZBS_NODISCARD zbsStatus RewriteEntries();

  std::uint32_t m_textCount = 0;
  std::vector<std::unique_ptr<zfdHeapTextBlock>> m_blocks;
  std::uint32_t m_blockSize;
  std::uint32_t m_blockGrowth;
  std::vector<Slot> m_slots;  // m_slotCapacity records
  std::uint16_t m_freeHead = kNoSlot;
  std::uint16_t m_slotCapacity = 0;
  std::uint32_t m_slotCount;
  std::uint32_t m_slotGrowth;
  std::uint16_t m_lockCount = 0;
  bool m_locked = false;
  bool m_textsCut = false;
};

// The process-wide table of heaps by heap index. It does not own the heaps.
class zfdTextHeapTable {
 public:
  static constexpr std::uint16_t kNotFound = 0xFFFF;
  static constexpr std::uint16_t kInitialCapacity = 1024;
  static constexpr std::uint16_t kGrowth = 16;
  static constexpr std::uint16_t kMaxCapacity = 8175;

  explicit zfdTextHeapTable(std::uint16_t capacity = kInitialCapacity);
  zfdTextHeapTable(const zfdTextHeapTable&) = delete;
  zfdTextHeapTable& operator=(const zfdTextHeapTable&) = delete;

  // Registers a heap under an index (-1: NextIndex) and returns the index,
  // or -1 with *status set (2 table full, 3 no memory, 5 index taken).
  std::int32_t Add(zbsStatus* status, zfdTextHeap* heap, std::int32_t index);
  // The heap under an index, or null.
  zfdTextHeap* Get(std::uint16_t index) const {
    if (index >= m_position.size() || m_position[index] == kNotFound) return nullptr;
    return m_entries[m_position[index]].heap;
  }
  // The position of an index in the table, or kNotFound.
  std::uint16_t Find(std::uint16_t index) const;
  // Unregisters an index and returns its heap (null when not registered).
  // The last entry takes the removed entry's place.
  zfdTextHeap* Remove(std::uint16_t index);
  // 1 for an empty table, else the largest registered index plus 1.
  std::int32_t NextIndex() const;

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  std::uint16_t GetCapacity() const { return m_capacity; }

 private:
  struct Entry {
    std::uint16_t index;
    zfdTextHeap* heap;
  };
  std::vector<Entry> m_entries;
  std::uint16_t m_capacity;
  // The position of every registered index (kNotFound for the others), so
  // that the reads of every text find their heap at once.
  std::vector<std::uint16_t> m_position;
  // The largest registered index, 0 when none.
  std::uint16_t m_largest = 0;
};

// The process-wide heap table.
zfdTextHeapTable& GetTextHeapTable();
