// The calculation data of one form definition, read once and shared by every
// form of that definition in a form set:
//   2600  the calculation items and their names (with the data version 2401)
//   2700  per item: the field numbers of its own form that it reads
//   2800  per item: the field numbers it computes (its targets)
//   2900  per item: the fields of other forms it reads, grouped by form
//   3000  same-form dependency pairs (dependent item, prerequisite item)
//   3100  the names of the forms the formulas refer to
//   3105  dependency exclusions
//
// The layouts of the per-item blocks are those of formlib/zfdCalcItemBlocks.h.
// A missing block means no such data; a block that does not fit its bytes
// gives status 120.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "formlib/zfdFormDef.h"


struct zCalcCrossInput {
  zbsId8 form;
  std::vector<zbsId8> fields;
};

struct zCalcItem {
  std::string name;
  std::vector<std::uint16_t> inputs;   // sorted
  std::vector<std::uint16_t> targets;  // record order
  std::vector<zCalcCrossInput> cross;

  bool ReadsField(std::uint16_t field) const;
  bool Computes(std::uint16_t field) const;
  // The other-form inputs naming that form; null when none.
  const zCalcCrossInput* CrossInputsOf(const zbsId8& form) const;
};

struct zCalcExclusion {
  std::uint16_t item;
  zbsId8 form;
  std::string itemName;
};

// Kept with its definition for the life of the library (zfdDerivedData),
// read again only when the definition's sources change.
class zCalcDefinitionData : public zfdDerivedData {
 public:
  // Reads the blocks of the definition; 10004 when the data version is not
  // one this program reads, 120 for a damaged block.
  ZBS_NODISCARD zbsStatus Load(zfdFormDef* definition);

  zfdFormDef* GetDefinition() const { return m_definition; }
  std::uint16_t GetItemCount() const { return static_cast<std::uint16_t>(m_items.size()); }
  // Item n (1-based); null outside 1..count.
  const zCalcItem* GetItem(std::uint16_t n) const {
    return n >= 1 && n <= m_items.size() ? &m_items[n - 1u] : nullptr;
  }
  // Item number of the named item; 0 when none.
  std::uint16_t FindItem(const std::string& name) const;
  // (dependent, prerequisite) pairs, sorted.
  const std::vector<std::pair<std::uint16_t, std::uint16_t>>& GetPairs() const { return m_pairs; }
  bool HasPair(std::uint16_t dependent, std::uint16_t prerequisite) const;
  const std::vector<zbsId8>& GetFormNames() const { return m_formNames; }
  bool RefersTo(const zbsId8& name) const;
  const std::vector<zCalcExclusion>& GetExclusions() const { return m_exclusions; }

 private:
  zfdFormDef* m_definition = nullptr;
  std::vector<zCalcItem> m_items;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> m_pairs;
  std::vector<zbsId8> m_formNames;  // sorted
  std::vector<zCalcExclusion> m_exclusions;
};

// The reserved name that stands for the parent of a supporting-details form.
inline const zbsId8& zCalcParentFormName() {
  static const zbsId8 name("__STFM__");
  return name;
}
