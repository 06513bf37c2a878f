// The manager's reply handling: message lines from replies, filing states
// from codes and acknowledgements, the replies the return keeps and the
// replies the program makes itself.
#include <algorithm>
#include <ctime>

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/formats/zefAckFile.h"
#include "efile/formats/zefReplyReader.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafMessageBox.h"

namespace {

// Codes the user is never shown: 1-99 and the service's "all is well"
// answers.
constexpr std::uint16_t kLastSilentCode = 99;
// Above 99 only these codes are kept from the user, and only outside the status list: 202 is
// dropped, 203 is shown. The status list does not use this filter and adds the text of any code.
constexpr std::uint16_t kSilentCodes[] = {201, 202, 204, 205, 251};
// Code types that tell a form set's state.
constexpr std::uint16_t kTypeCodedFirst = 4;
constexpr std::uint16_t kTypeCodedLast = 5;
// Types 4 and 5 are read in two ways: ApplyCodeStatus turns the form set to coded, while
// ApplyAcknowledgements takes 1 to 5 alike as received. Moving one limit does not move the other.
constexpr std::uint16_t kTypeReceivedLast = 5;
constexpr std::uint16_t kTypeReset = 6;
constexpr std::uint16_t kTypeStop = 7;
constexpr std::uint16_t kTypeResetToo = 8;
constexpr const char* kParagraph = "\n";
constexpr const char* kTitleGap = "     ";
// The date of a reply the program makes itself.
constexpr int kLocalMonth = 10;
constexpr int kLocalDay = 10;
constexpr int kLocalYear = 70;
// The time of an event reply.
constexpr const char* kEventTimeFormat = "%B %d, %Y  %I:%M %p";

bool IsAcknowledgedState(std::uint32_t state) {
  return state >= zefFiling::kStateReceived && state <= zefFiling::kStateCoded;
}

}  // namespace

// Code 0 is not silent: it fails the range test, which starts at 1, and is not in the list, so its
// text is shown.
bool zefTransmissionManager::IsSilentCode(std::uint16_t code) {
  if (code >= 1 && code <= kLastSilentCode) return true;
  return std::find(std::begin(kSilentCodes), std::end(kSilentCodes), code) != std::end(kSilentCodes);
}

// The argument is built before Try is entered, so a failed allocation while joining texts is not
// caught here. Callers that join strings therefore wrap the whole call in zbs::TryStatus; a
// failing push_back comes back as the status.
zbsStatus zefTransmissionManager::AddLine(std::vector<std::string>* lines, std::string line) {
  return zbs::Try([&] { lines->push_back(std::move(line)); });
}

void zefTransmissionManager::ShowLines(const std::vector<std::string>& lines) {
  std::string text;
  if (zbs::Try([&] {
        for (const std::string& line : lines) text += line;
      }) != 0)
    return;
  // The server's texts are the box's text, never a format.
  zafMessageBox box(text, MB_OK);
  (void)box.DoModal();  // an OK box: the answer tells nothing
}

// One int carries three kinds of answer: a failure status from reading or collecting, kNoMessages,
// or kMessagesShown. After this call the filing steps go on only for kNoMessages and treat a value
// that is neither constant as an unreadable reply. A plain reply whose single code is 50 leaves
// the lines empty and lets the filing continue; code 203 opens the box and stops it.
int zefTransmissionManager::ShowServerMessages(const std::string& replyPath) {
  zbsStatus status = 0;
  zefReplyReader reader(&status, replyPath.c_str());
  if (status != 0) return status;
  std::vector<std::string> lines;
  status = CollectMessages(&reader.GetReplies(), &lines, zefFiling::kModeTransaction);
  if (status != 0) return status;
  if (lines.empty()) return zefFiling::kNoMessages;
  ShowLines(lines);
  return zefFiling::kMessagesShown;
}

zbsStatus zefTransmissionManager::CollectMessages(const zefReplyList* replies, std::vector<std::string>* lines,
                                                  int mode) {
  if (replies == nullptr || replies->empty()) return zef::kNoReplies;
  for (const std::unique_ptr<zefReply>& reply : *replies) {
    if (zbsStatus s = CollectReplyMessages(reply.get(), lines, mode); s != 0) return s;
  }
  return 0;
}

