// zouOutlineStateList ("zouOutlineStateList", class id 2403, schema 0): the
// display state of each outline of topics, kept in the return file. One
// entry per outline, keyed by the outline's state id; an entry keeps the
// text the outline's WriteState wrote, in a memory stream.
//
// Binary form (big-endian): tag 77, version 1, the entry count, then each
// entry: tag 77, version 10002 (10001 read too, with a 32-bit value after
// it that is skipped and a saved state that is not used), the state id, the
// has-state flag (signed 16-bit) and, when it is set, the memory stream.
// Text form: "[Outline State List]", "1 [Version]", the count, the entries
// with their numbers as decimal lines.
//
// Reading is tolerant where the format allows it (an empty list at the end
// of data) and strict where it does not: a wrong tag is 523 for the list
// and 1108 for an entry, a count or length that the data does not hold
// fails with the stream's status.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interview/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/io/ztfMemoryStream.h"

class zbsStream;
class zouOutline;
class ztfTaxReturn;

namespace zou {
inline constexpr std::uint16_t kStateTag = 77;
inline constexpr std::uint16_t kListVersion = 1;
inline constexpr std::uint16_t kEntryVersion = 10002;
inline constexpr std::uint16_t kOldEntryVersion = 10001;
inline constexpr const char* kStateListHeader = "[Outline State List]";
}  // namespace zou

class zouOutlineStateEntry : public zbsObject {
 public:
  explicit zouOutlineStateEntry(std::uint16_t id) : m_id(id) {}

  std::uint16_t GetStateId() const { return m_id; }
  bool HasState() const { return m_hasState != 0; }
  zouOutline* GetOutline() const { return m_outline; }
  void SetOutline(zouOutline* outline) { m_outline = outline; }
  ztfMemoryStream& GetSavedState() { return m_saved; }

  void Capture(zbsStatus* status);
  void Restore(zbsStatus* status);
  void Discard();

  void Read(zbsStatus* status, zbsStream* stream);
  void Write(zbsStatus* status, zbsStream* stream);

 private:
  std::uint16_t m_id;
  ztfMemoryStream m_saved;
  std::uint16_t m_hasState = 0;
  zouOutline* m_outline = nullptr;
};

class zouOutlineStateList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 2403;
  static zccClassRecord s_classRecord;

  zouOutlineStateList() = default;
  zouOutlineStateList(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}
  ~zouOutlineStateList() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The entry of the id, appended without state when there is none.
  zouOutlineStateEntry* GetEntry(zbsStatus* status, std::uint16_t id);
  bool HasState(std::uint16_t id) const;
  std::size_t GetEntryCount() const { return m_entries.size(); }
  zouOutlineStateEntry* GetEntryAt(std::size_t i) const { return i < m_entries.size() ? m_entries[i].get() : nullptr; }

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // The return's list, made and attached when absent (null with a status).
  static zouOutlineStateList* Find(ztfTaxReturn* ret);
  static zouOutlineStateList* FindOrCreate(zbsStatus* status, ztfTaxReturn* ret);

 private:
  // Entries that still name an outline let it go.
  void Empty();

  std::vector<std::unique_ptr<zouOutlineStateEntry>> m_entries;
};
