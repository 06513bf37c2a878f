// Recalculating an open return over generated form libraries: forms of 100
// formulas each, a chain inside each form (Y1 = X + previous form's X,
// Yi = Y(i-1) + 1), so one change of X runs the chains of its own form and
// of the next one. Measured: one field change drained step by step as the
// idle loop does, and a full recalculation of the form set, for returns of
// 10 and 200 forms; the resident memory of the open return is reported.
// The same two measures over the default form library: a 1998 return with
// five W-2s, ten 1099s (four 1099-INT, three 1099-DIV, three 1099-R) and
// Schedules A, B, two C, D and SE.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/ztfEngine.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfTaxReturn.h"
#include "chain_library.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFormulas = 100;

std::string FormName(int k) { return bench::ChainFormName(k); }

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// An open return with every form of the library created and calculated.
struct Return {
  explicit Return(int forms) {
    fs::create_directories(folder);
    // The library is compiled in a child process, so that the compiler's
    // memory does not count as the open return's.
    const pid_t child = ::fork();
    if (child == 0) {
      const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"recalc", bench::ChainLibrarySource("RECALC.FL1", forms, kFormulas)}});
      ::_exit(built.Ok() && formlibtool::WriteLibrary(built, folder.string()).empty() ? 0 : 1);
    }
    int exitStatus = 1;
    if (child < 0 || ::waitpid(child, &exitStatus, 0) != child || exitStatus != 0) std::abort();
    const long before = ResidentKilobytes();
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) std::abort();
    ret = new ztfTaxReturn(&status, engine.get());
    set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) std::abort();
    for (int k = 1; k <= forms; ++k) {
      ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(FormName(k).c_str()), 0, 0));
      if (status != 0 || form == nullptr) std::abort();
      list.push_back(form);
    }
    Drain();
    residentKb = ResidentKilobytes();
    addedKb = residentKb - before;
  }
  ~Return() {
    queue.reset();
    engine.reset();
  }
  void Drain() {
    while (queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      if (queue->Calculate(&done, 0, 0) != 0) std::abort();
    }
  }
  void Set(ztfForm* form, std::int32_t value) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
    if (form->StoreValue(1, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF) != 0) std::abort();
  }

  testsupport::TempDir temp;
  fs::path folder = temp / "library";
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
  std::vector<ztfForm*> list;
  long residentKb = 0;  // the whole process with the return open
  long addedKb = 0;     // what opening it added (when no larger return was open before)
};

// The open returns; closed by main before static objects go.
std::map<int, std::unique_ptr<Return>>& Returns() {
  static std::map<int, std::unique_ptr<Return>> returns;
  return returns;
}

Return& Open(int forms) {
  std::unique_ptr<Return>& r = Returns()[forms];
  if (r == nullptr) r = std::make_unique<Return>(forms);
  return *r;
}

void ChangeDrained(benchmark::State& state) {
  Return& r = Open(static_cast<int>(state.range(0)));
  ztfForm* form = r.list[r.list.size() / 2];
  std::int32_t value = 0;
  for (auto _ : state) {
    r.Set(form, ++value);
    r.Drain();
  }
  // The chains of the changed form and of the next one.
  state.SetItemsProcessed(state.iterations() * 2 * kFormulas);
  state.counters["resident_MB"] = static_cast<double>(r.residentKb) / 1024.0;
  state.counters["opened_MB"] = static_cast<double>(r.addedKb) / 1024.0;
}

void FullRecalculation(benchmark::State& state) {
  Return& r = Open(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (r.queue->QueueFormSetNodes(r.set, 1) != 0) state.SkipWithError("queueing failed");
    r.Drain();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * kFormulas);
  state.counters["resident_MB"] = static_cast<double>(r.residentKb) / 1024.0;
}

