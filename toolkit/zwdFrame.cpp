/*
 * Puts views into windows: pop-up frames, MDI child frames, and child hosts that draw a border
 * around what they hold. A frame request asks its object for a frame, creates that frame hidden,
 * and activates it once the view's window stands inside. Both kinds of frame leave the view, its
 * size, the saved focus and the activation notice to a shared zwdFrameParts, and offer commands to
 * its chain and targets before the framework. Child hosts size their hosted window to themselves
 * and pass its title and child notices up to their parent.
 */
#include "toolkit/zwdFrame.h"

#include <vector>

#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafPalette.h"
#include "toolkit/zwdPaintBrushes.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdView.h"

namespace {

HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

}  // namespace

// ---- The parts both frames share --------------------------------------------

zwdFrameParts::~zwdFrameParts() {
  // The view object goes with the frame unless its window took it along.
  zwdView* view = m_view;
  // The member is cleared before the delete, so code reached from the view's destructor finds no
  // view here.
  m_view = nullptr;
  if (view && !view->GetSafeHwnd()) delete view;
}

bool zwdFrameParts::CreateView(afxWnd* frame) {
  // A frame without a view, or one whose view already has its window, counts as a success, so
  // OnCreate goes on.
  if (!m_view || m_view->GetSafeHwnd()) return true;
  return m_view->CreateAsChild(frame, nullptr, 0, afxFrameWnd::rectDefault, kZwdViewId, nullptr);
}

void zwdFrameParts::SizeView(afxWnd* frame) {
  // A size message can arrive while the frame is still being created, before the view has a
  // window.
  if (!m_view || !m_view->GetSafeHwnd()) return;
  RECT r;
  frame->GetClientRect(&r);
  // The bars take their space first and the view fills what is left of the client area.
  m_chain.SubtractBarSpace(&r);
  m_view->MoveWindow(r, true);
}

void zwdFrameParts::SaveFocus(afxWnd* frame) {
  HWND focus = ::GetFocus();
  // IsChild is false for the frame itself, so a focus on the frame or outside it is saved as null,
  // and RestoreFocus then falls back on the view.
  m_savedFocus = focus && ::IsChild(frame->m_hWnd, focus) ? focus : nullptr;
}

void zwdFrameParts::NcActivate(afxWnd* frame, bool active) {
  if (m_view) {
    // The document routes commands to its current window: the view becomes
    // it before the main frame hears of it (which makes the window it
    // replaces inactive).
    if (active) (void)m_view->SetActiveSelf(1);
    // The document is named only on activation. The record lives on the stack, which is enough
    // because SendMessage returns only after the main window has handled it; a receiver must not
    // keep the pointer.
    zafActivation record{active ? m_view->GetOwnerDocument() : nullptr, m_view, 0, nullptr, 0};
    if (HWND main = MainWindow())
      ::SendMessage(main, ZWM_ACTIVATEWINDOW, active ? 1 : 0, reinterpret_cast<LPARAM>(&record));
  }
  if (!active) SaveFocus(frame);
}

void zwdFrameParts::RestoreFocus() {
  // The saved window may have been destroyed since; its handle is then dropped and the view gets
  // the focus.
  if (m_savedFocus && ::IsWindow(m_savedFocus)) {
    ::SetFocus(m_savedFocus);
    return;
  }
  m_savedFocus = nullptr;
  if (m_view && m_view->GetSafeHwnd()) ::SetFocus(m_view->m_hWnd);
}

void zwdFrameParts::GetTitleText(zbsString& out) const {
  if (m_view) m_view->GetTitle(out);
}

void zwdReleaseHostedView(afxFrameWnd* frame) {
  if (auto* popup = dynamic_cast<zwdFrame*>(frame)) popup->ReleaseView();
  if (auto* child = dynamic_cast<zwdMDIChildFrame*>(frame)) child->ReleaseView();
}

