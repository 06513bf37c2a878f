// ztfSeekTable: the table of positions written in front of each section of a
// return file and rewritten in place when the section is complete.
//
// File form: tag (1 byte), capacity (u16), used count (u16), then capacity
// entries of 4 bytes, each the position of a recorded point relative to the
// table's tag byte (-1 when unused). Capacity and count go through the
// stream's typed operations (big-endian); the entries are the one exception
// and are stored least significant byte first. A reader whose order flag is
// set (a file of the opposite byte order) reads them most significant first.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zbsStreamReader;

// Tags of the sections.
namespace ztfSection {
inline constexpr std::uint8_t kFormSets = 199;
inline constexpr std::uint8_t kForms = 200;
inline constexpr std::uint8_t kReturnObjects = 205;
inline constexpr std::uint8_t kFormSetObjects = 207;
inline constexpr std::uint8_t kFormObjects = 209;
}  // namespace ztfSection

class ztfSeekTable {
 public:
  // For writing: capacity entries (at least one), all unused.
  ztfSeekTable(zbsStatus* status, std::uint8_t tag, std::uint16_t capacity);
  // For reading a table of this tag.
  explicit ztfSeekTable(std::uint8_t tag);

  // Remembers the stream's position as the table's and writes the table;
  // answers the stream's status.
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream);
  // Records an absolute position in the next entry and answers the entry's
  // number; 2 in *status when every entry is used.
  std::uint16_t Record(zbsStatus* status, std::int32_t position);
  std::uint16_t RecordCurrent(zbsStatus* status, zbsStream* stream);
  // Writes the table again at its position and returns to where the stream
  // was; 147 when it was never written.
  ZBS_NODISCARD zbsStatus Rewrite(zbsStream* stream);

  // Reads a table at the reader's position: 510 for another tag (nothing
  // more is read) or a used count above the capacity, 119 when the table is
  // cut short; either leaves the table empty. Otherwise the stream's status
  // (146 when the table ended the file).
  ZBS_NODISCARD zbsStatus Read(zbsStreamReader* reader);
  // Moves to entry n unless the stream is already there; 5 when n is not a
  // used entry, else the seek's status.
  ZBS_NODISCARD zbsStatus SeekTo(zbsStream* stream, std::uint16_t n);
  // Moves to the last used entry, or to the table itself when none is used.
  ZBS_NODISCARD zbsStatus SeekToEnd(zbsStream* stream);

  std::uint16_t GetUsed() const { return m_used; }
  std::uint16_t GetCapacity() const { return m_capacity; }
  std::uint8_t GetTag() const { return m_tag; }
  // The absolute position of entry n; -1 when n is not below the used count.
  std::int32_t GetAt(std::uint16_t n) const;
  // The table's own position; -1 until it is written or read.
  std::int32_t GetPosition() const { return m_position; }

 private:
  ZBS_NODISCARD zbsStatus Reset(std::uint16_t capacity);

  std::uint8_t m_tag;
  std::uint16_t m_capacity = 0;
  std::uint16_t m_used = 0;
  std::int32_t m_position = -1;
  std::vector<std::int32_t> m_entries;  // at least one
};