// A return over a copy of the default form library with every form the
// recalculation figures; its entries as a user would make them.
struct DefaultReturn {
  DefaultReturn() {
    fs::copy(DEFAULT_LIBRARY, folder, fs::copy_options::recursive);
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) std::abort();
    ret = new ztfTaxReturn(&status, engine.get());
    set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) std::abort();
    ztfForm* f1040 = Make("F1040", 0);
    Set(f1040, "FS", 2);
    Set(f1040, "L6A", 1);
    Set(f1040, "L6B", 1);
    Set(f1040, "DEPCTC", 1, 1);
    Set(f1040, "L20A", 9000);
    for (std::uint16_t c = 1; c <= 5; ++c) {
      ztfForm* w2 = Make("W2", c);
      Set(w2, "BOX1", 20000 * c);
      Set(w2, "BOX2", 2000 * c);
    }
    for (std::uint16_t c = 1; c <= 4; ++c) Set(Make("F1099INT", c), "BOX1", 300 * c);
    for (std::uint16_t c = 1; c <= 3; ++c) {
      ztfForm* div = Make("F1099DIV", c);
      Set(div, "BOX1A", 700 * c);
      Set(div, "BOX1C", 100 * c);
    }
    for (std::uint16_t c = 1; c <= 3; ++c) {
      ztfForm* r = Make("F1099R", c);
      Set(r, "IRA", c == 1 ? 1 : 0);
      Set(r, "BOX1", 4000 * c);
    }
    ztfForm* scha = Make("SCHA", 0);
    Set(scha, "L1", 9000);
    Set(scha, "L5", 6000);
    Set(scha, "L10", 12000);
    Set(scha, "L15", 1500);
    Set(scha, "L20", 3000);
    Set(Make("SCHB", 0), "XAMOUNT", 250, 1);
    for (std::uint16_t c = 1; c <= 2; ++c) {
      ztfForm* schc = Make("SCHC", c);
      Set(schc, "L1", 45000 * c);
      Set(schc, "L8", 3000);
      Set(schc, "L24B", 1200);
    }
    ztfForm* schd = Make("SCHD", 0);
    Set(schd, "STSALES", 5000, 1);
    Set(schd, "STCOST", 4000, 1);
    Set(schd, "LTSALES", 20000, 1);
    Set(schd, "LTCOST", 8000, 1);
    Make("SCHSE", 1);
    Drain();
    changed = Make("W2", 1);
  }
  ~DefaultReturn() {
    queue.reset();
    engine.reset();
  }
  ztfForm* Make(const char* name, std::uint16_t copy) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), copy, 0));
    if (status != 0 || form == nullptr) std::abort();
    return form;
  }
  void Set(ztfForm* form, const char* field, std::int32_t value, std::uint16_t row = 0) {
    zbsStatus status = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
    zfdValueCell* cell = AllocValueCell();
    cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
    if (status != 0 || number == 0 || form->StoreValue(number, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF) != 0) std::abort();
  }
  void Drain() {
    while (queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      if (queue->Calculate(&done, 0, 0) != 0) std::abort();
    }
  }

  testsupport::TempDir temp;
  fs::path folder = temp / "library";
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
  ztfForm* changed = nullptr;
};

std::unique_ptr<DefaultReturn>& TheDefaultReturn() {
  static std::unique_ptr<DefaultReturn> r;
  if (r == nullptr) r = std::make_unique<DefaultReturn>();
  return r;
}

// One W-2's wages changed and drained: the return's totals, deductions,
// tax, credits and balance follow.
void DefaultLibraryChangeDrained(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  std::int32_t value = 20000;
  for (auto _ : state) {
    r.Set(r.changed, "BOX1", ++value);
    r.Drain();
  }
}

void DefaultLibraryFullRecalculation(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  for (auto _ : state) {
    if (r.queue->QueueFormSetNodes(r.set, 1) != 0) state.SkipWithError("queueing failed");
    r.Drain();
  }
}

}  // namespace

BENCHMARK(ChangeDrained)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRecalculation)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultLibraryChangeDrained)->Unit(benchmark::kMicrosecond);
BENCHMARK(DefaultLibraryFullRecalculation)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Returns().clear();
  TheDefaultReturn().reset();
  return 0;
}
