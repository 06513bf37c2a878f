// Rule code in the form-library source: terms, rich texts, routines and
// named entries compiled to bytes worked out by hand, and the messages of
// faulty rule code.
#include <gtest/gtest.h>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

// The bytes of block 7 in a file holding one form set and the given block
// lines.
Bytes BlockBytes(const std::string& lines) {
  const BuildResult result =
      BuildOk({{"s", "file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\n" + lines + "end\nend\n"}});
  // A block line that gives only its id is stored under sub-id 1.
  return RecordOf(FindFile(result, "A.FL1"), 7, 1);
}

// A term's bytes open with its kind, and 16-bit values follow low byte first. `call 0x5000A (int
// 1)` shows it: kind 1, the low word 0x000A, the high word 5, an argument count of 1, then the
// argument's own bytes 2, 0, 0, 1, 0.
TEST(RuleCode, TermsCompileByteForByte) {
  struct Case {
    const char* source;
    Bytes bytes;
  } cases[] = {
      {"term int 9", B({2, 0, 0, 9, 0})},
      {"term lit text \"ab\"", B({3, 2, 2, 'a', 'b'})},
      {"term field 1 0x203 4", B({4, 1, 3, 2, 4, 0})},
      {"term var 5", B({5, 5, 0})},
      {"term call 0x5000A (int 1)", B({1, 0x0A, 0, 5, 0, 1, 0, 2, 0, 0, 1, 0})},
      {"term path ( elem AB copy )", Cat({B({6, 1, 0, 0, 1}), Chars("AB      ")})},
      {"term element AB index var 2", Cat({B({10, 1, 0}), Chars("AB      "), B({5, 2, 0})})},
      {"term headpath ( )", B({7, 0, 0, 0})},
      {"term headpath head X index int 1 ( )", Cat({B({7, 1}), Chars("X       "), B({0, 1, 2, 0, 0, 1, 0, 0, 0})})},
      {"term tableref name \"T\" ( )", B({8, 1, 0, 1, 'T', 0, 0})},
      {"term item 9", B({51, 9})},
      {"term item 4 \"N\"", B({51, 4, 1, 'N'})},
      {"term item 5 \"N\" ( var 1 )", B({51, 5, 1, 'N', 1, 0, 4, 0, 5, 1, 0})},
      {"term kind 60", B({60})},
      {"term rich ( \"a\" style1 \"b\" close )", B({9, 4, 0, 4, 0, 'a', 2, 'b', 8})},
      {"term rich ( path ( entry 2 P 7 ) number 3 )", Cat({B({9, 16, 0, 16, 0, 4, 0, 2}), Chars("P       "),
                                                           B({7, 0, 7, 3, 0})})},
      {"rich ( runs \"a\" \"b\" names A B \"c\" )",
       Cat({B({27, 0, 27, 0, 5, 'a', 0, 'b', 0, 12}), Chars("A       "), B({0}), Chars("B       "), B({0, 8, 'c', 0})})},
      {"terms ( int 1 var 2 ) byte 7", B({2, 0, 2, 0, 0, 1, 0, 5, 2, 0, 7})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlockBytes(std::string("block 7 data ") + c.source + "\n"), c.bytes) << c.source;
  }
  // A rich text of 255 bytes or more carries six capacity hints.
  const Bytes longRich = BlockBytes("block 7 data rich ( \"" + std::string(300, 'x') + "\" number 1 )\n");
  // The 16 bytes are two 16-bit lengths and the six 16-bit hints; the 303 are 300 characters and
  // the 3 bytes of `number 1`.
  ASSERT_EQ(longRich.size(), 16u + 303u);
  // 303 is 0x012F, so each length reads 47, 1. No kind 9 stands in front, since `rich` is written
  // here without `term`.
  EXPECT_EQ(Bytes(longRich.begin(), longRich.begin() + 16), B({47, 1, 47, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
}

// A routine is a length, a record count and the records, and the length counts everything after
// itself: `number 5` (100, 5, 0) and `only` (109) are 4 bytes, which with the 2-byte count make 6.
// A named entry opens with three offsets from its start, to its parameters, locals and routine:
// 21, 22 and 23 in the last case, and 14 three times when the first two are empty.
TEST(RuleCode, RoutinesAndNamedEntries) {
  EXPECT_EQ(BlockBytes("block 7 routine\nnumber 5\nonly\nend\n"), B({6, 0, 2, 0, 100, 5, 0, 109}));
  // The long form is marked by 0xFFFF and adds an offset for each record, taken from the count:
  // the count and two offsets fill 6 bytes, so the records lie at 6 and 9, and the length is 6 + 4
  // = 10.
  EXPECT_EQ(BlockBytes("block 7 routine long\nnumber 5\nonly\nend\n"), B({0xFF, 0xFF, 10, 0, 2, 0, 6, 0, 9, 0, 100, 5, 0, 109}));
  EXPECT_EQ(BlockBytes("block 7 routine\nend\n"), B({2, 0, 0, 0}));
  // `none` writes a single 0, while `empty` writes a 1 and a 16-bit count of 0, so the two stay
  // distinct.
  EXPECT_EQ(BlockBytes("block 7 routine\npaths 103 none\npaths 105 empty\nstop\nend\n"),
            B({9, 0, 3, 0, 103, 0, 105, 1, 0, 0, 3}));
  // An empty text keeps its length byte of 0 and `( )` its 16-bit count of 0, which gives the
  // three zeros after 'a'.
  EXPECT_EQ(BlockBytes("block 7 routine\ntextterm text \"x\" int 1\ntwotext 51 2 \"a\" \"\" ( )\nraw 60 word 1\nend\n"),
            Cat({B({21, 0, 3, 0, 108, 2, 1, 'x', 2, 0, 0, 1, 0}), B({51, 2, 1, 'a', 0, 0, 0}), B({60, 1, 0})}));
  // Rule code may spread over lines while a parenthesis is open.
  EXPECT_EQ(BlockBytes("block 7 routine\ntwotext 5 0 \"a\" \"b\" (\n  int 1\n)\nend\n"),
            B({15, 0, 1, 0, 5, 0, 1, 'a', 1, 'b', 1, 0, 2, 0, 0, 1, 0}));
  // `if` guards the record after it: a conditional skip (kind 2, flag 2:
  // skipping when false, over that record's 3 bytes, then the term) before
  // it; three records.
  EXPECT_EQ(BlockBytes("block 7 routine\nif int 1\nraw 60 word 1\nonly\nend\n"),
            B({15, 0, 3, 0, 2, 2, 3, 0, 2, 0, 0, 1, 0, 60, 1, 0, 109}));
  // An entry without a name: R = 14, its block of 4 bytes.
  EXPECT_EQ(BlockBytes("block 7 namedentry\nroutine\nend\nend\n"),
            B({14, 0, 14, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
  // Name, words, one sub-record, parameters and locals.
  EXPECT_EQ(BlockBytes("block 7 namedentry name \"N\" words 1 2 3\nsub byte 9\nparams byte 4\nlocals byte 5\n"
                       "routine\nonly\nend\nend\n"),
            B({21, 0, 22, 0, 23, 0, 1, 0, 2, 0, 3, 0, 1, 'N', 0, 1, 1, 0, 4, 0, 9, 4, 5, 3, 0, 1, 0, 109}));
}

TEST(RuleCode, FaultsNameTheLine) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"block 7 data term wobble 1\n", "s:6: expected a term (int, lit, field, var, call, path, headpath, tableref, rich, "
                                       "element, item or kind), found `wobble`"},
      {"block 7 data term kind 2\n", "s:6: `kind 2` has a body; write the term by its name"},
      {"block 7 data term path ( elem F1040LONG )\n", "s:6: name `F1040LONG` is longer than eight characters"},
      {"block 7 data term call 1 ( int 1\n", "s:6: `(` opened on this line is not closed"},
      {"block 7 data term rich ( \"caf\\xE9\" )\n",
       "s:6: a rich text's characters are printable ASCII, tab, line feed or carriage return"},
      {"block 7 data term rich ( path ( ) )\n", "s:6: a path holds 1 to 256 entries (the last is its final entry)"},
      {"block 7 data term int 70000\n", "s:6: `int` 70000 is outside -32768..65535"},
      {"block 7 routine\nnumber 1\nwhatever\nend\n",
       "s:8: expected a record (number, only, stop, textterm, paths, twotext or raw), found `whatever`"},
      {"block 7 routine\npaths 104 none\nend\n", "s:7: `paths` records are of kind 103, 105, 107 or 110"},
      {"block 7 namedentry\nsub byte 1\nend\n", "s:6: a named entry needs its `routine`"},
      {"block 7 routine\nonly\nif int 1\nend\n", "s:8: `if` needs a record after it"},
      {"block 7 routine\nif int 1\nif int 2\nonly\nend\n",
       "s:8: `if` is followed by the record it guards, not by another `if`"},
      {"block 7 data routine\n", "s:6: `routine` starts a line of its own"},
  };
  for (const Case& c : cases) {
    const BuildResult result =
        BuildLibrary({{"s", std::string("file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\n") + c.lines + "end\nend\n"}});
    // One error exactly, so a fault must not set off further messages. The assertion also guards
    // the index below, and its failure ends the test without trying the later cases.
    ASSERT_EQ(result.errors.size(), 1u) << c.lines;
    EXPECT_EQ(result.errors[0].Format(), c.message) << c.lines;
  }
}

}  // namespace
}  // namespace formlibtool::testing
