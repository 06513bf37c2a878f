// The filing screens after the send screen: their objects by screen id,
// the screens that follow them by command, follow-up answer and state
// filing, the texts they fill from the return, the list of filed returns,
// leaving the program, and the copy of a filed return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <typeinfo>

#include "efile/filing/zcmEFileSteps.h"
#include "formlib/zfdValueCell.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/questions/ztrEditWnd.h"
#include "interviewui/resources/status.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interviewui/file_print_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/picture_compare.h"

namespace fileprinttest {
namespace {

class EFileStepsTest : public FilePrintTest {
 protected:
  void SetUp() override {
    FilePrintTest::SetUp();
    filing.steps = true;
    // The interview works on the federal return.
    document->GetTaxReturn()->SetActiveFormSet(document->GetFormSet());
  }
  ztfForm* MainForm() {
    zbsStatus status = 0;
    auto* formSet = dynamic_cast<ztfFormSet*>(document->GetOrLoadFormSet(&status, "TELEFILE"));
    if (formSet == nullptr) return nullptr;
    ztfFormBase* form = dynamic_cast<ztfFormBase*>(formSet->FindFormByName(zbsId8("MAIN")));
    if (form == nullptr) form = dynamic_cast<ztfFormBase*>(formSet->CreateNamedForm(&status, zbsId8("MAIN"), 0, 0));
    return ztfForm::AsForm(form);
  }
  // A number into a field of the main form; 0 leaves it empty.
  void Store(const char* key, std::int32_t value) {
    ztfForm* form = MainForm();
    ASSERT_NE(form, nullptr);
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &status);
    ASSERT_EQ(testsupport::StoreNumber(form, field, 0, value), 0) << key;
  }
  // The text of a field of the main form, empty when it holds nothing.
  std::string Text(const char* key) {
    ztfForm* form = MainForm();
    zbsStatus status = 0;
    zfdValueCell* cell = form != nullptr ? form->GetValueCellByKey(&status, zbsId8(key), 0, false) : nullptr;
    if (cell == nullptr) return std::string();
    zbsString text;
    const bool read = status == 0 && cell->Format(text, 3) == 0;
    cell->Release();
    FreeValueCell(cell);
    return read ? std::string(text.GetText()) : std::string();
  }
  void StoreText(const char* key, const char* text) {
    ztfForm* form = MainForm();
    ASSERT_NE(form, nullptr);
    zbsStatus status = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &status);
    ASSERT_EQ(testsupport::StoreText(form, field, 0, text), 0) << key;
  }
  // The follow-up answer: none without a filing method, else by the
  // choice (1, 2, anything else 3).
  void Answer(int answer) {
    Store("METHOD", answer == 0 ? 0 : 1);
    Store("CHOICE", answer == 1 ? 1 : answer == 2 ? 2 : 7);
  }
  // The state return chosen for filing, filed or not.
  void StateFiled(bool filed) {
    zbsStatus status = 0;
    ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, document.get());
    ASSERT_NE(entity, nullptr);
    entity->SetStatusText("ST1");
    if (filed) entities.replies["ST1"] = 1;
    else entities.replies.erase("ST1");
  }
  std::uint16_t NextAfter(std::uint16_t screen, std::int32_t command) {
    auto* item = Show<ztrStepCmd>(screen);
    EXPECT_NE(item, nullptr) << screen;
    if (item == nullptr) return 0;
    if (command != 0) item->SetPendingCommand(command);
    return item->GetNextTarget();
  }
  // The texts the screen shows, joined by "|".
  std::string Texts(std::uint16_t screen) {
    auto* item = Show<ztrStepCmd>(screen);
    std::string out;
    if (item == nullptr) return out;
    for (std::size_t i = 0; i < item->GetTextCount(); ++i)
      out += item->GetText(i)->GetStyleOrDefault().GetText() + "|";
    return out;
  }
};

