/*
 * Shows one help topic in a dialog sized to that topic, which holds the mouse capture while it
 * runs. OnInitDialog makes the pane, measures the topic, sizes the dialog through SizeToContent,
 * moves it with PlaceNear and then takes the capture. The capture brings mouse messages to the
 * dialog instead of the pane, so the mouse handlers translate points with InPane and send them on.
 * SizeToContent also sets m_frame, from which OnEraseBkgnd paints the box and its shadow.
 */
#include "help/view/zmvPopup.h"

#include <algorithm>

#include "help/content/status.h"
#include "help/content/zmvDisplay.h"
#include "help/view/zmvDisplayPane.h"
#include "help/view/zmvViewerView.h"
#include "help/content/zmvTitle.h"
#include "help/view/zmvVideoDialog.h"
#include "help/content/zmvViewerKit.h"

AFX_BEGIN_MESSAGE_MAP(zmvPopupDialog, zafDialog)
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_MESSAGE(zmvPaneId::kMsgHelpLink, OnHelpLink)
AFX_END_MESSAGE_MAP()

zmvPopupDialog::zmvPopupDialog(afxWnd* owner, zmvViewerKit* kit, zmvTitle* title, const zmvTopicLocator& place,
                               const RECT& hotspot, COLORREF background)
    : zafDialog(zmvPopupId::kTemplate, owner),
      m_owner(owner),
      m_kit(kit),
      m_title(title),
      m_hotspot(hotspot),
      m_background(background) {
  // The place is taken over field by field, with the region set to 0 whatever the caller's place
  // held.
  m_place.title = place.title;
  m_place.address = place.address;
  m_place.topicAddress = place.topicAddress;
  m_place.topicNumber = place.topicNumber;
  m_place.region = 0;
}

zmvPopupDialog::~zmvPopupDialog() {
  // The pane's window goes while the pane object still exists; m_pane frees the object only after
  // this body.
  if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
}

bool zmvPopupDialog::OnInitDialog() {
  (void)zafDialog::OnInitDialog();  // the base centres the dialog, placed below at the hotspot instead
  // Starting from a failure makes the steps below fall through to EndDialog when there is no kit.
  // Each later step runs only while the status is still kOk.
  zbsStatus status = zmv::kNoPlace;
  if (m_kit) m_pane = m_kit->CreatePopupPane(&status);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (m_pane && status == zbs::kOk)
    status = m_pane->Create(this, m_hWnd, m_title, WS_CHILD | WS_VISIBLE,
                            RECT{zmvPopupId::kPaneLeft + 1, zmvPopupId::kPaneTop + 1, client.right, client.bottom},
                            zmvPopupId::kPane);
  if (status == zbs::kOk) status = m_pane->SetMagnifier(100, false);
  if (status == zbs::kOk) status = m_pane->SetAddress(m_place, false);
  zmvDisplay* display = m_pane ? m_pane->GetDisplay() : nullptr;
  if (status != zbs::kOk || !display) {
    EndDialog(IDCANCEL);
    return false;
  }
  OnPaneCreated();
  // The content is the topic laid out in the template's width.
  const int width = std::max(1, static_cast<int>(client.right) - zmvPopupId::kExtraWidth - zmvPopupId::kShadow - 2);
  // The width undoes what SizeToContent adds: a template client 300 wide leaves 300 - 25 - 5 - 2 =
  // 268 for the topic. The max keeps a tiny template from giving a zero or negative area.
  RECT area{0, 0, width, std::max(1, static_cast<int>(client.bottom))};
  SIZE content{width, client.bottom};
  // A topic that cannot be measured gets the room of the template.
  if (display->GetLayoutSize(&content, &area) != zbs::kOk) content = SIZE{width, client.bottom};
  const SIZE size = SizeToContent(std::min<int>(content.cx, width), content.cy);
  PlaceNear(size.cx, size.cy);
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::SetCapture(m_hWnd);
  return false;
}

