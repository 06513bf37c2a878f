/*
 * Keeps the filing status stored with a tax return and copies parts of it into the return's forms.
 * A zefEntityStatus holds the current replies, the archived ones and the records that tie state,
 * DCN and date to a form-set name. The free functions look the object up on the return, or attach
 * one when they have something to store, and leave the work to its methods. Replies arrive singly
 * or from an acknowledgement file, and archiving moves them to the second list.
 * CopyEFileInfoToForms later reads the records by name and writes them as field values. Failures
 * travel as status codes, with 0 for success.
 */
#include "efile/filing/zefEntityStatus.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "efile/filing/status.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/formats/zefAckFile.h"
#include "interviewui/steps/ztrStepCmd.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"

zccClassRecord zefEntityStatus::s_classRecord = {
    "zefEntityStatus", kClassId, zccTarget::kReturn, &zccCreators<zefEntityStatus>::NoTarget,
    &zccCreators<zefEntityStatus>::OnReturn, nullptr, nullptr, nullptr, nullptr};
// Its constructor receives the record during static initialization. Statics of one source file are
// initialized in the order they are defined, so the record has to stay above this line.
static zccClassRegistrar s_entityStatusRegistrar(&zefEntityStatus::s_classRecord);

namespace {

// The count goes out first because ReadReplies relies on it to know how many replies follow. The
// first failing write ends the loop and its status is returned.
zbsStatus WriteReplies(zbsStream* stream, const zefReplyList& replies) {
  stream->PutUShort(static_cast<std::uint16_t>(replies.size()));
  zbsStatus status = stream->GetStatus();
  for (std::size_t i = 0; status == 0 && i < replies.size(); ++i) status = replies[i]->Write(*stream);
  return status;
}

// Appends to the list without emptying it, so the caller passes an empty one. After a failure the
// list may hold the replies read so far; ReadBinary reads into locals and lets them go in that
// case.
zbsStatus ReadReplies(zbsStreamReader* reader, zefReplyList* replies) {
  std::uint16_t count = 0;
  zbsStatus status = reader->ReadUShort(&count);
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    std::unique_ptr<zefReply> reply = zbs::New<zefReply>(&status);
    if (status == 0) status = reply->Read(*reader);
    if (status == 0) status = zbs::Try([&] { replies->push_back(std::move(reply)); });
  }
  return status;
}

// Copies of the replies the test accepts; `none` when there was none.
template <class Test>
zbsStatus CopyReplies(const zefReplyList& from, zefReplyList* out, Test accept, zbsStatus none) {
  // Emptied before the loop, so entries the caller left there never mix with the result. If a copy
  // fails partway, the copies made before it stay in the list and the error is returned, so the
  // list is complete only with status 0.
  out->clear();
  for (const auto& reply : from) {
    if (!accept(*reply)) continue;
    zbsStatus status = 0;
    std::unique_ptr<zefReply> copy = zefReply::Copy(&status, *reply);
    if (status == 0) status = zbs::Try([&] { out->push_back(std::move(copy)); });
    if (status != 0) return status;
  }
  return out->empty() ? none : zbsStatus{0};
}

}  // namespace

std::time_t zefNow() {
  zbsClockReading now;
  if (!zbsReadClock(&now)) return 0;
  // mktime normalizes the structure it is given, so it works on a copy. The result 0 doubles as
  // "no time", which GetTimeStampText turns into an empty text.
  std::tm local = now.local;
  const std::time_t seconds = std::mktime(&local);
  return seconds == static_cast<std::time_t>(-1) ? 0 : seconds;
}

// --- the stored form -----------------------------------------------------------

