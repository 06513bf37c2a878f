// The Start, Import and Finish steps' screen commands over a small return
// and the navigation resource library: where the Import screens lead (with
// a scripted import target), the planner forms printed or the message when
// there are none, the exit screen's commands, and the transfer screens'
// next screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zbsId8.h"
#include "interviewui/steps/ztrFinishScreens.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "platform/winsvc/winsvc.h"
#include "platform/afx/afxFrame.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/interviewui/navigation_fixture.h"
#include "tests/support/tempdir.h"

namespace {

// The navigation fixture's library with planner form lists: list 0 names
// the main form and a form the return does not have.
const char* const kLibrary = R"(file "FED/NAV.FL1"
  group
    formset FED
      number 1
      flags 0x10209
    end
    block 7000 texts
      "MAIN"
    end
    block 4190 table kind 0
      record
        texts
          "MAIN" "PLAN"
        end
      end
      record
        texts
          "MAIN" "MAIN"
        end
      end
      record
        texts
        end
      end
      record
        texts
          "PLAN"
        end
      end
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
end
)";

class RecordingView : public ztrInterviewView {
 public:
  explicit RecordingView(std::vector<std::uint16_t>* log) : m_log(log) {}
  zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t, std::uint32_t, std::uint32_t, zinInterviewNode*) override {
    m_log->push_back(screen);
    return 0;
  }
  int GetItemMode() override { return 1; }
  int HandleNode(ztfTreeNode*) override { return 0; }
  std::uint16_t ScreenOfNode(ztfTreeNode*) override { return 0; }
  std::uint16_t GetCurrentScreen() override { return 0; }

 private:
  std::vector<std::uint16_t>* m_log;
};

class Maker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus*, ztrCmdBase*) override {
    return std::make_unique<RecordingView>(&shown);
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase*) override { return nullptr; }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase*) override { return nullptr; }
  std::vector<std::uint16_t> shown;
};

// The finance products' import target, answering as told and noting the
// imports it ran.
class FakeSource : public ztrImportSource {
 public:
  bool HasTaxScheduleFile() override { return taxSchedule; }
  bool HasBusinessScheduleFile() override { return businessSchedule; }
  int GetDetectedReturnType() override { return returnType; }
  bool IsAccountingProductFound() override { return accounting; }
  zbsStatus RunImport(int source, bool) override {
    runs.push_back(source);
    return answer;
  }
  bool taxSchedule = true;
  bool businessSchedule = true;
  int returnType = 1;
  bool accounting = true;
  zbsStatus answer = 0;
  std::vector<int> runs;
};

class FakeServices : public ztrImportStepServices, public ztrImportServices {
 public:
  ztrImportSource* FindImportSource(ztfDocument*) override { return hasSource ? &source : nullptr; }
  bool HasTxfImport(ztfDocument*) override { return hasTxf; }
  zbsStatus ImportTxf(ztfDocument*, int, bool) override {
    ++txfRuns;
    return txfAnswer;
  }
  int HasImportedData(ztfFormSetBase*) override { return importedKind; }
  std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument*, int) override { return nullptr; }
  FakeSource source;
  bool hasSource = true;
  bool hasTxf = true;
  zbsStatus txfAnswer = 0;
  int txfRuns = 0;
  int importedKind = 0;
};

// A print job that notes the forms of each list it is asked to print.
class NotingPrintJob : public zflFormsPrintJob {
 public:
  explicit NotingPrintJob(ztfDocument* document) : zflFormsPrintJob(nullptr), m_document(document) {}
  ztfDocument* GetDocument() override { return m_document; }
  void PrintFormList(zbsStatus* status, std::uint16_t* done, const std::vector<ztfFormBase*>& forms,
                     std::uint32_t) override {
    std::vector<std::string> names;
    for (ztfFormBase* form : forms) names.push_back(form->GetDefinition()->GetName());
    printed.push_back(names);
    *status = 0;
    *done = 1;
  }
  std::vector<std::vector<std::string>> printed;

 private:
  ztfDocument* m_document;
};

class StepScreensTest : public navigationtest::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    m_libraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_PROGRAM_DIR);
    zbsStatus status = 0;
    resources = ztrScreenResources::Create(&status);
    ASSERT_EQ(status, 0);
    ASSERT_NO_FATAL_FAILURE(Open(kLibrary));
    (void)ztrSetInterviewMaker(&maker);
    ASSERT_NO_FATAL_FAILURE(ReplaceBase());
    ztrImportStepServices::Install(&services);
    ztrImportServices::Install(&services);
  }
  void TearDown() override {
    ztrImportStepServices::Install(nullptr);
    ztrImportServices::Install(nullptr);
    resources.reset();
    wsSetLibraryDirectory(m_libraries);
    NavigationTest::TearDown();
  }
  // The screen the step bar was last asked to show (0: none).
  std::uint16_t LastShown() const { return maker.shown.empty() ? 0 : maker.shown.back(); }

  std::unique_ptr<ztrScreenResources> resources;
  Maker maker;
  FakeServices services;

 private:
  std::string m_libraries;
};

