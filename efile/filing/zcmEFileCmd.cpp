/*
 * Turns filing commands into screen changes in the guided interview, working through one
 * process-wide services pointer that may be null. The menu handlers check that the interview is
 * active before they navigate, and their update handlers enable the items by the stricter filing
 * check. At start-up, the stored replies and the age of the filing status decide whether the user
 * is asked to open the status screen. Opening it from there, or by the show-status command, raises
 * a flag that stays set until it is cleared.
 */
#include "efile/filing/zcmEFileCmd.h"

#include "foundation/clock.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {
zcmEFileServices* g_services = nullptr;
}  // namespace

zcmEFileServices* zcmSetEFileServices(zcmEFileServices* services) {
  zcmEFileServices* previous = g_services;
  g_services = services;
  return previous;
}

zcmEFileServices* zcmGetEFileServices() { return g_services; }

// An unreadable clock or a failed conversion counts as not stale, so neither leads to a question.
// The limit is exclusive: with stored at 1000, a clock at 44200 gives 43200 and false, while 44201
// gives true.
bool IsEFileStatusStale(std::time_t stored) {
  zbsClockReading now;
  if (!zbsReadClock(&now)) return false;
  std::tm local = now.local;
  const std::time_t seconds = std::mktime(&local);
  return seconds != static_cast<std::time_t>(-1) && seconds - stored > zcmEFile::kStaleSeconds;
}

AFX_BEGIN_MESSAGE_MAP(zcmEFileCmd, zafNamedTarget)
AFX_ON_COMMAND(zcmEFile::kFileElectronically, OnFileElectronically)
AFX_ON_UPDATE_COMMAND_UI(zcmEFile::kFileElectronically, OnUpdateFileElectronically)
AFX_ON_COMMAND(zcmEFile::kCheckStatus, OnCheckStatus)
AFX_ON_UPDATE_COMMAND_UI(zcmEFile::kCheckStatus, OnUpdateCheckStatus)
AFX_ON_COMMAND(zcmEFile::kPrintFilingForms, OnPrintFilingForms)
AFX_ON_UPDATE_COMMAND_UI(zcmEFile::kPrintFilingForms, OnUpdatePrintFilingForms)
AFX_ON_COMMAND(zcmEFile::kStartupStatusCheck, OnStartupStatusCheck)
AFX_ON_COMMAND(zcmEFile::kShowStatus, OnShowStatus)
AFX_END_MESSAGE_MAP()

zcmEFileCmd::zcmEFileCmd() : zafNamedTarget("zcmEFileCmd") {}

bool zcmEFileCmd::InterviewActive() const { return g_services != nullptr && g_services->IsInterviewActive(); }

bool zcmEFileCmd::CanFile() const { return InterviewActive() && g_services->CanFile(); }

// Dereferences the services unchecked, so callers must test InterviewActive or CanFile first. A
// reply under the main form set's name wins over one under the status text; the state itself is
// ignored.
std::uint16_t zcmEFileCmd::FilingFormsScreen() const {
  std::uint32_t state = 0;
  if (g_services->FindEFileReply(g_services->GetMainFormSetName(), &state)) return zcmEFile::kFilingFormsByMainSet;
  if (g_services->FindEFileReply(g_services->GetEFileStatusText(), &state)) return zcmEFile::kFilingFormsByStatus;
  return 0;
}

void zcmEFileCmd::OnFileElectronically() {
  if (InterviewActive()) g_services->GoToScreen(zcmEFile::kFilingScreen);
}

void zcmEFileCmd::OnUpdateFileElectronically(afxCmdUI* ui) { ui->Enable(CanFile()); }

void zcmEFileCmd::OnCheckStatus() {
  if (InterviewActive()) g_services->GoToScreen(zcmEFile::kStatusScreen);
}

void zcmEFileCmd::OnUpdateCheckStatus(afxCmdUI* ui) { ui->Enable(CanFile()); }

void zcmEFileCmd::OnPrintFilingForms() {
  if (!InterviewActive()) return;
  if (const std::uint16_t screen = FilingFormsScreen()) g_services->GoToScreen(screen);
}

// The order matters: CanFile is false without services, which keeps FilingFormsScreen from running
// on a null pointer.
void zcmEFileCmd::OnUpdatePrintFilingForms(afxCmdUI* ui) { ui->Enable(CanFile() && FilingFormsScreen() != 0); }

void zcmEFileCmd::OnStartupStatusCheck() {
  if (InterviewActive()) {
    bool pending = false, filed = false;
    for (const std::string& name : g_services->GetFormSetNames()) {
      std::uint32_t state = 0;
      if (!g_services->FindEFileReply(name, &state)) continue;
      pending = pending || state == zcmEFile::kStatePending;
      filed = filed || state == zcmEFile::kStateFiled;
    }
    std::time_t stored = 0;
    // The stored time is read only if some reply is in the filed state.
    const bool stale = filed && g_services->GetEFileStatusTime(&stored) && IsEFileStatusStale(stored);
    if (pending || stale) {
      // Pending takes precedence: with one form set pending and another filed and stale, only
      // question 508 is asked.
      if (AskUser(pending ? zcmEFile::kRejectedQuestion : zcmEFile::kFiledQuestion)) {
        m_statusShown = 1;
        g_services->GoToScreen(zcmEFile::kStatusScreen);
      }
    }
  }
  // The start-up messages go on, whatever was asked.
  (void)PostCommandToMainWnd(zcmEFile::kNextStartupMessage);
}

void zcmEFileCmd::OnShowStatus() {
  m_statusShown = 1;
  if (g_services != nullptr) g_services->GoToScreen(zcmEFile::kStatusScreen);
}

bool zcmEFileCmd::AskUser(std::uint16_t textId) {
  // The question and the button texts are the product's.
  zbsString text;
  // A text that cannot be loaded counts as a refusal, and no box appears.
  if (ztfLoadProductString(textId, text) != 0) return false;
  if (textId == zcmEFile::kRejectedQuestion) {
    // "Continue" and "Cancel": the box takes its button texts from the
    // program's resources.
    zafMessageBox box(text.GetText(), ZMB_CUSTOM2 | MB_ICONQUESTION, kNoStringId, nullptr, kNoStringId, 0, 0,
                      zcmEFile::kContinueButton, zcmEFile::kCancelButton);
    return box.DoModal() == IDCUSTOM1;
  }
  zafMessageBox box(text.GetText(), MB_YESNO | MB_ICONQUESTION);
  return box.DoModal() == IDYES;
}