TEST_F(EFileStepsTest, EachFilingScreenHasItsClass) {
  struct Row {
    std::uint16_t screen;
    const std::type_info& type;
  } rows[] = {{10520, typeid(zcmEFileIntroStep)},    {10522, typeid(zcmEFileIntroStep)},
              {10527, typeid(zcmEFileFieldStep)},    {10528, typeid(zcmEFileFieldStep)},
              {10529, typeid(zcmEFilePrintStep)},    {10531, typeid(zcmEFilePrintStep)},
              {10532, typeid(zcmEFileMailStep)},     {10533, typeid(zcmEFileMailStep)},
              {10534, typeid(zcmEFileTextStep)},     {10536, typeid(zcmEFileTextStep)},
              {10537, typeid(zcmEFileDoneStep)},     {10538, typeid(ztrFilingCheckStepCmd)},
              {10539, typeid(zcmEFiledListStep)},    {10540, typeid(zcmEFileExitStep)},
              {10542, typeid(zcmEFileStateOrderStep)}, {10546, typeid(zcmEFileDeadlineStep)},
              {10523, typeid(zcmEFileWaitingStep)}, {10525, typeid(zcmEFileWaitingStep)}};
  for (const Row& row : rows) {
    auto* item = Show<ztrNavItem>(row.screen);
    ASSERT_NE(item, nullptr) << row.screen;
    EXPECT_EQ(typeid(*item), row.type) << row.screen;
  }
  // What is not built yet is greyed: sending, checking and printing the status.
  auto* status = Show<ztrNavItem>(10525);
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(status->FindControl(zcm::kCmdCheckStatus)));
  EXPECT_FALSE(::IsWindowEnabled(status->FindControl(zcm::kCmdPrintStatus)));
  auto* send = Show<ztrNavItem>(10523);
  ASSERT_NE(send, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(send->FindControl(zcm::kCmdSend)));
}

TEST_F(EFileStepsTest, TheFollowUpAnswerAndTheStateFilingChooseTheNextScreen) {
  // Screen, follow-up answer, state filed and installed, next screen.
  struct Row {
    std::uint16_t screen;
    int answer;
    bool state;
    std::uint16_t next;
  } rows[] = {
      {10532, 0, true, 10528},  {10532, 0, false, 10537}, {10530, 0, true, 10528}, {10530, 0, false, 10537},
      {10532, 1, false, 10546}, {10530, 1, true, 10546},  {10532, 2, false, 10535}, {10530, 2, false, 10535},
      {10532, 3, false, 10534}, {10530, 3, false, 10534},
      // The print screens other than 10530 keep the descriptor's way: on
      // to what to mail.
      {10529, 3, false, 10532}, {10531, 0, true, 10533},
      // The state screen reads the state return, which records no answer
      // here: the descriptor's way.
      {10533, 3, true, 10537},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.screen << " answer " << row.answer << " state " << row.state);
    ASSERT_NO_FATAL_FAILURE(Answer(row.answer));
    ASSERT_NO_FATAL_FAILURE(StateFiled(row.state));
    EXPECT_EQ(NextAfter(row.screen, ztrNavItem::kCmdContinue), row.next);
  }
  // On the state's mail screen only 10537 ends the filing, and answer 3
  // leads to the state's text.
  EXPECT_EQ(zcm::FollowUpTarget(10533, 0, true), 10537);
  EXPECT_EQ(zcm::FollowUpTarget(10533, 3, false), 10536);
  EXPECT_EQ(zcm::FollowUpTarget(10533, 4, false), 0);
}

TEST_F(EFileStepsTest, CommandsChooseTheNextScreen) {
  struct Row {
    std::uint16_t screen;
    std::int32_t command;
    bool state;
    std::uint16_t next;
  } rows[] = {
      {10527, zcm::kCmdStateRecord, true, 10528}, {10527, zcm::kCmdStateRecord, false, 10501},
      {10527, zcm::kCmdFilingStatus, false, 10525}, {10527, zcm::kCmdRecordPrint, false, 10529},
      {10528, zcm::kCmdRecordDone, false, 10531},  {10534, zcm::kCmdFilingStatus, false, 10525},
      {10534, ztrNavItem::kCmdContinue, true, 10528}, {10535, ztrNavItem::kCmdContinue, true, 10528},
      {10536, ztrNavItem::kCmdContinue, true, 10537}, {10534, ztrNavItem::kCmdContinue, false, 10537},
      {10537, zcm::kCmdFilingDone, false, 10501},  {10540, zcm::kCmdExitDone, false, 10501},
      {10546, 0, true, 10528},                     {10546, 0, false, 10537},
      // The base rule: done, back to the descriptor's back target.
      {10537, ztr::kCmdMarkStepDone, false, 10501}, {10542, ztrNavItem::kCmdBack, false, 10501},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.screen << " command " << row.command);
    ASSERT_NO_FATAL_FAILURE(StateFiled(row.state));
    EXPECT_EQ(NextAfter(row.screen, row.command), row.next);
  }
  // The follow-up box on the return sends the record's print to 10530.
  zbsStatus written = 0;
  WriteFilingField(&written, document->GetFormSet(), zbsId8("MAIN"), zbsId8("BOX"), true);
  ASSERT_EQ(written, 0);
  EXPECT_EQ(NextAfter(10527, zcm::kCmdRecordPrint), 10530);
}

