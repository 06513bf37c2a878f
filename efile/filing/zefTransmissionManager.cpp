/*
 * Takes a return through online filing: a volume check, then Validate, PrepareSubmission and
 * Submit, in that order, because Validate creates the temporary files that PrepareSubmission fills
 * and Submit sends. The steps share the one zefFilingState, whose phase, progress window, document
 * and cancel request zefSubmissionProgress reads while Transfer exchanges data. A step that cannot
 * go on sets *proceed to false. When a submission fails on the way, CheckSubmissionTimeout asks
 * the service what became of it; CheckStatus does the later queries, applies the acknowledgements
 * to the filing states and stores the replies.
 */
#include "efile/filing/zefTransmissionManager.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/formats/zefAckFile.h"
#include "efile/formats/zefReplyReader.h"
#include "efile/formats/zefRequest.h"
#include "efile/online/zefOnlineSession.h"
#include "foundation/alloc.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPackOutFileStream.h"
#include "platform/winres/winres.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr const char* kProductModuleName = "TPRW98.DLL";
// The transfer states the status line names (11554 + state).
constexpr std::uint32_t kLastTransferState = IC_PHASE_CANCELLED;
// The bar's fixed positions of the volume check, by transfer state.
constexpr std::uint32_t kVolumePositions[] = {12, 24, 36, 50};
// The volume check moves the bar up to 50 and validation carries on from there to 100.
// PrepareSubmission sets the bar back to 0, so the submission has the whole range to itself.
constexpr std::uint64_t kHalf = 50;
constexpr std::uint64_t kWhole = 100;
// The upload fills the bar up to its share; the filing center's answer
// (the reply coming back) fills the rest: a small return sent at once does
// not show a full bar while the answer is awaited.
constexpr std::uint64_t kValidationSent = 95;
constexpr std::uint64_t kSubmissionSent = 90;

// first + (last - first) * done / total, done at most total; first for
// a total of 0.
std::uint32_t Between(std::uint64_t first, std::uint64_t last, std::uint64_t done, std::uint64_t total) {
  // The product is formed before the division, and the result is rounded down: from 50 to 95 with
  // 30 of 60 done gives 50 + 45 * 30 / 60 = 72. The values are unsigned, so last must not be below
  // first.
  if (total == 0) return static_cast<std::uint32_t>(first);
  return static_cast<std::uint32_t>(first + (last - first) * std::min(done, total) / total);
}

// The product module as the resource source for a scope (nothing changes
// when it is not loaded).
class ProductResources {
 public:
  ProductResources() : m_guard(GetModuleHandleByName(kProductModuleName)) {}

 private:
  zwdResourceModuleGuard m_guard;
};

void ShowText(const std::string& text, std::uint32_t style = MB_OK) {
  zafMessageBox box(text, style);
  (void)box.DoModal();  // an OK box: the answer tells nothing
}

void ShowProductText(std::uint16_t id) { ShowText(zefProductText(id)); }

// Texts 502 and 503 joined, with the button "Continue".
void ShowUnconfirmed() {
  zafMessageBox box(zefProductText(zefFiling::kIdsUnconfirmed1) + zefProductText(zefFiling::kIdsUnconfirmed2),
                    ZMB_CUSTOM1, kNoStringId, nullptr, kNoStringId, 0, 0, zefFiling::kIdsContinue);
  (void)box.DoModal();  // one button: the answer tells nothing
}

std::string FederalName(zefFilingDocument* document) {
  return document != nullptr ? document->GetMainFormSetName() : std::string();
}

std::string StateName(zefFilingDocument* document) {
  return document != nullptr ? GetEFileStatusText(document) : std::string();
}

