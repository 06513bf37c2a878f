// The framework's window object: a command target over a window handle.
// Windows it creates (or subclasses) route every message through WindowProc:
// the message map first, then the window's previous procedure (Default).
#pragma once

#include <string>

#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"

class afxFrameWnd;

class afxWnd : public afxCmdTarget {
  AFX_DECLARE_DYNCREATE(afxWnd)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  afxWnd() = default;
  // Destroys a window still attached, after detaching it so that no message
  // reaches the object being torn down.
  ~afxWnd() override;

  HWND m_hWnd = nullptr;
  // The handle when it still names a live window, else null.
  HWND GetSafeHwnd() const { return IsWindow(m_hWnd) ? m_hWnd : nullptr; }
  operator HWND() const { return m_hWnd; }

  // The object attached to a handle (permanent), else null.
  static afxWnd* FromHandlePermanent(HWND hwnd);
  // The permanent object, else a temporary one made for the handle and
  // deleted at the next idle time (afxWinApp::OnIdle) or DeleteTempMap.
  // Null for a null handle.
  static afxWnd* FromHandle(HWND hwnd);
  static void DeleteTempMap();

  // Ties the object to a window without taking its messages; false when the
  // handle is not a window or either side is already attached.
  bool Attach(HWND hwnd);
  HWND Detach();
  // Attaches and takes the window's messages (its procedure is kept for
  // Default); UnsubclassWindow puts the procedure back and detaches.
  bool SubclassWindow(HWND hwnd);
  bool SubclassDlgItem(UINT id, afxWnd* parent);
  HWND UnsubclassWindow();

