// The File && Print step: the state-print choices (three states at most,
// the others named in a message, the 1040ZI box and the ids of the later
// boxes), the print of the chosen returns (which outlives the screen it
// started from), the print commands and what they record, the next screens
// and Continue by screen, and the questions before a return is printed.
#include <gtest/gtest.h>

#include "interviewui/steps/ztrPrintStepCmd.h"
#include "tests/interviewui/file_print_fixture.h"

namespace fileprinttest {
namespace {

TEST_F(FilePrintTest, FourStatesListTheFederalReturnAndThreeStatesAndNameTheFourth) {
  auto* item = Show<StatePrintScreen>(10544);
  ASSERT_NE(item, nullptr);
  // The federal return, its 1040ZI choice and three states: five entries
  // and the terminator; the later boxes skip the 1040ZI box's id.
  const auto& choices = item->GetChoices();
  const std::uint16_t ids[] = {21441, 21442, 21443, 21444, 21445, 0};
  for (std::size_t i = 0; i < choices.size(); ++i) EXPECT_EQ(choices[i].id, ids[i]) << i;
  EXPECT_EQ(choices[1].is1040ZI, 1);
  EXPECT_STREQ(choices[0].formSet->GetName(), "TELEFILE");
  EXPECT_STREQ(choices[4].formSet->GetName(), "ST3");
  EXPECT_TRUE(Checked(item, 21441));
  EXPECT_FALSE(Checked(item, 21442));  // no 1040ZI library marks the return
  EXPECT_EQ(item->GetStatesMessage(),
            "The following states will need to be printed from Forms Method: State Four.");
  ASSERT_EQ(printLog.asked.size(), 1u);
  EXPECT_EQ(printLog.asked[0], item->GetStatesMessage());
}

TEST_F(FilePrintTest, ThreeStatesNeedNoMessageAndTheRecordsScreenHasNo1040ZIChoice) {
  document->RemoveFormSet("ST4");
  auto* records = Show<ztrStateFormsPrintScreenCmd>(10545);
  ASSERT_NE(records, nullptr);
  EXPECT_TRUE(records->GetStatesMessage().empty());
  const std::uint16_t ids[] = {21441, 21443, 21444, 21445, 0, 0};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(records->GetChoices()[i].id, ids[i]) << i;
  RECT box{};
  ::GetWindowRect(records->FindControl(21441), &box);
  RECT pane{};
  ::GetWindowRect(view->GetPaneWindow(), &pane);
  EXPECT_EQ(box.top - pane.top, 180);  // for the records the list starts lower
}

TEST_F(FilePrintTest, Checking1040ZIFormatChecksTheFirstReturn) {
  auto* item = Show<StatePrintScreen>(10544);
  ASSERT_NE(item, nullptr);
  ::SendMessage(item->FindControl(21441), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessage(item->FindControl(21442), BM_CLICK, 0, 0);
  Pump();
  EXPECT_TRUE(Checked(item, 21442));
  EXPECT_TRUE(Checked(item, 21441));
  // Unchecking it leaves the first return alone.
  ::SendMessage(item->FindControl(21441), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessage(item->FindControl(21442), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(Checked(item, 21441));
}

TEST_F(FilePrintTest, PrintingPrintsTheCheckedReturnsInOrderAndLeavesForTheStart) {
  auto* item = Show<StatePrintScreen>(10544);
  ASSERT_NE(item, nullptr);
  ::SendMessage(item->FindControl(21443), BM_SETCHECK, BST_UNCHECKED, 0);
  Command(21439);
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"TELEFILE", 0}, {"ST2", 0}, {"ST3", 0}};
  EXPECT_EQ(printLog.printed, expected);
  EXPECT_EQ(item->GetLastCommand(), 21439);
  EXPECT_EQ(item->GetNextTarget(), 10501);
}

// Making a state return current resumes the interview at that return's
// screen, which replaces (deletes) the screen the print started from: the
// print belongs to the document and goes on with every chosen return, in
// order.
TEST_F(FilePrintTest, AScreenReplacedDuringThePrintLeavesThePrintGoing) {
  auto* item = Show<StatePrintScreen>(10544);
  ASSERT_NE(item, nullptr);
  for (UINT id : {21444, 21445}) ::SendMessage(item->FindControl(id), BM_SETCHECK, BST_UNCHECKED, 0);
  bool replaced = false;
  printLog.whilePrinting = [&](const std::string& name) {
    if (name == "TELEFILE") replaced = view->ShowScreen(10501) == 0;
  };
  Command(21439);
  EXPECT_TRUE(replaced);
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"TELEFILE", 0}, {"ST1", 0}};
  EXPECT_EQ(printLog.printed, expected);
  auto* host = dynamic_cast<ztrScreenHost*>(view->GetComponent());
  ASSERT_NE(host, nullptr);
  EXPECT_NE(dynamic_cast<ztrPrintStartScreenCmd*>(host->GetItem()), nullptr);
  EXPECT_EQ(ztrStatePrintRun::Find(document.get()), nullptr) << "the print left the document when it ended";
}

// A question answered while another screen shows (the interview resumed
// in its modal loop): Continue prints on, Cancel stops the print.
TEST_F(FilePrintTest, CancelOnAQuestionStopsThePrintAfterTheScreenWasReplaced) {
  entities.replies["TELEFILE"] = ztr::kFilingUnconfirmed;
  struct Case {
    int answer;
    std::vector<std::pair<std::string, std::uint32_t>> printed;
  };
  const Case cases[] = {{IDCUSTOM1, {{"TELEFILE", 0}, {"ST1", 0}}}, {IDCUSTOM1 + 1, {}}};
  for (const Case& c : cases) {
    printLog = PrintLog{};
    auto* item = Show<StatePrintScreen>(10544);
    ASSERT_NE(item, nullptr);
    for (UINT id : {21444, 21445}) ::SendMessage(item->FindControl(id), BM_SETCHECK, BST_UNCHECKED, 0);
    printLog = PrintLog{};
    printLog.answer = c.answer;
    bool replaced = false;
    printLog.whileAsking = [&] { replaced = view->ShowScreen(10501) == 0; };
    Command(21439);
    EXPECT_TRUE(replaced) << c.answer;
    EXPECT_EQ(printLog.printed, c.printed) << c.answer;
    ASSERT_FALSE(printLog.asked.empty());
    EXPECT_NE(printLog.asked.front().find("Halvory Electronic Filing Center"), std::string::npos);
    EXPECT_EQ(ztrStatePrintRun::Find(document.get()), nullptr);
  }
}

TEST_F(FilePrintTest, CheckStatusOnTheTransmissionWarningPosts12005AndPrintsNothing) {
  entities.replies["TELEFILE"] = ztr::kFilingUnconfirmed;
  struct Case {
    int answer;
    bool printed;
    std::vector<std::uint16_t> posted;
  };
  const Case cases[] = {{IDCUSTOM1, true, {}}, {IDCUSTOM1 + 1, false, {}}, {IDCUSTOM1 + 2, false, {12005}}};
  for (const Case& c : cases) {
    auto* item = Show<StatePrintScreen>(10544);
    ASSERT_NE(item, nullptr);
    for (UINT id : {21443, 21444, 21445}) ::SendMessage(item->FindControl(id), BM_SETCHECK, BST_UNCHECKED, 0);
    printLog = PrintLog{};
    printLog.answer = c.answer;
    entities.posted.clear();
    EXPECT_EQ(item->PrintStateReturns(true), 0);
    EXPECT_EQ(!printLog.printed.empty(), c.printed) << c.answer;
    EXPECT_EQ(entities.posted, c.posted) << c.answer;
    ASSERT_FALSE(printLog.asked.empty());
    EXPECT_NE(printLog.asked.back().find("Halvory Electronic Filing Center"), std::string::npos);
  }
  // Printing for the records asks nothing.
  auto* item = Show<StatePrintScreen>(10544);
  printLog.asked.clear();
  EXPECT_EQ(item->ConfirmPrint(4, document->GetFormSet()), 1);
  EXPECT_TRUE(printLog.asked.empty());
}

TEST_F(FilePrintTest, BackOnTheStatePrintScreensGoesByTheReturnsKind) {
  struct Case {
    std::uint16_t screen;
    bool business;
    std::uint16_t next;
  };
  const Case cases[] = {{10544, false, 10501}, {10544, true, 10512}, {10545, true, 10501}};
  for (const Case& c : cases) {
    filing.business = c.business;
    auto* item = Show<ztrStatePrintBaseCmd>(c.screen);
    ASSERT_NE(item, nullptr);
    item->GoBack();
    EXPECT_EQ(item->GetNextTarget(), c.next) << c.screen << " " << c.business;
  }
}

TEST_F(FilePrintTest, PrintCommandsRecordOnlyWhatPrintedAndRecordsAreNeverVisited) {
  struct Case {
    UINT command;
    std::uint16_t printing;
    const char* asked;
    std::int32_t recorded;
    bool visited;
  };
  const Case cases[] = {
      {21367, 1, "filing", 21367, true},   {21371, 1, "filing", 21378, true}, {21378, 1, "filing", 21378, true},
      {21370, 1, "records", 21370, false}, {21367, 0, "filing", -1, false},
  };
  for (const Case& c : cases) {
    zbsStatus had = 0;
    GetEntityPersistentStatus(&had, document.get())->visited.clear();
    job->printed.clear();
    job->printing = c.printing;
    auto* item = Show<ztrPrintStartScreenCmd>(10503);
    ASSERT_NE(item, nullptr);
    Command(c.command);
    EXPECT_EQ(job->printed, std::vector<std::string>{c.asked}) << c.command;
    EXPECT_EQ(item->IsCompleted(), c.recorded != -1) << c.command;
    EXPECT_EQ(item->GetLastCommand(), c.recorded) << c.command;
    EXPECT_EQ(HasVisitedName("TELEFILE"), c.visited) << c.command;
  }
}

TEST_F(FilePrintTest, NextScreensAndContinueByCommandAndScreen) {
  struct Next {
    std::uint16_t screen;
    std::int32_t command;
    std::uint16_t next;
  };
  const Next nexts[] = {{10503, 21363, 10538}, {10503, 21385, 10525}, {10503, 21438, 10545}, {10503, 21439, 10544},
                        {10503, 21365, 10501}, {10503, 21094, 99},    {10511, 21365, 10501}, {10545, 21438, 10501},
                        {10512, 21070, 10501}};
  for (const Next& n : nexts) {
    auto* item = Show<ztrPrintStepCmd>(n.screen);
    ASSERT_NE(item, nullptr);
    item->SetPendingCommand(n.command);
    EXPECT_EQ(item->GetNextTarget(), n.next) << n.screen << " " << n.command;
  }
  struct Continue {
    std::uint16_t screen;
    bool enabled;
  };
  const Continue continues[] = {{10504, false}, {10520, false}, {10523, false}, {10539, false},
                                {10511, true},  {10525, false}, {10540, true}};
  for (const Continue& c : continues) {
    ztrScreenHost host(nullptr);
    ztrPrintStepCmd item(&host, c.screen);
    EXPECT_EQ(item.IsContinueEnabled(), c.enabled) << c.screen;
  }
  entities.replies["TELEFILE"] = 1;  // a reply under the main return's name
  ztrScreenHost host(nullptr);
  EXPECT_TRUE(ztrPrintStepCmd(&host, 10525).IsContinueEnabled());
}

TEST_F(FilePrintTest, LeavingTheFilingStepRecordsWhereToResume) {
  ztrScreenHost host(nullptr);
  ztrPrintStepCmd item(&host, 10523);
  item.LeaveFilingStep(false, false);
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen3(&screen, &name, document.get());
  EXPECT_EQ(screen, 10544);
  EXPECT_EQ(name, "TELEFILE");
  EXPECT_EQ(item.GetNextTarget(), 99);
  ztrPrintStepCmd filed(&host, 10523);
  filed.LeaveFilingStep(true, false);
  GetInterviewScreen3(&screen, &name, document.get());
  EXPECT_EQ(screen, 10523);
}

TEST_F(FilePrintTest, FileElectronicallyIsGreyedWhenTheReturnCannotBeFiled) {
  // The federal return has a filing check (block 4180), a state return
  // without one cannot be filed.
  auto* item = Show<ztrPrintStartScreenCmd>(10501);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(item->FindControl(21363)));
  zbsStatus status = 0;
  ASSERT_EQ(document->SetFormSet(document->GetOrLoadFormSet(&status, "ST2")), 0);
  item = Show<ztrPrintStartScreenCmd>(10501);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(item->FindControl(21363)));
}

}  // namespace
}  // namespace fileprinttest