zbsStatus zefEntityStatus::WriteBinary(zbsStream* stream) {
  // The order of the writes here is the stored format: base framing, version, stamp, current
  // replies, kept replies, records, flag. ReadBinary takes them in the same order, so a change to
  // either method needs the same change in the other and a new kVersion.
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutUShort(kVersion).PutLong(m_timeStamp);
  zbsStatus status = stream->GetStatus();
  if (status == 0) status = WriteReplies(stream, m_replies);
  if (status == 0) status = WriteReplies(stream, m_kept);
  if (status == 0) status = stream->PutUShort(static_cast<std::uint16_t>(m_records.size())).GetStatus();
  for (std::size_t i = 0; status == 0 && i < m_records.size(); ++i) status = m_records[i]->Write(*stream);
  return status == 0 ? stream->PutUShort(m_flag).GetStatus() : status;
}

zbsStatus zefEntityStatus::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t version = 0, count = 0, flag = 0;
  if (status == 0) status = reader->ReadUShort(&version);
  // Answers success with keep cleared, unlike a failed read, which clears keep and also returns
  // its error. The members keep their previous values because nothing has been assigned yet.
  if (status == 0 && version != kVersion) {
    *keep = 0;  // a status of another version is dropped
    return 0;
  }
  // Read whole or not at all: a status that cannot be read is dropped with
  // the object, never kept half made.
  std::int32_t stamp = 0;
  zefReplyList replies, kept;
  std::vector<std::unique_ptr<zefStatusEntry>> records;
  if (status == 0) status = reader->ReadLong(&stamp);
  if (status == 0) status = ReadReplies(reader, &replies);
  if (status == 0) status = ReadReplies(reader, &kept);
  if (status == 0) status = reader->ReadUShort(&count);
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    std::unique_ptr<zefStatusEntry> record = zbs::New<zefStatusEntry>(&status);
    if (status == 0) status = record->Read(*reader);
    // The entry reads its last text with the stream's own status: the end of
    // the data after a complete entry is no failure.
    if (status == zbs::kEndOfFile) status = 0;
    if (status == 0) status = zbs::Try([&] { records.push_back(std::move(record)); });
  }
  if (status == 0) status = reader->ReadUShort(&flag);
  if (status != 0) {
    *keep = 0;
    return status;
  }
  // Assignment starts only after the last read has succeeded, so an error above leaves the object
  // as it was.
  m_timeStamp = stamp;
  m_replies = std::move(replies);
  m_kept = std::move(kept);
  m_records = std::move(records);
  // Any nonzero stored flag becomes 1: a stored 7 reads back as 1, a stored 0 stays 0.
  m_flag = flag != 0 ? 1 : 0;
  return 0;
}

// --- time -----------------------------------------------------------------------

bool zefEntityStatus::IsStale() const { return IsEFileStatusStale(static_cast<std::time_t>(m_timeStamp)); }

zbsStatus zefEntityStatus::GetTimeStampText(std::string* text) const {
  text->clear();
  // An unset stamp is not an error: the text stays empty and the status is 0. The same holds when
  // the local time cannot be worked out below.
  if (m_timeStamp == 0) return 0;
  const std::time_t stamp = m_timeStamp;
  std::tm local{};
  if (localtime_r(&stamp, &local) == nullptr) return 0;
  return zbs::Try([&] {
    std::ostringstream out;
    // The classic locale keeps month names and AM/PM in English whatever locale the program runs
    // in. Day and hour are padded to two digits, so 9:07 in the morning on March 5, 2026 gives
    // "March 05, 2026 at 09:07 AM".
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%B %d, %Y at %I:%M %p");
    *text = out.str();
  });
}

// --- replies ----------------------------------------------------------------------

zbsStatus zefEntityStatus::AddReply(std::unique_ptr<zefReply> reply, bool atFront) {
  // The new record gets state 0, meaning nothing filed; a record that already exists keeps its
  // state, DCN and date. The name is read from the reply here, before the reply is moved into the
  // list.
  if (Find(reply->formSetName.str()) == nullptr)
    if (zbsStatus s = AddRecord(reply->formSetName.str(), 0); s != 0) return s;
  return zbs::Try([&] { m_replies.insert(atFront ? m_replies.begin() : m_replies.end(), std::move(reply)); });
}

