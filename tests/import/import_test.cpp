// Transfer and TXF import: the message tables, the finance program's
// folder, and the flows over a fake conversion engine (the duplicate
// question, the records kept, the results window, the transfer choice, the
// offer of last year's state data and the navigation's prior-year
// transfer).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/alloc.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "import/engine/zimLinkApplier.h"
#include "import/zimImport.h"
#include "import/zimImportServices.h"
#include "import/zimTransfer.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/import/zimTransferRecords.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/product/ztpProductTargets.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/compiled_library.h"
#include "tests/support/library_return.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The message depends on three inputs, so rows repeat a status to show what changes it. Status 0
// gives text 12611 in mode 0 but 12628 in mode 1, and 10104 gives 12620 without a file but 12621
// with one. Success is not the same as status 0: 213, 501 and 542 count as success too.
TEST(TransferMessages, EachStatusHasItsMessageAndResult) {
  struct Case {
    zbsStatus status;
    int mode;
    bool file;
    std::uint16_t id;
    bool success;
  } cases[] = {
      {0, 0, false, 12611, true},      {0, 1, false, 12628, true},      {0, 0, true, 12611, true},
      {3, 0, false, 12622, false},     {107, 0, false, 12618, false},   {113, 1, true, 12619, false},
      {213, 0, false, 12625, true},    {501, 0, true, 12626, true},     {542, 1, false, 12625, true},
      {507, 0, false, 12612, false},   {510, 0, true, 12613, false},    {10103, 0, false, 12612, false},
      {10105, 0, true, 12613, false},  {511, 0, false, 12623, false},   {25201, 0, true, 12624, false},
      {10104, 0, false, 12620, false}, {10104, 0, true, 12621, false},  {10200, 0, false, 12614, false},
      {11600, 0, true, 12615, false},  {520, 0, false, 12614, false},   {520, 0, true, 12615, false},
      {1, 0, false, 12627, false},     {25150, 0, false, 12627, false},
  };
  // The failure texts carry the status because the loop sets no trace; mode and file are added for
  // the text id, since 0, 520 and 10104 stand in several rows.
  for (const Case& c : cases) {
    const zimTransferMessage message = zimMessageForTransferStatus(c.status, c.mode, c.file);
    EXPECT_EQ(message.textId, c.id) << c.status << " mode " << c.mode << " file " << c.file;
    EXPECT_EQ(message.success, c.success) << c.status;
  }
}

// Three outcomes are told apart: silence for 0 and 25001, a fixed text for a file that is missing
// or not TXF, and otherwise the status number itself as the text id, as with 1107 and 3.
TEST(ImportMessages, TxfStatusesGiveTheirMessages) {
  struct Case {
    zbsStatus status;
    zimImportMessage::Kind kind;
    std::uint16_t id;
  } cases[] = {
      {0, zimImportMessage::kNone, 0},           {25001, zimImportMessage::kNone, 0},
      {10400, zimImportMessage::kNotTxf, 12711}, {10401, zimImportMessage::kNotTxf, 12711},
      {120, zimImportMessage::kNotTxf, 12711},   {117, zimImportMessage::kMissingFile, 12698},
      {1107, zimImportMessage::kStatusText, 1107}, {3, zimImportMessage::kStatusText, 3},
  };
  for (const Case& c : cases) {
    const zimImportMessage message = zimMessageForImportStatus(c.status);
    EXPECT_EQ(message.kind, c.kind) << c.status;
    EXPECT_EQ(message.textId, c.id) << c.status;
  }
}

// The last backslash is dropped with what follows it, so "D:\PM.EXE" leaves "D:" without a root
// slash. The table also pins the edges: a path without a backslash, or with its only one in front,
// keeps its first character, and an empty path stays empty.
TEST(ImportMessages, TheFinanceProgramsFolderIsItsPathUpToTheLastBackslash) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\PM\\PM.EXE", "D:\\PM"}, {"D:\\PM.EXE", "D:"}, {"PM.EXE", "P"}, {"", ""},
      {"C:\\A\\B\\", "C:\\A\\B"},   {"\\X", "\\"},
  };
  for (const auto& [path, directory] : cases) EXPECT_EQ(zimDirectoryOfExePath(path), directory) << path;
}