// Works from the content outwards: content of 268 by 100 gives a frame of 295 by 122 and a client
// area of 300 by 127, to which the window's own borders are added. The size returned is the outer
// one, as PlaceNear needs.
SIZE zmvPopupDialog::SizeToContent(int width, int height) {
  RECT pane{zmvPopupId::kPaneLeft + 1, zmvPopupId::kPaneTop + 1, zmvPopupId::kPaneLeft + 1 + width,
            zmvPopupId::kPaneTop + 1 + height};
  if (m_pane && m_pane->GetSafeHwnd()) {
    ::SetWindowPos(m_pane->m_hWnd, nullptr, pane.left, pane.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    zmvDisplay* display = m_pane->GetDisplay();
    SIZE laid{};
    RECT area{0, 0, width, height};
    // A topic that needs more room than asked gets it.
    if (display && display->GetLayoutSize(&laid, &area) == zbs::kOk && (laid.cx > width || laid.cy > height)) {
      // The size only grows here, so a topic smaller than asked keeps the room the caller gave it.
      width = std::max<int>(width, laid.cx);
      height = std::max<int>(height, laid.cy);
      ::SetWindowPos(m_pane->m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The 2 is the border, one pixel on each side.
  m_frame = RECT{0, 0, width + zmvPopupId::kExtraWidth + 2, height + zmvPopupId::kExtraHeight + 2};
  RECT window{0, 0, m_frame.right + zmvPopupId::kShadow, m_frame.bottom + zmvPopupId::kShadow};
  ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)));
  const SIZE size{window.right - window.left, window.bottom - window.top};
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return size;
}

void zmvPopupDialog::PlaceNear(int width, int height) {
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The popup stays inside the work area and above the owner's bottom.
  RECT bounds = work;
  RECT owner{};
  // Only the bottom limit moves: with a work area ending at 1040 and an owner ending at 900, the
  // popup is bounded at 900.
  if (m_owner && m_owner->GetSafeHwnd() && ::GetWindowRect(m_owner->m_hWnd, &owner))
    bounds.bottom = std::min(bounds.bottom, owner.bottom);
  const POINT at = zmvPlaceNear(m_hotspot, SIZE{width, height}, work, &bounds);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL zmvPopupDialog::OnEraseBkgnd(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Around the box: the shadow at the right and bottom, the dialog's own
  // colour elsewhere.
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  ::FillRect(dc, &client, face);
  HBRUSH shadow = ::CreateSolidBrush(zmvPopupId::kShadowColour);
  // With a frame of 295 by 122 this strip covers x 295 to 300 and y 5 to 127, and the one below
  // covers x 5 to 295 and y 122 to 127. They meet at the corner without overlapping.
  RECT right{m_frame.right, m_frame.top + zmvPopupId::kShadow, m_frame.right + zmvPopupId::kShadow,
             m_frame.bottom + zmvPopupId::kShadow};
  RECT below{m_frame.left + zmvPopupId::kShadow, m_frame.bottom, m_frame.right, m_frame.bottom + zmvPopupId::kShadow};
  ::FillRect(dc, &right, shadow);
  ::FillRect(dc, &below, shadow);
  ::DeleteObject(shadow);
  // The whole frame is filled black first; the background then covers all but its outermost pixel,
  // which remains as the border.
  HBRUSH border = ::CreateSolidBrush(RGB(0, 0, 0));
  ::FillRect(dc, &m_frame, border);
  ::DeleteObject(border);
  RECT inside{m_frame.left + 1, m_frame.top + 1, m_frame.right - 1, m_frame.bottom - 1};
  HBRUSH background = ::CreateSolidBrush(m_background);
  ::FillRect(dc, &inside, background);
  ::DeleteObject(background);
  return TRUE;
}

LRESULT zmvPopupDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base handles the message first, and that may end the window, so the handle is tested again
  // before the capture is taken.
  const LRESULT result = zafDialog::WindowProc(message, wParam, lParam);
  // A window that took the mouse while the popup was painted gives it back.
  if (message == WM_PAINT && m_hWnd && ::IsWindowVisible(m_hWnd) && ::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
  return result;
}

// Writes inPane only when it returns true; the callers pass an uninitialised point and must not
// read it after false.
bool zmvPopupDialog::InPane(POINT point, POINT* inPane) const {
  if (!m_pane || !m_pane->GetSafeHwnd()) return false;
  RECT r;
  ::GetWindowRect(m_pane->m_hWnd, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  if (!::PtInRect(&r, point)) return false;
  *inPane = POINT{point.x - r.left, point.y - r.top};
  return true;
}

void zmvPopupDialog::Close() {
  // The capture is given up only if this dialog has it, so another window's capture is left alone.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  EndDialog(IDCANCEL);
}

void zmvPopupDialog::OnMouseMove(UINT flags, POINT point) {
  POINT p;
  if (InPane(point, &p)) ::SendMessage(m_pane->m_hWnd, WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
}

void zmvPopupDialog::OnLButtonDown(UINT flags, POINT point) {
  POINT p;
  if (InPane(point, &p)) {
    ::SendMessage(m_pane->m_hWnd, WM_LBUTTONDOWN, flags, MAKELPARAM(p.x, p.y));
    return;
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // On the box's border nothing happens; outside the dialog it closes.
  if (!::PtInRect(&client, point)) Close();
}

void zmvPopupDialog::OnLButtonUp(UINT flags, POINT point) {
  POINT p;
  // The release in the pane fires the hotspot under it.
  if (InPane(point, &p)) ::SendMessage(m_pane->m_hWnd, WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
}

LRESULT zmvPopupDialog::OnHelpLink(WPARAM wParam, LPARAM lParam) {
  // The popup closes before the owner hears of the link, so it no longer holds the mouse while the
  // owner acts. The message is sent, not posted, and its result is the owner's.
  Close();
  if (!m_owner || !m_owner->GetSafeHwnd()) return 0;
  return ::SendMessage(m_owner->m_hWnd, zmvPaneId::kMsgHelpLink, wParam, lParam);
}

// ---------------------------------------------------------------------------

zmvTopicPopup::zmvTopicPopup(zmvViewerView* view, const zmvTopicLocator& place, const RECT& hotspot)
    : zmvPopupDialog(view, view ? view->GetKit() : nullptr,
                     view && view->GetTitleRef() ? view->GetTitleRef()->GetTitle() : nullptr, place, hotspot,
                     ::GetSysColor(COLOR_WINDOW)),
      m_view(view) {}

// Called from OnInitDialog before the topic is measured. Without a view or a main pane the popup
// pane keeps its own backdrop.
void zmvTopicPopup::OnPaneCreated() {
  zmvStyledPane* main = m_view ? m_view->GetMainPane() : nullptr;
  if (main && m_pane) m_pane->SetBackdrop(main->GetBackdrop(), false);
}
