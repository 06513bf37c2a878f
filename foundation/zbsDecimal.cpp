/*
 * Does decimal arithmetic on numbers held as a signed 32-bit mantissa and a power-of-ten scale, so
 * 1.25 is 125 at scale 2. Operations work on magnitudes or 64-bit values, give up decimals until
 * the mantissa fits, and put the sign back through Signed. Failures have no status: they become a
 * positive or negative overflow value, which later arithmetic carries along. Add, Multiply and
 * Divide do the core work, and the other operations are largely built on them. Arithmetic results
 * are written last, so result may be one of the operands; CeilingToScale, FloorToScale and
 * ExtendScale also change the object they are called on.
 */
#include "foundation/zbsDecimal.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kLimit = 2147483647;      // largest mantissa magnitude
constexpr std::uint64_t kLimitTenth = 214748364;  // kLimit / 10

// The index is the exponent. Even the last entry fits a signed 64-bit integer, which the casts
// below need.
constexpr std::uint64_t kPow10[19] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
};

std::uint64_t Magnitude(std::int64_t v) {
  // The 64-bit parameter lets any 32-bit mantissa be negated without overflow.
  return v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
}

// n / d rounded half up on magnitudes.
std::uint64_t DivideRoundHalfUp(std::uint64_t n, std::uint64_t d) {
  std::uint64_t q = n / d;
  // 25 / 10 leaves 5, and 5 x 2 reaches 10, so 2 becomes 3. As signs are put back afterwards,
  // halves move away from zero: -2.5 becomes -3.
  if ((n % d) * 2 >= d) ++q;
  return q;
}

// Builds a decimal from a magnitude that is known to fit.
zbsDecimal Signed(std::uint64_t magnitude, bool negative, int scale) {
  auto m = static_cast<std::int32_t>(magnitude);
  return zbsDecimal(negative ? -m : m, static_cast<std::uint16_t>(scale));
}

}  // namespace

zbsDecimal::zbsDecimal(std::int32_t mantissa, std::uint16_t scale) { Set(mantissa, scale); }

void zbsDecimal::Set(std::int32_t mantissa, std::uint16_t scale) {
  // INT32_MIN has no positive counterpart, so it is turned into negative overflow; Abs and
  // Subtract can then negate a mantissa freely.
  if (mantissa == INT32_MIN) {
    SetOverflow(false);
  } else if (scale > kMaxScale) {
    SetOverflow(mantissa >= 0);
  } else {
    m_mantissa = mantissa;
    m_scale = scale;
  }
}

void zbsDecimal::SetOverflow(bool positive) {
  m_mantissa = positive ? kPositiveOverflow : kNegativeOverflow;
  m_scale = 0;
}

bool zbsDecimal::IsOverflow() const {
  // Scale 0 is part of the mark: the same mantissa with decimals is an ordinary number.
  return m_scale == 0 && (m_mantissa == kPositiveOverflow || m_mantissa == kNegativeOverflow);
}

int zbsDecimal::CompareValue(const zbsDecimal& other) const {
  // Both mantissas brought to the larger scale: at most 2^31 x 10^9, well
  // inside 64 bits, so the comparison is exact.
  std::int64_t a = m_mantissa;
  std::int64_t b = other.m_mantissa;
  // 1.5 against 1.50 compares 15 x 10 with 150, so they are equal although their fields differ.
  if (m_scale < other.m_scale) {
    a *= static_cast<std::int64_t>(kPow10[other.m_scale - m_scale]);
  } else if (m_scale > other.m_scale) {
    b *= static_cast<std::int64_t>(kPow10[m_scale - other.m_scale]);
  }
  return a < b ? -1 : (a > b ? 1 : 0);
}

double zbsDecimal::ToDouble() const {
  return static_cast<double>(m_mantissa) / static_cast<double>(kPow10[m_scale]);
}

