/*
 * Shows a form's page in a window that zooms and scrolls, and supplies the MDI child frame that
 * holds it. The constructor makes the renderer; the first size with a real area applies margins,
 * then magnification, then scroll bars, because the later steps depend on the earlier ones. Scroll
 * positions and the renderer's origin must move together, which ScrollTo and UpdateScrollBars see
 * to. Painting passes through Draw, directly or by way of a memory bitmap. The frames share a
 * count and a maximized state.
 */
#include "formviews/zwePageView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafApp.h"
#include "toolkit/zwdTabStrip.h"

namespace {

ztfDocument* CurrentTaxDocument() {
  zafApp* app = GetAppObject();
  zafDocument* doc = app ? app->GetActiveDocument() : nullptr;
  // The cast is made only after IsTaxDocument has confirmed the type; otherwise the answer is
  // null.
  return doc && doc->IsTaxDocument() ? static_cast<ztfDocument*>(doc) : nullptr;
}

bool IsMinimized(HWND window) { return window && (::GetWindowLongPtr(window, GWL_STYLE) & WS_MINIMIZE) != 0; }

// trunc(a x b / c) in double precision, the product first.
std::int32_t MulDivTrunc(double a, double b, double c) {
  // A zero divisor gives 0. For example 100 x 900 / 816 is 110.29 and gives 110.
  return c == 0 ? 0 : static_cast<std::int32_t>(std::trunc(a * b / c));
}

}  // namespace

// ---- zweView ---------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zweView, zwdView)

AFX_BEGIN_MESSAGE_MAP(zweView, zwdView)
AFX_ON_WM_SIZE()
AFX_ON_MESSAGE(kZweMsgFormRemoved, OnFormRemoved)
AFX_END_MESSAGE_MAP()

zweView::zweView(zafDocument* owner, ztfForm* form) : zwdView(owner), m_form(form) {}

afxFrameWnd* zweView::CreateFrame(int kind) {
  // release() gives up ownership, so the caller takes over the frame; an unknown kind gives null.
  if (kind == kZafFrameMDIChild) return zbs::New<zweFormChildFrame>(nullptr, this).release();
  if (kind == kZafFramePopup) return zbs::New<zwdFrame>(nullptr, this).release();
  return nullptr;
}

zbsString& zweView::GetTitle(zbsString& out) {
  if (!m_form) return zwdView::GetTitle(out);
  m_form->GetTitleWithDescription(out, false);
  return out;
}

bool zweView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The hook sees a command before the view does, and a command it handles goes no further.
  if (afxCmdTarget* hook = GetCommandHook())
    if (hook->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zwdView::OnCmdMsg(id, code, extra, handlerInfo);
}

// Clears the flag that OnSize tests. An override has to call this one, or the first-size work
// would run again at each later size.
void zweView::OnFirstSize(UINT, int, int) { m_firstSizePending = 0; }

void zweView::OnSize(UINT type, int cx, int cy) {
  Default();
  // A size with a zero side does not count as the first one, so the first-size work waits until
  // there is an area to measure.
  if (m_firstSizePending && cx > 0 && cy > 0) OnFirstSize(type, cx, cy);
}

LRESULT zweView::OnFormRemoved(WPARAM, LPARAM lParam) {
  // The message's pointer is compared and not followed; a message about another form is answered
  // with 0.
  if (!m_form || reinterpret_cast<ztfFormBase*>(lParam) != m_form) return 0;
  // Cleared before the window goes, so that code running during the close, such as GetTitle, falls
  // back to the base class instead of using the removed form.
  m_form = nullptr;
  // A form window goes with its form: the frame it is the view of closes
  // rather than stand empty. A view inside another window (the form pane)
  // goes alone.
  if (auto* frame = dynamic_cast<afxMDIChildWnd*>(afxWnd::FromHandlePermanent(::GetParent(m_hWnd)))) {
    frame->MDIDestroy();
    return 1;
  }
  DestroyWindow();
  return 1;
}

// ---- zwePageView -----------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(zwePageView, zweView)

AFX_BEGIN_MESSAGE_MAP(zwePageView, zweView)
AFX_ON_WM_SIZE()
AFX_ON_WM_PAINT()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_VSCROLL()
AFX_ON_WM_HSCROLL()
AFX_ON_WM_KEYDOWN()
AFX_ON_WM_RBUTTONUP()
AFX_ON_MESSAGE(kZweMsgFormCalculated, OnFormCalculated)
AFX_END_MESSAGE_MAP()

