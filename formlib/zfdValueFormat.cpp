// Writing value cells as text.
#include <cstdio>
#include <cstring>

#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"
#include "formlib/valuetext.h"

namespace {

// Room for the longest number text: 64-bit digits, commas, sign, point,
// parentheses and marks.
constexpr std::size_t kNumberBuffer = 48;

// Styles 0 to 2 group digits with commas. Style 3 keeps full precision but has neither commas nor
// marks.
bool StyleHasCommas(int style) { return style >= 0 && style <= 2; }
// Any style outside 0 to 3 makes FormatText round money to whole units.
bool StyleIsExact(int style) { return style >= 0 && style <= 3; }
bool StyleHasMarks(int style) { return style == 0 || style == 2; }

}  // namespace

// Collects the digits last to first, then writes them out in reading order and returns the length
// without the terminator. Negative places give no point at all, while zero places give a trailing
// one: 1234567 with commas becomes "1,234,567" for -1, "1,234,567." for 0 and "12,345.67" for 2.
std::size_t zfdFormatScaled(char* buffer, std::int64_t mantissa, int places, bool parentheses,
                            bool commas, bool dropZero) {
  char digits[24];
  // Adding 1 before negating keeps the smallest 64-bit value from overflowing, as its magnitude
  // has no signed counterpart.
  std::uint64_t magnitude =
      mantissa < 0 ? static_cast<std::uint64_t>(-(mantissa + 1)) + 1 : static_cast<std::uint64_t>(mantissa);
  int n = 0;
  // The loop runs at least once, so a zero mantissa still yields one digit.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // Zeros in front until there is a digit before the point.
  if (places > 20) places = 20;
  while (places >= 0 && n <= places) digits[n++] = '0';
  // With mantissa 5 and two places, the padding has made three digits, so one is left for the
  // integer part and the result is "0.05".
  const int integerDigits = places >= 0 ? n - places : n;

  char* out = buffer;
  if (mantissa < 0) *out++ = parentheses ? '(' : '-';
  for (int i = 0; i < integerDigits; ++i) {
    // A comma goes in wherever a multiple of three integer digits remains: with seven digits,
    // before the second and the fifth.
    if (commas && i > 0 && (integerDigits - i) % 3 == 0) *out++ = ',';
    *out++ = digits[n - 1 - i];
  }
  if (places >= 0) {
    *out++ = '.';
    for (int i = integerDigits; i < n; ++i) *out++ = digits[n - 1 - i];
  }
  if (parentheses && mantissa < 0) *out++ = ')';
  *out = 0;
  std::size_t length = static_cast<std::size_t>(out - buffer);
  // Turns "0.05" into ".05". A negative text begins with its sign and so keeps its zero.
  if (dropZero && length >= 2 && buffer[0] == '0' && buffer[1] == '.') {
    std::memmove(buffer, buffer + 1, length);  // with the terminator
    --length;
  }
  return length;
}

zbsStatus FormatScaledNumber(zbsString& out, std::int32_t mantissa, int places, bool parentheses,
                             bool commas, bool dropZero) {
  char buffer[kNumberBuffer];
  const std::size_t length = zfdFormatScaled(buffer, mantissa, places, parentheses, commas, dropZero);
  return out.SetText(buffer, static_cast<std::uint32_t>(length));
}

// Kinds 3, 4 and 6 filter first and change to upper case only if the filter succeeded. A kind
// outside 1 to 6 leaves the text as it is.
zbsStatus zfdApplyTextFilter(zbsString& text, int kind) {
  switch (kind) {
    case 1:
      return text.KeepAlpha(true);
    case 2:
      return text.MakeUpper();
    case 3: {
      const zbsStatus status = text.KeepAlpha(true);
      return status != zbs::kOk ? status : text.MakeUpper();
    }
    case 4: {
      const zbsStatus status = text.KeepAlnum(true);
      return status != zbs::kOk ? status : text.MakeUpper();
    }
    case 5:
      return text.KeepAlpha(false);
    case 6: {
      const zbsStatus status = text.KeepAlpha(false);
      return status != zbs::kOk ? status : text.MakeUpper();
    }
    default:
      return zbs::kOk;
  }
}

// Writes one to three characters and a terminator, so the caller must leave four bytes free at the
// given place. With both flags set the result is "~e!".
std::size_t zfdAppendMarks(char* at, std::uint8_t flags) {
  std::size_t n = 0;
  at[n++] = '~';
  if (flags & zfd::kFlagEstimate) at[n++] = 'e';
  if (flags & zfd::kFlagError) at[n++] = '!';
  at[n] = 0;
  return n;
}

