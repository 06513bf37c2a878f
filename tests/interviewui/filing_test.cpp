// The filing steps: the filed-return check's results and messages, the
// verification of a return before it is filed by the user's choice, the
// filing choice and the filer's name read from the federal return, the
// pending step record, and the filing-step host's command objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <typeinfo>

#include "formlib/status.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/steps/ztrStepCmd.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/interviewui/file_print_fixture.h"
#include "tests/support/compiled_library.h"

namespace fileprinttest {
namespace {

// The check step with its messages recorded.
class CheckStep : public ztrFilingCheckStepCmd {
 public:
  using ztrFilingCheckStepCmd::ztrFilingCheckStepCmd;
  // Stands in for the message box: the caption and text are kept as one "caption|text" entry, and
  // the preset answer is returned as if the user had pressed that button.
  int ShowMessage(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + "|" + text);
    return answer;
  }
  std::vector<std::string> shown;
  // IDOK lets the check go on after a message. Another value, such as the -1 used below, counts as
  // cancelling.
  int answer = IDOK;
};

// The helpers reach a value by return, form and key name. They go through Form, which loads the
// return and creates a missing form, so even a read through Text can add a form to the document.
class FilingTest : public FilePrintTest {
 protected:
  ztfForm* Form(const char* set, const char* name) {
    zbsStatus status = 0;
    auto* formSet = dynamic_cast<ztfFormSet*>(document->GetOrLoadFormSet(&status, set));
    if (formSet == nullptr) return nullptr;
    ztfFormBase* form = dynamic_cast<ztfFormBase*>(formSet->FindFormByName(zbsId8(name)));
    // Only a form that is not there yet is created, so calling Form again with the same names
    // finds the first one. Null comes back when the return itself cannot be loaded.
    if (form == nullptr) form = dynamic_cast<ztfFormBase*>(formSet->CreateNamedForm(&status, zbsId8(name), 0, 0));
    return ztfForm::AsForm(form);
  }
  // The lookup's status is dropped here, so a wrong key shows up only when the returned number is
  // used. The form must not be null.
  std::uint16_t Field(ztfForm* form, const char* key) {
    zbsStatus status = 0;
    return form->FindFieldNumber(zbsId8(key), &status);
  }
  // A failed ASSERT leaves only this helper. The failure is recorded, but the calling test runs on
  // unless it checks for it.
  void StoreText(const char* key, const char* text) {
    ztfForm* form = Form("TELEFILE", "MAIN");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(testsupport::StoreText(form, Field(form, key), 0, text), 0) << key;
  }
  void StoreNumber(const char* key, std::int32_t value) {
    ztfForm* form = Form("TELEFILE", "MAIN");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(testsupport::StoreNumber(form, Field(form, key), 0, value), 0) << key;
  }
  // A missing form, a missing entry and an entry that formats to nothing all read as "", so an
  // expected "" does not tell them apart.
  std::string Text(const char* set, const char* formName, const char* key) {
    ztfForm* form = Form(set, formName);
    zbsStatus status = 0;
    zfdValueCell* cell = form != nullptr ? form->GetValueCellByKey(&status, zbsId8(key), 0, true) : nullptr;
    if (cell == nullptr) return "";  // no entry
    zbsString text;
    (void)cell->Format(text, 3);
    // The cell is given up only after Format has written its text into the local string, which is
    // what the return line reads.
    cell->Release();
    FreeValueCell(cell);
    return text.GetText();
  }
  ztrEntityEFPersistentObj* Entity() {
    zbsStatus status = 0;
    return GetEFPersistentObj(&status, document.get());
  }
  std::string Current() { return document->GetFormSet()->GetName(); }
};

// Runs each result from 1 to 14 through the check step. Result 4, for example, must lead to screen
// 10523, set state 2, leave a record with choice 3 and show nothing. Result 13 ends like result 3,
// but with a message.
TEST_F(FilingTest, TheCheckResultsChooseTheScreenTheStateAndTheRecord) {
  struct Case {
    int result;
    std::uint16_t screen;
    std::int32_t state;
    std::uint32_t record;  // 0: none
    bool message;
  };
  const Case cases[] = {
      {1, 10501, 0, 0, true},   {2, 10501, 0, 0, true},   {3, 10523, 1, 2, false}, {4, 10523, 2, 3, false},
      {5, 10523, 3, 1, false},  {6, 10523, 3, 1, false},  {7, 10523, 0, 0, false}, {8, 10501, 0, 0, true},
      {9, 10501, 0, 0, true},   {10, 10542, 0, 0, false}, {11, 10523, 0, 0, true}, {12, 10523, 0, 0, true},
      {13, 10523, 1, 2, true},  {14, 10501, 0, 0, true},
  };
  for (const Case& c : cases) {
    // A new host for each case, because the host holds the step record. With a shared host the
    // record of result 6 could still be there when result 7 expects none.
    ztrFilingStepHost host(nullptr);
    CheckStep step(&host, 10538);
    filing.result = ztrFiledReturnResult{};
    filing.result.result = c.result;
    filing.result.text = "ST1";
    ztrEntityEFPersistentObj* entity = Entity();
    ASSERT_NE(entity, nullptr);
    // 9 is none of the expected states, so even an expected 0 proves that the step wrote the
    // state. The status text is emptied for the same reason: text found later was put there by
    // this check.
    entity->state = 9;
    entity->statusText.clear();
    EXPECT_EQ(step.CheckFilingEligibility(entity), c.screen) << c.result;
    EXPECT_EQ(entity->state, c.state) << c.result;
    EXPECT_EQ(step.shown.size(), c.message ? 1u : 0u) << c.result;
    const ztrFilingStepRecord* record = host.GetStepRecord();
    // Compares presence with presence. Past this line a null record means that none was expected,
    // so the loop can go on to the next case.
    ASSERT_EQ(record != nullptr, c.record != 0) << c.result;
    if (record == nullptr) continue;
    EXPECT_EQ(record->GetChoice(), c.record) << c.result;
    // GetName(true) gives the federal name and GetName(false) the state name. Choice 1 has both,
    // choice 2 leaves the state name empty and choice 3 leaves the federal name empty.
    EXPECT_EQ(record->GetName(true), c.record == 3 ? "" : "TELEFILE") << c.result;
    EXPECT_EQ(record->GetName(false), c.record == 2 ? "" : "ST1") << c.result;
    // Results 4-6 keep the check's text as the return's filing status text.
    EXPECT_EQ(entity->statusText, c.record == 2 ? "" : "ST1") << c.result;
  }
  EXPECT_EQ(filing.checkedName, "TELEFILE");
}

TEST_F(FilingTest, MessagesJoinTheirTextsAndCancellingKeepsTheAnswer) {
  ztrFilingStepHost host(nullptr);
  CheckStep step(&host, 10538);
  filing.result = ztrFiledReturnResult{};
  filing.result.result = 8;
  EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10501);
  EXPECT_EQ(step.shown.back(),
            "Filing period over|The electronic filing period for this return has ended. Print the return and mail it.");
  // Nothing left to file: an accepted return is called accepted, one the
  // filing service has not answered yet is called sent; neither rejected.
  filing.result.result = 14;
  // The result stays 14 in both rounds. Only the accepted flag picks the wording, and both rounds
  // end at the start screen 10501.
  for (const bool accepted : {true, false}) {
    filing.result.accepted = accepted;
    EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10501);
    EXPECT_EQ(step.shown.back(), accepted ? "Return accepted|The filing center accepted this return."
                                          : "Return already filed|This return was already sent to the filing "
                                            "center; nothing is left to file. Click Check filing status to read "
                                            "its acknowledgement.");
  }
  filing.result.accepted = false;
  // Kind 1 lists the forms, the main return by its label, and goes on to
  // the send screen; cancelled it stays at the start.
  filing.result.kind = 1;
  // The middle entry comes out as "Federal return" while the other two keep their names, so the
  // message shows both the relabelling and the joining of three names.
  filing.result.forms = {"Schedule X", "Form 1040 return", "Form Z"};
  EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10523);
  EXPECT_EQ(step.shown.back(),
            "Forms not accepted|These forms cannot be filed electronically: Schedule X, Federal return and Form Z. "
            "Print the return and mail it instead.");
  step.answer = -1;
  EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10501);
  filing.result.kind = 2;
  // The answer is set back to IDOK, so the 10501 that follows comes from kind 2 and not from the
  // cancelled message before it.
  step.answer = IDOK;
  EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10501);
  // A check that cannot run answers the start without a message.
  filing.checkStatus = zbs::kNoMemory;
  // Screen 10501 alone would prove little, since the call before gave it too. The unchanged
  // message count shows that the failed check stopped before any message.
  const std::size_t shown = step.shown.size();
  EXPECT_EQ(step.CheckFilingEligibility(Entity()), 10501);
  EXPECT_EQ(step.shown.size(), shown);
}