zwePageView::zwePageView(bool suppressSetup, zafDocument* owner, ztfForm* form, const zwePageViewSettings& settings)
    : zweView(owner, form),
      m_hScroll(settings.horizontalScroll ? 1 : 0),
      m_vScroll(settings.verticalScroll ? 1 : 0),
      m_zoom(settings.zoom),
      m_margins(settings.margins),
      m_marginsOn(settings.marginsOn ? 1 : 0),
      m_fitOnResize(settings.fitOnResize ? 1 : 0),
      m_offScreen(settings.offScreen ? 1 : 0) {
  // Without setup or a form the renderer stays null, and the methods that need it answer kNotFound
  // or do nothing. Registration comes last, and m_registered makes the destructor undo only a
  // registration that succeeded.
  if (suppressSetup || !form) return;
  if (form->GetFormSet()) m_setDefinition = form->GetFormSet()->GetFormDefinition();
  if (CreateRenderer() != 0) return;
  if (zafApp* app = GetAppObject()) m_registered = app->RegisterWindow(this) == 0;
}

zwePageView::~zwePageView() {
  if (m_registered)
    if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
}

zbsStatus zwePageView::CreateRenderer() {
  zbsStatus status = 0;
  auto renderer = zbs::New<zweFormRenderer>(nullptr, &status, m_form);
  if (!renderer) return zbs::kNoMemory;
  // The renderer is kept in a local until its status and device are checked. A non-null m_renderer
  // therefore had a device when it was stored, which the SetOrigin calls that drop their status
  // rely on.
  if (status != 0) return status;
  if (!renderer->GetDevice()) return zbs::kNotFound;
  m_renderer = std::move(renderer);
  return zbs::kOk;
}

bool zwePageView::CreateAsChild(afxWnd* parent, const char* title, DWORD style, const RECT& rect, UINT id,
                                const char* className) {
  // The styles only give the window its bars at creation; UpdateScrollBars hides a bar the page
  // turns out not to need.
  if (m_hScroll) style |= WS_HSCROLL;
  if (m_vScroll) style |= WS_VSCROLL;
  return zweView::CreateAsChild(parent, title, style, rect, id, className);
}

zbsStatus zwePageView::SetActiveSelf(int active) {
  const zbsStatus status = zweView::SetActiveSelf(active);
  if (ztfDocument* doc = CurrentTaxDocument())
    if (ztfFormSetBase* set = doc->GetFormSet(); set != nullptr && (active || set->GetActiveForm() == m_form))
      set->SetActiveForm(active ? m_form : nullptr);
  return status;
}

int zwePageView::NotifyTitleChanged(int flags) {
  if (flags & kZweScrollBarsOnly) {
    UpdateScrollBars();
    return 1;
  }
  return zweView::NotifyTitleChanged(flags);
}

int zwePageView::Refresh(int) {
  if (!m_hWnd) return 0;
  afxClientDC dc(m_hWnd);
  // Draws through a client DC at once instead of waiting for a paint message, and asks for the
  // values only, not the whole page.
  return Repaint(dc) == 0 ? 1 : 0;
}

std::uint16_t zwePageView::GetMagnification() const {
  return m_renderer ? m_renderer->GetMagnification(nullptr) : 0;
}

// The result can be zero or negative when the margins are larger than the window, so callers test
// it before dividing. A client 600 wide with margins of 20 on both sides gives 560.
SIZE zwePageView::GetPageArea() {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  SIZE area{client.right - client.left, client.bottom - client.top};
  if (m_marginsOn) {
    area.cx -= m_margins.left + m_margins.right;
    area.cy -= m_margins.top + m_margins.bottom;
  }
  return area;
}

// Measures the page at 100 and scales it so that its width fills m_zoom percent of the area. With
// zoom 100, an area 900 wide and a page 750 wide, the magnification becomes 120. An area or page
// without size leaves the magnification alone and still returns kOk, so callers must look at
// *changed.
zbsStatus zwePageView::ApplyZoom(bool* changed, HDC dc) {
  *changed = false;
  if (!m_renderer) return zbs::kNotFound;
  const SIZE area = GetPageArea();
  if (area.cx < 1 || area.cy < 1) return zbs::kOk;
  std::unique_ptr<afxClientDC> own;
  if (!dc) {
    own = std::make_unique<afxClientDC>(m_hWnd);
    dc = own->GetSafeHdc();
    if (!dc) return zbs::kNoMemory;
  }
  std::int32_t width = 0, height = 0;
  zbsStatus status = m_renderer->MeasureAtZoom(100, dc, &width, &height);
  if (status != 0) return status;
  if (width <= 0 || height <= 0) return zbs::kOk;
  auto magnification = static_cast<std::uint16_t>(MulDivTrunc(m_zoom, area.cx, width));
  if (m_heightFit != 0) {
    const auto byHeight = static_cast<std::uint16_t>(MulDivTrunc(area.cy, m_heightFit, height));
    // The smaller of the two magnifications is taken, so the height limit can shrink the page but
    // not enlarge it.
    magnification = std::min(magnification, byHeight);
  }
  const std::uint16_t old = m_renderer->GetMagnification(dc);
  if (magnification == old) return zbs::kOk;
  status = m_renderer->SetMagnification(magnification, dc);
  if (status == 0) {
    *changed = true;
    return zbs::kOk;
  }
  // Puts the old magnification back after a failure. If that works the call counts as kOk with
  // *changed false.
  const zbsStatus restored = m_renderer->SetMagnification(old, dc);
  return restored != 0 ? restored : zbs::kOk;
}

