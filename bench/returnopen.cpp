// Opening a saved return of 200 forms (100 formulas each, a chain inside each
// form and a reference to the previous form) with its calculation graph read
// from the file, against the same opening with the graph built from the form
// library. The Open benchmarks read the whole return (form records, values,
// the forms' calculation data); the Graph benchmarks time the graph alone:
// every form's graph made again in an open return, from its saved record
// (read, nodes restored, links resolved) or built from the library and the
// other forms; the saved records are read from one stream, as from a return
// file. The calculation that follows opening is not measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
#include "returnmodel/ztfEngine.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfFormSetInfo.h"
#include "returnmodel/ztfTaxReturn.h"
#include "tests/support/memstream.h"
#include "chain_library.h"
#include "tools/formlib/compile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kForms = 200;
constexpr int kFormulas = 100;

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
  Fixture() {
    fs::create_directories(folder);
    const formlibtool::BuildResult built = formlibtool::BuildLibrary({{"open", bench::ChainLibrarySource("OPEN.FL1", kForms, kFormulas)}});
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
    for (int k = 1; k <= kForms; ++k) {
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
    if (set->GetFormCount() != kForms || pass == nullptr || pass->GetGraphState() != expected) std::abort();
    return ret;
  }
  void Close(ztfTaxReturn* ret) {
    queue->RemoveFormSet(ret->GetFormSetAt(0));
    delete ret;
  }

  fs::path folder = fs::path(Scratch().path()) / "library";
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  memstream::Bytes bytes;
};

Fixture& Get() {
  static Fixture* fixture = new Fixture;
  return *fixture;
}

void Open(benchmark::State& state, bool saved) {
  Fixture& f = Get();
  zCalcPersistentDependencies::SetUseSaved(saved);
  for (auto _ : state) {
    ztfTaxReturn* ret = f.Open(saved ? zCalcFormPass::kGraphLinked : zCalcFormPass::kGraphBuilt);
    state.PauseTiming();
    f.Close(ret);
    state.ResumeTiming();
  }
  zCalcPersistentDependencies::SetUseSaved(true);
  state.SetItemsProcessed(state.iterations() * kForms);
  state.counters["file_KB"] = static_cast<double>(f.bytes.size()) / 1024.0;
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

void OpenWithSavedGraph(benchmark::State& state) { Open(state, true); }
void OpenBuildingGraph(benchmark::State& state) { Open(state, false); }

}  // namespace

BENCHMARK(OpenWithSavedGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenBuildingGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphFromSavedRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphBuiltFromLibrary)->Unit(benchmark::kMillisecond);
