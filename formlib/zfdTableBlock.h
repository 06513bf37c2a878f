// Views whose contents are one table, one list of texts or one small record:
// the generic table, fixed-table and text blocks, and the specific blocks of
// form definitions and form sets read through them.
//
// Table Open: fetch the block (its status is returned); a block without data
// gives zfd::kNoData and stays fetched, so the caller still calls Close; a table whose
// count or index does not fit the block's bytes gives 120. Close unbinds the
// table and releases the block.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdRecordTable.h"

class zbsList;

class zfdTableBlock : public zfdDataBlock {
 public:
  zfdTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::int32_t kind, bool sorted, bool bigEndian)
      : zfdDataBlock(owner, blockId), m_table(kind, sorted, bigEndian) {}
  zfdTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, SecondPlace place, std::int32_t kind, bool sorted,
                bool bigEndian)
      : zfdDataBlock(owner, blockId, place), m_table(kind, sorted, bigEndian) {}
  zfdTableBlock(std::uint16_t blockId, std::int32_t kind, bool sorted, bool bigEndian)
      : zfdDataBlock(blockId), m_table(kind, sorted, bigEndian) {}
  ~zfdTableBlock() override;

  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetRecordCount() const { return m_table.GetCount(); }
  // Binds record n when n is below the count, else unbinds the item.
  void GetRecord(std::uint16_t n, zfdBlockItem& item) const { m_table.BindRecord(n, item); }
  void BindRecord(std::uint16_t n, zfdBlockItem& item) const { m_table.BindRecord(n, item); }
  void StartWalk() { m_table.StartWalk(); }
  int NextRecord(zfdBlockItem& item) { return m_table.Next(item); }
  int Find(const zfdBlockItem& key, zfdBlockItem& item, std::uint16_t* index) const {
    return m_table.Find(key, item, index);
  }
  zfdRecordTable& GetTable() { return m_table; }
  const zfdRecordTable& GetTable() const { return m_table; }

  // Opens the block, appends one zfdTableEntry per record {counted text,
  // counted key, counted key} to the list (3 when an entry cannot be made,
  // 120 at a record that does not fit; the entries made stay in the list)
  // and closes the block (zfdPlannerFormsBlock.h).
  ZBS_NODISCARD zbsStatus CollectEntries(zbsList& list);

 private:
  zfdRecordTable m_table;
};

class zfdFixedTableBlock : public zfdDataBlock {
 public:
  zfdFixedTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, bool sorted, bool bigEndian)
      : zfdDataBlock(owner, blockId), m_table(sorted, bigEndian) {}
  zfdFixedTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, SecondPlace place, bool sorted, bool bigEndian)
      : zfdDataBlock(owner, blockId, place), m_table(sorted, bigEndian) {}
  ~zfdFixedTableBlock() override;

  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetRecordCount() const { return m_table.GetCount(); }
  void BindElement(std::uint16_t n, zfdBlockItem& item) const { m_table.BindElement(n, item); }
  void ResetWalk() { m_table.ResetWalk(); }
  int Next(zfdBlockItem& item) { return m_table.Next(item); }
  int Find(const zfdBlockItem& key, zfdBlockItem& item, std::uint16_t* index) const {
    return m_table.Find(key, item, index);
  }

 private:
  zfdFixedTable m_table;
};

// A kind-0, unsorted, little-endian table of counted texts.
class zfdTextBlock : public zfdTableBlock {
 public:
  zfdTextBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdTableBlock(owner, blockId, 0, false, false) {}
  zfdTextBlock(zfdFormDefBase* owner, std::uint16_t blockId, SecondPlace place)
      : zfdTableBlock(owner, blockId, place, 0, false, false) {}

  // Copies text n and a terminating zero into the buffer: 116 (and an empty
  // text) when size < length + 1. A missing text copies as empty.
  ZBS_NODISCARD zbsStatus CopyText(std::uint16_t n, char* buffer, std::uint32_t size) const;
  // Text n through a 255-byte buffer: a text of 255 characters or more reads
  // as empty (116).
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t n, zbsString& text) const;
  // Text n read as an eight-character identifier.
  zbsId8 GetId(std::uint16_t n) const;
};

