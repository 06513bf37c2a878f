#include "interview/status.h"

#include <gtest/gtest.h>

// The interview's rows come first, then the engine's and the lower layers';
// a number the interview gives another meaning answers the interview's name.
TEST(InterviewStatus, NamesPreferTheLayersOwnRowAndFallBackToTheLowerOnes) {
  EXPECT_EQ(zin::StatusName(zin::kNoGroupHead).rfind("zin::kNoGroupHead (213)", 0), 0u);
  EXPECT_EQ(zin::StatusName(zin::kOutlineNoDefinition).rfind("zin::kOutlineNoDefinition (10250)", 0), 0u);
  EXPECT_EQ(zin::StatusName(zcalc::kStopped), zcalc::StatusName(zcalc::kStopped));
  EXPECT_EQ(zin::StatusName(ztf::kBadObjectTag), ztf::StatusName(ztf::kBadObjectTag));
}
