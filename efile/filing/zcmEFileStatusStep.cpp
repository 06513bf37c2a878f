#include "efile/filing/zcmEFileStatusStep.h"

#include <optional>
#include <vector>

#include "efile/filing/status.h"
#include "efile/filing/zcmEFileCmd.h"
#include "efile/filing/zcmEFileDialogs.h"
#include "efile/filing/zcmEFileSteps.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTaxDocumentFiling.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefProgressDialog.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdTableBlock.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/resources/ztrPaneText.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrTextPane.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdLine.h"

namespace {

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

// Whether the return keeps replies of the filing service (a rejected
// return keeps its rejects though no filing stands any more).
bool HasReplies(ztfTaxReturnBase* ret) {
  const zefEntityStatus* entity = FindEFileStatus(ret);
  return entity != nullptr && (!entity->GetReplies().empty() || !entity->GetKept().empty());
}

bool IsPending(zefTransmissionManager& manager) {
  std::string federal;
  std::string state;
  return manager.HasPendingReturn(&federal, &state);
}

// Runs of blanks become one blank; none at either end.
std::string Tidy(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Appends a text with the list's attributes: a line end after it, the
// second and the first emphasis.
void Append(zbsStatus* status, ztfObjectList* list, const std::string& text, bool lineEnd, bool style2, bool style1) {
  if (*status != 0) return;
  zbsString piece(status, text.c_str());
  if (*status == 0) list->AppendText(status, piece, lineEnd, style2, style1);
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
AFX_ON_COMMAND(zcmEFileStatusStep::kCmdPrint, OnPrint)
AFX_END_MESSAGE_MAP()

zcmEFileStatusStep::zcmEFileStatusStep(ztrScreenHost* owner, std::uint16_t screen) : ztrStepCmd(owner, screen) {
  MarkAcknowledgedReturns();
}

void zcmEFileStatusStep::MarkAcknowledgedReturns() {
  ztfDocument* document = ztrPrintStepDocument();
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  if (library == nullptr) return;
  const std::string federal = document->GetMainFormSetName();
  ztfFormSetBase* current = document->GetFormSet();
  zfdFormDefSet* currentDefinition = ztfFormSet::DefinitionOf(current);
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    if (definition == nullptr) continue;
    const std::string name = definition->GetName();
    zbsStatus status = 0;
    const std::uint32_t state = FindEFileReply(&status, ret, name);
    if (status != 0 || state < 1 || state > 3) continue;
    m_repliesPresent = true;
    if (currentDefinition == nullptr) continue;
    // The acknowledged return's box on the current return: the federal
    // return's filing box (block 4180), a state return's (block 4182).
    zbsId8 formKey;
    zbsId8 fieldKey;
    if (name == federal) {
      ztfFormSetQuery query(currentDefinition);
      if (query.GetKeys4180(&status, &formKey, &fieldKey) == 0 || status != 0) continue;
    } else {
      zfdTextBlock block(currentDefinition, ztrFiling::kSecondFilingBoxBlock);
      if (block.Open() != 0) continue;
      formKey = block.GetId(0);
      fieldKey = block.GetId(1);
      (void)block.Close();  // the keys are read
    }
    // A box left unmarked is marked: the return was filed electronically.
    if (formKey.IsBlank() || ztrStepCmd::HasFieldValue(ztfFormSet::FindNamedForm(current, formKey), fieldKey)) continue;
    ztrFiling::SetFilingCheckField(&status, current, formKey, fieldKey, true);  // a box not marked is only a mark
  }
}

bool zcmEFileStatusStep::OpenStateRecord() {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr || GetNextTarget() != zcm::kStateRecordScreen) return false;
  return zcm::ShowScreenOfReturn(this, zcm::kStateRecordScreen, GetEFileStatusText(document));
}

void zcmEFileStatusStep::IssueDefaultCommand() {
  if (OpenStateRecord()) return;
  ztrStepCmd::IssueDefaultCommand();
}

zcmEFileStatusStep::~zcmEFileStatusStep() {
  if (m_border != nullptr)
    if (zwdDraw* parent = m_border->GetParent()) parent->RemoveChild(m_border->GetKey());
}

std::uint16_t zcmEFileStatusStep::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == kCmdFinish) {
    ztfDocument* document = ztrPrintStepDocument();
    ztrEntityServices* services = ztrGetEntityServices();
    if (document != nullptr && services != nullptr) {
      zbsStatus status = 0;
      const std::int32_t state = services->FindEFileReply(&status, document->GetTaxReturn(), document->GetMainFormSetName());
      if (status == 0 && state != 0) return 10527;
      // Only the state return was filed: its record comes next.
      if (zcm::IsStateFiledAndInstalled(document)) return zcm::kStateRecordScreen;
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
  // The message area: a scrolling text pane in the record's place, in the
  // screens' body font, filled by the tabs.
  ztrView* view = GetView();
  HWND parent = GetPane();
  if (view == nullptr || parent == nullptr || view->GetColors() == nullptr) return false;
  zbsStatus status = 0;
  std::unique_ptr<ztrScrollingTextPane> pane =
      zbs::New<ztrScrollingTextPane>(&status, view, view->GetColors(), GetRoleFont(kBodyFont), 0);
  if (status != 0 || !pane || pane->EnsureLayout() != 0) return false;
  const DWORD style = (record.style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD | WS_VISIBLE | WS_VSCROLL;
  if (!pane->CreateEx(0, afxRegisterWndClass(0), "", style, record.Rect(), parent, record.id)) return false;
  if (zbs::Try([&] { m_windows.push_back(pane->m_hWnd); }) != zbs::kOk) return false;
  m_pane = std::move(pane);
  // Its frame: one pixel around it in the screens' text colour.
  ztrDialogPane* screen = view->GetDialogPane();
  std::unique_ptr<zwdBorder> border = zbs::New<zwdBorder>(&status);
  if (screen == nullptr || !border) return true;  // the pane shows unframed
  border->SetColor(view->GetColors()->GetColor(ztrPaneTextStyles::kNormalSlot));
  if (screen->GetRootItem().AddChild(border.get(), false) != 0) return true;  // the pane shows unframed
  m_border = std::move(border);
  m_border->SetRectFromWindow(m_pane->m_hWnd);
  m_border->Invalidate();
  return true;
}

zwdText* zcmEFileStatusStep::AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) {
  if (record.id == kLeadText) return m_lead = ztrStepCmd::AddTextItem(font, palette, record, m_lead);
  if (record.id == kSentOnLine) return m_sentOn = ztrStepCmd::AddTextItem(font, palette, record, m_sentOn);
  return ztrStepCmd::AddTextItem(font, palette, record, existing);
}

void zcmEFileStatusStep::ShowFinish() {
  if (HWND finish = FindControl(kCmdFinish)) ::ShowWindow(finish, m_repliesPresent ? SW_SHOW : SW_HIDE);
}

void zcmEFileStatusStep::OnShown() {
  // Continue only once the filing center has acknowledged a return.
  ShowFinish();
  ShowSentOn();
  SelectAndShowTab(kTabReplies);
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
  const std::string when = ret != nullptr ? SentTimeText(document) : std::string();
  std::string line;
  if (!when.empty()) {
    line = zefProductText(kIdsSentOn);
    if (const std::size_t at = line.find("%1"); at != std::string::npos) line.replace(at, 2, when);
  }
  if (m_sentOn != nullptr) {
    m_sentOn->GetStyleOrDefault().SetText(line);
    m_sentOn->SetVisible(!line.empty());
    m_sentOn->Invalidate();
  }
}

std::string zcmEFileStatusStep::SentTimeText(ztfDocument* document) {
  ztfTaxReturn* ret = document != nullptr ? document->GetTaxReturn() : nullptr;
  if (ret == nullptr || !HasReplies(ret)) return std::string();
  // The filing service's stamp of the latest filing, kept with the
  // return's filing choice: status checks leave it as it is.
  zbsStatus status = 0;
  if (const ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, document); entity != nullptr && status == 0) {
    std::string stamp = Tidy(entity->GetSecondText());
    // "December 17, 2026 05:05 PM": "at" before the hour.
    const std::size_t colon = stamp.find(':');
    if (stamp.find(" at ") == std::string::npos && colon != std::string::npos && colon >= 3 &&
        stamp[colon - 3] == ' ')
      stamp.insert(colon - 2, "at ");
    if (!stamp.empty()) return stamp;
  }
  // Without it, when the filing status was stored.
  std::string when;
  GetEFileSubmissionTimeText(&when, &status, ret);
  return status == 0 ? when : std::string();
}

