// Interview item sets: the compiled interview as the form library stores it.
//
// The set block (3300, 3301, or 3302 with a sub-id) holds a header, all
// numbers little-endian:
//   0-3    format version, 0x1000A
//   4-11   first block ids of parts A (item records), B (named-entry
//          records), C (name index) and D (key index)
//   12-13  block id of part E (named-entry table)
//   14-15  block id of part F (item-list table; optional)
//   16     default record present; 17-20 when present its A block and record
//   then   directory A: count of A blocks
//          directory B: count of B blocks
//          directory C: count of C blocks; a plain table of counted texts,
//          the separator (last) name of each C block
//          directory D: count of D blocks; a fixed table of 8-byte keys, the
//          separator (last) key of each D block; 2 bytes not read
// Block i of a part is library block (first id + i). A set opened with a
// sub-id finds its part blocks nested in the same source as the set block.
//
// Part blocks are record tables with a 16-bit offset index: A and B with
// count and offsets little-endian; C, D, E and F big-endian and sorted. A and
// B blocks count their openings, so a block stays loaded while any record
// found in it is in use; the record's head word names its block.
//
// A name (or key) is looked up in two steps: the directory's separators give
// the one C (or D) block that can hold it, which is searched binary.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdTableBlock.h"
#include "formlib/zfdVersionedBlock.h"

// ---------------------------------------------------------------------------
// Records of the index parts (numbers little-endian).

// Part C: a zero-terminated name and four 16-bit numbers: A block, A record,
// B block, B record. Ordered by name, byte by byte.
class zfdNameIndexEntry : public zfdBlockItem {
 public:
  zfdNameIndexEntry() = default;
  // An entry holding only a name, as the key of a search.
  explicit zfdNameIndexEntry(const char* name) : m_key(name ? name : ""), m_name(m_key.c_str()) {}
  zfdNameIndexEntry(const zfdNameIndexEntry&) = delete;
  zfdNameIndexEntry& operator=(const zfdNameIndexEntry&) = delete;

  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Name length + 9.
  std::uint32_t GetSize() const override { return m_length + 9; }
  int Compare(const zbsObject* other) const override;

  const char* GetName() const { return m_name ? m_name : ""; }
  std::uint16_t GetItemBlock() const { return Number(0); }
  std::uint16_t GetItemRecord() const { return Number(1); }
  std::uint16_t GetNamedBlock() const { return Number(2); }
  std::uint16_t GetNamedRecord() const { return Number(3); }

 private:
  std::uint16_t Number(int i) const { return IsBound() ? zfdReadWord(m_address + m_length + 1 + 2 * i) : 0; }
  std::string m_key;
  const char* m_name = nullptr;
  std::uint32_t m_length = 0;
};

// Part D: a keyed number list followed by one pair {A block, A record} per
// number.
class zfdKeyedRecordMap : public zfdKeyedNumberList {
 public:
  zfdKeyedRecordMap() = default;
  // A map holding only a key, as the key of a search.
  explicit zfdKeyedRecordMap(const zbsId8& key) : m_searchKey(key), m_isSearchKey(true) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 2n + 10 + 4n.
  std::uint32_t GetSize() const override { return zfdKeyedNumberList::GetSize() + 4 * std::uint32_t{GetCount()}; }
  int Compare(const zbsObject* other) const override;
  // Pair i (0-based); false beyond the count.
  bool GetPair(std::uint16_t i, std::uint16_t* block, std::uint16_t* record) const;

 private:
  zbsId8 KeyOf() const;
  zbsId8 m_searchKey;
  bool m_isSearchKey = false;
};

