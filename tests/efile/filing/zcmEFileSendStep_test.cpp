// The send screen's filing command and choices over the filing fixture's
// return and the filing server in this process: what it sends, saves and
// keeps, the pending submission that is not sent again, the confirmation
// that stops before anything is saved, and the choices of a return with a
// state return.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "efile/filing/zcmEFileSendStep.h"
#include "efile/filing/zcmEFileStatusStep.h"
#include "efile/filing/zefFiledReturnCheck.h"
#include "foundation/clock.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "platform/wincore/wincore.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zflPrintSession.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafApp.h"
#include "tests/efile/filing/filing_fixture.h"
#include "tests/support/pdfread.h"
#include "tests/support/tempdir.h"

namespace filingtest {
namespace {

class SendTest : public FilingTest {
 protected:
  std::size_t Submissions() {
    std::size_t count = 0;
    for (const efsRecordedRequest& r : Requests()) count += r.path.find("efsubmit") != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(SendTest, FilingSendsOnceSavesTwiceKeepsTheRepliesAndLeavesNoFile) {
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_TRUE(filed);
  EXPECT_EQ(Submissions(), 1u);
  EXPECT_EQ(document.saves, 2);
  EXPECT_NE(State("FED"), zefFiling::kStateNone);
  EXPECT_EQ(Entity()->changeWarning, 1);
  zbsStatus status = 0;
  zefEntityConversionList* sent = GetOrCreateConversionList(&status, ret);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->GetNames(), Lines{"FED"});
  zefReplyList kept;
  EXPECT_EQ(GetEFileOtherReplies(ret, &kept), 0);
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(TmpIsEmpty()) << Listing();
  EXPECT_EQ(zefGetFilingState().document, nullptr);
}

TEST_F(SendTest, APendingSubmissionIsNotSentAgainAndCheckStatusFollows) {
  SetState("FED", zefFiling::kStateTransmitted);
  buttons = {1};  // "Check Status"
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), zefFiling::kStatusScreen);
  EXPECT_FALSE(filed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], zefProductText(zcmEFileSendStep::kIdsPending1) + zefProductText(zcmEFileSendStep::kIdsPending2));
  EXPECT_EQ(document.saves, 0);
  EXPECT_EQ(Submissions(), 0u);
  buttons = {0};  // "Cancel"
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
}

TEST_F(SendTest, CancellingTheConfirmationStopsBeforeAnythingIsSaved) {
  buttons = {1};  // Cancel
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_FALSE(filed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], zefProductText(zcmEFileSendStep::kIdsConfirm));
  EXPECT_EQ(document.saves, 0);
  EXPECT_EQ(Submissions(), 0u);
  EXPECT_TRUE(TmpIsEmpty()) << Listing();
}

TEST_F(SendTest, ChoicesOfferTheStateWithAndWithoutTheFederalReturn) {
  std::vector<zcmEFileSendStep::Choice> choices;
  ASSERT_EQ(zcmEFileSendStep::ListChoices(document, &choices), 0);
  std::vector<std::pair<std::uint32_t, std::string>> got;
  for (const auto& c : choices) got.emplace_back(c.kind, c.state);
  using Row = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(got, (std::vector<Row>{{ztrFilingStepRecord::kBoth, "NY"},
                                   {ztrFilingStepRecord::kFirstOnly, ""},
                                   {ztrFilingStepRecord::kSecondOnly, "NY"}}));
}

