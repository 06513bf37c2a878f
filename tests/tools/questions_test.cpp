// The question language: topics, screens and their items compile to the
// same item-set blocks as the raw records written by hand, and faults in
// the names a question uses are reported with their line.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/formlib_helpers.h"

namespace formlibtool::testing {
namespace {

// Two forms that the questions name. Fields are numbered in directory order from 1, so F1040.FS is
// 1, NAME 2, DEPNAME 3 and DEPAGE 4, and table DEPS covers 3 to 4. The `key` and `numbers` lines
// of kRaw hold these numbers, so a field inserted or moved here changes them there. Label 2 gives
// NAME the heading "Your name"; W2.BOX1 has no label, and its heading falls back to the key
// "BOX1". FS is of type 10, which makes the option value `one` a fault, while NAME of type 7 is
// compared with text.
const char* const kForms = R"(file "FED/FORMS.FL1"
  group
    formset FED
      number 1
    end
  end
  group
    form F1040
      set FED 1
      number 1
      kind 1
    end
    block 1900 fields
      field FS type 10
      field NAME type 7
      field DEPNAME type 7 attr 0x40
      field DEPAGE type 10 attr 0x40
    end
    block 2000 tables
      table DEPS first 3 last 4 word12 10 word14 '1'
    end
    block 2100 labels
      label 2 "Your name"
    end
  end
  group
    form W2
      set FED 1
      number 2
      kind 2
    end
    block 1900 fields
      field EMPLOYER type 7
      field BOX1 type 10
    end
  end
end
)";

std::string Questions(const std::string& body) {
  return R"(file "FED/Q.FL1"
  group
    formset FED short
      number 1
    end
    interview 3300 parts 4000 4100 4200 4300 4400 4500 root TOP "All"
)" + body + R"(
    end
  end
end
)";
}

// Each item kind appears at least once, so that kRaw can show its record: `radio` gives entry 15,
// a plain choice 13, `dropdown` 14. `not` binds looser than a comparison and compiles to an
// equality with 0: `not F1040.NAME != "x"` becomes 0x30005 of the comparison and int 0. In a topic
// that copies W2, a bare `W2` means the current copy, while `W2[new]` is indexed by copies(W2) +
// 1. FS may be asked three times because all three choices belong to one topic.
const char* const kTopics = R"(
      topic YOU
        title "You"
        help "About you"
        keywords "name"
        screen "Your name" page 1
          help "As on your card"
          field F1040.NAME
          choice F1040.FS radio "Status"
            option "Single" 1
            option "Joint" 2
          end
          choice F1040.FS "Kind"
            option "Single" 1
          end
          choice F1040.FS dropdown "Pick"
            option "Single" 1
          end
          text "Thanks" if F1040.FS == 2 or not F1040.NAME != "x"
        end
        call MORE
      end
      topic WAGE under YOU copies W2
        title "W-2 from " copy 0
        screen "Wages"
          field W2.BOX1
          field W2[new].EMPLOYER "Another employer"
          table F1040.DEPS columns DEPNAME check DEPAGE
          check W2.EMPLOYER "Known" if copies(W2) > 1
          button "Go"
          heading "Head"
        end
        next
      end
      block MORE
        screen "More" if copies(W2) > 1
        end
      end
)";

