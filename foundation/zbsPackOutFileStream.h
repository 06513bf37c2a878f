// zbsPackOutFileStream: an output stream that stores everything written to
// it in a file as a run of packed records, and PackFile, which packs a whole
// file that way.
//
// Packed file layout (numbers least significant byte first):
//   one byte 0, then per buffer of up to 65000 bytes:
//   tag (1 byte: 240 packed at level 4, 15 raw), length (4 bytes: packed or
//   raw length), Crc16 of the unpacked buffer (2 bytes, packed records only),
//   the data.
// A file into which nothing was written is empty: no 0 byte, no record.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsStream.h"

class zbsString;

namespace zbs {
inline constexpr std::uint32_t kPackFileBuffer = 65000;  // bytes per record
}

// Keeps the stream's 65000-byte buffer alive from before the stream base is
// built until after it is gone.
class zbsPackStreamBuffer {
 protected:
  zbsPackStreamBuffer();
  std::unique_ptr<std::uint8_t[]> m_streamBuffer;
};

class zbsPackOutFileStream : private zbsPackStreamBuffer, public zbsStream {
 public:
  // A binary output stream over `path`, created (or emptied) for writing.
  // kNoMemory when the buffer cannot be had; file errors as zbsFile gives them. Both
  // go into *status and the stream's status.
  zbsPackOutFileStream(zbsStatus* status, const char* path);
  // Close, with its outcome lost: callers that care call Close first.
  ~zbsPackOutFileStream() override;

  // Writes what is still buffered as the last record, closes the file and
  // frees the packing buffers; returns the stream's status (a failed close
  // gives kCloseFailed when nothing failed before). Later calls only return it.
  ZBS_NODISCARD zbsStatus Close();

  // The stream cannot seek, name its file or read: kNotSupported.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  ZBS_NODISCARD zbsStatus GetPath(zbsString& out) override;
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override;
  // Always 0.
  std::int32_t Tell() override;
  // Writes `data` as records of at most 65000 bytes each.
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;

 private:
  void WriteRecord(const std::uint8_t* data, std::uint32_t length);
  void WriteFile(const void* data, std::uint32_t length);

  zbsFile m_file;
  std::unique_ptr<std::uint8_t[]> m_packed;
  std::unique_ptr<std::uint16_t[]> m_work;
  bool m_started = false;  // the leading 0 byte is written
  bool m_closed = false;
};

// Packs the file at `source` into a packed file at `destination`. Returns 0
// or the first failing status (kNoMemory when the transfer buffer cannot be had).
ZBS_NODISCARD zbsStatus PackFile(const char* source, const char* destination);