zbsStatus zefTransmissionManager::CollectReplyMessages(const zefReply* reply, std::vector<std::string>* lines,
                                                       int mode) {
  if (reply == nullptr) return zef::kNoReplies;
  // ApplyCodeStatus is not given the reply and takes the form set name from m_replyKey, so the key
  // must be set before the codes are collected. Nested replies overwrite it, which works because
  // they come after this reply's own codes.
  zbsStatus status = zbs::Try([&] { m_replyKey = reply->formSetName; });
  if (status != 0) return status;
  if (mode == zefFiling::kModeStatusList) {
    std::string title;
    if (!reply->formSetName.empty()) {
      if (reply->formSetName == (m_document != nullptr ? m_document->GetMainFormSetName() : std::string()))
        title = zefProductText(zefFiling::kIdsFederalName);
      else if (m_document == nullptr)
        return zef::kUnknownFormSet;
      else if (zbsStatus s = m_document->GetFormSetTitle(reply->formSetName.str(), &title); s != 0)
        return s;
    }
    status = zbs::TryStatus([&] { return AddLine(lines, reply->dateText.str() + kTitleGap + title + kParagraph); });
    if (status != 0) return status;
  } else if (reply->kind == zefKind::kValidation) {
    // Validate later writes the manager's stamp to the filing entity, and FillLocalReply reads
    // that text back as the date of local replies. The status list leaves the stamp as it was.
    status = zbs::Try([&] { m_replyStamp = reply->dateText; });
    if (status != 0) return status;
  }
  if (reply->kind == zefKind::kCsm) {
    status = AddLine(lines, reply->csmText.str());
  } else {
    status = CollectCodeMessages(reply->codes, lines, mode);
  }
  if (status != 0) return status;
  // Rejects are collected even when the codes were silent, so a reject alone is enough to stop a
  // filing step. A count above 0 with an empty list is refused instead of losing the rejects
  // without a word.
  if (reply->rejectCount > 0) {
    if (reply->rejects.empty()) return zef::kNoReplies;
    status = CollectRejectMessages(reply->rejects, lines);
    if (status != 0) return status;
  }
  // The list is shared by the whole walk, so the test asks whether anything was said so far, not
  // whether this reply spoke. A silent reply after a speaking one still adds a break, while a run
  // of silent replies must leave the list empty, or ShowServerMessages could not answer
  // kNoMessages.
  if (!lines->empty()) {
    status = AddLine(lines, kParagraph);
    if (status != 0) return status;
  }
  if (!reply->nested.empty()) return CollectMessages(&reply->nested, lines, mode);
  return 0;
}

zbsStatus zefTransmissionManager::CollectCodeMessages(const zefReplyCodes& codes,
                                                      std::vector<std::string>* lines, int mode) {
  for (const zefReplyCode& code : codes) {
    zbsStatus status = 0;
    if (mode == zefFiling::kModeStatusList) {
      status = ApplyCodeStatus(code, lines);
    } else if (!IsSilentCode(code.code)) {
      status = zbs::TryStatus([&] { return AddLine(lines, code.text.str() + kParagraph); });
    }
    if (status != 0) return status;
  }
  return 0;
}

// Collecting the status list also changes the return: type 4 or 5 sets the form set in m_replyKey
// to coded before the text is added. Other types add their text and leave the state alone. A state
// that cannot be set ends the walk without the line.
zbsStatus zefTransmissionManager::ApplyCodeStatus(const zefReplyCode& code, std::vector<std::string>* lines) {
  if (m_document == nullptr) return zef::kNoReturn;
  if (code.type >= kTypeCodedFirst && code.type <= kTypeCodedLast) {
    if (zbsStatus s = SetEFileFormSetState(GetReturn(), m_replyKey, zefFiling::kStateCoded); s != 0) return s;
  }
  return AddLine(lines, code.text.str());
}

