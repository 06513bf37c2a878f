// Rich text: the body of code term kind 9.
//
// Stored form: 16-bit stored length L, 16-bit working length M, when L is
// 255 or more six 16-bit capacity hints, then L bytes of stored text (the
// working text itself, or a packed form of it).
#pragma once

#include <cstdint>

#include "formlib/zfdBlockItem.h"

class zfdTermKind9Body : public zfdBlockItem {
 public:
  zfdTermKind9Body() = default;
  zfdTermKind9Body(const zfdTermKind9Body&) = delete;
  zfdTermKind9Body& operator=(const zfdTermKind9Body&) = delete;

  void Bind(const std::uint8_t* address, const std::uint8_t* end) override;
  // L + 4, or L + 16 when L >= 255; 0 while unbound.
  std::uint32_t GetSize() const override;

  std::uint16_t GetStoredLength() const { return m_storedLength; }
  std::uint16_t GetWorkingLength() const { return m_workingLength; }
  const std::uint8_t* GetStoredText() const { return m_stored; }

 private:
  const std::uint8_t* m_stored = nullptr;
  std::uint16_t m_storedLength = 0;
  std::uint16_t m_workingLength = 0;
};
