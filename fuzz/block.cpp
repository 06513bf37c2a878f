// Reads compressed-block records from arbitrary bytes. The first input byte
// picks the data area size and the reader's byte order; the rest is the
// stream. Reading stops at the first failing status; nothing may be read or
// written outside the buffers, and a block never reports more bytes than its
// area holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"

namespace {

class InputBytes : public zbsStream {
 public:
  InputBytes(zbsStatus* st, const std::uint8_t* data, std::size_t size)
      : zbsStream(st, kBinary | kInput), data_(data), size_(size) {}
  zbsStatus Seek(std::int32_t) override { return zbs::kNotSupported; }
  std::int32_t Tell() override { return 0; }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, size_ - read_);
    if (n > 0) std::memcpy(buffer, data_ + read_, n);
    read_ += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t*, std::uint32_t) override { return zbs::kWriteFailed; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t read_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool ready = InitCompression() == 0;
  if (!ready) std::abort();
  static const std::uint32_t kAreas[] = {0, 1, 7, 100, 4096, 65000};
  const std::uint32_t area = kAreas[(data[0] & 0x7F) % (sizeof kAreas / sizeof kAreas[0])];
  const std::uint16_t order = (data[0] & 0x80) ? 1 : 0;
  zbsStatus st = 0;
  InputBytes in(&st, data + 1, size - 1);
  zbsSwapStreamReader reader(&st, &in, order);
  for (int k = 0; k < 64; ++k) {
    std::vector<std::uint8_t> out(area);
    zbsCompressedBlock block(area, out.data());
    const zbsStatus result = block.Read(&reader);
    if (block.GetLength() > area) std::abort();
    if (result != 0) break;
  }
  return 0;
}
