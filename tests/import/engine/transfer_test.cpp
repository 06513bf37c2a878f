// The transfer rules on this year's forms: which entries a transfer or an
// update may overwrite, a typed value kept, the clearing before a
// transfer and before an update, copies made on demand, and last year's
// nested details flattened into this year's details form.
#include <gtest/gtest.h>

#include <string>

#include "formlib/status.h"
#include "formlib/zfdConversionBlocks.h"
#include "import/engine/zcvTransfer.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/import/engine/engine_fixture.h"

namespace {

class TransferTest : public enginetest::TargetTest {};

TEST(TransferRules, WhatATransferAndAnUpdateMayOverwrite) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t transfer;
    std::uint16_t update;
  };
  const Case cases[] = {
      {0, 1, 1},              // no value
      {1, 0, 0},              // typed by the user
      {1 | 4, 1, 1},          // written by a transfer
      {1 | 4 | 0x100, 0, 1},  // written by an update
      {1 | 0x100, 0, 0},      // update mark without the transfer mark
      {1 | 2, 1, 1},          // always writable
      {1 | 2 | 8, 0, 0},      // protected
      {1 | 8, 0, 0},
      {1 | 2 | 8 | 4, 1, 1},
  };
  for (const Case& c : cases) {
    ztfField entry;
    entry.Init();
    entry.GetValue().Init(zfd::kTypeInteger, 5, 0);
    entry.SetFlags(c.flags);
    zcvTransferState transfer;
    zcvTransferState update;
    update.update = true;
    EXPECT_EQ(zcvMayTransfer(nullptr, &entry, transfer), c.transfer) << "flags " << c.flags;
    EXPECT_EQ(zcvMayTransfer(nullptr, &entry, update), c.update) << "flags " << c.flags;
  }
}

TEST_F(TransferTest, ATypedValueIsNeverReplacedAndMarksTellWhoWrote) {
  Put(f1040, "FNAME", "Mary", 0);
  std::uint16_t written = 9;
  ASSERT_EQ(Transfer(f1040, "FNAME", "John", false, &written), 0);
  EXPECT_EQ(written, 0);
  ASSERT_EQ(Transfer(f1040, "FNAME", "John", true, &written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "Mary");

  // An empty field takes a transfer, marked 4; an update replaces it,
  // marked 4 and 0x100; a transfer then leaves it.
  ASSERT_EQ(Transfer(f1040, "LNAME", "Smith", false, &written), 0);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Flags(f1040, "LNAME") & 0x105, 0x5);
  ASSERT_EQ(Transfer(f1040, "LNAME", "Smythe", true, &written), 0);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Flags(f1040, "LNAME") & 0x105, 0x105);
  ASSERT_EQ(Transfer(f1040, "LNAME", "Smith", false, &written), 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(Get(f1040, "LNAME"), "Smythe");
}

TEST_F(TransferTest, ClearingBeforeATransferSparesUpdatesAndBeforeAnUpdateTakesThem) {
  Put(f1040, "FNAME", "Mary", 0);         // typed
  Put(f1040, "LNAME", "Smith", 4);        // a transfer's
  Put(f1040, "CITY", "Springfield", 0x104);  // an update's
  ASSERT_EQ(zcvClearTransferred(set, 4, 0x100), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "Mary");
  EXPECT_EQ(Get(f1040, "LNAME"), "");
  EXPECT_EQ(Get(f1040, "CITY"), "Springfield");
  ASSERT_EQ(zcvClearTransferred(set, 0x100, 0), 0);
  EXPECT_EQ(Get(f1040, "FNAME"), "Mary");
  EXPECT_EQ(Get(f1040, "CITY"), "");
}

// Forms whose definition carries flags 48 are left alone by a clearing
// before a transfer, and are the only ones a run without a source clears.
TEST_F(TransferTest, ClearingTakesTheKeptFormsOnlyInARunWithoutASource) {
  zfdFormDef* definition = f1040->GetDefinition();
  ASSERT_NE(definition, nullptr);
  const std::int32_t flags = definition->GetFlags();
  definition->SetFlags(flags | kZcvKeptOnTransfer);
  Put(f1040, "LNAME", "Smith", 4);
  EXPECT_EQ(zcvClearTransferred(set, 4, 0x100), 0);
  EXPECT_EQ(Get(f1040, "LNAME"), "Smith");
  EXPECT_EQ(zcvClearTransferred(set, 4, 0x100, true), 0);
  EXPECT_EQ(Get(f1040, "LNAME"), "");
  definition->SetFlags(flags);
  Put(f1040, "LNAME", "Smith", 4);
  EXPECT_EQ(zcvClearTransferred(set, 4, 0x100, true), 0);
  EXPECT_EQ(Get(f1040, "LNAME"), "Smith");
}

