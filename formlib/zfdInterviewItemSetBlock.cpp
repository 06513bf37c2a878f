/*
 * Opens an interview item set and finds records in it by name, by key and number, by a pair of
 * keys, or by position. The set's own block holds a short header and four directories, which
 * create their sub-blocks on first use and cache them. A lookup by name or by key and number lets
 * a directory's separators choose an index block, copies a block and record number from the entry
 * there, gives the index block back, then binds the record through a record directory. A bound
 * record points into held bytes, so its block stays held until the record is released through its
 * head word.
 */
#include "formlib/zfdInterviewItemSetBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formlib/bounds.h"
#include "formlib/status.h"
#include "foundation/alloc.h"

namespace {

using zfdBounds::FitsIn;

// Folds a comparison result to -1, 0 or 1, since strcmp, for one, promises only the sign of what
// it returns.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

constexpr std::size_t kHeaderSize = 13;  // after the version: six ids and the default flag

}  // namespace

// --- index records -------------------------------------------------------------------

void zfdNameIndexEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Reset before any check, so that a failed bind leaves no pointer to the bytes of an earlier
  // entry.
  m_name = nullptr;
  m_length = 0;
  if (address == nullptr || end == nullptr || address >= end) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // The search for the terminator stops at the end of the bound bytes, so a name without one is
  // refused rather than read past the end.
  const void* zero = std::memchr(address, 0, static_cast<std::size_t>(end - address));
  if (zero == nullptr) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const auto length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - address);
  // The name, its zero byte and eight bytes of block and record numbers must fit: the name "AB"
  // needs 2 + 9 = 11 bytes.
  if (Accept(address, end, std::uint64_t{length} + 9)) {
    m_name = reinterpret_cast<const char*>(address);
    m_length = length;
  }
}

int zfdNameIndexEntry::Compare(const zbsObject* other) const {
  auto* entry = dynamic_cast<const zfdNameIndexEntry*>(other);
  if (entry == nullptr) return zbsObject::Compare(other);
  return Sign(std::strcmp(GetName(), entry->GetName()));
}

void zfdKeyedRecordMap::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_isSearchKey = false;
  zfdKeyedNumberList::Bind(address, end);
  // The base class's bind covers the number list; the map's whole size is checked here as well, so
  // GetPair can read any pair below the count without a bounds check of its own.
  if (IsBound() && !Fits(address, end, GetSize())) zfdKeyedNumberList::Bind(nullptr, nullptr);
}

zbsId8 zfdKeyedRecordMap::KeyOf() const {
  // A map built as a search key has no bytes behind it, so its key comes from the member; Bind
  // clears the flag and the key is then read from the bound record. Compare can thus take either
  // kind on either side.
  if (m_isSearchKey) return m_searchKey;
  zbsId8 key;
  GetKey(&key);
  return key;
}

int zfdKeyedRecordMap::Compare(const zbsObject* other) const {
  auto* map = dynamic_cast<const zfdKeyedRecordMap*>(other);
  if (map == nullptr) return zbsObject::Compare(other);
  return Sign(KeyOf().Compare(map->KeyOf()));
}

bool zfdKeyedRecordMap::GetPair(std::uint16_t i, std::uint16_t* block, std::uint16_t* record) const {
  if (!IsBound() || i >= GetCount()) return false;
  // The pairs follow the number list in the same order as its numbers. With three numbers the list
  // takes 2 * 3 + 10 = 16 bytes, so pair 1 starts at byte 16 + 4 = 20.
  const std::uint8_t* pair = GetAddress() + zfdKeyedNumberList::GetSize() + 4 * std::uint32_t{i};
  *block = zfdReadWord(pair);
  *record = zfdReadWord(pair + 2);
  return true;
}

zfdItemListEntry::zfdItemListEntry(const zbsId8& first, const zbsId8* second)
    : m_first(first), m_hasSecond(second != nullptr) {
  if (second) m_second = *second;
}

void zfdItemListEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_first.Clear();
  m_second.Clear();
  m_hasSecond = false;
  m_count = 0;
  m_size = 0;
  m_pairs = nullptr;
  if (!FitsIn(address, end, 9)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Byte 8 serves two ends. Zero means there is no second key and the count follows at byte 9; any
  // other value is itself the first byte of the second key, which then fills bytes 8 to 15 and
  // puts the count at byte 16.
  const bool hasSecond = address[8] != 0;
  const std::uint8_t* count = address + (hasSecond ? 16 : 9);
  if (!FitsIn(count, end, 2)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t n = zfdReadWord(count);
  // Worked out in 64 bits before it is checked against the end. Without a second key and with
  // three pairs it is 9 + 2 + 12 = 23 bytes; with a second key, 30.
  const std::uint64_t size = static_cast<std::uint64_t>(count - address) + 2 + 4 * std::uint64_t{n};
  if (!Accept(address, end, size)) return;
  // The fields are filled only after the whole entry is known to fit; until then the count is 0
  // and GetPair answers false.
  m_first.SetBytes(address);
  if (hasSecond) m_second.SetBytes(address + 8);
  m_hasSecond = hasSecond;
  m_count = n;
  m_pairs = count + 2;
  m_size = static_cast<std::uint32_t>(size);
}

int zfdItemListEntry::Compare(const zbsObject* other) const {
  auto* entry = dynamic_cast<const zfdItemListEntry*>(other);
  if (entry == nullptr) return zbsObject::Compare(other);
  int order = m_first.Compare(entry->m_first);
  // The second key decides only between equal first keys. An entry without one compares with its
  // second key cleared, so the flag itself plays no part in the order.
  if (order == 0) order = m_second.Compare(entry->m_second);
  return Sign(order);
}

bool zfdItemListEntry::GetPair(std::uint16_t i, std::uint16_t* block, std::uint16_t* record) const {
  if (m_pairs == nullptr || i >= m_count) return false;
  *block = zfdReadWord(m_pairs + 4 * std::uint32_t{i});
  *record = zfdReadWord(m_pairs + 4 * std::uint32_t{i} + 2);
  return true;
}

// --- counted record blocks ------------------------------------------------------------

zbsStatus zfdCountedRecordBlock::Open() {
  // Only the first open reaches the library block; later ones just add to the count. A failed open
  // leaves the count at 0, so it must not be matched by a Close.
  if (m_opens == 0) {
    const zbsStatus status = zfdTableBlock::Open();
    if (status != zbs::kOk) {
      if (IsOpen()) (void)zfdTableBlock::Close();  // giving back a held block cannot fail
      return status;
    }
  }
  ++m_opens;
  return zbs::kOk;
}

zbsStatus zfdCountedRecordBlock::Close() {
  if (m_opens == 0) return zbs::kOk;
  // Several bound records may share one block, so the bytes are given back only with the last of
  // them. A Close without an open changes nothing.
  if (--m_opens != 0) return zbs::kOk;
  return zfdTableBlock::Close();
}

// --- directories ------------------------------------------------------------------------

void zfdSubBlockDirectory::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_count = 0;
  m_extra = 0;
  std::uint32_t extra = 0;
  // BindExtra measures what the particular directory stores after its 16-bit count. The sum of
  // both is the directory's size, which the set uses to find where the next directory starts.
  if (!FitsIn(address, end, 2) || !BindExtra(address + 2, end, &extra) || !Accept(address, end, 2 + std::uint64_t{extra})) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_count = zfdReadWord(address);
  m_extra = extra;
}

zfdTableBlock* zfdSubBlockDirectory::FindCached(std::uint16_t i) const {
  // The binary search relies on the cache being sorted by index; GetSubBlock keeps it so by
  // inserting at the lower bound.
  auto at = std::lower_bound(m_cache.begin(), m_cache.end(), i,
                             [](const Cached& c, std::uint16_t index) { return c.index < index; });
  return at != m_cache.end() && at->index == i ? at->block.get() : nullptr;
}

