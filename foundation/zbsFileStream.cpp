/*
 * Connects zbsFile to the buffered stream, with one class for reading and one for writing. Each
 * constructor sets the path, opens the file and then fills or flushes once, so the stream's status
 * is meaningful as soon as construction ends. After that, the device methods move blocks between
 * the stream's buffer and the file, while Seek and Tell reconcile the buffer with the file's own
 * position. Device errors are stored only while the stream's status is 0, so the first one is
 * kept.
 */
#include "foundation/zbsFileStream.h"

#include <unistd.h>

#include "foundation/alloc.h"
#include "foundation/zbsPath.h"
#include "foundation/zbsString.h"

namespace {
// Keeps an error the caller's status already holds, and accepts a null pointer.
void Fail(zbsStatus* status, zbsStatus st) {
  if (status != nullptr && *status == 0) *status = st;
}
}  // namespace

// --- input ----------------------------------------------------------------------

zbsInFileStream::zbsInFileStream(zbsStatus* status, const char* path, std::uint32_t mode)
    : zbsStream(status, mode | kInput) {
  if (GetStatus() != 0) return;
  zbsStatus st = 0;
  zbsPath p(&st, path);
  if (st != 0) {
    SetStatus(st);
    Fail(status, st);
    return;
  }
  Open(status, p);
}

zbsInFileStream::zbsInFileStream(zbsStatus* status, const zbsPath& path, std::uint32_t mode)
    : zbsStream(status, mode | kInput) {
  if (GetStatus() != 0) return;
  Open(status, path);
}

void zbsInFileStream::Open(zbsStatus* status, const zbsPath& path) {
  zbsStatus st = zbs::TryStatus([&] {
    zbsStatus set = m_file.SetPath(path);
    if (set != 0) return set;
    // Tested on the case-resolved path, since access() itself matches names exactly. It runs
    // before the open, so the result is set even when the open fails.
    m_notWritable = access(ResolvePathCase(m_file.GetFullPathText()).c_str(), W_OK) == 0 ? 0 : 1;
    return m_file.Open(zbsFile::kRead, IsBinary());
  });
  if (st != 0) {
    SetStatus(st);
    Fail(status, st);
    return;
  }
  Sync();  // the first fill: an empty file shows kEndOfFile at once
}

zbsInFileStream::~zbsInFileStream() { (void)m_file.Close(); }  // a destructor has no one to tell

zbsStatus zbsInFileStream::Seek(std::int32_t offset) {
  zbsStatus st = m_file.Seek(offset, zbsFile::kFromStart);
  if (st != 0) return st;
  // Must come before the refill, which runs only at status 0. Any other error stays, and the
  // buffer is then left empty.
  if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
  ResetBuffer();
  if (GetStatus() == 0) Refill();
  return 0;
}

// The file stands behind the last buffered byte, so the unread part is taken off. In a binary file
// at 1024 with 512 valid bytes and 10 consumed, the result is 1024 - 512 + 10 = 522.
std::int32_t zbsInFileStream::Tell() {
  return m_file.Tell() - static_cast<std::int32_t>(valid()) + static_cast<std::int32_t>(position());
}

zbsStatus zbsInFileStream::GetPath(zbsString& out) { return m_file.GetFullPath(out); }

std::uint32_t zbsInFileStream::ReadDevice(std::uint8_t* buffer, std::uint32_t length) {
  std::uint32_t count = 0;
  zbsStatus st = m_file.ReadExact(buffer, length, &count);
  // A short read at the end is no failure yet: 146 shows once the bytes that
  // were read have been consumed.
  if (st != 0 && !(st == zbs::kEndOfFile && count > 0) && GetStatus() == 0) SetStatus(st);
  return count;
}

zbsStatus zbsInFileStream::WriteDevice(const std::uint8_t*, std::uint32_t) {
  if (GetStatus() == 0) SetStatus(zbs::kWriteFailed);
  return zbs::kWriteFailed;
}

// Does not move the position. A stored byte can also be 255, so only the status tells it from the
// end of input.
std::uint8_t zbsInFileStream::PeekByte() {
  if (position() >= valid() && GetStatus() == 0) Refill();
  if (GetStatus() == zbs::kEndOfFile || position() >= valid()) return 255;
  return buffer()[position()];
}

// --- output ---------------------------------------------------------------------

zbsOutFileStream::zbsOutFileStream(zbsStatus* status, const char* path, std::uint32_t mode,
                                   std::uint16_t openCode)
    : zbsStream(status, mode | kOutput) {
  if (GetStatus() != 0) return;
  zbsStatus st = 0;
  zbsPath p(&st, path);
  if (st != 0) {
    SetStatus(st);
    Fail(status, st);
    return;
  }
  Open(status, p, openCode);
}

zbsOutFileStream::zbsOutFileStream(zbsStatus* status, const zbsPath& path, std::uint32_t mode,
                                   std::uint16_t openCode)
    : zbsStream(status, mode | kOutput) {
  if (GetStatus() != 0) return;
  Open(status, path, openCode);
}

void zbsOutFileStream::Open(zbsStatus* status, const zbsPath& path, std::uint16_t openCode) {
  zbsStatus st = zbs::TryStatus([&] {
    zbsStatus set = m_file.SetPath(path);
    return set != 0 ? set : m_file.Open(openCode, IsBinary());
  });
  // Skipped after a failed open, so that the open's own error is the one reported.
  if (st == 0) st = Flush();
  if (st != 0) {
    SetStatus(st);
    Fail(status, st);
  }
}

// The buffer has to go out here: once the base destructor runs, m_file and this class's
// WriteDevice are gone.
zbsOutFileStream::~zbsOutFileStream() {
  if (m_file.IsOpen()) {
    WriteBufferOut();
    (void)m_file.Close();  // a caller that cares closes first
  }
}

zbsStatus zbsOutFileStream::Seek(std::int32_t offset) {
  // Pending bytes belong at the old position, so they go out before the file moves.
  WriteBufferOut();
  zbsStatus st = m_file.Seek(offset, zbsFile::kFromStart);
  if (st != 0) return st;
  if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
  ResetBuffer();
  return 0;
}

std::int32_t zbsOutFileStream::Tell() {
  WriteBufferOut();
  if (IsText() && m_file.Flush() != 0 && GetStatus() == 0) SetStatus(zbs::kWriteFailed);
  return m_file.Tell();
}

zbsStatus zbsOutFileStream::GetPath(zbsString& out) { return m_file.GetFullPath(out); }

void zbsOutFileStream::Sync() { (void)Flush(); }  // the stream keeps the status

std::uint32_t zbsOutFileStream::ReadDevice(std::uint8_t*, std::uint32_t) {
  if (GetStatus() == 0) SetStatus(zbs::kReadFailed);
  return 0;
}

zbsStatus zbsOutFileStream::WriteDevice(const std::uint8_t* data, std::uint32_t length) {
  zbsStatus st = m_file.Write(data, length);
  if (st != 0 && GetStatus() == 0) SetStatus(st);
  return st;
}

zbsStatus zbsOutFileStream::Flush() {
  WriteBufferOut();
  // A stream already in error leaves the file unflushed and returns its earlier status.
  if (GetStatus() == 0 && m_file.Flush() != 0) SetStatus(zbs::kWriteFailed);
  return GetStatus();
}

zbsStatus zbsOutFileStream::SyncToDisk() {
  (void)Flush();  // the stream keeps the status, tested next
  if (GetStatus() == 0 && m_file.SyncToDisk() != 0) SetStatus(zbs::kWriteFailed);
  return GetStatus();
}
