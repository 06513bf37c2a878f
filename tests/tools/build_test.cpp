// Compiling form-library sources: definition records, groups and sources,
// record and fixed tables, directories, version headers and the simple data
// blocks, each checked against bytes worked out by hand; and the messages of
// faulty sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/tools/formlib_helpers.h"
#include "tools/formlib/listing.h"

namespace formlibtool::testing {
namespace {

// Decodes the table of texts that begins at byte `start`; records with bytes ahead of their table
// pass the length of those bytes. A failed decode marks the test as failed but still returns what
// was read, so callers that index the result use at(), which throws on a list that is too short.
std::vector<std::string> TextsOf(const Bytes& record, std::size_t start = 0) {
  std::vector<std::string> texts;
  EXPECT_TRUE(DecodeTextTable(record, start, &texts));
  return texts;
}

// Directory keys take exactly 8 bytes: shorter names are filled with spaces, so "L7" becomes L, 7
// and six spaces, and longer ones would be cut.
Bytes Key(const std::string& k) {
  std::string padded = k;
  padded.resize(8, ' ');
  return Chars(padded);
}

TEST(Definitions, FormRecordsOnePerFormSetWithAllTexts) {
  const BuildResult result = BuildOk({Fixture("two_folders.formlib")});
  const OutputFile* federal = FindFile(result, "one/FEDERAL.FL1");
  const std::vector<std::string> first = TextsOf(RecordOf(federal, 18000, 2));
  // A full record has 18 texts and is read by position, so unused ones stay as empty texts. Texts
  // 0 to 3 are the form's name, its form set, the form's number and the form set's number.
  const std::vector<std::string> expected = {
      "F1040", "US1040", "7", "2", "4096", "1", "Form 1040", "U.S. Individual Income Tax Return", "", "",
      "1",     "",       "",  "",  "",     "",  "98.2",      "F1040.ALC"};
  EXPECT_EQ(first, expected);
  std::vector<std::string> second = expected;
  // The form belongs to two form sets, so its second record takes the next id, 18001, and differs
  // only in the set's name and number. With no third set, 18002 must not exist.
  second[1] = "BUS1065", second[3] = "4";
  EXPECT_EQ(TextsOf(RecordOf(federal, 18001, 2)), second);
  EXPECT_FALSE(HasRecord(federal, 18002, 2));
  // The form set's record: name, number, flags, message name, version 7.
  EXPECT_EQ(TextsOf(RecordOf(federal, 18500, 1)),
            (std::vector<std::string>{"US1040", "2", "65536", "Federal return", "", "", "", "98.2"}));
}

TEST(Definitions, RecordBytesOfAShortFormRecord) {
  const BuildResult result = BuildOk({Fixture("spread.formlib")});
  // Four texts: name, form set, number, form set number.
  EXPECT_EQ(RecordOf(FindFile(result, "SPREAD3.FL1"), 18000, 1),
            Cat({B({4, 0}), B({6}), Chars("SPREAD"), B({6}), Chars("US1040"), B({1, '4', 1, '2'})}));
}

TEST(Definitions, RangeElevenThousandRecordsHaveFourBytesBeforeTheTable) {
  const BuildResult result = BuildOk({{"r", R"(
file "R.FL1"
  group
    form OLD range 11000
      set FED 0
      set OTHER 3
      number 9
      prefix 01020304
    end
  end
end
)"}});
  const OutputFile* file = FindFile(result, "R.FL1");
  // `prefix 01020304` gives the four bytes 1, 2, 3, 4 in the order written. The table of texts
  // starts behind them, which is why the calls below decode from 4.
  const Bytes first = RecordOf(file, 11000, 1);
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), B({1, 2, 3, 4}));
  EXPECT_EQ(TextsOf(first, 4).at(1), "FED");
  // A form set number of 0 is written as the text "0", not as an empty text.
  EXPECT_EQ(TextsOf(first, 4).at(3), "0");
  // The second form set moves the id up by one within the chosen range, from 11000 to 11001.
  EXPECT_EQ(TextsOf(RecordOf(file, 11001, 1), 4).at(1), "OTHER");
  EXPECT_FALSE(HasRecord(file, 18000, 1));
}

TEST(Definitions, FlagsAboveBit30AreWrittenSoThatA32BitAtolGivesTheBits) {
  const BuildResult result = BuildOk({{"f", R"(
file "F.FL1"
  group
    formset BIG
      number 1
      flags 0x80000001
    end
  end
end
)"}});
  // 0x80000001 is 2147483649, too large for a signed 32-bit number. Less 2^32 it is -2147483647,
  // which has the same 32 bits.
  EXPECT_EQ(TextsOf(RecordOf(FindFile(result, "F.FL1"), 18500, 1)).at(2), "-2147483647");
}

TEST(Library, TwoFoldersWithSubfoldersAndTheirGroups) {
  const BuildResult result = BuildOk({Fixture("two_folders.formlib")});
  std::vector<std::string> paths;
  for (const OutputFile& f : result.files) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"one/FEDERAL.FL1", "one/sub/SCHED.FL1", "two/STATE.FL1",
                                             "two/deeper/more/EXTRA.FLA"}));
  const OutputFile* extra = FindFile(result, "two/deeper/more/EXTRA.FLA");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->bytes.at(4), 1);  // big-endian file
  // Its block keeps the little-endian table of the block layout.
  EXPECT_EQ(RecordOf(extra, 2100, 1),
            Cat({B({2, 0, 6, 0, 15, 0, 1, 0, 6}), Chars("Line 1"), B({2, 0, 6}), Chars("Line 2")}));
  EXPECT_TRUE(HasRecord(FindFile(result, "two/STATE.FL1"), 18500, 1));
}

