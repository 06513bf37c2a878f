/*
 * Stores a text as a u16 length and its bytes, and loads it back through a temporary buffer. Got
 * turns the stream's state into one status, which Read checks before it uses the length and again
 * before it uses the bytes.
 */
#include "help/content/zmvText.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "help/content/status.h"

namespace zmvText {

zbsStatus Got(const zbsStream* stream) {
  const zbsStatus status = stream->GetStatus();
  // End of file is no failure when the last get still delivered its value, as with a text that
  // ends the input.
  if (status == zbs::kEndOfFile) return stream->LastGetDelivered() ? zbsStatus{0} : zbs::kReadFailed;
  return status;
}

void Write(zbsStream* stream, const zbsString& text) {
  const auto length = static_cast<std::uint16_t>(std::min<std::uint32_t>(text.GetLength(), 0xFFFF));
  stream->PutUShort(length);
  if (length != 0) stream->PutBlock(text.GetText(), length);
}

zbsStatus Read(zbsStream* stream, zbsString* text) {
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (const zbsStatus got = zmvText::Got(stream)) return got;
  if (length == 0) {
    text->Empty();
    return 0;
  }
  zbsStatus status = 0;
  std::unique_ptr<char[]> bytes = zbs::NewArray<char>(&status, std::size_t{length} + 1);
  if (bytes == nullptr) return zmv::kNoPlace;
  zbsBlock block{length, bytes.get()};
  stream->GetBlock(&block);
  if (const zbsStatus got = Got(stream)) return got;
  // A block shorter than announced fails here, before text is changed.
  if (block.length != length) return zbs::kReadFailed;
  return text->SetText(bytes.get(), length) != 0 ? zmv::kNoPlace : zbsStatus{0};
}

}  // namespace zmvText
