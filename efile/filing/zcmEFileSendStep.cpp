#include "efile/filing/zcmEFileSendStep.h"

#include <memory>

#include "efile/filing/status.h"
#include "efile/filing/zcmEFileDialogs.h"
#include "efile/filing/zcmEFileSteps.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefFiledReturnCheck.h"
#include "efile/filing/zefTaxDocumentFiling.h"
#include "efile/filing/zefTransmissionManager.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingStepRecord.h"
#include "interviewui/view/ztrScreenHost.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafMessageBox.h"

namespace {

// The e-file state of a choice's kind (1 both, 2 federal only, 3 state
// only) and back.
std::int32_t StateOfKind(std::uint32_t kind) {
  switch (kind) {
    case ztrFilingStepRecord::kBoth: return zefFiling::kFederalAndState;
    case ztrFilingStepRecord::kFirstOnly: return zefFiling::kFederalOnly;
    case ztrFilingStepRecord::kSecondOnly: return zefFiling::kStateOnly;
    default: return 0;
  }
}

// The form set's filed-return check: true when it may be filed.
bool MayBeFiled(zbsStatus* status, zefFiledReturnCheck& check, zefFilingDocument& document,
                const std::string& name) {
  zbsStatus loaded = 0;
  ztfFormSetBase* formSet = document.FindFormSet(&loaded, name);
  if (formSet == nullptr) return false;
  return check.Run(status, formSet) == 0 && *status == 0;
}

// The definition's check: it names the filing box (library block 4180),
// so that its return can be filed electronically.
bool PassesCheck(zfdFormDefSet* definition) {
  if (definition == nullptr) return false;
  ztfFormSetQuery query(definition);
  zbsStatus status = 0;
  return query.HasKeyPair4180(&status) != 0 && status == 0;
}

// The errors the forms' checks found in the form set (the application's
// entry table); none without an application.
std::uint16_t CountEntryErrors(ztfFormSetBase* formSet) {
  ztfApp* app = GetTaxApp();
  ztpEntryTable* table = app != nullptr ? app->GetEntryTable() : nullptr;
  return table != nullptr && formSet != nullptr ? table->CountWithin(formSet) : 0;
}

void Show(const std::string& text, std::uint16_t caption = kNoStringId) {
  zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION, caption);
  (void)box.DoModal();  // an OK box: the answer tells nothing
}

// The least time the calculation wait before the second save shows.
constexpr DWORD kSaveWaitMs = 500;

// The application's main window, the progress dialog's owner.
afxWnd* MainWindow() { return afxGetMainWnd(); }

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zcmEFileSendStep, ztrStepCmd)
AFX_ON_COMMAND(zcmEFileSendStep::kCmdSend, Send)
AFX_ON_CONTROL(LBN_SELCHANGE, zcmEFileSendStep::kList, OnChoiceChanged)
AFX_END_MESSAGE_MAP()

zbsStatus zcmEFileSendStep::LoadLayout() {
  if (zbsStatus status = ztrStepCmd::LoadLayout(); status != 0) return status;
  return FillChoices();
}

std::uint16_t zcmEFileSendStep::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == kCmdSend) {
    const std::int32_t state = GetEFileState(ztrPrintStepDocument());
    if (state >= 1 && state <= 3) return 10539;
  }
  return ztrStepCmd::GetNextTarget();
}

zbsStatus zcmEFileSendStep::ListChoices(zefFilingDocument& document, std::vector<Choice>* out) {
  out->clear();
  ztfTaxReturnBase* ret = document.GetReturn();
  auto* taxReturn = dynamic_cast<ztfTaxReturn*>(ret);
  zfdFormLibrary* library = taxReturn != nullptr ? taxReturn->GetFormLibrary() : nullptr;
  if (library == nullptr) return ztr::kNoDocument;
  const std::string federal = document.GetMainFormSetName();
  zefFiledReturnCheck check(ret, federal);
  zbsStatus status = 0;
  const bool federalFileable = MayBeFiled(&status, check, document, federal);
  if (status != 0) return status;
  // The federal return alone only when its definition's check passes too.
  const bool federalAlone = federalFileable && PassesCheck(library->FindForm(federal.c_str()));
  std::vector<Choice> joined;
  std::vector<Choice> alone;
  auto describe = [&](std::uint32_t kind, const std::string& state) {
    Choice choice;
    choice.kind = kind;
    choice.federal = federal;
    choice.state = state;
    choice.text = ztrFilingStepRecord(kind, federal, state).Describe(library);
    return choice;
  };
  status = zbs::Try([&] {
    for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
      zfdFormDefSet* definition = library->GetFormSet(i);
      if (definition == nullptr || !definition->HasFlag(zefFiledReturnCheck::kStateFlag)) continue;
      if (!PassesCheck(definition)) continue;
      const std::string name = definition->GetName();
      zbsStatus checked = 0;
      if (ret->FindFormSet(name.c_str()) != nullptr && !MayBeFiled(&checked, check, document, name)) continue;
      if (definition->HasFlag(zefFiledReturnCheck::kWithFederalFlag)) {
        if (federalFileable) {
          joined.push_back(describe(ztrFilingStepRecord::kBoth, name));
          joined.back().withFederalOnly = true;
        }
        continue;
      }
      if (federalFileable) joined.push_back(describe(ztrFilingStepRecord::kBoth, name));
      alone.push_back(describe(ztrFilingStepRecord::kSecondOnly, name));
    }
    out->insert(out->end(), joined.begin(), joined.end());
    if (federalAlone) out->push_back(describe(ztrFilingStepRecord::kFirstOnly, std::string()));
    out->insert(out->end(), alone.begin(), alone.end());
  });
  return status;
}

