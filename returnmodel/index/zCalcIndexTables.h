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
#include <memory>
#include <string>
#include <vector>

#include "returnmodel/base/status.h"
#include "returnmodel/text/ztfNumberedValueList.h"

class zbsStream;
class zbsId8;
class zfdFormDefBase;
class zfdTextDecoderBlock;
class zfdTextPairSet;
class zinDisplayText;
class ztfForm;
class ztfFormSetBase;
class ztfObjectList;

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
// the dependency index; and the lookups that turn what the tables point at
// into object lists and display texts.
//
// What the tables hold (filled by AddBlockSet from the text containers, block
// 8001 n, of the definition):
//   name index, kind 2: a name of the entry list (8005) with the entry's
//     three numbers: the text record block (8100 or above), the record's
//     index in it, and the container that holds the block;
//   name index, kind 4: a name of the named text sets (8011) with the
//     container and the name's position;
//   dependency index, kinds 0 and 1: under a form's eight-character name (a
//     first key of 8003 or 8004) and the block's name, the container;
//   dependency index, kind 3: under a form's name (a first key of 8010), the
//     container.
// Lookups read the blocks from the definition the reader serves (SetDefinition
// or Read); packed texts are unpacked through the definition's decoder, made
// on the first lookup that needs one (a definition without a decoder has its
// texts stored unpacked).
class ztfIndexReader {
 public:
  ztfIndexReader();
  ~ztfIndexReader();
  ztfIndexReader(const ztfIndexReader&) = delete;
  ztfIndexReader& operator=(const ztfIndexReader&) = delete;

  zCalcNameIndex& GetNameIndex() { return m_names; }
  zCalcDependencyIndex& GetDependencyIndex() { return m_dependencies; }
  const zCalcNameIndex& GetNameIndex() const { return m_names; }
  const zCalcDependencyIndex& GetDependencyIndex() const { return m_dependencies; }
  // Forgets the definition and its decoder and empties both tables.
  void Reset();
  // The definition whose blocks the lookups read (its decoder is dropped).
  void SetDefinition(zfdFormDefBase* definition);
  zfdFormDefBase* GetDefinition() const { return m_definition; }
  // Sorts both tables once everything was added, before they are written.
  void Finish() {
    m_names.Sort();
    m_dependencies.Sort();
  }
  ZBS_NODISCARD zbsStatus Write(zbsStream* stream) const {
    const zbsStatus status = m_names.Write(stream);
    return status != 0 ? status : m_dependencies.Write(stream);
  }
  // Reset, then the name index and the dependency index; the definition is
  // kept for the lookups when given.
  ZBS_NODISCARD zbsStatus Read(zbsStream* stream, zfdFormDefBase* definition = nullptr);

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
  // The entry test of the lookups, on the reader's definition: kind 0 and 1
  // need the dependency entry (form name, block name) and, with a field
  // key, a text for the form and field in that block; kind 3 needs the
  // form's entry and, with a field key, a group of the block listing it.
  // False for any other kind.
  bool HasEntry(std::uint16_t kind, const std::string& name, const zbsId8& formKey, const zbsId8* fieldKey) const;
  static zCalcDependencyIndex::Key KeyOf(const zbsId8& id);

  // Each lookup does nothing when *status is already set. The line counter,
  // when given, is raised by the list's CountLineBreaks taken before the
  // text is appended; texts are added in the given mode
  // (ztfObjectList::AddFromCommand). The caller's numbered values go with
  // every text the lookups build: a text whose number part or reference
  // names a value the caller did not give answers 11302 (no list) or 11301
  // (no such number).
  //
  // The text registered under the name: kind 2 appends the text record the
  // entry points at; kind 4 the named display text, composed as full
  // entries. Status 6 for an empty name, 11312 when the name is not
  // registered (or registered under another kind).
  void LookupByName(zbsStatus* status, const char* name, ztfObjectList* list, std::uint16_t* lineCounter,
                    std::uint16_t mode = 1, const ztfTextValues& values = {});
  // The text of (kind, block name, the definition's name, field key or none)
  // appended to the list: kind 0 the keyed text index, kind 1 the grouped
  // one (which needs a field key). 11310 for another kind, 11312 when
  // nothing is registered.
  void LookupForDefinition(zbsStatus* status, std::uint16_t kind, const char* name, const zbsId8& definitionName,
                           const zbsId8* fieldKey, ztfObjectList* list, std::uint16_t* lineCounter,
                           std::uint16_t mode = 0, const ztfTextValues& values = {});
  // The same for a form: the list takes the form's form set and the form
  // before the text is added.
  void LookupForForm(zbsStatus* status, std::uint16_t kind, const char* name, ztfForm* form, const zbsId8* fieldKey,
                     ztfObjectList* list, std::uint16_t* lineCounter, std::uint16_t mode = 1,
                     const ztfTextValues& values = {});
  // The display text registered under the name (kind 4), owned by the form
  // set; null with 6 for an empty name, null with 11312 when there is none.
  std::unique_ptr<zinDisplayText> FindNamedText(zbsStatus* status, const char* name, ztfFormSetBase* formSet,
                                                const ztfTextValues& values = {});
  // The display text of a form's keyed text sets (8010): with a field key the
  // set of the first group listing it, without one the form's main set.
  // Nothing found gives null and leaves the status 0.
  std::unique_ptr<zinDisplayText> MakeKind3Text(zbsStatus* status, const zbsId8& formKey, const zbsId8* fieldKey,
                                                ztfFormSetBase* formSet, const ztfTextValues& values = {});
  // Every set of the form's keyed text sets (the main set, then each
  // group's) as one display text, their pieces one after another. Nothing
  // found gives null and leaves the status 0.
  std::unique_ptr<zinDisplayText> MakeKind3List(zbsStatus* status, const zbsId8& formKey, const zbsId8* fieldKey,
                                                ztfFormSetBase* formSet, const ztfTextValues& values = {});
  // The display text of a form's keyed text sets as the store's field-text
  // lookup asks for it: with `all` 0 MakeKind3Text, otherwise MakeKind3List.
  // *pieces (when given) receives the number of pieces of the text, 0 when
  // there is none.
  std::unique_ptr<zinDisplayText> MakeFieldText(zbsStatus* status, const zbsId8& formKey, const zbsId8* fieldKey,
                                                ztfFormSetBase* formSet, std::uint16_t* pieces, std::uint16_t all,
                                                const ztfTextValues& values = {});

 private:
  // The decoder of the definition, made on first use; null when the
  // definition stores its texts unpacked.
  zfdTextDecoderBlock* Decoder();
  std::unique_ptr<zinDisplayText> MakeText(zbsStatus* status, const zfdTextPairSet& set, ztfFormSetBase* formSet,
                                           const ztfTextValues& values);

  zCalcNameIndex m_names;
  zCalcDependencyIndex m_dependencies;
  zfdFormDefBase* m_definition = nullptr;
  std::unique_ptr<zfdTextDecoderBlock> m_decoder;
  bool m_decoderTried = false;
};