// A definition that fails its check (it names no filing box) offers no
// choice of its own: a state return none at all, the federal return not
// alone (it still goes with a state return).
TEST_F(SendTest, ChoicesLeaveOutReturnsWhoseDefinitionsFailTheirCheck) {
  using Row = std::pair<std::uint32_t, std::string>;
  struct Case {
    const char* dropped;
    std::vector<Row> want;
  };
  const Case cases[] = {
      {"    block 4180 keys NYFORM EFILE\n", {{ztrFilingStepRecord::kFirstOnly, ""}}},
      {"    block 4180 keys IDENT EFILE\n",
       {{ztrFilingStepRecord::kBoth, "NY"}, {ztrFilingStepRecord::kSecondOnly, "NY"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    libraryText = Library();
    const std::size_t at = libraryText.find(c.dropped);
    ASSERT_NE(at, std::string::npos);
    libraryText.erase(at, std::string(c.dropped).size());
    Reset();
    std::vector<zcmEFileSendStep::Choice> choices;
    ASSERT_EQ(zcmEFileSendStep::ListChoices(document, &choices), 0);
    std::vector<Row> got;
    for (const auto& choice : choices) got.emplace_back(choice.kind, choice.state);
    EXPECT_EQ(got, c.want);
  }
}

// The review before filing: the bar follows the returns; a return with
// errors is filed only after "File Anyway", "Review Errors" leads to the
// Review step and a closed question files nothing.
TEST_F(SendTest, TheReviewBeforeFilingAsksAboutErrors) {
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;
  static std::uint16_t errors = 0;
  auto progress = [](std::uint32_t position, std::uint32_t range) { steps.emplace_back(position, range); };
  auto count = [](ztfFormSetBase*) { return errors; };
  struct Row {
    const char* name;
    std::uint16_t errors;
    std::deque<int> buttons;  // the question's answer
    bool file;
    std::uint16_t followUp;
    std::size_t asked;
  };
  const Row rows[] = {
      {"no errors: nothing asked", 0, {}, true, 0, 0},
      {"File Anyway", 2, {1}, true, 0, 1},
      {"Review Errors", 1, {0}, false, zcmEFileSendStep::kReviewScreen, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    steps.clear();
    boxes.clear();
    errors = row.errors;
    buttons = row.buttons;
    std::uint16_t followUp = 0xFFFF;
    EXPECT_EQ(zcmEFileSendStep::RunFilingReview(document, {"FED", "NY"}, progress, count, &followUp), row.file);
    EXPECT_EQ(followUp, row.followUp);
    EXPECT_EQ(boxes.size(), row.asked);
    if (row.asked != 0) {
      EXPECT_EQ(boxes[0], zefProductText(zcmEFileSendStep::kIdsReviewFirst));
    }
    EXPECT_EQ(steps, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}, {2, 2}}));
  }
}

// Calculations still pending when the return is reviewed before filing
// finish behind the program's busy window with its "completing
// calculations" text (10546), which stays at least half a second on the
// program clock.
TEST_F(SendTest, TheReviewFinishesPendingCalculationsBehindTheBusyWindow) {
  class QueueApp : public ztpApp {
   public:
    zafDocument* CreateNewDocument(zbsStatus* status, const char*, void*) override {
      *status = zbs::kNotSupported;
      return nullptr;
    }
    zafDocument* OpenDocument(zbsStatus* status, const char*, void*) override {
      *status = zbs::kNotSupported;
      return nullptr;
    }
    zCalcQueue* GetCalcQueue() override { return queue; }
    zCalcQueue* queue = nullptr;
  };
  class Window : public ztfBusyWindow {
   public:
    explicit Window(std::vector<std::string>* log) : m_log(log) {}
    void SetRange(std::uint32_t) override {}
    void SetPosition(std::uint32_t) override {}
    void SetIcon(std::uint16_t) override {}
    void Close() override { m_log->push_back("close at " + std::to_string(zbsGetTickCount())); }

   private:
    std::vector<std::string>* m_log;
  };
  // A clock that moves 10 ms at each reading and at each sleep.
  std::uint32_t ticks = 1000;
  zbsClockOverride clock([&ticks](zbsClockReading* reading) {
    *reading = zbsMakeClockReading(1999, 3, 1, 12, 0, 0, ticks += 10);
    return true;
  });
  wcSleepHook previousSleep = wcSetSleepHook([&ticks](DWORD ms) { ticks += ms; });
  std::vector<std::string> log;
  ztfBusyWindowMaker previousMaker = ztfSetBusyWindowMaker([&log](std::uint16_t text) {
    log.push_back("open " + std::to_string(text) + " at " + std::to_string(zbsGetTickCount()));
    return std::make_unique<Window>(&log);
  });
  zbsStatus status = 0;
  zCalcQueue queue(&status, engine.get());
  ASSERT_EQ(status, 0);
  {
    QueueApp app;
    app.queue = &queue;
    ztfFormBase* ident = ztfFormSet::FindNamedForm(fed, zbsId8("IDENT"));
    ASSERT_NE(ident, nullptr);
    for (std::uint16_t key = 1; key <= kBusyWaitThreshold; ++key) ASSERT_EQ(queue.AddPending(fed, ident, key), 0);
    std::uint16_t followUp = 0xFFFF;
    EXPECT_TRUE(zcmEFileSendStep::RunFilingReview(document, {"FED"}, nullptr, nullptr, &followUp));
    queue.RemoveFormSet(fed);
  }
  (void)ztfSetBusyWindowMaker(previousMaker);
  (void)wcSetSleepHook(previousSleep);
  ASSERT_EQ(log.size(), 2u) << testing::PrintToString(log);
  EXPECT_EQ(log[0].rfind("open 10546 at ", 0), 0u) << log[0];
  const auto at = [](const std::string& line) { return std::stoul(line.substr(line.rfind(' ') + 1)); };
  EXPECT_GE(at(log[1]) - at(log[0]), kBusyWaitMinimumMs) << testing::PrintToString(log);
}

// The status check right after a filing asks nothing, brings the filing
// center's answer and the replies tab shows its messages, which differ
// between an accepted and a rejected return: an accepted return stays
// filed; a rejected one is no longer filed, its question names the
// rejects and "Continue" leads back to the send screen.
TEST_F(SendTest, TheStatusCheckKeepsAndShowsTheAnswer) {
  EXPECT_EQ(zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabReplies),
            zefProductText(zcmEFileStatusStep::kIdsNothingFiled));
  std::string shown[2];
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "reject");
    Reset();
    server.SetOutcome(accept ? efsOutcome::kAccept : efsOutcome::kReject);
    bool filed = false;
    ASSERT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
    ASSERT_TRUE(filed);
    boxes.clear();
    buttons = {0};  // "Continue" after a reject; the first check asks nothing
    EXPECT_EQ(zcmEFileStatusStep::CheckStatusOf(document),
              accept ? zcmEFileStatusStep::Outcome::kChecked : zcmEFileStatusStep::Outcome::kReset);
    EXPECT_EQ(State("FED"), accept ? zefFiling::kStateReceived : zefFiling::kStateNone);
    ASSERT_EQ(boxes.size(), accept ? 0u : 1u) << testing::PrintToString(boxes);
    if (!accept) {
      // The question names what the filing center found.
      EXPECT_EQ(boxes[0].rfind(zefProductText(zcmEFileStatusStep::kIdsFilingReset), 0), 0u) << boxes[0];
      EXPECT_NE(boxes[0].find("The SSN does not match the name on file."), std::string::npos) << boxes[0];
    }
    shown[accept ? 0 : 1] = zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabReplies);
    EXPECT_NE(shown[accept ? 0 : 1], "");
    EXPECT_TRUE(TmpIsEmpty()) << Listing();
  }
  EXPECT_NE(shown[0], shown[1]);
  // Nothing kept yet, no notices.
  EXPECT_EQ(zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabNotices),
            " \n" + zefProductText(zcmEFileStatusStep::kIdsNoNotices) + "\n");
}

