// Showing an ordinary interview screen: the view maps the id, its screen
// host makes the screen's command object, which reads the descriptor and
// the layout from the navigation resource library and builds the texts and
// buttons in the dialog pane; the view is then painted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafApp.h"

namespace {

class Factory : public ztrViewFactory {
 public:
  std::uint16_t MapStepScreenId(std::uint16_t id, ztrView*) override { return id; }
  ztrBaseComponent* CreateNavigationTarget(ztrView* view, std::uint16_t) override { return new ztrScreenHost(view); }
  ztrBaseComponent* CreateScreenComponent(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateScreenComponentB(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateScreenComponentC(ztrView*) override { return nullptr; }
  ztrBaseComponent* CreateReturnTarget(ztrView*, std::uint16_t) override { return nullptr; }
  ztrNavItem* CreateStepScreens(zbsStatus*, std::uint16_t id, ztrScreenHost* owner) override {
    return new ztrScreenCmd(owner, id);
  }
  ztrStepTabControl* CreateTabControl(ztrView*) override { return nullptr; }
};

class Site : public ztrViewSite {
 public:
  std::uint16_t GetStepOfScreen(std::uint16_t id) override { return ztr::StepOfScreen(id); }
  ztrTopicRoot* GetStepRoot(zbsStatus* status, std::uint16_t step) override {
    if (!root) root = std::make_unique<ztrTopicRoot>(status, nullptr, step);
    return root.get();
  }
  ztrHistoryList* GetHistory() override { return nullptr; }
  std::string GetFormSetName() override { return "FED"; }
  zbsStatus SaveScreen(std::uint16_t) override { return 0; }
  void PostMainCommand(std::uint16_t) override {}
  zbsStatus GoToScreen(std::uint16_t, const std::string&) override { return 0; }
  std::unique_ptr<ztrTopicRoot> root;
};

struct Scene {
  Scene() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    wsSetLibraryDirectory(PROGRAM_DIR);
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wxRegisterControls();
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    if (!resources) std::abort();
    frame = new afxFrameWnd;
    frame->Create(nullptr, "Interview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 660, 500}, nullptr);
    app.m_pMainWnd = frame;
    view = new ztrView(nullptr, &factory, &site, ztrView::kTemplateSmall);
    if (view->CreateAsChild(frame, RECT{0, 0, 640, 460}, AFX_IDW_PANE_FIRST) != 0) std::abort();
  }

  zafApp app;
  HINSTANCE module = nullptr;
  std::unique_ptr<ztrScreenResources> resources;
  Factory factory;
  Site site;
  afxFrameWnd* frame = nullptr;
  ztrView* view = nullptr;  // deleted with its window
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // lives to the end of the run
  return *scene;
}

// Two screens of one step in turn, so that every showing builds a screen
// (the host and the topic root stay).
void BM_ShowOrdinaryScreen(benchmark::State& state) {
  Scene& scene = TheScene();
  const std::uint16_t screens[] = {10102, 10106};
  std::size_t i = 0;
  for (auto _ : state) {
    if (scene.view->ShowScreen(screens[i++ % 2]) != 0) std::abort();
    benchmark::DoNotOptimize(scene.view->GetComponent());
  }
}
BENCHMARK(BM_ShowOrdinaryScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
