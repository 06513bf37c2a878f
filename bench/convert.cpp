// Reading last year's return for a conversion: a 1997 return of 311 forms
// (Form 1040, 50 W-2s, 50 Forms 1099-INT and 50 Forms 1099-DIV, 20
// Schedules C; each 1099-INT and Schedule C itemizes a line with nested
// supporting details, two details forms each; the 1997 library allows no
// more W-2s or Schedules C), written by makereturn over the 1997 library,
// read into source forms through the default package (SourceRead) against
// the return model's own load of the same file over the 1997 library
// (ModelLoad). The source read may take at most 1.5 times the model's load.
// Both read the file's bytes from memory.
//
// The same return transferred through the default package into a new 1998
// return, without the calculation (Transfer: the source read, a new return
// and the package's run) may take at most 3 times the source read; with a
// progress callback that counts its calls (TransferCounting), at most 5 %
// more than without one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "import/engine/zcvConversionMachine.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "scratch.h"
#include "tests/support/memstream.h"
#include "tools/makereturn/makereturn.h"

namespace {

namespace fs = std::filesystem;

std::string Values() {
  std::string text = "F1040.FS = 1\nF1040.FNAME = \"Pat\"\nF1040.LNAME = Doe\n";
  for (int i = 1; i <= 50; ++i) {
    const std::string n = std::to_string(i);
    text += "W2[" + n + "].EMPLOYER = \"Employer " + n + "\"\nW2[" + n + "].EIN = 36-1234567\nW2[" + n +
            "].BOX1 = " + std::to_string(1000 + i) + "\nW2[" + n + "].BOX2 = 100\n";
    text += "F1099INT[" + n + "].PAYER = \"Bank " + n + "\"\nF1099INT[" + n + "].PAYERID = 37-7654321\nF1099INT[" +
            n + "].BOX1 = details \"Savings\" 10; \"Other\" (\"CD\" 1; \"Bond\" 2)\n";
    text += "F1099DIV[" + n + "].PAYER = \"Fund " + n + "\"\nF1099DIV[" + n + "].PAYERID = 38-1111111\n";
  }
  for (int i = 1; i <= 20; ++i) {
    const std::string n = std::to_string(i);
    text += "SCHC[" + n + "].PROPNAME = \"Pat Doe\"\nSCHC[" + n + "].BUSINESS = \"Business " + n + "\"\nSCHC[" + n +
            "].L1 = details \"Fees\" 1000; \"Sales\" (\"Shop\" 300; \"Online\" 200)\n";
  }
  return text;
}

std::unique_ptr<ztfEngine> OpenEngine(const char* folder) {
  ztfEngineConfig config;
  config.folders = {folder};
  config.buildFlag = 1;
  zbsStatus status = 0;
  auto engine = std::make_unique<ztfEngine>(&status, config);
  if (status != 0) std::abort();
  return engine;
}

// The generated return's bytes, written once.
const testsupport::Bytes& ReturnBytes() {
  static const testsupport::Bytes bytes = [] {
    const fs::path values = fs::path(bench::ScratchFolder()) / "convert.values";
    const fs::path output = fs::path(bench::ScratchFolder()) / "convert1997.tax";
    makereturn::Request request;
    request.library = LIBRARY_1997;
    request.values = values.string();
    request.text = Values();
    request.output = output.string();
    const std::string fault = makereturn::MakeReturn(request);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s\n", fault.c_str());
      std::abort();
    }
    std::ifstream in(output, std::ios::binary);
    return testsupport::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

void BM_ModelLoad(benchmark::State& state) {
  if (RegisterDefaultTextHeap() != 0) std::abort();
  const testsupport::Bytes& bytes = ReturnBytes();
  std::unique_ptr<ztfEngine> engine = OpenEngine(LIBRARY_1997);
  for (auto _ : state) {
    zbsStatus status = 0;
    testsupport::BinaryIn in(bytes);
    auto ret = std::make_unique<ztfTaxReturn>(&status, engine.get());
    ztfFormSetInfoList infos;
    zbsId8 failed;
    if (status == 0) status = ret->AttachFile(&in);
    if (status == 0) status = ret->LoadFromFile();
    if (status == 0) status = ret->ReadFormSetInfos(&infos);
    if (status == 0) status = ret->LoadFormSet(infos.GetAt(0), &failed, 0);
    if (status != 0) state.SkipWithError("the return did not load");
    zbsStatus detached = 0;
    ret->DetachFile(&detached);
  }
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

// Last year's return read into source forms through the default package;
// null when it did not read whole.
zcvSourceFormSet* ReadSource(zcvSourceReturn* ret, testsupport::BinaryIn* in) {
  ztfFormSetInfoList infos;
  zbsStatus status = ret->Attach(in);
  if (status == 0) status = ret->ReadFormSetInfos(&infos);
  zcvSourceFormSet* set = status == 0 ? ret->ReadFormSet(&status, infos.FindByName("FED97")) : nullptr;
  return set != nullptr && set->GetFormCount() >= 311 ? set : nullptr;
}

void BM_SourceRead(benchmark::State& state) {
  if (RegisterDefaultTextHeap() != 0) std::abort();
  const testsupport::Bytes& bytes = ReturnBytes();
  std::unique_ptr<ztfEngine> engine = OpenEngine(DEFAULT_LIBRARY);
  zfdFormDefSet* fed = engine->GetFormLibrary()->FindForm("FED");
  if (fed == nullptr) std::abort();
  for (auto _ : state) {
    zbsStatus status = 0;
    testsupport::BinaryIn in(bytes);
    zcvSourceReturn ret(&status, engine.get(), fed, 0);
    if (status != 0 || ReadSource(&ret, &in) == nullptr) state.SkipWithError("the return did not read");
  }
}
BENCHMARK(BM_SourceRead)->Unit(benchmark::kMillisecond);

// Last year's return read and run through the package into a new return of
// this year; `counting` gives the run a callback that counts its calls.
void Transfer(benchmark::State& state, bool counting) {
  if (RegisterDefaultTextHeap() != 0) std::abort();
  zcvRegisterPersistentClasses();
  const testsupport::Bytes& bytes = ReturnBytes();
  std::unique_ptr<ztfEngine> engine = OpenEngine(DEFAULT_LIBRARY);
  zfdFormDefSet* fed = engine->GetFormLibrary()->FindForm("FED");
  if (fed == nullptr) std::abort();
  std::uint64_t calls = 0;
  zcvProgress progress;
  if (counting) progress = [&calls] { return ++calls, 0; };
  std::size_t forms = 0;
  for (auto _ : state) {
    zbsStatus status = 0;
    testsupport::BinaryIn in(bytes);
    zcvSourceReturn last(&status, engine.get(), fed, 0);
    zcvSourceFormSet* source = status == 0 ? ReadSource(&last, &in) : nullptr;
    auto target = std::make_unique<ztfTaxReturn>(&status, engine.get());
    auto* set = new ztfFormSet(&status, target.get(), "FED");  // the return owns it
    if (source == nullptr || status != 0) {
      state.SkipWithError("the return did not read");
      break;
    }
    zcvConverter converter(fed, 0, source, set, zcvTransferState(), progress);
    status = converter.Convert();
    forms = set->GetFormCount();
    // Lines that find no room this year (213) are a transfer done.
    if ((status != 0 && status != zfd::kFieldNotFound) || forms < 150) {
      static std::string fault;
      fault = "the transfer failed: status " + std::to_string(status) + ", " + std::to_string(forms) + " forms";
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  state.counters["forms"] = static_cast<double>(forms);
  if (counting) state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

void BM_Transfer(benchmark::State& state) { Transfer(state, false); }
BENCHMARK(BM_Transfer)->Unit(benchmark::kMillisecond);

void BM_TransferCounting(benchmark::State& state) { Transfer(state, true); }
BENCHMARK(BM_TransferCounting)->Unit(benchmark::kMillisecond);

}  // namespace