TEST(Library, SameFormWithNumbersThreeAndFiveInTwoFiles) {
  const BuildResult result = BuildOk({Fixture("replace_low.formlib"), Fixture("replace_high.formlib")});
  // The same form in two files is no clash: each file keeps its own record with its own number,
  // here 3 and 5.
  EXPECT_EQ(TextsOf(RecordOf(FindFile(result, "one/LOW.FL1"), 18000, 1)).at(2), "3");
  EXPECT_EQ(TextsOf(RecordOf(FindFile(result, "one/HIGH.FL1"), 18000, 1)).at(2), "5");
}

TEST(Library, AllSetAndItsForms) {
  const BuildResult result = BuildOk({Fixture("all_set.formlib")});
  const OutputFile* file = FindFile(result, "ALL.FL1");
  EXPECT_EQ(TextsOf(RecordOf(file, 18500, 1)).at(0), "ALL");
  // Group numbers follow the groups of the file: the form set's record is in group 1, and the two
  // forms are in groups 2 and 3 under the same id, 18000.
  EXPECT_EQ(TextsOf(RecordOf(file, 18000, 2)).at(1), "ALL");
  EXPECT_EQ(TextsOf(RecordOf(file, 18000, 3)).at(0), "NOTES");
}

TEST(Library, DefinitionSpreadOverThreeFiles) {
  const BuildResult result = BuildOk({Fixture("spread.formlib")});
  EXPECT_TRUE(result.warnings.empty());
  const OutputFile* one = FindFile(result, "SPREAD1.FL1");
  const OutputFile* two = FindFile(result, "SPREAD2.FL1");
  const OutputFile* three = FindFile(result, "SPREAD3.FL1");
  // Only the first file holds the full record of 18 texts; the second has the short one with 4.
  EXPECT_EQ(TextsOf(RecordOf(one, 18000, 1)).size(), 18u);
  EXPECT_EQ(TextsOf(RecordOf(two, 18000, 2)).size(), 4u);
  // Block 2100 in every source, each in its own group.
  EXPECT_EQ(RecordOf(one, 2100, 1), Cat({B({1, 0, 4, 0, 1, 0, 5}), Chars("first")}));
  EXPECT_EQ(RecordOf(two, 2100, 2), Cat({B({1, 0, 4, 0, 1, 0, 6}), Chars("second")}));
  EXPECT_EQ(RecordOf(three, 2100, 1), Cat({B({1, 0, 4, 0, 1, 0, 5}), Chars("third")}));
  EXPECT_FALSE(HasRecord(two, 2100, 1));
  EXPECT_TRUE(HasRecord(two, 4200, 2));
  EXPECT_FALSE(HasRecord(three, 4200, 1));
}

TEST(Library, ShortRecordWithoutAFullRecordIsWarnedAbout) {
  // The full record gets number 6; both short records keep number 4.
  std::vector<SourceText> sources = {Fixture("spread.formlib")};
  // Replaces the first match only, which is the full record. The line break in the search text
  // keeps longer numbers such as 40 from matching; 14 characters are replaced, so the break itself
  // stays.
  sources[0].text.replace(sources[0].text.find("      number 4\n"), 14, "      number 6");
  const BuildResult changed = BuildLibrary(sources);
  // Warnings do not fail a build: Ok() holds although both short records now lack a full record
  // with number 4.
  ASSERT_TRUE(changed.Ok());
  ASSERT_EQ(changed.warnings.size(), 2u);
  EXPECT_EQ(changed.warnings[0].Format(),
            "spread.formlib:27: short record of `SPREAD` number 4 has no full record of that number in these sources");
}

