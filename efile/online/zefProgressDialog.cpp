/*
 * Shows the connection window and holds the one process-wide flag that its Cancel button raises.
 * Constructing a dialog object disables the thread's main window, even before any window is
 * created, and its destructor undoes that, so the object's lifetime and not the window's decides
 * how long the program is blocked. zefRequestProgress clears the flag, then creates and paints the
 * window; the running request has to poll the flag itself to stop.
 */
#include "efile/online/zefProgressDialog.h"

#include <cstring>

#include "platform/wingdi/wingdi.h"
#include "shell/framework/zafResString.h"

namespace {
bool g_cancelled = false;
}  // namespace

void zefSetConnectionCancelled(bool cancelled) { g_cancelled = cancelled; }
bool zefIsConnectionCancelled() { return g_cancelled; }

AFX_BEGIN_MESSAGE_MAP(zefProgressDialog, zwdAnimatedDialog)
AFX_END_MESSAGE_MAP()

zefProgressDialog::zefProgressDialog() : zefProgressDialog(kTemplate, zafLoadText(kIdsConnecting)) {}

zefProgressDialog::zefProgressDialog(const std::string& status) : zefProgressDialog(kTemplate, status) {}

zefProgressDialog::zefProgressDialog(std::uint16_t templateId, const std::string& status)
    : zwdAnimatedDialog(templateId, kAnimation, kFrames, nullptr, true), m_status(status) {
  m_main = GetThreadMainWnd();
  // Only a main window found enabled is disabled here, and m_disabledMain records it, so the
  // destructor does not enable a window that something else had disabled.
  if (m_main != nullptr && ::IsWindowEnabled(m_main)) {
    m_focus = ::GetFocus();
    ::EnableWindow(m_main, 0);
    m_disabledMain = true;
  }
}

zefProgressDialog::~zefProgressDialog() {
  if (m_disabledMain && m_main != nullptr && ::IsWindow(m_main)) {
    ::EnableWindow(m_main, 1);
    // The focus goes back after the main window is enabled, because a disabled window cannot take
    // it.
    if (m_focus != nullptr && ::IsWindow(m_focus)) ::SetFocus(m_focus);
  }
  if (m_font != nullptr) ::DeleteObject(m_font);
}

bool zefProgressDialog::OnInitDialog() {
  zwdAnimatedDialog::OnInitDialog();
  if (!m_status.empty()) ::SetDlgItemText(m_hWnd, kStatus, m_status.c_str());
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  LOGFONT font{};
  // The negative height asks for character height without leading: 8 points at 96 dpi is 10.67, so
  // MulDiv gives 11 and lfHeight is -11.
  font.lfHeight = -::MulDiv(8, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  font.lfOutPrecision = OUT_STROKE_PRECIS;
  font.lfClipPrecision = CLIP_STROKE_PRECIS;
  font.lfQuality = DRAFT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(font.lfFaceName, "MS Sans Serif");
  m_font = ::CreateFontIndirect(&font);
  if (m_font != nullptr)
    ::SendMessage(::GetDlgItem(m_hWnd, IDCANCEL), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 1);
  return true;
}

void zefProgressDialog::SetStatusText(const std::string& text) {
  m_status = text;
  if (m_hWnd == nullptr) return;
  ::SetDlgItemText(m_hWnd, kStatus, text.c_str());
  ::UpdateWindow(m_hWnd);
}

void zefProgressDialog::OnCancel() { CancelConnection(); }

zefRequestProgress::zefRequestProgress(const std::string& status) : m_dialog(status) {
  zefSetConnectionCancelled(false);
  if (!m_dialog.Create(zefProgressDialog::kTemplate, nullptr)) return;
  ::ShowWindow(m_dialog.GetSafeHwnd(), SW_SHOW);
  ::UpdateWindow(m_dialog.GetSafeHwnd());
}

zefRequestProgress::~zefRequestProgress() {
  if (m_dialog.GetSafeHwnd() != nullptr) m_dialog.DestroyWindow();
}

void zefProgressDialog::CancelConnection() {
  zefSetConnectionCancelled(true);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), 0);
  ::SetDlgItemText(m_hWnd, kStatus, "Canceling...");
  // The dialog stays until its owner destroys it.
}
