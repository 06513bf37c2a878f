#include "printing/jobs/status.h"

#include <gtest/gtest.h>

// The print jobs' rows come first, then the printing device layer's.
TEST(PrintJobsStatus, NamesPreferTheLayersOwnRowAndFallBackToTheLowerOnes) {
  EXPECT_EQ(zfl::jobs::StatusName(zfl::jobs::kNothingToPrint).rfind("zfl::jobs::kNothingToPrint (25156)", 0), 0u);
  EXPECT_EQ(zfl::jobs::StatusName(zfl::kPrintCancelled), zfl::StatusName(zfl::kPrintCancelled));
}
