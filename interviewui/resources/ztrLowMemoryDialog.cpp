/*
 * Runs a modal dialog that Enter and Escape cannot close, because OnOK and OnCancel beep without
 * calling the base. Each of its two buttons ends it with the button's own id as the result and
 * posts a command to the main window.
 */
#include "interviewui/resources/ztrLowMemoryDialog.h"

#include "platform/afx/afxWinApp.h"
#include "platform/winres/wrimages.h"
#include "toolkit/zwdShared.h"

AFX_IMPLEMENT_DYNAMIC(ztrLowMemoryDialog, zafDialog)

AFX_BEGIN_MESSAGE_MAP(ztrLowMemoryDialog, zafDialog)
AFX_ON_COMMAND(ztrLowMemoryDialog::kGoToForms, OnGoToForms)
AFX_ON_COMMAND(ztrLowMemoryDialog::kLeave, OnLeave)
AFX_END_MESSAGE_MAP()

ztrLowMemoryDialog::ztrLowMemoryDialog() : zafDialog(GetWindowsVersionKind() == 3 ? kTemplateKind3 : kTemplate) {}

ztrLowMemoryDialog::~ztrLowMemoryDialog() = default;

bool ztrLowMemoryDialog::OnInitDialog() {
  std::string name = afxGetAppTitle();
  if (!name.empty()) ::SetWindowText(m_hWnd, name.c_str());
  // With a null instance this is a shared system icon, so it must not be destroyed.
  m_icon = LoadIcon(nullptr, IDI_HAND);
  if (HWND icon = ::GetDlgItem(m_hWnd, static_cast<int>(kIconControl)))
    ::SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(m_icon), 0);
  return zafDialog::OnInitDialog();
}

void ztrLowMemoryDialog::OnOK() { MessageBeep(MB_ICONINFORMATION); }
void ztrLowMemoryDialog::OnCancel() { MessageBeep(MB_ICONINFORMATION); }

void ztrLowMemoryDialog::OnGoToForms() {
  EndDialog(kGoToForms);
  // EndDialog only asks the modal loop to finish, so this line still runs.
  PostCommandToMainWnd(static_cast<std::uint16_t>(kCmdSwitchToForms));
}

void ztrLowMemoryDialog::OnLeave() {
  EndDialog(kLeave);
  PostCommandToMainWnd(static_cast<std::uint16_t>(kCmdExit));
}
