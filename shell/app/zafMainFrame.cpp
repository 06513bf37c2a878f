/*
 * Runs the program's main window: it keeps the menu, the hosted pane and the accelerators in step
 * with the current window and document, and handles commands, titles and closing. Activation
 * messages record what the window and the document each offer; the Choose methods then prefer the
 * window's offer, next the document's, last the default. Closing goes through the save question of
 * the file commands before documents are closed. The derived frame computes its placement before
 * the window exists, follows its normal rectangle while it moves, and writes that back as the
 * window is destroyed. It also spends menu and dialog idle time on pending calculations.
 */
#include "shell/app/zafMainFrame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "platform/afx/afxBars.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafPalette.h"
#include "shell/framework/zafResString.h"
#include "shell/framework/zafWindowObject.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdView.h"
#include "toolkit/zwdWindows.h"

namespace {

// One flag for the whole program, not one for each frame: the main frame's constructor sets it,
// and cascading or tiling clears it.
int g_formFramesMaximized = 0;

// The string ids of the frame's class name, its section and keys.
constexpr std::uint16_t kClassNameId = 10599;
constexpr std::uint16_t kPreferencesId = 10592;
// The order is x, y, width, height, maximised. It must match kKeys in RestorePlacement and
// SavePlacement, which walk both arrays with one index.
constexpr std::uint16_t kFrameKeyIds[5] = {10644, 10645, 10646, 10647, 10648};
constexpr char kDefaultClassName[] = "CLVRFRM98";
constexpr std::uint16_t kCloseCaptionId = 9003;
constexpr std::uint16_t kTitlePatternId = 10512;
// After the name of a return opened only to read.
constexpr char kReadOnlyMark[] = " (read-only)";

// A string that cannot be loaded comes back empty, so callers test for emptiness instead of a
// status.
std::string LoadResText(std::uint16_t id) {
  zafResString text;
  if (text.LoadString(id) != 0) return std::string();
  return text.GetText();
}

// The string of the id, or the fallback when the module has none.
std::string TextOr(std::uint16_t id, const char* fallback) {
  // An empty string in the module counts as a missing one and also gives the fallback.
  std::string text = LoadResText(id);
  return text.empty() ? std::string(fallback) : text;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// True for a control bar that is neither a toolbar nor a status bar; null gives false. The F6 key
// in PreTranslateMessage looks for its target with this.
bool IsBarWindow(afxWnd* w) {
  return w && w->IsKindOf(AFX_RUNTIME_CLASS(afxControlBar)) && !w->IsKindOf(AFX_RUNTIME_CLASS(afxToolBar)) &&
         !w->IsKindOf(AFX_RUNTIME_CLASS(afxStatusBar));
}

}  // namespace

void zafSetFormFramesMaximized(int on) { g_formFramesMaximized = on; }
int zafGetFormFramesMaximized() { return g_formFramesMaximized; }

// ---- The MDI frame -------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zafMDIFrameWnd, afxMDIFrameWnd)

AFX_BEGIN_MESSAGE_MAP(zafMDIFrameWnd, afxMDIFrameWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_ON_WM_SIZE()
AFX_ON_WM_ACTIVATE()
AFX_ON_WM_ACTIVATEAPP()
AFX_ON_WM_CLOSE()
AFX_ON_WM_ENTERIDLE()
AFX_ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
AFX_ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
AFX_ON_MESSAGE(WM_WININICHANGE, OnSettingsChange)
AFX_ON_MESSAGE(WM_SYSCOLORCHANGE, OnSettingsChange)
AFX_ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
AFX_ON_MESSAGE(WM_ENDSESSION, OnEndSession)
AFX_ON_MESSAGE(ZWM_ACTIVATEWINDOW, OnActivateWindow)
AFX_ON_MESSAGE(ZWM_FRAMEREQUEST, OnFrameRequest)
AFX_ON_MESSAGE(ZWM_TITLECHANGED, OnTitleChanged)
AFX_ON_MESSAGE(ZWM_BARSCHANGED, OnBarsChanged)
AFX_ON_MESSAGE(ZWM_ADDTOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_REMOVETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_ACTIVATETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_HIDETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_MENUCHANGE, OnMenuChange)
AFX_ON_COMMAND(kZafCloseAllCommand, OnCloseAll)
AFX_ON_UPDATE_COMMAND_UI(kZafCloseAllCommand, OnUpdateCloseAll)
AFX_END_MESSAGE_MAP()

zafMDIFrameWnd::zafMDIFrameWnd() = default;

zafMDIFrameWnd::~zafMDIFrameWnd() {
  // The frame owns the flyover and the default pane. The panes of windows and documents are
  // borrowed from their resources and are not deleted here.
  zwdFlyoverDelete(m_flyover);
  delete m_defaultPane;
}

void zafMDIFrameWnd::GetTitleText(zbsString& out) {
  std::string text;
  // A negative id means the frame has no title string, and the title is then empty.
  if (m_titleId >= 0) {
    // The program's own text, whichever module a running command made the
    // resource source (the filing commands make it the product's while they
    // save and rename the return).
    const afxWinApp* app = afxGetApp();
    // The order decides: the application's own module, then the current resource source, then the
    // open modules. The loop keeps the first text that is not empty and passes over null handles.
    std::vector<HINSTANCE> modules{app != nullptr ? app->m_instance : nullptr, afxGetResourceHandle()};
    for (HINSTANCE module : wrOpenModules()) modules.push_back(module);
    for (HINSTANCE module : modules)
      if (module != nullptr && text.empty()) (void)LoadResourceText(module, static_cast<std::uint32_t>(m_titleId), &text);
  }
  (void)out.SetText(text.c_str());  // no memory for the title: the frame keeps an empty one
}

bool zafMDIFrameWnd::CreateFrame(int titleId, UINT menuId, DWORD style, const RECT& rect, const char* className) {
  // Stored before GetTitleText, which reads it. WS_VISIBLE is taken out of the style below, so the
  // window is created hidden and whoever created it has to show it.
  m_titleId = titleId;
  zbsString title;
  GetTitleText(title);
  return Create(className, title.GetText(), style & ~WS_VISIBLE, rect, nullptr, menuId, 0, nullptr);
}

int zafMDIFrameWnd::OnCreate(CREATESTRUCT* cs) {
  if (afxFrameWnd::OnCreate(cs) != 0) return -1;
  // The menu the window was created with is what ChooseMenu falls back to. Recording it as the
  // menu set as well keeps ChooseMenu from setting it again before another one has been shown.
  m_defaultMenu = ::GetMenu(m_hWnd);
  m_menuSet = m_defaultMenu;
  if (!m_flyover) m_flyover = zwdFlyoverCreate(this);
  return 0;
}

void zafMDIFrameWnd::OnDestroy() {
  // With all offers cleared, the two Choose calls bring back the default menu and detach a
  // borrowed pane. Windows destroys a window's menu and its child windows along with it, so a
  // document's menu or pane still attached here would be lost to its owner.
  m_docResources = nullptr;
  m_docResourcesOwner = nullptr;
  m_winResources = nullptr;
  m_docPane = nullptr;
  m_winPane = nullptr;
  ChooseMenu();
  ChooseHostedPane();
  afxFrameWnd::OnDestroy();
}

void zafMDIFrameWnd::OnSize(UINT kind, int cx, int cy) {
  afxMDIFrameWnd::OnSize(kind, cx, cy);
  // The children lay themselves out again after the client area has its new size, hence after the
  // base call.
  SendMessage(ZWM_BARSCHANGED);
}

void zafMDIFrameWnd::ForgetFocusIfGone() {
  // The remembered window may have been destroyed while the frame was inactive, and its handle
  // must not get the focus then.
  if (m_focusOnDeactivate && !::IsWindow(m_focusOnDeactivate)) m_focusOnDeactivate = nullptr;
}

void zafMDIFrameWnd::OnActivate(UINT state, HWND, BOOL minimized) {
  Default();
  if (state != WA_INACTIVE) {
    // Without a current window no activation message would make the form's commands route again,
    // so the active child is told to activate itself.
    if (!m_currentWindow) ReturnToActiveChild();
    ForgetFocusIfGone();
    // A minimised frame leaves the focus alone; the handle stays remembered for the activation
    // that follows its restoring.
    if (!minimized && m_focusOnDeactivate) ::SetFocus(m_focusOnDeactivate);
  } else {
    HWND focus = ::GetFocus();
    // Only a focus inside this frame is remembered. When it already lies elsewhere, the earlier
    // handle is kept.
    if (focus && ::IsChild(m_hWnd, focus)) m_focusOnDeactivate = focus;
  }
}

void zafMDIFrameWnd::ReturnToActiveChild() {
  // Back from a window of its own that was current (the help window, a
  // dialog with a form): the active form window is current again, so that
  // its commands (Magnify) route to it without another form being opened.
  if (HWND child = MDIGetActive()) ::SendMessage(child, WM_NCACTIVATE, TRUE, 0);
}

// The same remembering and restoring of the focus as in OnActivate, for a switch between programs
// instead of between windows. Both share m_focusOnDeactivate.
void zafMDIFrameWnd::OnActivateApp(BOOL active) {
  Default();
  if (active) {
    ForgetFocusIfGone();
    if (!::IsIconic(m_hWnd) && m_focusOnDeactivate) ::SetFocus(m_focusOnDeactivate);
  } else {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus)) m_focusOnDeactivate = focus;
  }
}

