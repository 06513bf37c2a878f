// A stream over bytes in memory for the formlib tests: output collects what
// is written, input delivers a given byte vector.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/zbsStream.h"

class TestMemStream : public zbsStream {
 public:
  using Bytes = std::vector<std::uint8_t>;

  TestMemStream(zbsStatus* status, std::uint32_t mode, Bytes in = {})
      : zbsStream(status, mode), m_in(std::move(in)) {}

  zbsStatus Seek(std::int32_t offset) override {
    m_read = static_cast<std::size_t>(offset);
    ResetBuffer();
    return 0;
  }
  std::int32_t Tell() override {
    return static_cast<std::int32_t>(IsInput() ? m_read - valid() + position() : m_out.size() + position());
  }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, m_in.size() - m_read);
    if (n > 0) std::memcpy(buffer, m_in.data() + m_read, n);
    m_read += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    m_out.insert(m_out.end(), data, data + length);
    return 0;
  }
  // The bytes written so far, the buffer included.
  const Bytes& Written() {
    Sync();
    return m_out;
  }

 private:
  Bytes m_in;
  std::size_t m_read = 0;
  Bytes m_out;
};
