// The default library's return, saved and opened as a document, printed
// "for your records" through its print target: one PDF with every form of
// the return in the library's print order, as searchable text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "foundation/zbsFileStream.h"
#include "interview/zouPrintOutlineAccess.h"
#include "printing/jobs/status.h"
#include "tests/printjobs/job_fixture.h"
#include "tests/support/default_return.h"
#include "tests/support/pdfread.h"

namespace {

using jobtest::JobTest;

class DefaultLibraryJob : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    wgSetFontBackend(wgQtFontBackend());
    Profile("[Calvarin PDF]\nResolution=72\n");
  }
};

TEST_F(DefaultLibraryJob, TheReturnPrintedForTheRecordsHasEveryForm) {
  testsupport::TempDir temp;
  testsupport::DefaultReturn r(DEFAULT_LIBRARY, temp / "library");
  ASSERT_TRUE(r.Ok()) << r.GetFailure();
  const std::string path = temp / "default.tax";
  ASSERT_EQ(r.ret->SaveToFile(path.c_str(), nullptr, 0, 0), 0);

  zbsStatus status = 0;
  zbsInFileStream in(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  ASSERT_EQ(status, 0);
  jobtest::TestDocument document(&status, path.c_str(), &in);
  ASSERT_EQ(status, 0);
  ASSERT_NE(document.GetFormSet(), nullptr);

  // The forms the print must hold: all forms and worksheets.
  zouPrintOutlineAccess access;
  std::vector<ztfFormBase*> expected;
  ASSERT_EQ(access.RunPass(&status, document.GetFormSet(), &expected, 2, true), 0);
  ASSERT_GE(expected.size(), 20u);

  KeepMessages();
  jobtest::TestJob job(&log, &document);
  std::uint16_t done = 0;
  job.PrintReturnForRecords(&status, &done);
  EXPECT_EQ(done, 1) << zfl::jobs::StatusName(job.GetLastPrintStatus());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(job.GetFormList().size(), expected.size());
  EXPECT_EQ(log.statusDialogs, 1);  // one spooled document under its abort handler
  EXPECT_TRUE(log.dialogs.empty());  // no printing dialog without prompt

  const std::vector<std::string> files = PrintedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(job.GetLastPrintedFile(), files[0]);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(files[0], &pages));
  ASSERT_GE(pages.size(), expected.size());
  std::string text;
  for (const PdfPage& page : pages) text += page.text + "\n";
  // Every form's title, in print order.
  std::size_t at = 0;
  for (ztfFormBase* form : expected) {
    zbsString title;
    form->GetDefinition()->GetTitle(title);
    const std::size_t found = text.find(title.GetText(), at);
    ASSERT_NE(found, std::string::npos) << title.GetText();
    at = found;
  }

  // A sample for people to look at.
  const std::filesystem::path sample =
      std::filesystem::path(CALVARIN_BUILD_DIR) / "print-sample" / "default-return-for-records.pdf";
  std::error_code error;
  std::filesystem::create_directories(sample.parent_path(), error);
  std::filesystem::copy_file(files[0], sample, std::filesystem::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << error.message();
}

}  // namespace
