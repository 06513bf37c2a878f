// The application started headless over a program folder of the test's
// own (the product module, a copy of the default library), with a plain
// main frame, a Ctrl key the test holds, and every message box answered
// with its default and its text kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormEditor.h"
#include "foundation/zbsId8.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "platform/afx/afxFrame.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/zafFileIO.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/zafFontsInstalledTarget.h"
#include "shell/product/ztpTaxApp.h"
#include "tests/shell/product/product_environment.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace producttest {

namespace fs = std::filesystem;

// The application over the test's program folder, with a plain main frame
// and a Ctrl key the test holds.
class StartupApp : public ztpTaxApp {
 public:
  explicit StartupApp(const fs::path& root) {
    zbsStatus st = 0;
    zbsPath exe(&st, (root / "program" / "calvarin").c_str());
    if (st == 0) (void)m_environment.SetExecutablePath(exe);
    m_environment.SetUserCacheDirectory((root / "cache").string());
  }
  bool IsCtrlKeyDown() const override { return ctrl; }
  bool ctrl = false;
};

class StartupTest : public wtWindowTest {
 protected:
  void SetUp() override {
    // Window device contexts, as the program's entry installs them: the
    // question pages measure their texts on the screen's.
    wgInstallWindowDCs();
    // Opening a return makes its folder current: the test's folders go.
    m_cwd = fs::current_path();
    fs::create_directories(root / "program");
    fs::create_directories(root / "config" / "calvarin");
    fs::create_directories(root / "returns");
    fs::copy(CALVARIN_BUILD_DIR "/resources/product.res", root / "program" / "tprw98.dll");
    producttest::CopyLibrary(root, DEFAULT_LIBRARY);
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    // The navigation library lies in the build tree's program folder.
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    // The forms fonts are there, as on an installed machine: the start-up's
    // fonts check finds them.
    for (const auto& file : zafFontsInstalledTarget::kFontFiles)
      ASSERT_GE(AddFontResource((fs::path(CALVARIN_PROGRAM_DIR) / file.trueType).c_str()), 1);
    // Every box's text is kept; the box is answered with its default.
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND box) {
      char text[1024] = {};
      GetDlgItemText(box, kMessageBoxText, text, sizeof text);
      boxes.push_back(text);
      if (answerBox && answerBox(box, text)) return;
      (void)ztpAnswerWithDefault(wcModalFrame{box, nullptr, kMessageBoxTemplate});
    });
  }
  void TearDown() override {
    Stop();
    for (const auto& file : zafFontsInstalledTarget::kFontFiles)
      (void)RemoveFontResource((fs::path(CALVARIN_PROGRAM_DIR) / file.trueType).c_str());
    fs::current_path(m_cwd);
    wsSetLibraryDirectory(m_libraries);
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  // Starts the application with the arguments through InitApplication and
  // InitInstance; the commands it posted to the main window are taken off
  // the queue (but for the form window's notice that its current field
  // changed, which the opened return's window posts).
  bool Start(const std::vector<std::string>& arguments, bool ctrl = false) {
    Stop();
    boxes.clear();
    posted.clear();
    app = std::make_unique<StartupApp>(root);
    app->ctrl = ctrl;
    app->SetCommandLine(arguments);
    if (!app->InitApplication()) {
      ADD_FAILURE() << "InitApplication failed";
      return false;
    }
    const bool started = app->InitInstance();
    if (HWND main = app->GetMainWnd()) {
      MSG msg;
      while (PeekMessage(&msg, main, 0, 0, PM_REMOVE))
        if ((msg.message == WM_COMMAND && LOWORD(msg.wParam) != kZweCmdFieldActivated) || msg.message == WM_CLOSE)
          posted.push_back(msg.message == WM_CLOSE ? 0u : LOWORD(msg.wParam));
    }
    return started;
  }
  // The main window goes, then the application ends, as in the program.
  void Stop() {
    if (!app) return;
    if (afxWnd* main = app->m_pMainWnd) main->DestroyWindow();
    (void)app->ExitInstance();
    app.reset();
    // The main window's end asked the loop to quit: the next start runs
    // without that request.
    MSG quit;
    while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  fs::path Ini() const { return root / "config" / "calvarin" / "TPRWIN98.INI"; }
  void WriteIni(const std::string& text) { std::ofstream(Ini()) << text; }
  std::string Read(const char* section, const char* key) {
    char buffer[512] = {};
    GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, Ini().c_str());
    return buffer;
  }
  std::string OpenPath() {
    zafDocument* document = app->GetActiveDocument();
    return document != nullptr ? document->GetPathName() : "<none>";
  }
  // The open return's main form (Form 1040).
  ztfForm* MainForm() {
    auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
    return document != nullptr ? ztfForm::AsForm(document->GetMainForm()) : nullptr;
  }
  void SetNumber(const char* field, std::int32_t value) {
    ztfForm* form = MainForm();
    ASSERT_NE(form, nullptr);
    zbsStatus st = 0;
    ASSERT_EQ(testsupport::StoreNumber(form, form->FindFieldNumber(zbsId8(field), &st), 0, value), 0) << field;
  }
  std::string Text(const char* field) {
    ztfForm* form = MainForm();
    if (form == nullptr) return "<no form>";
    zbsStatus st = 0;
    EXPECT_EQ(form->Lock(), 0);
    ztfField* entry = form->FindField(&st, zbsId8(field), 0, false);
    zbsString text;
    if (entry != nullptr) {
      EXPECT_EQ(entry->FormatText(form, text, 1), 0);
    }
    EXPECT_EQ(form->Unlock(), 0);
    return text.GetText();
  }
  // A return saved under the name by a start of its own (with an amount on
  // a line of Form 1040 when one is given).
  void SaveReturn(const fs::path& path, const char* field = nullptr, std::int32_t value = 0) {
    ASSERT_TRUE(Start({}));
    zafDocument* document = app->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    if (field != nullptr) {
      ASSERT_NO_FATAL_FAILURE(SetNumber(field, value));
    }
    document->SetPathName(path.c_str());
    zbsStatus st = 0;
    ASSERT_TRUE(FindFileIO()->Save(&st, document));
    ASSERT_EQ(st, 0);
    Stop();
  }

  testsupport::TempDir temp;
  fs::path root{temp.path()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  HINSTANCE m_module = nullptr;
  std::string m_libraries;
  fs::path m_cwd;
  std::unique_ptr<StartupApp> app;
  std::vector<std::string> boxes;
  // Answers a box itself when it returns true (the default button else).
  std::function<bool(HWND box, const std::string& text)> answerBox;
  std::vector<UINT> posted;
};

}  // namespace producttest