TEST_F(EFileStepsTest, TheFilingRecordBoxesEditTheReturnsFields) {
  // The return holds the filing center's number and date: the boxes show
  // them, and the DCN box has the focus.
  ASSERT_NO_FATAL_FAILURE(StoreText("DCN", "00123456789019"));
  ztfForm* form = MainForm();
  ASSERT_NE(form, nullptr);
  zbsStatus status = 0;
  const std::uint16_t dateField = form->FindFieldNumber(zbsId8("ACKDATE"), &status);
  ASSERT_EQ(testsupport::StoreText(form, dateField, 0, "02/20/1999", zfd::kTypeDate), 0);
  auto* item = Show<zcmEFileFieldStep>(10527);
  ASSERT_NE(item, nullptr);
  ztrFieldEditWnd* dcn = item->GetFieldEdit(zcm::kDcnEntry);
  ztrFieldEditWnd* date = item->GetFieldEdit(zcm::kAckDateEntry);
  ASSERT_NE(dcn, nullptr);
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(dcn->GetWindowString(), "00123456789019");
  EXPECT_EQ(date->GetWindowString(), "02/20/1999");
  EXPECT_TRUE(::IsWindowEnabled(dcn->m_hWnd));
  EXPECT_EQ(::GetFocus(), dcn->m_hWnd);
  EXPECT_EQ(item->FindControl(zcm::kDcnEntry), dcn->m_hWnd);

  // What the user types is stored in the field when the box is left.
  dcn->SetSel(0, -1);
  for (const char c : std::string("00999888777017")) ::SendMessage(dcn->m_hWnd, WM_CHAR, static_cast<unsigned char>(c), 0);
  ::SetFocus(date->m_hWnd);
  EXPECT_EQ(Text("DCN"), "00999888777017");

  // A return whose definition names no field for the box (the state
  // return here) shows it greyed.
  ASSERT_NO_FATAL_FAILURE(StateFiled(true));
  ASSERT_EQ(ztrFiling::SwitchToReturn(0, "ST1"), 0);
  auto* state = Show<zcmEFileFieldStep>(10528);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetFieldEdit(zcm::kDcnEntry), nullptr);
  ASSERT_NE(state->FindControl(zcm::kDcnEntry), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(state->FindControl(zcm::kDcnEntry)));
}

TEST_F(EFileStepsTest, TheStateScreenAddsItsTopicUnderElectronicFilingOnce) {
  ASSERT_NE(Show<zcmEFileFieldStep>(10527), nullptr);
  ztrTopicRoot* root = view->GetTopicRoot();
  ASSERT_NE(root, nullptr);
  zbsStatus status = 0;
  zbsString federal;
  ASSERT_EQ(federal.SetText("TELEFILE"), 0);
  auto* filing = new ztrTopicItem(&status, federal, 8, ztrFilingCheckStepCmd::kScreen);
  ASSERT_EQ(root->AddChildNode(filing, nullptr), 0);
  ASSERT_EQ(ztrFiling::SwitchToReturn(0, "ST1"), 0);

  // A state return not filed adds nothing.
  ASSERT_NO_FATAL_FAILURE(StateFiled(false));
  ASSERT_NE(Show<zcmEFileFieldStep>(10528), nullptr);
  EXPECT_EQ(root->FindScreenItem(10528), nullptr);

  // Filed: the topic comes under the filing topic, named by the product,
  // and a second visit finds it and adds no other.
  ASSERT_NO_FATAL_FAILURE(StateFiled(true));
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_NE(Show<zcmEFileFieldStep>(10528), nullptr);
    ztrTopicItem* state = root->FindScreenItem(10528);
    ASSERT_NE(state, nullptr) << visit;
    EXPECT_EQ(state->GetParentNode(), filing);
    EXPECT_EQ(filing->GetChildCount(), 1u);
    zbsString name;
    state->GetName(name);
    EXPECT_STREQ(name.GetText(), "Filed Return");
    EXPECT_STREQ(state->GetFormSetName().GetText(), "TELEFILE");
  }
}

