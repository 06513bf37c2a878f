#include "efile/filing/zcmEFileStatusStep.h"

#include <vector>

#include "efile/filing/status.h"
#include "efile/filing/zcmEFileDialogs.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTaxDocumentFiling.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/online/zefOnlineSession.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "printing/jobs/zcmEFileCmd.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zefProgressDialog.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The messages joined as the message area shows them.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool AskYesNo(const std::string& text) {
  zafMessageBox box(text, MB_YESNO | MB_ICONQUESTION);
  return box.DoModal() == IDYES;
}

// Whether the return keeps a reply of any filing or one is pending.
bool HasFiling(zefTransmissionManager& manager) {
  std::string federal;
  std::string state;
  return manager.HasPendingReturn(&federal, &state) || manager.HasAcknowledgedReturn();
}

// The File menu's filing target, which asks for a status check when it
// sends the user here.
zcmEFileCmd* FilingCommands() {
  auto* app = dynamic_cast<zafApp*>(afxGetApp());
  zafTargetList* targets = app != nullptr ? app->GetTargetList() : nullptr;
  return targets != nullptr ? dynamic_cast<zcmEFileCmd*>(targets->FindTarget("zcmEFileCmd")) : nullptr;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zcmEFileStatusStep, ztrStepCmd)
AFX_ON_COMMAND(zcmEFileStatusStep::kCmdCheckStatus, OnCheckStatus)
AFX_ON_COMMAND(zcmEFileStatusStep::kCmdFinish, OnFinish)
AFX_ON_COMMAND(zcmEFileStatusStep::kCmdAskToCheck, OnAskToCheck)
AFX_ON_COMMAND(zcmEFileStatusStep::kTabReplies, OnReplies)
AFX_ON_COMMAND(zcmEFileStatusStep::kTabNotices, OnNotices)
AFX_ON_COMMAND(zcmEFileStatusStep::kTabKept, OnKept)
AFX_END_MESSAGE_MAP()

std::uint16_t zcmEFileStatusStep::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == kCmdFinish) {
    ztfDocument* document = ztrPrintStepDocument();
    ztrEntityServices* services = ztrGetEntityServices();
    if (document != nullptr && services != nullptr) {
      zbsStatus status = 0;
      const std::int32_t state = services->FindEFileReply(&status, document->GetTaxReturn(), document->GetMainFormSetName());
      if (status == 0 && state != 0) return 10527;
    }
  }
  return ztrStepCmd::GetNextTarget();
}

bool zcmEFileStatusStep::HasNotices(ztfTaxReturnBase* ret) {
  zefReplyList current;
  if (GetEFileCsmReplies(ret, &current) == 0 && !current.empty()) return true;
  zbsStatus status = 0;
  return HasKeptCsmReply(&status, ret);
}

bool zcmEFileStatusStep::OnLayoutRecord(const zwdLayoutRecord& record) {
  if (record.className == "TABLOC" && record.id == kTabNotices) {
    ztfDocument* document = ztrPrintStepDocument();
    if (document == nullptr || !HasNotices(document->GetTaxReturn())) {
      // Added when a status check brings notices.
      m_noticesTab = record;
      m_noticesShown = false;
      return true;
    }
  }
  if (record.className != "HYPERHELP") return ztrStepCmd::OnLayoutRecord(record);
  // The message area: a text item in the record's place, filled by the tabs.
  m_area = record;
  m_area.text.clear();
  m_area.id = 0xFFFF;
  m_message = ztrStepCmd::AddTextItem(kBodyFont, 0, m_area, nullptr);
  return m_message != nullptr;
}

zwdText* zcmEFileStatusStep::AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) {
  zwdText* text = ztrStepCmd::AddTextItem(font, palette, record, existing);
  if (record.id == kSentOnValue) m_sentOn = text;
  return text;
}

void zcmEFileStatusStep::OnShown() {
  if (HWND print = FindControl(kCmdPrint)) ::EnableWindow(print, FALSE);  // printing the status is not built yet
  ShowSentOn();
  ShowTab(kTabReplies);
  if (zcmEFileCmd* commands = FilingCommands(); commands != nullptr && commands->GetStatusShownFlag() != 0) {
    commands->ClearStatusShownFlag();
    PostToScreen(kCmdCheckStatus);
    return;
  }
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr) return;
  zefTaxDocumentFiling filing(document);
  zefTransmissionManager manager(&filing);
  zbsStatus status = 0;
  if (HasFiling(manager) && IsEFileStatusStale(&status, document->GetTaxReturn())) PostToScreen(kCmdAskToCheck);
}

void zcmEFileStatusStep::PostToScreen(std::uint16_t command) {
  // The screen's window takes it to this screen whichever window is
  // active; without it the main window routes it. A command that cannot be
  // posted is left to the user's button.
  ztrView* view = GetView();
  if (view != nullptr && view->GetSafeHwnd() != nullptr) (void)::PostMessage(view->GetSafeHwnd(), WM_COMMAND, command, 0);
  else (void)PostCommandToMainWnd(command);
}

