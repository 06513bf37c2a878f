/*
 * Drives the return program's application object: idle calculation, lookup of installed and media
 * files, the About box, the settings read from the program INI, and the tool bar. Idle work starts
 * blocked; EnableIdleAfterStartup opens it, and from then on OnIdle takes one calculation step per
 * call while the queue has work. Path lookups read the INI through ProfileText and fall back on
 * the program directory. The product level routes its own settings to that INI, lends the engine
 * environment's queue and entry table to the level below, and closes the environment after the
 * framework's exit work.
 */
#include "shell/app/ztfApp.h"

#include <sys/stat.h>

#include <fstream>

#include "calc/zCalcQueue.h"
#include "foundation/zbsString.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "foundation/alloc.h"
#include "shell/app/zafMainFrame.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdWindows.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A profile value of any length.
std::string ProfileText(const char* section, const char* key, const std::string& ini) {
  std::string buffer(256, '\0');
  for (;;) {
    const DWORD got = GetPrivateProfileString(section, key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                              ini.c_str());
    // A cut value fills the buffer and returns its size less one, so only a shorter result is
    // known to be whole. With 256 bytes, 254 characters are accepted at once, while 255 could be a
    // cut value and are read again with 512.
    if (got + 1 < buffer.size()) return buffer.substr(0, got);
    buffer.resize(buffer.size() * 2);
  }
}

// Stays 1 until InitApplication reads the INI.
std::uint16_t g_iconButtons = 1;

// The system timer message, dispatched at once after an idle step.
constexpr UINT kSystemTimer = 0x118;
// "Version.dat", the About box's text among the installed files, and its icon
// in the product module.
constexpr std::uint16_t kIdsVersionFile = 10588;
constexpr std::uint16_t kIdsVersionFileMissing = 30101;
constexpr std::uint16_t kAboutIcon = 31233;
constexpr std::size_t kAboutLineChars = 511;

}  // namespace

ztfApp* GetTaxApp() { return dynamic_cast<ztfApp*>(GetAppObject()); }

std::uint16_t ztpIconButtons() { return g_iconButtons; }

AFX_BEGIN_MESSAGE_MAP(ztfApp, zafApp)
AFX_ON_COMMAND(57664, OnAbout)
AFX_ON_COMMAND(kCmdExit, OnExit)
AFX_END_MESSAGE_MAP()

ztfApp::~ztfApp() = default;

// Sets the block count to 0 instead of counting down, so it drops whatever SuspendIdle calls were
// still open; pairs of SuspendIdle and ResumeIdle must not straddle this call. A mapper made
// earlier is kept.
void ztfApp::EnableIdleAfterStartup() {
  m_idleBlock = 0;
  if (!m_labelMapper) m_labelMapper = CreateFieldKindMapper();
}

zafDocument* ztfApp::GetActiveTaxDocument() const {
  return m_current && m_current->IsTaxDocument() ? m_current : nullptr;
}

std::uint16_t ztfApp::GetFieldKindLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t flags,
                                        std::uint32_t flags2, bool editable, bool drill, bool invalidEntry) const {
  if (!m_labelMapper) return kNoFieldLabel;
  return m_labelMapper->GetLabel(valueType, subType, flags, flags2, editable, drill, invalidEntry);
}

std::string ztfApp::GetInstallDirectory() const {
  const std::string dir = ProfileText("UninstallInfo", "InstDir", GetIniName());
  if (IsDirectory(dir)) return dir;
  return GetProgramDir();
}

// The install directory wins over the program directory. On failure the caller's path is left
// untouched.
bool ztfApp::FindInstalledFile(std::string* path, const char* name) const {
  for (const std::string& dir : {GetInstallDirectory(), GetProgramDir()}) {
    std::string candidate = dir + "/" + name;
    if (IsFile(candidate)) {
      *path = candidate;
      return true;
    }
  }
  return false;
}

