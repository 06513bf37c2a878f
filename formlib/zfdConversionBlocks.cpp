/*
 * Decodes a name-table block front to back into a vector of entries, each with its keys, field
 * keys and table ranges. Everything is built in a local vector and moved out at the end, so a
 * failed read leaves the caller's entries untouched.
 */
#include "formlib/zfdConversionBlocks.h"

#include "formlib/status.h"
#include "foundation/bytereader.h"

namespace {

bool ReadKey(zbsByteReader& in, zbsId8* key) {
  const std::span<const std::uint8_t> bytes = in.Bytes(zbsId8::kSize);
  if (bytes.size() != zbsId8::kSize) return false;
  key->SetBytes(bytes.data());
  return true;
}

}  // namespace

zbsStatus ReadNameTable(std::span<const std::uint8_t> bytes, std::vector<zfdNameTableEntry>* entries) {
  zbsByteReader in(bytes);
  std::uint16_t version = 0;
  std::uint16_t count = 0;
  if (!in.U16(&version) || !in.U16(&count)) return zbs::kCorrupt;
  if (version != zfdConversion::kNameTableVersion) return zfd::kBadVersion;
  // The smallest entry: three keys, kind and pad bytes, two counts.
  constexpr std::size_t kSmallestEntry = 3 * zbsId8::kSize + 2 + 4;
  // Checked before the vector is sized, so a false count cannot cause a huge allocation. With
  // eight-byte keys an entry takes at least 30 bytes, so 299 remaining bytes admit 9 entries.
  if (count > in.Left() / kSmallestEntry) return zbs::kCorrupt;
  std::vector<zfdNameTableEntry> read(count);
  for (zfdNameTableEntry& entry : read) {
    std::uint8_t pad = 0;
    std::uint16_t fields = 0;
    std::uint16_t tables = 0;
    if (!ReadKey(in, &entry.form) || !ReadKey(in, &entry.second) || !in.U8(&entry.kind) || !in.U8(&pad) ||
        !ReadKey(in, &entry.reference) || !in.U16(&fields) || !in.U16(&tables)) {
      return zbs::kCorrupt;
    }
    constexpr std::size_t kTableSize = 2 + 2 + 2 + zbsId8::kSize;
    if (fields > in.Left() / zbsId8::kSize) return zbs::kCorrupt;
    entry.fields.resize(fields);
    for (zbsId8& key : entry.fields) {
      if (!ReadKey(in, &key)) return zbs::kCorrupt;
    }
    if (tables > in.Left() / kTableSize) return zbs::kCorrupt;
    entry.tables.resize(tables);
    for (zfdNameTableEntry::Table& table : entry.tables) {
      if (!in.U16(&table.first) || !in.U16(&table.last) || !in.U8(&table.rowLabel) || !in.U8(&pad) ||
          !ReadKey(in, &table.key)) {
        return zbs::kCorrupt;
      }
      // Both positions are inclusive. With 5 fields, 1 to 5 passes, while 0 to 3, 4 to 3 and 2 to
      // 6 fail.
      if (table.first == 0 || table.last < table.first || table.last > fields) return zbs::kCorrupt;
    }
  }
  *entries = std::move(read);
  return zbs::kOk;
}
