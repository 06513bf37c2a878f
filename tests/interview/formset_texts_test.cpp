// Form-set field texts: the values of the fields named by blocks 4250 and
// 4251 joined by blanks or line ends, and the statuses that stop the walk.
#include <gtest/gtest.h>

#include <string>

#include "interview/zinFormSetTexts.h"
#include "tests/support/compiled_set.h"

namespace {

// Checks how zinFormSetTexts turns lists of form and field keys into one text. Library builds the
// source of a small form set around the element lines for the two blocks; each line passed in must
// end with a line break, because the closing "end" follows directly. A test opens that source,
// makes the form MAIN, stores values and then compares the joined text and the returned status.
std::string Library(const std::string& pairs4250, const std::string& pairs4251) {
  return R"(file "TEXTS.FL1"
  group
    formset FED
      number 1
    end
    block 4250 fixed
)" + pairs4250 + R"(    end
    block 4251 fixed
)" + pairs4251 + R"(    end
  end
  group
    form MAIN
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field NAME type 7
      field CITY type 7
      field ZIP type 7
    end
  end
end
)";
}

class FormSetTextsTest : public CompiledSetTest {
 protected:
  // A zbsString may hand back a null pointer, which must not reach std::string, so null is read as
  // empty.
  std::string Text(zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }
};

TEST_F(FormSetTextsTest, JoinsFilledFieldsWithBlanksOrLineEnds) {
  // The third entry has a form key of eight blanks. It adds neither text nor an error, and the
  // walk still reaches ZIP after it.
  OpenSet(Library("      element key MAIN key NAME\n      element key MAIN key CITY\n"
                  "      element chars \"        \" key ZIP\n      element key MAIN key ZIP\n",
                  "      element key MAIN key CITY\n"),
          "FED");
  ztfForm* main = Make("MAIN", 0);
  ASSERT_NE(main, nullptr);
  zinFormSetTexts texts(set);
  zbsString text;
  // Every field empty: an empty text, nothing to report.
  ASSERT_EQ(texts.AppendTexts4250(text, true), 0);
  EXPECT_EQ(Text(text), "");

  // Fields are numbered from 1 in the order the library declares them: NAME 1, CITY 2, ZIP 3.
  ASSERT_EQ(main->StoreValue(1, "Pat Doe"), 0);
  ASSERT_EQ(main->StoreValue(2, "Springfield"), 0);
  ASSERT_EQ(main->StoreValue(3, "12345"), 0);
  ASSERT_EQ(texts.AppendTexts4250(text, true), 0);
  EXPECT_EQ(Text(text), "Pat Doe\nSpringfield\n12345");  // no trailing line end
  // The same string is passed again, and the result shows that a call replaces the earlier text
  // despite the method's name.
  ASSERT_EQ(texts.AppendTexts4250(text, false), 0);
  EXPECT_EQ(Text(text), "Pat Doe Springfield 12345");
  ASSERT_EQ(texts.AppendTexts4251(text, false), 0);
  EXPECT_EQ(Text(text), "Springfield");
}

TEST_F(FormSetTextsTest, MissingFormOrFieldStopsTheWalk) {
  OpenSet(Library("      element key MAIN key NAME\n      element key SCHA key LINE1\n",
                  "      element key MAIN key NAME\n      element key MAIN key NOPE\n"),
          "FED");
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(1, "Pat"), 0);
  zinFormSetTexts texts(set);
  zbsString text;
  EXPECT_EQ(texts.AppendTexts4250(text, false), zfd::kFormNotFound);
  EXPECT_EQ(Text(text), "Pat");  // kept what was appended
  // MAIN exists here but has no field NOPE, so the status differs from that of the missing form
  // SCHA.
  EXPECT_EQ(texts.AppendTexts4251(text, false), zfd::kFieldNotFound);
  EXPECT_EQ(Text(text), "Pat");
}

TEST(FieldTextRecord, CarriesItsEntry) {
  zinFieldTextRecord record;
  zbsId8 form, field;
  zbsString text;
  // A record that was never set still reads successfully, with both keys blank.
  ASSERT_EQ(record.Get(&form, &field, text), 0);
  EXPECT_TRUE(form.IsBlank() && field.IsBlank());
  ASSERT_EQ(record.Set(zbsId8("F1040"), zbsId8("SSN"), "needed"), 0);
  ASSERT_EQ(record.Get(&form, &field, text), 0);
  EXPECT_EQ(form, zbsId8("F1040"));
  EXPECT_EQ(field, zbsId8("SSN"));
  EXPECT_STREQ(text.GetText(), "needed");
}

}  // namespace