void zcmEFileStatusStep::JoinMessages(const std::vector<std::string>& messages, bool pending, std::string* text) {
  if (messages.empty()) {
    if (!pending) *text = zefProductText(kIdsNothingFiled);
    return;
  }
  *text = " \n";
  for (const std::string& message : messages) *text += message + "\n";
}

void zcmEFileStatusStep::SelectAndShowTab(std::uint16_t tab) {
  // The tab bar names the tab whose text the message area shows.
  if (ztrTabBar* bar = GetTabBar(); bar != nullptr && bar->GetCurrentTabId() != tab) bar->SelectTab(tab);
  ShowTab(tab);
}

void zcmEFileStatusStep::ShowTab(std::uint16_t tab) {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr) return;
  zefTaxDocumentFiling filing(document);
  m_shown = TabText(filing, tab);
  if (!m_pane) return;
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> lines = TextLines(&status, m_shown);
  m_pane->ClearText();
  if (m_pane->m_hWnd != nullptr) m_pane->ResetScroll();
  if (status == 0 && lines) (void)m_pane->ShowTextList(lines.get());  // a text that cannot be copied leaves the pane empty
  if (m_pane->m_hWnd == nullptr) return;
  // The scroll range follows the text: a text taller than the pane scrolls.
  RECT client{};
  ::GetClientRect(m_pane->m_hWnd, &client);
  m_pane->OnSizeText(client.right - client.left, client.bottom - client.top);
  m_pane->Invalidate();
}

