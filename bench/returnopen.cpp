// Opening a saved return of 200 forms (100 formulas each, a chain inside each
// form and a reference to the previous form) with its calculation graph read
// from the file, against the same opening with the graph built from the form
// library. The Open benchmarks read the whole return (form records, values,
// the forms' calculation data); the Graph benchmarks time the graph alone:
// every form's graph made again in an open return, from its saved record
// (read, nodes restored, links resolved) or built from the library and the
// other forms; the saved records are read from one stream, as from a return
// file. The calculation that follows opening is not measured. OpenScaling
// opens returns of 50, 200 and 1000 forms of 50 formulas each (the per-form
// time should not grow with the return), and Memory reports what opening
// the return alone takes: a fresh process (this program started again)
// opens the engine on the library, then the return from its file, and
// tells its peak resident size (process_peak_MB), the peak's growth over the
// size before the return was opened (open_peak_MB) and the heap the open
// return holds (heap_MB); the library's compilation and the fixture's own
// return are not in it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tests/support/tempdir.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcPersistentDependencies.h"
#include "calc/zCalcQueue.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/memstream.h"
#include "chain_library.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kForms = 200;
constexpr int kFormulas = 100;

std::size_t HeapBytes() { return mallinfo2().uordblks; }

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return 0;
}

std::string FormName(int k) { return bench::ChainFormName(k); }

// The run's temporary directory: the fixture below lives to the end of the
// program, the directory goes with the static objects.
const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// A library folder, an engine with a listening queue, and the bytes of a
// saved return with every form of the library.
struct Fixture {
  explicit Fixture(int forms = kForms, int formulas = kFormulas)
      : forms(forms),
        folder(fs::path(Scratch().path()) / ("library-" + std::to_string(forms) + "x" + std::to_string(formulas))) {
    fs::create_directories(folder);
    const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"open", bench::ChainLibrarySource("OPEN.FL1", forms, formulas)}});
    if (!built.Ok() || !formlibtool::WriteLibrary(built, folder.string()).empty()) std::abort();
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) std::abort();
    auto* ret = new ztfTaxReturn(&status, engine.get());
    auto* set = new ztfFormSet(&status, ret, "FED");
    if (status != 0) std::abort();
    for (int k = 1; k <= forms; ++k) {
      if (set->CreateFormCopy(&status, zbsId8(FormName(k).c_str()), 0, 0) == nullptr || status != 0) std::abort();
    }
    Drain();
    memstream::Out out;
    if (ret->Save(&out, nullptr, 0, 1) != 0) std::abort();
    bytes = out.Data();
  }
  ~Fixture() {
    queue.reset();
    engine.reset();
  }
  void Drain() {
    while (queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      if (queue->Calculate(&done, 0, 0) != 0) std::abort();
    }
  }
  // Opens the saved return; the graph state of its first form tells which
  // way its graph came.
  ztfTaxReturn* Open(zCalcFormPass::GraphState expected) {
    zbsStatus status = 0;
    auto* ret = new ztfTaxReturn(&status, engine.get());
    memstream::In in(bytes);
    if (ret->AttachFile(&in) != 0 || ret->LoadFromFile() != 0) std::abort();
    ztfFormSetInfoList infos;
    if (ret->ReadFormSetInfos(&infos) != 0 || infos.GetCount() != 1) std::abort();
    if (ret->LoadFormSet(infos.GetAt(0), nullptr, 0, 0) != 0) std::abort();
    ret->DetachFile(&status);
    ztfFormSetBase* set = ret->GetFormSetAt(0);
    zCalcFormPass* pass = queue->FindFormPass(dynamic_cast<ztfFormBase*>(set->GetFormList().front()));
    if (set->GetFormCount() != forms || pass == nullptr || pass->GetGraphState() != expected) std::abort();
    return ret;
  }
  void Close(ztfTaxReturn* ret) {
    queue->RemoveFormSet(ret->GetFormSetAt(0));
    delete ret;
  }

  int forms;
  fs::path folder;
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  memstream::Bytes bytes;
};

// The fixture of that many forms and formulas; the process has one
// calculation queue, so the fixture used before is closed first.
Fixture& Current(int forms, int formulas) {
  // Never destroyed at exit: objects it reaches may be gone by then (the
  // folders go with the run's temporary directory).
  static Fixture* fixture = nullptr;
  static std::pair<int, int> made;
  if (fixture == nullptr || made != std::pair<int, int>(forms, formulas)) {
    delete fixture;
    fixture = new Fixture(forms, formulas);
    made = {forms, formulas};
  }
  return *fixture;
}

