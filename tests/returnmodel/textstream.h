// Text-mode streams over a string, for the text forms of object lists and
// their items.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/zbsStream.h"
#include "memstream.h"

namespace textstream {

class Out : public zbsStream {
 public:
  Out() : zbsStream(memstream::NewStatus(), kText | kOutput) {}
  zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
  std::int32_t Tell() override { return 0; }
  std::uint32_t ReadDevice(std::uint8_t*, std::uint32_t) override { return 0; }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    bytes_.append(reinterpret_cast<const char*>(data), length);
    return 0;
  }
  // Everything written so far.
  const std::string& Text() {
    Sync();
    return bytes_;
  }

 private:
  std::string bytes_;
};

class In : public zbsStream {
 public:
  explicit In(std::string text) : zbsStream(memstream::NewStatus(), kText | kInput), src_(std::move(text)) {}
  zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
  std::int32_t Tell() override { return 0; }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, src_.size() - pos_);
    src_.copy(reinterpret_cast<char*>(buffer), n, pos_);
    pos_ += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t*, std::uint32_t) override { return zbs::kWriteFailed; }

 private:
  std::string src_;
  std::size_t pos_ = 0;
};

}  // namespace textstream
