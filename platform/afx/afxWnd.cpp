/*
 * Connects window handles to framework objects and routes window messages to the objects'
 * handlers. SubclassWindow enters an object in the permanent table and installs FrameworkProc,
 * which looks the object up and goes through afxCallWndProc to WindowProc; OnWndMsg tries
 * commands, notifications, map entries and reflection before the default procedure runs. Handles
 * without an object can get a temporary wrapper, which is not in that table and lives until
 * DeleteTempMap. The message in progress and the object waiting for its window are file-level
 * state, saved and restored around nested calls. WM_NCDESTROY ends the tie between object and
 * handle.
 */
#include "platform/afx/afxWnd.h"

#include <cstdio>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "foundation/slotcache.h"
#include "platform/afx/afxWinApp.h"

AFX_IMPLEMENT_DYNCREATE(afxWnd, afxCmdTarget)

AFX_BEGIN_MESSAGE_MAP(afxWnd, afxCmdTarget)
AFX_END_MESSAGE_MAP()

namespace {

// The windows attached to their handles. Messages ask for a handle's
// window at every turn, so the last answer of each slot is kept, "none" as
// well.
using PermanentTable = zbsCachedTable<HWND, afxWnd*, 1024>;

PermanentTable& Permanent() {
  static PermanentTable table;
  return table;
}

std::unordered_map<HWND, std::unique_ptr<afxWnd>>& Temporary() {
  static std::unordered_map<HWND, std::unique_ptr<afxWnd>> map;
  return map;
}

MSG g_current;
afxWnd* g_creating = nullptr;
afxExceptionHook g_exceptionHook = nullptr;

LRESULT FrameworkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  afxWnd* wnd = afxWnd::FromHandlePermanent(hwnd);
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);
  return afxCallWndProc(wnd, hwnd, message, wParam, lParam);
}

// A command's enabled state as its update handler leaves it.
class EnableProbe : public afxCmdUI {
 public:
  bool enabled = true;
  void Enable(bool on) override {
    enabled = on;
    m_bEnableChanged = true;
  }
  void SetCheck(int) override {}
  void SetRadio(bool) override {}
  void SetText(const char*) override {}
};

}  // namespace

const MSG& afxGetCurrentMessage() { return g_current; }

LRESULT afxCallWndProc(afxWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can send messages that come back through here, so the outer message is kept on the
  // stack and put back on return and after a caught afxException.
  MSG saved = g_current;
  g_current.hwnd = hwnd;
  g_current.message = message;
  g_current.wParam = wParam;
  g_current.lParam = lParam;
  LRESULT result = 0;
  try {
    if (message == WM_NCDESTROY) {
      // The object may delete itself here: nothing of it is used afterwards.
      wnd->OnNcDestroy();
    } else {
      result = wnd->WindowProc(message, wParam, lParam);
    }
  } catch (const afxException& e) {
    const MSG failed = g_current;
    g_current = saved;
    if (g_exceptionHook)
      g_exceptionHook(e, failed);
    else
      std::fprintf(stderr, "calvarin: message 0x%04x: %s\n", message, e.What());
    // -1 makes the creation of the window fail. A failed paint is validated below, since an area
    // left invalid would bring WM_PAINT back again and again.
    if (message == WM_CREATE) return -1;
    if (message == WM_PAINT && ::IsWindow(hwnd)) ::ValidateRect(hwnd, nullptr);
    return 0;
  }
  g_current = saved;
  return result;
}

afxExceptionHook afxSetExceptionHook(afxExceptionHook hook) {
  afxExceptionHook previous = g_exceptionHook;
  g_exceptionHook = hook;
  return previous;
}

const char* afxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  // Each name sits in its own heap string so that the pointers handed out earlier stay valid when
  // the vector grows.
  static std::vector<std::unique_ptr<std::string>> names;
  char buf[128];
  // Style and handles are spelt into the name, so equal arguments share one class and different
  // ones get their own.
  std::snprintf(buf, sizeof buf, "afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  // The class may have gone (the window system was reset): register again.
  WNDCLASS existing;
  if (!::GetClassInfo(buf, &existing)) {
    WNDCLASS wc;
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = buf;
    if (!::RegisterClass(&wc)) return nullptr;
  }
  for (const auto& n : names)
    if (*n == buf) return n->c_str();
  names.push_back(std::make_unique<std::string>(buf));
  return names.back()->c_str();
}

afxWnd::~afxWnd() {
  // A temporary wrapper fails this test and leaves its window alone. The object lets go of the
  // handle before DestroyWindow, so the messages of destruction do not reach an object already in
  // its destructor.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_subclassed ? UnsubclassWindow() : Detach();
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  }
}

afxWnd* afxWnd::FromHandlePermanent(HWND hwnd) {
  afxWnd* const* wnd = Permanent().Find(hwnd);
  return wnd ? *wnd : nullptr;
}