  // Makes the window: PreCreateWindow may change the description (false
  // ends the creation, and PostNcDestroy runs); the object is attached
  // before the window's first message. A null class name takes the
  // framework's default window class.
  virtual bool CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                        HWND parent, UINT id, void* param = nullptr);
  virtual bool Create(const char* className, const char* windowName, DWORD style, const RECT& rect, HWND parent,
                      UINT id, void* param = nullptr);
  virtual bool PreCreateWindow(CREATESTRUCT& cs);
  virtual bool DestroyWindow();

  // Every message of the window: the message map, else DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The window's previous procedure (the class's), else the system default.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc with the message being handled now.
  LRESULT Default();
  // WM_COMMAND: a command without a control is first checked through its
  // update handler and dropped (as handled) when disabled; then OnCmdMsg.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Gives the window a look at a message before it is dispatched; true
  // keeps it from being dispatched. The base does nothing.
  virtual bool PreTranslateMessage(MSG* msg);
  // Offers the message to the windows from its own up through the parents
  // (owners for pop-ups) to stop; true when one took it.
  static bool WalkPreTranslateTree(HWND stop, MSG* msg);
  // A message its parent reflects to the control's object (owner-draw
  // requests and WM_CTLCOLOR* that the parent's map does not handle); true
  // when the control took it, with the parent's answer in result.
  virtual bool OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return false; }
  // WM_NCDESTROY: Default, detach, then PostNcDestroy.
  virtual void OnNcDestroy();
  // After the window is gone; windows that own themselves delete this here.
  virtual void PostNcDestroy() {}

  // Sends (or, onlyPermanent, calls WindowProc of the attached objects of)
  // the message to every child, and with deep to every descendant, top of
  // the z-order first; windows destroyed on the way are skipped.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, bool deep = true,
                                bool onlyPermanent = false) const;
  static void SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool deep,
                                       bool onlyPermanent);

  // Runs target's update handlers for each child control (its control id,
  // the child as the afxCmdUI's m_pOther), top of the z-order first, so
  // that the controls show the commands' states now. With
  // disableIfNoHandler a push button (plain, default or owner-drawn) that no
  // update handler enabled or disabled is enabled exactly when target has a
  // command handler for it; other controls keep their state then.
  void UpdateDialogControls(afxCmdTarget* target, bool disableIfNoHandler);

  // Style changes; with swpFlags nonzero the frame is recalculated through
  // SetWindowPos (no move, size, z-order or activation plus the flags).
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
  bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) { return ModifyStyle(m_hWnd, remove, add, swpFlags); }
  bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) {
    return ModifyStyleEx(m_hWnd, remove, add, swpFlags);
  }
  static bool ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags);
  static bool ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT swpFlags);

  // Lays out the children whose ids lie in first..last (framework bars,
  // through WM_SIZEPARENT, top of the z-order first), then moves child
  // leftOver to the rest (reposExtra: less param's sides). With reposQuery
  // nothing moves: param gets the rest (stretch) or the bars' total size.
  void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = 0, RECT* param = nullptr,
                      const RECT* client = nullptr, bool stretch = true);
  // The window rectangle whose client area is rect (in place).
  void CalcWindowRect(RECT* rect) const {
    ::AdjustWindowRectEx(rect, GetStyle(), ::GetMenu(m_hWnd) && !(GetStyle() & WS_CHILD) ? 1 : 0, GetExStyle());
  }
  // Centres the window on alternate, else on its owner (a pop-up) or parent
  // (a child), else on the screen; kept on the screen.
  void CenterWindow(const afxWnd* alternate = nullptr) const;
  // The nearest frame above the window (a framework frame object), else null.
  afxFrameWnd* GetParentFrame() const;

  // Runs a modal loop for this window (see wcRunModalLoop) with the
  // application's message pre-translation; EndModalLoop ends it.
  INT_PTR RunModalLoop(HWND owner, UINT id = 0, UINT flags = 0);
  void EndModalLoop(INT_PTR result);

  // Thin forms of the window functions.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam) != 0;
  }
  bool ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command) != 0; }
  void MoveWindow(const RECT& r, bool repaint = true) const {
    ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? 1 : 0);
  }
  bool SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) const {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags) != 0;
  }
  void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void Invalidate(bool erase = true) const { ::InvalidateRect(m_hWnd, nullptr, erase ? 1 : 0); }
  void InvalidateRect(const RECT* r, bool erase = true) const { ::InvalidateRect(m_hWnd, r, erase ? 1 : 0); }
  void UpdateWindow() const { ::UpdateWindow(m_hWnd); }
  void SetWindowText(const char* text) const { ::SetWindowText(m_hWnd, text); }
  std::string GetWindowText() const { return ::GetWindowTextString(m_hWnd); }
  afxWnd* SetFocus() const { return FromHandle(::SetFocus(m_hWnd)); }
  static afxWnd* GetFocus() { return FromHandle(::GetFocus()); }
  bool EnableWindow(bool enable = true) const { return ::EnableWindow(m_hWnd, enable ? 1 : 0) != 0; }
  bool IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd) != 0; }
  bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != 0; }
  afxWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  afxWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return static_cast<int>(::GetDlgCtrlID(m_hWnd)); }
  // The top-level window above this one (itself when top-level).
  afxWnd* GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse) const { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
  bool KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id) != 0; }

 protected:
  // Base handlers: each carries out the default handling of its message.
  int OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
  void OnDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnPaint() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnSetFocus(HWND) { Default(); }
  void OnKillFocus(HWND) { Default(); }
  BOOL OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }

 private:
  bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  WNDPROC m_superProc;
  bool m_subclassed = false;
  friend LRESULT afxCallWndProc(afxWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Attaches the next window made to the object (subclassed before its first
// message) while the guard lives; guards nest.
class afxCreateGuard {
 public:
  explicit afxCreateGuard(afxWnd* wnd);
  ~afxCreateGuard();
  afxCreateGuard(const afxCreateGuard&) = delete;
  afxCreateGuard& operator=(const afxCreateGuard&) = delete;

 private:
  afxWnd* m_outer;
  wcCreateHook m_previous;
};

// Calls the object's WindowProc as the window procedure does (OnNcDestroy
// for WM_NCDESTROY), keeping the message for Default. A framework exception
// a handler raises ends at this call: it is reported through the exception
// hook and the message answers -1 for WM_CREATE (the window is not made)
// and 0 otherwise; a window whose WM_PAINT failed is validated so that it
// does not ask to be painted again.
LRESULT afxCallWndProc(afxWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Called with a framework exception that a message handler raised, and the
// message it was handling. Without a hook the exception's text goes to the
// standard error stream. Answers the hook it replaces.
using afxExceptionHook = void (*)(const afxException& e, const MSG& msg);
afxExceptionHook afxSetExceptionHook(afxExceptionHook hook);
// The message being handled by a framework window procedure now.
const MSG& afxGetCurrentMessage();
// A window class of the framework with these attributes, registered on
// first use under a name made from them.
const char* afxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// ---- Typed window-message entries ---------------------------------------------
namespace afxWmThunks {
template <class T, auto F>
LRESULT Void(afxCmdTarget* t, afxMsgCall&) {
  (static_cast<T*>(t)->*F)();
  return 0;
}
template <class T, auto F>
LRESULT Create(afxCmdTarget* t, afxMsgCall& c) {
  return (static_cast<T*>(t)->*F)(reinterpret_cast<CREATESTRUCT*>(c.lParam));
}
template <class T, auto F>
LRESULT Size(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
  return 0;
}
template <class T, auto F>
LRESULT Move(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
  return 0;
}
template <class T, auto F>
LRESULT Hdc(afxCmdTarget* t, afxMsgCall& c) {
  return (static_cast<T*>(t)->*F)(reinterpret_cast<HDC>(c.wParam));
}
template <class T, auto F>
LRESULT Timer(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
  return 0;
}
template <class T, auto F>
LRESULT Hwnd(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(reinterpret_cast<HWND>(c.wParam));
  return 0;
}
template <class T, auto F>
LRESULT Mouse(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), POINT{GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)});
  return 0;
}
template <class T, auto F>
LRESULT Key(afxCmdTarget* t, afxMsgCall& c) {
  auto l = static_cast<std::uintptr_t>(c.lParam);
  (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), LOWORD(l), HIWORD(l));
  return 0;
}
template <class T, auto F>
LRESULT ShowWindow(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
  return 0;
}
template <class T, auto F>
LRESULT Activate(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(LOWORD(c.wParam), reinterpret_cast<HWND>(c.lParam), static_cast<BOOL>(HIWORD(c.wParam)));
  return 0;
}
template <class T, auto F>
LRESULT Scroll(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HWND>(c.lParam));
  return 0;
}
template <class T, auto F>
LRESULT EnterIdle(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<UINT>(c.wParam), reinterpret_cast<HWND>(c.lParam));
  return 0;
}
template <class T, auto F>
LRESULT Bool(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<BOOL>(c.wParam));
  return 0;
}
}  // namespace afxWmThunks

