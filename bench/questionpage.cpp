// A question page of 20 controls built and laid out: the screen dialog
// makes the item controls (paragraphs, pictures, answer buttons, blank
// lines) and the engine buttons in the dialog pane, the screen layout
// places them, and they are shown; then the dialog is cleared again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/zbsPath.h"
#include "foundation/zbsResourceModule.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenFontSet.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "page_handler.h"

namespace {

// Holds what a question page needs to be built without a display: resources, fonts, a parent
// window with the dialog pane in it, a screen of made-up items and the handler that ties them
// together. The constructor works in order of dependence, and the handler gets its pointers last,
// once the things they point to are ready. The benchmark takes the dialog from the handler and
// builds, lays out, shows and clears it on each pass. One scene serves the whole run, so its
// set-up is not timed.
struct Scene {
  Scene() {
    // Qt reads this variable when its application object is created, so it is set before the font
    // backend is touched.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    wsSetLibraryDirectory(PROGRAM_DIR);
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wxRegisterControls();
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    // The fonts come from the module that the screen resources hold, so those are made first; the
    // test order also keeps a null pointer from being used.
    if (!resources || fonts.Load(resources->GetModule()) != 0) std::abort();
    zbsPath path;
    if (path.SetPath(PRODUCT_MODULE) != 0 || product.Open(path) != 0) std::abort();
    (void)ztfSetProductStrings(&product);
    parent.CreateEx(0, afxRegisterWndClass(0), "Screen", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0);
    pane = std::make_unique<ztrDialogPane>(&parent);
    pane->CreateEx(0, afxRegisterWndClass(0), "DialogView", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 450},
                   parent.m_hWnd, 1);
    const std::uint16_t heights[4] = {200, 300, 400, 450};
    // The heights are numbered from 1 and the array from 0: number 1 is 200 and number 4 is 450.
    for (std::uint16_t k = 1; k <= 4; ++k) pane->SetDialogHeight(k, heights[k - 1]);
    MakeScreen();
    handler.screen = &screen;
    handler.pane = pane.get();
    handler.fonts = &fonts;
    handler.colours = &colours;
  }

  // Twenty leaves: five each of paragraphs, pictures, answer buttons side
  // by side and blank lines; with Next and Done.
  void MakeScreen() {
    zbsStatus status = 0;
    for (int i = 0; i < 5; ++i) {
      zinItemLayout below;
      below.placement = 7;
      auto words = std::make_unique<ztfObjectList>();
      auto text = std::make_unique<ztfTextItem>();
      (void)text->SetText(zbsString(&status, "Did you have income from this source in 1998? Answer below."));
      // The text is set before the move, which leaves the local pointer empty; the list then owns
      // the item, and the screen item takes over the list in the same way.
      words->Add(&status, std::move(text));
      (void)screen.AddItem(std::make_unique<zinItem1413>(below, std::move(words), 1));
      (void)screen.AddItem(std::make_unique<zinItem1427>(below, static_cast<std::uint16_t>(i + 1)));
      zinItemLayout right;
      right.placement = 2;
      (void)screen.AddItem(std::make_unique<zinItem1421>(&status, right, i % 2 ? "No" : "Yes", 0));
      (void)screen.AddItem(std::make_unique<zinItem1428>(below));
    }
    screen.SetNextFlag(1);
    screen.SetDoneFlag(1);
    // One status runs through all five rounds, so a single test at the end covers them.
    if (status != 0) std::abort();
  }

  // Members are destroyed in reverse order, so the order of declaration matters: the pane comes
  // after its parent, and the handler after everything it points to.
  afxWinApp app;
  HINSTANCE module = nullptr;
  std::unique_ptr<ztrScreenResources> resources;
  ztrScreenFontSet fonts;
  ztrScreenColors colours;
  zbsResourceModule product;
  afxWnd parent;
  std::unique_ptr<ztrDialogPane> pane;
  zinScreen screen;
  // The area is 580 by 430 and leaves 10 on each side of the 600 by 450 pane.
  BenchPageHandler handler{RECT{10, 10, 590, 440}};
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // lives to the end of the run
  return *scene;
}

void BM_BuildAndLayOutQuestionPage(benchmark::State& state) {
  Scene& scene = TheScene();
  ztrScreenDialog* dialog = scene.handler.GetScreenDialog();
  for (auto _ : state) {
    zbsStatus status = 0;
    dialog->Build(&status);
    dialog->LayOut(&status);
    // The screen has 5 * 4 = 20 leaves and the test asks for 15, so it catches a page that came
    // out largely empty, not one missing control.
    if (status != 0 || dialog->GetCount() < 15) std::abort();
    dialog->ShowAll();
    // Clearing ends the pass, so that the next Build starts from an empty dialog and controls do
    // not pile up; its time is part of the measurement.
    dialog->Clear();
  }
}
BENCHMARK(BM_BuildAndLayOutQuestionPage)->Unit(benchmark::kMicrosecond);

}  // namespace
