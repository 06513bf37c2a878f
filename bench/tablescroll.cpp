// Tables on form windows under the offscreen platform: one page of the
// 40-row table of the TAB form (tests/fixtures/formlib/table_forms.formlib,
// every row used, five shown) scrolled by the table handler, Page Down and
// Page Up in turn: the caret's commit and move, the window contents moved,
// the rows redrawn with their frame and the scroll bar set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafApp.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

constexpr std::uint16_t kTable40Column = 8;  // XDESC

struct Scene {
  Scene() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wxRegisterControls();
    (void)RegisterDefaultTextHeap();
    const std::filesystem::path folder = std::filesystem::path(scratch.path()) / "library";
    std::filesystem::copy(TABLE_FORMS_LIBRARY, folder, std::filesystem::copy_options::recursive);
    (void)testsupport::OpenLibraryReturn(folder, &opened);
    zbsStatus status = 0;
    form = ztfForm::AsForm(opened.set->CreateFormCopy(&status, zbsId8("TAB"), 0, 0));
    for (std::uint16_t row = 1; row <= 40; ++row) (void)testsupport::StoreText(form, kTable40Column, row, "row");
    mdi = new afxMDIFrameWnd;
    mdi->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1024, 768});
    app.m_pMainWnd = mdi;
    zweFormChildFrame::SetMaximizedShared(1);
  }

  zafApp app;
  HINSTANCE module = nullptr;
  testsupport::TempDir scratch;
  testsupport::LibraryReturn opened;
  ztfForm* form = nullptr;
  afxMDIFrameWnd* mdi = nullptr;
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // lives to the end of the run
  return *scene;
}

void PageOfA40RowTable(benchmark::State& state) {
  Scene& scene = TheScene();
  zwePageViewSettings settings;
  auto* view = new zweFormView(nullptr, scene.form, settings);
  auto* frame = new zweFormChildFrame(view);
  frame->CreateFrameWindow(scene.mdi, "TAB", WS_CHILD | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr);
  frame->ActivateFrame(SW_SHOW);
  ::UpdateWindow(frame->m_hWnd);
  zweFormEditor* editor = view->GetFormEditor();
  zbsStatus status = 0;
  (void)editor->ActivateField(&status, kTable40Column, 1, false, true);
  zweDLTHandler* handler = editor->GetTableHandler();
  bool down = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler->ScrollTable(down ? zweScrollCode::kPageDown : zweScrollCode::kPageUp, 0, nullptr));
    ::UpdateWindow(view->m_hWnd);
    down = !down;
  }
  state.counters["first row"] = handler->GetCurrentTable() ? handler->GetCurrentTable()->GetFirstShownRow() : 0;
  ::DestroyWindow(frame->m_hWnd);
}
BENCHMARK(PageOfA40RowTable)->Unit(benchmark::kMillisecond);

}  // namespace
