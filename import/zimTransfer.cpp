/*
 * Carries data from another return, or from a parent form set, into a form set of the open return
 * by way of the conversion service. A zimTransfer confirms the replacement, takes a file, settles
 * source name, target name and match in that order, then closes the form windows and runs the
 * conversion under a progress window. A zimTransferJob instead fills one form set from last year's
 * state file or passes the parent's data to a child. Both routes turn statuses into texts through
 * one table and treat zim::kDeclined as a silent end. They also share the return's path record: a
 * transfer writes the source file there and the state offer later reads it.
 */
#include "import/zimTransfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "import/engine/zcvTransfer.h"
#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "returnmodel/import/zimTransferRecords.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/framework/status.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdFileDialog.h"

namespace {

// Definition flags.
constexpr std::uint32_t kFileWording = 0x1000;     // the return speaks of data files
constexpr std::uint32_t kOffersTransfer = 0x10000;  // command 12500 applies

constexpr std::uint16_t kIdsStateFilter = 12630;
constexpr std::uint16_t kIdsNotInFile = 12631;
constexpr std::uint16_t kIdsOtherFile = 12727;
constexpr std::uint16_t kIdsUninstallSection = 12718;
constexpr std::uint16_t kIdsInstDirKey = 12719;
constexpr std::uint16_t kIdsDefaultInstDir = 12720;
constexpr std::uint16_t kIdsStateDirSection = 27732;
constexpr std::uint16_t kIdsStateDirKey = 27762;
constexpr std::uint16_t kTransferringTemplate = 12414;
constexpr std::uint16_t kUpdatingTemplate = 12415;
constexpr std::uint16_t kTransferAnimation = 12401;
constexpr int kTransferFrames = 4;
constexpr DWORD kTransferFrameMs = 200;

// The one registered progress, set by the first constructor to run and cleared only by that same
// object's destructor. A conversion's callback reaches the window through it.
zimTransferProgress* g_progress = nullptr;

// The application's wait cursor, on (1) or off (-1).
void WaitCursor(int step) {
  // Each call with 1 needs a matching call with -1 on the same path, or the cursor stays on.
  // Without an application object the call does nothing.
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(step);
}

// Runs a conversion the service made under the wait cursor; `made` is the
// status the service gave while making it (no conversion and no status is
// an allocation that failed).
zbsStatus RunConversion(std::unique_ptr<zcvConversionTask> conversion, zbsStatus made) {
  if (made != 0) return made;
  if (conversion == nullptr) return zbs::kNoMemory;
  WaitCursor(1);
  const zbsStatus status = conversion->Run({});
  WaitCursor(-1);
  return status;
}

// A null form set or a missing definition gives 0, so callers can test a flag without checking for
// null first; every flag then reads as not set.
std::uint32_t DefinitionFlags(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  return definition != nullptr ? definition->GetFlags() : 0;
}

// An empty path and any failure of stat count as "no directory", so a path that cannot be read is
// treated like one that does not exist.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only a regular file counts; a directory of that name gives false.
bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sizes are compared first because std::equal walks b for the full length of a and would read
// past a shorter b. The casts to unsigned char are needed because toupper is undefined for
// negative char values.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

int Ask(std::uint16_t textId, std::uint32_t style) {
  zafMessageBox box(zafLoadText(textId), style, zimTransfer::kIdsCaption);
  return box.DoModal();
}

// Best effort: when the record cannot be had, the flag is not set and the status is dropped, so
// the caller's result does not change.
void SetConversionFlag(ztfFormSetBase* formSet, int flag) {
  zbsStatus status = 0;
  if (zimConversionSource* record = zimConversionSource::Get(&status, formSet)) record->SetDone(flag);
}

}  // namespace

