// Turning typed texts into value cells.
#include <cctype>

#include "foundation/zbsDecimal.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"

namespace {

// Nine digits before the point always fit a signed 32-bit mantissa. Decimals can still push the
// value past it, which is tested after the loop.
constexpr std::uint32_t kMaxIntegerDigits = 9;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Gathers all digits into one integer and counts those after the point as its scale. For a type
// with two places, "12.3" gives 123 with scale 1, and "12.345" gives 1235 with scale 2. Signs and
// marks may stand anywhere, and the first of each wins. Flags are added to the caller's byte, not
// cleared.
zbsStatus ParseNumberText(const char* text, zbsDecimal* decimal, std::uint8_t* flags,
                          std::uint8_t type) {
  const std::uint32_t places = ScaleOfValueType(type);
  std::uint64_t value = 0;
  std::uint32_t integerDigits = 0;
  std::uint32_t decimalDigits = 0;
  bool point = false;
  std::uint32_t parentheses = 0;
  char sign = 0;
  char mark = 0;
  zbsStatus status = zbs::kOk;

  for (const char* p = text ? text : ""; *p && status == zbs::kOk; ++p) {
    char c = *p;
    // A blank after the point stands for a zero, so "5. 7" reads as 5.07 and trailing blanks do
    // not change the amount.
    if (point && c == ' ') c = '0';
    if (c >= '0' && c <= '9') {
      const unsigned digit = static_cast<unsigned>(c - '0');
      if (!point) {
        // Leading zeros are not counted, so they do not use up the nine digits allowed.
        if (value == 0 && digit == 0) continue;  // leading zero
        if (integerDigits >= kMaxIntegerDigits) {
          status = zfd::kValueTooLarge;
          continue;
        }
        value = value * 10 + digit;
        ++integerDigits;
      } else if (decimalDigits < places) {
        value = value * 10 + digit;
        ++decimalDigits;
      } else if (decimalDigits == places) {
        // Only this one digit decides the rounding and later ones are ignored: with two places,
        // "1.2349" becomes 1.23.
        if (digit >= 5) ++value;  // the first digit beyond the places rounds
        ++decimalDigits;
      }
      continue;
    }
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case '\t':
      case ' ':
      case ',':
        break;
      case '.':
        if (point) status = zfd::kBadNumberText;
        point = true;
        break;
      case '(':
      case ')':
        // Parentheses are counted and also taken as a sign, so "(500)" has a count of two and
        // stays negative.
        ++parentheses;
        [[fallthrough]];
      case '+':
      case '-':
      case 'M':
      case 'N':
      case 'P':
        if (!sign) sign = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        break;
      case '?':
      case 'A':
      case 'E':
      case 'S':
      case 'T':
      case 'U':
        if (!mark) mark = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        break;
      default:
        status = zfd::kBadNumberText;
        break;
    }
  }

  bool negative = false;
  if (decimalDigits > places) decimalDigits = places;  // the rounding digit is not kept
  if (status == zbs::kOk) {
    // The signs that make the number negative are "-", "M", "N" and the parentheses.
    negative = sign != 0 && sign != '+' && sign != 'P';
    if (parentheses == 1) negative = false;  // an unpaired parenthesis is no sign
    // The mark "A" is accepted but sets no flag.
    if (mark && mark != 'A') {
      *flags |= (mark == '?' || mark == 'U') ? zfd::kFlagsUnknown : zfd::kFlagEstimate;
    }
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (CheckValueLimit(type, signedValue, static_cast<std::uint16_t>(decimalDigits), nullptr)) {
      status = zfd::kValueTooLarge;
    }
  }
  // The value can outgrow 32 bits through its decimals: 30000000.00 with two places is 3000000000,
  // above 2147483647. The decimal then records an overflow with its direction. It is set on
  // failure too, from the digits read so far.
  if (value > 0x7FFFFFFF) {
    decimal->SetOverflow(!negative);
  } else {
    const auto magnitude = static_cast<std::int32_t>(value);
    decimal->Set(negative ? -magnitude : magnitude, static_cast<std::uint16_t>(decimalDigits));
  }
  return status;
}

zbsStatus zfdValueCell::ParseText(std::uint8_t type, const zbsString& text, std::uint16_t heap) {
  zbsStatus status = zbs::kOk;
  zbsDecimal decimal;
  switch (type) {
    case zfd::kTypeSmallInt:
    case zfd::kTypeSmallInt2:
    case zfd::kTypeCheck: {
      // Cleared first, so a text that is neither a number nor an "X" leaves zero, and so does a
      // failed parse.
      SetRaw(0);
      if (text.ToLong() != 0) {
        if (type == zfd::kTypeCheck) {
          SetRaw(1);
        } else {
          std::uint8_t scratch = 0;
          // ToLong only tells whether there is a nonzero number; the value comes from this
          // stricter parse, which refuses stray characters and values that are too large.
          status = ParseNumberText(text.GetText(), &decimal, &scratch, zfd::kTypeInteger);
          if (status == zbs::kOk) SetRaw(static_cast<std::uint32_t>(decimal.GetMantissa()));
        }
      } else {
        const char* p = text.GetText();
        while (IsSpace(*p)) ++p;
        // An "X" after leading blanks stores 1, for the small integer types as well as for check
        // boxes.
        if (*p == 'X' || *p == 'x') SetRaw(1);
      }
      break;
    }
    case zfd::kTypeDate:
    case zfd::kTypeMonthDay:
    case zfd::kTypeMonthYear:
      status = ParseDateText(type, text, heap);
      break;
    case zfd::kTypeText:
      status = StoreText(text, heap);
      break;
    case zfd::kTypeSsn:
    case zfd::kTypeEin:
      status = ParseIdNumber(type, text, heap);
      break;
    case zfd::kTypeInteger:
    case zfd::kTypeFormRef: {
      // Marks such as "E" are accepted in these types, but their flags go to a scratch byte and
      // are dropped. Money and decimal types pass the cell's own flags instead.
      std::uint8_t scratch = 0;
      status = ParseNumberText(text.GetText(), &decimal, &scratch, zfd::kTypeInteger);
      if (status == zbs::kOk) SetRaw(static_cast<std::uint32_t>(decimal.GetMantissa()));
      break;
    }
    case zfd::kTypeDigits: {
      // Everything but the digits is dropped before storing, so "12-34" is kept as "1234".
      zbsString digits(text);
      status = digits.KeepDigits();
      if (status == zbs::kOk) status = StoreText(digits, heap);
      break;
    }
    default:
      if (type >= zfd::kTypeMoney && type <= zfd::kTypeDecimal8) {
        status = ParseNumberText(text.GetText(), &decimal, &m_flags, type);
        if (status == zbs::kOk) status = SetFromDecimal(type, decimal, heap);
      }
      break;
  }
  // The type is set whatever the status, so a refused text also changes it.
  m_type = type;
  return status;
}
