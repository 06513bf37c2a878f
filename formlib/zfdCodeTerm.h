// Compiled rule code: code terms and their bodies.
//
// A code term is one kind byte followed by a body whose layout depends on the
// kind; a term carries no length, so readers step from term to term by the
// size its body measures. Bodies nest: they hold further terms, tables of
// terms and path elements, so measuring a term walks everything inside it.
//
//   kind 1   zfdTermListBody     32-bit operation code; table of argument terms
//   kind 2   zfdTermKind2Body    two unread bytes; 16-bit number
//   kind 3   zfdTextTermBody     literal-type byte; counted text
//   kind 4   zfdTermKind4Body    byte; two 16-bit words
//   kind 5   zfdTermKind5Body    16-bit number
//   kind 6   zfdTermTableBody    table of path elements
//   kind 7   zfdTermKind7Body    has-head byte; optional head; table of path elements
//   kind 8   zfdTermKind8Body    has-name, has-index bytes; optional name text and
//                                index term; table of path elements
//   kind 9   zfdTermKind9Body    rich text (zfdTermKind9Body.h)
//   kind 10  zfdTermKind10Body   path element: has-index, copy-from-path, name,
//                                index term when has-index is 1
//   kind 51  zfdTermKind51Body   sub-kind byte and a sub-body by sub-kind
// Any other kind has no body: the term is its kind byte alone.
//
// Tables here are unsorted little-endian record tables of layout 0 (count,
// records), except the terms of kind-51 sub-kinds 5-7, whose table has a
// 16-bit offset index. Numbers are little-endian.
//
// Every item is bound with the end of the bytes it may read. A term whose
// body, or anything nested in it, does not fit before that end is left
// unbound, and so is a term nested more than kMaxTermDepth deep; a malformed
// term therefore reads as missing instead of running past its block.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsId8.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdTermVisitor.h"

// How deeply terms may nest inside one another while being measured.
inline constexpr int kMaxTermDepth = 256;

// Measures a whole record table of the given kind at `address`, each record
// through `item`: true and the table's size when the count, the index and
// every record lie before `end`, else false. The item is left bound to the
// last record.
bool zfdMeasureTable(const std::uint8_t* address, const std::uint8_t* end, std::int32_t kind,
                     zfdBlockItem& item, std::uint32_t* size);

// ---------------------------------------------------------------------------
// zfdCodeTerm: one term. GetSize is 1 plus the size of the body (1 for kinds
// without a body, and 1 while unbound).
class zfdCodeTerm : public zfdBlockItem {
 public:
  zfdCodeTerm() = default;
  zfdCodeTerm(const std::uint8_t* address, const std::uint8_t* end) { Bind(address, end); }

  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }
  // The kind byte; 0 while unbound.
  std::uint8_t GetKind() const { return IsBound() ? m_address[0] : 0; }
  // Binds the item to the byte after the kind; answers whether it bound.
  bool BindBody(zfdBlockItem& item) const;

  // Whether the kind has a body (1-10 and 51).
  static bool HasBody(std::uint8_t kind) { return (kind >= 1 && kind <= 10) || kind == 51; }
  // A new, unbound body item of the kind's class; null for kinds without a
  // body or when memory runs out.
  static std::unique_ptr<zfdBlockItem> CreateBody(std::uint8_t kind);

 private:
  std::uint32_t m_size = 1;
};

// ---------------------------------------------------------------------------
// Bodies. Each is constructed unbound, bound to the byte after the kind and
// answers its size (0 while unbound).

// Kind 1: a call of a built-in operation with its arguments.
class zfdTermListBody : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 4 + m_tableSize : 0; }
  // The 32-bit operation code: group in the high 16 bits, operation in the low.
  std::uint32_t GetOperationCode() const { return IsBound() ? zfdReadLong(m_address) : 0; }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  void StartWalk() { m_table.StartWalk(); }
  // Binds the term item to the next argument; 0 after the last.
  int Next(zfdBlockItem& item) { return m_table.Next(item); }

 private:
  zfdRecordTable m_table;
  std::uint32_t m_tableSize = 0;
};

// Kind 2: an integer constant.
class zfdTermKind2Body : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 1200;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 4); }
  std::uint32_t GetSize() const override { return IsBound() ? 4 : 0; }
  std::uint16_t GetNumber() const { return IsBound() ? zfdReadWord(m_address + 2) : 0; }
};

// Kind 3: a literal written as text. Literal types: 0 no value, 1 a number,
// 2 a text, 3 a value cell of type 4 made from the text.
class zfdTextTermBody : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 1201;
  std::uint16_t GetTypeId() const override { return kTypeId; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_text.GetSize() : 0; }
  std::uint8_t GetLiteralType() const { return m_literalType; }
  const zfdCountedText& GetText() const { return m_text; }
  ZBS_NODISCARD zbsStatus AssignText(zbsString& string) const { return m_text.AssignTo(string); }

 private:
  std::uint8_t m_literalType = 0;
  zfdCountedText m_text;
};

// Kind 4: a reference to a field value of the running routine.
class zfdTermKind4Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 5); }
  std::uint32_t GetSize() const override { return IsBound() ? 5 : 0; }
  std::uint8_t GetByte() const { return IsBound() ? m_address[0] : 0; }
  std::uint16_t GetFirstWord() const { return IsBound() ? zfdReadWord(m_address + 1) : 0; }
  std::uint16_t GetSecondWord() const { return IsBound() ? zfdReadWord(m_address + 3) : 0; }
  // Orders two kind-4 bodies by their byte.
  int Compare(const zbsObject* other) const override;
};