// ---- Import --------------------------------------------------------------------

TEST_F(StepScreensTest, ImportScreensLeadOnByTheirScreenTheCommandAndTheImportsAnswer) {
  struct Case {
    std::uint16_t screen;
    std::uint16_t command;
    zbsStatus importAnswer;
    bool businessSchedule;
    std::uint16_t shown;
    std::vector<int> imports;
  } cases[] = {
      {10206, 21070, 0, true, 10208, {0}},        // imported
      {10206, 21070, 5, true, 10206, {0}},        // failed: the screen stays for a retry
      {10206, 21072, 0, true, 10209, {}},         // Back always to 10209
      {10207, 21070, 0, true, 10208, {1}},
      {10207, 21070, 5, true, 10207, {1}},
      {10207, 21072, 0, true, 10300, {}},
      {10205, 21070, 5, true, 10205, {1}},
      {10205, 21070, 0, false, 10210, {}},        // no business schedule file: no import
      {10208, 21070, 0, true, 10300, {}},         // no forward target: the interview
      {10203, 21070, 0, true, 10300, {}},
      {10202, 21072, 0, true, 10300, {}},         // both schedule files installed
      {10204, 21072, 0, true, 10203, {}},         // the descriptor's back target
      {10203, 21361, 0, true, 10206, {}},         // individual import with its schedule file
      {10203, 21362, 0, true, 10207, {}},
      {10203, 21362, 0, false, 10210, {}},
      {10203, 21363, 0, true, 10211, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " command " << c.command << " answer " << c.importAnswer);
    services.source = FakeSource{};
    services.source.answer = c.importAnswer;
    services.source.businessSchedule = c.businessSchedule;
    maker.shown.clear();
    ztrImportScreenCmd screen(nullptr, c.screen);
    EXPECT_TRUE(screen.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(LastShown(), c.shown);
    EXPECT_EQ(services.source.runs, c.imports);
    // The view asks afterwards: the import is not run again.
    if (c.command == 21070 || c.command == 21072) {
      EXPECT_EQ(screen.GetNextTarget(), c.shown);
    }
    EXPECT_EQ(services.source.runs.size(), c.imports.size());
  }
}

TEST_F(StepScreensTest, BackSearchAndTheTxfImportScreen) {
  struct Case {
    std::uint16_t screen;
    std::uint16_t command;
    bool taxSchedule;
    bool businessSchedule;
    bool hasTxf;
    zbsStatus txfAnswer;
    std::uint16_t shown;
  } cases[] = {
      // The definition offers both imports (flags 8 and 0x200).
      {10202, 21072, false, true, true, 0, 10209},
      {10203, 21072, true, false, true, 0, 10210},
      {10211, 21072, true, true, true, 0, 10300},
      {10211, 21070, true, true, true, 0, 10208},
      {10211, 21070, true, true, true, 7, 10211},
      {10211, 21070, true, true, false, 0, 10211},
      // Individual import without its schedule file: the TXF import.
      {10203, 21361, false, true, true, 0, 10208},
      {10203, 21361, false, true, true, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " command " << c.command);
    services.source = FakeSource{};
    services.source.taxSchedule = c.taxSchedule;
    services.source.businessSchedule = c.businessSchedule;
    services.hasTxf = c.hasTxf;
    services.txfAnswer = c.txfAnswer;
    maker.shown.clear();
    ztrImportScreenCmd screen(nullptr, c.screen);
    EXPECT_TRUE(screen.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(LastShown(), c.shown);
  }
  // Without a detected return type the individual import asks for the file first.
  services.source = FakeSource{};
  services.source.taxSchedule = false;
  services.source.returnType = 0;
  maker.shown.clear();
  ztrImportScreenCmd screen(nullptr, 10203);
  EXPECT_TRUE(screen.OnCmdMsg(21361, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(LastShown(), 10209);
}

TEST_F(StepScreensTest, WithoutTheImportTargetOnlyTheOtherImportAndTheStepsWayOnWork) {
  services.hasSource = false;
  ztrImportScreenCmd screen(nullptr, 10203);
  EXPECT_EQ(screen.GetImportSource(), nullptr);
  EXPECT_TRUE(screen.OnCmdMsg(21361, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(screen.OnCmdMsg(21362, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(maker.shown.empty());
  EXPECT_EQ(screen.RunImport(0), 3);
  EXPECT_TRUE(screen.OnCmdMsg(21363, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(LastShown(), 10211);
  EXPECT_TRUE(screen.OnCmdMsg(21072, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(LastShown(), 10300);
}

TEST_F(StepScreensTest, AnImportIsRefusedWhenTheReturnHoldsTheOtherProductsData) {
  responder.Answer(kMessageBoxTemplate, IDOK);
  services.importedKind = 4;  // accounting data: no personal-finance import
  ztrImportScreenCmd screen(nullptr, 10206);
  EXPECT_EQ(screen.RunImport(0), ztr::kImportRefused);
  EXPECT_TRUE(services.source.runs.empty());
  services.importedKind = 2;
  EXPECT_EQ(screen.RunImport(0), 0);
  EXPECT_EQ(screen.RunImport(1), ztr::kImportRefused);
  EXPECT_EQ(services.source.runs, std::vector<int>{0});
  EXPECT_EQ(responder.Log().size(), 2u);
  // On the screen the refusal keeps it.
  services.importedKind = 4;
  EXPECT_TRUE(screen.OnCmdMsg(21070, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(LastShown(), 10206);
}

// ---- Finish --------------------------------------------------------------------

TEST_F(StepScreensTest, PlannerFormsWithEntriesArePrintedAndNoneGivesTheMessage) {
  auto* job = new NotingPrintJob(document.get());
  ASSERT_EQ(document->GetTargets()->AddTarget(job), 0);
  responder.Answer(kMessageBoxTemplate, IDOK);
  ztrPlannerPrintScreenCmd screen(nullptr, 10702);
  // The main form has no entries yet and PLAN is not in the return.
  EXPECT_TRUE(screen.OnCmdMsg(21372, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(job->printed.empty());
  ASSERT_EQ(responder.Log().size(), 1u);
  ztfForm* form = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(form, nullptr);
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8("AMT"), &status);
  ASSERT_EQ(testsupport::StoreNumber(form, field, 0, 500), 0);
  EXPECT_TRUE(screen.OnCmdMsg(21372, CN_COMMAND, nullptr, nullptr));  // list 0
  EXPECT_TRUE(screen.OnCmdMsg(21370, CN_COMMAND, nullptr, nullptr));  // list 2: empty
  EXPECT_TRUE(screen.OnCmdMsg(21371, CN_COMMAND, nullptr, nullptr));  // list 3: PLAN only
  ASSERT_EQ(job->printed.size(), 1u);
  EXPECT_EQ(job->printed[0], std::vector<std::string>{"MAIN"});
  EXPECT_EQ(responder.Log().size(), 3u);
}

TEST_F(StepScreensTest, WithoutAPrintJobNothingIsPrintedNorSaid) {
  ztrPlannerPrintScreenCmd screen(nullptr, 10702);
  EXPECT_EQ(screen.PrintPlannerForms(0), 0u);
  EXPECT_TRUE(responder.Log().empty());
}

// The main window's answer to WM_QUERYENDSESSION and the commands posted to it.
class MainWindow : public afxFrameWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_QUERYENDSESSION) {
      ++queries;
      return answer;
    }
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return afxFrameWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT answer = 0;
  int queries = 0;
  std::vector<UINT> commands;
};

TEST_F(StepScreensTest, TheExitScreenStartsTheUninstallerOfTheInstallationAndExits) {
  namespace fs = std::filesystem;
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  fs::create_directories(root / "config" / "calvarin");
  std::vector<std::vector<std::string>> started;
  UINT answer = ERROR_FILE_NOT_FOUND;
  const wsProgramRunner previous = wsSetProgramRunner([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return answer;
  });
  auto* main = new MainWindow;
  ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr));
  app.m_pMainWnd = main;
  ztrExitScreenCmd screen(nullptr, 10703);
  EXPECT_FALSE(screen.IsContinueEnabled());
  // The user keeps the program: nothing more.
  EXPECT_EQ(screen.StartUninstaller(), 0);
  EXPECT_EQ(main->queries, 1);
  // Agreed to end, but the program INI names no installation: nothing.
  main->answer = 1;
  EXPECT_EQ(screen.StartUninstaller(), 0);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(responder.Log().empty());
  // An uninstaller that is not there, or cannot be started, is said; the
  // program goes on.
  const fs::path folder = root / "installed";
  const fs::path uninstaller = folder / "calvarin-uninstall";
  ASSERT_NE(WritePrivateProfileString("UninstallInfo", "InstDir", folder.c_str(), "TPRWIN98.INI"), 0);
  EXPECT_EQ(screen.StartUninstaller(), zbs::kFileNotFound);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(responder.Log().size(), 1u);
  fs::create_directories(folder);
  std::ofstream(uninstaller) << "#!/bin/sh\n";
  fs::permissions(uninstaller, fs::perms::owner_all);
  EXPECT_EQ(screen.StartUninstaller(), zbs::kFileNotFound);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], std::vector<std::string>{uninstaller.string()});
  EXPECT_EQ(responder.Log().size(), 2u);
  Pump();
  EXPECT_TRUE(main->commands.empty());
  EXPECT_FALSE(screen.IsCompleted());
  // Started: the program exits through the application's exit command.
  answer = 33;
  EXPECT_TRUE(screen.OnCmdMsg(ztr::kCmdUninstall, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(started.size(), 2u);
  Pump();
  EXPECT_EQ(main->commands, std::vector<UINT>{57665});
  EXPECT_EQ(screen.GetLastCommand(), 21070);
  // The command is offered.
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    int enabled = -1;
  } probe;
  probe.m_nID = ztr::kCmdUninstall;
  EXPECT_TRUE(screen.OnCmdMsg(ztr::kCmdUninstall, CN_UPDATE_COMMAND_UI, &probe, nullptr));
  EXPECT_EQ(probe.enabled, 1);
  // Exit alone posts the application's exit command too.
  main->commands.clear();
  EXPECT_TRUE(screen.OnCmdMsg(ztr::kCmdExitProgram, CN_COMMAND, nullptr, nullptr));
  Pump();
  EXPECT_EQ(main->commands, std::vector<UINT>{57665});
  (void)wsSetProgramRunner(previous);
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

TEST_F(StepScreensTest, FinishContinueShowsThePlannerOfTheCurrentReturn) {
  ztrFinishScreenCmd screen(nullptr, 10701);
  EXPECT_TRUE(screen.OnCmdMsg(21070, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(LastShown(), 95);
  EXPECT_FALSE(screen.IsCompleted());  // no last command is kept
}

// ---- Start ------------------------------------------------------------------

TEST_F(StepScreensTest, StartScreensGoToTheTransferredFormsOnlyAfterATransfer) {
  ztrTransferStartScreenCmd start(nullptr, 10113);
  EXPECT_FALSE(start.IsContinueEnabled());
  // The base navigation transfers nothing: the screen and its command stay.
  EXPECT_TRUE(start.OnCmdMsg(21361, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(start.GetLastCommand(), -1);
  EXPECT_EQ(start.GetNextTarget(), ztrScreenDescriptor::kNoScreen);
  start.SetPendingCommand(21361);
  EXPECT_EQ(start.GetNextTarget(), 10114);
  // Back skips the transfer: on to the return's first entries, not back to
  // the welcome screen whose Continue would bring this screen again.
  start.SetPendingCommand(21072);
  EXPECT_EQ(start.GetNextTarget(), 10106);

  ztrNewReturnScreenCmd fresh(nullptr, 10112);
  fresh.SetPendingCommand(21072);
  EXPECT_EQ(fresh.GetNextTarget(), fresh.GetDescriptor().backTarget);

  // Transferred data: a new return's screen leads to the transferred
  // forms, which list the forms holding a transferred value; a typed value
  // is never offered for removal there.
  EXPECT_TRUE(ztrTransferScreenCmd(nullptr, 10114).GetFormList().empty());
  ztfForm* form = ztfForm::AsForm(document->GetMainForm());
  ASSERT_NE(form, nullptr);
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8("AMT"), &status);
  ASSERT_EQ(testsupport::StoreNumber(form, field, 0, 500), 0);
  EXPECT_TRUE(ztrTransferScreenCmd(nullptr, 10114).GetFormList().empty()) << "a typed value is listed";
  ASSERT_EQ(form->Lock(), 0);
  ztfField* entry = form->GetFieldValueTable()->Find(field, 0);
  ASSERT_NE(entry, nullptr);
  entry->AddFlags(0x4 | 0x100);  // transferred in an update
  (void)form->Unlock();    // given back at once
  ztrNewReturnScreenCmd later(nullptr, 10112);
  EXPECT_EQ(later.GetNextTarget(), 10114);
  ztrTransferScreenCmd transferred(nullptr, 10114);
  EXPECT_EQ(transferred.GetFormList(), std::vector<ztfFormBase*>{form});

  testsupport::ScopedEnv home("HOME", temp.path().c_str());  // no returns of last year there
  ztrPriorYearReturnsScreenCmd found(nullptr, 10115);
  EXPECT_TRUE(found.GetPaths().empty());
  EXPECT_FALSE(found.Transfer(false));
  for (std::int32_t command : {21361, 21365}) {
    found.SetPendingCommand(command);
    EXPECT_EQ(found.GetNextTarget(), 10114) << command;
  }
  // Without last year's return the user goes on to getting started.
  EXPECT_TRUE(found.IsContinueEnabled());
  found.SetPendingCommand(21070);
  EXPECT_EQ(found.GetNextTarget(), 10106);
}

}  // namespace
