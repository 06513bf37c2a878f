/*
 * Lays out and runs frame windows, their control bars, MDI children, views and documents. For
 * layout, RepositionBars sends one shared rectangle round the bars, each cuts off its strip in
 * OnSizeParent, and the pane with the left-over id gets what remains. Commands start at the active
 * view and its document, then go to the frame and the application; an MDI frame asks its active
 * child before that. Creation hands the context to OnCreate through m_pContext, so the client
 * exists before the first layout. Views and documents point at each other, and AddView and
 * RemoveView change both ends together.
 */
#include "platform/afx/afxFrame.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"

AFX_IMPLEMENT_DYNAMIC(afxControlBar, afxWnd)
AFX_IMPLEMENT_DYNCREATE(afxFrameWnd, afxWnd)
AFX_IMPLEMENT_DYNCREATE(afxMDIFrameWnd, afxFrameWnd)
AFX_IMPLEMENT_DYNCREATE(afxMDIChildWnd, afxFrameWnd)
AFX_IMPLEMENT_DYNAMIC(afxView, afxWnd)

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The string of id from the resource module; empty when there is none.
std::string ResourceString(UINT id) {
  char buf[512];
  int n = LoadString(afxGetResourceHandle(), id, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

// ---- RepositionBars --------------------------------------------------------------------
void afxWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, RECT* param, const RECT* client,
                            bool stretch) {
  // Bars only note their places here. Nothing moves until each has answered, because a bar's place
  // depends on the rectangle the earlier ones left.
  std::vector<std::pair<HWND, RECT>> moves;
  afxSizeParentParams layout;
  layout.bStretch = stretch;
  if (client)
    layout.rect = *client;
  else
    ::GetClientRect(m_hWnd, &layout.rect);
  // In a query the bars still shrink the rectangle and add to the totals, but with no list they
  // record no places, so nothing can move.
  layout.moves = flags == reposQuery ? nullptr : &moves;
  HWND leftOverWnd = nullptr;
  std::vector<HWND> children;
  // The children are listed before any message is sent, since a handler may destroy or reorder
  // windows during the walk. The list is in Z order, which decides who cuts first: a left bar that
  // comes after the top bar gets only the height below it.
  for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!::IsWindow(c)) continue;
    UINT id = ::GetDlgCtrlID(c);
    if (id == leftOver) {
      // The pane is only remembered, because its rectangle is not known until the last bar has
      // taken its share.
      leftOverWnd = c;
    } else if (id >= first && id <= last && FromHandlePermanent(c)) {
      ::SendMessage(c, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
  }
  if (flags == reposQuery) {
    if (!param) return;
    // A stretched query answers the space left over; an unstretched one answers the size the bars
    // need, placed at the origin.
    if (stretch)
      *param = layout.rect;
    else
      *param = RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
    return;
  }
  if (leftOver != 0 && leftOverWnd) {
    RECT r = layout.rect;
    // Here param holds four margins and not a rectangle: with {2, 2, 2, 2}, a remainder of 0,28 to
    // 800,580 becomes 2,30 to 798,578.
    if (flags == reposExtra && param) {
      r.left += param->left;
      r.top += param->top;
      r.right -= param->right;
      r.bottom -= param->bottom;
    }
    moves.emplace_back(leftOverWnd, r);
  }
  // Moving a window sends messages at once, and their handlers may destroy a window later in the
  // list, so each handle is tested again.
  for (const auto& [h, r] : moves) {
    if (!::IsWindow(h)) continue;
    RECT now;
    ::GetWindowRect(h, &now);
    POINT tl{now.left, now.top};
    ::ScreenToClient(m_hWnd, &tl);
    // A window already in place is left alone, which spares it a needless size message and
    // repaint.
    if (tl.x == r.left && tl.y == r.top && Width(now) == Width(r) && Height(now) == Height(r)) continue;
    ::SetWindowPos(h, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void afxWnd::CenterWindow(const afxWnd* alternate) const {
  RECT wr;
  ::GetWindowRect(m_hWnd, &wr);
  bool child = (GetStyle() & WS_CHILD) != 0;
  // For a top-level window GetParent answers the owner, so a dialog is centred over the window
  // that owns it. With neither an alternate nor a parent, the screen is used.
  HWND around = alternate ? alternate->GetSafeHwnd() : ::GetParent(m_hWnd);
  RECT ar{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT screen = ar;
  if (around) ::GetWindowRect(around, &ar);
  int w = Width(wr), h = Height(wr);
  int x = ar.left + (Width(ar) - w) / 2, y = ar.top + (Height(ar) - h) / 2;
  if (!child) {
    // The right edge is limited first and the left edge last, so a window wider than the screen
    // keeps its left side visible. On a 1024 wide screen a 1200 wide window gets min(x, -176),
    // which max then lifts to 0. The next line does the same for the height.
    x = std::max(static_cast<int>(screen.left), std::min(x, static_cast<int>(screen.right) - w));
    y = std::max(static_cast<int>(screen.top), std::min(y, static_cast<int>(screen.bottom) - h));
  } else {
    // The centre was worked out in screen coordinates, but a child is positioned relative to its
    // parent's client area.
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

afxFrameWnd* afxWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame does not find itself. It stops after the first
  // window without WS_CHILD, because GetParent would go on from there to an owner, which does not
  // contain this window. The frame test comes before the style test so that a top-level frame can
  // still be the answer.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    afxWnd* w = FromHandlePermanent(h);
    if (w && w->IsKindOf(AFX_RUNTIME_CLASS(afxFrameWnd))) return static_cast<afxFrameWnd*>(w);
    if (!(::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

// ---- Control bars -------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxControlBar, afxWnd)
AFX_ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
AFX_ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
AFX_END_MESSAGE_MAP()

bool afxControlBar::RegisterBarClass() {
  WNDCLASS existing;
  // A class that is already registered counts as success, so this may be called before each bar is
  // made.
  if (::GetClassInfo(kClassName, &existing)) return true;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  // The class brush may be a system colour index plus one in place of a real brush handle; the
  // plus one keeps index zero apart from no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  return ::RegisterClass(&wc) != 0;
}

afxFrameWnd* afxControlBar::GetDockingFrame() const { return GetParentFrame(); }

void afxControlBar::CalcInsideRect(RECT& rect, bool) const {
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += afxBarBorder;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += afxBarBorder;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= afxBarBorder;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= afxBarBorder;
  rect.left += m_cxLeftBorder;
  rect.top += m_cyTopBorder;
  rect.right -= m_cxRightBorder;
  rect.bottom -= m_cyBottomBorder;
}

SIZE afxControlBar::CalcFixedLayout(bool stretch, bool horz) {
  // The stretched direction asks for far more than it needs; OnSizeParent cuts it down to the room
  // on offer.
  SIZE size{stretch && horz ? 32767 : 0, stretch && !horz ? 32767 : 0};
  // Insetting an empty rectangle leaves a negative size, and subtracting that adds the borders.
  // With 2 at the left and 4 at the right, the inside width is -6 and size.cx grows by 6.
  RECT inside{0, 0, 0, 0};
  CalcInsideRect(inside, horz);
  size.cx -= Width(inside);
  size.cy -= Height(inside);
  return size;
}

SIZE afxControlBar::CalcDynamicLayout(int, DWORD mode) {
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void afxControlBar::OnUpdateCmdUI(afxFrameWnd*, bool) {}

void afxControlBar::PostNcDestroy() {
  // The object may be gone after this, so an override must not touch members once it has called
  // the base.
  if (m_bAutoDelete) delete this;
}

LRESULT afxControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<afxSizeParentParams*>(lParam);
  if (!layout) return 0;
  DWORD style = m_dwStyle & CBRS_ALIGN_ANY;
  // A bar that is hidden or has no alignment takes no room, so hiding a bar and laying out again
  // is enough to give its strip back.
  if (!style || !IsVisible()) return 0;
  SIZE avail{Width(layout->rect), Height(layout->rect)};
  DWORD mode = layout->bStretch ? LM_STRETCH : 0;
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
    mode |= LM_HORZ | LM_MRUWIDTH;
  else if (style & CBRS_ORIENT_HORZ)
    mode |= LM_HORZ | LM_HORZDOCK;
  else
    mode |= LM_VERTDOCK;
  SIZE size = CalcDynamicLayout(-1, mode);
  // The size is held between zero and what is left, so a bar that asks too much cannot turn the
  // shared rectangle inside out.
  size.cx = std::max(0, std::min(size.cx, avail.cx));
  size.cy = std::max(0, std::min(size.cy, avail.cy));
  RECT r = layout->rect;
  if (style & CBRS_ORIENT_HORZ) {
    // Thickness adds up across stacked bars while length is that of the longest. Two top bars of
    // 300x28 and 500x24 give a total of 500x52.
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    if (style & CBRS_ALIGN_TOP) {
      layout->rect.top += size.cy;
    } else {
      // A bottom bar is placed from the lower edge before that edge moves up. With 20 high in a
      // rectangle ending at 600, the bar gets 580 to 600 and the next bar sees a bottom of 580.
      r.top = r.bottom - size.cy;
      layout->rect.bottom -= size.cy;
    }
  } else {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    if (style & CBRS_ALIGN_LEFT) {
      layout->rect.left += size.cx;
    } else {
      r.left = r.right - size.cx;
      layout->rect.right -= size.cx;
    }
  }
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  if (layout->moves) layout->moves->emplace_back(m_hWnd, r);
  return 0;
}

LRESULT afxControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!IsVisible()) return 0;
  if (afxFrameWnd* frame = GetDockingFrame()) OnUpdateCmdUI(frame, wParam != 0);
  return 0;
}

// ---- Frame windows --------------------------------------------------------------------------
const RECT afxFrameWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

AFX_BEGIN_MESSAGE_MAP(afxFrameWnd, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
AFX_ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
AFX_ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
AFX_ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
AFX_ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
AFX_ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
AFX_ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
AFX_ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
AFX_ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
AFX_END_MESSAGE_MAP()

bool afxFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, afxWnd* parent,
                         UINT menuId, DWORD exStyle, afxCreateContext* context) {
  wxRegisterFrameControls();
  HMENU menu = nullptr;
  // A child window gets no menu, because the same argument of CreateWindowEx holds its child id.
  if (menuId && !(style & WS_CHILD)) menu = ::LoadMenu(afxGetResourceHandle(), menuId);
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = title;
  cs.style = style;
  // The left edge alone decides: when it is CW_USEDEFAULT, as in rectDefault, all four values are
  // left to the system and the rest of the rectangle is ignored.
  bool deflt = rect.left == CW_USEDEFAULT;
  cs.x = deflt ? CW_USEDEFAULT : rect.left;
  cs.y = deflt ? CW_USEDEFAULT : rect.top;
  cs.cx = deflt ? CW_USEDEFAULT : Width(rect);
  cs.cy = deflt ? CW_USEDEFAULT : Height(rect);
  cs.hwndParent = parent ? parent->GetSafeHwnd() : nullptr;
  cs.hMenu = menu;
  cs.lpCreateParams = context;
  if (m_hWnd || !PreCreateWindow(cs)) {
    if (menu) ::DestroyMenu(menu);
    // No window exists whose end would run PostNcDestroy, so it is called here to let a
    // self-deleting frame free itself. Such a frame must not be used after false. When a window
    // already exists the object is still in use and stays.
    if (!m_hWnd) PostNcDestroy();
    return false;
  }
  // WM_CREATE arrives before CreateWindowEx returns, so the context has to be in the member
  // beforehand for OnCreate to find it.
  m_pContext = context;
  afxCreateGuard guard(this);
  // The values come from cs and not from the arguments, since PreCreateWindow may have changed
  // them.
  HWND hwnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.lpCreateParams);
  m_pContext = nullptr;
  if (!hwnd) {
    if (menu) ::DestroyMenu(menu);
    return false;
  }
  // Kept so that an MDI frame can put its own menu back when no child supplies one.
  m_hMenuDefault = ::GetMenu(hwnd);
  return true;
}

bool afxFrameWnd::LoadFrame(UINT resourceId, DWORD style, afxWnd* parent, afxCreateContext* context) {
  std::string title = ResourceString(resourceId);
  // The resource string may hold several lines, of which only the first is the title:
  // "Ledger\nSheet" gives "Ledger".
  if (auto nl = title.find('\n'); nl != std::string::npos) title.resize(nl);
  // A missing menu of that id leaves the frame without one.
  UINT menuId = resourceId;
  if (!Create(nullptr, title.c_str(), style, rectDefault, parent, menuId, 0, context)) return false;
  // The result is ignored on purpose of the return value: a frame without accelerators still
  // counts as loaded.
  LoadAccelTable(resourceId);
  return true;
}

bool afxFrameWnd::LoadAccelTable(UINT id) {
  HACCEL table = ::LoadAccelerators(afxGetResourceHandle(), id);
  if (!table) return false;
  m_hAccelTable = table;
  return true;
}

bool afxFrameWnd::OnCreateClient(CREATESTRUCT*, afxCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return true;
}

int afxFrameWnd::OnCreate(CREATESTRUCT* cs) {
  if (Default() == -1) return -1;
  afxCreateContext* context = m_pContext;
  if (!context && cs) context = static_cast<afxCreateContext*>(cs->lpCreateParams);
  // The client is made before the layout so that the first pass already has a pane to place.
  // Answering -1 makes the window's creation fail.
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

afxView* afxFrameWnd::CreateView(afxCreateContext* context, UINT id) {
  if (!context || !context->m_pNewViewClass) return nullptr;
  afxObject* made = context->m_pNewViewClass->CreateObject();
  // The runtime class may make something that is not a view; that object is deleted here, as
  // nobody else has it yet.
  auto* view = made && made->IsKindOf(AFX_RUNTIME_CLASS(afxView)) ? static_cast<afxView*>(made) : nullptr;
  if (!view) {
    delete made;
    return nullptr;
  }
  // The view joins the document before its window is made, so handlers that run during creation
  // can already reach m_pDocument.
  if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
  RECT r{0, 0, 0, 0};
  // The empty rectangle is enough: under the id AFX_IDW_PANE_FIRST the view is the left-over pane
  // and RecalcLayout gives it its size.
  if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, m_hWnd, id)) return nullptr;
  return view;
}

void afxFrameWnd::RecalcLayout(bool) {
  // Moving bars and panes can send size messages that lead back here; the flag stops the inner
  // call while the outer pass is still placing windows.
  if (m_bInRecalcLayout || !GetSafeHwnd()) return;
  m_bInRecalcLayout = true;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = false;
}

void afxFrameWnd::OnSize(UINT kind, int, int) {
  if (kind != SIZE_MINIMIZED) RecalcLayout();
}

void afxFrameWnd::ActivateFrame(int cmdShow) {
  // With -1 the present state decides: a hidden frame is shown, an iconic one restored, and any
  // other is left as it is, so a maximized frame stays maximized.
  if (cmdShow == -1) {
    if (!IsWindowVisible())
      cmdShow = SW_SHOWNORMAL;
    else if (::IsIconic(m_hWnd))
      cmdShow = SW_RESTORE;
  }
  if (cmdShow != -1) ShowWindow(cmdShow);
  if (!(GetStyle() & WS_CHILD)) ::BringWindowToTop(m_hWnd);
}

void afxFrameWnd::SetActiveView(afxView* view, bool notify) {
  afxView* old = m_pViewActive;
  if (view == old) return;
  // The member changes before the views are told. The new view may take the focus in
  // OnActivateView, and its OnSetFocus then finds itself active already and does not come back
  // here. The notify flag holds back only the new view's call; the old view is told in either
  // case.
  m_pViewActive = view;
  if (old) old->OnActivateView(false, view, old);
  if (view && notify) view->OnActivateView(true, view, old);
}

afxControlBar* afxFrameWnd::GetControlBar(UINT id) const {
  afxWnd* w = FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(id)));
  return w && w->IsKindOf(AFX_RUNTIME_CLASS(afxControlBar)) ? static_cast<afxControlBar*>(w) : nullptr;
}

void afxFrameWnd::ShowControlBar(afxControlBar* bar, bool show, bool delay) {
  if (!bar || !bar->GetSafeHwnd()) return;
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  // With delay the caller has to run RecalcLayout itself, which lets several bars change for a
  // single layout pass.
  if (!delay) RecalcLayout();
}

bool afxFrameWnd::OnBarCheck(UINT id) {
  // The command id is also the bar's child window id, so one handler serves each bar. False
  // reports that no such bar exists here.
  afxControlBar* bar = GetControlBar(id);
  if (!bar) return false;
  ShowControlBar(bar, !bar->IsVisible());
  return true;
}

void afxFrameWnd::OnUpdateControlBarMenu(afxCmdUI* ui) {
  afxControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

std::string afxFrameWnd::GetMessageString(UINT id) const {
  std::string text = ResourceString(id);
  if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
  return text;
}

void afxFrameWnd::SetMessageText(const char* text) {
  if (afxControlBar* bar = GetControlBar(AFX_IDW_STATUS_BAR)) ::SetWindowText(bar->m_hWnd, text ? text : "");
}

LRESULT afxFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  std::string text;
  // Text given in lParam wins over an id. Otherwise id 0 stands for the idle message, which falls
  // back to a fixed word when the resource has none.
  if (lParam) {
    text = reinterpret_cast<const char*>(lParam);
  } else {
    UINT id = static_cast<UINT>(wParam);
    if (id == 0) id = AFX_IDS_IDLEMESSAGE;
    text = GetMessageString(id);
    if (text.empty() && id == AFX_IDS_IDLEMESSAGE) text = "Ready";
  }
  SetMessageText(text.c_str());
  UINT old = m_nIDTracking;
  // The id is kept as it was sent, so an idle message is stored as 0 and not as
  // AFX_IDS_IDLEMESSAGE. The sender gets the previous id back.
  m_nIDTracking = static_cast<UINT>(wParam);
  return static_cast<LRESULT>(old);
}

LRESULT afxFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT flags = HIWORD(wParam);
  // Flags of 0xFFFF with no menu mean that the menu has closed. This is tested first because
  // 0xFFFF also contains the separator and popup bits and would be skipped by the second test.
  if (flags == 0xFFFF && lParam == 0)
    SendMessage(WM_SETMESSAGESTRING, 0);
  else if (!(flags & (MF_SEPARATOR | MF_POPUP)))
    SendMessage(WM_SETMESSAGESTRING, id);
  return 0;
}

LRESULT afxFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
  SendMessage(WM_SETMESSAGESTRING, 0);
  return 0;
}

LRESULT afxFrameWnd::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
  HMENU popup = reinterpret_cast<HMENU>(wParam);
  const bool systemMenu = HIWORD(static_cast<std::uintptr_t>(lParam)) != 0;
  // A popup that holds the recent-file item lists the application's recent
  // files before its items are updated, so each file's command is enabled.
  if (afxWinApp* app = afxGetApp(); app && !systemMenu) app->UpdateRecentFileMenu(popup);
  afxUpdateMenuPopup(this, popup, systemMenu);
  return 0;
}

