/*
 * Gathers a title and a list of lines about the program's parts and shows them in a dialog. The
 * lines come in a fixed order: the lister's components, the argument parts, the module identifier,
 * the form sets and the file versions. The argument files' texts are joined into one bounded
 * string and split again at the separator, so one file can hold several parts. A failed folder
 * list does not stop the gathering; its status is carried to the end, where OnVersionDetails shows
 * a message box in place of the dialog.
 */
#include "shell/app/ztpVersionDetails.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "calc/zbsEnvironment.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/zbsPath.h"
#include "platform/winres/wrversion.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfEngine.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kIdsProgramName = 10589;
constexpr std::uint16_t kIdsInternetLibrary = 11450;
constexpr std::uint16_t kIdsEngineArg = 11459;
constexpr std::uint16_t kIdsFormSetArg = 11460;
constexpr std::uint16_t kIdsArgSeparator = 11462;
constexpr std::uint16_t kIdsProgramFiles = 20739;
constexpr std::uint16_t kIdsDetailsUnreadable = 30102;
constexpr const char* kBuildStamps[] = {"w81030 v9", "H8101409 v22", "L8101309 v13"};
constexpr const char* kModuleIdentifier = "WTPR32";
constexpr const char* kModuleNumber = "810309";

// An empty resource counts as a missing one. Split relies on this for its separator: searching for
// an empty string would match at start each time and the loop would not end.
std::string StringOf(std::uint16_t id, const char* fallback) {
  zafResString text;
  if (text.LoadString(id) != 0 || text.GetLength() == 0) return fallback;
  return text.GetText();
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char, which a file name with
           // accented letters can hold.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Depth first: the folder's own file, then each subfolder by name.
void FindArgumentFiles(const fs::path& folder, const std::string& name, std::vector<std::string>* found) {
  // With an error_code the directory iterator reports failure instead of throwing, so a folder
  // that cannot be opened adds nothing and the search goes on with the others.
  std::error_code error;
  std::vector<fs::path> folders;
  std::string own;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error)) {
      folders.push_back(it->path());
    } else if (SameName(it->path().filename().string(), name)) {
      own = it->path().string();
    }
  }
  if (!own.empty()) found->push_back(own);
  // The file system gives no fixed order. Sorting keeps the order of the parts the same from run
  // to run, and with it which parts are dropped once the text is full.
  std::sort(folders.begin(), folders.end());
  for (const fs::path& sub : folders) FindArgumentFiles(sub, name, found);
}

}  // namespace

void ztpArgumentList::Append(const std::string& text) {
  const std::string separator = StringOf(kIdsArgSeparator, "&");
  if (m_text.empty()) {
    // The first part takes no separator, or Split would start with an empty part.
    if (text.size() < kLimit) m_text = text;
    return;
  }
  // The separator counts towards the limit. With 4000 characters held and "&" between, a part of
  // 94 makes 4095 and is added; one of 95 makes 4096 and is dropped whole. A shorter part that
  // comes later can still fit.
  if (m_text.size() + separator.size() + text.size() < kLimit) m_text += separator + text;
}

void ztpArgumentList::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char bytes[kFileBytes] = {};
  in.read(bytes, sizeof bytes);
  // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
  // many bytes arrived, so the read itself is not checked.
  const std::size_t got = static_cast<std::size_t>(in.gcount());
  Append(std::string(bytes, std::find(bytes, bytes + got, '\0')));
}

zbsStatus ztpArgumentList::Collect(const zbsEnvironment& environment, const std::string& programDir) {
  ReadFile(programDir + "/" + StringOf(kIdsEngineArg, "engine.arg"));
  const fs::path executable = environment.GetExecutablePath().GetText();
  std::error_code error;
  const fs::path list = executable.parent_path() / (std::string(zbsEnvironment::kScanDirsName) +
                                                    zbsEnvironment::kScanDirsExtension);
  // The text of engine.arg is already held at this point, so Split still hands out its parts along
  // with the status.
  if (!fs::is_regular_file(list, error)) return zbs::kFileNotFound;
  bool created = false;
  zbsPtrArray* folders = nullptr;
  zbsStatus status = environment.ReadScanDirs(&created, &folders, nullptr);
  if (status == zcalc::kFolderMissing) status = 0;  // a folder that is not there is skipped below
  std::vector<std::string> found;
  const std::string name = StringOf(kIdsFormSetArg, "formset.arg");
  for (std::uint16_t i = 0; folders != nullptr && i < folders->GetCount(); ++i) {
    const auto* folder = static_cast<const zbsPath*>(static_cast<const zbsObject*>(folders->GetAt(i)));
    if (folder != nullptr && fs::is_directory(folder->GetText(), error)) FindArgumentFiles(folder->GetText(), name, &found);
  }
  // The list is deleted only when ReadScanDirs set created. The paths in found are strings of
  // their own, so they can be read after it is gone.
  if (created && folders != nullptr) {
    folders->DeleteAll();
    delete folders;
  }
  for (const std::string& path : found) ReadFile(path);
  return status;
}