LRESULT zafMDIFrameWnd::OnQueryNewPalette(WPARAM wParam, LPARAM) {
  LRESULT result = 0;
  // A true answer means the palette code dealt with the message and set the result; otherwise the
  // default handling decides.
  if (zafOnPaletteMessage(m_hWnd, WM_QUERYNEWPALETTE, wParam, &result)) return result;
  return Default();
}

LRESULT zafMDIFrameWnd::OnPaletteChanged(WPARAM wParam, LPARAM) {
  LRESULT result = 0;
  if (zafOnPaletteMessage(m_hWnd, WM_PALETTECHANGED, wParam, &result)) return result;
  return Default();
}

LRESULT zafMDIFrameWnd::OnSettingsChange(WPARAM wParam, LPARAM lParam) {
  // Two messages share this handler and its parameters do not tell them apart, so the number is
  // read from the message being handled. Only the settings message passes its lParam on.
  const MSG& msg = afxGetCurrentMessage();
  if (msg.message == WM_WININICHANGE)
    zwdSettingsChanged(WM_WININICHANGE, 0, lParam);
  else
    zwdSettingsChanged(WM_SYSCOLORCHANGE, 0, 0);
  (void)wParam;
  return Default();
}

// Asks the file commands whether the active return may close, which can offer to save it. Without
// an active document or without registered file commands there is nothing to ask and closing is
// allowed.
bool zafMDIFrameWnd::MayCloseDocument() {
  zafApp* app = GetAppObject();
  zafDocument* doc = app ? app->GetActiveDocument() : nullptr;
  zafFileIOBase* files = FindFileIO();
  if (!doc || !files) return true;
  zbsStatus status = 0;
  bool allowed = files->CloseDocument(&status, doc);
  // A cancelled question is the user's own answer and shows no message. Other failures are
  // reported, but the answer returned is still the one CloseDocument gave.
  if (status != 0 && status != zbs::kCancelled) files->ShowFileStatus(status, kCloseCaptionId);
  return allowed;
}

