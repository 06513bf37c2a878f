// Feeds arbitrary bytes to UnpackBuffer. The first input byte picks the
// destination length; the rest is the packed stream. Any result is fine as
// long as nothing is read or written outside the buffers and the result is
// -1 or a length within the destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::size_t kLengths[] = {0, 1, 2, 16, 255, 256, 1000, 4096, 65000};
  const std::size_t destLength = kLengths[data[0] % (sizeof kLengths / sizeof kLengths[0])];
  // Exact-size heap buffers so the sanitizer sees any overrun.
  std::vector<std::uint8_t> src(data + 1, data + size);
  std::vector<std::uint8_t> dest(destLength);
  std::vector<std::uint16_t> work(zbs::kCodecWorkSize / 2);
  const std::int32_t n = UnpackBuffer(dest.data(), dest.size(), src.data(), src.size(),
                                      work.data(), zbs::kCodecWorkSize);
  if (n != zbs::kCodecCorrupt && !(n >= 0 && static_cast<std::size_t>(n) <= destLength) &&
      n != zbs::kCodecTooLong) {
    std::abort();
  }
  // A stream that decodes must decode the same way again (no state leaks
  // between calls through the work area).
  if (n >= 0) {
    std::vector<std::uint8_t> again(destLength);
    const std::int32_t m = UnpackBuffer(again.data(), again.size(), src.data(), src.size(),
                                        work.data(), zbs::kCodecWorkSize);
    if (m != n || again != dest) std::abort();
  }
  return 0;
}