zbsStatus zwePageView::ApplyMargins(int kind, const RECT* rect, HDC dc) {
  if (!m_renderer) return zbs::kNotFound;
  if (!dc) return zbs::kNoMemory;
  // Kind 0 turns the stored margins on, 1 turns them off but keeps the rectangle for a later 0,
  // and 2 replaces the rectangle, which requires margins to be on.
  switch (kind) {
    case 0:
      m_marginsOn = 1;
      return m_renderer->SetMargins(m_margins.left, m_margins.top, m_margins.right, m_margins.bottom, dc);
    case 1:
      m_marginsOn = 0;
      return m_renderer->SetMargins(0, 0, 0, 0, dc);
    case 2:
      if (!m_marginsOn || !rect) return zbs::kBadArgument;
      m_margins = *rect;
      return m_renderer->SetMargins(rect->left, rect->top, rect->right, rect->bottom, dc);
    default: return zbs::kBadArgument;
  }
}

void zwePageView::SetMarginsOn(bool on, bool redraw) {
  // Without a window only the flag is recorded; OnFirstSize applies the margins later.
  if ((m_marginsOn != 0) == on || !m_hWnd) {
    m_marginsOn = on ? 1 : 0;
    return;
  }
  afxClientDC dc(m_hWnd);
  if (ApplyMargins(on ? 0 : 1, nullptr, dc) != 0) return;
  bool changed = false;
  // Margins change the page area, so the zoom is fitted after them and the scroll bars are
  // measured last.
  if (m_fitOnResize) (void)ApplyZoom(&changed, dc);  // a failure keeps the magnification
  UpdateScrollBars(dc);
  if (redraw) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
}

void zwePageView::SetMarginRect(const RECT& rect, bool redraw) {
  // A rectangle given while margins are off is dropped, not kept for later.
  if (!m_marginsOn) return;
  if (rect.left == m_margins.left && rect.top == m_margins.top && rect.right == m_margins.right &&
      rect.bottom == m_margins.bottom)
    return;
  if (!m_hWnd) {
    m_margins = rect;
    return;
  }
  afxClientDC dc(m_hWnd);
  if (ApplyMargins(2, &rect, dc) != 0) return;
  bool changed = false;
  if (m_fitOnResize) (void)ApplyZoom(&changed, dc);  // a failure keeps the magnification
  UpdateScrollBars(dc);
  if (redraw) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
}

void zwePageView::SetFitOnResize(bool on, bool redraw) {
  const bool changed = (m_fitOnResize != 0) != on;
  // Only the flag changes here; the page is not refitted until something next calls ApplyZoom.
  m_fitOnResize = on ? 1 : 0;
  if (changed && redraw && m_hWnd)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
}

void zwePageView::SetZoom(std::uint16_t percent, bool redraw) {
  // The same percentage still has work to do in height-fit mode: after SetFitZoom m_zoom is 100,
  // and SetZoom(100) must clear m_heightFit.
  if (percent == m_zoom && m_heightFit == 0) return;
  m_zoom = percent;
  m_heightFit = 0;
  // Before the first size there is no area to fit, so the values are only stored and OnFirstSize
  // applies them.
  if (!m_hWnd || IsFirstSizePending()) return;
  bool changed = false;
  if (ApplyZoom(&changed) != 0 || !changed) return;
  UpdateScrollBars();
  if (redraw) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
}

void zwePageView::SetFitZoom(bool redraw) {
  if (m_heightFit == kZweFitHeight) return;
  // Full width together with the height limit makes ApplyZoom choose whichever fit is smaller.
  m_zoom = 100;
  m_heightFit = kZweFitHeight;
  if (!m_hWnd || IsFirstSizePending()) return;
  bool changed = false;
  if (ApplyZoom(&changed) != 0 || !changed) return;
  UpdateScrollBars();
  if (redraw) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME);
}