// The success field does not mean status 0: 213, 501 and 542 are successes that still have
// something to tell. With fileWording some texts move to the next id, so those pairs must stay
// adjacent: 501 gives 12625 or 12626, 10200 gives 12614 or 12615. Statuses outside the table get
// 12627 as a failure.
zimTransferMessage zimMessageForTransferStatus(zbsStatus status, int mode, bool fileWording) {
  const std::uint16_t w = fileWording ? 1 : 0;
  switch (status) {
    case 0: return {static_cast<std::uint16_t>(mode == 1 ? 12628 : 12611), true};
    case 3: return {12622, false};
    case 107: return {12618, false};
    case 113: return {12619, false};
    case 213:
    case 501:
    case 542: return {static_cast<std::uint16_t>(12625 + w), true};
    case 507:
    case 510:
    case 10103:
    case 10105: return {static_cast<std::uint16_t>(12612 + w), false};
    case 511:
    case 25201: return {static_cast<std::uint16_t>(12623 + w), false};
    case 10104: return {static_cast<std::uint16_t>(12620 + w), false};
    case 520:  // the file holds no form set the package converts from
    case 10200:
    case 11600: return {static_cast<std::uint16_t>(12614 + w), false};
    default: return {12627, false};
  }
}

// The document's main form set is looked up by name in the return. With no return, an empty name
// or no set of that name, the document's current form set serves instead, so null comes back only
// for a null document or one without a form set.
ztfFormSetBase* zimMainFormSet(ztfDocument* document) {
  if (document == nullptr) return nullptr;
  ztfTaxReturnBase* ret = document->GetReturn();
  const std::string name = document->GetMainFormSetName();
  ztfFormSetBase* main = ret != nullptr && !name.empty() ? ret->FindFormSet(name.c_str()) : nullptr;
  return main != nullptr ? main : document->GetFormSet();
}

// --- progress ---------------------------------------------------------------

zimTransferProgress::zimTransferProgress(int mode) {
  // A later object stays unregistered, and its destructor then leaves the first one's window
  // alone.
  if (g_progress != nullptr) return;  // one at a time: the first one shows
  g_progress = this;
  // The main window and its children are repainted at once, before the progress window opens and
  // the conversion starts its work.
  if (HWND main = GetThreadMainWnd(); main != nullptr)
    ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zbsStatus status = 0;
  auto dialog = zbs::New<zwdAnimatedDialog>(&status, mode == 1 ? kUpdatingTemplate : kTransferringTemplate,
                                            kTransferAnimation, kTransferFrames, nullptr, true);
  // A window that cannot be made is no error: the object stays registered, Tick finds no dialog
  // and the conversion runs without a display.
  if (dialog == nullptr || !dialog->Create(dialog->GetTemplateId(), nullptr)) return;
  // From here the raw pointer owns the dialog; the destructor destroys the window and then deletes
  // the object.
  m_dialog = dialog.release();
  ::ShowWindow(m_dialog->GetSafeHwnd(), SW_SHOW);
  // Played through once on the program clock (the clock waits; nothing
  // spins).
  m_dialog->PlayThrough(kTransferFrameMs, false);
  m_lastTick = GetTickCount();
}

zimTransferProgress::~zimTransferProgress() {
  if (g_progress != this) return;
  g_progress = nullptr;
  if (m_dialog != nullptr) {
    m_dialog->DestroyWindow();
    delete m_dialog;
  }
}

zimTransferProgress* zimTransferProgress::Current() { return g_progress; }

// The conversion may call this as often as it likes; calls less than 200 ms after the last frame
// are dropped. With a frame drawn at 1000, a call at 1150 does nothing and one at 1230 draws the
// next frame and makes 1230 the new base, so a late call causes no burst of frames to catch up.
void zimTransferProgress::Tick() {
  if (m_dialog == nullptr) return;
  const std::uint32_t now = GetTickCount();
  if (now - m_lastTick < kTransferFrameMs) return;
  m_lastTick = now;
  m_dialog->NextFrame(false);
  // Paints the new frame immediately instead of leaving it for the message loop to reach.
  if (m_dialog->GetSafeHwnd() != nullptr) ::UpdateWindow(m_dialog->GetSafeHwnd());
}

// --- the transfer type ------------------------------------------------------

zimTransferTypeDialog::zimTransferTypeDialog(const std::vector<zcvMatch>& matches)
    : zafDialog(kTemplate), m_matches(matches) {}

