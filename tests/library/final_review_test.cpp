// The reviews of the default library's final review, run over returns the
// way the review list runs them: a condition set over the federal form set,
// one condition node per review, evaluated with the error list. "Errors and
// missing entries" lists the error list's entries and asks for what a
// return lacks; "Tips" points at savings. An item goes once it is mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcReview.h"
#include "calc/zCalcScriptContext.h"
#include "calc/ztfConditionSet.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "tests/library/default_return.h"

namespace {

// The error list as the review reads it: the diagnostics the formulas
// recorded, each shown as "[code] text".
class ErrorList : public zCalcEntryTable {
 public:
  explicit ErrorList(const DiagnosticList& list) : m_list(list) {}
  ztfFormSetBase* SetOwnerFilter(ztfFormSetBase* formSet) override {
    ztfFormSetBase* previous = m_filter;
    m_filter = formSet;
    return previous;
  }
  std::uint16_t GetEntryCount() override { return static_cast<std::uint16_t>(m_list.entries.size()); }
  zbsStatus GetEntryPlace(std::uint16_t i, ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) override {
    const zCalcDiagnostic& d = m_list.entries.at(i);
    *form = d.form;
    *field = d.field;
    *row = d.row;
    return 0;
  }
  zbsStatus GetEntryText(std::uint16_t i, std::uint16_t, zbsString& text) override {
    const zCalcDiagnostic& d = m_list.entries.at(i);
    return text.SetText(("[" + std::to_string(d.code) + "] " + d.text).c_str());
  }

 private:
  const DiagnosticList& m_list;
  ztfFormSetBase* m_filter = nullptr;
};

class FinalReview : public DefaultReturnTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DefaultReturnTest::SetUp());
    zCalcInstallConditionScripts(&errors, nullptr);
  }
  void TearDown() override {
    zCalcInstallConditionScripts(nullptr, nullptr, true);
    DefaultReturnTest::TearDown();
  }

  // What review `index` finds: "FIELD:value" for each item about a field
  // of Form 1040 (value 0 a tip, 1 a missing entry, 2 an error) and
  // "[code]" for each entry of the error list, in the review's order.
  std::vector<std::string> Run(std::uint16_t index) {
    zbsStatus st = 0;
    ztfConditionSet reviews(&st, set, set->GetFormDefinition(), set, nullptr);
    EXPECT_EQ(st, 0);
    std::unique_ptr<ztfConditionNode> review = reviews.CreateNode(&st, index);
    EXPECT_NE(review, nullptr);
    std::vector<std::string> found;
    if (review == nullptr) return found;
    review->Evaluate(&st, true);
    EXPECT_EQ(st, 0);
    Collect(review.get(), &found);
    return found;
  }
  void Collect(ztfTreeNode* node, std::vector<std::string>* found) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      ztfTreeNode* child = node->GetChild(i);
      if (auto* item = dynamic_cast<zCalcNode2602*>(child)) {
        EXPECT_EQ(item->FindTarget(), Form("F1040", 0)) << item->GetNameText().GetText();
        found->push_back(FieldName(item->GetFirst()) + ":" + std::to_string(item->GetValue()));
        topics.push_back(item->GetTopic() != nullptr ? item->GetTopic()->GetText() : "");
      } else if (auto* entry = dynamic_cast<zouNode2603*>(child)) {
        const std::string text = entry->GetNameText().GetText();
        found->push_back(text.substr(0, text.find(']') + 1));
      }
      Collect(child, found);
    }
  }
  std::string FieldName(std::uint16_t field) {
    ztfForm* form = Form("F1040", 0);
    for (const char* name : {"FNAME", "LNAME", "ADDR", "CITY", "SPLNAME", "L22", "L68", "L23", "PECYOU", "L66A"}) {
      if (Field(form, name) == field) return name;
    }
    return "field " + std::to_string(field);
  }

  ErrorList errors{diagnostics};
  std::vector<std::string> topics;  // of the items found, in order
};

TEST_F(FinalReview, TheFederalSetOffersTwoReviews) {
  zbsStatus st = 0;
  ztfConditionSet reviews(&st, set, set->GetFormDefinition(), set, nullptr);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(reviews.GetCount(), 2);
  EXPECT_STREQ(reviews.GetName(0).GetText(), "ERRORS");
  EXPECT_STREQ(reviews.GetName(1).GetText(), "TIPS");
  std::unique_ptr<ztfConditionNode> errorsReview = reviews.CreateNode(&st, 0);
  ASSERT_NE(errorsReview, nullptr);
  EXPECT_STREQ(errorsReview->GetText().GetText(), "Errors and missing entries");
}

TEST_F(FinalReview, ErrorsAndMissingEntriesFollowTheReturn) {
  // Married filing separately without the spouse's name or anybody's
  // number, no address and no income: the error list's entries (the
  // missing SSN) come first, then the items in the review's order.
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=3 F1040.FNAME=Ann"));
  ASSERT_EQ(Drain(), 0);
  std::vector<std::string> found = Run(0);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), "[27]");  // a required entry the formulas check
  found.erase(found.begin(), std::find_if(found.begin(), found.end(), [](const std::string& s) { return s[0] != '['; }));
  EXPECT_EQ(found, (std::vector<std::string>{"LNAME:1", "ADDR:1", "CITY:1", "SPLNAME:1", "L22:2"}));
  // Each names the interview topic that asks for the entry.
  EXPECT_EQ(topics, (std::vector<std::string>{"PERSONAL", "PERSONAL", "PERSONAL", "FILING", "INCOME"}));

  ASSERT_NO_FATAL_FAILURE(Enter("F1040.LNAME=Example F1040.ADDR=1_Main F1040.CITY=Town F1040.SPLNAME=Example "
                                "F1040.SSN=123456789 F1040.SPSSN=987654321 W2#1.BOX1=30000 W2#1.EIN=123456789"));
  ASSERT_EQ(Drain(), 0);
  // Nothing withheld: tax is owed, which is no error of the return but a
  // note among the tips.
  EXPECT_EQ(Run(0), std::vector<std::string>{});
  EXPECT_EQ(Run(1), (std::vector<std::string>{"L68:0", "L23:0", "PECYOU:0", "L68:0"}));
}

TEST_F(FinalReview, TipsFollowTheReturn) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 W2#1.BOX1=30000 W2#1.BOX2=9000"));
  ASSERT_EQ(Drain(), 0);
  // Wages without an IRA deduction, no campaign answer, and a refund.
  EXPECT_EQ(Run(1), (std::vector<std::string>{"L23:0", "PECYOU:0", "L66A:0"}));
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.L23=2000 F1040.PECYOU=2 W2#1.BOX2=1000"));
  ASSERT_EQ(Drain(), 0);
  // Now more than $1,000 is owed: pay it, and a new Form W-4.
  EXPECT_EQ(Run(1), (std::vector<std::string>{"L68:0", "L68:0"}));
}

}  // namespace
