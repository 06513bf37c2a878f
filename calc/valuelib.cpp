/*
 * Carries out conversion, arithmetic, comparison, text and date functions on value cells taken
 * from a pool. A null cell stands for a missing value, and each operation settles for itself
 * whether that counts as 0, as an empty text or as a missing result. Operands are only read, and
 * results are new cells that the caller gives back with FreeValue. Failures are reported through a
 * status, which must be ok on entry to the main operations, since they do nothing when it already
 * holds an error. A null result with an ok status is therefore a missing value and no failure. The
 * estimate mark of the operands passes to computed results.
 */
#include "calc/valuelib.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/clock.h"
#include "foundation/zbsDate.h"
#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "formlib/zfdInputMask.h"
#include "formlib/zfdTextHeap.h"
#include "formlib/zfdValueCell.h"

namespace {

// The one flag that computed results take over from their operands.
constexpr std::uint8_t kEstimate = zfd::kFlagEstimate;

// One estimated operand is enough to mark the result as an estimate. Missing operands add nothing,
// and other flags are dropped by the final mask.
std::uint8_t CarriedFlags(const zfdValueCell* a, const zfdValueCell* b = nullptr,
                          const zfdValueCell* c = nullptr) {
  std::uint8_t flags = 0;
  for (const zfdValueCell* v : {a, b, c}) {
    if (v != nullptr) flags |= v->GetFlags();
  }
  return flags & kEstimate;
}

// Relies on the date types having consecutive codes; a type placed between the two bounds counts
// as a date everywhere below.
bool IsDateType(std::uint8_t type) { return type >= zfd::kTypeDate && type <= zfd::kTypeMonthYear; }

// A fresh cell of type 0; null and 3 when the pool is exhausted.
zfdValueCell* NewCell(zbsStatus* status) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  cell->Init(zfd::kTypeNone, 0, 0);
  return cell;
}

// Hands the cell out when the status is clean, else frees it.
zfdValueCell* Finish(zbsStatus* status, zbsStatus outcome, zfdValueCell* cell) {
  // Takes over the cell: after a failure it is already freed and must not be touched again. A good
  // outcome leaves the status as it was.
  if (outcome != zbs::kOk) {
    *status = outcome;
    FreeValue(cell);
    return nullptr;
  }
  return cell;
}

// The payload of a number type at its scale; overflow values stay as they
// are.
std::uint32_t ScaledPayload(const zbsDecimal& value, std::uint16_t scale) {
  // An overflowed decimal carries its marker in the mantissa, and scaling would turn the marker
  // into an ordinary number.
  if (value.IsOverflow()) return static_cast<std::uint32_t>(value.GetMantissa());
  int indicator = 0;
  return static_cast<std::uint32_t>(value.GetScaledMantissa(scale, &indicator));
}

// The day number of a decimal, rounded to a whole day.
std::int32_t WholeDays(const zbsDecimal& value) {
  zbsDecimal copy(value);
  zbsDecimal rounded;
  copy.ExtendScale(rounded, 0);
  return rounded.GetMantissa();
}

// Stores a date into a fresh cell of a date type; a day number that names
// no date (0 or below, or overflow) leaves the date empty.
ZBS_NODISCARD zbsStatus StoreDate(zfdValueCell* cell, std::uint8_t type, std::int32_t dayNumber, std::uint8_t flags) {
  // The type and flags are set before the day number is checked, so an empty date is still a value
  // of its type with its estimate mark.
  cell->Init(type, 0, flags);
  // The overflow marker needs its own test, as the test for 0 or below does not catch it.
  if (dayNumber <= 0 || dayNumber == zbsDecimal::kPositiveOverflow) return zbs::kOk;
  return cell->SetFromDate(type, zbsDate(static_cast<std::uint32_t>(dayNumber)), zfd::kDefaultHeap);
}

// The signed number is kept by its bits: -1 is stored as 0xFFFFFFFF and becomes -1 again when the
// payload is cast back to a signed integer.
zfdValueCell* NewNumber(zbsStatus* status, std::int32_t n, std::uint8_t flags) {
  zfdValueCell* cell = NewCell(status);
  if (cell != nullptr) cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(n), flags);
  return cell;
}

zfdValueCell* NewText(zbsStatus* status, const zbsString& text, std::uint8_t flags) {
  zfdValueCell* cell = NewCell(status);
  if (cell == nullptr) return nullptr;
  cell->Init(zfd::kTypeText, 0, flags);
  // If the heap cannot take the text, the cell is freed and the caller gets null with the heap's
  // status.
  return Finish(status, cell->StoreText(text, zfd::kDefaultHeap), cell);
}

zfdValueCell* NewText(zbsStatus* status, const char* text, std::uint8_t flags) {
  zbsStatus made = zbs::kOk;
  zbsString s(&made, text);
  if (made != zbs::kOk) {
    *status = made;
    return nullptr;
  }
  return NewText(status, s, flags);
}

// A copy of a value keeping of its flags only the estimate mark.
zfdValueCell* CopyReduced(zbsStatus* status, const zfdValueCell* value) {
  // The copy of a missing value is a missing value: null, with the status untouched.
  if (value == nullptr) return nullptr;
  zfdValueCell* cell = NewCell(status);
  if (cell == nullptr) return nullptr;
  const zbsStatus copied = cell->CopyFrom(*value, zfd::kDefaultHeap);
  cell->SetFlags(value->GetFlags() & kEstimate);
  return Finish(status, copied, cell);
}