// Marks the names being filed as transmitted (filing state 4).
void MarkTransmitted(zefFilingDocument* document) {
  // The filing choice decides which names are marked: kStateOnly leaves out the federal one,
  // kFederalOnly the state one. The state name is not marked if the federal one failed. A repeated
  // call for the same transfer sets the same state again.
  if (document == nullptr || document->GetReturn() == nullptr) return;
  ztfTaxReturnBase* ret = document->GetReturn();
  const std::int32_t choice = GetEFileState(document);
  zbsStatus status = 0;
  if (choice != zefFiling::kStateOnly)
    status = SetEFileFormSetState(ret, FederalName(document), zefFiling::kStateTransmitted);
  if (status == 0 && choice != zefFiling::kFederalOnly)
    status = SetEFileFormSetState(ret, StateName(document), zefFiling::kStateTransmitted);
  // A name that cannot be marked is found unconfirmed by nobody: the
  // time-out query then answers that nothing was pending, and the failure
  // is reported as a failed transmission.
  (void)status;
}

void CompleteCalculations() {
  zbsStatus wait = 0;
  CalcBusyWait(&wait, kBusyWaitThreshold, zefFiling::kIdsCompleting, kBusyWaitMinimumMs);
  // A calculation step already running finishes before the save; nothing
  // more can be done about it here.
  (void)wait;
}

}  // namespace

// ---------------------------------------------------------------------------
zefFilingState& zefGetFilingState() {
  // One instance serves the whole program, because a transfer callback receives just a kind and a
  // record and has to find the phase, the progress window and the document somewhere. A step must
  // set the phase before it starts its transfer.
  static zefFilingState state;
  return state;
}

std::string zefProductText(std::uint16_t id) {
  zbsString text;
  if (ztfLoadProductString(id, text) != 0) return std::string();
  return text.GetText() != nullptr ? std::string(text.GetText()) : std::string();
}

std::string zefProgramText(std::uint16_t id) { return zafLoadText(id); }