// The raw records the topics above stand for.
const char* const kRaw = R"(
    itemset 3300 parts 4000 4100 4200 4300 4400 4500 perblock 32 default "TOP"
      item "TOP"
        prompt "All"
        list2 "YOU"
      end
      item "YOU" values 0 0 0 0 1
        first "TOP"
        third "About you"
        numbers F1040 1 2
        prompt "You"
        list1 "name"
        list2 "WAGE"
      end
      named "YOU"
        params word 0
        locals word 1 byte 1 word 1 word 0
        routine
          itemdef 0 1 0 0
            path headpath ( elem F1040 )
            code lit text "Your name"
            pairs
              text "As on your card" text ""
              table kind 0
              end
            end
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "Your name" )
            entry 11 numbers 7 0 0 0 0 text "Your name" own byte 1 term headpath head NAME ( elem F1040 )
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "Status" )
            entry 15 numbers 7 0 0 0 0 text "Status" own byte 1 term headpath head FS ( elem F1040 ) byte 1 byte 1 terms ( lit text "Single" lit text "Joint" ) terms ( lit text "1" lit text "2" ) byte 1
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "Kind" )
            entry 13 numbers 7 0 0 0 0 text "Kind" own byte 1 term headpath head FS ( elem F1040 ) byte 1 byte 1 terms ( lit text "Single" ) terms ( lit text "1" ) word 1
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "Pick" )
            entry 14 numbers 7 0 0 0 0 text "Pick" own byte 1 term headpath head FS ( elem F1040 ) byte 1 byte 1 terms ( lit text "Single" ) terms ( lit text "1" )
            entry 3 numbers 7 0 0 0 0 text "" code call 0x2000B ( call 0x30005 ( headpath head FS ( elem F1040 ) lit number "2" ) call 0x30005 ( call 0x30006 ( headpath head NAME ( elem F1040 ) lit text "x" ) int 0 ) ) own byte 0 term rich ( "Thanks" )
          end
          twotext 5 0 "MORE" "" ( )
          raw 58 byte 0
        end
      end
      item "WAGE" values 0 0 0 0 0
        first "YOU"
        code tableref ( elem W2 )
        numbers F1040 3 4
        numbers W2 1 2
        prompt "W-2 from " 0
      end
      named "WAGE"
        params word 0
        locals word 1 byte 1 word 1 word 0
        routine
          itemdef 0 0 0 0
            path headpath ( elem W2 copy )
            code lit text "Wages"
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "BOX1" )
            entry 11 numbers 7 0 0 0 0 text "BOX1" own byte 1 term headpath head BOX1 ( elem W2 copy )
            entry 3 numbers 7 0 0 0 0 text "" own byte 0 term rich ( "Another employer" )
            entry 11 numbers 7 0 0 0 0 text "Another employer" own byte 1 term headpath head EMPLOYER ( elem W2 index call 0x20001 ( call 0x50010 ( path ( elem W2 ) ) int 1 ) )
            entry 2 numbers 7 0 0 0 0 text "" group own byte 1 byte 1 byte 4 body tableref name "DEPS" ( elem F1040 )
              entry 11 text "DEPNAME" own byte 1 term headpath head DEPNAME copy ( elem F1040 )
              entry 12 text "DEPAGE" own byte 1 term headpath head DEPAGE copy ( elem F1040 ) term rich ( "" )
            end
            entry 12 numbers 7 0 0 0 0 text "Known" code call 0x30001 ( call 0x50010 ( path ( elem W2 ) ) lit number "1" ) own byte 1 term headpath head EMPLOYER ( elem W2 copy ) term rich ( "Known" )
            entry 9 numbers 7 0 0 0 0 text "" own byte 0 term lit text "Go"
            entry 5 numbers 7 0 0 0 0 text "" own text "Head"
          end
          raw 56 byte 0
        end
      end
      list W2 items "WAGE"
      entry name "MORE"
        params word 0
        locals word 1 byte 1 word 1 word 0
        routine
          if call 0x30001 ( call 0x50010 ( path ( elem W2 ) ) lit number "1" )
          itemdef 0 0 0 0
            code lit text "More"
          end
        end
      end
      key F1040 1 "YOU"
      key F1040 2 "YOU"
      key F1040 3 "WAGE"
      key F1040 4 "WAGE"
      key W2 1 "WAGE"
      key W2 2 "WAGE"
    end
)";

// Puts kRaw in the place of an empty interview, so both sources share the same file, group and
// form set lines and can differ only in how the interview is written.
std::string RawSource() {
  std::string source = Questions("");
  // This must match what Questions("") returns to the letter, the blank line left by the empty
  // body included. After a change to the wrapper the search gives npos and `replace` throws
  // std::out_of_range.
  const std::string open = "    interview 3300 parts 4000 4100 4200 4300 4400 4500 root TOP \"All\"\n\n    end\n";
  source.replace(source.find(open), open.size(), kRaw);
  // The interview's own `end` is replaced as well, since kRaw brings the `end` of its item set.
  return source;
}

