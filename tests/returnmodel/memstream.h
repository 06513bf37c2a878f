// Binary streams over a byte vector, for writing a section and reading it
// back. Both can seek; the output stream overwrites in place after a seek
// back, as a file does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/zbsStream.h"

namespace memstream {

using Bytes = std::vector<std::uint8_t>;

// The construction status of a stream over memory: its buffer is all it
// allocates.
inline zbsStatus* NewStatus() {
  static zbsStatus status;
  status = 0;
  return &status;
}

class Out : public zbsStream {
 public:
  Out() : zbsStream(NewStatus(), kBinary | kOutput) {}
  ~Out() override { WriteBufferOut(); }

  zbsStatus Seek(std::int32_t offset) override {
    WriteBufferOut();
    pos_ = static_cast<std::size_t>(offset);
    if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
    ResetBuffer();
    return 0;
  }
  std::int32_t Tell() override { return static_cast<std::int32_t>(pos_ + position()); }
  std::uint32_t ReadDevice(std::uint8_t*, std::uint32_t) override { return 0; }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    if (pos_ + length > bytes_.size()) bytes_.resize(pos_ + length);
    std::memcpy(bytes_.data() + pos_, data, length);
    pos_ += length;
    return 0;
  }
  // Everything written so far.
  const Bytes& Data() {
    WriteBufferOut();
    return bytes_;
  }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
};

class In : public zbsStream {
 public:
  explicit In(Bytes bytes) : zbsStream(NewStatus(), kBinary | kInput), bytes_(std::move(bytes)) {
    Refill();  // an empty device shows 146 at once, as a file does
  }
  zbsStatus Seek(std::int32_t offset) override {
    if (offset < 0 || static_cast<std::size_t>(offset) > bytes_.size()) return zbs::kSeekFailed;
    pos_ = static_cast<std::size_t>(offset);
    if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
    ResetBuffer();
    if (GetStatus() == 0) Refill();
    return 0;
  }
  std::int32_t Tell() override { return static_cast<std::int32_t>(pos_ - valid() + position()); }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t*, std::uint32_t) override { return zbs::kWriteFailed; }

 private:
  Bytes bytes_;
  std::size_t pos_ = 0;
};

}  // namespace memstream