LRESULT zafMDIFrameWnd::OnQueryEndSession(WPARAM, LPARAM) {
  // A refusal by the default handling ends the matter before the user is asked about saving.
  if (Default() == 0) return 0;
  return MayCloseDocument() ? 1 : 0;
}

LRESULT zafMDIFrameWnd::OnEndSession(WPARAM wParam, LPARAM) {
  // A nonzero wParam means the session really ends. The save question was already put in
  // OnQueryEndSession, so the documents are closed here without asking, and before their frame is
  // destroyed.
  if (wParam) {
    if (zafApp* app = GetAppObject()) app->CloseAllDocuments();
    DestroyWindow();
    return 0;
  }
  return Default();
}

void zafMDIFrameWnd::OnClose() {
  if (!MayCloseDocument()) return;
  // Documents close while the frame still exists; the default handling of the message then
  // destroys the window.
  if (zafApp* app = GetAppObject()) app->CloseAllDocuments();
  Default();
}

void zafMDIFrameWnd::OnEnterIdle(UINT why, HWND who) {
  Default();
  // A modal dialog runs its own message loop, so the frame passes the idle moment on for the
  // dialog to refresh itself.
  if (why == MSGF_DIALOGBOX && who && ::IsWindow(who)) ::SendMessage(who, ZWM_IDLEREFRESH, 0, 0);
}

LRESULT zafMDIFrameWnd::OnTitleChanged(WPARAM, LPARAM) {
  zbsString title;
  GetTitleText(title);
  SetWindowText(title.GetText());
  return 0;
}

LRESULT zafMDIFrameWnd::OnBarsChanged(WPARAM, LPARAM) {
  if (!m_hWndMDIClient) return 0;
  // The handles are collected first because a child's answer to the message may reorder or destroy
  // windows, which would break a walk along the live chain. The IsWindow test skips those that
  // went meanwhile.
  std::vector<HWND> children;
  for (HWND c = ::GetTopWindow(m_hWndMDIClient); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children)
    if (::IsWindow(c)) ::SendMessage(c, ZWM_RELAYOUT, 0, 0);
  return 0;
}

LRESULT zafMDIFrameWnd::OnToolMessage(WPARAM wParam, LPARAM lParam) {
  return m_flyover ? zwdFlyoverMessage(m_flyover, afxGetCurrentMessage().message, wParam, lParam) : 0;
}

// ---- Frame resources ----