std::unique_ptr<ztfObjectList> zcmEFileStatusStep::TextLines(zbsStatus* status, const std::string& text) {
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(status);
  if (*status != 0) return nullptr;
  std::size_t start = 0;
  while (start < text.size() && *status == 0) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Append(status, list.get(), text.substr(start, end - start), true, false, false);
    start = end + 1;
  }
  return *status == 0 ? std::move(list) : nullptr;
}

std::string zcmEFileStatusStep::MaskedNumber(const std::string& ssn) {
  constexpr std::size_t kShown = 4;
  std::size_t digits = 0;
  for (char c : ssn) digits += c >= '0' && c <= '9' ? 1 : 0;
  std::string masked = ssn;
  std::size_t seen = 0;
  for (char& c : masked) {
    if (c < '0' || c > '9') continue;
    if (seen++ + kShown < digits) c = '*';
  }
  return masked;
}

std::unique_ptr<ztfObjectList> zcmEFileStatusStep::StatusReport(zbsStatus* status, zefFilingDocument& document) {
  std::unique_ptr<ztfObjectList> report = zbs::New<ztfObjectList>(status);
  if (*status != 0) return nullptr;
  ztfObjectList* list = report.get();
  std::string name;
  std::string ssn;
  if (document.QueryTaxpayerName(&name) != 0) name = " ";  // the label stands alone
  if (document.QueryTaxpayerSsn(&ssn) != 0 || ssn.empty()) ssn = " ";
  else ssn = MaskedNumber(ssn);
  Append(status, list, zefProductText(kIdsReportHeading), true, false, true);
  Append(status, list, zefProductText(kIdsNameLabel), false, false, true);
  Append(status, list, name, true, false, false);
  Append(status, list, zefProductText(kIdsSsnLabel), false, false, true);
  Append(status, list, ssn, true, false, false);
  Append(status, list, zefProductText(kIdsStatusLabel), false, false, true);
  Append(status, list, zefProductText(kIdsMeaningHeading) + "\n", true, false, false);
  std::string meaning;
  for (std::uint16_t id = kIdsMeaningFirst; id <= kIdsMeaningLast; ++id) meaning += zefProductText(id);
  Append(status, list, meaning, true, false, false);
  Append(status, list, zefProductText(kIdsMessagesHeading), true, false, true);
  // The earlier replies, the replies, then the notices of the filing
  // service when the return has any.
  std::string messages = TabText(document, kTabKept) + TabText(document, kTabReplies);
  if (HasNotices(document.GetReturn())) messages += TabText(document, kTabNotices);
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfObjectList> lines = TextLines(status, messages);
  if (*status == 0 && lines) list->AppendList(status, *lines, 0);
  return *status == 0 ? std::move(report) : nullptr;
}

zbsStatus zcmEFileStatusStep::PrintStatus(zefFilingDocument& document, HWND parent, const std::string* paneText) {
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> report =
      paneText != nullptr ? TextLines(&status, *paneText) : StatusReport(&status, document);
  if (status != 0) return status;
  const std::string title = zefProductText(kIdsReportTitle);
  zbsString caption(&status, title.c_str());
  if (status != 0) return status;
  zflFormsPrintSession session(std::move(report), ztrTextPane::kPrintDialog, ztrTextPane::kPrintAnimation,
                               ztrTextPane::kPrintFrames);
  session.SetTitle(&caption);
  return session.Print(title.c_str(), parent);
}

