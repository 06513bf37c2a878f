/*
 * Runs the update check with progress shown in its dialog, and offers the details of an update
 * that is waiting. Transfer progress arrives through a plain function, which reaches the dialog
 * through g_running; CheckForUpdates sets that pointer around RunCheck. The second dialog does not
 * check anything itself: it asks its owner for the item matching m_value and lets that item build
 * the details dialog.
 */
#include "interviewui/steps/zkcUpdateDialogs.h"

#include "efile/online/zefOnlineSession.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The callback's parameters carry no dialog, so this pointer stands in for one. It does not own
// the dialog and is null outside a check.
zkcUpdateCheckDialog* g_running = nullptr;

}  // namespace

std::string zkc::ProgressText(std::uint32_t state) {
  // A state past the end of the table gives an empty text, which blanks the progress line.
  return state < std::size(kStateIds) ? zafLoadText(kStateIds[state]) : std::string();
}

// --- the check ----------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zkcUpdateCheckDialog, zefOneClickUpdateDialog)
AFX_ON_COMMAND(zefUpdateUi::kUpdate, OnUpdateButton)
AFX_ON_COMMAND(zkc::kCmdHelp, OnHelpCommand)
AFX_END_MESSAGE_MAP()

zkcUpdateCheckDialog::~zkcUpdateCheckDialog() {
  // Keeps the callback from reaching a dialog that has been destroyed.
  if (g_running == this) g_running = nullptr;
}

zkcUpdateCheckDialog* zkcUpdateCheckDialog::GetRunning() { return g_running; }

std::unique_ptr<zafDialog> zkcUpdateCheckDialog::CreateDetailsDialog(std::uint16_t templateId,
                                                                     zefUpdateCatalog* catalog) {
  zbsStatus status = 0;
  return zbs::New<zefPrintableUpdateDetailsDialog>(&status, templateId, catalog, this);
}

bool zkcUpdateCheckDialog::CheckForUpdates() {
  g_running = this;
  // The result is held in a local so that g_running can be cleared before returning.
  const bool offered = RunCheck(&UpdateProgressCallback);
  g_running = nullptr;
  return offered;
}

void zkcUpdateCheckDialog::SetProgressText(const ICTransferStatus& record) {
  ::SetDlgItemText(m_hWnd, zkc::kProgress, zkc::ProgressText(record.phase).c_str());
}

void zkcUpdateCheckDialog::ClearProgressText() { ::SetDlgItemText(m_hWnd, zkc::kProgress, ""); }

std::uint16_t UpdateProgressCallback(std::int32_t kind, ICTransferStatus* record) {
  if (zkcUpdateCheckDialog* dialog = zkcUpdateCheckDialog::GetRunning()) {
    // Kind 0 shows the record's phase and needs a record; kind 1 clears the line and works without
    // one.
    if (kind == 0 && record != nullptr) dialog->SetProgressText(*record);
    if (kind == 1) dialog->ClearProgressText();
  }
  // The session is told in every case, with or without a running dialog, and its answer is what
  // the caller gets.
  return zefOnlineSession::InternetTransferDone(kind, record);
}

// --- an update waiting ---------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zkcUpdateAvailableDialog, zafDialog)
AFX_ON_COMMAND(zkcUpdateAvailableDialog::kDetailsButton, OnDetails)
AFX_ON_COMMAND(IDOK, OnUpdate)
AFX_ON_COMMAND(IDCANCEL, OnSkip)
AFX_END_MESSAGE_MAP()

bool zkcUpdateAvailableDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  ::SetWindowText(m_hWnd, afxGetAppTitle().c_str());
  return true;
}

void zkcUpdateAvailableDialog::OnDetails() {
  // Without an owner or a matching item the button does nothing. The item is held here until the
  // details dialog has been run.
  std::unique_ptr<zkcUpdateItem> item = m_owner != nullptr ? m_owner->FindItem(m_value) : nullptr;
  if (item == nullptr) return;
  std::unique_ptr<zafDialog> details = item->CreateDetailsDialog(m_value);
  if (details != nullptr) (void)RunDetails(*details);
}