zbsStatus zfdSubBlockDirectory::GetSubBlock(std::uint16_t i, zfdTableBlock** out) {
  *out = nullptr;
  if (i >= m_count) return zfd::kNoSubBlock;
  zfdTableBlock* block = FindCached(i);
  if (block == nullptr) {
    // Sub-blocks have consecutive block ids. The sum is taken in 32 bits so that it cannot wrap to
    // a wrong block: with a first id of 65530, index 5 gives 65535, and index 6 is refused.
    const std::uint32_t id = std::uint32_t{m_firstId} + i;
    if (id > 0xFFFF) return zfd::kNoSubBlock;
    std::unique_ptr<zfdTableBlock> made = CreateSubBlock(static_cast<std::uint16_t>(id));
    if (!made) return zbs::kNoMemory;
    // Nested sub-blocks must be told their outer block before the Open below, which needs it to
    // find them.
    if (m_nestBlockId != 0) {
      made->SetSubId(m_nestSubId);
      made->SetOuterBlockId(m_nestBlockId);
    }
    auto at = std::lower_bound(m_cache.begin(), m_cache.end(), i,
                               [](const Cached& c, std::uint16_t index) { return c.index < index; });
    // The plain pointer is taken before ownership moves into the cache. It stays good when later
    // insertions shift the cache, because the blocks themselves do not move.
    block = made.get();
    if (zbsStatus s = zbs::Try([&] { m_cache.insert(at, Cached{std::move(made), i}); })) return s;
  }
  // Each success here needs one ReleaseSubBlock with the same index. When the open fails, the
  // block object stays cached, unopened, and a later call tries it again.
  const zbsStatus status = block->Open();
  if (status == zbs::kOk) *out = block;
  return status;
}

zbsStatus zfdSubBlockDirectory::ReleaseSubBlock(std::uint16_t i) {
  zfdTableBlock* block = FindCached(i);
  if (block == nullptr || !block->IsOpen()) return zfd::kNoSubBlock;
  return block->Close();
}