// The path is settled on the first call and kept, the fallback included, so a later edit of the
// INI is not seen; SetMediaPath replaces it.
std::string ztpApp::GetMediaPath(std::string* name) {
  if (m_mediaPath.empty()) {
    const std::string configured = ProfileText("Media", "Mediapath", GetIniName());
    m_mediaPath = !configured.empty() ? configured : GetProgramDir() + "/MEDIA";
  }
  if (name && !name->empty()) {
    // The name serves both as INI key and as file name: with "a.avi=/media" under [Media], "a.avi"
    // becomes "/media/a.avi" if that file exists.
    const std::string dir = ProfileText("Media", name->c_str(), GetIniName());
    // Without a configured directory the candidate would lie in the root, hence the test for an
    // empty directory below.
    std::string candidate = dir + "/" + *name;
    *name = !dir.empty() && IsFile(candidate) ? candidate : std::string();
  }
  return m_mediaPath;
}

zbsStatus ztpApp::SetMediaPath(const char* path) {
  if (!path || !IsDirectory(path)) return zaf::kNoMediaPath;
  m_mediaPath = path;
  WritePrivateProfileString("Media", "Mediapath", path, GetIniName().c_str());
  return 0;
}

int ztfApp::ShowHelpTopic(const char* name) {
  zafDocument* document = GetActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  auto* help = targets != nullptr ? dynamic_cast<ztfHelpTopics*>(targets->FindTarget("zhpMenu")) : nullptr;
  return help != nullptr ? help->ShowTopic(name) : 0;
}

// Returns true while calculation remains, which asks the message loop for another idle call; the
// framework's own answer is kept either way.
bool ztfApp::OnIdle(long count) {
  bool more = zafApp::OnIdle(count);
  zCalcQueue* queue = GetCalcQueue();
  if (queue == nullptr || queue->CountPending(nullptr) == 0 || !IsIdleEnabled()) return more;
  zbsStatus status = 0;
  const bool pending = CalcRunPending(&status, 0);
  if (!pending) {
    if (HWND main = GetMainWnd()) PostMessage(main, ZWM_IDLEWAKE, 0, 0);
  }
  // One waiting timer or paint message is served between steps, so the screen keeps up during a
  // long calculation. The peek removes nothing, and other messages stay queued for the message
  // loop.
  MSG next;
  if (PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE)) {
    // The second peek is filtered to the timer message, so it cannot take a different one from the
    // queue.
    if (next.message == kSystemTimer && PeekMessage(&next, nullptr, kSystemTimer, kSystemTimer, PM_REMOVE)) {
      if (!PreTranslateMessage(&next)) DispatchMessage(&next);
    } else if (next.message == WM_PAINT && next.hwnd != nullptr) {
      // UpdateWindow paints directly and thereby clears the update region that keeps producing
      // WM_PAINT.
      UpdateWindow(next.hwnd);
    }
  }
  return more || pending;
}

void ztfApp::OnExit() {
  // The main window's own close: it asks about unsaved returns and may
  // refuse.
  if (HWND main = GetMainWnd()) ::SendMessage(main, WM_CLOSE, 0, 0);
}

void ztfApp::OnAbout() {
  std::string path;
  const std::string name = zafLoadText(kIdsVersionFile);
  std::ifstream in;
  if (FindInstalledFile(&path, name.c_str())) in.open(path);
  if (in.is_open()) {
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
      // Files with CR LF line ends leave the CR on the line, since getline strips only the LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      text += line.substr(0, kAboutLineChars) + "\n";
    }
    zbsString shown;
    // A single ampersand in box text would be taken as a mnemonic prefix and not be shown.
    if (shown.SetText(text.c_str()) == 0 && DoubleAmpersands(&shown) == 0) {
      zafMessageBox box(shown.GetText(), MB_OK, kNoStringId, nullptr, kAboutIcon);
      (void)box.DoModal();
    }
  } else {
    // Without its text the box would show nothing: the user is told why.
    std::string text = zafLoadText(kIdsVersionFileMissing);
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal();
  }
  // A negative value means the key is down at this moment, so Ctrl must be held as the box closes.
  // The command reaches OnVersionDetails through ztpApp's message map.
  if (GetAsyncKeyState(VK_CONTROL) < 0) {
    if (HWND main = GetMainWnd()) SendMessage(main, WM_COMMAND, 10033, 0);
  }
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpApp, ztfApp)
AFX_ON_COMMAND(10033, OnVersionDetails)
AFX_END_MESSAGE_MAP()

