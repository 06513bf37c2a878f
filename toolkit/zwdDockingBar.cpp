/*
 * Implements control bars that the frame lays out by a stored size, and a docking bar that hosts
 * one view beside a sizing edge. SetBarSize stores a size and makes the parent frame lay out
 * again, and CalcDynamicLayout answers with it. The docking bar cuts its edge out of the client
 * area, keeps it as m_band in window coordinates for painting, and fits the view into the rest. A
 * drag runs from OnNcLButtonDown through OnMouseMove to OnLButtonUp, sharing m_dragging,
 * m_dragPoint and m_line; the bar is resized at the end, not while the pointer moves.
 */
#include "toolkit/zwdDockingBar.h"

#include <algorithm>
#include <vector>

#include "platform/afx/afxBars.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/wrimages.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessages.h"
#include "toolkit/zwdPaintBrushes.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdView.h"

namespace {
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
bool Vertical(int edge) { return edge == HTLEFT || edge == HTRIGHT; }

}  // namespace

// ---- Fixed-size bar ---------------------------------------------------------------

bool zwdFixedSizeBar::Create(SIZE size, afxWnd* parent, DWORD barStyle, DWORD windowStyle, UINT id, bool applySize) {
  SetBarStyle(barStyle);
  if (!RegisterBarClass()) return false;
  RECT none{0, 0, 0, 0};
  if (!CreateEx(0, kClassName, nullptr, (barStyle & ~CBRS_ALL) | windowStyle, none,
                parent ? parent->GetSafeHwnd() : nullptr, id))
    return false;
  if (applySize) SetBarSize(size.cx, size.cy);
  return true;
}

bool zwdFixedSizeBar::SetBarSize(int width, int height) {
  // The size is stored before the frame is looked up, so a call without a window or parent frame
  // still counts at a later layout, though it returns false.
  m_cx = width;
  m_cy = height;
  afxFrameWnd* frame = GetSafeHwnd() ? GetParentFrame() : nullptr;
  if (!frame) return false;
  frame->RecalcLayout(true);
  frame->SendMessage(ZWM_BARSCHANGED, 0, 0);
  return true;
}

SIZE zwdFixedSizeBar::CalcDynamicLayout(int, DWORD) {
  // The stretched axis overwrites the stored member, so GetBarSize reports it from then on. A 200
  // x 30 bar answers 32767 x 30 at the top and 200 x 32767 at a side.
  if (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))
    m_cx = kStretch;
  else
    m_cy = kStretch;
  return SIZE{m_cx, m_cy};
}

// ---- Bar with a draw tree -------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdControlBar, afxControlBar)

AFX_BEGIN_MESSAGE_MAP(zwdControlBar, afxControlBar)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_MOVE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_SHOWWINDOW()
AFX_END_MESSAGE_MAP()

int zwdControlBar::OnCreate(CREATESTRUCT* cs) {
  int result = static_cast<int>(Default());
  if (result != 0 || !cs) return result;
  // The root gets its rectangle first so that CreateDrawItems can place items against it.
  m_root.SetRectFromWindow(m_hWnd);
  return CreateDrawItems();
}

void zwdControlBar::OnSize(UINT, int, int) {
  Default();
  m_root.SetRectFromWindow(m_hWnd);
}

void zwdControlBar::OnMove(int, int) {
  Default();
  // A root without a parent takes the client rectangle, which a move leaves as it is; a root hung
  // under another item needs its new place.
  m_root.SetRectFromWindow(m_hWnd);
}

void zwdControlBar::OnShowWindow(BOOL show, UINT) {
  if (m_root.IsVisible() != (show != 0)) m_root.SetVisible(show != 0);
}

// ---- Docking bar ------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdDockingBar, afxControlBar)

AFX_BEGIN_MESSAGE_MAP(zwdDockingBar, afxControlBar)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_ERASEBKGND()
AFX_ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
AFX_ON_MESSAGE(WM_NCPAINT, OnNcPaint)
AFX_ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
AFX_ON_MESSAGE(WM_NCMOUSEMOVE, OnNcMouseMove)
AFX_ON_MESSAGE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONUP()
AFX_END_MESSAGE_MAP()

zwdDockingBar::zwdDockingBar(zwdView* view, bool resizable) : m_view(view), m_resizable(resizable) {}

