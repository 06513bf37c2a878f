// Recalculating an open return over generated form libraries: forms of 100
// formulas each, a chain inside each form (Y1 = X + previous form's X,
// Yi = Y(i-1) + 1), so one change of X runs the chains of its own form and
// of the next one. Measured: one field change drained step by step as the
// idle loop does, and a full recalculation of the form set, for returns of
// 10 and 200 forms; the resident memory of the open return is reported.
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

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/ztfEngine.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfTaxReturn.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFormulas = 100;

std::string FormName(int k) {
  char name[8];
  std::snprintf(name, sizeof name, "F%03d", k);
  return name;
}

std::string LibrarySource(int forms) {
  std::string s = "file \"RECALC.FL1\"\n  group\n    formset FED\n      number 1\n    end\n  end\n";
  for (int k = 1; k <= forms; ++k) {
    s += "  group\n    form " + FormName(k) + "\n      set FED 1\n      number " + std::to_string(k) +
         "\n      kind 1\n    end\n";
    s += "    block 1900 fields\n      field X type 10\n";
    for (int i = 1; i <= kFormulas; ++i) s += "      field Y" + std::to_string(i) + " type 10\n";
    s += "    end\n    calc\n      item I1\n        Y1 = X + ";
    if (k > 1) s += FormName(k - 1) + ":X + ";
    s += "1\n      end\n";
    for (int i = 2; i <= kFormulas; ++i) {
      s += "      item I" + std::to_string(i) + "\n        Y" + std::to_string(i) + " = Y" + std::to_string(i - 1) +
           " + 1\n      end\n";
    }
    s += "    end\n  end\n";
  }
  s += "end\n";
  return s;
}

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
    folder = fs::temp_directory_path() / ("calvarin-recalc-" + std::to_string(forms) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The library is compiled in a child process, so that the compiler's
    // memory does not count as the open return's.
    const pid_t child = ::fork();
    if (child == 0) {
      const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"recalc", LibrarySource(forms)}});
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
    std::error_code error;
    fs::remove_all(folder, error);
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

  fs::path folder;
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

}  // namespace

BENCHMARK(ChangeDrained)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRecalculation)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Returns().clear();
  return 0;
}
