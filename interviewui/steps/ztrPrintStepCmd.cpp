/*
 * Prints returns from the print step's screens and decides which screen follows. A single return
 * goes through one shared routine on the document's print job, which records a command only if
 * something printed; the GetNextTarget overrides turn the last command into a screen number.
 * Several returns are picked in check boxes built from the document's form sets, and the checked
 * ones go to a run object owned by the document's target list, because the screen may disappear
 * while they print. A flag on the stack of the function that starts the run turns false when the
 * run is deleted, so the run's code tests it after steps that switch returns, print or ask.
 */
#include "interviewui/steps/ztrPrintStepCmd.h"

#include "calc/zCalcQueue.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "printing/jobs/zfl1040ZIPrintDll.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "printing/jobs/zrnStatePrintList.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/app/ztpEntryTable.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// Texts and kinds of the questions before printing.
constexpr std::uint16_t kIdsErrorsInReturn = 12108;
constexpr std::uint16_t kIdsNotEligible1040ZI = 12116;
// Shown joined with the next text as one question; the transmission texts below are paired in the
// same way.
constexpr std::uint16_t kIdsNotFinalized1 = 12143;
constexpr std::uint16_t kIdsNotFinalized2 = 12144;
constexpr std::uint16_t kIdsCheckUpdate = 12145;
constexpr std::uint16_t kIdsContinuePrinting = 12146;
constexpr std::uint16_t kIdsTransmission1 = 12175;
constexpr std::uint16_t kIdsTransmission2 = 12176;
constexpr std::uint16_t kIdsContinue = 12177;
constexpr std::uint16_t kIdsCheckStatus = 12178;
constexpr std::uint16_t kIdsCancel = 9011;
constexpr std::uint16_t kIdsSpecialReturn = 228;
constexpr std::uint16_t kIdsPdfWritten = 12183;
// The screen the 1040ZI refusal records.
constexpr std::uint16_t kScreenNotEligible = 10504;

// The message that tells where prints went to PDF files (the names one a
// line) and asks whether to open them.
std::string PdfWrittenText(const std::string& files) {
  // Only the first %s is replaced; a text without one is returned unchanged.
  std::string text = zafLoadText(kIdsPdfWritten);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, files);
  return text;
}

// A form set without a definition has no flags, so callers treat it as neither federal, state nor
// local.
std::int32_t FlagsOf(ztfFormSetBase* formSet) {
  zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet);
  return definition != nullptr ? definition->GetFlags() : 0;
}