void zcmEFileStatusStep::OnPrint() {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr) return;
  zefTaxDocumentFiling filing(document);
  ztrView* view = GetView();
  // A print that fails ends the command silently, the screen as it was.
  // While the notices tab is on the tab bar, the message area prints as it
  // shows.
  (void)PrintStatus(filing, view != nullptr ? view->GetSafeHwnd() : nullptr,  // the user may print again
                    m_noticesShown ? &m_shown : nullptr);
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
      if (status != 0 || lines.empty()) return std::string();
      break;
    default:
      // Every reply the return keeps, a rejected return's rejects among
      // them: "nothing filed" only when there is none and nothing pending.
      status = GetEFileOtherReplies(ret, &replies);
      if (status == zef::kNoFilingEntry || status == zef::kNoFilingStatus) status = 0;  // none: the line below
      if (status == 0 && !replies.empty())
        status = manager.CollectMessages(&replies, &lines, zefFiling::kModeStatusList);
      if (status != 0) return std::string();
      {
        std::string text;
        JoinMessages(lines, IsPending(manager), &text);
        return text;
      }
  }
  if (status != 0) return std::string();
  std::string text;
  JoinMessages(lines, true, &text);
  return text;
}

zcmEFileStatusStep::Outcome zcmEFileStatusStep::CheckStatusOf(zefFilingDocument& document) {
  zefTransmissionManager manager(&document);
  ztfTaxReturnBase* ret = document.GetReturn();
  if (!HasFiling(manager)) {
    zafMessageBox box(zefProductText(kIdsNothingFiled), MB_OK | MB_ICONINFORMATION);
    (void)box.DoModal();  // an OK box: the answer tells nothing
    return Outcome::kStopped;
  }
  // "Checked a short while ago" only after a check: the replies a filing
  // stores are no status check.
  zbsStatus stale = 0;
  const zefEntityStatus* entity = FindEFileStatus(ret);
  const bool checked = entity != nullptr && entity->GetFlag() != 0;
  if (checked && !IsEFileStatusStale(&stale, ret) && stale == 0 && !AskYesNo(zefProductText(kIdsCheckAgain)))
    return Outcome::kStopped;
  zefGetFilingState().document = &document;
  Outcome outcome = Outcome::kStopped;
  zbsTempFile reply;
  // A progress window while the check talks to the server.
  std::optional<zefRequestProgress> progress(std::in_place, zefProductText(kIdsGettingStatus));
  if (VolumeCheckBeforeStatus(manager, &reply) == zefOnlineSession::kDone &&
      (reply.IsEmpty() || manager.ShowServerMessages(reply.GetPath()) == zefFiling::kNoMessages)) {
    const zbsStatus answered = manager.CheckStatus();
    progress.reset();
    outcome = Outcome::kChecked;
    // A status check has run since the filing.
    if (zefEntityStatus* kept = FindEFileStatus(ret)) kept->SetFlag(1);
    if (answered == zef::kFilingReset) {
      // The question names what the filing center found; Cancel leaves
      // the same messages on the screen.
      std::string text = zefProductText(kIdsFilingReset);
      const std::string found = TabText(document, kTabReplies);
      if (IsPending(manager) || HasReplies(ret)) text += "\n" + found + "\n" + zefProductText(kIdsFileAgain);
      zafMessageBox box(text, ZMB_CUSTOM2 | MB_ICONEXCLAMATION, kNoStringId, nullptr,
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
  if (!m_repliesPresent) {
    zefTransmissionManager manager(&filing);
    m_repliesPresent = manager.HasAcknowledgedReturn();
    ShowFinish();
  }
  ztfTaxReturn* ret = document->GetTaxReturn();
  zefReplyList notices;
  if (ret == nullptr || GetEFileCsmReplies(ret, &notices) != 0 || notices.empty()) {
    SelectAndShowTab(kTabReplies);
    return;
  }
  // The check brought notices of the filing service: their tab, the
  // notices dialog, then the tab's text.
  if (!m_noticesShown) m_noticesShown = ztrStepCmd::OnLayoutRecord(m_noticesTab);
  zcmReplyListDialog dialog(&notices);
  (void)dialog.Run();  // the dialog only shows the notices: how it closed tells nothing
  SelectAndShowTab(kTabNotices);
}

void zcmEFileStatusStep::OnFinish() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(kCmdFinish);
}
