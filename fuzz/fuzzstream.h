// An in-memory stream over a fuzz target's input. Reads hand out the input,
// at most `chunk` bytes at a time so that buffer refills are exercised too;
// writes are accepted and dropped, so a target can write back what it read
// without keeping the bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/status.h"
#include "foundation/zbsStream.h"

class FuzzStream : public zbsStream {
 public:
  FuzzStream(zbsStatus* st, std::uint32_t mode, const std::uint8_t* data, std::size_t size,
             std::size_t chunk = static_cast<std::size_t>(-1))
      : zbsStream(st, mode), m_data(data), m_size(data ? size : 0), m_chunk(chunk) {}
  zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
  std::int32_t Tell() override { return static_cast<std::int32_t>(m_read); }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>({length, m_chunk, m_size - m_read});
    if (n > 0) std::memcpy(buffer, m_data + m_read, n);
    m_read += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t*, std::uint32_t) override { return zbs::kOk; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_read = 0;
  std::size_t m_chunk;
};
