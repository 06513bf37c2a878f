/*
 * Turns the bytes of a resource file into readable text appended to a string. ListXprf parses the
 * header and index, then walks the entries in index order and reads each record. A record with a
 * definition id is tried as a text table through DecodeTextTable; one that does not decode is
 * shown as hex bytes instead. A record with a problem is noted and the walk goes on, so one bad
 * record does not hide those after it.
 */
#include "tools/formlib/listing.h"

#include <cstdio>
#include <vector>

#include "tools/formlib/xprf.h"

namespace formlibtool {

namespace {

std::string Hex(const Bytes& data, std::size_t max) {
  std::string out;
  char buf[4];
  for (std::size_t i = 0; i < data.size() && i < max; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", data[i]);
    if (i) out += ' ';
    out += buf;
  }
  if (data.size() > max) out += " ...";
  return out;
}

bool IsDefinitionRecord(std::uint16_t id) {
  return (id >= 18000 && id <= 18999) || (id >= 11000 && id <= 11999);
}

}  // namespace

std::string Quote(const std::string& s) {
  std::string out = "\"";
  // As unsigned, bytes from 0x80 up pass through unchanged; as signed values they would be below
  // 0x20 and get escaped.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}


bool DecodeTextTable(const Bytes& data, std::size_t start, std::vector<std::string>* texts) {
  texts->clear();
  if (data.size() < start + 2) return false;
  const std::uint32_t count = Get16(&data[start], ByteOrder::kLittle);
  std::size_t p = start + 2;
  for (std::uint32_t n = 0; n < count; ++n) {
    if (p >= data.size()) return false;
    std::size_t length = data[p++];
    // A length byte of 255 announces a 16-bit length: FF 2C 01 gives 300.
    if (length == 255) {
      if (data.size() - p < 2) return false;
      length = Get16(&data[p], ByteOrder::kLittle);
      p += 2;
    }
    // Since p is at most data.size(), the subtraction cannot wrap, which p + length could.
    if (data.size() - p < length) return false;
    texts->emplace_back(data.begin() + static_cast<std::ptrdiff_t>(p),
                        data.begin() + static_cast<std::ptrdiff_t>(p + length));
    p += length;
  }
  return true;
}

bool ListXprf(const Bytes& file, std::string* out, bool* intact) {
  if (intact) *intact = false;
  XprfFile xprf;
  const std::string problem = ParseXprf(file, &xprf);
  if (!problem.empty()) {
    *out += "not a readable XPRF file: " + problem + "\n";
    return false;
  }
  *out += std::string("XPRF, ") + (xprf.order == ByteOrder::kBig ? "big" : "little") +
          "-endian, header word " + std::to_string(xprf.headerWord) + ", " +
          std::to_string(xprf.index.size()) + " records\n";
  char line[96];
  bool whole = true;
  for (const XprfEntry& entry : xprf.index) {
    const XprfRecord r = ReadXprfRecord(file, xprf, entry);
    std::snprintf(line, sizeof line, "%5u %5u  at %-8u ", entry.key.id, entry.key.subId, entry.offset);
    *out += line;
    if (!r.problem.empty()) {
      *out += r.problem + "\n";
      whole = false;
      continue;
    }
    *out += std::to_string(r.dataLength) + " bytes";
    std::vector<std::string> texts;
    // These records carry four bytes before their table. A successful decode proves at least six
    // bytes, so the prefix copy below stays in range.
    const std::size_t start = entry.key.id >= 11000 && entry.key.id <= 11999 ? 4 : 0;
    if (IsDefinitionRecord(entry.key.id) && DecodeTextTable(r.data, start, &texts)) {
      if (start) *out += ", prefix " + Hex(Bytes(r.data.begin(), r.data.begin() + 4), 4);
      *out += ", " + std::to_string(texts.size()) + " texts\n";
      for (std::size_t n = 0; n < texts.size(); ++n) {
        // Empty texts are skipped but keep their number, so the numbers shown are table positions.
        if (!texts[n].empty()) *out += "             " + std::to_string(n) + ": " + Quote(texts[n]) + "\n";
      }
    } else {
      *out += r.data.empty() ? "\n" : ": " + Hex(r.data, 24) + "\n";
    }
  }
  if (intact) *intact = whole;
  return true;
}

}  // namespace formlibtool
