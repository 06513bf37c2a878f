// The filing dialogs from the product module's templates: the progress
// dialog's steps, status line and bar (a golden picture), its Cancel that
// asks and does not close, the review's progress callback; the save
// observer over a real save; the notices list with its rows, its text, its
// picture and its print.
#include "efile/filing/zcmEFileDialogs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "printing/device/zwdListPrintSession.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafApp.h"
#include "tests/support/compiled_library.h"
#include "tests/support/pdfread.h"
#include "tests/support/picture_compare.h"
#include "tests/support/product_texts.h"
#include "tests/support/program_window_test.h"
#include "tests/support/tempdir.h"
#include "toolkit/zwdListBox.h"
#include "toolkit/zwdStatus.h"

namespace {

namespace fs = std::filesystem;

// Both overrides are empty, so a print job can drive its status window during the test without
// showing anything or changing any text.
struct QuietPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

// The filing state reached through zefGetFilingState() is shared by the whole process, so the
// fixture resets it on both sides of a test. Otherwise a progress pointer or cancel request left
// by one test would reach the next.
class FilingDialogs : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    // The product module under its own name, as the program opens it.
    fs::copy(CALVARIN_BUILD_DIR "/resources/product.res", dir / "TPRW98.DLL");
    m_product = LoadResourceModule((dir / "TPRW98.DLL").c_str());
    ASSERT_NE(m_product, nullptr);
    zefGetFilingState() = zefFilingState{};
  }
  // The module is released here, while the fixture's dir member, which holds the copied file,
  // still exists; members are destroyed after TearDown returns.
  void TearDown() override {
    zefGetFilingState() = zefFilingState{};
    FreeResourceModule(m_product);
    ProgramWindowTest::TearDown();
  }
  // The zeroed buffer yields "" when the control gives no text. A text of 1024 characters or more
  // would come back cut, so expected texts must stay shorter.
  static std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }

  testsupport::TempDir dir;
  testsupport::ProductTexts texts{CALVARIN_BUILD_DIR "/resources/product.res"};

 private:
  HINSTANCE m_product = nullptr;
};

TEST_F(FilingDialogs, ProgressDialogShowsTheStepsAndAsksToCancel) {
  zcmEFileProgressDialog dialog(zefProductText(504), "smith.tax");
  ASSERT_TRUE(dialog.Open(nullptr));
  // Opening the dialog puts its address into the shared filing state. The dialog is a local, so
  // TearDown's reset also makes sure that no pointer to it outlives the test.
  EXPECT_EQ(zefGetFilingState().progress, &dialog);
  EXPECT_EQ(Text(dialog.m_hWnd, zefProgressDialog::kStatus), zefProductText(504));
  EXPECT_EQ(Text(dialog.m_hWnd, zcmEFileProgressDialog::kStatusLine), "smith.tax");
  ASSERT_NE(dialog.GetProgressBar(), nullptr);
  for (int place : zcmEFileProgressDialog::kPlaces) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog.m_hWnd, place)));
  EXPECT_EQ(dialog.GetStep(), zcmEFileProgressDialog::kNoStep);

  // The volume check's step, half way, as the transfer's callback shows it.
  dialog.SetStep(1);
  dialog.SetStep(2);
  dialog.SetStep(2);  // the same step again only updates
  EXPECT_EQ(dialog.GetStep(), 2);
  dialog.SetTitle(zefProductText(zefFiling::kIdsStepVolume));
  // Position 0 of 100 gives the bar a known start, so the 36 read after the callback below must
  // come from the callback.
  dialog.SetProgress(0, 100);
  // No transfer runs here, so the test sets by hand the phase that a running filing would have
  // set. The record adds just the transfer's own phase, its other fields being zero.
  zefGetFilingState().phase = zefFiling::kPhaseVolume;
  ICTransferStatus record{};
  record.phase = IC_PHASE_UPLOADING;
  (void)zefSubmissionProgress(0, &record);  // a progress record: the answer only continues the wait
  EXPECT_EQ(dialog.GetStatusLine(), "Uploading data...");
  EXPECT_EQ(dialog.GetProgressBar()->GetPos(), 36);
  // Replaces the callback's 36 with 50 so the picture shows a bar half full. Pump then lets
  // waiting messages, such as repaints, be handled before the window is captured.
  dialog.SetProgressPos(50);
  Pump();
  HBITMAP picture = wxCaptureWindow(dialog.m_hWnd);
  ASSERT_NE(picture, nullptr);
  ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/efile_filing_progress.png",
                      CALVARIN_TEST_DATA "/efile/filing_progress.png");
  DeleteObject(picture);

  // Cancel asks the filing to stop; the dialog stays.
  SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(zefGetFilingState().cancelRequest, 1);
  EXPECT_TRUE(IsWindow(dialog.m_hWnd));

  // The review's callback drives the open dialog's bar.
  zcmEFileProgress(3, 10);
  // The dialog is not passed to zcmEFileProgress, yet both values change: the position from 50 to
  // 3 and the range from 100 to 10.
  EXPECT_EQ(dialog.GetProgressBar()->GetPos(), 3);
  EXPECT_EQ(dialog.GetProgressBar()->GetRange(), 10);
}

