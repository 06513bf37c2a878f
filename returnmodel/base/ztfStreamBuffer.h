// ztfStreamBuffer: a work buffer bound to a stream, through which the
// serializers of the return write and read texts.
//
// WriteText puts a text as its length (unsigned 16-bit), one newline byte
// and the characters; ReadText reads that form back. ReadBlockText reads one
// line into the buffer's block, so such a text is at most one line shorter
// than the buffer.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsMemBlock.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsStream;

class ztfStreamBuffer : public zbsObject {
 public:
  // Takes the stream's status into *status; when that is 0 sizes the block
  // to `length` bytes (the block's status on failure).
  ztfStreamBuffer(zbsStatus* status, zbsStream* stream, std::uint32_t length);
  ~ztfStreamBuffer() override = default;
  ztfStreamBuffer(const ztfStreamBuffer&) = delete;
  ztfStreamBuffer& operator=(const ztfStreamBuffer&) = delete;

  // The length, a newline and the characters; the stream's status becomes
  // the caller's. A text longer than 65535 characters cannot be counted in
  // 16 bits: it is refused with 5 and nothing is written.
  void WriteText(zbsStatus* status, const zbsString& text);
  // A text in WriteText's form. End of data right after the last character
  // is success; a text cut short by the end of data gives 119. On failure,
  // or with the status already set, the answer is the empty string.
  zbsString ReadText(zbsStatus* status);
  // One line (without its line end) of at most the block's length less one
  // characters; 118 when the block cannot be locked. End of data that ends
  // the line is success. The empty string on failure.
  zbsString ReadBlockText(zbsStatus* status);

  std::uint32_t GetLength() const { return m_length; }

 private:
  zbsMemBlock m_block;
  zbsStream* m_stream;
  std::uint32_t m_length = 0;
};
