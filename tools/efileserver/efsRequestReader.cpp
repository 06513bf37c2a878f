/*
 * Parses a request file from front to back with one cursor, the Parser, and copies what it finds
 * into an efsRequest. Read takes the file header, the optional identity record and then the units;
 * Unit takes a header that announces sizes, the items and an attachment; Item splits one item into
 * fields and inline data. Text records are found by searching for the end mark, while sized parts
 * are taken by length and must be followed by the mark. Each step returns a status, and the first
 * one that is not 0 ends the parse.
 */
#include "tools/efileserver/efsRequestReader.h"

#include <string_view>

#include "foundation/alloc.h"
#include "foundation/bytereader.h"
#include "foundation/zbsFile.h"

namespace {

constexpr std::string_view kRecordEnd = "[]\r\n";

// Every taking method moves the cursor, so the order of the calls is the grammar of the file. The
// views it hands out point into the caller's bytes and last only as long as those do.
class Parser {
 public:
  explicit Parser(std::span<const std::uint8_t> bytes) : m_in(bytes) {}

  std::size_t Left() const { return m_in.Left(); }

  // The next record's text (up to its end, which is taken too).
  zbsStatus Record(std::string_view* text) {
    // The search runs from the cursor to the end of the file and stops at the first mark, so a
    // record read this way cannot hold the mark in its text. Parts that may hold any bytes go
    // through Take instead.
    const auto data = m_in.Data().subspan(m_in.Pos());
    const std::string_view rest(reinterpret_cast<const char*>(data.data()), data.size());
    const std::size_t end = rest.find(kRecordEnd);
    if (end == std::string_view::npos) return zbs::kReadFailed;
    *text = rest.substr(0, end);
    return m_in.Skip(end + kRecordEnd.size()) ? zbsStatus{0} : zbsStatus{zbs::kReadFailed};
  }

  // Exactly n bytes.
  zbsStatus Take(std::size_t n, std::span<const std::uint8_t>* bytes) {
    if (n > m_in.Left()) return zbs::kReadFailed;
    *bytes = m_in.Bytes(n);
    return 0;
  }

  // Too few bytes left means an early end; four other bytes mean that a stated length was wrong.
  zbsStatus End() {
    std::span<const std::uint8_t> end;
    if (zbsStatus s = Take(kRecordEnd.size(), &end); s != 0) return s;
    return std::string_view(reinterpret_cast<const char*>(end.data()), end.size()) == kRecordEnd
               ? zbsStatus{0}
               : zbsStatus{zbs::kCorrupt};
  }

