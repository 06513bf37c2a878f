/*
 * Plays a video clip in a dialog placed near the hotspot that asked for it, with at most one
 * modeless dialog, which is reused for later clips. OnInitDialog does the building in a fixed
 * order: message filter, draw list, video window, Close button, then the dialog's own size and
 * position, each measured from the one before. After that WindowProc paints from the draw list,
 * and on destruction it takes the filter off and closes the video.
 */
#include "help/view/zmvVideoDialog.h"

#include <algorithm>

#include "foundation/alloc.h"
#include "help/view/zmvVideoWindow.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "platform/afx/afxDC.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zafBitmapButton.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"

namespace {

// The one dialog the message filter serves.
zmvVideoDialog* g_hooked = nullptr;
// The modeless dialog open now.
zafDialog* g_modeless = nullptr;

}  // namespace

// Puts the window's top-left corner at the hotspot's centre and pulls it back inside the work
// area, cut down to the parent when there is one. With a right bound of 1000, a centre at 900 and
// a width of 300, x becomes 700. Left and top are applied last, so a window too large for the
// bounds keeps its top-left corner in view.
POINT zmvPlaceNear(const RECT& hotspot, SIZE size, const RECT& workArea, const RECT* parent) {
  RECT bounds = workArea;
  if (parent) {
    bounds.left = std::max(bounds.left, parent->left);
    bounds.top = std::max(bounds.top, parent->top);
    bounds.right = std::min(bounds.right, parent->right);
    bounds.bottom = std::min(bounds.bottom, parent->bottom);
  }
  POINT at{hotspot.left + (hotspot.right - hotspot.left) / 2, hotspot.top + (hotspot.bottom - hotspot.top) / 2};
  if (at.x + size.cx > bounds.right) at.x = bounds.right - size.cx;
  if (at.y + size.cy > bounds.bottom) at.y = bounds.bottom - size.cy;
  at.x = std::max(at.x, bounds.left);
  at.y = std::max(at.y, bounds.top);
  return at;
}

// The draw list: the dialog's face, the shadow, and the background (the
// screen set's pattern, or the face again without a screen set).
struct zmvVideoDialog::Decoration {
  zwdDraw root;
  zwdFill face;
  zwdFill shadow;
  zwdFill plain;
  zwdTile pattern;
  bool patterned = false;
};

RECT zmvVideoDialog::BackgroundRect(const RECT& client) {
  RECT r{client.left + kMargin, client.top + kMargin, client.right - kMargin, client.bottom - kMargin};
  // A client area narrower than two margins gives an empty rectangle, not an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT zmvVideoDialog::ShadowRect(const RECT& client) {
  RECT r = BackgroundRect(client);
  ::OffsetRect(&r, kShadow, kShadow);
  return r;
}

zmvVideoDialog::zmvVideoDialog(afxWnd* parent, const std::string& descriptor, const RECT& hotspot)
    : zafDialog(kTemplate, parent), m_descriptor(descriptor), m_hotspot(hotspot) {}

zmvVideoDialog::~zmvVideoDialog() { RemoveFilter(); }

zmvVideoDialog* zmvVideoDialog::GetModeless() { return static_cast<zmvVideoDialog*>(g_modeless); }

// True means that a dialog is open, not that the clip loaded; the clip's result is kept in
// m_loadStatus. An open dialog takes the new clip but stays where it is, since parent and hotspot
// are used only for a new one.
bool zmvVideoDialog::OpenModeless(afxWnd* parent, const std::string& descriptor, const RECT& hotspot) {
  if (zmvVideoDialog* open = GetModeless(); open && open->m_hWnd) {
    ::BringWindowToTop(open->m_hWnd);
    open->m_descriptor = descriptor;
    if (zmvVideoWindow* video = open->GetVideoWindow()) {
      video->Close();
      open->m_loadStatus = video->LoadClip(descriptor.c_str());
      if (open->m_loadStatus == 0) video->ShowWindow(SW_SHOW);
    }
    return true;
  }
  zbsStatus status = 0;
  auto dialog = zbs::New<zmvVideoDialog>(&status, parent, descriptor, hotspot);
  if (status != 0) return false;
  // The local pointer still owns the dialog here, so a failed creation leaves nothing to release
  // by hand.
  if (!dialog->CreateModeless(&g_modeless, parent)) return false;
  (void)dialog.release();  // an open modeless dialog owns itself until its window goes
  return true;
}

