// The help compiler: the fixture title compiled at build time read back, and
// the sources it refuses, each named by file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "help/titles/schema.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"
#include "tests/support/tempdir.h"
#include "tools/helpc/library.h"
#include "tools/helpc/title.h"

namespace {

using testsupport::TempDir;

// Runs the title, index and form-help compilers over small sources and checks what they make.
// Titles are read back through zhpTitleFile and searched through zhpTitleQuery, while the form
// library is plain text and is compared whole. The refusal tests write one faulty source into a
// folder of its own, compile it, and match the start of the first problem, which names a file and
// a line. CompileTitle, CompileIndex and CompileLibrary return a list of problems, and an empty
// list means success. FIXTURE_TITLE and CONTENT_TITLES are paths to titles made before the tests
// run.
TEST(Helpc, TheFixtureTitleReadsBack) {
  zhpTitleFile title;
  ASSERT_EQ(title.Open(FIXTURE_TITLE), zbs::kOk);
  EXPECT_EQ(title.Caption(), "Fixture Title");
  EXPECT_EQ(title.Entries(), std::vector<std::string>{"main.window \"Fixture\""});
  ASSERT_EQ(title.Values().size(), 1u);
  EXPECT_EQ(title.Values()[0].value, 5);
  EXPECT_EQ(title.Values()[0].text, "five");

  // The contents context is the first topic's second context.
  std::uint32_t address = 0;
  std::int32_t number = 0;
  // The contents place is kept as an address and not as a topic number, so reaching it takes two
  // calls: ContentsAddress gives the hash of "home", and TopicOfAddress turns that into topic 1.
  ASSERT_EQ(title.ContentsAddress(&address), zbs::kOk);
  EXPECT_EQ(address, zhp::zhpContextHash("home"));
  ASSERT_EQ(title.TopicOfAddress(address, &number), zbs::kOk);
  EXPECT_EQ(number, 1);

  zhpTopic start;
  ASSERT_EQ(title.ReadTopic(1, &start), zbs::kOk);
  EXPECT_EQ(start.name, "Start");
  // A topic's own address is the hash of its first context, "start", even though the contents
  // reaches the same topic through "home". Both hashes lead to topic 1, but only this one is
  // reported by ReadTopic.
  EXPECT_EQ(start.address, zhp::zhpContextHash("start"));
  EXPECT_EQ(start.upper, "<p>The <b>upper</b> region.</p>\n");
  // Every hotspot kind, a style span and a picture.
  EXPECT_EQ(start.body,
            "<p>Body with a <a href=\"#wages\">jump</a>, a <a href=\"popup:wages\">popup</a>, "
            "<a href=\"title:std@irspubs.mvb\">another title</a>,\n"
            "a <a href=\"clip:$intro\">clip</a> and a <a href=\"field:F1040.L7\">field</a>. "
            "<span class=\"term\">styled</span></p>\n"
            "<p><img src=\"dot.bmp\"></p>\n");
  // The plain text is the name, the upper region and the body in that order, with tags dropped and
  // each line break turned into one space. The picture adds nothing, so the text ends at the word
  // inside the style span.
  EXPECT_EQ(start.plain,
            "Start The upper region. Body with a jump, a popup, another title, a clip and a field. styled");

  zhpTopic wages;
  ASSERT_EQ(title.ReadTopic(2, &wages), zbs::kOk);
  EXPECT_EQ(wages.name, "Wages, salaries, tips");
  EXPECT_EQ(wages.data, "fields=F1040.L7 W2.B1");
  // A topic whose source has no upper region reads back with an empty string there, not with text
  // taken from its body.
  EXPECT_EQ(wages.upper, "");
  EXPECT_EQ(wages.body, "<p>Line 7 is the <i>total</i> of box 1.</p>\n<h2>More</h2>\n<ul><li>one</li>\n<li>two</li>\n</ul>\n");

  std::string bytes;
  ASSERT_EQ(title.ReadMedia("dot.bmp", &bytes), zbs::kOk);
  // The length 6 has to be given: the picture's bytes end in three zeros, and a string built from
  // the literal alone would stop at the first of them and hold only three bytes.
  EXPECT_EQ(bytes, std::string("BM\x06\0\0\0", 6));
}

// Each case compiles a one-file title that holds a single fault, and the first problem reported
// must begin with the case's text. Matching only the beginning lets a case leave off the part of a
// message it does not fix, as "raw HTML" and "is longer than" do.
TEST(Helpc, RefusesBadSourcesNamingFileAndLine) {
  struct Case {
    const char* what;
    std::string source;
    std::string problem;  // "file:line: text" with the file name alone
  };
  // 300 bytes is past the 255 that a topic name may have, so the heading built from it below must
  // be refused.
  const std::string longName(300, 'n');
  const std::vector<Case> cases = {
      {"an unknown context", "# A\n\nSee [b](#nowhere).\n", "a.md:3: a link to an unknown context: nowhere"},
      {"an unknown popup", "# A\n\n[b](popup:nowhere)\n", "a.md:3: a link to an unknown context: nowhere"},
      {"a duplicate context", "# A {#same}\n\n# B {#SAME}\n", "a.md:3: context \"SAME\" is named twice"},
      {"a hash collision", "# A {#cps5v_tf}\ntext\n# B {#ccbdh6c5}\n",
       "a.md:3: contexts \"ccbdh6c5\" and \"cps5v_tf\" share an address"},
      {"a raw HTML block", "# A\n\n<div>x</div>\n", "a.md:3: raw HTML: only a style span may be written"},
      {"raw inline HTML", "# A\n\nsome <b>bold</b>\n", "a.md:3: raw HTML: only a style span may be written: <b>"},
      {"a span of no plain style", "# A\n\n<span class=\"a b\">x</span>\n", "a.md:3: raw HTML"},
      {"a picture outside the folder", "# A\n\n![p](../x.bmp)\n", "a.md:3: a picture outside the title's folder"},
      {"a missing picture", "# A\n\n![p](none.bmp)\n", "a.md:3: no picture none.bmp in the title's folder"},
      {"a clip that is not plain", "# A\n\n[c](clip:$a/b)\n", "a.md:3: a clip link that is not options"},
      {"an unknown clip", "# A\n\n[c](clip:$other)\n", "a.md:3: a link to an unknown clip: other"},
      {"a clip size of one number", "# A\n\n[c](<clip:$-S 320 intro>)\n", "a.md:3: a clip link that is not options"},
      {"a clip size of no number", "# A\n\n[c](<clip:$-S 0,x intro>)\n", "a.md:3: a clip link that is not options"},
      {"a menu clip", "# A\n\n[c](<clip:$-M m,a,b; intro>)\n", "a.md:3: a clip link that is not options"},
      {"an option without its clip", "# A\n\n[c](<clip:$-X qnap>)\n", "a.md:3: a clip link that is not options"},
      {"a See Also that is not plain", "# A\n\n[c](<clip:$-X ../x intro>)\n", "a.md:3: a clip link that is not options"},
      {"a See Also of an unknown title", "# A\n\n[c](<clip:$-X nobook:t intro>)\n",
       "a.md:3: a clip's See Also names an unknown title: nobook"},
      {"an unknown title", "# A\n\n[t](title:x@nobook.mvb)\n", "a.md:3: a link to an unknown title: nobook"},
      {"a title link without .mvb", "# A\n\n[t](title:x@irspubs)\n", "a.md:3: a link target that is not a plain name"},
      {"a link of no known kind", "# A\n\n[w](http://example.com)\n", "a.md:3: a link of no known kind"},
      {"a context that is not plain", "# A {#a/b}\n", "a.md:1: context \"a/b\" is not a plain name"},
      {"a name over the limit", "# " + longName + "\n", "a.md:1: a topic name is empty or longer than 255 bytes"},
      {"a topic over the limit", "# A\n\n" + std::string(300 * 1024, 'x') + "\n", "a.md:1: topic \"A\" is longer than"},
      {"text before the first topic", "intro\n# A\n", "a.md:1: text before the first topic heading"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the sources and output of one case from reaching the next,
    // which matters for the checks that no output file exists.
    TempDir dir;
    // The title declares the clip "intro", so cases that link to intro can fail only for their
    // options, while the link to "other" fails because that clip is not declared.
    dir.Write("title.txt", "caption: Refused\nclip: intro\n");
    dir.Write("a.md", c.source);
    std::vector<helpc::Problem> problems = helpc::CompileTitle(dir.path(), dir / "out.m13");
    // This has to stop the test, because front() on an empty list is undefined.
    ASSERT_FALSE(problems.empty()) << c.what;
    std::string described = helpc::Describe(problems.front());
    std::string prefix = dir.path() + "/";
    // A problem is described with the full path of its file. The folder is checked first and then
    // cut off below, so that the expected text can name the file alone, and the cut stays within
    // the string once this has passed.
    ASSERT_EQ(described.compare(0, prefix.size(), prefix), 0) << c.what << ": " << described;
    EXPECT_EQ(described.substr(prefix.size(), c.problem.size()), c.problem) << c.what << ": " << described;
    // A refused title must leave neither the finished file nor the ".part" file, so that no later
    // step can pick up a title made from bad sources.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.m13")) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.m13.part")) << c.what;
  }
  // A title.txt line that is not a key.
  TempDir dir;
  dir.Write("title.txt", "caption: x\ncolour: red\n");
  dir.Write("a.md", "# A\n");
  std::vector<helpc::Problem> problems = helpc::CompileTitle(dir.path(), dir / "out.m13");
  // Exactly one problem is expected: the bad key is reported once, and the good topic in a.md adds
  // nothing to the list.
  ASSERT_EQ(problems.size(), 1u);
  // The slash binds tighter than the plus, so the path is joined first and the line and text are
  // added to it.
  EXPECT_EQ(helpc::Describe(problems[0]), dir / "title.txt" + ":2: unknown key: colour");
}

// A clip link with its size and See Also compiles into the hotspot's text
// as written, which the book view reads as the clip's descriptor.
TEST(Helpc, AClipLinkTakesItsSizeAndSeeAlso) {
  TempDir dir;
  // The clip has to be declared here under the same name the link uses, or the link would be
  // refused as one to an unknown clip.
  dir.Write("title.txt", "caption: Clips\nclip: tourin01.avi\n");
  // The angle brackets let a Markdown link target hold spaces, which the options need. The size is
  // two numbers with a comma, and qnap is a title the compiler knows; the refusal cases show what
  // happens to a single number or an unknown title.
  dir.Write("a.md", "# Tour {#tour}\n\n[Play](<clip:$-F -S 320,240 -X qnap:qa_must_file tourin01.avi>)\n");
  ASSERT_TRUE(helpc::CompileTitle(dir.path(), dir / "out.m13").empty());
  zhpTitleFile title;
  ASSERT_EQ(title.Open((dir / "out.m13").c_str()), zbs::kOk);
  zhpTopic tour;
  ASSERT_EQ(title.ReadTopic(1, &tour), zbs::kOk);
  EXPECT_EQ(tour.body, "<p><a href=\"clip:$-F -S 320,240 -X qnap:qa_must_file tourin01.avi\">Play</a></p>\n");
}

// The index lists every topic of the titles it is given, linking into them.
TEST(Helpc, TheIndexListsTheTitlesTopics) {
  TempDir dir;
  // The name of the copy matters: the links in the index are made from the file's name, qnap, and
  // not from the title's caption, "Fixture Title".
  std::filesystem::copy_file(FIXTURE_TITLE, dir / "qnap.m13");
  ASSERT_TRUE(helpc::CompileIndex({dir / "qnap.m13"}, dir / "ixp.m13").empty());
  zhpTitleFile index;
  ASSERT_EQ(index.Open(dir / "ixp.m13"), zbs::kOk);
  EXPECT_EQ(index.Caption(), "Tax Library Index");
  zhpTopic part;
  // Topic 2 of the index stands for the one title it was given and is named after that title's
  // caption. Its list links each topic by the topic's first context, so the fixture's first topic
  // appears as "start" and not as "home".
  ASSERT_EQ(index.ReadTopic(2, &part), zbs::kOk);
  EXPECT_EQ(part.name, "Fixture Title");
  EXPECT_EQ(part.body,
            "<ul>\n<li><a href=\"title:start@qnap.mvb\">Start</a></li>\n"
            "<li><a href=\"title:wages@qnap.mvb\">Wages, salaries, tips</a></li>\n</ul>\n");
  // The index's home (its contents) and its Help topic, which the index
  // view's Home and Help for Tax Library go to.
  std::uint32_t home = 0, contents = 0, help = 0;
  ASSERT_EQ(index.ContextAddress("TaxLibrary", &home), zbs::kOk);
  ASSERT_EQ(index.ContentsAddress(&contents), zbs::kOk);
  std::int32_t homeTopic = 0, contentsTopic = 0;
  // The two places are compared by topic and not by address, because one topic may have several
  // contexts, each with an address of its own. Equal topic numbers show that both lead to the same
  // page.
  ASSERT_EQ(index.TopicOfAddress(home, &homeTopic), zbs::kOk);
  ASSERT_EQ(index.TopicOfAddress(contents, &contentsTopic), zbs::kOk);
  EXPECT_EQ(homeTopic, contentsTopic);
  EXPECT_EQ(index.ContextAddress("Help", &help), zbs::kOk);
  // A file that is not a known title's.
  std::filesystem::copy_file(FIXTURE_TITLE, dir / "other.m13");
  // The bytes are the same fixture that compiled above as qnap.m13, so the refusal comes from the
  // file's name alone.
  EXPECT_FALSE(helpc::CompileIndex({dir / "other.m13"}, dir / "ix2.m13").empty());
}

// Every title the build makes finds, by its search, the words its topics
// show: the hints' examples (a phrase, a word in any case) and words of each
// book, the index's own topics included.
TEST(Helpc, EachContentTitleFindsTheWordsItsTopicsShow) {
  struct Case {
    const char* title;
    const char* query;
    const char* topic;  // a topic the search must list
  };
  // Quotes ask for a phrase, and the capitals in WAGES must not matter. Each case names one topic
  // that has to be among the results.
  const Case cases[] = {
      {"irspubs", "\"standard deduction\"", "Standard deduction"},
      {"irspubs", "WAGES", "Wages, salaries and tips"},
      {"qnap", "\"standard deduction\"", "Should I itemize?"},
      {"qnap", "W-2", "I have two W-2 forms. What do I do?"},
      {"qnap", "Tips", "Are my tips taxable?"},
      {"vidlib", "tour", "A tour of the interview"},
      {"vidlib", "refund monitor", "A tour of the interview"},
      {"ixp", "wages", "IRS Publications"},
      // The index's contents names the books it lists; its Help topic says
      // what a search does.
      {"ixp", "video library", "Tax Library Index"},
      {"ixp", "\"Go Back\"", "Using the Tax Library Index"},
      {"ixp", "search", "Using the Tax Library Index"},
  };
  for (const Case& c : cases) {
    zhpTitleFile title;
    ASSERT_EQ(title.Open(std::string(CONTENT_TITLES) + "/" + c.title + ".m13"), zbs::kOk)
        << c.title;
    // Made after the title and so destroyed before it, since the query works on the title it is
    // given.
    zhpTitleQuery query(title);
    ASSERT_EQ(query.Run(c.query, false, 0), zbs::kOk) << c.title << ": " << c.query;
    std::vector<std::pair<std::int32_t, std::string>> found;
    // Run carries out the search and ListTopics then hands over its results as pairs of topic
    // number and name, so the order of these two calls matters.
    ASSERT_EQ(query.ListTopics(&found), zbs::kOk);
    std::vector<std::string> names;
    for (const auto& [number, name] : found) names.push_back(name);
    // Only the presence of the topic is checked. Other topics may be listed too, and their order
    // is left open, so a title can gain topics without breaking its cases.
    EXPECT_NE(std::find(names.begin(), names.end(), c.topic), names.end())
        << c.title << ": " << c.query << " did not list \"" << c.topic << "\"";
  }
}

}  // namespace

namespace {

// The form help: the source it writes for a small form, worked out by hand,
// and the help sources it refuses.
TEST(HelpcLibrary, WritesOneContainerPerForm) {
  TempDir dir;
  std::filesystem::create_directories(dir / "help");
  std::filesystem::create_directories(dir / "help/program");
  std::filesystem::create_directories(dir / "help/instructions");
  std::filesystem::create_directories(dir / "titles/irspubs");
  // The file's name says which form it is for. The topic {#about} is the form itself and comes out
  // under the key W2, while {#BOX1} is one of its fields and comes out as W2.BOX1.
  dir.Write("help/W2.md",
            "# About Form W-2 {#about}\n\nThe statement.\n\n# Wages {#BOX1}\n\n> Box 1\n\nGoes to \"line 7\".\n");
  // One topic with two names is written once under each of them. The output lists its names sorted
  // without regard to case, faq_a, faq_all, Scr1, Scr2, after the count "word 4", and the topics'
  // texts follow in that same order, which is why "The steps" appears twice there.
  dir.Write("help/program/10steps.md", "# The steps {#Scr2 #Scr1}\n\nOne after another.\n");
  // This one question is expected in three places: under its own name, in the gathered topic
  // "faq_all", and in the FAQ container for form W2, which the fields: line names.
  dir.Write("help/faq.md", "# Must I file? {#faq_a}\nfields: W2\n\nMost do.\n");
  // The fields: line names the form and also one field, so the Instructions container gets two
  // entries with the key W2, and only the second of them names BOX1.
  dir.Write("help/instructions/w2.md", "# W-2 instructions {#i_w2}\nfields: W2 W2.BOX1\n\nAs printed.\n");
  // The first line is a comment and yields nothing. The word "pay" has two topics and gives two
  // triples, each with its topic's title in the middle so that they can be told apart. The word
  // "steps" has only one, and its middle text is empty.
  dir.Write("help/keywords.txt", "# a comment\npay: W2.BOX1 faq_a\nsteps: Scr1\n");
  // A title's topic tied to a field is listed by its context, "pub_pay", in block 5651, and the
  // form's own group at the end points to it from block 5751.
  dir.Write("titles/irspubs/10pay.md", "# Pay {#pub_pay}\nfields: W2.BOX1\n\nAll of it.\n");
  std::map<std::string, helpc::LibraryForm> forms;
  // Fields are numbered from 1, so the 2 stands for BOX1, and it comes back as "word 2" in block
  // 5751. The strings "1" and "2" come out as the number of the set FED and the number of the
  // form.
  forms["W2"] = helpc::LibraryForm{"W2", {"SSN", "BOX1"}, {2}, "FED", "1", "2", {{2, "1 Wages, tips"}}};
  ASSERT_TRUE(helpc::CompileLibrary(dir / "help", forms, dir / "HELP.formlib", dir / "titles").empty());
  // The text is compared whole, so a change to the wording, spacing or order of what the compiler
  // writes must be made here as well. The first line names the source folder, which differs on
  // each run, so the expected text is put together with it. Five groups follow: the forms' topics,
  // the named topics, the FAQ, the instructions and the form W2.
  EXPECT_EQ(dir.Read("HELP.formlib"),
            "# Made by helpc from " + dir / "help" + ": the help of the forms' fields.\n"
            "file \"FED/HELP.FL1\"\n"
            "  group\n"
            "    formset FED short\n"
            "      number 1\n"
            "    end\n"
            // The set's help links: FAQ, Government Instructions and Data Source
            // are keyed text queries of their containers.
            "    block 8000 twodata\n"
            "      record 6 \"Tax Help\" \"\"\n"
            "      record 2 \"Program Help\" \"Scr30100\"\n"
            "      record 3 \"&Frequently Asked Questions\" \"FAQ\"\n"
            "      record 3 \"Government &Instructions\" \"Instructions\"\n"
            "      record 3 \"&Data Source\" \"Source\"\n"
            "      record 2 \"New tax laws for 1998\" \"new_tax_laws_1998\"\n"
            "    end\n"
            "    block 5800 texts\n"
            "      \"1\" \"2\" \"3\" \"4\"\n"
            "    end\n"
            "    block 5501 helpgroup \"irspubs\" base 5651 thresholds 0\n"
            "    block 5502 helpgroup \"qnap\" base 5652 thresholds 0\n"
            "    block 5503 helpgroup \"vidlib\" base 5653 thresholds 0\n"
            "    block 5504 helpgroup \"ixp\" base 5654 thresholds 0\n"
            "    block 5651 texts\n"
            "      \"pub_pay\"\n"
            "    end\n"
            "    block 8001 stamp 0\n"
            "    block 8006 triples\n"
            "      triple \"About Form W-2\" \"\" \"W2\"\n"
            "      triple \"About Form W-2\" \"Wages\" \"W2.BOX1\"\n"
            // What a user types: the form, the field's title, its box by number.
            "      triple \"Form W-2\" \"\" \"W2\"\n"
            "      triple \"Wages (Form W-2)\" \"\" \"W2.BOX1\"\n"
            "      triple \"Box 1 (Form W-2)\" \"\" \"W2.BOX1\"\n"
            "    end\n"
            "    block 8010 data\n"
            "      keys W2\n"
            "      text \"About Form W-2\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"About Form W-2\" ) rich ( \"The statement.\" )\n"
            "      end\n"
            "      word 1\n"
            "      keys BOX1\n"
            "      text \"Wages\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"Wages\" ) rich ( \"Box 1\\nGoes to \\\"line 7\\\".\" )\n"
            "      end\n"
            "    end\n"
            "  end\n"
            "  group\n"
            "    formset FED short\n"
            "      number 1\n"
            "    end\n"
            "    block 8001 stamp 0\n"
            "    block 8006 triples\n"
            "      triple \"Program Help\" \"The steps\" \"Scr2\"\n"
            "      triple \"The steps\" \"\" \"Scr2\"\n"
            "      triple \"Frequently Asked Questions\" \"Frequently Asked Questions\" \"faq_all\"\n"
            "      triple \"Frequently Asked Questions\" \"\" \"faq_all\"\n"
            "      triple \"Frequently Asked Questions\" \"Must I file?\" \"faq_a\"\n"
            "      triple \"Must I file?\" \"\" \"faq_a\"\n"
            "      triple \"pay\" \"Wages (Form W-2)\" \"W2.BOX1\"\n"
            "      triple \"pay\" \"Must I file?\" \"faq_a\"\n"
            "      triple \"steps\" \"\" \"Scr1\"\n"
            "    end\n"
            "    block 8011 data\n"
            "      word 4\n"
            "      text \"faq_a\"\n"
            "      text \"faq_all\"\n"
            "      text \"Scr1\"\n"
            "      text \"Scr2\"\n"
            "      text \"Must I file?\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"Must I file?\" ) rich ( \"Most do.\" )\n"
            "      end\n"
            "      text \"Frequently Asked Questions\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"Frequently Asked Questions\" ) rich ( \"Must I file?\\n\\nMost do.\\n\" )\n"
            "      end\n"
            "      text \"The steps\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"The steps\" ) rich ( \"One after another.\" )\n"
            "      end\n"
            "      text \"The steps\" text \"\"\n"
            "      table kind 0\n"
            "        record pair rich ( \"The steps\" ) rich ( \"One after another.\" )\n"
            "      end\n"
            "    end\n"
            "  end\n"
            "  group\n"
            "    formset FED short\n"
            "      number 1\n"
            "    end\n"
            "    block 8001 stamp 0\n"
            "    block 8006 triples\n"
            "    end\n"
            "    block 8003 data\n"
            "      name \"FAQ\"\n"
            "      word 1\n"
            "      keys W2\n"
            "      word 8100 word 0\n"
            "      word 0\n"
            "    end\n"
            "    block 8100 table kind 0\n"
            "      record rich ( \"Must I file?\\n\\nMost do.\" )\n"
            "      record rich ( \"Must I file?\\n\\nMost do.\" )\n"
            "    end\n"
            "  end\n"
            "  group\n"
            "    formset FED short\n"
            "      number 1\n"
            "    end\n"
            "    block 8001 stamp 0\n"
            "    block 8006 triples\n"
            "    end\n"
            "    block 8003 data\n"
            "      name \"Instructions\"\n"
            "      word 2\n"
            "      keys W2\n"
            "      word 8100 word 0\n"
            "      word 0\n"
            "      keys W2\n"
            "      word 8100 word 1\n"
            "      word 1 key BOX1 word 0\n"
            "    end\n"
            "    block 8100 table kind 0\n"
            "      record rich ( \"W-2 instructions\\n\\nAs printed.\" )\n"
            "      record rich ( \"W-2 instructions\\n\\nAs printed.\" )\n"
            "    end\n"
            "  end\n"
            "  group\n"
            "    form W2 short\n"
            "      set FED 1\n"
            "      number 2\n"
            "    end\n"
            "    block 5751 fixed keyed\n"
            "      element word 2 word 0\n"
            "    end\n"
            "  end\n"
            "end\n");
  // The only labelled field so far is BOX1, which has a topic in W2.md, so nothing is missing.
  EXPECT_EQ(helpc::MissingHelp(dir / "help", forms), std::vector<std::string>{});
  // Number 1 is SSN, which no topic in W2.md covers. Labelling it is enough to have it reported,
  // while before this it was left out.
  forms["W2"].labelled.push_back(1);
  EXPECT_EQ(helpc::MissingHelp(dir / "help", forms), std::vector<std::string>{"W2.SSN"});
}

// Each case puts one faulty help source in a new folder and expects the first problem to begin
// with the given text, and no library to be written.
TEST(HelpcLibrary, RefusesHelpForWhatTheLibraryLacks) {
  struct Case {
    const char* what;
    const char* file;
    std::string source;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"an unknown form", "NOPE.md", "# About {#about}\n", "NOPE.md:0: no form NOPE in the library"},
      {"an unknown field", "W2.md", "# About {#about}\n\n# X {#NOSUCH}\n", "W2.md:3: no field NOSUCH on form W2"},
      {"a field twice", "W2.md", "# About {#about}\n# A {#BOX1}\n# B {#BOX1}\n", "W2.md:3: a second topic for BOX1"},
      {"no form topic", "W2.md", "# A {#BOX1}\n", "W2.md:0: no topic {#about} for the form itself"},
      {"a link", "W2.md", "# About {#about}\n\nSee [x](#about).\n", "W2.md:1: form help shows text only"},
      {"a name twice", "faq.md", "# A {#faq_a}\n\n# B {#FAQ_A}\n", "faq.md:3: a second topic named FAQ_A"},
      {"a linked FAQ", "faq.md", "# A {#faq_a}\n\nSee [x](#faq_a).\n", "faq.md:1: a named topic shows text only"},
      {"a title's unknown field", "titles/irspubs/a.md", "# A {#a}\nfields: W2.NOSUCH\n",
       "titles/irspubs/a.md:1: no field W2.NOSUCH in the library"},
      {"an FAQ of an unknown form", "faq.md", "# A {#faq_a}\nfields: NOPE\n", "faq.md:1: no form NOPE in the library"},
      {"instructions of no form", "instructions/a.md", "# A {#i_a}\n\nText.\n",
       "instructions/a.md:1: no fields: line names the forms"},
      {"a source note of an unknown field", "source/a.md", "# A {#s_a}\nfields: W2.NOSUCH\n",
       "source/a.md:1: no field W2.NOSUCH in the library"},
      {"a keyword of no topic", "keywords.txt", "pay: NOPE\n", "keywords.txt:1: no topic NOPE"},
      {"a keyword line without words", "keywords.txt", "NOPE\n", "keywords.txt:1: a keyword line is"},
  };
  std::map<std::string, helpc::LibraryForm> forms;
  // The library has one form with one field, so NOPE and NOSUCH are unknown in every case that
  // uses them, and BOX1 is the one field that may be named.
  forms["W2"] = helpc::LibraryForm{"W2", {"BOX1"}, {1}, "FED", "1", "2", {}};
  for (const Case& c : cases) {
    TempDir dir;
    // Some cases put their file in a subfolder, such as titles/irspubs, which must exist before
    // the file is written. For a plain name the parent is the temporary folder itself and nothing
    // is made.
    std::filesystem::create_directories((std::filesystem::path(dir / c.file)).parent_path());
    dir.Write(c.file, c.source);
    // The titles folder lies inside the help folder here, so problems in either can be cut by the
    // same folder length below. Most cases have no titles folder at all, and the compiler must
    // still come to the fault in question.
    std::vector<helpc::Problem> problems =
        helpc::CompileLibrary(dir.path(), forms, dir / "HELP.formlib", dir / "titles");
    ASSERT_FALSE(problems.empty()) << c.what;
    std::string described = helpc::Describe(problems.front());
    EXPECT_EQ(described.substr(dir.path().size() + 1, c.problem.size()), c.problem) << c.what << ": " << described;
    EXPECT_FALSE(std::filesystem::exists(dir / "HELP.formlib")) << c.what;
  }
}

}  // namespace