TEST_F(TransferTest, ACopyIsMadeWithTheCopiesBelowItAndNotBeyondTheMaximum) {
  zcvTransferState state;
  zbsStatus status = 0;
  ztfForm* third = zcvEnsureCopy(&status, set, zbsId8("W2"), 3, true, state);
  ASSERT_EQ(status, 0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetCopyNumber(), 3);
  EXPECT_NE(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_NE(set->FindForm(zbsId8("W2"), 2), nullptr);
  // Found again, not made twice; not made when it may not be.
  EXPECT_EQ(zcvEnsureCopy(&status, set, zbsId8("W2"), 3, true, state), third);
  EXPECT_EQ(zcvEnsureCopy(&status, set, zbsId8("W2"), 4, false, state), nullptr);
  EXPECT_EQ(status, 0);
  // W-2s allow 50 copies.
  EXPECT_EQ(zcvEnsureCopy(&status, set, zbsId8("W2"), 51, true, state), nullptr);
  EXPECT_EQ(status, ztf::kCopyLimit);
  // A form this year's library does not have: nothing, and no fault.
  EXPECT_EQ(zcvEnsureCopy(&status, set, zbsId8("F2441"), 1, true, state), nullptr);
  EXPECT_EQ(status, 0);
}

TEST_F(TransferTest, NestedDetailsArriveAsLineDashDetail) {
  zbsStatus status = 0;
  zcvSourceFormSet* source = Read(enginetest::ReadBytes(SAMPLE_1997), &status);
  ASSERT_NE(source, nullptr);
  zcvSourceForm* old1040 = source->FindForm(source->GetNames().FindForm(zbsId8("F1040")), 0);
  ASSERT_NE(old1040, nullptr);
  ASSERT_EQ(old1040->GetChildCount(), 1);
  zcvSourceForm* oldDetails = old1040->GetChildAt(0);  // Prize 500; Interest: Bank A 120, Bank B 80

  ztfForm* details = f1040->CreateChildForm(&status, zbsId8("ITEMI"), 0, Field(f1040, "L21"), 0);
  ASSERT_NE(details, nullptr);
  zcvTransferState state;
  std::uint16_t maxRow = 0;
  ASSERT_EQ(zcvFlattenDetails(oldDetails, details, &maxRow, 0, nullptr, state), 0);
  EXPECT_EQ(maxRow, 3);
  EXPECT_EQ(Get(details, "DESC", 1), "Prize");
  EXPECT_EQ(Get(details, "AMOUNT", 1), "500");
  EXPECT_EQ(Get(details, "DESC", 2), "Interest - Bank A");
  EXPECT_EQ(Get(details, "AMOUNT", 2), "120");
  EXPECT_EQ(Get(details, "DESC", 3), "Interest - Bank B");
  EXPECT_EQ(Get(details, "AMOUNT", 3), "80");
  EXPECT_EQ(Get(details, "DESC", 4), "");
  EXPECT_EQ(Flags(details, "AMOUNT", 2) & 0x14, 0x4);

  // Lines that do not fit the 40 rows are not written, and the answer says
  // some were left out.
  ztfForm* crowded = f1040->CreateChildForm(&status, zbsId8("ITEMI"), 0, Field(f1040, "L58"), 0);
  ASSERT_NE(crowded, nullptr);
  EXPECT_EQ(zcvFlattenDetails(oldDetails, crowded, &maxRow, 39, nullptr, state), zfd::kFieldNotFound);
  EXPECT_EQ(maxRow, 40);
  EXPECT_EQ(Get(crowded, "DESC", 40), "Prize");
}

TEST_F(TransferTest, APathNamesFormsOfThePackageAndMakesThemWhenAsked) {
  zbsStatus status = 0;
  ASSERT_NE(Read(enginetest::ReadBytes(SAMPLE_1997), &status), nullptr);
  zcvNameTables names;
  ASSERT_EQ(names.Open(fed, zfdConversion::kTargetNames, zfdConversion::kTargetNames2, 0), 0);
  zcvTransferState state;
  const zcvPathComponent w2Copy2[] = {{names.FindForm(zbsId8("W2")), 2}};
  EXPECT_EQ(zcvResolveFormPath(&status, set, 0, w2Copy2, true, names, state), nullptr);
  EXPECT_EQ(zcvResolveFormPath(&status, set, 1, w2Copy2, false, names, state), nullptr);
  EXPECT_EQ(status, 0);
  ztfForm* made = zcvResolveFormPath(&status, set, 1, w2Copy2, true, names, state);
  ASSERT_EQ(status, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetCopyNumber(), 2);
  EXPECT_NE(set->FindForm(zbsId8("W2"), 1), nullptr);
  EXPECT_EQ(zcvResolveFormPath(&status, set, 1, w2Copy2, false, names, state), made);
  const zcvPathComponent unknown[] = {{999, 0}};
  EXPECT_EQ(zcvResolveFormPath(&status, set, 1, unknown, true, names, state), nullptr);
  EXPECT_EQ(status, zbs::kRange);
  names.Close();
}

TEST_F(TransferTest, TheDetailsOfALineComeAlongIntoADetailsFormMadeForThem) {
  zbsStatus status = 0;
  zcvSourceFormSet* source = Read(enginetest::ReadBytes(SAMPLE_1997), &status);
  ASSERT_NE(source, nullptr);
  zcvSourceForm* old1040 = source->FindForm(source->GetNames().FindForm(zbsId8("F1040")), 0);
  ASSERT_NE(old1040, nullptr);
  const std::uint16_t oldLine = old1040->FieldOfKey(zbsId8("L21"));
  ASSERT_NE(oldLine, 0);
  zcvTransferState state;
  // A line without details brings none.
  ASSERT_EQ(zcvCopyDetails(old1040, old1040->FieldOfKey(zbsId8("FNAME")), 0, f1040, Field(f1040, "FNAME"), 0, state),
            0);
  EXPECT_EQ(f1040->FindSupportingDetails(Field(f1040, "FNAME"), 0, &status), nullptr);

  ASSERT_EQ(zcvCopyDetails(old1040, oldLine, 0, f1040, Field(f1040, "L21"), 0, state), 0);
  ztfForm* details = ztfForm::AsForm(f1040->FindSupportingDetails(Field(f1040, "L21"), 0, &status));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->GetNameKey(), zbsId8("ITEMI"));
  EXPECT_EQ(Get(details, "DESC", 1), "Prize");
  EXPECT_EQ(Get(details, "DESC", 3), "Interest - Bank B");
  EXPECT_EQ(Get(details, "AMOUNT", 3), "80");
}

}  // namespace
