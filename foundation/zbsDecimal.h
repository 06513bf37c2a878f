// zbsDecimal: the exact decimal number of the tax calculations.
//
// A value is a 32-bit signed mantissa over a power of ten: mantissa / 10^scale
// with a scale of 0 to 9. Every operation gives the exact result when it fits
// the mantissa; otherwise it keeps as many decimals as fit, rounding half away
// from zero, and a result that does not fit even without decimals becomes an
// overflow value. Overflow is a value, not a status: mantissa 0x7FFFFFFF
// (positive) or 0x80000001 (negative) at scale 0, and every operation on an
// overflow value gives overflow again. The mantissa 0x80000000 never occurs.
//
// All arithmetic is integer arithmetic (64-bit intermediates); only ToDouble
// produces a floating-point number, for callers that need one.
#pragma once

#include "foundation/zbsObject.h"

#include <cstdint>

class zbsDecimal : public zbsObject {
 public:
  static constexpr std::int32_t kPositiveOverflow = 0x7FFFFFFF;
  static constexpr std::int32_t kNegativeOverflow = -0x7FFFFFFF;  // 0x80000001
  static constexpr std::uint16_t kMaxScale = 9;

  // Zero at scale 0.
  zbsDecimal() = default;
  // As Set.
  zbsDecimal(std::int32_t mantissa, std::uint16_t scale);
  zbsDecimal(const zbsDecimal&) = default;
  zbsDecimal& operator=(const zbsDecimal&) = default;

  // A mantissa of 0x80000000 becomes negative overflow; a scale of 10 or
  // more becomes the overflow value of the mantissa's sign (positive for 0).
  void Set(std::int32_t mantissa, std::uint16_t scale);
  void SetOverflow(bool positive);
  // True exactly for the two overflow values (at scale 0).
  bool IsOverflow() const;

  std::int32_t GetMantissa() const { return m_mantissa; }
  std::uint16_t GetScale() const { return m_scale; }

  // Comparisons by value, exact across scales; overflow values compare as the
  // numbers they hold.
  bool operator<(const zbsDecimal& other) const { return CompareValue(other) < 0; }
  bool operator>(const zbsDecimal& other) const { return CompareValue(other) > 0; }
  bool operator==(const zbsDecimal& other) const { return CompareValue(other) == 0; }
  bool operator!=(const zbsDecimal& other) const { return CompareValue(other) != 0; }
  bool operator<=(const zbsDecimal& other) const { return CompareValue(other) <= 0; }
  bool operator>=(const zbsDecimal& other) const { return CompareValue(other) >= 0; }
  // -1, 0 or 1 by value.
  int CompareValue(const zbsDecimal& other) const;

  // mantissa / 10^scale.
  double ToDouble() const;

  // Arithmetic: each writes its outcome into result (which may be this
  // decimal or the other operand) and returns result.
  zbsDecimal& Add(zbsDecimal& result, const zbsDecimal& other) const;
  zbsDecimal& Subtract(zbsDecimal& result, const zbsDecimal& other) const;
  zbsDecimal& Multiply(zbsDecimal& result, const zbsDecimal& other) const;
  // Division by zero gives 0x7FFFFFFF with the sign of this decimal.
  zbsDecimal& Divide(zbsDecimal& result, const zbsDecimal& other) const;
  // The quotient cut to a whole number toward zero.
  zbsDecimal& IntDivide(zbsDecimal& result, const zbsDecimal& other) const;
  // this - q x other, with q the quotient cut to a whole number toward zero;
  // the remainder has the sign of this decimal.
  zbsDecimal& Remainder(zbsDecimal& result, const zbsDecimal& other) const;

  // Scale changes. These three change this decimal itself and also copy it
  // into result. Ceiling and floor round toward plus and minus infinity;
  // ExtendScale extends exactly to a larger scale (overflow when the mantissa
  // does not fit) and rounds half away from zero to a smaller one. A scale of
  // 10 or more gives the overflow value of the sign.
  zbsDecimal& CeilingToScale(zbsDecimal& result, std::uint16_t scale);
  zbsDecimal& FloorToScale(zbsDecimal& result, std::uint16_t scale);
  zbsDecimal& ExtendScale(zbsDecimal& result, std::uint16_t scale);
  // The magnitude at the same scale.
  zbsDecimal& Abs(zbsDecimal& result) const;

  // Rounding indicator of GetScaledMantissa.
  enum : int { kExact = 0, kRoundedDown = 1, kRoundedUp = 2 };
  // The mantissa at another scale. To a larger scale it is exact, or the
  // overflow mantissa of the sign when it does not fit (indicator kExact).
  // To a smaller scale it is rounded half away from zero; the indicator then
  // tells whether the result lies below or above the exact value, and
  // remainder (when given) receives the remainder of the division.
  std::int32_t GetScaledMantissa(std::uint16_t scale, int* indicator,
                                 std::int32_t* remainder = nullptr) const;

  // Tax-table helpers.
  // The midpoint of the bracket of width floor(|width|) that holds |this|,
  // ceiled to this decimal's scale and given this decimal's sign; 0 when the
  // width is 0.
  zbsDecimal& BracketMidpoint(zbsDecimal& result, const zbsDecimal& width) const;
  // The position-th digit of the mantissa from the right (1-9), the mantissa
  // over 10^9 for position 10, else 0; scale 0, with the mantissa's sign.
  zbsDecimal& GetDigit(zbsDecimal& result, int position) const;
  // this / other limited to 0..1 (an overflow quotient stays as it is).
  zbsDecimal& RatioClamped(zbsDecimal& result, const zbsDecimal& other) const;

 private:
  std::int32_t m_mantissa = 0;
  std::uint16_t m_scale = 0;
};
