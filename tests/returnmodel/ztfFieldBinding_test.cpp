// The override, estimate and supporting-details rules of a bound field.
#include <gtest/gtest.h>

#include "returnmodel/model/ztfFieldBinding.h"

namespace {

struct RuleCase {
  std::uint16_t flagWord;
  std::uint8_t type;
  bool entryField;
  std::int32_t defFlags;
  bool canEdit, canEstimate, offersDetails;
};

TEST(FieldBindingTest, FlagRules) {
  const RuleCase cases[] = {
      // An entry amount: editable, may be estimated, may get details.
      {0x0000, 11, true, 0, true, true, true},
      // Not an entry field.
      {0x0000, 11, false, 0, false, false, false},
      // Calculated: closed unless overridden or open to entry.
      {0x0002, 11, true, 0, false, false, false},
      {0x0002 | 0x0008, 11, true, 0, true, true, false},
      {0x0002 | 0x1000, 11, true, 0, true, true, true},
      // Supporting details: never editable, always offers them.
      {0x0010, 11, true, 0, false, false, true},
      {0x0010 | 0x0008, 7, false, 16, false, false, true},
      // Estimate blockers.
      {0x0020, 11, true, 0, true, false, true},
      {0x0080, 11, true, 0, true, false, true},
      {0x0400, 11, true, 0, true, false, true},
      // Texts and forms whose fields take no details.
      {0x0000, 7, true, 0, true, true, false},
      {0x0000, 10, true, 32, true, true, false},
  };
  for (const RuleCase& c : cases) {
    ztfFieldFormat format;
    ztfFieldBinding binding(&format);
    binding.SetFieldState(c.flagWord, c.type, c.entryField, false, c.defFlags);
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flagWord << " type " << std::dec
                                    << int{c.type});
    EXPECT_EQ(binding.CanEdit(), c.canEdit);
    EXPECT_EQ(binding.CanMarkEstimated(), c.canEstimate);
    EXPECT_EQ(binding.OffersSupportingDetails(), c.offersDetails);
  }
}

TEST(FieldBindingTest, OverrideOpensCalculatedField) {
  ztfFieldFormat format;
  ztfFieldBinding binding(&format);
  binding.SetFieldState(0x0002 | 0x0200, 11, true, false, 0);
  EXPECT_FALSE(binding.CanEdit());

  binding.SetOverride(true);  // 0x0200 stays when an override is set
  EXPECT_TRUE(binding.CanEdit());
  EXPECT_TRUE(binding.IsOverridden());
  EXPECT_EQ(binding.GetFlagWord(), 0x0002 | 0x0008 | 0x0200);
  EXPECT_EQ(format.changed, 1);

  binding.SetOverride(false);  // taking it away clears 0x0200 too
  EXPECT_TRUE(binding.WasOverrideRemoved());
  EXPECT_EQ(binding.GetFlagWord(), 0x0002);
  EXPECT_FALSE(binding.CanEdit());

  binding.SetFieldState(0x0200, 11, true, false, 0);
  binding.SetOverride(false);  // no override to take away
  EXPECT_EQ(binding.GetFlagWord(), 0x0200);
}

TEST(FieldBindingTest, ClearMarksKeepsValueOverrideAndEstimate) {
  ztfFieldFormat format;
  format.Set(11, 0, 0x80 | 0x10);
  ztfFieldBinding binding(&format);
  binding.SetFieldState(0xFFFF, 11, true, false, 0);
  EXPECT_TRUE(binding.ClearsMarksOnEdit());
  binding.ClearMarks();
  EXPECT_EQ(binding.GetFlagWord(), 0xE859);
  EXPECT_EQ(format.flags, 0x10);
  EXPECT_TRUE(binding.IsEstimated());
  EXPECT_TRUE(binding.HasSupportingDetails());
  EXPECT_FALSE(binding.IsCalculated());
}

TEST(FieldBindingTest, CheckBoxValueMakesCell) {
  ztfFieldValue value;
  value.GetFormat().Set(3, 0, 0);
  value.SetEstimated(true);
  ztfCellPtr cell;
  ASSERT_EQ(value.MakeCell(true, &cell), 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetType(), 3);
  EXPECT_EQ(cell->GetPayload(), 1u);
  EXPECT_EQ(cell->GetFlags(), 0x10);
  ASSERT_EQ(value.MakeCell(false, &cell), 0);
  EXPECT_EQ(cell, nullptr);
}

}  // namespace