// Both builds get the same forms, because the names in either notation are resolved against them.
// A new kind of item needs a line in kTopics and its record in kRaw, or the two outputs part.
TEST(Questions, CompileToTheBytesOfTheRawRecords) {
  const BuildResult questions = BuildOk({{"forms", kForms}, {"q", Questions(kTopics)}});
  const BuildResult raw = BuildOk({{"forms", kForms}, {"q", RawSource()}});
  const OutputFile* a = FindFile(questions, "FED/Q.FL1");
  const OutputFile* b = FindFile(raw, "FED/Q.FL1");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The interview's own block and its six parts are compared one by one first, so a mismatch names
  // the block that differs.
  for (std::uint16_t id : {3300, 4000, 4100, 4200, 4300, 4400, 4500})
    EXPECT_EQ(RecordOf(a, id, 1), RecordOf(b, id, 1)) << "block " << id;
  // The whole file is compared last, which also covers what lies outside those blocks, such as the
  // form set's record and the order of records.
  EXPECT_EQ(a->bytes, b->bytes);
}

TEST(Questions, TheTopicIndexListsEachTopicWithTheFirstFieldItAsks) {
  // The expected field is the first by form and field key in alphabetical order, not the first on
  // the screen. YOU asks NAME before FS, yet FS is listed; WAGE opens with W2.BOX1, yet
  // F1040.DEPAGE is listed, ahead of DEPNAME too. The title keeps only its fixed text: "W-2 from "
  // is 9 characters, and the copy's part is dropped.
  std::string source = Questions(kTopics);
  // The 14 is the length of `root TOP "All"`; the same text is put back with the index block's
  // number added.
  source.replace(source.find("root TOP \"All\""), 14, "root TOP \"All\" index 4800");
  const BuildResult result = BuildOk({{"forms", kForms}, {"q", source}});
  // Kind-0 table: count, then {counted title, form key, field key}.
  EXPECT_EQ(RecordOf(FindFile(result, "FED/Q.FL1"), 4800, 1),
            Cat({B({2, 0, 3}), Chars("YouF1040   FS      "), B({9}), Chars("W-2 from F1040   DEPAGE  ")}));
}

// A screen's subject (the form shown beside its questions) is the form of
// the first question on a form that exists: the kind-52 record carries it
// as its kind-7 body (no head, one element) before the heading's term.
TEST(Questions, AScreensSubjectIsTheFormOfItsFirstQuestionOnAnExistingCopy) {
  // Screen S passes over its text, which asks no field, and takes F1040. Screen T passes over
  // W2[new], a copy that is yet to be made, and takes W2 from BOX1. Screen U asks only about a new
  // copy and so has no subject.
  const std::string topics = R"(
      topic YOU
        title "You"
        screen "S"
          text "Hello"
          field F1040.NAME
        end
      end
      topic WAGE copies W2
        title "W"
        screen "T"
          field W2[new].EMPLOYER "Another"
          field W2.BOX1
        end
        screen "U"
          field W2[new].EMPLOYER "More"
        end
      end
)";
  const BuildResult result = BuildOk({{"forms", kForms}, {"q", Questions(topics)}});
  // Block 4100, the second of the parts, holds the routines of the named topics, and therefore the
  // screens of both YOU and WAGE.
  const std::vector<std::uint8_t> named = RecordOf(FindFile(result, "FED/Q.FL1"), 4100, 1);
  // After kind 52 and L: numbers 1-4, the path, pairs and tail flags, M = 0,
  // the kind-7 body {no head, count 1, element {no index, copy flag, name}},
  // then the heading's literal term {3, text type 2, counted text}.
  const std::vector<std::uint8_t> you =
      Cat({B({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), Chars("F1040   "), B({3, 2, 1, 'S'})});
  // The number just before the name is the copy flag: 1 here, as BOX1 is asked of the topic's
  // current W2, against 0 for F1040 above.
  const std::vector<std::uint8_t> copy =
      Cat({B({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1}), Chars("W2      "), B({3, 2, 1, 'T'})});
  // With no subject there is no form name, and the heading follows the zeros directly.
  const std::vector<std::uint8_t> none = B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 'U'});
  // The runs are searched for because their offsets depend on the records before them. Each ends
  // in its screen's one-letter heading, which keeps the three apart and names the screen in a
  // failure.
  for (const auto* expected : {&you, &copy, &none})
    EXPECT_NE(std::search(named.begin(), named.end(), expected->begin(), expected->end()), named.end())
        << "heading " << static_cast<char>(expected->back());
}