// A missing value reads as 0, which is why the output is set before the null test.
ZBS_NODISCARD zbsStatus ReadDecimal(const zfdValueCell* value, zbsDecimal* out) {
  out->Set(0, 0);
  if (value == nullptr) return zbs::kOk;
  return value->GetAsDecimal(*out);
}

// A missing value formats as the empty text.
ZBS_NODISCARD zbsStatus FormatPlain(const zfdValueCell* value, zbsString& out) {
  out.Empty();
  if (value == nullptr) return zbs::kOk;
  return value->Format(out, 3);
}

int Sign(int order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

// Turns a three-way order into the 0 or 1 answer of a comparison code. Order 0 satisfies
// greater-or-equal, less-or-equal and equal; an unknown code never holds.
std::uint16_t Holds(int code, int order) {
  switch (code) {
    case zcalc::kGreater:
      return order > 0;
    case zcalc::kLess:
      return order < 0;
    case zcalc::kGreaterEqual:
      return order >= 0;
    case zcalc::kLessEqual:
      return order <= 0;
    case zcalc::kEqual:
      return order == 0;
    case zcalc::kNotEqual:
      return order != 0;
    default:
      return 0;
  }
}

// Payloads are compared as signed numbers, so 0xFFFFFFFF (-1) comes before 0. Comparing instead of
// subtracting avoids overflow between far apart values.
int ComparePayloads(std::uint32_t a, std::uint32_t b) {
  const auto x = static_cast<std::int32_t>(a);
  const auto y = static_cast<std::int32_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The types whose payloads may be compared directly with one another although the types differ.
// CombineValues also uses this test on the right operand when it picks the type of a sum.
bool IsSmallNumberType(std::uint8_t type) {
  return type == zfd::kTypeSmallInt || type == zfd::kTypeSmallInt2 || type == zfd::kTypeInteger ||
         type == zfd::kTypeWhole;
}

// Identification numbers are compared as texts when their text has the form
// of their type, else through their digits.
bool IdTextHasItsForm(const zfdValueCell* value) {
  // A text that cannot be loaded or matched answers false and reports no error; the comparison
  // then goes on by the other rules.
  if (value == nullptr) return false;
  const std::uint8_t type = value->GetType();
  if (type != zfd::kTypeSsn && type != zfd::kTypeEin) return false;
  zbsString text;
  if (value->LoadText(text) != zbs::kOk) return false;
  zbsStatus status = zbs::kOk;
  const int match = type == zfd::kTypeSsn ? MatchSocialSecurityNumber(&status, text.GetText())
                                          : MatchEmployerNumber(&status, text.GetText());
  return status == zbs::kOk && match != 0;
}

bool IsTextLike(const zfdValueCell* value) {
  return value != nullptr &&
         (value->GetType() == zfd::kTypeText || value->GetType() == zfd::kTypeDigits);
}

// The value as a decimal for a comparison against a date: a plain text is
// first read as a date of the other side's type; a date or text that names
// no date counts as day 0.
ZBS_NODISCARD zbsStatus DateSideDecimal(const zfdValueCell* value, std::uint8_t dateType, zbsDecimal* out) {
  out->Set(0, 0);
  if (value == nullptr) return zbs::kOk;
  // A plain number needs no conversion: it is taken as a day number.
  if (!IsDateType(value->GetType()) && value->GetType() != zfd::kTypeText) return value->GetAsDecimal(*out);
  zfdValueCell* converted = nullptr;
  zbsStatus status = zbs::kOk;
  if (value->GetType() == zfd::kTypeText) {
    status = ConvertToType(&converted, dateType, value);
    // ConvertToType leaves its result null on failure, so after a text that names no date the
    // reading below is skipped and the day keeps its initial value.
    if (status == zfd::kBadDate) status = zbs::kOk;
    if (status != zbs::kOk) return status;
  }
  const zfdValueCell* date = converted != nullptr ? converted : value;
  zbsDate day;
  if (value->GetType() != zfd::kTypeText || converted != nullptr) {
    status = date->GetAsDate(day);
    // A date that cannot be read is no error in a comparison. Other failures stay in the status
    // and are returned after the converted cell has been freed.
    if (status == zfd::kBadDate) {
      status = zbs::kOk;
      day.SetJulianDay(0);
    }
  }
  FreeValue(converted);
  out->Set(static_cast<std::int32_t>(day.GetJulianDay()), 0);
  return status;
}

// Text search helpers over std::string.
std::string Text(const zbsString& s) { return std::string(s.GetText(), s.GetLength()); }

std::string StripLeading(std::string text, const std::string& pattern) {
  // An empty pattern matches at every place without moving forward, so the loop would never end.
  if (pattern.empty()) return text;
  std::size_t at = 0;
  while (text.compare(at, pattern.size(), pattern) == 0 && at + pattern.size() <= text.size())
    at += pattern.size();
  // Only whole copies go: stripping "ab" from "ababa" leaves "a".
  return text.substr(at);
}

std::string StripTrailing(std::string text, const std::string& pattern) {
  // As in StripLeading, an empty pattern would match forever, since removing it does not shorten
  // the text.
  if (pattern.empty()) return text;
  while (text.size() >= pattern.size() &&
         text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0) {
    text.resize(text.size() - pattern.size());
  }
  return text;
}

// Every run of copies of the token is reduced to one; a run at the very
// start goes entirely, and a single token left at the very end after other
// characters goes as well.
std::string Squeeze(const std::string& text, const std::string& token) {
  // With a blank as the token, "  a  b " becomes "a b": the run at the start is dropped, the
  // middle run shrinks to one blank, and the one left at the end is cut off by the last test. An
  // empty token must return here, or the inner loop would never move on.
  if (text.empty() || token.empty()) return text;
  const std::size_t n = token.size();
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, n, token) == 0 && i + n <= text.size()) {
      // Noted before the run is skipped, because the skipping moves the index.
      const bool atStart = i == 0;
      while (i + n <= text.size() && text.compare(i, n, token) == 0) i += n;
      if (!atStart) out += token;
    } else {
      out.push_back(text[i++]);
    }
  }
  if (out.size() > n && out.compare(out.size() - n, n, token) == 0) out.resize(out.size() - n);
  return out;
}

