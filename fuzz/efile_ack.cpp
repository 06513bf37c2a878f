// Reads arbitrary bytes as an acknowledgement file and converts its
// records into replies; what the records write reads back as the same
// records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "efile/formats/zefAckFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zbsByteReader in(std::span<const std::uint8_t>(data, size));
  zefAckRecords records;
  if (zefAckReader::ReadRecords(in, &records) != 0) {
    if (!records.empty()) std::abort();  // a failed read keeps no records
    return 0;
  }
  for (const auto& record : records) {
    zbsStatus status = 0;
    (void)zefAckReader::ConvertRecord(&status, record.get());  // a record that does not convert is left out
  }
  std::string written, again;
  if (zefWriteAckFile(records, false, &written) != 0) return 0;
  zbsByteReader back(std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
  zefAckRecords reread;
  if (zefAckReader::ReadRecords(back, &reread) != 0 || reread.size() != records.size()) std::abort();
  if (zefWriteAckFile(reread, false, &again) != 0 || again != written) std::abort();
  return 0;
}
