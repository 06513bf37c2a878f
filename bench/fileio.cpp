// Opening and saving a return through the program's file commands, with
// the application started on its library: OpenDocument reads the file to
// its current form set (closing the return opened before, as the command
// does), SaveToFile writes it through a new temporary file that replaces
// the old one. The save reports the write (temporary file made, return
// written and flushed) and the fsync apart. Two returns: 200 forms of 100
// formulas each (the chain library of bench_returnopen), and the
// default-library return of bench_recalc. Aims: open under 10 ms, save
// under 20 ms before the fsync. cpu_ms is the save's processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "default_return.h"
#include "chain_library.h"
#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztpEngineOptions.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/support/tempdir.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// The 200-form return saved into a file over its library folder.
void MakeChainReturn(const fs::path& library, const fs::path& file) {
  fs::create_directories(library);
  const formlibtool::BuildResult built =
      formlibtool::BuildLibrary({{"fileio", bench::ChainLibrarySource("FILEIO.FL1", 200, 100)}});
  if (!built.Ok() || !formlibtool::WriteLibrary(built, library.string()).empty()) std::abort();
  ztfEngineConfig config;
  config.folders = {library.string()};
  config.buildFlag = 1;
  zbsStatus status = 0;
  auto engine = std::make_unique<ztfEngine>(&status, config);
  auto queue = std::make_unique<zCalcQueue>(&status, engine.get());
  if (status != 0 || queue->Listen(engine.get()) != 0) std::abort();
  auto* ret = new ztfTaxReturn(&status, engine.get());
  auto* set = new ztfFormSet(&status, ret, "FED");
  for (int k = 1; k <= 200 && status == 0; ++k) {
    if (set->CreateFormCopy(&status, zbsId8(bench::ChainFormName(k).c_str()), 0, 0) == nullptr) std::abort();
  }
  while (status == 0 && queue->CountPending(nullptr) != 0) {
    ztfFormBase* done = nullptr;
    status = queue->Calculate(&done, 0, 0);
  }
  if (status != 0 || ret->SaveToFile(file.c_str(), nullptr, 1, 0) != 0) std::abort();
  queue.reset();
  engine.reset();
}

// The default-library return of bench_recalc saved into a file; its
// library copy stays for the application.
void MakeDefaultReturn(const fs::path& library, const fs::path& file) {
  {
    benchreturn::DefaultReturn made;
    if (made.ret->SaveToFile(file.c_str(), nullptr, 1, 0) != 0) std::abort();
  }
  fs::copy(DEFAULT_LIBRARY, library, fs::copy_options::recursive);
}

// The application started headless on a library folder, as start-up does.
struct Program {
  explicit Program(const fs::path& root, const fs::path& library) {
    fs::create_directories(root / "program");
    fs::create_directories(root / "config" / "calvarin");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::copy(PRODUCT_MODULE, root / "program" / "tprw98.dll", fs::copy_options::overwrite_existing);
    std::ofstream(root / "program" / "SCANDIRS.TXT") << library.string() << "\n";
    if (RegisterDefaultTextHeap() != 0) std::abort();
    app = std::make_unique<ztpTaxApp>();
    zbsEnvironment& env = app->GetEnvironment();
    zbsStatus st = 0;
    zbsPath exe(&st, (root / "program" / "calvarin").c_str());
    if (env.SetExecutablePath(exe) != 0) std::abort();
    env.SetUserCacheDirectory((root / "cache").string());
    env.SetProductConfig(std::make_unique<ztpEngineOptions>());
    const zbsStatus opened = env.Open(nullptr, 1, nullptr, nullptr);
    if ((opened != 0 && opened != zcalc::kConfigWarning) || ztpInstallHooks(*app) != 0) std::abort();
    files = FindFileIO();
    if (files == nullptr) std::abort();
  }
  ~Program() { (void)app->ExitInstance(); }
  std::unique_ptr<ztpTaxApp> app;
  zafFileIOBase* files = nullptr;
};

enum class Kind { kChain, kDefault };

// The process's processor time in nanoseconds: what a save costs the
// processor, which a loaded machine and a busy disk do not stretch.
double ProcessorNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void Run(benchmark::State& state, Kind kind, bool save) {
  const fs::path root = fs::path(Scratch().path()) / (kind == Kind::kChain ? "chain" : "default");
  const fs::path library = root / "library";
  const fs::path file = root / "return.tax";
  if (!fs::exists(file)) {
    fs::create_directories(root);
    if (kind == Kind::kChain) MakeChainReturn(library, file);
    else MakeDefaultReturn(library, file);
  }
  Program program(root, library);
  zbsStatus status = 0;
  zafDocument* document = nullptr;
  if (!program.files->OpenDocument(&status, &document, file.c_str()) || status != 0) std::abort();
  double writeNs = 0;
  double cpuNs = 0;
  double syncNs = 0;
  double replaceNs = 0;
  double closeNs = 0;
  for (auto _ : state) {
    if (save) {
      document->SetModified(true);
      const double cpu = ProcessorNs();
      if (!program.files->SaveToFile(&status, document) || status != 0) std::abort();
      cpuNs += ProcessorNs() - cpu;
      writeNs += static_cast<double>(program.files->GetLastWriteNs());
      syncNs += static_cast<double>(program.files->GetLastSyncNs());
      replaceNs += static_cast<double>(program.files->GetLastReplaceNs());
    } else {
      // The return opened before is closed outside the measured open (its
      // teardown is reported apart).
      state.PauseTiming();
      const auto start = std::chrono::steady_clock::now();
      if (!program.files->ReplaceDocument(&status, document, nullptr)) std::abort();
      closeNs += static_cast<double>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
      state.ResumeTiming();
      if (!program.files->OpenDocument(&status, &document, file.c_str()) || status != 0) std::abort();
    }
  }
  if (state.iterations() != 0) {
    const double n = static_cast<double>(state.iterations());
    if (save) {
      state.counters["write_ms"] = writeNs / n / 1e6;
      state.counters["cpu_ms"] = cpuNs / n / 1e6;
      state.counters["fsync_ms"] = syncNs / n / 1e6;
      state.counters["replace_ms"] = replaceNs / n / 1e6;
    } else {
      state.counters["close_ms"] = closeNs / n / 1e6;
    }
  }
}

void Open200Forms(benchmark::State& state) { Run(state, Kind::kChain, false); }
void Save200Forms(benchmark::State& state) { Run(state, Kind::kChain, true); }
void OpenDefaultReturn(benchmark::State& state) { Run(state, Kind::kDefault, false); }
void SaveDefaultReturn(benchmark::State& state) { Run(state, Kind::kDefault, true); }

BENCHMARK(Open200Forms)->Unit(benchmark::kMillisecond);
BENCHMARK(Save200Forms)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDefaultReturn)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveDefaultReturn)->Unit(benchmark::kMillisecond);

}  // namespace
