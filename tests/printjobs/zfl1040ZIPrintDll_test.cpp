// The 1040ZI print library binding over the scripted stand-in library:
// the calls in their order and the print's status for each result, the
// library's message buffer, the form sets that are offered the format,
// the "EF2" mark, and the temporary text export (owner-only, always gone
// afterwards). Also the hard-copy checker's filing fields.
#include "printing/jobs/zfl1040ZIPrintDll.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "interview/ztrEntities.h"
#include "printing/jobs/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/printjobs/job_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/pdfread.h"

namespace {

// A federal form set whose definition names the main form's 1040ZI field
// (block 4110, record 20), its filing check field (block 4180) and the
// second filing field (flag 0x10000); the form set NOZI has neither record
// 20 nor a filing check.
std::string ZiLibrary() {
  std::string records;
  for (int i = 0; i < 20; ++i) records += "\"\" ";
  std::string s = "file \"FED/ZI.FL1\"\n";
  s += "  group\n    formset FED\n      number 1\n      message \"Federal return\"\n      flags 0x10001\n    end\n"
       "    block 7000 texts\n      \"MAIN\"\n    end\n"
       "    block 4180 keys MAIN EF0\n"
       "    block 4181 keys MAIN DCN\n"
       "    block 4182 texts\n      \"MAIN\" \"EF3\"\n    end\n"
       "    block 4110 texts\n      " + records + "\"EF1\"\n    end\n  end\n";
  s += "  group\n    formset NOZI\n      number 2\n      message \"Paper return\"\n      flags 0x1\n    end\n"
       "    block 7000 texts\n      \"PMAIN\"\n    end\n  end\n";
  s += "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
       "    block 1900 fields\n      field FIRST type 7\n      field AMT type 10\n      field MARKS type 2\n"
       "      field EF0 type 3\n      field EF1 type 3\n      field EF3 type 3\n      field EF2 type 3\n      field DCN type 7\n    end\n  end\n";
  s += "  group\n    form PMAIN\n      set NOZI 1\n      number 1\n      title \"Paper main\"\n    end\n"
       "    block 1900 fields\n      field X type 10\n    end\n  end\n";
  return s + "end\n";
}

class ZiTest : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    Profile("[Calvarin PDF]\nResolution=72\n");
    previousLibraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/fixtures/zi");
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_EQ(testsupport::CompileLibrary(ZiLibrary(), root / "zi", "zi"), "");
    ztfEngineConfig config;
    config.folders = {(root / "zi").string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    document = std::make_unique<jobtest::TestDocument>(&status, "", engine->GetFormLibrary()->FindForm("FED"));
    ASSERT_EQ(status, 0);
    document->GetTaxReturn()->SetActiveFormSet(document->GetFormSet());
    main = ztfForm::AsForm(document->GetMainForm());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(testsupport::StoreText(main, main->FindFieldNumber(zbsId8("FIRST"), &status), 0, "Pat"), 0);
    job = std::make_unique<jobtest::TestJob>(&log, document.get());
    KeepMessages();
    setenv("CALVARIN_1040ZI_SCRIPT", (root / "script").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("CALVARIN_1040ZI_SCRIPT");
    job.reset();
    document.reset();
    engine.reset();
    wsSetLibraryDirectory(previousLibraries);
    JobTest::TearDown();
  }
  void Script(const std::string& lines) {
    std::ofstream(root / "script") << lines << "calls=" << (root / "calls").string() << "\n";
    std::filesystem::remove(root / "calls");
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    std::ifstream in(root / "calls");
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  std::int32_t Value(const char* field) {
    zbsStatus status = 0;
    EXPECT_EQ(main->Lock(), 0);
    const ztfField* entry = main->FindField(&status, zbsId8(field), 0, false);
    const std::int32_t value = entry != nullptr ? static_cast<std::int32_t>(entry->GetValue().GetPayload()) : -1;
    EXPECT_EQ(main->Unlock(), 0);
    return value;
  }
  // The temporary exports left in the temporary folder.
  static int TempExports() {
    const char* dir = std::getenv("TMPDIR");
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir != nullptr ? dir : "/tmp"))
      if (entry.path().filename().string().rfind("CV", 0) == 0) ++n;
    return n;
  }

  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::string previousLibraries;
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<jobtest::TestDocument> document;
  ztfForm* main = nullptr;
  std::unique_ptr<jobtest::TestJob> job;
};

