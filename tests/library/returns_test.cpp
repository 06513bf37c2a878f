// Whole 1998 returns recalculated through the default form library, the
// rows of return_cases.h entered on the forms.
#include <gtest/gtest.h>

#include "tests/library/default_return.h"
#include "tests/library/return_cases.h"

namespace {

class DefaultReturnCases : public DefaultReturnTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(DefaultReturnCases, RecalculatesTheReturn) {
  const ReturnCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  Expect(c.expected);
}

// The Tax Summary shows Form 1040's main lines as they stand.
TEST_P(DefaultReturnCases, TheTaxSummaryShowsForm1040sLines) {
  const ReturnCase& c = GetParam();
  ASSERT_NE(Form("TAXSUM", 0), nullptr);
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  const char* const kLines[][2] = {
      {"WAGES", "L7"},     {"INTEREST", "L8A"}, {"DIVIDEND", "L9"},  {"BUSINESS", "L12"}, {"CAPGAIN", "L13"},
      {"TOTINC", "L22"},   {"ADJUST", "L32"},   {"AGI", "L33"},      {"DEDUCT", "L36"},   {"EXEMPT", "L38"},
      {"TAXINC", "L39"},   {"TAX", "L40"},      {"CREDITS", "L48"},  {"OTHTAX", "L50"},   {"TOTTAX", "L56"},
      {"WITHHELD", "L57"}, {"PAYMENTS", "L64"}, {"REFUND", "L66A"}, {"OWED", "L68"}};
  for (const auto& line : kLines) {
    EXPECT_EQ(Get(std::string("TAXSUM.") + line[0]), Get(std::string("F1040.") + line[1])) << line[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Returns1998, DefaultReturnCases, ::testing::ValuesIn(kReturns),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace

namespace {

class DefaultReturnChanges : public DefaultReturnTest {};

// Later entries flow through the lines already figured: a second W-2, then
// itemized deductions that pass the standard deduction and fall back below it.
TEST_F(DefaultReturnChanges, EditsRecalculateTheLinesThatDependOnThem) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000"));
  ASSERT_EQ(Drain(), 0);
  Expect("F1040.L39=23050 F1040.L40=3461");
  // 40,000 - 4,250 - 2,700 = 33,050; 3,802.50 + 7,725 x 28% = 5,965.50.
  ASSERT_NO_FATAL_FAILURE(Enter("W2#2.BOX1=10000"));
  ASSERT_EQ(Drain(), 0);
  Expect("F1040.L7=40000 F1040.L36=4250 F1040.L39=33050 F1040.L40=5966");
  // 40,000 - 6,000 - 2,700 = 31,300; 3,802.50 + 5,975 x 28% = 5,475.50.
  ASSERT_NO_FATAL_FAILURE(Enter("SCHA.L10=6000"));
  ASSERT_EQ(Drain(), 0);
  Expect("SCHA.L28=6000 F1040.L36=6000 F1040.L39=31300 F1040.L40=5476");
  ASSERT_NO_FATAL_FAILURE(Enter("SCHA.L10=1000"));
  ASSERT_EQ(Drain(), 0);
  Expect("SCHA.L28=1000 F1040.L36=4250 F1040.L39=33050 F1040.L40=5966");
}

// Each Schedule SE copy names its person from the return's heading unless a
// name is entered on it; the spouse's name printed on line 3 is a separate
// filer's only.
TEST_F(DefaultReturnChanges, ScheduleSeNamesItsPerson) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=2 F1040.FNAME=Al F1040.LNAME=Lee F1040.SPFNAME=Bo F1040.SPLNAME=Lee "
                                "F1040.SSN=111223333 F1040.SPSSN=444556666 SCHSE#1.OWNER=2 SCHSE#2.NAME=Other"));
  ASSERT_EQ(Drain(), 0);
  auto text = [&](const std::string& place) {
    const Place p = ParsePlace(place);
    zbsStatus st = 0;
    const ztfField* entry = Form(p.form, p.copy)->GetField(&st, Field(Form(p.form, p.copy), p.field), 0, false);
    zbsString out;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().GetText(out) != 0) return std::string("(none)");
    return std::string(out.GetText() != nullptr ? out.GetText() : "");
  };
  EXPECT_EQ(text("SCHSE#1.NAME"), "Bo Lee");
  EXPECT_EQ(text("SCHSE#1.SSN"), "444-55-6666");
  EXPECT_EQ(text("SCHSE#2.NAME"), "Other");
  EXPECT_EQ(text("SCHSE#2.SSN"), "111-22-3333");
  // Line 3's box asks for the spouse's name on a separate return only.
  const std::string joint = text("F1040.SPNAME");
  EXPECT_TRUE(joint.empty() || joint == "(none)") << joint;
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=3"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(text("F1040.SPNAME"), "Bo Lee");
  EXPECT_EQ(text("SCHSE#1.NAME"), "Bo Lee");
}

}  // namespace