void zafMDIFrameWnd::ChooseMenu() {
  // The window's resources win only when they really hold a menu; a window that offers a pane or
  // accelerators alone leaves the document's menu showing.
  zafMenu* record = m_winResources && m_winResources->GetMenu() ? m_winResources : m_docResources;
  HMENU menu = record ? record->GetMenu() : nullptr;
  bool changed = false;
  if (menu) {
    // Compared with the menu last set, so that repeated activations neither set it again nor
    // redraw the bar.
    if (menu != m_menuSet) {
      MDISetMenu(menu, GetWindowMenuPopup(menu));
      m_menuSet = menu;
      changed = true;
    }
  } else if (m_defaultMenu && m_defaultMenu != m_menuSet) {
    MDISetMenu(m_defaultMenu, nullptr);
    m_menuSet = m_defaultMenu;
    changed = true;
  }
  // An MDI child that becomes active puts the frame's default menu back: the
  // menu chosen here is that default while it shows.
  if (m_menuSet) m_hMenuDefault = m_menuSet;
  if (changed && m_hWnd) ::DrawMenuBar(m_hWnd);
}

void zafMDIFrameWnd::ChooseHostedPane() {
  // The current window's pane goes before the document's, and that before the default. All three
  // may be null, and then the shown pane is just taken away.
  afxWnd* pane = m_winPane ? m_winPane : m_docPane ? m_docPane : m_defaultPane;
  if (pane == m_paneShown) return;
  afxWnd* old = m_paneShown;
  if (pane && pane->GetSafeHwnd() && m_hWnd) ::SetParent(pane->m_hWnd, m_hWnd);
  // The new pane appears only if the old one was visible or there was no old one with a window. A
  // pane that was hidden thus stays hidden when another takes its place.
  bool oldVisible = !old || !old->GetSafeHwnd() || old->IsWindowVisible();
  if (oldVisible) {
    if (old && old->GetSafeHwnd()) old->ShowWindow(SW_HIDE);
    if (pane && pane->GetSafeHwnd()) pane->ShowWindow(SW_SHOWNA);
  }
  if (old) {
    // The old pane is parted from the frame, not destroyed, because its owner may offer it again.
    // It leaves the command chain too, so it takes no more commands.
    if (old->GetSafeHwnd()) ::SetParent(old->m_hWnd, nullptr);
    m_chain.RemoveTarget(old);
  }
  if (pane) (void)m_chain.AddTarget(pane);  // a pane left out of the chain only shows, taking no commands
  m_paneShown = pane;
  if (zafApp* app = GetAppObject()) app->SetHostedPane(pane);
  if (m_hWnd) RecalcLayout();
}

// Takes the shown pane away but leaves the recorded offers as they are, so a later
// ChooseHostedPane can bring the same pane back.
void zafMDIFrameWnd::RemoveHostedPane() {
  afxWnd* old = m_paneShown;
  if (!old) return;
  if (old->GetSafeHwnd()) {
    if (old->IsWindowVisible()) old->ShowWindow(SW_HIDE);
    ::SetParent(old->m_hWnd, nullptr);
  }
  m_chain.RemoveTarget(old);
  m_paneShown = nullptr;
  if (zafApp* app = GetAppObject()) app->SetHostedPane(nullptr);
  RecalcLayout();
}

void zafMDIFrameWnd::ChooseAccelerators() {
  // The first id that is not kZafNoAccelerators wins: with none for the window, 200 for the
  // document and 100 as default, 200 is loaded.
  std::uint16_t id = m_winAccel != kZafNoAccelerators   ? m_winAccel
                     : m_docAccel != kZafNoAccelerators ? m_docAccel
                                                        : m_defaultAccel;
  // With no id from any source the table already loaded stays in use.
  if (id == kZafNoAccelerators || id == m_loadedAccel) return;
  zafApp* app = GetAppObject();
  HINSTANCE module = app ? app->GetResourceHandle() : afxGetResourceHandle();
  zwdResourceModuleGuard guard(module);
  HACCEL table = ::LoadAccelerators(module, id);
  // The new table is loaded before the old one is destroyed, so a failed load leaves the frame
  // with working accelerators and m_loadedAccel unchanged.
  if (!table) return;
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = table;
  m_loadedAccel = id;
}

void zafMDIFrameWnd::SetDefaultAccelId(std::uint16_t id) {
  m_defaultAccel = id;
  ChooseAccelerators();
}

