// Builds code terms and rule-code records byte by byte, as the form-library
// compiler lays them out, for the tests of compiled rule code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes_builder.h"

namespace fltest {

inline Bytes Kind2(std::uint16_t n) { return Bytes().U8(2).W(0).W(n); }
inline Bytes Kind4(std::uint8_t b, std::uint16_t w1, std::uint16_t w2) { return Bytes().U8(4).U8(b).W(w1).W(w2); }
inline Bytes Kind5(std::uint16_t n) { return Bytes().U8(5).W(n); }
inline Bytes Kind3(std::uint8_t type, const std::string& text) { return Bytes().U8(3).U8(type).T(text); }
// A path element (kind-10 body without its kind byte).
inline Bytes Element(const std::string& name, std::uint8_t copyFromPath, const Bytes* index = nullptr) {
  Bytes b;
  b.U8(index ? 1 : 0).U8(copyFromPath).Key(name);
  if (index) b.Raw(index->b);
  return b;
}
inline Bytes Plain(const std::vector<Bytes>& records) { return RecordTable(0, records); }
inline Bytes Call(std::uint32_t code, const std::vector<Bytes>& args) { return Bytes().U8(1).L(code).Raw(Plain(args).b); }
inline Bytes Kind9(const std::string& text) {
  return Bytes().U8(9).W(static_cast<std::uint16_t>(text.size())).W(static_cast<std::uint16_t>(text.size())).Raw(
      std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A compiled record block: short form (length, count, records) or long form
// (0xFFFF, length, count, offset index, records).
inline Bytes RecordBlock(const std::vector<Bytes>& records, bool longForm) {
  const Bytes table = RecordTable(longForm ? 1 : 0, records);
  Bytes b;
  if (longForm) b.W(0xFFFF);
  return b.W(static_cast<std::uint16_t>(table.size())).Raw(table.b);
}

}  // namespace fltest