void zwePageView::OnFirstSize(UINT type, int cx, int cy) {
  // The pending flag is cleared first because the scroll bar changes below can send another
  // WM_SIZE, which must not start the first-size work again.
  zweView::OnFirstSize(type, cx, cy);
  if (!m_renderer || !m_hWnd) return;
  afxClientDC dc(m_hWnd);
  if (m_marginsOn) (void)ApplyMargins(0, nullptr, dc);  // only fails without a renderer
  bool changed = false;
  (void)ApplyZoom(&changed, dc);  // a failure keeps the magnification
  UpdateScrollBars(dc);
}

void zwePageView::OnSize(UINT type, int cx, int cy) {
  zweView::OnSize(type, cx, cy);
  if (!m_renderer || IsFirstSizePending() || cx <= 0 || cy <= 0) return;
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  // A minimized window's size says nothing about the page, so it must not alter the zoom or the
  // scroll positions.
  if (IsMinimized(main) || IsMinimized(::GetParent(m_hWnd))) return;
  afxClientDC dc(m_hWnd);
  if (m_fitOnResize) {
    bool changed = false;
    (void)ApplyZoom(&changed, dc);  // a failure keeps the magnification
  } else {
    // Without fitting, the magnification stays and m_zoom is recalculated to describe it: a page
    // 600 wide in an area 800 wide becomes 75. A later fit then starts from the proportion on
    // screen.
    const SIZE area = GetPageArea();
    std::int32_t width = 0, height = 0;
    if (area.cx > 0 && m_renderer->GetPageSizeAt(dc, &width, &height) == 0)
      m_zoom = static_cast<std::uint16_t>(std::trunc(static_cast<double>(width) / area.cx * 100.0));
  }
  UpdateScrollBars(dc);
}

// Needs a renderer and a window, which the caller checks. A measure that fails keeps its previous
// values.
void zwePageView::MeasurePage(HDC dc) {
  std::int32_t w = 0, h = 0;
  if (m_renderer->GetPageSizeAt(dc, &w, &h) == 0) {
    m_pageWidth = w;
    m_pageHeight = h;
  }
  std::int32_t lx = 0, ly = 0;
  if (m_renderer->GetUnitSize(dc, &lx, &ly) == 0) {
    m_lineX = lx;
    m_lineY = ly;
  }
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // A page step is one line less than the whole lines that fit, so a line of context remains. With
  // lines of 20 and an extent of 500 it is 20 x 24 = 480. A very small window still moves one
  // line, and a zero line gives 0.
  auto page = [](std::int32_t line, std::int32_t extent) {
    if (line == 0) return 0;
    return line * std::max(1, extent / line - 1);
  };
  m_pageStepX = page(m_lineX, client.right);
  m_pageStepY = page(m_lineY, client.bottom);
}

void zwePageView::UpdateScrollBars(HDC dc) {
  // Showing or hiding a bar can send WM_SIZE, whose handler calls this method again; the guard
  // turns that nested call away.
  if (m_scrollGuard || !m_renderer || !m_hWnd) return;
  if (!m_hScroll && !m_vScroll) {
    ::ShowScrollBar(m_hWnd, SB_BOTH, 0);
    return;
  }
  std::unique_ptr<afxClientDC> own;
  if (!dc) {
    own = std::make_unique<afxClientDC>(m_hWnd);
    dc = own->GetSafeHdc();
  }
  m_scrollGuard = 1;
  // Positions and ranges are read before the loop below sets the positions to 0. Both the
  // proportional position and the origin correction need the old values.
  int oldPos[2] = {0, 0}, oldMin[2] = {0, 0}, oldMax[2] = {0, 0};
  const bool enabled[2] = {m_hScroll != 0, m_vScroll != 0};
  for (int bar = 0; bar < 2; ++bar) {
    if (!enabled[bar]) continue;
    oldPos[bar] = ::GetScrollPos(m_hWnd, bar);
    ::GetScrollRange(m_hWnd, bar, &oldMin[bar], &oldMax[bar]);
  }
  MeasurePage(dc);
  // Showing or hiding a bar changes the client area; the measures follow it.
  bool needed[2] = {false, false};
  // The second round catches a bar that is needed only because the other one appeared. In a 500 x
  // 500 client a page of 490 x 600 needs the vertical bar; if that takes 17 pixels, 483 are left
  // and the horizontal bar is needed too.
  for (int round = 0; round < 2; ++round) {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &client);
    needed[0] = enabled[0] && client.right < m_pageWidth;
    needed[1] = enabled[1] && client.bottom < m_pageHeight;
    for (int bar = 0; bar < 2; ++bar) {
      ::SetScrollPos(m_hWnd, bar, 0, 0);
      ::ShowScrollBar(m_hWnd, bar, needed[bar] ? 1 : 0);
    }
    MeasurePage(dc);
  }
  const std::int32_t extent[2] = {m_pageWidth, m_pageHeight};
  const std::int32_t step[2] = {m_pageStepX, m_pageStepY};
  int newPos[2] = {0, 0};
  for (int bar = 0; bar < 2; ++bar) {
    if (!needed[bar]) continue;
    // The range ends one page step before the page's end. A page 1000 high with a step of 480 gets
    // a maximum of 520.
    const int maximum = std::max(0, extent[bar] - step[bar]);
    ::SetScrollRange(m_hWnd, bar, 0, maximum, 0);
    // Keeps the relative place in the page: position 260 of 520 becomes 520 when the maximum grows
    // to 1040. The range test also prevents a division by zero.
    if (oldPos[bar] > 0 && extent[bar] > 0 && oldMax[bar] - oldMin[bar] != 0)
      newPos[bar] = static_cast<int>(std::trunc(static_cast<double>(oldPos[bar]) / (oldMax[bar] - oldMin[bar]) * maximum));
    ::SetScrollPos(m_hWnd, bar, newPos[bar], 0);
  }
  std::int32_t ox = 0, oy = 0;
  // The origin moves by the same amount as the position. A bar no longer needed has a new position
  // of 0, which takes its old scroll out of the origin; a direction that is turned off contributes
  // nothing.
  m_renderer->GetOrigin(dc, &ox, &oy);
  (void)m_renderer->SetOrigin(ox + newPos[0] - oldPos[0], oy + newPos[1] - oldPos[1], dc);  // never fails with a device
  m_scrollGuard = 0;
}