// Each body holds a single fault, and exactly one error must come back. In the ring A under C, C
// under B, B under A, all three topics are their own ancestors, but only `A` is reported.
TEST(Questions, FaultsNameTheLineAndWriteNothing) {
  const struct {
    const char* body;
    // Only a part of the reported message, so the wording around it may change.
    const char* message;
  } cases[] = {
      {"topic A\ntitle \"A\"\nscreen \"S\"\nfield F1041.NAME\nend\nend", "no form `F1041` in these sources"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nfield F1040.NAMES\nend\nend", "the form `F1040` has no field `NAMES`"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nfield F1040.NAME if F1040.AGE == 1\nend\nend",
       "the form `F1040` has no field `AGE`"},
      {"topic A\ntitle \"A\"\nscreen \"S\" if F1040.AGE == 1\nend\nend", "the form `F1040` has no field `AGE`"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nchoice F1040.FS\noption \"Single\" one\nend\nend\nend",
       "the choice `Single` gives `one`, which is not a number for F1040.FS"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nchoice F1040.FS fromfield\nend\nend",
       "the form `F1040` has no choice lists (block 2170) for `fromfield`"},
      {"topic A under B\ntitle \"A\"\nend", "no topic `B` in this interview"},
      {"topic A\ntitle \"A\"\ncall NONE\nend", "no block `NONE` in this interview"},
      {"topic A under C\ntitle \"A\"\nend\ntopic B under A\ntitle \"B\"\nend\ntopic C under B\ntitle \"C\"\nend",
       "the topic `A` names itself as an ancestor"},
      {"topic A under A\ntitle \"A\"\nend", "the topic `A` names itself as an ancestor"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nfield F1040.NAME\nend\nend\ntopic B\ntitle \"B\"\nscreen \"S\"\nfield "
       "F1040.NAME\nend\nend",
       "F1040.NAME is asked by the topics `A` and `B`; a field has one question"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\nfield F1040.DEPNAME\nend\nend",
       "F1040.DEPNAME is a column of the table `DEPS`: name a row (FIELD[N]) or ask the table"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\ntable F1040.DEPS columns NAME\nend\nend",
       "F1040.NAME is not a column of the table `DEPS`"},
      {"topic A\ntitle \"A\"\nscreen \"S\"\ntable F1040.DEPS columns DEPNAME check\nend\nend",
       "`check` in a table's columns needs the column's field"},
      {"topic A copies W3\ntitle \"A\"\nend", "no form `W3` in these sources"},
      {"topic A\nscreen \"S\"\nend\nend", "the topic `A` needs a `title`"},
  };
  for (const auto& c : cases) {
    const BuildResult result = BuildLibrary({{"forms", kForms}, {"q", Questions(c.body)}});
    // A wrong count ends the whole test, since errors[0] is read next; the cases after it are then
    // not run.
    ASSERT_EQ(result.errors.size(), 1u) << c.body;
    EXPECT_NE(result.errors[0].message.find(c.message), std::string::npos) << result.errors[0].Format();
    EXPECT_EQ(result.errors[0].file, "q");
    EXPECT_GT(result.errors[0].line, 6) << result.errors[0].Format();
    // The forms source has no fault, yet its file is withheld too: one error leaves the whole
    // library without output.
    EXPECT_TRUE(result.files.empty());
  }
}

// The set's blocks are found by number over all its sources: a part of the
// item set that another source of the set gives too would read as that block.
TEST(Questions, PartsTakeNoBlockOfAnotherSourceOfTheSet) {
  std::string forms = kForms;
  // The 8 characters replaced are the form set's own `    end` and its line break, put back with
  // block 4200 after it. The longer search text makes sure that it is this `end` and not one of a
  // form.
  forms.replace(forms.find("    end\n  end\n  group\n    form F1040"), 8,
                "    end\n    block 4200 data ckey F1040 ckey FS text \"Refund\"\n");
  // The topic is correct in itself, so the clash over 4200, the third of the interview's parts, is
  // the one error.
  const BuildResult result =
      BuildLibrary({{"forms", forms}, {"q", Questions("topic A\ntitle \"A\"\nscreen \"S\"\nfield F1040.FS\nend\nend")}});
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_NE(result.errors[0].message.find("block 4200 of the interview is also given by forms:"), std::string::npos)
      << result.errors[0].Format();
  // The error is placed in the interview's source; the other source is named only in the message.
  EXPECT_EQ(result.errors[0].file, "q");
  EXPECT_TRUE(result.files.empty());
}

}  // namespace
}  // namespace formlibtool::testing
