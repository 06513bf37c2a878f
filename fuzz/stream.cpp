// Stream reads over arbitrary bytes: text tokens, lines, binary values and
// blocks, in chunks of any size, must end with a status and never read
// outside the input or the stream's buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/zbsStream.h"
#include "tests/support/memstream.h"

namespace {

volatile std::uint32_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the mode and the device's read size, the second the
  // sequence of reads.
  const std::uint32_t mode = (data[0] & 1 ? zbsStream::kBinary : zbsStream::kText) | zbsStream::kInput;
  const std::size_t chunk = 1 + (data[0] >> 1);
  const std::uint8_t plan = data[1];
  zbsStatus st = 0;
  testsupport::MemStream s(&st, mode, data + 2, size - 2, chunk);
  std::uint32_t sum = 0;
  char line[7];
  std::uint8_t block[300];
  for (int step = 0; step < 10000 && s.GetStatus() == 0; ++step) {
    switch ((plan >> (2 * (step % 4))) & 3) {
      case 0: {
        std::int32_t v = 0;
        s.GetLong(&v);
        sum += static_cast<std::uint32_t>(v);
        char c = 0;
        s.GetChar(&c);
        break;
      }
      case 1: {
        std::uint16_t v = 0;
        s.GetUShort(&v);
        sum += v;
        break;
      }
      case 2:
        sum += s.ReadLine(line, static_cast<std::uint32_t>(step % sizeof line));
        break;
      default: {
        zbsBlock b{static_cast<std::uint32_t>(step % sizeof block), block};
        s.GetBlock(&b);
        if (b.length > sizeof block) __builtin_trap();
        sum += b.length;
        break;
      }
    }
  }
  g_sink = sum;
  return 0;
}
