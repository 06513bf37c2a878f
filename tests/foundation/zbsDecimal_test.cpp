/*
 * Checks decimal arithmetic on numbers made of a 32-bit mantissa and a scale of 0 to 9, worth
 * mantissa / 10^scale. Most tests run a table of operands through one operation and compare
 * mantissa and scale exactly, since equal values may have different scales. An operation writes
 * its result to its first argument and also returns it, which lets short checks sit in one
 * expression. Results that cannot be held become one of two overflow values, and these carry on
 * through later operations. CeilingToScale, FloorToScale and ExtendScale also change the number
 * they are called on.
 */
#include "foundation/zbsDecimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace {

// Both mark overflow only at scale 0, so the tables write them as {kPos, 0} and {kNeg, 0}.
constexpr std::int32_t kPos = zbsDecimal::kPositiveOverflow;
constexpr std::int32_t kNeg = zbsDecimal::kNegativeOverflow;

// Mantissa and scale as written, before zbsDecimal normalises them: {25, 2} is 0.25.
struct D {
  std::int32_t m;
  std::uint16_t s;
};

// 64 bits wide, so a 32-bit mantissa times 10^9, about 2.1 x 10^18, still fits. A count of zero or
// less gives 1.
std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

zbsDecimal Make(D d) { return zbsDecimal(d.m, d.s); }

// Mantissa and scale exactly, not just the value: the scale a result keeps
// is part of the contract.
void ExpectExactly(const zbsDecimal& got, D want) {
  EXPECT_EQ(got.GetMantissa(), want.m);
  EXPECT_EQ(got.GetScale(), want.s);
}

TEST(Decimal, SetNormalisesOutOfRangeInput) {
  // A scale above 9 is not cut back to 9: the number becomes an overflow with the sign of its
  // mantissa, and zero counts as positive. INT32_MIN, which has no positive counterpart in 32
  // bits, becomes kNeg even at scale 0.
  ExpectExactly(zbsDecimal(5, 10), {kPos, 0});
  ExpectExactly(zbsDecimal(-5, 12), {kNeg, 0});
  ExpectExactly(zbsDecimal(0, 10), {kPos, 0});
  ExpectExactly(zbsDecimal(INT32_MIN, 0), {kNeg, 0});
  ExpectExactly(zbsDecimal(-123, 9), {-123, 9});

  EXPECT_TRUE(zbsDecimal(kPos, 0).IsOverflow());
  EXPECT_TRUE(zbsDecimal(kNeg, 0).IsOverflow());
  // The same mantissa with decimals is an ordinary number.
  EXPECT_FALSE(zbsDecimal(kPos, 2).IsOverflow());
}

TEST(Decimal, ComparesByValueAcrossScales) {
  EXPECT_TRUE(zbsDecimal(15, 1) == zbsDecimal(150, 2));
  // 1 against 1.000000001: bringing both to the smaller scale would make them equal, so the
  // comparison must keep all nine decimals.
  EXPECT_TRUE(zbsDecimal(1, 0) < zbsDecimal(1000000001, 9));
  EXPECT_TRUE(zbsDecimal(-1, 0) > zbsDecimal(-1000000001, 9));
  EXPECT_TRUE(zbsDecimal(25, 1) >= zbsDecimal(2500, 3));
  EXPECT_TRUE(zbsDecimal(25, 1) <= zbsDecimal(2500, 3));
  EXPECT_TRUE(zbsDecimal(25, 1) != zbsDecimal(2501, 3));
  EXPECT_TRUE(zbsDecimal(2, 0) > zbsDecimal(1999999999, 9));
  // -214748364.7 against -214748364, which would be equal if the single decimal were dropped.
  EXPECT_TRUE(zbsDecimal(-2147483647, 1) < zbsDecimal(-214748364, 0));
  // Overflow values compare as the numbers they hold.
  EXPECT_TRUE(zbsDecimal(kPos, 0) > zbsDecimal(2147483646, 0));
  EXPECT_TRUE(zbsDecimal(kNeg, 0) < zbsDecimal(-2147483646, 0));
}

struct BinaryCase {
  D a, b, want;
};

