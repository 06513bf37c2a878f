/*
 * Brings bookkeeping data from one of two products, Pellmark or Ledgrove, into the open tax
 * return, and takes it out again on command. RunImport settles the source, connects a session to a
 * book, shows a summary and perhaps a link sheet, then lets an import pass write the items. The
 * steps share the cached form set, source kind and detected versions, so the form set is refreshed
 * and the source settled before a session is made. The form set itself records the source kind,
 * book name, dates and stamp; a stamp of zero means nothing is imported, and that decides which
 * questions are asked.
 */
#include "import/zimSornellTarget.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "import/engine/zimSornellImport.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/status.h"
#include "import/engine/zotPersistFileData.h"
#include "import/status.h"
#include "import/zimBridgeDll.h"
#include "import/zimImport.h"
#include "import/zimSornellDialogs.h"
#include "import/zimSornellSession.h"
#include "import/zimSornellSheet.h"
#include "interview/ztrEntities.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/import/ztfImportTarget.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdFileDialog.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdStatus.h"

namespace {

constexpr std::uint16_t kImportAnimation = 12401;
constexpr std::uint16_t kImportingTemplate = 12413;
constexpr int kImportFrames = 4;
constexpr DWORD kImportFrameMs = 200;
// The buttons of the three-button question.
constexpr int kFirstButton = 1002;
constexpr int kSecondButton = 1003;
// The summary's results.
constexpr int kSummaryImport = 1;
constexpr int kSummaryCancel = 2;
// The Pellmark version whose session stays open after an import.
constexpr std::uint16_t kKeepsSession = 4;
// Zero-based, so the version digit is the ninth character of the welcome text.
// ReadLedgroveSettings also compares against this value to know which setting to read, so it has
// to differ from 0, the position used for the other one.
constexpr std::size_t kWelcomeDigit = 8;

// The sizes are compared first because std::equal with three iterators would otherwise read past
// the end of a shorter b. The casts to unsigned char are needed since tolower is undefined for
// negative values, which plain char can hold.
bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The error_code overload turns a failed query, such as an unreachable drive, into false instead
// of an exception. A folder also counts as existing here.
bool FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

// A missing key and an empty value both come back as empty text, so callers cannot tell them
// apart.
std::string IniText(const std::string& file, std::uint16_t section, std::uint16_t key) {
  zafIniSetting setting(file.c_str(), zafLoadText(section).c_str(), zafLoadText(key).c_str());
  return setting.GetLength() != 0 ? std::string(setting.GetText()) : std::string();
}

// The default value of a registry key; empty when it cannot be read.
std::string RegistryDefault(HKEY root, const std::string& path) {
  // The two calls report in opposite ways: Open gives 0 on success, while Read gives 0 on failure.
  zwdRegistryValue value;
  if (value.Open(root, path.c_str(), nullptr) != 0 || value.Read() == 0) return std::string();
  return value.GetLength() != 0 ? std::string(value.GetText()) : std::string();
}

// The folder of a path written with either separator, without it.
std::string FolderOf(const std::string& path) {
  // The last separator of either sort counts: "C:\a/b.exe" gives "C:\a". A name without a
  // separator gives empty text.
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string ApplicationFileName(zimBridgeDll* bridge) {
  char buffer[261] = {};
  if (bridge == nullptr || bridge->GetApplicationFileName(buffer) == 0) return std::string();
  // Ends the text inside the buffer even if the bridge filled all 261 bytes; the copy into a
  // string stops at the first zero.
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

}  // namespace

// The result can be null, or a window whose Create failed and which has no handle. ApplyImport
// therefore checks both before it destroys the window.
std::unique_ptr<zwdAnimatedDialog> zimShowImportingWindow() {
  // RDW_UPDATENOW has the frame and its children painted before the call returns, rather than when
  // the message loop next runs, so traces of closed dialogs do not linger during the import.
  if (HWND frame = GetThreadMainWnd(); frame != nullptr)
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zbsStatus status = 0;
  std::unique_ptr<zwdAnimatedDialog> window =
      zbs::New<zwdAnimatedDialog>(&status, kImportingTemplate, kImportAnimation, kImportFrames, nullptr, true);
  if (window == nullptr || !window->Create(kImportingTemplate, nullptr)) return window;
  ::ShowWindow(window->GetSafeHwnd(), SW_SHOW);
  window->PlayThrough(kImportFrameMs, false);
  return window;
}

// Fills %s with the arguments in turn and %1 to %9 by number, working from left to right. With
// arguments "a" and "b", both "%s, %s" and "%1, %2" give "a, b", while "%2, %1" gives "b, a".
// Numbered marks do not advance the count for %s, and the loop stops once %s marks have used up
// the arguments or no mark is found.
std::string zimFormatText(std::uint16_t textId, const std::vector<std::string>& arguments) {
  std::string text = zafLoadText(textId);
  std::size_t from = 0;
  std::size_t next = 0;
  while (next < arguments.size() && from < text.size()) {
    const std::size_t s = text.find("%s", from);
    const std::size_t numbered = text.find('%', from);
    std::size_t at = std::string::npos;
    std::size_t index = next;
    if (numbered != std::string::npos && numbered + 1 < text.size() && text[numbered + 1] >= '1' &&
        text[numbered + 1] <= '9') {
      at = numbered;
      // Numbers in the text start at 1 and the vector at 0, so "%1" selects arguments[0].
      index = static_cast<std::size_t>(text[numbered + 1] - '1');
    }
    // Whichever mark stands first in the text is replaced first. The count for %s moves on only
    // when a %s is really taken.
    if (s != std::string::npos && (at == std::string::npos || s < at)) {
      at = s;
      index = next++;
    }
    if (at == std::string::npos) break;
    // A number beyond the arguments is replaced by empty text: "%3" with two arguments simply
    // disappears.
    const std::string& value = index < arguments.size() ? arguments[index] : std::string();
    text.replace(at, 2, value);
    // The search goes on after the inserted value, so a percent sign inside an argument, for
    // example in a file name, is not taken for a mark.
    from = at + value.size();
  }
  return text;
}

std::string zimFormatText(std::uint16_t textId, const std::string& argument) {
  return zimFormatText(textId, std::vector<std::string>{argument});
}

// Reads just the first character: "6.0" gives 6, while "12" gives 0 because '1' is below the
// accepted range. Zero stands for no usable version.
std::uint16_t zimPellmarkVersionOf(const std::string& value) {
  if (value.empty() || value[0] < '2' || value[0] > '9') return 0;
  return static_cast<std::uint16_t>(value[0] - '0');
}

// The digit's place depends on the setting the text came from, hence the position. "5" at position
// 0 gives 5; a text too short for the position, or a digit outside 4 to 7, gives 0.
std::uint16_t zimLedgroveVersionOf(const std::string& value, std::size_t position) {
  if (position >= value.size() || value[position] < '4' || value[position] > '7') return 0;
  return static_cast<std::uint16_t>(value[position] - '0');
}

// Each command is paired with an update handler that enables or greys its menu item. A command
// added to the first group alone would not follow the state of the return.
AFX_BEGIN_MESSAGE_MAP(zimSornellTarget, zafNamedTarget)
AFX_ON_COMMAND(zimSornellTarget::kCmdImport, OnImport)
AFX_ON_COMMAND(zimSornellTarget::kCmdPellmark, OnPellmark)
AFX_ON_COMMAND(zimSornellTarget::kCmdLedgrove, OnLedgrove)
AFX_ON_COMMAND(zimSornellTarget::kCmdRemoveAll, OnRemoveAll)
AFX_ON_COMMAND(zimSornellTarget::kCmdRemoveSornell, OnRemoveSornell)
AFX_ON_UPDATE_COMMAND_UI(zimSornellTarget::kCmdImport, OnUpdateImport)
AFX_ON_UPDATE_COMMAND_UI(zimSornellTarget::kCmdPellmark, OnUpdatePellmark)
AFX_ON_UPDATE_COMMAND_UI(zimSornellTarget::kCmdLedgrove, OnUpdateLedgrove)
AFX_ON_UPDATE_COMMAND_UI(zimSornellTarget::kCmdRemoveAll, OnUpdateRemoveAll)
AFX_ON_UPDATE_COMMAND_UI(zimSornellTarget::kCmdRemoveSornell, OnUpdateRemoveSornell)
AFX_END_MESSAGE_MAP()

zimSornellTarget::zimSornellTarget(ztfDocument* document) : zafNamedTarget("SornellTarget"), m_document(document) {
  // The two detections that follow do not depend on the form set. RunImport repeats the Ledgrove
  // one before an import but not the Pellmark one, whose result stays in the target.
  SetFormSet(CurrentFormSet());
  (void)DetectPellmark();  // kept in the target
  (void)DetectLedgrove();  // kept in the target
}

zimSornellTarget::~zimSornellTarget() = default;

ztfFormSetBase* zimSornellTarget::CurrentFormSet() const {
  return m_document != nullptr ? m_document->GetFormSet() : nullptr;
}

// Compares pointers only, so the cached flags, type and product kind are rebuilt when the document
// hands out another form set, not when the same set changes inside. Code that needs the current
// source kind asks RecordedKind instead.
void zimSornellTarget::Refresh() {
  if (ztfFormSetBase* current = CurrentFormSet(); current != m_formSet) SetFormSet(current);
}

// Accepts null: both flags become false, the type empty and no form definition is consulted. The
// pointer is stored first because RecordedKind reads it a few steps later.
void zimSornellTarget::SetFormSet(ztfFormSetBase* formSet) {
  m_formSet = formSet;
  const zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  const std::uint32_t flags = definition != nullptr ? static_cast<std::uint32_t>(definition->GetFlags()) : 0;
  m_individual = (flags & kIndividualFlag) != 0;
  m_business = (flags & kBusinessFlag) != 0;
  SetSourceKind(RecordedKind());
  m_formSetType.clear();
  // The name is cleared again on failure, so that a partly written one cannot pass for a return
  // type.
  if (formSet != nullptr && GetFormSetKindName(formSet, &m_formSetType) != 0) m_formSetType.clear();
  // A set whose name tells no return type (the federal set "FED") is the
  // individual return when its definition says so.
  if (m_formSetType.empty() && m_individual) m_formSetType = kIndividualType;
}

// Reads the kind from the form set each time rather than from the cache. A failed read counts as
// no source.
std::uint8_t zimSornellTarget::RecordedKind() {
  zbsStatus status = 0;
  const int kind = m_formSet != nullptr ? zotHasImportedData(&status, m_formSet) : 0;
  return status == 0 ? static_cast<std::uint8_t>(kind) : kSourceNone;
}

// The form set's source kinds and the target's product kinds are separate sets of values, and this
// is where one becomes the other. A kind from neither product gives kNoProduct, on which RunImport
// stops as cancelled.
void zimSornellTarget::SetSourceKind(std::uint8_t kind) {
  switch (kind) {
    case kSourcePellmark: m_productKind = kPellmark; break;
    case kSourceLedgrove: m_productKind = kLedgrove; break;
    default: m_productKind = kNoProduct; break;
  }
}

// The program's INI file comes first and counts only if the executable it names exists. Once that
// is so, its version text decides, even if it yields 0; the bridge is asked only when the
// executable is not found.
std::uint16_t zimSornellTarget::DetectPellmark() {
  m_pellmarkVersion = 0;
  const std::string ini = zafLoadText(kIdsPellmarkIni);
  const std::string exe = IniText(ini, kIdsPellmarkSection, kIdsExePathKey);
  if (FileExists(exe)) {
    m_pellmarkVersion = zimPellmarkVersionOf(IniText(ini, kIdsPellmarkSection, kIdsVersionKey));
    return m_pellmarkVersion;
  }
  // No INI of the program: the bridge library stands for it.
  zimBridgeDll bridge;
  if (bridge.IsLoaded()) {
    const std::int32_t version = bridge.GetProductVersion(kPellmark);
    // Only 1 to 9 is turned into text, since the parser looks at one character: 6 becomes "6" and
    // then 6. Without the limit, 25 would be read as version 2.
    m_pellmarkVersion = zimPellmarkVersionOf(version > 0 && version < 10 ? std::to_string(version) : std::string());
  }
  return m_pellmarkVersion;
}

// Finds the program's path, then reads from a settings file in the same folder the text that holds
// the version digit, and tells where in the text that digit stands. True means the program file
// exists; the value can still be empty.
bool zimSornellTarget::ReadLedgroveSettings(std::string* value, std::size_t* position) {
  std::string path = IniText(zafLoadText(kIdsWinIni), kIdsHalvorySection, kIdsHalvoryKey);
  *position = kWelcomeDigit;
  // The first lookup's default value is put into the text of a second key, whose default value is
  // the program's path.
  const std::string server = RegistryDefault(HKEY_CLASSES_ROOT, zafLoadText(kIdsClassesKey));
  if (!server.empty()) {
    const std::string local = RegistryDefault(HKEY_LOCAL_MACHINE, zimFormatText(kIdsServerKey, server));
    // The registry path replaces the one from the INI file only when both lookups gave something.
    // The position changes along with it, because another setting, with the digit at its start, is
    // read in that case.
    if (!local.empty()) {
      path = local;
      *position = 0;
    }
  }
  if (!FileExists(path)) return false;
  const std::string settings = FolderOf(path) + "/" + zafLoadText(kIdsVxwIni);
  *value = *position == kWelcomeDigit ? IniText(settings, kIdsRegistrationSection, kIdsWelcomeKey)
                                      : IniText(settings, kIdsAutoPatchSection, kIdsAutoPatchKey);
  return true;
}

std::string zimSornellTarget::LedgroveVersionText() {
  std::string value;
  std::size_t position = 0;
  // Empty text can mean either that the program file was not found or that its setting is empty.
  return ReadLedgroveSettings(&value, &position) ? value : std::string();
}

std::uint16_t zimSornellTarget::DetectLedgrove() {
  m_ledgroveVersion = 0;
  std::string value;
  std::size_t position = 0;
  // Settings that were found are final: if their text gives 0, the bridge is not asked. The
  // bridge's own number is a single digit, so it is parsed at position 0.
  if (ReadLedgroveSettings(&value, &position)) {
    m_ledgroveVersion = zimLedgroveVersionOf(value, position);
    return m_ledgroveVersion;
  }
  zimBridgeDll bridge;
  if (bridge.IsLoaded()) {
    const std::int32_t version = bridge.GetProductVersion(kLedgrove);
    m_ledgroveVersion = zimLedgroveVersionOf(version > 0 && version < 10 ? std::to_string(version) : std::string(), 0);
  }
  return m_ledgroveVersion;
}

// A schedule folder set on the target replaces the search among the installed files altogether; if
// the file is not there, no second place is tried. The path may be null when just the answer is
// wanted, and it is left alone on failure.
bool zimSornellTarget::FindScheduleFile(std::uint16_t nameId, std::string* path) const {
  const std::string name = zafLoadText(nameId);
  std::string found;
  if (!m_scheduleFolder.empty()) {
    std::error_code error;
    found = m_scheduleFolder + "/" + name;
    if (!std::filesystem::is_regular_file(found, error)) return false;
  } else {
    const ztfApp* app = GetTaxApp();
    if (app == nullptr || !app->FindInstalledFile(&found, name.c_str())) return false;
  }
  if (path != nullptr) *path = found;
  return true;
}

void zimSornellTarget::ApplyLastYearLinks() {
  // A binding of its own, over the library's sessions as they stand.
  zimBridgeDll bridge;
  // The question is put only for Ledgrove, and only when the bridge reports an earlier import.
  if (!bridge.DidImportIn1994() || m_productKind != kLedgrove) return;
  if (Tell(zafLoadText(kIdsUseLastYearsLinks), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  const std::uint16_t nameId = m_productKind == kLedgrove ? kIdsBusTaxRmp : kIdsTaxRmp;
  std::string path;
  // A path of kMaxPath characters or more is handled like a missing file and is not passed to the
  // bridge.
  if (!FindScheduleFile(nameId, &path) || path.size() >= kMaxPath) {
    Tell(zimFormatText(kIdsMissingFile, zafLoadText(nameId)), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The map file has to be handed over before the merge. The wait window is a local object, so it
  // lasts through MergeAndUpdate until the function returns.
  bridge.UpdateMaps(path);
  zwdStatusWindow wait(kIdsAddingLinks, ZSW_TEXT);
  bridge.MergeAndUpdate();
}

bool zimSornellTarget::HasTaxScheduleFile() {
  Refresh();
  // Detected versions end at 9, so this admits Pellmark 6 to 9; with version 5 the command stays
  // greyed even if the schedule file is present.
  return m_individual && m_pellmarkVersion > 5 && FindScheduleFile(kIdsTaxScd);
}

bool zimSornellTarget::HasBusinessScheduleFile() {
  Refresh();
  return m_business && m_ledgroveVersion >= 4 && m_ledgroveVersion <= 7 && FindScheduleFile(kIdsBusTaxScd);
}

bool zimSornellTarget::IsFirstImport() {
  zbsStatus status = 0;
  // The stamp decides, not the source kind, because ChooseSource records a kind before anything
  // has been imported. Having no form set also counts as a first import.
  return m_formSet == nullptr || zotGetImportStamp(&status, m_formSet) == 0;
}

bool zimSornellTarget::IsPellmarkImported() {
  Refresh();
  // Both tests are needed: the kind alone may come from an import that was begun but did not
  // finish, and the stamp alone does not tell which product was used.
  return !IsFirstImport() && RecordedKind() == kSourcePellmark;
}

bool zimSornellTarget::IsLedgroveImported() {
  Refresh();
  return !IsFirstImport() && RecordedKind() == kSourceLedgrove;
}

std::uint16_t zimSornellTarget::GetProductVersion() const {
  if (m_productKind == kPellmark) return m_pellmarkVersion;
  if (m_productKind == kLedgrove) return m_ledgroveVersion;
  return 0;
}

bool zimSornellTarget::IsExcludedClass() const {
  return m_formSet != nullptr && m_formSet->GetTypeId() == kExcludedClass;
}

int zimSornellTarget::Tell(const std::string& text, std::uint32_t style) const {
  // Task modal style is added to each message, so the application's other top-level windows on
  // this thread are disabled even when the box has no owner.
  zafMessageBox box(text, style | MB_TASKMODAL);
  return box.DoModal();
}

// --- commands ------------------------------------------------------------------------

void zimSornellTarget::OnImport() { (void)RunImport(kNoProduct, false); }

void zimSornellTarget::OnPellmark() {
  zbsStatus status = 0;
  // A zero answer and a failed status both stop the command before the return is touched.
  if (ConfirmChangeAfterEFile(&status) == 0 || status != 0) return;
  (void)RunImport(kPellmark, false);  // the flow showed its messages
}

void zimSornellTarget::OnLedgrove() { (void)RunImport(kLedgrove, false); }

void zimSornellTarget::OnRemoveAll() { RemoveImported(true); }

void zimSornellTarget::OnRemoveSornell() { RemoveImported(false); }

void zimSornellTarget::OnUpdateImport(afxCmdUI* ui) {
  Refresh();
  ui->Enable(!IsExcludedClass() && CanImport());
}

void zimSornellTarget::OnUpdatePellmark(afxCmdUI* ui) {
  Refresh();
  // Pellmark is greyed once a Ledgrove book is imported, and OnUpdateLedgrove does the reverse, so
  // these two commands do not mix both sources in one return.
  ui->Enable(!IsExcludedClass() && HasTaxScheduleFile() && !IsLedgroveImported());
}

void zimSornellTarget::OnUpdateLedgrove(afxCmdUI* ui) {
  Refresh();
  ui->Enable(!IsExcludedClass() && HasBusinessScheduleFile() && !IsPellmarkImported());
}

void zimSornellTarget::OnUpdateRemoveAll(afxCmdUI* ui) { ui->Enable(true); }

void zimSornellTarget::OnUpdateRemoveSornell(afxCmdUI* ui) { ui->Enable(IsPellmarkImported() || IsLedgroveImported()); }

// --- the flow ------------------------------------------------------------------------

zbsStatus zimSornellTarget::ChooseSource(int choice) {
  Refresh();
  std::uint8_t kind = RecordedKind();
  // Kept so that RunImport can put the former kind back if the user cancels.
  m_savedSourceKind = kind;
  if (kind == kSourceNone || IsFirstImport()) {
    const bool personal = HasTaxScheduleFile();
    const bool business = HasBusinessScheduleFile();
    if (personal && business) {
      if (choice == kPellmark) {
        kind = kSourcePellmark;
      } else if (choice == kLedgrove) {
        kind = kSourceLedgrove;
      } else {
        zafMessageBox box(zafLoadText(kIdsBothInstalled), ZMB_CUSTOM3 | MB_ICONEXCLAMATION | MB_TASKMODAL, kIdsBothCaption, nullptr,
                          kNoStringId, 0, 0, kIdsPellmarkButton, kIdsLedgroveButton, kIdsCancelButton);
        const int answer = box.DoModal();
        // An answer other than the first two buttons, such as Cancel, means no source, which
        // RunImport then reports as cancelled.
        kind = answer == kFirstButton ? kSourcePellmark : answer == kSecondButton ? kSourceLedgrove : kSourceNone;
      }
    } else if (personal) {
      kind = kSourcePellmark;
    } else if (business) {
      kind = kSourceLedgrove;
    }
  }
  zbsStatus status = 0;
  // The kind has to be in the form set by now, since ApplyImport later reads it back through
  // RecordedKind to set up the import pass.
  if (m_formSet != nullptr) zotSetImportSourceKind(&status, m_formSet, kind);
  SetSourceKind(kind);
  return status;
}

// The session takes its product, return type and version from the target's state, so the source
// must be settled first. The schedule folder is passed on so that an override set on the target
// reaches the session too.
std::unique_ptr<zimSornellSession> zimSornellTarget::MakeSession() {
  zbsStatus status = 0;
  std::unique_ptr<zimSornellSession> session =
      zbs::New<zimSornellSession>(&status, m_productKind, m_formSetType, GetProductVersion());
  if (session != nullptr && !m_scheduleFolder.empty()) session->SetScheduleFolder(m_scheduleFolder);
  return session;
}

// Runs the whole import. Failures inside the connection, link sheet and import steps are told to
// the user by those steps, so the status returned here is mainly for the caller. Quiet drops just
// the closing message of an import without errors.
zbsStatus zimSornellTarget::RunImport(int choice, bool quiet) {
  Refresh();
  (void)DetectLedgrove();  // kept in the target
  if (m_formSet == nullptr) return zim::kNoReturn;
  zbsStatus status = ChooseSource(choice);
  if (status != 0) return status;
  if (m_productKind == kNoProduct) return zim::kImportCancelled;
  // A book recorded before that is gone is told before the bridge is
  // reached.
  std::string fileName;
  // For a repeated import the recorded name stays in fileName, and ConnectToProduct then uses it
  // without asking for a book. On a first import it stays empty.
  if (!IsFirstImport()) {
    zbsStatus read = 0;
    if (zotGetImportDataFileName(&read, m_formSet, &fileName) == 0 && read == 0 && !fileName.empty() &&
        !FileExists(fileName)) {
      Tell(zimFormatText(kIdsMissingBook, fileName), MB_OK | MB_ICONEXCLAMATION);
      return zim::kMissingBook;
    }
  }
  std::unique_ptr<zimSornellSession> session = MakeSession();
  if (session == nullptr) return zbs::kNoMemory;
  if (status == 0) status = ConnectToProduct(session.get(), &fileName, true);
  // ConnectToProduct returns a mismatch without a message, because UpdateLinksInProgram, its other
  // caller, does not treat it as an error. The message is therefore shown here.
  if (status == zim::kFormMismatch && m_productKind == kLedgrove) ShowFormMismatch();
  if (status == 0) {
    // The summary has three outcomes: cancel, import at once with the links as they stand, or, for
    // other answers, go through the link sheet first.
    const int answer = RunSummary(session.get(), fileName);
    if (answer == kSummaryCancel) {
      // Checked after the dialog closes, because the user may have shut the program or opened
      // another book while it was up.
      status = zim::kImportCancelled;
    } else if (IsConnectionLost(session.get(), fileName)) {
      status = zim::kConnectionLost;
      ShowImportStatus(status);
    } else if (answer == kSummaryImport) {
      status = ApplyImport(session.get(), quiet);
    } else {
      status = RunLinkSheet(session.get(), &fileName);
      if (status == 0) status = ApplyImport(session.get(), quiet);
    }
  }
  // The failure paths of ConnectToProduct may already have ended the session, so End has to bear a
  // second call. For Pellmark version 4 it is not called here.
  if (!(m_productKind == kPellmark && m_pellmarkVersion == kKeepsSession)) session->End();
  if (status == zim::kImportCancelled) {
    zbsStatus written = 0;
    // Undoes what ChooseSource recorded, in the form set and in the target, so a cancelled import
    // leaves the earlier source in place.
    zotSetImportSourceKind(&written, m_formSet, m_savedSourceKind);
    SetSourceKind(m_savedSourceKind);
  }
  return status;
}

void zimSornellTarget::ShowFormMismatch() {
  // The user is told what to set in GnuCash's Tax Report Options: the
  // type of business there that files the return's form.
  static const struct {
    // Compared as a whole without regard to case, so "1120" does not match "1120S" and the order
    // of the rows does not matter.
    const char* form;
    const char* type;
  } kTypes[] = {{"1040", "\"Individual, Joint, etc.\""},
                {"1065", "\"Partnership\""},
                {"1120S", "\"S Corporation\""},
                {"1120", "\"Corporation\""}};
  // Wording for a return type missing from the table. A type "1065" is replaced by "Partnership"
  // in quotes, while an unlisted one keeps the phrase with its form number.
  std::string type = "that files Form " + m_formSetType;
  for (const auto& t : kTypes)
    if (SameNoCase(m_formSetType, t.form)) type = t.type;
  if (m_bookForm.empty()) {
    // A book GnuCash made keeps no tax form until its Tax Report Options
    // name one.
    Tell(zimFormatText(kIdsNoBookForm, {m_formSetType, type}), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::string text = zimFormatText(kIdsFormMismatch, {m_formSetType, m_bookForm}) +
                           zimFormatText(kIdsFormMismatch2, {type, m_formSetType});
  Tell(text, MB_OK | MB_ICONINFORMATION);
}

// Takes the session from opening to loaded data and records the book in the form set. The order
// matters: the book and dates are settled before the file is opened, and the form is checked
// before the data is read. After the first step, each failure ends the session; a form mismatch
// and a dismissed instructions dialog return without a message.
zbsStatus zimSornellTarget::ConnectToProduct(zimSornellSession* session, std::string* fileName, bool instructions) {
  // Without the bridge library the user is told, as for any connection
  // that fails.
  if (session->OpenTaxSession() != 0) {
    ShowImportStatus(zim::kNoConnection);
    return zim::kNoConnection;
  }
  zbsStatus status = 0;
  // A name handed in by the caller is used as it is; the user is asked only when there is none.
  if (fileName->empty()) status = ChooseDataFile(session, fileName);
  // A path ending in a separator names a folder, not a book.
  if (status == 0 && (fileName->empty() || fileName->back() == '\\' || fileName->back() == '/'))
    status = zim::kNoDataFile;
  if (status != 0) {
    ShowImportStatus(status);
    session->End();
    return status;
  }
  // The book the user leaves may still carry GnuCash's lock (GnuCash
  // open with it, or a lock a crash left): that does not keep the user
  // from choosing another; the chosen book's own lock is what counts, when
  // the import writes to it.
  if (m_productKind == kLedgrove) {
    // Has to come before OpenDataFile, because the setup dialog can replace the file name.
    status = ChooseDateRange(session, fileName);
    if (status != 0) {
      ShowImportStatus(status);
      session->End();
      return status;
    }
  }
  status = session->OpenDataFile(*fileName);
  if (status != 0) {
    ShowImportStatus(status);
    session->End();
    return status;
  }
  // The personal program's linking steps, unless the user asked not to
  // see them again (or the links of the program are only being sent).
  if (m_productKind == kPellmark && instructions && !zimInstructionsDialog::IsSuppressed()) {
    zimInstructionsDialog dialog;
    if (dialog.RunModal() != IDOK) {
      session->End();
      return zbs::kCancelled;
    }
  }
  zimBridgeDll* bridge = session->GetBridge();
  if (m_productKind == kLedgrove && bridge != nullptr) {
    // The book's form is kept for the message: the session ends here.
    char bookForm[120] = {};
    // Zero means the book's form does not fit the return. The buffer starts zeroed and its last
    // byte is set to zero again, so the copy always ends inside it.
    if (bridge->VerifyFormSetInfo(m_formSetType, bookForm) == 0) {
      bookForm[sizeof bookForm - 1] = 0;
      m_bookForm = bookForm;
      session->End();
      return zim::kFormMismatch;
    }
  }
  // Done before LoadAll, so that last year's links are merged by the time the book is read. The
  // stamp is written later, in ApplyImport, so a first import is still recognised here.
  if (IsFirstImport()) ApplyLastYearLinks();
  zbsStatus recorded = 0;
  bool loaded = false;
  {
    // "Please wait while we get your tax information..." while the book
    // is read.
    zwdStatusWindow wait(kIdsGettingData, ZSW_TEXT);
    // The enclosing braces end the wait window as soon as loading is over, before a message about
    // a failed load can appear.
    loaded = session->LoadAll();
  }
  if (!loaded) {
    ShowImportStatus(zim::kNoConnection);
    session->End();
    // The recorded name is cleared, so the next attempt chooses a book anew instead of returning
    // to one that did not load.
    zotSetImportDataFileName(&recorded, m_formSet, std::string());
    return zim::kNoConnection;
  }
  zotSetImportDataFileName(&recorded, m_formSet, *fileName);
  if (m_productKind == kLedgrove) {
    zbsDate begin;
    zbsDate end;
    // The dates are read back from the session, so what is recorded is the range the session holds
    // after loading.
    session->GetDates(&begin, &end);
    zotSetImportBeginDate(&recorded, m_formSet, begin);
    zotSetImportEndDate(&recorded, m_formSet, end);
  }
  return recorded;
}

zbsStatus zimSornellTarget::ChooseDataFile(zimSornellSession* session, std::string* fileName) {
  // ConnectToProduct has opened the session already, so this repeated call has to succeed on an
  // open one.
  if (session->OpenTaxSession() != 0) return zim::kNoConnection;
  std::string current;
  // Without a current book the user picks one: no status.
  if (session->GetCurrentFileName(&current) != 0) current.clear();
  // The program's current book is taken without a question for Ledgrove, whose setup dialog can
  // still change it on a first import, and for repeated imports. A first Pellmark import goes on
  // to ask, offering the current book if there is one.
  if (!current.empty() && (m_productKind == kLedgrove || !IsFirstImport())) {
    *fileName = current;
    return 0;
  }
  std::string chosen;
  if (!current.empty()) {
    zimDataFileDialog dialog(current);
    if (dialog.RunModal() != IDOK) return zim::kImportCancelled;
    chosen = dialog.GetPath();
  } else {
    if (!BrowseForBook(std::string(), &chosen)) return zim::kImportCancelled;
  }
  if (chosen.empty()) return zim::kEmptyFileName;
  *fileName = chosen;
  zbsStatus status = 0;
  zotSetImportDataFileName(&status, m_formSet, chosen);
  return status;
}

bool zimSornellTarget::BrowseForBook(const std::string& initial, std::string* path) {
  return zimBrowseForBook(initial, path);
}

zbsStatus zimSornellTarget::ChooseDateRange(zimSornellSession* session, std::string* fileName) {
  zbsDate begin;
  zbsDate end;
  // A repeated import reuses the recorded dates and shows no dialog; if they cannot be read, it
  // stops instead of importing another period.
  if (!IsFirstImport()) {
    zbsStatus status = 0;
    zotGetImportBeginDate(&status, m_formSet, &begin);
    if (status == 0) zotGetImportEndDate(&status, m_formSet, &end);
    if (status != 0) return zim::kNoConnection;
    session->SetDates(begin, end);
    (void)session->SetBasis(session->GetBasis());  // the book keeps its basis
    return 0;
  }
  // On a first import the session's own dates and basis fill the dialog, and the user's answers
  // then go back into the session.
  session->GetDates(&begin, &end);
  if (fileName->empty()) return zim::kNoDataFile;
  zimLedgroveSetupDialog dialog(*fileName, begin, end, session->GetBasis());
  if (dialog.RunModal() != IDOK) return zim::kImportCancelled;
  *fileName = dialog.GetPath();
  session->SetDates(dialog.GetBegin(), dialog.GetEnd());
  (void)session->SetBasis(dialog.GetBasis());  // the bridge answers the basis it keeps
  return 0;
}

// Lost means that the application session no longer verifies or that the program now has another
// book open. An unknown current name is not held against it. Case is ignored, as in Windows file
// names, so "C:\Books\A" and "c:\books\a" are the same book.
bool zimSornellTarget::IsConnectionLost(zimSornellSession* session, const std::string& fileName) const {
  zimBridgeDll* bridge = session->GetBridge();
  if (bridge == nullptr || !bridge->VerifyApplicationSession()) return true;
  const std::string current = ApplicationFileName(bridge);
  return !current.empty() && !SameNoCase(current, fileName);
}

zbsStatus zimSornellTarget::RunLinkSheet(zimSornellSession* session, std::string* fileName) {
  zimSornellSheet sheet(session, *fileName);
  zbsString formSet;
  if (m_formSet != nullptr && m_formSet->GetFormDefinition() != nullptr)
    m_formSet->GetFormDefinition()->GetMessageName(formSet);
  sheet.SetReturnNames(formSet.GetLength() != 0 ? formSet.GetText() : "",
                       m_document != nullptr ? m_document->GetPathName() : std::string());
  const zbsStatus status = sheet.Run();
  // The error is shown here and then returned as a cancellation, so RunImport restores the former
  // source kind and the user is not told twice.
  if (status != 0 && status != zim::kImportCancelled) ShowImportStatus(status);
  // The Setup tab may have chosen another book: it is the one imported.
  if (sheet.GetFileName() != *fileName) {
    *fileName = sheet.GetFileName();
    // This happens whatever the sheet's status, so a book chosen in the sheet is recorded even if
    // the sheet is then cancelled.
    zbsStatus recorded = 0;
    zotSetImportDataFileName(&recorded, m_formSet, *fileName);
  }
  // Uses the name as updated above; with the old one, a book changed in the sheet would look like
  // a lost connection.
  if (status == 0 && IsConnectionLost(session, *fileName)) {
    ShowImportStatus(zim::kConnectionLost);
    return zim::kImportCancelled;
  }
  return status == 0 ? 0 : zim::kImportCancelled;
}

int zimSornellTarget::RunSummary(zimSornellSession* session, const std::string& fileName) {
  zimImportSummaryDialog dialog(session, fileName, m_productKind);
  return static_cast<int>(dialog.RunModal());
}

zbsStatus zimSornellTarget::ApplyImport(zimSornellSession* session, bool quiet) {
  const zimItemTree& tree = session->GetTree();
  // A first import with nothing linked would write nothing, so it is refused before the stamp is
  // set. A repeated import goes ahead even without links.
  if (IsFirstImport()) {
    bool linked = false;
    tree.Walk([&linked](const zimTreeNode& node) {
      if (node.item.kind == zimImportItem::kLeaf && node.item.linked) linked = true;
    });
    if (!linked) {
      ShowImportStatus(zie::kNothingLinked);
      return zie::kNothingLinked;
    }
  }
  // The book's modification stamp; a book the bridge cannot date is
  // recorded as imported all the same.
  zbsStatus status = 0;
  const std::uint32_t stamp = static_cast<std::uint32_t>(session->GetStamp());
  // Zero would read as nothing imported, so an undated book gets 1. From here on IsFirstImport
  // answers false; the failure branch below sets the stamp back to 0.
  zotSetImportStamp(&status, m_formSet, stamp != 0 ? stamp : 1);
  std::unique_ptr<zwdAnimatedDialog> window = zimShowImportingWindow();
  // Read once and used again by UndoImport, so a failed import is taken out under the same kind it
  // was written with.
  const std::uint8_t kind = RecordedKind();
  // A business book's amounts go into an individual return by the items'
  // alternate sign rule.
  zimSornellImport pass(m_formSet, kind, kind == kSourceLedgrove && m_formSetType == kIndividualType);
  // The copies a business book makes (its Schedule C) take the name the
  // book files under; others stay unnamed.
  if (kind == kSourceLedgrove && session->GetBridge() != nullptr) pass.SetNewCopyName(session->GetBridge()->GetTaxName());
  // The categories' names for the list of those whose code is not taken.
  std::map<std::uint16_t, std::string> names;
  status = zbs::Try([&] {
    // emplace keeps the first name if a number occurs twice. If the map cannot be built, the
    // import still runs, just without these names for the error list.
    for (const zimImportCategory& category : session->GetCategories()) names.emplace(category.number, category.name);
  });
  if (status == 0) pass.SetCategoryNames(std::move(names));
  status = pass.Import(tree, session->GetTaxLines(), session->GetBasis() == 0);
  // The window goes before a result is shown, so it does not stand beside the message. The handle
  // is checked because Create may have failed.
  if (window != nullptr && window->GetSafeHwnd() != nullptr) window->DestroyWindow();
  window.reset();
  if (status != 0) {
    // An import that stopped part way takes out what it wrote: the
    // return holds no half of a book.
    zbsStatus cleared = 0;
    zotSetImportStamp(&cleared, m_formSet, 0);
    UndoImport(kind);
    ShowImportStatus(status);
    return status;
  }
  // Errors are listed even in a quiet import.
  if (!pass.GetErrors().empty()) {
    zimPassErrors errors(pass.GetErrors());
    zimImportResultsDialog log(&errors);
    (void)log.RunModal();
  } else if (!quiet) {
    Tell(zafLoadText(kIdsCompleted), MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

// Gives the message for a status, in the wording of the current product where the two differ. Zero
// means no message: the user cancelled, or, as with a form mismatch, another method does the
// telling. A status without a case of its own gets the general import error.
std::uint16_t zimSornellTarget::ImportStatusText(zbsStatus status) const {
  const bool ledgrove = m_productKind == kLedgrove;
  switch (status) {
    case 0:
    case zim::kImportCancelled:
    case zim::kOtherFileOpen:
    case zim::kFormMismatch: return 0;
    case zim::kNoConnection: return ledgrove ? kIdsLedgroveNoConnection : kIdsNoConnection;
    case zie::kNothingLinked: return kIdsNothingLinked;
    case zim::kEmptyFileName: return kIdsEmptyName;
    case zim::kNoDataFile: return ledgrove ? kIdsLedgroveNoCurrentFile : kIdsNoCurrentFile;
    case zim::kConnectionLost: return ledgrove ? kIdsLedgroveConnectionLost : kIdsConnectionLost;
    case zim::kProgramTooOld: return kIdsTooOld;
    case zim::kBookDamaged: return kIdsBookDamaged;
    case zim::kNotABook: return kIdsNotABook;
    case zim::kBookBusy: return kIdsBookBusy;
    default: return ledgrove ? kIdsLedgroveImportError : kIdsImportError;
  }
}

void zimSornellTarget::ShowImportStatus(zbsStatus status) {
  const std::uint16_t text = ImportStatusText(status);
  if (text != 0) Tell(zafLoadText(text), MB_OK | MB_ICONINFORMATION);
}

zbsStatus zimSornellTarget::UpdateLinksInProgram(const std::vector<std::uint16_t>& codes) {
  // Called directly instead of Refresh, so that the product kind is read again from the form set
  // even when the document still holds the same one. MakeSession depends on it.
  SetFormSet(CurrentFormSet());
  if (m_formSet == nullptr) return zim::kNoReturn;
  std::unique_ptr<zimSornellSession> session = MakeSession();
  if (session == nullptr) return zbs::kNoMemory;
  std::string fileName;
  zbsStatus status = 0;
  if (zotGetImportDataFileName(&status, m_formSet, &fileName) != 0) fileName.clear();
  if (m_productKind == kLedgrove) {
    if (session->OpenTaxSession() != 0) return zim::kNoConnection;
    std::string current;
    // For Ledgrove the book recorded at import must be the one now open; otherwise the user is
    // asked to reopen it and no links are sent.
    if (session->GetCurrentFileName(&current) != 0 || !SameNoCase(current, fileName)) {
      Tell(zimFormatText(kIdsReopenLedgrove, fileName), MB_OK | MB_ICONINFORMATION);
      session->End();
      return zim::kImportCancelled;
    }
  }
  status = ConnectToProduct(session.get(), &fileName, false);
  if (status == 0 && session->GetBridge() != nullptr)
    for (std::uint16_t code : codes) (void)session->GetBridge()->ReMapSCD(m_productKind, code);  // answers nothing
  session->End();
  // On a mismatch no codes were sent, yet the caller gets 0, so it is not treated as a failure.
  return status == zim::kFormMismatch ? 0 : status;
}

// Items are removed before forms, and the forms stay if removing the items failed. No status is
// returned; ApplyImport goes on to report the error that led here.
void zimSornellTarget::UndoImport(std::uint8_t kind) {
  zbsStatus status = 0;
  CalcBusyWait(&status, 0, zimImport::kIdsRemoving, kBusyWaitMinimumMs);
  status = 0;
  zimImportRemovalPass removal(m_formSet, kind);
  status = removal.RemoveItems();
  CalcBusyWait(&status, 0, zimImport::kIdsRemoving, kBusyWaitMinimumMs);
  if (status == 0) status = removal.RemoveForms();
  CalcBusyWait(&status, 0, zimImport::kIdsRemoving, kBusyWaitMinimumMs);
  (void)status;  // what could be taken out is out; the failure is told next
}

void zimSornellTarget::RemoveImported(bool all) {
  zbsStatus status = 0;
  if (ConfirmChangeAfterEFile(&status) == 0 || status != 0) return;
  if (!AskToRemove(all ? kIdsRemoveAll : kIdsRemoveSornell)) return;
  // Comes after the two questions, so the removal works on the form set the document holds once
  // they are answered.
  Refresh();
  if (m_formSet == nullptr) return;
  // Cleared before the removal starts, so the return counts as not imported, and the next import
  // as a first one, even if the removal stops part way.
  zotSetImportStamp(&status, m_formSet, 0);
  zimImportRemovalPass removal(m_formSet, all ? zimImportRemovalPass::kAllSources : zimImportRemovalPass::kFinanceSources);
  status = removal.RemoveItems();
  CalcBusyWait(&status, 0, zimImport::kIdsRemoving, kBusyWaitMinimumMs);
  if (status == 0) status = removal.RemoveForms();
  CalcBusyWait(&status, 0, zimImport::kIdsRemoving, kBusyWaitMinimumMs);
  (void)status;  // what was removed stays removed; the record says nothing is imported now
  zimShowReturnAfterRemoval(m_document);
}

bool zimSornellTarget::AskToRemove(std::uint16_t textId) {
  return zimConfirmRemoval(textId, MB_YESNO | MB_ICONQUESTION);
}
