#include "returnmodel/base/status.h"

#include <gtest/gtest.h>

// The return model's own rows come first; numbers it shares with a lower
// layer in another meaning keep the lower name out of its answers, and other
// numbers fall back to the form library's and the shared names.
TEST(ReturnModelStatus, NamesPreferTheLayersOwnRowAndFallBackToTheLowerOnes) {
  EXPECT_EQ(
      ztf::StatusName(ztf::kBadRecordTag),
      "ztf::kBadRecordTag (510): a stored table or entry with a wrong tag, or a count or length beyond its limit");
  EXPECT_EQ(ztf::StatusName(zfd::kNoBlock), zfd::StatusName(zfd::kNoBlock));
  EXPECT_EQ(ztf::StatusName(zbs::kNotFound), "kNotFound (103): not found");
  EXPECT_EQ(ztf::StatusName(65000), "status 65000");
}

// A load that drops single forms still keeps the form set; any other failure
// does not.
TEST(ReturnModelStatus, FormSetLoadKeepsTheSetOnlyForDroppedForms) {
  for (zbsStatus kept : {zbs::kOk, zfd::kFormNotFound, ztf::kFormSkipped, ztf::kBadObjectTag, ztf::kWrongKind})
    EXPECT_TRUE(ztf::IsFormSetLoaded(kept)) << ztf::StatusName(kept);
  for (zbsStatus lost : {zbs::kCorrupt, zfd::kFieldNotFound, ztf::kBadSection, zbs::kNoMemory})
    EXPECT_FALSE(ztf::IsFormSetLoaded(lost)) << ztf::StatusName(lost);
}
