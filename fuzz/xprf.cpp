// Indexed resource files from arbitrary bytes: loading the index and reading
// every record must give a status, never read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/xprf.h"
#include "foundation/zbsMemBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zbsXprfMemorySource source(data, size);
  zbsXprfHeader header;
  std::vector<zbsXprfIndexEntry> index;
  if (LoadXprfIndex(source, &header, &index) != 0) return 0;
  zbsMemBlock block;
  for (const zbsXprfIndexEntry& e : index) {
    if (FindXprfEntry(index, e.id, e.subId) != &e) __builtin_trap();
    if (e.offset == 0) continue;
    if (ReadXprfRecord(source, header.IsSwapped(), e.offset, &block) == 0) {
      const auto* p = static_cast<const volatile std::uint8_t*>(block.Lock());
      std::uint32_t n = block.GetSize();
      if (n != 0) (void)(p[0] + p[n - 1]);  // touch both ends of the record
      block.Unlock();
    }
  }
  return 0;
}