struct BlockCase {
  std::uint16_t id;
  std::uint16_t group;
  Bytes bytes;
};

// Compares several blocks of one file by id and group. A mismatch does not stop the loop, so one
// run reports every wrong block with its id.
void ExpectBlocks(const OutputFile* file, const std::vector<BlockCase>& cases) {
  for (const BlockCase& c : cases) EXPECT_EQ(RecordOf(file, c.id, c.group), c.bytes) << "block " << c.id;
}

// Two records {1, "A"} and {2, "BC"}: 4 and 5 bytes.
TEST(Tables, RecordTablesOfEveryKindAndByteOrder) {
  const BuildResult result = BuildOk({Fixture("tables.formlib")});
  // Each record is a word, low byte first, then a counted text: 1, 0, 1, 'A' and 2, 0, 2, 'B',
  // 'C'.
  const Bytes records = B({1, 0, 1, 'A', 2, 0, 2, 'B', 'C'});
  // Offsets count from the start of the block, past the count and index. With 2-byte offsets the
  // records begin at 2 + 2 * 2 = 6 and the second at 6 + 4 = 10. Two 4-byte offsets give 10 and
  // 14, and so do two pairs of a tag (7 and 9) and an offset. Blocks 3010 to 3013 write count and
  // index high byte first, while the records keep the low byte first. An empty table is just its
  // zero count. Block 3031 likewise swaps only the count.
  ExpectBlocks(FindFile(result, "TABLES.FL1"),
               {
                   {3000, 1, B({2, 0, 1, 'A', 2, 'B', 'C'})},
                   {3001, 1, Cat({B({2, 0, 6, 0, 10, 0}), records})},
                   {3002, 1, Cat({B({2, 0, 10, 0, 0, 0, 14, 0, 0, 0}), records})},
                   {3003, 1, Cat({B({2, 0, 7, 0, 10, 0, 9, 0, 14, 0}), records})},
                   {3010, 1, B({0, 2, 1, 'A', 2, 'B', 'C'})},
                   {3011, 1, Cat({B({0, 2, 0, 6, 0, 10}), records})},
                   {3012, 1, Cat({B({0, 2, 0, 0, 0, 10, 0, 0, 0, 14}), records})},
                   {3013, 1, Cat({B({0, 2, 0, 7, 0, 10, 0, 9, 0, 14}), records})},
                   {3020, 1, B({0, 0})},
                   {3030, 1, B({2, 0, 1, 0, 3, 2, 4, 0, 5, 0})},
                   {3031, 1, B({0, 1, 1, 0, 3, 2})},
               });
}

TEST(Tables, FieldAndTableDirectories) {
  const BuildResult result = BuildOk({Fixture("tables.formlib")});
  // Both kinds of directory start with a 2-byte count. A field entry is the 8-byte key and 6 more
  // bytes, 14 in all; a table entry has 8 bytes after its key. Id 1900 occurs in groups 1 and 2
  // with the count in opposite byte orders, so the group picks the right one.
  ExpectBlocks(FindFile(result, "TABLES.FL1"),
               {
                   {1900, 1,
                    Cat({B({3, 0}), Key("WAGES"), B({12, 0, 0, 0, 0, 0}), Key("L7"), B({12, 2, 0x40, 0, 0, 0}),
                         Key("L8"), B({12, 2, 0x40, 0, 0, 0})})},
                   {1901, 1, Cat({B({1, 0}), Key("EXTRA"), B({3, 5, 0, 0, 0, 0})})},
                   {2000, 1, Cat({B({1, 0}), Key("LINES"), B({2, 0, 3, 0, 5, 0, '1', 0})})},
                   // a form of the 11000 range: the count high byte first
                   {1900, 2, Cat({B({0, 1}), Key("A"), B({1, 0, 0, 0, 0, 0})})},
               });
}

