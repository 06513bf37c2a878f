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
#include "tests/support/memstream.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool ready = InitCompression() == 0;
  if (!ready) std::abort();
  static const std::uint32_t kAreas[] = {0, 1, 7, 100, 4096, 65000};
  const std::uint32_t area = kAreas[(data[0] & 0x7F) % (sizeof kAreas / sizeof kAreas[0])];
  const std::uint16_t order = (data[0] & 0x80) ? 1 : 0;
  zbsStatus st = 0;
  testsupport::MemStream in(&st, zbsStream::kBinary | zbsStream::kInput, data + 1, size - 1);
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
