/*
 * Shows one splash picture window during start-up and takes it away again. Show makes the window
 * through CreateWindowObject and keeps it in g_splash, which the free functions and the
 * descriptor's destructor also go through. The window closes itself from its timer, and only when
 * two things have both happened: the destructor has called SetMayClose and the deadline set in
 * OnInitDialog has passed. The picture is held only while it is needed: loaded once for its size,
 * then again in each paint.
 */
#include "toolkit/zafSplash.h"

#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "toolkit/status.h"

namespace {

zafDialog* g_splash = nullptr;  // the holder of the one splash window

constexpr UINT_PTR kSplashTimer = 1;
constexpr UINT kSplashPeriodMs = 250;

}  // namespace

zafSplashInfo::~zafSplashInfo() {
  // Only sets a flag; the window goes at a later timer tick, so deleting the descriptor early does
  // not cut the minimum time short.
  if (zafSplashWnd* window = GetSplashWindow()) window->SetMayClose();
}

zafSplashWnd* zafSplashInfo::CreateWindowObject(zbsStatus* status) {
  return zbs::New<zafSplashWnd>(status, m_templateId, m_bitmapId, m_minimumMs, m_usePalette).release();
}

zbsStatus zafSplashInfo::Show() {
  if (!g_splash) {
    zbsStatus status = 0;
    zafSplashWnd* window = CreateWindowObject(&status);
    // A null window with no status set still has to report a failure, hence the fallback code.
    if (!window) return status ? status : zbs::kNoMemory;
    if (!window->CreateModeless(&g_splash)) {
      delete window;
      return zwd::kSplashNotCreated;
    }
  } else {
    BringWindowToTop(g_splash->m_hWnd);
  }
  if (g_splash && g_splash->m_hWnd) {
    ::ShowWindow(g_splash->m_hWnd, SW_SHOW);
    ::UpdateWindow(g_splash->m_hWnd);
  }
  return 0;
}

void HideSplashWindow() {
  if (g_splash && g_splash->m_hWnd) ::ShowWindow(g_splash->m_hWnd, SW_HIDE);
}

zafSplashWnd* GetSplashWindow() { return static_cast<zafSplashWnd*>(g_splash); }

zafSplashWnd::zafSplashWnd(std::uint16_t templateId, std::uint16_t bitmapId, std::uint32_t minimumMs, bool usePalette)
    : zafDialog(templateId), m_bitmapId(bitmapId), m_minimumMs(minimumMs), m_usePalette(usePalette) {}

zafSplashWnd::~zafSplashWnd() = default;

zbsStatus zafSplashWnd::LoadImage() {
  zbsStatus status = 0;
  HINSTANCE module = afxFindResourceHandle(m_bitmapId, zbsResType::kBitmap);
  auto image = zbs::New<zwdPicture>(nullptr, &status, m_bitmapId, module);
  if (!image) return zbs::kNoMemory;
  if (status) return status;
  m_image = std::move(image);
  return 0;
}

bool zafSplashWnd::OnInitDialog() {
  ::SendMessage(m_hWnd, WM_SETREDRAW, FALSE, 0);
  if (LoadImage() != 0) {
    // No picture: an empty window without a timer, gone with the program.
    ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
    return true;
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_image->GetWidth(), m_image->GetHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The picture was loaded only for its size; Paint loads its own copy.
  m_image.reset();
  zafDialog::OnInitDialog();
  ::SendMessage(m_hWnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  m_deadline = GetTickCount() + m_minimumMs;
  m_timer = ::SetTimer(m_hWnd, kSplashTimer, kSplashPeriodMs, nullptr);
  // Without a timer no tick could ever close the window, so it is not kept.
  if (!m_timer) DestroyWindow();
  return true;
}

void zafSplashWnd::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (!m_image && LoadImage() != 0) {
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  HPALETTE previous = nullptr;
  HPALETTE palette = m_usePalette ? m_image->GetDrawPalette() : nullptr;
  if (palette) {
    previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, m_image->GetHandle());
  StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, m_image->GetWidth(), m_image->GetHeight(), SRCCOPY);
  // The picture's bitmap must leave the DC before the DC is deleted and the picture released.
  SelectObject(source, old);
  DeleteDC(source);
  if (palette) SelectPalette(dc, previous, FALSE);
  // Each paint loads the picture again.
  m_image.reset();
  ::EndPaint(m_hWnd, &ps);
}

LRESULT zafSplashWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_TIMER:
      // The signed difference survives the tick counter's wrap: shown at 0xFFFFFF00 with a minimum
      // of 1000, the deadline is 0x2E8, and a tick of 0xFFFFFFFF gives a negative value, so the
      // window stays.
      if (wParam == kSplashTimer && m_mayClose && static_cast<LONG>(GetTickCount() - m_deadline) >= 0) {
        DestroyWindow();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (m_timer) ::KillTimer(m_hWnd, m_timer);
      m_timer = 0;
      break;
    default: break;
  }
  return zafDialog::WindowProc(message, wParam, lParam);
}