// Each script: the calls the binding makes, in order, and what the print
// leaves; the temporary export is owner-only while the library reads it.
TEST_F(ZiTest, TheLibrarysResultsBecomeThePrintsStatus) {
  const struct {
    const char* script;
    zbsStatus status;
    const char* calls;
    const char* message;  // the one message shown, null for none
    bool pages;
  } rows[] = {
      {"", 0, "ISAVAILABLE WOPTIONS WBEGINPRINTING WDOPRINTING WENDPRINTING", nullptr, true},
      {"done=0\nmessage=Not printed today\n", zfl::jobs::kLibraryMessage,
       "ISAVAILABLE WOPTIONS WBEGINPRINTING WDOPRINTING WENDPRINTING", "Not printed today", false},
      {"code=4\nmessage=The file has a tax error\n", zfl::jobs::kLibraryMessage,
       "ISAVAILABLE WOPTIONS WBEGINPRINTING WDOPRINTING WENDPRINTING", "The file has a tax error", false},
      {"code=13\n", zfl::jobs::kLibraryStopped, "ISAVAILABLE WOPTIONS WBEGINPRINTING WDOPRINTING WENDPRINTING",
       nullptr, false},
      {"begin=4\n", zfl::jobs::kLibraryError, "ISAVAILABLE WOPTIONS WBEGINPRINTING WENDPRINTING",
       "An error occurred while attempting to print.", false},
      {"begin=13\n", zfl::jobs::kLibraryStopped, "ISAVAILABLE WOPTIONS WBEGINPRINTING WENDPRINTING", nullptr, false},
      {"options=0\n", zfl::jobs::kLibraryStopped, "ISAVAILABLE WOPTIONS", nullptr, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    Script(row.script);
    messages.clear();
    std::filesystem::remove_all(printDir.path());
    std::filesystem::create_directories(printDir.path());
    zbsStatus status = 0;
    std::uint16_t done = 0;
    job->Print1040ZI(&status, &done);
    EXPECT_EQ(job->GetLastPrintStatus(), row.status) << zfl::jobs::StatusName(job->GetLastPrintStatus());
    EXPECT_EQ(done, row.status == 0 ? 1 : 0);
    std::string calls;
    for (const std::string& call : Calls()) {
      if (call.rfind("WDOPRINTING", 0) == 0) {
        EXPECT_EQ(call, "WDOPRINTING 600");  // the export is its owner's alone
        calls += calls.empty() ? "WDOPRINTING" : " WDOPRINTING";
      } else {
        calls += (calls.empty() ? "" : " ") + call;
      }
    }
    EXPECT_EQ(calls, row.calls);
    if (row.message == nullptr) {
      EXPECT_TRUE(messages.empty()) << messages.front();
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], row.message);
    }
    EXPECT_EQ(TempExports(), 0);
    if (row.pages) {
      ASSERT_EQ(PrintedFiles().size(), 1u);
      std::vector<PdfPage> pages;
      ASSERT_TRUE(ReadPdf(PrintedFiles()[0], &pages));
      ASSERT_FALSE(pages.empty());
      std::string text;
      for (char c : pages[0].text)
        if (c != ' ') text += c;
      EXPECT_NE(text.find("FormMAIN"), std::string::npos) << pages[0].text;
      EXPECT_NE(text.find("line1FIRSTPat"), std::string::npos) << pages[0].text;
    } else {
      EXPECT_TRUE(PrintedFiles().empty());
    }
  }
}

// The message buffer the library fills to its end still reads as a text
// of 259 characters: its last byte is forced to zero.
TEST_F(ZiTest, AFullMessageBufferEndsInAZero) {
  Script("done=0\nfill=1\n");
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->Print1040ZI(&status, &done);
  EXPECT_EQ(job->GetLastPrintStatus(), zfl::jobs::kLibraryMessage);
  EXPECT_EQ(job->GetLibraryMessage().GetLength(), kZflLibraryMessageSize - 1);
}

TEST_F(ZiTest, AMissingEntryPointCallsNothing) {
  wsSetLibraryDirectory(CALVARIN_BUILD_DIR "/fixtures/zi-missing");
  Script("");
  zbsStatus status = 0;
  zfl1040ZIPrintDll library(&status, document->GetFormSet(), 0, true);
  ASSERT_TRUE(library.IsLoaded());
  zbsString message;
  EXPECT_EQ(library.DoPrinting("/nonexistent", &message), zfl::jobs::kLibraryMissing);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  std::uint16_t done = 0;
  job->Print1040ZI(&status, &done);
  EXPECT_EQ(job->GetLastPrintStatus(), zfl::jobs::kLibraryMissing);
  EXPECT_EQ(TempExports(), 0);
}

