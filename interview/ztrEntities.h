// What a return remembers for its interview screens and its electronic
// filing between sessions: ztrEntityPersistentStatus (class 10000: the saved
// screen places, mode values, numbered flags, visited topics, start name and
// index) and ztrEntityEFPersistentObj (class 10005: the e-file state, its
// status text and whether a change to a filed return needs a confirmation).
//
// Both hang on the return, one object per class, made on first access. The
// module functions take a document (null: the application's active tax
// document) so that callers never handle absence. The document side, the
// stored filing replies, the message boxes and the main window are reached
// through ztrEntityServices, which the application installs (tests install a
// fake). Without services, whatever needs them answers ztr::kNoEntityServices
// (getters their neutral values) and the change confirmation refuses.
//
// Setters answer 0 when done, else the status of the failure (the entity
// could not be had: ztr::kNoDocument, ztr::kNoEntityServices, 3); they change
// nothing then.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "interview/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class zfdFormDefBase;
class ztfFormSetBase;
class ztfTaxReturnBase;

namespace ztr {
// The first screen of every saved place.
inline constexpr std::uint16_t kDefaultScreen = 10100;
// Separator written after every visited topic name.
inline constexpr const char* kVisitedSeparator = "~!@";
// Command the change confirmation posts to check the filing status.
inline constexpr std::uint16_t kEFileStatusCommand = 12005;
// The filing states the change confirmation acts on.
inline constexpr std::int32_t kFiledNotAcknowledged = 1;
inline constexpr std::int32_t kFilingUnconfirmed = 4;
}  // namespace ztr

// A tax document as the entities see it.
class ztrEntityDocument {
 public:
  virtual ~ztrEntityDocument() = default;
  virtual ztfTaxReturnBase* GetReturn() = 0;
  // Whether the document shows its federal return.
  virtual bool IsFederalReturn() = 0;
  // The main form set's name, as the return navigation gives it.
  virtual std::string GetMainFormSetName() = 0;
  // The name of the form set the user works in now.
  virtual std::string GetCurrentFormSetName() = 0;
};

// The answers of the change-confirmation boxes.
enum class ztrAnswer { kYes, kNo, kContinue, kCheckStatus, kCancel, kClosed };

class ztrEntityServices {
 public:
  virtual ~ztrEntityServices() = default;
  virtual ztrEntityDocument* GetActiveTaxDocument() = 0;
  // The stored e-file reply state of the form set's name: status
  // ztr::kNoFilingStatus when the return has no filing status,
  // ztr::kNoFilingEntry when the name is absent.
  virtual std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase* ret, const std::string& formSetName) = 0;
  // A message box with the application's caption and an exclamation icon:
  // buttons Yes and No (answers kYes, kNo or kClosed).
  virtual ztrAnswer AskYesNo(const std::string& text) = 0;
  // Three buttons captioned in order (answers kContinue, kCheckStatus,
  // kCancel or kClosed).
  virtual ztrAnswer AskContinueCheckCancel(const std::string& text, const std::string (&captions)[3]) = 0;
  virtual void PostCommandToMainWnd(std::uint16_t command) = 0;
};

// Installs the services (null removes them); answers the previous ones.
ztrEntityServices* ztrSetEntityServices(ztrEntityServices* services);
// The installed services, or null.
ztrEntityServices* ztrGetEntityServices();
// The document itself, else the active tax document; null with
// ztr::kNoEntityServices (no services installed) or ztr::kNoDocument (no
// active document) in *status, which is cleared otherwise.
ztrEntityDocument* ztrResolveDocument(zbsStatus* status, ztrEntityDocument* document);

// ---------------------------------------------------------------------------
class ztrEntityPersistentStatus : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10000;
  static constexpr std::uint16_t kVersion = 19;
  // A third word at or above this is the first screen number of a record
  // of version 0, written without a version word.
  static constexpr std::uint16_t kFirstUnversionedScreen = 10091;
  static zccClassRecord s_classRecord;

  ztrEntityPersistentStatus() = default;
  ztrEntityPersistentStatus(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // Reads versions 0 to 19; an older record's first and second screen
  // numbers come back as 10100.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  std::uint16_t version = kVersion;
  std::uint16_t screen1 = ztr::kDefaultScreen;
  std::uint16_t screen2 = ztr::kDefaultScreen;
  std::string startName = "xxx";
  std::string screenName1 = "xxx";
  std::string screenName2 = "xxx";
  std::uint16_t screen3 = ztr::kDefaultScreen;
  std::string screenName3;
  std::uint16_t mode1 = 1;
  std::uint16_t mode2 = 1;
  std::uint16_t further16 = 0;
  std::uint32_t flags = 0;
  std::int16_t index = -1;
  std::uint32_t extra = 0;
  std::uint32_t further32 = 0;
  std::string visited;
};

