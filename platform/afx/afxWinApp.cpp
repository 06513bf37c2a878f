/*
 * Keeps the registered application object and drives its message loop, together with the resource
 * lookup, profile, printer and recent-file services that hang off it. afxWinMain runs the two init
 * calls and then Run, which alternates idle rounds with PumpMessage; a message passes
 * PreTranslateMessage before it is dispatched. File-level state is the application pointer and the
 * resource module override, both null until set. The recent-file list goes through the profile
 * functions, and the printer functions share the two held global blocks.
 */
#include "platform/afx/afxWinApp.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"

AFX_IMPLEMENT_DYNAMIC(afxWinApp, afxCmdTarget)

namespace {
afxWinApp* g_app = nullptr;
HINSTANCE g_resources = nullptr;
}  // namespace

afxWinApp::afxWinApp() {
  // Only the first live object registers itself; a later one leaves g_app and the filter hook
  // alone, and the destructor uses the same test so that it undoes just what was installed here.
  if (g_app) return;
  g_app = this;
  m_previousFilter = wcSetMessageFilterHook([](int code, MSG* msg) {
    afxWinApp* app = afxGetApp();
    return app && app->ProcessMessageFilter(code, msg);
  });
}

afxWinApp::~afxWinApp() {
  GlobalFree(m_hDevMode);
  GlobalFree(m_hDevNames);
  if (g_app != this) return;
  wcSetMessageFilterHook(m_previousFilter);
  g_app = nullptr;
}

afxWinApp* afxGetApp() { return g_app; }

afxWnd* afxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

std::string afxWinApp::GetCommandLine() const {
  std::string line;
  for (const std::string& argument : m_arguments) {
    // The separator depends on the text so far, so an empty first argument adds no blank. Nothing
    // is quoted: arguments "a b" and "c" give a b c, and only GetArguments keeps their borders.
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

int afxWinMain() {
  afxWinApp* app = afxGetApp();
  if (!app) return -1;
  if (!app->InitApplication() || !app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

HINSTANCE afxGetResourceHandle() {
  if (g_resources) return g_resources;
  return g_app ? g_app->m_instance : nullptr;
}

void afxSetResourceHandle(HINSTANCE module) { g_resources = module; }

HINSTANCE afxFindResourceHandle(const zbsResName& name, const zbsResName& type) {
  std::vector<HINSTANCE> order{afxGetResourceHandle(), g_app ? g_app->m_instance : nullptr};
  for (HINSTANCE m : wrOpenModules()) order.push_back(m);
  for (HINSTANCE m : order)
    if (m && FindResource(m, name, type)) return m;
  return nullptr;
}

std::string afxGetAppTitle() {
  if (g_app && !g_app->m_appTitle.empty()) return g_app->m_appTitle;
  std::string title;
  if (!LoadResourceText(afxGetResourceHandle(), 0xE000, &title)) return {};
  return title;
}

int afxWinApp::Run() {
  // Idle starts true so that an empty queue at start-up gets an idle round before the first wait.
  // With no hooks, OnIdle(0) answers true and OnIdle(1) false, which clears idle and lets
  // PumpMessage wait.
  bool idle = true;
  long count = 0;
  for (;;) {
    MSG peek;
    while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(count++)) idle = false;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        count = 0;
      }
    } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

bool afxWinApp::OnIdle(long count) {
  // Count 0 asks for one more call so that count 1 gets to empty the temporary maps; after that
  // only the hooks can keep the idle round going.
  bool more = count < 1;
  if (count <= 0) {
    HWND main = GetMainWnd();
    if (main && ::IsWindowVisible(main)) {
      afxCallWndProc(m_pMainWnd, main, WM_IDLEUPDATECMDUI, 1, 0);
      afxWnd::SendMessageToDescendants(main, WM_IDLEUPDATECMDUI, 1, 0, true, true);
    }
  } else if (count == 1) {
    afxWnd::DeleteTempMap();
    afxDC::DeleteTempMap();
    afxGdiObject::DeleteTempMap();
  }
  if (RunIdleHooks(count)) more = true;
  return more;
}

int afxWinApp::ExitInstance() { return m_exitCode; }

bool afxWinApp::PumpMessage() {
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) {
    // When GetMessage gives up without WM_QUIT, the exit code keeps its earlier value.
    if (m_msgCur.message == WM_QUIT) m_exitCode = static_cast<int>(m_msgCur.wParam);
    return false;
  }
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return true;
}

bool afxWinApp::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd) {
    if (const afxMsgMapEntry* e = FindMessageEntry(msg->message)) {
      afxMsgCall call;
      call.message = msg->message;
      call.wParam = msg->wParam;
      call.lParam = msg->lParam;
      e->thunk(this, call);
      return true;
    }
    return false;
  }
  HWND main = GetMainWnd();
  if (afxWnd::WalkPreTranslateTree(main, msg)) return true;
  // Messages of other top-level windows (modeless dialogs) get a last look
  // from the main window (its accelerators).
  if (main && ::GetAncestor(msg->hwnd, GA_ROOT) != main) return m_pMainWnd->PreTranslateMessage(msg);
  return false;
}

