/*
 * Hosts up to four topic panes in one layout window and steers them together. Loading the layout
 * turns its pane records into owned panes, and a pane's failure reaches LoadLayout through
 * m_buildStatus. Navigation goes to the panes as topic locators, where a pane that reports no
 * change counts as a success. Zoom commands set the magnification of the panes present, then lay
 * the view out again and refresh the command states. A pane pointer may be null at any time,
 * because a layout need not contain all four.
 */
#include "help/view/zmvViewerView.h"

#include "help/content/status.h"
#include "help/titles/status.h"
#include "help/content/zmvTitle.h"
#include "help/content/zmvTopicLocator.h"
#include "help/content/zmvViewerKit.h"

AFX_BEGIN_MESSAGE_MAP(zmvViewerView, zwdLayoutView)
AFX_ON_WM_ERASEBKGND()
AFX_ON_MESSAGE(WM_WINDOWPOSCHANGING, OnPlaceChanging)
AFX_ON_COMMAND_RANGE(zmvViewId::kZoom72, zmvViewId::kZoom128, OnZoom)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kZoom72, OnUpdateZoom)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kZoom100, OnUpdateZoom)
AFX_ON_UPDATE_COMMAND_UI(zmvViewId::kZoom128, OnUpdateZoom)
AFX_END_MESSAGE_MAP()

namespace {

// The magnification of a zoom command: 72, 100 or 128 percent.
int PercentOf(UINT id) {
  // The index is the distance from kZoom72, so the three command ids must stay consecutive and in
  // this order: 25606 - 25605 = 1 gives 100. The id is not checked, so pass only ids from 25605 to
  // 25607.
  static constexpr int kPercents[] = {72, 100, 128};
  return kPercents[id - zmvViewId::kZoom72];
}

}  // namespace

zmvViewerView::zmvViewerView(zmvViewerView** slot, zafDocument* owner, zmvViewerTitleRef* title, zmvViewerKit* kit,
                             std::uint16_t layoutId, std::uint32_t configA, std::uint32_t configB)
    : zwdLayoutView(owner, layoutId, kZwdNoMenu, nullptr, true),
      m_slot(slot),
      m_titleRef(title),
      m_kit(kit),
      m_configA(configA),
      m_configB(configB) {
  // Both registrations are raw pointers to this view; the destructor takes them back.
  if (m_slot) *m_slot = this;
  if (m_titleRef) m_titleRef->SetView(this);
}

zmvViewerView::~zmvViewerView() {
  // The panes go before the view's window parts.
  m_main.reset();
  m_upper.reset();
  m_plain.reset();
  m_plain2.reset();
  // Another view may have registered itself in the meantime. Only an entry that still names this
  // view is cleared, so a successor keeps its place.
  if (m_titleRef && m_titleRef->GetView() == this) m_titleRef->SetView(nullptr);
  if (m_slot && *m_slot == this) *m_slot = nullptr;
}

// Default goes to the window procedure and bypasses any handler the base class has for this
// message.
LRESULT zmvViewerView::OnPlaceChanging(WPARAM, LPARAM) { return Default(); }

