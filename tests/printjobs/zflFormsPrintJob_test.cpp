// The forms print job over the default library's return opened as a
// document, through the responder: one message per outcome, the printing
// dialog's answers, the questions before a print for filing, the current
// form with the last copies and order, and a machine without a printer.
#include "printing/jobs/zflFormsPrintJob.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/zbsFileStream.h"
#include "interview/ztrEntities.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintGuard.h"
#include "printing/jobs/status.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/status.h"
#include "tests/printjobs/job_fixture.h"
#include "tests/support/default_return.h"
#include "tests/support/pdfread.h"

namespace {

// The text without its spaces and line breaks, in capitals.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class JobApp : public ztpApp {
 public:
  zafDocument* CreateNewDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
  zafDocument* OpenDocument(zbsStatus* status, const char*, void*) override {
    *status = zaf::kNotBuilt;
    return nullptr;
  }
};

// Filing replies: every form set answers the one state.
class FilingState : public ztrEntityServices {
 public:
  explicit FilingState(std::int32_t state) : m_state(state) {}
  ztrEntityDocument* GetActiveTaxDocument() override { return nullptr; }
  std::int32_t FindEFileReply(zbsStatus*, ztfTaxReturnBase*, const std::string&) override { return m_state; }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kNo; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override {
    return ztrAnswer::kCancel;
  }
  void PostCommandToMainWnd(std::uint16_t) override {}

 private:
  std::int32_t m_state;
};

class FormsPrintJob : public jobtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    Profile("[Calvarin PDF]\nResolution=72\n");
    auto table = std::make_unique<ztpEntryTable>();
    entries = table.get();
    app.GetEnvironment().SetEntryTable(std::move(table));
    returned = std::make_unique<testsupport::DefaultReturn>(DEFAULT_LIBRARY, temp / "library");
    ASSERT_TRUE(returned->Ok()) << returned->GetFailure();
    const std::string path = temp / "mine.tax";
    ASSERT_EQ(returned->ret->SaveToFile(path.c_str(), nullptr, 0, 0), 0);
    zbsStatus status = 0;
    zbsInFileStream in(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(status, 0);
    document = std::make_unique<jobtest::TestDocument>(&status, path.c_str(), &in);
    ASSERT_EQ(status, 0);
    ASSERT_NE(document->GetFormSet(), nullptr);
    app.RegisterWithEnvironment(document->GetFormSet(), 1);
    job = std::make_unique<jobtest::TestJob>(&log, document.get());
    KeepMessages();
  }
  void TearDown() override {
    (void)ztrSetEntityServices(nullptr);
    if (document != nullptr) app.RegisterWithEnvironment(document->GetFormSet(), 0);
    job.reset();
    document.reset();
    returned.reset();
    JobTest::TearDown();
  }
  ztfFormBase* Form(const char* name, std::uint16_t copy = 0) {
    auto* set = dynamic_cast<ztfFormSet*>(document->GetFormSet());
    return set != nullptr ? dynamic_cast<ztfFormBase*>(set->FindForm(zbsId8(name), copy)) : nullptr;
  }
  // An entry of the error list on Form 1040.
  void AddError() { ASSERT_EQ(entries->AddEntry(1, Form("F1040"), 1, 0, 0, std::string("An error")), 0); }
  std::vector<PdfPage> Pages() {
    std::vector<PdfPage> pages;
    const std::vector<std::string> files = PrintedFiles();
    if (files.size() == 1) {
      EXPECT_TRUE(ReadPdf(files[0], &pages));
    }
    return pages;
  }

  JobApp app;
  ztpEntryTable* entries = nullptr;
  testsupport::TempDir temp;
  std::unique_ptr<testsupport::DefaultReturn> returned;
  std::unique_ptr<jobtest::TestDocument> document;
  std::unique_ptr<jobtest::TestJob> job;
};

// One row per status: at most one message, and the status is cleared.
TEST_F(FormsPrintJob, EachStatusHasItsOneMessage) {
  const struct {
    zbsStatus status;
    const char* message;  // null: none
  } rows[] = {
      {0, nullptr},
      {zfl::kPrintCancelled, nullptr},
      {zfl::jobs::kLibraryStopped, nullptr},
      {zbs::kNoMemory, "An error occurred while preparing to print the data."},
      {130, "Printer Error -- Printer needs service"},
      {zfl::kPrinterError, "An error occurred while attempting to print."},
      {zfl::jobs::kNothingToPrint, "Nothing to print.  Select forms for printing."},
      {zfl::jobs::kLibraryMessage, ""},  // the library's own message, none here
      {zfl::jobs::kLibraryError, "An error occurred while attempting to print."},
      {zfl::jobs::kLibraryMissing, "An error occurred while attempting to print."},
      {999, "An error occurred while attempting to print."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.status);
    messages.clear();
    zbsStatus status = row.status;
    job->ReportPrintStatus(&status);
    EXPECT_EQ(status, 0);
    if (row.message == nullptr) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], row.message);
    }
  }
}

