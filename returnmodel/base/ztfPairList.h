// A list of 16-bit pairs, kept by the conversion of prior-year returns.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"

class ztfPairList {
 public:
  struct Pair {
    std::uint16_t first;
    std::uint16_t second;
  };

  ztfPairList(std::uint16_t initialCapacity, std::uint16_t growStep);

  // Appends the pair; with unique set, a pair equal in both members to one
  // already listed is dropped. 3 when memory runs out.
  ZBS_NODISCARD zbsStatus AddPair(std::uint16_t first, std::uint16_t second, bool unique);
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_pairs.size()); }
  const Pair* GetAt(std::uint16_t index) const { return index < m_pairs.size() ? &m_pairs[index] : nullptr; }

 private:
  std::uint16_t m_growStep;
  std::vector<Pair> m_pairs;
};