ZBS_NODISCARD zbsStatus SetString(zbsString& out, const std::string& text) {
  return out.SetText(text.data(), static_cast<std::uint32_t>(text.size()));
}

// A start or count operand: the payload of a number, the number read from a
// text.
std::int32_t WholeOperand(zbsStatus* status, const zfdValueCell* value) {
  // A missing operand is 0. The payload of a value without text is taken as it stands, without
  // regard to scale; a text goes through ValueToNumber, which does nothing when the status already
  // holds an error.
  if (value == nullptr) return 0;
  if (!HasTextValue(value)) return static_cast<std::int32_t>(value->GetPayload());
  return ValueToNumber(status, value);
}

// Reads an operand of a date function: 0 and the date, 1 when it is no date,
// else the reading's status.
ZBS_NODISCARD zbsStatus ReadDate(const zfdValueCell* value, zbsDate* date) {
  const zbsStatus status = value->GetAsDate(*date);
  if (status != zbs::kOk) return status;
  // An empty date may read without an error and still have day number 0. Turning that into
  // kBadDate lets callers handle both cases with one test.
  return date->GetJulianDay() == 0 ? zfd::kBadDate : zbs::kOk;
}

zfdValueCell* DateText(zbsStatus* status, const char* format, unsigned a, unsigned b, unsigned c,
                       std::uint8_t flags) {
  // Three unsigned numbers of at most ten digits each and the closing zero fit with room to spare.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return NewText(status, buffer, flags);
}

// When the clock cannot be read or the format yields nothing, the result is null with the status
// unchanged, so the formula sees a missing value and not an error.
zfdValueCell* TimeText(zbsStatus* status, const char* format, std::uint8_t flags) {
  zbsClockReading reading;
  if (!zbsReadClock(&reading)) return nullptr;
  char buffer[64];
  if (FormatTime(buffer, sizeof buffer, format, &reading.local) == 0) return nullptr;
  return NewText(status, buffer, flags);
}

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers

zfdValueCell* NewEmptyValue(zbsStatus* status) { return NewCell(status); }

// The payload is stored as given, so the caller must already have brought it to the scale of the
// type.
zfdValueCell* NewValue(zbsStatus* status, std::uint32_t payload, std::uint8_t type) {
  zfdValueCell* cell = NewCell(status);
  if (cell != nullptr) cell->Init(type, payload, 0);
  return cell;
}

// The status stays inside, so null comes back both for a missing value and for a failed copy. A
// caller that must tell them apart has to test its own argument.
zfdValueCell* CopyValue(const zfdValueCell* value) {
  if (value == nullptr) return nullptr;
  zbsStatus status = zbs::kOk;
  zfdValueCell* cell = NewCell(&status);
  if (cell == nullptr) return nullptr;
  // A copy whose text could not be taken along is no copy: null, as for no
  // memory.
  return Finish(&status, cell->CopyFrom(*value, zfd::kDefaultHeap), cell);
}

void FreeValue(zfdValueCell* value) {
  if (value == nullptr) return;
  // The cell gives up its content before it returns to the pool.
  value->Release();
  FreeValueCell(value);
}

bool IsDateValue(const zfdValueCell* value) { return value != nullptr && IsDateType(value->GetType()); }

bool IsPlainTextValue(const zfdValueCell* value) {
  return value != nullptr && value->GetType() == zfd::kTypeText;
}

bool HasTextValue(const zfdValueCell* value) { return value != nullptr && IsTextValueType(value->GetType()); }

// Gives 0 for a missing value, for a failure and when the status was already bad, so the number
// counts only while the status is ok.
std::int32_t ValueToNumber(zbsStatus* status, const zfdValueCell* value) {
  // The null test is needed here: ConvertToType answers a null value with ok and a null result,
  // which would be dereferenced below.
  if (*status != zbs::kOk || value == nullptr) return 0;
  zfdValueCell* number = nullptr;
  const zbsStatus converted = ConvertToType(&number, zfd::kTypeInteger, value);
  if (converted != zbs::kOk) {
    *status = converted;
    return 0;
  }
  const auto n = static_cast<std::int32_t>(number->GetPayload());
  FreeValue(number);
  return n;
}

