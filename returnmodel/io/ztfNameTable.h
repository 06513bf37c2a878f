// ztfNameTable: the names of a form definition's diagnostic code blocks
// (library blocks 3406, numbered from 0) mapped to their block numbers, for
// finding a code block by name.
//
// The table is built from the definition, written into the form-set index
// stream and read back from it. Searching is a binary search in byte order
// (strcmp) of the names; a table keeps the order it was built or read in
// until it is written or first searched, when it is sorted by name.
//
// Text form (text-mode stream):
//   2 [Version]          the layout version, then the text " [Version]"
//   <count>
//   <name>               per entry in name order: the name on a line of
//   <number>             its own, then its block number
// Streams of version 0 and 1 hold the names alone; an entry's number is its
// position in the stream, and the entries are sorted after reading.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsStream;
class zfdFormDefBase;

namespace ztf {
inline constexpr std::uint16_t kDiagCodeIndexBlock = 3406;
inline constexpr std::uint32_t kDiagCodeIndexVersion = 0x01008000;
inline constexpr std::uint16_t kNameTableVersion = 2;
// Longest name line a stream may hold, with its terminator.
inline constexpr std::uint32_t kNameLineBuffer = 2000;
}  // namespace ztf

class ztfNameTable : public zbsObject {
 public:
  struct Entry {
    zbsString name;
    std::uint16_t number = 0;
  };

  // An empty table of a definition.
  explicit ztfNameTable(zfdFormDefBase* definition);
  // The table of the definition's code blocks, in block order: entry i holds
  // the name of block 3406 number i and the number i. The status of a block
  // that cannot be opened (or 120 for a name outside its block) ends the
  // build with the entries made so far.
  ztfNameTable(zbsStatus* status, zfdFormDefBase* definition);
  ~ztfNameTable() override = default;
  ztfNameTable(const ztfNameTable&) = delete;
  ztfNameTable& operator=(const ztfNameTable&) = delete;

  // True and the number when the name is present; false when it is absent
  // or the table is empty.
  bool Find(zbsStatus* status, const char* name, std::uint16_t* number);
  // Sorts the entries by name, then writes the text form.
  void Write(zbsStatus* status, zbsStream* stream);
  // Replaces the contents with a text form. A stream that ends or fails
  // before the count is reached keeps the entries read before (119 when it
  // simply ended, else the stream's status).
  void Read(zbsStatus* status, zbsStream* stream);
  // Drops every entry.
  void Clear();

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  const Entry& GetAt(std::uint16_t i) const { return m_entries[i]; }
  zfdFormDefBase* GetDefinition() const { return m_definition; }

 private:
  void SortByName();
  // Appends an entry; 3 when memory runs out.
  ZBS_NODISCARD zbsStatus Append(const zbsString& name, std::uint16_t number);

  zfdFormDefBase* m_definition;
  std::vector<Entry> m_entries;
  bool m_sorted = true;
};
