/*
 * Loads the two name tables of one side of a conversion package and answers lookups by name index
 * and by form name. Open reads both tables and builds a list of positions sorted by form name;
 * FindForm searches that list and turns the position found into a name index, which GetEntry
 * accepts. Opens are counted, and the last Close empties all three vectors, so entry pointers are
 * good only until then.
 */
#include "import/engine/zcvNameTables.h"

#include <algorithm>
#include <cstring>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "foundation/alloc.h"

namespace {

// Reads one table; zfd::kNoBlock when it is absent.
zbsStatus ReadTable(zfdFormDefBase* definition, std::uint16_t id, std::uint16_t programId,
                    std::vector<zfdNameTableEntry>* entries) {
  zfdLibraryBlock* block = nullptr;
  zbsStatus st = definition->FetchNestedBlock(&block, id, zfdSearchEntryBlock::kBlockId, programId);
  if (st != 0) return st;
  // A fetch can succeed and still give no block; that counts as an absent table.
  if (block == nullptr) return zfd::kNoBlock;
  const std::uint8_t* data = block->GetDataAddress();
  st = data != nullptr ? ReadNameTable({data, block->GetSize()}, entries) : zfd::kNoData;
  // Reached whether or not the table could be read, so a fetched block is given back in both
  // cases.
  definition->ReleaseBlock(block);
  return st;
}

// Compares all bytes of the key. Sorting and searching must use this same order, or the binary
// search would miss names.
int CompareNames(const zbsId8& a, const zbsId8& b) { return std::memcmp(a.GetBytes(), b.GetBytes(), zbsId8::kSize); }

}  // namespace

zbsStatus zcvNameTables::Open(zfdFormDefBase* definition, std::uint16_t firstId, std::uint16_t secondId,
                              std::uint16_t programId) {
  // A repeated Open only counts; its arguments are not looked at, so the tables of the first one
  // stay in use until the count is 0.
  if (m_openCount != 0) {
    ++m_openCount;
    return zbs::kOk;
  }
  if (definition == nullptr) return zbs::kNotFound;
  // Read into locals, so a failure on either table leaves the object closed and its tables empty.
  std::vector<zfdNameTableEntry> first;
  std::vector<zfdNameTableEntry> second;
  zbsStatus st = ReadTable(definition, firstId, programId, &first);
  if (st != 0) return st;
  st = ReadTable(definition, secondId, programId, &second);
  // With either of these two statuses the second table simply stays empty; any other failure ends
  // the Open.
  if (st != 0 && st != zfd::kNoBlock && st != zfd::kNoKeyedData) return st;
  const zbsStatus made = zbs::Try([&] {
    m_byName.resize(first.size() + second.size());
    // These are positions with the second table straight after the first, not name indices.
    for (std::size_t n = 0; n < m_byName.size(); ++n) m_byName[n] = static_cast<std::uint16_t>(n);
  });
  if (made != zbs::kOk) return made;
  // The tables must be in place before the sort, whose comparison reads them through GetEntryAt.
  m_first = std::move(first);
  m_second = std::move(second);
  // Sorted by name; among equal names the lower index first.
  std::stable_sort(m_byName.begin(), m_byName.end(), [this](std::uint16_t a, std::uint16_t b) {
    return CompareNames(GetEntryAt(a)->form, GetEntryAt(b)->form) < 0;
  });
  m_openCount = 1;
  return zbs::kOk;
}

void zcvNameTables::Close() {
  // A Close without an Open is ignored, so the count cannot fall below 0.
  if (m_openCount == 0 || --m_openCount != 0) return;
  m_first.clear();
  m_second.clear();
  m_byName.clear();
}

const zfdNameTableEntry* zcvNameTables::GetEntryAt(std::uint16_t position) const {
  if (position < m_first.size()) return &m_first[position];
  const std::size_t rest = position - m_first.size();
  return rest < m_second.size() ? &m_second[rest] : nullptr;
}

const zfdNameTableEntry* zcvNameTables::GetEntry(std::uint16_t nameIndex) const {
  // With a second table, index 130 is its entry 5; without one, it is entry 130 of the first, if
  // that is long enough.
  if (m_second.empty() || nameIndex < zfdConversion::kFirstTableEntries)
    return nameIndex < m_first.size() ? &m_first[nameIndex] : nullptr;
  const std::size_t rest = nameIndex - zfdConversion::kFirstTableEntries;
  return rest < m_second.size() ? &m_second[rest] : nullptr;
}

// With 100 entries in the first table, position 103 is entry 3 of the second and gives index 125 +
// 103 - 100 = 128, which GetEntry takes back to entry 3.
std::uint16_t zcvNameTables::FindForm(const zbsId8& name) const {
  const auto found = std::lower_bound(m_byName.begin(), m_byName.end(), name, [this](std::uint16_t at, const zbsId8& key) {
    return CompareNames(GetEntryAt(at)->form, key) < 0;
  });
  if (found == m_byName.end() || CompareNames(GetEntryAt(*found)->form, name) != 0) return kNoIndex;
  // Positions past the first table are name indices from 125.
  return *found < m_first.size() ? *found
                                 : static_cast<std::uint16_t>(zfdConversion::kFirstTableEntries + *found - m_first.size());
}