// Part F: a first key; a byte that is 0 when there is no second key, else
// the first byte of the 8-byte second key; a 16-bit count n and n pairs {A
// block, A record}. Ordered by first key, then second key (an absent one
// as blanks).
class zfdItemListEntry : public zfdBlockItem {
 public:
  zfdItemListEntry() = default;
  // An entry holding only its keys, as the key of a search; no second key
  // when second is null.
  zfdItemListEntry(const zbsId8& first, const zbsId8* second);
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }
  int Compare(const zbsObject* other) const override;

  const zbsId8& GetFirstKey() const { return m_first; }
  // The second key; blanks when absent.
  const zbsId8& GetSecondKey() const { return m_second; }
  bool HasSecondKey() const { return m_hasSecond; }
  std::uint16_t GetCount() const { return m_count; }
  bool GetPair(std::uint16_t i, std::uint16_t* block, std::uint16_t* record) const;

 private:
  zbsId8 m_first;
  zbsId8 m_second;
  bool m_hasSecond = false;
  std::uint16_t m_count = 0;
  std::uint32_t m_size = 0;
  const std::uint8_t* m_pairs = nullptr;
};

// ---------------------------------------------------------------------------
// Part blocks.

// A record table block that counts its openings: the library block is
// opened by the first Open and closed by the Close that matches the last.
class zfdCountedRecordBlock : public zfdTableBlock {
 public:
  zfdCountedRecordBlock(zfdFormDefBase* owner, std::uint16_t blockId, bool bigEndian = false)
      : zfdTableBlock(owner, blockId, zfdRecordTable::kIndex16, false, bigEndian) {}
  // Opens the block when it is not yet open; a failed first opening leaves
  // it closed and uncounted.
  ZBS_NODISCARD zbsStatus Open() override;
  // One opening less; 0 without effect when it is not open.
  ZBS_NODISCARD zbsStatus Close() override;
  std::uint32_t GetOpenCount() const { return m_opens; }

 private:
  std::uint32_t m_opens = 0;
};

// A sorted record table block with a big-endian offset index (parts C, D,
// E and F).
class zfdSortedIndexBlock : public zfdTableBlock {
 public:
  zfdSortedIndexBlock(zfdFormDefBase* owner, std::uint16_t blockId)
      : zfdTableBlock(owner, blockId, zfdRecordTable::kIndex16, true, true) {}
};
class zfdNameIndexBlock : public zfdSortedIndexBlock {
 public:
  using zfdSortedIndexBlock::zfdSortedIndexBlock;
};
class zfdKeyIndexBlock : public zfdSortedIndexBlock {
 public:
  using zfdSortedIndexBlock::zfdSortedIndexBlock;
};
class zfdNamedEntryTable : public zfdSortedIndexBlock {
 public:
  using zfdSortedIndexBlock::zfdSortedIndexBlock;
};
class zfdItemListTable : public zfdSortedIndexBlock {
 public:
  using zfdSortedIndexBlock::zfdSortedIndexBlock;
};

// ---------------------------------------------------------------------------
// Directories: bound to a count word of the header, they create the part
// blocks on demand and keep them, sorted by index, for reuse.
class zfdSubBlockDirectory : public zfdBlockItem {
 public:
  // nestSubId/nestBlockId: the set's sub-id and block id when its parts are
  // nested, else nestBlockId 0.
  zfdSubBlockDirectory(zfdFormDefBase* owner, std::uint16_t firstId, std::uint16_t nestSubId,
                       std::uint16_t nestBlockId)
      : m_owner(owner), m_firstId(firstId), m_nestSubId(nestSubId), m_nestBlockId(nestBlockId) {}
  zfdSubBlockDirectory(const zfdSubBlockDirectory&) = delete;
  zfdSubBlockDirectory& operator=(const zfdSubBlockDirectory&) = delete;

  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 2 + m_extra : 0; }
  std::uint16_t GetCount() const { return m_count; }
  std::uint16_t GetFirstId() const { return m_firstId; }

  // Opens block i (creating it on first use) and hands it out: 1112 when i
  // is not below the count, 3 when it cannot be made, else the Open's
  // status.
  ZBS_NODISCARD zbsStatus GetSubBlock(std::uint16_t i, zfdTableBlock** out);
  // Closes block i once: 1112 when it was never obtained or is not open.
  ZBS_NODISCARD zbsStatus ReleaseSubBlock(std::uint16_t i);
  // Gets block i and binds record n; the block stays obtained when the
  // status is 0. 120 (block released) when the record is not in the block.
  ZBS_NODISCARD zbsStatus GetRecord(std::uint16_t i, std::uint16_t n, zfdBlockItem& record);
  // The cached block i, or null.
  zfdTableBlock* FindCached(std::uint16_t i) const;

 protected:
  zfdFormDefBase* GetOwner() const { return m_owner; }
  // A new part block of the id; null when memory runs out.
  virtual std::unique_ptr<zfdTableBlock> CreateSubBlock(std::uint16_t blockId) = 0;
  // Binds what follows the count; answers its size, or false when it does
  // not fit. Directories of record blocks have nothing more.
  virtual bool BindExtra(const std::uint8_t*, const std::uint8_t*, std::uint32_t* size) {
    *size = 0;
    return true;
  }

 private:
  struct Cached {
    std::unique_ptr<zfdTableBlock> block;
    std::uint16_t index;
  };
  zfdFormDefBase* m_owner;
  std::uint16_t m_firstId;
  std::uint16_t m_nestSubId;
  std::uint16_t m_nestBlockId;
  std::uint16_t m_count = 0;
  std::uint32_t m_extra = 0;
  std::vector<Cached> m_cache;
};