zbsStatus zcmEFileSendStep::FillChoices() {
  HWND list = FindControl(kList);
  ztfDocument* tax = ztrPrintStepDocument();
  if (list == nullptr || tax == nullptr) return ztr::kNoDocument;
  // Pending calculations finish first: the checks read the returns' values.
  zbsStatus waited = 0;
  CalcBusyWait(&waited, kBusyWaitThreshold, kIdsCompletingCalculations, kBusyWaitMinimumMs);
  if (waited != 0) return waited;
  zefTaxDocumentFiling document(tax);
  if (zbsStatus status = ListChoices(document, &m_choices); status != 0) return status;
  // The choice the return keeps.
  const std::int32_t state = GetEFileState(tax);
  const std::string kept = GetEFileStatusText(tax);
  ::SendMessage(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (std::size_t i = 0; i < m_choices.size(); ++i) {
    const Choice& choice = m_choices[i];
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text.c_str()));
    if (at == LB_ERR || at == LB_ERRSPACE) break;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    if (state != 0 && StateOfKind(choice.kind) == state && (choice.state.empty() || choice.state == kept))
      selected = static_cast<int>(at);
  }
  ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  ::SendMessage(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  return 0;
}

void zcmEFileSendStep::OnChoiceChanged() { (void)ChoiceChanged(); }  // the notice told the user

zbsStatus zcmEFileSendStep::ChoiceChanged() {
  ztfDocument* tax = ztrPrintStepDocument();
  zbsStatus status = 0;
  ztrEntityEFPersistentObj* entity = GetEFPersistentObj(&status, tax);
  HWND list = FindControl(kList);
  if (status != 0) return status;
  if (entity == nullptr || list == nullptr) return ztr::kNoDocument;
  const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  const LRESULT index = at == LB_ERR ? LB_ERR : ::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  if (index < 0 || static_cast<std::size_t>(index) >= m_choices.size()) {
    entity->state = 0;
    return 0;
  }
  const Choice& choice = m_choices[static_cast<std::size_t>(index)];
  entity->state = StateOfKind(choice.kind);
  if (!choice.state.empty()) entity->SetStatusText(choice.state);
  entity->SetReturnModified();
  if (auto* host = dynamic_cast<ztrFilingStepHost*>(m_owner)) host->SetStepRecord(0, choice.kind, choice.federal, choice.state);
  // A state return to file that the return does not hold yet.
  ztfTaxReturn* ret = tax != nullptr ? tax->GetTaxReturn() : nullptr;
  if (choice.state.empty() || ret == nullptr || ret->FindFormSet(choice.state.c_str()) != nullptr) return 0;
  zfdFormLibrary* library = ret->GetFormLibrary();
  zfdFormDefSet* definition = library != nullptr ? library->FindForm(choice.state.c_str()) : nullptr;
  zbsString title;
  if (definition != nullptr) definition->GetTitle(title);
  Show(zefProductText(kIdsMissing1) + title.GetText() + zefProductText(kIdsMissing2) + zefProductText(kIdsMissing3),
       kIdsMissingCaption);
  // A state return the library has no definition of cannot be added.
  return definition == nullptr ? zef::kUnknownFormSet : zbsStatus{0};
}

void zcmEFileSendStep::Send() {
  HWND list = FindControl(kList);
  if (list == nullptr || ::SendMessage(list, LB_GETCURSEL, 0, 0) == LB_ERR) {
    Show(zefProductText(kIdsNoChoice), kIdsNoChoiceCaption);
    return;
  }
  ztfDocument* tax = ztrPrintStepDocument();
  if (tax == nullptr) return;
  zefTaxDocumentFiling document(tax);
  bool filed = false;
  const std::uint16_t followUp = FileReturn(document, &filed);
  if (filed) {
    // A copy that cannot be kept does not undo the filing.
    (void)zcmSaveFiledReturnCopy(tax, GetEFileState(tax));
    SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
    SetPendingCommand(kCmdSend);
  }
  if (followUp != 0)
    if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(followUp, nullptr);  // failures are reported on the way
}

