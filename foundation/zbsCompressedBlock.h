// zbsCompressedBlock: a byte block of up to 65000 bytes written to a binary
// stream, packed with the block codec when that pays, and read back with a
// CRC-16 check.
//
// Record layout (numbers big-endian, through the stream):
//   tag 240: packed length (4 bytes), Crc16 of the unpacked data (2 bytes),
//            the packed bytes;
//   tag 15:  data length (4 bytes), the bytes as they are.
//
// Packing goes through one set of process-wide buffers (a packing buffer and
// a codec work area), allocated once at start-up with InitCompression and
// freed at shutdown with FreeCompression, and one process-wide level (4 at
// start; 0 stores every block raw). Blocks written without the buffers are
// raw; a packed block read without them fails with 152.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class zbsStream;
class zbsStreamReader;

namespace zbs {
inline constexpr std::uint8_t kBlockPacked = 240;
inline constexpr std::uint8_t kBlockRaw = 15;
inline constexpr std::uint32_t kBlockMaxLength = 65000;
// The packing buffer: the largest block plus room the packer may use past
// its capacity.
inline constexpr std::uint32_t kPackBufferSize = 65300;
}  // namespace zbs

// Allocates the process-wide buffers: kPackBuffersAllocated when already allocated, 3 when
// memory runs out (nothing then stays allocated).
ZBS_NODISCARD zbsStatus InitCompression();
// Frees the buffers and forgets the last packed length.
void FreeCompression();
// 1 when the buffers exist.
int IsCompressionReady();
// Levels 0-5 are taken; other values are ignored.
void SetCompressionLevel(int level);
int GetCompressionLevel();

class zbsCompressedBlock {
 public:
  // `length` is the number of bytes at `data` to write or, for reading, the
  // capacity of the data area; the block does not own the bytes.
  zbsCompressedBlock(std::uint32_t length, void* data);

  // Packs the data into the process-wide packing buffer at the current level:
  // 152 without the buffers, 154 when the codec refuses its arguments (level
  // 0 among them). The packed length (equal to the data length when packing
  // does not pay) is kept for Write.
  ZBS_NODISCARD zbsStatus Pack();
  // Unpacks the packing buffer into the data area, at most its length: 152
  // without the buffers, kUnpackFailed for corrupt data; the length becomes the number
  // of bytes produced.
  ZBS_NODISCARD zbsStatus Unpack();

  // Writes the block as a packed record when the buffers exist, the level is
  // not 0 and packing pays, else as a raw record. Returns the block's status,
  // which takes the stream's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream);
  // Reads one record into the data area: 156 for an unknown tag, 157 when
  // the unpacked bytes fail the checksum (they are left in the data area),
  // 155 for a corrupt packed stream, 120 for a raw record longer than the
  // data area, 119 for a record cut short. Otherwise the reader's status,
  // so 146 when the record ended the file.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);

  std::uint32_t GetLength() const { return m_length; }
  void* GetData() const { return m_data; }
  ZBS_NODISCARD zbsStatus GetStatus() const { return m_status; }

 private:
  std::uint32_t m_length;
  std::uint8_t* m_data;
  zbsStatus m_status = 0;
};
