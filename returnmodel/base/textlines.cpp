#include "returnmodel/base/textlines.h"

#include <cctype>

#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"

namespace {

// The failure to report when a read did not deliver its value: input that
// ended before it is a short read.
ZBS_NODISCARD zbsStatus ReadFailure(const zbsStream* stream) {
  const zbsStatus st = stream->GetStatus();
  return st != 0 && st != zbs::kEndOfFile ? st : zbs::kReadFailed;
}

// Reads up to the next line feed (consumed, not stored), dropping carriage
// returns, so that LF and CR LF line ends read alike; keeps at most size - 1
// characters and terminates them. False when nothing at all could be read.
bool ReadTextLine(zbsStream* stream, char* buffer, std::uint32_t size, std::uint32_t* length) {
  std::uint32_t stored = 0;
  bool any = false;
  for (;;) {
    char c = 0;
    stream->GetChar(&c);
    if (!stream->LastGetDelivered()) break;
    any = true;
    if (c == '\n') break;
    if (c != '\r' && stored + 1 < size) buffer[stored++] = c;
  }
  if (size > 0) buffer[stored] = 0;
  *length = stored;
  return any;
}

void SkipTextLine(zbsStream* stream) {
  char none[1];
  std::uint32_t length = 0;
  ReadTextLine(stream, none, sizeof none, &length);
}

ZBS_NODISCARD zbsStatus GetNumber(zbsStream* stream, std::uint32_t* value, std::uint32_t limit) {
  char line[32];
  for (;;) {
    std::uint32_t n = 0;
    if (!ReadTextLine(stream, line, sizeof line, &n)) return ReadFailure(stream);
    std::uint32_t i = 0;
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == n) continue;
    std::uint64_t v = 0;
    const std::uint32_t first = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(line[i])) && v <= limit) {
      v = v * 10 + static_cast<std::uint32_t>(line[i++] - '0');
    }
    if (i == first) return zbs::kNoDigits;
    if (v > limit) return zbs::kBadArgument;
    *value = static_cast<std::uint32_t>(v);
    return 0;
  }
}

}  // namespace

ZBS_NODISCARD zbsStatus PutNumberLine(zbsStream* stream, std::uint32_t value) {
  stream->PutUInt(value).PutChar('\n');
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus PutCountedText(zbsStream* stream, const char* text, std::uint32_t length) {
  stream->PutUInt(length).PutChar('\n');
  for (std::uint32_t i = 0; i < length && stream->GetStatus() == 0; ++i) {
    stream->PutChar(static_cast<std::uint8_t>(text[i]));
  }
  stream->PutChar('\n');
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus PutCountedText(zbsStream* stream, const zbsString& text) {
  return PutCountedText(stream, text.GetText(), text.GetLength());
}

ZBS_NODISCARD zbsStatus GetNumberLine(zbsStream* stream, std::uint16_t* value) {
  std::uint32_t v = 0;
  const zbsStatus st = GetNumber(stream, &v, UINT16_MAX);
  if (st == 0) *value = static_cast<std::uint16_t>(v);
  return st;
}

ZBS_NODISCARD zbsStatus GetNumberLine32(zbsStream* stream, std::uint32_t* value) {
  return GetNumber(stream, value, UINT32_MAX);
}

ZBS_NODISCARD zbsStatus GetFixedChars(zbsStream* stream, char* buffer, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    char c = 0;
    stream->GetChar(&c);
    if (!stream->LastGetDelivered()) return ReadFailure(stream);
    buffer[i] = c;
  }
  SkipTextLine(stream);
  return 0;
}

ZBS_NODISCARD zbsStatus GetCountedText(zbsStream* stream, zbsString* text) {
  std::uint32_t length = 0;
  if (const zbsStatus st = GetNumberLine32(stream, &length)) return st;
  if (length > zbsString::kMaxLength) return zbs::kBadArgument;
  // Read in pieces so that a damaged length costs no more memory than the
  // characters that are really there.
  zbsString chars;
  char piece[256];
  std::uint32_t left = length;
  while (left > 0) {
    const std::uint32_t n = left < sizeof piece ? left : static_cast<std::uint32_t>(sizeof piece);
    for (std::uint32_t i = 0; i < n; ++i) {
      stream->GetChar(&piece[i]);
      if (!stream->LastGetDelivered()) return ReadFailure(stream);
    }
    if (const zbsStatus st = chars.AppendText(piece, n)) return st;
    left -= n;
  }
  SkipTextLine(stream);
  return text->Assign(chars);
}