// Null when the document, its target list or the target is absent, or when the target has another
// type. Callers then work without switching returns.
zrnTaxReturnNavigation* NavigationOf(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

// A box that was never created counts as unchecked, so its return is not printed.
bool IsChecked(HWND box) { return box != nullptr && ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Whether the current form set is the library's own return (text 228).
bool IsLibraryFormSet(ztfDocument* document) {
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zbsString name;
  // The length test keeps an empty product name from matching a form set that has no name. The
  // comparison ignores case.
  return formSet != nullptr && ztfLoadProductString(kIdsSpecialReturn, name) == 0 && name.GetLength() != 0 &&
         name.EqualsNoCase(formSet->GetName());
}

bool IsBusinessReturn(ztfDocument* document) {
  ztrFilingServices* services = ztrGetFilingServices();
  // Without the filing services no return counts as a business one, and the screens take their
  // ordinary routes.
  return services != nullptr && document != nullptr && services->IsBusinessReturn(document);
}

// The stored e-file reply state under the key; 0 when there is none.
std::int32_t EFileReplyState(ztfDocument* document, const std::string& key) {
  ztrEntityServices* services = ztrGetEntityServices();
  if (services == nullptr || document == nullptr || key.empty()) return 0;
  zbsStatus status = 0;
  // The status is checked as well as the state, because a failed lookup must read as 0, the same
  // as no reply.
  const std::int32_t state = services->FindEFileReply(&status, document->GetTaxReturn(), key);
  return status == 0 ? state : 0;
}

// Unlike EFileReplyState this looks only at whether the lookup succeeded, so a stored reply whose
// state is 0 still counts as a reply.
bool HasEFileReply(ztfDocument* document, const std::string& key) {
  ztrEntityServices* services = ztrGetEntityServices();
  if (services == nullptr || document == nullptr || key.empty()) return false;
  zbsStatus status = 0;
  (void)services->FindEFileReply(&status, document->GetTaxReturn(), key);
  return status == 0;
}

}  // namespace

ztfDocument* ztrPrintStepDocument() { return ztrActiveTaxDocument(); }

// The screens call this once, in their constructor, and keep the result. It may be null, so
// RunPrint tests it before use.
zflFormsPrintJob* ztrFindPrintJob(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zflFormsPrintJob*>(targets->FindTarget(zflFormsPrintJob::kName)) : nullptr;
}

zbsStatus ztrPrintStateReturnsOf(zflTaxDocumentPrintTarget* target, ztfFormSetBase* restore, ztfDocument* document) {
  if (target == nullptr || document == nullptr || document->GetTaxReturn() == nullptr) return zbs::kBadArgument;
  zrnStatePrintList list(0, document->GetTaxReturn());
  // Stays empty when the document has no navigation target; the print target is then handed no way
  // to switch returns.
  zflTaxDocumentPrintTarget::ReturnSwitch goToReturn;
  if (zrnTaxReturnNavigation* navigation = NavigationOf(document))
    goToReturn = [navigation](zbsStatus* status, const std::string& name) {
      return navigation->GoToReturn(status, name, true);
    };
  return target->PrintStateReturns(restore, document, list, goToReturn);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrPrintStepCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdPrintForFiling, OnPrintForFiling)
AFX_ON_COMMAND(ztr::kCmdPrint1040ZI, OnPrint1040ZI)
AFX_ON_COMMAND(ztr::kCmdPrintFilingCopy, OnPrintFilingCopy)
AFX_ON_COMMAND(ztr::kCmdPrintFilingCopyDone, OnPrintFilingCopy)
AFX_ON_COMMAND(ztr::kCmdPrintForRecords, OnPrintForRecords)
AFX_ON_COMMAND(ztr::kCmdLeaveFilingStep, OnLeaveFilingStep)
AFX_ON_COMMAND(ztr::kCmdMarkStepDone, OnMarkStepDone)
AFX_END_MESSAGE_MAP()

ztrPrintStepCmd::ztrPrintStepCmd(ztrScreenHost* owner, std::uint16_t screen)
    : ztrScreenCmd(owner, screen), m_job(ztrFindPrintJob(ztrPrintStepDocument())) {}

// Shared body of the single-return buttons: print is the job method to call, recorded the command
// left behind afterwards, and visited says whether the return's name is added to the visited
// topics. The value the job puts in done, not its status, decides whether the screen moves on.
void ztrPrintStepCmd::RunPrint(void (zflFormsPrintJob::*print)(zbsStatus*, std::uint16_t*), std::uint16_t recorded,
                               bool visited) {
  if (m_job == nullptr) return;
  BeginWaitCursor();
  zbsStatus status = 0;
  std::uint16_t done = 0;
  (m_job->*print)(&status, &done);
  // Ended before the early return below, so a print that produced nothing does not leave the wait
  // cursor on, and before the question about the PDF file.
  EndWaitCursor();
  if (done == 0) return;  // nothing printed: the screen stays
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(recorded);
  ztfDocument* document = ztrPrintStepDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (visited && formSet != nullptr) (void)AddVisitedTopic(document, formSet->GetName());  // a name not kept is asked again
  // A return printed to a PDF file: the user is told where, and may open it.
  if (const std::string& file = m_job->GetLastPrintedFile(); !file.empty()) {
    if (Ask(PdfWrittenText(file), MB_YESNO | MB_ICONINFORMATION) == IDYES) (void)wsOpenPrintedFile(file.c_str());
  }
}

void ztrPrintStepCmd::OnPrintForFiling() {
  RunPrint(&zflFormsPrintJob::PrintReturnForFiling, ztr::kCmdPrintForFiling, true);
}
void ztrPrintStepCmd::OnPrint1040ZI() { RunPrint(&zflFormsPrintJob::Print1040ZI, ztr::kCmdPrint1040ZI, true); }
// Serves two buttons, kCmdPrintFilingCopy and kCmdPrintFilingCopyDone, and records the second for
// both. The job method is the one OnPrintForFiling uses; only the recorded command differs.
void ztrPrintStepCmd::OnPrintFilingCopy() {
  RunPrint(&zflFormsPrintJob::PrintReturnForFiling, ztr::kCmdPrintFilingCopyDone, true);
}
// Passes false for visited: a copy for the user's records does not add the return to the visited
// topics.
void ztrPrintStepCmd::OnPrintForRecords() {
  RunPrint(&zflFormsPrintJob::PrintReturnForRecords, ztr::kCmdPrintForRecords, false);
}

void ztrPrintStepCmd::OnLeaveFilingStep() {
  BeginWaitCursor();
  // With filed false this stores 10544 as the screen to resume at and shows nothing itself.
  LeaveFilingStep(false, false);
  EndWaitCursor();
  SetPendingCommand(ztr::kCmdLeftFilingStep);
}

void ztrPrintStepCmd::OnMarkStepDone() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(ztr::kCmdMarkStepDone);
}

