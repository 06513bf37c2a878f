// Form-library sources from arbitrary text: compiling must end with files or
// with messages, never crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/formlib/compile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formlibtool::SourceText source{"fuzz", std::string(reinterpret_cast<const char*>(data), size)};
  const formlibtool::BuildResult result = formlibtool::BuildLibrary({source});
  if (!result.Ok() && !result.files.empty()) __builtin_trap();
  return 0;
}
