// Field lists of electronic filing: `fieldlist` compiles to the fixed table
// of key pairs the request builder reads, every pair named is checked
// against the library's forms and fields, and the filing blocks' single
// pairs are warned about.
#include <gtest/gtest.h>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

// A form set R whose group holds `blocks`, and a form F with fields A and B.
std::string Library(const std::string& blocks) {
  return "file \"R.FL1\"\ngroup\nformset R\nnumber 1\nend\n" + blocks +
         "end\ngroup\nform F\nset R 1\nnumber 1\nend\nblock 1900 fields\nfield A type 10\nfield B type 7\nend\n"
         "end\nend\n";
}

TEST(FieldList, CompilesToACountAndKeyPairs) {
  const BuildResult result = BuildOk({{"s", Library("block 4161 fieldlist\nfield F.A\nfield -\nfield F.B\nend\n")}});
  const Bytes key = Chars("F       ");
  EXPECT_EQ(RecordOf(FindFile(result, "R.FL1"), 4161, 1),
            Cat({B({3, 0}), key, Chars("A       "), Chars("        "), Chars("        "), key, Chars("B       ")}));
  EXPECT_TRUE(result.warnings.empty());
}

TEST(FieldList, UnknownNamesAreRefusedWithTheirLine) {
  const Refusal cases[] = {
      {Library("block 4162 fieldlist\nfield G.A\nend\n"), "s:7: field list of block 4162: unknown form `G`"},
      {Library("block 4162 fieldlist\nfield F.A\nfield F.C\nend\n"),
       "s:8: field list of block 4162: form `F` has no field `C`"},
      {Library("block 4162 fieldlist\nfield FA\nend\n"), "s:7: `field` names FORM.FIELD, found `FA`"},
      {Library("block 4162 fieldlist\nelement F.A\nend\n"), "s:7: a `fieldlist` line is `field FORM.FIELD` or `field -`"},
  };
  ExpectRefusals(cases);
}

TEST(FieldList, FilingPairsOfUnknownFieldsAreWarnedAbout) {
  const BuildResult result = BuildOk({{"s", Library("block 4180 keys F A\nblock 4181 keys F C\n")}});
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0].Format(), "s:7: block 4181: form `F` has no field `C`");
}

}  // namespace
}  // namespace formlibtool::testing
