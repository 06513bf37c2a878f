// zflAreaPageList: the statement areas that print on one statement-area
// page, at most 20, each with the line its title prints on (the area
// itself starts one line lower).
#pragma once

#include <cstdint>

#include "foundation/status.h"

class ztfForm;

class zflAreaPageList {
 public:
  static constexpr std::uint16_t kCapacity = 20;

  void Clear() { m_count = 0; }
  std::uint16_t GetCount() const { return m_count; }
  // zbs::kNotSupported (4) when the list is full or no form is given; *full
  // becomes true when the 20th entry is added.
  ZBS_NODISCARD zbsStatus Add(ztfForm* form, std::uint16_t area, std::int32_t line, bool* full);
  // zbs::kNotSupported (4) for an index outside the entries.
  ZBS_NODISCARD zbsStatus GetAt(std::uint16_t i, ztfForm** form, std::uint16_t* area, std::int32_t* line) const;

 private:
  struct Entry {
    ztfForm* form;
    std::uint16_t area;
    std::int32_t line;
  };
  std::uint16_t m_count = 0;
  Entry m_entries[kCapacity] = {};
};
