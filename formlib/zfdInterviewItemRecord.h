// Interview item records: the compiled form of one interview item as the
// record blocks of an interview item set hold it, and the named-entry
// records of the same sets.
//
// Item record, little-endian:
//   2      head word: the index, within its set, of the record block
//   n+1    name, ended by a zero byte
//   5      values 0-4, one byte each (0 and 1 widened to 32 bits, 2-4 to 16)
//   5      present flags: first, second and third text, code, number table
//   m+1    each present text, ended by a zero byte, in that order
//   var    code: a kind-8 term body, when present
//   var    number table, when present: a record table with a 16-bit offset
//          index, count and offsets big-endian, of keyed number lists
//   var    prompt parts: a plain record table of prompt-part items
//   var    first, second and third text list: plain tables of counted texts
//
// Keyed number list: an eight-character key, a 16-bit count n and n
// ascending 16-bit numbers. Prompt part: a 16-bit word, 0xFFFF followed by a
// zero-terminated literal text, any other value a reference number.
//
// A record whose name or texts have no terminator, or whose parts do not fit
// before the end of the bytes it was bound with, is left unbound.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTermVisitor.h"

// A block item whose element is one 16-bit word: the head of the records
// of an item set, naming the record block that holds the record.
class zfdRecordHeadWord : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return 2; }
  std::uint16_t GetHeadWord() const { return m_head; }

 protected:
  std::uint16_t m_head = 0;
};

// A record table with a 16-bit offset index whose count and offsets are
// big-endian.
class zfdBigEndianTable : public zfdRecordTable {
 public:
  zfdBigEndianTable() : zfdRecordTable(kIndex16, false, true) {}
};

// Element of a number table.
class zfdKeyedNumberList : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 2n + 10; 10 while unbound.
  std::uint32_t GetSize() const override { return 10 + 2 * std::uint32_t{m_count}; }
  // Orders by key.
  int Compare(const zbsObject* other) const override;

  // The key (blanks while unbound).
  void GetKey(zbsId8* key) const;
  std::uint16_t GetCount() const { return m_count; }
  // Stores number i and answers true when i is below the count.
  bool GetAt(std::uint16_t i, std::uint16_t* out) const;
  // The 1-based position of the value among the ascending numbers (unsigned
  // binary search); 0 when it is not listed.
  std::uint16_t Find(std::uint16_t value) const;

 private:
  std::uint16_t m_count = 0;
};

// Element of the prompt-part list.
class zfdPromptPartItem : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kLiteral = 0xFFFF;
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 2, or the literal's length + 3.
  std::uint32_t GetSize() const override { return 2 + (m_reference == kLiteral ? m_length + 1 : 0); }
  // The word: 0xFFFF for a literal part, else the reference number.
  std::uint16_t GetReference() const { return m_reference; }
  // Assigns the literal text (empty for a reference).
  ZBS_NODISCARD zbsStatus GetText(zbsString& text) const;

 private:
  std::uint16_t m_reference = 0;
  std::uint32_t m_length = 0;
};

class zfdInterviewItemRecord : public zfdRecordHeadWord {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Every part from the head word to the end of the third text list; 2
  // while unbound.
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 2; }
  // Orders two records by name, byte by byte.
  int Compare(const zbsObject* other) const override;

  // The name (empty while unbound).
  const char* GetName() const { return m_name ? m_name : ""; }
  // A new string holding the name; null and kNoMemory when memory runs out.
  std::unique_ptr<zbsString> NewNameString(zbsStatus* status) const;
  // A new string holding the first or third text; null with the status
  // untouched when that text is absent, null and kNoMemory when memory runs out.
  std::unique_ptr<zbsString> NewFirstTextString(zbsStatus* status) const { return NewString(status, m_texts[0]); }
  std::unique_ptr<zbsString> NewThirdTextString(zbsStatus* status) const { return NewString(status, m_texts[2]); }
  // The texts themselves; null when absent.
  const char* GetText(int n) const { return n >= 0 && n < 3 ? m_texts[n] : nullptr; }

  // Assign text n of the first or second text list; an index beyond the
  // list gives an empty text.
  ZBS_NODISCARD zbsStatus GetFirstListText(std::uint16_t n, zbsString& text) const { return ListText(0, n, text); }
  ZBS_NODISCARD zbsStatus GetListText(std::uint16_t n, zbsString& text) const { return ListText(1, n, text); }
  // The number of texts in the first, second and third lists.
  std::uint16_t GetFirstListCount() const { return m_lists[0].GetCount(); }
  std::uint16_t GetEntryCount() const { return m_lists[1].GetCount(); }
  std::uint16_t GetThirdListCount() const { return m_lists[2].GetCount(); }
  // Text n of the third list as an identifier (blanks beyond the list).
  void GetThirdListKey(std::uint16_t n, zbsId8* key) const;

  std::uint16_t GetPartCount() const { return m_parts.GetCount(); }
  // Binds part n; 5 (part unbound) when n is not below the count.
  ZBS_NODISCARD zbsStatus BindPart(std::uint16_t n, zfdPromptPartItem& part) const;

  // Hands the code's address to the visitor; false without code.
  bool VisitCode(zfdTermVisitor& visitor) const;
  const std::uint8_t* GetCodeAddress() const { return m_code; }
  // Binds the table to the number table; false (unbound) without one.
  bool BindTable(zfdBigEndianTable& table) const;

  std::uint32_t GetValue0() const { return m_value0; }
  std::uint32_t GetValue1() const { return m_value1; }
  std::uint16_t GetValue2() const { return m_values[0]; }
  std::uint16_t GetValue3() const { return m_values[1]; }
  std::uint16_t GetValue4() const { return m_values[2]; }

 private:
  void Clear();
  std::unique_ptr<zbsString> NewString(zbsStatus* status, const char* text) const;
  ZBS_NODISCARD zbsStatus ListText(int list, std::uint16_t n, zbsString& text) const;

  const char* m_name = nullptr;
  const char* m_texts[3] = {nullptr, nullptr, nullptr};
  const std::uint8_t* m_code = nullptr;
  const std::uint8_t* m_table = nullptr;
  std::uint32_t m_size = 2;
  std::uint32_t m_value0 = 0;
  std::uint32_t m_value1 = 0;
  std::uint16_t m_values[3] = {0, 0, 0};
  zfdRecordTable m_parts{zfdRecordTable::kPlain, false, false};
  zfdRecordTable m_lists[3] = {zfdRecordTable(zfdRecordTable::kPlain, false, false),
                               zfdRecordTable(zfdRecordTable::kPlain, false, false),
                               zfdRecordTable(zfdRecordTable::kPlain, false, false)};
};

// The head word and one named entry item.
class zfdNamedEntryRecord : public zfdRecordHeadWord {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return 2 + m_entry.GetSize(); }
  const zfdNamedEntryItem& GetEntry() const { return m_entry; }

 private:
  zfdNamedEntryItem m_entry;
};