std::string zcmEFileSendStep::FederalOnlyQuestion(const std::vector<std::string>& joined) {
  std::string text = zefProductText(kIdsFederalOnlyLead);
  if (joined.size() == 1) {
    text += zefFormatText(zefProductText(kIdsJoinedOne), joined) + zefProductText(kIdsFederalAloneNow) +
            zefFormatText(zefProductText(kIdsMailOne), joined) + zefProductText(kIdsAskOne);
  } else if (joined.size() == 2) {
    text += zefFormatText(zefProductText(kIdsJoinedTwo), joined) + zefProductText(kIdsFederalAloneNow) +
            zefFormatText(zefProductText(kIdsMailTwo), joined) + zefProductText(kIdsAskMany);
  } else {
    text += zefProductText(kIdsJoinedMany) + zefProductText(kIdsFederalAloneNow) + zefProductText(kIdsMailMany) +
            zefProductText(kIdsAskMany);
  }
  return text + zefProductText(kIdsGoBack);
}

bool zcmEFileSendStep::ConfirmFederalOnly(zefFilingDocument& document) {
  auto* taxReturn = dynamic_cast<ztfTaxReturn*>(document.GetReturn());
  zfdFormLibrary* library = taxReturn != nullptr ? taxReturn->GetFormLibrary() : nullptr;
  if (library == nullptr) return true;
  bool asked = false;
  for (std::uint16_t i = 0; i < library->GetFormSetCount() && !asked; ++i) {
    zfdFormDefSet* definition = library->GetFormSet(i);
    asked = definition != nullptr && definition->HasFlag(zefFiledReturnCheck::kWithFederalFlag);
  }
  if (!asked) return true;
  // The joined states that could go with the federal return now, by title;
  // a list that cannot be made names none.
  std::vector<Choice> choices;
  std::vector<std::string> titles;
  if (ListChoices(document, &choices) == 0) {
    for (const Choice& choice : choices) {
      if (!choice.withFederalOnly) continue;
      zfdFormDefSet* definition = library->FindForm(choice.state.c_str());
      zbsString title;
      if (definition != nullptr) definition->GetTitle(title);
      titles.push_back(title.GetLength() != 0 ? std::string(title.GetText()) : choice.state);
    }
  }
  zafMessageBox box(FederalOnlyQuestion(titles), ZMB_CUSTOM2 | MB_ICONQUESTION, kNoStringId, nullptr, kNoStringId, 0, 0,
                    kIdsNo, kIdsYesFederalOnly);
  box.SetCaption(zefProductText(kIdsFederalOnlyCaption));
  return box.DoModal() == IDCUSTOM1 + 1;
}

