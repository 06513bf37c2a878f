// zinInterviewItemManagerStateList ("zinInterviewItemManagerStateList", class
// id 1431, schema 1): the saved node state of each interview tree of a form
// set (open flags, marks, states, indicators and names of its nodes), kept
// in the return file. One entry per tree, keyed by the tree's state id; an
// entry keeps the tree's subtree-state text in a memory stream and knows the
// tree, so that it captures the tree's current state just before it is
// written.
//
// Binary form (big-endian, no line ends): tag 33, version 1, the entry
// count, then each entry: tag 44, version 10001, the id, the has-state flag
// and, when it is set, the memory stream. An entry of another version comes
// back empty (its id stays). Text form: "[IIM State List]", "1 [Version]",
// the count, the entries with their numbers as decimal lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/zbsObject.h"
#include "interview/status.h"
#include "interview/zinStateEntry.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/io/ztfMemoryStream.h"

class zbsStream;
class zinInterviewTree;
class ztfFormSetBase;

namespace zin {
inline constexpr std::uint16_t kIIMListTag = 33;
inline constexpr std::uint16_t kIIMListVersion = 1;
inline constexpr std::uint16_t kIIMEntryTag = 44;
inline constexpr std::uint16_t kIIMEntryVersion = 10001;
inline constexpr const char* kIIMListHeader = "[IIM State List]";
}  // namespace zin

// The tree sets itself on the entry it fetched (SetOwner).
class zinInterviewItemManagerStateEntry : public zinStateEntry<zinInterviewTree, zin::kIIMEntryTag> {
 public:
  explicit zinInterviewItemManagerStateEntry(std::uint16_t id) : zinStateEntry(id) {}

  bool HasState() const { return m_hasState != 0; }
  ztfMemoryStream& GetSavedState() { return m_state; }

  // Lets the tree write its nodes' state; on a failure the stream is left
  // empty (the flag is set all the same and the status is passed on).
  void Capture(zbsStatus* status) override;
  // Lets the tree read the saved state when there is one.
  void Restore(zbsStatus* status);
  // Empties the stream and clears the flag.
  void Clear() override;

 protected:
  // Another version's state is dropped on reading.
  void WriteFields(zbsStatus* status, zbsStream* stream) override;
  void ReadFields(zbsStatus* status, zbsStream* stream) override;

 private:
  ztfMemoryStream m_state;
  std::uint16_t m_hasState = 0;
};

class zinInterviewItemManagerStateList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1431;
  static constexpr std::uint16_t kSchema = 1;
  static zccClassRecord s_classRecord;

  zinInterviewItemManagerStateList() = default;
  zinInterviewItemManagerStateList(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}
  ~zinInterviewItemManagerStateList() override = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The first entry of the id, appended without state or owner when there
  // is none (null with 3 when memory runs out).
  zinInterviewItemManagerStateEntry* GetEntry(zbsStatus* status, std::uint16_t id);
  // The entry of the id, or null (nothing is added).
  zinInterviewItemManagerStateEntry* FindEntry(std::uint16_t id) const;
  std::size_t GetEntryCount() const { return m_entries.size(); }
  zinInterviewItemManagerStateEntry* GetEntryAt(std::size_t i) const {
    return i < m_entries.size() ? m_entries[i].get() : nullptr;
  }

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // The form set's list, made and attached when absent (null with a status).
  static zinInterviewItemManagerStateList* Find(ztfFormSetBase* formSet);
  static zinInterviewItemManagerStateList* FindOrCreate(zbsStatus* status, ztfFormSetBase* formSet);

 private:
  std::vector<std::unique_ptr<zinInterviewItemManagerStateEntry>> m_entries;
};
