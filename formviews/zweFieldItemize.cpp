/*
 * Runs the command that gives the current field a supporting details form, and offers helpers that
 * search a form set by field attributes or take a form out of a screen's list. A derived target
 * supplies the document, form, field and row, and both the enabling of the command and the command
 * itself start from that context. The command reuses details already attached, turns to the split
 * statement for an allocated field, and otherwise lets a field drill create the form. Attached or
 * newly drilled details are then shown in a modal dialog. The search helpers share one test of the
 * entries' flag bits.
 */
#include "formviews/zweFieldItemize.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calc/zCalcFormDataCache.h"
#include "calc/zbsEnvironment.h"
#include "formlib/zfdFormDef.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweFormEntries.h"
#include "formviews/zweFormView.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// May be null, in which case the message boxes appear without an owner window.
HWND MainWindow() {
  afxWnd* main = afxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

// All the bits must be set in one and the same entry, together with the has-value bit. Asking for
// 0x80 tests for 0x81: flags of 0x83 match, while 0x80 alone does not.
bool CarriesBits(ztfForm* form, std::uint16_t bits) {
  bits |= ztfEntryFlag::kHasValue;
  return zweAnyEntry(form, [bits](std::uint16_t, const ztfField& entry) { return (entry.GetFlags() & bits) == bits; });
}

// The document's allocation target when allocation is on and the field is
// allocated between taxpayer and spouse; else none.
ztfAllocationCmdTarget* AllocationTargetFor(ztfDocument* document, ztfForm* form, std::uint16_t field) {
  // A target that is missing or of another type gives null through the cast. The document is used
  // unchecked, so callers must rule out null first.
  auto* target = dynamic_cast<ztfAllocationCmdTarget*>(document->GetTargets()->FindTarget(ztfAllocationCmdTarget::kName));
  return target != nullptr && target->IsOn() && target->IsAllocatableField(form, field) ? target : nullptr;
}

}  // namespace

// ---- Itemize commands --------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztfFieldItemizeBase, zafNamedTarget)
AFX_ON_COMMAND(kCmdAddSupportingDetails, AddSupportingDetails)
AFX_ON_UPDATE_COMMAND_UI(kCmdAddSupportingDetails, OnUpdateAddSupportingDetails)
AFX_END_MESSAGE_MAP()

void ztfFieldItemizeBase::OnUpdateAddSupportingDetails(afxCmdUI* ui) { ui->Enable(CanItemize()); }

// Decides whether the command is enabled. Field 0 means no current field, and a supporting details
// form cannot itself be itemized further.
bool ztfFieldItemizeBase::CanItemize() {
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  GetFieldContext(&document, &form, &field, &row);
  if (document == nullptr || form == nullptr || field == 0 || form->GetKind() == zfdFormDef::kSupportingDetails)
    return false;
  zbsStatus status = 0;
  // The drill information counts only when the status is clean too; a failed query falls through
  // to the allocation test.
  if (GetFieldDrillInfo(&status, ztfDrill::kDetails, form, field, row) != 0 && status == 0) return true;
  // An amount allocated between taxpayer and spouse is itemized by its
  // split statement.
  return AllocationTargetFor(document, form, field) != nullptr;
}

// Each early return leaves the command without opening the dialog, either because something
// failed, the user declined, or the split statement has taken its place.
void ztfFieldItemizeBase::AddSupportingDetails() {
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  GetFieldContext(&document, &form, &field, &row);
  if (document == nullptr || form == nullptr) return;
  zbsStatus status = 0;
  // Details already attached are opened again instead of making a second form. A failed search
  // stops here, since it does not prove that there are none.
  ztfForm* details = ztfForm::AsForm(form->FindSupportingDetails(field, row, &status));
  if (status != 0) return;
  if (details == nullptr) {
    // An allocated field takes this path alone: neither the question about calculated values nor
    // the details dialog follows.
    if (ztfAllocationCmdTarget* allocation = AllocationTargetFor(document, form, field)) {
      ztfFormBase* statement = nullptr;
      if (allocation->FindSplitStatement(form, field, row, true, &statement) == 0)
        (void)allocation->OpenSplitStatement(document, statement);  // made even when its window cannot open
      return;
    }
    // Checked before anything is asked or created, so the user is not led through a confirmation
    // that cannot lead to a form.
    if (FindItemizationForm(&status, form, field, row) == nullptr || status != 0) {
      ::MessageBox(MainWindow(), "No Itemization form defined for this field!!", "ITEMIZE", MB_OK | MB_ICONWARNING);
      return;
    }
    // Flags stay 0 when the form cannot be locked or the entry cannot be read, and ConfirmItemize
    // then goes on without asking. The lock is held only for the reading and is given back before
    // any message box waits for the user.
    std::uint16_t flags = 0;
    if (form->Lock() == 0) {
      zbsStatus read = 0;
      if (ztfField* entry = form->GetField(&read, field, row, false); entry != nullptr && read == 0)
        flags = entry->GetFlags();
      (void)form->Unlock();  // giving back a held lock cannot fail
    }
    if (ConfirmItemize(flags, document, form, field, row) == 0) return;
    // The drill works with a plain pointer to the opener, so the opener is declared first and
    // outlives it.
    std::unique_ptr<ztfFormOpener> opener = document->CreateFormOpener();
    if (opener == nullptr) return;
    zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
    const ztfFormGroupSource* groups = environment != nullptr ? environment->GetFormDataCache() : nullptr;
    ztfFieldDrill drill(opener.get(), form, field, groups, row);
    // The drill also places the first field of the new form, which an
    // empty list does not have: the form it made is what counts here.
    details = drill.GetTargetForm(&status);
    // An end-of-enumeration status is accepted as long as a form came back; any other error, or no
    // form, ends the command.
    if (details == nullptr || (status != 0 && status != zbs::kEndOfEnum)) return;
  }
  OpenSupportingDetails(document, details);
}

