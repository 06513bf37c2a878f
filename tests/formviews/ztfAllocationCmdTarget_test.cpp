// The allocation target over the ALLOC library: registration by the
// document through its form-set target hook, allocation texts through the allocation record (the second
// field, the first field, the first row, and "T" without the form), the
// field questions, split statements, the TSJ commands and the tip of the
// allocation button. The default library carries no allocation records.
#include "formviews/ztfAllocationCmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winini/profile.h"
#include "shell/framework/zafMessageBox.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/formset_targets.h"
#include "tests/support/tempdir.h"

namespace {

enum : std::uint16_t { kWages = 1, kOther, kName, kSplitAmt, kCount };
enum : std::uint16_t { kWho1 = 1, kWho2 };

class Probe : public afxCmdUI {
 public:
  bool enabled = false;
  int check = -1;
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  void SetCheck(int c) override { check = c; }
};

class AllocationTest : public formviewtest::FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return ALLOC_FORMS_LIBRARY; }
  void SetUp() override {
    FormWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ztfHasAllocationRecords(document->GetFormSet()));
    target = static_cast<ztfAllocationCmdTarget*>(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName));
    ASSERT_NE(target, nullptr);
    zbsStatus status = 0;
    alloc = ztfForm::AsForm(static_cast<ztfFormSet*>(document->GetFormSet())->CreateFormCopy(&status, zbsId8("ALLOC"), 0, 0));
    ASSERT_NE(alloc, nullptr);
  }
  void SetActive(std::uint16_t field, std::uint16_t row = 0) {
    document->GetFormSet()->SetActiveForm(form);
    form->SetCurrentField(field, row);
  }
  std::string TextOf(std::uint16_t field, std::uint16_t row = 0) {
    std::string text;
    EXPECT_EQ(target->GetAllocationText(&text, form, field, row), 0);
    return text;
  }
  Probe Update(UINT id) {
    Probe ui;
    ui.m_nID = id;
    ui.DoUpdate(target, true);
    return ui;
  }

  testsupport::FormSetTargets formSetTargets;
  ztfAllocationCmdTarget* target = nullptr;
  ztfForm* alloc = nullptr;
};

TEST_F(AllocationTest, TextComesFromTheAllocationRecord) {
  EXPECT_EQ(TextOf(kOther), "T");  // neither allocation form exists
  ASSERT_EQ(testsupport::StoreText(alloc, kWho1, 1, "J"), 0);
  EXPECT_EQ(TextOf(kWages, 3), "J");  // the first field at row 1
  ASSERT_EQ(testsupport::StoreText(alloc, kWho1, 3, "S"), 0);
  EXPECT_EQ(TextOf(kWages, 3), "S");  // the first field at the row
  ASSERT_EQ(testsupport::StoreText(alloc, kWho2, 3, "T"), 0);
  EXPECT_EQ(TextOf(kWages, 3), "T");  // the second field wins
  std::string text;
  EXPECT_EQ(target->GetAllocationText(&text, form, kName, 0), zfd::kNotFound);  // no record
  EXPECT_EQ(text, " ");
  SetActive(kWages, 3);
  ASSERT_EQ(target->GetAllocationText(&text, nullptr, 0, 0), 0);  // the active position
  EXPECT_EQ(text, "T");
}

TEST_F(AllocationTest, FieldQuestionsAndSplitStatements) {
  EXPECT_TRUE(target->IsAllocatableField(form, kWages));
  EXPECT_FALSE(target->IsAllocatableField(form, kName));
  EXPECT_TRUE(target->IsAmountField(form, kWages));
  EXPECT_FALSE(target->IsAmountField(form, kName));
  EXPECT_TRUE(target->IsAmountField(form, kCount));  // types 10-12 are amounts
  EXPECT_TRUE(target->CanSplit(form, kSplitAmt, 0));
  EXPECT_FALSE(target->CanSplit(form, kWages, 0));  // refers to no split-statement form
  EXPECT_FALSE(target->HasSplitStatement(form, kSplitAmt, 0));
  ztfFormBase* statement = nullptr;
  ASSERT_EQ(target->FindSplitStatement(form, kSplitAmt, 0, true, &statement), 0);
  ASSERT_NE(statement, nullptr);
  EXPECT_TRUE(target->HasSplitStatement(form, kSplitAmt, 0));
  // On the statement itself nothing splits; its allocatable fields get the mark.
  ztfForm* split = ztfForm::AsForm(statement);
  EXPECT_FALSE(target->CanSplit(split, 1, 0));
  EXPECT_EQ(target->GetMarkKind(split, 1), kZtfAllocationMark);
  EXPECT_EQ(target->GetMarkKind(split, 2), 0);
  EXPECT_EQ(target->GetMarkKind(form, kWages), 0);
}

