// zimSornellTarget ("SornellTarget"): the import from the finance programs
// of a return document. It owns the File menu's "Sornell Import" commands,
// finds which finance programs are installed, decides which one an import
// reads from, drives one import session through connection, data file,
// date range, summary and import, and keeps the result in the form set's
// import record (zotPersistFileData). The interview's Import step runs the
// same import quietly.
//
// The finance programs are the bridge library over GnuCash books: the
// personal program ("Pellmark", source kind 2) reads a household book, the
// business program ("Ledgrove", kind 4) a business book. A program counts
// as installed when the bridge library is in the program's library folder,
// with the release the library reports; the programs' own INI files
// (PELLMARK.INI, WIN.INI's [Halvory] and vxw.ini) and registry keys are read
// first when they exist. The current book is the bridge's (finance.ini) or
// the one the user picks.
//
// "Running" on this system means the bridge holds the book in its
// application session: the connection is lost when that session closed or
// holds another book than the one chosen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class afxWnd;
class zimBridgeDll;
class zimSornellSession;
class zwdAnimatedDialog;
class ztfDocument;
class ztfFormSetBase;

// The importing window (template 12413) shown and played through once;
// null when it cannot be made.
std::unique_ptr<zwdAnimatedDialog> zimShowImportingWindow();

// The name's "%1" (or the first "%s") replaced by the argument: names are
// arguments, never formats.
std::string zimFormatText(std::uint16_t textId, const std::string& argument);
// The text with each "%s" and "%1"/"%2" replaced in turn by the arguments.
std::string zimFormatText(std::uint16_t textId, const std::vector<std::string>& arguments);

// The first character '2'..'9' of a PELLMARK.INI Version value as the
// release, else 0; the character at `position` '4'..'7' of a Ledgrove
// version value, else 0 (a shorter value gives 0).
std::uint16_t zimPellmarkVersionOf(const std::string& value);
std::uint16_t zimLedgroveVersionOf(const std::string& value, std::size_t position);

class zimSornellTarget : public zafNamedTarget, public ztrImportSource {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdImport = 24200;
  static constexpr UINT kCmdPellmark = 24201;
  static constexpr UINT kCmdLedgrove = 24202;
  static constexpr UINT kCmdRemoveAll = 24203;
  static constexpr UINT kCmdRemoveSornell = 24205;

  // Product kinds and the import record's source kinds.
  static constexpr std::int32_t kPellmark = 0;
  static constexpr std::int32_t kLedgrove = 1;
  static constexpr std::int32_t kNoProduct = 99;
  static constexpr std::uint8_t kSourceNone = 0;
  static constexpr std::uint8_t kSourcePellmark = 2;
  static constexpr std::uint8_t kSourceLedgrove = 4;

  // Flags of the form set's definition.
  static constexpr std::uint32_t kIndividualFlag = 0x8;
  static constexpr std::uint32_t kBusinessFlag = 0x200;
  static constexpr std::uint16_t kExcludedClass = 317;
  static constexpr const char* kIndividualType = "1040";

