// The review language: its blocks for two small reviews equal the same
// blocks written by hand with the general contents, the review records come
// out as the hand-worked bytes below, and faulty reviews are refused with
// their line.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

TEST(ReviewLanguage, TwoReviewsGiveTheHandWrittenBlocks) {
  const BuildResult result = BuildOk({Fixture("review_language.formlib"), Fixture("review_language_raw.formlib")});
  const OutputFile* reviews = FindFile(result, "REVLANG.FL1");
  const OutputFile* raw = FindFile(result, "REVRAW.FL1");
  for (int id : {3401, 15000, 15001, 3406, 3411}) {
    const auto block = static_cast<std::uint16_t>(id);
    EXPECT_EQ(RecordOf(reviews, block, 1), RecordOf(raw, block, 1)) << "block " << id;
  }
  EXPECT_FALSE(HasRecord(reviews, 15002, 1));
}

TEST(ReviewLanguage, ReviewRecordsAreWrittenAsTheReaderTakesThem) {
  const BuildResult result = BuildOk({{"s", "file \"R.FL1\"\ngroup\nformset R\nnumber 1\nend\n"
                                            "reviews \"C\"\nreview AB \"Cd\" kind 2\nerrors\nend\nend\nend\nend\n"}});
  // Version pair (info, oldest reader the same), then a record table of
  // kind 1: its count, the 16-bit offset of each record from the table's
  // start, and the record: number 0, the counted texts "AB" and "Cd", and
  // W1-W6 with the kind in W5.
  EXPECT_EQ(RecordOf(FindFile(result, "R.FL1"), 3401, 1),
            B({0x01, 0x40, 0x80, 0x00, 0x01, 0x40, 0x80, 0x00,
               1, 0, 4, 0,
               0, 0, 2, 'A', 'B', 2, 'C', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
}

// A form set's group with one `reviews` section of the lines given (after
// the lines `before`), and the groups `after` it.
std::string Reviews(const std::string& lines, const std::string& before = "", const std::string& after = "") {
  return "file \"R.FL1\"\ngroup\nformset R\nnumber 1\nend\n" + before + "reviews \"Code\"\n" + lines +
         "end\nend\n" + after + "end\n";
}

TEST(ReviewLanguage, FaultsAreRefusedWithTheirLine) {
  // A form F with the field A, for the reviews to name.
  const std::string form = "group\nform F\nset R 1\nnumber 1\nend\nblock 1900 fields\nfield A type 10\nend\nend\n";
  const Refusal cases[] = {
      {Reviews("review A \"a\"\nerrors\nend\nreview A \"b\"\nerrors\nend\n"),
       "s:10: review `A` is named twice (first at line 7)"},
      {Reviews("review A \"a\"\nend\n"), "s:7: review `A` lists nothing: give it `errors` or an `item`"},
      {Reviews(""), "s:6: `reviews` needs at least one `review`"},
      {Reviews("review a \"a\"\nerrors\nend\n"),
       "s:7: a review's name has up to eight upper-case letters and digits: `a`"},
      {Reviews("review A \"a\" kind 3\nerrors\nend\n"), "s:7: a review takes `kind 0`, `kind 1` or `kind 2` after its text"},
      {Reviews("review A \"a\"\nitem X hint F.A \"t\"\nend\n"),
       "s:8: an item is a `tip`, `missing` or `error`, found `hint`"},
      {Reviews("review A \"a\"\nitem X tip F \"t\"\nend\n"),
       "s:8: expected a field `FORM.FIELD` (names of up to eight upper-case letters and digits), found `F`"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\"\nitem X tip F.B \"u\"\nend\n"),
       "s:9: item `X` is named twice in `reviews`"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when F.A >\nend\n"),
       "s:8: a condition compares a field or a whole number, found the end of the line"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when F.A => 1\nend\n"),
       "s:8: expected a comparison (> < >= <= = <>) after the operand, found `=>`"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when (empty F.A\nend\n"),
       "s:8: a `(` of the condition is not closed"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when empty F.A F.B\nend\n"),
       "s:8: unexpected `F.B` after the condition"},
      {Reviews("review A \"a\"\nitem X tip F.A[0] \"t\"\nend\n"),
       "s:8: expected a field `FORM.FIELD` (names of up to eight upper-case letters and digits), found `F.A[0]`"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when empty F.A[]\nend\n"),
       "s:8: expected a field `FORM.FIELD` (names of up to eight upper-case letters and digits), found `F.A[]`"},
      {Reviews("review A \"a\"\nsomething\nend\n"), "s:8: expected `errors`, `item` or `end` in a review, found `something`"},
      {Reviews("review A \"a\"\nerrors\nend\n", "block 3401 data\nword 0\nend\n"),
       "s:9: the group already has review blocks (block 3401 at line 6); a group holds one `reviews` section"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" when F.B > 1\nend\n", "", form), "s:8: form `F` has no field `B`"},
      {Reviews("review A \"a\"\nitem X tip G.A \"t\"\nend\n", "", form), "s:8: unknown form `G`"},
      {Reviews("review A \"a\"\nitem X tip F.A \"t\" topic \"B\"\nend\n",
               "interview 3300 parts 4000 4100 4200 4300 4400 4500 root TOP \"All\"\ntopic A\ntitle \"A\"\nend\nend\n",
               form),
       "s:13: the interview has no topic `B`"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace formlibtool::testing
