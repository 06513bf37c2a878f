// Block 3411, code number n: the routines of diagnostic code block n.
// Payload:
//
//   0  16-bit offset of the first code table
//   2  16-bit offset of the second code table
//
// Both tables are record tables with a 16-bit offset index, little-endian.
// Records of the first are named entries (zfdNamedEntryItem); records of the
// second are diagnostic routine entries (zfdDiagRoutineEntry), named entries
// preceded by the routine's parts.
//
// zfdDiagRoutineFinder looks a routine up by name through code index n
// (zfdDiagCodeIndexBlock) and binds it from routine code block n.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDiagBlock.h"
#include "formlib/zfdDiagCodeIndexBlock.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordTable.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTextPairSet.h"

// A diagnostic routine: its parts, then a named entry.
//
//   2    present word; when 1 an optional term table follows
//   var  the optional term table (a flag byte and, when set, a table of terms)
//   2    present word; when 1 a kind-7 term body (a form path) follows
//   var  the kind-7 body
//   2    number A
//   2    number B
//   2    present word; when 1 a two-text table item (kind byte 5 or 51) follows
//   var  the two-text table item
//   var  a term pair (two code terms), always present
//   2    present word; when 1 a text-pair set follows
//   var  the text-pair set, read with the entry's form definition as owner
//   var  the named entry (header, name, compiled record block)
//
// A present word other than 1 means the part is absent. The entry owns the
// parts it makes on Bind until a Take operation hands one over.
class zfdDiagRoutineEntry : public zfdNamedEntryItem {
 public:
  zfdDiagRoutineEntry() = default;
  explicit zfdDiagRoutineEntry(zfdFormDefBase* form) : m_form(form) {}
  ~zfdDiagRoutineEntry() override;

  // Makes and binds the parts and the named entry; the entry stays unbound
  // (with no parts) when any of them does not fit before `end` or cannot be
  // made.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // The parts' bytes and the named entry's; 0 while unbound. Taking parts
  // does not change it.
  std::uint32_t GetSize() const override { return IsBound() ? m_partsSize + zfdNamedEntryItem::GetSize() : 0; }

  void SetOwner(zfdFormDefBase* form) { m_form = form; }
  zfdFormDefBase* GetOwner() const { return m_form; }

  std::uint16_t GetNumberA() const { return m_numberA; }
  std::uint16_t GetNumberB() const { return m_numberB; }
  // The bytes of the parts before the named entry.
  std::uint32_t GetPartsSize() const { return m_partsSize; }

  // The parts while held (null when absent or taken).
  zfdOptionalTermTable* GetTermTable() const { return m_termTable.get(); }
  zfdTermKind7Body* GetPath() const { return m_path.get(); }
  zfdTwoTextTableItem* GetTwoTextTable() const { return m_twoText.get(); }
  zfdTermPair* GetTermPair() const { return m_termPair.get(); }
  zfdTextPairSet* GetTextPairSet() const { return m_textSet.get(); }

  // Each hands its part to the caller and forgets it.
  std::unique_ptr<zfdOptionalTermTable> TakeTermTable() { return std::move(m_termTable); }
  std::unique_ptr<zfdTermKind7Body> TakePath() { return std::move(m_path); }
  std::unique_ptr<zfdTwoTextTableItem> TakeTwoTextTable() { return std::move(m_twoText); }
  std::unique_ptr<zfdTermPair> TakeTermPair() { return std::move(m_termPair); }
  std::unique_ptr<zfdTextPairSet> TakeTextPairSet() { return std::move(m_textSet); }

 private:
  void DropParts();

  zfdFormDefBase* m_form = nullptr;
  std::unique_ptr<zfdOptionalTermTable> m_termTable;
  std::unique_ptr<zfdTermKind7Body> m_path;
  std::unique_ptr<zfdTwoTextTableItem> m_twoText;
  std::unique_ptr<zfdTermPair> m_termPair;
  std::unique_ptr<zfdTextPairSet> m_textSet;
  std::uint32_t m_partsSize = 0;
  std::uint16_t m_numberA = 0;
  std::uint16_t m_numberB = 0;
};

class zfdDiagRoutineCodeBlock : public zfdDiagBlock {
 public:
  static constexpr std::uint16_t kBlockId = 3411;

  // A view without owner: Retarget attaches it.
  zfdDiagRoutineCodeBlock();
  ~zfdDiagRoutineCodeBlock() override;

  // Open: the version check (1109 or 1110, closed), 203 without data, 120
  // (closed) when the offsets or a table's count and index do not fit.
  ZBS_NODISCARD zbsStatus Close() override;

  std::uint16_t GetFirstCount() const { return m_first.GetCount(); }
  std::uint16_t GetSecondCount() const { return m_second.GetCount(); }
  // Bind record n of the first or second table: true when it bound.
  bool BindFirst(std::uint16_t n, zfdBlockItem& item) const;
  bool BindSecond(std::uint16_t n, zfdBlockItem& item) const;

 protected:
  ZBS_NODISCARD zbsStatus BindPayload(const std::uint8_t* payload, const std::uint8_t* end) override;

 private:
  void UnbindAll();
  zfdRecordTable m_first{zfdRecordTable::kIndex16, false, false};
  zfdRecordTable m_second{zfdRecordTable::kIndex16, false, false};
};

// Looks diagnostic routines up by name. The routine code block last opened
// stays open between lookups, so routines of one code block are read
// without fetching it again; the code index block is open only during a
// lookup.
class zfdDiagRoutineFinder {
 public:
  zfdDiagRoutineFinder() = default;
  ~zfdDiagRoutineFinder();
  zfdDiagRoutineFinder(const zfdDiagRoutineFinder&) = delete;
  zfdDiagRoutineFinder& operator=(const zfdDiagRoutineFinder&) = delete;

  // The routine `name` of code block n of the form: from the first tables (a
  // plain named entry) when `first` is set, else from the second (a
  // diagnostic routine entry owned by the form). Null on failure with the
  // status: 1101 when the index does not list the name, 202 when the record
  // cannot be bound, kNoMemory when out of memory, or the status of opening a
  // block. Does nothing when the status is already non-zero. The item reads
  // the routine code block's bytes: it is valid until the next lookup of
  // another code block or CloseRoutines.
  std::unique_ptr<zfdNamedEntryItem> Find(zbsStatus* status, zfdFormDefBase* form, std::uint16_t n, bool first,
                                          const char* name);
  // Closes the routine code block held open.
  void CloseRoutines();

  // How many times a routine code block was opened (for checks of reuse).
  std::uint32_t GetRoutineOpenCount() const { return m_routineOpens; }

 private:
  zfdDiagCodeIndexBlock m_index;
  zfdDiagRoutineCodeBlock m_routines;
  zfdFormDefBase* m_routineForm = nullptr;
  std::uint16_t m_routineNumber = 0;
  std::uint32_t m_routineOpens = 0;
};