  // Texts.
  static constexpr std::uint16_t kIdsBrowseFilter = 24306;
  static constexpr std::uint16_t kIdsBrowseExtension = 24307;
  static constexpr std::uint16_t kIdsBrowseTitle = 24308;
  static constexpr std::uint16_t kIdsTaxScd = 24310;
  static constexpr std::uint16_t kIdsMissingFile = 24312;
  static constexpr std::uint16_t kIdsRemoveAll = 24313;
  static constexpr std::uint16_t kIdsRemoveSornell = 24314;
  static constexpr std::uint16_t kIdsNothingLinked = 24356;
  static constexpr std::uint16_t kIdsNoConnection = 24357;
  static constexpr std::uint16_t kIdsImportError = 24358;
  static constexpr std::uint16_t kIdsEmptyName = 24359;
  static constexpr std::uint16_t kIdsNoCurrentFile = 24360;
  static constexpr std::uint16_t kIdsPellmarkOtherFile = 24362;
  static constexpr std::uint16_t kIdsConnectionLost = 24372;
  static constexpr std::uint16_t kIdsReopenLedgrove = 24376;
  static constexpr std::uint16_t kIdsBusTaxScd = 24379;
  static constexpr std::uint16_t kIdsHalvorySection = 24384;
  static constexpr std::uint16_t kIdsHalvoryKey = 24385;
  static constexpr std::uint16_t kIdsVxwIni = 24386;
  static constexpr std::uint16_t kIdsRegistrationSection = 24387;
  static constexpr std::uint16_t kIdsWelcomeKey = 24388;
  static constexpr std::uint16_t kIdsAutoPatchSection = 24389;
  static constexpr std::uint16_t kIdsAutoPatchKey = 24390;
  static constexpr std::uint16_t kIdsFormMismatch = 24393;
  static constexpr std::uint16_t kIdsFormMismatch2 = 24394;
  // The business book names no tax form: what to set in GnuCash.
  static constexpr std::uint16_t kIdsNoBookForm = 24466;
  static constexpr std::uint16_t kIdsPellmarkIni = 24395;
  static constexpr std::uint16_t kIdsVersionKey = 24396;
  static constexpr std::uint16_t kIdsPellmarkSection = 24397;
  static constexpr std::uint16_t kIdsExePathKey = 24399;
  static constexpr std::uint16_t kIdsLedgroveNoConnection = 24403;
  static constexpr std::uint16_t kIdsLedgroveImportError = 24404;
  static constexpr std::uint16_t kIdsLedgroveOtherFile = 24405;
  static constexpr std::uint16_t kIdsLedgroveNoCurrentFile = 24406;
  static constexpr std::uint16_t kIdsLedgroveConnectionLost = 24408;
  static constexpr std::uint16_t kIdsBothInstalled = 24416;
  static constexpr std::uint16_t kIdsBothCaption = 24417;
  static constexpr std::uint16_t kIdsPellmarkButton = 24418;
  static constexpr std::uint16_t kIdsLedgroveButton = 24419;
  static constexpr std::uint16_t kIdsCancelButton = 24420;
  static constexpr std::uint16_t kIdsGettingData = 24444;
  static constexpr std::uint16_t kIdsMissingBook = 24448;
  static constexpr std::uint16_t kIdsCompleted = 12702;
  static constexpr std::uint16_t kIdsWinIni = 9044;
  static constexpr std::uint16_t kIdsClassesKey = 24450;
  static constexpr std::uint16_t kIdsServerKey = 24451;
  static constexpr std::uint16_t kIdsTooOld = 24454;
  // The chosen book: damaged, no GnuCash book, held locked by another process.
  static constexpr std::uint16_t kIdsBookDamaged = 24467;
  static constexpr std::uint16_t kIdsNotABook = 24468;
  static constexpr std::uint16_t kIdsBookBusy = 24469;
  static constexpr std::uint16_t kIdsUseLastYearsLinks = 24423;
  static constexpr std::uint16_t kIdsTaxRmp = 24424;
  static constexpr std::uint16_t kIdsBusTaxRmp = 24425;
  static constexpr std::uint16_t kIdsAddingLinks = 24447;
  // The remapping file's path is handed over in a buffer of this size.
  static constexpr std::size_t kMaxPath = 260;

  explicit zimSornellTarget(ztfDocument* document);
  ~zimSornellTarget() override;

  // ztrImportSource: the interview's Import step.
  bool HasTaxScheduleFile() override;
  bool HasBusinessScheduleFile() override;
  int GetDetectedReturnType() override { return m_pellmarkVersion; }
  bool IsAccountingProductFound() override { return m_ledgroveVersion != 0; }
  // choice 0 Pellmark, 1 Ledgrove, 99 ask; quiet: no success message.
  ZBS_NODISCARD zbsStatus RunImport(int choice, bool quiet) override;

  void SetFormSet(ztfFormSetBase* formSet);
  std::uint16_t DetectPellmark();
  std::uint16_t DetectLedgrove();
  // The version text of the business program's settings file, whole, as
  // DetectLedgrove finds it (the import report prints it); empty when the
  // program's settings are not found.
  static std::string LedgroveVersionText();
  bool CanImport() { return HasTaxScheduleFile() || HasBusinessScheduleFile(); }
  bool HasBothScheduleFiles() { return HasTaxScheduleFile() && HasBusinessScheduleFile(); }
  bool IsFirstImport();
  bool IsPellmarkImported();
  bool IsLedgroveImported();
  std::uint16_t GetProductVersion() const;
  std::int32_t GetProductKind() const { return m_productKind; }
  std::uint16_t GetPellmarkVersion() const { return m_pellmarkVersion; }
  std::uint16_t GetLedgroveVersion() const { return m_ledgroveVersion; }
  const std::string& GetFormSetType() const { return m_formSetType; }