std::string zefFormatText(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  // With the arguments "a" and "b", "%2 of %1, 5%%" gives "b of a, 5%". A number without an
  // argument disappears, and a lone percent sign is copied. One digit is read, so "%10" is the
  // first argument followed by 0. Inserted arguments are not scanned again, so percent signs in
  // them stay as they are.
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && next >= '1' && next <= '9') {
      const std::size_t index = static_cast<std::size_t>(next - '1');
      if (index < args.size()) out += args[index];
      ++i;
    } else if (format[i] == '%' && next == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::uint32_t zefProgressPosition(std::int32_t phase, const ICTransferStatus& record) {
  // 64-bit products: a return above 42 MB overflows 32 bits.
  const std::uint64_t total = record.sendTotal;
  const std::uint64_t done = std::min(record.sent, total);
  switch (phase) {
    case zefFiling::kPhaseVolume:
      return record.phase < std::size(kVolumePositions) ? kVolumePositions[record.phase] : 0;
    case zefFiling::kPhaseValidation:
      return record.phase >= IC_PHASE_DOWNLOADING && record.phase <= IC_PHASE_PROCESSING
                 ? Between(kValidationSent, kWhole, record.received, record.receiveTotal)
                 : Between(kHalf, kValidationSent, done, total);
    case zefFiling::kPhaseSubmission:
      // While the answer comes in, the received bytes drive the bar; in other states the sent
      // bytes do. With 1500 of 2000 bytes sent it stands at 90 * 1500 / 2000 = 67, and with half
      // of the answer received at 90 + 10 / 2 = 95.
      return record.phase >= IC_PHASE_DOWNLOADING && record.phase <= IC_PHASE_PROCESSING
                 ? Between(kSubmissionSent, kWhole, record.received, record.receiveTotal)
                 : Between(0, kSubmissionSent, done, total);
    default: return 0;
  }
}

bool zefIsLateTransfer(const ICTransferStatus& record) {
  // A transfer is late once no more than kLateBytes are left to send. The test for a first byte
  // keeps a return smaller than kLateBytes from being late before anything has gone out. Adding to
  // sent, rather than subtracting from the total, avoids a difference below zero for such a
  // return.
  return record.sent != 0 && record.sendTotal <= record.sent + zefFiling::kLateBytes;
}

std::uint16_t zefSubmissionProgress(std::int32_t kind, ICTransferStatus* record) {
  zefFilingState& state = zefGetFilingState();
  bool late = false;
  if (kind == 0 && record != nullptr) {
    if (state.progress != nullptr) {
      state.progress->SetProgressPos(zefProgressPosition(state.phase, *record));
      state.progress->SetStatusLine(record->phase <= kLastTransferState ? zefProgramText(static_cast<std::uint16_t>(
                                                                              zefFiling::kIdsLookingUp + record->phase))
                                                                        : std::string());
    }
    if (state.phase == zefFiling::kPhaseSubmission) {
      // The names are marked as soon as the last byte is out, before the answer arrives. If the
      // answer is then lost, CheckSubmissionTimeout finds them through HasPendingReturn and can
      // query the service; without the mark it would report that nothing is pending.
      if (record->phase == IC_PHASE_UPLOADING && record->sent != 0 && record->sent == record->sendTotal)
        MarkTransmitted(state.document);
      late = zefIsLateTransfer(*record);
    }
  }
  // A cancel is refused only near the end of a submission: late stays false in the volume check,
  // in validation and when no record came, so there the request goes through to the session.
  if (state.cancelRequest != 0) {
    if (late) {
      // The return is on the server already: it goes on, and the user is told.
      state.cancelRequest = 0;
      ShowProductText(zefFiling::kIdsTooLate);
    } else {
      zefOnlineSession::RequestInternetCancel();
    }
  }
  return zefOnlineSession::InternetTransferDone(kind, record);
}

// ---------------------------------------------------------------------------
zefTransmissionManager::zefTransmissionManager(zefFilingDocument* document) : m_document(document) {}

zefTransmissionManager::~zefTransmissionManager() = default;

ztfTaxReturnBase* zefTransmissionManager::GetReturn() const {
  return m_document != nullptr ? m_document->GetReturn() : nullptr;
}

std::string zefTransmissionManager::GetScriptUrl(std::uint16_t keyId, std::uint16_t defaultId) const {
  const std::string section = zefProgramText(zefFiling::kIdsSection);
  const std::string baseKey = zefProgramText(zefFiling::kIdsBaseUrlKey);
  const std::string scriptKey = zefProgramText(keyId);
  zafIniSetting base("", section.c_str(), baseKey.c_str(), zefFiling::kIdsBaseUrl);
  zafIniSetting script("", section.c_str(), scriptKey.c_str(), defaultId);
  return std::string(base.GetText() != nullptr ? base.GetText() : "") +
         (script.GetText() != nullptr ? script.GetText() : "");
}

std::string zefTransmissionManager::GetVolumeUrl() const {
  const std::string section = zefProgramText(zefFiling::kIdsSection);
  const std::string key = zefProgramText(zefFiling::kIdsVolumeUrlKey);
  zafIniSetting url("", section.c_str(), key.c_str(), zefFiling::kIdsVolumeUrl);
  return url.GetText() != nullptr ? url.GetText() : "";
}

// The meaning of data depends on upload: for an upload it is the path of the file to send,
// otherwise the query text appended to the URL. The answer is a session result, kNoMemory or the
// code of a session that did not open. The reply holds a file only after kDone.
int zefTransmissionManager::Transfer(const std::string& data, const std::string& url, zbsTempFile* reply, bool upload,
                                     ICStatusCallback callback, bool retryPrompt, std::int32_t timeout, bool quiet) {
  // The session is made on first use and kept for the manager's later transfers. One that reports
  // an opening code is dropped at once, so the next call tries afresh.
  if (!m_session) {
    std::uint16_t opened = 0;
    zbsStatus made = 0;
    m_session = zbs::New<zefOnlineSession>(&made, true, false, 2, &opened, 1);
    if (!m_session) return zbs::kNoMemory;
    if (opened != 0) {
      m_session.reset();
      return opened;
    }
  }
  reply->Remove();
  const std::string dir = GetTempDir();
  // The query goes into the URL once, in memory; Retry sends the same URL.
  const std::string fullUrl = upload ? url : url + data;
  int result = zefOnlineSession::kFailed;
  for (;;) {
    std::string received;
    {
      ProductResources resources;
      if (upload) {
        result = m_session->SendFile(fullUrl, data, dir, &received, callback, timeout);
      } else {
        if (quiet) zefOnlineSession::SetQuiet(true);
        result = m_session->GetFile(fullUrl, dir, &received, callback);
        if (quiet) zefOnlineSession::SetQuiet(false);
      }
    }
    // The received file is adopted whatever the result, so that the Remove calls below can also
    // delete what a failed or cancelled transfer left behind.
    reply->Adopt(received);
    if (result == zefOnlineSession::kDone || result == zefOnlineSession::kCancelled) break;
    reply->Remove();
    if (!retryPrompt) break;
    // Any answer but Retry turns the failure into kCancelled. Callers that allow the prompt thus
    // see a cancelled transfer, and Validate ends without a second message about it.
    zafMessageBox box(zefProductText(zefFiling::kIdsRetry), zefFiling::kRetryStyle);
    if (box.DoModal() != IDRETRY) {
      result = zefOnlineSession::kCancelled;
      break;
    }
  }
  if (result != zefOnlineSession::kDone) reply->Remove();
  return result;
}

zbsStatus zefTransmissionManager::BuildRequest(const std::string& requestPath, const std::string& attachmentPath,
                                               bool attach) {
  ztfTaxReturnBase* ret = GetReturn();
  if (ret == nullptr) return zef::kNoReturn;
  std::vector<zefReturnEntry> entries;
  const std::int32_t choice = GetEFileState(m_document);
  const std::string stateName = StateName(m_document);
  if (choice < zefFiling::kFederalOnly || choice > zefFiling::kFederalAndState) return zef::kNoEFileChoice;
  zbsStatus status = zbs::Try([&] {
    if (choice != zefFiling::kStateOnly) {
      const std::string active = m_document->GetCurrentFormSetName();
      entries.push_back({active, active, attach ? attachmentPath : std::string(), 0, nullptr});
    }
    if (choice != zefFiling::kFederalOnly) {
      // The packed return travels once per request: with the federal entry when there is one, and
      // with the state entry only when the state is filed alone.
      const bool withFile = attach && choice == zefFiling::kStateOnly;
      entries.push_back({stateName, stateName, withFile ? attachmentPath : std::string(), 0, nullptr});
    }
  });
  if (status != 0) return status;
  if (choice != zefFiling::kFederalOnly && !stateName.empty()) {
    // Called for its effect: the state form set has to be loaded before Build goes through the
    // return. The pointer is not needed, and a failed load shows in the status.
    m_document->FindFormSet(&status, stateName);
    if (status != 0) return status;
  }
  zefValidationRequest request;
  status = request.Build(ret, entries);
  if (status != 0) return status;
  zbsOutFileStream out(&status, requestPath.c_str(), zbsStream::kBinary | zbsStream::kOutput, zbsFile::kRewrite);
  if (status != 0) return status;
  status = request.Write(out);
  zbsStatus closed = out.Flush();
  // Close runs even after a failed Flush, and its result counts too, since a write error may show
  // only when the file is closed. The earliest failure wins: writing before flushing before
  // closing.
  if (const zbsStatus cut = out.GetFile().Close(); closed == 0) closed = cut;
  return status != 0 ? status : closed;
}

// ---------------------------------------------------------------------------
void VolumeCheckBeforeFiling(bool* proceed, zefTransmissionManager& manager) {
  zefFilingState& state = zefGetFilingState();
  if (state.progress != nullptr) {
    state.progress->SetStep(2);
    state.progress->SetTitle(zefProductText(zefFiling::kIdsStepVolume));
    state.progress->SetStatusLine(zefProgramText(zefFiling::kIdsLookingUp));
    state.progress->SetProgress(0, 100);
  }
  state.phase = zefFiling::kPhaseVolume;
  zbsTempFile reply;
  const int result = manager.Transfer(zefProgramText(zefFiling::kIdsVolumeFilingQuery), manager.GetVolumeUrl(), &reply,
                                      false, zefSubmissionProgress, true, zefFiling::kNoTimeout, false);
  if (result != zefOnlineSession::kDone) {
    *proceed = false;
    return;
  }
  const int shown = manager.ShowServerMessages(reply.GetPath());
  if (shown == zefFiling::kNoMessages) return;
  *proceed = false;
  // A reply that cannot be read (cut short, damaged) tells nothing: the
  // filing stops with its message.
  if (shown != zefFiling::kMessagesShown) ShowProductText(zefFiling::kIdsFailed);
}

void Validate(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager) {
  (void)followUp;  // validation never sends the user anywhere
  zefGetFilingState().phase = zefFiling::kPhaseValidation;
  zbsTempFile request;
  zbsStatus status = request.Create("trn");
  if (status == 0) status = files->submissionRequest.Create("trn");
  if (status == 0) status = files->packed.Create("trn");
  files->url = manager.GetScriptUrl(zefFiling::kIdsValidateKey, zefFiling::kIdsValidateScript);
  // With attach false the packed file's path is passed but goes into no entry; at this point the
  // file is merely created. PrepareSubmission fills it and builds a second request that carries
  // it.
  if (status == 0) status = manager.BuildRequest(request.GetPath(), files->packed.GetPath(), false);
  if (status != 0) {
    ShowProductText(zefFiling::kIdsFailed);
    *proceed = false;
    return;
  }
  zbsTempFile reply;
  const int result = manager.Transfer(request.GetPath(), files->url, &reply, true, zefSubmissionProgress, true,
                                      zefFiling::kNoTimeout, false);
  request.Remove();
  if (result == zefOnlineSession::kCancelled) {
    *proceed = false;
    return;
  }
  if (result != zefOnlineSession::kDone) {
    *proceed = false;
    ShowProductText(zefFiling::kIdsFailed);
    return;
  }
  const int shown = manager.ShowServerMessages(reply.GetPath());
  if (shown != zefFiling::kNoMessages) {
    *proceed = false;
    if (shown != zefFiling::kMessagesShown) ShowProductText(zefFiling::kIdsFailed);
  }
  // Only a validation that brought no messages leaves its stamp on the filing entity. A missing
  // entity is passed over, and the filing goes on without it.
  if (*proceed) {
    zbsStatus found = 0;
    if (ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&found, manager.GetDocument()))
      entity->SetSecondText(manager.GetReplyStamp());
  }
}