TEST_F(EFileStepsTest, FederalOnlyRecordsTheChoiceAndGoesToTheSendScreen) {
  auto* item = Show<zcmEFileStateOrderStep>(10542);
  ASSERT_NE(item, nullptr);
  Command(zcm::kCmdFederalOnly);
  EXPECT_EQ(item->GetNextTarget(), 10523);
  EXPECT_EQ(GetEFileState(document.get()), 1);
  auto* host = dynamic_cast<ztrFilingStepHost*>(item->GetOwner());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->GetStepRecord(), nullptr);
  EXPECT_EQ(host->GetStepRecord()->GetChoice(), ztrFilingStepRecord::kFirstOnly);
}

TEST_F(EFileStepsTest, ExitMarksTheStepAndAsksTheMainWindowToClose) {
  auto* item = Show<zcmEFileExitStep>(10540);
  ASSERT_NE(item, nullptr);
  Command(zcm::kCmdExit);
  EXPECT_EQ(entities.posted, std::vector<std::uint16_t>{zcm::kAppExit});
  EXPECT_EQ(item->GetLastCommand(), zcm::kCmdExit);
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen3(&screen, &name, document.get());
  EXPECT_EQ(screen, 10501);
}

TEST_F(EFileStepsTest, TextsAreFilledFromTheReturn) {
  // No filing method: the amount text is not shown.
  ASSERT_NO_FATAL_FAILURE(Store("METHOD", 0));
  EXPECT_EQ(Texts(10546).find("You owe"), std::string::npos);
  EXPECT_NE(Texts(10546).find("Pay it by 4/15/1999 to avoid"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(Store("METHOD", 1));
  EXPECT_NE(Texts(10546).find("You owe $1."), std::string::npos);
  EXPECT_NE(Texts(10534).find("You owe $1. Pay it"), std::string::npos);
}

// The balance-due screens: the heading of block 4155 on 10534 and 10536,
// the closing lines of block 4251 one a line, or run together on 10535.
TEST_F(EFileStepsTest, TheBalanceDueScreensShowTheHeadingAndTheClosingLines) {
  ASSERT_NO_FATAL_FAILURE(StoreText("FIRST", "Ann"));
  ASSERT_NO_FATAL_FAILURE(StoreText("LAST", "Lee"));
  struct Row {
    std::uint16_t screen;
    bool heading;
    const char* closing;
  };
  const Row rows[] = {{10534, true, "|Ann\nLee|"}, {10535, false, "|Ann Lee|"}, {10536, true, "|Ann\nLee|"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.screen);
    const std::string texts = Texts(row.screen);
    EXPECT_EQ(texts.find("How to pay") != std::string::npos, row.heading) << texts;
    EXPECT_NE(texts.find(row.closing), std::string::npos) << texts;
  }
}

// Continue on a screen whose next screen belongs to another return opens
// that return there: the state return's record screen, or the end of the
// step in the federal return while the state return shows.
TEST_F(EFileStepsTest, ContinueOpensTheReturnTheNextScreenBelongsTo) {
  auto went = [this](std::uint16_t screen, std::int32_t pending) {
    site.went.clear();
    auto* item = Show<ztrStepCmd>(screen);
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return site.went;
    if (pending != 0) item->SetPendingCommand(pending);
    item->IssueDefaultCommand();
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    return site.went;
  };
  using Went = std::vector<std::pair<std::uint16_t, std::string>>;
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  ASSERT_NO_FATAL_FAILURE(StateFiled(true));
  EXPECT_EQ(went(10534, 0), (Went{{10528, "ST1"}}));
  EXPECT_EQ(went(10535, 0), (Went{{10528, "ST1"}}));
  EXPECT_EQ(went(10527, zcm::kCmdStateRecord), (Went{{10528, "ST1"}}));
  // Not filed: the step ends in the federal return that shows.
  ASSERT_NO_FATAL_FAILURE(StateFiled(false));
  EXPECT_EQ(went(10534, 0), Went{});
  EXPECT_EQ(went(10527, zcm::kCmdStateRecord), Went{});
  // The state return shows: the end of the step is the federal return's.
  zbsStatus status = 0;
  document->GetTaxReturn()->SetActiveFormSet(document->GetOrLoadFormSet(&status, "ST1"));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(went(10536, 0), (Went{{10537, "TELEFILE"}}));
}

TEST_F(EFileStepsTest, TheFiledListGroupsTheReturns) {
  auto listed = [this] {
    auto* item = Show<zcmEFiledListStep>(10539);
    std::vector<std::string> lines;
    HWND list = item != nullptr ? item->FindControl(zcm::kFiledList) : nullptr;
    if (list == nullptr) return lines;
    const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[256] = {};
      ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    return lines;
  };
  // Nothing filed: one group, no separator; the federal return (with its
  // filing check) is ready, a state return without one is not.
  std::vector<std::string> lines = listed();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Federal return - ready to be filed");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), zcm::kListSeparator), 0);
  entities.replies["TELEFILE"] = 1;
  lines = listed();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Federal return - filed electronically");
  EXPECT_EQ(lines[1], zcm::kListSeparator);
  EXPECT_EQ(std::string(zcm::kListSeparator).size(), 31u);
  EXPECT_EQ(lines[2].find(" - filed"), std::string::npos);
  // A state other than 0-3 stops the list.
  auto* item = Show<zcmEFiledListStep>(10539);
  ASSERT_NE(item, nullptr);
  entities.replies["TELEFILE"] = 4;
  EXPECT_EQ(item->FillList(), ztr::kCannotShow);
  EXPECT_EQ(::SendMessage(item->FindControl(zcm::kFiledList), LB_GETCOUNT, 0, 0), 0);
}

TEST_F(EFileStepsTest, TheMailPageNumbersTheSectionsThatHaveSomethingToSay) {
  // The first list has nothing: its section is left out and the second
  // list's takes number 2; the closing section is 3.
  ASSERT_NO_FATAL_FAILURE(StoreText("LAST", "Smith"));
  ASSERT_NO_FATAL_FAILURE(StoreText("MIDDLE", "Mail it by April 15."));
  auto* item = Show<zcmEFileMailStep>(10532);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetNextNumber(), 4);
  std::string texts = Texts(10532);
  EXPECT_EQ(texts.find("Attach these"), std::string::npos);
  const std::size_t sign = texts.find("Sign it|");
  const std::size_t also = texts.find("Also attach|The second list's entry|");
  const std::size_t mail = texts.find("Mail it|Mail it by April 15.|");
  EXPECT_NE(sign, std::string::npos) << texts;
  EXPECT_NE(also, std::string::npos) << texts;
  EXPECT_NE(mail, std::string::npos) << texts;
  EXPECT_LT(sign, also);
  EXPECT_LT(also, mail);
  item = Show<zcmEFileMailStep>(10532);
  ASSERT_NE(item, nullptr);
  // The page's items stay inside it; built again without preparing, the
  // numbering runs past four sections.
  EXPECT_GT(item->GetIndentUnit(), 0);
  for (std::size_t i = 0; i < item->GetTextCount(); ++i)
    EXPECT_LE(item->GetText(i)->GetRect().bottom, item->GetPage().bottom);
  EXPECT_EQ(item->BuildPage(), ztr::kTooManySections);

  // Both lists: four sections.
  ASSERT_NO_FATAL_FAILURE(StoreText("FIRST", "Ann"));
  item = Show<zcmEFileMailStep>(10532);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetNextNumber(), 5);
  const std::size_t whole = item->GetTextCount();
  EXPECT_NE(Texts(10532).find("Attach these|The first list's entry|"), std::string::npos);

  // A closing text longer than the page: what fits stays drawn, nothing
  // below the page.
  std::string words;
  for (int i = 0; i < 600; ++i) words += "word ";
  ASSERT_NO_FATAL_FAILURE(StoreText("MIDDLE", words.c_str()));
  item = Show<zcmEFileMailStep>(10532);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetTextCount(), whole - 1);
  for (std::size_t i = 0; i < item->GetTextCount(); ++i)
    EXPECT_LE(item->GetText(i)->GetRect().bottom, item->GetPage().bottom);
  ASSERT_EQ(item->PreparePage(), 0);
  EXPECT_EQ(item->BuildPage(), ztr::kPageFull);
}