// Commands count only once m_completed is set; before that, and for other commands, the base
// decides. Derived screens test their own commands first and then come here, so 99 and 10501 work
// for them too.
std::uint16_t ztrPrintStepCmd::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == ztr::kCmdLeftFilingStep) return 99;
  if (m_completed != 0 && m_lastCommand == ztr::kCmdMarkStepDone) return 10501;
  return ztrScreenCmd::GetNextTarget();
}

// Continue is off on 10504, 10520 to 10523 and 10539, so 10523 gives false while 10524 gives true.
// On 10525 it depends on a stored e-file reply.
bool ztrPrintStepCmd::IsContinueEnabled() {
  const std::uint16_t id = GetScreenId();
  if (id == 10504 || (id >= 10520 && id <= 10523) || id == 10539) return false;
  if (id != 10525) return true;
  ztfDocument* document = ztrPrintStepDocument();
  // The reply may be stored under the main form set's name or under the e-file status text, so
  // either key is enough.
  return HasEFileReply(document, document != nullptr ? document->GetMainFormSetName() : std::string()) ||
         HasEFileReply(document, GetEFileStatusText(document));
}

// Stores where the interview resumes, 10523 when filed and 10544 otherwise, and then leaves in one
// of two ways. Filed with show goes straight to screen 94 and records no command; the other
// combinations record kCmdLeftFilingStep, which GetNextTarget turns into 99.
void ztrPrintStepCmd::LeaveFilingStep(bool filed, bool show) {
  ztfDocument* document = ztrPrintStepDocument();
  const std::string main = document != nullptr ? document->GetMainFormSetName() : std::string();
  (void)SetInterviewScreen3(filed ? 10523 : 10544, main.c_str());  // a place not kept resumes at the start
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  if (filed && show) {
    // a screen that cannot be shown leaves the interview (GoToScreen)
    if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(94, GetEFileStatusText(document).c_str(), 1);
    return;
  }
  SetPendingCommand(ztr::kCmdLeftFilingStep);
}

// The button texts go with ZMB_CUSTOM3; callers that use standard buttons pass 0xFFFF or leave
// them out.
int ztrPrintStepCmd::Ask(const std::string& text, std::uint32_t style, std::uint16_t button1, std::uint16_t button2,
                         std::uint16_t button3) {
  zafMessageBox box(text, style, kNoStringId, nullptr, kNoStringId, 0, 0, button1, button2, button3);
  return box.DoModal();
}

// Binds the shared questions to this screen's Ask. A print run calls ConfirmPrintWith itself, with
// an asker that does not need a screen.
int ztrPrintStepCmd::ConfirmPrint(std::uint32_t kind, ztfFormSetBase* formSet) {
  return ConfirmPrintWith(
      kind, formSet,
      [this](const std::string& text, std::uint32_t style, std::uint16_t button1, std::uint16_t button2,
             std::uint16_t button3) { return Ask(text, style, button1, button2, button3); });
}

