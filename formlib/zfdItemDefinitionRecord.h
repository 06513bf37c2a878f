// Record kind 52 ('4') of the interview item manager's routines: the
// definition of one interview item, and the typed entries at its end.
//
// Record, offsets from the kind byte, little-endian:
//   0      kind 52
//   1-4    L: byte length of the entry table at the end
//   5-8    numbers 1 to 4 (bytes)
//   9      kind-7 body present
//   10     text-pair set present
//   11     tail present
//   12-15  M: length of the embedded data
//   16     the kind-7 body when present; one code term (always); the
//          text-pair set when present; the tail when present (one code term
//          and a kind-51 body); M bytes of embedded data; the entry table,
//          a record table with a 16-bit offset index, L bytes.
//
// Entry head, 9 bytes: type (1-16), numbers 1-3 (bytes), number 4 (16-bit),
// number 5 (byte), text present, code present; then a counted text and one
// code term when present. Each type's own part follows the head:
//   1      32-bit length G and G bytes of a nested entry table
//   2      as 1; three bytes; a kind-8 body
//   3, 9   one byte; one code term
//   4      two counted texts
//   5, 6   one counted text
//   7      16-bit number
//   8      nothing
//   10     as 9; a 16-bit number
//   11     flag byte; one code term when the flag is non-zero
//   12     as 11; one code term
//   13     as 11; a typed value; a 16-bit number
//   14, 16 as 11; a typed value
//   15     as 11; a typed value; one byte
//
// Typed value: kind byte k; 1: count byte c, a plain table of code terms and,
// when c is not 0, a second one; 2: a kind-6 body; 3: a kind-8 body; 5: three
// bytes; any other kind nothing.
//
// Nothing is read outside the bytes the record was bound with: the entry
// table is bounded by L and a nested group by G, and a record or entry whose
// parts do not fit is left unbound.
#pragma once

#include <cstdint>
#include <memory>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTermVisitor.h"
#include "formlib/zfdTextPairSet.h"

// ---------------------------------------------------------------------------
// The value of entry types 13-16.
class zfdItemTypedValue : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 0 while unbound.
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }
  std::uint8_t GetValueKind() const { return IsBound() ? m_address[0] : 0; }

  // Kind 1: the count byte and the two tables (the second is left unbound
  // when the count is 0). False (table unbound) for other kinds.
  std::uint8_t GetListCount() const { return GetValueKind() == 1 ? m_address[1] : 0; }
  bool BindFirstList(zfdRecordTable& table) const;
  bool BindSecondList(zfdRecordTable& table) const;
  // Kinds 2 and 3: hands the body's address to the visitor; false for other
  // kinds.
  bool VisitBody(zfdTermVisitor& visitor) const;
  // Kind 5: number i (0-2); 0 for other kinds.
  std::uint16_t GetNumber(int i) const;

 private:
  std::uint32_t m_size = 0;
  std::uint32_t m_firstSize = 0;
};

// ---------------------------------------------------------------------------
// The head every entry begins with, and the base of the entry classes. An
// entry of type 8 is the head alone.
class zfdItemEntryHead : public zfdBlockItem {
 public:
  static constexpr std::uint32_t kHeadSize = 9;

  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // The head with its text and code, plus the type's own part; 0 while
  // unbound.
  std::uint32_t GetSize() const override { return IsBound() ? m_headSize + m_ownSize : 0; }
  std::uint32_t GetHeadSize() const { return IsBound() ? m_headSize : 0; }

  std::uint8_t GetType() const { return m_type; }
  // Numbers 1-5 (0 for any other n).
  std::uint16_t GetNumber(int n) const;
  bool HasText() const { return m_text != nullptr; }
  bool HasCode() const { return m_code != nullptr; }
  const std::uint8_t* GetTextAddress() const { return m_text; }
  const std::uint8_t* GetCodeAddress() const { return m_code; }
  // Hand the head's text or code to the visitor; false when absent.
  bool VisitText(zfdTermVisitor& visitor) const;
  bool VisitCode(zfdTermVisitor& visitor) const;
  // The head's text (empty when absent).
  ZBS_NODISCARD zbsStatus GetText(zbsString& text) const;