TEST(Tables, CountedTextsSwitchToTheLongFormAt255) {
  // These lengths lie on both sides of the switch. 254 still fits the one-byte length; the byte
  // 255 announces a 2-byte length instead, so a text of exactly 255 characters already needs the
  // long form.
  const std::string t254(254, 'x'), t255(255, 'y');
  const BuildResult result = BuildOk({{"t", "file \"T.FL1\"\n group\n  formset T\n   number 1\n  end\n"
                                            "  block 1 data text \"" + t254 + "\"\n"
                                            "  block 2 data text \"" + t255 + "\"\n"
                                            "  block 3 data longtext \"\"\n"
                                            " end\nend\n"}});
  const OutputFile* file = FindFile(result, "T.FL1");
  EXPECT_EQ(RecordOf(file, 1, 1), Cat({B({254}), Chars(t254)}));
  EXPECT_EQ(RecordOf(file, 2, 1), Cat({B({255, 255, 0}), Chars(t255)}));
  // `longtext` forces the long form even for an empty text: the marker 255 and a length of 0.
  EXPECT_EQ(RecordOf(file, 3, 1), B({255, 0, 0}));
}

TEST(Versions, PairHeadersAndSingleVersions) {
  const BuildResult result = BuildOk({Fixture("versions.formlib")});
  // The pair headers are two 4-byte versions one after the other, and the halves may differ, as in
  // 8102 and 8104. Block 8105 has two further bytes behind its 8-byte pair. The three blocks 8001
  // share an id and are told apart by group alone.
  ExpectBlocks(FindFile(result, "VERSIONS.FL1"),
               {
                   {8100, 1, B({0x02, 0x00, 0x80, 0x00, 0x02, 0x00, 0x80, 0x00})},
                   {8101, 1, B({0x01, 0x00, 0x80, 0x00, 0x01, 0x00, 0x80, 0x00})},
                   {8102, 1, B({0x02, 0x10, 0x80, 0x00, 0x02, 0x00, 0x80, 0x00})},
                   {8103, 1, B({0x02, 0x10, 0x80, 0x00, 0x02, 0x10, 0x80, 0x00})},
                   {8104, 1, B({0x02, 0x10, 0x80, 0x00, 0x01, 0x00, 0x80, 0x00})},
                   {8105, 1, B({0x02, 0x30, 0x80, 0x01, 0x02, 0x30, 0x80, 0x01, 0x01, 0x02})},
                   {9000, 1, B({0x0A, 0x00, 0x01, 0x00, 0x00, 0x00})},
                   {9001, 1, B({0x09, 0x00, 0x01, 0x00})},
                   {9002, 1, B({0x0B, 0x00, 0x01, 0x00})},
                   {8001, 1, B({2, 0})},
                   {8001, 2, B({1, 0})},
                   {8001, 3, B({3, 0})},
               });
}

TEST(SimpleBlocks, FormSetBlocks) {
  const BuildResult result = BuildOk({Fixture("simple_blocks.formlib")});
  // Block 4140 is bare 8-byte keys without a count, while 4157 counts pairs of keys: 2 stands for
  // four keys. In 4190 the second record is an empty table, so only its zero count is written. The
  // base blocks are words with the low byte first: 0x70, 0x17 is 0x1770, or 6000, and 0xD4, 0x17
  // is 6100.
  ExpectBlocks(FindFile(result, "SIMPLE.FL1"),
               {
                   {1400, 1, Cat({B({2, 0, 6}), Chars("MASTER"), B({6}), Chars("LINKED")})},
                   {4140, 1, Cat({Key("F1040"), Key("WAGES")})},
                   {4157, 1, Cat({B({2, 0}), Key("F1040"), Key("SCHA"), Key("F1040"), Key("SCHB")})},
                   // two records, each a table of texts
                   {4190, 1, B({2, 0, 2, 0, 1, 'a', 1, 'b', 0, 0})},
                   // help group: version 2, name, base block, thresholds
                   {5501, 1, Cat({B({2, 0, 12}), Chars("Federal help"), B({0x70, 0x17, 2, 0, 10, 0, 25, 0})})},
                   {5502, 1, Cat({B({2, 0, 10}), Chars("State help"), B({0xD4, 0x17, 2, 0, 0, 0, 5, 0})})},
               });
}