zwdDockingBar::~zwdDockingBar() {
  zwdView* view = m_view;
  // Cleared before the delete, so nothing reached from the view's destructor finds the view
  // through this bar. A view that has a window is not deleted here.
  m_view = nullptr;
  if (view && !view->GetSafeHwnd()) delete view;
}

zafCmdTargetChain* zwdDockingBar::GetFrameBarChain() {
  auto* owner = dynamic_cast<zafBarChainOwner*>(afxGetMainWnd());
  return owner ? owner->GetBarChain() : nullptr;
}

void zwdDockingBar::FrameRedraw(bool on) {
  afxFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  if (!on) {
    // WM_SETREDRAW with TRUE makes a hidden window visible, so it is sent back only if the frame
    // was visible when redrawing went off. One flag holds this, so the off and on calls must come
    // in pairs and cannot nest.
    m_redrawOff = frame->IsWindowVisible();
    if (m_redrawOff) frame->SendMessage(WM_SETREDRAW, 0, 0);
    return;
  }
  if (m_redrawOff) frame->SendMessage(WM_SETREDRAW, 1, 0);
  m_redrawOff = false;
  ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool zwdDockingBar::CreateDocked(int width, int height, DWORD alignment, UINT id) {
  if (!m_view) return false;
  // The first matching test wins, and an alignment that matches none leaves m_edge as it was. The
  // edge must be known before Create, because WM_NCCALCSIZE arrives during it.
  if (alignment & 0x2800)
    m_edge = HTBOTTOM;
  else if (alignment & 0x8200)
    m_edge = HTTOP;
  else if (alignment & 0x1400)
    m_edge = HTRIGHT;
  else if (alignment & 0x4100)
    m_edge = HTLEFT;
  afxWnd* main = afxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return false;
  if (!Create(SIZE{kStretch, kStretch}, main, alignment, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, id, false))
    return false;
  FrameRedraw(false);
  if (width == 0 && height == 0) {
    SIZE layout = m_view->GetLayoutSize();
    width = layout.cx;
    height = layout.cy;
  }
  // The edge is added to both sizes because CalcDynamicLayout replaces the stretched one. A
  // resizable side bar with a 200 x 150 view asks for 206 x 156 and is laid out as 206 x 32767.
  width += GetEdgeWidth();
  height += GetEdgeWidth();
  SetBarSize(width, height);
  ComputeBand();
  PlaceView();
  FrameRedraw(true);
  return true;
}

int zwdDockingBar::OnCreate(CREATESTRUCT*) {
  if (Default() == -1) return -1;
  // a bar left out of the chain only shows, taking no commands
  if (zafCmdTargetChain* chain = GetFrameBarChain()) (void)chain->AddTarget(this);
  if (m_view && !m_view->GetSafeHwnd()) {
    // a view not listed is not closed with the document's windows; it closes with the bar
    if (zafDocument* doc = m_view->GetOwnerDocument()) (void)doc->AddWindowObject(m_view);
    m_view->CreateAsChild(this, nullptr, 0, afxFrameWnd::rectDefault, kZwdViewId, nullptr);
  }
  return 0;
}

void zwdDockingBar::OnDestroy() {
  // Cleared first, so that the layout below, a late command and the destructor no longer touch the
  // view while its window goes with the bar's.
  m_view = nullptr;
  // Without this the chain would keep a pointer to a bar that deletes itself with its window.
  if (zafCmdTargetChain* chain = GetFrameBarChain()) chain->RemoveTarget(this);
  Default();
  if (afxFrameWnd* frame = GetParentFrame()) {
    FrameRedraw(false);
    // The bar still counts as visible while it goes: hide it first.
    ModifyStyle(WS_VISIBLE, 0);
    frame->RecalcLayout(true);
    frame->SendMessage(ZWM_BARSCHANGED, 0, 0);
    FrameRedraw(true);
  }
}

void zwdDockingBar::ComputeBand() {
  RECT wr, cr;
  GetWindowRect(&wr);
  GetClientRect(&cr);
  POINT origin{0, 0};
  ClientToScreen(&origin);
  // cx and cy are the client area's offset inside the window. With a bottom edge of 6 and an 800 x
  // 100 client area at the window's top left, the band is {0, 100, 800, 106}.
  int cx = origin.x - wr.left, cy = origin.y - wr.top;
  int w = W(wr), h = H(wr);
  switch (m_edge) {
    case HTTOP: m_band = RECT{0, 0, w, cy}; break;
    case HTBOTTOM: m_band = RECT{0, cy + cr.bottom, w, h}; break;
    case HTLEFT: m_band = RECT{0, 0, cx, h}; break;
    case HTRIGHT: m_band = RECT{cx + cr.right, 0, w, h}; break;
    default: m_band = RECT{}; break;
  }
}

void zwdDockingBar::PlaceView() {
  if (!m_view || !m_view->GetSafeHwnd()) return;
  RECT r;
  GetClientRect(&r);
  m_chain.SubtractBarSpace(&r);
  RECT now;
  m_view->GetWindowRect(&now);
  POINT a{now.left, now.top};
  ScreenToClient(&a);
  // Moves the view only if its place or size differs, which spares it a needless repaint.
  if (a.x != r.left || a.y != r.top || W(now) != W(r) || H(now) != H(r)) m_view->MoveWindow(r, true);
}

void zwdDockingBar::OnSize(UINT, int, int) {
  Default();
  ComputeBand();
  PlaceView();
}

void zwdDockingBar::OnSetFocus(HWND) {
  if (m_view && m_view->GetSafeHwnd())
    ::SetFocus(m_view->m_hWnd);
  else
    Default();
}

LRESULT zwdDockingBar::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the proposed
    // window; otherwise it is a plain RECT. It is shrunk before Default, so the base handling sees
    // what the edge leaves.
    RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    int e = GetEdgeWidth();
    switch (m_edge) {
      case HTTOP: r->top += e; break;
      case HTBOTTOM: r->bottom -= e; break;
      case HTLEFT: r->left += e; break;
      case HTRIGHT: r->right -= e; break;
      default: break;
    }
  }
  return Default();
}