TEST_F(AllocationTest, TsjCommandsFollowTheActiveField) {
  ASSERT_EQ(testsupport::StoreText(alloc, kWho2, 2, "S"), 0);
  SetActive(kWages, 2);
  EXPECT_TRUE(Update(kZtfCmdTaxpayer).enabled);
  EXPECT_EQ(Update(kZtfCmdTaxpayer).check, 0);
  EXPECT_EQ(Update(kZtfCmdSpouse).check, 1);
  EXPECT_FALSE(Update(kZtfCmdSplitStatement).enabled);
  ASSERT_TRUE(target->OnCmdMsg(kZtfCmdJoint, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(TextOf(kWages, 2), "J");
  EXPECT_EQ(Update(kZtfCmdJoint).check, 1);
  SetActive(kName);
  EXPECT_FALSE(Update(kZtfCmdTaxpayer).enabled);
  SetActive(kSplitAmt);
  EXPECT_TRUE(Update(kZtfCmdSplitStatement).enabled);
  ASSERT_TRUE(target->OnCmdMsg(kZtfCmdSplitStatement, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(target->HasSplitStatement(form, kSplitAmt, 0));
  EXPECT_FALSE(Update(kZtfCmdTaxpayer).enabled);  // split: no letter
}

TEST_F(AllocationTest, TipOnTheThirdClickUntilSuppressed) {
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", root.c_str());
  std::vector<std::string> texts;
  responder.AnswerWith(kMessageBoxTemplate, [&texts](HWND box) {
    char text[1024] = {};
    GetDlgItemText(box, kMessageBoxText, text, sizeof text);
    texts.push_back(text);
    CheckDlgButton(box, kMessageBoxCheck, BST_CHECKED);  // don't show again
    SendMessage(box, WM_COMMAND, MAKEWPARAM(kMessageBoxFirstButton, BN_CLICKED), 0);
  });
  SetActive(kWages);
  target->OnAllocationButtonClick();
  target->OnAllocationButtonClick();
  EXPECT_TRUE(texts.empty());
  target->OnAllocationButtonClick();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("typing T, S or J directly"), std::string::npos) << texts[0];
  EXPECT_TRUE(target->IsTipSuppressed());
  EXPECT_EQ(target->GetTipCounter(), 0);
  EXPECT_EQ(GetPrivateProfileInt("Preferences", "TSJShowTip", 1, "TPRWIN98.INI"), 0);
  for (int i = 0; i < 6; ++i) target->OnAllocationButtonClick();
  EXPECT_EQ(texts.size(), 1u);
}

// The default library has no allocation records: no target, so every
// allocation question answers no.
class NoAllocationTest : public formviewtest::FormWindowTest {
 protected:
  testsupport::FormSetTargets formSetTargets;
};

TEST_F(NoAllocationTest, DefaultLibraryRegistersNoAllocationTarget) {
  EXPECT_FALSE(ztfHasAllocationRecords(document->GetFormSet()));
  EXPECT_EQ(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName), nullptr);
}

// Without the form-set target hook the document registers no target, even
// over a library with allocation records.
class NoTargetHookTest : public formviewtest::FormWindowTest {
 protected:
  const char* LibraryFolder() const override { return ALLOC_FORMS_LIBRARY; }
};

TEST_F(NoTargetHookTest, DocumentRegistersNoAllocationTarget) {
  ASSERT_EQ(ztfGetFormSetTargetHook(), nullptr);
  EXPECT_TRUE(ztfHasAllocationRecords(document->GetFormSet()));
  EXPECT_EQ(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName), nullptr);
}

}  // namespace
