/*
 * Packs a byte stream into a file of separate records. Output collected in the stream buffer
 * reaches WriteDevice, which cuts it into pieces for WriteRecord; that stores each piece packed,
 * or raw when packing does not shrink it, and sends the bytes through WriteFile. The first failure
 * stays in the stream's status and makes later record writes do nothing. Close has to run for the
 * last buffered bytes to reach the file.
 */
#include "foundation/zbsPackOutFileStream.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "foundation/codec.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPath.h"

namespace {
constexpr int kPackFileLevel = 4;

// Keeps the first error: a status that is already nonzero is not replaced.
void Fail(zbsStatus* status, zbsStatus st) {
  if (status != nullptr && *status == 0) *status = st;
}
}  // namespace

// A failed allocation shows only as a null pointer, which the stream's constructor tests.
zbsPackStreamBuffer::zbsPackStreamBuffer()
    : m_streamBuffer(zbs::NewArray<std::uint8_t>(nullptr, zbs::kPackFileBuffer)) {}

zbsPackOutFileStream::zbsPackOutFileStream(zbsStatus* status, const char* path)
    : zbsStream(m_streamBuffer.get(), m_streamBuffer ? zbs::kPackFileBuffer : 0,
                kBinary | kOutput) {
  // With an earlier error no file is opened, and the stream takes over that error.
  if (status != nullptr && *status != 0) {
    SetStatus(*status);
    return;
  }
  if (!m_streamBuffer) {
    SetStatus(zbs::kNoMemory);
    Fail(status, zbs::kNoMemory);
    return;
  }
  zbsStatus st = 0;
  zbsPath p(&st, path);
  if (st == 0) st = m_file.SetPath(p);
  if (st == 0) st = m_file.Open(zbsFile::kCreate, /*binary=*/true);
  if (st != 0) {
    SetStatus(st);
    Fail(status, st);
  }
}

zbsPackOutFileStream::~zbsPackOutFileStream() { (void)Close(); }  // a caller that cares closes first

zbsStatus zbsPackOutFileStream::Close() {
  if (m_closed) return GetStatus();
  // Set before the flush, so the destructor's call after an explicit Close does nothing more.
  m_closed = true;
  WriteBufferOut();
  // The status test comes last, so an open file is closed even after an earlier failure.
  if (m_file.IsOpen() && m_file.Close() != 0 && GetStatus() == 0) SetStatus(zbs::kCloseFailed);
  m_packed.reset();
  m_work.reset();
  return GetStatus();
}

zbsStatus zbsPackOutFileStream::Seek(std::int32_t) { return zbs::kNotSupported; }

zbsStatus zbsPackOutFileStream::GetPath(zbsString&) { return zbs::kNotSupported; }

std::uint32_t zbsPackOutFileStream::ReadDevice(std::uint8_t*, std::uint32_t) {
  if (GetStatus() == 0) SetStatus(zbs::kNotSupported);
  return 0;
}

std::int32_t zbsPackOutFileStream::Tell() { return 0; }

// A block of 150000 bytes becomes records of 65000, 65000 and 20000 bytes.
zbsStatus zbsPackOutFileStream::WriteDevice(const std::uint8_t* data, std::uint32_t length) {
  // A block larger than the buffer comes straight here; it is cut into
  // records of the same size as buffered ones.
  while (length > 0 && GetStatus() == 0) {
    const std::uint32_t n = std::min(length, zbs::kPackFileBuffer);
    WriteRecord(data, n);
    data += n;
    length -= n;
  }
  return GetStatus();
}

void zbsPackOutFileStream::WriteRecord(const std::uint8_t* data, std::uint32_t length) {
  if (GetStatus() != 0 || length == 0) return;
  if (!m_packed) {
    zbsStatus st = zbs::kOk;
    m_packed = zbs::NewArray<std::uint8_t>(&st, zbs::kPackBufferSize);
    if (m_packed) m_work = zbs::NewArray<std::uint16_t>(&st, zbs::kCodecWorkSize / 2);
    if (st != zbs::kOk) {
      // Both buffers are kept or neither, because the test above looks at m_packed alone.
      m_packed.reset();
      m_work.reset();
      SetStatus(zbs::kNoMemory);
      return;
    }
  }
  if (!m_started) {
    const std::uint8_t zero = 0;
    WriteFile(&zero, 1);
    m_started = true;
  }
  const std::int32_t n = PackBuffer(kPackFileLevel, m_packed.get(), zbs::kBlockMaxLength, data,
                                    length, m_work.get(), zbs::kCodecWorkSize);
  if (n < 0) {
    if (GetStatus() == 0) SetStatus(zbs::kPackFailed);
    return;
  }
  const auto packedLength = static_cast<std::uint32_t>(n);
  // Equal length counts as raw, which also saves the checksum bytes.
  const bool packed = packedLength < length;
  const std::uint32_t stored = packed ? packedLength : length;
  // The length goes low byte first: 65000 is 0xFDE8 and is written as E8 FD 00 00.
  std::uint8_t head[7] = {packed ? zbs::kBlockPacked : zbs::kBlockRaw,
                          static_cast<std::uint8_t>(stored),
                          static_cast<std::uint8_t>(stored >> 8),
                          static_cast<std::uint8_t>(stored >> 16),
                          static_cast<std::uint8_t>(stored >> 24)};
  std::uint32_t headLength = 5;
  if (packed) {
    // WriteDevice passes at most 65000 bytes, so the cast to 16 bits loses nothing.
    const std::uint16_t crc = Crc16(data, static_cast<std::uint16_t>(length));
    head[5] = static_cast<std::uint8_t>(crc);
    head[6] = static_cast<std::uint8_t>(crc >> 8);
    headLength = 7;
  }
  WriteFile(head, headLength);
  WriteFile(packed ? m_packed.get() : data, stored);
}

void zbsPackOutFileStream::WriteFile(const void* data, std::uint32_t length) {
  if (GetStatus() != 0) return;
  const zbsStatus st = m_file.Write(data, length);
  if (st != 0) SetStatus(st);
}

zbsStatus PackFile(const char* source, const char* destination) {
  zbsStatus st = 0;
  auto transfer = zbs::NewArray<std::uint8_t>(&st, zbs::kPackFileBuffer);
  if (!transfer) return st;
  // The source is opened first, so when that fails the function returns before creating the
  // destination.
  zbsInFileStream in(&st, source, zbsStream::kBinary);
  if (st != 0) return st;
  zbsPackOutFileStream out(&st, destination);
  if (st != 0) return st;
  for (;;) {
    zbsBlock block{zbs::kPackFileBuffer, transfer.get()};
    in.GetBlock(&block);
    // A stream that has already ended delivers nothing and leaves the count.
    const std::uint32_t got = in.LastGetDelivered() ? block.length : 0;
    if (got > 0) out.PutBlock(transfer.get(), got);
    // A short block marks the end. A source whose size is an exact multiple of the buffer may need
    // one more round that delivers nothing.
    if (got < zbs::kPackFileBuffer || in.GetStatus() != 0 || out.GetStatus() != 0) break;
  }
  // Reaching the end of the source is the normal finish, not an error.
  st = in.GetStatus() == zbs::kEndOfFile ? 0 : in.GetStatus();
  // Closing flushes the last record and can fail itself; a read error still takes precedence in
  // the result.
  const zbsStatus closed = out.Close();
  return st != 0 ? st : closed;
}
