// zefTransmissionManager: every exchange of one filing or status command
// with the filing server, and what the program makes of the replies.
//
// The transactions (free functions below the class) run in a fixed order
// for a filing command (VolumeCheckBeforeFiling, Validate,
// PrepareSubmission, Submit) and for a status command
// (VolumeCheckBeforeStatus, then the manager's CheckStatus). Each transfer
// is one HTTPS exchange through the online session the manager keeps open
// for the command. The server's reply files are read into replies, turned
// into message lines for the user, into filing states of the return's form
// sets (zefEntityStatus) and into the replies the return keeps.
//
// The server's addresses are settings of [OnLine] in the program INI, with
// https defaults; a URL is the base "EFURL" followed directly by the
// request's own script name (no separator is added).
//
// What a transaction needs of the return being filed comes through
// zefFilingDocument. The progress of a filing command is shown by the
// filing progress dialog through zefFilingProgress; both, the filing phase
// and the cancel request are the process's filing state (zefFiling).
//
// Temporary files (the request files, the packed return, every reply) are
// zbsTempFile objects: made private (0600) with names nobody can guess,
// and removed on every path. The taxpayer's identification number is put
// into the query in memory and goes from there only to the session; it is
// in no message and no log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "efile/client/fzrclient.h"
#include "efile/formats/zefReply.h"
#include "foundation/status.h"
#include "foundation/zbsTempFile.h"
#include "interview/ztrEntities.h"

class zefOnlineSession;
class ztfFormSetBase;
class ztfTaxReturnBase;

namespace zefFiling {
// Filing phases: which scale the progress callback puts the bar on.
inline constexpr std::int32_t kPhaseVolume = 0;
inline constexpr std::int32_t kPhaseValidation = 1;
inline constexpr std::int32_t kPhaseSubmission = 2;

// Settings: section [OnLine] (11484) of the program INI (9045); keys and
// their defaults by string id.
inline constexpr std::uint16_t kIdsSection = 11484;
inline constexpr std::uint16_t kIdsBaseUrlKey = 20702;
inline constexpr std::uint16_t kIdsBaseUrl = 20703;
inline constexpr std::uint16_t kIdsVolumeUrlKey = 20747;
inline constexpr std::uint16_t kIdsVolumeUrl = 20744;
inline constexpr std::uint16_t kIdsVolumeFilingQuery = 20745;
inline constexpr std::uint16_t kIdsVolumeStatusQuery = 20746;
inline constexpr std::uint16_t kIdsValidateScript = 20774;
inline constexpr std::uint16_t kIdsSubmitScript = 20775;
inline constexpr std::uint16_t kIdsStatusScript = 20776;
inline constexpr std::uint16_t kIdsTimeoutScript = 20777;
inline constexpr std::uint16_t kIdsValidateKey = 20778;
inline constexpr std::uint16_t kIdsSubmitKey = 20779;
inline constexpr std::uint16_t kIdsStatusKey = 20780;
inline constexpr std::uint16_t kIdsTimeoutKey = 20781;

// Texts of the product module.
inline constexpr std::uint16_t kIdsRetry = 437;
inline constexpr std::uint16_t kIdsCsmTitle = 460;
inline constexpr std::uint16_t kIdsFederalName = 461;
inline constexpr std::uint16_t kIdsTooLate = 499;
inline constexpr std::uint16_t kIdsFailed = 501;
inline constexpr std::uint16_t kIdsUnconfirmed1 = 502;
inline constexpr std::uint16_t kIdsUnconfirmed2 = 503;
inline constexpr std::uint16_t kIdsStepVolume = 506;
inline constexpr std::uint16_t kIdsStepSubmission = 507;
inline constexpr std::uint16_t kIdsPendingFederal1 = 583;
inline constexpr std::uint16_t kIdsPendingFederal2 = 584;
inline constexpr std::uint16_t kIdsPendingFederal3 = 585;
inline constexpr std::uint16_t kIdsPendingState1 = 586;
inline constexpr std::uint16_t kIdsPendingState2 = 587;
inline constexpr std::uint16_t kIdsNothingNew = 588;
// Texts of the program: the progress dialog's status lines by transfer
// state (11554-11559), the button "Continue".
inline constexpr std::uint16_t kIdsLookingUp = 11554;
inline constexpr std::uint16_t kIdsContinue = 307;
inline constexpr std::uint16_t kIdsCompleting = 10546;

// The retry prompt: Retry and Cancel, exclamation icon.
inline constexpr std::uint32_t kRetryStyle = 0x35;
// Time-out of the submission's transfer, in seconds; -1 none.
inline constexpr std::int32_t kSubmitTimeout = 180;
inline constexpr std::int32_t kNoTimeout = -1;
// A submission's upload within this many bytes of its end cannot be
// cancelled any more.
inline constexpr std::uint64_t kLateBytes = 1024;
// Attempts of the time-out query.
inline constexpr int kTimeoutAttempts = 3;
// The follow-up command of an unconfirmed submission (the status screen).
inline constexpr std::uint16_t kStatusScreen = 10525;
// Filing states.
inline constexpr std::uint32_t kStateNone = 0;
inline constexpr std::uint32_t kStateReceived = 1;
inline constexpr std::uint32_t kStateCoded = 3;
inline constexpr std::uint32_t kStateTransmitted = 4;
// E-file choices of a return.
inline constexpr std::int32_t kFederalOnly = 1;
inline constexpr std::int32_t kStateOnly = 2;
inline constexpr std::int32_t kFederalAndState = 3;
// Replies for this name concern the whole exchange and are never kept.
inline constexpr const char* kAllName = "all";
// Local replies: kind, code and type of their single code entry.
inline constexpr std::uint16_t kPendingCode = 40;
inline constexpr std::uint16_t kEventCode = 50;
inline constexpr std::uint16_t kLocalCodeType = 1;
// Acknowledgement results.
inline constexpr int kAckAllReceived = 0;
inline constexpr int kAckSomeNotReceived = 1;
inline constexpr int kAckNothing = 2;
inline constexpr int kAckStop = 3;
// Time-out query results.
inline constexpr int kTimeoutHasReturn = 0;
inline constexpr int kTimeoutNothingPending = 1;
inline constexpr int kTimeoutUndetermined = 2;
// Message modes: after a transaction, or for the status screen's lists
// (which also sets filing states from code entries).
inline constexpr int kModeTransaction = 0;
inline constexpr int kModeStatusList = 1;
// ShowServerMessages.
inline constexpr int kNoMessages = 0;
inline constexpr int kMessagesShown = 1;
}  // namespace zefFiling

