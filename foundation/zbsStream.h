// zbsStream: the buffered byte stream under every file the program reads or
// writes.
//
// A stream is text or binary, and input or output. Binary integers are
// written most significant byte first whatever the host; text-mode integers
// are written as decimal characters with no separators and read back as
// decimal tokens. The stream keeps a sticky status of its own: once it is
// non-zero every later Put and Get does nothing, so a caller writes or reads a
// whole record and tests the status once.
//
// Input streams report end of input (146) as soon as the last byte of the
// device has been consumed: the read that delivers the final value of a file
// also reports kEndOfFile, and readers treat kEndOfFile as the normal end.
//
// Derived streams supply the device: Seek, Tell, ReadDevice and WriteDevice.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"

class zbsString;

// A run of bytes handed to PutBlock / GetBlock. GetBlock treats `length` as
// the number of bytes wanted and replaces it by the number delivered.
struct zbsBlock {
  std::uint32_t length = 0;
  void* data = nullptr;
};

class zbsStream {
 public:
  // Mode flags.
  static constexpr std::uint32_t kText = 0x01;
  static constexpr std::uint32_t kBinary = 0x02;
  static constexpr std::uint32_t kInput = 0x04;
  static constexpr std::uint32_t kOutput = 0x08;
  static constexpr std::uint32_t kOwnsBuffer = 0x10;
  static constexpr std::uint32_t kCallerBuffer = 0x20;

  static constexpr std::uint32_t kBufferSize = 2048;
  // Number tokens of this many characters or more are refused with 115.
  static constexpr std::uint32_t kScratchSize = 80;

  // A stream with its own 2048-byte buffer. When the buffer cannot be had,
  // both the caller's status and the stream's become 3. When *status is
  // already non-zero the stream takes that status and stays unusable.
  zbsStream(zbsStatus* status, std::uint32_t mode);
  // A stream working in the caller's buffer of `size` bytes, which must
  // outlive the stream.
  zbsStream(std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode);
  virtual ~zbsStream();

  zbsStream(const zbsStream&) = delete;
  zbsStream& operator=(const zbsStream&) = delete;