// What the save observer told the bar.
class Bar : public zefFilingProgress {
 public:
  void SetStep(std::uint8_t) override {}
  void SetTitle(const std::string&) override {}
  void SetStatusLine(const std::string&) override {}
  // Sets position and range without counting a move, so the moves counter reflects SetProgressPos
  // calls alone.
  void SetProgress(std::uint32_t p, std::uint32_t r) override {
    position = p;
    range = r;
  }
  void SetProgressPos(std::uint32_t p) override {
    position = p;
    ++moves;
  }
  std::uint32_t position = 0;
  std::uint32_t range = 0;
  int moves = 0;
};

TEST_F(FilingDialogs, SaveObserverMovesTheBarOncePerFormWritten) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  const std::string source =
      "file \"SAVE.FL1\"\n  group\n    formset FED\n      number 1\n    end\n  end\n"
      "  group\n    form ONE\n      set FED 1\n      number 1\n    end\n"
      "    block 1900 fields\n      field AMT type 10\n    end\n  end\n"
      "  group\n    form TWO\n      set FED 1\n      number 2\n    end\n"
      "    block 1900 fields\n      field AMT type 10\n    end\n  end\nend\n";
  ASSERT_EQ(testsupport::CompileLibrary(source, fs::path(dir.path()) / "lib"), "");
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(fs::path(dir.path()) / "lib", &opened), 0);
  zbsStatus status = 0;
  ASSERT_NE(opened.set->CreateFormCopy(&status, zbsId8("ONE"), 0, 0), nullptr);
  ASSERT_NE(opened.set->CreateFormCopy(&status, zbsId8("TWO"), 0, 0), nullptr);
  ASSERT_NE(opened.set->CreateFormCopy(&status, zbsId8("TWO"), 1, 0), nullptr);
  // The count is read from the form list after the three copies are made, not written as 3, so
  // forms the opened return may already hold are included.
  const std::uint32_t forms = static_cast<std::uint32_t>(opened.set->GetFormList().size());
  Bar bar;
  {
    // The observer keeps working through the pointer to bar, so bar is declared outside this block
    // and outlives it. The block's end destroys the observer before the second save.
    zcmEFileSaveObserver observer(opened.ret, &bar);
    ASSERT_EQ(opened.ret->SaveToFile((dir / "saved.tax").c_str(), nullptr, 0, 1), 0);
  }
  EXPECT_EQ(bar.range, forms);
  EXPECT_EQ(bar.moves, static_cast<int>(forms));
  EXPECT_EQ(bar.position, forms);
  // Unregistered with the observer's end: a later save moves nothing.
  ASSERT_EQ(opened.ret->SaveToFile((dir / "again.tax").c_str(), nullptr, 0, 1), 0);
  EXPECT_EQ(bar.moves, static_cast<int>(forms));
  opened.engine.reset();
}