// Unlike ReadDecimal, this reads the value as a date even when it is a plain text. The day number
// is written even if the reading fails, so the status must be checked before it is used.
ZBS_NODISCARD zbsStatus DateToDayNumber(const zfdValueCell* value, zbsDecimal* dayNumber) {
  dayNumber->Set(0, 0);
  if (value == nullptr) return zbs::kOk;
  zbsDate date;
  const zbsStatus status = value->GetAsDate(date);
  dayNumber->Set(static_cast<std::int32_t>(date.GetJulianDay()), 0);
  return status;
}

// ---------------------------------------------------------------------------
// Conversion

ZBS_NODISCARD zbsStatus ConvertToType(zfdValueCell** result, std::uint8_t type, const zfdValueCell* value) {
  *result = nullptr;
  // A missing value converts to a missing value, so an ok status does not promise a cell.
  if (value == nullptr) return zbs::kOk;
  zbsStatus status = zbs::kOk;
  zfdValueCell* cell = NewCell(&status);
  if (cell == nullptr) return status;
  const std::uint8_t flags = value->GetFlags() & kEstimate;

  // The same type needs no reading or scaling, only a copy whose flags are cut down to the
  // estimate mark.
  if (value->GetType() == type) {
    status = cell->CopyFrom(*value, zfd::kDefaultHeap);
    cell->SetFlags(flags);
  } else if (IsTextValueType(type)) {
    // A number becomes a date through its day number, rounded to a whole day. Day 0 or below gives
    // an empty date of the wanted type, not an error.
    if (IsDateType(type) && !HasTextValue(value)) {
      zbsDecimal days;
      status = value->GetAsDecimal(days);
      if (status == zbs::kOk) status = StoreDate(cell, type, WholeDays(days), flags);
    } else {
      // All other conversions to a type with text go by way of the value's formatted text, which
      // the target type then parses by its own rules. For digits the separators are dropped first,
      // so "12-3" becomes "123".
      zbsString text;
      status = value->Format(text, 3);
      if (status == zbs::kOk && type == zfd::kTypeDigits) status = text.KeepDigits();
      cell->Init(type, 0, flags);
      if (status == zbs::kOk) status = cell->ParseText(type, text, zfd::kDefaultHeap);
    }
  } else {
    zbsDecimal number;
    if (value->GetType() == zfd::kTypeText) {
      // A typed number is read to the places of the target type.
      const std::uint8_t parseType =
          type >= zfd::kTypeMoney && type <= zfd::kTypeDecimal8 ? type : zfd::kTypeInteger;
      zbsString text;
      std::uint8_t marks = 0;
      status = value->LoadText(text);
      if (status == zbs::kOk) status = ParseNumberText(text.GetText(), &number, &marks, parseType);
    } else {
      status = value->GetAsDecimal(number);
    }
    // The decimal is brought to the places of the target type: 12.5 becomes 1250 for a type with
    // two places.
    std::uint32_t payload = ScaledPayload(number, ScaleOfValueType(type));
    // A check value knows only 0 and 1, so any other payload, negative ones included, is stored as
    // 1.
    if (type == zfd::kTypeCheck) payload = payload != 0 ? 1 : 0;
    cell->Init(type, payload, flags);
  }

  // The result pointer is set only after this test, so on failure it stays null and the half-made
  // cell is freed.
  if (status != zbs::kOk) {
    FreeValue(cell);
    return status;
  }
  *result = cell;
  return zbs::kOk;
}

// ---------------------------------------------------------------------------
// Arithmetic

