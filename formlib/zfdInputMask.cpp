/*
 * Checks whether a text looks like an identification number or digit string, and lays plain digits
 * out with their separators, by walking fixed templates. The Match functions test simple digit
 * patterns first and then build a temporary zfdInputMask for each template they try; the Format
 * functions map a display kind to one mask and rewrite the caller's string through Apply. Checks
 * answer 0 when the status is already set, so an earlier failure carries through a chain of calls.
 * The text references at the end treat null as empty and feed the same checks.
 */
#include "formlib/zfdInputMask.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

struct MaskInfo {
  const char* templ;
  char fill;
  bool padLeft;
};

// The row number is the mask number that the functions below pass as a literal, so the rows must
// keep their order. The blanks in a template also set the width Apply pads to.
constexpr MaskInfo kMasks[zfdInputMask::kMaskCount] = {
    {"   /  /    ", '0', false},     // 0
    {"   -  -    ", '0', false},     // 1
    {"         ", '0', false},       // 2
    {"  /       ", '0', false},      // 3
    {"  -       ", '0', false},      // 4
    {"         ", '0', false},       // 5
    {"     -    ", ' ', false},      // 6
    {"         ", ' ', false},       // 7
    {"(   )_   -    ", '0', true},   // 8
    {"(   )       ", '0', true},     // 9
    {"    ", '0', true},             // 10
};

// Identification numbers have nine digits.
constexpr std::size_t kIdDigits = 9;

// The cast is needed because isspace and isdigit are undefined for negative values, which a plain
// char above 127 can have.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::size_t CountDigits(const char* text) {
  std::size_t n = 0;
  for (; *text != '\0'; ++text) n += IsDigit(*text) ? 1 : 0;
  return n;
}

// True when the text, with the characters at the given positions (where it
// has them) counted as digits, is a non-empty run of digits.
bool AllDigitsExcept(const char* text, std::size_t first, std::size_t second) {
  // The characters at the excepted positions are not looked at, so 123.45.6789 passes with
  // positions 3 and 6 although no mask has points.
  const std::size_t n = std::strlen(text);
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == first || i == second) continue;
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

int MatchMask(zbsStatus* status, const char* text, int mask) {
  zfdInputMask m(status, mask);
  return m.Match(status, text, true);
}

zbsStatus ApplyMask(zbsString& digits, int mask) {
  zbsStatus status = 0;
  zfdInputMask m(&status, mask);
  if (status != 0) return status;
  return m.Apply(digits);
}

}  // namespace

zfdInputMask::zfdInputMask(zbsStatus* status, int mask) { Load(status, mask); }

void zfdInputMask::Load(zbsStatus* status, int mask) {
  if (*status != 0) return;
  if (mask < 0 || mask >= kMaskCount) {
    *status = zbs::kBadArgument;
    return;
  }
  const MaskInfo& info = kMasks[mask];
  // The template goes in first, so that a failed SetText leaves the fill character and pad side as
  // they were.
  const zbsStatus s = SetText(info.templ);
  if (s != 0) {
    *status = s;
    return;
  }
  m_fill = info.fill;
  m_padLeft = info.padLeft;
}

int zfdInputMask::Match(zbsStatus* status, const char* text, bool digitsOnly) const {
  if (*status != 0) return 0;
  if (text == nullptr) text = "";
  std::string_view t(text);
  if (t.size() > GetLength()) return 0;
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);

  std::size_t j = 0;
  auto at = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
  // Past its end the text reads as a zero character, which a digit place accepts but a literal
  // does not. With mask 6, "12345-" therefore fits and "12345" does not.
  for (std::uint32_t i = 0; i < GetLength(); ++i) {
    const char m = GetAt(i);
    const char c = at(j);
    if (m == ' ') {
      // A digit place; it may be left empty at the end of the text.
      if (c == '\0') continue;
      if (digitsOnly && !IsDigit(c)) return 0;
      ++j;
    } else if (m == '_') {
      // An optional blank: anything else is compared with what follows.
      if (c == ' ') ++j;
    } else {
      if (c != m) return 0;
      ++j;
    }
  }
  return 1;
}

zbsStatus zfdInputMask::Apply(zbsString& digits) const {
  zbsStatus status = 0;
  // Padding works on a copy; the caller's string is written only by the last statement.
  zbsString padded(&status, digits.GetText());
  if (status != 0) return status;
  const std::uint32_t places = GetDigitPlaces();
  if (padded.GetLength() < places) {
    status = m_padLeft ? padded.PadLeft(places, m_fill) : padded.PadRight(places, m_fill);
    if (status != 0) return status;
  }
  const std::int64_t length = padded.GetLength();
  const std::int64_t blanks = padded.CountChar(' ');
  zbsString out;
  std::int64_t d = -1;  // the digit last taken
  // With mask 6, "12345" is padded to nine characters, four of them blanks. After five digits d is
  // 4, 9 - 5 <= 4 holds, and the loop ends before the hyphen. With mask 8, "5551234" is padded
  // left to "0005551234" and comes out as "(000) 555-1234".
  for (std::uint32_t i = 0; i < GetLength() && status == 0; ++i) {
    // Stop when only padding blanks are left.
    if (length - (d + 1) <= blanks) break;
    const char m = GetAt(i);
    if (m == ' ') {
      ++d;
      if (d < length) status = out.AppendChar(padded.GetAt(static_cast<std::uint32_t>(d)));
    } else if (m == '_') {
      status = out.AppendChar(' ');
    } else {
      status = out.AppendChar(m);
      // A digit string that already holds the literal moves past it.
      if (d + 1 < length && padded.GetAt(static_cast<std::uint32_t>(d + 1)) == m) ++d;
    }
  }
  if (status != 0) return status;
  return digits.SetText(out.GetText(), out.GetLength());
}

