// The schedules a return's figures require in 1998: Schedule B when the
// taxable interest or the ordinary dividends are over $400 (Form 1040
// instructions, lines 8a and 9), Schedule SE for each person whose net
// earnings from self-employment, 92.35% of the net profit, are $400 or more
// (Schedule SE instructions, line 4). The return makes them from the
// statements and the businesses alone, marks them for print, and asks in
// the review for the spouse's schedule, whose owner it cannot know.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/library/default_return.h"

namespace {

class RequiredSchedules : public DefaultReturnTest {
 protected:
  // Whether the return holds the copy, without making it.
  bool Has(const char* form, std::uint16_t copy) {
    return set->FindForm(zbsId8(form), copy) != nullptr;
  }
  // The copy's mark for print ("__POR__"): 1 while the schedule is required.
  std::optional<std::int64_t> Marked(const char* form, std::uint16_t copy) {
    ztfForm* found = ztfForm::AsForm(set->FindForm(zbsId8(form), copy));
    if (found == nullptr) return std::nullopt;
    zbsStatus st = 0;
    const ztfField* entry = found->GetField(&st, Field(found, "__POR__"), 0, false);
    if (entry == nullptr || !entry->HasValue()) return std::nullopt;
    return static_cast<std::int32_t>(entry->GetValue().GetPayload());
  }
  // The texts of the review diagnostics recorded on a field of Form 1040.
  std::vector<std::string> Notes(const std::string& field) {
    std::vector<std::string> texts;
    ztfForm* form = Form("F1040", 0);
    const std::uint16_t number = Field(form, field);
    for (const zCalcDiagnostic& d : diagnostics.entries) {
      if (d.form == form && d.field == number) texts.push_back(d.text);
    }
    return texts;
  }
};

struct ScheduleCase {
  const char* name;
  const char* entries;
  bool made;            // the schedule is in the return
  const char* expected; // its lines, and Form 1040's
};

// Interest of 1099-INT box 1 (and box 3), ordinary dividends of 1099-DIV box 1b.
const ScheduleCase kScheduleB[] = {
    {"interest of 400 needs none", "F1040.FS=1 F1099INT#1.BOX1=400", false, "F1040.L8A=400"},
    {"interest of 401 needs it", "F1040.FS=1 F1099INT#1.BOX1=401", true, "SCHB.L2=401 SCHB.L4=401 F1040.L8A=401"},
    // Two payers, neither over $400 alone: 500 + 360 = 860.
    {"two payers of 860 in all", "F1040.FS=2 F1099INT#1.PAYER=Bank F1099INT#1.BOX1=500 F1099INT#2.PAYER=Thrift "
                                 "F1099INT#2.BOX1=300 F1099INT#2.BOX3=60",
     true, "SCHB.IAMOUNT[1]=500 SCHB.IAMOUNT[2]=360 SCHB.L4=860 F1040.L8A=860"},
    {"dividends of 400 need none", "F1040.FS=1 F1099DIV#1.BOX1A=400 F1099DIV#1.BOX1B=400", false, "F1040.L9=400"},
    {"dividends of 401 need it", "F1040.FS=1 F1099DIV#1.BOX1A=401 F1099DIV#1.BOX1B=401", true,
     "SCHB.L6=401 SCHB.L10=401 F1040.L9=401"},
};

class ScheduleB : public RequiredSchedules, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleB, IsMadeOverFourHundredDollars) {
  const ScheduleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Has("SCHB", 0), c.made);
  if (c.made) {
    EXPECT_EQ(Marked("SCHB", 0), std::optional<std::int64_t>(1));
  }
  // Read after the check: reading a line of Schedule B makes the form.
  Expect(c.expected);
}

// 433 x 92.35% = 399.88 owes nothing; 434 x 92.35% = 400.80 (line 4 401,
// line 5 401 x 15.3% = 61.35 -> 61, line 6 31). The imported business of
// 33,600: 31,029.60 -> 31,030; x 15.3% = 4,747.59 -> 4,748; half 2,374.
const ScheduleCase kScheduleSe[] = {
    {"profit of 433 needs none", "F1040.FS=1 SCHC#1.L1=433", false, "F1040.L12=433 F1040.L50=none"},
    {"profit of 434 needs it", "F1040.FS=1 SCHC#1.L1=434", true,
     "SCHSE#1.L2=434 SCHSE#1.L4=401 SCHSE#1.L5=61 SCHSE#1.L6=31 F1040.L50=61 F1040.L27=31"},
    {"a business of 33,600", "F1040.FS=2 SCHC#1.L1=40000 SCHC#1.L27=6400", true,
     "SCHC#1.L31=33600 SCHSE#1.L4=31030 SCHSE#1.L5=4748 SCHSE#1.L6=2374 F1040.L50=4748 F1040.L27=2374"},
    // Two businesses of the taxpayer, 300 and 200: 500 x 92.35% = 461.75.
    {"two small businesses", "F1040.FS=1 SCHC#1.L1=300 SCHC#2.L1=200", true, "SCHSE#1.L2=500 SCHSE#1.L4=462"},
};

class ScheduleSe : public RequiredSchedules, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleSe, IsMadeFromFourHundredDollarsOfNetEarnings) {
  const ScheduleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Has("SCHSE", 1), c.made);
  EXPECT_FALSE(Has("SCHSE", 2));
  if (c.made) {
    EXPECT_EQ(Marked("SCHSE", 1), std::optional<std::int64_t>(1));
  }
  Expect(c.expected);
}

std::string CaseName(const ::testing::TestParamInfo<ScheduleCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Thresholds1998, ScheduleB, ::testing::ValuesIn(kScheduleB), CaseName);
INSTANTIATE_TEST_SUITE_P(Thresholds1998, ScheduleSe, ::testing::ValuesIn(kScheduleSe), CaseName);

// A schedule of the spouse's already there: the taxpayer's is the next copy.
// The spouse's business with no schedule of the spouse's: the review asks
// for it on line 50, until a copy is the spouse's.
TEST_F(RequiredSchedules, EachPersonHasOneScheduleSe) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=2 SCHC#1.L1=1000 SCHC#2.OWNER=2 SCHC#2.L1=2000"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_TRUE(Has("SCHSE", 1));
  EXPECT_FALSE(Has("SCHSE", 2));
  Expect("SCHSE#1.L2=1000");
  ASSERT_EQ(Notes("L50").size(), 1u);
  EXPECT_NE(Notes("L50")[0].find("spouse"), std::string::npos) << Notes("L50")[0];

  // The one copy becomes the spouse's: the taxpayer gets the second.
  ASSERT_NO_FATAL_FAILURE(Enter("SCHSE#1.OWNER=2"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_TRUE(Has("SCHSE", 2));
  Expect("SCHSE#1.L2=2000 SCHSE#2.L2=1000 F1040.L50=" + std::to_string(141 + 283));
  EXPECT_TRUE(Notes("L50").empty());
}

}  // namespace