zbsStatus zefTransmissionManager::CollectRejectMessages(const zefReplyRejects& rejects,
                                                        std::vector<std::string>* lines) {
  for (const zefReplyReject& reject : rejects) {
    zbsStatus status = zbs::TryStatus([&] {
      return AddLine(
          lines, reject.texts[zefReplyReject::kForm].str() + kTitleGap + reject.texts[zefReplyReject::kField].str());
    });
    if (status == 0) status = AddLine(lines, reject.texts[zefReplyReject::kDescription].str());
    if (status == 0) status = AddLine(lines, reject.texts[zefReplyReject::kSolution].str());
    if (status != 0) return status;
  }
  return 0;
}

// An empty list gives no lines and status 0, unlike CollectMessages, because the spacer and the
// title are added along with the first reply.
zbsStatus zefTransmissionManager::CollectCsmMessages(const zefReplyList& replies, std::vector<std::string>* lines) {
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const zefReply* reply = replies[i].get();
    if (reply == nullptr) return zef::kNoReplies;
    zbsStatus status = 0;
    if (i == 0) {
      status = AddLine(lines, " ");
      if (status == 0) status = AddLine(lines, zefProductText(zefFiling::kIdsCsmTitle));
    }
    if (status == 0) status = AddLine(lines, reply->dateText.str());
    if (status == 0) status = AddLine(lines, reply->csmText.str());
    if (status != 0) return status;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The filing states are walked over the records the return keeps: a name
// without a record has state 0.
bool zefTransmissionManager::HasPendingReturn(std::string* federal, std::string* state) {
  // Both out pointers may be null, as in CheckStatus, which then asks just whether anything is
  // transmitted. The strings are written on a match alone, so callers pass them in empty. With
  // several transmitted records besides the main form set, state ends up as the last one.
  const zefEntityStatus* entity = FindEFileStatus(GetReturn());
  if (entity == nullptr) return false;
  const std::string federalName = m_document != nullptr ? m_document->GetMainFormSetName() : std::string();
  bool pending = false;
  for (const std::unique_ptr<zefStatusEntry>& record : entity->GetRecords()) {
    if (record->m_state != zefFiling::kStateTransmitted) continue;
    pending = true;
    const zbsString key = record->GetKey();
    const std::string name = key.GetText() != nullptr ? key.GetText() : "";
    if (name == federalName) {
      if (federal != nullptr) *federal = name;
    } else if (state != nullptr) {
      *state = name;
    }
  }
  return pending;
}

bool zefTransmissionManager::HasAcknowledgedReturn() {
  const zefEntityStatus* entity = FindEFileStatus(GetReturn());
  if (entity == nullptr) return false;
  const auto& records = entity->GetRecords();
  return std::any_of(records.begin(), records.end(),
                     [](const std::unique_ptr<zefStatusEntry>& r) { return IsAcknowledgedState(r->m_state); });
}

zbsStatus zefTransmissionManager::ResetAllStatus() {
  zefEntityStatus* entity = FindEFileStatus(GetReturn());
  if (entity == nullptr) return 0;
  for (const std::unique_ptr<zefStatusEntry>& record : entity->GetRecords()) record->m_state = zefFiling::kStateNone;
  return 0;
}

// Sets the transmitted records back to none and tells whether there were any, so a second call in
// a row answers false. Records in other states keep them.
bool zefTransmissionManager::ClearUnconfirmed() {
  zefEntityStatus* entity = FindEFileStatus(GetReturn());
  if (entity == nullptr) return false;
  bool found = false;
  for (const std::unique_ptr<zefStatusEntry>& record : entity->GetRecords()) {
    if (record->m_state != zefFiling::kStateTransmitted) continue;
    record->m_state = zefFiling::kStateNone;
    found = true;
  }
  return found;
}

// The sender is compared with ssn as plain text, so ssn must be written the way the records write
// it; an empty one matches nothing. The states change as the records are read, so a caller that
// needs the names still pending must ask HasPendingReturn before this call.
int zefTransmissionManager::ApplyAcknowledgements(const std::string& replyPath, const std::string& ssn) {
  zefReplyList replies;
  // A file that cannot be read whole tells nothing: no state changes.
  if (LoadAckFileReplies(replyPath.c_str(), &replies) != 0) return zefFiling::kAckNothing;
  int result = zefFiling::kAckNothing;
  bool found = false;
  const zefEntityStatus* entity = FindEFileStatus(GetReturn());
  for (const std::unique_ptr<zefReply>& reply : replies) {
    // Only this taxpayer's records about a form set this return filed: the
    // service answers for whoever shares the account, and a record of
    // another return neither files nor resets this one.
    if (reply == nullptr || ssn.empty() || reply->sender.str() != ssn) continue;
    if (entity == nullptr || std::none_of(entity->GetRecords().begin(), entity->GetRecords().end(),
                                          [&](const std::unique_ptr<zefStatusEntry>& record) {
                                            return record->GetKey() == reply->formSetName.str().c_str();
                                          }))
      continue;
    for (const zefReplyCode& code : reply->codes) {
      if (code.type >= 1 && code.type <= kTypeReceivedLast) {
        if (SetEFileFormSetState(GetReturn(), reply->formSetName.str(), zefFiling::kStateReceived) == 0) found = true;
      } else if (code.type == kTypeReset || code.type == kTypeResetToo) {
        (void)ResetAllStatus();  // answers 0 always: the states live in memory
        result = zefFiling::kAckSomeNotReceived;
      } else if (code.type == kTypeStop) {
        result = zefFiling::kAckStop;
      }
    }
  }
  // With federal and state both transmitted and a code of type 2 for the federal form set alone,
  // the federal one becomes received, ClearUnconfirmed sets the state one back to none and the
  // answer is kAckSomeNotReceived. With such codes for both, nothing is left to clear and it is
  // kAckAllReceived. Without a found form set this step clears nothing: silence is not taken for a
  // refusal.
  if (found) result = ClearUnconfirmed() ? zefFiling::kAckSomeNotReceived : zefFiling::kAckAllReceived;
  return result;
}

zbsStatus zefTransmissionManager::RecheckFormSet(ztfFormSetBase* formSetBase) {
  auto* formSet = dynamic_cast<ztfFormSet*>(formSetBase);
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSetBase);
  if (formSet == nullptr || definition == nullptr) return 0;
  ztfFormSetQuery query(definition);
  zbsId8 formKey;
  zbsId8 fieldKey;
  zbsStatus asked = 0;
  // A form set of another class, or one whose query answers 0, needs nothing and counts as
  // success, so CheckStatus can pass its form sets here without asking first.
  if (query.GetKeys4181(&asked, &formKey, &fieldKey) == 0) return 0;
  // What the filing service gave goes onto the form whether the form is
  // there already (the user may have opened Form 8453-OL in the interview
  // before the acknowledgement came) or is made now: the DCN and the
  // acknowledgement date the return keeps are the filing's own.
  return CopyEFileInfoToForms(GetReturn(), formSet);
}

