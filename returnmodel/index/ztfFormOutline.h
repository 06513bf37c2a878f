// The outline of a form-set definition and the file that caches the
// outlines of every definition of a library.
//
// ztfFormOutline holds, for one form-set definition, a record per form
// definition (name, kind, position in name order and four form counters) and
// the outline of its forms flattened in pre-order: top-level forms, the
// forms attached to them, their texts and the definitions each node stands
// for. Siblings with the same first text and kind are one node that stands
// for several definitions: a group of alternative forms.
//
// ztfFormOutlineFile (little-endian):
//   0  u32 library stamp      4  u16 signature 713    6  u16 format 7
//   8  u16 2                 10  u16 3               12  u16 directory count
//   14 u32 directory offset  18  data groups, one per definition
//   directory: per entry u16 n, n bytes of name with its NUL, u32 start,
//   u32 end (the entry's data group).
// Data group: u16 record count, u16 node count; per record u16 n, the name
// (n bytes with NUL), u16 kind, u16 position; per node (the outline node
// record of ztfIndexTreeEntry) its name, first text, depth byte, u16
// sequence number, second text, u16 reference count and each referenced
// record's u16 position.
// The file is built in memory and replaces the old one whole. Opening checks
// the header, the directory and every entry's bounds against the bytes read;
// a file that does not hold together is emptied (and rebuilt by its user).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"

class zfdFormDefSet;
class ztfFormBase;
class ztfFormSetBase;

// A form definition of an outline: the item number is its position in the
// name order of the outline's records.
class ztfDefinitionRecord : public ztfIndexItem {
 public:
  enum Counter { kCounted, kStateA, kStateB, kStateBC, kCounterCount };

  ztfDefinitionRecord(const zbsId8& name, std::uint16_t kind);
  ZBS_POOLED_NEW_DECL

  std::uint16_t GetKind() const { return m_kind; }
  std::uint16_t GetPosition() const { return GetNumber(); }
  std::uint16_t GetCounter(Counter c) const { return m_counters[c]; }
  void ClearCounters();
  void Count(Counter c) { ++m_counters[c]; }

  // Orders two records by name (a sort comparator).
  static int CompareRecords(const ztfDefinitionRecord* a, const ztfDefinitionRecord* b);
  // Orders a record against a bare name (a search comparator).
  static int CompareToName(const ztfDefinitionRecord* record, const zbsId8& name);

 private:
  std::uint16_t m_kind;
  std::uint16_t m_counters[kCounterCount] = {};
};

// What CountForms asks of each form. A: the form holds entered data; B: its
// "__POR__" field is set; C: a value carries the estimate or error mark;
// complete: no value carries such a mark.
class ztfFormStateQuestions {
 public:
  virtual ~ztfFormStateQuestions() = default;
  virtual bool StateA(ztfFormBase* form);
  virtual bool StateB(ztfFormBase* form);
  virtual bool StateC(ztfFormBase* form);
  virtual bool IsComplete(ztfFormBase* form);
};

class ztfFormOutline : public zbsObject {
 public:
  static constexpr std::uint8_t kMaxDepth = 25;
  // Definition flags: left out of the outline; standing apart (kept in the
  // entry's value 5).
  static constexpr std::int32_t kLeftOutFlag = 4, kApartFlag = 1024;

  explicit ztfFormOutline(zfdFormDefSet* definition = nullptr) : m_definition(definition) {}
  ~ztfFormOutline() override;
  ztfFormOutline(const ztfFormOutline&) = delete;
  ztfFormOutline& operator=(const ztfFormOutline&) = delete;

  zfdFormDefSet* GetDefinition() const { return m_definition; }
  // The definition's name (the outline file's key).
  std::string GetDefinitionName() const;

  // Builds the records and the nodes from the definition; 11354 for an
  // outline deeper than 25 levels, 3 without memory.
  ZBS_NODISCARD zbsStatus Build(zfdFormDefSet* definition);
  // Recomputes the counters of every record from the forms of the form set.
  ZBS_NODISCARD zbsStatus CountForms(ztfFormSetBase* formSet, ztfFormStateQuestions* questions = nullptr);

