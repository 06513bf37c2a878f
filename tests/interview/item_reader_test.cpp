// The interview item reader over compiled item sets: sets counted and
// selected, names and pairs indexed across sets, items at a field with the
// fallback, and sets closed again when their last item is given back.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "formlib/zfdInterviewItemRecord.h"
#include "formlib/zfdNamedEntryItem.h"
#include "interview/zinItemReader.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/interview/interview_fixture.h"

namespace {

using interviewfixture::InterviewTest;

class ItemReader : public InterviewTest {
 protected:
  void SetUp() override {
    Compile(interviewfixture::Source(interviewfixture::Sets(), interviewfixture::ExtraSets()));
  }
  zfdFormDefBase* Definition() const { return set->GetFormDefinition(); }
};

TEST_F(ItemReader, ReadsEverySetOfTheWholeInterviewAndIndexesTheirNames) {
  zbsStatus st = 0;
  zinItemReader reader(&st, Definition(), zin::kAllSets);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(reader.GetBlockCount(), 3);
  for (std::uint16_t b = 0; b < 3; ++b) EXPECT_FALSE(reader.IsBlockOpen(b));

  zfdInterviewItemRecord header;
  reader.SelectBlock(&st, header, 3);
  EXPECT_EQ(st, zfd::kNoBlock);
  st = 0;
  reader.SelectBlock(&st, header, 2);
  ASSERT_EQ(st, 0);
  EXPECT_STREQ(header.GetName(), "HEADEXTRA2");
  EXPECT_EQ(reader.GetCurrentBlockNumber(), 2);
  EXPECT_EQ(reader.GetUseCount(2), 1u);

  // A name of another set opens that set; giving both items back closes both.
  zfdInterviewItemRecord item;
  ASSERT_EQ(reader.BindByName(&st, "EXTRA1", item), 1);
  EXPECT_STREQ(item.GetName(), "EXTRA1");
  EXPECT_TRUE(reader.IsBlockOpen(1));
  zfdInterviewItemRecord none;
  EXPECT_EQ(reader.BindByName(&st, "NOSUCH", none), 0);
  EXPECT_EQ(st, 0);
  reader.Release(&st, item);
  reader.Release(&st, header);
  ASSERT_EQ(st, 0);
  EXPECT_FALSE(reader.IsBlockOpen(1));
  EXPECT_FALSE(reader.IsBlockOpen(2));
  // An item released twice changes nothing.
  reader.Release(&st, item);
  EXPECT_EQ(st, 0);

  // Pairs: the item list of set 0 for a form alone and for a table.
  zinItemReader::ItemList list;
  reader.FindItemsForForm(&st, zbsId8("W2"), zbsId8(), &list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0]->GetName(), "W2ITEM");
  reader.FindItemsForForm(&st, zbsId8("MAIN"), zbsId8("DEPS"), &list, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[1]->GetName(), "DEP");
  reader.FindItemsForForm(&st, zbsId8("MAIN"), zbsId8("DEPS"), &list, 1);  // not listed in set 1
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(reader.GetUseCount(0), 2u);
  for (auto& record : list) reader.Release(&st, *record);
  EXPECT_EQ(reader.GetUseCount(0), 0u);
  EXPECT_FALSE(reader.IsBlockOpen(0));
  EXPECT_EQ(st, 0);
}

TEST_F(ItemReader, FindsTheItemOfAFieldDirectlyOrThroughItsFallback) {
  zbsStatus st = 0;
  zinItemReader reader(&st, Definition(), zin::kAllSets);
  zfdInterviewItemRecord item;
  const struct {
    const char* form;
    std::uint16_t field;
    bool fallback;
    const char* item;
  } cases[] = {
      {"MAIN", 2, false, "DEP"},  {"MAIN", 4, false, "PERSON"}, {"MAIN", 6, false, nullptr},
      {"MAIN", 6, true, nullptr}, {"W2", 2, false, "W2ITEM"},   {"NOFORM", 1, true, nullptr},
  };
  for (const auto& c : cases) {
    const int found = reader.BindAtField(&st, zbsId8(c.form), c.field, item, c.fallback);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(found != 0, c.item != nullptr) << c.form << " " << c.field;
    if (found != 0) {
      EXPECT_STREQ(item.GetName(), c.item);
      reader.Release(&st, item);
    }
  }
  for (std::uint16_t b = 0; b < reader.GetBlockCount(); ++b) EXPECT_EQ(reader.GetUseCount(b), 0u);
}

TEST_F(ItemReader, NamedEntriesAndTheHeldTableOfASet) {
  zbsStatus st = 0;
  zinItemReader reader(&st, Definition(), zin::kAllSets);
  zfdNamedEntryRecord named;
  ASSERT_EQ(reader.BindByNameAlt(&st, "TOP", named), 1);
  EXPECT_EQ(reader.GetUseCount(0), 1u);
  zfdNamedEntryRecord none;
  EXPECT_EQ(reader.BindByNameAlt(&st, "INCOME", none), 0);  // an item without named record
  EXPECT_EQ(st, 0);
  reader.ReleaseAlt(&st, named);
  EXPECT_FALSE(reader.IsBlockOpen(0));
  zfdNamedEntryItem entry;
  ASSERT_EQ(reader.BindBySecondName(&st, "ALPHA", entry), 1);
  EXPECT_STREQ(entry.GetName(), "ALPHA");
  EXPECT_TRUE(reader.IsBlockOpen(0));  // held with its named-entry table
  EXPECT_EQ(reader.BindBySecondName(&st, "NOSUCH", entry), 0);
  reader.ReleaseHeld(&st);
  ASSERT_EQ(st, 0);
  EXPECT_FALSE(reader.IsBlockOpen(0));
}

TEST_F(ItemReader, TheSingleSetOfATopicKindStaysOpen) {
  zbsStatus st = 0;
  zinItemReader reader(&st, Definition(), zin::kSet3300);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(reader.GetBlockCount(), 1);
  zfdInterviewItemRecord header;
  reader.SelectBlock(&st, header, zin::kCurrentBlock);
  ASSERT_EQ(st, 0);
  EXPECT_STREQ(header.GetName(), "PLAN");
  reader.Release(&st, header);
  EXPECT_TRUE(reader.IsBlockOpen(0));
  zfdInterviewItemRecord item;
  EXPECT_EQ(reader.BindByName(&st, "GOALS", item), 1);
  reader.Release(&st, item);
  // No 3301 set: the reader reports the missing block.
  zinItemReader none(&st, Definition(), zin::kSet3301);
  EXPECT_EQ(st, zfd::kNoBlock);
}

}  // namespace
