/*
 * Sends a part's text and bar through the buffer, its data directly to the device, then the
 * terminator, leaving at the first failure.
 */
#include "interview/zinRequestPart.h"

#include "foundation/zbsStream.h"

zbsStatus WriteRequestPart(const zinRequestPart& part, zbsStream* stream) {
  stream->PutText(part.text.GetText()).PutText("|");
  if (stream->GetStatus() != 0) return stream->GetStatus();
  if (part.hasData) {
    // The data bypasses the buffer: what is buffered goes out first.
    stream->Sync();
    if (stream->GetStatus() != 0) return stream->GetStatus();
    // Empty data makes no device call, yet the terminator still follows.
    if (!part.data.empty()) {
      const zbsStatus st = stream->WriteDevice(part.data.data(), static_cast<std::uint32_t>(part.data.size()));
      if (st != 0) return st;
    }
  }
  stream->PutText("[]\r\n");
  return stream->GetStatus();
}
