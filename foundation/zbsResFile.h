// Reader of compiled resource files in the standard .res binary layout.
//
// A .res file is a sequence of entries, each a header followed by the
// resource's bytes, both padded to a 4-byte boundary; all numbers are
// little-endian:
//
//   u32 data size, u32 header size,
//   type:  0xFFFF + u16 ordinal, or a zero-terminated UTF-16 name,
//   name:  the same,
//   padding to 4 bytes,
//   u32 data version, u16 memory flags, u16 language, u32 version,
//   u32 characteristics,
//   then the data at (entry start + header size).
//
// The file begins with an empty entry of type 0 that marks the format; it is
// not listed. The resource modules of the program (the product module, the
// navigation library, the interface's own dialogs, menus, bitmaps and tables)
// are such files, compiled from .rc scripts at build time.
//
// Every size and offset is checked against the bytes present: a malformed
// file is refused with kCorrupt as a whole, so a parsed file can be read without
// further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/status.h"

// Resource types with a numbered meaning.
namespace zbsResType {
inline constexpr std::uint16_t kCursor = 1;
inline constexpr std::uint16_t kBitmap = 2;
inline constexpr std::uint16_t kIcon = 3;
inline constexpr std::uint16_t kMenu = 4;
inline constexpr std::uint16_t kDialog = 5;
inline constexpr std::uint16_t kString = 6;
inline constexpr std::uint16_t kFontDir = 7;
inline constexpr std::uint16_t kFont = 8;
inline constexpr std::uint16_t kAccelerator = 9;
inline constexpr std::uint16_t kRcData = 10;
inline constexpr std::uint16_t kMessageTable = 11;
inline constexpr std::uint16_t kGroupCursor = 12;
inline constexpr std::uint16_t kGroupIcon = 14;
inline constexpr std::uint16_t kVersion = 16;
}  // namespace zbsResType

// The type or name of a resource: a 16-bit ordinal or a text. Texts are kept
// in UTF-8 and compared without regard to ASCII case, as resource names are
// looked up.
class zbsResName {
 public:
  zbsResName() = default;
  zbsResName(std::uint16_t id) : m_isId(true), m_id(id) {}  // NOLINT: ordinals convert implicitly
  zbsResName(std::string_view name) : m_name(name) {}       // NOLINT
  zbsResName(const char* name) : m_name(name) {}            // NOLINT

  bool IsId() const { return m_isId; }
  std::uint16_t GetId() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  bool Matches(const zbsResName& other) const;
  std::string ToString() const;  // "#12" for an ordinal, else the name

 private:
  bool m_isId = false;
  std::uint16_t m_id = 0;
  std::string m_name;
};

struct zbsResEntry {
  zbsResName type;
  zbsResName name;
  std::uint16_t language = 0;
  std::uint16_t memoryFlags = 0;
  std::uint32_t dataVersion = 0;
  std::uint32_t version = 0;
  std::uint32_t characteristics = 0;
  std::size_t dataOffset = 0;  // from the start of the file
  std::size_t dataSize = 0;
};

// units little-endian UTF-16 code units at p as UTF-8 (lone surrogates become
// U+FFFD).
std::string zbsUtf16ToUtf8(const std::uint8_t* p, std::size_t units);

class zbsResFile {
 public:
  zbsResFile() = default;

  // Takes the file's bytes and parses its entries: 120 when the layout is
  // broken anywhere (the file is then empty).
  ZBS_NODISCARD zbsStatus Parse(std::vector<std::uint8_t> bytes);
  ZBS_NODISCARD zbsStatus Parse(std::span<const std::uint8_t> bytes);
  // Reads a whole file by its path and parses it: kFileNotFound when it does not exist,
  // kOpenRefused when it cannot be opened, kReadFailed when reading fails, else as Parse.
  ZBS_NODISCARD zbsStatus ReadFile(const std::string& path);
  void Clear();

  const std::vector<zbsResEntry>& GetEntries() const { return m_entries; }
  // The first entry of that type and name (any language), or null.
  const zbsResEntry* Find(const zbsResName& type, const zbsResName& name) const;
  std::span<const std::uint8_t> GetData(const zbsResEntry& entry) const;
  // The bytes of a resource; false (and an empty span) when there is none.
  bool FindData(const zbsResName& type, const zbsResName& name,
                std::span<const std::uint8_t>* data) const;

  // The text of string id from the string tables (blocks of 16 counted UTF-16
  // strings, block id / 16 + 1) in UTF-8; false when there is no such string
  // (an empty string counts as missing, as in the tables).
  bool LoadString(std::uint16_t id, std::string* text) const;

 private:
  std::vector<std::uint8_t> m_bytes;
  std::vector<zbsResEntry> m_entries;
  // The first entry of each type and name that are both ordinals (almost
  // every lookup), keyed type << 16 | name.
  std::unordered_map<std::uint32_t, std::uint32_t> m_byOrdinal;
};