 private:
  zbsByteReader m_in;
};

// Empty fields are kept: "a||b" gives three fields and an empty text gives one, so callers can
// rely on the field count.
zbsStatus Split(std::string_view text, char separator, std::vector<std::string>* fields) {
  return zbs::Try([&] {
    fields->clear();
    for (;;) {
      const std::size_t at = text.find(separator);
      fields->emplace_back(text.substr(0, at));
      if (at == std::string_view::npos) break;
      text.remove_prefix(at + 1);
    }
  });
}

// Plain decimal digits that fit 32 bits.
bool Number(std::string_view text, std::uint32_t* value) {
  // Ten digits at most keep the 64-bit sum from overflowing. 4294967295 passes and 4294967296 is
  // refused by the check after the loop; *value is set only on success.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

// A header record of five fields whose first two are `tag` and "0".
zbsStatus Header(Parser& in, const char* tag, std::vector<std::string>* fields) {
  std::string_view text;
  if (zbsStatus s = in.Record(&text); s != 0) return s;
  if (zbsStatus s = Split(text, '|', fields); s != 0) return s;
  return fields->size() == 5 && (*fields)[0] == tag && (*fields)[1] == "0" ? zbsStatus{0} : zbsStatus{zbs::kCorrupt};
}

// An item's bytes: its record, "|", the inline data whose length is the
// record's last field.
zbsStatus Item(std::span<const std::uint8_t> bytes, efsRequestItem* item) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The end of the record is not marked, so each "|" is tried: the field before it must be a
  // number equal to the count of bytes after it. In "A|3|xyz" the first bar fails, as "A" is no
  // number; at the second, "3" matches the three bytes "xyz". The first match wins, so bars inside
  // the inline data do no harm.
  for (std::size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', bar + 1)) {
    const std::size_t start = text.rfind('|', bar == 0 ? 0 : bar - 1);
    // A bar at position 0 has no bar before it, and rfind then finds the bar itself; the field
    // starts at 0 and is empty, which Number refuses.
    const std::size_t first = start == std::string_view::npos || start >= bar ? 0 : start + 1;
    std::uint32_t length = 0;
    if (!Number(text.substr(first, bar - first), &length) || text.size() - bar - 1 != length) continue;
    zbsStatus status = Split(text.substr(0, bar), '|', &item->fields);
    if (status == 0) status = zbs::Try([&] { item->inlineData.assign(bytes.begin() + bar + 1, bytes.end()); });
    return status;
  }
  return zbs::kCorrupt;
}

zbsStatus Unit(Parser& in, efsRequestUnit* unit) {
  std::vector<std::string> header, sizes;
  std::uint32_t count = 0, attachment = 0;
  zbsStatus status = Header(in, "5", &header);
  if (status != 0) return status;
  // The header reads "5|0|COUNT|SIZES|ATTACHMENT", for example "5|0|2|10,20|0" for two items of 10
  // and 20 bytes without an attachment.
  if (!Number(header[2], &count) || !Number(header[4], &attachment)) return zbs::kCorrupt;
  if ((status = Split(header[3], ',', &sizes)) != 0) return status;
  // Without items the sizes field is "0"; else one size per item.
  if (count == 0 ? header[3] != "0" : sizes.size() != count) return zbs::kCorrupt;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    std::span<const std::uint8_t> bytes;
    if (!Number(sizes[i], &size)) return zbs::kCorrupt;
    // The size does not include the end mark, which is checked separately.
    if ((status = in.Take(size, &bytes)) != 0 || (status = in.End()) != 0) return status;
    efsRequestItem item;
    if ((status = Item(bytes, &item)) != 0) return status;
    if ((status = zbs::Try([&] { unit->items.push_back(std::move(item)); })) != 0) return status;
  }
  std::span<const std::uint8_t> bytes;
  if ((status = in.Take(attachment, &bytes)) != 0) return status;
  if ((status = zbs::Try([&] { unit->attachment.assign(bytes.begin(), bytes.end()); })) != 0) return status;
  // The mark is required after an attachment of length 0 too.
  return in.End();
}

}  // namespace

// Reads into a fresh *request. After a failure it may hold the parts read so far, so callers must
// look at the status first. The shortest good input is "1|0|0|0|0[]\r\n[]\r\n".
zbsStatus efsRequestReader::Read(std::span<const std::uint8_t> bytes, efsRequest* request) {
  *request = efsRequest();
  Parser in(bytes);
  std::vector<std::string> header;
  std::uint32_t units = 0;
  zbsStatus status = Header(in, "1", &header);
  if (status != 0) return status;
  if (!Number(header[2], &units) || !Number(header[3], &request->identityLength) || header[4] != "0")
    return zbs::kCorrupt;
  if (request->identityLength != 0) {
    std::span<const std::uint8_t> identity;
    if ((status = in.Take(request->identityLength, &identity)) != 0 || (status = in.End()) != 0) return status;
    status = Split(std::string_view(reinterpret_cast<const char*>(identity.data()), identity.size()), '|',
                   &request->identity);
    if (status != 0) return status;
  }
  // This mark closes the whole opening part, so after an identity record two marks stand in a row.
  if ((status = in.End()) != 0) return status;
  for (std::uint32_t i = 0; i < units; ++i) {
    efsRequestUnit unit;
    if ((status = Unit(in, &unit)) != 0) return status;
    if ((status = zbs::Try([&] { request->units.push_back(std::move(unit)); })) != 0) return status;
  }
  // Bytes after the announced units make the request corrupt.
  return in.Left() == 0 ? zbsStatus{0} : zbsStatus{zbs::kCorrupt};
}

zbsStatus efsRequestReader::ReadFile(const char* path, efsRequest* request) {
  zbsStatus status = 0;
  zbsFile file(&status, path);
  if (status == 0) status = file.Open(zbsFile::kRead, true);
  if (status != 0) return status;
  const std::uint32_t size = file.GetSize();
  // An empty file still gets a buffer of one byte; Read then sees zero bytes and reports the early
  // end.
  std::unique_ptr<std::uint8_t[]> bytes = zbs::NewArray<std::uint8_t>(&status, size == 0 ? 1 : size);
  std::uint32_t count = 0;
  if (status == 0) status = file.ReadExact(bytes.get(), size, &count);
  (void)file.Close();  // read only: nothing to lose at its close
  // A file that gave fewer bytes than its size is still parsed, with the count really read, so the
  // parser decides what is wrong with it.
  if (status != 0 && status != zbs::kEndOfFile) return status;
  return Read(std::span<const std::uint8_t>(bytes.get(), count), request);
}
