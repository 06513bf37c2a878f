// Byte buffers written field by field with an explicit byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace formlibtool {

using Bytes = std::vector<std::uint8_t>;

enum class ByteOrder { kLittle, kBig };

// Appends integers and texts to a byte vector; every multi-byte value is
// written in the order the caller names, never copied from host memory.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  std::size_t Size() const { return out_.size(); }
  void Put8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
  void Put16(std::uint32_t v, ByteOrder order) {
    if (order == ByteOrder::kLittle) {
      Put8(v);
      Put8(v >> 8);
    } else {
      Put8(v >> 8);
      Put8(v);
    }
  }
  void Put32(std::uint32_t v, ByteOrder order) {
    if (order == ByteOrder::kLittle) {
      Put16(v & 0xFFFF, order);
      Put16(v >> 16, order);
    } else {
      Put16(v >> 16, order);
      Put16(v & 0xFFFF, order);
    }
  }
  void PutChars(std::string_view s) { out_.insert(out_.end(), s.begin(), s.end()); }
  void PutBytes(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void PutZeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

  // A counted text: a length byte and the characters, or, from 255
  // characters on (or when forced), the byte 255, a 16-bit little-endian
  // length and the characters. The caller keeps texts below 65536 bytes.
  void PutCountedText(std::string_view s, bool forceLong = false) {
    if (s.size() < 255 && !forceLong) {
      Put8(static_cast<std::uint32_t>(s.size()));
    } else {
      Put8(255);
      Put16(static_cast<std::uint32_t>(s.size()), ByteOrder::kLittle);
    }
    PutChars(s);
  }

  // Overwrites bytes already written.
  void Patch16(std::size_t at, std::uint32_t v, ByteOrder order) {
    Bytes tmp;
    ByteWriter(tmp).Put16(v, order);
    out_[at] = tmp[0];
    out_[at + 1] = tmp[1];
  }
  void Patch32(std::size_t at, std::uint32_t v, ByteOrder order) {
    Bytes tmp;
    ByteWriter(tmp).Put32(v, order);
    for (std::size_t i = 0; i < 4; ++i) out_[at + i] = tmp[i];
  }

 private:
  Bytes& out_;
};

// Reads integers out of a byte span; callers check the span's length first.
inline std::uint32_t Get16(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::kLittle ? static_cast<std::uint32_t>(p[0] | (p[1] << 8))
                                     : static_cast<std::uint32_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t Get32(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::kLittle ? (Get16(p, order) | (Get16(p + 2, order) << 16))
                                     : ((Get16(p, order) << 16) | Get16(p + 2, order));
}

}  // namespace formlibtool
