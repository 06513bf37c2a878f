/*
 * Collects a stream's output in a growing vector. The base class buffers what is put and hands it
 * to WriteDevice, which copies it to m_position; Seek and Bytes flush that buffer first, so the
 * vector is complete before the position moves or the bytes are looked at.
 */
#include "returnmodel/io/bytewriter.h"

#include <cstring>

#include "foundation/alloc.h"

ztfByteWriter::ztfByteWriter(zbsStatus* status) : zbsStream(status, kBinary | kOutput) {}

// Flushes here because a virtual call from the base destructor would no longer reach this class's
// WriteDevice.
ztfByteWriter::~ztfByteWriter() { WriteBufferOut(); }

zbsStatus ztfByteWriter::Seek(std::int32_t offset) {
  // Bytes still buffered belong at the old position, so they go out before m_position changes,
  // even when the offset is then refused.
  WriteBufferOut();
  if (offset < 0) return zbs::kSeekFailed;
  m_position = static_cast<std::size_t>(offset);
  if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
  ResetBuffer();
  return 0;
}

std::int32_t ztfByteWriter::Tell() { return static_cast<std::int32_t>(m_position + position()); }

zbsStatus ztfByteWriter::WriteDevice(const std::uint8_t* data, std::uint32_t length) {
  // Grows only when the write ends past the last byte: 4 bytes at position 2 of 10 overwrite in
  // place, while 4 bytes at position 12 grow the vector to 16 with bytes 10 and 11 zero. A failed
  // growth changes neither bytes nor position.
  if (m_position + length > m_bytes.size() &&
      zbs::Try([&] { m_bytes.resize(m_position + length); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  std::memcpy(m_bytes.data() + m_position, data, length);
  m_position += length;
  return 0;
}

const std::vector<std::uint8_t>& ztfByteWriter::Bytes() {
  WriteBufferOut();
  return m_bytes;
}