// Block 4150 of a form set: the key forms.
class zfdKeyFormNamesBlock : public zfdTextBlock {
 public:
  explicit zfdKeyFormNamesBlock(zfdFormDefBase* set) : zfdTextBlock(set, 4150) {}
  zbsId8 GetTaxSummaryForm() const { return GetId(0); }
  zbsId8 GetWhatIfForm() const { return GetId(2); }
  zbsId8 GetHistoryForm() const { return GetId(3); }
  zbsId8 GetKeyForm() const { return GetId(11); }
};

// Block 4100 of a form set: identifiers 6 to 9 used by reports and filing.
class zfdFormSetTextsBlock : public zfdTextBlock {
 public:
  explicit zfdFormSetTextsBlock(zfdFormDefBase* set) : zfdTextBlock(set, 4100) {}
  // Text n (6 to 9) as an identifier.
  zbsId8 GetIdentifier(std::uint16_t n) const { return GetId(n); }
};

// A block that begins with two eight-character keys.
class zfdKeyPairBlock : public zfdDataBlock {
 public:
  zfdKeyPairBlock(zfdFormDefBase* owner, std::uint16_t blockId) : zfdDataBlock(owner, blockId) {}
  ~zfdKeyPairBlock() override;
  // zfd::kNoData without data; kCorrupt when the data is shorter than the two keys.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;
  void GetKeys(zbsId8* first, zbsId8* second) const { m_record.GetKeys(first, second); }

 private:
  zfdTwoKeyRecord m_record;
};

// Block 4140: two keys loaded on Open and kept after Close.
class zfdKeyPairBlock4140 : public zfdDataBlock {
 public:
  explicit zfdKeyPairBlock4140(zfdFormDefBase* owner) : zfdDataBlock(owner, 4140) {}
  ZBS_NODISCARD zbsStatus Open() override;
  void GetKeys(zbsId8* first, zbsId8* second) const {
    if (first) *first = m_first;
    if (second) *second = m_second;
  }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
};

// A fixed table of two-key records.
class zfdKeyPairTableBlock : public zfdFixedTableBlock {
 public:
  zfdKeyPairTableBlock(zfdFormDefBase* owner, std::uint16_t blockId)
      : zfdFixedTableBlock(owner, blockId, false, false) {}
  // Keys of element n; blanks (and 5) when n is not below the count.
  ZBS_NODISCARD zbsStatus GetKeyPairAt(std::uint16_t n, zbsId8* first, zbsId8* second) const;
};

// A record table whose records are kind-0 tables of counted texts (blocks
// 4190 and 4210).
class zfdTextTableBlock : public zfdTableBlock {
 public:
  zfdTextTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::int32_t kind = 0)
      : zfdTableBlock(owner, blockId, kind, false, false) {}
  // Binds the caller's table to record n; 3 (nothing bound) when n is not
  // below the count or the record is broken.
  ZBS_NODISCARD zbsStatus GetRecordTable(std::uint16_t n, zfdRecordTable& table) const;
  // Text k of record n (empty when absent).
  ZBS_NODISCARD zbsStatus GetTableText(std::uint16_t n, std::uint16_t k, zbsString& text) const;
};

// Block 2170: one record per field index, a 16-bit key followed by a kind-0
// table of counted texts; the records are sorted by key.
class zfdNestedTableBlock : public zfdTableBlock {
 public:
  explicit zfdNestedTableBlock(zfdFormDefBase* form) : zfdTableBlock(form, 2170, 1, false, false) {}
  // Binds the item to the text table of the field's record; 200 when absent.
  ZBS_NODISCARD zbsStatus FindTable(std::uint16_t fieldIndex, zfdTextTableItem& item) const;
  // Text k of the field's table (empty and zfd::kNotFound when the field has none).
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t fieldIndex, std::uint16_t k, zbsString& text) const;
};

// Block 2160: a fixed table, sorted by key, of a 16-bit key followed by an
// optional-values record.
class zfdOptionalValuesBlock : public zfdFixedTableBlock {
 public:
  explicit zfdOptionalValuesBlock(zfdFormDefBase* form) : zfdFixedTableBlock(form, 2160, true, false) {}
  // Binds the record of the key; 200 (record unbound) when absent.
  ZBS_NODISCARD zbsStatus FindByKey(std::uint16_t key, zfdOptionalValuesRecord& record) const;
};

