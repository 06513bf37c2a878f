// ztfMemoryStream: an in-memory byte store that persistent objects fill and
// read through the ordinary stream interface and keep inside the return as
// one opaque run of bytes (interview state lists and answers, the form-set
// index stream).
//
// The bytes live in chunks of 100; the store keeps a current chunk and a
// position inside it for reading and writing. ztfMemoryStreamWriter and
// ztfMemoryStreamReader are the zbsStream subclasses that write and read the
// store; neither owns it.
//
// Stored form inside another stream (WriteTo / ReadFrom): the length as an
// unsigned 32-bit number (decimal digits in a text stream, four big-endian
// bytes in a binary one), one newline byte, then the raw bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsStream.h"

// One chunk of stored bytes.
struct ztfMemoryChunk {
  static constexpr std::uint16_t kSize = 100;

  std::uint16_t used = 0;
  std::uint8_t data[kSize] = {};

  bool IsFull() const { return used >= kSize; }
};

class ztfMemoryStream : public zbsObject {
 public:
  ztfMemoryStream() = default;
  ~ztfMemoryStream() override = default;
  ztfMemoryStream(const ztfMemoryStream&) = delete;
  ztfMemoryStream& operator=(const ztfMemoryStream&) = delete;

  // Position 0 of the first chunk (current -1 when there is none).
  void Rewind();
  // Deletes all chunks, then rewinds.
  void Clear();
  // The number of stored bytes.
  std::uint32_t GetLength() const;

  // Copies up to count bytes from the current position on and answers the
  // number copied. When the stored bytes run out it sets 146 and stops.
  std::uint32_t Read(zbsStatus* status, void* destination, std::uint32_t count);
  // Appends bytes after the current chunk's used bytes, adding chunks as
  // they fill; 3 when a chunk cannot be made (the bytes written so far stay).
  void Write(zbsStatus* status, const void* source, std::uint32_t count);

  // Writes the stored form (length, newline, bytes) to another stream; the
  // stream's status becomes the caller's.
  void WriteTo(zbsStatus* status, zbsStream* stream);
  // Replaces the contents with a stored form read from another stream. End
  // of data (146) after the last byte is no error; a length followed by
  // something other than a line end gives 120, and fewer bytes than the
  // length promised give 119 (the bytes that did arrive stay).
  void ReadFrom(zbsStatus* status, zbsStream* stream);

  // Inspection for tests and diagnostics.
  std::size_t GetChunkCount() const { return m_chunks.size(); }
  std::int32_t GetCurrentChunk() const { return m_current; }
  std::uint16_t GetPosition() const { return m_position; }

 private:
  // Appends an empty chunk and makes it current; false (status 3) when it
  // cannot be made.
  bool AppendChunk(zbsStatus* status);

  std::vector<std::unique_ptr<ztfMemoryChunk>> m_chunks;
  std::int32_t m_current = -1;  // index of the current chunk, -1 for none
  std::uint16_t m_position = 0; // next byte inside the current chunk
};

// Reads a memory stream. Construction rewinds the store and fills the first
// buffer, so an empty store shows end of data (146) at once.
class ztfMemoryStreamReader : public zbsStream {
 public:
  ztfMemoryStreamReader(zbsStatus* status, ztfMemoryStream* memory, std::uint32_t mode);
  ~ztfMemoryStreamReader() override = default;

  // A memory stream cannot seek: Seek moves nothing and answers
  // kNotSupported; Tell answers 0.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  std::int32_t Tell() override;
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override;
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;

 private:
  ztfMemoryStream* m_memory;
};

// Writes a memory stream. Construction empties the store; the buffered bytes
// reach the store when the buffer fills, on Sync and when the writer is
// destroyed, so the store is complete once the writer is gone.
class ztfMemoryStreamWriter : public zbsStream {
 public:
  ztfMemoryStreamWriter(zbsStatus* status, ztfMemoryStream* memory, std::uint32_t mode);
  ~ztfMemoryStreamWriter() override;

  // Moves nothing and answers kNotSupported.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  std::int32_t Tell() override;
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override;
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;

 private:
  ztfMemoryStream* m_memory;
};
