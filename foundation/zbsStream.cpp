/*
 * Moves bytes between typed reads or writes and a device that a derived class supplies, through
 * one buffer. Number and text puts test CanPut, form big-endian bytes or decimal text and feed
 * PutByte, which calls Sync when the buffer is full; number gets test CanGet and pull from
 * NextByte, which calls Refill when the buffer runs dry. position_ and size_ serve both
 * directions: size_ is the whole capacity for output and the count of valid bytes for input.
 * Output still buffered reaches the device only through Sync or WriteBufferOut.
 */
#include "foundation/zbsStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/alloc.h"

// The ownership flags are set here whatever the caller passed. On both early returns buffer_ stays
// null, which the buffer methods test before touching it.
zbsStream::zbsStream(zbsStatus* status, std::uint32_t mode)
    : mode_((mode & ~kCallerBuffer) | kOwnsBuffer) {
  if (status != nullptr && *status != 0) {
    status_ = *status;
    return;
  }
  owned_ = zbs::NewArray<std::uint8_t>(status, kBufferSize);
  if (!owned_) {
    status_ = zbs::kNoMemory;
    if (status != nullptr) *status = zbs::kNoMemory;
    return;
  }
  buffer_ = owned_.get();
  capacity_ = kBufferSize;
  // Output starts with size_ at the capacity, so PutByte first flushes after 2048 bytes; input
  // starts at 0, so the first NextByte goes straight to Refill.
  size_ = IsOutput() ? capacity_ : 0;
}

zbsStream::zbsStream(std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode)
    : mode_((mode & ~kOwnsBuffer) | kCallerBuffer) {
  if (buffer == nullptr || size == 0) {
    status_ = zbs::kNoMemory;
    return;
  }
  buffer_ = buffer;
  capacity_ = size;
  size_ = IsOutput() ? capacity_ : 0;
}

// Nothing is flushed here: the derived part, and with it WriteDevice, is already gone when this
// runs, so a buffered tail has to be written out earlier.
zbsStream::~zbsStream() = default;

zbsStatus zbsStream::GetPath(zbsString&) { return zbs::kNotSupported; }

void zbsStream::Sync() {
  if (IsInput())
    Refill();
  else
    WriteBufferOut();
}

zbsStatus zbsStream::ReadDeviceStatus(std::uint8_t* buffer, std::uint32_t length,
                                      std::uint32_t* count) {
  std::uint32_t n = ReadDevice(buffer, length);
  if (count != nullptr) *count = n;
  return status_;
}

void zbsStream::PutByte(std::uint8_t byte) {
  if (buffer_ == nullptr) return;
  if (position_ >= size_) Sync();
  if (position_ >= capacity_) return;  // a device that left the buffer full
  buffer_[position_++] = byte;
}

std::uint8_t zbsStream::GetByte() {
  std::uint8_t b = 0;
  return NextByte(&b) ? b : 0;
}

std::uint8_t zbsStream::PeekByte() {
  if (buffer_ == nullptr || position_ >= size_) return 0;
  return buffer_[position_];
}

// Callers must go by the result, not by status_. When the last byte is taken, the refill finds
// nothing and sets kEndOfFile, yet the call returns true; the next call stops at the status test
// and returns false.
bool zbsStream::NextByte(std::uint8_t* out) {
  if (status_ != 0 || buffer_ == nullptr) return false;
  if (position_ >= size_) Refill();
  if (status_ != 0 || position_ >= size_) return false;
  *out = buffer_[position_++];
  // Refill at once so that the end of input shows with the last byte.
  if (position_ >= size_) Refill();
  return true;
}

void zbsStream::Refill() {
  if (buffer_ == nullptr) return;
  std::uint32_t n = ReadDevice(buffer_, capacity_);
  // The count comes from the derived class; the clamp keeps size_ within the buffer whatever it
  // returns.
  if (n > capacity_) n = capacity_;
  size_ = n;
  position_ = 0;
  // An empty read becomes end of input only if the device set no status of its own, so a device
  // failure is not hidden behind kEndOfFile.
  if (n == 0 && status_ == 0) status_ = zbs::kEndOfFile;
}