TEST_F(FormsPrintJob, CancellingTheDialogPrintsNothingAndSaysNothing) {
  log.script = [](zflFormsPrintJob*) -> INT_PTR { return IDCANCEL; };
  job->OnPrintForms();
  ASSERT_EQ(log.dialogs.size(), 1u);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_EQ(log.statusDialogs, 0);
}

TEST_F(FormsPrintJob, AnEmptySelectionSaysSo) {
  log.script = [](zflFormsPrintJob* j) -> INT_PTR {
    j->SetKind(zflPrintKind::kSelected);  // and no form marked
    return 1;
  };
  job->OnPrintForms();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Nothing to print.  Select forms for printing.");
  EXPECT_TRUE(PrintedFiles().empty());
}

TEST_F(FormsPrintJob, SelectedFormsPrintAndTheirMarksAreCleared) {
  ztfFormBase* schb = Form("SCHB");
  ASSERT_NE(schb, nullptr);
  log.script = [schb](zflFormsPrintJob* j) -> INT_PTR {
    j->SetKind(zflPrintKind::kSelected);
    schb->SetFlagBits(kPrintSelectionMark);
    return 1;
  };
  // Yes to open the file, which nothing on this computer can show.
  answers = {0};
  std::vector<std::string> opened;
  wsSetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return false;
  });
  job->OnPrintForms();
  wsSetUrlOpener(nullptr);
  ASSERT_EQ(job->GetFormList().size(), 1u);
  EXPECT_EQ(job->GetFormList()[0], schb);
  EXPECT_EQ(schb->GetFlags() & kPrintSelectionMark, 0);
  // The PDF printer's file is named, and offered to open; when no viewer
  // shows it, the user learns so and where the file is.
  ASSERT_EQ(PrintedFiles().size(), 1u);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Your forms were printed to the PDF file\n" + PrintedFiles()[0] + "\n\nOpen it now?");
  EXPECT_EQ(buttons[0], (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(messages[1], "No program to show PDF files was found on this computer.\n\nThe forms are in the file\n" +
                             PrintedFiles()[0]);
}

// A return with errors printed for the records goes out unasked; printed
// for filing, the question names the form set, under its caption, with OK
// and Cancel; Cancel prints nothing.
TEST_F(FormsPrintJob, ErrorsAreQuestionedOnlyForFiling) {
  AddError();
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->PrintReturnForRecords(&status, &done);
  EXPECT_EQ(done, 1) << zfl::jobs::StatusName(job->GetLastPrintStatus());
  EXPECT_TRUE(messages.empty()) << messages.front();

  std::filesystem::remove_all(printDir.path());
  std::filesystem::create_directories(printDir.path());
  answers = {1};  // Cancel
  job->PrintReturnForFiling(&status, &done);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(messages.size(), 1u);
  zbsString name;
  dynamic_cast<ztfFormSet*>(document->GetFormSet())->GetFormDefinition()->GetMessageName(name);
  ASSERT_GT(name.GetLength(), 0u);
  EXPECT_EQ(messages[0], std::string("There are errors in ") + name.GetText() + ". Continue printing?");
  EXPECT_EQ(captions[0], "Dave Zoduru Viz");
  EXPECT_EQ(buttons[0], (std::vector<std::string>{"&OK", "&Cancel"}));
  EXPECT_TRUE(PrintedFiles().empty());

  answers = {0};  // OK prints
  job->PrintReturnForFiling(&status, &done);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(PrintedFiles().size(), 1u);
}

TEST_F(FormsPrintJob, AnUnconfirmedFilingOffersCheckStatus) {
  FilingState unsure(ztr::kFilingUnconfirmed);
  (void)ztrSetEntityServices(&unsure);
  answers = {2};  // Check Status
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->PrintReturnForFiling(&status, &done);
  EXPECT_EQ(done, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Remember, due to unexpected Internet transmission problems", 0), 0u);
  EXPECT_NE(messages[0].find("it was received by the Halvory Electronic Filing Center."), std::string::npos);
  EXPECT_EQ(buttons[0], (std::vector<std::string>{"Continue", "&Cancel", "Check Status"}));
  EXPECT_TRUE(PrintedFiles().empty());

  answers = {0};  // Continue
  job->PrintReturnForFiling(&status, &done);
  EXPECT_EQ(done, 1);
}

// The current form prints alone, without dialog or question, with the
// copies and order the printing dialog chose last.
TEST_F(FormsPrintJob, TheCurrentFormPrintsWithTheLastCopiesAndOrder) {
  ztfFormBase* schb = Form("SCHB");
  ASSERT_NE(schb, nullptr);
  document->GetTaxReturn()->SetActiveFormSet(document->GetFormSet());
  document->GetFormSet()->SetActiveForm(schb);
  EXPECT_EQ(job->GetCopies(), 1);
  EXPECT_EQ(job->GetPrintOrder(), 1);
  log.script = [](zflFormsPrintJob* j) -> INT_PTR {
    j->SetCopies(2);
    j->SetPrintOrder(0);
    return IDCANCEL;
  };
  job->OnPrintForms();
  AddError();
  job->OnPrint();
  EXPECT_EQ(log.dialogs.size(), 1u);  // only the first command asked
  ASSERT_EQ(messages.size(), 1u);  // the PDF file's name alone
  EXPECT_EQ(messages[0].rfind("Your forms were printed to the PDF file", 0), 0u);
  ASSERT_EQ(job->GetFormList().size(), 1u);
  EXPECT_EQ(job->GetFormList()[0], schb);
  const std::vector<PdfPage> pages = Pages();
  ASSERT_EQ(pages.size(), 2u);  // Schedule B's one page, twice
  EXPECT_NE(Squeezed(pages[0].text).find("SCHEDULEB"), std::string::npos) << pages[0].text;
  EXPECT_EQ(Squeezed(pages[0].text), Squeezed(pages[1].text));
}

// Without a printer the print goes through the setup dialog, which finds
// none, and ends without a message and without printing.
TEST_F(FormsPrintJob, WithoutAPrinterNothingPrints) {
  Profile("[Calvarin PDF]\nInstalled=0\n");
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->PrintReturnForRecords(&status, &done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_TRUE(messages.empty());
}

// A print command that arrives while a print runs is refused, and the user
// is told to wait for the print that runs.
TEST_F(FormsPrintJob, APrintWhilePrintingIsRefused) {
  zflPrintingGuard running;
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->PrintReturnForRecords(&status, &done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(job->GetLastPrintStatus(), zfl::kPrintBusy);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("You cannot print until your current print job is complete.", 0), 0u) << messages[0];
  job->OnPrintForms();
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(log.dialogs.empty());
  EXPECT_TRUE(PrintedFiles().empty());
}

// The document's printing status dialog that cannot be made ends the
// document's start with 25012, and the print reports an error.
TEST_F(FormsPrintJob, AStatusDialogThatCannotBeMadeStopsThePrint) {
  log.failStatusDialog = true;
  zbsStatus status = 0;
  std::uint16_t done = 0;
  job->PrintReturnForRecords(&status, &done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(job->GetLastPrintStatus(), zfl::kNoStatusDialog);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "An error occurred while attempting to print.");
}

// The filing conditions of the default return: every condition of the form
// set is evaluated with progress (0, n) first, then (i + 1, n), and the
// entry table's current form set comes back; a return with errors is
// refused before any condition runs.
TEST_F(FormsPrintJob, TheFilingConditionsRunEveryConditionAfterTheErrorCheck) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
  auto progress = [&](std::uint32_t done, std::uint32_t total) { steps.emplace_back(done, total); };
  ztfFormSetBase* before = entries->SetFilter(nullptr);
  (void)entries->SetFilter(before);
  zflFilingCheckJob clean(document->GetFormSet());
  const bool passes = clean.VerifyFilingConditions(progress);
  ASSERT_FALSE(steps.empty());
  const std::uint32_t total = steps[0].second;
  EXPECT_GT(total, 0u);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
  for (std::uint32_t i = 0; i <= total; ++i) expected.emplace_back(i, total);
  EXPECT_TRUE(passes);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(entries->SetFilter(before), before);

  AddError();
  steps.clear();
  zflFilingCheckJob withErrors(document->GetFormSet());
  EXPECT_FALSE(withErrors.VerifyFilingConditions(progress));
  EXPECT_EQ(withErrors.GetStatus(), zfl::jobs::kReturnHasErrors);
  EXPECT_TRUE(steps.empty());
}

}  // namespace
