// Records of compiled routines read by the base evaluation context of the
// calculation engine (kinds 1, 2, 4, 6 and 7), and two small items read by
// the review and calculation code.
//
// Each record is bound by the record walker to its kind byte; its own fields
// start at byte 1 and are little-endian. A record measures every part it
// holds with an item of the part's class and is left unbound when any part
// does not fit before the end of the bytes it was bound with.
//
//   kind 1  selector s; a kind-7 body (s = 0), a kind-4 body (s = 1) or a
//           kind-1 body (s = 2), no body for other selectors; one code term
//   kind 2  flag byte; 16-bit value; one code term when the flag is non-zero
//   kind 4  a kind-7 body; a kind-6 body
//   kind 6  one code term
//   kind 7  three 16-bit numbers
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdRecordWalker.h"

class zfdEvalRecordKind1 : public zfdKindedRecord {
 public:
  zfdEvalRecordKind1() : zfdKindedRecord(1) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 2 + the body + the term; 1 while unbound.
  std::uint32_t GetSize() const override { return m_size; }
  std::uint8_t GetSelector() const { return m_selector; }
  // Binds the caller's body item after the selector (unbound for a selector
  // without a body) and the term item after the body. False while the record
  // is unbound.
  bool BindParts(zfdBlockItem& body, zfdBlockItem& term) const;
  // The record's own body of the selector's kind; null for other selectors
  // and while unbound.
  const zfdBlockItem* GetBody() const;
  const zfdCodeTerm& GetTerm() const { return m_term; }

 private:
  void Unbind();
  zfdTermKind7Body m_path;
  zfdTermKind4Body m_field;
  zfdTermListBody m_call;
  zfdCodeTerm m_term;
  std::uint8_t m_selector = 0;
  std::uint32_t m_size = 1;
};

class zfdEvalRecordKind2 : public zfdKindedRecord {
 public:
  zfdEvalRecordKind2() : zfdKindedRecord(2) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // 4, plus the term when flagged.
  std::uint32_t GetSize() const override { return IsBound() ? 4 + (m_flag ? m_term.GetSize() : 0) : 1; }
  std::uint8_t GetFlag() const { return m_flag; }
  std::uint16_t GetValue() const { return m_value; }
  // Binds the item at the term; false (item unbound) when there is none.
  bool BindTerm(zfdBlockItem& item) const;
  // The term; unbound when the flag is 0.
  const zfdCodeTerm& GetTerm() const { return m_term; }

 private:
  zfdCodeTerm m_term;
  std::uint8_t m_flag = 0;
  std::uint16_t m_value = 0;
};

class zfdEvalRecordKind4 : public zfdKindedRecord {
 public:
  zfdEvalRecordKind4() : zfdKindedRecord(4) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_path.GetSize() + m_table.GetSize() : 1; }
  // Binds the first item at the kind-7 body and the second after it; false
  // while the record is unbound.
  bool BindParts(zfdBlockItem& first, zfdBlockItem& second) const;
  const zfdTermKind7Body& GetPath() const { return m_path; }
  const zfdTermTableBody& GetTable() const { return m_table; }

 private:
  zfdTermKind7Body m_path;
  zfdTermTableBody m_table;
};

class zfdEvalRecordKind6 : public zfdKindedRecord {
 public:
  zfdEvalRecordKind6() : zfdKindedRecord(6) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_term.GetSize() : 1; }
  bool BindTerm(zfdBlockItem& item) const;
  const zfdCodeTerm& GetTerm() const { return m_term; }

 private:
  zfdCodeTerm m_term;
};

class zfdEvalRecordKind7 : public zfdKindedRecord {
 public:
  zfdEvalRecordKind7() : zfdKindedRecord(7) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 7 : 1; }
  // Number i (0-2); 0 while unbound.
  std::uint16_t GetNumber(int i) const { return IsBound() && i >= 0 && i < 3 ? m_numbers[i] : 0; }

 private:
  std::uint16_t m_numbers[3] = {0, 0, 0};
};

// Two 16-bit numbers read by the review code; Bind sets the presence flag.
class zfdWordPairFlag : public zfdWordPairItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  bool IsPresent() const { return m_present != 0; }

 private:
  std::uint16_t m_present = 0;
};

// A plain record table, count big-endian, of kind-4 bodies (5 bytes each).
class zfdKind4BodyTable : public zfdRecordTable {
 public:
  zfdKind4BodyTable() : zfdRecordTable(kPlain, false, true) {}
  // Binds the body to element n (unbound beyond the count).
  void BindBody(std::uint16_t n, zfdTermKind4Body& body) const { BindRecord(n, body); }
};
