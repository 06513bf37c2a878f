// Pairs of numbers whose width (one byte or a 16-bit word) is set by the
// table that holds them, as the layout tables of page layouts store them.
//
// Element: a first number, a second number (each w bytes: a byte, or a 16-bit
// little-endian word), then one byte; 2w + 1 bytes in all.
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdRecordTable.h"

class zfdWidthPair : public zfdBlockItem {
 public:
  static constexpr std::uint16_t kTypeId = 2003;
  // The byte an unbound element answers.
  static constexpr std::uint8_t kUnboundByte = 197;

  // Width 1 reads one-byte numbers; any other width reads 16-bit words.
  explicit zfdWidthPair(std::uint16_t width) : m_width(width == 1 ? 1 : 2) {}

  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::uint32_t GetSize() const override { return 2u * m_width + 1; }
  // Copies the two numbers and the byte. An element that does not fit
  // before `end` leaves the item unbound with zero numbers and the byte 197.
  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;

  std::uint16_t GetWidth() const { return m_width; }
  std::uint16_t GetFirst() const { return m_first; }
  std::uint16_t GetSecond() const { return m_second; }
  std::uint8_t GetByte() const { return m_byte; }

 private:
  std::uint16_t m_width;
  std::uint16_t m_first = 0;
  std::uint16_t m_second = 0;
  std::uint8_t m_byte = kUnboundByte;
};

// A fixed table (little-endian count) of width pairs of one width.
class zfdWidthPairTable : public zfdFixedTable {
 public:
  explicit zfdWidthPairTable(std::uint16_t width) : m_width(width == 1 ? 1 : 2) {}
  using zfdFixedTable::GetSize;
  // 2 + the count times the element size of the table's width.
  std::uint32_t GetSize();
  std::uint16_t GetWidth() const { return m_width; }
  // An unbound element of the table's width.
  zfdWidthPair MakeElement() const { return zfdWidthPair(m_width); }

 private:
  std::uint16_t m_width;
};
