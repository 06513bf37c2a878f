/*
 * Checks opcode names over all 256 byte values, then the operand lengths worked out from opcode,
 * operand bytes and the bytes available.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "formlib/zfdFormulaOps.h"

namespace {

TEST(FormulaOps, EveryMeaningfulOpcodeHasOneDistinctName) {
  std::set<std::string_view> names;
  for (int op = 0; op < 256; ++op) {
    // Unnamed values are 0, 55, 76 to 80, 96 to 100, 125 to 130 and 138 upwards.
    const bool meaningful = (op >= 1 && op <= 95 && op != 55 && (op < 76 || op > 80)) ||
                            (op >= 101 && op <= 137 && (op < 125 || op > 130));
    const std::string_view name = zfdop::Name(static_cast<std::uint8_t>(op));
    EXPECT_EQ(meaningful, !name.empty()) << op;
    if (!name.empty()) {
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
}

TEST(FormulaOps, OperandLengths) {
  // The leading word is 3, so the expected 5, 8 and 10 are 2 + 3, 2 + 2 x 3 and 2 + 2 x 3 + 2.
  const std::uint8_t counted[] = {3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The text length includes the zero, hence 3; with two bytes available the zero is out of reach.
  const std::uint8_t text[] = {'a', 'b', 0, 'x'};
  struct Case {
    std::uint8_t op;
    const std::uint8_t* operand;
    std::uint32_t available;
    bool fits;
    std::uint32_t length;
  } cases[] = {
      {zfdop::kJump, counted, 2, true, 2},
      {zfdop::kJump, counted, 1, false, 2},
      {zfdop::kInSet, counted, 12, true, 5},
      {zfdop::kSwitch, counted, 12, true, 8},
      {zfdop::kSwitchDefault, counted, 12, true, 10},
      {zfdop::kSwitchDefault, counted, 9, false, 10},
      {zfdop::kPushText, text, 4, true, 3},
      {zfdop::kPushText, text, 2, false, 0},
      {zfdop::kPushDecimal, counted, 12, true, 6},
      {zfdop::kTableLookup, counted, 12, true, 1},
      {zfdop::kLoadPathField, counted, 12, true, 9},
      {zfdop::kSumPathRows, counted, 12, true, 8},
      {zfdop::kLoadField, counted, 12, true, 3},
      {zfdop::kAdd, counted, 0, true, 0},
      {200, counted, 0, true, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t length = 0;
    EXPECT_EQ(c.fits, zfdop::OperandLength(c.op, c.operand, c.available, &length)) << int(c.op);
    // A length is compared only when the operand fits, so the lengths in the false rows are not
    // checked.
    if (c.fits) {
      EXPECT_EQ(c.length, length) << int(c.op);
    }
  }
}

}  // namespace
