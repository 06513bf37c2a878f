// The final review's walk: one review of 500 items over a small library,
// evaluated and walked from the first item to the end (aim: under 100 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "calc/zCalcScriptContext.h"
#include "formlib/zfdValueCell.h"
#include "formviews/zrvChoice.h"
#include "formviews/zweReviewList.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

// The generated library and the check after the walk share this number, so changing it here keeps
// both in step.
constexpr int kItems = 500;

// Each item's tip names MAIN.A, so the text must also declare form MAIN with a field A, which the
// second group does.
std::string WalkLibrary(int items) {
  std::string s = "file \"FED/WALK.FL1\"\n  group\n    formset FED\n      number 1\n      message \"Federal\"\n"
                  "      flags 0x10020\n    end\n    reviews \"Final review\"\n      review ALL \"All\"\n";
  // With i = 7 this adds item I7 with tip MAIN.A and title "Item 7"; items runs from I0 to I499
  // for 500.
  for (int i = 0; i < items; ++i)
    s += "        item I" + std::to_string(i) + " tip MAIN.A \"Item " + std::to_string(i) + "\"\n";
  // The first three ends close the review, the reviews block and the group, in that order.
  s += "      end\n    end\n  end\n"
       "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main\"\n    end\n"
       "    block 1900 fields\n      field A type 10\n    end\n  end\nend\n";
  return s;
}

void BM_FinalReviewWalk500(benchmark::State& state) {
  if (RegisterDefaultTextHeap() != 0) {
    state.SkipWithError("no text heap");
    return;
  }
  // Declared before lib, so it is destroyed after it and the folder outlasts the open return.
  testsupport::TempDir temp;
  if (!testsupport::CompileLibrary(WalkLibrary(kItems), std::filesystem::path(temp.path()) / "lib", "walk").empty()) {
    state.SkipWithError("the library did not compile");
    return;
  }
  testsupport::LibraryReturn lib;
  if (testsupport::OpenLibraryReturn(std::filesystem::path(temp.path()) / "lib", &lib) != 0) {
    state.SkipWithError("the return did not open");
    return;
  }
  zbsStatus status = 0;
  (void)lib.set->CreateFormCopy(&status, zbsId8("MAIN"), 0, 0);
  zCalcInstallConditionScripts(nullptr, nullptr);
  zweFinalReviewWalker walker(&status, nullptr, lib.set);
  std::size_t walked = 0;
  for (auto _ : state) {
    if (walker.Start() != 0) break;
    // Reset for each pass: three passes leave 500 here, not 1500.
    walked = 0;
    while (walker.NextNode(&status) != nullptr) ++walked;
  }
  if (walked != kItems || status != 0)
    state.SkipWithError(("the walk saw " + std::to_string(walked) + " items, status " + std::to_string(status)).c_str());
  state.counters["items"] = static_cast<double>(walked);
  // No return lies between the first install call and this one, so it also runs when the loop
  // breaks.
  zCalcInstallConditionScripts(nullptr, nullptr, true);
}
BENCHMARK(BM_FinalReviewWalk500)->Unit(benchmark::kMillisecond);

}  // namespace