  // --- device operations -------------------------------------------------
  // Moves to `offset` bytes from the start of the device.
  ZBS_NODISCARD virtual zbsStatus Seek(std::int32_t offset) = 0;
  // The logical position in the device.
  virtual std::int32_t Tell() = 0;
  // The device's path; 4 for a stream without one.
  ZBS_NODISCARD virtual zbsStatus GetPath(zbsString& out);
  // Input: refills the buffer from the device. Output: writes the buffered
  // bytes to the device.
  virtual void Sync();
  // Reads up to `length` bytes from the device; returns the count read.
  virtual std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) = 0;
  // ReadDevice with the count stored in *count; returns the stream status.
  ZBS_NODISCARD virtual zbsStatus ReadDeviceStatus(std::uint8_t* buffer, std::uint32_t length,
                                     std::uint32_t* count);
  // Writes `length` bytes to the device; returns 0 or a failure status.
  ZBS_NODISCARD virtual zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) = 0;
  // Stores one byte, writing the buffer out first when it is full.
  virtual void PutByte(std::uint8_t byte);
  // Takes the next byte, refilling as needed; 0 when nothing is left.
  virtual std::uint8_t GetByte();
  // The next byte without consuming it (no refill here).
  virtual std::uint8_t PeekByte();

  // --- typed output --------------------------------------------------------
  // Each does nothing unless this is an output stream in text or binary mode
  // whose status is 0.
  zbsStream& PutChar(std::uint8_t c);
  zbsStream& PutShort(std::int16_t v);
  zbsStream& PutUShort(std::uint16_t v);
  zbsStream& PutInt(std::int32_t v);
  zbsStream& PutUInt(std::uint32_t v);
  zbsStream& PutLong(std::int32_t v);
  zbsStream& PutULong(std::uint32_t v);
  // The characters of a zero-terminated text: no terminator, no length.
  zbsStream& PutText(const char* text);
  // Raw bytes; binary mode only (status 4 in text mode).
  zbsStream& PutBlock(const zbsBlock& block);
  zbsStream& PutBlock(const void* data, std::uint32_t length);

  // --- typed input ---------------------------------------------------------
  // Each does nothing unless this is an input stream whose status is 0. In
  // binary mode a value cut short by the end of the device is not delivered
  // and sets kReadFailed; in text mode numbers are decimal tokens (kNoDigits no digits,
  // 115 token too long).
  zbsStream& GetChar(char* out);
  zbsStream& GetChar(std::uint8_t* out);
  zbsStream& GetShort(std::int16_t* out);
  zbsStream& GetUShort(std::uint16_t* out);
  zbsStream& GetInt(std::int32_t* out);
  zbsStream& GetUInt(std::uint32_t* out);
  zbsStream& GetLong(std::int32_t* out);
  zbsStream& GetULong(std::uint32_t* out);
  // Binary only: up to block->length bytes, first from the buffer, then
  // straight from the device; block->length becomes the count delivered.
  zbsStream& GetBlock(zbsBlock* block);

  // Binary input: the unread bytes already in the buffer (none when the
  // stream cannot be read), for a parser that reads them in place; it then
  // passes what it used to SkipBuffered (at most what GetBuffered gave),
  // which refills like the typed reads do.
  std::uint32_t GetBuffered(const std::uint8_t** data) const;
  void SkipBuffered(std::uint32_t count);

  // Reads up to the next line end ('\n' or '\r', consumed, not stored) and
  // keeps at most size - 1 characters, always terminating when size > 0.
  // Returns the number of characters stored.
  std::uint32_t ReadLine(char* buffer, std::uint32_t size);
  void SkipLine();

  // --- state ---------------------------------------------------------------
  ZBS_NODISCARD zbsStatus GetStatus() const { return status_; }
  std::uint32_t GetMode() const { return mode_; }
  bool IsText() const { return (mode_ & kText) != 0; }
  bool IsBinary() const { return (mode_ & kBinary) != 0; }
  bool IsInput() const { return (mode_ & kInput) != 0; }
  bool IsOutput() const { return (mode_ & kOutput) != 0; }
  // True when the last typed Get delivered its value (for GetBlock: at least
  // one byte), including a value that arrived together with 146.
  bool LastGetDelivered() const { return delivered_; }

 protected:
  void SetStatus(zbsStatus s) { status_ = s; }
  // Takes the next byte into *out; false when nothing could be taken.
  bool NextByte(std::uint8_t* out);
  // Writes the bytes before the position to the device and rewinds the
  // buffer; a refused write sets kWriteFailed unless the device already set a status.
  void WriteBufferOut();
  // Reads a fresh buffer from the device; kEndOfFile when nothing came.
  void Refill();
  // Empties the buffer (input: nothing valid, next read refills).
  void ResetBuffer();

  std::uint8_t* buffer() { return buffer_; }
  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t valid() const { return size_; }
  std::uint32_t position() const { return position_; }

 private:
  bool CanPut() const;
  bool CanGet() const;
  void PutFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void PutBigEndian(std::uint32_t value, int bytes);
  // Reads `bytes` bytes big-endian; false (and 119 unless another failure
  // was already set) when the device ran out part-way.
  bool GetBigEndian(std::uint32_t* value, int bytes);
  // Collects a decimal token into the scratch and converts it; false when
  // no value is delivered.
  bool GetToken(bool is_signed, long long* value);

  std::uint32_t mode_ = 0;
  zbsStatus status_ = 0;
  bool delivered_ = false;
  std::unique_ptr<std::uint8_t[]> owned_;
  std::uint8_t* buffer_ = nullptr;
  std::uint32_t capacity_ = 0;  // bytes the buffer holds
  std::uint32_t size_ = 0;      // output: capacity; input: valid bytes
  std::uint32_t position_ = 0;  // next byte in the buffer
  char scratch_[kScratchSize] = {};
};

// The value of 2 or 4 bytes in memory, most significant first.
std::uint16_t ReadBigEndian16(const void* bytes);
std::uint32_t ReadBigEndian32(const void* bytes);
