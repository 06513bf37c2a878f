// Unpacks arbitrary bytes as the reply of an update download, with and
// without a partial download to continue. Unpacking gives a status or the
// records, each a file inside the folder under a plain name; a refused reply
// leaves the folder empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "efile/client/fzrclient.h"
#include "tests/support/tempdir.h"

namespace {

bool IsEmpty(const std::string& folder) {
  std::error_code error;
  return std::filesystem::is_empty(folder, error) && !error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir;
  const std::string folder = dir.path() + "/up";
  const std::string reply = dir.Write("reply", std::string(reinterpret_cast<const char*>(data), size));
  const std::string partial = dir.Write("partial.upd", "12");
  for (const char* from : {static_cast<const char*>(nullptr), partial.c_str()}) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    std::uint16_t status = 0;
    std::uint32_t count = 0;
    ICDDReply* unpacked = ICSUnpackDDReply(&status, reply.c_str(), from, folder.c_str(), 1, &count);
    if (unpacked == nullptr) {
      if (status == IC_OK || !IsEmpty(folder)) std::abort();
      continue;
    }
    for (std::uint16_t i = 0; i < unpacked->count; ++i) {
      const char* path = unpacked->records[i].path;
      const char* name = unpacked->records[i].name;
      if (path == nullptr || std::memchr(name, 0, sizeof unpacked->records[i].name) == nullptr ||
          std::strchr(name, '/') != nullptr ||
          std::strncmp(path, folder.c_str(), folder.size()) != 0)
        std::abort();
    }
    ICSFreeDDReply(unpacked);
  }
  return 0;
}
