// The media window's two costs: a decoded 320 x 240 frame copied into the
// window's DC (its paint), against a BitBlt of a bitmap of that size into
// the same DC; and the shipped tour clip opened through the media window up
// to its first frame, against a plain QMediaPlayer with a video sink.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "platform/winsvc/wsmediadir.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::string kClip = std::string(PROGRAM_DIR) + "/MEDIA/tourin/tourin01.avi";

struct Window {
  Window() {
    wgInstallWindowDCs();
    // The media library lies in the build's program folder.
    wsSetMediaLibraryDirectory(PROGRAM_DIR);
    owner = CreateWindowObject(nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    MoveWindow(owner, 0, 0, 400, 300, FALSE);
    ShowWindow(owner, SW_SHOW);
  }
  ~Window() { DestroyWindow(owner); }
  HWND owner = nullptr;
};

// One frame's copy as the media window makes it: the decoded rows become
// its picture bitmap's pixels (SetBitmapBits, at the frame's arrival) and
// its paint blits the picture, held in a memory DC of its own, to the DC.
void BM_FrameIntoWindowDC(benchmark::State& state) {
  Window w;
  HDC dc = GetDC(w.owner);
  std::vector<std::uint32_t> frame(kWidth * kHeight);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP picture = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(memory, picture);
  for (auto _ : state) {
    benchmark::DoNotOptimize(SetBitmapBits(picture, static_cast<DWORD>(frame.size() * 4), frame.data()));
    benchmark::DoNotOptimize(BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY));
  }
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(w.owner, dc);
}
BENCHMARK(BM_FrameIntoWindowDC);

void BM_BitBltIntoWindowDC(benchmark::State& state) {
  Window w;
  HDC dc = GetDC(w.owner);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HGDIOBJ old = SelectObject(memory, bitmap);
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(w.owner, dc);
}
BENCHMARK(BM_BitBltIntoWindowDC);

// Opening the clip through the media window and playing it until the first
// frame is the window's picture; the real clock, Qt's events run by the
// window's timer as in a headless run.
void BM_OpenClipToFirstFrame(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    HWND media = MCIWndCreate(w.owner, nullptr, WS_CHILD | WS_VISIBLE | MCIWNDF_NOTIFYMODE, kClip.c_str());
    if (!media || SendMessage(media, MCIWNDM_GETERRORA, 0, 0) != 0 || SendMessage(media, MCI_PLAY, 0, 0) != 0) {
      state.SkipWithError("the clip did not open");
      break;
    }
    DWORD end = GetTickCount() + 5000;
    while (wsMediaFrames(media) == 0 && static_cast<std::int32_t>(GetTickCount() - end) < 0) {
      MSG msg;
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      else wcSleep(1);
    }
    if (wsMediaFrames(media) == 0) state.SkipWithError("no frame arrived");
    DestroyWindow(media);
  }
}
BENCHMARK(BM_OpenClipToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainPlayerToFirstFrame(benchmark::State& state) {
  wsSetMediaLibraryDirectory(PROGRAM_DIR);
  for (auto _ : state) {
    double ms = wsPlainPlayerFirstFrameMs(kClip);
    if (ms < 0) state.SkipWithError("no frame arrived");
    benchmark::DoNotOptimize(ms);
  }
}
BENCHMARK(BM_PlainPlayerToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
