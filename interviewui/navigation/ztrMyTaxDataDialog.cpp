/*
 * Lets the user pick an entered-data line and go to the interview question that asks for it.
 * ztrEntry decides from the return's definition whether to run this dialog or the base's. The
 * dialog only fills a ztrMyTaxDataResult and closes; ztrEntry then acts on it through the
 * document's ztrCmdBase, so navigation starts once the dialog is done.
 */
#include "interviewui/navigation/ztrMyTaxDataDialog.h"

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The command base is found by name among the document's targets. Null when there is no document,
// no target list or no such target, and callers must check.
ztrCmdBase* CmdBaseOf(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr;
}

const zfdFormDefBase* CurrentDefinition(ztfDocument* document) {
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztrMyTaxDataDialog, zafEnteredDataDialog)
AFX_ON_COMMAND(ztrMyTaxDataDialog::kInterview, OnInterview)
AFX_ON_CONTROL(LBN_DBLCLK, zafEnteredDataDialog::kList, OnInterview)
AFX_ON_CONTROL(LBN_SELCHANGE, zafEnteredDataDialog::kList, OnLineChange)
AFX_END_MESSAGE_MAP()

ztrMyTaxDataDialog::ztrMyTaxDataDialog(znvEntry* owner, ztfDocument* document, ztrMyTaxDataResult* result,
                                       afxWnd* parent)
    : zafEnteredDataDialog(kTemplate, owner, document, parent), m_result(result) {}

bool ztrMyTaxDataDialog::OnInitDialog() {
  const bool answer = zafEnteredDataDialog::OnInitDialog();
  ::SendMessage(m_hWnd, kSetDefaultId, kInterview, 0);
  // With no line selected there is nothing to ask about, so the button waits for OnLineChange to
  // enable it.
  if (GetList().GetCurSel() < 0) ::EnableWindow(::GetDlgItem(m_hWnd, kInterview), FALSE);
  return answer;
}

void ztrMyTaxDataDialog::OnLineChange() {
  for (int id : {kGoToForm, kInterview}) {
    HWND button = ::GetDlgItem(m_hWnd, id);
    // Only a disabled button is touched, and an id without a control is passed over.
    if (button != nullptr && !::IsWindowEnabled(button)) ::EnableWindow(button, TRUE);
  }
  ::SendMessage(m_hWnd, kSetDefaultId, kInterview, 0);
  ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

bool ztrMyTaxDataDialog::HasInterviewItem(ztfFormBase* form, std::uint16_t field) {
  ztrCmdBase* base = CmdBaseOf(GetDocument());
  ztfFormSetBase* formSet = GetDocument() != nullptr ? GetDocument()->GetFormSet() : nullptr;
  // Without a command base the answer is false, so the user gets the message instead of a dialog
  // that closes and does nothing.
  return base != nullptr && base->HasInterviewItem(formSet, form, field);
}

void ztrMyTaxDataDialog::ShowNoInterviewItem() {
  zafMessageBox box(zafLoadText(kIdsNoInterviewItem), MB_OK | MB_ICONINFORMATION);
  (void)box.DoModal();
}

void ztrMyTaxDataDialog::OnInterview() {
  const int line = GetList().GetCurSel();
  // A double click can arrive with no selection, where GetCurSel is negative; the upper bound
  // protects the index below.
  if (line < 0 || static_cast<std::size_t>(line) >= GetList().GetLines().size()) return;
  const znvEnteredLine& chosen = GetList().GetLines()[static_cast<std::size_t>(line)];
  if (!HasInterviewItem(chosen.form, chosen.field)) {
    ShowNoInterviewItem();
    return;
  }
  // The line's values are copied out before EndDialog, so the caller does not depend on the
  // dialog's list.
  if (m_result != nullptr) *m_result = ztrMyTaxDataResult{1, chosen.form, chosen.field, chosen.row};
  EndDialog(IDOK);
}

void ztrEntry::ShowEnteredData() {
  if (!ztrOffersInterview(CurrentDefinition(GetDocument()))) {
    znvEntry::ShowEnteredData();
    return;
  }
  // Clears any earlier choice, so HasChoice below speaks only of this run of the dialog.
  ClearChoice();
  ztrMyTaxDataResult result;
  ztrMyTaxDataDialog dialog(this, GetDocument(), &result);
  if (RunInterviewDialog(dialog) != IDOK) return;
  if (result.flag == 1) {
    ztrCmdBase* base = CmdBaseOf(GetDocument());
    if (base == nullptr) return;
    BeginWaitCursor();
    // Paints what the closed dialog had covered before the possibly slow move to the question.
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr) ::UpdateWindow(main->GetSafeHwnd());
    (void)base->GoToInterviewItem(result.form, result.field, result.row);  // the interview tells of its own failures
    EndWaitCursor();
    return;
  }
  // OK without the flag means the line was chosen for its form, not for its question.
  if (HasChoice()) GoToChosenField();
}
