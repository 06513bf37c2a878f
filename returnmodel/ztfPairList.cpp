/*
 * Keeps pairs of 16-bit numbers in the order added; when unique pairs are asked for, one already
 * held counts as success and is not added again.
 */
#include "returnmodel/ztfPairList.h"

#include <algorithm>
#include <new>

ztfPairList::ztfPairList(std::uint16_t initialCapacity, std::uint16_t growStep) : m_growStep(growStep) {
  try {
    m_pairs.reserve(initialCapacity);
  } catch (const std::bad_alloc&) {
    // Grows on demand.
  }
}

zbsStatus ztfPairList::AddPair(std::uint16_t first, std::uint16_t second, bool unique) {
  if (unique && std::any_of(m_pairs.begin(), m_pairs.end(),
                            [&](const Pair& p) { return p.first == first && p.second == second; })) {
    return 0;
  }
  try {
    // Full at 10 with step 5 asks for room for 15; a step of 0 still grows by one.
    if (m_pairs.size() == m_pairs.capacity()) m_pairs.reserve(m_pairs.size() + std::max<std::uint16_t>(m_growStep, 1));
    m_pairs.push_back(Pair{first, second});
  } catch (const std::bad_alloc&) {
    return zbs::kNoMemory;
  }
  return 0;
}
