// Line-oriented values on a text-mode stream: a number on a line of its own,
// and a counted string (its length on one line, then exactly that many
// characters and a line end). The characters of a counted string may include
// line ends; the reader counts them instead of looking for the end of line.
//
// The readers answer 0 when the value was delivered, even when the stream
// reported the end of input (146) together with its last byte; 119 when the
// input ended before the value, the stream's failure when it had one; 114 for
// a number line without digits and 6 for a number too large for its width.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class zbsStream;
class zbsString;

// The number in decimal and a line feed; the stream's status.
ZBS_NODISCARD zbsStatus PutNumberLine(zbsStream* stream, std::uint32_t value);
// The length in decimal, a line feed, the characters and a line feed.
ZBS_NODISCARD zbsStatus PutCountedText(zbsStream* stream, const char* text, std::uint32_t length);
ZBS_NODISCARD zbsStatus PutCountedText(zbsStream* stream, const zbsString& text);

// The number at the start of the next line that holds anything; the rest of
// its line is skipped. Lines end with LF or CR LF.
ZBS_NODISCARD zbsStatus GetNumberLine(zbsStream* stream, std::uint16_t* value);
ZBS_NODISCARD zbsStatus GetNumberLine32(zbsStream* stream, std::uint32_t* value);
// A counted string: its length line, exactly that many characters, and the
// rest of that line. On failure the text keeps what it held before.
ZBS_NODISCARD zbsStatus GetCountedText(zbsStream* stream, zbsString* text);
// Exactly `count` characters into buffer, then the rest of the line.
ZBS_NODISCARD zbsStatus GetFixedChars(zbsStream* stream, char* buffer, std::uint32_t count);
