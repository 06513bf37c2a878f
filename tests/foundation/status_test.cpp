#include "foundation/status.h"

#include <gtest/gtest.h>

TEST(Status, EndStatusesEndLoops) {
  EXPECT_TRUE(zbsIsEndStatus(zbs::kEndOfFile));
  EXPECT_TRUE(zbsIsEndStatus(zbs::kEndOfEnum));
  EXPECT_FALSE(zbsIsEndStatus(zbs::kOk));
  EXPECT_FALSE(zbsIsEndStatus(zbs::kReadFailed));
}
