// zinPCMStateList ("zinPCMStateList", class id 1407, schema 1): the saved
// question flow of each item group of a form set, kept in the return file.
// One entry per item group, keyed by the group's id; an entry keeps the
// group's two state streams (which item sets it had and where each stood,
// then the sets' answers) as text in memory streams, and knows the group, so
// that it captures the group's current state just before it is written.
//
// Binary form (big-endian, no line ends): tag 11, version 1, the entry
// count, then each entry: tag 22, version 10008, the form library's 32-bit
// stamp, the id, the has-first flag and, when it is set, the first stream,
// the has-second flag and, when that is 1, the second stream. An entry saved
// with another form library or another entry version comes back empty (its
// id stays). Text form: "[PCM State List]", "1 [Version]", the count, the
// entries with their numbers as decimal lines.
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
class ztfFormSetBase;

namespace zin {
inline constexpr std::uint16_t kPCMListTag = 11;
inline constexpr std::uint16_t kPCMListVersion = 1;
inline constexpr std::uint16_t kPCMEntryTag = 22;
inline constexpr std::uint16_t kPCMEntryVersion = 10008;
inline constexpr const char* kPCMListHeader = "[PCM State List]";
}  // namespace zin

// What a PCM entry asks of the item group whose state it keeps. The item
// group implements it: its first stream (WriteState / ReadState) and second
// stream (WriteAnswers / ReadAnswers), and Reset when nothing was restored.
// The reads answer 1 when the state was restored, 0 when it could not be.
class zinPCMStateOwner {
 public:
  virtual void WriteState(zbsStatus* status, zbsStream* stream) = 0;
  virtual int ReadState(zbsStatus* status, zbsStream* stream) = 0;
  virtual void WriteAnswers(zbsStatus* status, zbsStream* stream) = 0;
  virtual int ReadAnswers(zbsStatus* status, zbsStream* stream) = 0;
  virtual void Reset(zbsStatus* status) = 0;

 protected:
  ~zinPCMStateOwner() = default;
};

// The group sets itself on the entry it fetched (SetOwner).
class zinPCMStateEntry : public zinStateEntry<zinPCMStateOwner, zin::kPCMEntryTag> {
 public:
  explicit zinPCMStateEntry(std::uint16_t id) : zinStateEntry(id) {}

  bool HasFirst() const { return m_hasFirst != 0; }
  bool HasSecond() const { return m_hasSecond != 0; }
  ztfMemoryStream& GetFirstState() { return m_first; }
  ztfMemoryStream& GetSecondState() { return m_second; }

  // Lets the owner write both streams. A failure empties the entry; the
  // owner's "nothing to save" (zin::kNoSavedState) is then no error.
  void Capture(zbsStatus* status) override;
  // Lets the owner read what was saved; when nothing was restored (no saved
  // state, or a read the owner could not use) the owner resets instead.
  void Restore(zbsStatus* status);
  // Empties both streams and clears both flags.
  void Clear() override;

 protected:
  // State saved with another form library or entry version is dropped on
  // reading.
  void WriteFields(zbsStatus* status, zbsStream* stream) override;
  void ReadFields(zbsStatus* status, zbsStream* stream) override;

 private:
  ztfMemoryStream m_first;
  ztfMemoryStream m_second;
  std::uint16_t m_hasFirst = 0;
  std::uint16_t m_hasSecond = 0;
};

class zinPCMStateList : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1407;
  static constexpr std::uint16_t kSchema = 1;
  static zccClassRecord s_classRecord;

  zinPCMStateList() = default;
  zinPCMStateList(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}
  ~zinPCMStateList() override = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  // The first entry of the id, appended without state or owner when there
  // is none (null with 3 when memory runs out).
  zinPCMStateEntry* GetEntry(zbsStatus* status, std::uint16_t id);
  std::size_t GetEntryCount() const { return m_entries.size(); }
  zinPCMStateEntry* GetEntryAt(std::size_t i) const { return i < m_entries.size() ? m_entries[i].get() : nullptr; }

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // The form set's list, made and attached when absent (null with a status).
  static zinPCMStateList* Find(ztfFormSetBase* formSet);
  static zinPCMStateList* FindOrCreate(zbsStatus* status, ztfFormSetBase* formSet);

 private:
  std::vector<std::unique_ptr<zinPCMStateEntry>> m_entries;
};
