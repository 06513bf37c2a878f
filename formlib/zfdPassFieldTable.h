// Which fields each calculation pass reads.
//
// The calculation engine names its passes with eight-character tags and
// keeps, for a form, a sorted table of (pass tag, field name) pairs and sorted
// sets of 16-bit field indices. Both are bound to the engine's own bytes; the
// items through which they are searched are the process-wide shared items of
// zfdSharedItems.h, one element item and one key item per byte order, so a
// lookup allocates nothing.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"

class zfdFormDef;

namespace zfdPass {
// The pass tags, by index: 0 the whole form, 1 the form's data, 2 and 3 the
// two form passes the calculation engine runs. Lookups that find nothing for
// a pass fall back to tag 0.
inline constexpr const char* kTags[4] = {"__STFM__", "__FMDP__", "__FMCDP_", "__FMDDP_"};
inline constexpr int kFallback = 0;
// The tag of an index 0-3 (tag 0 for any other index).
zbsId8 GetTag(int index);
}  // namespace zfdPass

// A 16-bit number whose byte order is fixed when the item is made.
class zfdSwappedWordItem : public zfdBlockItem {
 public:
  explicit zfdSwappedWordItem(bool bigEndian = false, std::uint16_t value = 0)
      : m_value(value), m_bigEndian(bigEndian) {}
  std::uint32_t GetSize() const override { return 2; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Orders by value, unsigned.
  int Compare(const zbsObject* other) const override;

  std::uint16_t GetValue() const { return m_value; }
  void SetValue(std::uint16_t value) { m_value = value; }
  bool IsBigEndian() const { return m_bigEndian; }

 private:
  std::uint16_t m_value;
  bool m_bigEndian;
};

// Two eight-character names: a pass tag and a field name (16 bytes). The flag
// is the byte order of the table the item serves; the names themselves have
// none.
class zfdNamePairItem : public zfdBlockItem {
 public:
  explicit zfdNamePairItem(std::uint16_t flag = 0) : m_flag(flag) {}
  std::uint32_t GetSize() const override { return 16; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Orders by tag, then field name, byte by byte.
  int Compare(const zbsObject* other) const override;

  const zbsId8& GetTag() const { return m_tag; }
  const zbsId8& GetField() const { return m_field; }
  void Set(const zbsId8& tag, const zbsId8& field) {
    m_tag = tag;
    m_field = field;
  }
  std::uint16_t GetFlag() const { return m_flag; }

 private:
  zbsId8 m_tag;
  zbsId8 m_field;
  std::uint16_t m_flag;
};

// A sorted fixed table of 16-bit field indices.
class zfdFieldIndexSet : public zbsObject {
 public:
  explicit zfdFieldIndexSet(bool bigEndian = false) : m_table(true, bigEndian), m_bigEndian(bigEndian) {}
  // Binds the set to its bytes (count, then the indices); reads nothing at
  // or past `end`.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) { m_table.Bind(address, end); }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  bool IsBigEndian() const { return m_bigEndian; }

  void Reset() { m_table.ResetWalk(); }
  // The next index of the walk; 0 after the last.
  std::uint16_t Next();
  // Binary search: true with the index's position.
  bool Find(std::uint16_t index, std::uint16_t* position = nullptr) const;

 private:
  zfdFixedTable m_table;
  bool m_bigEndian;
};

// A fixed table of (pass tag, field name) pairs sorted by tag, then field.
class zfdPassFieldTable : public zbsObject {
 public:
  explicit zfdPassFieldTable(bool bigEndian = false) : m_table(true, bigEndian), m_bigEndian(bigEndian) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) { m_table.Bind(address, end); }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  bool IsBigEndian() const { return m_bigEndian; }

  // Copies pair n out; false (names untouched) when n is not below the count
  // or the pair lies outside the bytes.
  bool GetPair(zbsId8* tag, zbsId8* field, std::uint16_t n) const;
  // Linear search for the first pair of the tag: true with its position.
  bool FindTag(const zbsId8& tag, std::uint16_t* position) const;
  // Binary search for the pair: true with its position.
  bool FindPair(const zbsId8& tag, const zbsId8& field, std::uint16_t* position = nullptr) const;

  // Whether a field that the table lists for the pass of pair `start` is in
  // the set. The pairs from `start` on are tested while they carry start's
  // tag; when none is in the set and withFallback is given, the pairs of the
  // fallback tag "__STFM__" are tested the same way. A field counts when the
  // form defines it and its index is in the set. The status is set to 0
  // first; a failure to lock the form's directories is stored and answers
  // false, as does a start beyond the pairs (5).
  bool PassUsesFields(zbsStatus* status, zfdFormDef* form, const zfdFieldIndexSet& set, std::uint16_t start,
                      bool withFallback) const;

 private:
  // Tests the run of pairs of one tag from `start`.
  bool RunUsesFields(zfdFormDef* form, const zfdFieldIndexSet& set, std::uint16_t start) const;

  zfdFixedTable m_table;
  bool m_bigEndian;
};