void PrepareSubmission(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager) {
  (void)followUp;  // preparing never sends the user anywhere
  zefFilingState& state = zefGetFilingState();
  if (state.progress != nullptr) {
    state.progress->SetStep(3);
    state.progress->SetTitle(zefProductText(zefFiling::kIdsStepSubmission));
    state.progress->SetStatusLine(zefProgramText(zefFiling::kIdsLookingUp));
    state.progress->SetProgress(0, 100);
  }
  state.phase = zefFiling::kPhaseSubmission;
  zefFilingDocument* document = manager.GetDocument();
  const std::string path = document != nullptr ? document->GetPathName() : std::string();
  // The document's file on disk is packed here, ahead of BuildRequest, which names the packed file
  // as the attachment. A document without a path fails in the same way as a failed packing.
  if (path.empty() || PackFile(path.c_str(), files->packed.c_str()) != 0) {
    *proceed = false;
    ShowProductText(zefFiling::kIdsFailed);
    return;
  }
  CompleteCalculations();
  if (manager.BuildRequest(files->submissionRequest.GetPath(), files->packed.GetPath(), true) != 0) {
    *proceed = false;
    ShowProductText(zefFiling::kIdsFailed);
  }
}

void Submit(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager) {
  const std::string url = manager.GetScriptUrl(zefFiling::kIdsSubmitKey, zefFiling::kIdsSubmitScript);
  // No Retry prompt here, unlike the other filing transfers: a submission that broke off may have
  // reached the service, and sending it again could file it twice. CheckSubmissionTimeout finds
  // out first. This is also the one transfer given a time limit.
  int result = manager.Transfer(files->submissionRequest.GetPath(), url, &files->reply, true, zefSubmissionProgress,
                                false, zefFiling::kSubmitTimeout, false);
  files->submissionRequest.Remove();
  files->packed.Remove();
  bool unconfirmed = false;
  if (result != zefOnlineSession::kDone && result != zefOnlineSession::kCancelled) {
    switch (CheckSubmissionTimeout(manager)) {
      case zefFiling::kTimeoutHasReturn: files->reply.Remove(); return;
      case zefFiling::kTimeoutUndetermined: {
        // The query could not settle whether the return arrived. The names stay transmitted, the
        // document is saved with its change warning set, and below the user gets the unconfirmed
        // text and is sent to the status screen instead of seeing a plain failure.
        unconfirmed = true;
        zefFilingDocument* document = manager.GetDocument();
        (void)SetEFileChangeWarning(1, document);  // the entity is there: the choice came from it
        CompleteCalculations();
        // The document's save reports its own failure; the filing stops
        // below all the same.
        if (document != nullptr) (void)document->Save();
        break;
      }
      default: break;
    }
  }
  if (result == zefOnlineSession::kCancelled) {
    *proceed = false;
    return;
  }
  if (result == zefOnlineSession::kDone) {
    const int shown = manager.ShowServerMessages(files->reply.GetPath());
    // Both early returns leave the reply file in files for the caller: without messages the filing
    // goes on, with messages it stops. What falls through is a failed transfer or an unreadable
    // reply, and its file is removed.
    if (shown == zefFiling::kNoMessages) return;
    *proceed = false;
    if (shown == zefFiling::kMessagesShown) return;
  }
  files->reply.Remove();
  if (unconfirmed) {
    ShowUnconfirmed();
    *followUp = zefFiling::kStatusScreen;
  } else {
    ShowProductText(zefFiling::kIdsFailed);
  }
  *proceed = false;
}