LRESULT zwdDockingBar::OnNcPaint(WPARAM, LPARAM) {
  Default();
  if (::IsRectEmpty(&m_band)) return 0;
  // A window DC has its origin at the window's corner, as m_band does, so the band needs no
  // conversion.
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return 0;
  zwdPaintBrushes brushes;
  HBRUSH face = brushes.Get(GetBtnFaceBrush(), COLOR_BTNFACE);
  HBRUSH light = brushes.Get(GetBtnHighlightBrush(), COLOR_BTNHIGHLIGHT);
  HBRUSH shadow = brushes.Get(GetBtnShadowBrush(), COLOR_BTNSHADOW);
  HBRUSH text = brushes.Get(GetBtnTextBrush(), COLOR_BTNTEXT);
  const RECT& b = m_band;
  int w = W(b), h = H(b);
  if (Vertical(m_edge)) {
    // From left to right a 6-pixel band gets 1 face, 1 highlight, 2 face, 1 shadow and 1
    // text-coloured column. The horizontal case below does the same from top to bottom.
    if (m_resizable) {
      zwdFillStrip(dc, b.left, b.top, 1, h, face);
      zwdFillStrip(dc, b.left + 1, b.top, 1, h, light);
      zwdFillStrip(dc, b.left + 2, b.top, w - 4, h, face);
      zwdFillStrip(dc, b.right - 2, b.top, 1, h, shadow);
      zwdFillStrip(dc, b.right - 1, b.top, 1, h, text);
    } else {
      zwdFillStrip(dc, b.left, b.top, 1, h, m_edge == HTRIGHT ? shadow : light);
    }
  } else {
    if (m_resizable) {
      zwdFillStrip(dc, b.left, b.top, w, 1, face);
      zwdFillStrip(dc, b.left, b.top + 1, w, 1, light);
      zwdFillStrip(dc, b.left, b.top + 2, w, h - 4, face);
      zwdFillStrip(dc, b.left, b.bottom - 2, w, 1, shadow);
      zwdFillStrip(dc, b.left, b.bottom - 1, w, 1, text);
    } else {
      zwdFillStrip(dc, b.left, b.top, w, 1, m_edge == HTBOTTOM ? shadow : light);
    }
  }
  ::ReleaseDC(m_hWnd, dc);
  return 0;
}

// The bar's whole window reports the edge's code, client area included, so presses on the bar
// arrive as non-client messages. The hosted view is a window of its own and answers for itself.
LRESULT zwdDockingBar::OnNcHitTest(WPARAM, LPARAM) { return m_edge; }