// The document being filed, as the transactions see it.
class zefFilingDocument : public ztrEntityDocument {
 public:
  // The return's file.
  virtual std::string GetPathName() = 0;
  // Saves the return through the document.
  ZBS_NODISCARD virtual zbsStatus Save() = 0;
  // The form set of that name, found or loaded, without making it current.
  virtual ztfFormSetBase* FindFormSet(zbsStatus* status, const std::string& name) = 0;
  // The taxpayer's identification number and name as the return has them.
  ZBS_NODISCARD virtual zbsStatus QueryTaxpayerSsn(std::string* out) = 0;
  ZBS_NODISCARD virtual zbsStatus QueryTaxpayerName(std::string* out) = 0;
  // The title of a form-set definition of the library;
  // zef::kUnknownFormSet when the library has none of that name.
  ZBS_NODISCARD virtual zbsStatus GetFormSetTitle(const std::string& name, std::string* title) = 0;
};

// What the filing progress dialog shows; the dialog implements it.
class zefFilingProgress {
 public:
  virtual ~zefFilingProgress() = default;
  virtual void SetStep(std::uint8_t step) = 0;
  // The title line of the current step.
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  virtual void SetProgress(std::uint32_t position, std::uint32_t range) = 0;
  virtual void SetProgressPos(std::uint32_t position) = 0;
};

// The process's filing state: one filing command runs at a time.
struct zefFilingState {
  std::int32_t phase = zefFiling::kPhaseVolume;
  std::uint16_t cancelRequest = 0;
  zefFilingDocument* document = nullptr;
  zefFilingProgress* progress = nullptr;
};
zefFilingState& zefGetFilingState();

// The position of the filing progress bar for a transfer record in a
// phase, computed in 64 bits; 0 for a case without a scale.
std::uint32_t zefProgressPosition(std::int32_t phase, const ICTransferStatus& record);
// Whether a submission's upload is too far on to be cancelled.
bool zefIsLateTransfer(const ICTransferStatus& record);
// The status callback of the filing transfers: moves the bar, shows the
// transfer state, marks the returns transmitted once the submission's
// upload is whole, passes a cancel request on to the connection unless it
// comes too late, then answers as the session's own callback does.
std::uint16_t zefSubmissionProgress(std::int32_t kind, ICTransferStatus* record);

// A text of the product module (empty when it has none).
std::string zefProductText(std::uint16_t id);
// A text of the program's resources (empty when missing).
std::string zefProgramText(std::uint16_t id);
// The format with "%1" to "%9" replaced by the arguments (a place without
// its argument becomes empty, "%%" a "%"). Only the format is read for
// places: titles, names and the server's texts are arguments and are put
// in as they are.
std::string zefFormatText(const std::string& format, const std::vector<std::string>& args);

class zefTransmissionManager {
 public:
  explicit zefTransmissionManager(zefFilingDocument* document);
  ~zefTransmissionManager();
  zefTransmissionManager(const zefTransmissionManager&) = delete;
  zefTransmissionManager& operator=(const zefTransmissionManager&) = delete;

  zefFilingDocument* GetDocument() const { return m_document; }
  ztfTaxReturnBase* GetReturn() const;

  // The URL of a request: the base URL followed by the script of the key;
  // the volume-check URL whole.
  std::string GetScriptUrl(std::uint16_t keyId, std::uint16_t defaultId) const;
  std::string GetVolumeUrl() const;

