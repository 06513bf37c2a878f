/*
 * Moves texts between a stream and zbsString values, either counted or line by line. The
 * constructor adopts the stream's status and sizes the work block; the methods do nothing once the
 * caller's status is set, so calls can be chained and checked at the end. Counted reading goes
 * character by character and does not touch the block, which only the line reader locks.
 */
#include "returnmodel/base/ztfStreamBuffer.h"

#include <new>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"

ztfStreamBuffer::ztfStreamBuffer(zbsStatus* status, zbsStream* stream, std::uint32_t length)
    : m_stream(stream) {
  if (*status != zbs::kOk) return;
  if (m_stream == nullptr) {
    *status = zbs::kNullItem;
    return;
  }
  *status = m_stream->GetStatus();
  if (*status != zbs::kOk) return;
  *status = m_block.Resize(length);
  if (*status == zbs::kOk) m_length = length;
}

void ztfStreamBuffer::WriteText(zbsStatus* status, const zbsString& text) {
  if (*status != zbs::kOk) return;
  const std::uint32_t length = text.GetLength();
  if (length > 0xFFFF) {
    *status = zbs::kRange;
    return;
  }
  // The text AB goes out as 2, a newline, A and B, with nothing after the B; the count marks the
  // end, so a text may itself hold newlines.
  m_stream->PutUShort(static_cast<std::uint16_t>(length));
  m_stream->PutChar('\n');
  const char* p = text.GetText();
  for (std::uint32_t i = 0; i < length; ++i) m_stream->PutChar(static_cast<std::uint8_t>(p[i]));
  *status = m_stream->GetStatus();
}

zbsString ztfStreamBuffer::ReadText(zbsStatus* status) {
  zbsString result;
  if (*status != zbs::kOk) return result;
  std::uint16_t length = 0;
  m_stream->GetUShort(&length);
  if (!m_stream->LastGetDelivered()) {
    *status = m_stream->GetStatus() != zbs::kOk ? m_stream->GetStatus() : zbs::kReadFailed;
    return result;
  }
  m_stream->SkipLine();
  std::string chars;
  if (zbs::Try([&] { chars.reserve(length); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return result;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    char c = 0;
    m_stream->GetChar(&c);
    if (!m_stream->LastGetDelivered()) break;
    chars.push_back(c);
  }
  const zbsStatus source = m_stream->GetStatus();
  // The stream may report the end of data along with the last character, so that alone is no
  // failure; the number of characters received decides below.
  if (source != zbs::kOk && source != zbs::kEndOfFile) {
    *status = source;
    return result;
  }
  if (chars.size() < length) {
    *status = zbs::kReadFailed;
    return result;
  }
  const zbsStatus set = result.SetText(chars.data(), static_cast<std::uint32_t>(chars.size()));
  if (set != zbs::kOk) {
    *status = set;
    result.Release();
  }
  return result;
}

zbsString ztfStreamBuffer::ReadBlockText(zbsStatus* status) {
  zbsString result;
  if (*status != zbs::kOk) return result;
  if (m_stream->GetStatus() != zbs::kOk) {
    *status = m_stream->GetStatus();
    return result;
  }
  // A zero length is treated like a block that cannot be locked.
  auto* block = static_cast<char*>(m_length > 0 ? m_block.Lock() : nullptr);
  if (block == nullptr) {
    *status = zbs::kNullItem;
    return result;
  }
  const std::uint32_t n = m_stream->ReadLine(block, m_length);
  const zbsStatus source = m_stream->GetStatus();
  if (source != zbs::kOk && source != zbs::kEndOfFile) {
    *status = source;
  } else {
    *status = result.SetText(block, n);
    if (*status != zbs::kOk) result.Release();
  }
  m_block.Unlock();
  return result;
}
