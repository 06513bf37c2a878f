// The shell's periphery: filling the My Tax Data list for a return with
// 2,000 entered values (ten forms of 200 amounts, a tenth of them imported
// and a tenth transferred), aim under 100 ms a fill; and paginating 1 MB of
// text for a 600-dpi page in the printer's font, aim under 200 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "foundation/zbsId8.h"
#include "interviewui/navigation/znvEnteredData.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdTextPageView.h"

namespace {

// Times two jobs on generated input that is the same on every run. The fill job compiles a
// library, opens a return on it, stores a number in every field and flags some of them, all before
// the timed loop, which then collects the lines into a new vector. The pagination job builds its
// text, printer context and font once and paginates the same text again and again through one
// view. A failure marks the benchmark as skipped with a message instead of ending the run.
constexpr int kForms = 10;
constexpr int kFieldsPerForm = 200;

// The names F1 to F10 written here are the ones the fill job asks for when it creates the forms,
// so the two loops must agree on name and range.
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
  // An empty string means success here; otherwise the text is the compile error and becomes the
  // skip message.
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
      // Field 7 gets 70 and field 200 gets 2000, the same on every form; no field is left at zero.
      if (testsupport::StoreNumber(form, field, 0, field * 10) != 0) {
        state.SkipWithError("a value could not be stored");
        return;
      }
      // Fields 1, 11 to 191 get the flag 0x80 and fields 2, 12 to 192 get 0x4: 20 of each on a
      // form, 200 of each in the return.
      if (field % 10 == 1 || field % 10 == 2) {
        (void)form->Lock();
        // The entry is looked up and changed between Lock and Unlock, and its pointer is not kept
        // after them. A field without an entry is passed over.
        if (ztfField* entry = form->GetFieldValueTable()->Find(field, 0))
          entry->AddFlags(field % 10 == 1 ? 0x80 : 0x4);
        (void)form->Unlock();
      }
    }
  }
  const znvSourceTexts texts;
  std::size_t count = 0;
  for (auto _ : state) {
    // A new vector on each pass makes its growth part of the measured fill and keeps lines from
    // piling up.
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

// About 1 MB of release notes: paragraphs of words in CR/LF lines, blank
// lines between them, tabs, a form feed now and then, and long paragraphs
// that wrap.
std::string MegabyteOfText() {
  static const char* const kWords[] = {"update", "the", "return", "Schedule", "amount", "of", "form",
                                       "calculation", "line", "1998", "corrected", "and", "field", "tax"};
  std::string text;
  text.reserve(1 << 20);
  // The fixed seed repeats the same word sequence on every run, so timings stay comparable.
  // Unsigned overflow in the generator wraps by definition, and the word is picked from the upper
  // bits because the low bits of such a generator repeat quickly.
  unsigned seed = 1;
  int paragraph = 0;
  // The size is tested between paragraphs, so the text ends a little past 1,048,576 bytes, not
  // exactly on it.
  while (text.size() < (1u << 20)) {
    // Every seventh paragraph has 120 words and is the kind that wraps; the others have 8 to 16,
    // so paragraph 10 has 8 + 10 % 9 = 9.
    const int words = paragraph % 7 == 0 ? 120 : 8 + paragraph % 9;
    if (paragraph % 5 == 0) text += '\t';
    for (int w = 0; w < words; ++w) {
      seed = seed * 1103515245u + 12345u;
      text += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
      text += ' ';
    }
    // Paragraphs 199, 399 and so on end in a form feed in place of the line end. Where the number
    // also divides by three, as 399 does, a line end still follows the form feed.
    text += paragraph % 200 == 199 ? "\f" : "\r\n";
    if (paragraph % 3 == 0) text += "\r\n";
    ++paragraph;
  }
  return text;
}

void BM_PaginateMegabyte(benchmark::State& state) {
  testsupport::TempDir temp;
  wsSetPrintDirectory(temp.path());
  DEVMODE dm;
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 600;
  HDC printer = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  LOGFONT lf{};
  // A negative height asks for the character height, not the height of the whole cell.
  lf.lfHeight = -13;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Courier New");
  HFONT font = CreateFontIndirect(&lf);
  const std::string text = MegabyteOfText();
  zwdTextPageView view(50, 50, 50, 50);
  // The printer context is prepared before the font is made for it, and the chain stops at the
  // first failure, so no step runs on a missing context.
  if (printer == nullptr || view.PreparePrinterDC(printer) != 0 || view.CreatePrinterFont(font) != 0) {
    state.SkipWithError("no printer or font");
    return;
  }
  for (auto _ : state) {
    if (view.Paginate(text) != 0) {
      state.SkipWithError("the text could not be paginated");
      // Leaving by break, not return, lets the font and the printer context below be released.
      break;
    }
    benchmark::DoNotOptimize(view.GetPages().data());
  }
  state.counters["pages"] = static_cast<double>(view.GetPageCount());
  state.counters["bytes"] = static_cast<double>(text.size());
  DeleteObject(font);
  DeleteDC(printer);
}
BENCHMARK(BM_PaginateMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
