// What a TXF import and a transfer show, as pictures: the results window
// listing the records that could not be placed, Schedule B's page in a form
// window after the household file was imported, Form 1040's first page
// after last year's sample was transferred, and the list of transfer
// choices with two packages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "foundation/zbsFile.h"
#include "import/zimImport.h"
#include "import/zcvEngineService.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/zimImportServices.h"
#include "import/zimTransfer.h"
#include "returnmodel/model/ztfFormSet.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormView.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "shell/framework/zafApp.h"
#include "tests/support/golden.h"
#include "tests/support/product_texts.h"
#include "tests/support/tempdir.h"

namespace {

class PictureDocument : public ztfDocument {
 public:
  using ztfDocument::ztfDocument;
  std::unique_ptr<ztfFormOpener> CreateFormOpener() override { return std::make_unique<ztfFormOpener>(); }
};

// A new return of the default library (a copy of it) in a document, its
// Form 1040, and an MDI main frame for form windows; Qt's fonts, as the
// program draws them.
class ImportPictureTest : public wtWindowTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
    wxRegisterControls();
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    std::error_code error;
    std::filesystem::copy(DEFAULT_LIBRARY, root / "library", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    ztfEngineConfig config;
    config.folders = {(root / "library").string()};
    config.buildFlag = 1;
    zbsStatus st = 0;
    engine = std::make_unique<ztfEngine>(&st, config);
    ASSERT_EQ(st, 0);
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
    document = new PictureDocument(&st, "", engine->GetFormLibrary()->FindForm("FED"));
    ASSERT_EQ(st, 0);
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
    queue.reset();
    engine.reset();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
    zweFormChildFrame::SetMaximizedShared(1);
    wtWindowTest::TearDown();
    wgSetFontBackend(previousFonts);
  }
  // A form window of the form, shown and active.
  zweFormView* Open(ztfForm* shown) {
    const RECT place{0, 0, 640, 480};
    auto* view = new zweFormView(document, shown, zwePageViewSettings());
    auto* frame = new zweFormChildFrame(view);
    EXPECT_TRUE(frame->CreateFrameWindow(mdi, "form", WS_CHILD | WS_OVERLAPPEDWINDOW, place, nullptr));
    view->SetHostWindow(frame);
    frame->MoveWindow(place, true);
    frame->ActivateFrame(SW_SHOW);
    Pump();
    return view;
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

  zafApp app;
  HINSTANCE module = nullptr;
  testsupport::TempDir temp;
  std::filesystem::path root{temp.path()};
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  afxMDIFrameWnd* mdi = nullptr;
  std::shared_ptr<wgFontBackend> previousFonts;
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
    ExpectPicture(dialog, "txf_results");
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
  ExpectPicture(view->m_hWnd, "schb_imported");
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

}  // namespace
