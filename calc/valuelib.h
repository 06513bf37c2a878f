// The formula value library: arithmetic, comparison, text and date functions
// and type conversion over value cells.
//
// Operands are value cells (null for a missing operand) and are never
// changed. Every result is a new cell taken from the process-wide cell pool
// that the caller owns and gives back with FreeValue. The estimate mark
// (flag 0x10) of any operand is carried into the result.
//
// Type codes as the library reads them: 4-6 dates held as text (day numbers
// when used as numbers), 7 plain text, 8, 9 and 21 formatted texts read as
// numbers through their digits, 10 whole numbers, 13-20 decimals with 1 to 8
// places; 1, 2, 3, 11, 12 and 22 are other number-like codes. A decimal
// result takes the type of its scale (0 -> 10, 1 -> 13 ... 8 or more -> 20).
//
// Arithmetic is fixed-point decimal arithmetic: overflow is no status, the
// overflow values 0x7FFFFFFF and 0x80000001 are stored as results.
//
// Each operation with a status pointer does nothing (and answers null or 0)
// when the status is already set; failures are stored there.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/status.h"

class zbsDecimal;
class zfdValueCell;

// Operation codes of CombineValues.
namespace zcalc {
// The longest text a value holds: a text heap keeps each text, its slot
// number and terminator in one block of at most 65,000 bytes.
inline constexpr std::uint32_t kMaxTextLength = 65000 - 3;

enum ArithmeticCode : int {
  kAdd = 1,
  kSubtract = 2,
  kMultiply = 3,
  kDivide = 4,        // by zero: the overflow value of the quotient's sign
  kIntDivide = 5,     // truncated toward zero
  kNegate = 6,
  kCeiling = 7,       // to a whole number
  kFloor = 8,
  kRound = 9,         // halves away from zero
  kAbs = 10,
  kMax = 11,          // a missing side counts as 0
  kMin = 12,
  kRemainder = 13,    // sign of the left, at the left's scale; 0 for a zero right
  kDigit = 14,        // the n-th digit of the left's mantissa from the right
  kRatio = 15,        // left / right limited to 0..1
};

// Codes of CompareValues.
enum CompareCode : int {
  kGreater = 1,
  kLess = 2,
  kGreaterEqual = 3,
  kLessEqual = 4,
  kEqual = 5,
  kNotEqual = 6,
  kPresent = 7,       // the left side is present
  kNever = 8,
  kValidDate = 9,     // the left side is a real calendar date
};

// Codes of ApplyTextFunction.
enum TextCode : int {
  kLength = 1,
  kFind = 2,          // 1-based position of the second text, 0 when absent
  kUpper = 3,
  kLower = 4,
  kSubstring = 5,     // start (1-based), count
  kTrimLeft = 6,      // leading blanks moved to the end
  kTrimRight = 7,     // trailing blanks moved to the front
  kDelete = 8,        // every occurrence of the second text removed
  kReplace = 9,       // every occurrence of the second text replaced by the third
  kStripLeading = 10, // repeated occurrences at the start removed
  kStripTrailing = 11,
  kSqueeze = 12,      // the second text squeezed of the first
  kPadLeft = 13,      // to the width given by the second, with the third's first character
  kPadRight = 14,
};

// Codes of ApplyDateFunction.
enum DateCode : int {
  kDayOfMonth = 1,
  kMonth = 2,
  kYear = 3,
  kDayOfWeek = 4,     // (day number mod 7) + 1
  kDaysInMonth = 5,   // of a date, or of a month number
  kDaysInYear = 6,    // of a date, or of a year number
  kYearsBetween = 7,
  kYearsUntil = 8,    // as 7, 0 when the first date is the later one
  kToday = 10,
  kTimeText = 11,     // "%I:%M %p"
  kAddMonths = 12,
  kAddYears = 13,
  kMmDdYy = 14,       // "%02u%02u%02u" month, day, year mod 100
  kMmDdYyyy = 16,
  kMonthsBetween = 17,
  kYyyyMmDd = 18,
  kTimeDigits = 19,   // "%H%M%S"
};
}  // namespace zcalc

zfdValueCell* CombineValues(zbsStatus* status, int code, const zfdValueCell* left,
                            const zfdValueCell* right);
// 1 when the comparison holds, else 0.
std::uint16_t CompareValues(zbsStatus* status, int code, const zfdValueCell* left,
                            const zfdValueCell* right);
// Null when the first operand is missing; an unknown code gives an empty
// value (type 0).
zfdValueCell* ApplyTextFunction(zbsStatus* status, int code, const zfdValueCell* text,
                                const zfdValueCell* second, const zfdValueCell* third);
// The values as texts joined in order (missing values add nothing); type 7.
// The text functions and the joining measure what they would make before
// making it: a text longer than zcalc::kMaxTextLength, which no value could
// hold, is not made, and the status is the one storing it would give
// (zfd::kHeapNoRoom).
zfdValueCell* ConcatenateValues(zbsStatus* status, std::span<const zfdValueCell* const> values);
// Null without status when an operand is not a date; codes 9, 15 and
// unknown codes give an empty value.
zfdValueCell* ApplyDateFunction(zbsStatus* status, int code, const zfdValueCell* first,
                                const zfdValueCell* second);
// A new value of type `type` made from `value` into *result (null for a
// missing value or on failure); answers the conversion status.
ZBS_NODISCARD zbsStatus ConvertToType(zfdValueCell** result, std::uint8_t type, const zfdValueCell* value);

// A new value of type 0, payload 0; null and 3 when no cell is left.
zfdValueCell* NewEmptyValue(zbsStatus* status);
zfdValueCell* NewValue(zbsStatus* status, std::uint32_t payload, std::uint8_t type);
// A copy of a value with its text; null for null, and when no cell or no
// room for its text is left.
zfdValueCell* CopyValue(const zfdValueCell* value);
// Releases the value's text and returns the cell to the pool; null ignored.
void FreeValue(zfdValueCell* value);
// The value converted to a whole number (type 10); 0 for null.
std::int32_t ValueToNumber(zbsStatus* status, const zfdValueCell* value);
// The value read as a date; its day number is stored with scale 0.
ZBS_NODISCARD zbsStatus DateToDayNumber(const zfdValueCell* value, zbsDecimal* dayNumber);

bool IsDateValue(const zfdValueCell* value);       // types 4-6
bool IsPlainTextValue(const zfdValueCell* value);  // type 7
bool HasTextValue(const zfdValueCell* value);      // any text-bearing type
