/*
 * Shows the progress of a print session in the toolkit's animated dialog. The constructor makes
 * only the dialog object; its window appears with Show, and page texts set before that are
 * dropped.
 */
#include "shell/product/ztpPrintStatus.h"

ztpPrintStatusWindow::ztpPrintStatusWindow(HWND parent, std::uint32_t dialogTemplate, std::uint32_t animation,
                                           std::uint32_t frames)
    : m_parent(parent),
      m_dialog(std::make_unique<zwdPrintStatusDialog>(static_cast<std::uint16_t>(dialogTemplate),
                                                      static_cast<std::uint16_t>(animation), static_cast<int>(frames),
                                                      nullptr, true)) {}

ztpPrintStatusWindow::~ztpPrintStatusWindow() {
  // The window has to go while the dialog object still exists; m_dialog frees the object right
  // after this body.
  if (m_dialog && m_dialog->m_hWnd) m_dialog->DestroyWindow();
}

void ztpPrintStatusWindow::Show() {
  // A repeated call while the window is up does nothing, so Create never runs on a live window.
  if (!m_dialog || m_dialog->m_hWnd) return;
  afxWnd* parent = m_parent ? afxWnd::FromHandle(m_parent) : nullptr;
  if (m_dialog->Create(m_dialog->GetTemplateId(), parent)) {
    ::ShowWindow(m_dialog->m_hWnd, SW_SHOW);
    ::UpdateWindow(m_dialog->m_hWnd);
  }
}

void ztpPrintStatusWindow::SetPageText(const char* text) {
  if (!m_dialog || !m_dialog->m_hWnd) return;
  if (HWND control = ::GetDlgItem(m_dialog->m_hWnd, 1002)) ::SetWindowText(control, text ? text : "");
}

std::unique_ptr<zflPrintStatusWindow> ztpMakePrintStatusWindow(HWND parent, std::uint32_t dialogTemplate,
                                                               std::uint32_t animation, std::uint32_t frames) {
  return std::make_unique<ztpPrintStatusWindow>(parent, dialogTemplate, animation, frames);
}