zbsStatus zefEntityStatus::GetCsmReplies(zefReplyList* out) const {
  return CopyReplies(m_replies, out, [](const zefReply& r) { return r.kind == zefKind::kCsm; }, zef::kNoFilingEntry);
}

zbsStatus zefEntityStatus::GetOtherReplies(zefReplyList* out) const {
  return CopyReplies(m_replies, out, [](const zefReply& r) { return r.kind != zefKind::kCsm; }, zef::kNoFilingEntry);
}

zbsStatus zefEntityStatus::GetKeptReplies(zefReplyList* out) const {
  return CopyReplies(m_kept, out, [](const zefReply&) { return true; }, zef::kNoKeptReplies);
}

zbsStatus zefEntityStatus::KeepReplies() {
  // Room for all replies is made before any is moved, so the loop below needs no further
  // allocation and cannot stop with the replies split between the lists. With 3 kept and 2 current
  // replies it reserves 5, and afterwards 5 are kept and none is current.
  zbsStatus status = zbs::Try([&] { m_kept.reserve(m_kept.size() + m_replies.size()); });
  if (status != 0) return status;
  // Each batch keeps its own order and goes behind the older batches, so the kept list as a whole
  // is not sorted newest first.
  for (auto& reply : m_replies) m_kept.push_back(std::move(reply));
  m_replies.clear();
  return 0;
}

// --- form-set records -------------------------------------------------------------

zefStatusEntry* zefEntityStatus::Find(const std::string& name) const {
  for (const auto& record : m_records)
    if (record->GetKey() == name.c_str()) return record.get();
  return nullptr;
}

// Does not look for an existing record of that name, so callers check first. The record joins the
// list only once its key is set, which means a failure adds nothing.
zbsStatus zefEntityStatus::AddRecord(const std::string& name, std::uint32_t state) {
  zbsStatus status = 0;
  std::unique_ptr<zefStatusEntry> record = zbs::New<zefStatusEntry>(&status);
  if (status == 0) status = record->SetKey(name.c_str());
  if (status != 0) return status;
  record->m_state = state;
  return zbs::Try([&] { m_records.push_back(std::move(record)); });
}

// Status is written only when no record has the name, so the caller must set it to 0 beforehand.
// That also separates the two meanings of a returned 0: a record with nothing filed leaves status
// alone, a missing record sets kNoFilingEntry.
std::uint32_t zefEntityStatus::GetFormSetState(zbsStatus* status, const std::string& name) const {
  if (const zefStatusEntry* record = Find(name)) return record->m_state;
  *status = zef::kNoFilingEntry;
  return 0;
}

zbsStatus zefEntityStatus::SetFormSetState(const std::string& name, std::uint32_t state) {
  bool found = false;
  // Goes on after a match, so every record with this name gets the state, whereas Find stops at
  // the first. With no match a record is added that starts in the given state.
  for (const auto& record : m_records)
    if (record->GetKey() == name.c_str()) {
      record->m_state = state;
      found = true;
    }
  return found ? zbsStatus{0} : AddRecord(name, state);
}

// Unlike SetFormSetState, this makes no record: a name without one is answered with
// kNoFilingEntry. The date setter below follows the same rule.
zbsStatus zefEntityStatus::SetFormSetDcn(const std::string& name, const std::string& dcn) {
  zefStatusEntry* record = Find(name);
  return record == nullptr ? zef::kNoFilingEntry : record->SetSecondText(dcn.c_str());
}

zbsStatus zefEntityStatus::GetFormSetDcn(const std::string& name, std::string* dcn) const {
  const zefStatusEntry* record = Find(name);
  if (record == nullptr) return zef::kNoFilingEntry;
  // Success only means that the record exists. The text may be empty, which is why
  // CopyEFileInfoToForms also tests for that before writing.
  return zbs::Try([&] { dcn->assign(record->m_second.GetText(), record->m_second.GetLength()); });
}