// The sum keeps the larger scale while its mantissa fits and otherwise gives up decimals, rounding
// half away from zero. 214748364.7 + 0.05 = 214748364.75 needs 21474836475 at scale 2 and,
// rounded, 2147483648 at scale 1; both exceed 2147483647, so the result is 214748365 at scale 0.
TEST(Decimal, AddKeepsTheDecimalsThatFit) {
  // The last three rows start with an overflow: an ordinary second operand does not change it, and
  // kNeg plus kPos gives kPos.
  const BinaryCase cases[] = {
      {{15, 1}, {25, 2}, {175, 2}},                    // 1.5 + 0.25
      {{15, 1}, {-15, 1}, {0, 1}},                     // exact zero keeps its scale
      {{2147483646, 0}, {2, 0}, {kPos, 0}},            // no decimals to give up
      {{-2147483646, 0}, {-2, 0}, {kNeg, 0}},
      {{2147483647, 1}, {5, 2}, {214748365, 0}},       // 214748364.7 + 0.05
      {{2147483640, 1}, {1, 9}, {2147483640, 1}},      // extra decimals rounded off
      {{2147483640, 1}, {5, 2}, {2147483641, 1}},      // ...half up
      {{-2147483640, 1}, {-5, 2}, {-2147483641, 1}},   // ...on the magnitude
      {{1000000000, 0}, {1999999999, 9}, {1000000002, 0}},
      {{1500000000, 9}, {1500000000, 9}, {300000000, 8}},
      {{kPos, 0}, {-5, 0}, {kPos, 0}},
      {{kNeg, 0}, {kPos, 0}, {kPos, 0}},
      {{kNeg, 0}, {7, 3}, {kNeg, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.m << "/" << c.a.s << " + " << c.b.m << "/" << c.b.s);
    zbsDecimal r;
    Make(c.a).Add(r, Make(c.b));
    ExpectExactly(r, c.want);
  }
}

TEST(Decimal, SubtractNegatesTheOtherOperand) {
  zbsDecimal r;
  ExpectExactly(zbsDecimal(1, 0).Subtract(r, zbsDecimal(25, 2)), {75, 2});
  ExpectExactly(zbsDecimal(-2147483646, 0).Subtract(r, zbsDecimal(2, 0)), {kNeg, 0});
  // The subtracted overflow changes sign before the addition, so 5 less kPos is kNeg.
  ExpectExactly(zbsDecimal(5, 0).Subtract(r, zbsDecimal(kPos, 0)), {kNeg, 0});
}

TEST(Decimal, ResultMayAliasAnOperand) {
  zbsDecimal a(15, 1);
  zbsDecimal b(25, 2);
  // The result is the left operand here and the right one, or both, in the next calls. Storing the
  // new mantissa or scale before both operands are read would spoil these results.
  a.Add(a, b);
  ExpectExactly(a, {175, 2});
  a.Multiply(b, b);  // b = 1.75 x 0.25
  ExpectExactly(b, {4375, 4});
  zbsDecimal c(7, 0);
  c.Remainder(c, zbsDecimal(2, 0));
  ExpectExactly(c, {1, 0});
}

TEST(Decimal, AddAndSubtractAreInverseBelowOverflow) {
  // A fixed seed repeats the same sequence, so a failing pair can be found again.
  std::mt19937 rng(1998);
  std::uniform_int_distribution<int> scale(0, 9);
  std::uniform_int_distribution<std::int32_t> mantissa(-2147483647, 2147483647);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    zbsDecimal a(mantissa(rng), static_cast<std::uint16_t>(scale(rng)));
    // Dividing by a random power of ten mixes small mantissas with large ones. Without it, far
    // more pairs of unlike scales would pass the limit and be skipped below.
    zbsDecimal b(mantissa(rng) / Pow10(static_cast<int>(rng() % 10)), static_cast<std::uint16_t>(scale(rng)));
    // Only pairs whose sum is exact at the larger scale: then nothing may be
    // lost on the way there and back.
    const int big = std::max(a.GetScale(), b.GetScale());
    const std::int64_t ea = a.GetMantissa() * Pow10(big - a.GetScale());
    const std::int64_t eb = b.GetMantissa() * Pow10(big - b.GetScale());
    // ea and eb are the operands' mantissas at the common scale. Each stays below 2.2 x 10^18, so
    // even their sum fits in 64 bits before it is tested.
    if (std::abs(ea) > 2147483647 || std::abs(eb) > 2147483647 || std::abs(ea + eb) > 2147483647) continue;
    ++checked;
    SCOPED_TRACE(testing::Message() << a.GetMantissa() << "/" << a.GetScale() << " " << b.GetMantissa() << "/"
                                    << b.GetScale());
    zbsDecimal sum, back;
    a.Add(sum, b);
    ASSERT_EQ(sum.GetScale(), big);
    ASSERT_EQ(sum.GetMantissa(), ea + eb);
    sum.Subtract(back, b);
    // Compared by value, because back has the common scale while a may have a smaller one.
    ASSERT_TRUE(back == a);
    b.Subtract(back, sum);
    // b - (a + b) is -a, at the common scale, hence the comparison with ea and not with the
    // mantissa of a.
    ASSERT_EQ(back.GetMantissa(), -ea);
  }
  // Keeps the test from passing with almost nothing checked, should the filter above reject nearly
  // all pairs.
  EXPECT_GT(checked, 1000);
}

