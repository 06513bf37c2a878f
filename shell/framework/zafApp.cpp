/*
 * Holds the application object and its lists of documents, windows and command targets. Commands
 * are offered to the targets first and reach the base application only when no target takes them.
 * Documents left at the end are deleted here, by CloseAllDocuments after a Close or by
 * ExitInstance without one, while windows are only listed and never deleted.
 */
#include "shell/framework/zafApp.h"

#include <algorithm>
#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxFrame.h"
#include "platform/winctl/winctl.h"
#include "platform/winini/profile.h"
#include "shell/framework/status.h"
#include "shell/framework/zafResString.h"

namespace {
zafApp* g_appObject = nullptr;

}  // namespace

zafApp* GetAppObject() { return g_appObject; }

zafApp::zafApp() { g_appObject = this; }

zafApp::~zafApp() {
  CloseAllDocuments();
  // ExitInstance may have cleared the pointer already, and a later application object may have
  // replaced it; that one must stay.
  if (g_appObject == this) g_appObject = nullptr;
}

bool zafApp::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo)) return true;
  return afxWinApp::OnCmdMsg(id, code, extra, handlerInfo);
}

int zafApp::ExitInstance() {
  const int code = afxWinApp::ExitInstance();
  // A document leaves the list as it goes, so each is taken off first.
  while (!m_documents.empty()) {
    zafDocument* doc = m_documents.back();
    m_documents.pop_back();
    if (m_current == doc) m_current = nullptr;
    delete doc;
  }
  m_current = nullptr;
  m_targets.RemoveTarget(nullptr);
  if (g_appObject == this) g_appObject = nullptr;
  return code;
}

void zafApp::ShowMainWindow() {
  if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd()) return;
  if (auto* frame = dynamic_cast<afxFrameWnd*>(m_pMainWnd)) frame->RecalcLayout();
  m_pMainWnd->ShowWindow(m_nCmdShow);
  m_pMainWnd->UpdateWindow();
}

bool zafApp::GetRecentFileName(std::string* name, UINT commandId) const {
  // The ids are unsigned, so a smaller one would wrap round to a huge index. ID_FILE_MRU_FILE1
  // itself gives index 0.
  if (commandId < ID_FILE_MRU_FILE1) return false;
  const std::size_t index = commandId - ID_FILE_MRU_FILE1;
  if (index >= m_recentFiles.size()) return false;
  *name = m_recentFiles[index];
  return true;
}

zbsStatus zafApp::RegisterWindow(afxWnd* window) {
  if (zbsStatus s = zbs::Try([&] { m_windows.push_back(window); })) return s;
  return 0;
}

void zafApp::UnregisterWindow(afxWnd* window) {
  auto it = std::find(m_windows.begin(), m_windows.end(), window);
  if (it != m_windows.end()) m_windows.erase(it);
}

void zafApp::BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam, int post) {
  // A window handler may register or unregister windows: walk a copy.
  std::vector<afxWnd*> windows = m_windows;
  for (afxWnd* w : windows) {
    // A handler called earlier in this walk may have unregistered and destroyed this window, so
    // the pointer is looked up in the live list before it is used. A window registered during the
    // walk does not get the message.
    if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end()) continue;
    HWND hwnd = w ? w->GetSafeHwnd() : nullptr;
    if (!hwnd) continue;
    if (post) PostMessage(hwnd, message, wParam, lParam);
    else SendMessage(hwnd, message, wParam, lParam);
  }
}

zbsStatus zafApp::AddDocument(zafDocument* document) {
  if (zbsStatus s = zbs::Try([&] { m_documents.push_back(document); })) return s;
  return 0;
}

void zafApp::RemoveDocument(zafDocument* document) {
  auto it = std::find(m_documents.begin(), m_documents.end(), document);
  if (it != m_documents.end()) m_documents.erase(it);
  if (m_current == document) m_current = nullptr;
}

void zafApp::CloseAllDocuments() {
  while (!m_documents.empty()) {
    zafDocument* doc = m_documents.back();
    // Taken off before Close, so a RemoveDocument call made while it closes finds nothing to
    // erase, and the same document is not met twice.
    m_documents.pop_back();
    if (m_current == doc) m_current = nullptr;
    doc->Close(0);
    delete doc;
  }
}

bool zafApp::IsPlainF6Key(UINT key, bool shiftDown, bool ctrlDown) const {
  // 117 is 0x75, the virtual key code of F6. The Alt key is not looked at.
  return key == 117 && !shiftDown && !ctrlDown;
}

// Finds the state by running the ordinary menu update on a throwaway menu with this one command,
// then reading the item back. The item starts grayed, so a command the update leaves untouched
// counts as disabled.
bool zafApp::IsCommandEnabled(UINT id) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return false;
  bool enabled = false;
  if (AppendMenu(menu, MF_STRING | MF_GRAYED, id, "command")) {
    afxWnd* main = afxGetMainWnd();
    afxUpdateMenuPopup(main ? static_cast<afxCmdTarget*>(main) : this, menu, false);
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    enabled = state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
  }
  DestroyMenu(menu);
  return enabled;
}

namespace {
zafRelayMaker& RelayMaker() {
  // Being local, the maker is constructed on first use, so it can be installed even from another
  // file's static initialisation.
  static zafRelayMaker maker;
  return maker;
}
}  // namespace

void zafSetRelayMaker(zafRelayMaker maker) { RelayMaker() = std::move(maker); }

bool zafHasRelayMaker() { return static_cast<bool>(RelayMaker()); }

std::unique_ptr<zafMessageRelay> zafMakeRelay(HWND dialog) {
  // An empty maker is not called; the answer is then null.
  return RelayMaker() ? RelayMaker()(dialog) : nullptr;
}

bool zafApp::ProcessMessageFilter(int code, MSG* msg) {
  if (m_relay && m_relayDialog && msg) {
    UINT m = msg->message;
    // The ranges cover the mouse messages from WM_MOUSEMOVE and the key messages from WM_KEYDOWN;
    // the mouse wheel, 0x20A, lies just outside.
    bool input = (m >= 0x200 && m <= 0x209) || (m >= 0x100 && m <= 0x108) || m == WM_NCMOUSEMOVE;
    // The relay only gets to see the message: the base filter below still handles it and decides
    // the result.
    if (input && (msg->hwnd == m_relayDialog || IsChild(m_relayDialog, msg->hwnd))) m_relay->RelayEvent(*msg);
  }
  return afxWinApp::ProcessMessageFilter(code, msg);
}