// The question before the federal return goes alone names the states
// that must go with it: one, two, or none when there are more.
TEST_F(SendTest, TheFederalOnlyQuestionNamesOneOrTwoJoinedStatesAndNoneOfMore) {
  auto text = [](std::initializer_list<std::uint16_t> ids, const std::vector<std::string>& titles) {
    std::string out = zefProductText(zcmEFileSendStep::kIdsFederalOnlyLead);
    for (std::uint16_t id : ids) out += zefFormatText(zefProductText(id), titles);
    return out + zefProductText(zcmEFileSendStep::kIdsGoBack);
  };
  using S = zcmEFileSendStep;
  const std::vector<std::string> one{"Connecticut"}, two{"Connecticut", "Vermont"},
      three{"Connecticut", "Vermont", "Maine"};
  EXPECT_EQ(S::FederalOnlyQuestion(one),
            text({S::kIdsJoinedOne, S::kIdsFederalAloneNow, S::kIdsMailOne, S::kIdsAskOne}, one));
  EXPECT_EQ(S::FederalOnlyQuestion(two),
            text({S::kIdsJoinedTwo, S::kIdsFederalAloneNow, S::kIdsMailTwo, S::kIdsAskMany}, two));
  EXPECT_EQ(S::FederalOnlyQuestion(three),
            text({S::kIdsJoinedMany, S::kIdsFederalAloneNow, S::kIdsMailMany, S::kIdsAskMany}, {}));
  EXPECT_NE(S::FederalOnlyQuestion(two).find("Connecticut and Vermont"), std::string::npos)
      << S::FederalOnlyQuestion(two);
  EXPECT_EQ(S::FederalOnlyQuestion(three).find("Connecticut"), std::string::npos);
  EXPECT_NE(S::FederalOnlyQuestion(three).find(zefProductText(S::kIdsJoinedMany)), std::string::npos);
  EXPECT_FALSE(zefProductText(S::kIdsJoinedMany).empty());
}

