// A seekable stream over bytes in memory.
//
// An input stream delivers a given byte vector (at most `chunk` bytes per
// device read, so that callers can exercise buffer refills) and shows end of
// file at once when the vector is empty, as a file does. An output stream
// collects what is written; after a seek back it overwrites in place, as a
// file does. Both seek anywhere inside the bytes (an output stream also past
// them); a seek before the start, or past the end of the input, fails.
// Growth that runs out of memory answers kNoMemory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/alloc.h"
#include "foundation/status.h"
#include "foundation/zbsStream.h"

class zbsMemoryStream : public zbsStream {
 public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

  // `mode` holds kText or kBinary and kInput or kOutput; `bytes` is what an
  // input stream reads. A null status is allowed.
  zbsMemoryStream(zbsStatus* status, std::uint32_t mode, Bytes bytes = {}, std::size_t chunk = kWhole)
      : zbsStream(status, mode), m_bytes(std::move(bytes)), m_chunk(chunk == 0 ? 1 : chunk) {
    if (IsInput() && GetStatus() == zbs::kOk) Refill();
  }
  // An input stream over a copy of `size` bytes at `data` (which may be null
  // when size is 0).
  zbsMemoryStream(zbsStatus* status, std::uint32_t mode, const std::uint8_t* data, std::size_t size,
                  std::size_t chunk = kWhole)
      : zbsMemoryStream(status, mode, data ? Bytes(data, data + size) : Bytes{}, chunk) {}
  ~zbsMemoryStream() override {
    if (IsOutput()) WriteBufferOut();
  }
  zbsMemoryStream(const zbsMemoryStream&) = delete;
  zbsMemoryStream& operator=(const zbsMemoryStream&) = delete;

  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override {
    if (offset < 0 || (IsInput() && static_cast<std::size_t>(offset) > m_bytes.size())) return zbs::kSeekFailed;
    if (IsOutput()) WriteBufferOut();
    m_at = static_cast<std::size_t>(offset);
    if (GetStatus() == zbs::kEndOfFile) SetStatus(zbs::kOk);
    ResetBuffer();
    if (IsInput() && GetStatus() == zbs::kOk) Refill();
    return zbs::kOk;
  }
  std::int32_t Tell() override {
    const std::size_t at = IsInput() ? m_at - valid() + position() : m_at + position();
    return static_cast<std::int32_t>(at);
  }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min({std::size_t{length}, m_chunk, m_bytes.size() - std::min(m_at, m_bytes.size())});
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_at, n);
    m_at += n;
    return static_cast<std::uint32_t>(n);
  }
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    if (!IsOutput()) return zbs::kWriteFailed;
    if (m_at + length > m_bytes.size()) {
      if (const zbsStatus grown = zbs::Try([&] { m_bytes.resize(m_at + length); }); grown != zbs::kOk) return grown;
    }
    if (length > 0) std::memcpy(m_bytes.data() + m_at, data, length);
    m_at += length;
    return zbs::kOk;
  }

  // Everything written so far (the buffer included), or the input bytes.
  const Bytes& Data() {
    if (IsOutput()) WriteBufferOut();
    return m_bytes;
  }
  std::string Text() {
    const Bytes& bytes = Data();
    return std::string(bytes.begin(), bytes.end());
  }
  // Hands over what was written (the buffer included); the stream is left
  // empty.
  Bytes Take() {
    if (IsOutput()) WriteBufferOut();
    return std::move(m_bytes);
  }

 private:
  Bytes m_bytes;
  std::size_t m_at = 0;
  std::size_t m_chunk;
};
