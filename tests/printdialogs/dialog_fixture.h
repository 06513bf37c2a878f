// Printing dialogs over a return document of a small compiled library: a
// federal form set "FED" that offers filing choices (flag 2) with Form 1040,
// W-2 and a Schedule A whose values can be marked as estimates, and a
// form set "PLAN" without filing choices. The program's resources give the
// templates and texts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

// Further groups (source text) may be added to the library's file.
inline std::string PrintDialogLibrary(const std::string& more = "") {
  std::string s = "file \"FED/PRINT.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n      message \"Federal return\"\n      flags 0x10002\n    end\n  "
       "end\n";
  s +=
      "  group\n    formset PLAN\n      number 2\n      message \"Tax planner\"\n      flags 0x10000\n    end\n  end\n";
  const char* forms[][3] = {{"F1040", "1", "Form 1040"}, {"W2", "2", "W-2 Wages & Tips"}, {"SCHA", "3", "Schedule A"}};
  for (auto& f : forms) {
    s += std::string("  group\n    form ") + f[0] + "\n      set FED 1\n      number " + f[1] + "\n      title \"" +
         f[2] +
         "\"\n    end\n    block 1900 fields\n      field AMT type 10\n      field __POR__ type 10\n    end\n  end\n";
  }
  s += "  group\n    form PMAIN\n      set PLAN 1\n      number 1\n      title \"Planner\"\n    end\n"
       "    block 1900 fields\n      field AMT type 10\n      field __POR__ type 10\n    end\n  end\n";
  return s + more + "end\n";
}

class PrintDialogDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
};

class PrintDialogTest : public wtWindowTest {
 protected:
  void SetUp() override {
    m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    wgInstallWindowDCs();
    wxRegisterControls();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(Library(), root / "lib", "print"), "");
    ztfEngineConfig config;
    config.folders = {(root / "lib").string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  // The library's source.
  virtual std::string Library() const { return PrintDialogLibrary(); }
  std::unique_ptr<PrintDialogDocument> NewDocument(const char* set = "FED") {
    zbsStatus status = 0;
    auto document = std::make_unique<PrintDialogDocument>(&status, "", engine->GetFormLibrary()->FindForm(set));
    EXPECT_EQ(status, 0);
    return document;
  }
  // A form of the document's form set marked as printing (its __POR__).
  static ztfForm* MakeForm(ztfDocument* document, const char* name, std::uint16_t copy = 0) {
    zbsStatus status = 0;
    ztfForm* form = ztfForm::AsForm(
        static_cast<ztfFormSet*>(document->GetFormSet())->CreateFormCopy(&status, zbsId8(name), copy, 0));
    EXPECT_EQ(status, 0) << name;
    if (form == nullptr) return nullptr;
    EXPECT_EQ(form->StoreValue(2, "1"), 0);  // __POR__, the second field
    return form;
  }
  static std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
  static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
  // A click as the user gives it.
  static void Click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;

 private:
  HINSTANCE m_module = nullptr;
};
