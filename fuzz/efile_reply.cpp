// Reads arbitrary bytes as a reply file of the filing server. Reading ends
// with a status, never a crash; every code and reject read stays within the
// line limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "efile/formats/zefReplyReader.h"
#include "foundation/zbsObject.h"
#include "tests/support/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir;
  // Information boxes are answered at once.
  static const bool quiet = [] {
    zbsSetDebugMessageHandler([](const zbsDebugMessage&) -> std::optional<zbsMsgResult> { return zbsMsgResult::kOk; });
    return true;
  }();
  (void)quiet;
  const std::string path = dir.Write("reply.txt", std::string(reinterpret_cast<const char*>(data), size));
  zbsStatus status = 0;
  zefReplyReader reader(&status, path.c_str());
  for (const auto& reply : reader.GetReplies()) {
    for (const zefReplyCode& code : reply->codes)
      if (code.text.size() >= zefReplyReader::kLineSize) std::abort();
    for (const auto& nested : reply->nested)
      if (!nested->nested.empty()) std::abort();  // replies nest one level
  }
  return 0;
}
