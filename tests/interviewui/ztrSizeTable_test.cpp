/*
 * Loads size tables from resources and checks how damaged data is reported and how an entry is
 * found by width. Load fills the table and returns a status; the lookups then work on what was
 * read and give null when nothing matches.
 */
#include "interviewui/resources/ztrSizeTable.h"

#include <gtest/gtest.h>

#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "platform/winres/winres.h"

namespace {

class SizeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(module, nullptr); }
  void TearDown() override { FreeResourceModule(module); }
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/interviewui/interviewui.res");
};

TEST_F(SizeTableTest, ReadsEntriesAndRefusesWhatIsNoRectangleOrCutShort) {
  struct Case {
    std::uint16_t id;
    zbsStatus status;
    std::size_t count;
  } cases[] = {
      {100, 0, 0},                  // count 0
      {101, 0, 1},                  // "10, 20, 300, 40"
      {102, ztr::kUnavailable, 0},  // three integers
      {103, ztr::kUnavailable, 0},  // six characters
      {104, ztr::kUnavailable, 1},  // a count beyond the entries
      {105, ztr::kUnavailable, 0},  // a text without its end
      {999, zbs::kRecordNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ztrSizeTable table;
    EXPECT_EQ(table.Load(c.id, module), c.status);
    // The count is checked even on failure: table 104 reports kUnavailable yet keeps the one entry
    // it could read, so a caller has to look at the status and not only at the count.
    EXPECT_EQ(table.GetCount(), c.count);
  }
  ztrSizeTable empty;
  ASSERT_EQ(empty.Load(100, module), 0);
  EXPECT_EQ(empty.GetFirst(), nullptr);
  EXPECT_EQ(empty.FindByWidth(0), nullptr);

  ztrSizeTable one;
  ASSERT_EQ(one.Load(101, module), 0);
  const ztrSizeEntry* entry = one.GetFirst();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->first, 7);
  EXPECT_EQ(entry->second, 9);
  EXPECT_EQ(entry->rect.left, 10);
  EXPECT_EQ(entry->rect.top, 20);
  EXPECT_EQ(entry->rect.right, 300);
  EXPECT_EQ(entry->rect.bottom, 40);
}

TEST_F(SizeTableTest, FindsTheFirstEntryWideEnough) {
  ztrSizeTable table;
  ASSERT_EQ(table.Load(106, module), 0);
  // The limit is inclusive: 64 still fits the first entry, 65 moves on to the second, 128 fits the
  // third and 129 fits none.
  for (auto [width, first] : {std::pair{0, 1}, std::pair{64, 1}, std::pair{65, 2}, std::pair{128, 3}}) {
    SCOPED_TRACE(width);
    ASSERT_NE(table.FindByWidth(width), nullptr);
    EXPECT_EQ(table.FindByWidth(width)->first, first);
  }
  EXPECT_EQ(table.FindByWidth(129), nullptr);
  table.Clear();
  EXPECT_EQ(table.GetFirst(), nullptr);
}

}  // namespace
