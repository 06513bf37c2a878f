// A seekable binary output stream over memory: a file is assembled here and
// then put in place whole (zbsReplaceFile), so that a failed save leaves the
// old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsStream.h"

class ztfByteWriter : public zbsStream {
 public:
  // A status already set (or a buffer that cannot be had) leaves the stream
  // failed with it.
  explicit ztfByteWriter(zbsStatus* status);
  ~ztfByteWriter() override;

  // Moves the write position; a position past the end is filled with zeros
  // when written beyond. An end-of-file status is cleared.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  std::int32_t Tell() override;
  std::uint32_t ReadDevice(std::uint8_t*, std::uint32_t) override { return 0; }
  // kNoMemory when the bytes cannot grow.
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;

  // Everything written so far.
  const std::vector<std::uint8_t>& Bytes();

 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};