void zbsStream::WriteBufferOut() {
  if (buffer_ == nullptr) return;
  if (position_ > 0 && status_ == 0) {
    zbsStatus rc = WriteDevice(buffer_, position_);
    // Running out of memory is told as such; any other device failure is a
    // failed write.
    if (rc != 0 && status_ == 0) status_ = rc == zbs::kNoMemory ? rc : zbs::kWriteFailed;
  }
  // Rewound even when the write failed: the bytes are dropped, but a put under way, such as a
  // half-stored number, still finds room.
  position_ = 0;
}

void zbsStream::ResetBuffer() {
  position_ = 0;
  size_ = IsOutput() ? capacity_ : 0;
}

// --- output -------------------------------------------------------------------

bool zbsStream::CanPut() const {
  return status_ == 0 && buffer_ != nullptr && IsOutput() && (mode_ & (kText | kBinary)) != 0;
}

// vsnprintf returns the length the full text would need, or a negative value on error. The loop
// therefore stops at the 79 characters scratch_ can hold, and a negative n stores nothing.
void zbsStream::PutFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(scratch_, sizeof scratch_, format, args);
  va_end(args);
  for (int i = 0; i < n && i < static_cast<int>(sizeof scratch_) - 1; ++i)
    PutByte(static_cast<std::uint8_t>(scratch_[i]));
}

// Shifts from the top byte down: 0x12345678 with bytes 4 uses shifts 24, 16, 8 and 0 and stores 12
// 34 56 78. With bytes 2 only the low 16 bits are written.
void zbsStream::PutBigEndian(std::uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
    PutByte(static_cast<std::uint8_t>(value >> shift));
}

zbsStream& zbsStream::PutChar(std::uint8_t c) {
  if (CanPut()) PutByte(c);
  return *this;
}

zbsStream& zbsStream::PutShort(std::int16_t v) {
  if (!CanPut()) return *this;
  if (IsBinary())
    PutBigEndian(static_cast<std::uint16_t>(v), 2);
  else
    PutFormatted("%hd", v);
  return *this;
}

zbsStream& zbsStream::PutUShort(std::uint16_t v) {
  if (!CanPut()) return *this;
  if (IsBinary())
    PutBigEndian(v, 2);
  else
    PutFormatted("%hu", v);
  return *this;
}

zbsStream& zbsStream::PutInt(std::int32_t v) {
  if (!CanPut()) return *this;
  if (IsBinary())
    PutBigEndian(static_cast<std::uint32_t>(v), 4);
  else
    PutFormatted("%d", v);
  return *this;
}

zbsStream& zbsStream::PutUInt(std::uint32_t v) {
  if (!CanPut()) return *this;
  if (IsBinary())
    PutBigEndian(v, 4);
  else
    PutFormatted("%u", v);
  return *this;
}

zbsStream& zbsStream::PutLong(std::int32_t v) { return PutInt(v); }

zbsStream& zbsStream::PutULong(std::uint32_t v) { return PutUInt(v); }

zbsStream& zbsStream::PutText(const char* text) {
  if (!CanPut() || text == nullptr) return *this;
  for (const char* p = text; *p != '\0'; ++p) PutByte(static_cast<std::uint8_t>(*p));
  return *this;
}

zbsStream& zbsStream::PutBlock(const void* data, std::uint32_t length) {
  if (!CanPut()) return *this;
  if (!IsBinary()) {
    status_ = zbs::kNotSupported;
    return *this;
  }
  if (length == 0 || data == nullptr) return *this;
  if (length > capacity_) {
    // Larger than the whole buffer: flush what is buffered, then write the
    // block straight to the device.
    if (position_ > 0) WriteBufferOut();
    if (status_ != 0) return *this;
    zbsStatus rc = WriteDevice(static_cast<const std::uint8_t*>(data), length);
    if (rc != 0 && status_ == 0) status_ = rc;
    return *this;
  }
  // The block is no larger than the buffer here, so one flush makes enough room. With capacity
  // 2048 and position 2000, a block of 100 exceeds the 48 free; the 2000 bytes are written and the
  // block lands at offset 0.
  if (length > size_ - position_) WriteBufferOut();
  if (status_ != 0) return *this;
  std::memcpy(buffer_ + position_, data, length);
  position_ += length;
  return *this;
}

