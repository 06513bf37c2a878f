// What a TXF import, a transfer and a book import show, as pictures: the
// results window listing the records that could not be placed, Schedule B's
// page in a form window after the household file was imported, Form 1040's
// first page after last year's sample was transferred, the list of transfer
// choices with two packages, and the dialogs of the import from GnuCash
// books: the data file, the summary and the business setup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "foundation/zbsFile.h"
#include "import/zimImport.h"
#include "import/zcvEngineService.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/zimImportServices.h"
#include "import/zimTransfer.h"
#include "import/zimSornellDialogs.h"
#include "import/zimSornellSession.h"
#include "import/zimSornellSheet.h"
#include "shell/framework/zafMessageBox.h"
#include "import/zimSornellTarget.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfFormSet.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/import/tree_rows.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/product_texts.h"

namespace {

// A new return of the default library in a document with its calculation
// queue, and form windows over it; Qt's fonts, as the program draws them.
class ImportPictureTest : public formviewtest::FormWindowTest {
 protected:
  void AfterEngine() override {
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
  }
  void BeforeEngineGone() override { queue.reset(); }
  // Imports the file into the return and calculates it; the job is kept
  // for its errors.
  std::unique_ptr<zcvTxfImportJob> Import(const std::string& path) {
    zbsStatus st = 0;
    zbsFile file(&st, path.c_str());
    EXPECT_EQ(st, 0);
    std::unique_ptr<zcvTxfImportJob> job = zimImportServices::Get().ImportTxf(&st, form->GetFormSet(), &file);
    EXPECT_EQ(st, 0);
    if (job == nullptr) return job;
    EXPECT_EQ(job->Run(), 0);
    Calculate();
    return job;
  }
  void Calculate() {
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      EXPECT_EQ(queue->Calculate(&done, 0, 0), 0);
    }
  }
  // The window's picture against the golden file `name` of the import
  // fixtures, kept as a PNG in the build folder to look at.
  void ExpectPicture(HWND window, const std::string& name) {
    HBITMAP picture = wxCaptureWindow(window);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/" + name + ".pgm");
    EXPECT_TRUE(wgSaveBitmapPng(picture, (std::string(CALVARIN_BUILD_DIR) + "/import_" + name + ".png").c_str()));
    DeleteObject(picture);
  }

  std::unique_ptr<zCalcQueue> queue;
  testsupport::ProductTexts texts{CALVARIN_PRODUCT_RES};
};