LRESULT zwdDockingBar::OnNcMouseMove(WPARAM wParam, LPARAM) {
  if (!m_cursorOff) {
    bool overEdge = m_resizable && static_cast<int>(wParam) == m_edge && m_edge >= 0;
    HCURSOR cursor = nullptr;
    if (overEdge) {
      std::uint16_t id = Vertical(m_edge) ? kZwdCursorSizeWE : kZwdCursorSizeNS;
      HINSTANCE module = afxFindResourceHandle(id, zbsResType::kCursor);
      cursor = module ? LoadCursor(module, id) : nullptr;
    }
    ::SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
  }
  return Default();
}

void zwdDockingBar::DrawSizingLine() {
  // An empty m_line removes the outline. Otherwise the line, kept in client coordinates, is turned
  // into screen ones, as it can lie outside the bar.
  if (::IsRectEmpty(&m_line)) {
    wxSetTrackingOutline(nullptr, 0);
    return;
  }
  POINT a{m_line.left, m_line.top}, b{m_line.right, m_line.bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  RECT screen{a.x, a.y, b.x, b.y};
  wxSetTrackingOutline(&screen, std::max(W(screen), H(screen)));
}

RECT zwdDockingBar::SizingLineFor(POINT p) const {
  RECT R;
  GetWindowRect(&R);
  POINT a{R.left, R.top}, b{R.right, R.bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  // R becomes the window rectangle in client coordinates, so a top or left edge begins at a
  // negative position, -6 for a resizable bar.
  R = RECT{a.x, a.y, b.x, b.y};
  RECT F{};
  // The query moves nothing; it leaves in F the area the frame's bars do not use, which is how far
  // this bar can grow. Without a frame F stays empty and the line stops at the bar's own edge.
  if (afxFrameWnd* frame = GetParentFrame()) frame->RepositionBars(0, 0xFFFF, 0xE900, reposQuery, &F);
  switch (m_edge) {
    case HTTOP: {
      // Outward the line stops where the free area ends; inward it leaves 12 pixels. With R from
      // -6 to 94 and a free height of 300, pointer positions -500, 40 and 200 give line tops of
      // -306, 40 and 82.
      int c = p.y < R.top ? std::max<int>(p.y, R.top - H(F)) : std::min<int>(p.y, R.bottom - 12);
      return RECT{R.left, c, R.right, c + 6};
    }
    case HTBOTTOM: {
      int c = p.y > R.bottom ? std::min<int>(p.y, R.bottom + H(F)) : std::max<int>(p.y, R.top + 12);
      return RECT{R.left, c - 6, R.right, c};
    }
    case HTLEFT: {
      int c = p.x < R.left ? std::max<int>(p.x, R.left - W(F)) : std::min<int>(p.x, R.right - 12);
      return RECT{c, R.top, c + 6, R.bottom};
    }
    default: {
      int c = p.x > R.right ? std::min<int>(p.x, R.right + W(F)) : std::max<int>(p.x, R.left + 12);
      return RECT{c - 6, R.top, c, R.bottom};
    }
  }
}

LRESULT zwdDockingBar::OnNcLButtonDown(WPARAM wParam, LPARAM lParam) {
  if (!m_resizable || static_cast<int>(wParam) != m_edge || m_edge < 0) return Default();
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&p);
  m_dragPoint = p;
  ::SetCapture(m_hWnd);
  // Capture is already taken, so moves and the release reach this bar as client messages wherever
  // the pointer goes. Pending painting is finished before the outline appears.
  UpdateWindow();
  m_dragging = true;
  m_line = SizingLineFor(p);
  DrawSizingLine();
  return 0;
}

void zwdDockingBar::OnMouseMove(UINT, POINT p) {
  if (m_dragging) {
    // Movement along the edge would give the same line, so just the axis across it is compared.
    bool moved = Vertical(m_edge) ? p.x != m_dragPoint.x : p.y != m_dragPoint.y;
    if (moved) {
      m_dragPoint = p;
      m_line = SizingLineFor(p);
      DrawSizingLine();
    }
  }
  Default();
}

void zwdDockingBar::OnLButtonUp(UINT, POINT) {
  if (!m_dragging) {
    Default();
    return;
  }
  ::ReleaseCapture();
  // Copied before it is emptied, because drawing an empty line is how the outline is removed.
  RECT line = m_line;
  m_line = RECT{};
  DrawSizingLine();
  m_dragging = false;
  RECT client;
  GetClientRect(&client);
  RECT next = client;
  // The line's outer side becomes the new client edge. With a client height of 100 and a top edge
  // dragged to -50, next runs from -50 to 100: the client is 150 high and, with an edge of 6, the
  // window 156.
  switch (m_edge) {
    case HTTOP: next.top = client.top + line.top; break;
    case HTBOTTOM: next.bottom = line.bottom; break;
    case HTLEFT: next.left = client.left + line.left; break;
    default: next.right = line.right; break;
  }
  if (W(next) == W(client) && H(next) == H(client)) return;
  RECT window = next;
  CalcWindowRect(&window);
  int e = GetEdgeWidth();
  int width = W(next) + (Vertical(m_edge) ? e : 0), height = H(next) + (Vertical(m_edge) ? 0 : e);
  FrameRedraw(false);
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetBarSize(width, height);
  FrameRedraw(true);
}

bool zwdDockingBar::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // A command goes to the bar's chain, then to the view, then to the base class, and stops at the
  // first that handles it. A view that is its document's current window is passed over here.
  if (m_chain.OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (m_view && m_view->GetSafeHwnd()) {
    zafDocument* doc = m_view->GetOwnerDocument();
    if ((!doc || doc->GetCurrentWindow() != m_view) && m_view->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  }
  return afxControlBar::OnCmdMsg(id, code, extra, handlerInfo);
}

bool zwdDockingBar::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return false;
  afxWnd* main = afxGetMainWnd();
  if (msg->wParam == VK_ESCAPE) {
    // Escape hands the focus back to the active MDI child. With no child the key is still
    // swallowed; without an MDI frame it is passed on.
    auto* mdi = dynamic_cast<afxMDIFrameWnd*>(main);
    if (!mdi) return false;
    if (HWND child = mdi->MDIGetActive()) {
      ::SendMessage(mdi->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
      ::SetFocus(child);
    }
    return true;
  }
  zafApp* app = GetAppObject();
  bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  if (app && main && app->IsPlainF6Key(static_cast<UINT>(msg->wParam), shift, ctrl)) {
    std::vector<HWND> bars;
    for (HWND c = ::GetWindow(main->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      // FromHandlePermanent gives null for a window without a lasting object, and the cast then
      // leads to a skip. The bars are gathered in z-order.
      auto* bar = dynamic_cast<afxControlBar*>(afxWnd::FromHandlePermanent(c));
      if (!bar || !::IsWindowVisible(c) || dynamic_cast<afxToolBar*>(bar) || dynamic_cast<afxStatusBar*>(bar)) continue;
      bars.push_back(c);
    }
    auto self = std::find(bars.begin(), bars.end(), m_hWnd);
    if (bars.size() > 1 || (bars.size() == 1 && self == bars.end())) {
      // From the last bar the focus wraps to the first: in A, B, C it goes from C to A. A bar not
      // in the list also starts at the first. If this bar is the only one, nothing moves but the
      // key is still swallowed.
      auto next = self == bars.end() || std::next(self) == bars.end() ? bars.begin() : std::next(self);
      if (*next == m_hWnd && bars.size() > 1) next = bars.begin();
      ::SetFocus(*next);
    }
    return true;
  }
  return false;
}

// ---- Layout docking bar -----------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwdLayoutDockingBar, zwdDockingBar)

AFX_BEGIN_MESSAGE_MAP(zwdLayoutDockingBar, zwdDockingBar)
AFX_ON_WM_CREATE()
AFX_ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
AFX_END_MESSAGE_MAP()

SIZE zwdLayoutDockingBar::LayoutWindowSize() const {
  SIZE layout = m_view ? m_view->GetLayoutSize() : SIZE{0, 0};
  RECT r{0, 0, layout.cx, layout.cy};
  CalcWindowRect(&r);
  return SIZE{W(r), H(r)};
}

int zwdLayoutDockingBar::OnCreate(CREATESTRUCT* cs) {
  // The message map calls this handler in place of the base one, so the base is called by hand. It
  // makes the view's window before the layout size is applied.
  int result = zwdDockingBar::OnCreate(cs);
  if (result == 0 && m_view) {
    SIZE size = LayoutWindowSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return result;
}

LRESULT zwdLayoutDockingBar::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  LRESULT result = Default();
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (info && m_view) {
    SIZE size = LayoutWindowSize();
    // The other limits keep what Default left in them.
    info->ptMinTrackSize = POINT{size.cx, size.cy};
  }
  return result;
}