// Records beginning with a 16-bit key (blocks 2101 and 4121).
class zfdWordKeyedBlock : public zfdTableBlock {
 public:
  zfdWordKeyedBlock(zfdFormDefBase* owner, std::uint16_t blockId, std::int32_t kind = 0)
      : zfdTableBlock(owner, blockId, kind, false, false) {}
  // Binds the item to the element after the key of the record with that key:
  // an indexed table is searched binary (sorted by key), a plain one walked
  // until a larger key. zfd::kNotFound when absent.
  ZBS_NODISCARD zbsStatus FindByWord(std::uint16_t key, zfdBlockItem& item) const;
};

// Block 2110: the form's field order.
class zfdFieldOrderBlock : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kListMarker = 0xFDE8;  // -536: the entry names a list of table B

  explicit zfdFieldOrderBlock(zfdFormDefBase* form) : zfdDataBlock(form, 2110) {}
  // 203 without data; 215 (block released) for a layout version other than
  // 1; 120 (block released) when a table lies outside the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetPositionCount() const { return m_order.GetCount(); }
  // 1 unless the entry's first word is the list marker.
  int IsPlainPosition(std::uint16_t p) const;
  void GetPosition(std::uint16_t p, std::uint16_t* first, std::uint16_t* second) const;
  // Binds the list of table B named by entry p.
  void GetPositionList(std::uint16_t p, zfdWordListRecord& item) const;
  // The position of (field, row); 0 when none.
  std::uint16_t FindPosition(std::uint16_t field, std::uint16_t row, std::uint16_t* secondary) const;

 private:
  void UnbindAll();
  zfdFixedTable m_order{false, false};      // A
  zfdRecordTable m_lists{1, false, false};  // B
  zfdFixedTable m_byField{true, false};     // C
  zfdFixedTable m_byFieldRow{true, false};  // D
  zfdFixedTable m_byFieldKey{true, false};  // E
};

// Block 5500 + n of a form set: one help-topic group.
class zfdHelpGroupBlock : public zfdDataBlock {
 public:
  zfdHelpGroupBlock(zfdFormDefBase* set, std::uint16_t group)
      : zfdDataBlock(set, static_cast<std::uint16_t>(5500 + group)) {}
  // 203 without data; 215 (block released) for a version other than 2; 120
  // (block released) when the layout runs past the block.
  ZBS_NODISCARD zbsStatus Open() override;
  ZBS_NODISCARD zbsStatus Close() override;

  bool NameEquals(const char* name) const;
  ZBS_NODISCARD zbsStatus AddNameTo(zbsList& list) const;
  // display text: on failure the name stays shorter
  void GetName(zbsString& name) const { (void)m_name.AssignTo(name); }
  // Text number a of the group from the set's text blocks base + i.
  ZBS_NODISCARD zbsStatus GetText(zfdFormDefBase* set, std::uint16_t a, zbsString& text) const;

 private:
  zfdCountedText m_name;
  std::uint16_t m_base = 0;
  zfdFixedTable m_thresholds{false, false};
};

// Looks help-topic groups up by name in a form set.
class zfdHelpTopics {
 public:
  zfdHelpTopics(zfdFormDefBase* set, const char* name) : m_set(set), m_name(name ? name : "") {}
  explicit zfdHelpTopics(zfdFormDefBase* set) : m_set(set) {}
  ~zfdHelpTopics();
  zfdHelpTopics(const zfdHelpTopics&) = delete;
  zfdHelpTopics& operator=(const zfdHelpTopics&) = delete;

  // Appends the name of every group listed in block 5800.
  ZBS_NODISCARD zbsStatus ListGroupNames(zbsList& list);
  // Opens the group of the name: zfd::kNoBlock when none matches.
  ZBS_NODISCARD zbsStatus FindGroup();
  std::uint16_t GetGroupNumber() const { return m_group; }
  zfdHelpGroupBlock* GetGroupBlock() const { return m_block.get(); }
  // The help text of a form's field from its keyed block 5750 + n.
  ZBS_NODISCARD zbsStatus GetFieldHelpText(zfdFormDefBase* form, std::uint16_t fieldIndex, zbsString& text);

 private:
  void CloseGroup();
  zfdFormDefBase* m_set;
  std::string m_name;
  std::unique_ptr<zfdHelpGroupBlock> m_block;
  bool m_found = false;
  std::uint16_t m_group = 0;
};