LRESULT zafMDIFrameWnd::OnActivateWindow(WPARAM wParam, LPARAM lParam) {
  // A nonzero wParam says that the record's window or document becomes current, zero that it is
  // left. The message updates the recorded offers first and chooses among them at the end.
  auto* record = reinterpret_cast<zafActivation*>(lParam);
  if (!record) return 0;
  // The current window going while the frame is active (a window of its
  // own closed or was left for the frame) hands over to the active child.
  const bool left = !wParam && record->window && record->window == m_currentWindow;
  // A destructor does the handover so that it runs on every return below, after the state is
  // settled. It acts only if no other window became current and the frame itself is the active
  // window.
  struct Handover {
    zafMDIFrameWnd* frame;
    bool left;
    ~Handover() {
      if (left && !frame->m_currentWindow && ::GetActiveWindow() == frame->m_hWnd) frame->ReturnToActiveChild();
    }
  } handover{this, left};
  zafApp* app = GetAppObject();
  zafDocument* current = app ? app->GetActiveDocument() : nullptr;
  // Menu, pane and accelerators of a document change together; null resources clear all of them.
  // The owner is kept only along with resources, so that a document which is no longer current can
  // still be recognised when it leaves.
  auto takeDocument = [this](zafMenu* resources, zafDocument* owner = nullptr) {
    m_docResources = resources;
    m_docResourcesOwner = resources != nullptr ? owner : nullptr;
    m_docPane = resources ? resources->GetHostedPane() : nullptr;
    m_docAccel = resources ? resources->GetAccelId() : kZafNoAccelerators;
  };
  // The same for the window's offers; a null window, or one without resources, clears them and
  // lets the document's show through.
  auto takeWindow = [this](zafWindowObject* window) {
    zafMenu* resources = window ? window->GetFrameResources() : nullptr;
    m_winResources = resources;
    m_winPane = resources ? resources->GetHostedPane() : nullptr;
    m_winAccel = resources ? resources->GetAccelId() : kZafNoAccelerators;
  };
  if (wParam) {
    // a window object answers its activation itself; nothing for the frame to tell
    if (m_currentWindow && m_currentWindow != record->window) (void)m_currentWindow->SetActiveSelf(0);
    // A window of no document (a dialog, a tool window) leaves the current
    // document, and the menu it gave, as they are.
    if (current && record->document && current != record->document) {
      // The old document is deactivated before the new one is activated, and the new one's answer
      // to Activate supplies the resources.
      current->Activate(false);
      takeDocument(nullptr);
    }
    if (record->document && record->document != current)
      takeDocument(record->document->Activate(true), record->document);
    if (record->window && record->window != m_currentWindow) takeWindow(record->window);
    m_currentWindow = record->window;
  } else {
    if (record->window && record->window == m_currentWindow) {
      (void)m_currentWindow->SetActiveSelf(0);  // as above
      // Cleared only when the window being left is the current one. A late message from a window
      // already replaced changes nothing about its successor.
      m_currentWindow = nullptr;
      takeWindow(nullptr);
    }
    if (record->document && record->document == current) {
      current->Activate(false);
      takeDocument(nullptr);
    } else if (record->document && record->document == m_docResourcesOwner) {
      takeDocument(nullptr);  // a document no longer current takes its menu with it
    }
    // Without this flag the offers are updated but what is on the screen stays until a later
    // message chooses again.
    if (!record->activateDocument) return 0;
  }
  // Resources named in the record override what the steps above took. They are recorded without an
  // owner, so no document's leaving matches them by ownership.
  if (record->resources) takeDocument(record->resources);
  // Reads the window's resources again even if it was current already, for a window whose offers
  // have changed.
  if (record->setWindow) takeWindow(record->window);
  ChooseMenu();
  ChooseHostedPane();
  ChooseAccelerators();
  return 0;
}

LRESULT zafMDIFrameWnd::OnMenuChange(WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<zafMenu*>(lParam);
  if (wParam == 0) {
    if (record && record->GetMenu()) {
      // A menu handed over directly is shown without going through the order of ChooseMenu.
      // Recording it in m_menuSet lets the next ChooseMenu see that another menu is up.
      MDISetMenu(record->GetMenu(), GetWindowMenuPopup(record->GetMenu()));
      ::DrawMenuBar(m_hWnd);
      m_menuSet = record->GetMenu();
    } else {
      ChooseMenu();
    }
    return 0;
  }
  // With wParam 1 a null record takes the hosted pane away and any other record brings it back.
  // The answer is 1 when the request fitted the present state, else 0.
  if (wParam == 1 && !record && m_paneShown) {
    RemoveHostedPane();
    return 1;
  }
  if (wParam == 1 && record && !m_paneShown) {
    ChooseHostedPane();
    return 1;
  }
  return 0;
}

// ---- Frame requests ----

LRESULT zafMDIFrameWnd::OnFrameRequest(WPARAM, LPARAM lParam) {
  // The status is kept because the message itself can only answer 1 for success or 0 for failure.
  m_lastRequestStatus = zwdPlaceRequestedFrame(reinterpret_cast<zafFrameRequest*>(lParam), this, this);
  return m_lastRequestStatus == 0 ? 1 : 0;
}

// ---- Routing ----

bool zafMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The first taker ends the routing: the active document, then the hosted pane's chain, then the
  // frame's own targets, and last the base frame.
  if (zwdRouteToActiveDocument(id, code, extra, handlerInfo)) return true;
  if (m_chain.OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo)) return true;
  return afxMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

