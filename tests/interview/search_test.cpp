// Topic search (words split, matched against node keywords and compiled
// items, hits pointed at shown nodes) and field search over block 3200.
#include <gtest/gtest.h>

#include "interview/zinFieldSearch.h"
#include "interview/zouOutline.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfSearchHit.h"
#include "tests/interview/interview_fixture.h"

namespace {

using interviewfixture::InterviewTest;
using Strings = std::vector<std::string>;

TEST(SearchWords, QuotesBlanksAndEmptyWords) {
  const struct {
    const char* text;
    Strings words;
  } cases[] = {
      {"\"social security\" income", {"social security", "income"}},
      {"wages  tips", {"wages", "", "tips"}},
      {"  trimmed  ", {"trimmed"}},
      {"", {}},
      {"\"\"", {}},
  };
  for (const auto& c : cases) {
    zbsStatus st = 0;
    Strings words;
    zin::SplitSearchWords(&st, c.text, &words);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(words, c.words) << c.text;
  }
}

class TopicSearch : public InterviewTest {
 protected:
  void SetUp() override { Compile(interviewfixture::Source(interviewfixture::Sets())); }

  // Each hit as "name|context|node shown for it".
  Strings Search(const char* text) {
    zbsPtrArray hits(true);
    zbsStatus st = 0;
    outline->Search(&st, text, &hits);
    EXPECT_EQ(st, 0);
    Strings out;
    for (std::uint16_t i = 0; i < hits.GetCount(); ++i) {
      auto* hit = static_cast<ztfSearchHit*>(static_cast<zbsObject*>(hits.GetAt(i)));
      auto* shown = dynamic_cast<ztfTreeNode*>(hit->GetContextNode());
      out.push_back(std::string(hit->GetName().GetText()) + "|" + hit->GetContextText().GetText() + "|" +
                    (shown != nullptr ? shown->GetNameText().GetText() : "-"));
    }
    hits.DeleteAll();
    return out;
  }
};

TEST_F(TopicSearch, WordsMatchKeywordsAndReportedCompiledItems) {
  ztfForm* main = Make("MAIN", 0);
  SetText(main, 2, "Ann", 1);
  ztfForm* w2 = Make("W2", 1);
  SetText(w2, 1, "Acme");
  ASSERT_EQ(Open(), 0);
  // A node's keywords (lower case), then the compiled items from the node
  // down, reported where an item or an ancestor item has the report flag:
  // Income matches as a node and as its compiled item.
  EXPECT_EQ(Search("SALARY"), (Strings{"Income||Income", "Income||Income"}));
  // The W-2 node by its keyword (closed, under a closed Income: shown as
  // Income), and the compiled W-2 item under Income, titled from Income's
  // position and reported through its parent item.
  EXPECT_EQ(Search("employer"), (Strings{"W-2 from W-2 (Acme)|Income|Income", "W-2 from Untitled|Income|Income"}));
  // Every word must match; a compiled child item carries the report flag of
  // its parent item, so a dependent row is found through the compiled DEP.
  EXPECT_TRUE(Search("salary child").empty());
  const Strings child = Search("child");
  ASSERT_FALSE(child.empty());
  EXPECT_EQ(child.front(), "Dependent Ann|Family|Dependent Ann");
  // A hit inside a closed topic points at the nearest shown ancestor: the
  // dependents of a collapsed family.
  zbsStatus st = 0;
  outline->SetCollapseFilter(1);
  Node("Family")->SetState(&st, zou::kCollapsed);
  EXPECT_EQ(Search("child").front(), "Dependent Ann|Family|Family");
}

TEST_F(TopicSearch, FieldSearchFindsNamedFieldsOfTheLibrary) {
  const struct {
    const char* field;
    const char* form;
    std::int32_t kind;
    bool includeForm;
    zbsStatus status;
    std::size_t count;
  } cases[] = {
      {"WAGES", "", zin::kAnyKind, false, 0, 1},  {"WAGES", "FED", 0, false, 0, 0},
      {"WAGES", "FED", 1, false, 0, 1},           {"", "FED", zin::kAnyKind, false, 0, 1},
      {"", "FED", zin::kAnyKind, true, 0, 2},     {"WAGES", "NOSET", zin::kAnyKind, false, zbs::kNotFound, 0},
  };
  for (const auto& c : cases) {
    zbsStatus st = 0;
    zinFieldSearch search(&st, engine->GetFormLibrary(), c.field, c.form, c.kind, c.includeForm);
    EXPECT_EQ(st, c.status) << c.field << "/" << c.form;
    EXPECT_EQ(search.GetCount(), c.count) << c.field << "/" << c.form;
  }
  zbsStatus st = 0;
  zinFieldSearch search(&st, engine->GetFormLibrary(), "WAGES", nullptr, zin::kAnyKind, false);
  zinFieldMatch match;
  ASSERT_EQ(search.GetMatch(0, &match), 0);
  EXPECT_EQ(match.GetFieldName(), "WAGES");
  EXPECT_EQ(match.GetText(), "Wages, salaries");
  EXPECT_EQ(match.GetKind(), 1);
  EXPECT_EQ(match.GetFirstNumber(), 3u);
  EXPECT_EQ(match.GetSecondNumber(), 4);
  EXPECT_EQ(search.GetMatch(1, &match), zbs::kRange);
  EXPECT_EQ(match.GetFieldName(), "WAGES");
  zinFieldSearch none(&st, nullptr, "WAGES", nullptr, zin::kAnyKind, false);
  EXPECT_EQ(st, zbs::kNotFound);
}

}  // namespace
