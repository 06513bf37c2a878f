// zfdNamedEntryItem: an entry of a table of routines, carrying a compiled
// record block together with its name.
//
//   0   16-bit offset A from the entry start (the parameter table)
//   2   16-bit offset B from the entry start (the local table)
//   4   16-bit offset R from the entry start of the compiled record block
//   6, 8, 10   16-bit words
//   12  has-name byte
//   13  when has-name is non-zero: the name, zero-terminated
//   then a count byte, and when it is non-zero a record table (16-bit offset
//   index) of sub-records
// The entry ends with its record block: its size is R plus the block's size.
// Numbers are little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdRecordWalker.h"

class zfdNamedEntryItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 1202;

  zfdNamedEntryItem() = default;
  // An entry holding only a name, as the key of a search.
  explicit zfdNamedEntryItem(const char* name) : m_key(name ? name : ""), m_name(m_key.c_str()) {}
  zfdNamedEntryItem(const zfdNamedEntryItem&) = delete;
  zfdNamedEntryItem& operator=(const zfdNamedEntryItem&) = delete;

  std::uint16_t GetTypeId() const override { return kTypeId; }
  // Orders two entries by their names, byte by byte; an entry without a
  // name orders as the empty name.
  int Compare(const zbsObject* other) const override;

  // Binds the entry; it stays unbound when its header, name, sub-record
  // index or record block does not fit before `end`.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }

  // Bind the item at offset A, B or R, within the entry.
  bool BindAtFirstOffset(zfdBlockItem& item) const { return BindAt(0, item); }
  bool BindAtSecondOffset(zfdBlockItem& item) const { return BindAt(2, item); }
  bool BindAtHeaderOffset(zfdBlockItem& item) const { return BindAt(4, item); }
  // Binds a walker to the entry's record block.
  bool BindAtHeaderOffset(zfdRecordWalker& walker) const;

  std::uint16_t GetWord6() const { return Word(6); }
  std::uint16_t GetWord8() const { return Word(8); }
  std::uint16_t GetWord10() const { return Word(10); }
  // The name; null when the entry has none.
  const char* GetName() const { return m_name; }
  // The count byte; 0 while unbound.
  std::uint8_t GetCount() const { return m_count; }
  // Binds the item to sub-record n through the offset index (unbound when n
  // is not below the table's count or the entry has no sub-records).
  void BindSubRecord(std::uint16_t n, zfdBlockItem& item) const;

 private:
  bool BindAt(int offsetField, zfdBlockItem& item) const;
  const std::uint8_t* EntryEnd() const { return m_address + m_size; }

  std::string m_key;
  const char* m_name = nullptr;
  std::uint32_t m_size = 0;
  std::uint8_t m_count = 0;
  zfdRecordTable m_table{zfdRecordTable::kIndex16};
};