LRESULT afxFrameWnd::OnIdleUpdate(WPARAM, LPARAM) { return 0; }

void afxFrameWnd::OnSetFocus(HWND old) {
  // The frame hands the focus on to its active view, so that typing reaches the view after the
  // frame is activated.
  if (m_pViewActive && m_pViewActive->GetSafeHwnd())
    m_pViewActive->SetFocus();
  else
    afxWnd::OnSetFocus(old);
}

void afxFrameWnd::OnDestroy() {
  // Child windows are destroyed after their parent gets this message. With the member cleared, a
  // view's OnDestroy no longer finds itself active and makes no deactivation call into a closing
  // frame.
  m_pViewActive = nullptr;
  // A top-level window's menu goes with it, and so does the default menu.
  if (!(GetStyle() & WS_CHILD)) {
    HMENU current = ::GetMenu(m_hWnd);
    // An MDI frame may be showing a child's menu at this moment. Its default menu is then attached
    // to no window, so the system would not free it.
    if (m_hMenuDefault && m_hMenuDefault != current) ::DestroyMenu(m_hMenuDefault);
    // The menu is detached before it is destroyed, so the system does not destroy it again along
    // with the window.
    if (current) {
      ::SetMenu(m_hWnd, nullptr);
      ::DestroyMenu(current);
    }
    m_hMenuDefault = nullptr;
  }
  Default();
}