 protected:
  // Binds the type's own part at `at` (after the head) and answers its size
  // through *size; false when it does not fit. The head alone has none.
  virtual bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size);
  void Unbind();

  // Helpers for BindOwn: bind the item at `at`, move past it.
  static bool Step(zfdBlockItem& item, const std::uint8_t*& at, const std::uint8_t* end);
  static bool Fits(const std::uint8_t* at, const std::uint8_t* end, std::uint64_t size) {
    return zfdBlockItem::Fits(at, end, size);
  }

 private:
  const std::uint8_t* m_text = nullptr;
  const std::uint8_t* m_code = nullptr;
  std::uint32_t m_headSize = 0;
  std::uint32_t m_ownSize = 0;
  std::uint16_t m_numbers[5] = {0, 0, 0, 0, 0};
  std::uint8_t m_type = 0;
};

// Type 1: a nested group of entries.
class zfdItemEntryType1 : public zfdItemEntryHead {
 public:
  std::uint16_t GetNestedCount() const { return IsBound() ? m_nested.GetCount() : 0; }
  // The type byte of nested entry i; 0 when it cannot be bound or its type
  // is not 1-16.
  std::uint8_t GetNestedType(std::uint16_t i) const;
  // Binds the caller's entry to nested entry i; true when bound.
  bool BindNested(zfdBlockItem& item, std::uint16_t i) const;

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;
  // The nested group; `at` moves past it.
  bool BindGroup(const std::uint8_t*& at, const std::uint8_t* end);

 private:
  zfdRecordTable m_nested{zfdRecordTable::kIndex16, false, false};
};

// Type 2: a nested group, three bytes and a kind-8 body.
class zfdItemEntryType2 : public zfdItemEntryType1 {
 public:
  // Byte i (0-2) after the group.
  std::uint8_t GetExtraNumber(int i) const { return i >= 0 && i < 3 ? m_extra[i] : 0; }
  std::uint8_t GetSecondNumber() const { return m_extra[1]; }
  bool VisitBody(zfdTermVisitor& visitor) const;
  const zfdTermKind8Body& GetBody() const { return m_body; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  zfdTermKind8Body m_body;
  std::uint8_t m_extra[3] = {0, 0, 0};
};

// Types 3 and 9: one byte and one code term.
class zfdItemEntryType3 : public zfdItemEntryHead {
 public:
  std::uint8_t GetByte() const { return m_byte; }
  const zfdCodeTerm& GetOwnTerm() const { return m_term; }
  bool VisitOwnCode(zfdTermVisitor& visitor) const;

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  zfdCodeTerm m_term;
  std::uint8_t m_byte = 0;
};
class zfdItemEntryType9 : public zfdItemEntryType3 {};

// Type 10: as type 9, then a 16-bit number.
class zfdItemEntryType10 : public zfdItemEntryType9 {
 public:
  std::uint16_t GetWord() const { return m_word; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  std::uint16_t m_word = 0;
};

// Types 4, 5 and 6: counted texts (type 4 has two).
class zfdItemEntryType5 : public zfdItemEntryHead {
 public:
  bool VisitFirstText(zfdTermVisitor& visitor) const;
  const zfdCountedText& GetFirstText() const { return m_first; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;
  zfdCountedText m_first;
};
class zfdItemEntryType6 : public zfdItemEntryType5 {};
class zfdItemEntryType4 : public zfdItemEntryType5 {
 public:
  bool VisitSecondText(zfdTermVisitor& visitor) const;
  const zfdCountedText& GetSecondText() const { return m_second; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  zfdCountedText m_second;
};

// Type 7: a 16-bit number.
class zfdItemEntryType7 : public zfdItemEntryHead {
 public:
  std::uint16_t GetWord() const { return m_word; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  std::uint16_t m_word = 0;
};

// Type 8: the head alone.
class zfdItemEntryType8 : public zfdItemEntryHead {};

// Type 11: a flag byte and, when it is non-zero, a code term: the entry's
// second code after the head's. Base of types 12-16.
class zfdItemEntryType11 : public zfdItemEntryHead {
 public:
  std::uint8_t GetFlag() const { return m_flag; }
  // Hands the flagged term to the visitor; false when the flag is 0.
  bool VisitSecondCode(zfdTermVisitor& visitor) const;

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;
  // The type-11 part; `at` moves past it.
  bool BindFlagged(const std::uint8_t*& at, const std::uint8_t* end);