bool zafMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  // The flyover sees mouse and key messages before they are translated; relaying does not consume
  // them.
  if (m_flyover && ((msg->message >= WM_MOUSEFIRST && msg->message <= WM_MBUTTONDBLCLK) ||
                    (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) || msg->message == WM_NCMOUSEMOVE))
    zwdFlyoverRelay(m_flyover, *msg);
  zafApp* app = GetAppObject();
  if (msg->message == WM_KEYDOWN && app &&
      app->IsPlainF6Key(static_cast<UINT>(msg->wParam), (::GetKeyState(VK_SHIFT) & 0x8000) != 0,
                        (::GetKeyState(VK_CONTROL) & 0x8000) != 0)) {
    // Plain F6 moves the focus to the topmost visible bar that IsBarWindow accepts. When there is
    // none, the key goes on to the normal handling.
    for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      afxWnd* w = FromHandlePermanent(c);
      if (IsBarWindow(w) && ::IsWindowVisible(c)) {
        ::SetFocus(c);
        return true;
      }
    }
  }
  return afxMDIFrameWnd::PreTranslateMessage(msg);
}

// ---- Close all ----

void zafMDIFrameWnd::CloseChildren(HWND stop) {
  // A child that refuses stays active: the walk ends there rather than
  // asking it again.
  for (HWND child = MDIGetActive(); child && child != stop; child = MDIGetActive()) {
    // A nonzero answer to WM_CLOSE ends the walk as well. The active child is asked for anew each
    // round, since closing one activates another.
    if (::SendMessage(child, WM_CLOSE, 0, 0) != 0) break;
    if (::IsWindow(child) && MDIGetActive() == child) break;
  }
}

void zafMDIFrameWnd::OnCloseAll() { CloseChildren(nullptr); }