// The smallest library the flows need: one form set, FED, with two forms of one field each. MAIN
// takes the entered data that brings up the replace question. SCHD is there for its name, because
// the last test expects the edit warning to treat that form differently.
inline const char* const kLibrary = R"(file "FED/IMP.FL1"
  group
    formset FED
      number 1
      flags 0x10081
    end
    block 7000 texts
      "MAIN"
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
    form SCHD
      set FED 1
      number 2
      title "Schedule D"
    end
    block 1900 fields
      field GAIN type 10
    end
  end
end
)";

// Showing a form succeeds here without opening a window, so a flow that wants to bring up a form
// can go on in a test that has no form views.
class ImportDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
  zbsStatus ShowForm(ztfFormBase*, std::uint16_t, std::uint16_t) override { return 0; }
};

// A TXF import that reports what it was told to.
class FakeImport : public zcvTxfImportJob {
 public:
  // The result and the errors are given separately, because an import can return 0 and still list
  // records it could not place.
  FakeImport(zbsStatus result, std::vector<std::string> errors) : m_result(result), m_errors(std::move(errors)) {}
  zbsStatus Run() override { return m_result; }
  std::size_t GetErrorCount() const override { return m_errors.size(); }
  // The index is not checked; callers must stay below GetErrorCount.
  std::string GetErrorText(std::size_t index) const override { return m_errors[index]; }

 private:
  zbsStatus m_result;
  std::vector<std::string> m_errors;
};

class FakeConversion : public zcvConversionTask {
 public:
  explicit FakeConversion(zbsStatus result) : m_result(result) {}
  zbsStatus Run(const std::function<void()>& progress) override {
    // Calling an empty std::function throws, so a caller that wants no progress may pass one. One
    // tick is given before the result, whether that is a success or a failure.
    if (progress) progress();
    return m_result;
  }

 private:
  zbsStatus m_result;
};

// One object stands in for both engine interfaces. Its public fields set the answers beforehand,
// and its lists and counters tell afterwards what the flow asked for.
class FakeService : public zcvConversionService, public zcvImportService {
 public:
  zbsStatus FindMatches(const std::string& source, const std::string& target, int mode,
                        std::vector<zcvMatch>* out) override {
    // A search for FED as target with FED97 as source in mode 0 is kept as "FED97>FED:0", so a
    // test compares source, target and mode in one string.
    searches.push_back(source + ">" + target + ":" + std::to_string(mode));
    *out = matches;
    // Finding nothing is status 0 with an empty list. The kNoMatch a test sees therefore comes
    // from the transfer flow and not from the service.
    return 0;
  }
  std::unique_ptr<zcvConversionTask> FromFile(zbsStatus*, ztfFormSetBase*, const zcvMatch& match, const std::string& path,
                                          int option) override {
    // Kept as name@path/option, for example "Federal 1997@" followed by the path and "/4". The
    // entry is made when the task is created, so it shows that a conversion was asked for and not
    // that it succeeded.
    converted.push_back(match.name + "@" + path + "/" + std::to_string(option));
    // The result is copied into the task here, so a test must set conversionResult before the flow
    // asks for the conversion.
    return std::make_unique<FakeConversion>(conversionResult);
  }
  // Nothing is added to converted here; a test of the update from a parent return can only go by
  // the status.
  std::unique_ptr<zcvConversionTask> FromParent(zbsStatus*, const zcvMatch&, ztfFormSetBase*, ztfFormSetBase*,
                                            int) override {
    return std::make_unique<FakeConversion>(conversionResult);
  }
  zbsStatus FileHoldsSource(const zcvMatch&, const std::string& path, bool* found) override {
    *found = path != refuses;
    return 0;
  }
  // The unselectable set comes first on purpose: a flow that simply took the first entry would
  // search for OTHER instead of FED97.
  zbsStatus ReadFormSets(const std::string&, std::vector<zcvFileFormSet>* sets) override {
    *sets = {{"OTHER", false}, {"FED97", true}};
    return 0;
  }
  // The answer differs from the path of the file being converted, so a test can tell which of the
  // two the return recorded.
  zbsStatus ReadTransferSource(const std::string&, std::string* source) override {
    *source = "/old/1996.tax";
    return 0;
  }
  // Items and forms share one counter. A removal that makes both calls adds two, which is the
  // number the import test expects.
  zbsStatus RemoveImportedItems(ztfFormSetBase*) override {
    ++removals;
    return 0;
  }
  zbsStatus RemoveImportedForms(ztfFormSetBase*) override {
    ++removals;
    return 0;
  }
  std::unique_ptr<zcvTxfImportJob> ImportTxf(zbsStatus*, ztfFormSetBase*, zbsFile*) override {
    // Counted when the job is made, before it runs. An unchanged count thus proves that the flow
    // stopped ahead of the engine, as after a No to the duplicate question.
    ++imports;
    return std::make_unique<FakeImport>(importResult, importErrors);
  }

