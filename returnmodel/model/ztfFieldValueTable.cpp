/*
 * Keeps a form's field entries in a chained hash table laid over pages of chunks, and moves it to
 * and from its file form. Buckets and chains hold entry indexes instead of addresses, so EntryAt
 * turns an index into a slot for each lookup, append and check. FindOrAdd takes its new slots from
 * AllocateEntry, which grows pages through ResizePage. Write stores whole pages by capacity; Read
 * empties the table, lets ReadPages fill it, and accepts the result only after ChainsAreSound has
 * walked the chains. Freeing the pages leaves the buckets stale, so the two are cleared together
 * wherever the table lives on.
 */
#include "returnmodel/model/ztfFieldValueTable.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <new>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/base/status.h"

namespace {

// Files of these data versions hold the table; up to kLastRawVersion its
// buckets and pages are raw bytes instead of compressed blocks.
constexpr std::uint8_t kLastRefusedVersion = 4;
constexpr std::uint8_t kLastRawVersion = 9;
constexpr std::uint32_t kBucketBytes = ztfFieldValueTable::kBucketCount * 2;
// 16 x 4062 = 64992, which is below 0xFFFF, so kNoEntry can never be the index of a real entry.
constexpr std::uint32_t kMaxIndexes = std::uint32_t{ztfFieldValueTable::kMaxPages} * ztfFieldValueTable::kPageEntries;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// The bytes 12 34 (hex) give 0x3412 normally and 0x1234 when reversed.
std::uint16_t Get16(const std::uint8_t* p, bool reversed) {
  return reversed ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A failure of a field that did not arrive, whatever the stream says (146
// only means that the file ended).
ZBS_NODISCARD zbsStatus Missing(zbsStreamReader* reader) {
  const zbsStatus st = reader->GetStatus();
  return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
}

bool Delivered(zbsStreamReader* reader) {
  return reader->GetStream() != nullptr && reader->GetStream()->LastGetDelivered();
}

// Reads exactly bytes.size() bytes as a compressed block or raw; 0 or 146 on
// success.
ZBS_NODISCARD zbsStatus ReadExact(zbsStreamReader* reader, std::uint8_t dataVersion, std::vector<std::uint8_t>& bytes) {
  const auto length = static_cast<std::uint32_t>(bytes.size());
  std::uint8_t spare = 0;
  // An empty vector may answer a null data pointer, so a zero-length block is given the address of
  // a spare byte instead.
  std::uint8_t* data = length != 0 ? bytes.data() : &spare;
  if (dataVersion > kLastRawVersion) {
    zbsCompressedBlock block(length, data);
    const zbsStatus st = block.Read(reader);
    if (st != 0 && st != zbs::kEndOfFile) return st;
    // The callers index the buffer by the size they asked for, so a block of any other length is
    // refused.
    if (block.GetLength() != length) return zbs::kCorrupt;
    return st;
  }
  if (length == 0) return reader->GetStatus();
  zbsBlock block{length, data};
  reader->GetBlock(&block);
  if (!Delivered(reader) || block.length != length) return Missing(reader);
  return reader->GetStatus();
}

}  // namespace

// ---------------------------------------------------------------------------
// ztfField

bool CellRefersToText(const zfdValueCell& cell) {
  // The payload of a text holds the heap index in its low half and the slot in its high half. A
  // zero payload, or kNone in either half, means that there is no text to follow.
  return IsTextValueType(cell.GetType()) && cell.GetPayload() != 0 && cell.GetHeapIndex() != zfdValueCell::kNone &&
         cell.GetSlot() != zfdValueCell::kNone;
}

// The small integer and check types count as empty when their payload is zero. Types not named
// here count as non-empty whatever their payload, so a stored zero of such a type still sets the
// value flag in FindOrAdd.
bool ztfField::IsValueNonEmpty() const {
  const std::uint8_t type = m_value.GetType();
  if (type == zfd::kTypeNone) return false;
  if (type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2 || type == zfd::kTypeCheck) {
    return m_value.GetPayload() != 0;
  }
  if (IsTextValueType(type)) return CellRefersToText(m_value);
  return true;
}

// ---------------------------------------------------------------------------
// ztfFieldValueTable

ztfFieldValueTable::ztfFieldValueTable() { ClearBuckets(); }

ztfFieldValueTable::~ztfFieldValueTable() { FreePages(); }

void ztfFieldValueTable::ClearBuckets() { m_buckets.fill(kNoEntry); }

void ztfFieldValueTable::ReleaseChunks(Page& page, std::uint16_t keep) {
  // Rounds up to whole chunks: keep 64 needs (64 + 63) >> 6 = 1 chunk, keep 65 needs 2, keep 0
  // needs none.
  const auto needed = static_cast<std::uint16_t>((keep + kChunkEntries - 1) >> kChunkShift);
  while (page.chunkCount > needed) std::free(page.chunks[--page.chunkCount]);
  // The list goes with the last chunk. This also frees a list that was allocated but never
  // received a chunk, as when the first chunk allocation of a page fails.
  if (page.chunkCount == 0) {
    std::free(page.chunks);
    page.chunks = nullptr;
    page.chunkSlots = 0;
  }
}

// The buckets are left as they are, so a caller that goes on using the table must also call
// ClearBuckets.
void ztfFieldValueTable::FreePages() {
  for (Page& page : m_pages) {
    ReleaseChunks(page, 0);
    page.used = 0;
    page.capacity = 0;
  }
  m_pageCount = 0;
}

ztfFieldValueTable::Entry* ztfFieldValueTable::EntryAt(std::uint16_t index) {
  // Index 4062 is page 1, position 0. kNoEntry falls on page 16 and is therefore answered with
  // null, like any position at or past the page's used count.
  const std::uint16_t page = index / kPageEntries;
  const std::uint16_t position = index % kPageEntries;
  if (page >= kMaxPages || position >= m_pages[page].used) return nullptr;
  return SlotAt(m_pages[page], position);
}

zbsStatus ztfFieldValueTable::ResizePage(std::uint16_t page, std::uint16_t capacity) {
  Page& p = m_pages[page];
  // Shrinking cuts off the entries past the new capacity without unlinking them from their chains.
  // Callers must pass at least the used count or replace the buckets afterwards, as CopyFrom does.
  if (capacity < p.capacity) {
    ReleaseChunks(p, capacity);
    p.capacity = capacity;
    p.used = std::min(p.used, capacity);
    return 0;
  }
  // Chunks are taken as the capacity reaches them and never move, so the
  // address of an entry stays valid while the table grows.
  const auto needed = static_cast<std::uint16_t>((capacity + kChunkEntries - 1) >> kChunkShift);
  if (needed > p.chunkSlots) {
    // The list of chunks grows to what the page will need soon, at most a
    // whole page's.
    const auto slots = static_cast<std::uint16_t>(std::min<int>(kChunksPerPage, std::max<int>(needed, p.chunkSlots * 2)));
    auto* list = static_cast<Entry**>(zbs::Allocate(sizeof(Entry*) * slots));
    if (list == nullptr) return zbs::kNoMemory;
    std::copy_n(p.chunks, p.chunkCount, list);
    std::free(p.chunks);
    p.chunks = list;
    p.chunkSlots = slots;
  }
  while (p.chunkCount < needed) {
    // Raw memory: every slot is made an empty entry below before it is used.
    auto* chunk = static_cast<Entry*>(zbs::Allocate(sizeof(Entry) * kChunkEntries));
    if (chunk == nullptr) {
      // Gives back the chunks taken in this call. The capacity and used count have not changed
      // yet, so the page stays as it was before the call.
      ReleaseChunks(p, p.capacity);
      return zbs::kNoMemory;
    }
    p.chunks[p.chunkCount++] = chunk;
  }
  // Slots beyond the old capacity start as empty entries.
  for (std::uint16_t i = p.capacity; i < capacity; ++i) {
    Entry* e = SlotAt(p, i);
    e->next = kNoEntry;
    e->field.Init();
  }
  p.capacity = capacity;
  return 0;
}

// Pages are tried from the first, so room left in an early page is used before a later page is
// opened. Slots are only handed out at the end of a page's used range; empty entries inside it are
// not reused.
zbsStatus ztfFieldValueTable::AllocateEntry(std::uint16_t* index) {
  for (std::uint16_t page = 0; page < kMaxPages; ++page) {
    Page& p = m_pages[page];
    if (p.used >= p.capacity) {
      if (p.capacity >= kPageEntries) continue;
      const bool firstGrowth = p.capacity == 0;
      // The last step of a page is shorter: from 4048 entries only 14 remain up to 4062.
      const auto growth = static_cast<std::uint16_t>(std::min<int>(kGrowth, kPageEntries - p.capacity));
      const zbsStatus st = ResizePage(page, static_cast<std::uint16_t>(p.capacity + growth));
      if (st != 0) return st;
      if (firstGrowth && page >= m_pageCount) m_pageCount = static_cast<std::uint8_t>(page + 1);
    }
    *index = static_cast<std::uint16_t>(page * kPageEntries + p.used);
    ++p.used;
    return 0;
  }
  // Reached only when all pages are filled to kPageEntries; a failed allocation has already
  // returned its own status above.
  return zfd::kHeapNoRoom;
}

ztfField* ztfFieldValueTable::Find(std::uint16_t field, std::uint16_t row) {
  std::uint16_t index = m_buckets[BucketOf(field, row)];
  // The chains are sound (Read checks them), but a walk never takes more
  // steps than there can be entries.
  for (std::uint32_t steps = 0; index != kNoEntry && steps < kMaxIndexes; ++steps) {
    Entry* e = EntryAt(index);
    if (e == nullptr) return nullptr;
    if (e->field.GetFieldNumber() == field && e->field.GetRow() == row) return &e->field;
    index = e->next;
  }
  return nullptr;
}

std::uint16_t ztfFieldValueTable::GetNextIndex(std::uint16_t index) {
  Entry* e = EntryAt(index);
  return e != nullptr ? e->next : kNoEntry;
}

ztfField* ztfFieldValueTable::FindOrAdd(zbsStatus* status, std::uint16_t field, std::uint16_t row,
                                        const zfdValueCell* cell, std::uint8_t display, ztfField* existing,
                                        std::uint16_t heap) {
  if (*status != 0) return nullptr;
  // A given entry is taken as it is, without comparing its field and row, so the caller must pass
  // the one that belongs to them.
  ztfField* entry = existing != nullptr ? existing : Find(field, row);
  if (entry == nullptr) {
    std::uint16_t index = kNoEntry;
    const zbsStatus st = AllocateEntry(&index);
    if (st != 0) {
      *status = st;
      return nullptr;
    }
    Entry* e = EntryAt(index);
    if (e == nullptr) {
      *status = zfd::kHeapLockFailed;
      return nullptr;
    }
    e->next = kNoEntry;
    e->field.Init();
    e->field.SetIdentity(field, row, display);
    // Appended at the end of its bucket's chain.
    std::uint16_t* link = &m_buckets[BucketOf(field, row)];
    // The walk holds the address of the link itself, so an empty bucket and the end of a chain are
    // filled by the same assignment. The new entry is linked only after it has its identity,
    // because its bucket follows from field and row.
    for (std::uint32_t steps = 0; *link != kNoEntry && steps < kMaxIndexes; ++steps) {
      Entry* at = EntryAt(*link);
      if (at == nullptr) break;
      link = &at->next;
    }
    *link = index;
    entry = &e->field;
  }
  if (cell != nullptr) {
    entry->SetDisplayKind(display);
    const zbsStatus st = entry->SetValue(*cell, heap);
    // Computed from what the entry now holds instead of from the given cell, and also after a
    // failed store. The whole flag word is replaced, so other bits are lost.
    entry->SetFlags(entry->IsValueNonEmpty() ? 1 : 0);
    if (st != 0) *status = st;
  }
  return entry;
}

// The sum is at most 64992 and fits the 16-bit result.
std::uint16_t ztfFieldValueTable::GetCount() const {
  std::uint32_t count = 0;
  for (std::uint16_t page = 0; page < m_pageCount; ++page) count += m_pages[page].used;
  return static_cast<std::uint16_t>(count);
}

ztfField* ztfFieldValueTable::GetAt(std::uint16_t index) {
  Entry* e = EntryAt(index);
  return e != nullptr ? &e->field : nullptr;
}

zbsStatus ztfFieldValueTable::LockAll() {
  // The chunks stay where they are: locking only marks the table as in use.
  m_locked = 1;
  return 0;
}

void ztfFieldValueTable::UnlockAll() { m_locked = 0; }

// Scans all used entries, since the hash gives no order by field or row. A result of 0 can mean
// either no value at all or values in row 0 only.
std::uint16_t ztfFieldValueTable::GetHighestRow(std::uint16_t firstField, std::uint16_t lastField) {
  std::uint16_t highest = 0;
  for (std::uint16_t page = 0; page < m_pageCount; ++page) {
    const Page& p = m_pages[page];
    for (std::uint16_t i = 0; i < p.used; ++i) {
      const ztfField& f = SlotAt(p, i)->field;
      if ((f.GetFlags() & ztfEntryFlag::kHasValue) == 0) continue;
      if (f.GetFieldNumber() < firstField || f.GetFieldNumber() > lastField) continue;
      highest = std::max(highest, f.GetRow());
    }
  }
  return highest;
}

void ztfFieldValueTable::SetTextHeapIndex(std::uint16_t index) {
  for (std::uint16_t page = 0; page < m_pageCount; ++page) {
    const Page& p = m_pages[page];
    for (std::uint16_t i = 0; i < p.used; ++i) {
      zfdValueCell& cell = SlotAt(p, i)->field.GetValue();
      if (!CellRefersToText(cell)) continue;
      // Replaces the low half only: index 3 with slot 7 gives 0x00070003.
      cell.SetRawPayload(std::uint32_t{index} | std::uint32_t{cell.GetSlot()} << 16);
    }
  }
}

zbsStatus ztfFieldValueTable::CopyFrom(ztfFieldValueTable& other) {
  if (&other == this) return 0;
  for (std::uint16_t page = 0; page < kMaxPages; ++page) {
    const Page& from = other.m_pages[page];
    // Pages past the other table's count get size 0, which frees whatever this table still held
    // there.
    const std::uint16_t used = page < other.m_pageCount ? from.used : 0;
    const zbsStatus st = ResizePage(page, used);
    if (st != 0) {
      // Earlier pages may already be overwritten by now, so the old content cannot be kept and the
      // table is left empty.
      FreePages();
      ClearBuckets();
      return st;
    }
    Page& to = m_pages[page];
    // Slots are contiguous only within a chunk, so the copy goes chunk by chunk: 150 entries are
    // copied as 64, 64 and 22.
    for (std::uint16_t i = 0; i < used; i = static_cast<std::uint16_t>(i + kChunkEntries)) {
      const auto run = static_cast<std::uint16_t>(std::min<int>(kChunkEntries, used - i));
      std::copy_n(SlotAt(from, i), run, SlotAt(to, i));
    }
    to.used = used;
  }
  m_pageCount = other.m_pageCount;
  // The buckets can be copied unchanged because they hold indexes, and each entry keeps its page
  // and position in the copy.
  m_buckets = other.m_buckets;
  return 0;
}

zbsStatus ztfFieldValueTable::Write(zbsStream* stream, std::uint16_t compact) {
  if (compact == 1) {
    for (std::uint16_t page = 0; page < m_pageCount; ++page) {
      const Page& p = m_pages[page];
      // A page without used entries is skipped, so it keeps its capacity and is written with its
      // empty slots.
      if (p.used == 0 || p.used >= p.capacity) continue;
      const zbsStatus st = ResizePage(page, p.used);
      if (st != 0) return st;
    }
  }

  std::uint8_t buckets[kBucketBytes];
  for (std::uint16_t b = 0; b < kBucketCount; ++b) Put16(buckets + 2 * b, m_buckets[b]);
  zbsCompressedBlock head(kBucketBytes, buckets);
  zbsStatus st = head.Write(stream);
  if (st != 0) return st;
  stream->PutChar(kSectionTag).PutChar(m_pageCount);

  std::vector<std::uint8_t> bytes;
  for (std::uint16_t page = 0; page < m_pageCount; ++page) {
    const Page& p = m_pages[page];
    // The capacity is at most 4062, below 4096, so the mask cuts nothing off.
    const auto size = static_cast<std::uint16_t>(p.capacity & 0x0FFF);
    stream->PutUShort(size);
    if (zbs::Try([&] { bytes.assign(std::size_t{size} * kEntryBytes, 0); }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
    // Runs to the capacity, past the used entries. ResizePage has made those further slots empty
    // entries, so defined bytes are written for them.
    for (std::uint16_t i = 0; i < size; ++i) {
      const Entry& e = *SlotAt(p, i);
      const zfdValueCell& cell = e.field.GetValue();
      std::uint8_t* out = bytes.data() + std::size_t{i} * kEntryBytes;
      Put16(out, e.next);
      out[2] = cell.GetFlags();
      out[3] = cell.GetType();
      Put16(out + 4, cell.GetHeapIndex());
      Put16(out + 6, cell.GetSlot());
      Put16(out + 8, e.field.GetRow());
      Put16(out + 10, e.field.GetFieldNumber());
      out[12] = e.field.GetDisplayKind();
      out[13] = e.field.GetReserved();
      Put16(out + 14, e.field.GetFlags());
    }
    std::uint8_t spare = 0;
    zbsCompressedBlock block(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? &spare : bytes.data());
    st = block.Write(stream);
    if (st != 0) return st;
  }
  stream->PutChar(kEndTag);
  return stream->GetStatus();
}

zbsStatus ztfFieldValueTable::ReadPages(zbsStreamReader* reader, std::uint8_t dataVersion, bool reversed) {
  std::vector<std::uint8_t> bucketBytes;
  zbsStatus st = zbs::Try([&] { bucketBytes.resize(kBucketBytes); });
  if (st != 0) return st;
  st = ReadExact(reader, dataVersion, bucketBytes);
  // End of file is accepted because the bytes themselves arrived; if anything after them is
  // absent, the next Delivered check reports it.
  if (st != 0 && st != zbs::kEndOfFile) return st;

  std::uint8_t tag = 0;
  std::uint8_t pageCount = 0;
  reader->GetUChar(&tag);
  if (!Delivered(reader)) return Missing(reader);
  if (tag != kSectionTag) return ztf::kBadSection;
  reader->GetUChar(&pageCount);
  if (!Delivered(reader)) return Missing(reader);
  if (pageCount > kMaxPages) return ztf::kBadSection;

  std::vector<std::uint8_t> bytes;
  for (std::uint16_t page = 0; page < pageCount; ++page) {
    std::uint16_t size = 0;
    reader->GetUShort(&size);
    if (!Delivered(reader)) return Missing(reader);
    // A larger page would give its entries indexes of the next page.
    if (size > kPageEntries) return ztf::kBadSection;
    st = ResizePage(page, size);
    if (st != 0) return st;
    // All slots read count as used, empty ones included, so entries added later go behind them.
    m_pages[page].used = size;
    m_pageCount = static_cast<std::uint8_t>(page + 1);
    if (zbs::Try([&] { bytes.assign(std::size_t{size} * kEntryBytes, 0); }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
    st = ReadExact(reader, dataVersion, bytes);
    if (st != 0 && st != zbs::kEndOfFile) return st;
    const Page& p = m_pages[page];
    for (std::uint16_t i = 0; i < size; ++i) {
      Entry& e = *SlotAt(p, i);
      const std::uint8_t* in = bytes.data() + std::size_t{i} * kEntryBytes;
      zfdValueCell cell;
      cell.Zero();
      cell.SetFlags(in[2]);
      cell.SetType(in[3]);
      std::uint16_t low = Get16(in + 4, reversed);
      std::uint16_t high = Get16(in + 6, reversed);
      // The other byte order stores a number as one 32-bit value, a text as
      // its two halves.
      if (reversed && !IsTextValueType(in[3])) std::swap(low, high);
      cell.SetRawPayload(std::uint32_t{low} | std::uint32_t{high} << 16);
      e.next = Get16(in, reversed);
      e.field.SetRaw(cell, Get16(in + 8, reversed), Get16(in + 10, reversed), in[12], in[13],
                              Get16(in + 14, reversed));
    }
  }

  std::uint8_t end = 0;
  reader->GetUChar(&end);
  if (!Delivered(reader)) return Missing(reader);
  if (end != kEndTag) return ztf::kBadSection;

  for (std::uint16_t b = 0; b < kBucketCount; ++b) m_buckets[b] = Get16(bucketBytes.data() + 2 * b, reversed);
  // Checked only now because a chain may lead from one page into another, so all pages and buckets
  // must be in place first.
  if (!ChainsAreSound()) return ztf::kBadSection;
  return reader->GetStatus();
}

zbsStatus ztfFieldValueTable::Read(zbsStreamReader* reader) {
  const bool wasLocked = m_locked != 0;
  UnlockAll();
  FreePages();
  ClearBuckets();

  const std::uint8_t dataVersion = GetLoadDataVersion();
  zbsStatus st = dataVersion <= kLastRefusedVersion ? ztf::kBadDataVersion
                                                    : ReadPages(reader, dataVersion, reader->GetOrder() == 1);
  // End of file counts as success here, since the table may be the last thing in the file. Any
  // other failure can leave pages half filled, so they are dropped.
  if (st != 0 && st != zbs::kEndOfFile) {
    FreePages();
    ClearBuckets();
  }
  // Restores the lock state the caller had, even when the read failed and the table is empty.
  if (wasLocked) {
    const zbsStatus locked = LockAll();
    if (locked != 0 && (st == 0 || st == zbs::kEndOfFile)) {
      FreePages();
      ClearBuckets();
      st = locked;
    }
  }
  return st;
}

bool ztfFieldValueTable::ChainsAreSound() {
  std::bitset<kMaxIndexes> seen;  // on the stack: checking needs no memory
  for (std::uint16_t b = 0; b < kBucketCount; ++b) {
    for (std::uint16_t index = m_buckets[b]; index != kNoEntry;) {
      // The range test comes first because the index also selects a bit in the set, which has room
      // for kMaxIndexes bits.
      Entry* e = index < kMaxIndexes ? EntryAt(index) : nullptr;
      // Meeting an entry twice means that a chain loops or that two chains run together. Stopping
      // here also guarantees that the walk ends.
      if (e == nullptr || seen[index]) return false;
      // An entry is found through the chain of its own field and row.
      if (BucketOf(e->field.GetFieldNumber(), e->field.GetRow()) != b) return false;
      seen[index] = true;
      index = e->next;
    }
  }
  // Every entry joins a chain when it is given its field: one that no chain
  // reaches is damage, not an entry to leave out. The page's room beyond
  // them is stored as empty entries.
  for (std::uint16_t page = 0; page < m_pageCount; ++page) {
    for (std::uint16_t i = 0; i < m_pages[page].used; ++i) {
      const auto index = static_cast<std::uint16_t>(page * kPageEntries + i);
      const Entry* e = EntryAt(index);
      // Field number 0 marks an empty slot, which may stay outside the chains.
      if (e != nullptr && !seen[index] && e->field.GetFieldNumber() != 0) return false;
    }
  }
  return true;
}