  std::uint16_t GetRecordCount() const { return static_cast<std::uint16_t>(m_records.size()); }
  ztfDefinitionRecord* GetRecord(std::uint16_t i) const { return i < m_records.size() ? m_records[i].get() : nullptr; }
  // The record of the name (binary search); null when there is none.
  ztfDefinitionRecord* FindRecord(const zbsId8& name) const;
  std::uint16_t GetNodeCount() const { return static_cast<std::uint16_t>(m_nodes.size()); }
  ztfIndexTreeEntry* GetNode(std::uint16_t i) const { return i < m_nodes.size() ? m_nodes[i].get() : nullptr; }
  // The first node standing for more than one definition, one named so.
  ztfIndexTreeEntry* FindGroup(const zbsId8& name) const;

  // The data group of the outline file, and reading it back (120 for bytes
  // that do not hold together or a group that does not end at `size`).
  ZBS_NODISCARD zbsStatus Encode(std::string* out) const;
  ZBS_NODISCARD zbsStatus Decode(const std::uint8_t* data, std::size_t size);

  // The cache's bookkeeping of the outline.
  std::uint8_t GetUseCount() const { return m_useCount; }
  void SetUseCount(std::uint8_t count) { m_useCount = count; }
  std::uint32_t GetReleaseTime() const { return m_releaseTime; }
  void SetReleaseTime(std::uint32_t time) { m_releaseTime = time; }

  // Node and record lists as the outline file needs them.
  struct NodeDeleter {
    void operator()(ztfIndexTreeEntry* node) const { delete node; }
  };
  struct RecordDeleter {
    void operator()(ztfDefinitionRecord* record) const { delete record; }
  };

 private:
  void Clear();

  zfdFormDefSet* m_definition;
  std::vector<std::unique_ptr<ztfIndexTreeEntry, NodeDeleter>> m_nodes;
  std::vector<std::unique_ptr<ztfDefinitionRecord, RecordDeleter>> m_records;
  std::uint8_t m_useCount = 0;
  std::uint32_t m_releaseTime = 0;
};

// A directory entry of the outline file.
struct ztfFormOutlineEntry {
  std::string name = "INVALID FORM ID";
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

class ztfFormOutlineFile {
 public:
  static constexpr std::uint16_t kSignature = 713, kFormat = 7, kVersion1 = 2, kVersion2 = 3;
  static constexpr std::size_t kHeaderSize = 18;

  // Reads the file at the path; a missing, short or damaged file leaves the
  // file empty (stamp 0, no entries) until it is saved. *status only for
  // failures other than those.
  ztfFormOutlineFile(zbsStatus* status, const char* path);

  const std::string& GetPath() const { return m_path; }
  // What opening found: 0, or why the file was emptied (117 missing, 119
  // short header, 511 foreign, 507 another version, 120 damaged).
  ZBS_NODISCARD zbsStatus GetOpenStatus() const { return m_openStatus; }
  bool HasStamp(std::uint32_t stamp) const { return m_stamp == stamp; }
  std::uint32_t GetStamp() const { return m_stamp; }
  void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }
  // Empties the file in memory (stamp 0, no entries).
  void Reset();
  // Appends the outline's data group and its directory entry (in memory).
  ZBS_NODISCARD zbsStatus Store(const ztfFormOutline& outline);
  // Writes the file whole (through a temporary file renamed over it).
  ZBS_NODISCARD zbsStatus Save();
  // Reads the outline's data group: 213 when no entry has its name, 120 for
  // a group that does not hold together.
  ZBS_NODISCARD zbsStatus Load(ztfFormOutline* outline) const;
  const std::vector<ztfFormOutlineEntry>& GetEntries() const { return m_entries; }
  // The whole file as Save writes it.
  std::string Image() const;

  // Header check of the first 18 bytes: 0, 511 (signature or format) or 507
  // (versions).
  ZBS_NODISCARD static zbsStatus CheckHeader(const std::uint8_t* header);

 private:
  ZBS_NODISCARD zbsStatus Parse(const std::string& bytes);

  std::string m_path;
  zbsStatus m_openStatus = 0;
  std::uint32_t m_stamp = 0;
  std::string m_data;  // the data groups, from offset 18
  std::vector<ztfFormOutlineEntry> m_entries;
};