ztpApp::ztpApp() : m_iniPath(ResolveProfilePath(GetIniName().c_str())), m_previousProfile(m_profileName) {
  // The framework's own settings (the recent-file list) go to the program INI.
  m_profileName = GetIniName();
}

// Undoes the constructor's switch to the program INI before the base destructors run.
ztpApp::~ztpApp() { m_profileName = m_previousProfile; }

// Both settings are read before the base initialisation, so code run from there already sees them.
bool ztpApp::InitApplication() {
  const std::string ini = GetIniName();
  g_iconButtons = static_cast<std::uint16_t>(GetPrivateProfileInt("Preferences", "IconButtons", 1, ini.c_str()));
  m_lowMemory = GetPrivateProfileInt("Preferences", "LowMemoryMode", 0, ini.c_str()) != 0;
  return ztfApp::InitApplication();
}

int ztpApp::ExitInstance() {
  const int code = zafApp::ExitInstance();
  (void)m_environment.Close();  // the program ends either way; the section stays as it was on failure
  return code;
}

ztpEntryTable* ztpApp::GetEntryTable() { return dynamic_cast<ztpEntryTable*>(m_environment.GetEntryTable()); }

void ztpApp::RegisterWithEnvironment(ztfFormSetBase* formSet, int add) {
  if (formSet == nullptr) return;
  if (add) {
    (void)m_environment.FormSetOpened(formSet);  // a form set without its cached definition still works, slower
  } else {
    m_environment.FormSetClosed(formSet);
  }
}

std::string ztpApp::GetProgramDirectory() const { return GetProgramDir(); }

// A failure after the allocation leaves the bar object in m_toolBar, perhaps without a window; the
// next call or DeleteToolBar clears it.
zbsStatus ztpApp::CreateToolBar(std::uint16_t bitmapId, zafMDIFrameWnd* frame, const UINT* ids, int count) {
  DeleteToolBar();
  zbsStatus status = 0;
  m_toolBar = zbs::New<afxToolBar>(&status);
  if (m_toolBar == nullptr) return zbs::kNoMemory;
  zafBitmap bitmap(&status, bitmapId, GetResourceHandle());
  if (status != 0) return status;
  int images = 0;
  // Separators have no picture, so only nonzero ids share the bitmap's width. For ids 100, 0, 101
  // and a 32 x 15 bitmap, each image is 16 x 15 and each button 23 x 21. A list without pictures
  // takes the whole width, which avoids dividing by zero.
  for (int i = 0; i < count; ++i) images += ids[i] != 0 ? 1 : 0;
  const SIZE image{images > 0 ? bitmap.GetWidth() / images : bitmap.GetWidth(), bitmap.GetHeight()};
  m_toolBar->SetSizes(SIZE{image.cx + 7, image.cy + 6}, image);
  if (!::CreateToolBar(m_toolBar.get(), frame, bitmapId, ids, count, 0x50002800, AFX_IDW_TOOLBAR))
    return zaf::kFrameNotPlaced;
  return frame->GetChain().AddTarget(m_toolBar.get());
}

// The order matters: the chain was given the bar's plain address, so the bar leaves it before its
// window and then the object go. Does nothing when there is no bar.
void ztpApp::DeleteToolBar() {
  if (m_toolBar == nullptr) return;
  if (afxWnd* main = m_pMainWnd; main != nullptr) {
    if (auto* frame = dynamic_cast<zafMDIFrameWnd*>(main)) frame->GetChain().RemoveTarget(m_toolBar.get());
  }
  if (m_toolBar->GetSafeHwnd() != nullptr) zwdToolBarDestroyWindow(m_toolBar.get());
  m_toolBar.reset();
}
