// Compiling formulas: generated libraries of N forms with M chained and
// cross-form items (every fourth form summed over its copies), parsed,
// compiled and their calculation data derived, in memory.
#include <benchmark/benchmark.h>

#include "tools/formlib/compile.h"
#include "tools/formlib/generate.h"

namespace {

void BM_CompileGeneratedLibrary(benchmark::State& state) {
  const int forms = static_cast<int>(state.range(0));
  const int items = static_cast<int>(state.range(1));
  const formlibtool::SourceText source{"bench", formlibtool::GenerateBenchSource(forms, items)};
  for (auto _ : state) {
    const formlibtool::BuildResult result = formlibtool::BuildLibrary({source});
    if (!result.Ok()) state.SkipWithError("the generated library does not compile");
    benchmark::DoNotOptimize(result.files.data());
  }
  state.SetItemsProcessed(state.iterations() * forms * items);
}
BENCHMARK(BM_CompileGeneratedLibrary)->Args({10, 20})->Args({100, 50})->Args({40, 250})->Unit(benchmark::kMillisecond);

}  // namespace