// Commas stand between the names except before the last, which gets "and" without a comma. One
// name stands alone and an empty list gives an empty text.
TEST_F(FilingTest, FormNamesAreJoinedWithCommasAndAnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ztrJoinFormNames(V{}), "");
  EXPECT_EQ(ztrJoinFormNames(V{"A"}), "A");
  EXPECT_EQ(ztrJoinFormNames(V{"A", "B"}), "A and B");
  EXPECT_EQ(ztrJoinFormNames(V{"A", "B", "C", "D"}), "A, B, C and D");
}

// The choice and the state return's name reach the verification through SetEFileState and
// SetStatusText. The effects are then read back from the boxes FILE1 and FILE2, the code STCODE
// and the return left current.
TEST_F(FilingTest, VerificationSetsTheBoxesOfTheChoiceAndChecksTheStateReturn) {
  struct Case {
    std::int32_t choice;
    const char* state;
    std::uint16_t screen;
    const char* file1;
    const char* file2;
    const char* code;
    const char* current;
  };
  // In order: each case finds the boxes as the one before left them.
  const Case cases[] = {
      {1, "ST1", 10523, "X", "", "", "TELEFILE"},  // the state return is never touched
      {3, "ST9", 10538, "X", "X", "", "TELEFILE"},  // no such state return
      {2, "ST1", 10523, "", "X", "S1", "ST1"},
      {3, "ST1", 10523, "X", "X", "S1", "ST1"},
  };
  ASSERT_NE(Form("TELEFILE", "MAIN"), nullptr);
  ASSERT_NE(Form("ST1", "SMAIN"), nullptr);
  // Traced through the cases: choice 1 sets FILE1 only. Choice 3 with ST9 sets both boxes, though
  // that return is missing and STCODE stays empty. Choice 2 must then clear FILE1 and fill in S1,
  // and the last case sets FILE1 again.
  for (const Case& c : cases) {
    zbsStatus loaded = 0;
    // The third case leaves ST1 current, so each round goes back to the federal return first.
    // Otherwise the check of the current return could pass on what an earlier case left.
    ASSERT_EQ(document->SetFormSet(document->GetOrLoadFormSet(&loaded, "TELEFILE")), 0);
    ASSERT_EQ(SetEFileState(c.choice), 0);
    ASSERT_EQ(SetStatusText(c.state), 0);
    std::vector<std::uint32_t> progress;
    zbsStatus status = 0;
    // 10523 is the default handed in and comes back when the verification passes. For ST9 the
    // answer is 10538 instead.
    EXPECT_EQ(ztrFiling::VerifyFilingEligibility(&status, 10523, false,
                                                 [&](std::uint32_t i, std::uint32_t) { progress.push_back(i); }),
              c.screen)
        << c.choice << c.state;
    // This holds for ST9 as well: a missing state return is reported by the screen number, not
    // through the status.
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(Text("TELEFILE", "MAIN", "FILE1"), c.file1) << c.choice << c.state;
    EXPECT_EQ(Text("TELEFILE", "MAIN", "FILE2"), c.file2) << c.choice << c.state;
    EXPECT_EQ(Text("TELEFILE", "MAIN", "STCODE"), c.code) << c.choice << c.state;
    EXPECT_EQ(Current(), c.current) << c.choice << c.state;
    if (std::string(c.current) == "ST1") {
      EXPECT_EQ(Text("ST1", "SMAIN", "SFILE"), "X");
    }
  }
  // A status already set answers the default at once.
  zbsStatus status = 3;
  EXPECT_EQ(ztrFiling::VerifyFilingEligibility(&status, 10540, false, nullptr), 10540);
}