// Binds record n of sub-block i. On success the sub-block stays held for the record, and the
// caller must release it; on failure the record is unbound and nothing stays held.
zbsStatus zfdSubBlockDirectory::GetRecord(std::uint16_t i, std::uint16_t n, zfdBlockItem& record) {
  zfdTableBlock* block = nullptr;
  const zbsStatus status = GetSubBlock(i, &block);
  if (status != zbs::kOk) {
    record.Unbind();
    return status;
  }
  block->BindRecord(n, record);
  // A record that is missing, or whose head word names another block, would
  // leave its block held for good.
  auto* head = dynamic_cast<zfdRecordHeadWord*>(&record);
  // The head word is what a later release uses to find the block. A record bound from block 2
  // whose head word says 3 would release block 3 and leave block 2 held, so it is refused as
  // corrupt. Records without a head word skip this test.
  if (!record.IsBound() || (head != nullptr && head->GetHeadWord() != i)) {
    record.Unbind();
    (void)ReleaseSubBlock(i);  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

std::unique_ptr<zfdTableBlock> zfdRecordBlockDirectory::CreateSubBlock(std::uint16_t blockId) {
  return zbs::New<zfdCountedRecordBlock>(nullptr, GetOwner(), blockId);
}

std::unique_ptr<zfdTableBlock> zfdNameIndexDirectory::CreateSubBlock(std::uint16_t blockId) {
  return zbs::New<zfdNameIndexBlock>(nullptr, GetOwner(), blockId);
}

std::unique_ptr<zfdTableBlock> zfdKeyIndexDirectory::CreateSubBlock(std::uint16_t blockId) {
  return zbs::New<zfdKeyIndexBlock>(nullptr, GetOwner(), blockId);
}

bool zfdNameIndexDirectory::BindExtra(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  zfdCountedText text;
  m_separators.Unbind();
  // The separator table is walked once to learn its size, and bound only when that succeeds.
  if (!zfdMeasureTable(at, end, zfdRecordTable::kPlain, text, size)) return false;
  m_separators.Bind(at, end);
  return true;
}

// Each separator is the upper bound of the index block with the same number, so the first one not
// below the name picks the block. With separators "GM" and "TZ", the name "HAB" passes "GM" and
// lands in block 1; "ZZ" is beyond the last and gives false.
bool zfdNameIndexDirectory::FindBlockFor(const char* name, std::uint16_t* block) const {
  zfdCountedText separator;
  const std::size_t length = std::strlen(name);
  for (std::uint16_t i = 0; i < m_separators.GetCount(); ++i) {
    m_separators.BindRecord(i, separator);
    if (!separator.IsBound()) return false;
    // Byte comparison of the separator with the name, as zero-terminated texts.
    const std::size_t common = std::min<std::size_t>(separator.GetLength(), length);
    int order = std::memcmp(separator.GetText(), name, common);
    // When the shared bytes are equal the shorter text sorts first, as with strcmp: the separator
    // "AB" is below the name "ABC", so the search goes on. The index blocks are ordered by strcmp,
    // and both must agree.
    if (order == 0) order = separator.GetLength() < length ? -1 : (separator.GetLength() > length ? 1 : 0);
    if (order >= 0) {
      *block = i;
      return true;
    }
  }
  return false;
}

bool zfdKeyIndexDirectory::BindExtra(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) {
  m_keys = nullptr;
  m_keyCount = 0;
  if (!FitsIn(at, end, 2)) return false;
  const std::uint16_t count = zfdReadWord(at);
  // The keys, then two bytes the directory's size counts.
  const std::uint64_t extra = 2 + 8 * std::uint64_t{count} + 2;
  // Two keys make 2 + 16 + 2 = 20 bytes. Leaving out the last two would make the set look for
  // whatever follows the directory two bytes too early.
  if (!FitsIn(at, end, extra)) return false;
  m_keys = at + 2;
  m_keyCount = count;
  *size = static_cast<std::uint32_t>(extra);
  return true;
}

// Works like the name search, with fixed eight-byte separators: the first one equal to or above
// the key gives the block, and a key above the last gives false.
bool zfdKeyIndexDirectory::FindBlockFor(const zbsId8& key, std::uint16_t* block) const {
  zbsId8 separator;
  for (std::uint16_t i = 0; i < m_keyCount; ++i) {
    separator.SetBytes(m_keys + 8 * std::uint32_t{i});
    if (separator.Compare(key) >= 0) {
      *block = i;
      return true;
    }
  }
  return false;
}

// --- the set ------------------------------------------------------------------------------

zfdInterviewItemSetBlock::zfdInterviewItemSetBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::uint16_t subId)
    : zfdItemSetHeaderBlock(owner, blockId), m_subId(subId) {
  if (subId != kNoSubId) SetSubId(subId);
}

zfdInterviewItemSetBlock::~zfdInterviewItemSetBlock() {
  // Part blocks release their library blocks before the set does.
  DeleteParts();
}

void zfdInterviewItemSetBlock::DeleteParts() {
  m_itemList.reset();
  m_entries.reset();
  m_a.reset();
  m_b.reset();
  m_c.reset();
  m_d.reset();
}

zbsStatus zfdInterviewItemSetBlock::Open() {
  // Parts left from an earlier Open refer to the bytes of that open, so they go before the block
  // is opened again.
  DeleteParts();
  m_hasDefault = false;
  // Zero stands for a set that is not nested; the directories and tables test for it before
  // passing on a sub id and an outer block.
  m_nestBlockId = m_subId != kNoSubId ? GetBlockId() : 0;
  zbsStatus status = zfdItemSetHeaderBlock::Open();
  if (status != zbs::kOk) {
    if (IsOpen()) (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
    return status;
  }
  const std::uint8_t* at = GetPayload();
  const std::uint8_t* end = GetDataEnd();
  if (!FitsIn(at, end, kHeaderSize)) {
    (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
    return zbs::kCorrupt;
  }
  // Six ids of two bytes fill bytes 0 to 11, which puts the default flag at byte 12. The first
  // four ids go to the directories, the fifth to the named entry table and the last to the item
  // list.
  for (int i = 0; i < 6; ++i) m_ids[i] = zfdReadWord(at + 2 * i);
  m_hasDefault = at[12] != 0;
  at += kHeaderSize;
  if (m_hasDefault) {
    if (!FitsIn(at, end, 4)) {
      (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
      return zbs::kCorrupt;
    }
    m_defaultBlock = zfdReadWord(at);
    m_defaultRecord = zfdReadWord(at + 2);
    at += 4;
  }
  zfdFormDefBase* owner = GetPrimaryOwner();
  const std::uint16_t nestSub = m_subId;
  m_a = zbs::New<zfdRecordBlockDirectory>(nullptr, owner, m_ids[0], nestSub, m_nestBlockId);
  m_b = zbs::New<zfdRecordBlockDirectory>(nullptr, owner, m_ids[1], nestSub, m_nestBlockId);
  m_c = zbs::New<zfdNameIndexDirectory>(nullptr, owner, m_ids[2], nestSub, m_nestBlockId);
  m_d = zbs::New<zfdKeyIndexDirectory>(nullptr, owner, m_ids[3], nestSub, m_nestBlockId);
  m_entries = zbs::New<zfdNamedEntryTable>(nullptr, owner, m_ids[4]);
  m_itemList = zbs::New<zfdItemListTable>(nullptr, owner, m_ids[5]);
  if (!m_a || !m_b || !m_c || !m_d || !m_entries || !m_itemList) {
    DeleteParts();
    (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
    return zbs::kNoMemory;
  }
  // The directories take the nesting through their constructors; these two tables are told here,
  // before either is opened.
  if (m_nestBlockId != 0) {
    for (zfdTableBlock* table : {static_cast<zfdTableBlock*>(m_entries.get()), static_cast<zfdTableBlock*>(m_itemList.get())}) {
      table->SetSubId(m_subId);
      table->SetOuterBlockId(m_nestBlockId);
    }
  }
  for (zfdSubBlockDirectory* directory : {static_cast<zfdSubBlockDirectory*>(m_a.get()),
                                          static_cast<zfdSubBlockDirectory*>(m_b.get()),
                                          static_cast<zfdSubBlockDirectory*>(m_c.get()),
                                          static_cast<zfdSubBlockDirectory*>(m_d.get())}) {
    // The directories lie back to back with no offsets stored, so each can be found only by adding
    // up the sizes of those before it. The order of this list is therefore part of the format.
    directory->Bind(at, end);
    if (!directory->IsBound()) {
      DeleteParts();
      (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
      return zbs::kCorrupt;
    }
    at += directory->GetSize();
  }
  status = m_itemList->Open();
  // A set may have no item list block. That is not an error: the part is dropped, and
  // GetItemRecordsFor then finds nothing.
  if (status == zfd::kNoBlock) {
    m_itemList.reset();
    status = zbs::kOk;
  }
  if (status != zbs::kOk) {
    DeleteParts();
    (void)zfdItemSetHeaderBlock::Close();  // giving back a held block cannot fail
  }
  return status;
}

zbsStatus zfdInterviewItemSetBlock::Close() {
  // Closed first, because a failure here returns with the other parts still in place.
  if (m_itemList && m_itemList->IsOpen()) {
    const zbsStatus status = m_itemList->Close();
    if (status != zbs::kOk) return status;
  }
  (void)CloseEntryTable();  // giving back a held block cannot fail
  // The directories point into the set block's own bytes, so they must be gone before the block is
  // given back below.
  DeleteParts();
  return zfdItemSetHeaderBlock::Close();
}

zbsStatus zfdInterviewItemSetBlock::LookUpName(const char* name, std::uint16_t* block, std::uint16_t* record,
                                               bool named, bool* found) {
  *found = false;
  if (!m_c || name == nullptr) return zbs::kBadArgument;
  std::uint16_t number = 0;
  // A name above the last separator gives the same status as one missing from its index block, so
  // callers see one answer for an unknown name.
  if (!m_c->FindBlockFor(name, &number)) return zbs::kBadArgument;
  zfdTableBlock* index = nullptr;
  zbsStatus status = m_c->GetSubBlock(number, &index);
  if (status != zbs::kOk) return status;
  const zfdNameIndexEntry key(name);
  zfdNameIndexEntry entry;
  std::uint16_t at = 0;
  *found = index->Find(key, entry, &at) != 0;
  // The numbers are copied out while the index block is held; the entry reads them from its bytes.
  // One entry carries two pairs, one for the item record and one for the named record.
  if (*found) {
    *block = named ? entry.GetNamedBlock() : entry.GetItemBlock();
    *record = named ? entry.GetNamedRecord() : entry.GetItemRecord();
  }
  // From here the status is that of the release. A caller must look at found first: when it is
  // set, a failed release still comes with valid numbers.
  status = m_c->ReleaseSubBlock(number);
  return *found || status != zbs::kOk ? status : zbs::kBadArgument;
}

zbsStatus zfdInterviewItemSetBlock::FindItemRecord(const char* name, zfdInterviewItemRecord& record) {
  record.Unbind();
  std::uint16_t block = 0, index = 0;
  bool found = false;
  const zbsStatus release = LookUpName(name, &block, &index, false, &found);
  if (!found) return release;
  const zbsStatus status = m_a->GetRecord(block, index, record);
  return status != zbs::kOk ? status : release;
}

zbsStatus zfdInterviewItemSetBlock::FindNamedRecord(const char* name, zfdNamedEntryRecord& record) {
  record.Unbind();
  std::uint16_t block = 0, index = 0;
  bool found = false;
  const zbsStatus release = LookUpName(name, &block, &index, true, &found);
  if (!found) return release;
  const zbsStatus status = m_b->GetRecord(block, index, record);
  return status != zbs::kOk ? status : release;
}

bool zfdInterviewItemSetBlock::FindItemRecordByKey(zbsStatus* status, const zbsId8& key, std::uint16_t number,
                                                   zfdInterviewItemRecord& record, bool exactOnly) {
  record.Unbind();
  // An earlier failure in status makes the call do nothing. A key or number that is not listed
  // gives false with status left at kOk, so callers can tell a miss from an error.
  if (*status != zbs::kOk || !m_d || !m_a) return false;
  std::uint16_t blockNumber = 0;
  if (!m_d->FindBlockFor(key, &blockNumber)) return false;
  zfdTableBlock* index = nullptr;
  zbsStatus got = m_d->GetSubBlock(blockNumber, &index);
  if (got != zbs::kOk) {
    *status = got;
    return false;
  }
  const zfdKeyedRecordMap searched(key);
  zfdKeyedRecordMap map;
  std::uint16_t at = 0;
  std::uint16_t block = 0, recordIndex = 0;
  bool listed = false;
  if (index->Find(searched, map, &at)) {
    std::uint16_t position = map.Find(number);
    // Number 0 is the entry for all numbers not listed, unless an exact match is asked for. With
    // the numbers 0, 5 and 9, a search for 7 finds nothing and falls back to position 1, the entry
    // for 0.
    if (position == 0 && !exactOnly) position = map.Find(0);
    // Find counts from 1 and GetPair from 0: the number 5 in that list is at position 2 and takes
    // pair 1.
    listed = position != 0 && map.GetPair(static_cast<std::uint16_t>(position - 1), &block, &recordIndex);
  }
  const zbsStatus release = m_d->ReleaseSubBlock(blockNumber);
  if (!listed) {
    if (release != zbs::kOk) *status = release;
    return false;
  }
  const zbsStatus bound = m_a->GetRecord(block, recordIndex, record);
  *status = bound != zbs::kOk ? bound : release;
  return *status == zbs::kOk;
}

// The answer says only whether the set names a default record. It is true even when binding fails
// or status already held an error, so status must be checked before the record is used.
bool zfdInterviewItemSetBlock::BindDefaultItemRecord(zbsStatus* status, zfdInterviewItemRecord& record) {
  record.Unbind();
  if (!m_hasDefault || !m_a) return false;
  if (*status == zbs::kOk) *status = m_a->GetRecord(m_defaultBlock, m_defaultRecord, record);
  return true;
}

zbsStatus zfdInterviewItemSetBlock::BindFirstItemRecord(zfdInterviewItemRecord& record) {
  record.Unbind();
  if (!m_a) return zfd::kNoSubBlock;
  return m_a->GetRecord(0, 0, record);
}

std::uint32_t zfdInterviewItemSetBlock::CountIndexedNames(zbsStatus* status) {
  std::uint32_t total = 0;
  if (*status != zbs::kOk || !m_c) return 0;
  for (std::uint16_t i = 0; i < m_c->GetCount(); ++i) {
    zfdTableBlock* index = nullptr;
    zbsStatus got = m_c->GetSubBlock(i, &index);
    if (got != zbs::kOk) {
      *status = got;
      return total;
    }
    // Index blocks are held one at a time. If one cannot be opened or released, the count so far
    // is returned and status tells that it is incomplete.
    total += index->GetRecordCount();
    got = m_c->ReleaseSubBlock(i);
    if (got != zbs::kOk) {
      *status = got;
      return total;
    }
  }
  return total;
}

zbsStatus zfdInterviewItemSetBlock::EnumIndexedName(std::uint32_t n,
                                                    const std::function<void(const zfdNameIndexEntry&)>& callback) {
  if (!m_c) return zfd::kNoSubBlock;
  for (std::uint16_t i = 0; i < m_c->GetCount(); ++i) {
    zfdTableBlock* index = nullptr;
    zbsStatus status = m_c->GetSubBlock(i, &index);
    if (status != zbs::kOk) return status;
    const std::uint16_t count = index->GetRecordCount();
    // The position runs across all index blocks, and each block passed takes its count off it.
    // With blocks of 40 and 30 names, position 55 becomes 55 - 40 = 15 in the second block. Being
    // below a 16-bit count, the position fits the cast.
    if (n < count) {
      zfdNameIndexEntry entry;
      index->BindRecord(static_cast<std::uint16_t>(n), entry);
      // The callback runs before the release because the entry points into the index block; it
      // must copy whatever it wants to keep.
      if (entry.IsBound() && callback) callback(entry);
      status = m_c->ReleaseSubBlock(i);
      return entry.IsBound() ? status : zbs::kCorrupt;
    }
    n -= count;
    status = m_c->ReleaseSubBlock(i);
    if (status != zbs::kOk) return status;
  }
  return zbs::kRange;
}

zbsStatus zfdInterviewItemSetBlock::GetItemRecordsFor(const zbsId8& key1, const zbsId8* key2, ItemRecordList& list) {
  // Having no item list, or no entry for the keys, is a success that adds nothing, so callers must
  // look at the list and not only at the status.
  if (!m_itemList || !m_itemList->IsOpen() || !m_a) return zbs::kOk;
  const zfdItemListEntry searched(key1, key2);
  zfdItemListEntry entry;
  std::uint16_t at = 0;
  if (!m_itemList->Find(searched, entry, &at)) return zbs::kOk;
  const std::size_t first = list.size();
  zbsStatus status = zbs::kOk;
  for (std::uint16_t i = 0; i < entry.GetCount() && status == zbs::kOk; ++i) {
    std::uint16_t block = 0, index = 0;
    entry.GetPair(i, &block, &index);
    auto record = zbs::New<zfdInterviewItemRecord>(&status);
    if (!record) break;
    // Every record added to the list holds its block once, so two records from one block hold it
    // twice. The caller gives back each record of the list with ReleaseItemRecord.
    status = m_a->GetRecord(block, index, *record);
    // GetRecord has already given back the block of the record that failed, so only the records in
    // the list remain to be released.
    if (status != zbs::kOk) break;
    status = zbs::Try([&] { list.push_back(std::move(record)); });
    if (status != zbs::kOk) (void)ReleaseItemRecord(*record);  // still ours: the list did not grow
  }
  if (status != zbs::kOk) {
    // Records already found hold their blocks; give them back with the list.
    for (std::size_t k = first; k < list.size(); ++k) (void)ReleaseItemRecord(*list[k]);
    list.clear();
  }
  return status;
}

zbsStatus zfdInterviewItemSetBlock::OpenEntryTable() {
  if (!m_entries) return zfd::kNoBlock;
  // The table is opened on first use and stays open until CloseEntryTable or the set's Close, so
  // entries bound from it outlast the call that found them.
  if (m_entries->IsOpen()) return zbs::kOk;
  const zbsStatus status = m_entries->Open();
  if (status != zbs::kOk && m_entries->IsOpen()) (void)m_entries->Close();  // the open's failure is reported
  return status;
}

zbsStatus zfdInterviewItemSetBlock::FindNamedEntry(const char* name, zfdNamedEntryItem& entry) {
  entry.Unbind();
  const zbsStatus status = OpenEntryTable();
  if (status != zbs::kOk) return status;
  const zfdNamedEntryItem key(name);
  std::uint16_t at = 0;
  return m_entries->Find(key, entry, &at) ? zbs::kOk : zfd::kNotFound;
}

std::uint16_t zfdInterviewItemSetBlock::CountNamedEntries(zbsStatus* status) {
  if (*status != zbs::kOk) return 0;
  *status = OpenEntryTable();
  // When the open fails the table may not exist, so the count is read only after a success.
  return *status == zbs::kOk ? m_entries->GetRecordCount() : 0;
}

zbsStatus zfdInterviewItemSetBlock::BindNamedEntry(std::uint16_t n, zfdNamedEntryItem& entry,
                                                   const std::function<void(const zfdNamedEntryItem&)>& callback) {
  entry.Unbind();
  const zbsStatus status = OpenEntryTable();
  if (status != zbs::kOk) return status;
  if (n >= m_entries->GetRecordCount()) return zbs::kRange;
  m_entries->BindRecord(n, entry);
  if (!entry.IsBound()) return zbs::kCorrupt;
  if (callback) callback(entry);
  return zbs::kOk;
}

zbsStatus zfdInterviewItemSetBlock::CloseEntryTable() {
  if (!m_entries || !m_entries->IsOpen()) return zbs::kOk;
  // Entries bound from the table refer to its bytes and must no longer be used after this.
  return m_entries->Close();
}

zbsStatus zfdInterviewItemSetBlock::ReleaseItemRecord(const zfdRecordHeadWord& record) {
  if (!m_a) return zfd::kNoSubBlock;
  // The head word is the block's index in the directory, as GetRecord checked when it bound the
  // record. Release a record before binding it to anything else, or the wrong block is given back.
  return m_a->ReleaseSubBlock(record.GetHeadWord());
}

zbsStatus zfdInterviewItemSetBlock::ReleaseNamedRecord(const zfdRecordHeadWord& record) {
  if (!m_b) return zfd::kNoSubBlock;
  return m_b->ReleaseSubBlock(record.GetHeadWord());
}

void zfdInterviewItemSetBlock::BindItemListEntry(std::uint16_t n, zfdItemListEntry& entry) const {
  if (!m_itemList) {
    entry.Unbind();
    return;
  }
  m_itemList->BindRecord(n, entry);
}