Fixture& Get() { return Current(kForms, kFormulas); }

// A fixture of that many forms of 50 formulas.
Fixture& GetScaled(int forms) { return Current(forms, 50); }

// Opens the fixture's return again and again, its graph read or built.
void Open(benchmark::State& state, Fixture& f, bool saved) {
  zCalcPersistentDependencies::SetUseSaved(saved);
  for (auto _ : state) {
    ztfTaxReturn* ret = f.Open(saved ? zCalcFormPass::kGraphLinked : zCalcFormPass::kGraphBuilt);
    state.PauseTiming();
    f.Close(ret);
    state.ResumeTiming();
  }
  zCalcPersistentDependencies::SetUseSaved(true);
  state.SetItemsProcessed(state.iterations() * f.forms);
  state.counters["file_KB"] = static_cast<double>(f.bytes.size()) / 1024.0;
  state.counters["per_form"] = benchmark::Counter(
      static_cast<double>(f.forms), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The saved record of every form of an open return, and the records' bytes
// one after another in one stream, as a return file holds them (a record is
// followed by more of the file).
struct Records {
  explicit Records(ztfFormSetBase* set) {
    if (zCalcAttachDependencyRecords(set) != 0) std::abort();
    memstream::Out out;
    for (ztfFormSetMember* member : set->GetFormList()) {
      auto* form = dynamic_cast<ztfFormBase*>(member);
      zbsObArray* list = form->GetFormObjectList();
      for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
        if (auto* record = dynamic_cast<zCalcPersistentDependencies*>(list->GetAt(i))) {
          if (record->WriteBinary(&out) != 0) std::abort();
          records.push_back(record);
        }
      }
    }
    out.PutChar(0);
    if (records.size() != static_cast<std::size_t>(kForms)) std::abort();
    in = std::make_unique<memstream::In>(out.Data());
  }
  std::vector<zCalcPersistentDependencies*> records;
  std::unique_ptr<memstream::In> in;
};

void Graph(benchmark::State& state, bool saved) {
  Fixture& f = Get();
  ztfTaxReturn* ret = f.Open(zCalcFormPass::kGraphLinked);
  ztfFormSetBase* set = ret->GetFormSetAt(0);
  zCalcFormSetState* formSetState = f.queue->FindFormSetStateObject(set);
  Records records(set);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::uint16_t i = 0; i < formSetState->GetPassCount(); ++i) formSetState->GetPassAt(i)->ResetGraph();
    state.ResumeTiming();
    if (saved) {
      if (records.in->Seek(0) != 0) std::abort();
      zbsStatus status = 0;
      zbsStreamReader reader(&status, records.in.get());
      for (zCalcPersistentDependencies* record : records.records) {
        std::uint16_t keep = 0;
        if (record->ReadBinary(&reader, &keep) != 0 || keep != 1) std::abort();
      }
      for (zCalcPersistentDependencies* record : records.records) {
        if (record->Resolve() != 0) std::abort();
      }
    } else {
      for (std::uint16_t i = 0; i < formSetState->GetPassCount(); ++i) {
        if (formSetState->GetPassAt(i)->BuildGraph(1, 1) != 0) std::abort();
      }
    }
  }
  if (formSetState->GetPassAt(0)->GetGraphState() != (saved ? zCalcFormPass::kGraphLinked : zCalcFormPass::kGraphBuilt)) {
    std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kForms);
  f.Close(ret);
}

void GraphFromSavedRecords(benchmark::State& state) { Graph(state, true); }
void GraphBuiltFromLibrary(benchmark::State& state) { Graph(state, false); }

// Opens returns of state.range(0) forms, the graph read (range(1) 1) or built.
void OpenScaling(benchmark::State& state) {
  Open(state, GetScaled(static_cast<int>(state.range(0))), state.range(1) != 0);
}

