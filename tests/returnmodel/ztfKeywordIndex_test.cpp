// The keyword index: case-blind topics with sub-keywords, built from the
// keyword rows of a compiled library, merged, and kept in its stream form.
#include "returnmodel/index/ztfKeywordIndex.h"

#include <gtest/gtest.h>
#include <string>

#include "returnmodel/text/ztfTextLayout.h"
#include "returnmodel/text/ztfTextSpan.h"
#include "tests/support/library_fixture.h"
#include "tests/support/memstream.h"

namespace {

zbsString Str(const char* text) {
  zbsString s;
  EXPECT_EQ(s.SetText(text), 0);
  return s;
}

// Guards against a null text pointer, from which a std::string must not be built.
std::string Text(const zbsString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

class KeywordIndexTest : public fltest::FixtureLibraryTest {
 protected:
  void SetUp() override { OpenFixture("calc_data.formlib"); }
};

TEST_F(KeywordIndexTest, BuildsTopicsAndSubKeywordsFromTheKeywordRows) {
  ztfKeywordIndex index;
  ASSERT_EQ(index.Build(Form("CALC"), 0), 0);
  ASSERT_EQ(index.GetCount(), 2);
  // "TAX" sorts before "WAGES"; the sub-keyword row makes its topic textless.
  EXPECT_EQ(Text(index.GetTopic(0)->GetKeyword()), "TAX");
  EXPECT_EQ(Text(index.GetTopic(0)->GetText()), "");
  ASSERT_EQ(index.GetTopic(0)->GetSubCount(), 1);
  EXPECT_EQ(Text(index.GetTopic(0)->GetSub(0)->GetKeyword()), "L40");
  EXPECT_EQ(Text(index.GetTopic(1)->GetText()), "Wages, salaries, tips");
}

TEST(KeywordIndex, TopicsAreCaseBlindKeepTheirFirstTextAndMergeIntoThemselvesUnchanged) {
  ztfKeywordIndex index;
  zbsStatus st = 0;
  // The pointer is used again after "alimony" has gone in ahead of this topic, so a topic has to
  // keep its address when others are inserted.
  ztfKeywordTopic* wages = index.FindOrAdd(&st, Str("Wages"), Str("first"));
  EXPECT_EQ(index.FindOrAdd(&st, Str("WAGES"), Str("second")), wages);
  EXPECT_EQ(Text(wages->GetText()), "first");
  index.FindOrAdd(&st, Str("alimony"), Str("a"));
  ASSERT_EQ(wages->AddSub(Str("tips"), Str("t")), 0);
  // A repeated sub-keyword is accepted with status 0 but not added, so the count stays at 1.
  ASSERT_EQ(wages->AddSub(Str("TIPS"), Str("again")), 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(wages->GetSubCount(), 1);
  // Source and target are the same index here. The merge must neither duplicate topics nor be
  // upset by reading the list it adds to.
  ASSERT_EQ(index.Merge(index), 0);
  ASSERT_EQ(index.GetCount(), 2);
  EXPECT_EQ(Text(index.GetTopic(0)->GetKeyword()), "alimony");

  ztfKeywordIndex other;
  ASSERT_EQ(other.FindOrAdd(&st, Str("Zeta"), Str("z"))->AddSub(Str("x"), Str("y")), 0);
  ASSERT_EQ(index.Merge(other), 0);
  EXPECT_EQ(index.GetCount(), 3);
  // "Zeta" sorts last, at position 2, and brings its sub-keyword with it.
  EXPECT_EQ(index.GetTopic(2)->GetSubCount(), 1);
}

TEST(KeywordIndex, StreamFormIsBigEndianShortTextsAndReadsBackInOrder) {
  ztfKeywordIndex index;
  zbsStatus st = 0;
  // "b" goes in before "a", while the expected bytes start with "a": the stream follows the sorted
  // order, not the order of insertion.
  ASSERT_EQ(index.FindOrAdd(&st, Str("b"), Str("T"))->AddSub(Str("s"), Str("U")), 0);
  index.FindOrAdd(&st, Str("a"), Str(""));
  testsupport::BinaryOut out;
  index.Write(&st, &out);
  ASSERT_EQ(st, 0);
  // Each text is a two-byte length, high byte first, followed by its characters, so an empty text
  // is just 0, 0. The counts of topics and sub-keywords have the same two-byte form.
  const testsupport::Bytes expected = {0, 2,                        // topics
                                       0, 1, 'a', 0, 0, 0,   0,     // "a", "", no sub-keywords
                                       0, 1, 'b', 0, 1, 'T', 0, 1,  // "b", "T", one sub-keyword
                                       0, 1, 's', 0, 1, 'U'};
  EXPECT_EQ(out.Data(), expected);

  testsupport::BinaryIn in(expected);
  ztfKeywordIndex back;
  // Reading replaces the contents, so this topic must be gone afterwards.
  back.FindOrAdd(&st, Str("dropped"), Str(""));
  back.Read(&st, &in);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(Text(back.GetTopic(1)->GetSub(0)->GetText()), "U");

  // A stream cut short is refused with a status.
  testsupport::BinaryIn cut(testsupport::Bytes(expected.begin(), expected.begin() + 12));
  // The first 12 of 23 bytes hold the topic count, the whole of "a" (7 bytes) and the keyword "b",
  // so the read breaks off where the length of b's text should be.
  back.Read(&st, &cut);
  EXPECT_NE(st, 0);
}

TEST(TextSpan, EndSetsTheLengthFromTheStart) {
  ztfTextSpan span(nullptr, 4);
  EXPECT_EQ(span.GetLength(), 1);
  span.SetEnd(4);
  EXPECT_EQ(span.GetLength(), 1);
  span.SetEnd(9);
  // The end is inclusive: 9 - 4 + 1 = 6.
  EXPECT_EQ(span.GetLength(), 6);
  span.SetEnd(3);  // before the start: empty
  EXPECT_EQ(span.GetLength(), 0);
  EXPECT_EQ(span.GetTypeId(), 1265);
  // The layout's number link is a span of class 1268 over the runs.
  ztfNumberLink link(nullptr, 2, 42);
  // A new link is empty, unlike a plain span, which starts with length 1. After SetEnd the same
  // inclusive rule applies: 3 - 2 + 1 = 2.
  EXPECT_EQ(link.GetLength(), 0);
  link.SetEnd(3);
  EXPECT_EQ(link.GetLength(), 2);
  EXPECT_EQ(link.GetTypeId(), 1268);
  EXPECT_EQ(static_cast<ztfTextSpan&>(link).GetStart(), 2);
}

}  // namespace