bool afxWinApp::ProcessMessageFilter(int, MSG*) { return false; }

bool afxWinApp::IsIdleMessage(const MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    // A mouse move counts once per position and kind; the same point seen again would otherwise
    // restart idle work while the mouse rests.
    if (m_lastMouse == msg->pt && m_lastMouseMessage == msg->message) return false;
    m_lastMouse = msg->pt;
    m_lastMouseMessage = msg->message;
    return true;
  }
  return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

std::string afxWinApp::ProfilePath() const { return m_profileName.empty() ? "calvarin.ini" : m_profileName; }

bool afxWinApp::HasProfile() const {
  struct stat st {};
  const std::string path = ResolveProfilePath(ProfilePath().c_str());
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string afxWinApp::GetProfileString(const char* section, const char* entry, const char* defaultText) const {
  std::string path = ProfilePath();
  std::vector<char> buf(256);
  for (;;) {
    std::uint32_t n = GetPrivateProfileString(section, entry, defaultText ? defaultText : "", buf.data(),
                                              static_cast<std::uint32_t>(buf.size()), path.c_str());
    // A result that nearly fills the buffer may be cut short, so the read is repeated with four
    // times the room: 253 characters fit in 256, while 254 cause a retry with 1024. Growth ends at
    // 1 MiB, where the text is taken as it is.
    if (n + 2 < buf.size() || buf.size() >= (1u << 20)) return std::string(buf.data(), n);
    buf.resize(buf.size() * 4);
  }
}

int afxWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const {
  return GetPrivateProfileInt(section, entry, defaultValue, ProfilePath().c_str());
}

bool afxWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const {
  return WritePrivateProfileString(section, entry, value, ProfilePath().c_str()) != 0;
}

bool afxWinApp::WriteProfileInt(const char* section, const char* entry, int value) const {
  return WriteProfileString(section, entry, std::to_string(value).c_str());
}

bool afxWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd) {
  if (!pd) return false;
  if (!m_hDevNames) {
    PRINTDLG defaults;
    defaults.Flags = PD_RETURNDEFAULT;
    if (!PrintDlg(&defaults)) return false;
    m_hDevMode = defaults.hDevMode;
    m_hDevNames = defaults.hDevNames;
  }
  pd->hDevMode = m_hDevMode;
  pd->hDevNames = m_hDevNames;
  return true;
}

int afxWinApp::DoPrintDialog(PRINTDLG* pd) {
  if (!pd) return IDCANCEL;
  PRINTDLG defaults;
  (void)GetPrinterDeviceDefaults(&defaults);  // without a printer the dialog says so itself
  // The dialog works on copies: Cancel leaves the held settings alone.
  PRINTDLG run = *pd;
  run.hDevMode = nullptr;
  run.hDevNames = nullptr;
  if (m_hDevMode) {
    run.hDevMode = GlobalAlloc(GHND, GlobalSize(m_hDevMode));
    std::memcpy(GlobalLock(run.hDevMode), GlobalLock(m_hDevMode), GlobalSize(m_hDevMode));
    GlobalUnlock(run.hDevMode);
    GlobalUnlock(m_hDevMode);
  }
  if (!PrintDlg(&run)) {
    GlobalFree(run.hDevMode);
    return IDCANCEL;
  }
  // The old blocks go only now that the dialog has succeeded; pd then receives the new handles,
  // which stay owned by this object.
  GlobalFree(m_hDevMode);
  GlobalFree(m_hDevNames);
  m_hDevMode = run.hDevMode;
  m_hDevNames = run.hDevNames;
  pd->hDevMode = m_hDevMode;
  pd->hDevNames = m_hDevNames;
  pd->hDC = run.hDC;
  return IDOK;
}