// The dialog ends itself when there is nothing to choose: no match sets the status zim::kNoMatch,
// and a single match is taken as index 0. The list is filled only for two or more.
bool zimTransferTypeDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  if (m_matches.empty()) {
    m_status = zim::kNoMatch;
    EndDialog(IDCANCEL);
    return true;
  }
  if (m_matches.size() == 1) {
    m_chosen = 0;
    EndDialog(IDOK);
    return true;
  }
  HWND list = ::GetDlgItem(m_hWnd, kList);
  // The list position is later used as the index into the matches, so the list box must keep the
  // order of insertion and must not sort.
  for (const zcvMatch& match : m_matches) ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(match.name.c_str()));
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  return true;
}

// Without a selection the index is negative and the dialog stays open.
void zimTransferTypeDialog::OnOK() {
  m_chosen = GetDlgListCurSel(m_hWnd, kList);
  if (m_chosen < 0) return;
  EndDialog(IDOK);
}

// --- the job ------------------------------------------------------------------

zimTransferJob::zimTransferJob(ztfDocument* document, int mode, const std::string& name, bool alwaysShow)
    : m_document(document), m_formSet(nullptr), m_mode(mode), m_name(name), m_alwaysShow(alwaysShow) {
  // The named form set is preferred and the document's current one is the fallback. m_formSet can
  // still be null afterwards, which Run and RunFrom report as zim::kNoReturn.
  ztfTaxReturnBase* ret = document != nullptr ? document->GetReturn() : nullptr;
  if (ret != nullptr && !name.empty()) m_formSet = ret->FindFormSet(name.c_str());
  if (m_formSet == nullptr && document != nullptr) m_formSet = document->GetFormSet();
}

zimTransferMessage zimTransferJob::MessageFor(zbsStatus status, std::string* caption) const {
  if (caption != nullptr) *caption = zafLoadText(m_mode == 1 ? kIdsUpdateCaption : kIdsTransferCaption);
  return zimMessageForTransferStatus(status, m_mode, (DefinitionFlags(m_formSet) & kFileWording) != 0);
}

// A declined transfer says nothing, and a success speaks only when the job was made with
// alwaysShow. Failures are always shown.
void zimTransferJob::ShowResult(zbsStatus status) const {
  if (status == zim::kDeclined) return;
  std::string caption;
  const zimTransferMessage message = MessageFor(status, &caption);
  if (message.success && !m_alwaysShow) return;
  zafMessageBox box(zafLoadText(message.textId), MB_OK | MB_ICONINFORMATION);
  box.SetCaption(caption);
  (void)box.DoModal();
}

// Fills the form set from last year's state file. The service finds the matches,
// OfferLastYearState gets the user's consent and sets m_source, and only then is a conversion
// made. The returns before the offer, among them a failed search for matches, show no message;
// everything after it goes through ShowResult.
zbsStatus zimTransferJob::Run() {
  zcvConversionService* service = zcvGetConversionService();
  if (service == nullptr) return zaf::kNotBuilt;
  if (m_formSet == nullptr) return zim::kNoReturn;
  zfdFormDefSet* definition = m_formSet->GetFormDefinition();
  // The definition's name is what the matches are searched by; the form set's own name stands in
  // only when there is no definition.
  const std::string target = definition != nullptr ? definition->GetName() : m_formSet->GetName();
  std::vector<zcvMatch> matches;
  if (zbsStatus s = service->FindMatches(m_name, target, 0, &matches); s != 0) return s;
  if (matches.empty()) return zim::kDeclined;
  zbsStatus status = OfferLastYearState(matches);
  if (status == 0) {
    // The first match whose source the chosen file holds drives it.
    const zcvMatch* chosen = &matches.front();
    for (const zcvMatch& match : matches) {
      bool found = false;
      if (service->FileHoldsSource(match, m_source, &found) == 0 && found) {
        chosen = &match;
        break;
      }
    }
    std::unique_ptr<zcvConversionTask> conversion =
        service->FromFile(&status, m_formSet, *chosen, m_source, kZcvConvertOption);
    status = RunConversion(std::move(conversion), status);
  }
  ShowResult(status);
  return status;
}

