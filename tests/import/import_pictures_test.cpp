// What a TXF import shows, as pictures: the results window listing the
// records that could not be placed, and Schedule B's page in a form window
// after the household file was imported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "calc/zCalcQueue.h"
#include "foundation/zbsFile.h"
#include "import/zimImport.h"
#include "import/zimImportServices.h"
#include "returnmodel/model/ztfFormSet.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfForm.h"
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
    for (int n = 0; queue->CountPending(nullptr) != 0 && n < 100000; ++n) {
      ztfFormBase* done = nullptr;
      EXPECT_EQ(queue->Calculate(&done, 0, 0), 0);
    }
    return job;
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

}  // namespace
