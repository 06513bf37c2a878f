// The start-up of the return and product levels: the form-cache decision,
// the outcome kept in the program INI's [Cache] section, the base start-up
// in its two modes, the engine environment and the start-up files.

#include <cctype>
#include <filesystem>
#include <memory>

#include "calc/status.h"
#include "calc/zCalcQueue.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsResourceFile.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "shell/app/status.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfStartupNames.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztpEngineOptions.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdStatus.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every "%1" of the text replaced by the value.
std::string Insert(std::string text, const std::string& value) {
  for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + value.size()))
    text.replace(at, 2, value);
  return text;
}

// A name enclosed in double quotes (the first character a quote and a
// second one after it) is the text between them; a quote elsewhere changes
// nothing.
std::string Unquoted(const std::string& name) {
  if (name.size() < 2 || name.front() != '"') return name;
  const std::size_t close = name.find('"', 1);
  return close == std::string::npos ? name : name.substr(1, close - 1);
}

// The current folder when the program was loaded; empty when it was gone.
const std::string g_startFolder = [] {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string() : here.string();
}();

}  // namespace

std::string ztfNameInFolder(const std::string& name, const std::string& folder) {
  if (name.empty() || name.front() == '/' || folder.empty()) return name;
  return (std::filesystem::path(folder) / name).lexically_normal().string();
}

// --- the command line ---------------------------------------------------------

ztfApp::StartupRequest ztfApp::ParseCommandLine(const std::vector<std::string>& arguments,
                                                const std::string& buildCache, const std::string& printSwitch,
                                                const std::string& saveSwitch) {
  StartupRequest request;
  if (arguments.empty()) return request;
  // The cache switch alone, exactly as written.
  if (arguments.size() == 1 && !buildCache.empty() && arguments[0] == buildCache) {
    request.buildCache = true;
    return request;
  }
  // A switch text ends in its blank: as a separate argument it is the text
  // without the blank, followed by the name; as one argument "/S name".
  const std::string first = Upper(arguments[0]);
  for (const auto& [text, command] : {std::pair{printSwitch, kCmdPrintAndClose}, std::pair{saveSwitch, kCmdSaveAndClose}}) {
    if (text.empty()) continue;
    const std::string bare = text.back() == ' ' ? text.substr(0, text.size() - 1) : text;
    const std::string key = Upper(text);
    if (arguments.size() >= 2 && first == Upper(bare)) {
      request.pending = command;
      request.names.assign(arguments.begin() + 1, arguments.end());
      return request;
    }
    if (first.size() > key.size() && first.compare(0, key.size(), key) == 0) {
      request.pending = command;
      request.names.push_back(arguments[0].substr(key.size()));
      request.names.insert(request.names.end(), arguments.begin() + 1, arguments.end());
      return request;
    }
  }
  request.names = arguments;
  return request;
}

ztfApp::StartupRequest ztfApp::ReadCommandLine() const {
  StartupRequest request =
      ParseCommandLine(GetArguments(), zafLoadText(ztfStartupText::kBuildCacheSwitch),
                       zafLoadText(ztfStartupText::kPrintSwitch), zafLoadText(ztfStartupText::kSaveSwitch));
  // The start-up changes the current folder before it opens the returns:
  // a relative name is the folder the program was started in.
  for (std::string& name : request.names) name = ztfNameInFolder(Unquoted(name), g_startFolder);
  return request;
}

// --- the cache decision and the outcome -----------------------------------------

bool ztfApp::IsCtrlKeyDown() const { return GetAsyncKeyState(VK_CONTROL) < 0; }

bool ztfApp::DecideCacheBuild(zbsStatus* status) {
  *status = 0;
  if (!HasProfile()) {
    *status = zcalc::kProgramIniMissing;
    return false;
  }
  const std::string yes = zafLoadText(ztfStartupText::kYes);
  const std::string build = GetProfileString(kCacheSection, kBuildKey, yes.c_str());
  // Only the exact "No" skips the build, and not while Ctrl is held.
  if (build == zafLoadText(ztfStartupText::kNo) && !IsCtrlKeyDown()) return false;
  if (build == "Force") TouchFormCache();
  // A start that never finishes leaves this behind, so the next one builds.
  const std::string progress = zafLoadText(ztfStartupText::kOneMoment);
  (void)WriteProfileString(kCacheSection, kErrorKey, progress.c_str());
  (void)WriteProfileString(kCacheSection, kBuildKey, progress.c_str());
  return true;
}