  // One transfer, repeated while the user answers Retry at the prompt
  // (when asked for). upload: sends the file named by data; else appends
  // data (the query) to the URL once and fetches. The received file goes
  // into *reply (held empty otherwise). zefOnlineSession::kDone,
  // kCancelled, or another value for a failure.
  int Transfer(const std::string& data, const std::string& url, zbsTempFile* reply, bool upload,
               ICStatusCallback callback, bool retryPrompt, std::int32_t timeout, bool quiet);

  // Writes the request file of the return's e-file choice (zef::kNoEFileChoice
  // for a choice that names nothing); the attachment is the first entry's
  // when asked for.
  ZBS_NODISCARD zbsStatus BuildRequest(const std::string& requestPath, const std::string& attachmentPath, bool attach);

  // The status transaction: 0, zef::kFilingReset when the acknowledgements
  // reset the filing, or a failure.
  ZBS_NODISCARD zbsStatus CheckStatus();

  // --- reply messages ------------------------------------------------------
  // zefFiling::kNoMessages, kMessagesShown, or the status of a reply file
  // that could not be read or of a malformed reply.
  int ShowServerMessages(const std::string& replyPath);
  ZBS_NODISCARD zbsStatus CollectMessages(const zefReplyList* replies, std::vector<std::string>* lines, int mode);
  ZBS_NODISCARD zbsStatus CollectReplyMessages(const zefReply* reply, std::vector<std::string>* lines, int mode);
  ZBS_NODISCARD zbsStatus CollectCodeMessages(const zefReplyCodes& codes, std::vector<std::string>* lines,
                                              int mode);
  ZBS_NODISCARD zbsStatus CollectRejectMessages(const zefReplyRejects& rejects,
                                                std::vector<std::string>* lines);
  ZBS_NODISCARD zbsStatus CollectCsmMessages(const zefReplyList& replies, std::vector<std::string>* lines);
  static bool IsSilentCode(std::uint16_t code);

  // --- filing states -------------------------------------------------------
  bool HasPendingReturn(std::string* federal, std::string* state);
  bool HasAcknowledgedReturn();
  ZBS_NODISCARD zbsStatus ResetAllStatus();
  bool ClearUnconfirmed();
  // Applies the acknowledgements of the reply file that carry the
  // taxpayer's SSN and name a form set this return filed:
  // zefFiling::kAckAllReceived, kAckSomeNotReceived, kAckNothing or kAckStop.
  int ApplyAcknowledgements(const std::string& replyPath, const std::string& ssn);
  // Writes the DCN and the acknowledgement date the return keeps for the
  // form set into the fields its definition names (blocks 4181, 4183),
  // making the form when it is missing; nothing without block 4181.
  ZBS_NODISCARD zbsStatus RecheckFormSet(ztfFormSetBase* formSet);

  // --- stored replies ------------------------------------------------------
  ZBS_NODISCARD zbsStatus StoreReplies(const std::string& replyPath, const std::string* filter, bool federal);
  ZBS_NODISCARD zbsStatus AddPendingReplies(const std::string& federal, const std::string& state);
  ZBS_NODISCARD zbsStatus AddEventReply(std::uint16_t textId);
  ZBS_NODISCARD zbsStatus FillLocalReply(zefReply* reply, const std::string* name, bool federal);

  // The identification number as nine digits (every "-" removed).
  ZBS_NODISCARD zbsStatus LookUpTaxpayerSsn(std::string* out);

  const std::string& GetReplyKey() const { return m_replyKey; }
  const std::string& GetReplyStamp() const { return m_replyStamp; }

 private:
  // Joins the lines and shows them in one box.
  static void ShowLines(const std::vector<std::string>& lines);
  ZBS_NODISCARD zbsStatus ApplyCodeStatus(const zefReplyCode& code, std::vector<std::string>* lines);
  ZBS_NODISCARD zbsStatus AddLine(std::vector<std::string>* lines, std::string line);

  zefFilingDocument* m_document;
  std::unique_ptr<zefOnlineSession> m_session;
  std::string m_replyKey;
  std::string m_replyStamp;
};

// The files a filing command keeps between its transactions; each is
// removed when the object goes.
struct zefFilingFiles {
  zbsTempFile submissionRequest;
  zbsTempFile packed;
  zbsTempFile reply;
  std::string url;
};

// The transactions. *proceed is cleared when the filing is to stop;
// *followUp gets the command to issue after the filing (0 none).
void VolumeCheckBeforeFiling(bool* proceed, zefTransmissionManager& manager);
void Validate(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager);
void PrepareSubmission(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager);
// The reply of a successful submission stays in files->reply for the
// filing command, which stores its replies.
void Submit(bool* proceed, std::uint16_t* followUp, zefFilingFiles* files, zefTransmissionManager& manager);
// zefFiling::kTimeoutHasReturn, kTimeoutNothingPending or kTimeoutUndetermined.
int CheckSubmissionTimeout(zefTransmissionManager& manager);
// The transfer's result; the reply in *reply.
int VolumeCheckBeforeStatus(zefTransmissionManager& manager, zbsTempFile* reply);