// Answers null only for a null handle; whether the window exists is not checked. A wrapper made
// here goes at the next DeleteTempMap, which the idle loop calls, so the pointer must not be kept
// across messages.
afxWnd* afxWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (afxWnd* w = FromHandlePermanent(hwnd)) return w;
  auto& temp = Temporary();
  auto it = temp.find(hwnd);
  if (it != temp.end()) return it->second.get();
  std::unique_ptr<afxWnd> w;
  try {
    w = std::make_unique<afxWnd>();
  } catch (const std::bad_alloc&) {
    afxThrowMemoryException();
  }
  w->m_hWnd = hwnd;
  afxWnd* raw = w.get();
  temp.emplace(hwnd, std::move(w));
  return raw;
}

void afxWnd::DeleteTempMap() {
  // The map is moved out first, so Temporary is already empty when the wrappers are destroyed with
  // temp. The clear is needed because a moved-from map may still hold entries.
  auto temp = std::move(Temporary());
  Temporary().clear();
  for (auto& [h, w] : temp) w->m_hWnd = nullptr;  // never destroys the window
}

bool afxWnd::Attach(HWND hwnd) {
  if (!::IsWindow(hwnd) || m_hWnd || FromHandlePermanent(hwnd)) return false;
  Permanent().Set(hwnd, this);
  m_hWnd = hwnd;
  return true;
}

HWND afxWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd && FromHandlePermanent(hwnd) == this) Permanent().Erase(hwnd);
  m_hWnd = nullptr;
  return hwnd;
}

bool afxWnd::SubclassWindow(HWND hwnd) {
  // Attach comes first because FrameworkProc finds its object in the table; the procedure replaced
  // here is kept as the default for unhandled messages.
  if (!Attach(hwnd)) return false;
  m_superProc = ::SetWindowProc(hwnd, FrameworkProc);
  m_subclassed = true;
  return true;
}

bool afxWnd::SubclassDlgItem(UINT id, afxWnd* parent) {
  HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return item && SubclassWindow(item);
}

HWND afxWnd::UnsubclassWindow() {
  if (m_subclassed && ::IsWindow(m_hWnd)) ::SetWindowProc(m_hWnd, m_superProc);
  m_superProc = nullptr;
  m_subclassed = false;
  return Detach();
}

bool afxWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    cs.lpszClass = afxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  }
  return true;
}

bool afxWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                      HWND parent, UINT id, void* param) {
  if (m_hWnd) return false;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = style;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = parent;
  cs.hMenu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // No window means no WM_NCDESTROY, so the clean-up call is made here. An override may delete
    // the object in it, so no member is touched afterwards.
    PostNcDestroy();
    return false;
  }
  // The object takes the window before its first message.
  afxCreateGuard guard(this);
  HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.lpCreateParams);
  return hwnd != nullptr;
}

// Makes the next window created belong to wnd, from inside the create hook. The first
// wcSetCreateHook call only fetches the previous hook, which the new one must capture to pass the
// handle on.
afxCreateGuard::afxCreateGuard(afxWnd* wnd) : m_outer(g_creating) {
  g_creating = wnd;
  wcCreateHook previous = wcSetCreateHook(nullptr);
  m_previous = previous;
  wcSetCreateHook([previous](HWND hwnd) {
    if (afxWnd* w = g_creating) {
      // Cleared before anything else: windows created while this one is being set up, and the
      // outer guard's hook called below, must find nothing left to claim.
      g_creating = nullptr;
      w->SubclassWindow(hwnd);
    }
    if (previous) previous(hwnd);
  });
}

afxCreateGuard::~afxCreateGuard() {
  wcSetCreateHook(m_previous);
  g_creating = m_outer;
}

bool afxWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, HWND parent,
                    UINT id, void* param) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

bool afxWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  return ::DestroyWindow(m_hWnd) != 0;
}

LRESULT afxWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

bool afxWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return false;
    *result = 1;
    return true;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (!OnNotify(wParam, lParam, &r)) return false;
    *result = r;
    return true;
  }
  const afxMsgMapEntry* e = FindMessageEntry(message);
  if (!e) return ReflectToControl(message, wParam, lParam, result);
  afxMsgCall call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  *result = e->thunk(this, call);
  return true;
}

bool afxWnd::ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND control = nullptr;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (dis && dis->CtlType != ODT_MENU) control = dis->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      // WM_MEASUREITEM carries no window handle, only the control id. Menu items are left out here
      // and in WM_DRAWITEM since they have no control window.
      if (mis && mis->CtlType != ODT_MENU) control = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
      break;
    }
    case WM_COMPAREITEM: {
      const auto* cis = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      if (cis) control = cis->hwndItem;
      break;
    }
    case WM_DELETEITEM: {
      const auto* dis = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
      if (dis) control = dis->hwndItem;
      break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: control = reinterpret_cast<HWND>(lParam); break;
    default: return false;
  }
  // WM_CTLCOLORDLG names the dialog itself, which must not be sent its own message as a child.
  // Controls without a permanent object are left to the default.
  afxWnd* child = control && control != m_hWnd ? FromHandlePermanent(control) : nullptr;
  return child && child->OnChildNotify(message, wParam, lParam, result);
}

