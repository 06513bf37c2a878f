// The interview command base's switching between the interview and the
// forms over a small return (FED offers the interview, ST is a state return
// without one) with a fake interview view: the start path by kind of
// return, a return left elsewhere, Guide Me handled by the federal start
// component, a failed resume putting the mode back, leaving for the forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interviewui/navigation_fixture.h"

namespace {

// What the fake view was asked, in order: a screen ("S<id> <form set>"), a
// screen at a field ("P<id> field <n>") or the component's own field item
// ("F field <n>").
class SwitchView : public ztrInterviewView {
 public:
  SwitchView(ztrCmdBase* base, std::vector<std::string>* log, int kind, zbsStatus failure)
      : m_base(base), m_log(log), m_kind(kind), m_failure(failure) {}
  zbsStatus ShowScreen(std::uint16_t screen, std::uint32_t, std::uint32_t, std::uint32_t, zinInterviewNode*) override {
    m_log->push_back("S" + std::to_string(screen) + " " + m_base->GetDocument()->GetCurrentFormSetName());
    m_current = screen;
    return m_failure;
  }
  zbsStatus ShowScreenAtField(std::uint16_t screen) override {
    ztfFormBase* form = nullptr;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    m_base->GetPromptField(&form, &field, &row);
    m_log->push_back("P" + std::to_string(screen) + " field " + std::to_string(field) + (form ? "" : " no form"));
    return 0;
  }
  int GetComponentKind() override { return m_kind; }
  zbsStatus GoToFieldItem(ztfFormBase*, std::uint16_t field, std::uint16_t) override {
    m_log->push_back("F field " + std::to_string(field) + (m_base->IsBusyDialogShown() ? " busy" : ""));
    return 0;
  }
  int GetItemMode() override { return 1; }
  int HandleNode(ztfTreeNode*) override { return 0; }
  std::uint16_t ScreenOfNode(ztfTreeNode*) override { return 0; }
  std::uint16_t GetCurrentScreen() override { return m_current; }

 private:
  ztrCmdBase* m_base;
  std::vector<std::string>* m_log;
  int m_kind;
  zbsStatus m_failure;
  std::uint16_t m_current = 0;
};

class SwitchMaker : public ztrInterviewMaker {
 public:
  std::unique_ptr<ztrInterviewView> CreateInterviewView(zbsStatus*, ztrCmdBase* base) override {
    return std::make_unique<SwitchView>(base, &log, kind, failure);
  }
  std::unique_ptr<ztrNavigationMap> CreateNavigationMap(ztrCmdBase*) override { return nullptr; }
  std::unique_ptr<ztfDataObjectSource> CreateScreenTextSource(ztrCmdBase*, ztfFormSetBase*) override {
    return nullptr;
  }
  std::vector<std::string> log;
  int kind = 1;
  zbsStatus failure = 0;
};

class InterviewSwitchTest : public navigationtest::NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    if (HasFatalFailure()) return;
    (void)ztrSetInterviewMaker(&maker);
    ASSERT_NO_FATAL_FAILURE(ReplaceBase());
  }
  SwitchMaker maker;
};

