// The u16-length texts of the help window's stream forms (places, links,
// bookmarks).
#pragma once

#include "foundation/status.h"
#include "foundation/zbsString.h"

class zbsStream;

// Reads and writes the u16-length texts of the stream forms.
namespace zmvText {
// The length and the bytes; a text longer than 65535 bytes is cut there.
void Write(zbsStream* stream, const zbsString& text);
// The length and that many bytes into text; the stream's status, or 10250
// when the text cannot be held.
ZBS_NODISCARD zbsStatus Read(zbsStream* stream, zbsString* text);
// The status of the reads so far: 0 also when the input ended right after
// the last value, 119 when it ended before.
ZBS_NODISCARD zbsStatus Got(const zbsStream* stream);
}  // namespace zmvText