// Asks only when the calculated bit 0x2 is set: flags of 0x3 bring up the question, 0x1 goes
// straight on. Anything but OK, including closing the box, counts as a refusal.
int ztfFieldItemizeBase::ConfirmItemize(std::uint16_t flags, ztfDocument*, ztfForm*, std::uint16_t, std::uint16_t) {
  if ((flags & kFieldCalculated) == 0) return 1;
  return ::MessageBox(MainWindow(), "Calculated. Itemize anyway?", "ITEMIZE", MB_OKCANCEL | MB_ICONQUESTION) == IDOK
             ? 1
             : 0;
}

// The dialog is modal, so this returns only after the user has closed it.
void ztfFieldItemizeBase::OpenSupportingDetails(ztfDocument* document, ztfForm* details) {
  zweSupportingDetailsDialog dialog(document, details, kZweSupportingDetailsTemplate);
  (void)dialog.RunModal();
}

void ztfFieldItemizeViewTarget::GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field,
                                                std::uint16_t* row) {
  *document = nullptr;
  *form = nullptr;
  *field = 0;
  *row = 0;
  // The outputs are cleared beforehand, so without a view callers see null pointers and field 0
  // and stop. The document also stays null when the view's owner is of another type.
  if (m_view == nullptr) return;
  *document = dynamic_cast<ztfDocument*>(m_view->GetOwnerDocument());
  *form = m_view->GetForm();
  m_view->GetCurrentField(field, row);
}

// ---- Forms by field attributes ----------------------------------------------------------

bool HasLinkedImportData(ztfForm* form) { return CarriesBits(form, kFieldLinkedImport); }

// The list is emptied first, so a failure leaves no results of an earlier call in it. Matching
// forms are added in the iterator's order.
zbsStatus FormsWithCellKind(ztfDocument* document, std::uint16_t bits, std::vector<ztfForm*>* forms) {
  forms->clear();
  if (document == nullptr || document->GetFormSet() == nullptr) return zbs::kBadArgument;
  zbsStatus status = 0;
  ztfFormIterator iterator(&status, document->GetFormSet(), 1, 1, 0, 0, ztfFormIterator::Conditions{});
  if (status != 0) return status;
  for (ztfFormBase* each = iterator.First(); each != nullptr; each = iterator.Next()) {
    ztfForm* form = ztfForm::AsForm(each);
    if (form != nullptr && CarriesBits(form, bits)) forms->push_back(form);
  }
  return 0;
}

// Stops at the first match. A status that is already bad on entry gives false at once, so false
// answers the question only while the status is 0.
bool HasFormWithCellKind(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t bits) {
  if (*status != 0 || formSet == nullptr) return false;
  ztfFormIterator iterator(status, formSet, 1, 1, 0, 0, ztfFormIterator::Conditions{});
  if (*status != 0) return false;
  for (ztfFormBase* each = iterator.First(); each != nullptr; each = iterator.Next())
    if (CarriesBits(ztfForm::AsForm(each), bits)) return true;
  return false;
}

// The form must be listed and the owner must have a document before the user is asked anything. A
// refusal gives 0 and the list is not touched here.
int RemoveFormFromList(ztfFormListOwner* owner, ztfFormBase* form) {
  if (owner == nullptr || form == nullptr) return 0;
  std::vector<ztfFormBase*>& list = owner->GetFormList();
  const auto listed = std::find(list.begin(), list.end(), form);
  ztfDocument* document = owner->GetListDocument();
  if (listed == list.end() || document == nullptr) return 0;
  auto* remover = dynamic_cast<zfmRemoveForm*>(document->GetTargets()->FindTarget("zfmRemoveForm"));
  if (remover == nullptr || !remover->RemoveFormAsk(form, 1, 0)) return 0;
  // The removal may have changed the list (a window of the form closing):
  // the form is looked up again.
  list.erase(std::remove(list.begin(), list.end(), form), list.end());
  return 1;
}
