// Printing to the PDF printer: a document of 20 text-heavy Letter pages at
// 300 dots per inch (60 lines of text and a rule under each), written with
// its pages' text as text, and for comparison as lossless picture pages.
// Counters: the time and the bytes of one page.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/winsvc.h"

namespace {

constexpr int kPages = 20;
constexpr int kLines = 60;

std::string Folder() {
  static std::string folder = [] {
    char templ[] = "/tmp/calvarin-bench-print-XXXXXX";
    const char* made = mkdtemp(templ);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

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
        int n = std::snprintf(text, sizeof text, "Line %d of page %d: Wages, salaries, tips, etc. %d,%03d.00", line + 1,
                              page + 1, 10 + line * 7, (page * 37 + line * 11) % 1000);
        TextOut(dc, 150, 200 + line * 50, text, n);
        PatBlt(dc, 150, 210 + line * 50, 2250, 3, BLACKNESS);
      }
      EndPage(dc);
    }
    EndDoc(dc);
    struct stat st;
    bytes = stat(output.c_str(), &st) == 0 ? st.st_size : 0;
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  state.counters["bytes/page"] = static_cast<double>(bytes) / kPages;
  state.counters["s/page"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextPages(benchmark::State& state) { PrintDocument(state, "[Calvarin PDF]\n"); }
void BM_PicturePages(benchmark::State& state) { PrintDocument(state, "[Calvarin PDF]\nImagePages=1\n"); }

BENCHMARK(BM_TextPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturePages)->Unit(benchmark::kMillisecond);

}  // namespace