  // Picks the product (the import record's kind, the files installed, or
  // the user's answer) and stores it in the import record.
  ZBS_NODISCARD zbsStatus ChooseSource(int choice);
  // The message of a status of the flow, by product (none for 0, 25411,
  // 25417 and 25419).
  void ShowImportStatus(zbsStatus status);
  // The text id ShowImportStatus shows; 0 for none.
  std::uint16_t ImportStatusText(zbsStatus status) const;
  // Sends the codes' lines to the book again after imported fields were
  // unlinked.
  ZBS_NODISCARD zbsStatus UpdateLinksInProgram(const std::vector<std::uint16_t>& codes);
  // File > Remove All Imported Data (all) and Remove Sornell Data.
  void RemoveImported(bool all);

  // Where the schedule files are looked for instead of the installation
  // (the tests').
  void SetScheduleFolder(const std::string& folder) { m_scheduleFolder = folder; }

 protected:
  // The removal's Yes/No question; true for Yes (the installed removal
  // question, zimConfirmRemoval).
  virtual bool AskToRemove(std::uint16_t textId);
  // The summary of what will be imported: 1 Import, 2 Cancel, 10 Change
  // Links.
  virtual int RunSummary(zimSornellSession* session, const std::string& fileName);
  // The book the user picks; false when cancelled.
  virtual bool BrowseForBook(const std::string& initial, std::string* path);

  void OnImport();
  void OnPellmark();
  void OnLedgrove();
  void OnRemoveAll();
  void OnRemoveSornell();
  void OnUpdateImport(afxCmdUI* ui);
  void OnUpdatePellmark(afxCmdUI* ui);
  void OnUpdateLedgrove(afxCmdUI* ui);
  void OnUpdateRemoveAll(afxCmdUI* ui);
  void OnUpdateRemoveSornell(afxCmdUI* ui);

 private:
  // The business program's settings value (the welcome version, or the
  // update version when the registry names the program) and the digit of
  // it that tells the release; false when the program is not found there.
  static bool ReadLedgroveSettings(std::string* value, std::size_t* position);
  ztfFormSetBase* CurrentFormSet() const;
  void Refresh();
  // The installed file of that name (beside the program, or in the
  // schedule folder given); its path when `path` is not null.
  bool FindScheduleFile(std::uint16_t nameId, std::string* path = nullptr) const;
  bool IsExcludedClass() const;
  std::uint8_t RecordedKind();
  void SetSourceKind(std::uint8_t kind);
  std::unique_ptr<zimSornellSession> MakeSession();
  ZBS_NODISCARD zbsStatus ConnectToProduct(zimSornellSession* session, std::string* fileName, bool instructions);
  ZBS_NODISCARD zbsStatus ChooseDataFile(zimSornellSession* session, std::string* fileName);
  ZBS_NODISCARD zbsStatus ChooseDateRange(zimSornellSession* session, std::string* fileName);
  ZBS_NODISCARD zbsStatus ApplyImport(zimSornellSession* session, bool quiet);
  // Takes out what an import of that kind wrote (after it failed).
  void UndoImport(std::uint8_t kind);
  // On a first import: when the book holds the links of last year's
  // import, the business program asks whether to take them, and the bridge
  // brings them over through the remapping file ("bustax.rmp", or
  // "tax.rmp") beside the program.
  void ApplyLastYearLinks();
  // The link sheet: 0 when it ended with Import, else zim::kImportCancelled.
  ZBS_NODISCARD zbsStatus RunLinkSheet(zimSornellSession* session, std::string* fileName);
  bool IsConnectionLost(zimSornellSession* session, const std::string& fileName) const;
  void ShowFormMismatch();
  int Tell(const std::string& text, std::uint32_t style) const;

  ztfDocument* m_document;
  ztfFormSetBase* m_formSet = nullptr;
  std::uint16_t m_pellmarkVersion = 0;
  std::uint16_t m_ledgroveVersion = 0;
  bool m_individual = false;
  bool m_business = false;
  std::int32_t m_productKind = kPellmark;
  std::uint8_t m_savedSourceKind = 0;
  std::string m_formSetType;
  std::string m_scheduleFolder;
  std::string m_bookForm;  // the business book's tax form when it is not the return's ("" none)
};
