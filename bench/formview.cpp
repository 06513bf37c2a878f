// Form windows under the offscreen platform over the default library's
// return (tests/support/default_return.h): a full repaint of Form 1040's first page
// in a maximised form window at 100 and 200 per cent, a values-only repaint
// after one recalculation, opening a form window on Form 1040 to its
// first painted page (renderer, editors, layout and the first paint), and Tab to the next field with its editor reopened.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "calc/zCalcQueue.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "tests/support/form_scene.h"

namespace {

using benchscene::Scene;
using benchscene::TheScene;

void FullRepaint(benchmark::State& state) {
  Scene& scene = TheScene();
  zweFormView* view = scene.Open(scene.Form1040());
  view->SetZoom(static_cast<std::uint16_t>(state.range(0)), false);
  HDC dc = ::GetDC(view->m_hWnd);
  RECT client;
  ::GetClientRect(view->m_hWnd, &client);
  for (auto _ : state) benchmark::DoNotOptimize(view->Draw(client, dc, false));
  ::ReleaseDC(view->m_hWnd, dc);
  state.counters["magnification"] = view->GetMagnification();
  ::DestroyWindow(::GetParent(view->m_hWnd));
}
BENCHMARK(FullRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void ValuesRepaintAfterRecalculation(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  zweFormView* view = scene.Open(form);
  std::int32_t wages = 9000;
  for (auto _ : state) {
    state.PauseTiming();
    scene.ret->Set(form, "L20A", ++wages);
    ztfFormBase* done = nullptr;
    (void)scene.ret->queue->Calculate(&done, 0, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(::SendMessage(view->m_hWnd, kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(form)));
  }
  scene.ret->Drain();
  ::DestroyWindow(::GetParent(view->m_hWnd));
}
BENCHMARK(ValuesRepaintAfterRecalculation)->Unit(benchmark::kMillisecond);

void OpenToFirstPaintedPage(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    zweFormView* view = scene.Open(scene.Form1040());
    state.PauseTiming();
    ::DestroyWindow(::GetParent(view->m_hWnd));
    state.ResumeTiming();
  }
}
BENCHMARK(OpenToFirstPaintedPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void TabToTheNextField(benchmark::State& state) {
  Scene& scene = TheScene();
  zweFormView* view = scene.Open(scene.Form1040());
  for (auto _ : state) benchmark::DoNotOptimize(view->OnFieldKey(VK_TAB));
  ::DestroyWindow(::GetParent(view->m_hWnd));
}
BENCHMARK(TabToTheNextField)->Unit(benchmark::kMicrosecond);

}  // namespace
