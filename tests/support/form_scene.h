// The scene of the form-window benchmarks: the application, its resources,
// a maximised MDI main frame and the default library's return
// (tests/support/default_return.h), made once for the whole run.
#pragma once

#include <cstdlib>
#include <memory>

#include "formviews/zweFormView.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "shell/framework/zafApp.h"
#include "tests/support/default_return.h"
#include "tests/support/tempdir.h"

namespace benchscene {

// The application, its resources, a maximised MDI main frame and the
// return, made once for every benchmark.
struct Scene {
  Scene() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wxRegisterControls();
    ret = std::make_unique<testsupport::DefaultReturn>(DEFAULT_LIBRARY, scratch.path() + "/library");
    mdi = new afxMDIFrameWnd;
    mdi->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1024, 768});
    app.m_pMainWnd = mdi;
    zweFormChildFrame::SetMaximizedShared(1);
  }
  // A form window on the form, maximised and painted.
  zweFormView* Open(ztfForm* form) {
    zwePageViewSettings settings;
    auto* view = new zweFormView(nullptr, form, settings);
    auto* frame = new zweFormChildFrame(view);
    frame->CreateFrameWindow(mdi, "Form 1040", WS_CHILD | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, nullptr);
    frame->ActivateFrame(SW_SHOW);
    ::UpdateWindow(frame->m_hWnd);
    return view;
  }
  ztfForm* Form1040() { return ret->Find("F1040", 0); }

  zafApp app;
  HINSTANCE module = nullptr;
  testsupport::TempDir scratch;
  std::unique_ptr<testsupport::DefaultReturn> ret;
  afxMDIFrameWnd* mdi = nullptr;
};

inline Scene& TheScene() {
  static Scene* scene = new Scene;  // lives to the end of the run
  return *scene;
}

}  // namespace benchscene
