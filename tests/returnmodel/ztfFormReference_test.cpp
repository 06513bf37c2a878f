/*
 * Checks that references to forms and fields are read from path text, held against the form set's
 * definitions, and resolved to forms. A path names forms from the outside in, as in
 * COPY[2]:KID[3], and a field reference adds a dot, a field key and an optional row. The
 * constructors parse and check first and report through a status, so a test looks at that status
 * before it resolves, appends or exports. The form set of the fixture supplies both the
 * definitions and the live forms. The same paths are also built from live forms, and from a
 * definition plus a list of copy numbers.
 */
#include "returnmodel/model/ztfFormReference.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/form_fixture.h"
#include "returnmodel/io/ztfCopyPath.h"

namespace {

using namespace formtest;

using ReferenceTest = FormTest;

// Two kinds of failure are kept apart: kBadReferenceText for text that cannot be parsed, and
// kReferenceRefused for text that parses but does not fit the definitions.
TEST_F(ReferenceTest, PathsAreParsedAndCheckedAgainstTheDefinitions) {
  struct Case {
    const char* text;
    zbsStatus status;
    std::uint16_t count;
  };
  const Case cases[] = {
      {"MAIN", 0, 1},
      {"MAIN[0]", 0, 1},
      {"MAIN[]", 0, 1},
      {"COPY[2]", 0, 1},
      {"MAIN:KID[2]", 0, 2},
      {"MAIN:KID", 0, 2},          // kind 4 takes any copy
      {"COPY", ztf::kReferenceRefused, 0},      // a multi-copy form needs its copy
      {"COPY[0]", ztf::kReferenceRefused, 0},
      {"COPY[2", ztf::kReferenceRefused, 0},    // no "]": copy 0
      {"MAIN[1]", ztf::kReferenceRefused, 0},
      {"LIMIT[3]", ztf::kReferenceRefused, 0},  // above the maximum of 2
      {"DET", ztf::kReferenceRefused, 0},       // supporting details are not named
      {"NOSUCH", ztf::kReferenceRefused, 0},
      {"ABCDEFGHI", ztf::kBadReferenceText, 0},
      {"COPY[123456]", ztf::kBadReferenceText, 0},
      {"COPY[1a]", ztf::kBadReferenceText, 0},
      {"COPY[1]]", ztf::kBadReferenceText, 0},
      {"COPY[1]X", ztf::kBadReferenceText, 0},
  };
  // Each case starts with its own zero status, so a refusal cannot leak into the next one. The
  // component count is compared for accepted paths only.
  for (const Case& c : cases) {
    zbsStatus st = 0;
    ztfFormReference reference(&st, set, c.text);
    EXPECT_EQ(st, c.status) << c.text;
    if (c.status == 0) {
      EXPECT_EQ(reference.GetComponentCount(), c.count) << c.text;
    }
  }
  // Without a form set only the syntax counts.
  zbsStatus st = 0;
  // COPY has no number here, which the table above refuses for a lone COPY. It passes because the
  // null form set leaves no definition to check against.
  ztfFormReference loose(&st, nullptr, "ANY:COPY");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(loose.GetComponentCount(), 2);
}

// The same reference object is used before and after the forms exist, so resolving must look the
// forms up again and not remember the first miss.
TEST_F(ReferenceTest, ResolveOrCreateBringsTheMissingFormsIntoBeing) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "COPY[2]:KID[3]");
  ASSERT_EQ(st, 0);
  EXPECT_EQ(reference.Resolve(&st), nullptr);
  EXPECT_FALSE(reference.Exists(&st));
  // The status is not reset after the two failed lookups, yet it must be 0 here: a missing form is
  // no lasting error for this call.
  ztfForm* kid = reference.ResolveOrCreate(&st);
  ASSERT_NE(kid, nullptr);
  EXPECT_EQ(st, 0);
  // Asking for COPY[2] also makes copy 1, and KID[3] makes copies 1 and 2 before it, so copy
  // numbers run from 1 without gaps.
  EXPECT_EQ(Copies("COPY"), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(ChildCopies(ztfForm::AsForm(set->FindForm(zbsId8("COPY"), 2))),
            (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(reference.Resolve(&st), kid);

  // The path of a form is built from its parents.
  ztfFormReference fromForm(&st, kid);
  ASSERT_EQ(st, 0);
  EXPECT_STREQ(fromForm.GetText(), "COPY[2]:KID[3]");
  zbsId8 key;
  std::uint16_t copy = 0;
  ASSERT_EQ(fromForm.GetComponent(1, &key, &copy), 0);
  EXPECT_EQ(key, zbsId8("KID"));
  EXPECT_EQ(copy, 3);
  // Components are counted from 0. This path has two, so index 1 is KID and index 2 is already out
  // of range.
  EXPECT_EQ(fromForm.GetComponent(2, &key, &copy), zbs::kBadArgument);
  EXPECT_EQ(fromForm.GetCopyNumberOf(zbsId8("COPY")), 2);
  EXPECT_EQ(fromForm.FindFormDefinition(&st), kid->GetDefinition());
  // A copy path keeps only the numbers, outermost first: COPY[2]:KID[3] becomes 2, 3.
  ztfCopyPath path;
  ASSERT_EQ(fromForm.ExtractCopyPath(&path), 0);
  EXPECT_EQ(path.GetCount(), 2);
  EXPECT_EQ(path.GetAt(0), 2);
  EXPECT_EQ(path.GetAt(1), 3);

  ztfFormReference appended(&st, set, "MAIN");
  // Copy number 0 means no number, so nothing is written in brackets. The next append adds a
  // further component and leaves the first KID in place.
  ASSERT_EQ(appended.AppendForm(zbsId8("KID"), 0), 0);
  EXPECT_STREQ(appended.GetText(), "MAIN:KID");
  ASSERT_EQ(appended.AppendForm(zbsId8("KID"), 4), 0);
  EXPECT_STREQ(appended.GetText(), "MAIN:KID:KID[4]");
}

// Here the path starts from the innermost definition. Its parents supply the names, and the copy
// path supplies one number per level.
TEST_F(ReferenceTest, FormSetBuildsPathsFromDefinitionsAndCopyPaths) {
  ztfCopyPath copies;
  ASSERT_EQ(copies.Append(2), 0);
  ASSERT_EQ(copies.Append(3), 0);
  const zfdFormDef* kidDefinition = set->GetFormDefinition()->Find("KID");
  std::string path;
  ASSERT_EQ(set->BuildPath(kidDefinition, copies, &path), 0);
  EXPECT_EQ(path, "COPY[2]:KID[3]");
  ztfForm* form = nullptr;
  // With true as the last argument a missing form is no error: the status is 0 and the pointer
  // null. With false the missing forms are created.
  ASSERT_EQ(set->ResolvePath(&form, kidDefinition, copies, true), 0);
  EXPECT_EQ(form, nullptr);
  ASSERT_EQ(set->ResolvePath(&form, kidDefinition, copies, false), 0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetCopyNumber(), 3);
  EXPECT_EQ(form->GetParent()->GetCopyNumber(), 2);
  // MAIN takes no copy number, so the two numbers in the copy path are left out of the text and do
  // not make the call fail.
  ASSERT_EQ(set->BuildPath(set->GetFormDefinition()->Find("MAIN"), copies, &path), 0);
  EXPECT_EQ(path, "MAIN");
}

TEST_F(ReferenceTest, CopyPathsStopAtTwentyLevels) {
  std::string text;
  // Gives K[1]:K[2] and so on up to K[21], one level more than a copy path can hold.
  for (int i = 0; i < 21; ++i) text += (i ? ":K[" : "K[") + std::to_string(i + 1) + "]";
  zbsStatus st = 0;
  ztfFormReference reference(&st, nullptr, text.c_str());
  ztfCopyPath path;
  EXPECT_EQ(reference.ExtractCopyPath(&path), zbs::kBadArgument);
  // The path stays empty on failure and is not left holding the first twenty numbers.
  EXPECT_EQ(path.GetCount(), 0);
}

TEST_F(ReferenceTest, FieldReferencesCheckTheFieldAndRow) {
  struct Case {
    const char* text;
    zbsStatus status;
  };
  const Case cases[] = {
      {"MAIN.D2[2]", 0},
      {"MAIN.AMT", 0},
      {"MAIN.D2[0]", ztf::kReferenceRefused},   // table rows count from 1
      {"MAIN.D2[4]", ztf::kReferenceRefused},   // the table has 3 rows
      {"MAIN.AMT[1]", ztf::kReferenceRefused},  // a plain field has row 0 only
      {"MAIN.NOSUCH", ztf::kReferenceRefused},
      {"MAIN", ztf::kBadReferenceText},
      {".AMT", ztf::kBadReferenceText},
      {"MAIN.AMT[1]x", ztf::kBadReferenceText},
      {"MAIN.D2[1", ztf::kBadReferenceText},
      {"MAIN.ABCDEFGHI", ztf::kBadReferenceText},
      {"COPY.V", ztf::kReferenceRefused},  // the path itself is refused
  };
  for (const Case& c : cases) {
    zbsStatus st = 0;
    ztfFieldReference reference(&st, set, c.text);
    EXPECT_EQ(st, c.status) << c.text;
  }

  zbsStatus st = 0;
  ztfFieldReference reference(&st, set, "MAIN.D2[2]");
  EXPECT_EQ(reference.GetFieldKey(), zbsId8("D2"));
  EXPECT_EQ(reference.GetRow(), 2);
  EXPECT_EQ(reference.GetFieldNumber(&st), mainf::kD2);
  // A field number outside the definition has its own status. A known field with an unsuitable
  // row, as in the next call, is refused like the same mistake in a text.
  EXPECT_EQ(reference.SetFieldByNumber(99, 0), ztf::kBeyondDefinition);
  EXPECT_EQ(reference.SetFieldByNumber(mainf::kD2, 0), ztf::kReferenceRefused);
  ASSERT_EQ(reference.SetFieldByNumber(mainf::kAmt, 0), 0);
  EXPECT_EQ(reference.GetFieldKey(), zbsId8("AMT"));
  EXPECT_EQ(reference.SetField(zbsId8("AMT"), 2), ztf::kReferenceRefused);

  EXPECT_EQ(reference.GetValueCell(&st, false), nullptr);
  EXPECT_EQ(st, zfd::kFormNotFound);  // MAIN does not exist yet
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 31), 0);
  // The status still holds kFormNotFound from the lookup before MAIN was made.
  st = 0;
  const zfdValueCell* cell = reference.GetValueCell(&st, false);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetPayload(), 31u);
}