// Answers 1 to print and 0 to stop. Questions are asked only for kFiling and kGivenForms; other
// kinds, such as kRecords, get 1 at once. Entries in the error table are handled first, and that
// branch always returns, so the transmission question comes up only for a return without such
// entries.
int ztrPrintStepCmd::ConfirmPrintWith(std::uint32_t kind, ztfFormSetBase* formSet, const Question& Ask) {
  if (kind != zflPrintKind::kFiling && kind != zflPrintKind::kGivenForms) return 1;
  ztfDocument* document = ztrPrintStepDocument();
  // A null form set stands for the document's current return.
  if (formSet == nullptr && document != nullptr) formSet = document->GetFormSet();
  ztfApp* app = GetTaxApp();
  ztpEntryTable* table = app != nullptr ? app->GetEntryTable() : nullptr;
  if (table != nullptr && formSet != nullptr && table->CountWithin(formSet) != 0) {
    zbsString name;
    if (zfdFormDefSet* definition = ztfFormSet::DefinitionOf(formSet)) definition->GetMessageName(name);
    std::string text = zafLoadText(kIdsErrorsInReturn);
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name.GetText());
    // Anything but OK stops, which includes closing the box.
    if (Ask(text, MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL, 0xFFFF, 0xFFFF, 0xFFFF) != IDOK) return 0;
    // Accepting the errors is enough when none of the entries is of the not-finalized kind;
    // otherwise a second question follows.
    if (!table->HasKindWithin(formSet, ztpEntryTable::kNotFinalizedKind)) return 1;
    const int answer = Ask(zafLoadText(kIdsNotFinalized1) + zafLoadText(kIdsNotFinalized2),
                           ZMB_CUSTOM3 | MB_ICONEXCLAMATION, kIdsContinuePrinting, kIdsCancel, kIdsCheckUpdate);
    // Custom buttons are numbered from IDCUSTOM1 in the order passed, so only the first, continue
    // printing, goes on.
    return answer == IDCUSTOM1 ? 1 : 0;
  }
  if (formSet != nullptr && EFileReplyState(document, formSet->GetName()) == ztr::kFilingUnconfirmed) {
    const int answer = Ask(zafLoadText(kIdsTransmission1) + zafLoadText(kIdsTransmission2),
                           ZMB_CUSTOM3 | MB_ICONEXCLAMATION, kIdsContinue, kIdsCancel, kIdsCheckStatus);
    // The third button: continue is IDCUSTOM1, cancel IDCUSTOM1 + 1 and check status IDCUSTOM1 +
    // 2. Checking the status sends its command to the main window and gives up this print.
    if (answer == IDCUSTOM1 + 2) {
      if (ztrEntityServices* services = ztrGetEntityServices()) services->PostCommandToMainWnd(ztr::kEFileStatusCommand);
      return 0;
    }
    return answer == IDCUSTOM1 ? 1 : 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrPrintStartScreenCmd, ztrPrintStepCmd)
AFX_ON_COMMAND(ztrNavItem::kCmdBack, OnBack)
AFX_END_MESSAGE_MAP()

void ztrPrintStartScreenCmd::OnShown() {
  ztfDocument* document = ztrPrintStepDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zbsStatus status = 0;
  EFileStatusCheck check(formSet);
  // The button stays enabled only if there is a current return and the check allows filing it;
  // without a return it is disabled.
  if (formSet != nullptr && check.CanFile(&status)) return;
  if (HWND button = FindControl(ztr::kCmdFileElectronically)) ::EnableWindow(button, FALSE);
}

// Picks the screen for this screen's own buttons; other commands fall through to the print step's
// common rules.
std::uint16_t ztrPrintStartScreenCmd::GetNextTarget() {
  if (m_completed != 0) {
    switch (m_lastCommand) {
      case ztr::kCmdFileElectronically: return 10538;
      case ztr::kCmdFilingStatus: return 10525;
      case ztr::kCmdPrintStateForRecords: return 10545;
      case ztr::kCmdPrintStateForFiling: return 10544;
      default: break;
    }
  }
  return ztrPrintStepCmd::GetNextTarget();
}

void ztrPrintStartScreenCmd::GoBack() {
  ztrPrintStepCmd::GoBack();
  SetItemsState(1, ztr::kFilePrintTopic, nullptr);
}

std::uint16_t ztrPrintResumeScreenCmd::GetNextTarget() {
  if (m_completed != 0 && m_lastCommand == ztr::kCmdMarkStepDone) return 10501;
  return ztrPrintStepCmd::GetNextTarget();
}

