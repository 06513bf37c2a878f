// The tool's listing of library files from arbitrary bytes: damage is
// described, never read past.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/formlib/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const formlibtool::Bytes bytes(data, data + size);
  std::string out;
  formlibtool::ListXprf(bytes, &out);
  return 0;
}