// Mantissas multiply and scales add, then decimals are given up until the scale is at most 9 and
// the mantissa fits. 123456789 x 10001 = 1234691346789 at scale 4; three digits go, leaving
// 1234691347 at scale 1.
TEST(Decimal, MultiplyRoundsToTheDecimalsThatFit) {
  // A product with an overflow stays an overflow whatever the size of the other factor, and a
  // negative factor flips its sign: kPos x -0.001 is kNeg.
  const BinaryCase cases[] = {
      {{5, 1}, {5, 1}, {25, 2}},                         // 0.5 x 0.5
      {{123456789, 3}, {10001, 1}, {1234691347, 1}},     // 123456.789 x 1000.1
      {{1, 9}, {5, 1}, {1, 9}},                          // 0.00000000005 rounds up
      {{1, 9}, {4, 1}, {0, 0}},                          // ...or down to zero
      {{-3, 0}, {0, 4}, {0, 0}},                         // zero has scale 0
      {{-12, 1}, {3, 0}, {-36, 1}},
      {{65536, 0}, {32768, 0}, {kPos, 0}},               // 2^31 does not fit
      {{-65536, 0}, {32768, 0}, {kNeg, 0}},
      {{2147483647, 1}, {1, 0}, {2147483647, 1}},
      {{429496729, 0}, {5, 0}, {2147483645, 0}},
      {{2147483647, 4}, {10, 0}, {2147483647, 3}},       // trailing zero dropped
      {{kPos, 0}, {-1, 3}, {kNeg, 0}},
      {{kNeg, 0}, {-2, 0}, {kPos, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.m << "/" << c.a.s << " x " << c.b.m << "/" << c.b.s);
    zbsDecimal r;
    Make(c.a).Multiply(r, Make(c.b));
    ExpectExactly(r, c.want);
  }
}

// The limit applies to the mantissa after rounding. 858993459 x 0.25 cut to scale 1 is 2147483647,
// which fits, but rounding makes it 2147483648, so one more decimal has to go.
TEST(Decimal, MultiplyNeverRoundsPastTheLimit) {
  const BinaryCase cases[] = {
      // 214748364.75: at scale 1 the rounded mantissa would be 2147483648.
      {{858993459, 0}, {25, 2}, {214748365, 0}},
      // 2147483647.5 rounds past the limit even without decimals.
      {{858993459, 0}, {25, 1}, {kPos, 0}},
      {{-858993459, 0}, {25, 1}, {kNeg, 0}},
      // 2147483646.32 rounds down to a whole number that fits.
      {{2126221432, 0}, {101, 2}, {2147483646, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.m << "/" << c.a.s << " x " << c.b.m << "/" << c.b.s);
    zbsDecimal r;
    Make(c.a).Multiply(r, Make(c.b));
    ExpectExactly(r, c.want);
  }
}

// The quotient gets as many decimals as fit, nine at most. 10 / 4 = 2.5 would need 2500000000 at
// scale 9, which is too large, so it is 250000000 at scale 8; 2 / 3 fits at scale 9 as 666666667.
TEST(Decimal, DivideScalesTheQuotientUpToNineDecimals) {
  // Dividing by zero gives an overflow with the sign of the dividend, and 0 / 0 gives kPos. A zero
  // dividend over an ordinary divisor is plain zero at scale 0, whatever scale it came with.
  const BinaryCase cases[] = {
      {{10, 0}, {4, 0}, {250000000, 8}},
      {{1, 0}, {1, 0}, {1000000000, 9}},
      {{2, 0}, {3, 0}, {666666667, 9}},
      {{-2, 0}, {3, 0}, {-666666667, 9}},
      {{2, 0}, {-3, 0}, {-666666667, 9}},
      {{1, 0}, {0, 0}, {kPos, 0}},
      {{-1, 0}, {0, 3}, {kNeg, 0}},
      {{0, 0}, {0, 0}, {kPos, 0}},
      {{kPos, 0}, {-2, 0}, {kNeg, 0}},
      {{5, 0}, {kNeg, 0}, {kNeg, 0}},
      {{0, 4}, {7, 0}, {0, 0}},
      {{100, 0}, {1000, 0}, {100000000, 9}},          // divisor zeros raise the scale
      {{2147483646, 0}, {1, 0}, {2147483646, 0}},
      {{2147483645, 0}, {3, 0}, {715827882, 0}},      // 715827881.67
      {{2147483645, 0}, {2, 0}, {1073741823, 0}},     // .5 rounds up
      {{-2147483645, 0}, {2, 0}, {-1073741823, 0}},
      {{2147483646, 0}, {1, 9}, {kPos, 0}},           // far too large
      {{214748364, 0}, {1, 1}, {2147483640, 0}},      // negative scale made up
      {{1000000000, 0}, {3, 0}, {333333333, 0}},
      {{1, 0}, {7, 0}, {142857143, 9}},
      {{2147483647, 9}, {3, 0}, {715827882, 9}},
      {{20, 0}, {7, 0}, {285714286, 8}},               // 2.857142857 keeps the digits that fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.m << "/" << c.a.s << " : " << c.b.m << "/" << c.b.s);
    zbsDecimal r;
    Make(c.a).Divide(r, Make(c.b));
    ExpectExactly(r, c.want);
  }
}

TEST(Decimal, DivideAppendsDigitsOnlyWhileTheyFit) {
  // The divisor's zeros become decimals of the quotient.
  zbsDecimal r;
  // 2.147483646 uses all nine decimals with a mantissa one below the limit, so no digit may be
  // lost.
  zbsDecimal(2147483646, 0).Divide(r, zbsDecimal(1000000000, 0));
  ExpectExactly(r, {2147483646, 9});
  // 10737418.24 / 5 = 2147483.648 needs a mantissa past the limit at
  // scale 3: two decimals are kept.
  zbsDecimal(1073741824, 2).Divide(r, zbsDecimal(5, 0));
  ExpectExactly(r, {214748365, 2});
  // 2147483647.5 has no representation: overflow, not a wrapped mantissa.
  zbsDecimal(858993459, 0).Divide(r, zbsDecimal(4, 1));  // 2147483647.5
  ExpectExactly(r, {kPos, 0});
}

// The quotient is cut, not rounded, and the remainder takes the sign of the dividend: -7 / 2 is
// cut to -3, which leaves -7 + 6 = -1.
TEST(Decimal, RemainderAndIntDivideCutTowardZero) {
  const BinaryCase rem[] = {
      {{7, 0}, {2, 0}, {1, 0}},
      {{-7, 0}, {2, 0}, {-1, 0}},
      {{7, 0}, {-2, 0}, {1, 0}},
      {{75, 1}, {2, 0}, {15, 1}},   // 7.5 mod 2 = 1.5
      {{6, 0}, {3, 0}, {0, 0}},
  };
  for (const auto& c : rem) {
    SCOPED_TRACE(testing::Message() << c.a.m << "/" << c.a.s << " mod " << c.b.m << "/" << c.b.s);
    zbsDecimal r;
    Make(c.a).Remainder(r, Make(c.b));
    // Compared by value only, so the scale of a remainder is left open here; the message prints
    // the parts that the comparison hides.
    EXPECT_TRUE(r == Make(c.want)) << r.GetMantissa() << "/" << r.GetScale();
  }
  zbsDecimal r;
  ExpectExactly(zbsDecimal(-7, 0).IntDivide(r, zbsDecimal(2, 0)), {-3, 0});
  ExpectExactly(zbsDecimal(7, 0).IntDivide(r, zbsDecimal(2, 0)), {3, 0});
  EXPECT_TRUE(zbsDecimal(7, 0).Remainder(r, zbsDecimal(0, 0)).IsOverflow());
}

// Direction follows the number line, not the magnitude: -1.25 to one decimal has ceiling -1.2 and
// floor -1.3.
TEST(Decimal, CeilingAndFloorRoundTowardInfinityAndChangeTheDecimal) {
  struct Case {
    D in;
    std::uint16_t scale;
    D ceiling, floor;
  } cases[] = {
      {{-125, 2}, 1, {-12, 1}, {-13, 1}},
      {{125, 2}, 1, {13, 1}, {12, 1}},
      {{120, 2}, 1, {12, 1}, {12, 1}},
      {{-1, 9}, 0, {0, 0}, {-1, 0}},
      {{12, 1}, 3, {1200, 3}, {1200, 3}},                // to a larger scale: extended
      {{2147483647, 1}, 2, {kPos, 0}, {kPos, 0}},        // ...unless it does not fit
      {{-2147483647, 1}, 2, {kNeg, 0}, {kNeg, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.m << "/" << c.in.s << " to " << c.scale);
    zbsDecimal x = Make(c.in), r;
    x.CeilingToScale(r, c.scale);
    ExpectExactly(r, c.ceiling);
    ExpectExactly(x, c.ceiling);
    // Needs a fresh copy, because CeilingToScale has already changed x.
    zbsDecimal y = Make(c.in);
    y.FloorToScale(r, c.scale);
    ExpectExactly(r, c.floor);
    ExpectExactly(y, c.floor);
  }
}

// Also lowers the scale, despite its name: 1.25 to one decimal becomes 1.3. Going up, 2 fits at
// scale 9 as 2000000000, but 3 would need 3000000000 and overflows, as does any value asked for at
// scale 10.
TEST(Decimal, ExtendScaleRoundsHalfAwayFromZero) {
  struct Case {
    D in;
    std::uint16_t scale;
    D want;
  } cases[] = {
      {{125, 2}, 1, {13, 1}},
      {{-125, 2}, 1, {-13, 1}},
      {{-124, 2}, 1, {-12, 1}},
      {{2, 0}, 9, {2000000000, 9}},
      {{3, 0}, 9, {kPos, 0}},
      {{-3, 0}, 9, {kNeg, 0}},
      {{3, 0}, 10, {kPos, 0}},
  };
  for (const auto& c : cases) {
    zbsDecimal x = Make(c.in), r;
    x.ExtendScale(r, c.scale);
    ExpectExactly(r, c.want);
    ExpectExactly(x, c.want);
  }
}

// The indicator gives the direction on the number line, so -1.25 rounded to -1.3 counts as rounded
// down. The remainder holds the digits cut off, with the sign of the number. An overflow reports
// kExact and 0, so a caller has to look at the mantissa to notice it.
TEST(Decimal, GetScaledMantissaTellsHowItRounded) {
  struct Case {
    D in;
    std::uint16_t scale;
    std::int32_t mantissa;
    int indicator;
    std::int32_t remainder;
  } cases[] = {
      {{125, 2}, 1, 13, zbsDecimal::kRoundedUp, 5},
      {{124, 2}, 1, 12, zbsDecimal::kRoundedDown, 4},
      {{-125, 2}, 1, -13, zbsDecimal::kRoundedDown, -5},
      {{-124, 2}, 1, -12, zbsDecimal::kRoundedUp, -4},
      {{120, 2}, 1, 12, zbsDecimal::kExact, 0},
      {{12, 1}, 4, 12000, zbsDecimal::kExact, 0},
      {{-3, 0}, 9, kNeg, zbsDecimal::kExact, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.m << "/" << c.in.s << " to " << c.scale);
    int indicator = -1;
    // No row expects -99, so a remainder that is never written makes the check fail.
    std::int32_t remainder = -99;
    zbsDecimal x = Make(c.in);
    EXPECT_EQ(x.GetScaledMantissa(c.scale, &indicator, &remainder), c.mantissa);
    EXPECT_EQ(indicator, c.indicator);
    EXPECT_EQ(remainder, c.remainder);
    ExpectExactly(x, c.in);  // unchanged
  }
}

TEST(Decimal, TaxTableHelpers) {
  zbsDecimal r;
  // Cuts the value to a multiple of the width and adds half a width: 25010 / 50 is cut to 500, and
  // 500 x 50 + 25 = 25025. The result is rounded to the scale of the value, so a width of 25 gives
  // 25013 for 25010 but 25012.50 for 25010.99.
  ExpectExactly(zbsDecimal(25010, 0).BracketMidpoint(r, zbsDecimal(50, 0)), {25025, 0});
  ExpectExactly(zbsDecimal(-25010, 0).BracketMidpoint(r, zbsDecimal(50, 0)), {-25025, 0});
  ExpectExactly(zbsDecimal(25010, 0).BracketMidpoint(r, zbsDecimal(25, 0)), {25013, 0});
  ExpectExactly(zbsDecimal(2501099, 2).BracketMidpoint(r, zbsDecimal(25, 0)), {2501250, 2});
  ExpectExactly(zbsDecimal(25000, 0).BracketMidpoint(r, zbsDecimal(-5099, 2)), {25025, 0});  // width 50.99 -> 50
  ExpectExactly(zbsDecimal(25010, 0).BracketMidpoint(r, zbsDecimal(0, 3)), {0, 0});
  // A bracket just below the limit: the exact quotient would round up to
  // the next bracket in nine decimals.
  ExpectExactly(zbsDecimal(2147483645, 0).BracketMidpoint(r, zbsDecimal(2147483646, 0)), {1073741823, 0});

  // Positions count from 1 at the right end of the mantissa and ignore the decimal point: in
  // 1234.5 digit 1 is 5 and digit 2 is 4. The digit carries the number's sign, and positions past
  // the last digit give 0.
  ExpectExactly(zbsDecimal(12345, 1).GetDigit(r, 2), {4, 0});
  ExpectExactly(zbsDecimal(-12345, 1).GetDigit(r, 1), {-5, 0});
  ExpectExactly(zbsDecimal(12345, 1).GetDigit(r, 9), {0, 0});
  ExpectExactly(zbsDecimal(2147483646, 0).GetDigit(r, 10), {2, 0});
  ExpectExactly(zbsDecimal(-2147483646, 0).GetDigit(r, 10), {-2, 0});
  ExpectExactly(zbsDecimal(12345, 1).GetDigit(r, 11), {0, 0});

  // The quotient is held between 0 and 1. A result of exactly 1 keeps the form the division gave
  // it, 100000000 at scale 8, while 5 / 4 is replaced by a plain 1. A zero divisor still gives an
  // overflow, not 1.
  ExpectExactly(zbsDecimal(1, 0).RatioClamped(r, zbsDecimal(4, 0)), {250000000, 9});
  ExpectExactly(zbsDecimal(5, 0).RatioClamped(r, zbsDecimal(4, 0)), {1, 0});
  ExpectExactly(zbsDecimal(-1, 0).RatioClamped(r, zbsDecimal(4, 0)), {0, 0});
  ExpectExactly(zbsDecimal(4, 0).RatioClamped(r, zbsDecimal(4, 0)), {100000000, 8});
  ExpectExactly(zbsDecimal(1, 0).RatioClamped(r, zbsDecimal(0, 0)), {kPos, 0});
}

TEST(Decimal, AbsAndToDouble) {
  zbsDecimal r;
  ExpectExactly(zbsDecimal(-125, 2).Abs(r), {125, 2});
  // The overflow mark survives and only changes its sign.
  ExpectExactly(zbsDecimal(kNeg, 0).Abs(r), {kPos, 0});
  EXPECT_DOUBLE_EQ(zbsDecimal(-125, 2).ToDouble(), -1.25);
}

}  // namespace
