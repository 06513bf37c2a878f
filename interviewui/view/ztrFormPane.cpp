/*
 * Shows a form under a header band with a title and a button, and keeps that header in step with
 * the form. The ztrFormPane constructor builds the draw tree, the window, the header and the host
 * in that order, and reports the first failure through its status. ShowForm moves the host first
 * and touches the header only when that worked. The host passes its questions to the installed
 * services, or to zafFormPane when there are none. Calls that may move the focus run under
 * KeepFocusOutside.
 */
#include "interviewui/view/ztrFormPane.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "formviews/zwePageView.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"

namespace {

// Shared by every host and not owned, so whoever installs it must keep it alive until it is
// replaced or set to null.
ztrFormPaneServices* g_services = nullptr;

constexpr std::uint16_t kTipDelay = 500;

HINSTANCE Library() {
  ztrScreenResources* set = ztrScreenResources::Get();
  return set ? set->GetModule() : nullptr;
}

// The outer window itself counts as inside, and so do descendants at any depth; a null window does
// not.
bool Inside(HWND outer, HWND window) { return window != nullptr && (window == outer || ::IsChild(outer, window)); }

// The form view takes the keyboard focus when it goes to a field. While
// the focus is outside the pane (in the questions), the pane is disabled
// around the move, so the form view cannot take it: the questions keep
// the keys (and an edit window of the page is not left and entered again)
// while the form beside follows them.
class KeepFocusOutside {
 public:
  explicit KeepFocusOutside(HWND pane) : m_pane(pane), m_focus(::GetFocus()) {
    // Acts only on a pane that was enabled, so the destructor does not enable one that other code
    // had disabled. With no focus window in this thread, or with the focus already inside, nothing
    // is changed.
    m_disabled = m_pane != nullptr && m_focus != nullptr && !Inside(m_pane, m_focus) && ::IsWindowEnabled(m_pane);
    if (m_disabled) ::EnableWindow(m_pane, FALSE);
  }
  ~KeepFocusOutside() {
    // The guarded call may have destroyed the pane, so the handle is tested again.
    if (m_disabled && ::IsWindow(m_pane)) ::EnableWindow(m_pane, TRUE);
  }
  KeepFocusOutside(const KeepFocusOutside&) = delete;
  KeepFocusOutside& operator=(const KeepFocusOutside&) = delete;

 private:
  HWND m_pane;
  HWND m_focus;
  bool m_disabled = false;
};

}  // namespace

// ---- The host ---------------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztrFormPaneHost, zafFormPane)

void ztrFormPaneHost::SetServices(ztrFormPaneServices* services) { g_services = services; }
ztrFormPaneServices* ztrFormPaneHost::GetServices() { return g_services; }

zafDocument* ztrFormPaneHost::GetPaneDocument() {
  return g_services ? g_services->GetDocument() : zafFormPane::GetPaneDocument();
}

zweView* ztrFormPaneHost::CreatePaneView(zbsStatus* status, zafDocument* document, ztfForm* form) {
  zweView* view = g_services ? g_services->CreateView(status, document, form)
                             : zafFormPane::CreatePaneView(status, document, form);
  // Callers get either a view with status 0 or null with a status. The mixed answers are evened
  // out here: a view that came with an error is deleted, and null without an error becomes
  // kNoMemory.
  if (view && *status) {
    delete view;
    return nullptr;
  }
  if (!view && !*status) *status = zbs::kNoMemory;
  return view;
}

bool ztrFormPaneHost::GetFormTitle(std::string* title) const {
  // With services installed, a missing form answers false before they are asked, and their refusal
  // does not fall back on the base class.
  if (g_services) return GetRecord().form && g_services->GetTitle(GetRecord().form, title);
  return zafFormPane::GetFormTitle(title);
}

void ztrFormPaneHost::SelectOnForm(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (g_services)
    g_services->Select(form, field, row);
  else
    zafFormPane::SelectOnForm(form, field, row);
}

std::uint16_t ztrFormPaneHost::FieldToSelect(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  // The host passes itself so that the default service can call zafFormPane's rule on it. That
  // call is qualified; a virtual one would come back here and recurse without end.
  return g_services ? g_services->FieldToSelect(this, form, field, row) : zafFormPane::FieldToSelect(form, field, row);
}

zbsStatus ztrFormPaneHost::ShowFormField(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  zbsStatus status = zafFormPane::ShowFormField(form, field, row);
  // Set by the first success that leaves a view, and not cleared when a later form fails.
  if (status == 0 && GetView()) m_ready = 1;
  return status;
}

// ---- The pane ---------------------------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztrFormPane, afxWnd)

AFX_BEGIN_MESSAGE_MAP(ztrFormPane, afxWnd)
AFX_ON_COMMAND(ztrFormPane::kCmdGoToForms, OnGoToForms)
AFX_ON_WM_PAINT()
AFX_END_MESSAGE_MAP()