bool afxWinApp::CreatePrinterDC(afxDC& dc) {
  PRINTDLG pd;
  if (!GetPrinterDeviceDefaults(&pd)) return false;
  const auto* names = static_cast<const char*>(GlobalLock(m_hDevNames));
  DEVNAMES header;
  // DEVNAMES holds character offsets from the start of its block, so the three names are read in
  // place and the block stays locked until CreateDC returns.
  std::memcpy(&header, names, sizeof header);
  DEVMODE dm;
  bool haveMode = m_hDevMode && GlobalSize(m_hDevMode) >= sizeof dm;
  if (haveMode) std::memcpy(&dm, GlobalLock(m_hDevMode), sizeof dm);
  bool ok = dc.CreateDC(names + header.wDriverOffset, names + header.wDeviceOffset, names + header.wOutputOffset,
                        haveMode ? &dm : nullptr);
  if (haveMode) GlobalUnlock(m_hDevMode);
  GlobalUnlock(m_hDevNames);
  return ok;
}

void afxWinApp::LoadStdProfileSettings(int max) {
  // At least 1, since 0 marks a list that was never loaded. Empty slots are dropped below, so
  // File1 and File3 alone become the first and second entries.
  m_recentMax = max < 1 ? 1 : max;
  m_recentFiles.clear();
  for (int i = 1; i <= m_recentMax; ++i) {
    std::string entry = GetProfileString("Recent File List", ("File" + std::to_string(i)).c_str(), "");
    if (!entry.empty()) m_recentFiles.push_back(entry);
  }
}

void afxWinApp::DoWaitCursor(int step) {
  HCURSOR wait = LoadCursor(nullptr, zbsResName(IDC_WAIT));
  if (step > 0) {
    // Only the outermost call saves the cursor; a nested one would save the hourglass itself.
    // After +1, +1, -1 the count is 1 and the hourglass stays; the next -1 restores.
    if (m_waitCount++ == 0) m_cursorBeforeWait = SetCursor(wait);
    else SetCursor(wait);
  } else if (step < 0) {
    if (m_waitCount == 0) return;
    if (--m_waitCount == 0) {
      SetCursor(m_cursorBeforeWait);
      m_cursorBeforeWait = nullptr;
    }
  } else if (m_waitCount > 0) {
    SetCursor(wait);
  }
}

void afxWinApp::AddToRecentFileList(const std::string& path) {
  if (path.empty()) return;
  // Without this load the first added path would overwrite the stored list.
  if (!m_recentMax) LoadStdProfileSettings();
  auto same = [&](const std::string& e) {
    return e.size() == path.size() && std::equal(e.begin(), e.end(), path.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  // With a, b, c, d held and a limit of 4, adding B removes b and gives B, a, c, d; adding e
  // instead gives e, a, b, c.
  std::erase_if(m_recentFiles, same);
  m_recentFiles.insert(m_recentFiles.begin(), path);
  if (static_cast<int>(m_recentFiles.size()) > m_recentMax) m_recentFiles.resize(static_cast<std::size_t>(m_recentMax));
  for (int i = 1; i <= m_recentMax; ++i) {
    std::size_t n = static_cast<std::size_t>(i - 1);
    // Slots past the end are written as null, which in the Win32 profile API removes the entry, so
    // no stale path returns at the next load.
    const char* value = n < m_recentFiles.size() ? m_recentFiles[n].c_str() : nullptr;
    (void)WriteProfileString("Recent File List", ("File" + std::to_string(i)).c_str(), value);  // the list in memory stays right
  }
}

void afxWinApp::UpdateRecentFileMenu(HMENU menu) const {
  // The first recent-file id marks the place and must already be in the menu; without it the menu
  // is left alone. Both branches below insert an item with that id again, so a later update finds
  // the place.
  int at = -1;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    if (::GetMenuItemID(menu, i) == ID_FILE_MRU_FILE1) at = i;
  if (at < 0) return;
  for (UINT id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + 16; ++id) (void)::DeleteMenu(menu, id, MF_BYCOMMAND);
  if (m_recentFiles.empty()) {
    ::InsertMenu(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
    return;
  }
  for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
    std::string text = "&" + std::to_string(i + 1) + " ";
    // A single & would mark a mnemonic, so a&b.txt as the first entry becomes &1 a&&b.txt.
    for (char c : m_recentFiles[i]) text += c == '&' ? std::string("&&") : std::string(1, c);
    ::InsertMenu(menu, static_cast<UINT>(at) + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                 ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text.c_str());
  }
}
