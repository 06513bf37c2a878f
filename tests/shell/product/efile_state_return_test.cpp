// The status screen of a return with a state return beside the federal
// one, in the started program: the default library compiled with a state
// form set "ST" (its own filing box) and a second filing box on Form
// 8453-OL for the state return. The screen marks the filing box of each
// return the filing center acknowledged when the box is still empty, and
// when only the state return was filed, Continue leads to the state
// return's record screen in the state return.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zcmEFileStatusStep.h"
#include "efile/filing/zcmEFileSteps.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTransmissionManager.h"
#include "formlib/zfdValueCell.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrView.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/product/ztpMainFrame.h"
#include "tests/shell/product/startup_fixture.h"
#include "tools/formlib/compile.h"

namespace fs = std::filesystem;

namespace {

// A state return of the federal one with its own filing box.
constexpr const char* kStateSource = R"(file "ST/STATE.FL1"
  group
    formset ST
      number 40
      flags 0x20000
      message "State return"
    end
    block 3200 data word 7 byte 1 text "FED" text "State" byte 0 byte 0
    block 7000 texts
      "STMAIN"
    end
    block 4180 keys STMAIN EFILE
  end
  group
    form STMAIN
      set ST 1
      number 1
      title "State main form"
    end
    block 1900 fields
      field EFILE type 10 attr 0x80
    end
  end
end
)";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The default library's sources with the state form set, and the federal
// form set's second filing box (block 4182) on Form 8453-OL, compiled into
// the folder.
std::string CompileStateLibrary(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(CALVARIN_LIBRARY_SOURCES))
    if (entry.path().extension() == ".formlib") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<formlibtool::SourceText> sources;
  for (const fs::path& file : files) {
    formlibtool::SourceText source{file.filename().string(), ReadText(file)};
    if (file.filename() == "US1040.formlib") {
      const std::string box = "    block 4180 keys F8453OL EFILE\n";
      const std::size_t at = source.text.find(box);
      if (at == std::string::npos) return "US1040.formlib has no filing box";
      source.text.insert(at + box.size(), "    block 4182 texts\n      \"F8453OL\" \"NOEFILE\"\n    end\n");
    }
    sources.push_back(std::move(source));
  }
  sources.push_back({"STATE.formlib", kStateSource});
  std::vector<formlibtool::SourceText> names;
  for (const auto& entry : fs::directory_iterator(fs::path(CALVARIN_LIBRARY_SOURCES) / "1997"))
    if (entry.path().extension() == ".formlib") names.push_back({entry.path().filename().string(), ReadText(entry.path())});
  const formlibtool::BuildResult built = formlibtool::BuildLibrary(sources, names);
  if (!built.Ok()) return built.errors.empty() ? "the library did not compile" : built.errors.front().Format();
  fs::remove_all(folder);
  fs::create_directories(folder);
  return formlibtool::WriteLibrary(built, folder.string());
}

class EFileStateReturnTest : public producttest::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(CompileStateLibrary(root / "program" / "library"), "");
    WriteIni("[Cache]\nBuild=Yes\n");
    ASSERT_TRUE(Start({}));
    Run();
    ASSERT_NE(Document(), nullptr);
    if (Shown() == 0) Command(ztr::kCmdResumeInterview);
    ASSERT_NE(Shown(), 0) << "the new return shows in the interview";
  }
  void Run() {
    MSG m;
    for (int n = 0; n < 10000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (m.message == WM_QUIT) continue;
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  void Command(UINT id) {
    ::SendMessage(app->GetMainWnd(), WM_COMMAND, id, 0);
    Run();
  }
  ztfDocument* Document() { return dynamic_cast<ztfDocument*>(app->GetActiveDocument()); }
  std::uint16_t Shown() {
    ztrCmdBase* base = GetCmdBaseTarget();
    ztrInterviewView* view = base != nullptr ? base->GetInterviewView() : nullptr;
    return view != nullptr ? view->GetCurrentScreen() : 0;
  }
  ztrView* ScreenView() {
    auto* main = dynamic_cast<ztpMainFrame*>(afxWnd::FromHandlePermanent(app->GetMainWnd()));
    auto* child = main != nullptr ? dynamic_cast<afxFrameWnd*>(afxWnd::FromHandlePermanent(main->GetInterviewChild()))
                                  : nullptr;
    return child != nullptr ? dynamic_cast<ztrView*>(child->GetActiveView()) : nullptr;
  }
  zcmEFileStatusStep* StatusStep() {
    ztrView* view = ScreenView();
    auto* host = view != nullptr ? dynamic_cast<ztrScreenHost*>(view->GetComponent()) : nullptr;
    return host != nullptr ? dynamic_cast<zcmEFileStatusStep*>(host->GetItem()) : nullptr;
  }
  // Form 8453-OL of the federal return, made when it is missing.
  ztfForm* FilingForm() {
    ztfFormSetBase* set = Document()->GetTaxReturn()->FindFormSet(Document()->GetMainFormSetName().c_str());
    ztfForm* form = ztfFormSet::FindNamedForm(set, zbsId8("F8453OL"));
    auto* federal = dynamic_cast<ztfFormSet*>(set);
    if (form == nullptr && federal != nullptr) {
      zbsStatus st = 0;
      form = ztfForm::AsForm(federal->CreateFormCopy(&st, zbsId8("F8453OL"), 0, 1));
      EXPECT_EQ(st, 0);
    }
    return form;
  }
  std::string FieldText(ztfForm* form, const char* field) {
    if (form == nullptr) return "<no form>";
    zbsStatus st = 0;
    zfdValueCell* cell = form->GetValueCellByKey(&st, zbsId8(field), 0, false);
    if (cell == nullptr) return "";
    zbsString text;
    const bool read = st == 0 && cell->Format(text, 3) == 0;
    cell->Release();
    FreeValueCell(cell);
    return read ? std::string(text.GetText()) : "<unreadable>";
  }
  // The filing center's answers as a status check leaves them, checked
  // just now: the federal and the state return's filing states, the state
  // return the filing names.
  void Filed(std::uint32_t federal, std::uint32_t state) {
    ztfTaxReturn* ret = Document()->GetTaxReturn();
    ASSERT_EQ(SetEFileFormSetState(ret, Document()->GetMainFormSetName(), federal), 0);
    ASSERT_EQ(SetEFileFormSetState(ret, "ST", state), 0);
    FindEFileStatus(ret)->SetTimeStamp(zefNow());
    zbsStatus status = 0;
    ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, Document());
    ASSERT_NE(entity, nullptr);
    entity->SetStatusText("ST");
  }
};