int CheckSubmissionTimeout(zefTransmissionManager& manager) {
  std::string federal;
  std::string state;
  // Nothing pending means that the last byte was not reported as sent, so no query is made. The
  // names must be read now, because ApplyAcknowledgements below takes the transmitted mark away
  // and AddPendingReplies still needs them.
  if (!manager.HasPendingReturn(&federal, &state)) return zefFiling::kTimeoutNothingPending;
  std::string ssn;
  if (manager.LookUpTaxpayerSsn(&ssn) != 0) return zefFiling::kTimeoutUndetermined;
  const std::string url = manager.GetScriptUrl(zefFiling::kIdsTimeoutKey, zefFiling::kIdsTimeoutScript);
  std::string query;
  zefSsnQueryField(ssn, 1).BuildQuery(&query);
  ztfTaxReturnBase* ret = manager.GetReturn();
  // A failed transfer and a reply without news each use up one attempt; kAckStop ends the loop
  // early. The transfers are quiet and without a Retry prompt, so the user is not asked anything
  // in between.
  for (int attempt = 0; attempt < zefFiling::kTimeoutAttempts; ++attempt) {
    zbsTempFile reply;
    if (manager.Transfer(query, url, &reply, false, zefOnlineSession::InternetTransferDone, false,
                         zefFiling::kNoTimeout, true) != zefOnlineSession::kDone)
      continue;
    const int applied = manager.ApplyAcknowledgements(reply.GetPath(), ssn);
    if (applied != zefFiling::kAckNothing) {
      zbsStatus status = ArchiveEFileReplies(ret);
      if (status == 0) status = StoreAckFileReplies(ret, reply.c_str(), ssn);
      if (status == 0 && applied == zefFiling::kAckAllReceived) status = manager.AddPendingReplies(federal, state);
      // The state the acknowledgements set is what answers here; replies
      // that could not be kept are fetched again by the next status query.
      (void)status;
    }
    if (applied == zefFiling::kAckStop) break;
    if (applied == zefFiling::kAckNothing) continue;
    // An acknowledgement result is returned as the time-out answer, and Submit compares it with
    // the kTimeout constants. The two sets of values share one range and have to be changed
    // together.
    return applied;
  }
  return zefFiling::kTimeoutUndetermined;
}

