// Compiled resource files from arbitrary bytes: parsing, reading every entry
// and loading strings must give a status, never read outside the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/zbsResFile.h"

static volatile std::size_t g_sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zbsResFile res;
  if (res.Parse(std::span<const std::uint8_t>(data, size)) != 0) return 0;
  std::size_t sum = 0;
  for (const zbsResEntry& e : res.GetEntries()) {
    std::span<const std::uint8_t> bytes = res.GetData(e);
    if (!bytes.empty()) sum += bytes.front() + bytes.back();
    if (res.Find(e.type, e.name) == nullptr) __builtin_trap();
    if (e.type.IsId() && e.type.GetId() == zbsResType::kString && e.name.IsId() && e.name.GetId() != 0) {
      const auto first = static_cast<std::uint16_t>((e.name.GetId() - 1) * 16);
      std::string text;
      for (std::uint16_t i = 0; i < 16; ++i) {
        if (res.LoadString(static_cast<std::uint16_t>(first + i), &text)) sum += text.size();
      }
    }
  }
  g_sink = sum;
  return 0;
}