POINT zwePageView::GetScrollOffset() {
  POINT p{0, 0};
  if (!m_hWnd) return p;
  if (m_hScroll) p.x = ::GetScrollPos(m_hWnd, SB_HORZ);
  if (m_vScroll) p.y = ::GetScrollPos(m_hWnd, SB_VERT);
  return p;
}

// The argument which is 0 for horizontal, 1 for vertical and 3 for both; a direction not chosen or
// turned off ignores its coordinate.
zbsStatus zwePageView::ScrollTo(int x, int y, int which) {
  if (!m_renderer || !m_hWnd) return zbs::kNotFound;
  int dx = 0, dy = 0;
  if (m_hScroll && (which == 0 || which == 3)) {
    const int previous = ::SetScrollPos(m_hWnd, SB_HORZ, x, 1);
    // The position is read back because Windows limits it to the range. Moving from 100 to 160
    // gives -60: the picture shifts by -60 and the origin grows by 60.
    dx = previous - ::GetScrollPos(m_hWnd, SB_HORZ);
  }
  if (m_vScroll && (which == 1 || which == 3)) {
    const int previous = ::SetScrollPos(m_hWnd, SB_VERT, y, 1);
    dy = previous - ::GetScrollPos(m_hWnd, SB_VERT);
  }
  if (dx == 0 && dy == 0) return zbs::kOk;
  ::UpdateWindow(m_hWnd);
  // Pending painting was finished just above, while the old origin still held, so the pixels about
  // to be shifted are up to date.
  afxClientDC dc(m_hWnd);
  std::int32_t ox = 0, oy = 0;
  m_renderer->GetOrigin(dc, &ox, &oy);
  const zbsStatus status = m_renderer->SetOrigin(ox - dx, oy - dy, dc);
  ::ScrollWindow(m_hWnd, dx, dy, nullptr, nullptr);
  return status;
}

void zwePageView::SetScrollBars(int which, bool on) {
  if (which == 0 || which == 3) m_hScroll = on ? 1 : 0;
  if (which == 1 || which == 3) m_vScroll = on ? 1 : 0;
  UpdateScrollBars();
}

void zwePageView::OnScroll(int bar, UINT code, UINT pos) {
  const bool exists = bar == SB_HORZ ? m_hScroll != 0 : m_vScroll != 0;
  if (!exists || !m_hWnd) return;
  const int line = bar == SB_HORZ ? m_lineX : m_lineY;
  const int page = bar == SB_HORZ ? m_pageStepX : m_pageStepY;
  int minimum = 0, maximum = 0;
  ::GetScrollRange(m_hWnd, bar, &minimum, &maximum);
  const int current = ::GetScrollPos(m_hWnd, bar);
  int target = current;
  // The horizontal codes have the same values (SB_LINELEFT equals SB_LINEUP), so one switch serves
  // both bars. Codes not listed, such as SB_ENDSCROLL, move nothing.
  switch (code) {
    case SB_LINEUP: target = current - line; break;
    case SB_LINEDOWN: target = current + line; break;
    case SB_PAGEUP: target = current - page; break;
    case SB_PAGEDOWN: target = current + page; break;
    case SB_THUMBTRACK: target = static_cast<int>(pos); break;
    case SB_TOP: target = minimum; break;
    case SB_BOTTOM: target = maximum; break;
    default: return;
  }
  // std::clamp needs its bounds in order, which the inner max ensures.
  target = std::clamp(target, minimum, std::max(minimum, maximum));
  if (target == current) return;
  if (ScrollTo(bar == SB_HORZ ? target : 0, bar == SB_VERT ? target : 0, bar == SB_HORZ ? 0 : 1) == 0)
    ::UpdateWindow(m_hWnd);
}