bool afxFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The active view comes first and passes the command to its document by itself; the frame and
  // then the application follow only when it is not handled.
  if (afxView* view = m_pViewActive; view && view->GetSafeHwnd() && view->OnCmdMsg(id, code, extra, handlerInfo))
    return true;
  if (afxWnd::OnCmdMsg(id, code, extra, handlerInfo)) return true;
  afxWinApp* app = afxGetApp();
  return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

bool afxFrameWnd::PreTranslateMessage(MSG* msg) {
  // A disabled frame (a modal dialog is up over it) keeps its accelerators to
  // itself: Ctrl+A in the dialog's edit box must not open a command behind it.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && ::IsWindowEnabled(m_hWnd))
    return ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
  return false;
}

void afxFrameWnd::PostNcDestroy() {
  // The frame owns its accelerator table and frees it here, after the window has gone.
  if (m_hAccelTable) {
    ::DestroyAcceleratorTable(m_hAccelTable);
    m_hAccelTable = nullptr;
  }
  // The main window going ends the application's message loop.
  if (afxWinApp* app = afxGetApp(); app && app->m_pMainWnd == this) {
    // The pointer is cleared before the object can be deleted below, so the application does not
    // keep a dead main window.
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  if (m_bAutoDelete) delete this;
}

// ---- MDI frame ----------------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxMDIFrameWnd, afxFrameWnd)
AFX_ON_WM_SIZE()
AFX_ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
AFX_ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
AFX_END_MESSAGE_MAP()

HMENU afxMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar) {
  if (!menuBar || !::IsMenu(menuBar)) return nullptr;
  // The popups are searched from right to left and recognised by their command ids, not by their
  // caption, so a translated menu works too.
  for (int i = ::GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
    HMENU popup = ::GetSubMenu(menuBar, i);
    if (!popup) continue;
    int n = ::GetMenuItemCount(popup);
    for (int k = 0; k < n; ++k) {
      UINT id = ::GetMenuItemID(popup, k);
      // GetMenuItemID answers 0xFFFFFFFF for an item that opens a submenu. That value lies above
      // AFX_IDM_FIRST_MDICHILD and has to be excluded, or nearly any popup with a submenu would
      // match.
      if ((id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST) || (id >= AFX_IDM_FIRST_MDICHILD && id != 0xFFFFFFFFu))
        return popup;
    }
  }
  return nullptr;
}