zbsStatus zefEntityStatus::SetFormSetDate(const std::string& name, const zbsDate& date) {
  zefStatusEntry* record = Find(name);
  if (record == nullptr) return zef::kNoFilingEntry;
  record->SetDate(date);
  return 0;
}

zbsStatus zefEntityStatus::GetFormSetDate(const std::string& name, zbsDate* date) const {
  const zefStatusEntry* record = Find(name);
  if (record == nullptr) return zef::kNoFilingEntry;
  *date = record->GetDate();
  return 0;
}

bool zefEntityStatus::HasFormSet(const std::string& name) const { return name.empty() || Find(name) != nullptr; }

// --- the return's functions -------------------------------------------------------

zefEntityStatus* FindEFileStatus(ztfTaxReturnBase* ret) {
  // The cast yields null both when the return has no object under this class id and when the
  // object found is of another type, so callers have a single case to handle.
  return ret == nullptr ? nullptr : dynamic_cast<zefEntityStatus*>(ret->FindPersistentObject(zefEntityStatus::kClassId));
}

zbsStatus GetOrCreateEFileStatus(ztfTaxReturnBase* ret, zefEntityStatus** out) {
  *out = nullptr;
  if (ret == nullptr) return zef::kNoFilingStatus;
  zbsStatus status = 0;
  *out = zccGetOrAttach<zefEntityStatus, ztfReturnNode>(&status, ret);
  return status;
}

zbsStatus AddEFileReply(ztfTaxReturnBase* ret, std::unique_ptr<zefReply> reply) {
  zefEntityStatus* entity = nullptr;
  // Whatever kept the object from being made, the caller sees kNoFilingStatus. The reply was
  // passed by value and is destroyed on this path.
  if (GetOrCreateEFileStatus(ret, &entity) != 0 || entity == nullptr) return zef::kNoFilingStatus;
  // Inserted at the front, which keeps the current list newest first. The stamp moves only when
  // the reply was really stored.
  zbsStatus status = entity->AddReply(std::move(reply), true);
  if (status == 0) entity->SetTimeStamp(zefNow());
  return status;
}

bool IsEFileStatusStale(zbsStatus* status, ztfTaxReturnBase* ret) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  if (entity == nullptr) {
    *status = zef::kNoFilingStatus;
    return false;
  }
  // Status is left untouched here, so the caller has to start it at 0 to tell "not stale" from "no
  // status object".
  return entity->IsStale();
}

std::uint32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase* ret, const std::string& formSetName) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  if (entity == nullptr) {
    *status = zef::kNoFilingStatus;
    return 0;
  }
  return entity->GetFormSetState(status, formSetName);
}

zbsStatus SetEFileFormSetState(ztfTaxReturnBase* ret, const std::string& formSetName, std::uint32_t state) {
  zefEntityStatus* entity = nullptr;
  zbsStatus status = GetOrCreateEFileStatus(ret, &entity);
  return status != 0 ? status : entity->SetFormSetState(formSetName, state);
}

zbsStatus GetEFileCsmReplies(ztfTaxReturnBase* ret, zefReplyList* out) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  return entity == nullptr ? zef::kNoFilingStatus : entity->GetCsmReplies(out);
}

zbsStatus GetEFileOtherReplies(ztfTaxReturnBase* ret, zefReplyList* out) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  return entity == nullptr ? zef::kNoFilingStatus : entity->GetOtherReplies(out);
}

zbsStatus GetEFileKeptReplies(ztfTaxReturnBase* ret, zefReplyList* out) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  return entity == nullptr ? zef::kNoFilingStatus : entity->GetKeptReplies(out);
}

zbsStatus ArchiveEFileReplies(ztfTaxReturnBase* ret) {
  zefEntityStatus* entity = FindEFileStatus(ret);
  return entity == nullptr ? zef::kNoFilingStatus : entity->KeepReplies();
}