void zwePageView::OnVScroll(UINT code, UINT pos, HWND) { OnScroll(SB_VERT, code, pos); }
void zwePageView::OnHScroll(UINT code, UINT pos, HWND) { OnScroll(SB_HORZ, code, pos); }

// Answers 1 for a scrolling key even when nothing could move, so OnKeyDown passes only other keys
// to the default handling. Home and End work sideways, and Ctrl adds the vertical direction.
int zwePageView::OnKey(UINT key) {
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (key) {
    case VK_PRIOR: OnScroll(SB_VERT, SB_PAGEUP, 0); return 1;
    case VK_NEXT: OnScroll(SB_VERT, SB_PAGEDOWN, 0); return 1;
    case VK_UP: OnScroll(SB_VERT, SB_LINEUP, 0); return 1;
    case VK_DOWN: OnScroll(SB_VERT, SB_LINEDOWN, 0); return 1;
    case VK_LEFT: OnScroll(SB_HORZ, SB_LINEUP, 0); return 1;
    case VK_RIGHT: OnScroll(SB_HORZ, SB_LINEDOWN, 0); return 1;
    case VK_HOME:
      OnScroll(SB_HORZ, SB_TOP, 0);
      if (ctrl) OnScroll(SB_VERT, SB_TOP, 0);
      return 1;
    case VK_END:
      OnScroll(SB_HORZ, SB_BOTTOM, 0);
      if (ctrl) OnScroll(SB_VERT, SB_BOTTOM, 0);
      return 1;
    default: return 0;
  }
}

void zwePageView::OnKeyDown(UINT key, UINT, UINT) {
  if (!OnKey(key)) Default();
}

void zwePageView::OnRButtonUp(UINT, POINT) { Default(); }

zbsStatus zwePageView::GetFieldRect(RECT* rect, std::uint16_t field, std::uint16_t row) {
  if (!m_renderer || !m_hWnd) return zbs::kNotFound;
  afxClientDC dc(m_hWnd);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  const zbsStatus status = m_renderer->GetFieldRectAt(field, row, dc, &x, &y, &w, &h);
  // The renderer gives a size, the caller gets edges: x 10 with width 50 ends at 60. On failure
  // *rect is left as it was.
  if (status == 0) *rect = RECT{x, y, x + w, y + h};
  return status;
}

zbsStatus zwePageView::HitTest(std::uint16_t* field, std::uint16_t* row, int x, int y) {
  *field = *row = 0;
  if (!m_renderer || !m_hWnd) return zbs::kNotFound;
  afxClientDC dc(m_hWnd);
  return m_renderer->HitTestAt(x, y, dc, field, row);
}

bool zwePageView::IsFieldInRect(std::uint16_t field, std::uint16_t row, const RECT& rect) {
  RECT r;
  if (GetFieldRect(&r, field, row) != 0) return false;
  // The whole field must lie inside, though shared edges count; a field whose rectangle cannot be
  // found counts as outside.
  return r.left >= rect.left && r.top >= rect.top && r.right <= rect.right && r.bottom <= rect.bottom;
}

bool zwePageView::IsFieldVisible(std::uint16_t field, std::uint16_t row) {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return IsFieldInRect(field, row, client);
}

