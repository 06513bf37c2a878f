// Full-page drawing on an 850x1100 surface (a letter page at 100 dpi): a blit
// of the whole page with each raster operation the program uses, the
// monochrome/colour conversions, and a page of word-wrapped DrawText with the
// bundled faces (through Qt) and with the fixed-metrics test font.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 1100;

struct Page {
  explicit Page(bool mono = false) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(kWidth, kHeight, 1, mono ? 1 : 32, nullptr);
    old = SelectObject(dc, bitmap);
    for (int y = 0; y < kHeight; y += 7) {
      RECT rc{0, y, kWidth, y + 3};
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
  }
  ~Page() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

void BlitPage(benchmark::State& state, DWORD rop, bool monoSource, bool monoTarget) {
  Page src(monoSource), dst(monoTarget);
  HBRUSH brush = CreateSolidBrush(RGB(30, 90, 200));
  SelectObject(dst.dc, brush);
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, rop);
    benchmark::ClobberMemory();
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DrawTextPage(benchmark::State& state, bool fixed) {
  if (fixed) wgSetFontBackend(wgFixedFontBackend());
  else {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wgSetFontBackend(wgQtFontBackend());
  }
  Page page;
  HFONT font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(page.dc, font);
  SetBkMode(page.dc, TRANSPARENT);
  std::string text;
  while (text.size() < 6000)
    text += "Enter the total of your wages, salaries and tips from Form W-2, box 1, and attach "
            "every Form W-2 you received. ";
  int height = 0;
  for (auto _ : state) {
    RECT rc{40, 40, kWidth - 40, kHeight - 40};
    height = DrawText(page.dc, text.c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
    benchmark::DoNotOptimize(height);
  }
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["height"] = height;
  SelectObject(page.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  wgSetFontBackend(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(BlitPage, SRCCOPY, SRCCOPY, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCAND, SRCAND, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCINVERT, SRCINVERT, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCPAINT, SRCPAINT, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, MERGECOPY, MERGECOPY, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, PATCOPY, PATCOPY, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, PATINVERT, PATINVERT, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, DSTINVERT, DSTINVERT, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, BLACKNESS, BLACKNESS, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, ROP_0xB8074A, 0x00B8074A, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCCOPY_mono_to_colour, SRCCOPY, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCCOPY_colour_to_mono, SRCCOPY, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlitPage, SRCAND_mono_to_colour, SRCAND, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTextPage, qt, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTextPage, fixed, true)->Unit(benchmark::kMillisecond);
