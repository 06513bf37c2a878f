// Counted and short texts: how the serializers of the return write a text.
//
// Counted text (text-mode stream): the length as a decimal number, a line
// end, the characters and a line end. Short text (binary stream): the length
// as two big-endian bytes, then the characters with no terminator.
//
// Each routine answers the stream's sticky status when nothing else failed.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class zbsStream;
class zbsString;

namespace ztf {
// The most characters a short text can hold: its length has 16 bits.
inline constexpr std::uint32_t kMaxShortText = 0xFFFF;
}  // namespace ztf

ZBS_NODISCARD zbsStatus WriteCountedText(zbsStream* stream, const zbsString& text);
// Empties the string, then reads a counted text into it. A length that the
// characters do not reach gives 119 and keeps the characters read.
ZBS_NODISCARD zbsStatus ReadCountedText(zbsStream* stream, zbsString& text);

// 5 for a text longer than kMaxShortText (nothing is written).
ZBS_NODISCARD zbsStatus WriteShortText(zbsStream* stream, const zbsString& text);
// Reads a short text into the string; fewer bytes than the length give 119
// and leave the string unchanged.
ZBS_NODISCARD zbsStatus ReadShortText(zbsStream* stream, zbsString& text);
