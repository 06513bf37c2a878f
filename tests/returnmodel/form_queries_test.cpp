// The form and return queries the upper layers ask by their own names: the
// has-entries query, the value of a field as a cell, the store through
// SetFieldValue, completeness and the print mark, and listeners on the
// return's event hub.
#include <gtest/gtest.h>

#include "formlib/status.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/form_fixture.h"

namespace {

using namespace formtest;

// Each round makes a fresh MAIN form, stores the number 5 in kAmt with the case's flags and
// compares both modes. A plain calculated value counts in neither mode, an override makes it count
// in both, and the estimate flag on a calculated value makes it count in mode 1 only.
TEST_F(FormTest, HasEntriesCountsTypedOverriddenAndWithMode1EstimatedValues) {
  struct Case {
    const char* name;
    std::uint8_t cellFlags;
    std::uint16_t entryFlags;
    // Expected answers of HasEntries for a second argument of 0 and of 1.
    std::uint16_t mode0, mode1;
  } cases[] = {
      {"typed", 0, 0, 1, 1},
      {"calculated", 0, ztfEntryFlag::kCalculated, 0, 0},
      {"overridden", 0, ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride, 1, 1},
      {"calculated estimate", zfd::kFlagEstimate, ztfEntryFlag::kCalculated, 0, 1},
  };
  for (const Case& c : cases) {
    ztfForm* main = Make("MAIN", 0);
    ASSERT_NE(main, nullptr);
    zbsStatus st = 0;
    // Checked before the store, so that a 1 further down can only come from the stored value.
    EXPECT_EQ(main->HasEntries(&st, 1), 0) << c.name;
    ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 5, c.cellFlags, c.entryFlags), 0) << c.name;
    EXPECT_EQ(main->HasEntries(&st, 0), c.mode0) << c.name;
    EXPECT_EQ(main->HasEntries(&st, 1), c.mode1) << c.name;
    EXPECT_EQ(st, 0) << c.name;
    // Removes the form with its value before the next case makes its own.
    main->Delete(&st);
  }
  // A status already set is kept and the query answers 0.
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 5), 0);
  // Set after a value is stored: mode 1 would otherwise answer 1 here, so the 0 comes from the
  // status and not from an empty form.
  zbsStatus st = zbs::kBadArgument;
  EXPECT_EQ(main->HasEntries(&st, 1), 0);
  EXPECT_EQ(st, zbs::kBadArgument);
}

TEST_F(FormTest, FieldCellIsNullWithoutValueAndSetFieldValueStores) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  // A missing value is no error: the answer is null and the status stays 0, so callers must test
  // the pointer.
  EXPECT_EQ(main->GetFieldCell(&st, mainf::kAmt, 0, false), nullptr);
  EXPECT_EQ(st, 0);

  zfdValueCell* cell = AllocValueCell();
  cell->Init(zfd::kTypeWhole, 40, 0);
  ASSERT_EQ(main->SetFieldValue(mainf::kAmt, 0, cell), 0);
  EXPECT_EQ(Payload(main, mainf::kAmt), 40u);

  zfdValueCell* read = main->GetFieldCell(&st, mainf::kAmt, 0, false);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetPayload(), 40u);
  // The caller gives the returned cell back in two steps, Release and then FreeValueCell.
  read->Release();
  FreeValueCell(read);

  // A field the definition lacks is refused.
  zfdValueCell* stray = AllocValueCell();
  stray->Init(zfd::kTypeWhole, 1, 0);
  EXPECT_EQ(main->SetFieldValue(999, 0, stray), zfd::kFieldNotFound);
}

TEST_F(FormTest, CompletenessFollowsTheMarksAndPrintingThePorField) {
  ztfForm* main = Make("MAIN", 0);
  zbsStatus st = 0;
  EXPECT_TRUE(main->IsComplete(&st));
  EXPECT_FALSE(main->IsPrintable(&st));
  EXPECT_FALSE(main->IsMarkedForPrint(&st));
  // One stored value with the estimate flag is enough to turn a complete form into an incomplete
  // one.
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 7, zfd::kFlagEstimate), 0);
  EXPECT_FALSE(main->IsComplete(&st));
  // The estimate is still in kAmt at this point, so it does not keep the form from being
  // printable.
  ASSERT_EQ(StoreNumber(main, mainf::kPor, 0, zfd::kTypeCheck, 1), 0);
  EXPECT_TRUE(main->IsPrintable(&st));
  EXPECT_TRUE(main->IsMarkedForPrint(&st));
}

TEST_F(FormTest, ReturnListenersAreRegisteredByEventKind) {
  Recorder heard;
  ASSERT_EQ(ret->SetIdFlag(ztfEventKind::kFormRemoving, &heard), 0);
  ztfForm* copy = Make("COPY", 0);
  zbsStatus st = 0;
  copy->Delete(&st);
  // A lower bound, so the test does not depend on how many removal events one deletion sends.
  EXPECT_GE(heard.Count(ztfEventKind::kFormRemoving), 1);
  ASSERT_EQ(ret->ClearIdFlag(ztfEventKind::kFormRemoving, &heard), 0);
  // The second removal finds nothing registered and answers kNotListening, which shows that the
  // first one took effect.
  EXPECT_EQ(ret->ClearIdFlag(ztfEventKind::kFormRemoving, &heard), ztf::kNotListening);

  // Drops what the first deletion recorded, so that anything found below would come from the
  // second.
  heard.heard.clear();
  Make("COPY", 0)->Delete(&st);
  EXPECT_TRUE(heard.heard.empty());
}

TEST_F(FormTest, FormSetOwnerAndDescriptorSetters) {
  EXPECT_EQ(set->GetOwnerFormSet(), nullptr);
  ztfFormSetInfo info;
  ASSERT_EQ(info.SetName("FEDERAL"), 0);
  info.SetFlag10000(1);
  info.SetFlag40000(1);
  EXPECT_STREQ(info.name.GetText(), "FEDERAL");
  EXPECT_EQ(info.flag10000, 1);
  // The flag between the two that were set must stay 0, so neither setter may touch its neighbour.
  EXPECT_EQ(info.flag20000, 0);
  EXPECT_EQ(info.flag40000, 1);
}

}  // namespace