 private:
  zfdCodeTerm m_term;
  std::uint8_t m_flag = 0;
};

// Type 12: as type 11, then one code term.
class zfdItemEntryType12 : public zfdItemEntryType11 {
 public:
  bool VisitThirdCode(zfdTermVisitor& visitor) const;
  const zfdCodeTerm& GetThirdTerm() const { return m_third; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;

 private:
  zfdCodeTerm m_third;
};

// Types 13-16: as type 11, then a typed value; 13 adds a 16-bit number and
// 15 a byte.
class zfdItemEntryType14 : public zfdItemEntryType11 {
 public:
  const zfdItemTypedValue& GetValue() const { return m_value; }

 protected:
  bool BindOwn(const std::uint8_t* at, const std::uint8_t* end, std::uint32_t* size) override;
  // Bytes after the value: 2 for type 13, 1 for type 15.
  virtual std::uint32_t TrailerSize() const { return 0; }
  const std::uint8_t* m_trailer = nullptr;

 private:
  zfdItemTypedValue m_value;
};
class zfdItemEntryType16 : public zfdItemEntryType14 {};
class zfdItemEntryType13 : public zfdItemEntryType14 {
 public:
  std::uint16_t GetWord() const { return m_trailer ? zfdReadWord(m_trailer) : 0; }

 protected:
  std::uint32_t TrailerSize() const override { return 2; }
};
class zfdItemEntryType15 : public zfdItemEntryType14 {
 public:
  std::uint8_t GetByte() const { return m_trailer ? m_trailer[0] : 0; }

 protected:
  std::uint32_t TrailerSize() const override { return 1; }
};

// A new, unbound entry of the type (1-16); null for other types or when
// memory runs out.
std::unique_ptr<zfdItemEntryHead> zfdCreateItemEntry(std::uint8_t type);

// ---------------------------------------------------------------------------
class zfdItemDefinitionRecord : public zfdKindedRecord {
 public:
  static constexpr std::uint32_t kFixedSize = 16;

  zfdItemDefinitionRecord() : zfdKindedRecord(52) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 16 + the optional parts, code and data + L; 1 while unbound.
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 1; }

  // Numbers 1-4 (0 for any other n).
  std::uint8_t GetNumber(int n) const { return IsBound() && n >= 1 && n <= 4 ? m_address[4 + n] : 0; }

  // Hand a part's address to the visitor; false when the part is absent.
  bool VisitPath(zfdTermVisitor& visitor) const;      // the kind-7 body
  bool VisitCode(zfdTermVisitor& visitor) const;      // the first code term
  bool VisitTailCode(zfdTermVisitor& visitor) const;  // the tail's code term
  bool VisitTailItem(zfdTermVisitor& visitor) const;  // the tail's kind-51 body
  // Binds the caller's set (its owner and container are the caller's);
  // false when the record has none.
  bool BindTextPairSet(zfdTextPairSet& set) const;
  // The first byte of the embedded data; 0 without data.
  std::uint8_t GetDataFirstByte() const { return m_data ? m_data[0] : 0; }
  std::uint32_t GetDataLength() const { return m_data ? m_dataLength : 0; }
  // Binds the item to the embedded data (bounded by it); false without.
  bool BindData(zfdBlockItem& item) const;

  std::uint16_t GetEntryCount() const { return m_entries.GetCount(); }
  // The type byte of entry i; 0 when the entry cannot be bound or its type
  // is not 1-16.
  std::uint8_t GetEntryType(std::uint16_t i) const;
  // Binds the caller's entry to entry i; true when bound.
  bool BindEntry(zfdBlockItem& item, std::uint16_t i) const;

 private:
  void Clear();

  const std::uint8_t* m_path = nullptr;
  const std::uint8_t* m_code = nullptr;
  const std::uint8_t* m_pairs = nullptr;
  const std::uint8_t* m_tailCode = nullptr;
  const std::uint8_t* m_tailItem = nullptr;
  const std::uint8_t* m_data = nullptr;
  const std::uint8_t* m_recordEnd = nullptr;
  std::uint32_t m_dataLength = 0;
  std::uint32_t m_size = 1;
  zfdRecordTable m_entries{zfdRecordTable::kIndex16, false, false};
};