TEST_F(FilingTest, TheFilingChoiceNeedsAFilingMethodAndReadsOneTwoOrThree) {
  zbsStatus status = 0;
  // Without a stored METHOD the choice reads 0 and the status stays 0, so an unanswered question
  // is not an error.
  EXPECT_EQ(ztrFiling::GetFilingChoice(&status, document->GetFormSet()), 0);  // no method
  EXPECT_EQ(status, 0);
  StoreNumber("METHOD", 1);
  // Only 1 and 2 are read as themselves. Any other value tried, here 0 and 7, reads as 3.
  for (const auto& [value, choice] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {0, 3}, {7, 3}}) {
    StoreNumber("CHOICE", value);
    status = 0;
    EXPECT_EQ(ztrFiling::GetFilingChoice(&status, document->GetFormSet()), choice) << value;
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(ztrFiling::IsFilingBoxChecked(document->GetFormSet()));
  zbsStatus written = 0;
  WriteFilingField(&written, document->GetFormSet(), zbsId8("MAIN"), zbsId8("BOX"), true);
  ASSERT_EQ(written, 0);
  EXPECT_TRUE(ztrFiling::IsFilingBoxChecked(document->GetFormSet()));
}

TEST_F(FilingTest, TheFilersNameHasItsInitialOnlyWhenGiven) {
  StoreText("FIRST", "Ada");
  StoreText("LAST", "Lovell");
  StoreText("SSN", "123-45-6789");
  zbsStatus status = 0;
  std::string text;
  ztrFiling::ReadFilerName(&status, &text);
  EXPECT_EQ(status, 0);
  // With no MIDDLE stored there is a single space between the names. Once "K" is stored, the
  // reader itself adds the full stop, giving "Ada K. Lovell".
  EXPECT_EQ(text, "Ada Lovell");
  StoreText("MIDDLE", "K");
  ztrFiling::ReadFilerName(&status, &text);
  EXPECT_EQ(text, "Ada K. Lovell");
  ztrFiling::ReadFilerIdentifier(&status, &text);
  EXPECT_EQ(text, "123-45-6789");
  // On a state return the main return is made current to read it.
  ASSERT_EQ(document->SetFormSet(document->GetOrLoadFormSet(&status, "ST2")), 0);
  ztrFiling::ReadFilerName(&status, &text);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "Ada K. Lovell");
}