std::uint16_t zcmEFileSendStep::FileReturn(zefFilingDocument& document, bool* filed) {
  *filed = false;
  zefFilingState& filing = zefGetFilingState();
  filing.cancelRequest = 0;
  zefTransmissionManager manager(&document);
  ztfTaxReturnBase* ret = document.GetReturn();
  const std::int32_t state = GetEFileState(&document);
  const std::string federal = document.GetMainFormSetName();
  const std::string stateName = GetEFileStatusText(&document);
  std::uint16_t followUp = 0;
  // The federal return alone, while a state return must go with it: only
  // when the user says so.
  if (state == zefFiling::kFederalOnly && !ConfirmFederalOnly(document)) return 0;
  // A submission not confirmed yet is not sent again.
  std::string pendingFederal;
  std::string pendingState;
  if (manager.HasPendingReturn(&pendingFederal, &pendingState)) {
    zafMessageBox box(zefProductText(kIdsPending1) + zefProductText(kIdsPending2), ZMB_CUSTOM2 | MB_ICONEXCLAMATION,
                      kNoStringId, nullptr, kNoStringId, 0, 0, kIdsCancel, kIdsCheckStatus);
    return box.DoModal() == IDCUSTOM1 + 1 ? zefFiling::kStatusScreen : std::uint16_t{0};
  }
  zcmEFileProgressDialog progress(zefProductText(kIdsTitleCheck), document.GetPathName());
  const bool shown = progress.Open(MainWindow());
  // Step 0, the check: its picture drawn active, the file's name below.
  if (shown) {
    progress.SetStep(0);
    progress.SetTitle(zefProductText(kIdsTitleCheck));
    progress.SetStatusLine(document.GetPathName());
  }
  // The review before filing: the bar follows it.
  {
    std::vector<std::string> names;
    if (state == zefFiling::kFederalOnly || state == zefFiling::kFederalAndState) names.push_back(federal);
    if (state == zefFiling::kStateOnly || state == zefFiling::kFederalAndState) names.push_back(stateName);
    std::uint16_t reviewed = 0;
    if (!RunFilingReview(document, names, shown ? &zcmEFileProgress : nullptr, &CountEntryErrors, &reviewed))
      return reviewed;
  }
  // The names this filing sends.
  zbsStatus status = 0;
  zefEntityConversionList* sent = GetOrCreateConversionList(&status, ret);
  if (sent == nullptr || status != 0) return 0;
  sent->Clear();
  if (state == zefFiling::kFederalOnly || state == zefFiling::kFederalAndState) status = sent->AddName(federal);
  if (status == 0 && (state == zefFiling::kStateOnly || state == zefFiling::kFederalAndState))
    status = sent->AddName(stateName);
  if (status != 0) return 0;
  // Confirmed, the return is saved before it is sent.
  if (shown) {
    progress.SetStep(1);
    progress.SetTitle(zefProductText(kIdsTitleSend));
  }
  {
    zafMessageBox box(zefProductText(kIdsConfirm), MB_OKCANCEL | MB_ICONINFORMATION);
    if (box.DoModal() != IDOK) return 0;
  }
  // The bar follows the save: the forms of every form set as its range,
  // one step a form written.
  auto* taxReturn = dynamic_cast<ztfTaxReturn*>(ret);
  {
    zcmEFileSaveObserver observer(shown ? taxReturn : nullptr, &progress);
    if (document.Save() != 0) return 0;
  }
  filing.document = &document;
  bool proceed = true;
  zefFilingFiles files;
  VolumeCheckBeforeFiling(&proceed, manager);
  if (proceed) Validate(&proceed, &followUp, &files, manager);
  if (proceed) PrepareSubmission(&proceed, &followUp, &files, manager);
  if (proceed) Submit(&proceed, &followUp, &files, manager);
  if (proceed) {
    *filed = true;
    (void)SetEFileChangeWarning(1, &document);  // a warning that cannot be kept only goes unshown
    auto mark = [&](const std::string& name) {
      if (!name.empty()) (void)SetEFileFormSetState(ret, name, zefFiling::kStateReceived);  // the replies set it again
    };
    if (state == zefFiling::kFederalOnly || state == zefFiling::kFederalAndState) mark(federal);
    if (state == zefFiling::kStateOnly || state == zefFiling::kFederalAndState) mark(stateName);
    if (!files.reply.IsEmpty())
      (void)manager.StoreReplies(files.reply.GetPath(), nullptr, state != zefFiling::kStateOnly);  // the status check brings them again
    // No status check has run since this filing.
    if (zefEntityStatus* kept = FindEFileStatus(ret)) kept->SetFlag(0);
    // Calculations the replies started finish before the return is saved.
    zbsStatus waited = 0;
    CalcBusyWait(&waited, kBusyWaitThreshold, kIdsCompletingCalculations, kSaveWaitMs);
    zcmEFileSaveObserver observer(shown ? taxReturn : nullptr, &progress);
    (void)document.Save();  // the return on disk still holds the filing; the next save keeps the replies
  }
  filing.document = nullptr;
  return followUp;
}

bool zcmEFileSendStep::RunFilingReview(zefFilingDocument& document, const std::vector<std::string>& names,
                                       void (*progress)(std::uint32_t, std::uint32_t),
                                       std::uint16_t (*countErrors)(ztfFormSetBase*), std::uint16_t* followUp) {
  *followUp = 0;
  // Calculations still pending finish: the checks' errors are those of
  // the returns' final values.
  zbsStatus waited = 0;
  CalcBusyWait(&waited, kBusyWaitThreshold, kIdsCompletingCalculations, kBusyWaitMinimumMs);
  const auto range = static_cast<std::uint32_t>(names.size());
  std::uint32_t errors = 0;
  for (std::uint32_t i = 0; i < range; ++i) {
    zbsStatus found = 0;
    if (ztfFormSetBase* formSet = document.FindFormSet(&found, names[i]); formSet != nullptr && found == 0)
      errors += countErrors != nullptr ? countErrors(formSet) : 0;
    if (progress != nullptr) progress(i + 1, range);
  }
  if (errors == 0) return true;
  zafMessageBox box(zefProductText(kIdsReviewFirst), ZMB_CUSTOM2 | MB_ICONEXCLAMATION, kNoStringId, nullptr,
                    kNoStringId, 0, 0, kIdsReviewErrors, kIdsFileAnyway);
  box.SetCaption(zefProductText(kIdsReviewCaption));
  const int answer = box.DoModal();
  if (answer == IDCUSTOM1 + 1) return true;
  // Review Errors goes to the Review step; a closed box files nothing.
  if (answer == IDCUSTOM1) *followUp = kReviewScreen;
  return false;
}
