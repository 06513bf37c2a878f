// Form commands under the offscreen platform over the default library's
// return: the error summary window rebuilding its list of 1,000 entries
// (snapshot, header and list) and the snapshot alone, and Find Next Error's walk over Form 1040
// when only its last field in entry order is in error.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

#include "formlib/zfdValueCell.h"
#include "formviews/zweErrorSummary.h"
#include "formviews/zweFormView.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "tests/support/default_return.h"
#include "tests/support/form_scene.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdFrame.h"

namespace {

using benchscene::Scene;
using benchscene::TheScene;

// An entry table in text mode holding `count` errors on the form's fields.
void FillEntries(zbsEntryTable* table, ztfForm* form, int count) {
  table->SetTextMode(true);
  for (int i = 0; i < count; ++i)
    (void)table->AddEntry(static_cast<std::uint16_t>(i), form, static_cast<std::uint16_t>(1 + i % 90), 0, 0,
                          "This amount must be checked against the statement");
}

void ErrorSummaryRefresh(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  zbsEntryTable table;
  FillEntries(&table, form, static_cast<int>(state.range(0)));
  zafDocument document;
  znvErrorSummary summary(nullptr, &table);
  zbsStatus status = 0;
  auto* view = new zweErrorSummaryView(&status, summary.GetWindowSlot(), &document, &summary);
  auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
  frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr);
  view->SetHostWindow(frame);
  frame->ShowWindow(SW_SHOW);
  for (auto _ : state) benchmark::DoNotOptimize(view->Refresh());
  state.counters["entries"] = summary.GetCount();
  frame->DestroyWindow();
}
BENCHMARK(ErrorSummaryRefresh)->Arg(1000)->Unit(benchmark::kMillisecond);

// The snapshot alone: the entries' texts and places, without the window.
void ErrorSummarySnapshot(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  zbsEntryTable table;
  FillEntries(&table, form, static_cast<int>(state.range(0)));
  znvErrorSummary summary(nullptr, &table);
  for (auto _ : state) benchmark::DoNotOptimize(summary.TakeSnapshot());
  state.counters["entries"] = summary.GetCount();
}
BENCHMARK(ErrorSummarySnapshot)->Arg(1000)->Unit(benchmark::kMillisecond);

void FindNextErrorAtTheLastField(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  auto* view = new zweFormView(nullptr, form, zwePageViewSettings());
  auto* frame = new zweFormChildFrame(view);
  frame->CreateFrameWindow(scene.mdi, "Form 1040", WS_CHILD | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr);
  frame->ActivateFrame(SW_SHOW);
  // The last element in entry order is the only one in error.
  std::uint16_t last = 0, lastRow = 0, first = 0, firstRow = 0;
  (void)view->FindFirstField(&last, &lastRow, true);
  (void)view->FindFirstField(&first, &firstRow, false);
  (void)form->StoreValue(last, "1");
  (void)form->SetEntryFlags(last, lastRow, 0, zfd::kFlagError, 0, zfd::kFlagError, nullptr);
  // How many elements the walk passes.
  int elements = 1;
  for (std::uint16_t f = first, r = firstRow; !(f == last && r == lastRow) && elements < 100000; ++elements) {
    bool found = false, wrapped = false;
    if (view->FindNextField(&f, &r, f, r, false, &found, &wrapped) != 0 || !found || wrapped) break;
  }
  for (auto _ : state) {
    std::uint16_t field = 0, row = 0;
    benchmark::DoNotOptimize(view->FindNextFieldFrom(&field, &row, first, firstRow, false));
  }
  state.counters["elements"] = elements;
  ::DestroyWindow(frame->m_hWnd);
}
BENCHMARK(FindNextErrorAtTheLastField)->Unit(benchmark::kMicrosecond);

}  // namespace