// Offered only with the library, and only to a form set whose definition
// names the 1040ZI field, when the library says yes.
TEST_F(ZiTest, TheFormatIsOfferedOnlyWhereTheLibraryAndTheDefinitionAgree) {
  Script("available=FED\n");
  EXPECT_EQ(job->SelectPrintDialogTemplate(document->GetFormSet()), kZflPaperOr1040ZIPrintDialog);
  Script("available=OTHER\n");
  EXPECT_EQ(job->SelectPrintDialogTemplate(document->GetFormSet()), kZflPaperPrintDialog);
  Script("");
  zbsStatus status = 0;
  ztfFormSetBase* paper = document->GetOrLoadFormSet(&status, "NOZI");
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(job->SelectPrintDialogTemplate(paper), kZflPaperPrintDialog);  // no record 20
  wsSetLibraryDirectory(temp.path());
  EXPECT_EQ(job->SelectPrintDialogTemplate(document->GetFormSet()), kZflPaperPrintDialog);
}

// The eligibility check marks the return for 1040ZI, writing "EF2" only
// when it differs.
TEST_F(ZiTest, TheMarkIsWrittenOnlyWhenItDiffers) {
  Script("");
  zbsStatus status = 0;
  zfl1040ZIPrintDll library(&status, document->GetFormSet(), 0, true);
  EXPECT_FALSE(library.IsMarkedFor1040ZI(document.get()));
  document->SetModified(false);
  EXPECT_TRUE(library.CheckEligibility(document.get()));
  EXPECT_EQ(Value("EF2"), 1);
  EXPECT_TRUE(library.IsMarkedFor1040ZI(document.get()));
  EXPECT_TRUE(document->IsModified());
  document->SetModified(false);
  EXPECT_TRUE(library.CheckEligibility(document.get()));
  EXPECT_FALSE(document->IsModified());
}

