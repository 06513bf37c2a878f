#include "interviewui/steps/zkcUpdateDialogs.h"

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The help topic of the update check.
constexpr const char* kHelpTopic = "Scr8663";

zkcUpdateCheckDialog* g_running = nullptr;

}  // namespace

std::string zkc::ProgressText(std::uint32_t state) {
  return state < std::size(kStateIds) ? zafLoadText(kStateIds[state]) : std::string();
}

// --- the base ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zkcOnlineUpdateDialog, zafDialog)
AFX_ON_COMMAND(zkc::kUpdate, OnUpdate)
AFX_ON_COMMAND(zkc::kDetails, OnDetails)
AFX_ON_COMMAND(zkc::kHelp, OnHelp)
AFX_ON_COMMAND(zkc::kCmdCheck, OnCheck)
AFX_END_MESSAGE_MAP()

zkcOnlineUpdateDialog::zkcOnlineUpdateDialog(zkcUpdateCatalog* catalog, std::string server, afxWnd* parent)
    : zafDialog(zkc::kCheckTemplate, parent), m_catalog(catalog), m_server(std::move(server)) {}

zkcOnlineUpdateDialog::~zkcOnlineUpdateDialog() = default;

bool zkcOnlineUpdateDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  SetStatusText(GetText(0));
  for (int id : {zkc::kUpdate, zkc::kDetails}) {
    if (HWND button = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(button, FALSE);
  }
  CenterWindowOnParent(m_hWnd, 0, 0);
  ::PostMessage(m_hWnd, WM_COMMAND, zkc::kCmdCheck, 0);
  return true;
}

std::string zkcOnlineUpdateDialog::GetText(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= std::size(zkc::kTextIds)) return std::string();
  return zafLoadText(zkc::kTextIds[index]);
}

std::unique_ptr<zafDialog> zkcOnlineUpdateDialog::CreateDetailsDialog(int) { return nullptr; }

void zkcOnlineUpdateDialog::SetStatusText(const std::string& text) { ::SetDlgItemText(m_hWnd, zkc::kText, text.c_str()); }

std::string zkcOnlineUpdateDialog::GetStatusText() const {
  char buffer[1024] = {};
  ::GetDlgItemText(m_hWnd, zkc::kText, buffer, sizeof buffer);
  return buffer;
}

int zkcOnlineUpdateDialog::BaseCallback(int, const zkcTransferInfo*) { return 0; }

zbsStatus zkcOnlineUpdateDialog::CreateConnection() { return m_connection != nullptr ? 0 : zaf::kNotBuilt; }

void zkcOnlineUpdateDialog::OnUpdate() {
  SetStatusText(GetText(5));
  if (HWND button = ::GetDlgItem(m_hWnd, zkc::kUpdate)) ::EnableWindow(button, FALSE);
  // Downloading and installing belong to the online services.
  if (m_connection == nullptr) SetStatusText(GetText(1));
}

void zkcOnlineUpdateDialog::OnDetails() {
  std::unique_ptr<zafDialog> details = CreateDetailsDialog(zkc::kDetailsTemplate);
  if (details == nullptr) {
    zafMessageBox box(GetText(1), MB_OK);
    (void)box.DoModal();
    return;
  }
  (void)details->DoModal();
}

void zkcOnlineUpdateDialog::OnHelp() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) (void)app->ShowHelpTopic(kHelpTopic);
}

// --- the check ----------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zkcUpdateCheckDialog, zkcOnlineUpdateDialog)
AFX_ON_COMMAND(zkc::kUpdate, OnUpdateButton)
AFX_ON_COMMAND(zkc::kCmdHelp, OnHelpCommand)
AFX_END_MESSAGE_MAP()

zkcUpdateCheckDialog::~zkcUpdateCheckDialog() {
  if (g_running == this) g_running = nullptr;
}

zkcUpdateCheckDialog* zkcUpdateCheckDialog::GetRunning() { return g_running; }

std::unique_ptr<zafDialog> zkcUpdateCheckDialog::CreateDetailsDialog(int) {
  zbsStatus status = 0;
  return zbs::New<zkcUpdateDetailsDialog>(&status, m_catalog);
}

void zkcUpdateCheckDialog::SetDefault(int id, bool isDefault) {
  HWND button = ::GetDlgItem(m_hWnd, id);
  if (button == nullptr) return;
  const LONG_PTR style = ::GetWindowLongPtr(button, GWL_STYLE);
  const LONG_PTR kind = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  ::SendMessage(button, BM_SETSTYLE, static_cast<WPARAM>((style & ~static_cast<LONG_PTR>(0xF)) | kind), TRUE);
}

bool zkcUpdateCheckDialog::CheckForUpdates() {
  const std::string problem = GetText(1);
  if (m_catalog == nullptr || m_catalog->LoadInstalled(GetText(2)) != 0 || m_catalog->GetEntryCount() == 0) {
    SetStatusText(problem);
    return false;
  }
  if (CreateConnection() != 0 || m_connection == nullptr) {
    SetStatusText(problem);
    return false;
  }
  g_running = this;
  const int result = m_connection->RunUpdateTransfer(m_catalog, m_server, &UpdateProgressCallback);
  g_running = nullptr;
  if (result == 1) return false;  // cancelled: the last progress line stays
  if (result != 0) {
    SetStatusText(problem);
    return false;
  }
  if (m_catalog->MergeInstalled() != 0) return false;
  for (std::size_t i = 0; i < m_catalog->GetEntryCount(); ++i) m_catalog->SetNeedsUpdate(i, !m_catalog->IsCurrent(i));
  if (m_catalog->CountNeeded() == 0) {
    SetStatusText(GetText(3));
    return false;
  }
  SetStatusText(GetText(4));
  for (int id : {zkc::kUpdate, zkc::kDetails}) {
    if (HWND button = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(button, TRUE);
  }
  SetDefault(IDCANCEL, false);
  SetDefault(zkc::kUpdate, true);
  if (HWND update = ::GetDlgItem(m_hWnd, zkc::kUpdate)) ::SetFocus(update);
  return true;
}

void zkcUpdateCheckDialog::SetProgressText(const zkcTransferInfo& info) {
  ::SetDlgItemText(m_hWnd, zkc::kProgress, zkc::ProgressText(info.state).c_str());
}

void zkcUpdateCheckDialog::ClearProgressText() { ::SetDlgItemText(m_hWnd, zkc::kProgress, ""); }

int UpdateProgressCallback(int kind, const zkcTransferInfo* info) {
  if (zkcUpdateCheckDialog* dialog = zkcUpdateCheckDialog::GetRunning()) {
    if (kind == 0 && info != nullptr) dialog->SetProgressText(*info);
    if (kind == 1) dialog->ClearProgressText();
  }
  return zkcOnlineUpdateDialog::BaseCallback(kind, info);
}

bool zkcUpdateDetailsDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  CenterWindowOnParent(m_hWnd, 0, 0);
  const std::string text = m_catalog != nullptr ? m_catalog->GetDetailsText() : std::string();
  ::SetDlgItemText(m_hWnd, zkc::kText, text.c_str());
  return true;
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
  std::unique_ptr<zkcUpdateItem> item = m_owner != nullptr ? m_owner->FindItem(m_value) : nullptr;
  if (item == nullptr) return;
  std::unique_ptr<zafDialog> details = item->CreateDetailsDialog(m_value);
  if (details != nullptr) (void)RunDetails(*details);
}
