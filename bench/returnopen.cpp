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
// time should not grow with the return), and Memory reports the heap an open
// return holds and the resident size of the process with it open.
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

#include <unistd.h>

#include "tests/support/tempdir.h"
#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcPersistentDependencies.h"
#include "calc/zCalcQueue.h"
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

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0;
  double resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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

// The heap of one open return (heap_MB) and the process's resident size with
// it open (resident_MB): range(0) forms of range(1) formulas.
void Memory(benchmark::State& state) {
  const int forms = static_cast<int>(state.range(0));
  const int formulas = static_cast<int>(state.range(1));
  Fixture& f = Current(forms, formulas);
  double heap = 0;
  double resident = 0;
  f.Close(f.Open(zCalcFormPass::kGraphLinked));  // the library's own caches filled first
  for (auto _ : state) {
    const std::size_t before = HeapBytes();
    ztfTaxReturn* ret = f.Open(zCalcFormPass::kGraphLinked);
    heap = static_cast<double>(HeapBytes() - before) / (1024.0 * 1024.0);
    resident = ResidentMB();
    f.Close(ret);
  }
  state.counters["heap_MB"] = heap;
  state.counters["resident_MB"] = resident;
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
BENCHMARK(Memory)->Args({200, 100})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenScaling)
    ->Args({50, 1})
    ->Args({50, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Memory)->Args({1000, 50})->Iterations(1)->Unit(benchmark::kMillisecond);
