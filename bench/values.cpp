// Parsing and formatting of value cells: the work of every committed
// keystroke (parse) and every repaint (format). Each iteration handles one
// million mixed values: amounts, dates, social security numbers and texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "foundation/zbsString.h"
#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"

namespace {

constexpr int kValues = 1000000;

struct Input {
  std::uint8_t type;
  zbsString text;
};

// The eight kinds take turns by index, so each gets an equal share of the values. The texts depend
// on the index alone, which makes every run work on the same input.
std::vector<Input> MakeInputs(int count) {
  std::vector<Input> inputs;
  inputs.reserve(static_cast<std::size_t>(count));
  zbsStatus status = zbs::kOk;
  char text[64];
  for (int i = 0; i < count; ++i) {
    std::uint8_t type = 0;
    switch (i % 8) {
      case 0:
        type = 11;
        // Index 8 gives "8,008.08" and index 123456 gives "23456,456.56", so the part before the
        // comma may have more than three digits.
        std::snprintf(text, sizeof text, "%d,%03d.%02d", i % 100000, i % 1000, i % 100);
        break;
      case 1:
        type = 11;
        std::snprintf(text, sizeof text, "(%d)", i % 5000);
        break;
      case 2:
        type = 12;
        std::snprintf(text, sizeof text, "%dest", i);
        break;
      case 3:
        type = 4;
        // The day stays within 1 to 28, so it exists in every month: index 11 gives "12/12/98".
        std::snprintf(text, sizeof text, "%d/%d/98", 1 + i % 12, 1 + i % 28);
        break;
      case 4:
        type = 4;
        std::snprintf(text, sizeof text, "12251998");
        break;
      case 5:
        type = 8;
        std::snprintf(text, sizeof text, "123-45-%04d", i % 10000);
        break;
      case 6:
        type = 7;
        std::snprintf(text, sizeof text, "Payee number %d", i);
        break;
      default:
        type = 14;
        std::snprintf(text, sizeof text, "0.%02d", i % 100);
        break;
    }
    inputs.push_back({type, zbsString(&status, text)});
  }
  return inputs;
}

// Keeps a text heap of its own in the global heap table for as long as the object lives. Cells
// name the heap by its index, so cells with texts in it must be released before this object goes.
class HeapScope {
 public:
  HeapScope() {
    (void)RegisterDefaultTextHeap();
    zbsStatus status = zbs::kOk;
    m_index = static_cast<std::uint16_t>(GetTextHeapTable().Add(&status, &m_heap, -1));
  }
  ~HeapScope() { GetTextHeapTable().Remove(m_index); }
  std::uint16_t index() const { return m_index; }

 private:
  zfdTextHeap m_heap;
  std::uint16_t m_index = 0;
};

void BM_ParseMillion(benchmark::State& state) {
  const std::vector<Input> inputs = MakeInputs(kValues);
  HeapScope heap;
  zfdValueCell cell;
  cell.Init(0, 0, 0);
  for (auto _ : state) {
    // One cell takes all the values in turn, so the measured time includes replacing the value
    // before, often one of another type.
    for (const Input& in : inputs) {
      benchmark::DoNotOptimize(cell.SetTextString(in.type, in.text, 0, heap.index()));
    }
  }
  // Released by hand while the heap is still in the table.
  cell.Release();
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_ParseMillion)->Unit(benchmark::kMillisecond);

void BM_FormatMillion(benchmark::State& state) {
  // 40000 stored values (their texts fit one heap), each formatted 25 times
  // per iteration in the displayed style.
  constexpr int kCells = 40000;
  const std::vector<Input> inputs = MakeInputs(kCells);
  HeapScope heap;
  std::vector<zfdValueCell> cells(kCells);
  for (int i = 0; i < kCells; ++i) {
    cells[i].Init(0, 0, 0);
    (void)cells[i].SetTextString(inputs[i].type, inputs[i].text, 0, heap.index());
  }
  zbsString out;
  for (auto _ : state) {
    // 1000000 / 40000 gives 25 rounds. The last argument cycles through 0, 1 and 2, with 0 used in
    // nine rounds and the others in eight each.
    for (int round = 0; round < kValues / kCells; ++round) {
      for (const zfdValueCell& cell : cells) benchmark::DoNotOptimize(cell.FormatText(out, 1, round % 3));
    }
  }
  // The vector outlives this loop but its cells must give up their texts before the heap scope
  // ends.
  for (zfdValueCell& cell : cells) cell.Release();
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FormatMillion)->Unit(benchmark::kMillisecond);

}  // namespace