// ---------------------------------------------------------------------------
HWND ztrStatePrintBaseCmd::AddCheckBox(const zwdLayoutRecord& record, bool checked) {
  // Works on a copy, so the caller's record keeps its own style.
  zwdLayoutRecord box = record;
  box.style |= WS_TABSTOP | BS_AUTOCHECKBOX;
  if (!AddButton(box)) return nullptr;
  // AddButton tells only whether it succeeded, so the window is looked up by its id; ids on one
  // screen therefore have to differ.
  HWND window = FindControl(box.id);
  if (window != nullptr) ::SendMessage(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  return window;
}

// Any failure to load the library answers false, so the 1040ZI box then starts unchecked.
bool ztrStatePrintBaseCmd::IsMarkedFor1040ZI(ztfFormSetBase* formSet) {
  zbsStatus status = 0;
  zfl1040ZIPrintDll library(&status, formSet, 0, true);
  return status == 0 && library.IsLoaded() && library.IsMarkedFor1040ZI(ztrPrintStepDocument());
}

// Builds the check boxes and fills m_choices in the same order, which PrintStateReturns later
// relies on. Federal returns come first, each followed by its 1040ZI row where that is offered,
// then up to three states. Further states get no box and are named in a message instead.
zbsStatus ztrStatePrintBaseCmd::BuildStateChoices(bool filing) {
  if (zbsStatus status = ztrPrintStepCmd::LoadLayout(); status != 0) return status;
  m_choices = {};
  m_statesMessage.clear();
  const int top = filing ? 160 : 180;
  std::string message = zafLoadText(ztr::kIdsStatesFromForms);
  ztfDocument* document = ztrPrintStepDocument();
  std::vector<ztfDocumentFormSet> sets;
  if (document == nullptr || document->ListFormSets(&sets) != 0) return 0;  // no return lists no choice
  const bool library = IsLibraryFormSet(document);
  // Both the number of stored choices and the row number: y is top + 24 * k. When filing, a
  // federal return at k = 0 sits at 160, its 1040ZI row at 184 and the first state at 208.
  std::size_t k = 0;
  int states = 0;
  std::uint16_t nextId = ztr::kLaterReturnBox;
  // Stores a choice while a slot before the terminator is free.
  auto add = [&](const zwdLayoutRecord& record, ztfFormSetBase* formSet, bool checked, std::uint16_t is1040ZI) {
    // The last slot is never filled. Its id stays 0 and ends the list for PrintStateReturns.
    if (k + 1 >= kChoiceSlots) return;
    HWND box = AddCheckBox(record, checked);
    m_choices[k] = Choice{box, formSet, record.id, is1040ZI};
    ++k;
  };
  // Two passes over the same list put the federal returns ahead of the states, whatever order the
  // document lists them in.
  for (const std::int32_t flag : {ztr::kFederalFlag, ztr::kStateFlag}) {
    for (const ztfDocumentFormSet& entry : sets) {
      zfdFormDefSet* definition = ztfFormSet::DefinitionOf(entry.formSet);
      if (definition == nullptr || !definition->HasFlag(flag)) continue;
      zbsString name;
      definition->GetMessageName(name);
      // states grows only after a state's row is added, so it is 0, 1 and 2 for the first three
      // states and they get boxes. It stays 0 during the federal pass, so federal returns are not
      // limited by it.
      if (states < 3) {
        zwdLayoutRecord record;
        record.x = 20;
        record.y = static_cast<std::uint16_t>(top + 24 * static_cast<int>(k));
        record.cx = 458;
        record.cy = 24;
        record.text = name.GetText();
        // The first row always has kFirstReturnBox, which On1040ZI looks for; later rows count up
        // from kLaterReturnBox.
        record.id = k == 0 ? ztr::kFirstReturnBox : nextId++;
        add(record, entry.formSet, true, 0);
      }
      // Offered only when filing and when the current return is the library's own. The row must
      // directly follow its federal return, because PrintStateReturns looks for it in the next
      // slot. It is indented by 40 and narrower by 40, so both rows end at x = 478.
      if (flag == ztr::kFederalFlag && library && filing) {
        zwdLayoutRecord record;
        record.x = 60;
        record.y = static_cast<std::uint16_t>(top + 24 * static_cast<int>(k));
        record.cx = 418;
        record.cy = 24;
        record.text = "1040ZI format";
        record.id = ztr::k1040ZIBox;
        add(record, entry.formSet, IsMarkedFor1040ZI(entry.formSet), 1);
      }
      // Counts states only, since the increment is skipped for federal returns. With five states
      // the fourth makes states 4 and adds its name, and the fifth makes it 5 and adds a comma and
      // its name.
      if (flag == ztr::kStateFlag && ++states > 3) {
        if (states > 4) message += ", ";
        message += name.GetText();
      }
    }
  }
  if (states > 3) {
    m_statesMessage = message + ".";
    (void)Ask(m_statesMessage, MB_OK | MB_ICONINFORMATION);
  }
  return 0;
}

ztrStatePrintBaseCmd::~ztrStatePrintBaseCmd() {
  // A print started here goes on without this screen.
  if (ztrStatePrintRun* run = ztrStatePrintRun::Find(ztrPrintStepDocument())) run->ForgetScreen(this);
}

// A null result means the run could not be allocated; PrintStateReturns reports that as kNoMemory.
std::unique_ptr<ztrStatePrintRun> ztrStatePrintBaseCmd::CreatePrintRun(ztfDocument* document, bool filing) {
  zbsStatus status = 0;
  return zbs::New<ztrStatePrintRun>(&status, document, m_job, filing);
}

// Turns the checked boxes into a list of entries and starts a run with it. The entries are copied
// out of m_choices because the run may outlast this screen. If the document already has a run,
// nothing starts and the answer is 0.
zbsStatus ztrStatePrintBaseCmd::PrintStateReturns(bool filing) {
  ztfDocument* document = ztrPrintStepDocument();
  if (document == nullptr || ztrStatePrintRun::Find(document) != nullptr) return 0;
  // The returns checked now; the 1040ZI box goes with the federal return
  // before it.
  std::vector<ztrStatePrintRun::Entry> entries;
  for (std::size_t i = 0; i < kChoiceSlots; ++i) {
    const Choice& choice = m_choices[i];
    if (choice.id == 0) break;
    // A 1040ZI row is never an entry of its own; it only changes how the federal return before it
    // prints. If it is checked while that return is not, it has no effect.
    if (choice.is1040ZI != 0 || !IsChecked(choice.box) || choice.formSet == nullptr) continue;
    const Choice* next = i + 1 < kChoiceSlots ? &m_choices[i + 1] : nullptr;
    // With the federal return checked in slot 0 and the 1040ZI box checked in slot 1, the result
    // is one entry with as1040ZI true. With the box unchecked, the same return prints as an
    // ordinary one.
    const bool as1040ZI = (FlagsOf(choice.formSet) & ztr::kFederalFlag) != 0 && i < 5 && next != nullptr &&
                          next->id != 0 && next->is1040ZI != 0 && IsChecked(next->box);
    // Try turns a failure to grow the list into a status, before any run has been started.
    if (zbsStatus status = zbs::Try([&] { entries.push_back({choice.formSet, as1040ZI}); }); status != 0) return status;
  }
  std::unique_ptr<ztrStatePrintRun> run = CreatePrintRun(document, filing);
  if (run == nullptr) return zbs::kNoMemory;
  // This screen may be deleted during the call, so no member may be used after it.
  return ztrStatePrintRun::Start(std::move(run), std::move(entries), this);
}

void ztrStatePrintBaseCmd::PrintChecked(std::uint16_t command, bool filing) {
  // The wait cursor is the application's: this object may be gone at the end.
  afxWinApp* app = afxGetApp();
  if (app != nullptr) app->DoWaitCursor(1);
  // The state and the command are set before printing, since the screen may not exist afterwards.
  // The order also lets the run replace the command through Record while it prints.
  SetItemsState(1, 10501, nullptr);
  SetPendingCommand(command);
  (void)PrintStateReturns(filing);  // the print job reported its own failure
  if (app != nullptr) app->DoWaitCursor(-1);
}

// ---------------------------------------------------------------------------
ztrStatePrintRun::ztrStatePrintRun(ztfDocument* document, zflFormsPrintJob* job, bool filing)
    : zafNamedTarget(kName), m_document(document), m_job(job), m_filing(filing) {}

// Tells Start, and the Print call beneath it, that the run is gone, by clearing the flag on
// Start's stack.
ztrStatePrintRun::~ztrStatePrintRun() {
  if (m_alive != nullptr) *m_alive = false;
}

// A run is registered under one fixed name, which is how a second print on the same document is
// noticed.
ztrStatePrintRun* ztrStatePrintRun::Find(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrStatePrintRun*>(targets->FindTarget(kName)) : nullptr;
}

// Hands the run to the document's target list, prints, reports PDF files and removes the run
// again. From AddTarget on the list owns the run, and it may be deleted at any point during
// printing; after that only locals such as alive, targets and document may be used. The answer is
// the printing status, which is 0 if the user cancelled a question.
zbsStatus ztrStatePrintRun::Start(std::unique_ptr<ztrStatePrintRun> run, std::vector<Entry> entries,
                                  ztrStatePrintBaseCmd* screen) {
  if (run == nullptr || run->m_document == nullptr) return zbs::kBadArgument;
  ztfDocument* document = run->m_document;
  zafTargetList* targets = document->GetTargets();
  if (targets == nullptr) return zbs::kBadArgument;
  ztrStatePrintRun* running = run.release();
  if (zbsStatus status = targets->AddTarget(running); status != 0) return status;  // the list deleted it
  running->m_screen = screen;
  bool alive = true;
  running->m_alive = &alive;
  if (running->m_job != nullptr) (void)running->m_job->TakePrintedFiles();  // earlier prints' files are told already
  // Once this returns with alive false, running points to a deleted object.
  const zbsStatus status = running->Print(entries, alive);
  if (alive) {
    // The returns printed to PDF files: the user hears where, as File >
    // Print tells it, and may open them.
    std::vector<std::string> files;
    if (running->m_job != nullptr) files = running->m_job->TakePrintedFiles();
    if (!files.empty()) {
      std::string names;
      // One name a line, with no line break after the last.
      for (const std::string& file : files) names += (names.empty() ? "" : "\n") + file;
      // alive is tested again after the answer, as the run can be deleted while the question is
      // open; the files are then not opened.
      if (running->Ask(PdfWrittenText(names), MB_YESNO | MB_ICONINFORMATION, 0xFFFF, 0xFFFF, 0xFFFF) == IDYES && alive)
        for (const std::string& file : files) (void)wsOpenPrintedFile(file.c_str());
    }
  }
  // A separate test, because the question above may have outlived the run. The pointer is cleared
  // first, so the destructor leaves alive as it is.
  if (alive) {
    running->m_alive = nullptr;
    (void)targets->RemoveTarget(kName);  // deletes the run
  }
  return status;
}

// Does nothing once the screen has been forgotten, so printing can carry on without one.
void ztrStatePrintRun::Record(std::int32_t command) {
  if (m_screen != nullptr) m_screen->SetPendingCommand(command);
}

// The run has its own Ask because the screen that started it may be gone when a question comes up.
int ztrStatePrintRun::Ask(const std::string& text, std::uint32_t style, std::uint16_t button1, std::uint16_t button2,
                          std::uint16_t button3) {
  zafMessageBox box(text, style, kNoStringId, nullptr, kNoStringId, 0, 0, button1, button2, button3);
  return box.DoModal();
}

// Only a loaded library that finds the return ineligible blocks the print; if the library cannot
// be loaded the answer is true. The message may outlive the run, so no member is used after it and
// the caller tests alive.
bool ztrStatePrintRun::Check1040ZI(ztfFormSetBase* formSet) {
  zbsStatus status = 0;
  zfl1040ZIPrintDll library(&status, formSet, 0, true);
  if (status != 0 || !library.IsLoaded() || library.CheckEligibility(m_document)) return true;
  (void)Ask(zafLoadText(kIdsNotEligible1040ZI), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, 0xFFFF, 0xFFFF, 0xFFFF);
  return false;
}

// Prints one return and, if it is a state or local one and that succeeded, the state returns that
// go with it, passing this form set as the one to restore. A missing job, or one of another type,
// gives kBadArgument.
zbsStatus ztrStatePrintRun::PrintFormSet(ztfFormSetBase* formSet, std::uint32_t kind) {
  auto* target = dynamic_cast<zflTaxDocumentPrintTarget*>(m_job);
  if (target == nullptr) return zbs::kBadArgument;
  zbsStatus status = target->PrintFormSet(formSet, kind);
  if (status == 0 && (FlagsOf(formSet) & (ztr::kStateFlag | ztr::kLocalFlag)) != 0)
    status = ztrPrintStateReturnsOf(target, formSet, m_document);
  return status;
}

// Leaves status untouched when nothing is pending, so the caller's earlier value stays in it.
void ztrStatePrintRun::WaitForCalculations(zbsStatus* status) {
  ztfApp* app = GetTaxApp();
  if (app != nullptr && app->GetCalcQueue() != nullptr && app->GetCalcQueue()->CountPending(nullptr) != 0)
    CalcBusyWait(status, 0, kIdsCompletingCalculations, kBusyWaitMinimumMs);
}

// Prints the entries in order: make the return current, prepare it, wait for calculations, ask,
// print. A refused question ends the whole run and not just that entry, and leaves the status at 0
// because cancelling is no error.
zbsStatus ztrStatePrintRun::Print(const std::vector<Entry>& entries, const bool& alive) {
  const std::uint32_t kind = m_filing ? zflPrintKind::kFiling : zflPrintKind::kRecords;
  ztfDocument* document = m_document;
  zrnTaxReturnNavigation* navigation = NavigationOf(document);
  // A run gone during one question asks no more (the answer is Cancel).
  const ztrPrintStepCmd::Question ask =
      [this, &alive](const std::string& text, std::uint32_t style, std::uint16_t button1, std::uint16_t button2,
                     std::uint16_t button3) { return alive ? Ask(text, style, button1, button2, button3) : IDCANCEL; };
  zbsStatus status = 0;
  for (const Entry& entry : entries) {
    // Only another return is made current (a switch resumes the interview,
    // which may show that return's screen in place of the one printing).
    if (navigation != nullptr && document->GetFormSet() != entry.formSet) {
      zbsStatus moved = 0;
      (void)navigation->GoToReturn(&moved, entry.formSet->GetName(), true);
      // A failed switch ends the run, since the following steps would otherwise work on the wrong
      // current return.
      if (moved != 0 || !alive) return moved;
    }
    // Asked after the switch, because it concerns the document's current return. The recorded
    // command later sends the filing screen to 10512 and the records screen to 10501.
    if (IsBusinessReturn(document)) Record(ztr::kCmdBusinessForms);
    // The 1040ZI format takes a path of its own, without the hard copy checker, the wait for
    // calculations or the questions of ConfirmPrintWith.
    if (entry.as1040ZI) {
      const bool eligible = Check1040ZI(entry.formSet);
      if (!alive) return status;
      // An ineligible return stops the run, so returns checked after it are not printed either.
      if (!eligible) {
        Record(kScreenNotEligible);
        return status;
      }
      status = PrintFormSet(entry.formSet, zflPrintKind::kFiling1040ZI);
      if (!alive) return status;
      if (status == 0) (void)SetInterviewStatusExtra(3, document);  // the mark is a hint only
      continue;
    }
    // Declared here so that it lives until this entry has been printed.
    zflHardCopyChecker checker(entry.formSet, kind == zflPrintKind::kRecords);
    if (kind == zflPrintKind::kRecords) {
      zbsStatus cleared = 0;
      checker.PrepareForRecords(&cleared);  // fields that cannot be cleared print as they are
    }
    // Comes after the preparation for records, so that calculations still pending at that point
    // finish before the question and the print.
    WaitForCalculations(&status);
    // If no wait was needed, status still holds the result of the entry before. A failed print
    // therefore ends the run here, when the next return is already current but not yet printed.
    if (status != 0 || !alive) break;
    // Goes through the guarded asker, so a run deleted during the first question shows no second
    // one. For records this answers 1 without asking.
    const int go = ztrPrintStepCmd::ConfirmPrintWith(kind, entry.formSet, ask);
    if (go == 0 || !alive) break;
    status = PrintFormSet(entry.formSet, kind);
    if (!alive) break;
  }
  return status;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztrStatePrintScreenCmd, ztrStatePrintBaseCmd)
AFX_ON_COMMAND(ztr::kCmdPrintStateForFiling, OnPrint)
AFX_ON_COMMAND(ztr::k1040ZIBox, On1040ZI)
AFX_END_MESSAGE_MAP()

void ztrStatePrintScreenCmd::On1040ZI() {
  // Checking the 1040ZI box also checks the first return, because PrintStateReturns ignores the
  // box unless the return before it is checked. Unchecking it changes nothing else.
  if (!IsChecked(FindControl(ztr::k1040ZIBox))) return;
  if (HWND first = FindControl(ztr::kFirstReturnBox)) {
    ::SendMessage(first, BM_SETCHECK, BST_CHECKED, 0);
    ::InvalidateRect(first, nullptr, TRUE);
  }
}

// A business return leads to 10512, both after printing and on Back; otherwise the way is back to
// 10501. Back asks about the return that is current now, which a run may have switched.
std::uint16_t ztrStatePrintScreenCmd::GetNextTarget() {
  if (m_completed != 0) {
    switch (m_lastCommand) {
      case ztr::kCmdBusinessForms: return 10512;
      case ztrNavItem::kCmdBack: return IsBusinessReturn(ztrPrintStepDocument()) ? 10512 : 10501;
      case ztr::kCmdPrintStateForFiling: return 10501;
      default: break;
    }
  }
  return ztrStatePrintBaseCmd::GetNextTarget();
}

AFX_BEGIN_MESSAGE_MAP(ztrStateFormsPrintScreenCmd, ztrStatePrintBaseCmd)
AFX_ON_COMMAND(ztr::kCmdPrintStateForRecords, OnPrint)
AFX_END_MESSAGE_MAP()

std::uint16_t ztrStateFormsPrintScreenCmd::GetNextTarget() {
  // Unlike the filing screen, business returns get no route of their own here: the three commands
  // all lead to 10501.
  if (m_completed != 0) {
    switch (m_lastCommand) {
      case ztr::kCmdBusinessForms:
      case ztrNavItem::kCmdBack:
      case ztr::kCmdPrintStateForRecords: return 10501;
      default: break;
    }
  }
  return ztrStatePrintBaseCmd::GetNextTarget();
}