// Scrolls no further than needed to bring the field into a target area of the client, and does
// nothing if it is already inside. The band holds percentages kept free at the sides: top 10 in a
// client 500 high keeps 50 pixels.
zbsStatus zwePageView::ScrollFieldIntoView(std::uint16_t field, std::uint16_t row, const RECT& band, bool centre) {
  RECT f;
  zbsStatus status = GetFieldRect(&f, field, row);
  if (status != 0) return status;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int cw = client.right, ch = client.bottom;
  if (cw <= 0 || ch <= 0) return zbs::kNotSupported;
  const int h = f.bottom - f.top, w = f.right - f.left;
  RECT area = client;
  // Centring applies to the height alone: a field 20 high in a client 500 high gets the area 240
  // to 261. A field at least as high as the client uses the band instead.
  if (centre && h < ch) {
    area.top = (ch - h) / 2;
    area.bottom = area.top + h + 1;
  } else {
    area.left += cw * band.left / 100;
    area.right -= cw * band.right / 100;
    area.top += ch * band.top / 100;
    area.bottom -= ch * band.bottom / 100;
  }
  if (f.left >= area.left && f.right <= area.right && f.top >= area.top && f.bottom <= area.bottom) return zbs::kOk;
  const POINT at = GetScrollOffset();
  bool moveX = false, moveY = false;
  int x = at.x, y = at.y;
  if (m_hScroll && cw < m_pageWidth && (f.left < area.left || f.right > area.right)) {
    int minimum = 0, maximum = 0;
    ::GetScrollRange(m_hWnd, SB_HORZ, &minimum, &maximum);
    // Stops one line inside the edge that was crossed. With a line of 10, an area starting at 0, a
    // field at -30 and position 100, the new position is 60 and the field lands at 10. The left
    // edge is tested first, so it wins for a field too wide for the area.
    x = f.left < area.left ? at.x + (f.left - m_lineX - area.left) : at.x + (f.left + w + m_lineX - area.right);
    x = std::clamp(x, minimum, std::max(minimum, maximum));
    moveX = true;
  }
  if (m_vScroll && ch < m_pageHeight && (f.top < area.top || f.bottom > area.bottom)) {
    int minimum = 0, maximum = 0;
    ::GetScrollRange(m_hWnd, SB_VERT, &minimum, &maximum);
    y = f.top < area.top ? at.y + (f.top - m_lineY - area.top) : at.y + (f.top + h + m_lineY - area.bottom);
    y = std::clamp(y, minimum, std::max(minimum, maximum));
    moveY = true;
  }
  if (moveX && !moveY) {
    status = ScrollTo(x, 0, 0);
  } else if (moveY && !moveX) {
    status = ScrollTo(0, y, 1);
  } else if (moveX && moveY) {
    status = ScrollTo(x, y, 3);
  } else {
    status = ScrollTo(0, 0, 3);
  }
  ::UpdateWindow(m_hWnd);
  return status;
}

