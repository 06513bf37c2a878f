// The shell's periphery: filling the My Tax Data list for a return with
// 2,000 entered values (ten forms of 200 amounts, a tenth of them imported
// and a tenth transferred). Aim: under 100 ms a fill.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "foundation/zbsId8.h"
#include "interviewui/znvEnteredData.h"
#include "returnmodel/ztfEngine.h"
#include "returnmodel/ztfField.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfTaxReturn.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

constexpr int kForms = 10;
constexpr int kFieldsPerForm = 200;

std::string Source() {
  std::string s = "file \"PERIPH.FL1\"\n  group\n    formset FED\n      number 1\n      flags 0x10000\n    end\n  end\n";
  for (int f = 1; f <= kForms; ++f) {
    s += "  group\n    form F" + std::to_string(f) + "\n      set FED 1\n      number " + std::to_string(f) +
         "\n      title \"Form " + std::to_string(f) + "\"\n    end\n    block 1900 fields\n";
    for (int i = 1; i <= kFieldsPerForm; ++i) s += "      field A" + std::to_string(i) + " type 10\n";
    s += "    end\n  end\n";
  }
  return s + "end\n";
}

void BM_FillMyTaxData(benchmark::State& state) {
  testsupport::TempDir temp;
  const std::filesystem::path folder = std::filesystem::path(temp.path()) / "library";
  if (const std::string error = testsupport::CompileLibrary(Source(), folder, "periphery"); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (RegisterDefaultTextHeap() != 0) {
    state.SkipWithError("no text heap");
    return;
  }
  testsupport::LibraryReturn opened;
  if (testsupport::OpenLibraryReturn(folder, &opened) != 0) {
    state.SkipWithError("the return did not open");
    return;
  }
  zbsStatus status = 0;
  for (int f = 1; f <= kForms; ++f) {
    const std::string name = "F" + std::to_string(f);
    ztfForm* form = ztfForm::AsForm(opened.set->CreateFormCopy(&status, zbsId8(name.c_str()), 0, 0));
    if (form == nullptr || status != 0) {
      state.SkipWithError("a form could not be made");
      return;
    }
    for (std::uint16_t field = 1; field <= kFieldsPerForm; ++field) {
      if (testsupport::StoreNumber(form, field, 0, field * 10) != 0) {
        state.SkipWithError("a value could not be stored");
        return;
      }
      if (field % 10 == 1 || field % 10 == 2) {
        (void)form->Lock();
        if (ztfField* entry = form->GetFieldValueTable()->Find(field, 0))
          entry->AddFlags(field % 10 == 1 ? 0x80 : 0x4);
        (void)form->Unlock();
      }
    }
  }
  const znvSourceTexts texts;
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<znvEnteredLine> lines;
    if (znvCollectEnteredLines(opened.set, texts, &lines) != 0) {
      state.SkipWithError("the list could not be filled");
      return;
    }
    count = lines.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(count);
}
BENCHMARK(BM_FillMyTaxData)->Unit(benchmark::kMillisecond);

}  // namespace
