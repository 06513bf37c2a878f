// Block 3406, code number n: the index of a diagnostic code block. Payload:
//
//   0  16-bit offset of the code block's name (a counted text)
//   2  16-bit offset of the first name table
//   4  16-bit offset of the second name table
//
// A name table is a record table with a 16-bit offset index whose count and
// offsets are big-endian, sorted by name, of zfdRoutineNameEntry records.
// The two tables may be one and the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDiagBlock.h"
#include "formlib/zfdRecordTable.h"

// A name table entry: the 16-bit index (little-endian) of a record in the
// routine code block's table, then the routine's name as a counted text.
class zfdRoutineNameEntry : public zfdBlockItem {
 public:
  zfdRoutineNameEntry() = default;
  // An entry holding only a name, as the key of a search.
  explicit zfdRoutineNameEntry(const char* name) : m_key(name ? name : ""), m_isKey(true) {}

  // 2 + the name's size; 0 while unbound.
  std::uint32_t GetSize() const override { return IsBound() ? 2 + m_name.GetSize() : 0; }
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // Orders by name: the bytes of the shorter length first, then the shorter
  // name before the longer.
  int Compare(const zbsObject* other) const override;

  std::uint16_t GetRecordIndex() const { return IsBound() ? zfdReadWord(m_address) : 0; }
  ZBS_NODISCARD zbsStatus GetName(zbsString& name) const { return m_name.AssignTo(name); }

 private:
  // The name's characters and length, from the bytes or the key.
  const char* NameText() const { return m_isKey ? m_key.data() : m_name.GetText(); }
  std::size_t NameLength() const { return m_isKey ? m_key.size() : m_name.GetLength(); }

  std::string m_key;
  bool m_isKey = false;
  zfdCountedText m_name;
};

// A sorted name table: big-endian count and 16-bit offsets.
class zfdNameIndexTable : public zfdRecordTable {
 public:
  zfdNameIndexTable() : zfdRecordTable(kIndex16, true, true) {}
  // Binary search by name: true with the entry's record index.
  bool FindName(const char* name, std::uint16_t* recordIndex) const;
};

// The name of a code block with its code number.
struct zfdCodeBlockName {
  zbsString name;
  std::uint16_t number = 0;
};

class zfdDiagCodeIndexBlock : public zfdDiagBlock {
 public:
  static constexpr std::uint16_t kBlockId = 3406;

  // A view without owner: Retarget attaches it.
  zfdDiagCodeIndexBlock();
  ~zfdDiagCodeIndexBlock() override;

  // Open: the version check (1109 or 1110, closed), 203 without data, 120
  // (closed) when the offsets, the name or a table's count and index do not
  // fit the block.
  ZBS_NODISCARD zbsStatus Close() override;

  // The number of code index blocks the form holds.
  static std::uint16_t GetBlockCount(zfdFormDefBase* form);
  // The names of all code blocks of the form with their numbers, in order of
  // number. Each index block is opened, read and closed; the first failing
  // status ends the listing and is answered (the names before it stay).
  ZBS_NODISCARD static zbsStatus ListCodeBlocks(zfdFormDefBase* form, std::vector<zfdCodeBlockName>& names);

  // The code block's name (empty while closed).
  ZBS_NODISCARD zbsStatus GetName(zbsString& name) const { return m_name.AssignTo(name); }
  // Binary search of the first or second name table: true with the routine's
  // record index.
  bool FindFirst(const char* name, std::uint16_t* recordIndex) const { return m_first.FindName(name, recordIndex); }
  bool FindSecond(const char* name, std::uint16_t* recordIndex) const {
    return m_second.FindName(name, recordIndex);
  }

 protected:
  ZBS_NODISCARD zbsStatus BindPayload(const std::uint8_t* payload, const std::uint8_t* end) override;

 private:
  void UnbindAll();
  zfdCountedText m_name;
  zfdNameIndexTable m_first;
  zfdNameIndexTable m_second;
};