void GetEFileSubmissionTimeText(std::string* text, zbsStatus* status, ztfTaxReturnBase* ret) {
  // Cleared up front so that the text is empty even when there is no status object. Status is
  // written on both outcomes here, so the caller need not preset it.
  text->clear();
  const zefEntityStatus* entity = FindEFileStatus(ret);
  *status = entity == nullptr ? zef::kNoFilingStatus : entity->GetTimeStampText(text);
}

bool HasKeptCsmReply(zbsStatus* status, ztfTaxReturnBase* ret) {
  zefReplyList kept;
  *status = GetEFileKeptReplies(ret, &kept);
  for (const auto& reply : kept)
    if (reply->kind == zefKind::kCsm) return true;
  return false;
}

zbsStatus StoreAckFileReplies(ztfTaxReturnBase* ret, const char* path, const std::string& sender) {
  zefReplyList loaded;
  zbsStatus status = 0;
  zefAckFileLoader loader(&status, path);
  // Binds to the loader's list without copying it. The empty local list only gives the reference
  // something to refer to when the loader could not be set up; the next line then returns.
  zefReplyList& replies = status == 0 ? loader.Load(&status) : loaded;
  if (status != 0) return status;
  if (replies.empty()) return zefm::kNoAckReply;
  zefEntityStatus* entity = nullptr;
  if ((status = GetOrCreateEFileStatus(ret, &entity)) != 0) return status;
  bool stored = false;
  for (const auto& reply : replies) {
    if (reply == nullptr) return zefm::kMissingEntry;
    // Replies for other senders are passed over without an error. If none matches, the function
    // ends with kNoAckReply, the same answer as for a file without replies.
    if (reply->sender != sender) continue;
    std::unique_ptr<zefReply> copy = zefReply::Copy(&status, *reply);
    if (status != 0) return status;
    // DCN and date must be taken from the copy before AddReply below, because that call moves the
    // copy away. Only status replies carry them into the record, and a date with Julian day 0
    // counts as not set.
    if (copy->kind == zefKind::kStatus && !copy->dcn.empty())
      status = entity->SetFormSetDcn(copy->formSetName.str(), copy->dcn.str());
    if (status == 0 && copy->kind == zefKind::kStatus && copy->IsFirstCodeType4() && copy->date.GetJulianDay() != 0)
      status = entity->SetFormSetDate(copy->formSetName.str(), copy->date);
    // Added at the back, so replies from one file keep the file's order. An error later in the
    // loop returns at once and leaves the replies added before it in place, with the time stamp
    // unchanged.
    if (status == 0) status = entity->AddReply(std::move(copy), false);
    if (status != 0) return status;
    stored = true;
  }
  entity->SetTimeStamp(zefNow());
  return stored ? zbsStatus{0} : zefm::kNoAckReply;
}

// --- copying into the forms -------------------------------------------------------

namespace {

// Stores the cell (taken) into row 0 of the field of copy 0 of the form,
// making the form when it is missing.
zbsStatus WriteCellToFormField(ztfFormSet* set, zfdValueCell* cell, const zbsId8& formKey, const zbsId8& fieldKey) {
  zbsStatus status = 0;
  ztfForm* form = ztfForm::AsForm(set->FindForm(formKey, 0));
  if (form == nullptr) form = ztfForm::AsForm(set->CreateFormCopy(&status, formKey, 0, 1));
  // The cell belongs to this function from the moment it is called, so each exit before
  // SetFieldValue has to release and free it. A form that is still null without an error code is
  // reported as kFormNotFound.
  if (form == nullptr || status != 0) {
    cell->Release();
    FreeValueCell(cell);
    return status != 0 ? status : zfd::kFormNotFound;
  }
  if ((status = form->LockForm()) != 0) {
    cell->Release();
    FreeValueCell(cell);
    return status;
  }
  const std::uint16_t field = form->FindFieldNumber(fieldKey, &status);
  // Field number 0 means that the form has no such field; without this test the value would be set
  // on field 0.
  if (status == 0 && field == 0) status = zfd::kFieldNotFound;
  if (status == 0) {
    // From here the cell is no longer freed in this function, whether or not the call succeeds.
    // Freeing it afterwards would touch a cell that has been handed over.
    status = form->SetFieldValue(field, 0, cell);
  } else {
    cell->Release();
    FreeValueCell(cell);
  }
  // Unlocks on the failure paths too, since the lock is already held. An earlier error takes
  // precedence over one from unlocking.
  const zbsStatus unlocked = form->Unlock();
  return status != 0 ? status : unlocked;
}

zbsStatus WriteTextToFormField(ztfFormSet* set, const std::string& text, const zbsId8& formKey,
                               const zbsId8& fieldKey) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Zero();
  if (zbsStatus s = cell->SetText(zfd::kTypeText, text.c_str(), 0, zfd::kDefaultHeap); s != 0) {
    cell->Release();
    FreeValueCell(cell);
    return s;
  }
  // The cell is handed over here together with the duty to free it, so nothing may use it after
  // this call.
  return WriteCellToFormField(set, cell, formKey, fieldKey);
}