  std::vector<zcvMatch> matches;
  std::vector<std::string> searches;
  std::vector<std::string> converted;
  zbsStatus conversionResult = 0;
  zbsStatus importResult = 0;
  std::vector<std::string> importErrors;
  int imports = 0;
  int removals = 0;
  std::string refuses;  // a file that holds no source of any match
};

// Each test gets a new return over the small library, the fake engine in place of the real one,
// and scripted answers for the dialogs. Answers are set before the call that shows the dialog,
// because these calls are modal and return only when it is closed.
class FlowTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    m_module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(m_module, nullptr);
    // The dialogs and texts come from the program's resources, so the handle must be set before a
    // flow shows its first dialog.
    afxSetResourceHandle(m_module);
    const fs::path folder = root / "library";
    ASSERT_EQ(testsupport::CompileLibrary(kLibrary, folder, "imp"), "");
    ztfEngineConfig config;
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    // The document is built on a form set that belongs to the engine's library. The engine must
    // therefore exist first and be destroyed last, which TearDown sees to.
    document = std::make_unique<ImportDocument>(&status, "", engine->GetFormLibrary()->GetFormSet(0));
    ASSERT_EQ(status, 0);
    app.SetCurrentDocument(document.get());
    (void)zcvSetConversionService(&service);
    (void)zcvSetImportService(&service);
    txf = root / "data.txf";
    // One line is enough: the fake service ignores the file it is handed, and the flows only need
    // a path that exists.
    std::ofstream(txf) << "V042\n";
  }
  void TearDown() override {
    // An answer left over means that an expected message did not appear. Without this check a flow
    // that lost its message would still pass.
    EXPECT_TRUE(boxes.empty()) << boxes.size() << " message boxes did not show";
    (void)zcvSetConversionService(nullptr);
    (void)zcvSetImportService(nullptr);
    // Taken back in the reverse order of SetUp: the application lets go of the document before it
    // is destroyed, the document goes before its engine, and the resource handle is reset before
    // its module is freed.
    app.SetCurrentDocument(nullptr);
    document.reset();
    engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  zimConversionSource* Record() {
    zbsStatus status = 0;
    // The record is looked up anew on each call. Its flags remember what was already done to this
    // return, so they decide whether a question or an offer comes again.
    return zimConversionSource::Get(&status, zimMainFormSet(document.get()));
  }
  // The return remembers the file it was transferred from.
  void RecordTransferSource(const fs::path& path) {
    ztfTaxReturnBase* ret = document->GetReturn();
    zdxfPath* record = zdxfPath::Find(ret);
    // A return that already has a record keeps it and only gets the new path, so a second call
    // does not add another one.
    if (record == nullptr) {
      zbsStatus status = 0;
      record = zbs::New<zdxfPath>(&status, &status, ret).release();  // the return owns it
      ASSERT_EQ(status, 0);
    }
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->SetPath(path.string()), 0);
  }
  fs::path MakeFile(const char* name) {
    const fs::path path = root / name;
    std::ofstream(path) << "x";
    // The tests compare paths as strings, so the path is resolved here in case the temporary
    // folder lies behind a symbolic link. The file has to be written first, since canonical fails
    // on a path that does not exist.
    return fs::canonical(path);
  }
  // The message boxes are answered in order by button (0 the first).
  void AnswerBoxes(std::vector<int> buttons) {
    // New answers go behind those still waiting. An empty list is useful too: it installs the
    // handler without an answer, so the next message box fails the test.
    boxes.insert(boxes.end(), buttons.begin(), buttons.end());
    responder.AnswerWith(kMessageBoxTemplate, [this](HWND dialog) {
      ASSERT_FALSE(boxes.empty()) << "an unexpected message box";
      // In a Yes/No box 0 is Yes and 1 is No; in a box with a single button only 0 makes sense.
      const int id = kMessageBoxFirstButton + boxes.front();
      boxes.erase(boxes.begin());
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    });
  }
  // The file dialog answers with the path.
  void ChooseFile(const fs::path& path) {
    // The path is captured by value because the handler runs later, when this function's argument
    // may be gone. Several calls queue up, and the tests count on their being used in that order.
    responder.AnswerWith(wsOpenDialogLoopId, [path](HWND dialog) {
      SetDlgItemText(dialog, edt1, path.string().c_str());
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
  }
  // Whether the target's update rule enables the command.
  struct State : afxCmdUI {
    void Enable(bool on) override {
      afxCmdUI::Enable(on);
      enabled = on;
    }
    // Stays false unless an update handler enables the command, so a command that the target does
    // not know counts as disabled.
    bool enabled = false;
  };
  bool Enabled(zafNamedTarget& target, UINT id) {
    State ui;
    ui.m_nID = id;
    (void)ui.DoUpdate(&target, true);
    return ui.enabled;
  }

  // The order of these members matters: root is initialised from temp, and the folder must outlive
  // the engine and the document that use files in it.
  testsupport::TempDir temp;
  fs::path root{temp.path()};
  fs::path txf;
  zafApp app;
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<ImportDocument> document;
  FakeService service;
  std::vector<int> boxes;
  HINSTANCE m_module = nullptr;
};

TEST_F(FlowTest, ImportingRecordsItAndASecondImportAsksAboutDuplicates) {
  zimImport import(document.get());
  EXPECT_TRUE(Enabled(import, zimImport::kCmdImportTxf));
  EXPECT_TRUE(Enabled(import, zimImport::kCmdRemoveImported));
  ChooseFile(txf);
  AnswerBoxes({0});  // "Import completed successfully."
  EXPECT_EQ(import.ImportTxf(0, false), 0);
  EXPECT_EQ(service.imports, 1);
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kTxfImported));

  // The duplicate question: No leaves the return alone.
  AnswerBoxes({1});
  // No file was chosen for this call, so the duplicate question must come before the file dialog.
  // The unchanged import count below shows that the engine was not asked.
  EXPECT_EQ(import.ImportTxf(0, false), zbs::kCancelled);
  EXPECT_EQ(service.imports, 1);

  // Removing the imported data clears the flags: no question next time.
  // The removal shows its own status window while it calculates.
  std::vector<std::uint16_t> windows;
  struct Quiet : ztfBusyWindow {
    void SetRange(std::uint32_t) override {}
    void SetPosition(std::uint32_t) override {}
    void SetIcon(std::uint16_t) override {}
    void Close() override {}
  };
  // The status window is replaced by one that draws nothing, and the maker notes the text id it is
  // given. The check below thus proves both that exactly one window was asked for and which text
  // it had.
  ztfBusyWindowMaker previous = ztfSetBusyWindowMaker([&windows](std::uint16_t textId) {
    windows.push_back(textId);
    return std::unique_ptr<ztfBusyWindow>(std::make_unique<Quiet>());
  });
  AnswerBoxes({0});
  import.RemoveImportedData();
  (void)ztfSetBusyWindowMaker(previous);  // the maker the test replaced
  EXPECT_EQ(windows, std::vector<std::uint16_t>{zimImport::kIdsRemoving});
  EXPECT_EQ(service.removals, 2);
  EXPECT_FALSE(Record()->IsDone(zimConversionSource::kTxfImported));
  ChooseFile(txf);
  // The answer queue is empty at this point, so a message box here would fail the test.
  EXPECT_EQ(import.ImportTxf(0, true), 0);  // quiet: no message
  EXPECT_EQ(service.imports, 2);
}