TEST_F(ImportPictureTest, TheResultsWindowListsTheRecordsNotPlaced) {
  // Three records the default return has no place for, among one it has.
  const std::string path = (root / "errors.txf").string();
  std::ofstream(path, std::ios::binary) << "V042\nAFinance Program 1.0\nD01/20/1999\n^\n"
                                           "TD\nN287\nPFirst Bank\n$120.00\n^\n"
                                           "TD\nN287\nPSecond Bank\n^\n"
                                           "TD\nN321\nP10 XYZ\nD01/02/1998\nD03/04/1998\n$-100.00\n$200.00\n^\n"
                                           "TD\nN411\nPRent, Office\n$900.00\n^\nTS\nN499\n$3\n^\n";
  std::unique_ptr<zcvTxfImportJob> job = Import(path);
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(job->GetErrorCount(), 3u);
  bool shown = false;
  responder.AnswerWith(zimImportResultsDialog::kTemplate, [&](HWND dialog) {
    shown = true;
    Pump();
    HBITMAP picture = wxCaptureWindow(dialog);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/txf_results.pgm");
    DeleteObject(picture);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zimImportResultsDialog results(job.get());
  (void)results.RunModal();  // closed by the responder
  EXPECT_TRUE(shown);
}

TEST_F(ImportPictureTest, ScheduleBShowsTheImportedPayersAndTheirTotals) {
  std::unique_ptr<zcvTxfImportJob> job = Import(std::string(CALVARIN_TEST_DATA) + "/import/txf/household.txf");
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetErrorCount(), 0u);
  auto* set = dynamic_cast<ztfFormSet*>(form->GetFormSet());
  ASSERT_NE(set, nullptr);
  auto* schb = ztfForm::AsForm(set->FindFormByName(zbsId8("SCHB")));
  ASSERT_NE(schb, nullptr);
  zweFormView* view = Open(schb);
  ASSERT_NE(view, nullptr);
  Pump();
  HBITMAP picture = wxCaptureWindow(view->m_hWnd);
  ASSERT_NE(picture, nullptr);
  testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/schb_imported.pgm");
  EXPECT_TRUE(wgSaveBitmapPng(picture, CALVARIN_BUILD_DIR "/import_schb_imported.png"));
  DeleteObject(picture);
}

TEST_F(ImportPictureTest, FormOneShowsLastYearsSampleTransferred) {
  zcvRegisterPersistentClasses();
  std::vector<zcvMatch> matches;
  ASSERT_EQ(zcvEngineService::Get().FindMatches("FED97", "FED", 0, &matches), 0);
  ASSERT_EQ(matches.size(), 1u);
  zbsStatus st = 0;
  std::unique_ptr<zcvConversionTask> conversion =
      zcvEngineService::Get().FromFile(&st, form->GetFormSet(), matches[0], SAMPLE_1997, kZcvConvertOption);
  ASSERT_NE(conversion, nullptr);
  ASSERT_EQ(conversion->Run({}), 0);
  Calculate();
  zweFormView* view = Open(form);
  ASSERT_NE(view, nullptr);
  Pump();
  ExpectPicture(view->m_hWnd, "f1040_transferred");
}

TEST_F(ImportPictureTest, TheTransferChoicesListBothPackages) {
  const std::vector<zcvMatch> matches = {{"1997 Form 1040 return", "FED97", "FED"},
                                         {"1997 Form 1040 return, amended", "FED97X", "FED", 1}};
  bool shown = false;
  responder.AnswerWith(zimTransferTypeDialog::kTemplate, [&](HWND dialog) {
    shown = true;
    Pump();
    ExpectPicture(dialog, "transfer_type");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  zimTransferTypeDialog dialog(matches);
  (void)dialog.RunModal();  // closed by the responder
  EXPECT_TRUE(shown);
  EXPECT_EQ(dialog.GetChosen(), 0);
}

// The dialogs of a GnuCash import, each kept as a picture when it shows:
// the personal import of the household sample (its data file named by the
// bridge's finance.ini) and the business import of the consulting sample.
TEST_F(ImportPictureTest, TheBookImportsDataFileSummaryAndSetupDialogs) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "home" / "Documents");
  for (const char* book : {"household.gnucash", "consulting.gnucash"})
    fs::copy_file(fs::path(SAMPLES_DIR) / book, root / "home" / "Documents" / book);
  const std::string household = (root / "home" / "Documents" / "household.gnucash").string();
  std::ofstream(root / "finance.ini") << "[Personal]\nCurrentFile=" << household << "\n";
  testsupport::ScopedEnv home{"HOME", (root / "home").c_str()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  testsupport::ScopedEnv ini{"CALVARIN_FINANCE_INI", (root / "finance.ini").c_str()};
  const std::string libraries = wsGetLibraryDirectory();
  wsSetLibraryDirectory(BRIDGE_DIR);
  std::vector<std::string> shown;
  auto keep = [this, &shown](HWND dialog, const char* name, int button) {
    shown.push_back(name);
    Pump();
    HBITMAP picture = wxCaptureWindow(dialog);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/" + name);
    DeleteObject(picture);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  };
  responder.AnswerWith(zimDataFileDialog::kTemplate,
                       [&](HWND dialog) { keep(dialog, "data_file_dialog.pgm", IDOK); });
  responder.AnswerWith(zimInstructionsDialog::kTemplate,
                       [&](HWND dialog) { keep(dialog, "instructions_dialog.pgm", IDOK); });
  // The household's summary is kept; the business one only goes on.
  int summaries = 0;
  responder.AnswerWith(zimImportSummaryDialog::kTemplate, [&](HWND dialog) {
    if (summaries++ == 0) {
      keep(dialog, "import_summary.pgm", zimImportSummaryDialog::kChangeLinks);
      return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(zimImportSummaryDialog::kChangeLinks, BN_CLICKED), 0);
  });
  // The sheet's All tab, then the Link dialog of its first row.
  responder.AnswerWith(zimSornellSheet::kAllTemplate, [&](HWND sheet) {
    shown.push_back("link_sheet_all.pgm");
    // The interest category expanded.
    HWND all = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND rows = GetDlgItem(all, 1000);
    SendMessage(rows, LB_SETSEL, 1,
                testsupport::FindTreeRow(rows, "Interest"));
    SendMessage(all, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
    SendMessage(all, WM_COMMAND, MAKEWPARAM(zimSornellPage::kExpand, BN_CLICKED), 0);
    SendMessage(rows, LB_SETSEL, 0, -1);
    SendMessage(all, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
    Pump();
    HBITMAP picture = wxCaptureWindow(sheet);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/link_sheet_all.pgm");
    DeleteObject(picture);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    SendMessage(GetDlgItem(page, 1000), LB_SETSEL, 1, 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(zimSornellPage::kLink, BN_CLICKED), 0);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  responder.AnswerWith(kMessageBoxTemplate, [](HWND box) {
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  responder.AnswerWith(zimLinkLineDialog::kTemplate,
                       [&](HWND dialog) { keep(dialog, "link_line_dialog.pgm", IDCANCEL); });

  zimSornellTarget target(document);
  target.SetScheduleFolder(IMPORT_DATA_DIR);
  EXPECT_EQ(target.RunImport(zimSornellTarget::kPellmark, false), 25411);
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND dialog) {
    SetDlgItemText(dialog, edt1, (root / "home" / "Documents" / "consulting.gnucash").c_str());
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The business import: its setup dialog, then the sheet's Setup tab.
  responder.AnswerWith(zimLedgroveSetupDialog::kTemplate,
                       [&](HWND dialog) { keep(dialog, "ledgrove_setup.pgm", IDOK); });
  responder.AnswerWith(zimSetupPage::kTemplate, [&](HWND sheet) {
    shown.push_back("link_sheet_setup.pgm");
    Pump();
    HBITMAP picture = wxCaptureWindow(sheet);
    ASSERT_NE(picture, nullptr);
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/import/link_sheet_setup.pgm");
    DeleteObject(picture);
    SendMessage(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  });
  EXPECT_EQ(target.RunImport(zimSornellTarget::kLedgrove, false), 25411);
  wsSetLibraryDirectory(libraries);
  EXPECT_EQ(shown, (std::vector<std::string>{"data_file_dialog.pgm", "instructions_dialog.pgm", "import_summary.pgm",
                                             "link_sheet_all.pgm",
                                             "link_line_dialog.pgm", "ledgrove_setup.pgm", "link_sheet_setup.pgm"}));
}

// The Recategorize dialog offering the two categories of its line, and the
// Reclassify dialog with two classes and their copies.
TEST_F(ImportPictureTest, TheRecategorizeAndReclassifyDialogs) {
  const std::vector<zimImportCategory> categories = {
      {4100, 0, 287, "Interest"}, {4101, 0, 286, "Dividends"}, {4102, 0, 287, "Bank interest"}};
  const std::vector<zimImportClass> classes = {{1, 2, "Second job"}, {2, 1, "Acme & Sons"}};
  std::vector<std::string> shown;
  auto keep = [&](HWND dialog, const std::string& name) {
    shown.push_back(name);
    Pump();
    ExpectPicture(dialog, name);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  responder.AnswerWith(zimRecategorizeDialog::kTemplate, [&](HWND dialog) { keep(dialog, "recategorize_dialog"); });
  responder.AnswerWith(zimReclassifyDialog::kTemplate, [&](HWND dialog) { keep(dialog, "reclassify_dialog"); });
  zimRecategorizeDialog recategorize(categories, 287, nullptr);
  EXPECT_EQ(recategorize.RunModal(), IDCANCEL);
  zimReclassifyDialog reclassify(classes, true, nullptr);
  EXPECT_EQ(reclassify.RunModal(), IDCANCEL);
  EXPECT_EQ(shown, (std::vector<std::string>{"recategorize_dialog", "reclassify_dialog"}));
}

}  // namespace