#define AFX_ON_WM_(message, shape, fn) \
  {(message), 0, 0, 0, afxEntryKind::kMessage, &afxWmThunks::shape<ThisClass, &ThisClass::fn>},
// int OnCreate(CREATESTRUCT*)
#define AFX_ON_WM_CREATE() AFX_ON_WM_(WM_CREATE, Create, OnCreate)
#define AFX_ON_WM_DESTROY() AFX_ON_WM_(WM_DESTROY, Void, OnDestroy)
#define AFX_ON_WM_CLOSE() AFX_ON_WM_(WM_CLOSE, Void, OnClose)
#define AFX_ON_WM_PAINT() AFX_ON_WM_(WM_PAINT, Void, OnPaint)
// void OnSize(UINT kind, int cx, int cy)
#define AFX_ON_WM_SIZE() AFX_ON_WM_(WM_SIZE, Size, OnSize)
// void OnMove(int x, int y)
#define AFX_ON_WM_MOVE() AFX_ON_WM_(WM_MOVE, Move, OnMove)
// BOOL OnEraseBkgnd(HDC)
#define AFX_ON_WM_ERASEBKGND() AFX_ON_WM_(WM_ERASEBKGND, Hdc, OnEraseBkgnd)
// void OnTimer(UINT_PTR id)
#define AFX_ON_WM_TIMER() AFX_ON_WM_(WM_TIMER, Timer, OnTimer)
// void OnSetFocus(HWND old) / OnKillFocus(HWND next)
#define AFX_ON_WM_SETFOCUS() AFX_ON_WM_(WM_SETFOCUS, Hwnd, OnSetFocus)
#define AFX_ON_WM_KILLFOCUS() AFX_ON_WM_(WM_KILLFOCUS, Hwnd, OnKillFocus)
// void OnXButtonY(UINT keyFlags, POINT clientPoint)
#define AFX_ON_WM_LBUTTONDOWN() AFX_ON_WM_(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define AFX_ON_WM_LBUTTONUP() AFX_ON_WM_(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define AFX_ON_WM_LBUTTONDBLCLK() AFX_ON_WM_(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define AFX_ON_WM_RBUTTONDOWN() AFX_ON_WM_(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define AFX_ON_WM_RBUTTONUP() AFX_ON_WM_(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define AFX_ON_WM_MOUSEMOVE() AFX_ON_WM_(WM_MOUSEMOVE, Mouse, OnMouseMove)
// void OnKeyDown(UINT key, UINT repeat, UINT flags) and the same for the others
#define AFX_ON_WM_KEYDOWN() AFX_ON_WM_(WM_KEYDOWN, Key, OnKeyDown)
#define AFX_ON_WM_KEYUP() AFX_ON_WM_(WM_KEYUP, Key, OnKeyUp)
#define AFX_ON_WM_CHAR() AFX_ON_WM_(WM_CHAR, Key, OnChar)
#define AFX_ON_WM_SYSKEYDOWN() AFX_ON_WM_(WM_SYSKEYDOWN, Key, OnSysKeyDown)
// void OnShowWindow(BOOL show, UINT status)
#define AFX_ON_WM_SHOWWINDOW() AFX_ON_WM_(WM_SHOWWINDOW, ShowWindow, OnShowWindow)
// void OnActivate(UINT state, HWND other, BOOL minimized)
#define AFX_ON_WM_ACTIVATE() AFX_ON_WM_(WM_ACTIVATE, Activate, OnActivate)
// void OnActivateApp(BOOL active)
#define AFX_ON_WM_ACTIVATEAPP() AFX_ON_WM_(WM_ACTIVATEAPP, Bool, OnActivateApp)
// void OnEnable(BOOL enabled)
#define AFX_ON_WM_ENABLE() AFX_ON_WM_(WM_ENABLE, Bool, OnEnable)
// void OnVScroll(UINT code, UINT pos, HWND bar) / OnHScroll
#define AFX_ON_WM_VSCROLL() AFX_ON_WM_(WM_VSCROLL, Scroll, OnVScroll)
#define AFX_ON_WM_HSCROLL() AFX_ON_WM_(WM_HSCROLL, Scroll, OnHScroll)
// void OnEnterIdle(UINT why, HWND who)
#define AFX_ON_WM_ENTERIDLE() AFX_ON_WM_(WM_ENTERIDLE, EnterIdle, OnEnterIdle)
