// ztfFieldValueTable: the field entries of one form, a hash table keyed by
// (field number, row).
//
// The entries sit in up to 16 pages of at most 4062 entries each, so that one
// page fits a single memory block and a single compressed block (65000
// bytes). An entry's index is page x 4062 + its position in the page; the
// table's 64 buckets hold the index of the first entry of each chain and each
// entry the index of the next one (0xFFFF ends a chain). Pages are used in
// order and grow by 16 entries at a time.
//
// In the return file the table is a compressed block of the 64 bucket words,
// the byte 216, the page count, then per page its size in entries (u16) and
// its entries as one compressed block, and a closing "^". The bucket words
// and the 16-byte entries are stored least significant byte first:
//   0 next index, 2 cell flags, 3 cell type, 4 payload (32 bits; for a text
//   the heap index, then the slot), 8 row, 10 field number, 12 display kind,
//   13 reserved (0xCC), 14 entry flags.
// A file of the other byte order (the reader's order flag) holds them most
// significant byte first, a text payload as two 16-bit halves.
//
// Pages are reached between LockAll and UnlockAll (the form's own lock); the
// lookups also work on an unlocked table. A page's memory grows with its
// entries in chunks of 64 (1 KiB), taken when the capacity first reaches them
// and never moved, so an entry's address stays valid while the table grows or
// is compacted, until the table is copied into or read. A form of a few dozen
// values holds one chunk, not a whole page.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"

class zbsStream;
class zbsStreamReader;
class zfdValueCell;

class ztfFieldValueTable {
 public:
  static constexpr std::uint16_t kBucketCount = 64;
  static constexpr std::uint16_t kMaxPages = 16;
  static constexpr std::uint16_t kPageEntries = 4062;
  static constexpr std::uint16_t kGrowth = 16;
  static constexpr std::uint16_t kEntryBytes = 16;
  static constexpr std::uint16_t kNoEntry = 0xFFFF;
  static constexpr std::uint8_t kSectionTag = 216;
  static constexpr std::uint8_t kEndTag = '^';

  ztfFieldValueTable();
  ~ztfFieldValueTable();
  ztfFieldValueTable(const ztfFieldValueTable&) = delete;
  ztfFieldValueTable& operator=(const ztfFieldValueTable&) = delete;

  // The bucket of a field and row: (field x 3 + row x 5) & 63.
  static std::uint16_t BucketOf(std::uint16_t field, std::uint16_t row) {
    return static_cast<std::uint16_t>((field * 3u + row * 5u) & 63u);
  }

  // The entry of the field and row, or null.
  ztfField* Find(std::uint16_t field, std::uint16_t row);
  // The given entry, else the entry found, else a new entry appended to its
  // bucket's chain and made empty for the field and row with the display
  // kind. With a cell: sets the display kind, stores the value (its text is
  // copied into `heap`) and sets the flag word to 1 when the stored value is
  // non-empty, else 0. Null with *status set when no entry can be made (3 all
  // pages full, 118 a page cannot be locked); a failed store answers the
  // entry with the store's status. Nothing when *status is already set.
  ztfField* FindOrAdd(zbsStatus* status, std::uint16_t field, std::uint16_t row, const zfdValueCell* cell,
                      std::uint8_t display, ztfField* existing, std::uint16_t heap);

  // The used entries of the pages in use, empty slots read from a file
  // included.
  std::uint16_t GetCount() const;
  // The entry of an index, or null when the index lies beyond its page's
  // used entries.
  ztfField* GetAt(std::uint16_t index);

  // Lock or unlock every page in use; 118 when a page cannot be locked (the
  // pages locked so far are unlocked again). Locking a locked table does
  // nothing.
  ZBS_NODISCARD zbsStatus LockAll();
  void UnlockAll();
  bool IsLocked() const { return m_locked != 0; }

