// Bounds checks of the records read from a form library's blocks.
#pragma once

#include <cstdint>

namespace zfdBounds {
// Whether `size` bytes from `address` lie before `end` (false when either is
// missing or `address` is past `end`).
inline bool FitsIn(const std::uint8_t* address, const std::uint8_t* end, std::uint64_t size) {
  return address != nullptr && end != nullptr && address <= end && static_cast<std::uint64_t>(end - address) >= size;
}
}  // namespace zfdBounds
