/*
 * Pins down which statuses end a loop and how a status is spelled as text, with a bare number for
 * a value that has no name.
 */
#include "foundation/status.h"

#include <gtest/gtest.h>

TEST(Status, EndStatusesEndLoops) {
  EXPECT_TRUE(zbsIsEndStatus(zbs::kEndOfFile));
  EXPECT_TRUE(zbsIsEndStatus(zbs::kEndOfEnum));
  EXPECT_FALSE(zbsIsEndStatus(zbs::kOk));
  EXPECT_FALSE(zbsIsEndStatus(zbs::kReadFailed));
}

TEST(Status, NamesCarryNameNumberAndTextAndUnknownNumbersStayNumbers) {
  EXPECT_EQ(zbs::StatusName(zbs::kNotFound), "kNotFound (103): not found");
  EXPECT_EQ(zbs::StatusName(zbs::kOk), "kOk (0): success");
  EXPECT_EQ(zbs::StatusName(999), "status 999");
}
