// Recalculating an open return over generated form libraries: forms of 100
// formulas each, a chain inside each form (Y1 = X + previous form's X,
// Yi = Y(i-1) + 1), so one change of X runs the chains of its own form and
// of the next one. Measured: one field change drained step by step as the
// idle loop does, and a full recalculation of the form set, for returns of
// 10 and 200 forms, and a change in returns of 200 and 1000 forms against
// the same change in one of 50 (ChangeScaling); the resident memory of the
// open return is reported.
// The same two measures over the default form library: a 1998 return with
// five W-2s, ten 1099s (four 1099-INT, three 1099-DIV, three 1099-R) and
// Schedules A, B, two C, D and SE.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tempdir.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "chain_library.h"
#include "default_return.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;
using benchreturn::DefaultReturn;
using benchreturn::TheDefaultReturn;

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
  explicit Return(int forms, int formulas = kFormulas) {
    fs::create_directories(folder);
    // The library is compiled in a child process, so that the compiler's
    // memory does not count as the open return's.
    const pid_t child = ::fork();
    if (child == 0) {
      const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"recalc", bench::ChainLibrarySource("RECALC.FL1", forms, formulas)}});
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

// The open returns by forms and formulas; closed by main before static
// objects go.
std::map<std::pair<int, int>, std::unique_ptr<Return>>& Returns() {
  static std::map<std::pair<int, int>, std::unique_ptr<Return>> returns;
  return returns;
}

Return& Open(int forms, int formulas = kFormulas) {
  std::unique_ptr<Return>& r = Returns()[{forms, formulas}];
  if (r == nullptr) r = std::make_unique<Return>(forms, formulas);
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

// The thread's processor time in seconds.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The same change (a form's X, its chain of 50 formulas and the next
// form's) in a return of range(0) forms and in one of 50, in turns, one of
// each an iteration: the time of the larger return's change over the
// 50-form one's ("x_50"; goal at most 1.2 at 1000 forms). The iteration
// time is the larger return's change.
constexpr int kScalingFormulas = 50;
void ChangeScaling(benchmark::State& state) {
  Return& small = Open(50, kScalingFormulas);
  Return& large = Open(static_cast<int>(state.range(0)), kScalingFormulas);
  ztfForm* smallForm = small.list[small.list.size() / 2];
  ztfForm* largeForm = large.list[large.list.size() / 2];
  std::int32_t value = 0;
  double smallTime = 0, largeTime = 0;
  for (auto _ : state) {
    ++value;
    const double t0 = CpuSeconds();
    small.Set(smallForm, value);
    small.Drain();
    const double t1 = CpuSeconds();
    large.Set(largeForm, value);
    large.Drain();
    const double t2 = CpuSeconds();
    smallTime += t1 - t0;
    largeTime += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  state.counters["x_50"] = smallTime > 0 ? largeTime / smallTime : 0;
  state.SetItemsProcessed(state.iterations() * 2 * kScalingFormulas);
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

// One W-2's wages changed and drained: the return's totals, deductions,
// tax, credits and balance follow.
void DefaultLibraryChangeDrained(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  std::int32_t value = 20000;
  for (auto _ : state) {
    r.Set(r.changed, "BOX1", ++value);
    r.Drain();
  }
  if (r.calcStatus != 0) state.SkipWithError("the return's calculation failed");
}

void DefaultLibraryFullRecalculation(benchmark::State& state) {
  DefaultReturn& r = *TheDefaultReturn();
  for (auto _ : state) {
    if (r.queue->QueueFormSetNodes(r.set, 1) != 0) state.SkipWithError("queueing failed");
    r.Drain();
  }
  if (r.calcStatus != 0) state.SkipWithError("the return's calculation failed");
}

}  // namespace

BENCHMARK(ChangeDrained)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeScaling)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