// Here the job's own form set is the parent and gives the data, while child receives it. The
// matches are searched from the parent's name to the child's, and the first one found is used
// without asking.
zbsStatus zimTransferJob::RunFrom(ztfFormSetBase* child) {
  zcvConversionService* service = zcvGetConversionService();
  if (service == nullptr) return zaf::kNotBuilt;
  if (m_formSet == nullptr || child == nullptr) return zim::kNoReturn;
  auto nameOf = [](ztfFormSetBase* set) -> std::string {
    zfdFormDefSet* definition = set->GetFormDefinition();
    return definition != nullptr ? definition->GetName() : set->GetName();
  };
  std::vector<zcvMatch> matches;
  zbsStatus status = service->FindMatches(nameOf(m_formSet), nameOf(child), 1, &matches);
  if (status == 0 && matches.empty()) status = zim::kDeclined;
  if (status == 0) {
    std::unique_ptr<zcvConversionTask> conversion =
        service->FromParent(&status, matches.front(), child, m_formSet, kZcvConvertOption);
    status = RunConversion(std::move(conversion), status);
  }
  ShowResult(status);
  return status;
}

// Returns 0 only with m_source set to a file to convert from. Run has already checked that the
// service exists. The declines before the offer is shown leave kStateOffered unset, so a later run
// goes through the checks again; once the user has seen the offer, the flag is set.
zbsStatus zimTransferJob::OfferLastYearState(const std::vector<zcvMatch>& matches) {
  zcvConversionService* service = zcvGetConversionService();
  zbsStatus status = 0;
  zimConversionSource* record = zimConversionSource::Get(&status, m_formSet);
  if (record == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  if (record->IsDone(zimConversionSource::kStateOffered)) return zim::kDeclined;
  // A state return already saved in the return's file is not offered again.
  const std::string file = m_document != nullptr ? m_document->GetPathName() : std::string();
  // A return that was never saved, or whose file is gone, skips this check, and so does a file
  // whose form sets cannot be read.
  if (!file.empty() && FileExists(file)) {
    std::vector<zcvFileFormSet> sets;
    if (service->ReadFormSets(file, &sets) == 0) {
      for (const zcvFileFormSet& set : sets)
        if (SameTextNoCase(set.name, m_formSet->GetName())) return zim::kDeclined;
    }
  }
  // The recorded path names the file the return was transferred from. Without that record there is
  // no known source and nothing is offered.
  zdxfPath* path = zdxfPath::Find(m_document != nullptr ? m_document->GetReturn() : nullptr);
  if (path == nullptr) return zim::kDeclined;
  const std::string recorded = path->GetPath();
  const bool exists = FileExists(recorded);
  // A recorded file that still exists must hold the source of at least one match, or the offer is
  // pointless. If the file is gone, the offer is made anyway and the user is asked to find the
  // file.
  if (exists) {
    bool holds = false;
    for (const zcvMatch& match : matches) {
      bool found = false;
      if (service->FileHoldsSource(match, recorded, &found) == 0 && found) holds = true;
    }
    if (!holds) return zim::kDeclined;
  }
  zafDialog offer(kOfferTemplate);
  if (offer.RunModal() != IDOK) {
    status = zim::kDeclined;
  } else if (exists) {
    m_source = recorded;
    status = 0;
  } else {
    status = ChooseStateFile(matches, recorded);
  }
  record->SetDone(zimConversionSource::kStateOffered);  // offered once, whatever the answer
  return status;
}

// Repeats until the user picks a file that holds the source of some match or cancels. A refused
// file brings the file dialog back, so the only ways out are 0 with m_source set and
// zim::kDeclined.
zbsStatus zimTransferJob::ChooseStateFile(const std::vector<zcvMatch>& matches, const std::string& recorded) {
  zcvConversionService* service = zcvGetConversionService();
  zafDialog choose(kChooseTemplate);
  if (choose.RunModal() != IDOK) return zim::kDeclined;
  zafIniSetting setting("", zafLoadText(kIdsStateDirSection).c_str(), zafLoadText(kIdsStateDirKey).c_str());
  const std::string directory = setting.GetLength() != 0 ? setting.GetText() : "";
  for (;;) {
    zwdFileDialog dialog(true, kIdsStateFilter, 0, zimTransfer::kIdsTitle, 0);
    std::string initial = !directory.empty() ? directory + "/" : std::string();
    if (dialog.DoModal(true, initial.empty() ? nullptr : initial.c_str()) != IDOK) return zim::kDeclined;
    const std::string chosen = dialog.GetChosenPath();
    // A file other than the recorded one needs a Yes; any other answer returns to the file dialog.
    // The paths are compared without regard to case, and an empty record skips the question.
    if (!recorded.empty() && !SameTextNoCase(recorded, chosen) &&
        Ask(kIdsOtherFile, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      continue;
    for (const zcvMatch& match : matches) {
      bool found = false;
      if (service->FileHoldsSource(match, chosen, &found) == 0 && found) {
        m_source = chosen;
        return 0;
      }
    }
    (void)Ask(kIdsNotInFile, MB_OK);
  }
}

// --- the command ---------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zimTransfer, zafNamedTarget)
AFX_ON_COMMAND(zimTransfer::kCmdTransfer, OnTransfer)
AFX_ON_UPDATE_COMMAND_UI(zimTransfer::kCmdTransfer, OnUpdateTransfer)
AFX_END_MESSAGE_MAP()

zimTransfer::zimTransfer(ztfDocument* document, int mode, int kind, std::uint16_t filterId, std::uint16_t iniId)
    : zafNamedTarget("zimTransfer"),
      m_document(document),
      m_mode(mode),
      m_kind(kind),
      m_filterId(filterId),
      m_iniId(iniId) {}

// The menu command asks before replacing entered data and shows the main form again once the old
// windows are closed.
void zimTransfer::OnTransfer() { (void)RunTransfer(false, true); }

// Skips the file dialog but not the replacement question. Gives 0 when there is no form set or the
// user says no, otherwise the result of the transfer.
int zimTransfer::TransferFromFileAsked(const std::string& path, bool create) {
  ztfFormSetBase* main = zimMainFormSet(m_document);
  if (main == nullptr || !ConfirmReplace(main)) return 0;
  m_path = path;
  return TransferFromFile(path, create);
}

// A given path decides the route: the replacement question is then asked and quiet plays no part.
// Without a path, quiet leaves out that question, but the file dialog still appears. The result is
// 1 for a success and 0 for everything else, including a cancel.
int zimTransferPriorYear(ztfDocument* document, bool quiet, bool create, const char* path) {
  zimTransfer transfer(document, 0, 1, 23650, 23680);
  if (path != nullptr) return transfer.TransferFromFileAsked(path, create);
  return transfer.RunTransfer(quiet, create);
}

void zimTransfer::OnUpdateTransfer(afxCmdUI* ui) {
  // With no main form set the flags are 0, so the command is disabled.
  ui->Enable(zcvGetConversionService() != nullptr && (DefinitionFlags(zimMainFormSet(m_document)) & kOffersTransfer) != 0);
}

// On false, *path is left untouched. The directory read from the INI file, or its default, counts
// only if it exists on disk, so a leftover entry of a removed installation does not steer the file
// dialog.
bool zimTransfer::GetPriorYearDirectory(std::string* path) {
  if (m_iniId == 0) return false;
  const std::string ini = zafLoadText(m_iniId);
  if (ini.empty()) return false;
  char directory[1024] = {};
  (void)GetPrivateProfileString(zafLoadText(kIdsUninstallSection).c_str(), zafLoadText(kIdsInstDirKey).c_str(),
                                zafLoadText(kIdsDefaultInstDir).c_str(), directory, sizeof directory, ini.c_str());
  if (!IsDirectory(directory)) return false;
  *path = directory;
  return true;
}

// Looks for the first form that the transfer would overwrite and that holds entered data. Forms
// flagged kZcvKeptOnTransfer survive the transfer and so do not count. With nothing entered the
// answer is true without a question; otherwise only Yes continues, and No is the default button.
bool zimTransfer::ConfirmReplace(ztfFormSetBase* main) {
  bool entered = false;
  for (ztfFormSetMember* member : main->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    if (form == nullptr || form->GetDefinition() == nullptr) continue;
    if (form->GetDefinition()->HasFlag(kZcvKeptOnTransfer)) continue;
    zbsStatus status = 0;
    if (form->HasEnteredData(&status)) {
      entered = true;
      break;
    }
  }
  if (!entered) return true;
  return Ask(kIdsReplaceWarning, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

// Returns 0 both for a cancel and for a failure. The replacement question comes before the file
// dialog, so a user who refuses never has to pick a file.
int zimTransfer::RunTransfer(bool quiet, bool create) {
  m_quiet = quiet;
  ztfFormSetBase* main = zimMainFormSet(m_document);
  m_path.clear();
  if (main == nullptr) return 0;
  if (!quiet && !ConfirmReplace(main)) return 0;
  if (m_document->GetFormSet() == nullptr) return 0;
  const std::uint16_t title = (DefinitionFlags(main) & kFileWording) != 0 ? kIdsFileTitle : kIdsTitle;
  zwdFileDialog dialog(true, m_filterId, 0, title, OFN_FILEMUSTEXIST);
  std::string directory;
  const bool haveDirectory = GetPriorYearDirectory(&directory);
  const std::string initial = haveDirectory ? directory + "/" : std::string();
  if (dialog.DoModal(true, haveDirectory ? initial.c_str() : nullptr) != IDOK) return 0;
  m_path = dialog.GetChosenPath();
  return TransferFromFile(m_path, create);
}

// Prefers the first selectable form set and falls back to the first of all: a file with A (not
// selectable) and B (selectable) gives B, one with A alone gives A. A file without form sets gives
// an empty name and still status 0. The caller must have checked that the service exists.
zbsStatus zimTransfer::ReadFirstFormSetName(const std::string& path) {
  zcvConversionService* service = zcvGetConversionService();
  std::vector<zcvFileFormSet> sets;
  if (zbsStatus s = service->ReadFormSets(path, &sets); s != 0) return s;
  m_sourceName.clear();
  for (const zcvFileFormSet& set : sets) {
    if (set.selectable) {
      m_sourceName = set.name;
      return 0;
    }
  }
  if (!sets.empty()) m_sourceName = sets.front().name;
  return 0;
}

// Needs m_sourceName and m_targetName set beforehand.
zbsStatus zimTransfer::ChooseTransferType() {
  std::vector<zcvMatch> matches;
  if (zbsStatus s = zcvGetConversionService()->FindMatches(m_sourceName, m_targetName, m_mode, &matches); s != 0)
    return s;
  zimTransferTypeDialog dialog(matches);
  const INT_PTR answer = dialog.RunModal();
  // Checked before the answer because the dialog also ends with Cancel when there are no matches;
  // otherwise zim::kNoMatch would pass for a user's cancel and stay silent.
  if (dialog.GetStatus() != 0) return dialog.GetStatus();
  if (answer != IDOK || dialog.GetChosen() < 0) return zim::kDeclined;
  // ConvertIntoReturn uses the match after the local list is gone, so it is stored in the object.
  m_match = matches[static_cast<std::size_t>(dialog.GetChosen())];
  return 0;
}

// Runs the steps in the order their data demands: source name, target name, match, conversion. The
// first failure skips the rest, and m_lastStatus keeps the exact status behind the plain 1 or 0
// returned.
int zimTransfer::TransferFromFile(const std::string& path, bool create) {
  if (zcvGetConversionService() == nullptr) {
    m_lastStatus = zaf::kNotBuilt;
    return 0;
  }
  zbsStatus status = ReadFirstFormSetName(path);
  ztfFormSetBase* main = zimMainFormSet(m_document);
  m_targetName = main != nullptr ? main->GetName() : "";
  if (status == 0) status = ChooseTransferType();
  if (status == 0) {
    WaitCursor(1);
    status = ConvertIntoReturn(path, create);
    WaitCursor(-1);
  }
  m_lastStatus = status;
  if (status == zim::kDeclined) return 0;
  // Every form window shows what the conversion wrote.
  for (afxView* view : m_document->GetFormWindows())
    if (view != nullptr && view->GetSafeHwnd() != nullptr) ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
  // This job is never run; it only lends its choice of message and caption.
  zimTransferJob job(m_document, 0, "", false);
  std::string caption;
  const zimTransferMessage message = job.MessageFor(status, &caption);
  if (message.success) SetConversionFlag(zimMainFormSet(m_document), zimConversionSource::kTransferred);
  // A plain success shows no box, while a success with remarks shows one and still returns 1:
  // status 501 displays its text, sets kTransferred and gives 1.
  if (status != 0) {
    zafMessageBox box(zafLoadText(message.textId), MB_OK | MB_ICONINFORMATION);
    box.SetCaption(caption);
    (void)box.DoModal();
  }
  return message.success ? 1 : 0;
}

void zimTransfer::ClearTargetReturn(bool create) {
  // The form windows go first (closing one may make another); the forms
  // themselves are replaced by the conversion.
  for (int guard = 0; guard < 1000 && !m_document->GetFormWindows().empty(); ++guard) {
    // Destroying the frame is expected to take the view off the document's list, whereas a view
    // without a frame has to be removed by hand. If a view stayed listed, the limit of 1000 passes
    // ends the loop.
    afxView* view = m_document->GetFormWindows().back();
    HWND frame = view != nullptr && view->GetSafeHwnd() != nullptr ? ::GetParent(view->GetSafeHwnd()) : nullptr;
    if (frame != nullptr)
      ::DestroyWindow(frame);
    else
      m_document->RemoveFormWindow(view);
  }
  // The main form is opened before the conversion runs, so it shows the old content until
  // TransferFromFile invalidates the windows.
  if (create) {
    if (ztfFormBase* form = m_document->GetMainForm()) (void)m_document->ShowForm(form, 0, 0);
  }
}

// The conversion is made before anything is cleared, so a file the service rejects leaves the form
// windows open. The progress object closes its window on leaving the function, whatever the
// outcome.
zbsStatus zimTransfer::ConvertIntoReturn(const std::string& path, bool create) {
  ztfFormSetBase* main = zimMainFormSet(m_document);
  if (main == nullptr) return zbs::kNoMemory;
  zcvConversionService* service = zcvGetConversionService();
  zbsStatus status = 0;
  std::unique_ptr<zcvConversionTask> conversion = service->FromFile(&status, main, m_match, path, kZcvConvertOption);
  if (conversion == nullptr || status != 0) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  zimTransferProgress progress(m_mode);
  ClearTargetReturn(create);
  status = conversion->Run([] {
    // Current() is asked instead of the local object because, when another progress was already
    // showing, that one owns the visible window.
    if (zimTransferProgress* shown = zimTransferProgress::Current()) shown->Tick();
  });
  if (status == 0) {
    // A transfer from a converted file records the file that one came from.
    std::string source = path;
    // Takes the last four characters in upper case, so "smith.98o" gives ".98O"; a path shorter
    // than four characters gives an empty extension.
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // If the converted file does not tell where it came from, the source is emptied and an
    // existing path record keeps its old value.
    if (extension == ".98O" && service->ReadTransferSource(path, &source) != 0) source.clear();
    if (!source.empty()) {
      ztfTaxReturnBase* ret = m_document->GetReturn();
      zbsStatus made = 0;
      zdxfPath* record = zdxfPath::Find(ret);
      std::unique_ptr<zdxfPath> fresh;
      if (record == nullptr && ret != nullptr) {
        fresh = zbs::New<zdxfPath>(&made, &made, ret);
        // A record built without error is released so that it outlives this block; after a failure
        // the smart pointer still holds it and frees it.
        record = made == 0 ? fresh.release() : nullptr;
      }
      if (record != nullptr) {
        // The return is marked modified only when the path was stored. A failure to record it does
        // not alter the status of the transfer.
        if (record->SetPath(source) == 0) record->SetReturnModified();
      }
    }
  }
  return status;
}
