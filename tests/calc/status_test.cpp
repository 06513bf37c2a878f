#include "calc/status.h"

#include <gtest/gtest.h>

// The engine's rows come first, then the return model's, the form library's
// and the shared names; a number the engine gives another meaning than a
// lower layer answers the engine's name.
TEST(CalculationStatus, NamesPreferTheLayersOwnRowAndFallBackToTheLowerOnes) {
  EXPECT_EQ(zcalc::StatusName(zcalc::kStopped),
            "zcalc::kStopped (10003): calculation stopped on request; the work resumes");
  EXPECT_EQ(zcalc::StatusName(zcalc::kCopyExpansionTooDeep).rfind("zcalc::kCopyExpansionTooDeep (532)", 0), 0u);
  EXPECT_EQ(zcalc::StatusName(ztf::kAlertTookIt), ztf::StatusName(ztf::kAlertTookIt));
  EXPECT_EQ(zcalc::StatusName(zfd::kFormNotFound), zfd::StatusName(zfd::kFormNotFound));
  EXPECT_EQ(zcalc::StatusName(zbs::kNotFound), "kNotFound (103): not found");
}
