// Full-page drawing on an 850x1100 surface (a letter page at 100 dpi): a blit
// of the whole page with each raster operation the program uses, every one
// of the 256 codes against a plain loop in the same run, the
// monochrome/colour conversions, and a page of word-wrapped DrawText with the
// bundled faces (through Qt) and with the fixed-metrics test font, sized to
// wrap to the same lines (the Qt page's time over the fixed page's is
// reported as qt_x_fixed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 1100;

// The thread's processor time in seconds: a loaded machine's other work
// does not count.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

// The page of text both backends draw: word-wrapped in the same rectangle.
const std::string& PageText() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < 6000)
      t += "Enter the total of your wages, salaries and tips from Form W-2, box 1, and attach "
           "every Form W-2 you received. ";
    return t;
  }();
  return text;
}

constexpr RECT kTextRect{40, 40, kWidth - 40, kHeight - 40};



// The wrapped height of the page text in the font and rectangle.
int WrappedHeight(HDC dc, HFONT font, RECT rc) {
  HGDIOBJ old = SelectObject(dc, font);
  const int height = DrawText(dc, PageText().c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  return height;
}

// Both backends draw the same work: the Qt faces' Arial at 13 pixels, and
// the fixed-metrics font whose line height and advance give the same
// number of lines and the same wrapped height (the fixed font's own 13
// pixels would wrap to other lines). The Qt page runs first; the fixed page
// reports the Qt page's time over its own ("qt_x_fixed", the goal at most 3).
struct TextFigures {
  int qtHeight = 0;
  int qtLineHeight = 0;
  double qtSeconds = 0;  // a page through Qt, as measured in this run
};
TextFigures& Figures() {
  static TextFigures figures;
  return figures;
}

void DrawTextPage(benchmark::State& state, bool fixed) {
  Page page;
  HFONT font = nullptr;
  RECT rect = kTextRect;
  if (fixed) {
    wgSetFontBackend(wgFixedFontBackend());
    // The em height whose line height is the Qt font's, then the advance
    // and the right edge (within 40 pixels) whose wrapped height is the Qt
    // page's: the same lines of the same characters.
    const int target = Figures().qtHeight;
    int em = 8;
    while (em < 40 && em + em / 4 < Figures().qtLineHeight) ++em;
    int best = -1;
    for (int width = 2; width <= 16 && target > 0; ++width) {
      HFONT f = CreateFont(-em, width, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
      bool kept = false;
      for (int delta = 0; delta <= 40; ++delta) {
        for (int sign : {1, -1}) {
          RECT r = kTextRect;
          r.right += sign * delta;
          const int off = std::abs(WrappedHeight(page.dc, f, r) - target) * 100 + delta;
          if (best < 0 || off < best) {
            best = off;
            if (font != nullptr && font != f) DeleteObject(font);
            font = f;
            rect = r;
            kept = true;
          }
        }
      }
      if (!kept) DeleteObject(f);
    }
    if (font == nullptr) font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wgSetFontBackend(wgQtFontBackend());
    font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  SelectObject(page.dc, font);
  SetBkMode(page.dc, TRANSPARENT);
  TEXTMETRIC tm{};
  GetTextMetrics(page.dc, &tm);
  int height = 0;
  double total = 0;
  for (auto _ : state) {
    RECT rc = rect;
    const double t0 = CpuSeconds();
    height = DrawText(page.dc, PageText().c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
    const double t1 = CpuSeconds();
    benchmark::DoNotOptimize(height);
    state.SetIterationTime(t1 - t0);
    total += t1 - t0;
  }
  const double perPage = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["chars"] = static_cast<double>(PageText().size());
  state.counters["height"] = height;
  state.counters["lines"] = tm.tmHeight > 0 ? height / tm.tmHeight : 0;
  if (!fixed) {
    Figures().qtHeight = height;
    Figures().qtLineHeight = tm.tmHeight;
    Figures().qtSeconds = perPage;
  } else if (Figures().qtSeconds > 0 && perPage > 0) {
    state.counters["qt_height"] = Figures().qtHeight;
    state.counters["qt_x_fixed"] = Figures().qtSeconds / perPage;
  }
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

// Every one of the 256 raster operation codes blitting the page with a
// source and a solid brush (range(0) 1), or with the brush alone as PatBlt
// does (range(0) 0), each timed beside the plain loop of the same pixels
// in one run: the worst code's time over the plain loop's ("worst_x_plain",
// its code "worst_code"; goal at most 3) and the median code's.
void EveryRasterOperation(benchmark::State& state) {
  const bool withSource = state.range(0) != 0;
  Page src, dst;
  HBRUSH brush = CreateSolidBrush(RGB(30, 90, 200));
  SelectObject(dst.dc, brush);
  std::vector<std::uint32_t> plainSrc(static_cast<std::size_t>(kWidth) * kHeight, 0xFF808080u);
  std::vector<std::uint32_t> plainDst(plainSrc.size(), 0xFFC0C0C0u);
  std::vector<double> times(256, 0.0);
  double plain = 0;
  // One untimed pass first: the bitmaps make their pixels on first use, and
  // whichever code came first would pay for it.
  for (int code = 0; code < 256; ++code) {
    const DWORD rop = static_cast<DWORD>(code) << 16;
    if (withSource) BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, rop);
    else PatBlt(dst.dc, 0, 0, kWidth, kHeight, rop);
  }
  for (auto _ : state) {
    for (int code = 0; code < 256; ++code) {
      double t0 = CpuSeconds();
      std::uint32_t* d = plainDst.data();
      const std::uint32_t* s = plainSrc.data();
      for (std::size_t i = 0; i < plainDst.size(); ++i) d[i] = (s[i] & d[i]) | 0xFF000000u;
      benchmark::ClobberMemory();
      double t1 = CpuSeconds();
      plain += t1 - t0;
      const DWORD rop = static_cast<DWORD>(code) << 16;
      t0 = CpuSeconds();
      if (withSource) BitBlt(dst.dc, 0, 0, kWidth, kHeight, src.dc, 0, 0, rop);
      else PatBlt(dst.dc, 0, 0, kWidth, kHeight, rop);
      benchmark::ClobberMemory();
      t1 = CpuSeconds();
      times[static_cast<std::size_t>(code)] += t1 - t0;
    }
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  const double perPlain = plain / 256;
  int worst = 0;
  for (int code = 1; code < 256; ++code)
    if (times[static_cast<std::size_t>(code)] > times[static_cast<std::size_t>(worst)]) worst = code;
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  state.counters["worst_x_plain"] = times[static_cast<std::size_t>(worst)] / perPlain;
  state.counters["worst_code"] = worst;
  state.counters["median_x_plain"] = sorted[128] / perPlain;
  state.SetItemsProcessed(state.iterations() * 256 * kWidth * kHeight);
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
BENCHMARK(EveryRasterOperation)->Arg(1)->Arg(0)->ArgName("source")->Iterations(3)->Unit(benchmark::kMillisecond);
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
BENCHMARK_CAPTURE(DrawTextPage, qt, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(DrawTextPage, fixed, true)->Unit(benchmark::kMillisecond)->UseManualTime();