zbsStatus ztpArgumentList::Split(const zbsEnvironment& environment, const std::string& programDir,
                                 std::vector<std::string>* parts) {
  const zbsStatus status = Collect(environment, programDir);
  const std::string separator = StringOf(kIdsArgSeparator, "&");
  std::size_t start = 0;
  // The condition only keeps an empty text from giving one empty part; the loop ends at the break
  // after the last part. For "a=1&b=2" the separator is found at 3, "a=1" is added, start becomes
  // 4 and the rest, "b=2", is the last part.
  while (!m_text.empty()) {
    const std::size_t end = m_text.find(separator, start);
    parts->push_back(m_text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return status;
}

bool ztpVersionText(const std::string& path, std::string* text) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfo(path.c_str(), handle, size, block.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  // The backslash asks for the root block, the fixed file information. The pointer it yields
  // points into block, which must therefore live until the text is built.
  if (!VerQueryValue(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return false;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  *text = fs::path(path).filename().string() + " " + std::to_string(fixed->dwFileVersionMS >> 16) + "." +
          std::to_string(fixed->dwFileVersionMS & 0xFFFF) + "." + std::to_string(fixed->dwFileVersionLS >> 16) +
          "." + std::to_string(fixed->dwFileVersionLS & 0xFFFF);
  return true;
}

namespace {
ztpInstalledComponentLister g_componentLister = nullptr;
}  // namespace

ztpInstalledComponentLister ztpSetInstalledComponentLister(ztpInstalledComponentLister lister) {
  const ztpInstalledComponentLister previous = g_componentLister;
  g_componentLister = lister;
  return previous;
}

zbsStatus ztpCollectVersionDetails(const zbsEnvironment& environment, const std::string& programDir,
                                   std::string* title, std::vector<std::string>* lines) {
  *title = StringOf(kIdsProgramName, "") + "\n" + kBuildStamps[0] + ", " + kBuildStamps[1] + ", " +
           kBuildStamps[2] + "\n";
  std::string version;
  // When the library has no version information, the title simply ends after the build stamps.
  if (ztpVersionText(programDir + "/" + StringOf(kIdsInternetLibrary, "fzr32.dll"), &version)) *title += version;
  lines->clear();
  // The installed update components first.
  if (g_componentLister != nullptr) {
    // The returned vector lives until the loop ends, so its strings can be moved out instead of
    // copied.
    for (std::string& line : g_componentLister()) lines->push_back(std::move(line));
  }
  ztpArgumentList arguments;
  const zbsStatus status = arguments.Split(environment, programDir, lines);
  lines->push_back(std::string(kModuleIdentifier) + "=" + kModuleNumber);
  const ztfEngine* engine = environment.GetReturnModel();
  // Without a return model or a form library the loop below does not run, and the details list no
  // form sets.
  const zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  for (std::uint16_t i = 0; library != nullptr && i < library->GetFormSetCount(); ++i) {
    const zfdFormDefSet* set = library->GetFormSet(i);
    if (set != nullptr) lines->push_back(std::string(set->GetName()) + "=" + std::to_string(set->GetNumber()));
  }
  const std::string files = StringOf(kIdsProgramFiles, "");
  std::size_t start = 0;
  // The resource holds file names separated by semicolons. In "a.dll;;b.dll" the names start at 0
  // and 7; the empty one at 6 fails end > start and is skipped, as is a file without version
  // information.
  while (start < files.size()) {
    std::size_t end = files.find(';', start);
    if (end == std::string::npos) end = files.size();
    if (end > start && ztpVersionText(programDir + "/" + files.substr(start, end - start), &version)) {
      lines->push_back(version);
    }
    start = end + 1;
  }
  return status;
}

bool ztpVersionDetailsDialog::OnInitDialog() {
  const bool result = zafDialog::OnInitDialog();
  ::SetWindowText(m_hWnd, afxGetAppTitle().c_str());
  ::SetDlgItemText(m_hWnd, kTitleId, m_title.c_str());
  for (const std::string& line : m_lines) ::SendDlgItemMessage(m_hWnd, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  return result;
}

void ztpApp::OnVersionDetails() {
  std::string title;
  std::vector<std::string> lines;
  if (ztpCollectVersionDetails(m_environment, GetProgramDir(), &title, &lines) != 0) {
    // The folder list is what could not be read: the user is told so.
    const fs::path list = fs::path(m_environment.GetExecutablePath().GetText()).parent_path() /
                          (std::string(zbsEnvironment::kScanDirsName) + zbsEnvironment::kScanDirsExtension);
    std::string text = StringOf(kIdsDetailsUnreadable, "");
    // Only the first "%s" is replaced, by plain text replacement, so a percent sign in the path is
    // not taken for a format. A text without "%s" is shown as it stands.
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, list.string());
    zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();
    return;
  }
  ztpVersionDetailsDialog dialog(std::move(title), std::move(lines));
  (void)dialog.RunModal();
}
