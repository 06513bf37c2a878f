/*
 * Asks the user for the media folder and keeps it once it holds the required file. zmvAskForMedia
 * decides whether asking makes sense and runs the dialog; OK goes through ValidatePath, which
 * stores the folder by way of zmvKeepMediaPath. Losing activation cancels the dialog, except while
 * it shows a window of its own or after a folder was accepted.
 */
#include "help/view/zmvMediaPathDialog.h"

#include <filesystem>
#include <utility>

#include "help/content/status.h"
#include "help/content/zhpTitleIds.h"
#include "help/view/zmvMediaPath.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// Compares resolved paths, so "a/x/../MEDIA" and "a/MEDIA" match; the weak form also takes folders
// that do not exist.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

}  // namespace

zmvMediaPathDialog::zmvMediaPathDialog(std::uint16_t templateId, afxWnd* parent, std::string required)
    : zafDialog(templateId, parent), m_required(std::move(required)) {}

bool zmvMediaPathDialog::OnInitDialog() {
  if (HWND edit = ::GetDlgItem(m_hWnd, kPathEdit)) ::SetWindowText(edit, zmvCurrentMediaPath().c_str());
  return zafDialog::OnInitDialog();
}

// Returns 0 only when the folder was stored. An empty path fails, and an empty m_required skips
// the file check; any failure other than a missing edit control shows the message box.
zbsStatus zmvMediaPathDialog::ValidatePath() {
  HWND edit = ::GetDlgItem(m_hWnd, kPathEdit);
  if (edit == nullptr) return zbs::kNoMemory;
  std::string path = ::GetWindowTextString(edit);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  std::error_code error;
  zbsStatus status = 0;
  // The folder must hold what was missing before it is kept.
  if (path.empty() || (!m_required.empty() && !std::filesystem::is_regular_file(
                                                   std::filesystem::path(path) / m_required, error)))
    status = zmv::kNoTitleFile;
  if (status == 0) status = zmvKeepMediaPath(path);
  if (status != 0) {
    // The message box deactivates this dialog; without the flag WindowProc would take that for
    // leaving and cancel.
    m_telling = true;
    zafMessageBox box(zafLoadText(kInvalidPath), MB_OK);
    (void)box.DoModal(this);  // OK is its only answer
    m_telling = false;
  }
  return status;
}

void zmvMediaPathDialog::OnOK() {
  if (ValidatePath() != 0) {
    m_accepted = 0;  // the dialog stays open with the text typed
    return;
  }
  // Set before the base class closes the dialog, so that the deactivation this causes is not taken
  // for a cancel.
  m_accepted = 1;
  zafDialog::OnOK();
}

void zmvMediaPathDialog::Browse() {
  HWND edit = ::GetDlgItem(m_hWnd, kPathEdit);
  if (edit == nullptr) return;
  char folder[4096] = {};
  ::GetWindowText(edit, folder, sizeof folder);
  const std::string caption = zafLoadText(kBrowseCaption);
  BROWSEFOLDER browse;
  browse.hwndOwner = m_hWnd;
  browse.lpszTitle = caption.c_str();
  browse.pszPath = folder;
  browse.nMaxPath = sizeof folder;
  // The folder picker takes the activation too, so the flag covers it as well.
  m_telling = true;
  const BOOL chosen = GetFolderName(&browse);
  m_telling = false;
  if (chosen) {
    ::SetWindowText(edit, folder);
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
  }
}

void zmvMediaPathDialog::OnCancel() {
  // Closing can deactivate the window, which leads WindowProc back here; the nested call is
  // ignored.
  if (m_cancelling != 0) return;
  m_cancelling = 1;
  zafDialog::OnCancel();
  m_cancelling = 0;
}

LRESULT zmvMediaPathDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted rather than run here, so the sender gets its answer before a check that may open a
  // message box.
  if (message == kMediaArrived) {
    ::PostMessage(m_hWnd, WM_COMMAND, kCheckCommand, 0);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kCheckCommand) {
    OnOK();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kBrowse && HIWORD(wParam) == BN_CLICKED) {
    Browse();
    return 0;
  }
  const bool leaving = (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) ||
                       (message == WM_ACTIVATEAPP && wParam == FALSE);
  if (leaving && !m_telling && m_accepted == 0) {
    afxWinApp* app = afxGetApp();
    // Without a main window, losing the activation leaves the dialog open.
    if (app != nullptr && app->GetMainWnd() != nullptr) OnCancel();
  }
  return zafDialog::WindowProc(message, wParam, lParam);
}

std::string zmvCurrentMediaPath() { return zmvMediaPathInUse(); }

zbsStatus zmvKeepMediaPath(const std::string& path) {
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  if (app == nullptr) return zmv::kNoHelpTarget;
  const zbsStatus status = app->SetMediaPath(path.c_str());
  // An override goes before the application's folder, so one that is set must follow or the old
  // folder would stay in use.
  if (status == 0 && !zmvMediaPathOverride().empty()) zmvSetMediaPathOverride(path);
  return status;
}

bool zmvAskForMedia(HWND parent, const std::string& required) {
  auto* app = dynamic_cast<ztpApp*>(GetTaxApp());
  afxWnd* owner = parent != nullptr ? afxWnd::FromHandle(parent) : nullptr;
  const std::string installed = app != nullptr ? app->GetProgramDirectory() + "/MEDIA" : std::string();
  // When the folder in use is already the installed one, the user gets the reinstall message
  // instead of a choice, and the answer is false.
  if (app == nullptr || SamePath(zmvCurrentMediaPath(), installed)) {
    zafMessageBox box(zafLoadText(zhpTitle::kReinstall), MB_OK | MB_ICONEXCLAMATION);
    (void)box.DoModal(owner);  // OK is its only answer
    return false;
  }
  zmvMediaPathDialog dialog(zmvMediaPathDialog::kTemplate, owner, required);
  return dialog.RunModal() == IDOK;
}
