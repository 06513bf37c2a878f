// Help titles from arbitrary bytes: opening, reading every topic and picture
// and running a query must give statuses, never a crash or a read outside
// the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"
#include "tests/support/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir;
  std::string path = dir.Write("fuzz.m13", std::string(reinterpret_cast<const char*>(data), size));
  zhpTitleFile title;
  if (title.Open(path) != 0) return 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (title.TopicRange(&first, &last) == 0) {
    for (std::int64_t n = first; n <= last && n < std::int64_t{first} + 64; ++n) {
      zhpTopic topic;
      if (title.ReadTopic(static_cast<std::int32_t>(n), &topic) == 0) {
        std::int32_t back = 0;
        (void)title.TopicOfAddress(topic.address, &back);  // any answer will do: the file is the fuzzer's
      }
    }
  }
  std::string bytes;
  (void)title.ReadMedia("a.bmp", &bytes);  // a missing picture is an answer too
  zhpTitleQuery query(title);
  if (query.Run("tax \"w-2", false, 0) == 0) {
    std::vector<std::string> hits;
    for (std::int32_t n : query.Topics()) (void)query.Hits(n, &hits);  // only a crash would be wrong here
  }
  return 0;
}
