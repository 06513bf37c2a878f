// Reads arbitrary bytes as a TXF file, record by record, the way the import
// does. Every record ends with a status, never a crash; the reader always
// moves on, so a file of n bytes has at most n records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/status.h"
#include "import/engine/zcvTxfReader.h"
#include "import/engine/zimImportRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool pooled = CreateImportRecordPool() == 0;
  if (!pooled) std::abort();
  zbsStatus status = 0;
  zcvTxfReader reader(&status, std::span<const std::uint8_t>(data, size));
  if (status != 0) return 0;
  zimImportRecordPtr record = AllocImportRecord(&status);
  if (record == nullptr) std::abort();
  for (std::size_t n = 0;; ++n) {
    if (n > size + 1) std::abort();  // a reader that does not move on
    record->Clear();
    std::uint16_t number = 0;
    bool summary = false;
    const zbsStatus read = reader.ReadRecord(record.get(), &number, &summary);
    if (read == zbs::kEndOfFile || read == zbs::kCorrupt) break;
  }
  return 0;
}