ztrFormPane::ztrFormPane(zbsStatus* status, afxWnd* owner, const Setup& setup) : m_owner(owner), m_setup(setup) {
  // An error on entry builds nothing; the members stay null, which the methods test for.
  if (*status) return;
  // The three items stay in owning pointers until the tree takes them, so an early return frees
  // them.
  auto border = zbs::New<zwdBorder>(nullptr);
  auto fill = zbs::New<zwdFill>(nullptr);
  auto title = zbs::New<zwdText>(nullptr, RECT{}, &m_titleStyle);
  if (!border || !fill || !title) {
    *status = zbs::kNoMemory;
    return;
  }
  border->SetColor(setup.border);
  fill->SetColor(setup.band);
  m_titleStyle.SetFont(setup.titleFont);
  m_titleStyle.SetColors(setup.title, m_titleStyle.GetBackColor());
  m_titleStyle.SetBackMode(TRANSPARENT);
  // A blank serves as the title until ShowForm sets one, so LayoutHeader has a text to measure.
  m_titleStyle.SetText(" ");
  // Plain pointers are noted first, because ownership moves to the tree in the next step.
  m_border = border.get();
  m_fill = fill.get();
  m_title = title.get();
  if (m_root.AddChild(border.release(), true) != 0 || m_fill->AddChild(title.release(), true) != 0 ||
      m_root.AddChild(fill.release(), true) != 0) {
    *status = zbs::kNoMemory;
    return;
  }
  HWND parent = owner ? owner->GetSafeHwnd() : nullptr;
  if (!CreateEx(0, afxRegisterWndClass(0), "FormView", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP, setup.area,
                parent, kPaneId)) {
    *status = ztr::kCannotShow;
    return;
  }
  // These steps need the window handle, and so does LayoutHeader, which makes the button as a
  // child.
  m_root.SetOwner(m_hWnd);
  m_root.SetRectFromWindow(m_hWnd);
  (void)m_root.AddClipControl(kPaneId);  // the clip list only keeps the tile off the pane
  // Must come before Layout, which puts the host under m_band.
  if ((*status = LayoutHeader())) return;
  m_host = zbs::New<ztrFormPaneHost>(nullptr);
  if (!m_host) {
    *status = zbs::kNoMemory;
    return;
  }
  // The host starts over the whole client area; Layout then moves it below the band.
  RECT inside{0, 0, setup.area.right - setup.area.left, setup.area.bottom - setup.area.top};
  if ((*status = m_host->Create(m_hWnd, inside, kPaneId))) return;
  Layout(setup.area);
}