zfdValueCell* CombineValues(zbsStatus* status, int code, const zfdValueCell* left,
                            const zfdValueCell* right) {
  // Works in three steps: missing operands and unknown codes are settled first, then both sides
  // are read as decimals and combined, and last the type of the result is chosen.
  if (*status != zbs::kOk) return nullptr;
  switch (code) {
    case zcalc::kAdd:
      // A sum with one missing side is the other side copied in its own type, not a newly computed
      // number. With both sides missing the copy is null too.
      if (left == nullptr) return CopyReduced(status, right);
      if (right == nullptr) return CopyReduced(status, left);
      break;
    case zcalc::kSubtract:
      // Nothing to subtract leaves the left side as it is. With a missing left side the
      // subtraction below runs from 0 and gives the negated right side.
      if (right == nullptr) return CopyReduced(status, left);
      break;  // a missing left is 0
    case zcalc::kMultiply:
    case zcalc::kDivide:
    case zcalc::kIntDivide:
    case zcalc::kRemainder:
    case zcalc::kDigit:
    case zcalc::kRatio:
      // A missing factor or divisor makes the whole result missing; it is not taken as 0.
      if (left == nullptr || right == nullptr) return nullptr;
      break;
    case zcalc::kNegate:
    case zcalc::kCeiling:
    case zcalc::kFloor:
    case zcalc::kRound:
    case zcalc::kAbs:
      if (left == nullptr) return nullptr;
      break;
    case zcalc::kMax:
    case zcalc::kMin:
      break;  // a missing side is 0
    default:
      return nullptr;
  }

  const bool leftDate = IsDateValue(left);
  const bool rightDate = IsDateValue(right);
  // Beside a date, the larger and smaller of two values read a plain text
  // as a date.
  const bool textAsDate = (code == zcalc::kMax || code == zcalc::kMin) && (leftDate || rightDate);
  zbsDecimal a;
  zbsDecimal b;
  // The right side is read only if the left one succeeded, so the status reports the first
  // failure.
  zbsStatus read = textAsDate && IsPlainTextValue(left) ? DateToDayNumber(left, &a) : ReadDecimal(left, &a);
  if (read == zbs::kOk) {
    read = textAsDate && IsPlainTextValue(right) ? DateToDayNumber(right, &b) : ReadDecimal(right, &b);
  }
  if (read != zbs::kOk) {
    *status = read;
    return nullptr;
  }

  zbsDecimal r;
  switch (code) {
    case zcalc::kAdd:
      a.Add(r, b);
      break;
    case zcalc::kSubtract:
      a.Subtract(r, b);
      break;
    case zcalc::kMultiply:
      a.Multiply(r, b);
      break;
    case zcalc::kDivide:
      a.Divide(r, b);
      break;
    case zcalc::kIntDivide:
      a.IntDivide(r, b);
      break;
    case zcalc::kNegate:
      // Negation is computed as 0 minus the value.
      zbsDecimal(0, 0).Subtract(r, a);
      break;
    case zcalc::kCeiling:
      a.CeilingToScale(r, 0);
      break;
    case zcalc::kFloor:
      a.FloorToScale(r, 0);
      break;
    case zcalc::kRound:
      a.ExtendScale(r, 0);
      break;
    case zcalc::kAbs:
      a.Abs(r);
      break;
    case zcalc::kMax:
      // On a tie the left side is kept. That matters for its scale, from which the type of the
      // result is derived below.
      r = b > a ? b : a;
      break;
    case zcalc::kMin:
      r = b < a ? b : a;
      break;
    case zcalc::kRemainder:
      // A zero divisor is caught before the division and gives 0 with the left side's scale.
      if (b.GetMantissa() == 0) {
        r.Set(0, a.GetScale());
      } else {
        zbsDecimal rest;
        a.Remainder(rest, b);
        // The remainder is returned to the scale of the left side. An overflow is left alone,
        // because rescaling would spoil its marker.
        if (!rest.IsOverflow()) rest.ExtendScale(rest, a.GetScale());
        r = rest;
      }
      break;
    case zcalc::kDigit:
      a.GetDigit(r, b.GetMantissa());
      break;
    case zcalc::kRatio:
      a.RatioClamped(r, b);
      break;
    default:
      break;
  }

  std::uint8_t type = zfd::kTypeDate;
  // A result with a date on either side is a date: a date plus 30 is the date 30 days later. Two
  // dates subtracted give a count of days, so that case takes a number type from the scale, as do
  // operands without any date.
  if ((leftDate && rightDate && code == zcalc::kSubtract) || (!leftDate && !rightDate)) {
    type = ValueTypeOfScale(r.GetScale());
  }
  if ((code == zcalc::kAdd || code == zcalc::kSubtract) && left != nullptr && right != nullptr &&
      type == zfd::kTypeInteger) {
    const std::uint8_t lt = left->GetType();
    const std::uint8_t rt = right->GetType();
    const bool leftSmall = lt == zfd::kTypeSmallInt || lt == zfd::kTypeSmallInt2 || lt == zfd::kTypeWhole;
    // A sum or difference keeps a small left type when the right side is a small number or an
    // integer: small plus integer stays small, while integer plus small remains an integer.
    if (leftSmall && IsSmallNumberType(rt)) type = lt;
  }

  const std::uint8_t flags = CarriedFlags(left, right);
  zfdValueCell* cell = NewCell(status);
  if (cell == nullptr) return nullptr;
  if (type == zfd::kTypeDate) {
    // Overflow in either direction is passed on as the one marker that StoreDate turns into an
    // empty date.
    const std::int32_t days = r.IsOverflow() ? zbsDecimal::kPositiveOverflow : WholeDays(r);
    return Finish(status, StoreDate(cell, type, days, flags), cell);
  }
  cell->Init(type, ScaledPayload(r, ScaleOfValueType(type)), flags);
  return cell;
}

// ---------------------------------------------------------------------------
// Comparison