// ---------------------------------------------------------------------------
zbsStatus zefTransmissionManager::StoreReplies(const std::string& replyPath, const std::string* filter, bool federal) {
  zbsStatus status = 0;
  zefReplyReader reader(&status, replyPath.c_str());
  if (status != 0) return status;
  ztfTaxReturnBase* ret = GetReturn();
  // The file is read before the archive is touched, so an unreadable one leaves the kept replies
  // as they were. Archiving must come before the first AddEFileReply, or the new replies would be
  // archived with the old.
  status = ArchiveEFileReplies(ret);
  if (status != 0) return status;
  for (const std::unique_ptr<zefReply>& reply : reader.GetReplies()) {
    if (reply->formSetName == zefFiling::kAllName) continue;
    if (filter != nullptr && reply->formSetName != *filter) continue;
    std::unique_ptr<zefReply> copy = zefReply::Copy(&status, *reply);
    if (status != 0) return status;
    status = FillLocalReply(copy.get(), filter, federal);
    for (std::size_t i = 0; status == 0 && i < copy->nested.size(); ++i)
      status = FillLocalReply(copy->nested[i].get(), filter, federal);
    if (status == 0) status = AddEFileReply(ret, std::move(copy));
    if (status != 0) return status;
  }
  return 0;
}

zbsStatus zefTransmissionManager::FillLocalReply(zefReply* reply, const std::string* name, bool federal) {
  zbsStatus status = 0;
  if (ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, m_document))
    status = zbs::Try([&] { reply->dateText = entity->GetSecondText(); });
  if (status != 0 && status != ztr::kNoDocument && status != ztr::kNoEntityServices) return status;
  reply->kind = zefKind::kStatus;
  zbsStatus dated = 0;
  const zbsDate date(&dated, kLocalMonth, kLocalDay, kLocalYear);
  if (dated == 0) reply->date = date;
  reply->cardAuthorization.clear();
  reply->orderNumber.clear();
  reply->ero.clear();
  reply->dcn.clear();
  // Stopping here for a null name keeps the codes, which StoreReplies without a filter relies on.
  // With a name the codes are cleared and one pending code takes their place.
  if (name == nullptr) return 0;
  reply->ClearCodes();
  const std::string text =
      federal ? zefProductText(zefFiling::kIdsPendingFederal1) + zefProductText(zefFiling::kIdsPendingFederal2) +
                    zefProductText(zefFiling::kIdsPendingFederal3)
              : zefProductText(zefFiling::kIdsPendingState1) + zefProductText(zefFiling::kIdsPendingState2);
  status = reply->AddCode(zefFiling::kPendingCode, zefFiling::kLocalCodeType, text);
  if (status == 0) status = zbs::Try([&] { reply->formSetName = *name; });
  return status;
}