// A federal return without its main form has no filer to read: the name
// and the identifier answer 501 (form not found) with empty texts, and a
// status already set is kept as it is.
TEST_F(FilingTest, AReturnWithoutItsMainFormAnswersFormNotFound) {
  StoreText("FIRST", "Ada");
  ztfForm* main = Form("TELEFILE", "MAIN");
  ASSERT_NE(main, nullptr);
  zbsStatus status = 0;
  // From here on the test must not call Form, StoreText or Text for this form, because Form would
  // create MAIN again and the case would be lost.
  main->Delete(&status);
  ASSERT_EQ(status, 0);
  std::string text = "left over";
  ztrFiling::ReadFilerName(&status, &text);
  EXPECT_EQ(status, zfd::kFormNotFound);
  EXPECT_EQ(text, "");
  status = 0;
  text = "left over";
  ztrFiling::ReadFilerIdentifier(&status, &text);
  EXPECT_EQ(status, zfd::kFormNotFound);
  EXPECT_EQ(text, "");
  // The status is deliberately not reset before this call, so it goes in already holding
  // kFormNotFound and must come out the same.
  ztrFiling::ReadFilerName(&status, &text);
  EXPECT_EQ(status, zfd::kFormNotFound);
}

// Choice 1 names both returns, 2 the federal one, 3 the state one, and 4 gives an empty text. A
// name the library does not know adds nothing, which leaves just " only" for NOPE.
TEST_F(FilingTest, TheStepRecordDescribesItsChoiceAndComparesAllThree) {
  zfdFormLibrary* library = document->GetTaxReturn()->GetFormLibrary();
  EXPECT_EQ(ztrFilingStepRecord(1, "TELEFILE", "ST1").Describe(library), "Federal return and State One return");
  EXPECT_EQ(ztrFilingStepRecord(2, "TELEFILE", "anything").Describe(library), "Federal return only");
  EXPECT_EQ(ztrFilingStepRecord(3, "TELEFILE", "ST1").Describe(library), "State One return only");
  EXPECT_EQ(ztrFilingStepRecord(4, "TELEFILE", "ST1").Describe(library), "");
  EXPECT_EQ(ztrFilingStepRecord(3, "", "NOPE").Describe(library), " only");
  const ztrFilingStepRecord record(1, "TELEFILE", "ST1");
  EXPECT_TRUE(record.Equals(ztrFilingStepRecord(1, "TELEFILE", "ST1")));
  EXPECT_FALSE(record.Equals(ztrFilingStepRecord(2, "TELEFILE", "ST1")));
  EXPECT_FALSE(record.Equals(ztrFilingStepRecord(1, "TELEFILE", "ST2")));
  EXPECT_FALSE(record.Equals(ztrFilingStepRecord(1, "OTHER", "ST1")));
}