std::uint16_t CompareValues(zbsStatus* status, int code, const zfdValueCell* left,
                            const zfdValueCell* right) {
  // Tries the cheap ways first: payloads where both sides share a scale, then texts, and last
  // dates or decimals. The order matters, since each step relies on the cases before it having
  // returned.
  if (*status != zbs::kOk) return 0;
  switch (code) {
    case zcalc::kPresent:
      return left != nullptr;
    case zcalc::kNever:
      return 0;
    case zcalc::kValidDate: {
      if (left == nullptr) return 0;
      zbsDate date;
      // Being no readable date is an answer here, so it gives 0 and leaves the status alone.
      if (ReadDate(left, &date) != zbs::kOk) return 0;
      return IsValidDate(date.GetMonth(), date.GetDay(), date.GetYear()) ? 1 : 0;
    }
    case zcalc::kGreater:
    case zcalc::kLess:
    case zcalc::kGreaterEqual:
    case zcalc::kLessEqual:
    case zcalc::kEqual:
    case zcalc::kNotEqual:
      break;
    default:
      return 0;
  }

  // Two missing values are equal, so equal, greater-or-equal and less-or-equal hold.
  if (left == nullptr && right == nullptr) return Holds(code, 0);
  const bool leftText = HasTextValue(left);
  const bool rightText = HasTextValue(right);
  // A missing side counts as 0, and 0 has the same payload at every scale, so no conversion is
  // needed. The other side cannot be null here, as the line above has handled that.
  if (left == nullptr && !rightText) return Holds(code, ComparePayloads(0, right->GetPayload()));
  if (right == nullptr && !leftText) return Holds(code, ComparePayloads(left->GetPayload(), 0));
  // Equal types have equal scales, so their payloads can be compared without building decimals.
  // Types of different scale must not come this way: 250 could stand for 2.50 and 3 for 3.
  if (left != nullptr && right != nullptr && !leftText && !rightText &&
      (left->GetType() == right->GetType() ||
       (IsSmallNumberType(left->GetType()) && IsSmallNumberType(right->GetType())))) {
    return Holds(code, ComparePayloads(left->GetPayload(), right->GetPayload()));
  }

  const bool leftDate = IsDateValue(left);
  const bool rightDate = IsDateValue(right);
  // A plain text or digits value forces a comparison as text unless the other side is a date. An
  // identification number does so only when its text has the proper form; otherwise it goes on to
  // the decimals below.
  const bool textCompare = (IsTextLike(left) && !rightDate) || (IsTextLike(right) && !leftDate) ||
                           IdTextHasItsForm(left) || IdTextHasItsForm(right);
  if (textCompare) {
    zbsString a;
    zbsString b;
    zbsStatus st = zbs::kOk;
    // Stored texts are compared as they are only if both sides have one. Otherwise both are
    // formatted, so that a number meets a text in its written form and a missing side becomes an
    // empty text.
    if (leftText && rightText) {
      st = left->LoadText(a);
      if (st == zbs::kOk) st = right->LoadText(b);
    } else {
      st = FormatPlain(left, a);
      if (st == zbs::kOk) st = FormatPlain(right, b);
    }
    if (st != zbs::kOk) {
      *status = st;
      return 0;
    }
    // The order is that of the bytes, not of numbers or of an alphabet: "10" comes before "9", and
    // capitals come before small letters.
    return Holds(code, Sign(std::strcmp(a.GetText(), b.GetText())));
  }

  zbsDecimal a;
  zbsDecimal b;
  zbsStatus st = zbs::kOk;
  if (leftDate || rightDate) {
    // Each side is given the date type of the side that is a date, so a plain text opposite is
    // read in that form. A missing side is day 0 and comes before any real date.
    st = DateSideDecimal(left, leftDate ? left->GetType() : right->GetType(), &a);
    if (st == zbs::kOk) st = DateSideDecimal(right, rightDate ? right->GetType() : left->GetType(), &b);
  } else {
    // Decimals make up for different scales, so 2.5 and 2.50 compare as equal.
    st = ReadDecimal(left, &a);
    if (st == zbs::kOk) st = ReadDecimal(right, &b);
  }
  if (st != zbs::kOk) {
    *status = st;
    return 0;
  }
  return Holds(code, a.CompareValue(b));
}

// ---------------------------------------------------------------------------
// Texts

static_assert(zcalc::kMaxTextLength + 3 == zfdHeapTextBlock::kMaxBytes);

namespace {

// The length of `text` with every occurrence of `pattern` replaced by
// `replacement`, counted as zbsString::Substitute replaces them (left to
// right, without overlaps; an empty pattern replaces nothing).
std::uint64_t SubstitutedLength(const zbsString& text, const zbsString& pattern, const zbsString& replacement) {
  // Counted in 64 bits, because the count times the replacement's length can exceed 32. Replacing
  // "," by "--" in "a,b,c" gives 5 - 2 * 1 + 2 * 2 = 7.
  const std::uint64_t length = text.GetLength();
  if (length == 0 || pattern.GetLength() == 0) return length;
  std::uint64_t count = 0;
  for (const char* at = std::strstr(text.GetText(), pattern.GetText()); at != nullptr;
       at = std::strstr(at + pattern.GetLength(), pattern.GetText()))
    ++count;
  return length - count * pattern.GetLength() + count * replacement.GetLength();
}

}  // namespace