int IsAllDigits(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  for (; *text != '\0'; ++text) {
    if (!IsDigit(*text)) return 0;
  }
  return 1;
}

int IsAllDigits(const zbsString& text) { return IsAllDigits(text.GetText()); }

int MatchSocialSecurityNumber(zbsStatus* status, const char* text) {
  if (*status != 0) return 0;
  if (text == nullptr) text = "";
  // More digits than a social security number has: not one, however it is
  // punctuated (laying it out would drop a digit).
  if (CountDigits(text) > kIdDigits) return 0;
  if (IsAllDigits(text)) return 1;
  // Separators as the fourth and seventh characters.
  if (AllDigitsExcept(text, 3, 6)) return 1;
  // The position test above counts from the first character, while the masks trim white space
  // first: " 123-45-678" fails above but fits mask 1.
  if (MatchMask(status, text, 0)) return 1;
  return MatchMask(status, text, 1);
}

int MatchEmployerNumber(zbsStatus* status, const char* text) {
  if (*status != 0) return 0;
  if (text == nullptr) text = "";
  if (CountDigits(text) > kIdDigits) return 0;
  if (IsAllDigits(text)) return 1;
  // A separator as the third character.
  if (AllDigitsExcept(text, 2, 2)) return 1;
  if (MatchMask(status, text, 3)) return 1;
  return MatchMask(status, text, 4);
}

int MatchDigitString(zbsStatus* status, const char* text) {
  if (*status != 0) return 0;
  if (text == nullptr) text = "";
  if (IsAllDigits(text)) return 1;
  // Mask 10 has no literal, so an empty text fits it and gives 1 here, whereas the two
  // identification-number checks give 0 for it.
  for (int mask : {6, 8, 10, 9}) {
    if (*status != 0) break;
    if (MatchMask(status, text, mask)) return 1;
  }
  return 0;
}

// "123456789" becomes "123/45/6789" for kind 1, stays as it is for kind 2 and becomes
// "123-45-6789" for any other kind.
zbsStatus FormatSocialSecurityNumber(zbsString& digits, int kind) {
  return ApplyMask(digits, kind == 1 ? 0 : (kind == 2 ? 2 : 1));
}

zbsStatus FormatEmployerNumber(zbsString& digits, int kind) {
  return ApplyMask(digits, kind == 1 ? 3 : (kind == 2 ? 5 : 4));
}

zbsStatus FormatDigitString(zbsString& digits, int kind) {
  // The fill decides what a short string turns into: "42" becomes "0042" for kind 3, but stays
  // "42" for kind 4, whose padding blanks are dropped again.
  int mask = 0;
  switch (kind) {
    case 1: mask = 6; break;
    case 2: mask = 8; break;
    case 3: mask = 10; break;
    case 4: mask = 7; break;
    case 5: mask = 9; break;
    default: mask = 0; break;
  }
  return ApplyMask(digits, mask);
}

zbsStatus zfdTextRef::GetString(zbsString& out) const {
  if (m_text == nullptr || *m_text == '\0') {
    out.Empty();
    return 0;
  }
  return out.SetText(m_text);
}

int CompareTextRef(const zfdTextRef& ref, const char* other) {
  const char* text = ref.GetText();
  // Empty and null sides are settled first because strcmp must not be given a null pointer.
  const bool refEmpty = text == nullptr || *text == '\0';
  const bool otherEmpty = other == nullptr || *other == '\0';
  if (refEmpty && otherEmpty) return 0;
  if (refEmpty) return -1;
  if (otherEmpty) return 1;
  return std::strcmp(text, other);
}

bool zfdTextRef::operator==(const char* other) const { return CompareTextRef(*this, other) == 0; }
bool zfdTextRef::operator!=(const char* other) const { return CompareTextRef(*this, other) != 0; }
bool zfdTextRef::operator<(const char* other) const { return CompareTextRef(*this, other) < 0; }
bool zfdTextRef::operator>(const char* other) const { return CompareTextRef(*this, other) > 0; }
bool zfdTextRef::operator<=(const char* other) const { return CompareTextRef(*this, other) <= 0; }
bool zfdTextRef::operator>=(const char* other) const { return CompareTextRef(*this, other) >= 0; }

int IsSocialSecurityNumberText(zbsStatus* status, const zfdTextRef& text) {
  if (*status != 0) return 0;
  // A failed copy leaves its status set, and the check below then returns 0 without looking at the
  // scratch string.
  zbsString scratch;
  *status = text.GetString(scratch);
  return MatchSocialSecurityNumber(status, scratch.GetText());
}

int IsEmployerNumberText(zbsStatus* status, const zfdTextRef& text) {
  if (*status != 0) return 0;
  zbsString scratch;
  *status = text.GetString(scratch);
  return MatchEmployerNumber(status, scratch.GetText());
}