zbsStream& zbsStream::PutBlock(const zbsBlock& block) { return PutBlock(block.data, block.length); }

// --- input --------------------------------------------------------------------

std::uint32_t zbsStream::GetBuffered(const std::uint8_t** data) const {
  *data = nullptr;
  // There is no refill here, so a fresh stream gives 0 until a typed read has filled the buffer.
  // The pointer holds only until the next refill, which overwrites the same memory.
  if (!CanGet() || !IsBinary() || position_ >= size_) return 0;
  *data = buffer_ + position_;
  return size_ - position_;
}

void zbsStream::SkipBuffered(std::uint32_t count) {
  if (!CanGet() || !IsBinary() || position_ >= size_ || count == 0) return;
  position_ += std::min(count, size_ - position_);
  // As NextByte: the end of input shows with the last byte taken.
  if (position_ >= size_) Refill();
}

bool zbsStream::CanGet() const { return status_ == 0 && buffer_ != nullptr && IsInput(); }

bool zbsStream::GetBigEndian(std::uint32_t* value, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    std::uint8_t b = 0;
    if (!NextByte(&b)) {
      // Nothing at all is the plain end of input; a value cut part-way by the
      // end of the device is a short read, not a value.
      if (i > 0 && status_ == zbs::kEndOfFile) status_ = zbs::kReadFailed;
      return false;
    }
    v = (v << 8) | b;
  }
  *value = v;
  return true;
}

// Leading blanks are not skipped: the token must start at the current byte. A '-' is taken only as
// the first character of a signed token. End of input after a digit ends the loop but still
// delivers the number.
bool zbsStream::GetToken(bool is_signed, long long* value) {
  std::uint32_t n = 0;
  bool has_digit = false;
  while (status_ == 0) {
    if (position_ >= size_) {
      Refill();
      if (status_ != 0) break;
    }
    char c = static_cast<char>(buffer_[position_]);
    bool fits = std::isdigit(static_cast<unsigned char>(c)) != 0 || (is_signed && n == 0 && c == '-');
    if (!fits) break;  // left in the stream for the caller
    // One place stays free for the terminator: 79 characters fit, and one more sets
    // kNumberTooLong.
    if (n == kScratchSize - 1) {
      status_ = zbs::kNumberTooLong;
      break;
    }
    std::uint8_t b = 0;
    NextByte(&b);
    scratch_[n++] = c;
    has_digit = has_digit || c != '-';
  }
  scratch_[n] = '\0';
  if (!has_digit) {
    // End of input before any character keeps its own status; a lone '-' or a first character that
    // does not fit becomes kNoDigits.
    if (status_ == 0 || n > 0) status_ = zbs::kNoDigits;
    return false;
  }
  // Converted as a 32-bit strtol / strtoul would: out-of-range tokens
  // saturate, and shorter targets keep the low bits.
  if (is_signed) {
    // Parsed in 64 bits so that the clamp can see the excess: "3000000000" gives 2147483647. For
    // GetShort, "99999" is 0x1869F, of which 0x869F is kept, giving -31073.
    long long v = std::strtoll(scratch_, nullptr, 10);
    *value = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
  } else {
    unsigned long long v = std::strtoull(scratch_, nullptr, 10);
    *value = static_cast<long long>(std::min<unsigned long long>(v, UINT32_MAX));
  }
  return true;
}

// delivered_ is cleared first, so a refused read is not taken for the success of an earlier one.
// With a null out the byte is still consumed.
zbsStream& zbsStream::GetChar(std::uint8_t* out) {
  delivered_ = false;
  std::uint8_t b = 0;
  if (CanGet() && NextByte(&b)) {
    delivered_ = true;
    if (out != nullptr) *out = b;
  }
  return *this;
}

zbsStream& zbsStream::GetChar(char* out) {
  std::uint8_t b = 0;
  GetChar(&b);
  if (delivered_ && out != nullptr) *out = static_cast<char>(b);
  return *this;
}