LRESULT afxWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_superProc) return ::CallWindowProc(m_superProc, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT afxWnd::Default() {
  // Uses the values the message arrived with, so changes a handler made to its own arguments have
  // no effect here.
  const MSG& m = g_current;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

bool afxWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  // No control handle means a menu or accelerator. An accelerator for id 0xE100 arrives as wParam
  // 0x0001E100; its high word 1 is replaced by CN_COMMAND so that both reach the same handler.
  if (!control) {
    if (id == 0) return false;
    // A command whose item is disabled now (an accelerator for a greyed
    // menu item) is not carried out.
    EnableProbe probe;
    probe.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    if (!probe.enabled) return true;
    code = CN_COMMAND;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

bool afxWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || !header->hwndFrom) return false;
  afxNotifyInfo info;
  info.header = header;
  info.result = result;
  UINT id = static_cast<UINT>(header->idFrom);
  // The code's low 16 bits go in the low word and WM_NOTIFY in the high word, which keeps
  // notifications apart from command codes: NM_CLICK (-2) becomes 0x004EFFFE.
  return OnCmdMsg(id, MAKELONG(static_cast<WORD>(header->code), static_cast<WORD>(WM_NOTIFY)), &info, nullptr);
}

bool afxWnd::PreTranslateMessage(MSG*) { return false; }

bool afxWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  // The stop window is asked too before the walk ends; a null stop, or one not on the path, lets
  // it run to the last window GetParent gives.
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (afxWnd* w = FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return true;
    if (h == stop) break;
  }
  return false;
}

void afxWnd::OnNcDestroy() {
  // The default runs while m_hWnd and the replaced procedure are still set, since detaching clears
  // them. PostNcDestroy comes last because an override may delete the object.
  Default();
  if (m_subclassed)
    UnsubclassWindow();
  else
    Detach();
  PostNcDestroy();
}

void afxWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, bool deep,
                                      bool onlyPermanent) const {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

void afxWnd::SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool deep,
                                      bool onlyPermanent) {
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    if (onlyPermanent) {
      // Goes straight to the object, past the window procedure. A child without an object is
      // skipped, yet its own children are still visited when deep is set.
      if (afxWnd* w = FromHandlePermanent(c)) afxCallWndProc(w, c, message, wParam, lParam);
    } else {
      ::SendMessage(c, message, wParam, lParam);
    }
    if (deep && ::IsWindow(c)) SendMessageToDescendants(c, message, wParam, lParam, deep, onlyPermanent);
  }
}

void afxWnd::UpdateDialogControls(afxCmdTarget* target, bool disableIfNoHandler) {
  if (!target || !GetSafeHwnd()) return;
  // A handler may destroy a control on the way: the children are taken first.
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  afxCmdUI state;
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(c));
    state.m_pOther = FromHandle(c);
    bool disable = false;
    if (disableIfNoHandler && (::SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
      // Check boxes and radio buttons hold the user's choice: only push
      // buttons are greyed for want of a handler.
      const DWORD type = static_cast<DWORD>(::GetWindowLongPtr(c, GWL_STYLE)) & BS_TYPEMASK;
      // The button type is a number and not a set of flags: BS_AUTOCHECKBOX (3) contains the bit
      // of BS_DEFPUSHBUTTON (1), so the whole value is compared.
      disable = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
    }
    (void)state.DoUpdate(target, disable);  // a control without an update handler keeps its state
  }
}

bool afxWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) {
  auto style = static_cast<DWORD>(::GetWindowLongPtr(hwnd, GWL_STYLE));
  // Removal comes before adding, so a bit in both masks ends up set: 0x5 with remove 0x4 and add
  // 0x6 gives 0x7.
  DWORD next = (style & ~remove) | add;
  if (style == next) return false;
  ::SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  if (swpFlags)
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return true;
}

bool afxWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags) {
  auto style = static_cast<DWORD>(::GetWindowLongPtr(hwnd, GWL_EXSTYLE));
  DWORD next = (style & ~remove) | add;
  // An unchanged style answers false and skips the position call, even when swpFlags is set.
  if (style == next) return false;
  ::SetWindowLongPtr(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (swpFlags)
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return true;
}

INT_PTR afxWnd::RunModalLoop(HWND owner, UINT id, UINT flags) {
  // The loop is given the application's pre-translation, so key handling of the windows works here
  // as it does in Run. EndModalLoop names the same window handle, so it must be called on this
  // object while it is still attached.
  return wcRunModalLoop(m_hWnd, owner, id, flags, [](MSG* m) {
    afxWinApp* app = afxGetApp();
    return app && app->PreTranslateMessage(m);
  });
}

void afxWnd::EndModalLoop(INT_PTR result) { wcEndModalLoop(m_hWnd, result); }
