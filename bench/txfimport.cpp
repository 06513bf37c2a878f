// The TXF import: reading generated files of 1,000 to 200,000 records (the
// latter about 20 MB; records a second should not fall with the size: the
// import holds one group of records at a time) through the TXF reader
// against a plain pass over its lines (the reader may take at most 3 times
// as long), and importing 2,000 and 4,000 records
// over 20 reference numbers into the default return (at most 20 times the
// reading of them; 4,000 at most 2.2 times 2,000). Each import is taken out
// again, untimed, before the next.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "default_return.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "import/engine/zcvTxfImport.h"
#include "import/engine/zimImportRemovalPass.h"
#include "returnmodel/text/ztfItemResolver.h"

namespace {

constexpr int kNumbers[20] = {261, 264, 265, 273, 275, 276, 280, 283, 484, 286,
                              287, 293, 304, 318, 460, 461, 462, 480, 521, 321};

// A TXF file of `count` records cycling through the reference numbers.
std::string Generate(int count) {
  std::string text = "V042\r\nABenchmark Export 1.0\r\nD01/20/1999\r\n^\r\n";
  for (int i = 0; i < count; ++i) {
    const int number = kNumbers[i % 20];
    text += "TD\r\nN" + std::to_string(number) + "\r\nC1\r\nL1\r\nPPayee number " + std::to_string(i) + "\r\n";
    if (number == 321) text += "D01/02/1998\r\nD03/04/1998\r\n$100.00\r\n";
    if (number == 521) text += "D04/15/1998\r\n";
    text += "$" + std::to_string(100 + i % 900) + ".00\r\n^\r\n";
  }
  return text;
}

std::span<const std::uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the text's groups of records as the import does, one at a time;
// false when it does not read.
bool ReadGroups(const std::string& text, std::size_t* groups) {
  zcvTxfImport import(nullptr, "");
  zbsStatus status = 0;
  zcvTxfReader reader(&status, Span(text));
  *groups = 0;
  if (status == 0)
    status = import.ForEachGroup(reader, [groups](const zcvTxfImport::Group& group) {
      *groups += group.records.size();
      return zbsStatus{0};
    });
  return status == 0;
}

const std::string& BigFile() {
  static const std::string text = Generate(200000);
  return text;
}

void BM_TxfPlainLines(benchmark::State& state) {
  const std::string& text = BigFile();
  for (auto _ : state) {
    std::istringstream in(text);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TxfPlainLines)->Unit(benchmark::kMillisecond);

void BM_TxfReadRecords(benchmark::State& state) {
  const std::string& text = BigFile();
  for (auto _ : state) {
    std::size_t groups = 0;
    if (!ReadGroups(text, &groups)) state.SkipWithError("the file did not read");
    benchmark::DoNotOptimize(groups);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(state.iterations() * 200000);
}
BENCHMARK(BM_TxfReadRecords)->Unit(benchmark::kMillisecond);

void BM_TxfReadSmall(benchmark::State& state) {
  const std::string text = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t groups = 0;
    if (!ReadGroups(text, &groups)) state.SkipWithError("the file did not read");
    benchmark::DoNotOptimize(groups);
  }
  // Records a second: the same at 1,000 as at 50,000 and at 200,000
  // (BM_TxfReadRecords) when reading grows with the file.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TxfReadSmall)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_TxfImport(benchmark::State& state) {
  benchreturn::DefaultReturn& ret = *benchreturn::TheDefaultReturn();
  // The import labels what it writes with the product's texts.
  zbsStatus st = 0;
  zbsPath modulePath(&st, PRODUCT_RES);
  zbsResourceModule product;
  if (st != 0 || product.Open(modulePath) != 0) {
    state.SkipWithError("the product texts did not open");
    return;
  }
  const zbsResourceModule* previous = ztfSetProductStrings(&product);
  const std::string text = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    zcvTxfImport import(ret.set, "");
    if (const zbsStatus failed = import.ImportBytes(Span(text)); failed != 0) {
      state.SkipWithError(("the import failed with status " + std::to_string(failed)).c_str());
      break;
    }
    state.PauseTiming();
    zimImportRemovalPass removal(ret.set, zimImportRemovalPass::kAllSources);
    if (removal.RemoveItems() != 0 || removal.RemoveForms() != 0) state.SkipWithError("the removal failed");
    state.ResumeTiming();
  }
  (void)ztfSetProductStrings(previous);  // answers the texts installed here
}
BENCHMARK(BM_TxfImport)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