// Each acknowledged return's box is marked when the status screen is made,
// also a box left unmarked (its entry "0", as a print for the records
// before the filing could leave it): the return went electronically.
TEST_F(EFileStateReturnTest, TheStatusScreenMarksTheBoxesOfTheAcknowledgedReturns) {
  ztfForm* form = FilingForm();
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(Filed(zefFiling::kStateCoded, 0));
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  ASSERT_NE(StatusStep(), nullptr);
  EXPECT_EQ(FieldText(form, "EFILE"), "1");
  EXPECT_EQ(FieldText(form, "NOEFILE"), "");
  auto* host = dynamic_cast<ztrScreenHost*>(ScreenView()->GetComponent());
  ASSERT_NE(host, nullptr);
  struct Case {
    std::uint32_t federal;
    std::uint32_t state;
    const char* federalBox;  // EFILE, the federal return's box
    const char* stateBox;    // NOEFILE, the second box (block 4182)
  };
  const Case cases[] = {
      {0, zefFiling::kStateReceived, "", "1"},
      {zefFiling::kStateReceived, zefFiling::kStateCoded, "1", "1"},
      {0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.federal << "/" << c.state);
    ASSERT_EQ(form->ClearAllValues(), 0);
    ASSERT_NO_FATAL_FAILURE(Filed(c.federal, c.state));
    zcmEFileStatusStep step(host, 10525);
    EXPECT_EQ(step.HasRepliesPresent(), c.federal != 0 || c.state != 0);
    EXPECT_EQ(FieldText(form, "EFILE"), c.federalBox);
    EXPECT_EQ(FieldText(form, "NOEFILE"), c.stateBox);
  }
  zbsStatus status = 0;
  ASSERT_EQ(form->StoreValue(form->FindFieldNumber(zbsId8("EFILE"), &status), "0"), 0);
  ASSERT_NO_FATAL_FAILURE(Filed(zefFiling::kStateCoded, 0));
  zcmEFileStatusStep step(host, 10525);
  EXPECT_EQ(FieldText(form, "EFILE"), "1");
}

// Continue after a state-only filing leads to the state return's record
// screen in the state return; after a federal filing to the federal
// return's record.
TEST_F(EFileStateReturnTest, ContinueLeadsToTheRecordOfTheFiledReturn) {
  ASSERT_NO_FATAL_FAILURE(Filed(0, zefFiling::kStateCoded));
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  zcmEFileStatusStep* step = StatusStep();
  ASSERT_NE(step, nullptr);
  EXPECT_TRUE(zcm::IsStateFiledAndInstalled(Document()));
  ::SendMessage(ScreenView()->GetSafeHwnd(), WM_COMMAND, zcmEFileStatusStep::kCmdFinish, 0);
  Run();
  EXPECT_EQ(Shown(), zcm::kStateRecordScreen);
  ASSERT_NE(Document()->GetFormSet(), nullptr);
  EXPECT_EQ(std::string(Document()->GetFormSet()->GetName()), "ST");

  // The federal return filed: its record, in the federal return.
  Document()->GetTaxReturn()->SetActiveFormSet(
      Document()->GetTaxReturn()->FindFormSet(Document()->GetMainFormSetName().c_str()));
  ASSERT_NO_FATAL_FAILURE(Filed(zefFiling::kStateCoded, zefFiling::kStateCoded));
  Command(zcmEFile::kCheckStatus);
  ASSERT_EQ(Shown(), 10525);
  step = StatusStep();
  ASSERT_NE(step, nullptr);
  step->SetPendingCommand(zcmEFileStatusStep::kCmdFinish);
  EXPECT_EQ(step->GetNextTarget(), 10527);
}

}  // namespace
