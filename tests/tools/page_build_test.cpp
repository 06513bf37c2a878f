// The page language: its blocks for a small page equal the same blocks
// written by hand with the general contents, and the faults a page can
// hold are refused with their line.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

TEST(PageLanguage, ASmallPageGivesTheHandWrittenBlocks) {
  const BuildResult result = BuildOk({Fixture("page_language.formlib"), Fixture("page_language_raw.formlib")});
  const OutputFile* page = FindFile(result, "PAGE.FL1");
  const OutputFile* raw = FindFile(result, "RAW.FL1");
  for (int code : {9100, 9105, 9110, 9115, 9120, 9125, 9135, 9140}) {
    const auto id = static_cast<std::uint16_t>(code + 1);
    EXPECT_EQ(RecordOf(page, id, 1), RecordOf(raw, id, 1)) << "block " << id;
  }
  // Nothing of layout 0 or 2.
  EXPECT_FALSE(HasRecord(page, 9125, 1));
  EXPECT_FALSE(HasRecord(page, 9127, 1));
}

// A form of fields A (amount), B (text), the table T with columns X and Y
// (rows 1-3) and its field T; the page's band lines follow.
std::string Page(const std::string& bands, const std::string& after = "") {
  return "file \"P.FL1\"\ngroup\nform P\nset S 1\nnumber 1\nend\n"
         "block 1900 fields\nfield A type 10\nfield B type 7\nfield X type 7 attr 0x40\nfield Y type 10 attr 0x40\n"
         "field T type 7\nend\n"
         "block 2000 tables\ntable T first 3 last 4 word12 3\nend\n"
         "page width 300 resolution 100\nband 100\n" +
         bands + "end\n" + after + "end\nend\nend\n";
}

// Places of every field but those the case is about.
const char* const kTable = "table T 0 50 rows 1 3 height 10\ncolumn X 0 50\ncolumn Y 60 50\nend\n";

TEST(PageLanguage, LandscapePagesAndStatementAreasInThePageStrip) {
  const BuildResult result = BuildOk({{"s", Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") + kTable +
                                                     "end\nband 40 landscape\nend\nband 30 area\n")}});
  // Header (kind 4, 100 x 100 units an inch, 2-byte coordinates, width 300,
  // flag 0), the bands (100 printed, 40 printed, 30 a statement area), and
  // two printed pages: 100 high portrait, 40 high landscape.
  EXPECT_EQ(RecordOf(FindFile(result, "P.FL1"), 9126, 1),
            B({4, 0, 100, 0, 100, 0, 2, 0, 0x2C, 1, 0, 0,
               3, 0, 100, 0, 0, 0, 40, 0, 0, 0, 30, 0, 2, 0,
               2, 0, 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1, 100, 0,
               40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1, 40, 0}));
}

// A collapsible band of the form window's layout makes a smart worksheet:
// every field it places, the table's columns and the table's own field
// among them, gets the mark 0x8 in the field directory; the options the
// source gives stay.
TEST(PageLanguage, FieldsOfACollapsibleBandCarryTheSmartWorksheetMark) {
  const BuildResult result = BuildOk({{"s", Page("field A 0 0 10 10\nend\nband 60 collapsible\nfield B 0 0 10 10\n"
                                                 "table T 0 20 rows 1 3 height 10\ncolumn X 0 50\ncolumn Y 60 50\nend\n")}});
  auto key = [](const char* k) {
    Bytes out = Chars(k);
    out.resize(8, ' ');
    return out;
  };
  // Count 5; per field its key, type, kind and 32-bit options.
  EXPECT_EQ(RecordOf(FindFile(result, "P.FL1"), 1900, 1),
            Cat({B({5, 0}), key("A"), B({10, 0, 0, 0, 0, 0}), key("B"), B({7, 0, 0x08, 0, 0, 0}), key("X"),
                 B({7, 0, 0x48, 0, 0, 0}), key("Y"), B({10, 0, 0x48, 0, 0, 0}), key("T"), B({7, 0, 0x08, 0, 0, 0})}));
}

TEST(PageLanguage, FaultsAreRefusedWithTheirLine) {
  std::string twenty;  // twenty lines of one text
  for (int i = 0; i < 20; ++i) twenty += " \"x\"";
  const Refusal cases[] = {
      {Page(std::string("field A 0 0 10 10\nfield Q 0 20 10 10\n") + kTable),
       "s:20: unknown field `Q`"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\nfield A 50 0 10 10\n") + kTable),
       "s:21: field `A` is placed twice (first at line 19)"},
      {Page(std::string("field A 0 0 10 10\nfield B 295 20 10 10\n") + kTable),
       "s:20: x 295 + 10 lies beyond the page's width 300"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 95 10 10\n") + kTable),
       "s:20: y 95 + 10 lies beyond the band's height 100"},
      {Page(std::string("text 0 0 50 10 \"Line 6\"\n")), "s:19: a text needs a `style` before its first line"},
      {Page(std::string("text 0 0 50 10 right\n")), "s:19: a text needs a `style` (a forms-font style number 0-58)"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") +
            "table T 0 50 rows 1 3 height 10\ncolumn X 0 50\ncolumn A 60 50\nend\n"),
       "s:23: field `A` is not a column of table `T` (fields X to Y)"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") +
            "table T 0 50 rows 1 3 height 10\ncolumn X 0 50\nend\n"),
       "s:21: table place `T` lacks the column `Y`"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") +
            "table T 0 50 rows 2 4 height 10\ncolumn X 0 50\ncolumn Y 60 50\nend\n"),
       "s:21: table `T` has 3 rows; the place shows rows up to 4"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\nfield X 0 40 10 10\n") + kTable),
       "s:21: field `X` is a column of table `T`; it is placed by the table's place"},
      {Page(std::string("field A 0 0 10 10\n") + kTable), "s:17: field `B` of the directory has no place on the page"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") + kTable, "stops\nline A B\nline A\nend\n"),
       "s:28: `A` is given a stop twice (first at line 27)"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") + kTable, "stops\nline A B\nend\n"),
       "s:17: field `T` has a place but no stop in `stops`"},
      {Page("text 0 0 50 90 style 1" + twenty + "\n"),
       "s:19: a text has at most 19 lines"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") +
            "table T 0 50 rows 1 3 height 10\ncolumn X 0 50 size 2\ncolumn Y 60 50\nend\n"),
       "s:22: a column takes `kind` and `value`"},
      {Page(std::string("field A 0 0 10 10\nfield B 0 20 10 10\n") +
            "table T 0 50 rows 1 3 height 10\ncolumn X 0 50\ncolumn Y 60 50 kind 2 kind 3\nend\n"),
       "s:23: `kind` is given twice"},
      {"file \"P.FL1\"\ngroup\nform P\nset S 1\nnumber 1\nend\nblock 1900 fields\nfield A type 10 attr 0x88\nend\n"
       "page width 300 resolution 100\nband 100\nfield A 0 0 10 10\nend\nend\nend\nend\n",
       "s:8: field `A` has the smart-worksheet attribute 0x8 but its place on layout 1 is not in a collapsible band"},
  };
  ExpectRefusals(cases);
}

}  // namespace
}  // namespace formlibtool::testing
