// Full-page drawing on an 850x1100 surface (a letter page at 100 dpi): a blit
// of the whole page with each raster operation the program uses, the
// monochrome/colour conversions, and a page of word-wrapped DrawText with the
// bundled faces (through Qt) and with the fixed-metrics test font.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// The reference for the blits: a plain loop over the same bytes, source
// and destination combined as SRCAND does.
void PlainLoop(benchmark::State& state) {
  std::vector<std::uint32_t> src(static_cast<std::size_t>(kWidth) * kHeight, 0xFF808080u);
  std::vector<std::uint32_t> dst(src.size(), 0xFFC0C0C0u);
  for (auto _ : state) {
    std::uint32_t* d = dst.data();
    const std::uint32_t* s = src.data();
    for (std::size_t i = 0; i < dst.size(); ++i) d[i] = (s[i] & d[i]) | 0xFF000000u;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Word wrap of twenty lines of range(0) characters each (fixed-metrics
// font, measured only): the time per character should not grow with the
// line.
void WrapLines(benchmark::State& state) {
  wgSetFontBackend(wgFixedFontBackend());
  Page page;
  HFONT font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(page.dc, font);
  const int perLine = static_cast<int>(state.range(0));
  std::string text;
  while (text.size() < static_cast<std::size_t>(perLine) * 20) text += "wages, ";
  SIZE extent{};
  GetTextExtentPoint32(page.dc, text.c_str(), perLine, &extent);
  for (auto _ : state) {
    RECT rc{0, 0, extent.cx, 100};
    benchmark::DoNotOptimize(DrawText(page.dc, text.c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  SelectObject(page.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  wgSetFontBackend(nullptr);
}

}  // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(WrapLines)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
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
