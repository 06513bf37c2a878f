// Return documents for the navigation tests: a small library with a
// federal form set that offers the interview (FED, main form MAIN) and a
// state return it leads to (ST, main form SMAIN), or a copy of a compiled
// library; the state-return cache in the test's folder; a document of the
// first federal form set made the application's current one, with the
// return navigation and the interview command base among its targets. The
// document records the form windows it is asked to show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrStateReturnList.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafApp.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace navigationtest {

namespace fs = std::filesystem;

inline const char* const kLibrary = R"(file "FED/NAV.FL1"
  group
    formset FED
      number 1
      flags 0x10001
    end
    block 7000 texts
      "MAIN"
    end
  end
  group
    formset ST
      number 2
      flags 0x20000
    end
    block 3200 data word 7 byte 1 text "FED" text "State" byte 0 byte 0
    block 7000 texts
      "SMAIN"
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field AMT type 10
    end
  end
  group
    form SMAIN
      set ST 1
      number 1
      title "State main"
    end
    block 1900 fields
      field Y type 10
    end
  end
end
)";

struct ShownForm {
  ztfFormBase* form;
  std::uint16_t field;
  std::uint16_t row;
};

class NavDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
  zbsStatus ShowForm(ztfFormBase* form, std::uint16_t field, std::uint16_t row) override {
    shown.push_back({form, field, row});
    return 0;
  }
  std::vector<ShownForm> shown;
};

class NavigationTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    m_module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(m_module, nullptr);
    afxSetResourceHandle(m_module);
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(Open(kLibrary));
  }
  void TearDown() override {
    (void)ztrSetInterviewMaker(nullptr);
    app.SetCurrentDocument(nullptr);
    document.reset();
    engine.reset();
    ztrStateReturnList::Reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  // A library compiled from the source (or a copy of a compiled folder),
  // its state-return cache in the test's folder, and a new return of its
  // first federal form set with the two targets.
  void Open(const std::string& source, const fs::path& compiled = {}) {
    app.SetCurrentDocument(nullptr);
    document.reset();
    engine.reset();
    const fs::path folder = root / "library";
    if (compiled.empty()) {
      ASSERT_EQ(testsupport::CompileLibrary(source, folder, "nav"), "");
    } else {
      fs::remove_all(folder);
      fs::copy(compiled, folder, fs::copy_options::recursive);
    }
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    ASSERT_NO_FATAL_FAILURE(EngineOpened());
    ztrStateReturnList::Reset();
    ztrStateReturnList list(&status, engine->GetFormLibrary(), (root / "cache").string());
    ASSERT_EQ(status, 0);
    zfdFormLibrary* library = engine->GetFormLibrary();
    zfdFormDefSet* federal = nullptr;
    for (std::uint16_t i = 0; i < library->GetFormSetCount() && federal == nullptr; ++i)
      if (library->GetFormSet(i)->HasFlag(ztr::kFederalFlag)) federal = library->GetFormSet(i);
    ASSERT_NE(federal, nullptr);
    document = std::make_unique<NavDocument>(&status, "", federal);
    ASSERT_EQ(status, 0);
    app.SetCurrentDocument(document.get());
    navigation = new zrnTaxReturnNavigation(document.get());
    ASSERT_EQ(document->GetTargets()->AddTarget(navigation), 0);
    base = new ztrCmdBase(&status, document.get());
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(base), 0);
  }
  // Runs once the engine is open, before the return is made (a test's
  // calculation queue listens from here).
  virtual void EngineOpened() {}
  // A new command base in place of the document's (which takes the maker
  // installed now).
  void ReplaceBase() {
    (void)document->GetTargets()->RemoveTarget(ztrCmdBase::kName);
    ASSERT_EQ(document->GetTargets()->FindTarget(ztrCmdBase::kName), nullptr);
    zbsStatus status = 0;
    base = new ztrCmdBase(&status, document.get());
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetTargets()->AddTarget(base), 0);
  }
  void MakeStateCurrent() {
    zbsStatus status = 0;
    ztfFormSetBase* state = document->GetOrLoadFormSet(&status, "ST");
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->SetFormSet(state), 0);
  }

  zafApp app;
  testsupport::TempDir temp;
  fs::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<NavDocument> document;
  zrnTaxReturnNavigation* navigation = nullptr;
  ztrCmdBase* base = nullptr;

 private:
  HINSTANCE m_module = nullptr;
};

}  // namespace navigationtest