bool zmvViewerView::Create(HWND parent, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

zbsStatus zmvViewerView::LoadLayout() {
  // OnLayoutRecord can only answer true or false, so it leaves the reason for a failed pane here.
  // The field is cleared before each load, and the base class's own status is returned first when
  // it also reports a failure.
  m_buildStatus = zbs::kOk;
  zbsStatus status = zwdLayoutView::LoadLayout();
  if (status != zbs::kOk) return status;
  if (m_buildStatus != zbs::kOk) return m_buildStatus;
  // Every pane at 100 percent, then the view's own layout.
  for (zmvDisplayPane* pane : {m_plain2.get(), m_plain.get(), m_upper.get(), m_main.get()})
    if (pane) (void)pane->SetMagnifier(100, false);  // a new display: 100 already or set now
  RelayoutAndUpdate();
  return zbs::kOk;
}

bool zmvViewerView::OnLayoutRecord(const zwdLayoutRecord& record) {
  if (record.className != "MVWND") {
    // The title view handles its hotkeys; a plain view leaves them.
    if (record.className == "HOTKEY" || record.className == "DIBBMP") return true;
    return zwdLayoutView::OnLayoutRecord(record);
  }
  zbsStatus status = zbs::kOk;
  std::unique_ptr<zmvDisplayPane>* slot = nullptr;
  std::unique_ptr<zmvDisplayPane> pane;
  // An unknown id leaves slot null, but it also sets a failure status, so the function returns
  // before slot is used.
  switch (record.id) {
    case zmvViewId::kMainPane: pane = m_kit->CreateMainPane(&status); slot = &m_main; break;
    case zmvViewId::kUpperPane: pane = m_kit->CreateUpperPane(&status); slot = &m_upper; break;
    case zmvViewId::kPlainPane: pane = m_kit->CreateSecondPlainPane(&status); slot = &m_plain; break;
    case zmvViewId::kSecondPlainPane: pane = m_kit->CreatePlainPane(&status); slot = &m_plain2; break;
    default: status = zmv::kNoPlace; break;
  }
  // A kit that returns no pane and no error is treated as out of memory, which keeps Create from
  // being called on null.
  if (status == zbs::kOk && !pane) status = zbs::kNoMemory;
  if (status == zbs::kOk) {
    zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
    // The pane stays in the local pointer until its window exists. On failure it is destroyed at
    // return and the member keeps its former value.
    status = pane->Create(this, m_hWnd, title, record.style | WS_CLIPCHILDREN, record.Rect(), record.id);
  }
  if (status != zbs::kOk) {
    // The first failure is kept; a later one does not replace it.
    if (m_buildStatus == zbs::kOk) m_buildStatus = status;
    return false;
  }
  *slot = std::move(pane);
  return true;
}

zmvDisplayPane* zmvViewerView::GetPane(UINT id) const {
  switch (id) {
    case zmvViewId::kMainPane: return m_main.get();
    case zmvViewId::kUpperPane: return m_upper.get();
    case zmvViewId::kPlainPane: return m_plain.get();
    case zmvViewId::kSecondPlainPane: return m_plain2.get();
    default: return nullptr;
  }
}

// The cast yields null both when there is no main pane and when it is of another type, so callers
// must check.
zmvStyledPane* zmvViewerView::GetMainPane() const { return dynamic_cast<zmvStyledPane*>(m_main.get()); }

zmvBufferedPane* zmvViewerView::GetUpperPane() const { return dynamic_cast<zmvBufferedPane*>(m_upper.get()); }

zbsStatus zmvViewerView::GoTo(const zmvTopicLocator& target, bool redraw, bool upper) {
  if (!m_main) return zmv::kNoPlace;
  zbsStatus status = m_main->SetAddress(target, redraw);
  if (status == zmv::kNoChange) status = zbs::kOk;
  // The upper pane follows only after the main pane has succeeded, so a failed jump does not leave
  // the strip showing another topic.
  if (status == zbs::kOk && upper && m_upper) {
    // Only the title and the two addresses are copied; the strip's other fields keep their
    // defaults, and region 1 selects the non-scrolling part.
    zmvTopicLocator strip;
    strip.title = target.title;
    strip.address = target.address;
    strip.topicAddress = target.topicAddress;
    strip.region = 1;
    status = m_upper->SetAddress(strip, redraw);
    if (status == zmv::kNoChange) status = zbs::kOk;
  }
  return status;
}

zbsStatus zmvViewerView::GoHome(bool mainOnly) {
  // Without either plain pane, the call falls back to the main and upper panes even if mainOnly
  // was false.
  if (!mainOnly && !m_plain && !m_plain2) mainOnly = true;
  if (mainOnly && !m_main && !m_upper) return zbs::kOk;
  zmvTitle* title = m_titleRef ? m_titleRef->GetTitle() : nullptr;
  if (!title) return zmv::kNoPlace;
  zmvTopicLocator home;
  zbsStatus status = title->GetContents(&home);
  if (status == zhp::kNoContents) return zbs::kOk;
  if (status != zbs::kOk) return status;
  if (mainOnly) return GoTo(home, true, true);
  // One locator serves both panes in turn, so the region has to be set before each call: 1 for
  // this pane, then back to 0 for m_plain.
  if (m_plain2) {
    home.region = 1;
    status = m_plain2->SetAddress(home, true);
    if (status != zbs::kOk && status != zmv::kNoChange) return status;
  }
  if (m_plain) {
    home.region = 0;
    status = m_plain->SetAddress(home, true);
    if (status != zbs::kOk && status != zmv::kNoChange) return status;
  }
  return zbs::kOk;
}

zbsStatus zmvViewerView::SetPanesMagnifier(int percent) {
  zbsStatus first = zbs::kOk;
  // A failure does not stop the loop: if the upper pane fails, the other panes still get the new
  // percentage and the upper pane's status is returned.
  for (zmvDisplayPane* pane : {m_upper.get(), m_main.get(), m_plain2.get(), m_plain.get()}) {
    if (!pane) continue;
    zbsStatus status = pane->SetMagnifier(percent, true);
    if (first == zbs::kOk) first = status;
  }
  return first;
}

void zmvViewerView::RelayoutAndUpdate() {
  Relayout();
  // False leaves controls that have no command handler enabled instead of greying them.
  if (GetSafeHwnd()) UpdateDialogControls(this, false);
}

void zmvViewerView::OnActivateView(bool activate, afxView* activated, afxView* deactivated) {
  zwdLayoutView::OnActivateView(activate, activated, deactivated);
  if (activate && activated == this && GetSafeHwnd()) UpdateDialogControls(this, false);
}

void zmvViewerView::ExcludePanes(HDC dc) {
  // A hidden pane's place is the view's to paint.
  for (zmvDisplayPane* pane : {m_main.get(), m_upper.get(), m_plain.get(), m_plain2.get()}) {
    if (!pane || !pane->GetSafeHwnd() || !::IsWindowVisible(pane->m_hWnd)) continue;
    RECT r;
    ::GetWindowRect(pane->m_hWnd, &r);
    // Window rectangles come in screen coordinates while the clip works in the view's client
    // coordinates, so both corners are converted.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    ::ExcludeClipRect(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
}

BOOL zmvViewerView::OnEraseBkgnd(HDC dc) {
  // The panes shown paint themselves: the erase leaves their rectangles.
  ExcludePanes(dc);
  // The exclusion is meant for this erase alone; the clip is removed afterwards so that later
  // drawing on the DC is not cut.
  BOOL erased = zwdLayoutView::OnEraseBkgnd(dc);
  ::SelectClipRgn(dc, nullptr);
  return erased;
}

void zmvViewerView::OnZoom(UINT id) {
  // The topic is laid out again: the wait cursor meanwhile.
  BeginWaitCursor();
  // A pane already at the magnification only stays so.
  (void)SetPanesMagnifier(PercentOf(id));
  RelayoutAndUpdate();
  EndWaitCursor();
}

void zmvViewerView::OnUpdateZoom(afxCmdUI* ui) {
  zmvDisplayPane* pane = m_plain ? m_plain.get() : m_main.get();
  // With no pane or no display the value is 100, so the 100 percent command shows as checked.
  int shown = pane && pane->GetDisplay() ? pane->GetDisplay()->GetMagnifier() : 100;
  ui->SetCheck(shown == PercentOf(ui->m_nID) ? 1 : 0);
  ui->Enable(true);
}