TEST_F(FlowTest, ImportErrorsAreListedAndStatusesShowTheirMessages) {
  zimImport import(document.get());
  // The first text holds a line break on purpose: the list must still count two entries, not
  // three.
  service.importErrors = {"Line 3: unknown record\nskipped", "Line 9: bad amount"};
  ChooseFile(txf);
  // The start value tells failures apart: -1 means the results window did not show, -2 that it
  // showed without the numbered list.
  int listed = -1;
  std::string heading;
  responder.AnswerWith(zimImportResultsDialog::kTemplate, [&](HWND dialog) {
    char text[128] = {};
    GetDlgItemText(dialog, zimImportResultsDialog::kCount, text, sizeof text);
    heading = text;
    HWND list = GetDlgItem(dialog, 0);  // the numbered list, made without an id
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, zimImportResultsDialog::kList)));
    listed = list != nullptr ? static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)) : -2;
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The list of errors is the message: no "completed successfully" after it
  // (a box there is an unexpected one).
  AnswerBoxes({});
  EXPECT_EQ(import.ImportTxf(0, false), 0);  // warnings only: still a success
  EXPECT_EQ(heading, "Import completed with 2 errors.");
  EXPECT_EQ(listed, 2);

  // A file that is not TXF: its message, and no flag.
  Record()->ClearAll();
  // The flag and the errors of the first import are cleared, or the second would begin with the
  // duplicate question and the check that a failure sets no flag would prove nothing.
  service.importErrors.clear();
  service.importResult = 10400;
  ChooseFile(txf);
  AnswerBoxes({0});
  EXPECT_EQ(import.ImportTxf(0, false), 10400);
  EXPECT_FALSE(Record()->IsDone(zimConversionSource::kTxfImported));
}

