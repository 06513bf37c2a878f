// Reads arbitrary bytes as the stored filing status of a return (class
// 2300 with its replies and records); what reads writes back and reads
// again as the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "efile/filing/zefEntityStatus.h"
#include "foundation/zbsStreamReader.h"
#include "tests/support/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testsupport::BinaryIn in(testsupport::Bytes(data, data + size));
  zbsStatus status = 0;
  zbsStreamReader reader(&status, &in);
  zefEntityStatus entity;
  std::uint16_t keep = 1;
  if (entity.ReadBinary(&reader, &keep) != 0 || keep == 0) return 0;
  testsupport::BinaryOut out;
  if (entity.WriteBinary(&out) != 0) std::abort();
  const testsupport::Bytes first = out.Take();
  testsupport::BinaryIn again(first);
  zbsStreamReader rereader(&status, &again);
  zefEntityStatus reread;
  if (reread.ReadBinary(&rereader, &keep) != 0) std::abort();
  testsupport::BinaryOut second;
  if (reread.WriteBinary(&second) != 0 || second.Take() != first) std::abort();
  return 0;
}
