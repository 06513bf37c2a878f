// Form windows over the default form library: the application object, the
// program's resources, an MDI main frame, a new return (its document over a
// copy of the library) and its Form 1040, shown in form windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "formlib/zfdFormLibrary.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafApp.h"
#include "tests/support/tempdir.h"

namespace formviewtest {

class ReturnDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override {
    return makeOpener ? makeOpener() : std::make_unique<ztfFormOpener>();
  }
  // Notes the forms asked to show and the field and row asked for; the
  // framework's answer stays.
  zbsStatus ShowForm(ztfFormBase* shown, std::uint16_t field, std::uint16_t row) override {
    shownForms.push_back(shown);
    shownFields.emplace_back(field, row);
    return ztfDocument::ShowForm(shown, field, row);
  }
  // A test that scripts the user's choice of a form makes its own opener.
  std::function<std::unique_ptr<ztfFormOpener>()> makeOpener;
  std::vector<ztfFormBase*> shownForms;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> shownFields;
};

class FormWindowTest : public wtWindowTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    wxRegisterControls();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(LibraryFolder(), root / "library", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    ztfEngineConfig config;
    config.folders = {(root / "library").string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    AfterEngine();
    if (HasFatalFailure()) return;
    document = new ReturnDocument(&status, "", engine->GetFormLibrary()->FindForm("FED"));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(app.AddDocument(document), 0);
    app.SetCurrentDocument(document);
    form = ztfForm::AsForm(document->GetMainForm());
    ASSERT_NE(form, nullptr);
    mdi = new afxMDIFrameWnd;
    ASSERT_TRUE(mdi->Create(nullptr, "Calvarin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 600}));
    app.m_pMainWnd = mdi;
    zweFormChildFrame::SetMaximizedShared(0);
  }
  void TearDown() override {
    if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    app.CloseAllDocuments();
    BeforeEngineGone();
    engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    zweFormChildFrame::SetMaximizedShared(1);
    wtWindowTest::TearDown();
    wgSetFontBackend(previousFonts);
  }
  // What a test adds over the engine before the return is made (a
  // calculation queue listening to it), and takes away once the documents
  // are closed.
  virtual void AfterEngine() {}
  virtual void BeforeEngineGone() {}
  // The compiled form library the return is made over.
  virtual const char* LibraryFolder() const { return DEFAULT_LIBRARY; }
  // A form window of the return's document in an MDI child frame of the
  // size given, shown, laid out and active.
  zweFormView* Open(ztfForm* shown, const RECT& place = RECT{0, 0, 640, 480},
                    const zwePageViewSettings& settings = zwePageViewSettings()) {
    auto* view = new zweFormView(document, shown, settings);
    auto* frame = new zweFormChildFrame(view);
    EXPECT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, place, nullptr));
    view->SetHostWindow(frame);
    frame->MoveWindow(place, true);
    frame->ActivateFrame(SW_SHOW);  // hosted, shown and made the active form window, as the document does
    Pump();
    return view;
  }
  static RECT Client(zweFormView* view) {
    RECT r{};
    ::GetClientRect(view->GetSafeHwnd(), &r);
    return r;
  }

  zafApp app;
  HINSTANCE module = nullptr;
  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;
  ReturnDocument* document = nullptr;
  ztfForm* form = nullptr;
  afxMDIFrameWnd* mdi = nullptr;
  std::shared_ptr<wgFontBackend> previousFonts;
};

}  // namespace formviewtest