void ztfApp::TouchFormCache() {
  const std::string folder = GetProfileString(kEngineSection, kFormPathKey, "");
  std::string name = zafLoadText(ztfStartupText::kCacheFile);
  // A name ending in a dot names the file without an extension.
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (folder.empty() || name.empty()) return;
  zbsStatus status = 0;
  zbsFile file(&status, (folder + "/" + name).c_str());
  if (status != 0 || file.Open(zbsFile::kUpdate, true) != 0) return;
  std::uint8_t byte = 0;
  std::uint32_t count = 0;
  // Only the time of last change moves: the byte goes back as it was.
  if (file.Seek(12, zbsFile::kFromStart) == 0 && file.ReadExact(&byte, 1, &count) == 0 &&
      file.Seek(12, zbsFile::kFromStart) == 0) {
    (void)file.Write(&byte, 1);  // a file whose time cannot be touched is only read again at the next start
  }
  (void)file.Close();  // as above
}

std::uint16_t ztfApp::StartupOutcomeTextId(zbsStatus status, std::uint16_t templateId) {
  switch (status) {
    case 0: return ztfStartupText::kSuccessful;
    case 3: return 10632;
    case 107: case 110: case 111: case 112: case 113: case 127: case 128: case 132: case 142: return 10633;
    case 120: return 10641;
    case 122: return 10638;
    case 131: return 10640;
    case 139: case 144: return 10634;
    case 146: return 10636;
    case 214: return 10629;
    case 1001: return 10635;
    default: return templateId;
  }
}

bool ztfApp::RecordStartupOutcome(zbsStatus status, std::uint16_t templateId) {
  if (status != zcalc::kProgramIniMissing) {
    const std::string text = Insert(zafLoadText(StartupOutcomeTextId(status, templateId)), std::to_string(status));
    (void)WriteProfileString(kCacheSection, kErrorKey, text.c_str());
    const std::string build = zafLoadText(status == 0 ? ztfStartupText::kNo : ztfStartupText::kYes);
    (void)WriteProfileString(kCacheSection, kBuildKey, build.c_str());
  }
  return status == 0;
}

void ztfApp::ShowStartupError() {
  const std::string fallback = zafLoadText(ztfStartupText::kMissingIni);
  // Read without creating anything: a missing INI gives the default.
  const std::string text = GetProfileString(kCacheSection, kErrorKey, fallback.c_str());
  const bool hasIcon = afxFindResourceHandle(zbsResName(kStartupErrorIcon), zbsResName(zbsResType::kGroupIcon)) != nullptr;
  zafMessageBox box(text, MB_OK, kNoStringId, nullptr, hasIcon ? kStartupErrorIcon : kNoStringId);
  (void)box.DoModal();
}

void ztfApp::FailStartup(zbsStatus status, std::uint16_t templateId) {
  (void)RecordStartupOutcome(status, templateId);
  ShowStartupError();
  NoteExitCode(status == zcalc::kProgramIniMissing ? ztfExit::kMissingIni : ztfExit::kStartupFailed);
}

// --- the base start-up ------------------------------------------------------------

bool ztfApp::BuildFormCache() {
  m_request = StartupRequest{};
  m_request.buildCache = true;
  zwdStatusWindow window(ztfStartupText::kOneMoment, kCacheWindowKind);
  window.SetIcon(kCacheWindowIcon);
  zbsStatus status = 0;
  (void)DecideCacheBuild(&status);
  if (status != 0) {
    NoteExitCode(ztfExit::kMissingIni);
    return false;
  }
  status = OpenEnvironment(1);
  if (!RecordStartupOutcome(status, ztfStartupText::kBuildError)) NoteExitCode(ztfExit::kStartupFailed);
  return false;
}

