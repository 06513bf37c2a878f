#include "formlib/zfdTermKind9Body.h"

void zfdTermKind9Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_stored = nullptr;
  m_storedLength = m_workingLength = 0;
  if (!Fits(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint16_t stored = zfdReadWord(address);
  const std::uint32_t header = stored >= 255 ? 16 : 4;
  if (!Accept(address, end, std::uint64_t{header} + stored)) return;
  m_storedLength = stored;
  m_workingLength = zfdReadWord(address + 2);
  m_stored = address + header;
}

std::uint32_t zfdTermKind9Body::GetSize() const {
  if (!IsBound()) return 0;
  return std::uint32_t{m_storedLength} + (m_storedLength >= 255 ? 16 : 4);
}
