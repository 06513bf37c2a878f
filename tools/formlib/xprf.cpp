/*
 * Builds XPRF files in memory and reads them back. XprfWriter gathers records in a map sorted by
 * key, and Write lays out the header, index and records from it. Reading takes two steps:
 * ParseXprf has to succeed first, since it supplies the byte order and the index, then
 * ReadXprfRecord checks and copies a single record. FindXprfRecord joins a key lookup to that
 * second step.
 */
#include "tools/formlib/xprf.h"

#include <limits>

namespace formlibtool {

// A repeated key keeps the data added first. {0, 0} is refused because ParseXprf wants the first
// key to be above it.
bool XprfWriter::Add(RecordKey key, Bytes data) {
  if (key.id == 0 && key.subId == 0) return false;
  return records_.emplace(key, std::move(data)).second;
}

Bytes XprfWriter::Write() const {
  Bytes out;
  ByteWriter w(out);
  w.PutChars("XPRF");
  w.Put8(order_ == ByteOrder::kBig ? 1 : 0);
  w.Put8(1);
  w.Put8(kXprfHeaderSize);
  w.Put8(kXprfEntrySize);
  w.Put8(kXprfRecordHeaderSize);
  w.Put8(0);
  w.Put16(headerWord_, order_);
  w.Put32(static_cast<std::uint32_t>(records_.size()), order_);

  // Records start right after the index: with two records of 5 and 3 data bytes, the offsets are
  // 16 + 2 * 12 = 40 and 40 + 10 + 5 = 55.
  std::uint64_t offset = kXprfHeaderSize + kXprfEntrySize * records_.size();
  for (const auto& [key, data] : records_) {
    w.Put16(key.id, order_);
    w.Put16(key.subId, order_);
    w.Put32(static_cast<std::uint32_t>(offset), order_);
    w.PutZeros(4);
    offset += kXprfRecordHeaderSize + data.size();
    // Testing the running end, last record included, means the 32-bit casts of offsets and lengths
    // lose nothing in a file that is returned.
    if (offset > std::numeric_limits<std::uint32_t>::max()) return {};
  }
  for (const auto& [key, data] : records_) {
    w.Put32(static_cast<std::uint32_t>(data.size() + kXprfRecordHeaderSize), order_);
    w.Put32(static_cast<std::uint32_t>(data.size()), order_);
    w.PutZeros(2);
    w.PutBytes(data);
  }
  return out;
}

std::string ParseXprf(const Bytes& file, XprfFile* out) {
  *out = XprfFile{};
  if (file.size() < kXprfHeaderSize) return "shorter than the 16-byte header";
  if (file[0] != 'X' || file[1] != 'P' || file[2] != 'R' || file[3] != 'F')
    return "no XPRF signature";
  if (file[4] > 1) return "byte-order byte is neither 0 nor 1";
  if (file[5] != 1 || file[6] != kXprfHeaderSize || file[7] != kXprfEntrySize ||
      file[8] != kXprfRecordHeaderSize || file[9] != 0)
    return "header bytes 5-9 are not 1, 16, 12, 10, 0";
  out->order = file[4] == 1 ? ByteOrder::kBig : ByteOrder::kLittle;
  out->headerWord = static_cast<std::uint16_t>(Get16(&file[10], out->order));
  const std::uint64_t count = Get32(&file[12], out->order);
  // Bounds the loop's reads before it starts: a 40-byte file has room for (40 - 16) / 12 = 2
  // entries.
  if (count > (file.size() - kXprfHeaderSize) / kXprfEntrySize)
    return "index of " + std::to_string(count) + " entries runs past the end of the file";
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &file[kXprfHeaderSize + i * kXprfEntrySize];
    XprfEntry e;
    e.key.id = static_cast<std::uint16_t>(Get16(p, out->order));
    e.key.subId = static_cast<std::uint16_t>(Get16(p + 2, out->order));
    e.offset = Get32(p + 4, out->order);
    // The first entry is compared with {0, 0}, so the strict test refuses that key as well as
    // duplicates.
    const RecordKey previous = out->index.empty() ? RecordKey{} : out->index.back().key;
    if (!(previous < e.key))
      return "index entry " + std::to_string(i) + " {" + std::to_string(e.key.id) + ", " +
             std::to_string(e.key.subId) + "} is not above the one before it";
    out->index.push_back(e);
  }
  return {};
}

XprfRecord ReadXprfRecord(const Bytes& file, const XprfFile& xprf, const XprfEntry& entry) {
  XprfRecord r;
  r.entry = entry;
  if (entry.offset == 0) {
    r.problem = "missing (offset 0)";
    return r;
  }
  // ParseXprf stores offsets as read, so they are checked here. The first test keeps the unsigned
  // subtraction from wrapping.
  if (entry.offset > file.size() || file.size() - entry.offset < kXprfRecordHeaderSize) {
    r.problem = "record header runs past the end of the file";
    return r;
  }
  const std::uint8_t* p = &file[entry.offset];
  r.totalLength = Get32(p, xprf.order);
  r.dataLength = Get32(p + 4, xprf.order);
  if (r.totalLength < kXprfRecordHeaderSize ||
      static_cast<std::uint64_t>(r.dataLength) + kXprfRecordHeaderSize != r.totalLength ||
      p[8] != 0 || p[9] != 0) {
    r.problem = "bad record header";
    return r;
  }
  if (file.size() - entry.offset - kXprfRecordHeaderSize < r.dataLength) {
    r.problem = "record data runs past the end of the file";
    return r;
  }
  r.data.assign(p + kXprfRecordHeaderSize, p + kXprfRecordHeaderSize + r.dataLength);
  return r;
}

// On false, *data is left untouched; a sound record without data gives true and an empty *data.
bool FindXprfRecord(const Bytes& file, const XprfFile& xprf, RecordKey key, Bytes* data) {
  for (const XprfEntry& e : xprf.index) {
    if (e.key == key) {
      XprfRecord r = ReadXprfRecord(file, xprf, e);
      if (!r.problem.empty()) return false;
      *data = std::move(r.data);
      return true;
    }
  }
  return false;
}

}  // namespace formlibtool
