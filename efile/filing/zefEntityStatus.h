// zefEntityStatus (persistent class 2300): what the filing service said
// about a return, kept and saved with it: the current replies (newest
// first), the kept (archived) replies, one filing record per form set
// (zefStatusEntry: state, form-set name as its key, DCN as its second text,
// authority date) and the time of the last update.
//
// Stored form (after the persistent framing, numbers big-endian):
//   version u16 (5; another version is dropped with the object),
//   time stamp i32, current replies (u16 count, each reply's stored form),
//   kept replies (the same), records (u16 count, each entry's stored form),
//   flag u16.
//
// Filing states: 0 nothing filed, 1 to 3 acknowledged, 4 transmitted and
// not confirmed (pending).
//
// The free functions below take the return; those that only read answer
// zef::kNoFilingStatus when it keeps no status object, those that store
// make one. Time is the program clock's (foundation/clock.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "efile/formats/zefReply.h"
#include "efile/formats/zefStatusEntry.h"
#include "returnmodel/io/zccPersistentBase.h"

class ztfFormSet;
class ztfTaxReturnBase;

class zefEntityStatus : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 2300;
  static constexpr std::uint16_t kVersion = 5;
  static zccClassRecord s_classRecord;

  zefEntityStatus() = default;
  zefEntityStatus(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  // More than 12 hours since the stamp (the staleness rule of the filing
  // commands, IsEFileStatusStale).
  bool IsStale() const;
  void SetTimeStamp(std::time_t stamp) { m_timeStamp = static_cast<std::int32_t>(stamp); }
  std::time_t GetTimeStamp() const { return m_timeStamp; }
  // "December 16, 2026 at 10:05 PM" in the C locale; empty for stamp 0.
  ZBS_NODISCARD zbsStatus GetTimeStampText(std::string* text) const;

  // Takes the reply; a record for its form set is made first when none has
  // the name.
  ZBS_NODISCARD zbsStatus AddReply(std::unique_ptr<zefReply> reply, bool atFront);
  // Copies into *out (emptied first): zef::kNoFilingEntry (zef::kNoKeptReplies)
  // when nothing was copied.
  ZBS_NODISCARD zbsStatus GetCsmReplies(zefReplyList* out) const;
  ZBS_NODISCARD zbsStatus GetOtherReplies(zefReplyList* out) const;
  ZBS_NODISCARD zbsStatus GetKeptReplies(zefReplyList* out) const;
  // Moves the current replies behind the kept ones.
  ZBS_NODISCARD zbsStatus KeepReplies();

  std::uint32_t GetFormSetState(zbsStatus* status, const std::string& name) const;
  ZBS_NODISCARD zbsStatus SetFormSetState(const std::string& name, std::uint32_t state);
  ZBS_NODISCARD zbsStatus SetFormSetDcn(const std::string& name, const std::string& dcn);
  ZBS_NODISCARD zbsStatus GetFormSetDcn(const std::string& name, std::string* dcn) const;
  ZBS_NODISCARD zbsStatus SetFormSetDate(const std::string& name, const zbsDate& date);
  ZBS_NODISCARD zbsStatus GetFormSetDate(const std::string& name, zbsDate* date) const;
  // True when a record has the name (and for an empty name).
  bool HasFormSet(const std::string& name) const;

  const zefReplyList& GetReplies() const { return m_replies; }
  const zefReplyList& GetKept() const { return m_kept; }
  const std::vector<std::unique_ptr<zefStatusEntry>>& GetRecords() const { return m_records; }
  // 1 once a status check has run since the latest filing (the filing
  // clears it): the "checked a short while ago" question needs a check.
  std::uint16_t GetFlag() const { return m_flag; }
  void SetFlag(std::uint16_t flag) { m_flag = flag; }

 private:
  zefStatusEntry* Find(const std::string& name) const;
  ZBS_NODISCARD zbsStatus AddRecord(const std::string& name, std::uint32_t state);

  std::int32_t m_timeStamp = 0;
  zefReplyList m_replies;
  zefReplyList m_kept;
  std::vector<std::unique_ptr<zefStatusEntry>> m_records;
  std::uint16_t m_flag = 0;
};

// The program clock's time as a time value; 0 when it cannot be read.
std::time_t zefNow();

zefEntityStatus* FindEFileStatus(ztfTaxReturnBase* ret);
ZBS_NODISCARD zbsStatus GetOrCreateEFileStatus(ztfTaxReturnBase* ret, zefEntityStatus** out);
ZBS_NODISCARD zbsStatus AddEFileReply(ztfTaxReturnBase* ret, std::unique_ptr<zefReply> reply);
bool IsEFileStatusStale(zbsStatus* status, ztfTaxReturnBase* ret);
std::uint32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase* ret, const std::string& formSetName);
ZBS_NODISCARD zbsStatus SetEFileFormSetState(ztfTaxReturnBase* ret, const std::string& formSetName,
                                             std::uint32_t state);
ZBS_NODISCARD zbsStatus GetEFileCsmReplies(ztfTaxReturnBase* ret, zefReplyList* out);
ZBS_NODISCARD zbsStatus GetEFileOtherReplies(ztfTaxReturnBase* ret, zefReplyList* out);
ZBS_NODISCARD zbsStatus GetEFileKeptReplies(ztfTaxReturnBase* ret, zefReplyList* out);
ZBS_NODISCARD zbsStatus ArchiveEFileReplies(ztfTaxReturnBase* ret);
void GetEFileSubmissionTimeText(std::string* text, zbsStatus* status, ztfTaxReturnBase* ret);
bool HasKeptCsmReply(zbsStatus* status, ztfTaxReturnBase* ret);
// Stores the replies of an acknowledgement file that belong to the sender.
ZBS_NODISCARD zbsStatus StoreAckFileReplies(ztfTaxReturnBase* ret, const char* path, const std::string& sender);
// Writes the form set's DCN and authority date into the fields its
// definition names for them (blocks 4181 and 4183), making copy 0 of the
// form when it is missing; a form set filed (state 1 to 4) also gets its
// filing box (block 4180) marked when the box holds no entry, its form
// made when missing. zef::kNoFilingStatus without a status object,
// zef::kNoDefinition without a definition.
ZBS_NODISCARD zbsStatus CopyEFileInfoToForms(ztfTaxReturnBase* ret, ztfFormSet* formSet);
