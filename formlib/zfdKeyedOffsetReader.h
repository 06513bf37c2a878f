// Keyed blocks of a form definition's calculation data.
//
// Blocks 2600 and 3000: a 16-bit count c, then c entries of a 16-bit key and
// a 16-bit offset or value. In block 2600 each offset points from the block
// start to a record that the caller reads with an item of its own; its
// numbers follow the table's byte order, and its records can be used only
// when the form's calculation data (block 2401) is of version 12 or 13.
// Block 3000 is little-endian and pairs keys with values.
//
// Block 4160 lists eight-character keys; block 8000 holds records of a word
// and two byte runs; layout-3 tables are reached by a record number counted
// from 1.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdTableBlock.h"

class zfdKeyedOffsetReader : public zbsObject {
 public:
  static constexpr std::uint16_t kOffsetBlock = 2600;
  static constexpr std::uint16_t kPairBlock = 3000;
  static constexpr std::uint16_t kVersionBlock = 2401;
  static constexpr std::uint32_t kLowestVersion = 12;
  static constexpr std::uint32_t kHighestVersion = 13;

  // A reader that has taken no block yet.
  explicit zfdKeyedOffsetReader(zfdFormDefBase* form, bool bigEndian = false);
  // Takes the block at once; its status is stored (see Take).
  zfdKeyedOffsetReader(zbsStatus* status, zfdFormDefBase* form, std::uint16_t blockId, bool bigEndian);
  ~zfdKeyedOffsetReader() override;
  zfdKeyedOffsetReader(const zfdKeyedOffsetReader&) = delete;
  zfdKeyedOffsetReader& operator=(const zfdKeyedOffsetReader&) = delete;

  // Takes block `blockId` of the form: 202 when the form has none, 201 when
  // it has no data, 120 when its entries do not fit it. A block taken before
  // is handed back first.
  ZBS_NODISCARD zbsStatus Take(std::uint16_t blockId);
  // Block 2600, then the version of block 2401: its status when it cannot be
  // read (202 without it), 10004 when the version is not 12 or 13. The block
  // is handed back on any failure.
  ZBS_NODISCARD zbsStatus Open2600();
  // Block 3000, little-endian.
  ZBS_NODISCARD zbsStatus Open3000();
  // Hands the block back.
  ZBS_NODISCARD zbsStatus Close();

  std::uint16_t GetCount() const { return m_count; }
  // Restarts the walk at entry 0.
  void Rewind() { m_next = 0; }
  // Reads the next entry: its key, and the caller's item bound to the block
  // start plus its offset. False at the end, or (moving on) when the record
  // does not fit the block.
  bool Next(std::uint16_t* key, zfdBlockItem& item);
  // Reads the next entry as a key and a value; false at the end.
  bool NextPair(std::uint16_t* key, std::uint16_t* value);
  // The block's bytes while taken (for FindKeyValuePair).
  const std::uint8_t* GetData() const { return m_block.GetData(); }
  const std::uint8_t* GetDataEnd() const { return m_block.GetDataEnd(); }

 private:
  zfdFormDefBase* m_form;
  zfdDataBlock m_block;
  bool m_bigEndian;
  std::uint16_t m_count = 0;
  std::uint16_t m_next = 0;
};

// In a little-endian table of a 16-bit count and 4-byte (key, value) entries
// sorted by key, then by value within a key, finds an entry equal to (key,
// value): a binary search for the key, then a step from the entry found
// towards the side where the value must lie while the key stays the same.
// True with the entry's position. Reads nothing at or past `end`; a table
// whose entries do not fit answers false.
bool FindKeyValuePair(const std::uint8_t* pairs, const std::uint8_t* end, std::uint16_t key, std::uint16_t value,
                      std::uint16_t* position = nullptr);

// Block 4160: a fixed table of eight-character keys.
class zfdKeyBlock4160 : public zfdFixedTableBlock {
 public:
  explicit zfdKeyBlock4160(zfdFormDefBase* form) : zfdFixedTableBlock(form, 4160, false, false) {}
  // Copies out the key of the walk's next element; false at the end.
  bool NextKey(zbsId8* key);
};

// A sorted record table of layout 3 (index entries {16-bit key, 16-bit
// record offset}) whose records the owner's item class reads.
class zfdIndexedTableBlock : public zfdTableBlock {
 public:
  zfdIndexedTableBlock(std::uint16_t blockId, bool bigEndian)
      : zfdTableBlock(blockId, zfdRecordTable::kTaggedIndex, true, bigEndian) {}
  zfdIndexedTableBlock(zfdFormDefBase* owner, std::uint16_t blockId, bool bigEndian)
      : zfdTableBlock(owner, blockId, zfdRecordTable::kTaggedIndex, true, bigEndian) {}
  // Binds the item to record n counted from 1 (unbound for 0 or beyond the
  // count).
  void BindRecord1(std::uint16_t n, zfdBlockItem& item) const;
};

// A record of block 8000: a 16-bit word, a 16-bit length a and a bytes, a
// 16-bit length b and b bytes.
class zfdTwoDataItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return IsBound() ? 6u + m_firstLength + m_secondLength : 0; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetWord() const { return m_word; }
  void GetFirst(const std::uint8_t** data, std::uint16_t* length) const;
  void GetSecond(const std::uint8_t** data, std::uint16_t* length) const;
  // Appends the first run to the sink.
  ZBS_NODISCARD zbsStatus AppendFirst(zbsStringBase& sink) const;
  // Sets a string to a run (empty while unbound).
  ZBS_NODISCARD zbsStatus GetFirstText(zbsString& text) const;
  ZBS_NODISCARD zbsStatus GetSecondText(zbsString& text) const;

 private:
  std::uint16_t m_word = 0;
  std::uint16_t m_firstLength = 0;
  std::uint16_t m_secondLength = 0;
};

// Block 8000: a plain, unsorted record table of zfdTwoDataItem records.
class zfdTwoDataBlock8000 : public zfdTableBlock {
 public:
  explicit zfdTwoDataBlock8000(zfdFormDefBase* form) : zfdTableBlock(form, 8000, zfdRecordTable::kPlain, false, false) {}
};
