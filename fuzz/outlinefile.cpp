// Form outline cache files read from arbitrary bytes: opening checks the
// header and directory, loading parses a data group; each ends with a status
// and never reads outside what was read. The bytes are also parsed as a bare
// data group.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formlib/zfdFormDef.h"
#include "returnmodel/index/ztfFormOutline.h"

namespace {

// One scratch folder per fuzzing process.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string path = "/tmp/calvarin-fuzz-outline-" + std::to_string(::getpid()) + "/";
    ::mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "calc.cch";
  std::FILE* scratch = std::fopen(path.c_str(), "wb");
  if (scratch == nullptr) return 0;
  std::fwrite(data, 1, size, scratch);
  std::fclose(scratch);
  static zfdFormDefSet definition("FED");
  zbsStatus st = 0;
  ztfFormOutlineFile file(&st, path.c_str());
  ztfFormOutline outline(&definition);
  (void)file.Load(&outline);  // a status, whatever the bytes
  (void)file.Image();
  ztfFormOutline bare(&definition);
  (void)bare.Decode(data, size);
  std::string encoded;
  (void)bare.Encode(&encoded);
  return 0;
}