bool afxMDIFrameWnd::CreateClient(CREATESTRUCT* cs, HMENU windowMenu) {
  wxRegisterFrameControls();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD frameStyle = GetStyle();
  if (cs) frameStyle |= cs->style;
  // Scroll bars asked for on the frame belong to the MDI client: the bits are copied to the
  // client's style and then removed from the frame.
  style |= frameStyle & (WS_HSCROLL | WS_VSCROLL);
  ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_FRAMECHANGED);
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = windowMenu;
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  // The id AFX_IDW_PANE_FIRST makes the client the left-over pane of RecalcLayout, so the bars are
  // laid out around it. Its zero size here is only a start.
  m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, MDICLIENT_CLASS, nullptr, style, 0, 0, 0, 0, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), &ccs);
  return m_hWndMDIClient != nullptr;
}

bool afxMDIFrameWnd::OnCreateClient(CREATESTRUCT* cs, afxCreateContext*) {
  return CreateClient(cs, GetWindowMenuPopup(::GetMenu(m_hWnd)));
}

void afxMDIFrameWnd::RecalcLayout(bool notify) { afxFrameWnd::RecalcLayout(notify); }

void afxMDIFrameWnd::OnSize(UINT kind, int, int) {
  // The default would size the client over the bars.
  if (kind != SIZE_MINIMIZED) RecalcLayout();
}