TEST_F(FlowTest, WithoutTheConversionEngineTheCommandsAreOffAndAnswerNotBuilt) {
  (void)zcvSetConversionService(nullptr);
  (void)zcvSetImportService(nullptr);
  zimImport import(document.get());
  zimTransfer transfer(document.get());
  EXPECT_FALSE(Enabled(import, zimImport::kCmdImportTxf));
  EXPECT_FALSE(Enabled(transfer, zimTransfer::kCmdTransfer));
  EXPECT_EQ(import.ImportTxfFile(0), zaf::kNotBuilt);
  // The return value only says whether data was transferred, 1 or 0. The reason for a 0 has to be
  // read from GetLastStatus.
  EXPECT_EQ(transfer.TransferFromFile(txf.string(), false), 0);
  EXPECT_EQ(transfer.GetLastStatus(), zaf::kNotBuilt);
  zimTransferJob job(document.get(), 1, "", false);
  EXPECT_EQ(job.Run(), zaf::kNotBuilt);
}

TEST_F(FlowTest, ATransferTakesTheOnlyMatchAndRecordsItsSource) {
  zimTransfer transfer(document.get());
  EXPECT_TRUE(Enabled(transfer, zimTransfer::kCmdTransfer));
  service.matches = {{"Federal 1997", "FED97", "FED"}};
  const fs::path old = root / "LAST.98O";
  std::ofstream(old) << "x";
  EXPECT_EQ(transfer.TransferFromFile(old.string(), false), 1);
  EXPECT_EQ(service.searches, (std::vector<std::string>{"FED97>FED:0"}));  // the first selectable set
  EXPECT_EQ(service.converted, (std::vector<std::string>{"Federal 1997@" + old.string() + "/4"}));
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kTransferred));
  zdxfPath* path = zdxfPath::Find(document->GetReturn());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetPath(), "/old/1996.tax");  // what the converted file recorded

  // No match: the choice ends at once and the message says so.
  service.matches.clear();
  AnswerBoxes({0});
  EXPECT_EQ(transfer.TransferFromFile(old.string(), false), 0);
  EXPECT_EQ(transfer.GetLastStatus(), zim::kNoMatch);

  // Two matches: the user picks the second.
  service.matches = {{"Federal 1997", "FED97", "FED"}, {"Federal 1997 (amended)", "FED97X", "FED"}};
  // With one match there was no dialog; with two the list decides. Row 1 is chosen because row 0
  // could also be a mere default.
  responder.AnswerWith(zimTransferTypeDialog::kTemplate, [](HWND dialog) {
    SendDlgItemMessage(dialog, zimTransferTypeDialog::kList, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(transfer.TransferFromFile(old.string(), false), 1);
  EXPECT_EQ(transfer.GetChosenMatch().name, "Federal 1997 (amended)");
}

TEST_F(FlowTest, ReplacingEnteredDataIsAskedFirstUnlessQuiet) {
  zimTransfer transfer(document.get());
  service.matches = {{"Federal 1997", "FED97", "FED"}};
  ztfFormBase* form = document->GetMainForm();
  ASSERT_NE(form, nullptr);
  // A return without entered data would not bring up the replace question, so a number is stored
  // first.
  ASSERT_EQ(testsupport::StoreNumber(ztfForm::AsForm(form), 1, 0, 500), 0);
  AnswerBoxes({1});
  EXPECT_EQ(transfer.RunTransfer(false, false), 0);
  EXPECT_EQ(responder.Log().size(), 1u);  // the replace question, answered No
  EXPECT_TRUE(service.converted.empty());
  ChooseFile(txf);
  EXPECT_EQ(transfer.RunTransfer(true, false), 1);
  // The log also holds the question of the first run, so 2 means that one dialog was added.
  EXPECT_EQ(responder.Log().size(), 2u);  // only the file dialog
  EXPECT_EQ(transfer.GetChosenPath(), fs::canonical(txf).string());
}

TEST_F(FlowTest, LastYearsStateDataIsOfferedOnceFromTheRecordedFile) {
  service.matches = {{"State 1997", "ST97", "FED"}};
  zimTransferJob job(document.get(), 0, "", false);
  // A return that was not transferred from last year's file: no offer.
  EXPECT_EQ(job.Run(), zim::kDeclined);
  EXPECT_TRUE(responder.Log().empty());

  const fs::path last = MakeFile("last.tax");
  RecordTransferSource(last);
  // "Don't Transfer": nothing converted, and the offer is not made again.
  responder.Answer(zimTransferJob::kOfferTemplate, IDCANCEL);
  // This second answer is not used by the next two runs: the first takes Cancel and the second
  // makes no offer. It waits for the run after the flags are cleared.
  responder.Answer(zimTransferJob::kOfferTemplate, IDOK);
  EXPECT_EQ(job.Run(), zim::kDeclined);
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kStateOffered));
  EXPECT_EQ(job.Run(), zim::kDeclined);
  EXPECT_EQ(responder.Log().size(), 1u);
  EXPECT_TRUE(service.converted.empty());

  // Accepted: the recorded file is the source, without choosing one.
  Record()->ClearAll();
  EXPECT_EQ(job.Run(), 0);
  EXPECT_EQ(service.converted, (std::vector<std::string>{"State 1997@" + last.string() + "/4"}));
  EXPECT_EQ(job.GetSourcePath(), last.string());

  // A recorded file without this state return: skipped without a word.
  Record()->ClearAll();
  service.refuses = last.string();
  EXPECT_EQ(job.Run(), zim::kDeclined);
  // Two offers in all, the refused one and the accepted one; the run with the unsuitable file
  // added none.
  EXPECT_EQ(responder.Log().size(), 2u);
}

