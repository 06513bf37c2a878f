// Private to winres: a little-endian reader bounded by its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/zbsResFile.h"

class wrReader {
 public:
  explicit wrReader(std::span<const std::uint8_t> data) : m_data(data) {}

  std::size_t Pos() const { return m_pos; }
  std::size_t Left() const { return m_data.size() - m_pos; }
  bool Seek(std::size_t pos) {
    if (pos > m_data.size()) return false;
    m_pos = pos;
    return true;
  }
  bool Skip(std::size_t n) { return n <= Left() && Seek(m_pos + n); }
  // Moves to the next multiple of 4 from the start of the data.
  bool Align4() { return Seek(std::min(m_data.size(), (m_pos + 3) & ~static_cast<std::size_t>(3))); }

  bool U8(std::uint8_t* v) {
    if (Left() < 1) return false;
    *v = m_data[m_pos++];
    return true;
  }
  bool U16(std::uint16_t* v) {
    if (Left() < 2) return false;
    *v = static_cast<std::uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return true;
  }
  bool I16(std::int16_t* v) {
    std::uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<std::int16_t>(u);
    return true;
  }
  bool U32(std::uint32_t* v) {
    std::uint16_t lo, hi;
    if (Left() < 4) return false;
    U16(&lo);
    U16(&hi);
    *v = static_cast<std::uint32_t>(hi) << 16 | lo;
    return true;
  }
  bool I32(std::int32_t* v) {
    std::uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
  }
  // A zero-terminated UTF-16 text; false when it runs past the end.
  bool Sz(std::string* out) {
    std::size_t start = m_pos;
    std::uint16_t u = 1;
    while (u != 0)
      if (!U16(&u)) return false;
    *out = zbsUtf16ToUtf8(m_data.data() + start, (m_pos - start) / 2 - 1);
    return true;
  }
  // 0: none; 0xFFFF and an ordinal; else a zero-terminated UTF-16 name.
  bool SzOrOrd(zbsResName* out) {
    std::uint16_t first;
    if (Left() < 2) return false;
    first = static_cast<std::uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
    if (first == 0xFFFF) {
      std::uint16_t id;
      m_pos += 2;
      if (!U16(&id)) return false;
      *out = zbsResName(id);
      return true;
    }
    if (first == 0) {
      m_pos += 2;
      *out = zbsResName();
      return true;
    }
    std::string text;
    if (!Sz(&text)) return false;
    *out = zbsResName(std::string_view(text));
    return true;
  }
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    if (n > Left()) return {};
    auto s = m_data.subspan(m_pos, n);
    m_pos += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> m_data;
  std::size_t m_pos = 0;
};