LRESULT afxMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // DefFrameProc handles the commands that pick a child from the window menu, which the ordinary
  // default procedure does not know.
  return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

HWND afxMDIFrameWnd::MDIGetActive(bool* maximized) const {
  BOOL max = 0;
  // The client answers the active child and writes its maximized state through lParam. Without a
  // client the answers are null and false.
  HWND active = m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0,
                                                                       reinterpret_cast<LPARAM>(&max)))
                                : nullptr;
  if (maximized) *maximized = max != 0;
  return active;
}

afxFrameWnd* afxMDIFrameWnd::GetActiveFrame() {
  afxWnd* w = FromHandlePermanent(MDIGetActive());
  return w && w->IsKindOf(AFX_RUNTIME_CLASS(afxFrameWnd)) ? static_cast<afxFrameWnd*>(w) : this;
}

void afxMDIFrameWnd::MDIActivate(HWND child) const {
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}
void afxMDIFrameWnd::MDINext() const { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void afxMDIFrameWnd::MDIMaximize(HWND child) const {
  ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
}
void afxMDIFrameWnd::MDIRestore(HWND child) const {
  ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
}
void afxMDIFrameWnd::MDITile(WPARAM flags) const { ::SendMessage(m_hWndMDIClient, WM_MDITILE, flags, 0); }
void afxMDIFrameWnd::MDICascade(WPARAM flags) const { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, flags, 0); }
void afxMDIFrameWnd::MDIIconArrange() const { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

HMENU afxMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu) const {
  return reinterpret_cast<HMENU>(::SendMessage(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frameMenu),
                                               reinterpret_cast<LPARAM>(windowMenu)));
}

