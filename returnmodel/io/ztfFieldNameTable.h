// ztfFieldNameTable: the pairs {field key, field number} that a form's record
// in the return file carries beside its values, so that stored field numbers
// can be matched with field keys after the form library has changed.
//
// File form: one byte 210, a u16 count, and when the count is not 0 one
// compressed block of count x 10 bytes: per entry the eight key bytes, then
// the field number least significant byte first. Files of data version 9 and
// older hold the entries as raw bytes instead of a compressed block, and the
// oldest form (tag 211) holds only the keys.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zbsStreamReader;

struct ztfFieldNameEntry {
  zbsId8 key;
  std::uint16_t number = 0;
};

class ztfFieldNameTable {
 public:
  // The most entries a table holds.
  static constexpr std::uint16_t kMaxEntries = 6551;
  // Bytes of one entry in the file.
  static constexpr std::uint32_t kEntrySize = 10;
  static constexpr std::uint8_t kTag = 210;
  static constexpr std::uint8_t kOldTag = 211;

  // An empty table; with an initial capacity it is grown to it, and a
  // failure goes into *status when one is given.
  explicit ztfFieldNameTable(std::uint16_t initialCapacity = 0, zbsStatus* status = nullptr);

  // Room for n more entries: the capacity becomes count + n. 2 above the
  // maximum, 3 out of memory; nothing changes then.
  ZBS_NODISCARD zbsStatus Grow(std::uint16_t n);
  // Appends {key, number} unless an entry with that number exists, growing by
  // 16 entries (fewer near the maximum) when full: 2 when the table already
  // holds the maximum, 3 out of memory.
  ZBS_NODISCARD zbsStatus Add(const zbsId8& key, std::uint16_t number);
  // The first entry with that field number, or null.
  const ztfFieldNameEntry* FindByNumber(zbsStatus* status, std::uint16_t number) const;
  // The entry at an index; null and 5 when the index is not below the count.
  const ztfFieldNameEntry* GetAt(zbsStatus* status, std::uint16_t index) const;

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  std::uint16_t GetCapacity() const { return m_capacity; }
  // 1 after reading a table of the oldest form, whose entries carry no
  // numbers.
  std::uint16_t IsOldFormat() const { return m_oldFormat; }

  // Writes the table; answers the stream's (or the block's) status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  // Reads a table into this one, replacing what it held: 510 for another
  // tag, 517 for a count above the maximum, 120 for a block of the wrong
  // length, else the block's or the stream's status (146 when the table
  // ended the file). Whether the entries are a compressed block follows the
  // data version of the load context; a reader in reversed order reads the
  // field numbers most significant byte first.
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);
  // Reads a table of either form and discards it.
  ZBS_NODISCARD static zbsStatus Skip(zbsStreamReader* reader);

 private:
  std::vector<ztfFieldNameEntry> m_entries;
  std::uint16_t m_capacity = 0;
  std::uint16_t m_oldFormat = 0;
};
