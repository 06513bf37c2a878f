/*
 * Appends 16-bit pairs to a vector, on request skipping a pair already listed, and reports lack of
 * memory as a status instead of an exception.
 */
#include "returnmodel/base/ztfPairList.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"

ztfPairList::ztfPairList(std::uint16_t initialCapacity, std::uint16_t growStep) : m_growStep(growStep) {
  if (zbs::Try([&] { m_pairs.reserve(initialCapacity); }) != zbs::kOk) {
    // Grows on demand.
  }
}

zbsStatus ztfPairList::AddPair(std::uint16_t first, std::uint16_t second, bool unique) {
  if (unique && std::any_of(m_pairs.begin(), m_pairs.end(),
                            [&](const Pair& p) { return p.first == first && p.second == second; })) {
    return 0;
  }
  if (zbs::Try([&] {
        // A full list grows by the step, at least 1: from 8 pairs with step 4 to room for 12.
        if (m_pairs.size() == m_pairs.capacity())
          m_pairs.reserve(m_pairs.size() + std::max<std::uint16_t>(m_growStep, 1));
        m_pairs.push_back(Pair{first, second});
      }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}