zbsStream& zbsStream::GetShort(std::int16_t* out) {
  delivered_ = false;
  if (!CanGet()) return *this;
  if (IsBinary()) {
    std::uint32_t v = 0;
    if ((delivered_ = GetBigEndian(&v, 2)) && out) *out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  } else {
    long long v = 0;
    if ((delivered_ = GetToken(true, &v)) && out) *out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  }
  return *this;
}

zbsStream& zbsStream::GetUShort(std::uint16_t* out) {
  delivered_ = false;
  if (!CanGet()) return *this;
  if (IsBinary()) {
    std::uint32_t v = 0;
    if ((delivered_ = GetBigEndian(&v, 2)) && out) *out = static_cast<std::uint16_t>(v);
  } else {
    long long v = 0;
    if ((delivered_ = GetToken(false, &v)) && out) *out = static_cast<std::uint16_t>(v);
  }
  return *this;
}

zbsStream& zbsStream::GetInt(std::int32_t* out) {
  delivered_ = false;
  if (!CanGet()) return *this;
  if (IsBinary()) {
    std::uint32_t v = 0;
    if ((delivered_ = GetBigEndian(&v, 4)) && out) *out = static_cast<std::int32_t>(v);
  } else {
    long long v = 0;
    if ((delivered_ = GetToken(true, &v)) && out) *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  return *this;
}

zbsStream& zbsStream::GetUInt(std::uint32_t* out) {
  delivered_ = false;
  if (!CanGet()) return *this;
  if (IsBinary()) {
    std::uint32_t v = 0;
    if ((delivered_ = GetBigEndian(&v, 4)) && out) *out = v;
  } else {
    long long v = 0;
    if ((delivered_ = GetToken(false, &v)) && out) *out = static_cast<std::uint32_t>(v);
  }
  return *this;
}

zbsStream& zbsStream::GetLong(std::int32_t* out) { return GetInt(out); }

zbsStream& zbsStream::GetULong(std::uint32_t* out) { return GetUInt(out); }

zbsStream& zbsStream::GetBlock(zbsBlock* block) {
  delivered_ = false;
  if (!CanGet() || block == nullptr) return *this;
  if (!IsBinary()) {
    status_ = zbs::kNotSupported;
    return *this;
  }
  std::uint32_t want = block->length;
  block->length = 0;
  if (want == 0 || block->data == nullptr) return *this;
  auto* dest = static_cast<std::uint8_t*>(block->data);
  std::uint32_t avail = size_ > position_ ? size_ - position_ : 0;
  std::uint32_t take = avail < want ? avail : want;
  std::memcpy(dest, buffer_ + position_, take);
  position_ += take;
  std::uint32_t delivered = take;
  // The rest bypasses the buffer, which is used up by now, so the next typed read refills behind
  // it. With 300 wanted and 100 buffered, the device is asked for 200; if 150 come, length becomes
  // 250.
  if (delivered < want) {
    std::uint32_t n = ReadDevice(dest + delivered, want - delivered);
    if (n > want - delivered) n = want - delivered;
    delivered += n;
  }
  block->length = delivered;
  delivered_ = delivered > 0;
  return *this;
}

// Characters beyond size - 1 are consumed and dropped: with size 5, "abcdefg\n" stores "abcd" and
// returns 4. A null buffer consumes the line and returns 0.
std::uint32_t zbsStream::ReadLine(char* buffer, std::uint32_t size) {
  std::uint32_t stored = 0;
  if (CanGet()) {
    std::uint8_t c = 0;
    while (NextByte(&c)) {
      if (c == '\n' || c == '\r') break;
      if (buffer != nullptr && size > 0 && stored < size - 1) buffer[stored++] = static_cast<char>(c);
    }
  }
  if (buffer != nullptr && size > 0) buffer[stored] = '\0';
  return stored;
}

void zbsStream::SkipLine() {
  char one[1];
  ReadLine(one, sizeof one);
}

std::uint16_t ReadBigEndian16(const void* bytes) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t ReadBigEndian32(const void* bytes) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // Each byte is widened before its shift, because as an int a top byte of 0x80 or more would
  // reach the sign bit. Reading byte by byte also puts no alignment demand on the pointer.
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
