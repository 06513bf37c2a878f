/*
 * Runs one dialog template either modally or modeless. Both paths refuse an object that already
 * has a window, load the template, then hold a creation guard while the system makes the window
 * with the shared procedure. DoModal reads the template id and parent kept in the object, while
 * Create stores them first.
 */
#include "platform/afx/afxDialog.h"

#include "platform/afx/afxWinApp.h"

AFX_IMPLEMENT_DYNAMIC(afxDialog, afxWnd)

AFX_BEGIN_MESSAGE_MAP(afxDialog, afxWnd)
AFX_ON_COMMAND(IDOK, HandleOK)
AFX_ON_COMMAND(IDCANCEL, HandleCancel)
AFX_END_MESSAGE_MAP()

DLGPROC afxDialog::Procedure() {
  return [this](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) return OnInitDialog() ? 1 : 0;
    return 0;
  };
}

HWND afxDialog::Owner() const {
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!owner) {
    afxWnd* main = afxGetMainWnd();
    owner = main ? main->GetSafeHwnd() : nullptr;
  }
  // The root window is taken because the parent may itself be a child control, and the owner to
  // disable is its top-level window.
  return owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR afxDialog::DoModal() {
  wrDialogTemplate t;
  HINSTANCE module = afxGetResourceHandle();
  if (m_hWnd || wrLoadDialogTemplate(module, m_nIDTemplate, &t) != 0) return -1;
  afxCreateGuard guard(this);
  return ::DialogBoxIndirectParam(module, t, Owner(), Procedure(), 0, m_nIDTemplate, [](MSG* m) {
    afxWinApp* app = afxGetApp();
    return app && app->PreTranslateMessage(m);
  });
}

bool afxDialog::Create(UINT templateId, afxWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  wrDialogTemplate t;
  HINSTANCE module = afxGetResourceHandle();
  if (m_hWnd || wrLoadDialogTemplate(module, templateId, &t) != 0) return false;
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  afxCreateGuard guard(this);
  return ::CreateDialogIndirectParam(module, t, owner, Procedure(), 0) != nullptr;
}

bool afxDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || !msg) return false;
  // Modal runs filter the dialog's messages themselves.
  for (const wcModalFrame& f : wcGetModalLoops())
    if (f.window == m_hWnd) return false;
  // Mouse and paint messages pass untouched; just the keyboard range is offered to the dialog.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return false;
  return ::IsDialogMessage(m_hWnd, msg) != 0;
}