zbsDecimal& zbsDecimal::Add(zbsDecimal& result, const zbsDecimal& other) const {
  if (IsOverflow() || other.IsOverflow()) {
    // When both operands overflow with opposite signs, the positive one wins.
    bool positive = (IsOverflow() && m_mantissa > 0) || (other.IsOverflow() && other.m_mantissa > 0);
    result.SetOverflow(positive);
    return result;
  }
  const int small = std::min(m_scale, other.m_scale);
  const int large = std::max(m_scale, other.m_scale);
  // The exact sum at the larger scale: each term is below 2^31 x 10^9.
  const std::int64_t exact = static_cast<std::int64_t>(m_mantissa) * static_cast<std::int64_t>(kPow10[large - m_scale]) +
                             static_cast<std::int64_t>(other.m_mantissa) *
                                 static_cast<std::int64_t>(kPow10[large - other.m_scale]);
  const bool negative = exact < 0;
  const std::uint64_t magnitude = Magnitude(exact);
  // Keep as many decimals as fit. When the sum does not fit even at the
  // smaller scale it drops one more decimal (always enough, as both terms
  // fit there); without decimals left it overflows.
  const int lowest = small > 0 ? small - 1 : 0;
  // Each try rounds the exact sum afresh, so rounding errors do not pile up. 2000000000 + 0.55 is
  // 200000000055 at scale 2; scales 2 and 1 are too large, and scale 0 gives 2000000001.
  for (int t = large; t >= lowest; --t) {
    std::uint64_t m = DivideRoundHalfUp(magnitude, kPow10[large - t]);
    if (m <= kLimit) {
      result = Signed(m, negative, t);
      return result;
    }
  }
  result.SetOverflow(!negative);
  return result;
}

zbsDecimal& zbsDecimal::Subtract(zbsDecimal& result, const zbsDecimal& other) const {
  // Negating never meets 0x80000000; the overflow values negate into each other.
  zbsDecimal negated(-other.m_mantissa, other.m_scale);
  return Add(result, negated);
}

zbsDecimal& zbsDecimal::Multiply(zbsDecimal& result, const zbsDecimal& other) const {
  const bool negative = (m_mantissa < 0) != (other.m_mantissa < 0);
  if (IsOverflow() || other.IsOverflow()) {
    result.SetOverflow(!negative);
    return result;
  }
  // Two 31-bit magnitudes multiply to less than 2^62, so the product is exact.
  std::uint64_t product = Magnitude(m_mantissa) * Magnitude(other.m_mantissa);
  int scale = m_scale + other.m_scale;
  if (product == 0) {
    result.Set(0, 0);
    return result;
  }
  int lastDropped = 0;
  bool dropped = false;
  while (scale > kMaxScale || (scale > 0 && product > kLimit)) {
    // Only the last digit dropped decides the rounding, since it alone tells whether the lost part
    // reaches a half. 463.45 squared is 2147859025 at scale 4; dropping the 5 leaves 214785902,
    // rounded up to 214785903 at scale 3.
    lastDropped = static_cast<int>(product % 10);
    product /= 10;
    --scale;
    dropped = true;
  }
  if (dropped && lastDropped >= 5) {
    if (product == kLimit && scale > 0) {
      // Rounding up would pass the limit: keep one decimal less.
      lastDropped = static_cast<int>(product % 10);
      // 2147483647 drops its 7 and becomes 214748364, then 214748365 at the lower scale. At scale
      // 0 there is no decimal to give up, so the increment below passes the limit and overflows.
      product /= 10;
      --scale;
      if (lastDropped >= 5) ++product;
    } else {
      ++product;
    }
  }
  if (product > kLimit) {
    result.SetOverflow(!negative);
    return result;
  }
  // A product rounded away to nothing becomes plain 0 without decimals.
  if (product == 0) scale = 0;
  result = Signed(product, negative, scale);
  return result;
}

zbsDecimal& zbsDecimal::Divide(zbsDecimal& result, const zbsDecimal& other) const {
  // Tested before overflow, so a zero divisor gives overflow with the dividend's sign; 0 / 0
  // counts as positive.
  if (other.m_mantissa == 0) {
    result.SetOverflow(m_mantissa >= 0);
    return result;
  }
  const bool negative = (m_mantissa < 0) != (other.m_mantissa < 0);
  if (IsOverflow() || other.IsOverflow()) {
    result.SetOverflow(!negative);
    return result;
  }
  if (m_mantissa == 0) {
    result.Set(0, 0);
    return result;
  }
  std::uint64_t n = Magnitude(m_mantissa);
  std::uint64_t d = Magnitude(other.m_mantissa);
  // Negative when the divisor has more decimals than the dividend; the loops below bring it up to
  // 0 or the result overflows.
  int scale = m_scale - other.m_scale;
  // Trailing zeros of the divisor raise the scale instead; then the dividend
  // is scaled up while it stays a valid mantissa.
  while (d % 10 == 0 && scale < kMaxScale) {
    // 5 / 200 becomes 5 / 2 at scale 2, which is still 0.025.
    d /= 10;
    ++scale;
  }
  while (scale < kMaxScale && n <= kLimitTenth) {
    n *= 10;
    ++scale;
  }
  std::uint64_t q = n / d;
  std::uint64_t r = n % d;
  // Long division: further quotient digits while they fit.
  while (r > 0 && scale < kMaxScale && q <= kLimitTenth) {
    std::uint64_t tenR = r * 10;
    std::uint64_t digit = tenR / d;
    std::uint64_t rest = tenR % d;
    // Stops where another digit would pass the limit: 2147483647 is the largest mantissa, so after
    // 214748364 a digit above 7 does not fit, nor does a 7 that would then round up. The remainder
    // rounds the shorter quotient instead.
    if (q == kLimitTenth && (digit > 7 || (digit == 7 && rest * 2 >= d))) break;
    q = q * 10 + digit;
    r = rest;
    ++scale;
  }
  if (r * 2 >= d && r > 0) ++q;
  // An exact quotient can still have a negative scale. 300000000 / 0.3 gives 100000000 at scale
  // -1, which becomes 1000000000 at scale 0.
  while (scale < 0 && q <= kLimitTenth) {
    q *= 10;
    ++scale;
  }
  if (scale < 0 || q > kLimit) {
    result.SetOverflow(!negative);
    return result;
  }
  result = Signed(q, negative, scale);
  return result;
}

