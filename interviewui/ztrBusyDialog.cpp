#include "interviewui/ztrBusyDialog.h"

#include <new>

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

void ztrBusyDialog::Show(zafDialog** holder, std::uint16_t bitmap, int frames, bool animate) {
  if (*holder != nullptr) return;
  WaitCursor(1);
  auto* dialog = new (std::nothrow) zwdAnimatedDialog(kTemplate, bitmap, frames, nullptr, animate);
  if (dialog == nullptr || !dialog->CreateModeless(holder, nullptr)) {
    delete dialog;
    *holder = nullptr;
    WaitCursor(-1);
    return;
  }
  // The template is not visible of its own, and the work that follows
  // keeps the message loop from painting: shown and drawn at once.
  HWND window = (*holder)->GetSafeHwnd();
  ShowWindow(window, SW_SHOWNA);  // the focus stays where the work is
  UpdateWindow(window);
  SetCapture(window);
}

void ztrBusyDialog::Hide(zafDialog** holder) {
  if (*holder == nullptr) return;
  if (GetCapture() == (*holder)->GetSafeHwnd()) ReleaseCapture();
  zafDialog* dialog = *holder;
  dialog->DestroyWindow();  // the dialog deletes itself and clears the holder
  *holder = nullptr;
  WaitCursor(-1);
}

void ztrBusyDialog::Show() { Show(&m_dialog, m_bitmap, m_frames, m_animate); }

void ztrBusyDialog::Hide() { Hide(&m_dialog); }

void ztrBusyDialog::Step() {
  zwdAnimatedDialog* dialog = GetDialog();
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  dialog->NextFrame(false);
  dialog->UpdateWindow();
}