TEST_F(ReferenceTest, TextFormRoundTrips) {
  zbsStatus st = 0;
  ztfFormReference reference(&st, set, "MAIN:KID[12]");
  TextOut out;
  reference.WriteText(&st, &out);
  ASSERT_EQ(st, 0);
  // The first line is the length of the path, which happens to equal the copy number: MAIN:KID[12]
  // has 12 characters.
  EXPECT_EQ(out.Text(), "12\nMAIN:KID[12]");

  TextIn in(out.Text());
  ztfFormReference back(&st, set);
  back.ReadText(&st, &in);
  // The path ends exactly where the text ends, so reading its last character may already report
  // the end of the file. Both results count as success.
  EXPECT_TRUE(st == 0 || st == zbs::kEndOfFile) << st;
  EXPECT_STREQ(back.GetText(), "MAIN:KID[12]");
  EXPECT_EQ(back.GetComponentCount(), 2);

  // A length beyond what the text holds is a short read, not a crash.
  TextIn shortIn("40\nMAIN");
  ztfFormReference cut(&st, set);
  st = 0;
  cut.ReadText(&st, &shortIn);
  EXPECT_NE(st, 0);

  st = 0;
  ztfFieldReference field(&st, set, "MAIN.D2[3]");
  TextOut fieldOut;
  field.WriteText(&st, &fieldOut);
  // The length 4 covers MAIN alone. The field key follows without a separator, padded with blanks
  // to 8 characters, and then comes the row.
  EXPECT_EQ(fieldOut.Text(), "4\nMAIND2      3\n");
}

}  // namespace