// Parts A and B.
class zfdRecordBlockDirectory : public zfdSubBlockDirectory {
 public:
  using zfdSubBlockDirectory::zfdSubBlockDirectory;

 protected:
  std::unique_ptr<zfdTableBlock> CreateSubBlock(std::uint16_t blockId) override;
};

// Part C: the count and the separator names.
class zfdNameIndexDirectory : public zfdSubBlockDirectory {
 public:
  using zfdSubBlockDirectory::zfdSubBlockDirectory;
  // The number of the C block that can hold the name: the number of
  // separators below it; false when no separator is at or above it.
  bool FindBlockFor(const char* name, std::uint16_t* block) const;

 protected:
  std::unique_ptr<zfdTableBlock> CreateSubBlock(std::uint16_t blockId) override;
  bool BindExtra(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  zfdRecordTable m_separators{zfdRecordTable::kPlain, false, false};
};

// Part D: the count and the separator keys.
class zfdKeyIndexDirectory : public zfdSubBlockDirectory {
 public:
  using zfdSubBlockDirectory::zfdSubBlockDirectory;
  bool FindBlockFor(const zbsId8& key, std::uint16_t* block) const;

 protected:
  std::unique_ptr<zfdTableBlock> CreateSubBlock(std::uint16_t blockId) override;
  bool BindExtra(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  const std::uint8_t* m_keys = nullptr;
  std::uint16_t m_keyCount = 0;
};

// ---------------------------------------------------------------------------
class zfdInterviewItemSetBlock : public zfdItemSetHeaderBlock {
 public:
  static constexpr std::uint16_t kNoSubId = 0xFFFF;
  using ItemRecordList = std::vector<std::unique_ptr<zfdInterviewItemRecord>>;

  zfdInterviewItemSetBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::uint16_t subId = kNoSubId);
  ~zfdInterviewItemSetBlock() override;

  // Fetches the set block, checks its version (1109, 1110), reads the
  // header and binds the directories (kCorrupt when they do not fit), and opens
  // the item-list table (zfd::kNoBlock means the set has none). On any failure the
  // set block is released again.
  ZBS_NODISCARD zbsStatus Open() override;
  // Closes the item-list table first (its failure is returned and the set
  // stays held), then the named-entry table, deletes the parts and releases
  // the set block.
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetFormatSubId() const { return m_subId; }

  // Binds the interview item record of the name: 6 when the name is not
  // indexed. The record's block stays obtained until ReleaseItemRecord.
  ZBS_NODISCARD zbsStatus FindItemRecord(const char* name, zfdInterviewItemRecord& record);
  // The same for the named-entry record of the name (ReleaseNamedRecord).
  ZBS_NODISCARD zbsStatus FindNamedRecord(const char* name, zfdNamedEntryRecord& record);
  // The record listed under the key for the number, else (unless
  // exactOnly) for number 0; false when neither is listed (or on a failure,
  // in *status).
  bool FindItemRecordByKey(zbsStatus* status, const zbsId8& key, std::uint16_t number,
                           zfdInterviewItemRecord& record, bool exactOnly = false);
  // Binds the default record when the header names one (its status in
  // *status); false when there is none.
  bool BindDefaultItemRecord(zbsStatus* status, zfdInterviewItemRecord& record);
  // Binds record 0 of A block 0.
  ZBS_NODISCARD zbsStatus BindFirstItemRecord(zfdInterviewItemRecord& record);

