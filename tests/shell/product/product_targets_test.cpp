// The product's variants of the document's targets over a started
// application: the filing question before a form is removed, and the
// product's Form Errors window.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "efile/filing/zefEntityStatus.h"
#include "efile/formats/zefReply.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweErrorSummary.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/znvFormErrorsView.h"
#include "interviewui/view/ztrButtonBar.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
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

namespace {

std::unique_ptr<zefReply> Rejected(const std::string& formSet) {
  auto reply = std::make_unique<zefReply>();
  reply->kind = zefKind::kStatus;
  reply->formSetName = formSet;
  reply->rejectCount = 2;
  EXPECT_EQ(reply->AddReject({"000510", "F1040", "0001", "0003", "Form 1040", "Your social security number",
                              "The SSN does not match the name on file.", "Check the SSN against your card."}),
            0);
  EXPECT_EQ(reply->AddReject({"000612", "F1040", "0001", "NOSUCH", "Form 1040", "Line 99", "Unknown line.", ""}), 0);
  return reply;
}

// While the interview shows, Review > Error List stays grey until the tax
// authority rejected the return; then it lists the rejects, and choosing
// one leaves the interview for the field it names.
TEST_F(StartupTest, ARejectedReturnsErrorListGoesToTheRejectedField) {
  WriteIni("[Cache]\nBuild=Yes\n");
  ASSERT_TRUE(Start({}));
  auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(ztpIsInterviewShowing(document));
  auto* summary = dynamic_cast<ztpErrorSummary*>(document->GetTargets()->FindTarget("znvErrorSummary"));
  ASSERT_NE(summary, nullptr);
  struct Probe : afxCmdUI {
    void Enable(bool on) override { enabled = on ? 1 : 0; }
    void SetText(const char*) override {}
    int enabled = -1;
  };
  auto enabled = [&] {
    Probe probe;
    probe.m_nID = kZweCmdErrorSummary;
    (void)probe.DoUpdate(summary, false);
    return probe.enabled;
  };
  EXPECT_EQ(enabled(), 0);
  const std::string federal = document->GetMainFormSetName();
  ASSERT_EQ(AddEFileReply(document->GetReturn(), Rejected(federal)), 0);
  EXPECT_EQ(enabled(), 1);
  EXPECT_TRUE(summary->OnCmdMsg(kZweCmdErrorSummary, CN_COMMAND, nullptr, nullptr));
  Pump();
  ztpRejectSummary* rejects = summary->GetRejects();
  ASSERT_NE(rejects, nullptr);
  ASSERT_NE(rejects->GetWindow(), nullptr);
  EXPECT_EQ(summary->GetWindow(), nullptr);  // the forms' own list stays closed
  ASSERT_EQ(rejects->GetCount(), 2);
  // The field's words, a colon, then the filing center's sentences.
  EXPECT_NE(rejects->GetTexts()[0].find(
                "social security number: The SSN does not match the name on file. Check the SSN against your card."),
            std::string::npos)
      << rejects->GetTexts()[0];
  EXPECT_EQ(rejects->GetTexts()[1], "Form 1040, Line 99: Unknown line");
  ztfFormBase* form = rejects->GetEntries()[0].form;
  ASSERT_NE(form, nullptr);
  zbsStatus status = 0;
  EXPECT_EQ(rejects->GetEntries()[0].field, form->FindFieldNumber(zbsId8("SSN"), &status));
  // The interview made way for the forms; choosing the reject shows the
  // form at its field.
  EXPECT_FALSE(ztpIsInterviewShowing(document));
  EXPECT_NE(rejects->GetWindow(), nullptr);
  ASSERT_EQ(rejects->GoToEntry(0), 0);
  Pump();
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ASSERT_EQ(form->GetCurrentField(&field, &row), 0);
  EXPECT_EQ(field, rejects->GetEntries()[0].field);
  // Filed again, the rejects are answered: the list stays grey in the
  // interview.
  ASSERT_EQ(SetEFileFormSetState(document->GetReturn(), federal, 4), 0);
  ASSERT_EQ(SetInterviewModeValue(1, document), 0);
  EXPECT_EQ(enabled(), 0);
}

// The filing center counts a form's copies from 1: the return numbers the
// copies of a W-2 or a Schedule C from 1 and its only Form 1040 0. Each
// reject of the Error List goes to the copy it names; a copy the return
// does not have, or a text that is not a number, goes to none (the
// filing center's words say where).
TEST_F(StartupTest, TheErrorListTakesEachRejectToTheCopyItNames) {
  WriteIni("[Cache]\nBuild=Yes\n");
  ASSERT_TRUE(Start({}));
  auto* document = dynamic_cast<ztfDocument*>(app->GetActiveDocument());
  ASSERT_NE(document, nullptr);
  const std::string federal = document->GetMainFormSetName();
  auto* set = dynamic_cast<ztfFormSet*>(document->GetReturn()->FindFormSet(federal.c_str()));
  ASSERT_NE(set, nullptr);
  zbsStatus status = 0;
  ztfForm* w2[2] = {};
  ztfForm* schc[2] = {};
  for (std::uint16_t copy = 1; copy <= 2; ++copy) {
    w2[copy - 1] = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("W2"), copy, 0));
    schc[copy - 1] = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("SCHC"), copy, 0));
    ASSERT_EQ(status, 0);
    ASSERT_NE(w2[copy - 1], nullptr);
    ASSERT_NE(schc[copy - 1], nullptr);
  }
  ztfForm* main = ztfForm::AsForm(set->FindForm(zbsId8("F1040"), 0));
  ASSERT_NE(main, nullptr);
  struct Row {
    const char* form;
    const char* copy;
    ztfForm* goesTo;
  };
  const Row rows[] = {
      {"W2", "1", w2[0]},       {"W2", "2", w2[1]},      {"W2", "0002", w2[1]}, {"W2", "0", w2[0]},
      {"W2", "", w2[0]},        {"W2", "3", nullptr},    {"W2", "abc", nullptr}, {"W2", "99999", nullptr},
      {"W2", "65537", nullptr}, {"SCHC", "1", schc[0]},  {"SCHC", "2", schc[1]}, {"SCHC", "2x", nullptr},
      {"F1040", "1", main},     {"F1040", "2", nullptr},
  };
  auto reply = std::make_unique<zefReply>();
  reply->kind = zefKind::kStatus;
  reply->formSetName = federal;
  for (const Row& row : rows) {
    const std::string words = std::string(row.form) + " copy [" + row.copy + "]";
    ASSERT_EQ(reply->AddReject({"000510", row.form, row.copy, "0001", words.c_str(), "Line 1", "Wrong.", ""}), 0);
  }
  reply->rejectCount = static_cast<std::uint16_t>(std::size(rows));
  ASSERT_EQ(AddEFileReply(document->GetReturn(), std::move(reply)), 0);
  auto* summary = dynamic_cast<ztpErrorSummary*>(document->GetTargets()->FindTarget("znvErrorSummary"));
  ASSERT_NE(summary, nullptr);
  EXPECT_TRUE(summary->OnCmdMsg(kZweCmdErrorSummary, CN_COMMAND, nullptr, nullptr));
  Pump();
  ztpRejectSummary* rejects = summary->GetRejects();
  ASSERT_NE(rejects, nullptr);
  ASSERT_EQ(rejects->GetEntries().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(std::string(rows[i].form) + " copy \"" + rows[i].copy + "\"");
    EXPECT_EQ(rejects->GetEntries()[i].form, rows[i].goesTo);
    if (rows[i].goesTo == nullptr) {
      EXPECT_EQ(rejects->GetTexts()[i].rfind(std::string(rows[i].form) + " copy [" + rows[i].copy + "]", 0), 0u)
          << rejects->GetTexts()[i];
    }
  }
  // Choosing the reject of the second W-2 shows that copy at its field.
  ASSERT_EQ(rejects->GoToEntry(1), 0);
  Pump();
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  ASSERT_EQ(w2[1]->GetCurrentField(&field, &row), 0);
  EXPECT_EQ(field, 1);
}

}  // namespace
