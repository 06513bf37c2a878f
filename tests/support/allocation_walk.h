// Walks an injected allocation failure over an operation: the operation runs
// once for every allocation it makes, the Nth failing on the Nth run, until
// a run meets no failure. In the program's counting operator new
// (library `countingnew`) every allocation counts, not only those of the
// allocation helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "foundation/alloc.h"
#include "foundation/status.h"

namespace testsupport {

enum class WalkMode {
  kOneFailure,     // only the Nth allocation fails
  kFailFromNth,    // the Nth allocation and every one after it fail
};

inline const char* WalkModeName(WalkMode mode) {
  return mode == WalkMode::kOneFailure ? "one failure" : "failing from the Nth on";
}

// Runs `run` (answering a zbsStatus) with the Nth allocation failing for
// n = 1, 2, ... and calls `check(n, status)` after each run that met a
// failure, with the hook off again (the checks may allocate); a run that
// met none is the last and goes to `whole(status)`. `prepare` runs before
// each run with the hook off (it makes what the run needs). A
// std::bad_alloc that leaves the run is a finding: the operation let a
// failure through without answering a status. Stops at the first test
// failure (one finding is enough; the rest would repeat it). Answers the
// number of runs that met a failure.
template <class Prepare, class Run, class Check, class Whole>
std::uint32_t WalkAllocations(WalkMode mode, Prepare&& prepare, Run&& run, Check&& check, Whole&& whole) {
  std::uint32_t walked = 0;
  for (std::uint32_t n = 1; n != 0; ++n) {
    prepare();
    if (mode == WalkMode::kOneFailure)
      zbs::FailNthAllocation(n);
    else
      zbs::FailAllocationsFrom(n);
    zbsStatus st = zbs::kOk;
    bool escaped = false;
    try {
      st = run();
    } catch (const std::bad_alloc&) {
      escaped = true;
    }
    const bool failed = zbs::AllocationFailureGiven();
    zbs::FailNthAllocation(0);
    if (escaped) {
      ADD_FAILURE() << "allocation " << n << " (" << WalkModeName(mode)
                    << "): std::bad_alloc left the operation instead of a status";
      break;
    }
    if (!failed) {
      whole(st);
      break;
    }
    ++walked;
    check(n, st);
    if (::testing::Test::HasFailure()) break;
  }
  return walked;
}

}  // namespace testsupport
