// The review checks the library's forms carry: a missing social security
// number or filing status, a W-2 without its employer's identification
// number, and negative amounts on lines that take none. Each is recorded
// while the return is recalculated and goes once the entry is mended.
#include <gtest/gtest.h>

#include <vector>

#include "tests/library/default_return.h"

namespace {

using Codes = std::vector<std::uint16_t>;

// Diagnostic codes of the review checks used.
constexpr std::uint16_t kRequired = 27;   // check 1: the field needs an entry
constexpr std::uint16_t kNegative = 4;    // check 5 against 0: less than zero
constexpr std::uint16_t kOutOfRange = 13; // check 9: outside its range
constexpr std::uint16_t kNotDigits = 18;  // check 14: not a number of digits

class ReviewChecks : public DefaultReturnTest {};

TEST_F(ReviewChecks, CommonErrorsAreFlaggedUntilMended) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.L6A=1 W2#1.BOX1=20000 W2#1.BOX2=-5 SCHA.L1=-100 F1040.L58=-1"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Diagnostics("F1040.FS"), Codes{kRequired});
  EXPECT_EQ(Diagnostics("F1040.SSN"), Codes{kRequired});
  EXPECT_EQ(Diagnostics("W2#1.EIN"), Codes{kRequired});
  EXPECT_EQ(Diagnostics("W2#1.BOX2"), Codes{kNegative});
  EXPECT_EQ(Diagnostics("SCHA.L1"), Codes{kNegative});
  EXPECT_EQ(Diagnostics("F1040.L58"), Codes{kNegative});
  EXPECT_EQ(Diagnostics("W2#1.BOX1"), Codes{});

  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=7 F1040.SSN=12345678A W2#1.EIN=123456789 W2#1.BOX2=5 SCHA.L1=100"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Diagnostics("F1040.FS"), Codes{kOutOfRange});
  EXPECT_EQ(Diagnostics("F1040.SSN"), Codes{kNotDigits});
  EXPECT_EQ(Diagnostics("W2#1.EIN"), Codes{});
  EXPECT_EQ(Diagnostics("W2#1.BOX2"), Codes{});
  EXPECT_EQ(Diagnostics("SCHA.L1"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.L58"), Codes{kNegative});

  // Married filing jointly asks for the spouse's number as well.
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=2 F1040.SSN=123456789 F1040.L58=0"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Diagnostics("F1040.FS"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.SSN"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.SPSSN"), Codes{kRequired});
  EXPECT_EQ(Diagnostics("F1040.L58"), Codes{});
}

// Whose statement, business or Schedule SE a copy is must be 1 or 2, and
// other withholding entered on a row of line 57 asks for the form it comes
// from; an empty row asks for nothing.
TEST_F(ReviewChecks, OwnersAndTheSourceOfOtherWithholding) {
  ASSERT_NO_FATAL_FAILURE(
      Enter("F1040.FS=1 W2#1.OWNER=3 SCHC#1.OWNER=0 SCHSE#1.OWNER=2 F1040.OWAMT[2]=100 F1040.OWAMT[3]=-1"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Diagnostics("W2#1.OWNER"), Codes{kOutOfRange});
  EXPECT_EQ(Diagnostics("SCHC#1.OWNER"), Codes{kOutOfRange});
  EXPECT_EQ(Diagnostics("SCHSE#1.OWNER"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.OWSRC[1]"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.OWSRC[2]"), Codes{kRequired});
  EXPECT_EQ(Diagnostics("F1040.OWAMT[3]"), Codes{kNegative});

  ASSERT_NO_FATAL_FAILURE(Enter("W2#1.OWNER=2 SCHC#1.OWNER=1 F1040.OWSRC[2]=1099-G F1040.OWAMT[3]=0"));
  ASSERT_EQ(Drain(), 0);
  EXPECT_EQ(Diagnostics("W2#1.OWNER"), Codes{});
  EXPECT_EQ(Diagnostics("SCHC#1.OWNER"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.OWSRC[2]"), Codes{});
  EXPECT_EQ(Diagnostics("F1040.OWAMT[3]"), Codes{});
}

}  // namespace
