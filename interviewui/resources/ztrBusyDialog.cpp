#include "interviewui/resources/ztrBusyDialog.h"

#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "toolkit/zwdAnimatedDialog.h"

namespace {

void WaitCursor(int on) {
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(on);
}

}  // namespace

ztrBusyDialog::ztrBusyDialog(std::uint16_t bitmap, int frames, bool animate)
    : m_bitmap(bitmap), m_frames(frames), m_animate(animate) {}

ztrBusyDialog::~ztrBusyDialog() { Hide(); }

zwdAnimatedDialog* ztrBusyDialog::GetDialog() const { return dynamic_cast<zwdAnimatedDialog*>(m_dialog); }

void ztrBusyDialog::Show() {
  if (m_dialog != nullptr) return;
  WaitCursor(1);
  auto* dialog = zbs::New<zwdAnimatedDialog>(nullptr, kTemplate, m_bitmap, m_frames, nullptr, m_animate).release();
  if (dialog == nullptr || !dialog->CreateModeless(&m_dialog, nullptr)) {
    delete dialog;
    m_dialog = nullptr;
    WaitCursor(-1);
    return;
  }
  // The template is not visible of its own, and the work that follows
  // keeps the message loop from painting: shown and drawn at once.
  HWND window = m_dialog->GetSafeHwnd();
  ShowWindow(window, SW_SHOWNA);  // the focus stays where the work is
  UpdateWindow(window);
  SetCapture(window);
}

void ztrBusyDialog::Hide() {
  if (m_dialog == nullptr) return;
  if (GetCapture() == m_dialog->GetSafeHwnd()) ReleaseCapture();
  zafDialog* dialog = m_dialog;
  dialog->DestroyWindow();  // the dialog deletes itself and clears the holder
  m_dialog = nullptr;
  WaitCursor(-1);
}

void ztrBusyDialog::Step() {
  zwdAnimatedDialog* dialog = GetDialog();
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  dialog->NextFrame(false);
  dialog->UpdateWindow();
}
