// Saved calculation graph records read from arbitrary bytes, in either byte
// order: every read ends with a status and never reads outside what was
// delivered.
#include <cstddef>
#include <cstdint>

#include "calc/zCalcPersistentDependencies.h"
#include "foundation/zbsStreamReader.h"
#include "tests/support/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  zbsStatus st = 0;
  testsupport::MemStream in(&st, zbsStream::kBinary | zbsStream::kInput, data + 1, size - 1, 7);
  zbsSwapStreamReader reader(&st, &in, static_cast<std::uint16_t>(data[0] & 1));
  zCalcPersistentDependencies record;
  std::uint16_t keep = 0;
  (void)record.ReadBinary(&reader, &keep);  // any status is an answer; only crashes count
  return 0;
}