// With a state return that goes only with the federal return, filing the
// federal return alone asks first: "No" stops before anything is saved,
// "Yes, File Federal Only" files it.
TEST_F(SendTest, TheFederalReturnAloneIsFiledOnlyWhenTheUserSaysSo) {
  std::string withCt = Library();
  withCt.insert(withCt.rfind("end\n"), "  group\n    formset CT\n      number 4\n      flags 0x24000\n"
                                       "      text 6 \"Connecticut\"\n    end\n"
                                       "    block 4180 keys NYFORM EFILE\n  end\n");
  libraryText = withCt;
  Reset();
  buttons = {0};  // "No"
  bool filed = false;
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_FALSE(filed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], zcmEFileSendStep::FederalOnlyQuestion({"Connecticut"}));
  EXPECT_EQ(document.saves, 0);
  EXPECT_EQ(Submissions(), 0u);

  boxes.clear();
  buttons = {1, 0};  // "Yes, File Federal Only", then OK
  EXPECT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  EXPECT_TRUE(filed);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], zefProductText(zcmEFileSendStep::kIdsConfirm));
  EXPECT_EQ(Submissions(), 1u);
}

struct QuietPrintStatus : zflPrintStatusWindow {
  void Show() override {}
  void SetPageText(const char*) override {}
};

