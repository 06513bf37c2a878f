// Full-text queries over a small title: user text never reaches the index as
// syntax, results are ascending topic numbers, refining and restricting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "help/titles/status.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"
#include "help/titles/zhpTitleWriter.h"
#include "tests/support/title_fixture.h"
#include "tests/support/tempdir.h"

namespace {

using helptitles_test::Topic;
using testsupport::TempDir;

// Needs no title file, since MatchText is called on the class. Blanks split terms, a quote opens a
// phrase that runs to the next quote or to the end of the text, and the quoted terms are joined
// with AND. An empty phrase or a lone * adds no term, so say""so gives two terms and a single
// quote gives an empty expression.
TEST(HelpTitleQuery, QuotesEveryTerm) {
  struct Case {
    const char* text;
    const char* match;
  };
  const Case cases[] = {
      {"wages", "\"wages\""},
      {"  W-2   tips ", "\"W-2\" AND \"tips\""},
      {"\"standard deduction\" 1998", "\"standard deduction\" AND \"1998\""},
      {"\"", ""},
      {"\"open phrase", "\"open phrase\""},
      {"NEAR(a b)", "\"NEAR(a\" AND \"b)\""},
      {"*", ""},
      {"a OR b", "\"a\" AND \"OR\" AND \"b\""},
      {"say\"\"so", "\"say\" AND \"so\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zhpTitleQuery::MatchText(c.text), c.match) << c.text;
}

// Each test gets a title built afresh. Topics are numbered from 1 in the order they are added, so
// moving or inserting an AddTopic call shifts the numbers the tests expect.
class HelpTitleQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zhpTitleWriter writer;
    // 1-3: the topics the cases look for; 4-63: sixty topics that all say
    // "schedule", the odd ones also "capital".
    ASSERT_EQ(writer.AddTopic(Topic("Wages", "wages", "Enter wages, salaries and tips from Form W-2 box 1."), nullptr),
              zbs::kOk);
    ASSERT_EQ(writer.AddTopic(Topic("Standard deduction", "std",
                                    "The standard deduction for a single filer is 4,250 dollars."),
                              nullptr),
              zbs::kOk);
    ASSERT_EQ(writer.AddTopic(Topic("Tips", "tips", "Tips you received are wages too; deduction rules differ."),
                              nullptr),
              zbs::kOk);
    // Topic number is i + 4, so i = 0 is topic 4 and i = 59 is topic 63. The thirty odd values of
    // i give topics 5, 7, ... 63.
    for (int i = 0; i < 60; ++i) {
      std::string text = i % 2 ? "schedule capital" : "schedule";
      ASSERT_EQ(writer.AddTopic(Topic("Schedule " + std::to_string(i), "s" + std::to_string(i), text), nullptr),
                zbs::kOk);
    }
    ASSERT_EQ(writer.Write(m_dir / "q.m13"), zbs::kOk) << writer.Problem();
    ASSERT_EQ(m_title.Open(m_dir / "q.m13"), zbs::kOk);
  }

  // Declared before m_title so that it is destroyed after it, and the title never outlives its
  // directory object.
  TempDir m_dir;
  zhpTitleFile m_title;
};

TEST_F(HelpTitleQueryTest, FindsTopics) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> topics;
    // Finding nothing is still kOk; the empty list alone tells it.
    zbsStatus status;
  };
  const std::vector<Case> cases = {
      {"wages", {1, 3}, zbs::kOk},
      {"WAGES tips", {1, 3}, zbs::kOk},
      {"deduction single", {2}, zbs::kOk},
      {"\"standard deduction\"", {2}, zbs::kOk},
      {"\"deduction standard\"", {}, zbs::kOk},
      {"W-2", {1}, zbs::kOk},
      {"\"salaries and", {1}, zbs::kOk},
      {"\"", {}, zbs::kOk},
      {"NEAR(", {}, zbs::kOk},
      {"* tips", {1, 3}, zbs::kOk},
      {"wages OR", {}, zbs::kOk},
      {"alimony", {}, zbs::kOk},
  };
  // One query serves all the cases, so a run that does not refine must replace the list the case
  // before it left.
  zhpTitleQuery query(m_title);
  for (const Case& c : cases) {
    EXPECT_EQ(query.Run(c.text, false, 0), c.status) << c.text;
    EXPECT_EQ(query.Topics(), c.topics) << c.text;
  }
}

TEST_F(HelpTitleQueryTest, ListsAtMostFiftyAndRefines) {
  zhpTitleQuery query(m_title);
  // The status is a notice, not a failure: all sixty numbers are kept, and only ListTopics cuts
  // them off.
  ASSERT_EQ(query.Run("schedule", false, 0), zhp::kTooManyTopics);
  EXPECT_EQ(query.Topics().size(), 60u);
  std::vector<std::pair<std::int32_t, std::string>> list;
  ASSERT_EQ(query.ListTopics(&list), zbs::kOk);
  ASSERT_EQ(list.size(), zhpTitleQuery::kListLimit);
  EXPECT_EQ(list.front(), std::make_pair(4, std::string("Schedule 0")));
  // Fifty entries from topic 4 on end at 4 + 49 = 53.
  EXPECT_EQ(list.back().first, 53);

  // Refined to the odd ones: thirty, under the limit; the main list stays.
  ASSERT_EQ(query.Run("capital", true, 0), zbs::kOk);
  ASSERT_EQ(query.Topics().size(), 30u);
  EXPECT_EQ(query.Topics().front(), 5);
  // Topics 1 and 3 hold the word but were not among the schedule topics, so refining leaves none.
  ASSERT_EQ(query.Run("wages", true, 0), zbs::kOk);
  EXPECT_TRUE(query.Topics().empty());

  // Restricted to one topic.
  ASSERT_EQ(query.Run("wages", false, 3), zbs::kOk);
  EXPECT_EQ(query.Topics(), std::vector<std::int32_t>{3});
  // Only topic 2 has this word, so restricting to topic 3 finds nothing.
  ASSERT_EQ(query.Run("standard", false, 3), zbs::kOk);
  EXPECT_TRUE(query.Topics().empty());

  // Nothing to refine: nothing found.
  zhpTitleQuery fresh(m_title);
  ASSERT_EQ(fresh.Run("wages", true, 0), zbs::kOk);
  EXPECT_TRUE(fresh.Topics().empty());
}

TEST_F(HelpTitleQueryTest, HitsAreTheMatchedWordForms) {
  zhpTitleQuery query(m_title);
  ASSERT_EQ(query.Run("WAGES w-2", false, 0), zbs::kOk);
  std::vector<std::string> hits;
  ASSERT_EQ(query.Hits(1, &hits), zbs::kOk);
  // Hits keep the topic's own spelling, not the query's, and forms that differ in case count
  // apart.
  EXPECT_EQ(hits, (std::vector<std::string>{"Wages", "wages", "W-2"}));
  ASSERT_EQ(query.Run("\"standard deduction\"", false, 0), zbs::kOk);
  ASSERT_EQ(query.Hits(2, &hits), zbs::kOk);
  // A phrase is reported word by word. "deduction" stands in both the title and the text but is
  // listed once, and the hits of the call before are gone from the vector.
  EXPECT_EQ(hits, (std::vector<std::string>{"Standard", "deduction", "standard"}));
}

}  // namespace
