// Text pieces shared by the value-cell parser and formatter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/status.h"

class zbsString;

// Writes a mantissa with `places` decimals into buffer (at least 48 bytes)
// as FormatScaledNumber does; places below 0 writes no point. Returns the
// length.
std::size_t zfdFormatScaled(char* buffer, std::int64_t mantissa, int places, bool parentheses,
                            bool commas, bool dropZero);
// The text filter of a display kind of free texts and digit strings:
// 1 letters and blanks, 2 upper case, 3 letters and blanks in upper case,
// 4 letters, digits and blanks in upper case, 5 letters, 6 letters in upper
// case, any other no change.
ZBS_NODISCARD zbsStatus zfdApplyTextFilter(zbsString& text, int kind);
// Writes "~" and the marks of the flags ("e" estimate, "!" error) with a
// terminator; returns the number of characters (at most 3).
std::size_t zfdAppendMarks(char* at, std::uint8_t flags);
// Lays out the stored text of an identification number (types 8, 9) or
// digit string (type 21) in place by style and kind; zfd::kBadNumberText for a digit string
// that fits none of its masks (the text is then left as stored).
ZBS_NODISCARD zbsStatus zfdFormatIdText(zbsString& out, std::uint8_t type, int style, int kind);
// Rewrites the stored text of a date cell (types 4-6) in place in a kind's
// format; a text that is no date of the type's family stays as it is.
ZBS_NODISCARD zbsStatus zfdFormatDateText(zbsString& out, std::uint8_t type, int kind);
