// The product's variants of the document's targets over a started
// application: the filing question before a form is removed, and the
// product's Form Errors window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formviews/zfmFormCommands.h"
#include "formviews/zweErrorSummary.h"
#include "interviewui/view/znvFormErrorsView.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrButtonBar.h"
#include "interview/ztrEntities.h"
#include "shell/product/ztpProductTargets.h"
#include "tests/shell/product/startup_fixture.h"

namespace {

using producttest::StartupTest;

// The filing replies of a return that was filed and not yet acknowledged;
// the filing question is answered as told and kept.
class FiledReturnServices : public ztrEntityServices {
 public:
  explicit FiledReturnServices(ztrEntityServices* real) : m_real(real) {}
  ztrEntityDocument* GetActiveTaxDocument() override { return m_real->GetActiveTaxDocument(); }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string&) override {
    *status = 0;
    return ztr::kFiledNotAcknowledged;
  }
  ztrAnswer AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override { return ztrAnswer::kCancel; }
  void PostCommandToMainWnd(std::uint16_t) override {}
  std::vector<std::string> asked;
  ztrAnswer answer = ztrAnswer::kNo;

 private:
  ztrEntityServices* m_real;
};

TEST_F(StartupTest, RemovingAFormOfAFiledReturnAsksTheFilingQuestionFirst) {
  WriteIni("[Cache]\nBuild=Yes\n");
  ASSERT_TRUE(Start({}));
  // A new return opens in the interview; these commands work on its forms.
  ::SendMessage(app->GetMainWnd(), WM_COMMAND, ztr::kCmdGoToForms, 0);
  Pump();
  auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  ASSERT_NE(SetEFileChangeWarning(1, document), nullptr);
  document->SetActiveForm(MainForm());  // the form window's activation, taken off the queue by Start
  FiledReturnServices filed(ztrGetEntityServices());
  ztrEntityServices* previous = ztrSetEntityServices(&filed);
  zafNamedTarget* remove = document->GetTargets()->FindTarget("zfmRemoveForm");
  ASSERT_NE(dynamic_cast<ztpRemoveForm*>(remove), nullptr);

  // No keeps the form: the removal itself never runs.
  EXPECT_TRUE(remove->OnCmdMsg(kZfmCmdRemoveForm, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(filed.asked.size(), 1u);
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(MainForm(), nullptr);

  // Yes goes on to the removal, which refuses the return's main form.
  filed.answer = ztrAnswer::kYes;
  ASSERT_NE(SetEFileChangeWarning(1, document), nullptr);
  EXPECT_TRUE(remove->OnCmdMsg(kZfmCmdRemoveForm, CN_COMMAND, nullptr, nullptr));
  Pump();
  EXPECT_EQ(filed.asked.size(), 2u);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_NE(MainForm(), nullptr);
  (void)ztrSetEntityServices(previous);
}

TEST_F(StartupTest, TheErrorListOpensAsTheProductsFormErrorsWindow) {
  WriteIni("[Cache]\nBuild=Yes\n");
  ASSERT_TRUE(Start({}));
  // A new return opens in the interview; these commands work on its forms.
  ::SendMessage(app->GetMainWnd(), WM_COMMAND, ztr::kCmdGoToForms, 0);
  Pump();
  auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  auto* summary = dynamic_cast<znvErrorSummary*>(document->GetTargets()->FindTarget("znvErrorSummary"));
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->OnCmdMsg(kZweCmdErrorSummary, CN_COMMAND, nullptr, nullptr));
  Pump();
  auto* window = dynamic_cast<znvFormErrorsView*>(summary->GetWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetButtonBar(), nullptr);
  EXPECT_EQ(window->GetButtonBar()->GetButtonCount(), 2u);
  EXPECT_EQ(window->GetCaption(), "Form Errors");
  ASSERT_TRUE(window->OnCmdMsg(zweErrorSummaryView::kClose, CN_COMMAND, nullptr, nullptr));
  Pump();
  EXPECT_EQ(summary->GetWindow(), nullptr);
}

}  // namespace