zfdValueCell* ApplyTextFunction(zbsStatus* status, int code, const zfdValueCell* text,
                                const zfdValueCell* second, const zfdValueCell* third) {
  if (*status != zbs::kOk || text == nullptr) return nullptr;
  // Relies on the text functions having consecutive codes from kLength to kPadRight. An unknown
  // code gives an empty value of type none, which is not the same as a missing one.
  if (code < zcalc::kLength || code > zcalc::kPadRight) return NewEmptyValue(status);
  // Squeeze is the one function here whose second operand is the text to work on, so without it
  // there is no result.
  if (code == zcalc::kSqueeze && second == nullptr) return nullptr;

  const std::uint8_t flags = CarriedFlags(text, second, third);
  zbsString first;
  zbsString two;
  zbsString three;
  // All operands are turned into texts first, numbers included; missing ones become empty texts.
  zbsStatus st = FormatPlain(text, first);
  if (st == zbs::kOk) st = FormatPlain(second, two);
  if (st == zbs::kOk) st = FormatPlain(third, three);
  if (st != zbs::kOk) {
    *status = st;
    return nullptr;
  }

  zbsString out;
  switch (code) {
    case zcalc::kLength:
      return NewNumber(status, static_cast<std::int32_t>(first.GetLength()), flags);
    case zcalc::kFind: {
      const char* at = first.Find(two.GetText());
      // Positions count from 1, which leaves 0 for not found: "b" in "abc" is at 2.
      const std::int32_t position = at == nullptr ? 0 : static_cast<std::int32_t>(at - first.GetText()) + 1;
      return NewNumber(status, position, flags);
    }
    case zcalc::kUpper:
      out = first;
      st = out.MakeUpper();
      break;
    case zcalc::kLower:
      out = first;
      st = out.MakeLower();
      break;
    case zcalc::kSubstring: {
      std::int32_t start = WholeOperand(&st, second);
      std::int32_t count = WholeOperand(&st, third);
      // Formulas count from 1 and Substring from 0: start 2 and count 3 take "bcd" from "abcdef".
      // Both limits must be applied before the casts below, where a negative number would turn
      // into a huge unsigned one.
      if (start < 1) start = 1;
      if (count < 0) count = 0;
      if (st == zbs::kOk)
        st = first.Substring(out, static_cast<std::uint32_t>(start - 1), static_cast<std::uint32_t>(count));
      break;
    }
    case zcalc::kTrimLeft:
      out = first;
      st = out.TrimLeft();
      // The blanks taken from the left are put back on the right, so the text keeps its length: "
      // ab" becomes "ab  ".
      if (st == zbs::kOk) st = out.PadRight(first.GetLength(), ' ');
      break;
    case zcalc::kTrimRight:
      out = first;
      st = out.TrimRight();
      // The mirror case: "ab  " becomes "  ab".
      if (st == zbs::kOk) st = out.PadLeft(first.GetLength(), ' ');
      break;
    case zcalc::kDelete:
      // Deleting can only shorten the text, so it needs no measuring as the replacement below
      // does.
      st = first.Substitute(two.GetText(), "", out);
      break;
    case zcalc::kReplace:
      // Each occurrence may grow by the replacement's length: the result is
      // measured before it is built.
      if (SubstitutedLength(first, two, three) > zcalc::kMaxTextLength) {
        st = zfd::kHeapNoRoom;
        break;
      }
      st = first.Substitute(two.GetText(), three.GetText(), out);
      break;
    case zcalc::kStripLeading:
      st = SetString(out, StripLeading(Text(first), Text(two)));
      break;
    case zcalc::kStripTrailing:
      st = SetString(out, StripTrailing(Text(first), Text(two)));
      break;
    case zcalc::kSqueeze:
      // The operands are swapped on purpose: the first one is the token and the second the text to
      // squeeze.
      st = SetString(out, Squeeze(Text(two), Text(first)));
      break;
    case zcalc::kPadLeft:
    case zcalc::kPadRight: {
      // The width is that of the whole text, not the number of fill characters. A width of 0 or
      // below leaves the text as it is.
      const std::int32_t width = two.ToInt();
      // Without a fill text the padding is blanks.
      const char fill = three.GetLength() > 0 ? three.GetAt(0) : ' ';
      out = first;
      // The width comes from the formula: a text wider than any value holds
      // is refused before its room is taken.
      if (width > 0 && static_cast<std::uint32_t>(width) > zcalc::kMaxTextLength) {
        st = zfd::kHeapNoRoom;
      } else if (width > 0) {
        st = code == zcalc::kPadLeft ? out.PadLeft(static_cast<std::uint32_t>(width), fill)
                                     : out.PadRight(static_cast<std::uint32_t>(width), fill);
      }
      break;
    }
    default:
      break;
  }
  if (st != zbs::kOk) {
    *status = st;
    return nullptr;
  }
  return NewText(status, out, flags);
}

zfdValueCell* ConcatenateValues(zbsStatus* status, std::span<const zfdValueCell* const> values) {
  if (*status != zbs::kOk) return nullptr;
  zbsString joined;
  zbsString piece;
  std::uint8_t flags = 0;
  for (const zfdValueCell* value : values) {
    // Missing values are skipped. If all are missing or the list is empty, the result is an empty
    // text value and not null.
    if (value == nullptr) continue;
    flags |= value->GetFlags() & kEstimate;
    zbsStatus st = value->Format(piece, 3);
    // The same value may be joined many times over: the whole is measured
    // before each piece goes in.
    if (st == zbs::kOk && std::uint64_t{joined.GetLength()} + piece.GetLength() > zcalc::kMaxTextLength)
      st = zfd::kHeapNoRoom;
    if (st == zbs::kOk) st = joined.Append(piece);
    if (st != zbs::kOk) {
      *status = st;
      return nullptr;
    }
  }
  return NewText(status, joined, flags);
}

// ---------------------------------------------------------------------------
// Dates

