// A reader of bytes in memory that never reads past their end: words in
// either byte order, counted and zero-ended texts, raw spans. Every reader
// of outside input that holds its bytes in memory (resources, filing
// replies, imported files) reads through it.
//
// A read that would run past the end delivers nothing, leaves the position
// where it was, answers false and sets the reader's status (kReadFailed);
// later reads keep failing, so a caller may read a whole record and look at
// GetStatus once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/status.h"

enum class zbsByteOrder : std::uint8_t {
  kLittle,  // least significant byte first
  kBig,     // most significant byte first
};

class zbsByteReader {
 public:
  explicit zbsByteReader(std::span<const std::uint8_t> data, zbsByteOrder order = zbsByteOrder::kLittle)
      : m_data(data), m_order(order) {}

  // kOk, kReadFailed once a read ran past the end, kNoMemory once a text
  // could not be held.
  ZBS_NODISCARD zbsStatus GetStatus() const { return m_status; }
  bool Ok() const { return m_status == zbs::kOk; }
  zbsByteOrder GetOrder() const { return m_order; }
  void SetOrder(zbsByteOrder order) { m_order = order; }

  std::size_t Size() const { return m_data.size(); }
  std::size_t Pos() const { return m_pos; }
  std::size_t Left() const { return m_data.size() - m_pos; }
  std::span<const std::uint8_t> Data() const { return m_data; }

  bool Seek(std::size_t pos);
  bool Skip(std::size_t n);
  // Moves to the next multiple of `unit` from the start (never past the end).
  bool Align(std::size_t unit);

  bool U8(std::uint8_t* v);
  bool U16(std::uint16_t* v);
  bool I16(std::int16_t* v);
  bool U32(std::uint32_t* v);
  bool I32(std::int32_t* v);
  // The next n bytes (empty for n 0 or on overrun).
  std::span<const std::uint8_t> Bytes(std::size_t n);

  // Texts of 8-bit characters: after a one-byte or a two-byte length, or
  // ended by a zero byte (the zero is read, not kept).
  bool CountedText8(std::string* out);
  bool CountedText16(std::string* out);
  bool ZeroText(std::string* out);
  // A UTF-16 text in the reader's byte order ended by a zero unit, as UTF-8.
  bool ZeroTextUtf16(std::string* out);

 private:
  bool Fail(zbsStatus status);
  bool Take(std::size_t n, const std::uint8_t** at);

  std::span<const std::uint8_t> m_data;
  zbsByteOrder m_order;
  std::size_t m_pos = 0;
  zbsStatus m_status = zbs::kOk;
};
