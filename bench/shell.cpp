// The entry table's share of a full recalculation of a large return over
// the default form library. The queue drops an item's entries before it
// recalculates the item, and the review checks add theirs; with 0, 100 and
// 2,000 entries already in the table (spread over the return's forms) the
// time spent in the table's calls is reported as table_share_pct of the
// whole (the clock reads around each call count as the table's). Argument
// -1 runs the same recalculation with no table installed, for the share by
// difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "default_return.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/ztpEntryTable.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program's table, timing every call the queue and the return make.
class TimedTable : public ztpEntryTable {
 public:
  void RemoveByCode(std::uint16_t code, ztfFormBase* form, void* flag) override {
    const auto start = Clock::now();
    ztpEntryTable::RemoveByCode(code, form, flag);
    spent += Clock::now() - start;
  }
  zbsStatus AddByCode(const zCalcDiagnostic& d) override {
    const auto start = Clock::now();
    const zbsStatus status = ztpEntryTable::AddByCode(d);
    spent += Clock::now() - start;
    return status;
  }
  void RemoveForField(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override {
    const auto start = Clock::now();
    ztpEntryTable::RemoveForField(form, field, row);
    spent += Clock::now() - start;
  }
  zbsStatus NotifyEntriesChanged() override {
    const auto start = Clock::now();
    const zbsStatus status = ztpEntryTable::NotifyEntriesChanged();
    spent += Clock::now() - start;
    return status;
  }
  Clock::duration spent{};
};

struct Setup {
  Setup() {
    zbsStatus status = 0;
    zbsPath path(&status, PRODUCT_MODULE);
    if (status != 0 || module.Open(path) != 0) std::abort();
    (void)ztfSetProductStrings(&module);
    r = std::make_unique<benchreturn::DefaultReturn>();
    r->queue->SetDiagnostics(&table);
    r->engine->SetErrorCounter(&table);
    for (ztfFormSetMember* member : r->set->GetFormList()) {
      if (ztfForm* form = ztfForm::AsForm(dynamic_cast<ztfFormBase*>(member))) forms.push_back(form);
    }
    if (forms.empty()) std::abort();
  }
  // Exactly n entries of the user's own besides those of the checks.
  void Fill(std::size_t n) {
    while (table.GetCount() > 0) {
      ztfFormBase* form = table.GetRecord(0)->form;
      (void)table.RemoveAllForForm(form);
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (table.AddEntry(0xFFFF, forms[i % forms.size()], static_cast<std::uint16_t>(1 + i % 40), 0, 0xFFFF,
                         "a note of the user's") != 0) {
        std::abort();
      }
    }
  }
  ~Setup() {
    r.reset();  // the return goes first: its forms still tell the table
    (void)ztfSetProductStrings(nullptr);
  }
  zbsResourceModule module;
  TimedTable table;
  std::vector<ztfFormBase*> forms;
  std::unique_ptr<benchreturn::DefaultReturn> r;
};

Setup& TheSetup() {
  static std::unique_ptr<Setup> setup = std::make_unique<Setup>();  // its temporary folder goes at exit
  return *setup;
}

void FullRecalculationWithEntries(benchmark::State& state) {
  Setup& s = TheSetup();
  const bool installed = state.range(0) >= 0;
  s.r->queue->SetDiagnostics(installed ? &s.table : nullptr);
  s.r->engine->SetErrorCounter(installed ? &s.table : nullptr);
  s.Fill(installed ? static_cast<std::size_t>(state.range(0)) : 0);
  Clock::duration total{};
  s.table.spent = {};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (s.r->queue->QueueFormSetNodes(s.r->set, 1) != 0) state.SkipWithError("queueing failed");
    s.r->Drain();
    total += Clock::now() - start;
  }
  state.counters["entries"] = static_cast<double>(s.table.GetCount());
  state.counters["table_share_pct"] =
      total.count() > 0 ? 100.0 * static_cast<double>(s.table.spent.count()) / static_cast<double>(total.count()) : 0;
}

}  // namespace

BENCHMARK(FullRecalculationWithEntries)->Arg(-1)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