zbsDecimal& zbsDecimal::IntDivide(zbsDecimal& result, const zbsDecimal& other) const {
  zbsDecimal q;
  Divide(q, other);
  // Ceiling for negative and floor for positive quotients both cut toward zero: -7 / 2 is -3.5 and
  // gives -3. An overflow already has scale 0 and passes through unchanged.
  if (q.m_mantissa < 0) {
    q.CeilingToScale(q, 0);
  } else {
    q.FloorToScale(q, 0);
  }
  result = q;
  return result;
}

zbsDecimal& zbsDecimal::Remainder(zbsDecimal& result, const zbsDecimal& other) const {
  zbsDecimal q;
  // Because the quotient is cut toward zero, -7 and 2 give -7 - (-6) = -1. A zero divisor makes
  // the quotient overflow, and the steps after it keep the result an overflow.
  IntDivide(q, other);
  zbsDecimal product;
  q.Multiply(product, other);
  return Subtract(result, product);
}

zbsDecimal& zbsDecimal::CeilingToScale(zbsDecimal& result, std::uint16_t scale) {
  if (scale > m_scale) return ExtendScale(result, scale);
  const auto p = static_cast<std::int32_t>(kPow10[m_scale - scale]);
  std::int32_t q = m_mantissa / p;
  // Integer division cuts toward zero, which is already the ceiling for negative values. At scale
  // 1, 1.21 becomes 1.3 and -1.21 becomes -1.2.
  if (m_mantissa % p != 0 && m_mantissa > 0) ++q;
  m_mantissa = q;
  m_scale = scale;
  result = *this;
  return result;
}

zbsDecimal& zbsDecimal::FloorToScale(zbsDecimal& result, std::uint16_t scale) {
  if (scale > m_scale) return ExtendScale(result, scale);
  const auto p = static_cast<std::int32_t>(kPow10[m_scale - scale]);
  std::int32_t q = m_mantissa / p;
  // The mirror case: only negative values need a step, so -1.21 becomes -1.3 and 1.21 becomes 1.2.
  if (m_mantissa % p != 0 && m_mantissa < 0) --q;
  m_mantissa = q;
  m_scale = scale;
  result = *this;
  return result;
}

zbsDecimal& zbsDecimal::ExtendScale(zbsDecimal& result, std::uint16_t scale) {
  // Works in both directions: a larger scale appends zeros, so 1.5 at scale 3 is 1500, and a
  // smaller one rounds, so 1.25 at scale 1 is 13.
  if (scale > kMaxScale) {
    SetOverflow(m_mantissa >= 0);
  } else if (scale > m_scale) {
    std::int64_t m = static_cast<std::int64_t>(m_mantissa) * static_cast<std::int64_t>(kPow10[scale - m_scale]);
    if (Magnitude(m) > kLimit) {
      SetOverflow(m_mantissa >= 0);
    } else {
      m_mantissa = static_cast<std::int32_t>(m);
      m_scale = scale;
    }
  } else if (scale < m_scale) {
    std::uint64_t q = DivideRoundHalfUp(Magnitude(m_mantissa), kPow10[m_scale - scale]);
    *this = Signed(q, m_mantissa < 0, scale);
  }
  result = *this;
  return result;
}

zbsDecimal& zbsDecimal::Abs(zbsDecimal& result) const {
  result.Set(m_mantissa < 0 ? -m_mantissa : m_mantissa, m_scale);
  return result;
}