TEST(SimpleBlocks, DeclaredFieldOrderMatchesTheWrittenOutOne) {
  const BuildResult result = BuildOk({Fixture("simple_blocks.formlib")});
  const OutputFile* file = FindFile(result, "SIMPLE.FL1");
  // Group 3 must match group 2 byte for byte. FormBlocks checks group 2 against bytes worked out
  // by hand, so the two tests together cover both ways of writing the order.
  EXPECT_EQ(RecordOf(file, 2110, 3), RecordOf(file, 2110, 2));
  // C, D and E are sorted whatever the order of the source.
  const BuildResult sorted = BuildOk({{"s", R"(
file "S.FL1"
  group
    formset S
      number 1
    end
    block 2110 fieldorder
      field 9 position 1
      field 2 position 2
      cell 3 row 2 position 3
      cell 3 row 1 position 4
      cell 1 row 7 position 5
    end
  end
end
)"}});
  // The header is a version and five offsets, 12 bytes, so A starts at 12. Empty A and B take only
  // their 2-byte counts, which puts C at 16. C holds field and position: 2 + 2 * 4 = 10 bytes,
  // sorted so that field 2 precedes field 9. D holds column, row and position: 2 + 3 * 6 = 20
  // bytes, ending at 46, where E has its zero count. Cell 3 row 1 comes before cell 3 row 2
  // although the source has them the other way round.
  EXPECT_EQ(RecordOf(FindFile(sorted, "S.FL1"), 2110, 1),
            B({1, 0, 12, 0, 14, 0, 16, 0, 26, 0, 46, 0,            // header
               0, 0, 0, 0,                                         // A and B empty
               2, 0, 2, 0, 2, 0, 9, 0, 1, 0,                       // C at 16
               3, 0, 1, 0, 7, 0, 5, 0, 3, 0, 1, 0, 4, 0, 3, 0, 2, 0, 3, 0,  // D at 26
               0, 0}));                                            // E at 46
}

TEST(SimpleBlocks, FormBlocks) {
  const BuildResult result = BuildOk({Fixture("simple_blocks.formlib")});
  // Block 2101 has 6-byte entries, a word and a 4-byte number: 2 with 20 and 5 with 50. Block 2160
  // has two entries of 14 bytes; four 0xFF bytes are -1 in 32 bits. In 2170 the record at offset 4
  // holds the word 1 and its own count of 2 texts. In 2110 each table starts where the one before
  // it ends: A takes 10 bytes from 12 to 22, B 12 bytes to 34, C 6 bytes to 40 and D 8 bytes to
  // 48.
  ExpectBlocks(FindFile(result, "SIMPLE.FL1"),
               {
                   {1510, 2, B({3, 0, 3, 0, 7, 0, 9, 0})},
                   {2101, 2, B({2, 0, 2, 0, 20, 0, 0, 0, 5, 0, 50, 0, 0, 0})},
                   {2160, 2,
                    B({2, 0, 1, 0, 100, 0, 0, 0, 0, 0, 0, 0, 7, 0, 5, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0,
                       0, 3, 0})},
                   {2170, 2, Cat({B({1, 0, 4, 0, 1, 0, 2, 0, 3}), Chars("one"), B({3}), Chars("uno")})},
                   // field order: version, five offsets, tables A to E
                   {2110, 2,
                    B({1, 0, 12, 0, 22, 0, 34, 0, 40, 0, 48, 0,                // header
                       2, 0, 1, 0, 0, 0, 0xE8, 0xFD, 0, 0,                       // A at 12
                       1, 0, 4, 0, 2, 0, 2, 0, 3, 0, 4, 0,                       // B at 22
                       1, 0, 1, 0, 1, 0,                                         // C at 34
                       1, 0, 2, 0, 1, 0, 5, 0,                                   // D at 40
                       1, 0, 2, 0, 2, 0, 6, 0})},                                // E at 48
               });
}

// Every fault names its source and line.
TEST(Errors, MessagesNameFileAndLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"file \"A.FL1\"\n  group\n", "s:2: `group` opened here has no `end`"},
      {"group\n", "s:1: expected `file PATH` to start a library file, found `group`"},
      {"file \"A.FL1\"\ngroup\nform F\nnumber 1\ncolour 3\nend\nend\nend\n", "s:5: unknown form attribute `colour`"},
      {"file \"A.FL1\"\ngroup\nform F\nnumber 1\nend\nend\nend\n", "s:3: `form F` names no form set: add `set NAME NUMBER`"},
      {"file \"A.FL1\"\ngroup\nform TOOLONGNAME\n", "s:3: a form name has 1 to 8 characters: `TOOLONGNAME`"},
      {"file \"A.FL1\"\ngroup\nform F short\nset S 1\nnumber 1\ntitle \"x\"\nend\nend\nend\n",
       "s:6: a short form record holds only texts 0 to 3"},
      {"file \"A.FL1\"\ngroup\nblock 5 data word 70000\n", "s:3: `word` 70000 is outside -32768..65535"},
      {"file \"A.FL1\"\ngroup\nblock 5 data text \"open\n", "s:3: text not closed by `\"`"},
      {"file \"A.FL1\"\ngroup\nblock 5 data key wages\n", "s:3: key `wages` has lower-case letters; keys are upper case"},
      {"file \"A.FL1\"\ngroup\nblock 5 table kind 1\nrecord tag 3 word 1\n",
       "s:4: `tag` is the first half of a kind-3 index entry; this table is not kind 3"},
      {"file \"A.FL1\"\nblock 5 hex 00\n", "s:2: a block outside a group needs its sub-id: `block ID SUBID ...`"},
      {"file \"A.FL1\"\ngroup\nblock 5 hex 0\n", "s:3: `hex` expects pairs of hex digits, found `0`"},
      // faults found while compiling
      {"file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\nblock 5 fixed\nelement word 1\nelement long 1\nend\nend\nend\n",
       "s:8: element of 4 bytes in a fixed table of 2-byte elements"},
      {"file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\nblock 5 table kind 1 keyed\nrecord word 4\nrecord word 2\nend\n"
       "end\nend\n",
       "s:8: key 2 is not above the key before it (4); keyed records are in rising order"},
      {"file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\nblock 5 data offset X\nend\nend\n", "s:6: no `mark X` in this block"},
      {"file \"A.FL1\"\ngroup\nblock 5 hex 00\nend\ngroup\nformset S\nnumber 1\nend\nend\nend\n",
       "s:2: group 1 has no form or form-set record; the load stops at it and never reads the groups after it"},
      {"file \"A.FL1\"\ngroup\nformset S\nnumber 1\nend\nblock 18500 hex 00\nend\nend\n",
       "s:6: record {18500, 1} is already defined at line 3"},
      // paths stay inside the output folder
      {"file \"../A.FL1\"\nend\n", "s:1: `../A.FL1` has an empty, `.` or `..` component; paths stay inside the output folder"},
      {"file \"/tmp/A.FL1\"\nend\n", "s:1: `/tmp/A.FL1` is absolute; give a path inside the output folder"},
  };
  for (const Case& c : cases) {
    const BuildResult result = BuildLibrary({{"s", c.source}});
    // Exactly one error is required: a fault must not bring further messages after it. ASSERT also
    // keeps the next line from reading an empty list.
    ASSERT_EQ(result.errors.size(), 1u) << c.source;
    EXPECT_EQ(result.errors[0].Format(), c.message);
    EXPECT_TRUE(result.files.empty());
  }
  // A counted text's length is 16-bit.
  const BuildResult result = BuildLibrary(
      {{"s", "file \"A.FL1\"\ngroup\nblock 5 data text \"" + std::string(65536, 'x') + "\"\n"}});
  // 65536 characters is one more than two length bytes can express. The source ends right after
  // the text, yet the length is the only fault reported.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].Format(), "s:3: a text holds at most 65535 characters");
}

