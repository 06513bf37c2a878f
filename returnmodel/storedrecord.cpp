/*
 * Copies a byte range of a stream into memory and finds the serial in such a record without
 * loading the form. The two serial functions work on bytes and numbers alone, so a record too
 * short for its head gives 0.
 */
#include "returnmodel/storedrecord.h"

#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"

namespace {

constexpr std::uint8_t kFormHeadTag = 196;
constexpr std::uint32_t kLinkedSerialOffset = 3000000;
constexpr std::uint32_t kSharedSerialOffset = 6000000;

}  // namespace

ZBS_NODISCARD zbsStatus ztfReadStoredRecord(zbsStream* stream, std::int32_t start, std::int32_t end,
                                            std::vector<std::uint8_t>* out) {
  out->clear();
  if (start < 0 || end <= start) return zbs::kCorrupt;
  zbsStatus st = stream->Seek(start);
  if (st != 0) return st;
  // Byte by byte: a damaged table may name an end far past the stream's.
  zbsStatus result = 0;
  // Try turns a failed growth of the buffer into a status, while a short read leaves the lambda
  // through result.
  if (const zbsStatus grown = zbs::Try([&] {
        for (std::int32_t left = end - start; left > 0; --left) {
          std::uint8_t byte = 0;
          stream->GetChar(&byte);
          if (!stream->LastGetDelivered()) {
            result = zbs::kCorrupt;
            return;
          }
          out->push_back(byte);
        }
      })) {
    return grown;
  }
  if (result != 0) return result;
  st = stream->GetStatus();
  // End of file is no failure here, since each byte asked for was delivered.
  return st == zbs::kEndOfFile ? 0 : st;
}

std::uint32_t ztfStoredSerial(const std::vector<std::uint8_t>& record, bool reversed) {
  if (record.size() < 3 || record[0] != kFormHeadTag) return 0;
  const std::size_t length =
      reversed ? record[1] | (std::size_t{record[2]} << 8) : (std::size_t{record[1]} << 8) | record[2];
  // The serial follows a counted string: bytes 196, 0, 5 unreversed give length 5 and a serial at
  // 8 to 11.
  const std::size_t at = 3 + length;
  if (record.size() < at + 4) return 0;
  std::uint32_t serial = 0;
  for (std::size_t b = 0; b < 4; ++b) {
    const std::uint32_t byte = record[at + b];
    serial |= reversed ? byte << (8 * b) : byte << (8 * (3 - b));
  }
  return serial;
}

std::uint32_t ztfBaseSerial(std::uint32_t serial) {
  // The larger offset is tested first: 6000012 gives 12, not 3000012.
  if (serial > kSharedSerialOffset) return serial - kSharedSerialOffset;
  if (serial > kLinkedSerialOffset) return serial - kLinkedSerialOffset;
  return serial;
}