TEST_F(InterviewSwitchTest, LeavingRecordsTheReturnAndShowsTheMainFormWithoutAnActiveForm) {
  ASSERT_EQ(base->GoToScreen(10201, nullptr, 1), 0);
  ASSERT_EQ(SetInterviewScreen(10201, "FED", document.get()), 0);  // as the view saves it
  ASSERT_NE(GetInterviewModeValue(document.get()), 0);
  ASSERT_EQ(document->GetFormSet()->GetActiveForm(), nullptr);
  ASSERT_EQ(base->LeaveInterview(true), 0);
  EXPECT_EQ(base->GetInterviewView(), nullptr);
  EXPECT_EQ(GetInterviewModeValue(document.get()), 0);
  EXPECT_EQ(GetInterviewStartName(document.get()), "FED");
  ASSERT_EQ(document->shown.size(), 1u);
  EXPECT_EQ(document->shown[0].form, document->GetMainForm());
  EXPECT_EQ(base->LeaveInterview(true), ztr::kUnavailable);
  EXPECT_EQ(document->shown.size(), 1u);

  // Back to the same screen of the same return.
  ASSERT_TRUE(base->OnCmdMsg(ztr::kCmdGoBackToInterview, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(maker.log, (std::vector<std::string>{"S10201 FED", "S10201 FED"}));
}

TEST_F(InterviewSwitchTest, LeftFromTheStateReturnTheFederalReturnTakesTheStartScreen) {
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  ASSERT_EQ(SetInterviewModeValue(1, document.get()), 0);
  ASSERT_EQ(SetInterviewScreen(10607, "ST", document.get()), 0);
  ASSERT_EQ(base->LeaveInterview(true), 0);
  EXPECT_EQ(GetInterviewStartName(document.get()), "ST");
  navigation->GoToFederal();
  ASSERT_EQ(document->GetCurrentFormSetName(), "FED");
  ASSERT_EQ(SetInterviewScreen1(10300, "FED", document.get()), 0);
  // No field is selected: neither the saved screen nor Guide Me.
  ASSERT_FALSE(base->CanGuideMe());
  ASSERT_TRUE(base->OnCmdMsg(ztr::kCmdGoBackToInterview, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(maker.log, std::vector<std::string>{"S98 FED"});
  std::uint16_t first = 0;
  std::string name;
  GetInterviewScreen1(&first, &name, document.get());
  EXPECT_EQ(first, 98);
  EXPECT_EQ(name, "FED");
  EXPECT_FALSE(base->IsBusyDialogShown());
}

TEST_F(InterviewSwitchTest, AStateReturnWithoutInterviewStartsAtItsStateScreen) {
  // Only the federal return's flag opens the way back; ST has no interview.
  ASSERT_NO_FATAL_FAILURE(MakeStateCurrent());
  ASSERT_EQ(SetInterviewModeValue(0, document.get()), 0);  // a new return starts in the interview
  ASSERT_TRUE(base->CanGoBackToInterview());
  ASSERT_TRUE(base->OnCmdMsg(ztr::kCmdGoBackToInterview, CN_COMMAND, nullptr, nullptr));
  std::uint16_t second = 0;
  std::string name;
  GetInterviewScreen2(&second, &name, document.get());
  EXPECT_EQ(second, ztr::kScreenStateNoInterview);
  EXPECT_EQ(name, "ST");
  EXPECT_EQ(maker.log, std::vector<std::string>{"S10607 ST"});
}

TEST_F(InterviewSwitchTest, AFailedResumePutsTheModeBack) {
  ASSERT_EQ(SetInterviewScreen(10201, "FED", document.get()), 0);
  ASSERT_EQ(SetInterviewStartName(document.get(), "FED"), 0);
  ASSERT_EQ(SetInterviewModeValue(0, document.get()), 0);
  maker.failure = 5;
  ASSERT_TRUE(base->OnCmdMsg(ztr::kCmdGoBackToInterview, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(maker.log, std::vector<std::string>{"S10201 FED"});
  EXPECT_EQ(GetInterviewModeValue(document.get()), 0);
}

TEST_F(InterviewSwitchTest, GuideMeGoesToTheFieldsQuestion) {
  ztfFormBase* form = document->GetMainForm();
  ASSERT_NE(form, nullptr);
  // Closed interview: the interview start screen at the field.
  ASSERT_EQ(base->GoToInterviewItem(form, 1, 0), 0);
  // The federal start component takes it itself, with no busy notice.
  maker.kind = 2;
  ASSERT_NO_FATAL_FAILURE(ReplaceBase());
  ASSERT_EQ(base->GoToScreen(98, nullptr, 1), 0);
  ASSERT_EQ(base->GoToInterviewItem(form, 1, 0), 0);
  EXPECT_EQ(maker.log, (std::vector<std::string>{"P98 field 1", "S98 FED", "F field 1"}));
  ztfFormBase* prompt = nullptr;
  std::uint16_t field = 9;
  std::uint16_t row = 9;
  base->GetPromptField(&prompt, &field, &row);
  EXPECT_EQ(prompt, nullptr);
  EXPECT_EQ(field, 0);
}

}  // namespace
