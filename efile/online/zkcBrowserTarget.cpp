/*
 * Handles the program's online commands: connection setup, two web pages and the update run. An
 * update run builds a catalog from its path, lets the modal dialog check and download into it,
 * then drops it and has zefInstallDownloadedUpdates open the same path afresh, so only the path
 * passes between the two steps. Installing first applies what the catalog can apply itself and
 * hands the remainder to a separate update program, after which the main window is told to exit.
 * The commands are enabled by a library lookup that is kept until the connection setup runs.
 */
#include "efile/online/zkcBrowserTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "efile/online/zefUpdateDialogs.h"
#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The message's one "%s" filled with the value.
std::string WithValue(std::string text, const std::string& value) {
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The program INI's name and its base name (the catalog's INI names).
std::string ProgramIniName() { return zafLoadTextOr(kIdsProgramIni, "TPRWIN98.INI"); }
std::string ProgramIniBase() {
  const std::string name = ProgramIniName();
  // "TPRWIN98.INI" gives "TPRWIN98"; a name without a dot is kept whole, since rfind then answers
  // npos and substr takes everything.
  return name.substr(0, name.rfind('.'));
}

std::string RunningProgram() {
  std::error_code error;
  // On Linux this link names the running executable. The error_code overload reports a failure
  // without throwing, and the caller then gets an empty path.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

// A regular file the user may run, directly inside the folder.
bool IsProgramIn(const std::string& path, const std::string& dir) {
  struct stat info {};
  return zefUpdate::LiesIn(path, dir) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// wsRunProgram's answers for a file or a path not found.
constexpr UINT kFileNotFound = 2;
constexpr UINT kPathNotFound = 3;
// Answers from 32 up mean that the program started, as with WinExec; lower ones are error codes.
constexpr UINT kStarted = 32;

void ShowMessage(const std::string& text, std::uint32_t style) {
  zafMessageBox box(text, style, 0xFFFF);
  (void)box.DoModal();  // a notice: its answer means nothing
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zkcBrowserTarget, zafNamedTarget)
AFX_ON_COMMAND(zkcBrowserTarget::kCmdConnectionSetup, OnConnectionSetup)
AFX_ON_COMMAND(zkcBrowserTarget::kCmdWebSite, OnWebSite)
AFX_ON_COMMAND(zkcBrowserTarget::kCmdOneClickUpdates, OnOneClickUpdates)
AFX_ON_COMMAND(zkcBrowserTarget::kCmdSupport, OnSupport)
AFX_ON_UPDATE_COMMAND_UI(zkcBrowserTarget::kCmdConnectionSetup, OnUpdateCommandUI)
AFX_ON_UPDATE_COMMAND_UI(zkcBrowserTarget::kCmdWebSite, OnUpdateCommandUI)
AFX_ON_UPDATE_COMMAND_UI(zkcBrowserTarget::kCmdOneClickUpdates, OnUpdateCommandUI)
AFX_ON_UPDATE_COMMAND_UI(zkcBrowserTarget::kCmdSupport, OnUpdateCommandUI)
AFX_END_MESSAGE_MAP()

zkcBrowserTarget::zkcBrowserTarget(std::string webSite, std::uint32_t productCode, std::uint16_t messageId,
                                   std::int32_t flag)
    : zafNamedTarget(kName), m_webSite(std::move(webSite)), m_messageId(messageId), m_setupFlag(flag != 0 ? 0 : 1),
      m_productCode(productCode) {}

zkcBrowserTarget::~zkcBrowserTarget() = default;

void zkcBrowserTarget::OnUpdateCommandUI(afxCmdUI* ui) {
  // The framework asks for the commands' state again and again, so the library is looked for once
  // and the answer reused.
  if (!m_libraryLookedUp) {
    m_libraryPresent = zefOnlineSession::IsInternetClientPresent();
    m_libraryLookedUp = true;
  }
  ui->Enable(m_libraryPresent);
}

void zkcBrowserTarget::OnConnectionSetup() {
  // GetKeyState is negative while the key is down, so this branch is the ordinary setup, and
  // holding Ctrl leads to the reset tool below.
  if (GetKeyState(VK_CONTROL) >= 0) {
    zefOnlineSession session(m_setupFlag, 0, false);
    bool noBrowser = false;
    bool done = session.RunFullSetup(std::string(), &noBrowser);  // other failures show themselves
    m_libraryLookedUp = false;  // the setup may have brought the library
    if (!noBrowser) return;
    // The desktop has no opener of web pages: the user chooses a browser
    // until one can be run, or cancels.
    ShowMessage(zafLoadText(kIdsChooseBrowser), MB_OK | MB_ICONINFORMATION);
    std::string browser;
    // Each choice has three outcomes: a browser that works is announced and ends the loop, one
    // that cannot be run sets noBrowser and reopens the chooser with that path filled in, and
    // another failure returns. Cancelling the chooser leaves the loop too.
    while (!done && ChooseBrowser(&browser)) {
      noBrowser = false;
      done = session.RunFullSetup(browser, &noBrowser);
      if (!done && !noBrowser) return;  // shown by the setup
      ShowMessage(WithValue(zafLoadText(done ? kIdsBrowserSet : kIdsNotAProgram), browser),
                  MB_OK | (done ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    }
    return;
  }
  // The reset tool: an absolute path of the settings, run with "-u".
  const std::string tool = zefUpdate::ReadProgramSetting("OnLine", "ResetTool", "");
  const bool started = !tool.empty() && tool[0] == '/' && wsRunProgram({tool, "-u"}) >= kStarted;
  ShowMessage(zafLoadText(started ? kIdsResetDone : kIdsResetFailed), MB_OK);
}

void zkcBrowserTarget::OnWebSite() {
  zefOnlineSession session(m_setupFlag, 0, false);
  (void)session.OpenUrl(m_webSite);  // the session shows why a page cannot open
}

void zkcBrowserTarget::OnSupport() {
  zefOnlineSession session(1, 0, false);
  const std::string page = zefUpdate::ReadProgramSetting("OnLine", "Support", zafLoadText(kIdsSupportPage));
  (void)session.OpenUrl(page, std::string());  // as above
}

bool zkcBrowserTarget::ChooseBrowser(std::string* path) {
  char file[4096] = {};
  // copy writes no terminator; the zeroed buffer and the size test leave at least one zero byte
  // after the path. With a path of 4096 bytes or more the chooser starts empty.
  if (path->size() < sizeof file) path->copy(file, path->size());
  const std::string title = zafLoadText(kIdsChooseBrowserTitle);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  afxWnd* main = afxGetMainWnd();
  ofn.hwndOwner = main != nullptr ? main->GetSafeHwnd() : nullptr;
  // The filter list must end with two zero bytes: the one written here and the literal's own
  // terminator.
  ofn.lpstrFilter = "All Files (*)\0*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = "/usr/bin";
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileName(&ofn)) return false;
  *path = file;
  return true;
}

void zkcBrowserTarget::GetSharedInternetSettingsPath(std::string* path) {
  zefOnlineSession(1, true).GetSettingsFilePath(path);
}

bool zkcBrowserTarget::GetUpdateCatalogPath(std::string* path) { return zefUpdate::GetUpdateCatalogPath(path); }

std::unique_ptr<zefOneClickUpdateDialog> zkcBrowserTarget::CreateUpdateDialog(std::uint16_t templateId,
                                                                              zefUpdateCatalog* catalog,
                                                                              std::uint32_t productCode) {
  // The status is not passed on; the caller learns of a failure from a null dialog.
  zbsStatus status = 0;
  return zbs::New<zefOneClickUpdateDialog>(&status, templateId, catalog, productCode);
}

bool zkcBrowserTarget::RunUpdateDialog(zefUpdateCatalog* catalog) {
  std::unique_ptr<zefOneClickUpdateDialog> dialog =
      CreateUpdateDialog(zefUpdateUi::kCheckTemplate, catalog, m_productCode);
  if (dialog == nullptr) {
    catalog->ClearUpdates();
    ShowMessage(zafLoadText(kIdsProblem), MB_OK);
    return false;
  }
  return dialog->DoModal() == IDOK;
}

void zkcBrowserTarget::OnOneClickUpdates() {
  // Asked before anything else, because a successful run can end with ClearModified and a posted
  // exit command.
  if (!OfferToSave()) return;
  std::string path;
  zbsStatus status = 0;
  std::unique_ptr<zefUpdateCatalog> catalog;
  // The status serves twice, for New and for the catalog's constructor, so an object can exist and
  // still be unusable; hence both tests below.
  if (GetUpdateCatalogPath(&path)) catalog = zbs::New<zefUpdateCatalog>(&status, &status, path, ProgramIniBase());
  if (catalog == nullptr || status != 0) {
    ShowMessage(zafLoadText(kIdsProblem), MB_OK);
    return;
  }
  catalog->SetApplication(RunningProgram());
  if (!RunUpdateDialog(catalog.get())) return;
  // Released first, because the installation opens a catalog of its own on the same path.
  catalog.reset();
  (void)InstallDownloadedUpdates(path);  // it shows why it could not
}

bool zkcBrowserTarget::InstallDownloadedUpdates(const std::string& catalogPath) {
  return zefInstallDownloadedUpdates(catalogPath, [this] { ClearModified(); });
}

// Returns true when nothing is left to install or the update program has started; beforeExit runs
// only in the second case. Before each false answer a message has been shown.
bool zefInstallDownloadedUpdates(const std::string& catalogPath, const std::function<void()>& beforeExit) {
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, catalogPath, ProgramIniBase());
  std::string listPath;
  if (status != 0 || !zefUpdate::GetInstallListPath(ProgramIniName(), &listPath)) {
    ShowMessage(zafLoadText(zkcBrowserTarget::kIdsProblem), MB_OK | MB_ICONSTOP);
    return false;
  }
  catalog.SetApplication(RunningProgram());
  // What is about to be installed, by the names the user saw offered.
  std::string names;
  for (const zefUpdateComponent& update : catalog.GetUpdates())
    names += (update.description.empty() ? update.GetName() : update.description) + "\n";
  zefInstalledComponentList list(&status, listPath);
  if (status != 0 || catalog.ApplyUpdates(&list) != 0) {
    // Said why when it is a folder or a file this user cannot write to.
    const std::string& folder = catalog.GetUnwritableFolder();
    const std::string& file = catalog.GetUnwritableFile();
    std::string message;
    if (!folder.empty()) {
      message = WithValue(zafLoadTextOr(zkcBrowserTarget::kIdsFolderNotWritable,
                                        "Update cancelled: the folder %s cannot be written."),
                          folder);
    } else if (!file.empty()) {
      message = WithValue(zafLoadTextOr(zkcBrowserTarget::kIdsFileNotWritable,
                                        "Update cancelled: the file %s cannot be written."),
                          file);
    } else {
      message = zafLoadText(zkcBrowserTarget::kIdsCancelled);
    }
    ShowMessage(message, MB_OK | MB_ICONSTOP);
    return false;
  }
  if (catalog.GetUpdates().empty()) {
    // Each update installed itself: the user hears which.
    if (!names.empty()) {
      ShowMessage(
          WithValue(zafLoadTextOr(zkcBrowserTarget::kIdsInstalled, "These updates were installed:\n\n%s"), names),
          MB_OK | MB_ICONINFORMATION);
    }
    return true;
  }
  // The rest go to the update program, each payload checked once more.
  for (const zefUpdateComponent& update : catalog.GetUpdates()) {
    // One mismatch stops the whole hand-over before the update program starts, even if the other
    // payloads match.
    if (!update.PayloadMatchesDigest()) {
      (void)catalog.Save();  // the next load drops what was deleted anyway
      ShowMessage(zafLoadText(zkcBrowserTarget::kIdsCancelled), MB_OK | MB_ICONSTOP);
      return false;
    }
  }
  const std::string dir = catalog.GetDirectory();
  const std::string name = zafLoadTextOr(zefUpdate::kIdsUpdateProgram, "Update32");
  const std::string program = dir + "/" + name;
  // A program that is missing, not executable or outside the folder is not started and counts as
  // not found, so the user gets the same message for all three.
  const UINT result = IsProgramIn(program, dir) ? wsRunProgram({program, ProgramIniName(), catalogPath})
                                                : kFileNotFound;
  if (result >= kStarted) {
    // Must run before the exit command is handled: the browser target clears its modified state
    // here. PostMessage only queues that command, so this function still returns to its caller
    // first. Without a main window nothing is posted, and the answer is true all the same.
    if (beforeExit) beforeExit();
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
      PostMessage(main->GetSafeHwnd(), WM_COMMAND, zkcBrowserTarget::kCmdAppExit, 0);
    return true;
  }
  if (result == kFileNotFound || result == kPathNotFound) {
    ShowMessage(WithValue(zafLoadTextOr(zkcBrowserTarget::kIdsNoUpdater,
                                        "The application for Updates, %s, could not be found."),
                          name),
                MB_OK | MB_ICONSTOP);
  } else {
    ShowMessage(zafLoadText(zkcBrowserTarget::kIdsLowResources), MB_OK | MB_ICONSTOP);
  }
  return false;
}

// An empty result can mean a list that could not be opened as well as one without entries.
std::vector<std::string> zefListInstalledComponents() {
  std::vector<std::string> lines;
  std::string listPath;
  if (!zefUpdate::GetInstallListPath(ProgramIniName(), &listPath)) return lines;
  zbsStatus status = 0;
  zefInstalledComponentList list(&status, listPath);
  if (status != 0) return lines;
  (void)zbs::Try([&] {  // a line that cannot be made ends the list
    for (const zefInstalledComponent& entry : list.GetEntries()) {
      // Name "Forms", version "1.2" and display name "Tax Forms" give "Forms=1.2 (Tax Forms)";
      // without a display name the brackets are left out.
      std::string line = entry.name + "=" + entry.version;
      if (!entry.displayName.empty()) line += " (" + entry.displayName + ")";
      lines.push_back(std::move(line));
    }
  });
  return lines;
}
