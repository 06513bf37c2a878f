// Reads arbitrary bytes as a request file with the filing server's strict
// reader: a status, never a read past the bytes; what it accepts holds no
// more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/efileserver/efsRequestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  efsRequest request;
  if (efsRequestReader::Read(std::span<const std::uint8_t>(data, size), &request) != 0) return 0;
  std::size_t held = request.identityLength;
  for (const efsRequestUnit& unit : request.units) {
    held += unit.attachment.size();
    for (const efsRequestItem& item : unit.items) held += item.inlineData.size();
  }
  if (held > size) std::abort();
  return 0;
}
