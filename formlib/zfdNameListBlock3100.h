// Name lists and name indexes of a form definition's calculation data.
//
// Block 3100: a sorted fixed table of eight-character names (the forms a
// calculation pass looks up); its count follows the block's byte order.
// Block 3105: a plain record table of {16-bit key, eight-character name, a
// text of one length byte}; count and keys follow the block's byte order.
// Block 3110: a 16-bit version word 2, then a sorted record table with
// 32-bit offsets of named tables, each a counted name and a sorted record
// table with 32-bit offsets of named lists, each a counted name and a fixed
// table of byte pairs. Counted names are a length byte and the characters,
// of which the first eight make the name.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdKeyedRecordBlock.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTableBlock.h"

// An eight-character name, with a 16-bit tag given when the item is made.
class zfdNameItem : public zfdKeyItem {
 public:
  explicit zfdNameItem(std::uint16_t tag = 0) : m_tag(tag) {}
  zfdNameItem(const zbsId8& name, std::uint16_t tag) : zfdKeyItem(name), m_tag(tag) {}
  std::uint16_t GetTag() const { return m_tag; }

 private:
  std::uint16_t m_tag;
};

class zfdNameListBlock3100 : public zfdFixedTableBlock {
 public:
  zfdNameListBlock3100(zfdFormDefBase* form, bool bigEndian) : zfdFixedTableBlock(form, 3100, true, bigEndian) {}
  zbsStatus Open() override;
  zbsStatus Close() override;
  // The eight bytes of name n; null when n is not below the count, the name
  // lies outside the block or the block is not open.
  const char* GetName(std::uint16_t n) const;
  // Binary search: true with the name's position.
  bool Find(const zbsId8& name, std::uint16_t* index = nullptr) const;

 private:
  const std::uint8_t* m_data = nullptr;
};

// {16-bit key, eight-character name, length byte n and n characters}: 11 + n
// bytes.
class zfdKeyedNameText : public zfdBlockItem {
 public:
  explicit zfdKeyedNameText(bool bigEndian = false) : m_bigEndian(bigEndian) {}
  std::uint32_t GetSize() const override { return IsBound() ? 11u + m_address[10] : 0; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetKey() const { return m_key; }
  // The name, and the text item bound to the text at byte 10.
  void GetNameAndText(zbsId8* name, zfdCountedText& text) const;
  // The text's characters, exactly as many as its length byte says.
  zbsStatus GetText(zbsString& text) const;

 private:
  bool m_bigEndian;
  std::uint16_t m_key = 0;
};

class zfdKeyedNameTextBlock3105 : public zfdTableBlock {
 public:
  zfdKeyedNameTextBlock3105(zfdFormDefBase* form, bool bigEndian)
      : zfdTableBlock(form, 3105, zfdRecordTable::kPlain, false, bigEndian), m_bigEndian(bigEndian) {}
  // An item for the records of this block.
  zfdKeyedNameText MakeItem() const { return zfdKeyedNameText(m_bigEndian); }

 private:
  bool m_bigEndian;
};

// Two bytes, read one by one.
class zfdBytePairItem : public zfdBlockItem {
 public:
  std::uint32_t GetSize() const override { return 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 2); }
  void GetBytes(std::uint8_t* first, std::uint8_t* second) const;
};

// A counted name and a fixed table of byte pairs.
class zfdNamedWordList : public zfdKeyTextItem {
 public:
  std::uint32_t GetSize() const override { return IsBound() ? 1u + GetLength() + 2 + 2u * m_pairs.GetCount() : 0; }
  // Unbound when the name or the pairs do not fit before the end.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetCount() const { return m_pairs.GetCount(); }
  void ResetWalk() { m_pairs.ResetWalk(); }
  int Next(zfdBytePairItem& item) { return m_pairs.Next(item); }

 private:
  zfdFixedTable m_pairs{false, false};
};

// A counted name and a sorted record table (32-bit offsets) of named lists.
class zfdNamedWordListTable : public zfdKeyTextItem {
 public:
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }
  // Unbound when the name, the table or any of its lists does not fit.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint16_t GetCount() const { return m_lists.GetCount(); }
  // Binary search for the list of that name: true with the list bound.
  bool Find(const zbsId8& name, zfdNamedWordList& list) const;
  // Binds list n (in name order); false when n is not below the count.
  bool GetList(std::uint16_t n, zfdNamedWordList& list) const {
    m_lists.BindRecord(n, list);
    return list.IsBound();
  }

 private:
  zfdRecordTable m_lists{zfdRecordTable::kIndex32, true, false};
  std::uint32_t m_size = 0;
};

class zfdNameIndexBlock3110 : public zfdDataBlock {
 public:
  static constexpr std::uint16_t kVersion = 2;
  explicit zfdNameIndexBlock3110(zfdFormDefBase* form) : zfdDataBlock(form, 3110) {}
  // The fetch's status; 203 without data; 215 (closed) for a version word
  // other than 2; 120 (closed) when the table does not fit the block.
  zbsStatus Open() override;
  zbsStatus Close() override;
  std::uint16_t GetCount() const { return m_tables.GetCount(); }
  // Binary search for the named table: true with it bound.
  bool FindList(const zbsId8& name, zfdNamedWordListTable& table) const;
  // Binds table n (in name order); false when n is not below the count.
  bool GetTable(std::uint16_t n, zfdNamedWordListTable& table) const {
    m_tables.BindRecord(n, table);
    return table.IsBound();
  }

 private:
  zfdRecordTable m_tables{zfdRecordTable::kIndex32, true, false};
};