// The mailing instructions with both lists and the closing lines, and the
// filed list with both groups, as the user sees them.
TEST_F(EFileStepsTest, TheMailAndFiledListScreensLookLikeTheirPictures) {
  ASSERT_NO_FATAL_FAILURE(StoreText("FIRST", "Ann"));
  ASSERT_NO_FATAL_FAILURE(StoreText("LAST", "Smith"));
  ASSERT_NO_FATAL_FAILURE(StoreText("MIDDLE", "Mail it within three days after the filing center accepts your return."));
  struct Picture {
    std::uint16_t screen;
    const char* name;
  } pictures[] = {{10532, "mail_instructions"}, {10539, "filed_list"}};
  entities.replies["TELEFILE"] = 1;
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    ASSERT_NE(Show<ztrNavItem>(picture.screen), nullptr);
    HWND pane = view->GetPaneWindow();
    ::RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HBITMAP got = wxCaptureWindow(pane);
    ASSERT_NE(got, nullptr);
    ExpectLikeReference(got, std::string(CALVARIN_BUILD_DIR "/efile_") + picture.name + ".png",
                        std::string(CALVARIN_TEST_DATA "/efile/") + picture.name + ".png");
    DeleteObject(got);
  }
}

// The print step with its question answered by the test.
class AskingPrintStep : public zcmEFilePrintStep {
 public:
  using zcmEFilePrintStep::zcmEFilePrintStep;
  int Ask(const std::string& text, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t) override {
    asked.push_back(text);
    return answer;
  }
  std::vector<std::string> asked;
  int answer = IDCUSTOM1 + 1;
};

