/*
 * Keeps the interview view centred in its MDI child window and paints a tiled pattern around it.
 * ztrChildFrame reports its creation and destruction to an optional link to the main frame, and
 * ztrInterviewFrame adds the sizing and painting.
 */
#include "interviewui/view/ztrInterviewFrame.h"

#include <algorithm>

#include "interviewui/resources/resids.h"
#include "platform/afx/afxDC.h"
#include "toolkit/zwdShared.h"

namespace {
ztrMainFrameLink*& Link() {
  // Being local, the pointer is ready on first use, whatever the order of start-up.
  static ztrMainFrameLink* link = nullptr;
  return link;
}
}  // namespace

ztrMainFrameLink* ztrSetMainFrameLink(ztrMainFrameLink* link) {
  ztrMainFrameLink* previous = Link();
  Link() = link;
  return previous;
}

AFX_BEGIN_MESSAGE_MAP(ztrChildFrame, zwdToolMDIChild)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

int ztrChildFrame::OnCreate(CREATESTRUCT*) {
  // Registers only after default creation has succeeded, so the link is not given a failed window.
  if (Default() == -1) return -1;
  if (Link()) Link()->SetInterviewChild(this);
  return 0;
}

void ztrChildFrame::OnDestroy() {
  // Unregisters before the default handling, while the frame is still whole.
  if (Link()) Link()->ClearInterviewChild(this);
  Default();
}

AFX_BEGIN_MESSAGE_MAP(ztrInterviewFrame, ztrChildFrame)
AFX_ON_WM_SIZE()
AFX_ON_WM_PAINT()
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

ztrInterviewFrame::ztrInterviewFrame(const ztrResourceLibrary* resources) : m_resources(resources) {
  if (m_resources && m_resources->GetBackgroundKey()) {
    m_tile.SetBitmap(*m_resources->GetBackgroundKey());
    m_tile.SetSubImage(ZTR_IMG_BACKGROUND);
  }
  m_tile.SetTransparent(false);
  (void)m_root.AddChild(&m_tile, false);  // a new item's list takes one child
}

RECT ztrInterviewFrame::PlaceView(int clientWidth, int clientHeight, int viewWidth) {
  // A view 800 wide goes to x 100 in a client of 1000; in one of 600 it stays at 0 and is cut at
  // the right.
  int x = std::max((clientWidth - viewWidth) / 2, 0);
  return RECT{x, 0, x + viewWidth, clientHeight};
}

void ztrInterviewFrame::OnSize(UINT, int cx, int cy) {
  Default();
  afxView* view = GetActiveView();
  if (!view || !view->m_hWnd) return;
  int width = m_viewWidth;
  if (width <= 0) {
    RECT rect;
    view->GetWindowRect(&rect);
    width = rect.right - rect.left;
  }
  RECT place = PlaceView(cx, cy, width);
  ::MoveWindow(view->m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

void ztrInterviewFrame::OnPaint() {
  afxPaintDC dc(m_hWnd);
  RECT client;
  GetClientRect(&client);
  // Worked out at each paint, as the frame can move within the main window.
  POINT origin = GetMainWindowOffset(m_hWnd, POINT{0, 0});
  m_root.SetRect(client);
  m_tile.SetRect(client);
  m_tile.SetTileOrigin(origin.x, origin.y);
  m_root.SetOwnerAndDraw(m_hWnd, &dc, client);
}

BOOL ztrInterviewFrame::OnEraseBkgnd(HDC) { return 1; }