TEST_F(FilingTest, TheHostMakesTheReturnOfTheScreenCurrentAndItsCommandObject) {
  ASSERT_EQ(SetStatusText("ST1"), 0);
  struct Case {
    std::uint16_t screen;
    const char* current;
    bool check;
  };
  const Case cases[] = {{10528, "ST1", false}, {10527, "TELEFILE", false}, {10531, "ST1", false},
                        {10524, "TELEFILE", false}, {10538, "TELEFILE", true}};
  ztrFilingStepHost host(nullptr);
  for (const Case& c : cases) {
    zbsStatus status = 0;
    // The caller owns the item that the host creates, so the unique_ptr deletes it at the end of
    // each round.
    std::unique_ptr<ztrNavItem> item(host.CreateScreenItem(&status, c.screen));
    ASSERT_NE(item, nullptr) << c.screen;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(item->GetScreenId(), c.screen);
    EXPECT_EQ(Current(), c.current) << c.screen;
    // typeid on a reference to a polymorphic object gives its exact class, so an item of a class
    // derived from ztrStepCmd would not pass as a plain ztrStepCmd.
    const ztrNavItem& made = *item;
    if (c.check) {
      EXPECT_EQ(typeid(made), typeid(ztrFilingCheckStepCmd)) << c.screen;
    } else {
      EXPECT_EQ(typeid(made), typeid(ztrStepCmd)) << c.screen;
    }
  }
  // A state return that cannot be made current gives no item.
  ASSERT_EQ(SetStatusText("ST9"), 0);
  zbsStatus status = 0;
  EXPECT_EQ(host.CreateScreenItem(&status, 10528), nullptr);
}

TEST_F(FilingTest, FormFieldsAreFoundByFormAndKeyAndReturnsSwitchedByName) {
  ASSERT_NE(Form("TELEFILE", "MAIN"), nullptr);
  EXPECT_TRUE(ztrStepCmd::HasFormField(document->GetFormSet(), "MAIN", "FIRST"));
  EXPECT_FALSE(ztrStepCmd::HasFormField(document->GetFormSet(), "MAIN", "NOPE"));
  EXPECT_FALSE(ztrStepCmd::HasFormField(document->GetFormSet(), "SMAIN", "SFILE"));  // another return's form
  EXPECT_FALSE(Form("TELEFILE", "MAIN")->IsLocked());
  // The mode is set to 0 first so that the 1 read below can only come from the switch to ST2.
  ASSERT_EQ(SetInterviewModeValue(0, document.get()), 0);
  EXPECT_EQ(ztrFiling::SwitchToReturn(0, "ST2"), 0);
  EXPECT_EQ(Current(), "ST2");
  EXPECT_EQ(GetInterviewModeValue(document.get()), 1);
  EXPECT_EQ(ztrFiling::SwitchToReturn(7, "TELEFILE"), 7);  // a status set stops it
  EXPECT_EQ(Current(), "ST2");
  EXPECT_NE(ztrFiling::SwitchToReturn(0, "NOPE"), 0);
}

}  // namespace
}  // namespace fileprinttest