// Gives the mantissa this value would have at another scale and leaves the object alone. The
// indicator tells how rounding moved the value, and the remainder is the part cut off, in units of
// the old scale.
std::int32_t zbsDecimal::GetScaledMantissa(std::uint16_t scale, int* indicator, std::int32_t* remainder) const {
  int ind = kExact;
  std::int32_t rem = 0;
  std::int32_t m = m_mantissa;
  if (scale > m_scale) {
    const int diff = scale - m_scale;
    if (m_mantissa != 0) {
      std::uint64_t mag = Magnitude(m_mantissa);
      // The difference is tested first because scale can be any 16-bit number, which would
      // otherwise index past the table. A value too large returns an overflow mantissa with the
      // indicator still kExact.
      if (diff > 9 || mag * kPow10[diff] > kLimit) {
        m = m_mantissa > 0 ? kPositiveOverflow : kNegativeOverflow;
      } else {
        m = m_mantissa * static_cast<std::int32_t>(kPow10[diff]);
      }
    }
  } else if (scale < m_scale) {
    const auto p = static_cast<std::int32_t>(kPow10[m_scale - scale]);
    rem = m_mantissa % p;
    std::uint64_t q = DivideRoundHalfUp(Magnitude(m_mantissa), static_cast<std::uint64_t>(p));
    m = m_mantissa < 0 ? -static_cast<std::int32_t>(q) : static_cast<std::int32_t>(q);
    if (rem != 0) {
      // Compare the rounded result with the exact value at the old scale.
      std::int64_t back = static_cast<std::int64_t>(m) * p;
      // The direction is by value, not magnitude: -1.25 at scale 1 gives -13, and -130 lies below
      // -125, so this is kRoundedDown with remainder -5.
      ind = back < m_mantissa ? kRoundedDown : kRoundedUp;
    }
  }
  if (indicator) *indicator = ind;
  if (remainder) *remainder = rem;
  return m;
}

// Finds the middle of the width-sized bracket that holds the value, with brackets starting at 0
// and mirrored for negatives. 37 with width 10 gives 30 + 5 = 35, and with width 5 gives 35 + 3 =
// 38. The width's sign and decimals are ignored.
zbsDecimal& zbsDecimal::BracketMidpoint(zbsDecimal& result, const zbsDecimal& width) const {
  if (width.m_mantissa == 0) {
    result.Set(0, 0);
    return result;
  }
  const bool negative = m_mantissa < 0;
  // A width below 1 floors to 0: no bracket, as a division by zero would say.
  const std::uint64_t w = Magnitude(width.m_mantissa) / kPow10[width.m_scale];
  if (IsOverflow() || width.IsOverflow() || w == 0) {
    result.SetOverflow(!negative);
    return result;
  }
  // Worked exactly at this decimal's scale: the bracket's width is w x 10^s.
  const std::uint64_t unit = w * kPow10[m_scale];
  const std::uint64_t x = Magnitude(m_mantissa);
  // Start of the bracket plus half its width, a half rounded up.
  const std::uint64_t mid = (x / unit) * unit + (unit + 1) / 2;
  if (mid > kLimit) {
    result.SetOverflow(!negative);
    return result;
  }
  result = Signed(mid, negative, m_scale);
  return result;
}

zbsDecimal& zbsDecimal::GetDigit(zbsDecimal& result, int position) const {
  std::int32_t digit = 0;
  // Position 1 is the last digit of the mantissa, whatever the scale. For 1234, position 2 is 1234
  // % 100 = 34, then 34 / 10 = 3; a negative mantissa gives a negative digit, and positions
  // outside 1 to 10 give 0.
  if (position >= 1 && position <= 9) {
    digit = static_cast<std::int32_t>((m_mantissa % static_cast<std::int64_t>(kPow10[position])) /
                                      static_cast<std::int64_t>(kPow10[position - 1]));
  } else if (position == 10) {
    // A 32-bit mantissa has at most ten digits, so the division alone isolates the first.
    digit = m_mantissa / static_cast<std::int32_t>(kPow10[9]);
  }
  result.Set(digit, 0);
  return result;
}

zbsDecimal& zbsDecimal::RatioClamped(zbsDecimal& result, const zbsDecimal& other) const {
  zbsDecimal q;
  Divide(q, other);
  // Overflow, as from a zero divisor, is passed on rather than cut to 1. Otherwise the ratio is
  // held between 0 and 1: 3 / 4 stays 0.75 and 5 / 4 becomes 1.
  if (!q.IsOverflow()) {
    if (q.m_mantissa < 0) {
      q.Set(0, 0);
    } else if (q > zbsDecimal(1, 0)) {
      q.Set(1, 0);
    }
  }
  result = q;
  return result;
}