// The open of Memory in a fresh process: this program started again with
// "--open LIBRARY RETURN FORMS", which opens the engine on the library
// folder and then the return from its file, and writes to stdout its
// peak and resident sizes before and after the open (kilobytes), the heap
// the open return holds (bytes) and the open's time (seconds).
int OpenInFreshProcess(const char* library, const char* file, int forms) {
  ztfEngineConfig config;
  config.folders = {library};
  zbsStatus status = 0;
  auto engine = std::make_unique<ztfEngine>(&status, config);
  auto queue = std::make_unique<zCalcQueue>(&status, engine.get());
  if (status != 0 || queue->Listen(engine.get()) != 0) return 1;
  // The peak starts again from the present size ("5" to clear_refs), so
  // that the engine's own opening does not hide the return's.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKilobytes("VmRSS");
  const long peakBefore = StatusKilobytes("VmHWM");
  const std::size_t heapBefore = HeapBytes();
  const auto start = std::chrono::steady_clock::now();
  auto* ret = new ztfTaxReturn(&status, engine.get());
  zbsInFileStream in(&status, file, zbsStream::kBinary | zbsStream::kInput);
  if (status != 0 || ret->AttachFile(&in) != 0 || ret->LoadFromFile() != 0) return 2;
  ztfFormSetInfoList infos;
  if (ret->ReadFormSetInfos(&infos) != 0 || infos.GetCount() != 1) return 3;
  if (ret->LoadFormSet(infos.GetAt(0), nullptr, 0, 0) != 0) return 4;
  ret->DetachFile(&status);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (ret->GetFormSetAt(0)->GetFormCount() != forms) return 5;
  std::printf("%ld %ld %ld %ld %zu %.9f\n", before, peakBefore, StatusKilobytes("VmRSS"), StatusKilobytes("VmHWM"),
              HeapBytes() - heapBefore, seconds);
  std::fflush(stdout);
  // The process ends here: what it holds goes with it (its scratch folder
  // lies in the parent's, which removes it).
  ::_exit(0);
}

// Memory: range(0) forms of range(1) formulas, the open made by a fresh
// process, once an iteration.
void Memory(benchmark::State& state) {
  const int forms = static_cast<int>(state.range(0));
  const int formulas = static_cast<int>(state.range(1));
  Fixture& f = Current(forms, formulas);
  const std::string file = (f.folder / "return.tax").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()),
                                              static_cast<std::streamsize>(f.bytes.size()));
  const std::string formsText = std::to_string(forms);
  const std::string folder = f.folder.string();
  long before = 0, peakBefore = 0, after = 0, peak = 0;
  std::size_t heap = 0;
  double seconds = 0;
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    char open[] = "--open";
    char* argv[] = {self, open, const_cast<char*>(folder.c_str()), const_cast<char*>(file.c_str()),
                    const_cast<char*>(formsText.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int exitStatus = 0;
    ::waitpid(child, &exitStatus, 0);
    if (!WIFEXITED(exitStatus) || WEXITSTATUS(exitStatus) != 0 ||
        std::sscanf(text.c_str(), "%ld %ld %ld %ld %zu %lf", &before, &peakBefore, &after, &peak, &heap, &seconds) != 6) {
      state.SkipWithError("the fresh process did not open the return");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["process_peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["open_peak_MB"] = static_cast<double>(peak - before) / 1024.0;
  state.counters["resident_MB"] = static_cast<double>(after) / 1024.0;
  state.counters["heap_MB"] = static_cast<double>(heap) / (1024.0 * 1024.0);
  state.counters["file_KB"] = static_cast<double>(f.bytes.size()) / 1024.0;
}

// Closing an open return, as replacing it with another does: the queue lets
// go of its form set and the return with its forms and their calculation
// states is deleted. range(0) forms of 100 formulas, the graph read (range(1)
// 1) or built; the time per form should not grow with the return.
void Close(benchmark::State& state) {
  Fixture& f = Current(static_cast<int>(state.range(0)), kFormulas);
  const bool saved = state.range(1) != 0;
  zCalcPersistentDependencies::SetUseSaved(saved);
  for (auto _ : state) {
    state.PauseTiming();
    ztfTaxReturn* ret = f.Open(saved ? zCalcFormPass::kGraphLinked : zCalcFormPass::kGraphBuilt);
    state.ResumeTiming();
    f.Close(ret);
  }
  zCalcPersistentDependencies::SetUseSaved(true);
  state.counters["per_form"] = benchmark::Counter(
      static_cast<double>(f.forms), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OpenWithSavedGraph(benchmark::State& state) { Open(state, Get(), true); }
void OpenBuildingGraph(benchmark::State& state) { Open(state, Get(), false); }

}  // namespace

BENCHMARK(OpenWithSavedGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBuildingGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphFromSavedRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphBuiltFromLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(Close)->Args({200, 1})->Args({200, 0})->Args({50, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(Memory)->Args({200, 100})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenScaling)
    ->Args({50, 1})
    ->Args({50, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Memory)->Args({1000, 50})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--open") == 0) return OpenInFreshProcess(argv[2], argv[3], std::atoi(argv[4]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