class ztrEntityEFPersistentObj : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 10005;
  static constexpr std::uint16_t kVersion = 3;
  static zccClassRecord s_classRecord;

  ztrEntityEFPersistentObj() = default;
  ztrEntityEFPersistentObj(zbsStatus* status, ztfReturnNode* ret) : zccPersistentBase(status, ret) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  // Reads versions 1 to 3; the version read replaces the member.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;

  void SetStatusText(const std::string& text) { statusText = text; }
  const std::string& GetSecondText() const { return secondText; }
  void SetSecondText(const std::string& text) { secondText = text; }

  std::uint16_t version = kVersion;
  std::int32_t state = 0;
  std::string statusText;
  std::uint16_t changeWarning = 0;
  std::uint16_t secondFlag = 1;
  std::string secondText;
};

// --- status entity ----------------------------------------------------------
ztrEntityPersistentStatus* GetEntityPersistentStatus(zbsStatus* status, ztrEntityDocument* document);
bool TestInterviewStatusFlag(std::uint32_t n, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewStatusFlag(std::uint32_t n, bool on);
std::uint16_t GetInterviewModeValue(ztrEntityDocument* document);
std::uint16_t GetInterviewModeValue1(ztrEntityDocument* document);
std::uint16_t GetInterviewModeValue2(ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewModeValue(std::uint16_t value, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewModeValue1(std::uint16_t value, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewModeValue2(std::uint16_t value, ztrEntityDocument* document);
void GetInterviewScreen(std::uint16_t* number, std::string* name, ztrEntityDocument* document);
void GetInterviewScreen1(std::uint16_t* number, std::string* name, ztrEntityDocument* document);
void GetInterviewScreen2(std::uint16_t* number, std::string* name, ztrEntityDocument* document);
void GetInterviewScreen3(std::uint16_t* number, std::string* name, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewScreen(std::uint16_t number, const char* name, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewScreen1(std::uint16_t number, const char* name, ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewScreen2(std::uint16_t number, const char* name, ztrEntityDocument* document);
// Always on the active return.
ZBS_NODISCARD zbsStatus SetInterviewScreen3(std::uint16_t number, const char* name);
std::string GetInterviewStartName(ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetInterviewStartName(ztrEntityDocument* document, const std::string& text);
std::int16_t GetInterviewStatusIndex(ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus AddVisitedTopic(ztrEntityDocument* document, const std::string& name);
bool HasVisitedName(const std::string& name);
ZBS_NODISCARD zbsStatus SetInterviewStatusExtra(std::uint32_t value, ztrEntityDocument* document);
// The active form set of the return the entity hangs on; null when none.
ztfFormSetBase* GetEntityFormSet(const zccPersistentBase* entity);
// Whether the guided interview exists for the form-set definition (bit 0 of
// its flags). Without a definition, the definition of the active form set of
// the active tax document; false when there is none.
bool IsInterviewActive(const zfdFormDefBase* definition);

// --- e-file entity ----------------------------------------------------------
ztrEntityEFPersistentObj* GetEFPersistentObj(zbsStatus* status, ztrEntityDocument* document);
std::int32_t GetEFileState(ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetEFileState(std::int32_t state);
std::string GetEFileStatusText(ztrEntityDocument* document);
ZBS_NODISCARD zbsStatus SetStatusText(const std::string& text);
std::string GetSecondText();
ZBS_NODISCARD zbsStatus SetSecondText(const std::string& text);
std::uint16_t GetEFileChangeWarning(ztrEntityDocument* document);
ztrEntityEFPersistentObj* SetEFileChangeWarning(std::uint16_t value, ztrEntityDocument* document);
// Asks before a change to the active return that was filed: 1 when the
// change may go ahead, 0 when not. A failure answers 0 with its status:
// ztr::kNoEntityServices without services, ztr::kNoDocument without an
// active document, a failure of the filing-reply lookup other than "no
// stored state".
int ConfirmChangeAfterEFile(zbsStatus* status = nullptr);