// Kind 5: a number the evaluating context resolves.
class zfdTermKind5Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { Accept(address, end, 2); }
  std::uint32_t GetSize() const override { return IsBound() ? 2 : 0; }
  std::uint16_t GetNumber() const { return IsBound() ? zfdReadWord(m_address) : 0; }
};

// Kind 10: one element of a form path: has-index byte, copy-from-path byte,
// the eight-character form name, and the index term when has-index is 1.
// Stored without a kind byte inside the tables of kinds 6, 7 and 8.
class zfdTermKind10Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }
  void GetName(zbsId8* name) const;
  // Binds the term to the index term; true when the element has one.
  bool BindIndexTerm(zfdCodeTerm& term) const;
  std::uint8_t GetCopyFromPath() const { return IsBound() ? m_address[1] : 0; }
  bool HasIndex() const { return IsBound() && m_address[0] == 1; }

 private:
  std::uint32_t m_size = 0;
};

// Kind 6: a form path.
class zfdTermTableBody : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? m_tableSize : 0; }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  void StartWalk() { m_table.StartWalk(); }
  // Binds a zfdTermKind10Body to the next path element; 0 after the last.
  int Next(zfdBlockItem& item) { return m_table.Next(item); }

 private:
  zfdRecordTable m_table;
  std::uint32_t m_tableSize = 0;
};

// The optional first element of a kind-7 path: name, copy-from-path byte,
// has-index byte, and the index term when has-index is 1.
class zfdTermKind7Head : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }
  void GetName(zbsId8* name) const;
  bool BindIndexTerm(zfdCodeTerm& term) const;
  std::uint8_t GetCopyFromPath() const { return IsBound() ? m_address[8] : 0; }

 private:
  std::uint32_t m_size = 0;
};

// Kind 7: a form path with an optional first element.
class zfdTermKind7Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_headSize + m_tableSize : 0; }
  // Binds the item to the head when there is one; answers the has-head byte.
  std::uint8_t BindHead(zfdBlockItem& item) const;
  // Binds a zfdTermTableBody (or any table item) to the path elements.
  void BindPath(zfdBlockItem& item) const;

 private:
  std::uint32_t m_headSize = 0;
  std::uint32_t m_tableSize = 0;
};

// Kind 8: a named table with an optional index term and a form path.
class zfdTermKind8Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 2 + m_nameSize + m_termSize + m_tableSize : 0; }
  // Sets the name from the name text when there is one; answers the
  // has-name byte.
  std::uint8_t GetName(zbsId8* name) const;
  // Binds the term to the index term when there is one; answers the
  // has-index byte.
  std::uint8_t BindIndexTerm(zfdCodeTerm& term) const;
  void BindPath(zfdBlockItem& item) const;

 private:
  std::uint32_t m_nameSize = 0;
  std::uint32_t m_termSize = 0;
  std::uint32_t m_tableSize = 0;
};

// Binds the kind-8 body of the term it is shown (an item's code term).
class zfdCodeBodyBinder : public zfdTermVisitor {
 public:
  void VisitTerm(const std::uint8_t* address, const std::uint8_t* end) override { body.Bind(address, end); }
  zfdTermKind8Body body;
};

// Kind 51: a composite term whose sub-kind selects its shape: 1 a kind-4
// body; 2 a kind-1 body; 3, 4 a counted text; 5, 6, 7 a counted text and a
// table of terms with a 16-bit offset index; other sub-kinds nothing.
class zfdTermKind51Body : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? m_size : 0; }
  std::uint8_t GetSubKind() const { return m_subKind; }
  // Binds the item to the byte after the sub-kind (the sub-body).
  bool BindSubBody(zfdBlockItem& item) const;
  // Sub-kinds 3-7: the counted text (unbound for other sub-kinds).
  const zfdCountedText& GetText() const { return m_text; }
  // Sub-kinds 5-7: the table of terms (unbound otherwise).
  const zfdRecordTable& GetTable() const { return m_table; }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  void StartWalk() { m_table.StartWalk(); }
  int Next(zfdBlockItem& item) { return m_table.Next(item); }
  // Binds the term item to term n through the offset index.
  void BindTerm(std::uint16_t n, zfdBlockItem& item) const { m_table.BindRecord(n, item); }

 private:
  std::uint8_t m_subKind = 0;
  std::uint32_t m_size = 0;
  zfdCountedText m_text;
  zfdRecordTable m_table{zfdRecordTable::kIndex16};
};

// ---------------------------------------------------------------------------
// Items built from terms.

// Two terms one after the other. The pair owns the two term items it creates
// on each Bind; a term that cannot be created counts 0 in the size.
class zfdTermPair : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override;
  zfdCodeTerm* GetFirst() const { return m_first.get(); }
  zfdCodeTerm* GetSecond() const { return m_second.get(); }

 private:
  std::unique_ptr<zfdCodeTerm> m_first;
  std::unique_ptr<zfdCodeTerm> m_second;
};

// A flag byte; when it is non-zero a table of terms follows.
class zfdOptionalTermTable : public zfdBlockItem {
 public:
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return IsBound() ? 1 + m_tableSize : 0; }
  bool HasTable() const { return IsBound() && m_address[0] != 0; }
  std::uint16_t GetCount() const { return HasTable() ? m_table.GetCount() : 0; }
  void StartWalk() {
    if (HasTable()) m_table.StartWalk();
  }
  int Next(zfdBlockItem& item) { return HasTable() ? m_table.Next(item) : 0; }

 private:
  zfdRecordTable m_table;
  std::uint32_t m_tableSize = 0;
};
