// One binary search for the form library's sorted tables and lists.
#pragma once

#include <cstdint>

enum class zfdBisectResult { kFound, kAbsent, kFailed };

// Searches positions 0..count-1 of a table sorted in ascending order.
// `probe(i, &order)` reads position i and sets `order` to how it stands
// against the sought value (negative: below it, 0: equal, positive: above);
// it answers false when position i cannot be read, which ends the search
// with kFailed. On kFound the position goes to *found (when given).
template <class Probe>
zfdBisectResult zfdBisect(std::uint16_t count, Probe probe, std::uint16_t* found = nullptr) {
  std::int32_t low = 0;
  std::int32_t high = std::int32_t{count} - 1;
  while (low <= high) {
    const std::int32_t middle = (low + high) / 2;
    int order = 0;
    if (!probe(static_cast<std::uint16_t>(middle), &order)) return zfdBisectResult::kFailed;
    if (order == 0) {
      if (found) *found = static_cast<std::uint16_t>(middle);
      return zfdBisectResult::kFound;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return zfdBisectResult::kAbsent;
}

// The order of a against b as -1, 0 or 1.
template <class T>
int zfdOrderOf(const T& a, const T& b) {
  return (b < a) - (a < b);
}
