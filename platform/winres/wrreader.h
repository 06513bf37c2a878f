// Private to winres: the checked little-endian byte reader of the
// foundation, with the texts and names of resource templates.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "foundation/bytereader.h"
#include "foundation/zbsResFile.h"

class wrReader : public zbsByteReader {
 public:
  explicit wrReader(std::span<const std::uint8_t> data) : zbsByteReader(data, zbsByteOrder::kLittle) {}

  // Moves to the next multiple of 4 from the start of the data.
  bool Align4() { return Align(4); }
  // A zero-terminated UTF-16 text; false when it runs past the end.
  bool Sz(std::string* out) { return ZeroTextUtf16(out); }
  // 0: none; 0xFFFF and an ordinal; else a zero-terminated UTF-16 name.
  bool SzOrOrd(zbsResName* out) {
    const std::size_t start = Pos();
    std::uint16_t first = 0;
    if (!U16(&first)) return false;
    if (first == 0xFFFF) {
      std::uint16_t id = 0;
      if (!U16(&id)) return false;
      *out = zbsResName(id);
      return true;
    }
    if (first == 0) {
      *out = zbsResName();
      return true;
    }
    std::string text;
    if (!Seek(start) || !Sz(&text)) return false;
    *out = zbsResName(std::string_view(text));
    return true;
  }
};