void zafMDIFrameWnd::OnUpdateCloseAll(afxCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// ---- Placement ----

zafPlacementResult zafComputePlacement(const zafPlacement& saved, const RECT& workArea, int cx, int cy) {
  // Takes the saved placement if it is usable, else works out a tall window centred in the work
  // area. cx and cy are the thicknesses of the frame's border.
  zafPlacementResult result;
  RECT wanted{saved.x, saved.y, saved.x + saved.width, saved.y + saved.height};
  // Missing settings read as 0, so requiring values above 0 tells a first start from a saved one.
  // A rectangle reaching even partly outside the work area is dropped too, as after a change to a
  // smaller screen.
  bool valid = saved.x > 0 && saved.y > 0 && saved.width > 0 && saved.height > 0 && wanted.left >= workArea.left &&
               wanted.top >= workArea.top && wanted.right <= workArea.right && wanted.bottom <= workArea.bottom;
  if (valid) {
    result.rect = wanted;
    result.maximize = saved.maximized != 0;
    result.saved = true;
    return result;
  }
  // With a work area of 1920 by 1040 from 0,0 and borders of 4, the bounds are 5, 5, 1915 and
  // 1035. W is 808, so width is 803 and left is 5 + 1107 / 2 = 558.
  const int L = workArea.left + 5, T = workArea.top + 5, R = workArea.right - 5, B = workArea.bottom - 5;
  // A work area of about 800 by 600 or less starts maximised; the rectangle computed below is then
  // the one the window returns to.
  result.maximize = R - L <= 800 || B - T <= 600;
  const int W = std::min(800 + 2 * cx, R);
  const int H = std::min(600 + 2 * cy, B);
  const int L0 = std::max(L, 0), T0 = std::max(T, 0);
  const int left = L + std::max(0, (L0 - W - L + R) / 2);
  const int width = W - L0;
  int top = T;
  int height = B - T;
  if (H - T0 < B - T) {
    // The height is at least five quarters of the width. In the example h is max(603, 1003) =
    // 1003, below the 1030 available, so top becomes 5 + 27 / 2 = 18. If h does not fit, the full
    // height is kept.
    int h = std::max(H - T0, width * 5 / 4);
    if (h < B - T) {
      height = h;
      top += std::max(0, (B - T - height) / 2);
    }
  }
  result.rect = RECT{left, top, left + width, top + height};
  return result;
}

// ---- The main frame ---------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zafMainFrame, zafMDIFrameWnd)

AFX_BEGIN_MESSAGE_MAP(zafMainFrame, zafMDIFrameWnd)
AFX_ON_WM_MOVE()
AFX_ON_WM_SIZE()
AFX_ON_WM_DESTROY()
AFX_ON_WM_ENTERIDLE()
AFX_END_MESSAGE_MAP()

zafMainFrame::zafMainFrame(int formsMaximized) { zafSetFormFramesMaximized(formsMaximized); }

zafMainFrame::~zafMainFrame() = default;

bool zafMainFrame::CreateFrame(int titleId, UINT menuId, DWORD style, const RECT& rect, const char* className) {
  // Declared outside the block because className may point into it until the base class has
  // created the window.
  std::string own;
  if (!className) {
    own = TextOr(kClassNameId, kDefaultClassName);
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_icon = ::LoadIcon(afxGetResourceHandle(), zbsResName(std::uint16_t{1}));
    wc.hIcon = m_icon;
    wc.lpszClassName = own.c_str();
    // Remembered so that PostNcDestroy unregisters only a class registered here. If registration
    // fails, className stays null for the base call and the icon is given back at once.
    m_registered = ::RegisterClass(&wc) != 0;
    if (m_registered) {
      className = own.c_str();
    } else if (m_icon) {
      ::DestroyIcon(m_icon);
      m_icon = nullptr;
    }
  }
  RECT r = rect;
  // Replaces the caller's rectangle and may add WS_MAXIMIZE, so it has to run before the window is
  // created.
  RestorePlacement(&r, &style);
  style |= WS_HSCROLL | WS_VSCROLL;
  return zafMDIFrameWnd::CreateFrame(titleId, menuId, style, r, className);
}

void zafMainFrame::RestorePlacement(RECT* rect, DWORD* style) {
  afxWinApp* app = afxGetApp();
  std::string section = TextOr(kPreferencesId, "Preferences");
  static const char* const kKeys[5] = {"FrameX", "FrameY", "FrameW", "FrameH", "FrameM"};
  int values[5] = {};
  for (int i = 0; i < 5; ++i) {
    std::string key = TextOr(kFrameKeyIds[i], kKeys[i]);
    // The default of 0 is what zafComputePlacement takes for "nothing saved".
    values[i] = app ? app->GetProfileInt(section.c_str(), key.c_str(), 0) : 0;
  }
  RECT work;
  GetWorkArea(&work);
  zafPlacement saved{values[0], values[1], values[2], values[3], values[4]};
  zafPlacementResult placed =
      zafComputePlacement(saved, work, ::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  *rect = placed.rect;
  // Set even when the frame starts maximised: if it is never restored, SavePlacement still has a
  // normal rectangle to write.
  m_kept = placed.rect;
  if (placed.maximize) {
    *style |= WS_MAXIMIZE;
    // A saved maximised state overrides the show command. A merely computed one does so only for a
    // normal start, so a start asked to be minimised stays that way.
    if (app && (placed.saved || app->m_nCmdShow == SW_SHOWNORMAL)) app->m_nCmdShow = SW_SHOWMAXIMIZED;
  }
}

void zafMainFrame::SavePlacement() {
  afxWinApp* app = afxGetApp();
  // A start without the program INI writes no INI of its own.
  if (!app || !m_hWnd || !app->HasProfile()) return;
  // A run nobody watches keeps the placement the user's own session left:
  // its window was never placed by the user.
  if (const auto* tax = dynamic_cast<const ztfApp*>(app); tax != nullptr && tax->IsUnattended()) return;
  std::string section = TextOr(kPreferencesId, "Preferences");
  static const char* const kKeys[5] = {"FrameX", "FrameY", "FrameW", "FrameH", "FrameM"};
  // m_kept is the normal rectangle, not the present one. A maximised frame whose normal place is
  // 100,50 to 900,650 is written as 100, 50, 800, 600 and 1.
  const int values[5] = {m_kept.left, m_kept.top, Width(m_kept), Height(m_kept), ::IsZoomed(m_hWnd) ? 1 : 0};
  // The maximised state first, then the normal rectangle.
  for (int i : {4, 0, 1, 2, 3}) {
    std::string key = TextOr(kFrameKeyIds[i], kKeys[i]);
    (void)app->WriteProfileInt(section.c_str(), key.c_str(), values[i]);
  }
}

void zafMainFrame::OnMove(int, int) {
  Default();
  // Minimised and maximised positions are left out, so m_kept always holds a rectangle the frame
  // can be restored to.
  if (!::IsIconic(m_hWnd) && !::IsZoomed(m_hWnd)) ::GetWindowRect(m_hWnd, &m_kept);
}

void zafMainFrame::OnSize(UINT kind, int cx, int cy) {
  zafMDIFrameWnd::OnSize(kind, cx, cy);
  if (kind == SIZE_RESTORED) ::GetWindowRect(m_hWnd, &m_kept);
}

void zafMainFrame::OnDestroy() {
  // Before the base class takes the frame apart, since saving needs the window handle to ask
  // whether it is maximised.
  SavePlacement();
  zafMDIFrameWnd::OnDestroy();
}

void zafMainFrame::PostNcDestroy() {
  // Windows unregisters a class only when no window of it is left, so this waits until the frame's
  // window is gone. The name is looked up again and must come out as it did in CreateFrame.
  if (m_registered) {
    (void)::UnregisterClass(TextOr(kClassNameId, kDefaultClassName).c_str());
    m_registered = false;
  }
  if (m_icon) {
    ::DestroyIcon(m_icon);
    m_icon = nullptr;
  }
  zafMDIFrameWnd::PostNcDestroy();
}

void zafMainFrame::OnEnterIdle(UINT why, HWND who) {
  zafMDIFrameWnd::OnEnterIdle(why, who);
  ztfApp* app = GetTaxApp();
  if (!app || !app->IsIdleEnabled()) return;
  // A dialog that is not yet visible gets no calculation, so that its appearing is not held up.
  bool dialogIdle = why == MSGF_DIALOGBOX && who && ::IsWindowVisible(who);
  if (why != MSGF_MENU && !dialogIdle) return;
  zCalcQueue* queue = app->GetCalcQueue();
  // The conditions are read again on each round, so waiting user input or a switched-off idle
  // state stops the work between two steps.
  while (app->IsIdleEnabled() && queue != nullptr && queue->CountPending(nullptr) != 0 && !UserInputPending()) {
    zbsStatus status = 0;
    bool pending = CalcRunPending(&status, 0);
    // An error or a report of nothing pending ends the loop even if the queue still counts
    // entries; otherwise it could spin here.
    if (status != 0 || !pending) break;
  }
}

void zafMainFrame::FormatTitle(zbsString& out, const char* pattern) {
  zbsString title;
  zafMDIFrameWnd::GetTitleText(title);
  ztfApp* app = GetTaxApp();
  zafDocument* doc = app ? app->GetActiveTaxDocument() : nullptr;
  // An empty name also stands for no document, so the test for it below keeps a null document from
  // being used.
  std::string name = doc ? doc->GetFileName() : std::string();
  // A return another program holds, open here only to read, says so.
  if (!name.empty() && doc->IsOpenedReadOnly()) name += kReadOnlyMark;
  // Without a named return or a pattern the program's title stands alone.
  if (name.empty() || !pattern || !*pattern) {
    (void)out.SetText(title.GetText());  // no memory for the title: the frame keeps an empty one
    return;
  }
  std::string text = pattern;
  // The pattern "%2 - %1" with the title "Tax" and a return a.tax open only to read gives "Tax -
  // a.tax (read-only)". Only the first place of each mark is filled.
  if (auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
  if (auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, title.GetText());
  (void)out.SetText(text.c_str());  // as above
}

// A missing pattern string loads as empty, which FormatTitle treats as no pattern.
void zafMainFrame::GetTitleText(zbsString& out) { FormatTitle(out, LoadResText(kTitlePatternId).c_str()); }

void zafMainFrame::Cascade() {
  zafSetFormFramesMaximized(0);
  bool maximized = false;
  // A maximised child is restored first, since the cascade gives every window a normal size.
  if (HWND active = MDIGetActive(&maximized); active && maximized) MDIRestore(active);
  RECT client;
  ::GetClientRect(m_hWndMDIClient, &client);
  const int f = ::GetSystemMetrics(SM_CYFRAME);
  const int s = ::GetSystemMetrics(SM_CYCAPTION) + f;
  // The number of caption heights that fit into the client area. With a height of 600, a caption
  // of 19 and a border of 4, s is 23 and k is 26.
  const int k = s > 0 ? Height(client) / s : 0;
  std::vector<HWND> children;
  for (HWND c = ::GetTopWindow(m_hWndMDIClient); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  int n = 0;
  // The list runs from the topmost window down, so walking it backwards puts the topmost lowest on
  // the screen and leaves the captions of those behind it visible.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    HWND c = *it;
    // Skipped windows do not advance n, so they leave no gap in the cascade.
    if (::IsIconic(c) || ::GetWindowTextLength(c) == 0) continue;
    // The steps start over after half of k: in the example at 4, 27, 50 and so on, with the
    // fourteenth window at 4 again. The test for 0 avoids a division by zero in a very low client
    // area.
    const int y = k / 2 == 0 ? f : f + s * (n % (k / 2));
    const int width = std::min(Width(client), 640);
    ::SetWindowPos(c, nullptr, client.left, y, width, client.bottom - y, SWP_NOZORDER | SWP_NOACTIVATE);
    ++n;
  }
}

bool zafMainFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // Only a plain command is acted on; a call that carries extra data or asks for handler
  // information goes straight to the normal routing.
  if (code == CN_COMMAND && !extra && !handlerInfo) {
    if (id == ID_WINDOW_CASCADE) {
      Cascade();
      return true;
    }
    // Tiling clears the flag here but is not consumed: the routing below still has to carry the
    // command out.
    if (id == ID_WINDOW_TILE_HORZ || id == ID_WINDOW_TILE_VERT) zafSetFormFramesMaximized(0);
  }
  return zafMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}