ztrFormPane::~ztrFormPane() {
  // Host and button go while their parent window still exists. The IsWindow test covers a window
  // that was already destroyed along with its owner.
  m_host.reset();
  m_button.reset();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Changes the text only: the title's rectangle keeps its old width until LayoutHeader runs, and
// ShowForm relies on that.
void ztrFormPane::SetTitle(const std::string& title) {
  m_titleStyle.SetText(title);
  if (m_title) m_title->MarkDirty(true);
}

zbsStatus ztrFormPane::LayoutHeader() {
  SIZE title{};
  if (!m_titleStyle.Measure(&title)) return ztr::kUnavailable;
  // The button is made on the first call only; later calls just fit the band and the title to the
  // new text.
  if (!m_button) {
    zafResourceKey images(kGoToFormsBitmap, Library(), kGoToFormsTable, Library());
    RECT normal;
    if (!images.FindTableEntry(zwdImageKind::kNormal, &normal)) return ztr::kUnavailable;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int w = normal.right - normal.left, h = normal.bottom - normal.top;
    // In a client 400 wide, an 80 by 20 image gives {318, 2, 398, 22}, two pixels from the top and
    // right edges.
    RECT place{client.right - 2 - w, 2, client.right - 2, 2 + h};
    auto button = zbs::New<zwdBitmapPushButton>(nullptr, images);
    if (!button) return ztr::kUnavailable;
    button->SetKeepFocus(true);
    if (!button->CreateEx(0, "BUTTON", "&Go To Forms", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_OWNERDRAW, place, m_hWnd,
                          kCmdGoToForms))
      return ztr::kUnavailable;
    AddFlyoverTool(button->m_hWnd, kGoToFormsTip, Library(), 0xFFFF, 1, nullptr, kTipDelay, nullptr, nullptr);
    (void)m_root.AddClipControl(kCmdGoToForms);  // the clip list only keeps the tile off the button
    // Stored only when its window exists, so a failed attempt is made again on the next call.
    m_button = std::move(button);
  }
  RECT buttonClient{};
  ::GetClientRect(m_button->m_hWnd, &buttonClient);
  int h = buttonClient.bottom, width = m_setup.area.right - m_setup.area.left;
  // With margin 0, width 400 and a button 20 high, the band is {1, 1, 399, 23}: one pixel more
  // than the button above and below.
  m_band = RECT{m_setup.margin + 1, 1, m_setup.margin + width - 1, h + 3};
  if (m_fill) m_fill->SetRect(m_band);
  // The title's coordinates count from the band. For a 20 pixel button and a text 14 high, top is
  // 10 - 7 = 3.
  int top = h / 2 - title.cy / 2;
  if (m_title) m_title->SetRect(RECT{2, top, 2 + title.cx, top + title.cy});
  return 0;
}

void ztrFormPane::Layout(const RECT& area) {
  // The old place is read before anything moves and mapped from screen to parent coordinates, so
  // it can be compared with area.
  RECT old{};
  if (m_hWnd) {
    ::GetWindowRect(m_hWnd, &old);
    if (HWND parent = ::GetParent(m_hWnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&old), 2);
  }
  m_setup.area = area;
  int w = area.right - area.left, h = area.bottom - area.top;
  m_root.SetRect(RECT{0, 0, w, h});
  if (m_border) m_border->SetRect(RECT{0, 0, w, h});
  // The host starts on the band's last row and stops short of the border's bottom row. With the
  // band ending at 23 in a 400 by 300 pane, it sits at (1, 22) and is 398 by 277. At least one row
  // is kept when the pane is too low.
  if (m_host && m_host->GetSafeHwnd())
    ::MoveWindow(m_host->m_hWnd, 1, m_band.bottom - 1, w - 2, std::max<int>(1, (h - 1) - (m_band.bottom - 1)), TRUE);
  if (!m_hWnd) return;
  ::MoveWindow(m_hWnd, area.left, area.top, w, h, TRUE);
  // An unchanged place needs no extra repaint.
  if (::EqualRect(&old, &area)) return;
  // Moved (the questions' pane took another size): the view repaints where
  // the pane was, and the pane all of itself in its new place.
  if (HWND parent = ::GetParent(m_hWnd)) ::InvalidateRect(parent, &old, TRUE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

zbsStatus ztrFormPane::ShowForm(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (!m_host) return ztr::kCannotShow;
  {
    // The inner scope ends the guard before the header work, so the pane is enabled again by then,
    // also on the error return. A failure leaves the old form and title in place.
    KeepFocusOutside focus(m_hWnd);
    if (zbsStatus status = m_host->ShowFormField(form, field, row)) return status;
  }
  m_form = form;
  std::string title;
  if (!m_host->GetFormTitle(&title)) return ztr::kUnavailable;
  zbsStatus status = 0;
  zbsString plain(&status, title.c_str());
  // Ampersands go before the comparison, because the stored title has none; otherwise such a title
  // would look new on each call. If the copy fails, the title is used as it came.
  if (status == 0 && StripAmpersandsInString(&plain) == 0) title = plain.GetText();
  if (title == GetTitle()) return 0;
  // Read before LayoutHeader overwrites it with the new title's extent.
  int oldWidth = m_title ? m_title->GetRect().right : 0;
  SetTitle(title);
  if (zbsStatus layout = LayoutHeader()) return layout;
  int newWidth = m_title ? m_title->GetRect().right : 0;
  // The part of the band the wider of the two titles covers.
  RECT repaint = m_band;
  // The wider title counts, so the end of a longer old one is wiped. With right edges 120 and 80
  // and the band at 1, the repaint ends at 123, or at the band's own end if that is nearer.
  repaint.right = std::min<LONG>(m_band.right, m_band.left + std::max(oldWidth, newWidth) + 2);
  m_lastRepainted = repaint;
  ++m_headerRepaints;
  if (m_hWnd) ::InvalidateRect(m_hWnd, &repaint, TRUE);
  return 0;
}

void ztrFormPane::Notify(int notice) {
  if (!m_host) return;
  // A refresh can send the form view to a field, so it needs the same guard as ShowForm.
  KeepFocusOutside focus(m_hWnd);
  m_host->RefreshPane(notice);
}

void ztrFormPane::Refresh(int flag) {
  // Needs the host's window as well as the host, since pending painting is flushed before the view
  // is brought up to date.
  if (!flag || !m_host || !m_host->GetSafeHwnd()) return;
  KeepFocusOutside focus(m_hWnd);
  ::UpdateWindow(m_host->m_hWnd);
  (void)m_host->UpdatePane();  // a pane that cannot be refreshed keeps its last picture
}

bool ztrFormPane::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The host is offered each command first; what it handles does not reach this pane's own message
  // map.
  if (m_host && m_host->GetSafeHwnd() && m_host->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return afxWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// The button's command 21001 is passed on to the main window as 21002, which does the switching.
void ztrFormPane::OnGoToForms() { PostCommandToMainWnd(static_cast<std::uint16_t>(kCmdSwitchToForms)); }

void ztrFormPane::OnPaint() { m_root.Paint(m_hWnd); }
