#include "formlib/status.h"

#include <gtest/gtest.h>

// 202 is both a missing block and the end of an enumeration; the form
// library's name says both, and other numbers fall back to the shared names.
TEST(FormLibraryStatus, NamesPreferTheLayersOwnRowAndFallBackToTheSharedOnes) {
  EXPECT_EQ(zfd::kNoBlock, zbs::kEndOfEnum);
  EXPECT_EQ(zfd::StatusName(zfd::kNoBlock),
            "zfd::kNoBlock (202): the block does not exist in any source (also zbs::kEndOfEnum)");
  EXPECT_EQ(zfd::StatusName(zbs::kNotFound), "kNotFound (103): not found");
  EXPECT_EQ(zfd::StatusName(zfd::kHeapNoRoom), zfd::StatusName(zfd::kNoHeapSlot));
}