void afxMDIFrameWnd::OnUpdateFrameMenu(HMENU alt) {
  HMENU menu = alt ? alt : m_hMenuDefault;
  if (!menu) return;
  // The popup that lists the children is passed with the new menu, so the client keeps its list in
  // the menu now shown. A menu already in place is not set again.
  if (menu != ::GetMenu(m_hWnd)) MDISetMenu(menu, GetWindowMenuPopup(menu));
  ::DrawMenuBar(m_hWnd);
}

bool afxMDIFrameWnd::OnMDIWindowCmd(UINT id) {
  switch (id) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return true;
    case ID_WINDOW_CASCADE: MDICascade(); return true;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return true;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return true;
    default: return false;
  }
}

void afxMDIFrameWnd::OnUpdateMDIWindowCmd(afxCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

bool afxMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  afxWnd* child = FromHandlePermanent(MDIGetActive());
  // A child that is a frame asks the application at the end of its own OnCmdMsg, so an application
  // handler can take a command before this frame's own handlers are tried.
  if (child && child->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return afxFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

bool afxMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    // The system's MDI keys, such as Ctrl+F4, come first, then the active child's table, and last
    // this frame's own table through the base class.
    if (::TranslateMDISysAccel(m_hWndMDIClient, msg)) return true;
    afxWnd* child = FromHandlePermanent(MDIGetActive());
    if (child && child->IsKindOf(AFX_RUNTIME_CLASS(afxFrameWnd))) {
      auto* frame = static_cast<afxFrameWnd*>(child);
      // The child's keys are translated against this frame's window, so the command arrives here
      // and OnCmdMsg routes it back to the active child.
      if (frame->m_hAccelTable && ::TranslateAccelerator(m_hWnd, frame->m_hAccelTable, msg)) return true;
    }
  }
  return afxFrameWnd::PreTranslateMessage(msg);
}

