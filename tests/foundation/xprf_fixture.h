// Builds indexed resource files ("XPRF") byte by byte for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record to put in the file. With missing set, its index entry is still written and counted,
// but the offset stays 0 and data is left out.
struct XprfTestRecord {
  std::uint16_t id;
  std::uint16_t subId;
  std::string data;
  bool missing = false;  // index entry with offset 0
};

// Grows a file in bytes, laying out numbers by the order given: 1 puts the high byte first, other
// values the low byte. Put16(0x1234) appends 12 34 for order 1 and 34 12 for order 0.
class XprfBytes {
 public:
  explicit XprfBytes(std::uint8_t order) : m_order(order) {}

  void Put8(std::uint8_t v) { bytes.push_back(v); }
  void Put16(std::uint16_t v) {
    if (m_order == 1) {
      Put8(static_cast<std::uint8_t>(v >> 8));
      Put8(static_cast<std::uint8_t>(v));
    } else {
      Put8(static_cast<std::uint8_t>(v));
      Put8(static_cast<std::uint8_t>(v >> 8));
    }
  }
  void Put32(std::uint32_t v) {
    if (m_order == 1) {
      Put16(static_cast<std::uint16_t>(v >> 16));
      Put16(static_cast<std::uint16_t>(v));
    } else {
      Put16(static_cast<std::uint16_t>(v));
      Put16(static_cast<std::uint16_t>(v >> 16));
    }
  }
  // Overwrites four bytes that must already exist at the position. Put32 can only append, so the
  // file is swapped out, the number is built alone in the empty vector, copied over and the file
  // swapped back.
  void Set32(std::size_t at, std::uint32_t v) {
    std::vector<std::uint8_t> saved;
    saved.swap(bytes);
    Put32(v);
    for (std::size_t i = 0; i < 4; ++i) saved[at + i] = bytes[i];
    bytes.swap(saved);
  }

  // A whole file: header, index in the given order, then the records.
  static std::vector<std::uint8_t> Make(std::uint8_t order, const std::vector<XprfTestRecord>& records,
                                        std::uint16_t value = 0x1234) {
    XprfBytes f(order);
    for (char c : std::string("XPRF")) f.Put8(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {order, std::uint8_t{1}, std::uint8_t{16}, std::uint8_t{12}, std::uint8_t{10},
                           std::uint8_t{0}}) {
      f.Put8(b);
    }
    f.Put16(value);
    f.Put32(static_cast<std::uint32_t>(records.size()));
    std::vector<std::size_t> offsetAt;
    for (const XprfTestRecord& r : records) {
      f.Put16(r.id);
      f.Put16(r.subId);
      offsetAt.push_back(f.bytes.size());
      f.Put32(0);
      f.Put32(0xDEADBEEF);  // not read
    }
    // Offsets are known only once the whole index is written, so each one is patched in as its
    // record starts: with one entry that is 16 + 12 = 28.
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].missing) continue;
      f.Set32(offsetAt[i], static_cast<std::uint32_t>(f.bytes.size()));
      // The total includes the 10-byte record header: six bytes of data give 16 here and 6 in the
      // next field.
      f.Put32(static_cast<std::uint32_t>(records[i].data.size() + 10));
      f.Put32(static_cast<std::uint32_t>(records[i].data.size()));
      f.Put16(0);
      for (char c : records[i].data) f.Put8(static_cast<std::uint8_t>(c));
    }
    return f.bytes;
  }

  std::vector<std::uint8_t> bytes;

 private:
  std::uint8_t m_order;
};