// The printed status report, read back from the PDF printer's file: its
// heading and labels, the taxpayer's name, the number with its last four
// digits only, and the messages of the replies after an accepted filing.
TEST_F(SendTest, ThePrintedStatusHasItsLabelsTheNameAndTheMessages) {
  bool filed = false;
  ASSERT_EQ(zcmEFileSendStep::FileReturn(document, &filed), 0);
  ASSERT_TRUE(filed);
  buttons = {0};  // check again now
  ASSERT_EQ(zcmEFileStatusStep::CheckStatusOf(document), zcmEFileStatusStep::Outcome::kChecked);
  const std::string replies = zcmEFileStatusStep::TabText(document, zcmEFileStatusStep::kTabReplies);
  ASSERT_FALSE(replies.empty());

  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  zflPrintStatusMaker previousMaker = zflSetPrintStatusMaker(
      [](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<QuietPrintStatus>(); });
  zbsStatus printed = -1;
  {
    zafApp app;  // the application's printer: the PDF printer of the print folder
    printed = zcmEFileStatusStep::PrintStatus(document, nullptr);
  }
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  ASSERT_EQ(printed, 0);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printDir / (zefProductText(zcmEFileStatusStep::kIdsReportTitle) + ".pdf"), &pages));
  ASSERT_FALSE(pages.empty());
  std::string text;
  for (const PdfPage& page : pages) text += page.text;
  for (std::uint16_t id : {zcmEFileStatusStep::kIdsReportHeading, zcmEFileStatusStep::kIdsNameLabel,
                           zcmEFileStatusStep::kIdsSsnLabel, zcmEFileStatusStep::kIdsStatusLabel,
                           zcmEFileStatusStep::kIdsMessagesHeading}) {
    std::string label = zefProductText(id);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    EXPECT_NE(text.find(label), std::string::npos) << id << ": " << text;
  }
  EXPECT_NE(text.find("ANN LEE"), std::string::npos) << text;
  EXPECT_NE(text.find("6789"), std::string::npos) << text;
  EXPECT_EQ(text.find("123-45"), std::string::npos) << "only the last four digits: " << text;
  EXPECT_NE(replies.find("Your return was accepted by the tax authority."), std::string::npos) << replies;
  EXPECT_NE(text.find("Your return was accepted by the tax authority."), std::string::npos) << text;

  // The headings and labels print bold, as the screen shows them; the name
  // and the messages plain.
  auto fontOf = [&](const std::string& word) {
    for (const PdfPage& page : pages)
      for (const PdfWord& w : page.words)
        if (w.text == word) return w.font;
    return std::string("(no word " + word + ")");
  };
  auto bold = [](const std::string& font) { return font.find("Bold") != std::string::npos; };
  for (const char* word : {"Report", "Messages", "Name:", "Status:"})
    EXPECT_TRUE(bold(fontOf(word))) << word << ": " << fontOf(word);
  for (const char* word : {"ANN", "accepted"}) EXPECT_FALSE(bold(fontOf(word))) << word << ": " << fontOf(word);
}

// While the notices tab is on the tab bar, Print prints what the message
// area shows, under the report's title, in place of the report.
TEST_F(SendTest, WithTheNoticesTabPrintPrintsTheMessageArea) {
  const std::string shown = " \nThe filing service closes on October 15.\n";
  testsupport::TempDir printDir;
  const std::string previousDir = wsGetPrintDirectory();
  wsSetPrintDirectory(printDir.path());
  zflPrintStatusMaker previousMaker = zflSetPrintStatusMaker(
      [](HWND, std::uint32_t, std::uint32_t, std::uint32_t) { return std::make_unique<QuietPrintStatus>(); });
  zbsStatus printed = -1;
  {
    zafApp app;
    printed = zcmEFileStatusStep::PrintStatus(document, nullptr, &shown);
  }
  (void)zflSetPrintStatusMaker(previousMaker);
  wsSetPrintDirectory(previousDir);
  ASSERT_EQ(printed, 0);
  std::vector<PdfPage> pages;
  ASSERT_TRUE(ReadPdf(printDir / (zefProductText(zcmEFileStatusStep::kIdsReportTitle) + ".pdf"), &pages));
  std::string text;
  for (const PdfPage& page : pages) text += page.text;
  EXPECT_NE(text.find("The filing service closes on October 15."), std::string::npos) << text;
  std::string heading = zefProductText(zcmEFileStatusStep::kIdsNameLabel);
  while (!heading.empty() && heading.back() == ' ') heading.pop_back();
  EXPECT_EQ(text.find(heading), std::string::npos) << "no report: " << text;
}

TEST(StatusReport, ANumberShowsItsLastFourDigits) {
  EXPECT_EQ(zcmEFileStatusStep::MaskedNumber("123-45-6789"), "***-**-6789");
  EXPECT_EQ(zcmEFileStatusStep::MaskedNumber("123456789"), "*****6789");
  EXPECT_EQ(zcmEFileStatusStep::MaskedNumber("789"), "789");
}

}  // namespace
}  // namespace filingtest
