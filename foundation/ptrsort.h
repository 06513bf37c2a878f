// Sorting and binary search over a run of pointers, shared by the arrays and
// the list. Both tolerate inconsistent comparators: they never step outside
// the run, whatever the comparisons answer.
#pragma once

#include <cstddef>
#include <utility>

namespace zbs::ptrsort {

// Quicksort of items[0..count) by cmp(a, b) (negative: a before b). Ranges of
// more than four items pivot on their middle item, smaller ones on their
// first. The larger part of each split waits on an explicit stack while the
// smaller one is worked on, which keeps the stack at most log2(count) deep.
// Equal items keep no particular order.
template <class T, class Cmp>
void QuickSort(T* items, std::size_t count, Cmp cmp) {
  if (count < 2) return;
  struct Range {
    std::ptrdiff_t lo, hi;
  };
  Range stack[64];
  int depth = 0;
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(count) - 1;
  for (;;) {
    while (lo < hi) {
      if (hi - lo + 1 > 4) std::swap(items[lo], items[(lo + hi) / 2]);
      T pivot = items[lo];
      std::ptrdiff_t i = lo + 1;
      std::ptrdiff_t j = hi;
      for (;;) {
        while (i <= j && cmp(items[i], pivot) < 0) ++i;
        while (i <= j && cmp(items[j], pivot) > 0) --j;
        if (i >= j) break;
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
      // items[lo+1..j] order at or before the pivot, items[j+1..hi] at or
      // after it: the pivot belongs at j.
      std::swap(items[lo], items[j]);
      Range left{lo, j - 1};
      Range right{j + 1, hi};
      const Range& small = (left.hi - left.lo < right.hi - right.lo) ? left : right;
      const Range& large = (&small == &left) ? right : left;
      if (large.lo < large.hi) stack[depth++] = large;
      lo = small.lo;
      hi = small.hi;
    }
    if (depth == 0) return;
    --depth;
    lo = stack[depth].lo;
    hi = stack[depth].hi;
  }
}

// Binary search over positions [0, count) with cmpAt(index) comparing the
// item at the index with the key. Answers whether a match was met and its
// index, or else the position where the key would be inserted. Among equal
// items the match is whichever the halving meets first.
struct SearchResult {
  bool found;
  std::size_t index;
};

template <class CmpAt>
SearchResult BinarySearch(std::size_t count, CmpAt cmpAt) {
  std::ptrdiff_t lo = 0;
  std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(count) - 1;
  while (lo <= hi) {
    const std::ptrdiff_t mid = (lo + hi) / 2;
    const int c = cmpAt(static_cast<std::size_t>(mid));
    if (c > 0) {
      hi = mid - 1;
    } else if (c < 0) {
      lo = mid + 1;
    } else {
      return {true, static_cast<std::size_t>(mid)};
    }
  }
  return {false, static_cast<std::size_t>(lo)};
}

}  // namespace zbs::ptrsort