zbsStatus zwePageView::Draw(const RECT& rect, HDC dc, bool valuesOnly) {
  if (!m_renderer) return zbs::kNotFound;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::unique_ptr<zwdMemoryDC> memory;
  if (m_offScreen && width > 0 && height > 0) {
    // The wrapper only borrows the caller's DC to create the bitmap and is detached again, so the
    // DC stays the caller's.
    afxDC target;
    if (target.Attach(dc)) {
      zbsStatus made = 0;
      memory = std::make_unique<zwdMemoryDC>(&made, &target, width, height);
      if (made != 0) memory.reset();
      (void)target.Detach();
    }
  }
  // Without a usable bitmap the drawing goes straight to the target.
  if (!memory) {
    return valuesOnly ? m_renderer->RedrawValues(rect.left, rect.top, rect.right, rect.bottom, dc)
                      : m_renderer->DrawRegion(rect.left, rect.top, rect.right, rect.bottom, dc);
  }
  HDC off = memory->GetSafeHdc();
  std::int32_t ox = 0, oy = 0;
  // The bitmap's corner stands for the rectangle's corner: for a rectangle at 40, 100 the origin
  // grows by 40 and 100. It is put back after the copy, as direct drawing and scrolling use the
  // same origin.
  m_renderer->GetOrigin(off, &ox, &oy);
  (void)m_renderer->SetOrigin(ox + rect.left, oy + rect.top, off);  // never fails with a device
  // Redrawing values alone relies on the picture already there, so it is copied in first;
  // otherwise the copy back would overwrite the rest of the page with an empty bitmap.
  if (valuesOnly) ::BitBlt(off, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
  const zbsStatus status = valuesOnly ? m_renderer->RedrawValues(0, 0, width, height, off)
                                      : m_renderer->DrawRegion(0, 0, width, height, off);
  ::BitBlt(dc, rect.left, rect.top, width, height, off, 0, 0, SRCCOPY);
  (void)m_renderer->SetOrigin(ox, oy, off);  // never fails with a device
  return status;
}

zbsStatus zwePageView::Repaint(HDC dc) {
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  return Draw(client, dc, true);
}

zbsStatus zwePageView::RedrawField(std::uint16_t field, std::uint16_t row, HDC dc) {
  if (!m_renderer) return zbs::kNotFound;
  return m_renderer->RedrawField(field, row, dc);
}

void zwePageView::OnPaint() {
  afxPaintDC dc(m_hWnd);
  const RECT& r = dc.m_ps.rcPaint;
  if (r.right > r.left && r.bottom > r.top) (void)Draw(r, dc, false);  // a failed paint leaves the background
}

// Reports the background as erased, so Windows does not blank the area before OnPaint draws it.
BOOL zwePageView::OnEraseBkgnd(HDC) { return 1; }

bool zwePageView::IsOwnForm(LPARAM lParam) const {
  if (lParam == 0 || !m_form) return false;
  auto* form = reinterpret_cast<ztfForm*>(lParam);
  // Compared by address first: a form deleted meanwhile is never followed.
  if (form != m_form) return false;
  // The form must also still belong to a set with the definition noted in the constructor; if none
  // was noted, the address is enough.
  return !m_setDefinition || (m_form->GetFormSet() && m_form->GetFormSet()->GetFormDefinition() == m_setDefinition);
}

LRESULT zwePageView::OnFormCalculated(WPARAM, LPARAM lParam) {
  if (!IsOwnForm(lParam)) return 0;
  Refresh(0);
  return 1;
}

// ---- zweFormChildFrame ----------------------------------------------------------

int zweFormChildFrame::s_count = 0;
// Shared by the frames and initially on, so the first frame opens maximized.
std::uint16_t zweFormChildFrame::s_maximized = 1;

AFX_IMPLEMENT_DYNAMIC(zweFormChildFrame, zwdMDIChildFrame)

AFX_BEGIN_MESSAGE_MAP(zweFormChildFrame, zwdMDIChildFrame)
AFX_ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
AFX_END_MESSAGE_MAP()

zweFormChildFrame::zweFormChildFrame(zwdView* view) : zwdMDIChildFrame(view) { ++s_count; }

zweFormChildFrame::~zweFormChildFrame() { --s_count; }

// Counts from 1 with the new frame included. If caption and border make a step of 27 and the
// border is 4, a client 540 high has 540 / 27 / 2 = 10 places: frame 1 starts at 4, frame 2 at 31,
// and frame 11 is back at 4.
RECT zweFormChildFrame::CascadeRect(const RECT& client, int frames) {
  RECT r = client;
  r.right = std::min<LONG>(r.right, r.left + 640);
  const int frame = ::GetSystemMetrics(SM_CYFRAME);
  const int step = ::GetSystemMetrics(SM_CYCAPTION) + frame;
  const int n = step > 0 ? (client.bottom - client.top) / step / 2 : 0;
  r.top = n <= 0 ? frame : frame + step * ((frames - 1) % n);
  return r;
}

bool zweFormChildFrame::MakeRoom(ztfDocument* document) {
  if (!document) return false;
  for (afxView* view : document->GetFormWindows()) {
    HWND parent = view && view->GetSafeHwnd() ? ::GetParent(view->GetSafeHwnd()) : nullptr;
    if (!parent) continue;
    // Only a form window's own frame is closed: the parent of an embedded
    // pane is a dialog or host that may be running a modal loop.
    auto* frame = dynamic_cast<zweFormChildFrame*>(afxWnd::FromHandlePermanent(parent));
    if (!frame) continue;
    frame->DestroyWindow();
    // Leaves after one frame, since closing it may change the list being walked. The answer is
    // also true when no frame was found to close.
    return true;
  }
  return true;
}

bool zweFormChildFrame::CreateFrameWindow(afxMDIFrameWnd* frame, const char* title, DWORD style, const RECT&,
                                          const char* className) {
  // This frame is already counted.
  if (s_count > kZweMaxFormFrames) {
    ztfDocument* document = CurrentTaxDocument();
    if (!document) return false;
    MakeRoom(document);
  }
  RECT client{0, 0, 640, 480};
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (main) ::GetClientRect(main, &client);
  // Created hidden, so that ActivateFrame decides whether it first appears normal or maximized.
  return zwdMDIChildFrame::CreateFrameWindow(frame, title, style & ~WS_VISIBLE, CascadeRect(client, s_count),
                                             className);
}

void zweFormChildFrame::ActivateFrame(int show) {
  zwdMDIChildFrame::ActivateFrame(s_maximized ? SW_SHOWMAXIMIZED : show);
}

LRESULT zweFormChildFrame::OnSysCommandMessage(WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of the command internally, so they are masked off before
  // comparing.
  const UINT command = static_cast<UINT>(wParam & 0xFFF0);
  if (command == SC_MAXIMIZE) {
    // Minimizing a maximized frame, or restoring a minimized one, leaves the shared state alone.
    // The zoomed test has to come before DefWindowProc, which changes the window's state.
    s_maximized = 1;
  } else if ((command == SC_MINIMIZE && !::IsZoomed(m_hWnd)) || (command == SC_RESTORE && ::IsZoomed(m_hWnd))) {
    s_maximized = 0;
  }
  return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
}
