// The benchmarks' view of the shared default-library return
// (tests/support/default_return.h): five W-2s, ten 1099s and Schedules A, B,
// two C, D and SE over a copy of the default form library in the run's
// temporary directory. A benchmark's recalculation keeps its first failing
// status instead of ending the return.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tests/support/default_return.h"
#include "tests/support/tempdir.h"

namespace benchreturn {

// The review checks record diagnostics while the return is figured, as
// the program does with its review list; the benchmarks keep none.
class NoDiagnostics : public zCalcDiagnosticsSink {
 public:
  void DropEntries(std::uint16_t, ztfFormBase*, void*) override {}
  void RunEnded() override {}
};

// Made before the return, so that the library's copy has its folder.
struct Scratch {
  testsupport::TempDir temp;
};

struct DefaultReturn : private Scratch, testsupport::DefaultReturn {
  DefaultReturn() : testsupport::DefaultReturn(DEFAULT_LIBRARY, std::filesystem::path(temp.path()) / "library") {
    if (!Ok()) {
      std::fprintf(stderr, "the default return failed: %s\n", GetFailure().c_str());
      std::abort();
    }
    queue->SetDiagnostics(&diagnostics);
    changed = Make("W2", 1);
  }
  // The queue goes with the shared return, after this sink.
  ~DefaultReturn() { queue->SetDiagnostics(nullptr); }
  DefaultReturn(const DefaultReturn&) = delete;
  DefaultReturn& operator=(const DefaultReturn&) = delete;
  // Steps the queue until nothing is pending; the first calculation status
  // is kept (the run stops there) for the benchmarks to report.
  void Drain() {
    while (queue->CountPending(nullptr) != 0 && calcStatus == 0) {
      ztfFormBase* done = nullptr;
      calcStatus = queue->Calculate(&done, 0, 0);
    }
  }

  NoDiagnostics diagnostics;
  ztfForm* changed = nullptr;
  zbsStatus calcStatus = 0;
};

inline std::unique_ptr<DefaultReturn>& TheDefaultReturn() {
  static std::unique_ptr<DefaultReturn> r;
  if (r == nullptr) r = std::make_unique<DefaultReturn>();
  return r;
}

}  // namespace benchreturn