// ---- Pop-up frame -------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdFrame, afxFrameWnd)

AFX_BEGIN_MESSAGE_MAP(zwdFrame, afxFrameWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_DESTROY()
AFX_ON_WM_ACTIVATE()
AFX_ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
AFX_ON_MESSAGE(ZWM_FRAMEREQUEST, OnFrameRequest)
AFX_ON_MESSAGE(ZWM_ADDTOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_REMOVETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_ACTIVATETOOL, OnToolMessage)
AFX_ON_MESSAGE(ZWM_HIDETOOL, OnToolMessage)
AFX_ON_MESSAGE(WM_QUERYNEWPALETTE, OnPaletteMessage)
AFX_ON_MESSAGE(WM_PALETTECHANGED, OnPaletteMessage)
AFX_END_MESSAGE_MAP()

zwdFrame::zwdFrame(zwdView* view) : m_parts(view) {}

// The flyover belongs to the frame object rather than to its window, so tool messages that arrive
// while the window is being destroyed still find it.
zwdFrame::~zwdFrame() { zwdFlyoverDelete(m_flyover); }

bool zwdFrame::CreateFrameWindow(const RECT& rect, afxWnd* owner, const char* title, DWORD style,
                                 const char* className) {
  // Declared outside the block because title may point into it until Create has returned.
  zbsString own;
  if (!title) {
    GetTitleText(own);
    title = own.GetText();
  }
  if (!owner) owner = afxGetApp() ? afxGetApp()->m_pMainWnd : nullptr;
  // The window starts hidden whatever style is asked for; zwdPlaceRequestedFrame shows it through
  // ActivateFrame when the view is in place.
  return Create(className, title, style & ~WS_VISIBLE, rect, owner, 0, 0, nullptr);
}

int zwdFrame::OnCreate(CREATESTRUCT* cs) {
  int result = afxFrameWnd::OnCreate(cs);
  if (result != 0) return result;
  // The flyover comes before the view, because controls made with the view may register their tips
  // at once and OnToolMessage answers 0 without a flyover.
  if (!m_flyover) m_flyover = zwdFlyoverCreate(this);
  // An answer of -1 to WM_CREATE makes the system destroy the window, so the creation fails when
  // the view cannot be made.
  return m_parts.CreateView(this) ? 0 : -1;
}

void zwdFrame::OnSize(UINT kind, int cx, int cy) {
  afxFrameWnd::OnSize(kind, cx, cy);
  m_parts.SizeView(this);
}

void zwdFrame::OnSetFocus(HWND) {
  // The focus goes where it was left, not on to the framework's active
  // view.
  m_parts.RestoreFocus();
  Default();
}

void zwdFrame::OnDestroy() {
  m_parts.ForgetView();
  afxFrameWnd::OnDestroy();
}

// The view is forgotten here for a call from the program and in OnDestroy for a window the system
// takes down, for example with its owner. A call from the program passes through both, so
// ForgetView has to bear being called twice.
bool zwdFrame::DestroyWindow() {
  m_parts.ForgetView();
  return afxFrameWnd::DestroyWindow();
}

void zwdFrame::OnActivate(UINT, HWND, BOOL) {
  // The framework's handling only for an owned frame.
  Default();
}

LRESULT zwdFrame::OnNcActivate(WPARAM wParam, LPARAM) {
  m_parts.NcActivate(this, wParam != 0);
  return Default();
}

zbsStatus zwdPlaceRequestedFrame(const zafFrameRequest* request, afxWnd* owner, afxMDIFrameWnd* mdiFrame) {
  // A null request, a request without an object and an object that makes no frame all end in the
  // same kNoMemory.
  afxFrameWnd* frame = request && request->object ? request->object->CreateFrame(request->kind) : nullptr;
  if (!frame) return zbs::kNoMemory;
  zbsStatus status = zaf::kFrameNotPlaced;
  bool made = false;
  // A request for an MDI child without an MDI frame fails both tests and ends as
  // kFrameKindUnknown, not as kFrameNotPlaced.
  if (request->kind == kZafFrameMDIChild && mdiFrame) {
    auto* child = dynamic_cast<zwdMDIChildFrame*>(frame);
    made =
        child && child->CreateFrameWindow(mdiFrame, nullptr, kZwdMDIChildFrameStyle, afxFrameWnd::rectDefault, nullptr);
  } else if (request->kind == kZafFramePopup) {
    auto* popup = dynamic_cast<zwdFrame*>(frame);
    made = popup && popup->CreateFrameWindow(request->rect, owner, nullptr, kZwdPopupFrameStyle, nullptr);
  } else {
    status = zaf::kFrameKindUnknown;
  }
  if (!made) {
    zwdReleaseHostedView(frame);
    delete frame;
    return status;
  }
  // The view learns its host before the activation, whose messages already reach the view through
  // NcActivate.
  if (auto* view = dynamic_cast<zwdView*>(request->object)) view->SetHostWindow(frame);
  frame->ActivateFrame(-1);
  return 0;
}

zwdHostedPane* zwdPaneInPlaceOf(afxWnd* dialog, int id, bool raised) {
  HWND place = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
  if (!place) return nullptr;
  // The placeholder is measured on the screen and mapped to the dialog's client area, where a
  // child's place is counted: at (300, 200) on the screen, with the client origin at (250, 150),
  // it becomes (50, 50). Its id is then set to 0, so a later GetDlgItem with that id finds the
  // pane and not the hidden placeholder.
  RECT r;
  ::GetWindowRect(place, &r);
  ::MapWindowPoints(nullptr, dialog->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  ::ShowWindow(place, SW_HIDE);
  ::SetWindowLongPtr(place, GWLP_ID, 0);
  zwdHostedPane* pane = zbs::New<zwdHostedPane>(nullptr, nullptr, raised).release();
  // A pane whose window fails has deleted itself.
  if (!pane || !pane->CreateHost(dialog, WS_CHILD | WS_VISIBLE, r, static_cast<UINT>(id))) return nullptr;
  // It lies beneath the controls it frames, as the placeholder did.
  ::SetWindowPos(pane->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return pane;
}

bool zwdRouteToActiveDocument(UINT id, int code, void* extra, void* handlerInfo) {
  zafApp* app = GetAppObject();
  zafDocument* doc = app ? app->GetActiveDocument() : nullptr;
  if (!doc) return false;
  // The document's current window is asked first; the document itself gets only what that window
  // leaves.
  if (zafWindowObject* active = doc->GetCurrentWindow())
    if (active->GetWnd()->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  // Ids from kZwdFirstVerb to kZwdLastVerb, both included, are meant for the window alone: if it
  // does not take one, the answer is false and the caller goes on with its own routing.
  return !(id >= kZwdFirstVerb && id <= kZwdLastVerb) && doc->OnCmdMsg(id, code, extra, handlerInfo);
}

LRESULT zwdFrame::OnFrameRequest(WPARAM, LPARAM lParam) {
  // A pop-up frame owns pop-up frames only.
  m_lastRequestStatus = zwdPlaceRequestedFrame(reinterpret_cast<zafFrameRequest*>(lParam), this, nullptr);
  // The sender learns only 1 or 0; the reason for a failure stays in m_lastRequestStatus.
  return m_lastRequestStatus == 0 ? 1 : 0;
}

LRESULT zwdFrame::OnToolMessage(WPARAM wParam, LPARAM lParam) {
  // One handler serves four tool messages, so the number is read from the message being handled.
  return m_flyover ? zwdFlyoverMessage(m_flyover, afxGetCurrentMessage().message, wParam, lParam) : 0;
}

LRESULT zwdFrame::OnPaletteMessage(WPARAM wParam, LPARAM) {
  // The application's shared answer; nothing is realised without it.
  LRESULT result = 0;
  (void)zafOnPaletteMessage(m_hWnd, afxGetCurrentMessage().message, wParam, &result);
  return result;
}

bool zwdFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // Only a frame with a menu of its own routes to the document.
  if (::GetMenu(m_hWnd) && zwdRouteToActiveDocument(id, code, extra, handlerInfo)) return true;
  if (m_parts.Chain().OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (RouteCmdMsgThrough(&m_parts.Targets(), id, code, extra, handlerInfo)) return true;
  return afxFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

bool zwdFrame::PreTranslateMessage(MSG* msg) {
  // The flyover only watches: the message goes on to the framework whatever the relay does. The
  // mouse range ends at WM_MBUTTONDBLCLK, which leaves out the wheel.
  if (m_flyover && ((msg->message >= WM_MOUSEFIRST && msg->message <= WM_MBUTTONDBLCLK) ||
                    (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) || msg->message == WM_NCMOUSEMOVE))
    zwdFlyoverRelay(m_flyover, *msg);
  return afxFrameWnd::PreTranslateMessage(msg);
}

// ---- Frame sized to its layout --------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdCenteredFrame, zwdFrame)

AFX_BEGIN_MESSAGE_MAP(zwdCenteredFrame, zwdFrame)
AFX_ON_WM_CREATE()
AFX_ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
AFX_END_MESSAGE_MAP()

SIZE zwdCenteredFrame::LayoutWindowSize() const {
  zwdView* view = GetHostedView();
  SIZE layout = view ? view->GetLayoutSize() : SIZE{0, 0};
  RECT r{0, 0, layout.cx, layout.cy};
  // Grows the layout from client size to window size. With borders of 4 and a caption of 20, a
  // layout of 400 by 300 becomes (-4, -24, 404, 304), that is 408 by 328.
  CalcWindowRect(&r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int zwdCenteredFrame::OnCreate(CREATESTRUCT* cs) {
  // The base creates the view's window first; the frame is then fitted to the view's layout while
  // still hidden.
  int result = zwdFrame::OnCreate(cs);
  if (result != 0) return result;
  if (GetHostedView()) {
    SIZE size = LayoutWindowSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centred only after the resize, since the position depends on the final size.
    if (m_centre) CenterWindow();
  }
  return 0;
}

LRESULT zwdCenteredFrame::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  // The default values are filled in first and then only the minimum is replaced, so the user
  // cannot drag the frame smaller than its layout.
  LRESULT result = Default();
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (info && GetHostedView()) {
    SIZE size = LayoutWindowSize();
    info->ptMinTrackSize = POINT{size.cx, size.cy};
  }
  return result;
}

// ---- MDI child frame --------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdMDIChildFrame, afxMDIChildWnd)

AFX_BEGIN_MESSAGE_MAP(zwdMDIChildFrame, afxMDIChildWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(WM_NCACTIVATE, OnNcActivate)
AFX_ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivate)
AFX_ON_MESSAGE(ZWM_TITLECHANGED, OnTitleChanged)
AFX_ON_COMMAND(kZwdCloseCommand, OnCloseCommand)
AFX_ON_UPDATE_COMMAND_UI(kZwdCloseCommand, OnUpdateCloseCommand)
AFX_END_MESSAGE_MAP()

zwdMDIChildFrame::zwdMDIChildFrame(zwdView* view) : m_parts(view) {}

zwdMDIChildFrame::~zwdMDIChildFrame() = default;

bool zwdMDIChildFrame::CreateFrameWindow(afxMDIFrameWnd* frame, const char* title, DWORD style, const RECT& rect,
                                         const char* className) {
  zbsString own;
  if (!title) {
    GetTitleText(own);
    title = own.GetText();
  }
  return Create(className, title, style & ~WS_VISIBLE, rect, frame, nullptr);
}

int zwdMDIChildFrame::OnCreate(CREATESTRUCT* cs) {
  // Unlike the pop-up frame, this one makes no flyover: the search for a tip owner goes past MDI
  // child frames to the main frame.
  int result = afxFrameWnd::OnCreate(cs);
  if (result != 0) return result;
  return m_parts.CreateView(this) ? 0 : -1;
}

void zwdMDIChildFrame::OnSize(UINT kind, int cx, int cy) {
  afxMDIChildWnd::OnSize(kind, cx, cy);
  m_parts.SizeView(this);
}

void zwdMDIChildFrame::OnSetFocus(HWND) {
  m_parts.RestoreFocus();
  Default();
}

void zwdMDIChildFrame::OnDestroy() {
  m_parts.ForgetView();
  afxFrameWnd::OnDestroy();
}

bool zwdMDIChildFrame::DestroyWindow() {
  m_parts.ForgetView();
  return afxMDIChildWnd::DestroyWindow();
}

LRESULT zwdMDIChildFrame::OnNcActivate(WPARAM wParam, LPARAM) {
  m_parts.NcActivate(this, wParam != 0);
  return Default();
}

LRESULT zwdMDIChildFrame::OnMDIActivate(WPARAM, LPARAM lParam) {
  // lParam is the child being activated. When it is another window, this one is losing its place,
  // and the focus is noted while it may still be inside.
  if (reinterpret_cast<HWND>(lParam) != m_hWnd) m_parts.SaveFocus(this);
  return afxMDIChildWnd::OnMDIActivateMsg(afxGetCurrentMessage().wParam, lParam);
}

LRESULT zwdMDIChildFrame::OnTitleChanged(WPARAM, LPARAM lParam) {
  // The string belongs to the sender and is read only during the call; a null pointer leaves the
  // title as it is.
  if (lParam) SetWindowText(reinterpret_cast<const zbsString*>(lParam)->GetText());
  return 0;
}

void zwdMDIChildFrame::OnCloseCommand() {
  afxMDIFrameWnd* frame = GetMDIFrame();
  // The frame is brought to the front first, so that it is the active child when WM_CLOSE runs.
  // The send stays the last statement, because the window may be gone when it returns.
  if (frame && frame->MDIGetActive() != m_hWnd) MDIActivate();
  SendMessage(WM_CLOSE);
}

void zwdMDIChildFrame::OnUpdateCloseCommand(afxCmdUI* ui) {
  zafApp* app = GetAppObject();
  zafDocument* doc = app ? app->GetActiveDocument() : nullptr;
  zwdView* view = GetHostedView();
  // The command is enabled only while the hosted view is the active document's current window.
  ui->Enable(view && doc && doc->GetCurrentWindow() == view);
}

bool zwdMDIChildFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_parts.Chain().OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (RouteCmdMsgThrough(&m_parts.Targets(), id, code, extra, handlerInfo)) return true;
  // The last step goes straight to afxCmdTarget, so the routing of afxMDIChildWnd and afxFrameWnd
  // is passed over; the frame's own close command is still found through its message map.
  return afxCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- Child hosts --------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdChildHost, afxWnd)

AFX_BEGIN_MESSAGE_MAP(zwdChildHost, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_SETFOCUS()
AFX_ON_MESSAGE(ZWM_TITLECHANGED, OnPassOn)
AFX_ON_MESSAGE(ZWM_CHILDNOTICE, OnPassOn)
AFX_ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
AFX_END_MESSAGE_MAP()

bool zwdChildHost::CreateHost(afxWnd* parent, DWORD style, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, nullptr, style, rect, parent ? parent->GetSafeHwnd() : nullptr, id);
}

int zwdChildHost::OnCreate(CREATESTRUCT*) {
  int result = static_cast<int>(Default());
  // A hosted window that was created before its host is moved under it here.
  if (result == 0 && m_hosted && m_hosted->GetSafeHwnd()) ::SetParent(m_hosted->m_hWnd, m_hWnd);
  return result;
}

void zwdChildHost::OnSize(UINT, int cx, int cy) {
  Default();
  // A host shrunk to nothing leaves the hosted window at its last size instead of squeezing it to
  // zero.
  if (m_hosted && m_hosted->GetSafeHwnd() && cx > 0 && cy > 0)
    m_hosted->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL zwdChildHost::OnEraseBkgnd(HDC dc) {
  // The hosted window paints everything. A host that holds none (a frame
  // around a dialog's controls) shows the dialog's face inside its border:
  // on this window system nothing beneath shows through an unpainted child.
  if (m_hosted == nullptr || m_hosted->GetSafeHwnd() == nullptr) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  // The answer 1 tells the system that the background is done, in both cases.
  return 1;
}

// The hosted window paints everything; the host only ends its own paint
// (BeginPaint and EndPaint take the whole update region, the border the
// non-client paint draws included).
void zwdChildHost::OnPaint() { afxPaintDC dc(m_hWnd); }

void zwdChildHost::OnSetFocus(HWND old) {
  // When the focus comes from the hosted window itself it is not sent back, or that window could
  // never hand it to its host.
  if (m_hosted && m_hosted->GetSafeHwnd() && old != m_hosted->m_hWnd) ::SetFocus(m_hosted->m_hWnd);
}

bool zwdChildHost::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The hosted window sees the command first, but its answer is not used: the host's own handling
  // follows regardless and decides the result.
  if (m_hosted && m_hosted->GetSafeHwnd()) ::SendMessage(m_hosted->m_hWnd, WM_COMMAND, wParam, lParam);
  return afxWnd::OnCommand(wParam, lParam);
}

LRESULT zwdChildHost::OnPassOn(WPARAM wParam, LPARAM lParam) {
  HWND parent = ::GetParent(m_hWnd);
  // SendMessage waits for the parent, so a pointer in lParam stays valid on the way up, also
  // through hosts nested in one another.
  return parent ? ::SendMessage(parent, afxGetCurrentMessage().message, wParam, lParam) : 0;
}

LRESULT zwdChildHost::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
    // proposed window; otherwise it is that rectangle itself. Default is not called, so
    // AdjustClientArea alone decides how much border is left.
    RECT* proposed = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    AdjustClientArea(proposed);
  }
  return 0;
}

AFX_IMPLEMENT_DYNAMIC(zwdHostedPane, zwdChildHost)

AFX_BEGIN_MESSAGE_MAP(zwdHostedPane, zwdChildHost)
AFX_ON_MESSAGE(WM_NCPAINT, OnNcPaint)
AFX_END_MESSAGE_MAP()

void zwdHostedPane::AdjustClientArea(RECT* rect) {
  int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
  // Two border widths go from each side, room for the outer and inner lines that OnNcPaint draws.
  rect->left += 2 * bx;
  rect->right -= 2 * bx;
  rect->top += 2 * by;
  rect->bottom -= 2 * by;
}

LRESULT zwdHostedPane::OnNcPaint(WPARAM, LPARAM) {
  Default();
  int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
  RECT client;
  GetClientRect(&client);
  int W = client.right, H = client.bottom;
  // The window DC counts from the window's outer corner, not the client area's. With borders of 1
  // and a client area of 100 by 50, the strips below cover a window of 104 by 54.
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return 0;
  zwdPaintBrushes brushes;
  HBRUSH face = brushes.Get(GetBtnFaceBrush(), COLOR_BTNFACE);
  HBRUSH shadow = brushes.Get(GetBtnShadowBrush(), COLOR_BTNSHADOW);
  HBRUSH light = brushes.Get(GetBtnHighlightBrush(), COLOR_BTNHIGHLIGHT);
  HBRUSH text = brushes.Get(GetBtnTextBrush(), COLOR_BTNTEXT);
  // A raised pane is light at the top left and dark at the bottom right; a sunken one turns this
  // round.
  HBRUSH outerTL = m_raised ? face : shadow, innerTL = m_raised ? light : text;
  HBRUSH innerBR = m_raised ? shadow : face, outerBR = m_raised ? text : light;
  // The top and left strips stop one border short, at 103 of 104 in that example, so the corners
  // at the top right and bottom left belong to the bottom-right colour.
  zwdFillStrip(dc, 0, 0, W + 3 * bx, by, outerTL);
  zwdFillStrip(dc, 0, 0, bx, H + 3 * by, outerTL);
  zwdFillStrip(dc, bx, by, W + bx, by, innerTL);
  zwdFillStrip(dc, bx, by, bx, H + by, innerTL);
  zwdFillStrip(dc, W + 2 * bx, by, bx, H + 2 * by, innerBR);
  zwdFillStrip(dc, bx, H + 2 * by, W + 2 * bx, by, innerBR);
  zwdFillStrip(dc, W + 3 * bx, 0, bx, H + 4 * by, outerBR);
  zwdFillStrip(dc, 0, H + 3 * by, W + 4 * bx, by, outerBR);
  ::ReleaseDC(m_hWnd, dc);
  return 0;
}

AFX_IMPLEMENT_DYNAMIC(zwdBorderedHost, zwdChildHost)

AFX_BEGIN_MESSAGE_MAP(zwdBorderedHost, zwdChildHost)
AFX_ON_MESSAGE(WM_NCPAINT, OnNcPaint)
AFX_END_MESSAGE_MAP()

void zwdBorderedHost::AdjustClientArea(RECT* rect) {
  int bx = m_frame ? ::GetSystemMetrics(SM_CXBORDER) : 0, by = m_frame ? ::GetSystemMetrics(SM_CYBORDER) : 0;
  rect->left += bx;
  rect->top += by;
  // The shadow takes room only on the right and at the bottom: with a border of 1 and a shadow of
  // 3, the client area loses 1 on the left and 4 on the right.
  rect->right -= bx + m_shadow;
  rect->bottom -= by + m_shadow;
}

LRESULT zwdBorderedHost::OnNcPaint(WPARAM, LPARAM) {
  Default();
  int bx = m_frame ? ::GetSystemMetrics(SM_CXBORDER) : 0, by = m_frame ? ::GetSystemMetrics(SM_CYBORDER) : 0;
  int s = m_shadow;
  RECT client;
  GetClientRect(&client);
  int W = client.right, H = client.bottom;
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return 0;
  if (m_frame) {
    zwdPaintBrushes brushes;
    HBRUSH text = brushes.Get(GetBtnTextBrush(), COLOR_BTNTEXT);
    // The four strips chase each other round the frame, each leaving its end corner to the next.
    // With borders of 1 and a client width of 100, the top covers x 0 to 100 and the right strip
    // takes x 101.
    zwdFillStrip(dc, 0, 0, bx + W, by, text);
    zwdFillStrip(dc, bx + W, 0, bx, by + H, text);
    zwdFillStrip(dc, bx, by + H, bx + W, by, text);
    zwdFillStrip(dc, 0, by, bx, by + H, text);
  }
  if (s > 0) {
    HBRUSH brush = ::CreateSolidBrush(m_shadowColour);
    // The shadow starts in from the corners, which makes it look offset: with a border of 1, a
    // shadow of 3 and a client width of 100, the bottom strip begins at x 4 and the right one
    // stands at x 102. What reaches past the window's edge is clipped by the window DC.
    zwdFillStrip(dc, bx + s, H + 2 * by, W + 2 * bx, s, brush);
    zwdFillStrip(dc, W + 2 * bx, by + s, s, H + 2 * by, brush);
    ::DeleteObject(brush);
  }
  ::ReleaseDC(m_hWnd, dc);
  return 0;
}
