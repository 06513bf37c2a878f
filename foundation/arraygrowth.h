// How the pointer and object arrays grow: at most 0xFFFF items.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zbsArrayGrowth {
inline constexpr std::uint32_t kMaxItems = 0xFFFF;

// Capacity after growing a full array by its step, or 0 when it cannot grow.
inline std::uint16_t GrownCapacity(std::uint16_t capacity, std::uint16_t step) {
  if (capacity >= kMaxItems) return 0;
  const std::uint32_t grown = std::uint32_t{capacity} + std::max<std::uint16_t>(step, 1);
  return static_cast<std::uint16_t>(std::min(grown, kMaxItems));
}
}  // namespace zbsArrayGrowth
