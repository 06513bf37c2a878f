// The lookup tables of a form set's index file (section 1 of the ".hhc"
// file, see ztfIndexFile): a name index mapping names to a kind and three
// numbers, and a dependency index mapping an eight-character key and a name
// to the number of the block that holds the matching dependency records.
//
// zCalcNameIndex, stored (big-endian): u32 number of name bytes, the bytes
// (upper-case names, each NUL-terminated), u16 entry count, then per entry
// u16 offset of its name, kind byte, u16 a, u16 b, u16 c. Entries are kept
// sorted by name (byte order).
//
// zCalcDependencyIndex, stored: u16 key count and the keys (8 bytes each);
// u16 count and the names of list 0, then of list 1 (each a short text: u16
// length and the characters); matrix 0 as u32 cell count (keys x list-0
// names) and its u16 cells, row by key; matrix 1 likewise; the key vector as
// u32 count (keys) and its cells. 0xFFFF means "no entry". Lists are stored
// sorted and without repeats.
//
// Reading checks every count, offset and order against what was read and
// answers 120 (zbs::kCorrupt) for a table that does not hold together.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "returnmodel/status.h"

class zbsStream;
class zbsId8;
class zfdFormDefBase;

// A cell of the dependency index that holds no entry.
inline constexpr std::uint16_t kNoIndexEntry = 0xFFFF;

class zCalcNameIndex {
 public:
  static constexpr std::size_t kMaxBlob = 0xFFFF;

  ZBS_NODISCARD zbsStatus Add(const std::string& name, std::uint8_t kind, std::uint16_t a, std::uint16_t b,
                              std::uint16_t c);
  void Sort();
  // 1 when found (after Sort or Read); the outputs are 0 when not.
  int Lookup(const std::string& name, std::uint8_t* kind, std::uint16_t* a, std::uint16_t* b,
             std::uint16_t* c) const;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  // Replaces the contents; the stream's status or 120.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream);
  void Clear();
  std::size_t GetCount() const { return m_entries.size(); }
  std::size_t GetBlobSize() const { return m_blob.size(); }

 private:
  struct Entry {
    std::uint16_t offset;
    std::uint8_t kind;
    std::uint16_t a, b, c;
  };
  const char* NameOf(const Entry& entry) const { return m_blob.data() + entry.offset; }

  std::vector<char> m_blob;
  std::vector<Entry> m_entries;
};

class zCalcDependencyIndex {
 public:
  using Key = std::array<char, 8>;

  // Kind 0 and 1: the value for (key, name) in list 0 or 1; kind 3: the
  // value for the key alone. 11310 for another kind.
  ZBS_NODISCARD zbsStatus Set(std::uint16_t kind, const std::string& name, const Key& key, std::uint16_t value);
  void Sort();
  // 1 when an entry exists (after Sort or Read); *value is 0xFFFF when not.
  int Lookup(std::uint16_t kind, const Key& key, const std::string& name, std::uint16_t* value) const;
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const;
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream);
  void Clear();
  std::size_t GetKeyCount() const { return m_keys.size(); }

  static Key MakeKey(const std::string& text);

 private:
  std::uint16_t FindOrAddKey(const Key& key);
  std::uint16_t FindOrAddName(int list, const std::string& name);

  std::vector<Key> m_keys;
  std::vector<std::string> m_names[2];
  // Cells by (key row, name column) in insertion order until Sort.
  std::vector<std::vector<std::uint16_t>> m_cells[2];
  std::vector<std::uint16_t> m_vector;
};

// Upper-cases ASCII letters.
std::string zCalcUpper(const std::string& text);

// The tables of section 1 of a form set's index file: the name index, then
// the dependency index.
class ztfIndexReader {
 public:
  zCalcNameIndex& GetNameIndex() { return m_names; }
  zCalcDependencyIndex& GetDependencyIndex() { return m_dependencies; }
  const zCalcNameIndex& GetNameIndex() const { return m_names; }
  const zCalcDependencyIndex& GetDependencyIndex() const { return m_dependencies; }
  void Reset() {
    m_names.Clear();
    m_dependencies.Clear();
  }
  // Sorts both tables once everything was added, before they are written.
  void Finish() {
    m_names.Sort();
    m_dependencies.Sort();
  }
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const {
    const zbsStatus status = m_names.Write(stream);
    return status != 0 ? status : m_dependencies.Write(stream);
  }
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream) {
    Reset();
    zbsStatus status = m_names.Read(stream);
    if (status == 0) status = m_dependencies.Read(stream);
    if (status != 0) Reset();
    return status;
  }

  // Name kinds of the name index.
  static constexpr std::uint8_t kEntryName = 2, kTextSetName = 4;
  // Adds what text container `set` of the definition lists: each entry of
  // its entry list (block 8005) as a name of kind 2 with the entry's three
  // numbers; each name of its named text sets (8011) as a name of kind 4
  // with the container and the name's position; the first keys of its keyed
  // text index (8003) and of its grouped text index (8004) under the block's
  // name as dependency entries of kind 0 and 1, and the first keys of its
  // keyed text sets (8010) as kind 3, each with the container's number. A
  // block the container lacks adds nothing; statuses of the blocks that are
  // there end it.
  ZBS_NODISCARD zbsStatus AddBlockSet(zfdFormDefBase* definition, std::uint16_t set);
  // Whether the dependency index holds (kind, key, name); for kinds 1 and 3
  // the container block must also list the key as a first key.
  bool HasEntry(zfdFormDefBase* definition, std::uint16_t kind, const zbsId8& key, const std::string& name) const;
  static zCalcDependencyIndex::Key KeyOf(const zbsId8& id);

 private:
  zCalcNameIndex m_names;
  zCalcDependencyIndex m_dependencies;
};
