// Opening a form library of 500 form definitions spread over 20 library
// files: cold (no definition cache, every file read and the cache written)
// and warm (the cache is current, no library file is read).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "formlib/zfdFormLibrary.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20;
constexpr int kFormsPerFile = 25;

// A library folder built once for the whole run.
const std::string& LibraryFolder() {
  static std::string folder = [] {
    // Removed with the static objects at exit.
    static const testsupport::TempDir dir;
    std::string root = dir.path();
    std::string text;
    for (int f = 0; f < kFiles; ++f) {
      text += "file \"LIB" + std::to_string(f) + ".FL1\"\n";
      if (f == 0) text += "  group\n    formset US1040\n      number 2\n    end\n  end\n";
      for (int k = 0; k < kFormsPerFile; ++k) {
        const int n = f * kFormsPerFile + k;
        text += "  group\n    form F" + std::to_string(n) + "\n      set US1040 2\n      number " +
                std::to_string(1 + n % 7) + "\n      title \"Form " + std::to_string(n) +
                "\"\n    end\n    block 1900 fields\n      field WAGES type 12\n      field L7 type 12\n    end\n"
                "    block 2100 labels\n      label 1 \"Wages\"\n    end\n  end\n";
      }
      text += "end\n";
    }
    formlibtool::BuildResult built = formlibtool::BuildLibrary({{"libopen", text}});
    if (!built.Ok() || !formlibtool::WriteLibrary(built, root).empty()) std::abort();
    return root;
  }();
  return folder;
}

void Open(benchmark::State& state) {
  zbsStatus status = 0;
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, {LibraryFolder()}, LibraryFolder(), 1);
  if (status != 0 || library.Load() != 0) state.SkipWithError("load failed");
  if (library.FindForm("US1040") == nullptr || library.FindForm("US1040")->GetFormCount() != kFiles * kFormsPerFile)
    state.SkipWithError("forms missing");
  benchmark::DoNotOptimize(library.GetFormFileSum());
}

void BM_LibraryOpenCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(fs::path(LibraryFolder()) / "ctfcache");
    state.ResumeTiming();
    Open(state);
  }
  state.counters["forms"] = kFiles * kFormsPerFile;
}

void BM_LibraryOpenWarm(benchmark::State& state) {
  Open(state);  // makes the cache current
  for (auto _ : state) Open(state);
  state.counters["forms"] = kFiles * kFormsPerFile;
}

BENCHMARK(BM_LibraryOpenCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryOpenWarm)->Unit(benchmark::kMillisecond);

}  // namespace