int VolumeCheckBeforeStatus(zefTransmissionManager& manager, zbsTempFile* reply) {
  return manager.Transfer(zefProgramText(zefFiling::kIdsVolumeStatusQuery), manager.GetVolumeUrl(), reply, false,
                          zefOnlineSession::InternetTransferDone, true, zefFiling::kNoTimeout, false);
}

zbsStatus zefTransmissionManager::CheckStatus() {
  const std::string url = GetScriptUrl(zefFiling::kIdsStatusKey, zefFiling::kIdsStatusScript);
  ztfTaxReturnBase* ret = GetReturn();
  if (ret == nullptr) return zef::kNoReturn;
  const std::string current = m_document->GetCurrentFormSetName();
  const std::string federalName = FederalName(m_document);
  const std::string stateName = StateName(m_document);
  std::string ssn;
  zbsStatus status = LookUpTaxpayerSsn(&ssn);
  if (status != 0) return status;
  std::string query;
  zefSsnQueryField(ssn, 1).BuildQuery(&query);
  zbsTempFile reply;
  const int result =
      Transfer(query, url, &reply, false, zefOnlineSession::InternetTransferDone, true, zefFiling::kNoTimeout, false);
  if (result != zefOnlineSession::kDone) return static_cast<zbsStatus>(result);
  std::string federal;
  std::string state;
  // Asked before the acknowledgements are applied, since those move transmitted names on to
  // another state. The names found here are what AddPendingReplies writes its replies for further
  // down.
  const bool pending = HasPendingReturn(&federal, &state);
  // A return the filing service received (state 1 after Send) may still be
  // rejected by the tax authority: its acknowledgements are applied as well,
  // so that a reject resets the filing and the user can send again.
  const bool filed = pending || HasAcknowledgedReturn();
  int applied = zefFiling::kAckNothing;
  if (filed) applied = ApplyAcknowledgements(reply.GetPath(), ssn);
  // Names are still transmitted here when the reply held nothing that settled them, for example no
  // record of this taxpayer. The user then learns that the filing remains unconfirmed.
  if (HasPendingReturn(nullptr, nullptr)) ShowUnconfirmed();
  const bool reset = filed && applied == zefFiling::kAckSomeNotReceived;
  status = ArchiveEFileReplies(ret);
  if (status == 0) status = StoreAckFileReplies(ret, reply.c_str(), ssn);
  if (status != 0) {
    reply.Remove();
    if (status == zefm::kNoAckReply) return AddEventReply(zefFiling::kIdsNothingNew);
    return status;
  }
  if (pending && applied == zefFiling::kAckAllReceived) status = AddPendingReplies(federal, state);
  reply.Remove();
  if (status != 0) return status;
  // The reset is reported only after the replies have been stored, so the reasons for a rejection
  // stay with the return although its filing state is gone.
  if (reset) return zef::kFilingReset;
  const std::int32_t choice = GetEFileState(m_document);
  auto recheck = [&](const std::string& name) -> zbsStatus {
    zbsStatus found = 0;
    // The current form set is taken from the return directly if it is there; another one goes
    // through the document, which may have to load it.
    ztfFormSetBase* formSet = name == current && ret->FindFormSet(name.c_str()) != nullptr
                                  ? ret->FindFormSet(name.c_str())
                                  : m_document->FindFormSet(&found, name);
    if (found != 0) return found;
    return RecheckFormSet(formSet);
  };
  if (choice == zefFiling::kFederalOnly || choice == zefFiling::kFederalAndState) status = recheck(federalName);
  if (status == 0 && (choice == zefFiling::kStateOnly || choice == zefFiling::kFederalAndState))
    status = recheck(stateName);
  return status;
}
