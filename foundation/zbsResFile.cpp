/*
 * Turns the bytes of a .res file into a list of entries and answers lookups of resources and
 * strings in it. ReadFile collects a file's bytes and hands them to Parse, which checks the
 * entries in local variables and fills the members only after the whole input has passed. Entries
 * hold offsets into m_bytes, not copies of their data, so what Find, GetData and FindData give out
 * lasts at most until the next Clear, Parse or ReadFile. LoadString builds on FindData.
 */
#include "foundation/zbsResFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kMinHeaderSize = 24;  // sizes, two ordinals, no trailer
constexpr std::size_t kTrailerSize = 16;    // data version .. characteristics
constexpr std::size_t kStringsPerBlock = 16;

// The type fills the high half and the name the low half, so two different pairs never share a
// key: type 6, name 3 gives 0x00060003.
std::uint32_t OrdinalKey(std::uint16_t type, std::uint16_t name) { return std::uint32_t{type} << 16 | name; }

std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rounds up to a multiple of 4: 18 + 3 = 21, and clearing the two low bits gives 20, while 20
// itself stays 20.
std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

void AppendUtf8(std::string* out, std::uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// count little-endian UTF-16 code units at p, to UTF-8.
std::string Utf16ToUtf8(const std::uint8_t* p, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t u = Get16(p + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
      std::uint32_t lo = Get16(p + 2 * (i + 1));
      if (lo >= 0xDC00 && lo < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        AppendUtf8(&out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    AppendUtf8(&out, u);
  }
  return out;
}

// Reads a type or name field at pos within [pos, end); advances pos.
bool ReadNameField(const std::uint8_t* base, std::size_t* pos, std::size_t end, zbsResName* out) {
  if (end - *pos < 2) return false;
  if (Get16(base + *pos) == 0xFFFF) {
    if (end - *pos < 4) return false;
    *out = zbsResName(Get16(base + *pos + 2));
    *pos += 4;
    return true;
  }
  std::size_t start = *pos;
  std::size_t units = 0;
  for (;;) {
    if (end - *pos < 2) return false;  // no terminator inside the header
    std::uint16_t u = Get16(base + *pos);
    *pos += 2;
    if (u == 0) break;
    ++units;
  }
  *out = zbsResName(std::string_view(Utf16ToUtf8(base + start, units)));
  return true;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string zbsUtf16ToUtf8(const std::uint8_t* p, std::size_t units) { return Utf16ToUtf8(p, units); }


// An ordinal never equals a text, not even 6 and "#6". Folding replaces one byte by one byte, so
// texts of different sizes can be refused first.
bool zbsResName::Matches(const zbsResName& other) const {
  if (m_isId != other.m_isId) return false;
  if (m_isId) return m_id == other.m_id;
  if (m_name.size() != other.m_name.size()) return false;
  for (std::size_t i = 0; i < m_name.size(); ++i) {
    if (FoldAscii(m_name[i]) != FoldAscii(other.m_name[i])) return false;
  }
  return true;
}

std::string zbsResName::ToString() const {
  return m_isId ? "#" + std::to_string(m_id) : m_name;
}

void zbsResFile::Clear() {
  m_bytes.clear();
  m_entries.clear();
  m_byOrdinal.clear();
}

zbsStatus zbsResFile::Parse(std::span<const std::uint8_t> bytes) {
  // The copy is complete before the other overload clears the object, so the span may even point
  // into this object's own bytes.
  return Parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

zbsStatus zbsResFile::Parse(std::vector<std::uint8_t> bytes) {
  Clear();
  const std::uint8_t* base = bytes.data();
  const std::size_t size = bytes.size();
  std::vector<zbsResEntry> entries;
  std::size_t pos = 0;
  bool first = true;
  while (pos < size) {
    if (size - pos < 8) {
      // Nothing but padding may follow the last entry.
      for (; pos < size; ++pos) {
        if (base[pos] != 0) return zbs::kCorrupt;
      }
      break;
    }
    const std::size_t dataSize = Get32(base + pos);
    const std::size_t headerSize = Get32(base + pos + 4);
    // Sizes are compared with what is left, not added up first, so a huge size field cannot wrap
    // around. The minimum also makes each round of the loop move forward.
    if (headerSize < kMinHeaderSize || headerSize > size - pos) return zbs::kCorrupt;
    const std::size_t headerEnd = pos + headerSize;
    if (dataSize > size - headerEnd) return zbs::kCorrupt;

    zbsResEntry entry;
    std::size_t p = pos + 8;
    if (!ReadNameField(base, &p, headerEnd, &entry.type)) return zbs::kCorrupt;
    if (!ReadNameField(base, &p, headerEnd, &entry.name)) return zbs::kCorrupt;
    // Entries start at multiples of 4, so aligning the file position aligns within the header too.
    // An ordinal type and the name "AB" end at 8 + 4 + 6 = 18, and the trailer starts at 20.
    p = Align4(p);
    // The alignment can step past headerEnd, so that is tested before the subtraction, which would
    // otherwise wrap.
    if (p > headerEnd || headerEnd - p < kTrailerSize) return zbs::kCorrupt;
    entry.dataVersion = Get32(base + p);
    entry.memoryFlags = Get16(base + p + 4);
    entry.language = Get16(base + p + 6);
    entry.version = Get32(base + p + 8);
    entry.characteristics = Get32(base + p + 12);
    entry.dataOffset = headerEnd;
    entry.dataSize = dataSize;

    // The leading empty entry of type 0 only marks the format.
    const bool marker = entry.type.IsId() && entry.type.GetId() == 0;
    if (first && !marker) return zbs::kCorrupt;
    if (!first && marker) return zbs::kCorrupt;
    if (!marker) entries.push_back(std::move(entry));
    first = false;

    // The last entry may lack its padding: data ending at byte 98 of a 98-byte file gives 100,
    // which is cut back to 98.
    const std::size_t next = Align4(headerEnd + dataSize);
    pos = next < size ? next : size;
  }
  if (first) return zbs::kCorrupt;  // not even the marker entry
  m_bytes = std::move(bytes);
  m_entries = std::move(entries);
  m_byOrdinal.clear();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const zbsResEntry& e = m_entries[i];
    // emplace leaves an existing key alone, so when a resource comes in several languages the
    // first entry wins, just as in the scan that Find makes for texts.
    if (e.type.IsId() && e.name.IsId())
      m_byOrdinal.emplace(OrdinalKey(e.type.GetId(), e.name.GetId()), static_cast<std::uint32_t>(i));
  }
  return zbs::kOk;
}

zbsStatus zbsResFile::ReadFile(const std::string& path) {
  Clear();
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return errno == ENOENT ? zbs::kFileNotFound : zbs::kOpenRefused;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return zbs::kReadFailed;
  return Parse(std::move(bytes));
}

// A pair of ordinals goes through the map; as soon as either one is a text, the entries are
// compared one by one in file order.
const zbsResEntry* zbsResFile::Find(const zbsResName& type, const zbsResName& name) const {
  if (type.IsId() && name.IsId()) {
    const auto it = m_byOrdinal.find(OrdinalKey(type.GetId(), name.GetId()));
    return it == m_byOrdinal.end() ? nullptr : &m_entries[it->second];
  }
  for (const zbsResEntry& e : m_entries) {
    if (e.type.Matches(type) && e.name.Matches(name)) return &e;
  }
  return nullptr;
}

// The entry must come from this object's current contents, since subspan does not check its
// arguments.
std::span<const std::uint8_t> zbsResFile::GetData(const zbsResEntry& entry) const {
  return std::span<const std::uint8_t>(m_bytes).subspan(entry.dataOffset, entry.dataSize);
}

bool zbsResFile::FindData(const zbsResName& type, const zbsResName& name,
                          std::span<const std::uint8_t>* data) const {
  const zbsResEntry* e = Find(type, name);
  *data = e ? GetData(*e) : std::span<const std::uint8_t>();
  return e != nullptr;
}

// text is emptied first and stays empty whenever the answer is false, which
// zbsResourceModule::LoadString relies on. String 37 is in block 37 / 16 + 1 = 3 at index 37 % 16
// = 5, so five counted strings are passed over to reach it.
bool zbsResFile::LoadString(std::uint16_t id, std::string* text) const {
  text->clear();
  std::span<const std::uint8_t> block;
  const auto blockId = static_cast<std::uint16_t>(id / kStringsPerBlock + 1);
  if (!FindData(zbsResName(zbsResType::kString), zbsResName(blockId), &block)) return false;
  std::size_t pos = 0;
  for (std::size_t i = 0; i <= id % kStringsPerBlock; ++i) {
    if (block.size() - pos < 2) return false;  // block ends early
    const std::size_t units = Get16(block.data() + pos);
    pos += 2;
    // Keeps pos within the block, so the subtraction in the next round cannot wrap.
    if (units > (block.size() - pos) / 2) return false;
    if (i == id % kStringsPerBlock) {
      if (units == 0) return false;
      *text = Utf16ToUtf8(block.data() + pos, units);
      return true;
    }
    pos += 2 * units;
  }
  return false;
}
