/*
 * Writes and reads texts that carry their length in front, in a line-based form and in a compact
 * binary form. The readers take the length first, then collect the characters in a local buffer
 * before handing them to the string. Both tell a stream that ran dry from one that failed: a short
 * text at the end of the data becomes kReadFailed, while another stream error is passed on as it
 * is.
 */
#include "returnmodel/io/countedtext.h"

#include <new>
#include <string>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"

namespace {

void PutChars(zbsStream* stream, const zbsString& text) {
  const char* p = text.GetText();
  for (std::uint32_t i = 0; i < text.GetLength(); ++i) stream->PutChar(static_cast<std::uint8_t>(p[i]));
}

}  // namespace

// The text "abc" goes out as "3", a line end, "abc" and a line end. The count, not the line end,
// marks where the text stops, so the text may itself contain line ends.
ZBS_NODISCARD zbsStatus WriteCountedText(zbsStream* stream, const zbsString& text) {
  stream->PutUInt(text.GetLength());
  stream->PutChar('\n');
  PutChars(stream, text);
  stream->PutChar('\n');
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus ReadCountedText(zbsStream* stream, zbsString& text) {
  text.Empty();
  // The length is written as a 32-bit number and read as one, so that a
  // long text keeps its length.
  std::uint32_t length = 0;
  stream->GetUInt(&length);
  // Without a length nothing more is read, and the string stays empty.
  if (!stream->LastGetDelivered()) return stream->GetStatus();
  stream->SkipLine();
  std::string chars;
  // The buffer grows with the characters that really arrive, so a huge length in a damaged file
  // does not reserve memory up front.
  for (std::uint32_t i = 0; i < length; ++i) {
    char c = 0;
    stream->GetChar(&c);
    if (!stream->LastGetDelivered()) break;
    if (zbs::Try([&] { chars.push_back(c); }) != zbs::kOk) {
      return zbs::kNoMemory;
    }
  }
  zbsStatus status = text.SetText(chars.data(), static_cast<std::uint32_t>(chars.size()));
  if (status != zbs::kOk) return status;
  // With a length of 10 and only 4 characters present, the string already holds those 4 when the
  // failure is answered.
  if (chars.size() < length) {
    const zbsStatus source = stream->GetStatus();
    return source != zbs::kOk && source != zbs::kEndOfFile ? source : zbs::kReadFailed;
  }
  // Passes the line end after the characters, so that the next read starts on a fresh line.
  stream->SkipLine();
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus WriteShortText(zbsStream* stream, const zbsString& text) {
  // Checked before anything is written, because the cast below would turn a length of 65536 into
  // 0.
  if (text.GetLength() > ztf::kMaxShortText) return zbs::kRange;
  stream->PutUShort(static_cast<std::uint16_t>(text.GetLength()));
  if (text.GetLength() > 0) stream->PutBlock(text.GetText(), text.GetLength());
  return stream->GetStatus();
}

ZBS_NODISCARD zbsStatus ReadShortText(zbsStream* stream, zbsString& text) {
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (!stream->LastGetDelivered()) return stream->GetStatus();
  std::vector<char> buffer;
  if (zbs::Try([&] { buffer.resize(length); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  zbsBlock block;
  block.length = length;
  block.data = buffer.data();
  if (length > 0) {
    stream->GetBlock(&block);
    // GetBlock leaves the number of bytes delivered in block.length. The string is set only after
    // this check, so a short block does not touch it.
    if (block.length < length) {
      const zbsStatus source = stream->GetStatus();
      return source != zbs::kOk && source != zbs::kEndOfFile ? source : zbs::kReadFailed;
    }
  }
  const zbsStatus status = text.SetText(buffer.data(), length);
  return status != zbs::kOk ? status : stream->GetStatus();
}
