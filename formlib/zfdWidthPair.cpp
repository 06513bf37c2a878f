/*
 * Copies width-pair elements out of block data once Accept has agreed to their full size, and
 * sizes a table through an unbound element.
 */
#include "formlib/zfdWidthPair.h"

void zfdWidthPair::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) {
    m_first = 0;
    m_second = 0;
    m_byte = kUnboundByte;
    return;
  }
  if (m_width == 1) {
    m_first = address[0];
    m_second = address[1];
  } else {
    m_first = zfdReadWord(address);
    m_second = zfdReadWord(address + 2);
  }
  // The byte follows both numbers, at offset 2 for width 1 and 4 for width 2.
  m_byte = address[2 * m_width];
}

std::uint32_t zfdWidthPairTable::GetSize() {
  zfdWidthPair element(m_width);
  return zfdFixedTable::GetSize(element);
}