TEST_F(FlowTest, AMissingStateFileIsChosenWithTheOtherFileAndNotInFileQuestions) {
  service.matches = {{"State 1997", "ST97", "FED"}};
  RecordTransferSource(root / "gone.tax");  // moved away since the federal transfer
  const fs::path other = MakeFile("other.tax");
  const fs::path right = MakeFile("right.tax");
  service.refuses = other.string();
  zimTransferJob job(document.get(), 0, "", false);

  responder.Answer(zimTransferJob::kOfferTemplate, IDOK);
  responder.Answer(zimTransferJob::kChooseTemplate, IDOK);
  responder.Answer(zimTransferJob::kChooseTemplate, IDCANCEL);  // the second time
  // The other file is needed twice. The first time, No to 12727 brings back the file dialog; the
  // second time, Yes lets it through to the check of its contents, which fails with 12631. Only
  // then is the right file chosen and confirmed, which makes four boxes and three file dialogs.
  ChooseFile(other);
  ChooseFile(other);
  ChooseFile(right);
  // 12727 (another file than the federal one): No brings the file dialog
  // back, Yes takes the file; 12631: the file holds no such state return;
  // 12727 again for the right file.
  AnswerBoxes({1, 0, 0, 0});
  EXPECT_EQ(job.Run(), 0);
  EXPECT_EQ(service.converted, (std::vector<std::string>{"State 1997@" + right.string() + "/4"}));
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kStateOffered));

  // "Don't Transfer" in the file choice (12404): declined, flag set all the same.
  Record()->ClearAll();
  EXPECT_EQ(job.Run(), zim::kDeclined);
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kStateOffered));
  // Still the one conversion of the first run.
  EXPECT_EQ(service.converted.size(), 1u);
}

