// File streams: a zbsFile behind the buffered stream.
//
// zbsInFileStream opens its file for reading (others may read) and fills the
// buffer at once, so an empty file shows 146 right after construction and a
// missing one 117. zbsOutFileStream opens with the caller's open code. Both
// are binary when the mode has zbsStream::kBinary, else text (see zbsFile for
// line ends).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsStream.h"

class zbsPath;
class zbsString;

class zbsInFileStream : public zbsStream {
 public:
  // Open failures (117 missing, 113 refused, ...) go into *status and the
  // stream's status; end of input found by the first fill only into the
  // stream's status.
  zbsInFileStream(zbsStatus* status, const char* path, std::uint32_t mode);
  zbsInFileStream(zbsStatus* status, const zbsPath& path, std::uint32_t mode);
  ~zbsInFileStream() override;

  // Moves the read position and refills; a successful seek clears 146. A
  // failed seek is returned, not stored.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  // The logical read position.
  std::int32_t Tell() override;
  ZBS_NODISCARD zbsStatus GetPath(zbsString& out) override;
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override;
  // Input only: sets 107.
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;
  // Refills when the buffer is used up; 255 when nothing is left.
  std::uint8_t PeekByte() override;

  // 1 when, at construction, the file could not have been opened for writing
  // (it did not exist or was read-only), else 0.
  std::uint16_t GetAccessResult() const { return m_notWritable; }
  // The size of the open file, or from its directory entry.
  std::uint32_t GetFileSize() { return m_file.GetSize(); }
  zbsFile& GetFile() { return m_file; }

 private:
  void Open(zbsStatus* status, const zbsPath& path);

  zbsFile m_file;
  std::uint16_t m_notWritable = 1;
};

class zbsOutFileStream : public zbsStream {
 public:
  // Opens the file with `openCode` (zbsFile::kCreate and so on); failures go
  // into *status and the stream's status.
  zbsOutFileStream(zbsStatus* status, const char* path, std::uint32_t mode, std::uint16_t openCode);
  zbsOutFileStream(zbsStatus* status, const zbsPath& path, std::uint32_t mode,
                   std::uint16_t openCode);
  // Writes out what is still buffered (when the status is 0) and closes the
  // file. A writer that needs to know the outcome calls Flush first.
  ~zbsOutFileStream() override;

  // Writes the buffer out, then moves; a successful seek clears 146.
  ZBS_NODISCARD zbsStatus Seek(std::int32_t offset) override;
  // Writes the buffer out (text: and flushes the file), then the position.
  std::int32_t Tell() override;
  ZBS_NODISCARD zbsStatus GetPath(zbsString& out) override;
  // Flush.
  void Sync() override;
  // Output only: sets kReadFailed, reads nothing.
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override;
  ZBS_NODISCARD zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override;

  // Writes the buffer out and flushes the file (kWriteFailed when that fails);
  // returns the stream's status.
  ZBS_NODISCARD zbsStatus Flush();
  // Flush, then force the file's data to the disk.
  ZBS_NODISCARD zbsStatus SyncToDisk();
  zbsFile& GetFile() { return m_file; }

 private:
  void Open(zbsStatus* status, const zbsPath& path, std::uint16_t openCode);

  zbsFile m_file;
};