  // The number of entries over all name-index blocks.
  std::uint32_t CountIndexedNames(zbsStatus* status);
  // Hands the n-th index entry, counting across blocks, to the callback; 5
  // when there are not that many.
  ZBS_NODISCARD zbsStatus EnumIndexedName(std::uint32_t n, const std::function<void(const zfdNameIndexEntry&)>& callback);

  // Appends a new, bound record per pair of the item-list entry of the keys
  // (key2 null for none); 0 and nothing appended when the set has no
  // item-list table or no such entry. On a failure the records appended are
  // released, the list emptied and the status returned.
  ZBS_NODISCARD zbsStatus GetItemRecordsFor(const zbsId8& key1, const zbsId8* key2, ItemRecordList& list);

  // The named-entry table, opened on first use: zfd::kNotFound when the name is not
  // listed.
  ZBS_NODISCARD zbsStatus FindNamedEntry(const char* name, zfdNamedEntryItem& entry);
  std::uint16_t CountNamedEntries(zbsStatus* status);
  // Binds entry n and hands it to the callback (when given); 5 beyond the
  // count.
  ZBS_NODISCARD zbsStatus BindNamedEntry(std::uint16_t n, zfdNamedEntryItem& entry,
                           const std::function<void(const zfdNamedEntryItem&)>& callback = {});
  ZBS_NODISCARD zbsStatus CloseEntryTable();

  // Close the record's A (or B) block once: 1112 when the directory has
  // no such block open (the record is not from this set).
  ZBS_NODISCARD zbsStatus ReleaseItemRecord(const zfdRecordHeadWord& record);
  ZBS_NODISCARD zbsStatus ReleaseNamedRecord(const zfdRecordHeadWord& record);

  // The item-list table: 0 entries without one.
  std::uint16_t GetItemListCount() const { return m_itemList ? m_itemList->GetRecordCount() : 0; }
  void BindItemListEntry(std::uint16_t n, zfdItemListEntry& entry) const;

  // The directories while open (null otherwise), for inspection.
  zfdRecordBlockDirectory* GetItemDirectory() const { return m_a.get(); }
  zfdRecordBlockDirectory* GetNamedDirectory() const { return m_b.get(); }
  zfdNameIndexDirectory* GetNameDirectory() const { return m_c.get(); }
  zfdKeyIndexDirectory* GetKeyDirectory() const { return m_d.get(); }
  bool HasItemList() const { return m_itemList != nullptr; }

 private:
  void DeleteParts();
  ZBS_NODISCARD zbsStatus OpenEntryTable();
  // Finds the name's index entry and copies its A (or B) numbers: 6 when
  // the name is not indexed, else the status of getting and releasing its
  // index block (*found tells whether the numbers were copied).
  ZBS_NODISCARD zbsStatus LookUpName(const char* name, std::uint16_t* block, std::uint16_t* record, bool named, bool* found);

  std::uint16_t m_subId;
  std::uint16_t m_nestBlockId = 0;
  std::uint16_t m_ids[6] = {0, 0, 0, 0, 0, 0};
  bool m_hasDefault = false;
  std::uint16_t m_defaultBlock = 0;
  std::uint16_t m_defaultRecord = 0;
  std::unique_ptr<zfdRecordBlockDirectory> m_a;
  std::unique_ptr<zfdRecordBlockDirectory> m_b;
  std::unique_ptr<zfdNameIndexDirectory> m_c;
  std::unique_ptr<zfdKeyIndexDirectory> m_d;
  std::unique_ptr<zfdNamedEntryTable> m_entries;
  std::unique_ptr<zfdItemListTable> m_itemList;
};