void zmvVideoDialog::InstallFilter() {
  // One hooked dialog at a time: a dialog hooked before lets go first.
  if (g_hooked && g_hooked != this) g_hooked->RemoveFilter();
  g_hooked = this;
  m_hooked = true;
  // The hook captures this, so it must be removed before the dialog goes. Messages the dialog does
  // not take are passed to the filter that was installed before it, which keeps the chain working.
  m_previousFilter = wcSetMessageFilterHook([this](int code, MSG* msg) {
    if (FilterMessage(msg)) return true;
    return m_previousFilter ? m_previousFilter(code, msg) : false;
  });
}

// Puts the earlier filter back. The m_hooked test makes repeated calls harmless: WM_DESTROY, the
// destructor and another dialog's InstallFilter can each ask for it.
void zmvVideoDialog::RemoveFilter() {
  if (!m_hooked) return;
  wcSetMessageFilterHook(std::move(m_previousFilter));
  m_previousFilter = nullptr;
  m_hooked = false;
  if (g_hooked == this) g_hooked = nullptr;
}

// Offers Alt+key characters sent to the dialog or its descendants to the video window's mnemonics.
// True means the message is used up; a hidden video window gets none.
bool zmvVideoDialog::FilterMessage(MSG* msg) {
  if (!msg || !m_hWnd || !m_video || !m_video->GetSafeHwnd()) return false;
  if (msg->message != WM_SYSCHAR) return false;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return false;
  if (!::IsWindowVisible(m_video->m_hWnd)) return false;
  if (!m_video->HandleMnemonic(static_cast<UINT>(msg->wParam))) return false;
  // IDCANCEL is the Close button, so the focus returns there after a mnemonic has been handled.
  if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::SetFocus(cancel);
  return true;
}

void zmvVideoDialog::Layout() {
  // WM_SIZE can arrive before OnInitDialog has built the draw list, and there is none at all when
  // building it failed.
  if (!m_decoration || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  Decoration& d = *m_decoration;
  d.root.SetRect(client);
  d.face.SetRect(client);
  d.shadow.SetRect(ShadowRect(client));
  d.plain.SetRect(BackgroundRect(client));
  d.pattern.SetRect(BackgroundRect(client));
}

void zmvVideoDialog::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc && m_decoration) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_decoration->root.SetOwner(m_hWnd);
    m_decoration->root.DrawInto(afxDC::FromHandle(dc), client);
  }
  ::EndPaint(m_hWnd, &ps);
}