zbsStatus zefTransmissionManager::AddPendingReplies(const std::string& federal, const std::string& state) {
  const struct {
    const std::string* name;
    bool federal;
  } names[] = {{&federal, true}, {&state, false}};
  for (const auto& entry : names) {
    // HasPendingReturn leaves a name empty when that part is not pending, so a return with just
    // its federal form set transmitted gets one reply. The federal reply stays if the state one
    // fails afterwards.
    if (entry.name->empty()) continue;
    zbsStatus status = 0;
    std::unique_ptr<zefReply> reply = zbs::New<zefReply>(&status);
    if (status == 0) status = FillLocalReply(reply.get(), entry.name, entry.federal);
    if (status == 0) status = AddEFileReply(GetReturn(), std::move(reply));
    if (status != 0) return status;
  }
  return 0;
}

zbsStatus zefTransmissionManager::AddEventReply(std::uint16_t textId) {
  zbsStatus status = 0;
  std::unique_ptr<zefReply> reply = zbs::New<zefReply>(&status);
  if (status == 0) status = FillLocalReply(reply.get(), nullptr, false);
  if (status != 0) return status;
  const std::time_t now = zefNow();
  std::tm local{};
  char text[64] = {};
  // An empty text stays when the time cannot be written.
  if (localtime_r(&now, &local) != nullptr) (void)std::strftime(text, sizeof text, kEventTimeFormat, &local);
  // The event's own time replaces the date text, so this must follow FillLocalReply, which may
  // have put the validation stamp there.
  status = zbs::Try([&] { reply->dateText = text; });
  if (status == 0) status = reply->AddCode(zefFiling::kEventCode, zefFiling::kLocalCodeType, zefProductText(textId));
  if (status == 0) status = AddEFileReply(GetReturn(), std::move(reply));
  return status;
}

zbsStatus zefTransmissionManager::LookUpTaxpayerSsn(std::string* out) {
  out->clear();
  if (m_document == nullptr) return zef::kNoReturn;
  if (zbsStatus s = m_document->QueryTaxpayerSsn(out); s != 0) return s;
  // ApplyAcknowledgements compares the number character by character, so the hyphens go:
  // 000-12-3456 becomes 000123456.
  out->erase(std::remove(out->begin(), out->end(), '-'), out->end());
  return 0;
}