TEST_F(EFileStepsTest, PrintingTheMailingFormsMarksTheReturnAndPrintsEachCopy) {
  ztrScreenHost host(nullptr);
  {
    // Not marked for printing: nothing printed, but the return is marked.
    AskingPrintStep step(&host, 10529);
    step.PrintMailingForms();
    EXPECT_TRUE(step.asked.empty());
    EXPECT_TRUE(job->printed.empty());
    EXPECT_FALSE(step.IsCompleted());
    EXPECT_TRUE(ztrStepCmd::HasFieldEntry(document->GetFormSet(), zbsId8("MAIN"), zbsId8("FILE1")));
  }
  ASSERT_NO_FATAL_FAILURE(Store("__POR__", 1));
  AskingPrintStep step(&host, 10529);
  step.PrintMailingForms();
  // Two copies of the main form; the table's form not in the return is left out.
  EXPECT_EQ(job->printed, std::vector<std::string>{"forms 2"});
  EXPECT_EQ(step.GetLastCommand(), zcm::kCmdMailingPrinted);
  EXPECT_TRUE(HasVisitedName("TELEFILE"));

  // A return whose forms have no DCN field asks first; its second button
  // stops the print.
  ASSERT_EQ(ztrFiling::SwitchToReturn(0, "ST1"), 0);
  job->printed.clear();
  AskingPrintStep state(&host, 10531);
  state.PrintMailingForms();
  EXPECT_EQ(state.asked.size(), 1u);
  EXPECT_TRUE(job->printed.empty());

  // So does one whose DCN form cannot be made: the failure is no answer.
  ASSERT_EQ(ztrFiling::SwitchToReturn(0, "ST2"), 0);
  AskingPrintStep unmade(&host, 10531);
  zbsStatus status = 0;
  EXPECT_FALSE(unmade.HasDcnField(&status));
  EXPECT_NE(status, 0);
  unmade.PrintMailingForms();
  EXPECT_EQ(unmade.asked.size(), 1u);
  EXPECT_TRUE(job->printed.empty());
}

TEST_F(EFileStepsTest, TheCopyNameDropsOnlyAShortExtension) {
  struct Row {
    const char* file;
    const char* copy;
  } rows[] = {{"smith.tax", "smith-filed.tax"},
              {"smith", "smith-filed.tax"},
              {"a.b", "a.b-filed.tax"},
              {"smith.data", "smith.data-filed.tax"},
              {"my.return.tx", "my.return-filed.tax"},
              {"smith.", "smith-filed.tax"}};
  for (const Row& row : rows) EXPECT_EQ(zcm::FiledCopyName(row.file, "-filed.tax"), row.copy) << row.file;
  EXPECT_EQ(zcm::FillFormat("Owe %s by %s", "$5"), "Owe $5 by %s");
  EXPECT_EQ(zcm::FillFormat("%s", std::string(300, 'x')).size(), 255u);
}

TEST_F(EFileStepsTest, TheFiledCopyGoesToAPrivateFolderOfTheUsersData) {
  const std::string home = testing::TempDir() + "efile_steps_copy";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  document->SetPathName((home + "/smith.tax").c_str());
  EXPECT_EQ(zcmSaveFiledReturnCopy(document.get(), 1), 0);
  EXPECT_EQ(zcmSaveFiledReturnCopy(document.get(), 2), 0);
  const std::string folder = home + "/calvarin/filed";
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((folder + "/smith_FED").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_GT(info.st_size, 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/smith_STATE"));
  // Nothing but the two copies: no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  if (previous != nullptr) setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace fileprinttest