bool ztfApp::InitInstance() {
  m_request = ReadCommandLine();
  if (CreateMainFrame() == nullptr || GetMainWnd() == nullptr) {
    NoteExitCode(ztfExit::kStartupFailed);
    return false;
  }
  OnMainFrameCreated();
  ShowMainWindow();

  zbsStatus status = 0;
  const bool build = DecideCacheBuild(&status);
  if (status != 0) {
    FailStartup(status, ztfStartupText::kBuildError);
    return false;
  }
  if (build) {
    zwdStatusWindow window(ztfStartupText::kOneMoment, kCacheWindowKind);
    window.SetIcon(kCacheWindowIcon);
    DoWaitCursor(1);
    status = OpenEnvironment(1);
    DoWaitCursor(-1);
    (void)CloseUnusedResourceFiles();  // files still held stay open; nothing to tell
  } else {
    status = OpenEnvironment(0);
  }
  if (status != 0) {
    FailStartup(status, ztfStartupText::kBuildError);
    return false;
  }
  (void)RecordStartupOutcome(0, ztfStartupText::kBuildError);

  if (!m_labelMapper) m_labelMapper = CreateFieldKindMapper();
  if (!m_labelMapper) {
    FailStartup(zta::kNoLabelMapper, ztfStartupText::kStartupError);
    return false;
  }

  status = OpenStartupFiles(m_request.names);
  if (status != 0) {
    FailStartup(status, ztfStartupText::kStartupError);
    return false;
  }

  HWND main = GetMainWnd();
  PostMessage(main, WM_COMMAND, kCmdCheckFormsFonts, 0);
  if (m_request.pending != 0) {
    auto* product = dynamic_cast<ztpApp*>(this);
    if (product == nullptr || product->OpenedStartupName()) {
      PostMessage(main, WM_COMMAND, m_request.pending, 0);
    } else {
      // The return asked for is not the one open: nothing is saved or
      // printed in its place, and the run ends.
      NoteExitCode(ztfExit::kNotOpened);
      PostMessage(main, WM_CLOSE, 0, 0);
    }
  }
  m_idleBlock = 0;
  return true;
}

// --- the product level's environment and start-up files ----------------------------

zbsStatus ztpApp::OpenEnvironment(int buildCache) {
  zbsStatus status = 0;
  auto config = zbs::New<ztpEngineOptions>(&status, m_iniPath);
  if (config == nullptr) return zbs::kNoMemory;
  ztpEngineOptions* options = config.get();
  m_environment.SetProductConfig(std::move(config));
  m_environment.SetCallbacks(ztfEngineCallbacks());
  auto table = zbs::New<ztpEntryTable>(&status);
  if (table == nullptr) return zbs::kNoMemory;
  if (status != 0) return status;
  m_environment.SetEntryTable(std::move(table));
  status = m_environment.Open(nullptr, static_cast<std::uint16_t>(buildCache != 0), nullptr, nullptr);
  // The configuration's warnings (no engine options file yet) leave an
  // environment that works.
  if (status == zcalc::kConfigWarning || status == zcalc::kProgramIniMissing) status = 0;
  if (status != 0) return status;
  if (zCalcQueue* queue = m_environment.GetCalcQueue()) queue->SetStopTest(UserInputPending);
  const std::string& found = options->GetFoundPath();
  if (!found.empty() && found != m_iniPath) {
    m_iniPath = found;
    m_profileName = m_iniPath;
  }
  return 0;
}

zbsStatus ztpApp::OpenStartupFiles(const std::vector<std::string>& names) {
  m_openedStartupName = false;
  LoadStdProfileSettings(4);
  if (!names.empty()) {
    const std::string name = Unquoted(names.front());
    bool goOn = true;
    if (names.size() > 1) {
      zafMessageBox box(Insert(zafLoadText(ztfStartupText::kSeveralFiles), name), MB_OKCANCEL | MB_ICONASTERISK);
      goOn = box.DoModal() == IDOK;
    }
    zafFileIOBase* files = FindFileIO();
    if (goOn && files != nullptr && !name.empty()) {
      zbsStatus status = 0;
      zafDocument* opened = nullptr;
      if (files->OpenDocument(&status, &opened, name.c_str()) && status == 0) {
        m_openedStartupName = true;
        return 0;
      }
      files->ShowFileStatus(status, zafFileText::kOpenCaption);
    }
  }
  OpenLastOrNewReturn();
  return 0;
}

void ztpApp::OpenLastOrNewReturn() {
  zafResString section;
  zafResString key;
  std::string last;
  if (section.LoadString(10594) == 0 && key.LoadString(10595) == 0 && section.GetLength() != 0)
    last = GetProfileString(section.GetText(), key.GetText(), "");
  if (!last.empty()) {
    if (zafFileIOBase* files = FindFileIO()) {
      zbsStatus status = 0;
      zafDocument* opened = nullptr;
      if (files->OpenDocument(&status, &opened, last.c_str()) && status == 0) return;
      files->ShowFileStatus(status, zafFileText::kOpenCaption);
    }
  }
  if (HWND main = GetMainWnd()) SendMessage(main, WM_COMMAND, 10000, 0);
  if (zafDocument* made = GetActiveTaxDocument()) made->SetModified(false);
}
