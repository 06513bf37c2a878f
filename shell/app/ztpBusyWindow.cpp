/*
 * Drives a toolkit status window on behalf of the calculation wait, which sets its range, position
 * and icon through an interface. The object owns the window, and after Close has released it the
 * other calls do nothing.
 */
#include "shell/app/ztpBusyWindow.h"

#include <algorithm>
#include <limits>

#include "platform/wincore/wincore.h"

namespace {
// Keeps a large value from turning negative in the cast: 3000000000 becomes 2147483647.
int Clamp(std::uint32_t value) {
  return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<int>::max()));
}
}  // namespace

ztpBusyStatusWindow::ztpBusyStatusWindow(std::uint16_t textId)
    : m_window(std::make_unique<zwdStatusWindow>(textId, ZSW_TEXT | ZSW_PROGRESS | ZSW_ICON)) {}

void ztpBusyStatusWindow::SetRange(std::uint32_t range) {
  if (m_window)
    m_window->SetProgressRange(Clamp(range), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_ACTIVECAPTION));
}

void ztpBusyStatusWindow::SetPosition(std::uint32_t position) {
  if (m_window) m_window->SetProgress(Clamp(position));
}

void ztpBusyStatusWindow::SetIcon(std::uint16_t iconId) {
  if (m_window) m_window->SetIcon(iconId);
}

void ztpBusyStatusWindow::Close() { m_window.reset(); }

std::unique_ptr<ztfBusyWindow> ztpMakeBusyStatusWindow(std::uint16_t textId) {
  return std::make_unique<ztpBusyStatusWindow>(textId);
}
