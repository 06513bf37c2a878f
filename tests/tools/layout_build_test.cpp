// The layout and reference block contents of the compiler: field places at
// both coordinate widths, import items with their sorted positions, master
// references sorted by field.
#include <gtest/gtest.h>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

const char* const kHead = "file \"L.FL1\"\ngroup\nformset S\nnumber 1\nend\n";

TEST(LayoutBlocks, PlacesImportItemsAndMasterReferencesByteForByte) {
  const std::string source = std::string(kHead) +
                             "block 9105 placements width 2\n"
                             "place 1 2 300 4 value 7 flags 3 extra 9 kind 1\n"
                             "end\n"
                             "block 9106 placements width 1\n"
                             "place 1 2 3 4\n"
                             "end\n"
                             "block 4410 importitems\n"  // in order of the first keys: none, AB, B
                             "item 100 3\n"
                             "item 500 2 byte5 1 word7 0x1234 byte9 4 byte15 9 keys AB C\n"
                             "item 100 7 keys B\n"
                             "end\n"
                             "block 4530 masterrefs\n"
                             "ref 9 F2 3\n"
                             "ref 2 F1 1\n"
                             "end\n"
                             "end\nend\n";
  const BuildResult result = BuildOk({{"s", source}});
  const OutputFile* file = FindFile(result, "L.FL1");
  EXPECT_EQ(RecordOf(file, 9105, 1), B({1, 0, 1, 0, 2, 0, 0x2C, 1, 4, 0, 7, 3, 9, 1}));
  EXPECT_EQ(RecordOf(file, 9106, 1), B({1, 0, 1, 2, 3, 4, 0, 0, 0, 4}));
  // A kind-1 table: count, three offsets, the records; byte 0 is the keys'
  // length, bytes 1-2 the record at that position in (code, byte 10) order.
  EXPECT_EQ(RecordOf(file, 4410, 1),
            Cat({B({3, 0, 8, 0, 24, 0, 45, 0}),
                 B({0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}),        // (100, 3)
                 B({5, 2, 0, 244, 1, 1, 0, 0x34, 0x12, 4, 2, 0, 0, 0, 0, 9}),  // (500, 2)
                 B({2}), Chars("AB"), B({1}), Chars("C"),
                 B({2, 1, 0, 100, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0}),        // (100, 7)
                 B({1}), Chars("B")}));
  EXPECT_EQ(RecordOf(file, 4530, 1),
            Cat({B({2, 0, 2, 0}), Chars("F1      "), B({1, 0, 9, 0}), Chars("F2      "), B({3, 0})}));
}

TEST(LayoutBlocks, FaultsNameTheLine) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"block 9105 placements width 3\n", "s:6: `placements` expects `width 1` or `width 2`"},
      {"block 9105 placements width 1\nplace 1 2 256 4\n", "s:7: the place's right 256 is outside 0..255"},
      {"block 9105 placements width 2\nplace 1 2 3 4 colour 1\n", "s:7: unknown option `colour`"},
      {"block 4410 importitems\nitem 1 0 keys B\nitem 2 0 keys A\n",
       "s:8: import items are kept in rising order of their first key"},
      {"block 4530 masterrefs\nref 2 F 1\nref 2 G 1\n", "s:8: field 2 has a reference already"},
  };
  for (const Case& c : cases) {
    const std::string source = std::string(kHead) + c.body + "end\nend\nend\n";
    const BuildResult result = BuildLibrary({{"s", source}});
    ASSERT_EQ(result.errors.size(), 1u) << c.body;
    EXPECT_EQ(result.errors[0].Format(), c.message);
  }
}

}  // namespace
}  // namespace formlibtool::testing
