// The byte layout of indexed resource files ("XPRF") and the reading steps
// that do not depend on where the bytes come from.
//
// Layout, integers in the byte order named by byte 4:
//   header (16 bytes): "XPRF", byte order (0 least significant byte first,
//     1 most significant first), 1, 16 (header size), 12 (index entry size),
//     10 (record header size), 0, a 16-bit value, a 32-bit entry count;
//   index (12 bytes per entry): 16-bit id, 16-bit sub-id, 32-bit offset of
//     the record from the start of the file (0: no record), 4 unused bytes;
//     strictly ascending by {id, sub-id}, the first above {0, 0};
//   record at its offset: 32-bit total length (data length + 10), 32-bit data
//     length, two zero bytes, the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/status.h"

class zbsMemBlock;

inline constexpr std::uint32_t kXprfHeaderSize = 16;
inline constexpr std::uint32_t kXprfEntrySize = 12;
inline constexpr std::uint32_t kXprfRecordHeaderSize = 10;
// A record is first read in one piece of this many bytes: its header and the
// first 100 data bytes.
inline constexpr std::uint32_t kXprfFirstRead = 110;

struct zbsXprfHeader {
  std::uint8_t order = 0;  // 1: most significant byte first
  std::uint16_t value = 0; // kept, not used
  std::uint32_t count = 0;
  bool IsSwapped() const { return order == 1; }
};

// One index entry in native order.
struct zbsXprfIndexEntry {
  std::uint16_t id = 0;
  std::uint16_t subId = 0;
  std::uint32_t offset = 0;
};

// Where the bytes of a file come from: an open file or a buffer.
class zbsXprfSource {
 public:
  virtual ~zbsXprfSource() = default;
  // The whole size in bytes.
  virtual std::uint64_t GetSourceSize() = 0;
  // Reads up to length bytes at offset into buffer; *count is what was read.
  // kEndOfFile when the end came first, another status when reading failed.
  ZBS_NODISCARD virtual zbsStatus ReadAt(std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length,
                           std::uint32_t* count) = 0;
};

// A source over bytes held in memory (not owned).
class zbsXprfMemorySource : public zbsXprfSource {
 public:
  zbsXprfMemorySource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint64_t GetSourceSize() override { return m_size; }
  ZBS_NODISCARD zbsStatus ReadAt(std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length,
                   std::uint32_t* count) override;

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

// Checks the 16 header bytes: 120 when the signature or a fixed byte differs.
ZBS_NODISCARD zbsStatus ParseXprfHeader(const std::uint8_t* bytes, zbsXprfHeader* header);

// Reads and checks the header and the index: kEndOfFile when the file is shorter
// than a header, kCorrupt for a bad header, an index that does not fit the file or
// entries out of order, 3 when the index cannot be allocated.
ZBS_NODISCARD zbsStatus LoadXprfIndex(zbsXprfSource& source, zbsXprfHeader* header,
                        std::vector<zbsXprfIndexEntry>* index);

// Binary search by id, then sub-id; null when absent.
const zbsXprfIndexEntry* FindXprfEntry(const std::vector<zbsXprfIndexEntry>& index,
                                       std::uint16_t id, std::uint16_t subId);

// Reads the record at offset into block (resized to the data length): 120 for
// a bad record header, 146 when the record runs past the end of the file,
// 3 without memory. On failure a block that had no memory before is freed.
ZBS_NODISCARD zbsStatus ReadXprfRecord(zbsXprfSource& source, bool swapped, std::uint32_t offset,
                         zbsMemBlock* block);
