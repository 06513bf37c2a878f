// Input masks: fixed templates through which identification numbers and
// digit strings are checked and laid out. In a template a blank is a digit
// place, "_" a blank that an entry may leave out (written as a blank), and
// every other character a literal.
//
//   mask  template            places  fill   pad    use
//   0     "   /  /    "       9       "0"    right  SSN kind 1; digit strings kinds 0, 6+
//   1     "   -  -    "       9       "0"    right  SSN (default)
//   2     nine blanks         9       "0"    right  SSN kind 2
//   3     "  /       "        9       "0"    right  EIN kind 1
//   4     "  -       "        9       "0"    right  EIN (default)
//   5     nine blanks         9       "0"    right  EIN kind 2
//   6     "     -    "        9       blank  right  digit string kind 1 (ZIP+4)
//   7     nine blanks         9       blank  right  digit string kind 4
//   8     "(   )_   -    "    10      "0"    left   digit string kind 2 (telephone)
//   9     "(   )       "      10      "0"    left   digit string kind 5
//   10    four blanks         4       "0"    left   digit string kind 3
#pragma once

#include "foundation/status.h"
#include "foundation/zbsString.h"

#include <cstdint>

class zfdInputMask : public zbsString {
 public:
  static constexpr int kMaskCount = 11;

  // An empty mask; Load gives it a template.
  zfdInputMask() = default;
  // Loads the mask; does nothing when the status is already set.
  zfdInputMask(zbsStatus* status, int mask);

  // Takes the template, fill character and pad side of a mask number; status
  // 6 for a number outside 0-10, kNoMemory when memory runs out.
  void Load(zbsStatus* status, int mask);

  // 1 when the text fits the template: surrounding white space is ignored,
  // though a text longer than the template never fits; digit places take any
  // character, or digits only when digitsOnly is set, and may be left empty
  // at the end of the text. 0 otherwise, and whenever the status is set.
  int Match(zbsStatus* status, const char* text, bool digitsOnly) const;

  // Lays a string of digits out in the template: the digits are first padded
  // with the fill character to the number of digit places (right or left by
  // the mask); padding blanks at the end are left out of the result. On
  // failure the string is unchanged.
  ZBS_NODISCARD zbsStatus Apply(zbsString& digits) const;

  char GetFill() const { return m_fill; }
  bool PadsLeft() const { return m_padLeft; }
  // The number of digit places (blanks) in the template.
  std::uint32_t GetDigitPlaces() const { return CountChar(' '); }

 private:
  char m_fill = '0';
  bool m_padLeft = false;
};

// 1 for a non-empty text of digits only.
int IsAllDigits(const char* text);
int IsAllDigits(const zbsString& text);

// Identification-number checks, 1 or 0. A social security or employer number
// is all digits, or digits with separators where the mask has them, or fits
// its masks; a text with more digits than the number has places never
// matches, so that no digit is lost when it is laid out.
int MatchSocialSecurityNumber(zbsStatus* status, const char* text);
int MatchEmployerNumber(zbsStatus* status, const char* text);
// Digit strings: all digits, or a fit to mask 6, 8, 10 or 9.
int MatchDigitString(zbsStatus* status, const char* text);

// Lay a string of digits out by display kind (see the table above).
ZBS_NODISCARD zbsStatus FormatSocialSecurityNumber(zbsString& digits, int kind);
ZBS_NODISCARD zbsStatus FormatEmployerNumber(zbsString& digits, int kind);
ZBS_NODISCARD zbsStatus FormatDigitString(zbsString& digits, int kind);

// A reference to a zero-terminated text held elsewhere (null allowed), as
// the calculation engine passes texts around.
class zfdTextRef {
 public:
  zfdTextRef() = default;
  explicit zfdTextRef(const char* text) : m_text(text) {}

  const char* GetText() const { return m_text; }
  void SetText(const char* text) { m_text = text; }
  // Copies the text into a string; a null reference gives the empty string.
  ZBS_NODISCARD zbsStatus GetString(zbsString& out) const;

  bool operator==(const char* other) const;
  bool operator!=(const char* other) const;
  bool operator<(const char* other) const;
  bool operator>(const char* other) const;
  bool operator<=(const char* other) const;
  bool operator>=(const char* other) const;

 private:
  const char* m_text = nullptr;
};

// Three-way comparison of a referenced text with another text: two empty or
// null texts are equal, an empty or null side is the lesser, otherwise byte
// order (strcmp).
int CompareTextRef(const zfdTextRef& ref, const char* other);

// The calculation engine's checks of a referenced text.
int IsSocialSecurityNumberText(zbsStatus* status, const zfdTextRef& text);
int IsEmployerNumberText(zbsStatus* status, const zfdTextRef& text);