TEST_F(FilingDialogs, NoticesListShowsNumberedRowsTextAndPrints) {
  zefReplyList replies;
  for (const char* csm : {"Refunds are sent within three weeks.", "The service closes on October 15."}) {
    auto reply = std::make_unique<zefReply>();
    reply->kind = zefKind::kCsm;
    // The list is still empty for the first notice, which gets March 1; the second finds one entry
    // and gets March 2.
    reply->dateText = replies.empty() ? "March 1, 1999" : "March 2, 1999";
    reply->csmText = csm;
    replies.push_back(std::move(reply));
  }
  testsupport::TempDir printDir;
  // Print folder, status maker and list printer are process-wide settings. Their old values are
  // kept and put back before the first ASSERT in the test body after Run, since a failed ASSERT
  // there returns at once and would skip the restoring.
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  std::vector<std::uint32_t> statusDialogs;
  zflPrintStatusMaker previousMaker =
      zflSetPrintStatusMaker([&statusDialogs](HWND, std::uint32_t dialog, std::uint32_t, std::uint32_t) {
        statusDialogs.push_back(dialog);
        return std::make_unique<QuietPrintStatus>();
      });
  zwdListPrinter* previousPrinter = zwdSetListPrinter(&zwdGetListSessionPrinter());

  zafApp app;  // the application's printer: the PDF printer of the print folder
  zcmReplyListDialog dialog(&replies);
  bool seen = false;
  // Run does not return until the box is closed, so the checks on the open box are registered
  // beforehand and run from this callback.
  responder.AnswerWith(zcmReplyListDialog::kTemplate, [&](HWND box) {
    seen = true;
    ASSERT_NE(dialog.GetList(), nullptr);
    EXPECT_EQ(dialog.GetList()->SendMessage(LB_GETCOUNT), 2);
    EXPECT_EQ(dialog.GetList()->SendMessage(LB_GETCURSEL), LB_ERR);
    // A row's text is the date, two spaces and the message, ended by a carriage return and line
    // feed, in the order of the reply list.
    EXPECT_EQ(Text(box, zcmReplyListDialog::kText),
              "March 1, 1999  Refunds are sent within three weeks.\r\n"
              "March 2, 1999  The service closes on October 15.\r\n");
    Pump();
    HBITMAP picture = wxCaptureWindow(box);
    ASSERT_NE(picture, nullptr);
    ExpectLikeReference(picture, CALVARIN_BUILD_DIR "/efile_reply_list.png",
                        CALVARIN_TEST_DATA "/efile/reply_list.png");
    DeleteObject(picture);
    // Print has to come before OK, because OK ends the dialog.
    SendMessage(box, WM_COMMAND, MAKEWPARAM(zcmReplyListDialog::kPrintButton, BN_CLICKED), 0);
    SendMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(dialog.Run(), IDOK);
  // Without this flag, a callback that was never called would leave its checks unrun and
  // unnoticed.
  EXPECT_TRUE(seen);

  (void)zwdSetListPrinter(previousPrinter);
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printDir.path() + "/" + zefProductText(zcmReplyListDialog::kIdsPrintTitle) + ".pdf", &pages))
      << [&] {
           // Runs when the PDF cannot be read, and lists what the print folder holds, so a file
           // saved under another name shows up in the failure message.
           std::string names;
           for (const auto& entry : fs::directory_iterator(printDir.path())) names += entry.path().string() + " ";
           return names;
         }();
  ASSERT_EQ(pages.size(), 1u);
  // The page's heading above the rows; the still "Now printing." dialog.
  const std::size_t heading = pages[0].text.find(zefProductText(zcmReplyListDialog::kIdsPrintHeading));
  EXPECT_NE(heading, std::string::npos) << pages[0].text;
  // If the notice were missing, find would return npos, the largest value, and this comparison
  // would still pass. The separate searches below therefore check that both notices are on the
  // page.
  EXPECT_LT(heading, pages[0].text.find("Refunds are sent")) << pages[0].text;
  // Comparing the whole vector also proves that one print asked for a single status window, with
  // dialog 8003.
  EXPECT_EQ(statusDialogs, std::vector<std::uint32_t>{8003});
  EXPECT_NE(pages[0].text.find("Refunds are sent within three weeks."), std::string::npos) << pages[0].text;
  EXPECT_NE(pages[0].text.find("The service closes on October 15."), std::string::npos) << pages[0].text;
}

}  // namespace