zbsStatus WriteDateToFormField(ztfFormSet* set, const zbsDate& date, const zbsId8& formKey, const zbsId8& fieldKey) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Zero();
  if (zbsStatus s = cell->SetDate(zfd::kTypeDate, date, 0, zfd::kDefaultHeap); s != 0) {
    cell->Release();
    FreeValueCell(cell);
    return s;
  }
  return WriteCellToFormField(set, cell, formKey, fieldKey);
}


}  // namespace

zbsStatus CopyEFileInfoToForms(ztfTaxReturnBase* ret, ztfFormSet* formSet) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  if (entity == nullptr) return zef::kNoFilingStatus;
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr) return zef::kNoDefinition;
  ztfFormSetQuery query(definition);
  // The form set's name is the key of its filing record, so the three lookups below find something
  // only if the record was stored under exactly this name.
  const std::string name = formSet->GetName();
  zbsStatus status = 0;
  zbsId8 formKey, fieldKey;
  std::string dcn;
  zbsStatus asked = 0;  // a definition without the block names no field
  // A nonzero answer from the query means that the definition names a form and field for the DCN.
  // A missing block, record or DCN just skips this step and is not an error.
  if (query.GetKeys4181(&asked, &formKey, &fieldKey) != 0 && entity->GetFormSetDcn(name, &dcn) == 0 && !dcn.empty())
    status = WriteTextToFormField(formSet, dcn, formKey, fieldKey);
  zbsDate date;
  if (query.GetKeys4183(&asked, &formKey, &fieldKey) != 0 && entity->GetFormSetDate(name, &date) == 0 &&
      date.GetJulianDay() != 0) {
    const zbsStatus written = WriteDateToFormField(formSet, date, formKey, fieldKey);
    // The date is tried even if writing the DCN failed. A date error replaces the earlier one,
    // while a successful date write leaves the DCN error in place.
    if (written != 0) status = written;
  }
  // A form set filed (acknowledged, or sent and not yet confirmed) has its
  // filing box marked, also on a form made only now (the filing check
  // marks the box of a form the return has; a return filed without it gets
  // it here). A box left unmarked is marked too: the return went
  // electronically whatever the box said before.
  zbsStatus read = 0;
  const std::uint32_t state = entity->GetFormSetState(&read, name);
  zbsStatus looked = 0;
  // Requires both writes above to have gone well and a record to exist. States 1 to 4 pass, so a
  // pending form set at 4 is marked, while 0 is not. A box that already holds a value is left as
  // it is.
  if (status == 0 && read == 0 && state >= 1 && state <= zcmEFile::kStatePending &&
      query.GetKeys4180(&looked, &formKey, &fieldKey) != 0 && looked == 0 &&
      !ztrStepCmd::HasFieldValue(ztfForm::AsForm(formSet->FindForm(formKey, 0)), fieldKey))
    WriteFilingField(&status, formSet, formKey, fieldKey, true);
  return status;
}
