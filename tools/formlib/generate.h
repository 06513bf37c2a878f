// Sources of synthetic libraries for benchmarks: a form set of `forms`
// forms, each with `items` chained calculation items, the first of which
// reads the previous form (summing over the copies of every fourth form,
// which allows copies).
#pragma once

#include <string>

namespace formlibtool {

// The limits of the generator: at most 9999 forms of 1 to 300 items.
inline constexpr int kMaxGeneratedForms = 9999;
inline constexpr int kMaxGeneratedItems = 300;

// The source text of the library (one file, "BENCH.FL1"). Empty when the
// counts are outside the limits.
std::string GenerateBenchSource(int forms, int items);

}  // namespace formlibtool
