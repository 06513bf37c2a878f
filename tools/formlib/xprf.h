// Indexed resource files ("XPRF"): numbered records found through a sorted
// index of {id, sub-id} keys. The writer lays a file out byte by byte; the
// reader is the tool's own minimal parser, used by `formlib list`.
//
// Layout (integers in the byte order named by byte 4):
//   0  "XPRF"             4  byte order (0 little, 1 big)
//   5  1                  6  16 (header size)
//   7  12 (index entry)   8  10 (record header)      9  0
//  10  16-bit header word 12  32-bit entry count
//  16  entries: id (16), sub-id (16), offset (32), 4 bytes written as zero
//  then the records in index order: total length (32) = data length + 10,
//  data length (32), two zero bytes, the data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/formlib/bytes.h"

namespace formlibtool {

struct RecordKey {
  std::uint16_t id = 0;
  std::uint16_t subId = 0;
  friend auto operator<=>(const RecordKey&, const RecordKey&) = default;
};

inline constexpr std::size_t kXprfHeaderSize = 16;
inline constexpr std::size_t kXprfEntrySize = 12;
inline constexpr std::size_t kXprfRecordHeaderSize = 10;

class XprfWriter {
 public:
  explicit XprfWriter(ByteOrder order = ByteOrder::kLittle, std::uint16_t headerWord = 0)
      : order_(order), headerWord_(headerWord) {}

  // Adds a record; false when the key is {0, 0} (never valid) or already
  // present.
  bool Add(RecordKey key, Bytes data);
  bool Has(RecordKey key) const { return records_.count(key) != 0; }
  const std::map<RecordKey, Bytes>& Records() const { return records_; }

  // The whole file. Empty when it would pass 4 GiB.
  Bytes Write() const;

 private:
  ByteOrder order_;
  std::uint16_t headerWord_;
  std::map<RecordKey, Bytes> records_;
};

struct XprfEntry {
  RecordKey key;
  std::uint32_t offset = 0;
};

struct XprfRecord {
  XprfEntry entry;
  std::uint32_t totalLength = 0;
  std::uint32_t dataLength = 0;
  Bytes data;
  std::string problem;  // empty when the record header is sound
};

struct XprfFile {
  ByteOrder order = ByteOrder::kLittle;
  std::uint16_t headerWord = 0;
  std::vector<XprfEntry> index;
};

// Parses the header and index, checking every count and offset against the
// bytes given. Returns an empty text on success, else what is wrong.
std::string ParseXprf(const Bytes& file, XprfFile* out);

// Reads the record an entry points at; a bad header or a record running past
// the end of the file is reported in `problem`.
XprfRecord ReadXprfRecord(const Bytes& file, const XprfFile& xprf, const XprfEntry& entry);

// The data of record {id, sub-id}, or null when the file has no such record
// or it is malformed.
bool FindXprfRecord(const Bytes& file, const XprfFile& xprf, RecordKey key, Bytes* data);

}  // namespace formlibtool