bool zmvVideoDialog::OnInitDialog() {
  (void)zafDialog::OnInitDialog();  // the base centres the dialog, placed below at the hotspot instead
  ::SendMessage(m_hWnd, WM_SETREDRAW, FALSE, 0);
  InstallFilter();
  zbsStatus status = 0;
  // The draw list, before any child is made: the face, the shadow and the
  // screen set's background (the face again without one). Without room
  // for it the dialog is plain.
  m_decoration = zbs::New<Decoration>(&status);
  if (m_decoration) {
    Decoration& d = *m_decoration;
    d.face.SetColor(::GetSysColor(COLOR_3DFACE));
    d.shadow.SetColor(kShadowColour);
    d.plain.SetColor(::GetSysColor(COLOR_3DFACE));
    const ztrScreenResources* set = ztrScreenResources::Get();
    d.patterned = set != nullptr && set->GetBackgroundKey() != nullptr;
    if (d.patterned) {
      d.pattern.SetBitmap(*set->GetBackgroundKey());
      d.pattern.SetSubImage(ZTR_IMG_BACKGROUND);
      d.pattern.SetTransparent(false);
    }
    // Each list takes its few children; one that cannot leaves a plainer dialog.
    if (d.root.AddChild(&d.face, false) != 0 || d.root.AddChild(&d.shadow, false) != 0 ||
        d.root.AddChild(d.patterned ? static_cast<zwdDraw*>(&d.pattern) : &d.plain, false) != 0)
      m_decoration.reset();
  }
  // A failure to build the draw list must not stop the video window from being made.
  status = 0;
  m_video = zbs::New<zmvVideoWindow>(&status, m_hWnd);
  if (status == 0) {
    const int at = 3 * kMargin + 1;
    status = m_video->Create(m_hWnd, at, at, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0xFFFF);
  }
  if (status == 0) m_loadStatus = m_video->LoadClip(m_descriptor.c_str());
  // These initial sizes stand in when there is no video window, so that the button and the dialog
  // can still be laid out. Otherwise the window is measured after LoadClip, which picks up any
  // size change made by loading.
  RECT video{0, 0, zmvVideoWindow::kInitialWidth, zmvVideoWindow::kInitialHeight};
  if (m_video && m_video->GetSafeHwnd()) {
    ::GetWindowRect(m_video->m_hWnd, &video);
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&video.left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&video.right));
    if (m_loadStatus == 0) m_video->ShowWindow(SW_SHOW);
  }
  zbsStatus textStatus = 0;
  zafResString text(&textStatus, kCloseText);
  m_close = zbs::New<zafBitmapButton>(&status);
  // A provisional one-pixel rectangle: the button's real size is read back after Create, and the
  // button is then moved so that its bottom lines up with the video's. With the video's bottom at
  // 300 and a button 24 high, its top goes to 276.
  RECT closeRect{video.right + kMargin, video.bottom, video.right + kMargin + 1, video.bottom + 1};
  if (m_close && m_close->Create(textStatus == 0 ? text.GetText() : "&Close", WS_VISIBLE | WS_TABSTOP | 0x40,
                                 closeRect, m_hWnd, IDCANCEL, kCloseImage, ZBB_TRANSPARENT | ZBB_FOCUSCELL | ZBB_DISABLEDCELL,
                                 RGB(255, 0, 255), zmvVideoWindow::GetResources()) == 0) {
    RECT r{};
    ::GetWindowRect(m_close->m_hWnd, &r);
    const int h = r.bottom - r.top, w = r.right - r.left;
    closeRect = RECT{video.right + kMargin, video.bottom - h, video.right + kMargin + w, video.bottom};
    ::SetWindowPos(m_close->m_hWnd, nullptr, closeRect.left, closeRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // BackgroundRect takes kMargin off each side, so the background reaches kMargin + 8 beyond the
  // button on the right and 4 * kMargin + 8 below the video.
  RECT client{0, 0, closeRect.right + 2 * kMargin + 8, video.bottom + 5 * kMargin + 8};
  RECT window = client;
  ::AdjustWindowRectEx(&window, static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)));
  const SIZE size{window.right - window.left, window.bottom - window.top};
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  RECT parentRect{};
  HWND parent = ::GetParent(m_hWnd);
  const bool hasParent = parent && ::GetWindowRect(parent, &parentRect);
  const POINT at = zmvPlaceNear(m_hotspot, size, work, hasParent ? &parentRect : nullptr);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  // The focus is set here, and returning false tells the dialog manager to leave it there instead
  // of choosing the first tab stop.
  if (m_close && m_close->GetSafeHwnd()) ::SetFocus(m_close->m_hWnd);
  return false;
}

LRESULT zmvVideoDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // A parent gets WM_DESTROY while its child windows still exist, so the video can be closed
      // through a live window. The base class still handles the message afterwards.
      RemoveFilter();
      if (m_video && m_video->GetSafeHwnd()) m_video->Close();
      break;
    case WM_SIZE:
      Layout();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_ERASEBKGND:
      if (m_decoration) return 1;  // the draw list covers the whole client area
      break;
    case WM_PAINT:
      if (m_decoration) {
        // BeginPaint and EndPaint have validated the window, so the base must not paint over the
        // result.
        Paint();
        return 0;
      }
      break;
    default:
      break;
  }
  return zafDialog::WindowProc(message, wParam, lParam);
}
