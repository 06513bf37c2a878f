// The E-File Worksheet's closing lines, which the filing step's balance-due
// screens show under "How to pay the amount you owe": they are figured as
// soon as the worksheet is made, and tell how to pay as the user chose.
#include <gtest/gtest.h>

#include <string>

#include "tests/library/default_return.h"

namespace {

class FilingWorksheet : public DefaultReturnTest {
 protected:
  std::string Text(const std::string& place) {
    const Place p = ParsePlace(place);
    ztfForm* form = Form(p.form, p.copy);
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, Field(form, p.field), p.row, false);
    zbsString out;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().GetText(out) != 0) return std::string();
    return std::string(out.GetText() != nullptr ? out.GetText() : "");
  }
};

TEST_F(FilingWorksheet, TellsHowToPayTheAmountOwed) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 W2#1.BOX1=45000"));
  ASSERT_NE(Form("EFWKS", 0), nullptr);
  ASSERT_EQ(Drain(), 0);
  // Not answered yet: how to pay by check, and by when.
  EXPECT_EQ(Text("EFWKS.DEADLINE"), "April 15, 1999");
  EXPECT_NE(Text("EFWKS.PAYNOTE").find("Internal Revenue Service"), std::string::npos) << Text("EFWKS.PAYNOTE");
  EXPECT_NE(Text("EFWKS.MAILTO"), "");

  const struct {
    const char* answer;
    const char* words;
  } kAnswers[] = {{"EFWKS.PAYHOW=1", "Form 1040-V"}, {"EFWKS.PAYHOW=2", "direct debit"},
                  {"EFWKS.PAYHOW=3", "interest and penalties"}};
  for (const auto& a : kAnswers) {
    ASSERT_NO_FATAL_FAILURE(Enter(a.answer));
    ASSERT_EQ(Drain(), 0);
    EXPECT_NE(Text("EFWKS.PAYNOTE").find(a.words), std::string::npos) << a.answer << ": " << Text("EFWKS.PAYNOTE");
  }
}

}  // namespace
