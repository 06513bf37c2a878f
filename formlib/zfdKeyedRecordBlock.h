// Blocks whose records are found by a 16-bit key (a field number, a line
// number, a code), the field-label block 2100 built on them, the word list
// 1510, and the block items that hold eight-character keys.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdTableBlock.h"

// Binds a record that begins with a 16-bit key: the key is copied and the
// caller's item is bound to the bytes after it. Its size is 2 plus the
// caller's item's.
class zfdKeyedItem : public zfdBlockItem {
 public:
  explicit zfdKeyedItem(zfdBlockItem& item) : m_item(item) {}
  std::uint32_t GetSize() const override { return 2 + m_item.GetSize(); }
  // Unbound (and the caller's item unbound) when the key or the item does
  // not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetKey() const { return m_key; }

 private:
  std::uint16_t m_key = 0;
  zfdBlockItem& m_item;
};

// A record table (kind 1 unless given) of records {16-bit key, item}, kept
// in rising key order.
class zfdIndexedTextBlock : public zfdTableBlock {
 public:
  zfdIndexedTextBlock(zfdFormDefBase* form, std::uint16_t blockId, std::int32_t kind = 1)
      : zfdTableBlock(form, blockId, kind, false, false) {}
  // 0 with the item bound to the record of the key, 200 when there is none,
  // 120 when a record does not fit the block. A table with an offset index
  // is searched binary; a plain one is walked until a key not below the
  // sought one.
  ZBS_NODISCARD zbsStatus Find(std::uint16_t key, zfdBlockItem& item) const;
};

// Block 2100: the field labels, keyed by field number.
class zfdFieldLabelsBlock : public zfdIndexedTextBlock {
 public:
  explicit zfdFieldLabelsBlock(zfdFormDefBase* form) : zfdIndexedTextBlock(form, 2100) {}
  ZBS_NODISCARD zbsStatus GetLabel(std::uint16_t field, zfdBlockItem& item) const { return Find(field, item); }
};

// A fixed table of records {16-bit key, item} sorted by key.
class zfdKeyedRecordBlock : public zfdFixedTableBlock {
 public:
  zfdKeyedRecordBlock(zfdFormDefBase* form, std::uint16_t blockId) : zfdFixedTableBlock(form, blockId, false, false) {}
  // Binary search: 0 with the item bound to the record of the key, 200 when
  // none (also for an empty or unopened table), 120 when the record does not
  // fit the block.
  ZBS_NODISCARD zbsStatus Find(std::uint16_t key, zfdBlockItem& item) const;
  ZBS_NODISCARD zbsStatus FindByKey(std::uint16_t key, zfdBlockItem& item) const { return Find(key, item); }
};

// Block 1510: a 16-bit count n and n 16-bit words.
class zfdWordListBlock : public zfdDataBlock {
 public:
  explicit zfdWordListBlock(zfdFormDef* form);
  ~zfdWordListBlock() override;
  // The first open fetches the block. A form without the block answers 0
  // (and no words) when it has no tables, zfd::kNoBlock when it has tables. Opens
  // nest; 120 when the words do not fit the block.
  ZBS_NODISCARD zbsStatus Open() override;
  // The last close releases the block.
  ZBS_NODISCARD zbsStatus Close() override;
  std::uint16_t GetOpenCount() const { return m_opens; }
  // 0 when not open.
  std::uint16_t GetWordCount() const;
  // Word n for 1 to the count, the count for 0, 0 above the count.
  std::uint16_t GetWord(std::uint16_t n) const;

 private:
  zfdFormDef* m_form;
  std::uint16_t m_opens = 0;
  bool m_fetched = false;
};

// --- eight-character key items ---------------------------------------------------------

// Two keys back to back.
class zfdKeyPairItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2100;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 16; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  const zbsId8& GetFirst() const { return m_first; }
  const zbsId8& GetSecond() const { return m_second; }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
};

// One key of eight bytes, ordered by the key.
class zfdKeyItem : public zfdBlockItem {
 public:
  zfdKeyItem() = default;
  explicit zfdKeyItem(const zbsId8& key) : m_key(key) {}
  std::uint32_t GetSize() const override { return 8; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Against another key item's key.
  int Compare(const zbsObject* other) const override;
  const zbsId8& GetKey() const { return m_key; }
  void SetKey(const zbsId8& key) { m_key = key; }

 protected:
  zbsId8 m_key;
};

// The two members of a two-key record.
class zfdFirstKeyItem : public zfdKeyItem {
 public:
  using zfdKeyItem::zfdKeyItem;
};
class zfdSecondKeyItem : public zfdKeyItem {
 public:
  using zfdKeyItem::zfdKeyItem;
};

// A counted key: a length byte k and k characters, of which the first eight
// make the key. Its size is 1 + k.
class zfdKeyTextItem : public zfdKeyItem {
 public:
  using zfdKeyItem::zfdKeyItem;
  std::uint32_t GetSize() const override { return 1u + m_length; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint8_t GetLength() const { return m_length; }

 private:
  std::uint8_t m_length = 0;
};
// The same item in the key tables of the list blocks.
class zfdListKeyTextItem : public zfdKeyTextItem {
 public:
  using zfdKeyTextItem::zfdKeyTextItem;
};