  // The highest row among the entries that hold a value (flag bit 0) of a
  // field in first..last; 0 when none.
  std::uint16_t GetHighestRow(std::uint16_t firstField, std::uint16_t lastField);
  // Points every text of the table at another heap index, the slots kept.
  void SetTextHeapIndex(std::uint16_t index);
  // A copy of the other table's buckets and entries, each page sized to the
  // other's used entries; the entries' texts stay where they are. 118 when a
  // page cannot be locked, 3 when memory runs out.
  ZBS_NODISCARD zbsStatus CopyFrom(ztfFieldValueTable& other);

  // The table in its file form; compact 1 shrinks each partly used page to
  // its used entries first. Answers the stream's or a block's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream, std::uint16_t compact);
  // Replaces the table by one read from the file form: 511 for a file of
  // data version 4 or less, 507 for a wrong section byte, more than 16 pages
  // (or a page larger than 4062 entries), a missing "^" or chains that leave
  // the entries read; 118 when a page cannot be locked; else the blocks' or
  // the stream's status (146 when the table ended the file). Files of data
  // version 5 to 9 hold the buckets and pages raw. After a failure the table
  // is empty.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);

  // For inspection: pages in use, a page's used entries and capacity, a
  // bucket's first entry.
  std::uint8_t GetPageCount() const { return m_pageCount; }
  std::uint16_t GetPageUsed(std::uint16_t page) const { return page < kMaxPages ? m_pages[page].used : 0; }
  std::uint16_t GetPageCapacity(std::uint16_t page) const {
    return page < kMaxPages ? m_pages[page].capacity : 0;
  }
  std::uint16_t GetBucket(std::uint16_t bucket) const { return bucket < kBucketCount ? m_buckets[bucket] : kNoEntry; }
  // The next entry of the chain after an entry index, kNoEntry at the end.
  std::uint16_t GetNextIndex(std::uint16_t index);

 private:
  struct Entry {
    std::uint16_t next;
    ztfField field;
  };
  static_assert(sizeof(Entry) == kEntryBytes, "a page entry is sixteen bytes");

  static constexpr std::uint16_t kChunkShift = 6;
  static constexpr std::uint16_t kChunkEntries = 1u << kChunkShift;
  static constexpr std::uint16_t kChunksPerPage = (kPageEntries + kChunkEntries - 1) / kChunkEntries;

  // A page's entries live in chunks of kChunkEntries; chunks[k] holds the
  // positions k x 64 .. k x 64 + 63. The list of chunks may move as it grows,
  // the chunks themselves never do.
  struct Page {
    Entry** chunks = nullptr;  // from zbs::Allocate, each chunk too
    std::uint16_t chunkCount = 0;
    std::uint16_t chunkSlots = 0;
    std::uint16_t used = 0;
    std::uint16_t capacity = 0;
  };

  Entry* SlotAt(const Page& page, std::uint16_t position) const {
    return page.chunks[position >> kChunkShift] + (position & (kChunkEntries - 1));
  }
  Entry* EntryAt(std::uint16_t index);
  // Releases the chunks of a page from the first one no longer needed for
  // `keep` entries.
  static void ReleaseChunks(Page& page, std::uint16_t keep);
  // A new slot at the end of the first page with room; *index its index.
  ZBS_NODISCARD zbsStatus AllocateEntry(std::uint16_t* index);
  // Sets a page's capacity, keeping the first entries and making new slots
  // empty; chunks are taken as the capacity reaches them and released when it
  // drops below them (0 frees the page).
  ZBS_NODISCARD zbsStatus ResizePage(std::uint16_t page, std::uint16_t capacity);
  void FreePages();
  void ClearBuckets();
  // Every chain stays inside the entries, visits each entry once and holds
  // only entries of its field and row's bucket, and every entry is on one.
  bool ChainsAreSound();
  ZBS_NODISCARD zbsStatus ReadPages(zbsStreamReader* reader, std::uint8_t dataVersion, bool reversed);

  std::array<std::uint16_t, kBucketCount> m_buckets;
  std::array<Page, kMaxPages> m_pages;
  std::uint8_t m_pageCount = 0;
  std::uint8_t m_locked = 0;
};