TEST_F(FlowTest, TheNavigationsPriorYearTransferRunsTheTransferCommand) {
  // The command is grey while the interview mode is on, so the mode is set to 0 before the enabled
  // state is tested.
  ASSERT_EQ(SetInterviewModeValue(0, document.get()), 0);
  service.matches = {{"Federal 1997", "FED97", "FED"}};
  zrnTaxReturnNavigation plain(document.get());
  ztpReturnNavigation navigation(document.get());
  EXPECT_FALSE(Enabled(plain, zrn::kCmdTransferPriorYear));  // no transfer below the product
  EXPECT_TRUE(Enabled(navigation, zrn::kCmdTransferPriorYear));

  ChooseFile(txf);
  // Sent as a menu command rather than by a direct call, so the routing from the navigation to the
  // transfer is tested as well.
  EXPECT_TRUE(navigation.OnCmdMsg(zrn::kCmdTransferPriorYear, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(service.converted, (std::vector<std::string>{"Federal 1997@" + fs::canonical(txf).string() + "/4"}));
  EXPECT_TRUE(Record()->IsDone(zimConversionSource::kTransferred));

  // A given file: the replace question first (entered data), No stops it.
  ztfFormBase* form = document->GetMainForm();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(testsupport::StoreNumber(ztfForm::AsForm(form), 1, 0, 500), 0);
  AnswerBoxes({1});
  EXPECT_EQ(navigation.TransferPriorYear(false, false, txf.string().c_str()), 0);
  EXPECT_EQ(service.converted.size(), 1u);

  // Stepping down to a dependent return brings it up to date: nothing to
  // bring over is no failure; a failed conversion is (after its message).
  ztfFormSetBase* main = zimMainFormSet(document.get());
  service.matches.clear();
  // The same form set can serve as parent and child because the fake service looks at neither. No
  // box answer is queued, so the empty result must also pass without a message.
  EXPECT_EQ(navigation.UpdateFromParent(main, main), 0);
  service.matches = {{"State 1998", "ST", "FED"}};
  service.conversionResult = 10103;
  AnswerBoxes({0});
  EXPECT_EQ(navigation.UpdateFromParent(main, main), 10103);
  service.conversionResult = 0;

  // While the interview mode is on, and without the conversion engine: grey.
  ASSERT_EQ(SetInterviewModeValue(1, document.get()), 0);
  EXPECT_FALSE(Enabled(navigation, zrn::kCmdTransferPriorYear));
  ASSERT_EQ(SetInterviewModeValue(0, document.get()), 0);
  (void)zcvSetConversionService(nullptr);
  EXPECT_FALSE(Enabled(navigation, zrn::kCmdTransferPriorYear));
  // Without a service this returns 0, the same value as after a refused question.
  EXPECT_EQ(navigation.TransferPriorYear(true, false, nullptr), 0);
}

}  // namespace

namespace {

// The interview's warning before an imported field is edited, over the
// import engine's services: a field written by a finance-product pass
// (mark 0x80) is unlinked on Yes, its value kept; Schedule D's is not.
TEST_F(FlowTest, EditingAnImportedFieldWarnsAndUnlinksItButNotOnScheduleD) {
  // The real services are installed for this test, not the fake ones, because the unlinking itself
  // is under test. They are taken out again at the end, since the setting is not part of the
  // fixture.
  ztrImportServices::Install(&zimImportServices::Get());
  auto* set = dynamic_cast<ztfFormSet*>(zimMainFormSet(document.get()));
  ASSERT_NE(set, nullptr);
  auto flagsOf = [](ztfForm* form, const char* key, std::string* text) {
    zbsStatus st = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &st);
    // The field entry is used only between Lock and Unlock, so its text and flags are copied out
    // before the form is released. A field without an entry gives flags 0 and an empty text.
    EXPECT_EQ(form->Lock(), 0);
    const ztfField* entry = form->GetField(&st, field, 0, false);
    zbsString shown;
    if (entry != nullptr) {
      EXPECT_EQ(entry->GetValue().Format(shown, 3), 0);
    }
    *text = shown.GetText();
    const std::uint16_t flags = entry != nullptr ? entry->GetFlags() : 0;
    EXPECT_EQ(form->Unlock(), 0);
    return flags;
  };
  zimLinkApplier pass(set, 2);
  for (const char* name : {"MAIN", "SCHD"}) {
    zimLinkSet link;
    link.form = zbsId8(name);
    // The entries are added between BeginRefill and EndRefill, and the set is complete before it
    // is applied. Both forms get the same value by the same pass, so only the form can explain the
    // different outcomes below.
    link.entries.BeginRefill();
    ASSERT_EQ(link.entries.AddEntry(zbsId8(std::string(name) == "MAIN" ? "AMT" : "GAIN"), 0, "1200"), 0);
    link.entries.EndRefill();
    ASSERT_EQ(pass.ApplyLink(link, false), 0);
  }
  ztfForm* main = ztfForm::AsForm(set->FindFormByName(zbsId8("MAIN")));
  ztfForm* schd = ztfForm::AsForm(set->FindFormByName(zbsId8("SCHD")));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(schd, nullptr);
  std::string text;
  // The mark is checked before the edit as well, or its absence afterwards could mean that the
  // pass had not set it. The mask leaves other flags of the field out of the comparison.
  EXPECT_EQ(flagsOf(main, "AMT", &text) & 0x80, 0x80);

  zbsStatus st = 0;
  AnswerBoxes({0});  // Yes
  // A result of 1 goes with a field that was unlinked; for Schedule D the call gives 0 and the
  // mark stays.
  EXPECT_EQ(ztrWarnImportedData(document.get(), main, main->FindFieldNumber(zbsId8("AMT"), &st), 0), 1);
  EXPECT_EQ(flagsOf(main, "AMT", &text) & 0x80, 0);
  EXPECT_EQ(text, "1200");

  AnswerBoxes({0});  // OK
  EXPECT_EQ(ztrWarnImportedData(document.get(), schd, schd->FindFieldNumber(zbsId8("GAIN"), &st), 0), 0);
  EXPECT_EQ(flagsOf(schd, "GAIN", &text) & 0x80, 0x80);
  ztrImportServices::Install(nullptr);
}

}  // namespace
