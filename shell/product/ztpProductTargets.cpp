/*
 * Fits a document's form-side commands to whether the guided interview shows its return. The three
 * update handlers share one test, ztpIsInterviewShowing: removal and smart worksheets go grey,
 * while the error summary switches to a second list. That list, the rejects, has its own table and
 * summary, which ztpErrorSummary makes on first use, refills on each opening and then shows before
 * posting the command that leaves the interview. The transfers into a return do nothing and answer
 * 0 while there is no conversion service. The Yes/No dialog at the end also serves as the import
 * code's removal question.
 */
#include "shell/product/ztpProductTargets.h"

#include "efile/filing/status.h"
#include "efile/filing/zefRejectPlaces.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "import/zimTransfer.h"
#include "interview/ztrEntities.h"
#include "interviewui/view/znvFormErrorsView.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"

bool ztpIsInterviewShowing(ztfDocument* document) { return ztrIsInterviewModeOn(document); }

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpRemoveForm, zfmRemoveForm)
AFX_ON_COMMAND(kZfmCmdRemoveForm, OnProductRemove)
AFX_ON_UPDATE_COMMAND_UI(kZfmCmdRemoveForm, OnUpdateProductRemove)
AFX_END_MESSAGE_MAP()

bool ztpRemoveForm::MayRemove() const { return !ztpIsInterviewShowing(GetDocument()); }

void ztpRemoveForm::OnProductRemove() {
  // A return that was filed electronically asks first; a failure to reach
  // its filing state removes nothing.
  zbsStatus status = 0;
  // The call must stay left of the status test: it writes status, and || evaluates its left side
  // first.
  if (ConfirmChangeAfterEFile(&status) == 0 || status != 0) return;
  OnRemove();
}

void ztpRemoveForm::OnUpdateProductRemove(afxCmdUI* ui) {
  // The base decides first and the interview can then only grey the command. In the other order
  // the base's answer could enable it again.
  OnUpdateRemove(ui);
  if (!MayRemove()) ui->Enable(false);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpSmartWorksheets, zfmSmartWorksheets)
AFX_ON_UPDATE_COMMAND_UI(ztfDocCmd::kSmartWorksheets, OnUpdateProductToggle)
AFX_END_MESSAGE_MAP()

void ztpSmartWorksheets::OnUpdateProductToggle(afxCmdUI* ui) {
  if (ztpIsInterviewShowing(GetDocument())) {
    ui->Enable(false);
    return;
  }
  OnUpdateToggle(ui);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpErrorSummary, znvErrorSummary)
AFX_ON_COMMAND(kZweCmdErrorSummary, OnProductErrorSummary)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdErrorSummary, OnUpdateProductErrorSummary)
AFX_END_MESSAGE_MAP()

namespace {

// The view's constructor reports failure through status, so a view that exists may still be
// unusable. It is deleted here, and the caller gets either null or a complete view released from
// its smart pointer.
zweErrorSummaryView* MakeFormErrorsWindow(znvErrorSummary* summary) {
  zbsStatus status = 0;
  auto* view =
      zbs::New<znvFormErrorsView>(nullptr, &status, summary->GetWindowSlot(), summary->GetDocument(), summary).release();
  if (view != nullptr && status != 0) {
    delete view;
    return nullptr;
  }
  return view;
}

ztfTaxReturnBase* ReturnOf(ztfDocument* document) { return document != nullptr ? document->GetReturn() : nullptr; }

}  // namespace

ztpRejectSummary::ztpRejectSummary(ztfDocument* document, zbsEntryTable* table) : znvErrorSummary(document, table) {}

zweErrorSummaryView* ztpRejectSummary::CreateSummaryWindow() { return MakeFormErrorsWindow(this); }

zbsStatus ztpRejectSummary::Fill() {
  zbsEntryTable* table = GetTable();
  if (table == nullptr) return zbs::kBadArgument;
  std::vector<zefRejectPlace> places;
  zbsStatus status = zefListRejects(ReturnOf(GetDocument()), &places);
  // A return without a filing status counts as one with no rejects: the table is still emptied and
  // the window refreshed. Any other failure returns before the emptying, so the earlier entries
  // stay.
  if (status == zef::kNoFilingStatus) status = 0;
  if (status != 0) return status;
  // The table holds only the rejects: each fill starts it afresh.
  while (!table->GetAllRecords().empty()) {
    const zweErrorRecord& record = *table->GetAllRecords().front();
    // One removal may take several records of the same form, field and row, so each pass reads the
    // front record anew. A pass that leaves the size unchanged ends the loop, which would
    // otherwise never finish.
    const std::size_t before = table->GetAllRecords().size();
    table->RemoveForField(record.form, record.field, record.row);
    if (table->GetAllRecords().size() == before) break;
  }
  for (const zefRejectPlace& place : places) {
    status = table->AddEntry(kRejectCode, place.form, place.field, place.row, 0, place.text);
    if (status != 0) return status;
  }
  return Refresh();
}