// ---- MDI children ---------------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxMDIChildWnd, afxFrameWnd)
AFX_ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMsg)
AFX_ON_WM_SIZE()
AFX_END_MESSAGE_MAP()

bool afxMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                            afxMDIFrameWnd* parent, afxCreateContext* context) {
  if (!parent) {
    // Without a parent given, the application's main window is used, provided it is an MDI frame.
    afxWnd* main = afxGetMainWnd();
    if (main && main->IsKindOf(AFX_RUNTIME_CLASS(afxMDIFrameWnd))) parent = static_cast<afxMDIFrameWnd*>(main);
  }
  if (!parent || !parent->m_hWndMDIClient || m_hWnd) return false;
  CREATESTRUCT cs;
  cs.lpszClass = className;
  cs.lpszName = title;
  cs.style = style | WS_CHILD;
  bool deflt = rect.left == CW_USEDEFAULT;
  cs.x = deflt ? CW_USEDEFAULT : rect.left;
  cs.y = deflt ? CW_USEDEFAULT : rect.top;
  cs.cx = deflt ? CW_USEDEFAULT : Width(rect);
  cs.cy = deflt ? CW_USEDEFAULT : Height(rect);
  cs.hwndParent = parent->m_hWndMDIClient;
  cs.lpCreateParams = context;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return false;
  }
  MDICREATESTRUCT mcs;
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  // The child is created hidden and unmaximized, so its view and first layout exist before it
  // appears. The full bits stay in cs.style, which the code below reads to show it.
  mcs.style = cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
  mcs.lParam = reinterpret_cast<LPARAM>(context);
  m_pContext = context;
  HWND hwnd = nullptr;
  {
    afxCreateGuard guard(this);
    hwnd = reinterpret_cast<HWND>(
        ::SendMessage(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  m_pContext = nullptr;
  if (!hwnd) return false;
  if (cs.style & WS_VISIBLE) {
    ::BringWindowToTop(hwnd);
    if (cs.style & WS_MINIMIZE)
      ShowWindow(SW_SHOWMINIMIZED);
    else if (cs.style & WS_MAXIMIZE)
      ShowWindow(SW_SHOWMAXIMIZED);
    else
      ShowWindow(SW_SHOWNORMAL);
    MDIActivate();
  }
  return true;
}

bool afxMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, afxWnd* parent, afxCreateContext* context) {
  std::string title = ResourceString(resourceId);
  if (auto nl = title.find('\n'); nl != std::string::npos) title.resize(nl);
  afxMDIFrameWnd* frame = parent && parent->IsKindOf(AFX_RUNTIME_CLASS(afxMDIFrameWnd))
                              ? static_cast<afxMDIFrameWnd*>(parent)
                              : nullptr;
  if (!Create(nullptr, title.c_str(), style, rectDefault, frame, context)) return false;
  LoadAccelTable(resourceId);
  return true;
}

afxMDIFrameWnd* afxMDIChildWnd::GetMDIFrame() const {
  HWND client = ::GetParent(m_hWnd);
  afxWnd* w = FromHandlePermanent(client ? ::GetParent(client) : nullptr);
  return w && w->IsKindOf(AFX_RUNTIME_CLASS(afxMDIFrameWnd)) ? static_cast<afxMDIFrameWnd*>(w) : nullptr;
}

void afxMDIChildWnd::MDIActivate() const {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void afxMDIChildWnd::MDIDestroy() const {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void afxMDIChildWnd::MDIMaximize() const {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
void afxMDIChildWnd::MDIRestore() const {
  ::SendMessage(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void afxMDIChildWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == -1 && !IsWindowVisible()) cmdShow = SW_SHOWNORMAL;
  if (cmdShow != -1) ShowWindow(cmdShow);
  MDIActivate();
}

LRESULT afxMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

LRESULT afxMDIChildWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM lParam) {
  HWND deactivated = reinterpret_cast<HWND>(wParam);
  HWND activated = reinterpret_cast<HWND>(lParam);
  bool activate = activated == m_hWnd;
  afxMDIFrameWnd* frame = GetMDIFrame();
  if (frame) {
    // In a switch between children both receive this message, but only the one being activated
    // changes the menu. The one being left acts only when no child follows it, and then the
    // frame's default menu returns.
    if (activate) {
      frame->OnUpdateFrameMenu(m_hMenuShared);
    } else if (!activated) {
      frame->OnUpdateFrameMenu(nullptr);
    }
  }
  if (m_pViewActive && m_pViewActive->GetSafeHwnd())
    m_pViewActive->OnActivateView(activate, activate ? m_pViewActive : nullptr, activate ? nullptr : m_pViewActive);
  (void)deactivated;
  return 0;
}

void afxMDIChildWnd::OnSize(UINT kind, int, int) {
  if (kind != SIZE_MINIMIZED) RecalcLayout();
}

// ---- Views ---------------------------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(afxView, afxWnd)
AFX_ON_WM_PAINT()
AFX_ON_WM_DESTROY()
AFX_ON_WM_SETFOCUS()
AFX_ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
AFX_END_MESSAGE_MAP()

afxView::~afxView() {
  // Leaving the list here keeps the document from holding a pointer to a deleted view.
  if (m_pDocument) m_pDocument->RemoveView(this);
}

bool afxView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = afxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return true;
}

// A view belongs to its window and is deleted with it, so it must be allocated with new and not be
// used after its window is destroyed.
void afxView::PostNcDestroy() { delete this; }

void afxView::OnUpdate(afxView*, LPARAM, afxObject*) { Invalidate(); }

void afxView::OnActivateView(bool activate, afxView* activated, afxView*) {
  if (activate && activated == this) {
    afxFrameWnd* frame = GetParentFrame();
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    // The focus is taken only when this top-level window is the active one, so activating a view
    // does not pull the focus from another window. A control inside the view that already has the
    // focus keeps it.
    if (frame && ::GetActiveWindow() == top) {
      HWND focus = ::GetFocus();
      if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) SetFocus();
    }
  }
}

bool afxView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (afxWnd::OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

void afxView::OnPaint() {
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without the Begin and End pair the system would
  // keep sending WM_PAINT.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc) OnDraw(dc);
  ::EndPaint(m_hWnd, &ps);
}

void afxView::OnDestroy() {
  // The frame must drop its pointer now, because PostNcDestroy deletes the view shortly
  // afterwards.
  if (afxFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr, false);
  Default();
}

void afxView::OnSetFocus(HWND old) {
  // The view already has the focus, so it is recorded as active without the notification that
  // would try to set the focus again.
  if (afxFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this) frame->SetActiveView(this, false);
  afxWnd::OnSetFocus(old);
}

LRESULT afxView::OnMouseActivate(WPARAM, LPARAM) {
  // The default answer is taken first: when it refuses activation, the active view stays as it is.
  LRESULT r = Default();
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  if (afxFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this) frame->SetActiveView(this);
  return r;
}

// ---- Documents -----------------------------------------------------------------------------------------
afxDocument::~afxDocument() {
  // Views outlive the document; with the pointer cleared, their destructor does not call
  // RemoveView on a document that has gone.
  for (afxView* v : m_views) v->m_pDocument = nullptr;
}

void afxDocument::Close(int ask) {
  const afxWinApp* app = afxGetApp();
  const HWND mainWnd = app ? app->GetMainWnd() : nullptr;
  // A copy is walked because closing a window deletes its views, and each of them removes itself
  // from m_views.
  std::vector<afxView*> views = m_views;
  for (afxView* v : views) {
    // A view whose window went with an earlier frame has left the list.
    if (std::find(m_views.begin(), m_views.end(), v) == m_views.end()) continue;
    afxFrameWnd* frame = v->GetParentFrame();
    // A view in the main window has only its own window closed, so the application's main frame
    // stays open.
    HWND target = frame && frame->m_hWnd != mainWnd ? frame->m_hWnd : v->m_hWnd;
    if (!::IsWindow(target)) continue;
    if (ask) {
      ::SendMessage(target, WM_CLOSE, 0, 0);
    } else if (target != v->m_hWnd && frame->IsKindOf(AFX_RUNTIME_CLASS(afxMDIChildWnd))) {
      static_cast<afxMDIChildWnd*>(frame)->MDIDestroy();
    } else {
      ::DestroyWindow(target);
    }
  }
}

void afxDocument::SetPathName(const char* path) {
  m_strPathName = path ? path : "";
  // "books/2020/sales.dat" gives the title "sales.dat", a path without a slash is the title as a
  // whole, and a null path empties both. A path ending in a slash gives an empty title.
  auto slash = m_strPathName.find_last_of('/');
  m_strTitle = slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1);
}

void afxDocument::AddView(afxView* view) {
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  // A view belongs to one document at a time, so it leaves the old list before it joins this one.
  // Adding the same view twice changes nothing.
  if (view->m_pDocument && view->m_pDocument != this) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void afxDocument::RemoveView(afxView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  // A view that is not in this list keeps its m_pDocument, which may point to another document.
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

void afxDocument::UpdateAllViews(afxView* sender, LPARAM hint, afxObject* hintObject) {
  // OnUpdate may close views or add new ones. The copy keeps the walk valid, the search skips
  // views that have left since, and views added meanwhile are not called in this round.
  std::vector<afxView*> views = m_views;
  for (afxView* v : views)
    if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end()) v->OnUpdate(sender, hint, hintObject);
}