zfdValueCell* ApplyDateFunction(zbsStatus* status, int code, const zfdValueCell* first,
                                const zfdValueCell* second) {
  // The clock functions need no operand and return from the first switch. The others need a
  // readable first date, and the last three a second one as well. A date that cannot be read makes
  // the result missing, while other failures go into the status.
  if (*status != zbs::kOk) return nullptr;
  const std::uint8_t flags = CarriedFlags(first, second);
  switch (code) {
    case zcalc::kToday: {
      zbsDate today;
      // Without a readable clock today's date is missing and no error is set.
      if (today.SetToday() != zbs::kOk) return nullptr;
      zfdValueCell* cell = NewCell(status);
      if (cell == nullptr) return nullptr;
      return Finish(status, StoreDate(cell, zfd::kTypeDate, static_cast<std::int32_t>(today.GetJulianDay()), flags),
                    cell);
    }
    case zcalc::kTimeText:
      return TimeText(status, "%I:%M %p", flags);
    case zcalc::kTimeDigits:
      return TimeText(status, "%H%M%S", flags);
    case zcalc::kDayOfMonth:
    case zcalc::kMonth:
    case zcalc::kYear:
    case zcalc::kDayOfWeek:
    case zcalc::kDaysInMonth:
    case zcalc::kDaysInYear:
    case zcalc::kYearsBetween:
    case zcalc::kYearsUntil:
    case zcalc::kAddMonths:
    case zcalc::kAddYears:
    case zcalc::kMmDdYy:
    case zcalc::kMmDdYyyy:
    case zcalc::kMonthsBetween:
    case zcalc::kYyyyMmDd:
      break;
    default:
      return NewEmptyValue(status);
  }
  if (first == nullptr) return nullptr;

  // Days in a month or year may be asked of a plain month or year number.
  if ((code == zcalc::kDaysInMonth || code == zcalc::kDaysInYear) && !HasTextValue(first)) {
    zbsStatus st = zbs::kOk;
    const std::int32_t n = ValueToNumber(&st, first);
    if (st != zbs::kOk) {
      *status = st;
      return nullptr;
    }
    // A bare month number names no year, so the expanded year 1 stands in for it and month 2
    // always gets the same answer.
    const int days = code == zcalc::kDaysInMonth ? zbsDate::DaysInMonth(n, ExpandYear(1))
                                                 : (zbsDate::IsLeapYear(ExpandYear(n)) ? 366 : 365);
    return NewNumber(status, days, flags);
  }

  zbsDate date;
  zbsStatus st = ReadDate(first, &date);
  if (st == zfd::kBadDate) return nullptr;
  if (st != zbs::kOk) {
    *status = st;
    return nullptr;
  }
  int month = 0;
  int day = 0;
  int year = 0;
  date.GetMonthDayYear(&month, &day, &year);

  switch (code) {
    case zcalc::kDayOfMonth:
      return NewNumber(status, day, flags);
    case zcalc::kMonth:
      return NewNumber(status, month, flags);
    case zcalc::kYear:
      return NewNumber(status, year, flags);
    case zcalc::kDayOfWeek:
      // The remainder 0 to 6 is moved to 1 to 7, rising by one from day to day.
      return NewNumber(status, static_cast<std::int32_t>(date.GetJulianDay() % 7) + 1, flags);
    case zcalc::kDaysInMonth:
      return NewNumber(status, date.GetDaysInMonth(), flags);
    case zcalc::kDaysInYear:
      return NewNumber(status, date.GetDaysInYear(), flags);
    case zcalc::kMmDdYy:
      // Widths with leading zeros keep the length fixed: April 4, 1998 gives "040498" here,
      // "04041998" with the full year and "19980404" with the year first.
      return DateText(status, "%02u%02u%02u", static_cast<unsigned>(month), static_cast<unsigned>(day),
                      static_cast<unsigned>(year % 100), flags);
    case zcalc::kMmDdYyyy:
      return DateText(status, "%02u%02u%04u", static_cast<unsigned>(month), static_cast<unsigned>(day),
                      static_cast<unsigned>(year), flags);
    case zcalc::kYyyyMmDd:
      return DateText(status, "%04u%02u%02u", static_cast<unsigned>(year), static_cast<unsigned>(month),
                      static_cast<unsigned>(day), flags);
    case zcalc::kAddMonths:
    case zcalc::kAddYears: {
      zbsDecimal count;
      // A missing count reads as 0.
      st = ReadDecimal(second, &count);
      if (st != zbs::kOk) {
        *status = st;
        return nullptr;
      }
      // The date is moved in place. A move that fails gives a missing value without setting the
      // status.
      const zbsStatus moved = code == zcalc::kAddMonths ? date.AddMonths(count.GetMantissa())
                                                        : date.AddYears(count.GetMantissa());
      if (moved != zbs::kOk) return nullptr;
      zfdValueCell* cell = NewCell(status);
      if (cell == nullptr) return nullptr;
      // The result is a full date, whatever date type the operand had.
      return Finish(status, StoreDate(cell, zfd::kTypeDate, static_cast<std::int32_t>(date.GetJulianDay()), flags),
                    cell);
    }
    default:
      break;
  }

  // The rest compare two dates.
  if (second == nullptr) return nullptr;
  zbsDate other;
  st = ReadDate(second, &other);
  if (st == zfd::kBadDate) return nullptr;
  if (st != zbs::kOk) {
    *status = st;
    return nullptr;
  }
  switch (code) {
    case zcalc::kYearsBetween:
      return NewNumber(status, date.YearsBetween(other), flags);
    case zcalc::kYearsUntil:
      // A first date later than the second gives 0 instead of a count; kYearsBetween above passes
      // such a pair on as it is.
      return NewNumber(status, date > other ? 0 : date.YearsBetween(other), flags);
    default:  // months between
      return NewNumber(status, date.MonthsBetween(other), flags);
  }
}
