// Builds small byte fixtures for block tests: numbers in either byte order,
// counted texts and eight-character keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fltest {

class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Bytes& W(std::uint16_t v, bool big = false) {
    if (big) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return *this;
  }
  Bytes& L(std::uint32_t v, bool big = false) {
    if (big) {
      W(static_cast<std::uint16_t>(v >> 16), true);
      W(static_cast<std::uint16_t>(v), true);
    } else {
      W(static_cast<std::uint16_t>(v));
      W(static_cast<std::uint16_t>(v >> 16));
    }
    return *this;
  }
  // A counted text: short form below 255 characters, else (or when forced)
  // the byte 255 and a 16-bit length.
  Bytes& T(const std::string& s, bool longForm = false) {
    if (s.size() >= 255 || longForm) {
      U8(255);
      W(static_cast<std::uint16_t>(s.size()));
    } else {
      U8(static_cast<std::uint8_t>(s.size()));
    }
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Key(const std::string& s) {
    std::string k = s;
    k.resize(8, ' ');
    b.insert(b.end(), k.begin(), k.end());
    return *this;
  }
  Bytes& Raw(const std::vector<std::uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  std::size_t size() const { return b.size(); }
  const std::uint8_t* data() const { return b.data(); }
  const std::uint8_t* end() const { return b.data() + b.size(); }

  std::vector<std::uint8_t> b;
};

// A kind-0 little-endian table of counted texts.
inline Bytes TextTable(const std::vector<std::string>& texts) {
  Bytes out;
  out.W(static_cast<std::uint16_t>(texts.size()));
  for (auto& t : texts) out.T(t);
  return out;
}

// A record table of the given kind over already encoded records.
inline Bytes RecordTable(int kind, const std::vector<Bytes>& records, bool big = false) {
  Bytes out;
  std::uint16_t n = static_cast<std::uint16_t>(records.size());
  out.W(n, big);
  std::uint32_t entry = kind == 1 ? 2 : (kind == 0 ? 0 : 4);
  std::uint32_t offset = 2 + entry * n;
  for (std::uint16_t i = 0; i < n; ++i) {
    if (kind == 1) out.W(static_cast<std::uint16_t>(offset), big);
    if (kind == 2) out.L(offset, big);
    if (kind == 3) out.W(static_cast<std::uint16_t>(0x7700 + i), big).W(static_cast<std::uint16_t>(offset), big);
    offset += static_cast<std::uint32_t>(records[i].size());
  }
  for (auto& r : records) out.Raw(r.b);
  return out;
}

}  // namespace fltest