ztpErrorSummary::ztpErrorSummary(ztfDocument* document, zbsEntryTable* table) : znvErrorSummary(document, table) {}

ztpErrorSummary::~ztpErrorSummary() {
  // The rejects' window goes before the table its list reads.
  m_rejects.reset();
}

zweErrorSummaryView* ztpErrorSummary::CreateSummaryWindow() { return MakeFormErrorsWindow(this); }

zbsStatus ztpErrorSummary::OpenRejects() {
  zbsStatus status = 0;
  if (m_rejectTable == nullptr) {
    m_rejectTable = zbs::New<zbsEntryTable>(&status);
    if (status != 0) return status;
    m_rejectTable->SetTextMode(true);
  }
  // The summary gets only a raw pointer to the table, so the table has to be made first and
  // outlive it. Both are kept for later calls, where only Fill and the opening run again.
  if (m_rejects == nullptr) {
    m_rejects = zbs::New<ztpRejectSummary>(&status, GetDocument(), m_rejectTable.get());
    if (status != 0) return status;
  }
  status = m_rejects->Fill();
  if (status != 0) return status;
  return m_rejects->OpenErrorSummary();
}

void ztpErrorSummary::OnProductErrorSummary() {
  if (!ztpIsInterviewShowing(GetDocument())) {
    OnErrorSummary();
    return;
  }
  // The rejects are corrected on the forms: the list opens over them, the
  // interview making way. A window that cannot be made stays away; no
  // rejects, no window.
  if (!zefHasRejects(ReturnOf(GetDocument())) || OpenRejects() != 0) return;
  // The command is posted, not sent, so the interview is left only after this handler has returned
  // to the message loop. Without a main window the list is open and the interview stays.
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    PostMessage(main->GetSafeHwnd(), WM_COMMAND, ztr::kCmdLeaveInterview, 0);
}

void ztpErrorSummary::OnUpdateProductErrorSummary(afxCmdUI* ui) {
  if (ztpIsInterviewShowing(GetDocument())) {
    ui->Enable(zefHasRejects(ReturnOf(GetDocument())));
    return;
  }
  OnUpdateErrorSummary(ui);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(ztpConfirmDialog, zafDialog)
AFX_ON_COMMAND(IDYES, OnYes)
AFX_ON_COMMAND(IDNO, OnNo)
AFX_ON_COMMAND(ztpConfirmDialog::kHelp, OnHelp)
AFX_END_MESSAGE_MAP()

ztpConfirmDialog::ztpConfirmDialog(std::uint16_t textId, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_textId(textId) {}

bool ztpConfirmDialog::OnInitDialog() {
  // The base runs first, and its result is returned unchanged because it tells Windows whether to
  // set the default focus.
  const bool result = zafDialog::OnInitDialog();
  ::SetDlgItemText(GetSafeHwnd(), kText, zafLoadText(m_textId).c_str());
  return result;
}

void ztpConfirmDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kHelpTopic);  // 0: no topic shown, nothing to do
}

void ztpConfirmDialog::OnYes() { EndDialog(IDYES); }
void ztpConfirmDialog::OnNo() { EndDialog(IDNO); }

// ---- ztpReturnNavigation

int ztpReturnNavigation::TransferPriorYear(bool quiet, bool create, const char* path) {
  if (!CanTransfer()) return 0;
  return zimTransferPriorYear(m_document, quiet, create, path);
}

bool ztpReturnNavigation::CanTransfer() const { return zcvGetConversionService() != nullptr; }

zbsStatus ztpReturnNavigation::UpdateFromParent(ztfFormSetBase* parent, ztfFormSetBase* child) {
  // Answering 0 here means nothing was done and nothing failed, so the child stays as it is.
  if (!CanTransfer() || parent == nullptr || child == nullptr) return 0;
  zimTransferJob job(m_document, 1, parent->GetName(), false);
  const zbsStatus status = job.RunFrom(child);
  // Nothing to bring over (no match between the two returns) is no failure.
  return status == zim::kDeclined ? 0 : status;
}

void ztpReturnNavigation::OfferPriorYearData(ztfFormSetBase* formSet) {
  if (!CanTransfer() || formSet == nullptr) return;
  zimTransferJob job(m_document, 0, formSet->GetName(), false);
  (void)job.Run();  // the job shows its own result
}

namespace {

class ConfirmDialogQuestion : public zimRemovalQuestion {
 public:
  bool Confirm(std::uint16_t textId) override {
    ztpConfirmDialog dialog(textId);
    // Only Yes confirms. Every other result, such as No or a cancelled dialog, keeps the data from
    // being removed.
    return dialog.RunModal() == IDYES;
  }
};

}  // namespace

zimRemovalQuestion& ztpGetRemovalQuestion() {
  // Made on the first call and kept until the program ends, so callers may hold the reference but
  // must not delete it. It has no state; each question builds its own dialog.
  static ConfirmDialogQuestion question;
  return question;
}