void zcmEFileStatusStep::OnAskToCheck() {
  if (AskYesNo(zefProductText(kIdsAskToCheck))) OnCheckStatus();
}

void zcmEFileStatusStep::ShowSentOn() {
  ztfDocument* document = ztrPrintStepDocument();
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  std::string when;
  zbsStatus status = 0;
  if (ret != nullptr) GetEFileSubmissionTimeText(&when, &status, ret);
  std::string line;
  if (status == 0 && !when.empty()) {
    line = zefProductText(kIdsSentOn);
    if (const std::size_t at = line.find("%1"); at != std::string::npos) line.replace(at, 2, when);
  }
  if (m_sentOn != nullptr) {
    m_sentOn->GetStyleOrDefault().SetText(line);
    m_sentOn->Invalidate();
  }
}

void zcmEFileStatusStep::ShowTab(std::uint16_t tab) {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr) return;
  zefTaxDocumentFiling filing(document);
  m_shown = TabText(filing, tab);
  if (m_message != nullptr) {
    m_message->GetStyleOrDefault().SetText(m_shown);
    m_message->Invalidate();
  }
}

std::string zcmEFileStatusStep::TabText(zefFilingDocument& document, std::uint16_t tab) {
  zefTransmissionManager manager(&document);
  ztfTaxReturnBase* ret = document.GetReturn();
  std::vector<std::string> lines;
  zefReplyList replies;
  zbsStatus status = 0;
  switch (tab) {
    case kTabNotices:
      status = GetEFileCsmReplies(ret, &replies);
      if (status == zef::kNoFilingEntry || status == zef::kNoFilingStatus) status = 0;  // none: the line below
      if (status == 0) status = manager.CollectCsmMessages(replies, &lines);
      if (status == 0 && lines.empty()) lines.push_back(zefProductText(kIdsNoNotices));
      break;
    case kTabKept:
      status = GetEFileKeptReplies(ret, &replies);
      if (status == zef::kNoKeptReplies || status == zef::kNoFilingStatus) status = 0;  // none kept: nothing shown
      if (status == 0) status = manager.CollectMessages(&replies, &lines, zefFiling::kModeStatusList);
      break;
    default:
      if (!HasFiling(manager)) return zefProductText(kIdsNothingFiled);
      status = GetEFileOtherReplies(ret, &replies);
      if (status == 0) status = manager.CollectMessages(&replies, &lines, zefFiling::kModeStatusList);
      break;
  }
  return status == 0 ? Join(lines) : std::string();
}

zcmEFileStatusStep::Outcome zcmEFileStatusStep::CheckStatusOf(zefFilingDocument& document) {
  zefTransmissionManager manager(&document);
  ztfTaxReturnBase* ret = document.GetReturn();
  if (!HasFiling(manager)) {
    zafMessageBox box(zefProductText(kIdsNothingFiled), MB_OK | MB_ICONINFORMATION);
    (void)box.DoModal();  // an OK box: the answer tells nothing
    return Outcome::kStopped;
  }
  zbsStatus stale = 0;
  if (!IsEFileStatusStale(&stale, ret) && stale == 0 && !AskYesNo(zefProductText(kIdsCheckAgain))) return Outcome::kStopped;
  zefGetFilingState().document = &document;
  Outcome outcome = Outcome::kStopped;
  zbsTempFile reply;
  if (VolumeCheckBeforeStatus(manager, &reply) == zefOnlineSession::kDone &&
      (reply.IsEmpty() || manager.ShowServerMessages(reply.GetPath()) == zefFiling::kNoMessages)) {
    const zbsStatus checked = manager.CheckStatus();
    outcome = Outcome::kChecked;
    if (checked == zef::kFilingReset) {
      zafMessageBox box(zefProductText(kIdsFilingReset), ZMB_CUSTOM2 | MB_ICONEXCLAMATION, kNoStringId, nullptr,
                        kNoStringId, 0, 0, zefFiling::kIdsContinue, 305);
      if (box.DoModal() == IDCUSTOM1) outcome = Outcome::kReset;
    }
  }
  zefGetFilingState().document = nullptr;
  return outcome;
}

void zcmEFileStatusStep::OnCheckStatus() {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr) return;
  zefTaxDocumentFiling filing(document);
  const Outcome outcome = CheckStatusOf(filing);
  if (outcome == Outcome::kReset) {
    if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(10523, nullptr);  // failures are reported on the way
    return;
  }
  ShowSentOn();
  ztfTaxReturn* ret = document->GetTaxReturn();
  zefReplyList notices;
  if (ret == nullptr || GetEFileCsmReplies(ret, &notices) != 0 || notices.empty()) {
    ShowTab(kTabReplies);
    return;
  }
  // The check brought notices of the filing service: their tab, the
  // notices dialog, then the tab's text.
  if (!m_noticesShown) m_noticesShown = ztrStepCmd::OnLayoutRecord(m_noticesTab);
  zcmReplyListDialog dialog(&notices);
  (void)dialog.Run();  // the dialog only shows the notices: how it closed tells nothing
  ShowTab(kTabNotices);
}

void zcmEFileStatusStep::OnFinish() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(kCmdFinish);
}
