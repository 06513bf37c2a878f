// Compiled record blocks and the walker that reads them.
//
// A compiled routine (a calculation script, an interview routine, a review
// check) is a compiled record block, little-endian, in one of two forms:
//   short: 16-bit length L (not 0xFFFF); 16-bit record count; the records
//   long:  0xFFFF; 16-bit length L; 16-bit record count; one 16-bit offset
//          per record, measured from the count; the records
// L counts the bytes from the record count to the end of the last record, so
// the block occupies L + 2 (short) or L + 4 (long) bytes.
//
// Each record begins with a kind byte; the evaluating context creates the
// record object for the kind, has the walker bind it and step past it, and
// evaluates it. Records of kinds 5/51, 100, 103/105/107/110, 108 and 109
// are declared here; the other kinds belong to the evaluation contexts.
//
// The walker reads nothing outside the block: a block whose length runs past
// the bytes it was bound with is not bound, records are bound with the end of
// the block, and a record that does not fit ends the walk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdRecordTable.h"

class zfdRecordWalker : public zfdRecordTable {
 public:
  zfdRecordWalker() : zfdRecordTable(kIndex16, false, false) {}

  // Reads the block's length and form, binds the table to the record count
  // and rewinds. A block that does not fit before `end` leaves the walker
  // unbound (ReadKind and Next then answer false).
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // L + 4 in the long form, L + 2 in the short form; 0 while unbound.
  std::uint32_t GetBlockSize() const;
  bool IsLongForm() const { return m_long; }
  // L.
  std::uint16_t GetLength() const { return m_length; }

  // Read position to the first record, record index 0.
  void Rewind();
  // Rewind, then the read position n bytes on (at most to the block's end);
  // the record index stays 0.
  void Skip(std::uint16_t n);
  // Read position relative to the first record.
  std::uint16_t GetOffset() const;
  // The kind byte at the read position, which does not move; false at or
  // past the block's end.
  bool ReadKind(std::uint8_t* kind) const;
  // Binds the record item at the read position and steps past it; false
  // when every record has been read, or when the record does not fit (which
  // ends the walk).
  bool Next(zfdBlockItem& item);
  std::uint16_t GetRecordIndex() const { return m_index; }

 private:
  const std::uint8_t* FirstRecord() const;

  const std::uint8_t* m_blockEnd = nullptr;
  const std::uint8_t* m_pos = nullptr;
  std::uint16_t m_length = 0;
  std::uint16_t m_index = 0;
  bool m_long = false;
};

// ---------------------------------------------------------------------------
// Records. Each is bound by the walker to its kind byte.

// The base of the records: the kind byte alone (kinds 0 and 3, the end
// record).
class zfdKindedRecord : public zfdBlockItem {
 public:
  explicit zfdKindedRecord(std::uint8_t kind = 0) : m_kind(kind) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return 1; }
  std::uint8_t GetKind() const { return m_kind; }

 protected:
  // Binds the kind byte and checks that `size` bytes fit.
  bool AcceptRecord(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size);

  std::uint8_t m_kind;
};

// Kinds 5 and 51: a mode byte, two counted texts and a table of terms.
class zfdTwoTextTableItem : public zfdKindedRecord {
 public:
  explicit zfdTwoTextTableItem(std::uint8_t kind = 5) : zfdKindedRecord(kind) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return m_size; }
  std::uint8_t GetMode() const { return IsBound() ? m_address[1] : 0; }
  // Assigns both texts; the second is left alone when the first fails.
  ZBS_NODISCARD zbsStatus GetTexts(zbsString& first, zbsString& second) const;
  ZBS_NODISCARD zbsStatus GetFirstText(zbsString& text) const { return m_first.AssignTo(text); }
  ZBS_NODISCARD zbsStatus GetSecondText(zbsString& text) const { return m_second.AssignTo(text); }
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  void StartWalk() { m_table.StartWalk(); }
  // Binds a term item to the next term; 0 after the last.
  int Next(zfdBlockItem& item) { return m_table.Next(item); }

 private:
  zfdCountedText m_first;
  zfdCountedText m_second;
  zfdRecordTable m_table;
  std::uint32_t m_size = 1;
};

// Kind 100: a 16-bit number.
class zfdWordRecord : public zfdKindedRecord {
 public:
  static constexpr std::uint16_t kTypeId = 200;
  zfdWordRecord() : zfdKindedRecord(100) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override { AcceptRecord(address, end, 3); }
  std::uint32_t GetSize() const override { return 3; }
  std::uint16_t GetNumber() const { return IsBound() ? zfdReadWord(m_address + 1) : 0; }
};

// Kinds 103, 105, 107, 110: a flag byte and, when it is non-zero, a table
// (16-bit offset index) of form paths, each a table of path elements.
class zfdPathListRecord : public zfdKindedRecord {
 public:
  explicit zfdPathListRecord(std::uint8_t kind) : zfdKindedRecord(kind) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override { return 2 + m_tableSize; }
  // The number of paths; 0 when the flag byte is 0.
  std::uint16_t GetCount() const { return m_table.GetCount(); }
  // Binds the item (a zfdTermTableBody) to path n through the offset index;
  // 6 when the record has no paths.
  ZBS_NODISCARD zbsStatus BindPath(std::uint16_t n, zfdBlockItem& item) const;

 private:
  zfdRecordTable m_table{zfdRecordTable::kIndex16};
  std::uint32_t m_tableSize = 0;
};

class zfdPathListRecord103 : public zfdPathListRecord {
 public:
  zfdPathListRecord103() : zfdPathListRecord(103) {}
};
class zfdPathListRecord105 : public zfdPathListRecord {
 public:
  zfdPathListRecord105() : zfdPathListRecord(105) {}
};
class zfdPathListRecord107 : public zfdPathListRecord {
 public:
  zfdPathListRecord107() : zfdPathListRecord(107) {}
};
class zfdPathListRecord110 : public zfdPathListRecord {
 public:
  zfdPathListRecord110() : zfdPathListRecord(110) {}
};

// Kind 108: a kind-3 term body (literal type and counted text), then one
// code term. The record owns the two items it makes on each Bind.
class zfdTextTermRecord : public zfdKindedRecord {
 public:
  zfdTextTermRecord() : zfdKindedRecord(108) {}
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  std::uint32_t GetSize() const override;
  zfdTextTermBody* GetTextBody() const { return m_text.get(); }
  zfdCodeTerm* GetTerm() const { return m_term.get(); }

 private:
  std::unique_ptr<zfdTextTermBody> m_text;
  std::unique_ptr<zfdCodeTerm> m_term;
};

// Kind 109: the kind byte alone.
class zfdKindOnlyRecord : public zfdKindedRecord {
 public:
  zfdKindOnlyRecord() : zfdKindedRecord(109) {}
};
