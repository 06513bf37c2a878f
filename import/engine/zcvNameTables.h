// zcvNameTables: one side of a conversion package's names, the pair of
// name-table blocks inside the package's entry of block 3200 (3215/3216 for
// last year's forms, 3220/3221 for this year's). A name index selects entry
// i of the first table when i < 125 or when the second table is absent,
// else entry i - 125 of the second. Forms are found by name through an
// index sorted by form name.
//
// The pair is opened and closed by count: the tables are read on the first
// Open and dropped when the count returns to 0.
#pragma once

#include <cstdint>
#include <vector>

#include "formlib/zfdConversionBlocks.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"

class zfdFormDefBase;

class zcvNameTables {
 public:
  static constexpr std::uint16_t kNoIndex = 0xFFFF;

  // The tables `firstId` and `secondId` inside entry `programId` of block
  // 3200 of the definition: the first table's status (zfd::kNoBlock when the
  // package or the table is absent, zbs::kCorrupt for a damaged table); an
  // absent second table only means that there is none.
  ZBS_NODISCARD zbsStatus Open(zfdFormDefBase* definition, std::uint16_t firstId, std::uint16_t secondId,
                               std::uint16_t programId);
  void Close();
  std::uint16_t GetOpenCount() const { return m_openCount; }

  // The entry of a name index, or null.
  const zfdNameTableEntry* GetEntry(std::uint16_t nameIndex) const;
  // The name index of a form, kNoIndex when neither table lists it.
  std::uint16_t FindForm(const zbsId8& name) const;
  std::uint16_t GetEntryCount() const {
    return static_cast<std::uint16_t>(m_first.size() + m_second.size());
  }

 private:
  // The entry at a position of both tables in a row (not a name index).
  const zfdNameTableEntry* GetEntryAt(std::uint16_t position) const;

  std::uint16_t m_openCount = 0;
  std::vector<zfdNameTableEntry> m_first;
  std::vector<zfdNameTableEntry> m_second;
  // Name indices sorted by their entries' form names.
  std::vector<std::uint16_t> m_byName;
};
