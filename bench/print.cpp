// Printing to the PDF printer: a document of 20 text-heavy Letter pages at
// 300 dots per inch (60 lines of text and a rule under each), written with
// its pages' text as text, and for comparison as lossless picture pages.
// Counters: the time and the bytes of one page. Then the default library's
// 1998 return (the one of bench/recalc: 22 forms) printed through a forms
// print request: pages a second and bytes a page.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <memory>

#include "foundation/zbsPtrArray.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflFormsPrintRun.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrinterDevice.h"
#include "scratch.h"
#include "tests/support/default_return.h"

namespace {

// Times printing to PDF in two ways. PrintDocument draws a generated document with plain drawing
// calls, its two callers differing just in the printer profile; BM_DefaultReturn sends a list of
// forms through a print request. Both write the profile and set the print folder before they
// create the printer context. The size of the written file is read after each print, and the
// counters use the size and page count of the last pass.
constexpr int kPages = 20;
constexpr int kLines = 60;

// The printed files, profiles and the library's copy, in the run's scratch
// folder.
const std::string& Folder() { return bench::ScratchFolder(); }

// The file is opened for overwriting, so a setting such as ImagePages from an earlier benchmark
// does not carry over to the next. XDG_CONFIG_HOME names the folder above the one that holds the
// file, and an existing value is replaced.
void UseProfile(const char* text) {
  std::string dir = Folder() + "/config/calvarin";
  std::system(("mkdir -p '" + dir + "'").c_str());
  FILE* f = std::fopen((dir + "/printers.ini").c_str(), "wb");
  if (f) {
    std::fputs(text, f);
    std::fclose(f);
  }
  setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
}

void PrintDocument(benchmark::State& state, const char* profile) {
  UseProfile(profile);
  wgSetFontBackend(wgQtFontBackend());
  wsSetPrintDirectory(Folder());
  DEVMODE dm;
  dm.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmPrintQuality = 300;
  HDC dc = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  LOGFONT lf;
  // At 300 dots per inch, 38 dots are 38 * 72 / 300, about 9.1 points.
  lf.lfHeight = -38;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "Parvane");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE);
  std::string output = Folder() + "/bench.pdf";
  long long bytes = 0;
  for (auto _ : state) {
    DOCINFO info;
    info.lpszDocName = "Bench";
    info.lpszOutput = output.c_str();
    StartDoc(dc, &info);
    for (int page = 0; page < kPages; ++page) {
      StartPage(dc);
      for (int line = 0; line < kLines; ++line) {
        char text[128];
        // The amount varies with line and page: the third line of page 2 has line = 2 and page =
        // 1, giving 24 and 59, printed as 24,059.00. The zero padding keeps three digits after the
        // comma, and n is the length TextOut needs.
        int n = std::snprintf(text, sizeof text, "Line %d of page %d: Wages, salaries, tips, etc. %d,%03d.00", line + 1,
                              page + 1, 10 + line * 7, (page * 37 + line * 11) % 1000);
        // With baseline alignment y is the foot of the text. The last line stands at 200 + 59 * 50
        // = 3150 and its rule ends at 3163, within the 3300 dots of a Letter page.
        TextOut(dc, 150, 200 + line * 50, text, n);
        PatBlt(dc, 150, 210 + line * 50, 2250, 3, BLACKNESS);
      }
      EndPage(dc);
    }
    EndDoc(dc);
    struct stat st;
    // The size is taken after EndDoc has closed the document; a file that cannot be found counts
    // as 0 bytes.
    bytes = stat(output.c_str(), &st) == 0 ? st.st_size : 0;
  }
  // The font must be out of the context before it is deleted, so the earlier one is selected back
  // first.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  state.counters["bytes/page"] = static_cast<double>(bytes) / kPages;
  // The rate is pages over time, and kInvert turns it into time over pages: 5 passes print 100
  // pages, and in 2 seconds that is 0.02 seconds a page.
  state.counters["s/page"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextPages(benchmark::State& state) { PrintDocument(state, "[Calvarin PDF]\n"); }
void BM_PicturePages(benchmark::State& state) { PrintDocument(state, "[Calvarin PDF]\nImagePages=1\n"); }

void BM_DefaultReturn(benchmark::State& state) {
  UseProfile("[Calvarin PDF]\nResolution=300\n");
  wgSetFontBackend(wgQtFontBackend());
  wsSetPrintDirectory(Folder());
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, Folder() + "/library");
  if (!r.Ok()) {
    state.SkipWithError(r.GetFailure().c_str());
    return;
  }
  // Form name and copy number, the number as text that atoi converts below. The list is filled in
  // this order.
  const char* order[][2] = {{"F1040", "0"}, {"SCHA", "0"}, {"SCHB", "0"}, {"SCHC", "1"}, {"SCHC", "2"},
                            {"SCHD", "0"},  {"SCHSE", "1"}, {"W2", "1"},   {"W2", "2"},   {"W2", "3"},
                            {"W2", "4"},    {"W2", "5"},    {"F1099INT", "1"}, {"F1099INT", "2"},
                            {"F1099INT", "3"}, {"F1099INT", "4"}, {"F1099DIV", "1"}, {"F1099DIV", "2"},
                            {"F1099DIV", "3"}, {"F1099R", "1"}, {"F1099R", "2"}, {"F1099R", "3"}};
  zbsObArray list;
  for (const auto& entry : order) {
    ztfForm* form = r.Find(entry[0], static_cast<std::uint16_t>(std::atoi(entry[1])));
    if (form == nullptr || list.Append(form) != 0) {
      state.SkipWithError("a form of the return is missing");
      return;
    }
  }
  zflInstallFormsPrintRun();
  zflPrinterDC printer("");
  // Success is 1 here, unlike the calls around it that return 0.
  if (printer.CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr) != 1) {
    state.SkipWithError("no printer");
    return;
  }
  zflPrinterDevice device;
  device.UsePrinterDC(&printer);
  zflPrintValues values;
  values.earlySteps = values.lateSteps = values.orderFlag = 1;
  values.copyCount = 1;
  values.title = "Default return";
  zflPrintTarget target(&device);
  zflFormsPrintRequest request(&list);
  int pages = 0;
  long long bytes = 0;
  for (auto _ : state) {
    if (request.Run(&target, values, 1) != 0) {
      state.SkipWithError("the print failed");
      break;
    }
    struct stat st;
    // The request is given no file name here, so the context is asked for the file it printed
    // last.
    bytes = stat(wsLastPrintedFile(printer.GetSafeHdc()).c_str(), &st) == 0 ? st.st_size : 0;
    wsPageRecord record;
    // The body is empty: the index climbs until no record is found, so with records 0 to 29 the
    // loop stops at 30, the page count. It starts from 0 on every pass.
    for (pages = 0; wsGetPageRecord(printer.GetSafeHdc(), pages, &record);) ++pages;
  }
  while (list.GetCount() != 0) (void)list.RemoveLast();  // the list does not own the forms
  // The printer is taken from the device while both still exist.
  device.UsePrinterDC(nullptr);
  state.counters["pages"] = pages;
  state.counters["bytes/page"] = pages > 0 ? static_cast<double>(bytes) / pages : 0;
  // This assumes that every pass prints as many pages as the last one did.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_TextPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultReturn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturePages)->Unit(benchmark::kMillisecond);

}  // namespace