TEST(Errors, SameFileNameInTwoSourcesIgnoringCase) {
  const BuildResult result =
      BuildLibrary({{"a", "file \"one/X.FL1\"\nend\n"}, {"b", "\n\nfile \"ONE/x.fl1\"\nend\n"}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].Format(),
            "b:3: library file `ONE/x.fl1` is already made at a:1 (file names are matched without regard to case)");
}

TEST(Output, WritesFilesUnderTheFolderAndReplacesOldOnes) {
  namespace fs = std::filesystem;
  const auto folder = TempFolder("formlib_output");
  const BuildResult result = BuildOk({Fixture("two_folders.formlib")});
  fs::create_directories(folder / "one");
  // An older file stands where one of the results will go; the full comparison below fails if part
  // of it survives.
  std::ofstream(folder / "one" / "FEDERAL.FL1") << "old contents";
  ASSERT_EQ(WriteLibrary(result, folder.string()), "");
  for (const OutputFile& f : result.files) {
    std::ifstream in(folder / f.path, std::ios::binary);
    // The extra parentheses make this a variable; without them the line would declare a function.
    // The stream is opened as binary so that the bytes arrive unchanged.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, f.bytes) << f.path;
  }
  std::size_t count = 0;
  // Only regular files count, as the subfolders are listed too. The total equals the number of
  // results only if nothing else is left in the folder.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file();
  EXPECT_EQ(count, result.files.size());  // no temporary file left behind
}

}  // namespace
}  // namespace formlibtool::testing