// Text types are formatted directly in the output string. The other types are laid out in a local
// buffer, where length, not a terminator, says how much of it counts until the final SetText.
zbsStatus zfdValueCell::FormatText(zbsString& out, int style, int kind) const {
  const std::uint8_t type = m_type;
  if (type == zfd::kTypeNone || type > zfd::kLastType) return zbs::kOk;

  if (IsTextValueType(type)) {
    zbsStatus status;
    if (type == zfd::kTypeText) {
      status = LoadText(out);
      if (status == zbs::kOk) status = zfdApplyTextFilter(out, kind);
      if (status != zbs::kOk) return status;
    } else {
      status = FormatStoredText(out, style, kind);
      // An empty stored text returns here and so gets no marks.
      if (status != zbs::kOk || out.GetLength() == 0) return status;
      status = out.TrimRight();
      if (status != zbs::kOk) return status;
    }
    if (StyleHasMarks(style)) {
      char marks[4];
      const std::size_t n = zfdAppendMarks(marks, m_flags);
      status = out.AppendText(marks, static_cast<std::uint32_t>(n));
    }
    return status;
  }

  char buffer[kNumberBuffer];
  std::size_t length = 0;
  // The payload is read as a signed 32-bit number, so that negative amounts keep their sign.
  const auto payload = static_cast<std::int32_t>(GetPayload());
  const bool commas = StyleHasCommas(style);
  switch (type) {
    case zfd::kTypeSmallInt:
    case zfd::kTypeSmallInt2:
      length = static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%d", payload));
      break;
    case zfd::kTypeCheck:
      // A zero payload leaves the text empty; only the marks may follow.
      if (payload != 0) buffer[length++] = 'X';
      break;
    case zfd::kTypeInteger:
    case zfd::kTypeFormRef:
      length = zfdFormatScaled(buffer, payload, -1, false, commas, false);
      break;
    case zfd::kTypeMoney: {
      // Widened to 64 bits so that adding the rounding half cannot overflow near the 32-bit
      // limits.
      std::int64_t m = payload;
      const bool exact = StyleIsExact(style);
      // Rounds halves away from zero before the cut below: 1250 becomes 1300 and shows as "13.",
      // -1250 shows as "-13.", and 1249 becomes 1299 and shows as "12.".
      if (!exact) m += m >= 0 ? 50 : -50;
      length = zfdFormatScaled(buffer, m, 2, false, commas && kind != 1, false);
      // Rounded amounts, and estimates shown with marks, end at the point.
      if (!exact || ((m_flags & zfd::kFlagEstimate) && StyleHasMarks(style))) {
        const char* point = static_cast<const char*>(std::memchr(buffer, '.', length));
        if (point) length = static_cast<std::size_t>(point - buffer) + 1;
      }
      break;
    }
    case zfd::kTypeWhole:
      // Zero places always write a point at the end. Kind 2 removes it by shortening the length,
      // so 1234 is "1,234." for kind 0 in a comma style and "1234" for kind 2.
      length = zfdFormatScaled(buffer, payload, 0, false, commas && kind != 1 && kind != 2, false);
      if (kind == 2) --length;  // without the point
      break;
    default:  // 13-20
      // Kind 1 drops the zero before the point, as in ".05".
      length = zfdFormatScaled(buffer, payload, ScaleOfValueType(type), false, commas, kind == 1);
      break;
  }
  while (length > 0 && (buffer[length - 1] == ' ' || buffer[length - 1] == '\t')) --length;
  if (StyleHasMarks(style)) length += zfdAppendMarks(buffer + length, m_flags);
  // The explicit length matters: after a cut or a lone "X" there need not be a terminator at that
  // place.
  return out.SetText(buffer, static_cast<std::uint32_t>(length));
}

// In style 3, full dates and month-years ask for the kind they are stored in, so zfdFormatDateText
// returns at once and the stored text is not converted.
zbsStatus zfdValueCell::Format(zbsString& out, int style) const {
  int kind = 0;
  if (style == 3) {
    if (m_type == zfd::kTypeDate) kind = 1;
    if (m_type == zfd::kTypeMonthYear) kind = 7;
  }
  return FormatText(out, style, kind);
}

// Style 0 gives commas and marks. If formatting fails, nothing is sent to the stream; otherwise
// the stream's own status is the result.
zbsStatus zfdValueCell::WriteText(zbsStream* stream, int kind) const {
  static zbsString& scratch = *new zbsString;  // never destroyed: usable from static destructors
  const zbsStatus status = FormatText(scratch, 0, kind);
  if (status != zbs::kOk) return status;
  stream->PutText(scratch.GetText());
  return stream->GetStatus();
}

zbsStatus zfdValueCell::FormatStoredText(zbsString& out, int style, int kind) const {
  zbsStatus status = LoadText(out);
  if (status != zbs::kOk || out.GetLength() == 0) {
    out.Empty();
    return status;
  }
  if (m_type == zfd::kTypeSsn || m_type == zfd::kTypeEin || m_type == zfd::kTypeDigits) {
    return zfdFormatIdText(out, m_type, style, kind);
  }
  // A text that is not recognised as a date comes back unchanged with kOk, so a description kept
  // by ParseDateText is shown as it was stored.
  return zfdFormatDateText(out, m_type, kind);
}
