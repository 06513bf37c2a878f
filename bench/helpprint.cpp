// Printing a help topic: the topic print job (its document, margins, the
// strip's region and then the body on one page of the PDF printer) against
// drawing the same two regions on a PDF printer DC page without the job.
// Both make their printer and write their document each time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "scratch.h"
#include "help/content/zmvDisplay.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/view/zmvTopicPrintJob.h"
#include "platform/wincore/wincore.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrinterDC.h"
#include "printing/device/zflPrintSession.h"

namespace {

struct SilentStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

// The IRS Publications topic on line 7, in a main and an upper display.
struct Topic {
  Topic() {
    wgInstallWindowDCs();
    wgSetFontBackend(wgQtFontBackend());
    wsSetPrintDirectory(bench::ScratchFolder());
    (void)zflSetPrintStatusMaker(
        [](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<SilentStatus>(); });
    pane = CreateWindowObject(nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    zbsStatus st = 0;
    title = std::make_unique<zmvTitle>(&st, PROGRAM_DIR "/MEDIA/view/irspubs.m13");
    if (st != 0) std::abort();
    main = title->CreateDisplay(&st, pane);
    if (st == 0) upper = title->CreateDisplay(&st, pane);
    zmvTopicLocator place;
    if (st != 0 || title->FromContextString(&place, "pub_wages") != 0 || main->SetAddress(place, false) != 0)
      std::abort();
    place.region = 1;
    if (upper->SetAddress(place, false) != 0) std::abort();
  }
  ~Topic() {
    main.reset();
    upper.reset();
    title.reset();
    DestroyWindow(pane);
  }
  HWND pane = nullptr;
  std::unique_ptr<zmvTitle> title;
  std::unique_ptr<zmvDisplay> main;
  std::unique_ptr<zmvDisplay> upper;
};

Topic& Shared() {
  static Topic topic;
  return topic;
}

bool MakePrinter(zflPrinterDC* printer) {
  return printer->CreateDC(1, wsPdfDriverName, wsPdfPrinterName, "PDF:", nullptr) == 1;
}

// The regions drawn on one page of the printer's own document.
void TopicPageDirect(benchmark::State& state) {
  Topic& topic = Shared();
  const std::string output = bench::ScratchFolder() + "/direct.pdf";
  for (auto _ : state) {
    zflPrinterDC printer("");
    if (!MakePrinter(&printer)) state.SkipWithError("no PDF printer");
    HDC dc = printer.GetSafeHdc();
    DOCINFO info;
    info.lpszDocName = "Topic";
    info.lpszOutput = output.c_str();
    StartDoc(dc, &info);
    StartPage(dc);
    const int marginX = GetDeviceCaps(dc, LOGPIXELSX) / 4;
    const int marginY = GetDeviceCaps(dc, LOGPIXELSY) / 4;
    RECT area{marginX, marginY, GetDeviceCaps(dc, HORZRES) - marginX, GetDeviceCaps(dc, VERTRES) - marginY};
    int height = 0;
    if (topic.upper->Print(dc, area, 0, &height) != 0) state.SkipWithError("region not printed");
    area.top += height + marginY / 2;
    if (topic.main->Print(dc, area, 0) != 0) state.SkipWithError("body not printed");
    EndPage(dc);
    EndDoc(dc);
  }
}
BENCHMARK(TopicPageDirect)->Unit(benchmark::kMillisecond);

// The topic print job on the same printer.
void TopicPrintJob(benchmark::State& state) {
  Topic& topic = Shared();
  for (auto _ : state) {
    zflPrinterDC printer("");
    if (!MakePrinter(&printer)) state.SkipWithError("no PDF printer");
    zmvTopicPrintJob job(topic.main.get(), topic.upper.get());
    job.SetPrinter(&printer);
    if (job.Print("Topic", nullptr) != 0) state.SkipWithError("the job failed");
  }
}
BENCHMARK(TopicPrintJob)->Unit(benchmark::kMillisecond);

}  // namespace