// The temporary export: owner-only, replaced by the next one, and gone
// with its job, also when the job goes by an exception.
TEST_F(ZiTest, TheTemporaryExportIsPrivateAndAlwaysRemoved) {
  std::string first;
  std::string second;
  try {
    zflHardCopyChecker job(document->GetFormSet(), false);
    ASSERT_EQ(job.WriteReturnToTempFile(document.get(), &first), 0);
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(first);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Pat"), std::string::npos);
    ASSERT_EQ(job.WriteReturnToTempFile(document.get(), &second), 0);
    EXPECT_NE(first, second);
    EXPECT_FALSE(std::filesystem::exists(first));
    throw std::runtime_error("the print failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(TempExports(), 0);
}

// Printing for the records clears the filing fields for the print and
// gives back exactly the saved ones; a field never saved is left alone.
TEST_F(ZiTest, FilingFieldsComeBackOnlyWhenSaved) {
  zbsStatus status = 0;
  WriteFilingField(&status, document->GetFormSet(), zbsId8("MAIN"), zbsId8("EF0"), true);
  WriteFilingField(&status, document->GetFormSet(), zbsId8("MAIN"), zbsId8("EF1"), true);
  ASSERT_EQ(status, 0);
  WriteFilingField(&status, document->GetFormSet(), zbsId8("MAIN"), zbsId8("EF3"), true);
  ASSERT_EQ(status, 0);
  {
    zflHardCopyChecker keeper(document->GetFormSet(), true);
    EXPECT_EQ(keeper.GetStatus(), 0);
    const zflFilingField lookedUp = keeper.GetFilingField(0);
    EXPECT_TRUE(lookedUp.present);
    EXPECT_EQ(lookedUp.form, zbsId8("MAIN"));
    EXPECT_EQ(lookedUp.field, zbsId8("EF0"));
    EXPECT_TRUE(keeper.IsSaved(0));
    EXPECT_TRUE(keeper.IsSaved(1));
    EXPECT_TRUE(keeper.IsSaved(2));
    status = 0;
    keeper.ClearFilingFields(&status);
    EXPECT_NE(Value("EF0"), 1);  // cleared: no check
    EXPECT_NE(Value("EF1"), 1);
    EXPECT_NE(Value("EF3"), 1);
  }
  EXPECT_EQ(Value("EF0"), 1);
  EXPECT_EQ(Value("EF1"), 1);
  EXPECT_EQ(Value("EF3"), 1);

  // A checker that saved nothing (its form gone from the form set while it
  // saved) writes nothing back: the user's later choices stay.
  zflHardCopyChecker unsaved(document->GetFormSet(), false);
  EXPECT_FALSE(unsaved.IsSaved(1));
  EXPECT_FALSE(unsaved.IsSaved(2));
  status = 0;
  unsaved.RestoreFilingFields(&status);
  EXPECT_EQ(Value("EF1"), 1);
}

// Filing states as the filing service keeps them, by form-set name.
class FilingStates : public ztrEntityServices {
 public:
  std::int32_t state = 0;
  ztrEntityDocument* GetActiveTaxDocument() override { return nullptr; }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string& name) override {
    *status = name == "FED" ? 0 : ztr::kNoFilingEntry;
    return state;
  }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kClosed; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override {
    return ztrAnswer::kClosed;
  }
  void PostCommandToMainWnd(std::uint16_t) override {}
};

// The copy for the records prints the filing box cleared while the return
// is not filed; a return filed electronically (a declaration control
// number entered, or a filing state of 1 to 3) prints it as it stands.
// The box is back after the print either way, and one without entry
// stays without.
TEST_F(ZiTest, TheRecordsCopyOfAFiledReturnKeepsItsFilingBox) {
  FilingStates states;
  ztrEntityServices* previous = ztrSetEntityServices(&states);
  const struct {
    const char* dcn;
    std::int32_t state;
    bool kept;
  } cases[] = {
      {"", 0, false},  {"", 4, false}, {"12345678901234", 0, true},
      {"", 1, true},   {"", 3, true},
  };
  zbsStatus status = 0;
  const std::uint16_t dcn = main->FindFieldNumber(zbsId8("DCN"), &status);
  ASSERT_EQ(status, 0);
  // A box without entry keeps none, whether the return is filed (its box
  // printed as it stands) or not yet (the box cleared for the print): a
  // later filing marks the box it finds empty.
  for (const std::int32_t state : {2, 0}) {
    SCOPED_TRACE("box without entry, state " + std::to_string(state));
    states.state = state;
    ASSERT_EQ(Value("EF0"), -1);
    {
      zflHardCopyChecker records(document->GetFormSet(), true);
      records.PrepareForRecords(&status);
      EXPECT_EQ(status, 0);
      EXPECT_NE(Value("EF0"), 1);
    }
    EXPECT_EQ(Value("EF0"), -1) << "the records copy left an entry in the filing box";
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dcn) + " state " + std::to_string(c.state));
    states.state = c.state;
    ASSERT_EQ(testsupport::StoreText(main, dcn, 0, c.dcn), 0);
    WriteFilingField(&status, document->GetFormSet(), zbsId8("MAIN"), zbsId8("EF0"), true);
    ASSERT_EQ(status, 0);
    {
      zflHardCopyChecker records(document->GetFormSet(), true);
      EXPECT_EQ(records.IsFiledElectronically(), c.kept);
      records.PrepareForRecords(&status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(Value("EF0") == 1, c.kept);
    }
    EXPECT_EQ(Value("EF0"), 1);
  }
  ztrSetEntityServices(previous);
}

// The filing check passes for a definition with its filing check (block
// 4180) and refuses one without; the answer is true only with status 0.
TEST_F(ZiTest, TheFilingCheckPassesOnlyWithTheDefinitionsCheck) {
  zbsStatus status = 0;
  jobtest::TestDocument paper(&status, "", engine->GetFormLibrary()->FindForm("NOZI"));
  ASSERT_EQ(status, 0);
  const struct {
    ztfFormSetBase* formSet;
    bool canFile;
    zbsStatus status;
  } cases[] = {
      {document->GetFormSet(), true, 0},
      {paper.GetFormSet(), false, zfl::jobs::kCannotFile},
      {nullptr, false, zfl::jobs::kCheckNotRun},
  };
  for (const auto& c : cases) {
    zbsStatus answered = 0;
    EXPECT_EQ(EFileStatusCheck(c.formSet).CanFile(&answered), c.canFile);
    EXPECT_EQ(answered, c.status);
  }
  // A status already set is kept and answers false.
  zbsStatus earlier = zbs::kNoMemory;
  EXPECT_FALSE(EFileStatusCheck(document->GetFormSet()).CanFile(&earlier));
  EXPECT_EQ(earlier, zbs::kNoMemory);

  // A definition without the filing check has no first filing field.
  zflHardCopyChecker checker(paper.GetFormSet(), true);
  EXPECT_EQ(checker.GetStatus(), 0);
  EXPECT_FALSE(checker.GetFilingField(0).present);
  EXPECT_FALSE(checker.IsSaved(0));
}

}  // namespace
