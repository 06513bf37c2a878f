/*
 * Removes a supporting-details list on request and guards the imported data behind it.
 * GetDetailsParentField finds the parent field the list belongs to, and both the flag test and the
 * unlinking start from its answer. OnProductRemove asks its questions in turn, and a refusal at
 * either one leaves the dialog open with nothing marked for removal. The link is undone inside the
 * second question, before the removal is marked.
 */
#include "shell/product/ztpSupportingDetailsDialog.h"

#include "formlib/zfdFormDef.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpFormView.h"

namespace {
// A parent form of this definition flag itemizes its current field.
constexpr std::int32_t kAllocatingParent = 0x4;
constexpr std::uint16_t kImportedField = 0x80;
// Yes and No with the exclamation icon, No the default.
constexpr std::uint32_t kImportedRemovalStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
}  // namespace

// The three outputs are written even on failure: a null parent, or field 0, is what makes the
// answer false.
bool GetDetailsParentField(ztfForm* details, ztfDocument* document, ztfForm** parent, std::uint16_t* field,
                           std::uint16_t* row) {
  *parent = details != nullptr ? ztfForm::AsForm(details->GetParent()) : nullptr;
  *field = 0;
  *row = 0;
  if (*parent == nullptr) return false;
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  const zfdFormDef* definition = (*parent)->GetDefinition();
  if (targets != nullptr && targets->FindTarget(ztfAllocationCmdTarget::kName) != nullptr && definition != nullptr &&
      definition->HasFlag(kAllocatingParent)) {
    // A nonzero status means there is no usable current field, so a number left by the failed call
    // is cleared.
    if ((*parent)->GetCurrentField(field, row) != 0) *field = 0;
  } else {
    *field = details->GetParentField();
    *row = details->GetParentRow();
  }
  return *field != 0;
}

// Returns 0 as well when no field is found or the parent cannot be locked, which
// IsDetailsFieldImported reads as not imported.
std::uint16_t GetDetailsParentFieldFlags(ztfForm* details, ztfDocument* document) {
  ztfForm* parent = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (!GetDetailsParentField(details, document, &parent, &field, &row)) return 0;
  if (parent->Lock() != 0) return 0;
  zbsStatus status = 0;
  ztfField* entry = parent->GetField(&status, field, row, true);
  // The flags are copied while the form is still locked, so the entry is not touched after Unlock.
  const std::uint16_t flags = entry != nullptr && status == 0 ? entry->GetFlags() : 0;
  (void)parent->Unlock();  // the flags were read
  return flags;
}

bool IsDetailsFieldImported(ztfForm* details, ztfDocument* document) {
  // Other bits do not matter: 0x84 counts as imported, 0x04 does not.
  return (GetDetailsParentFieldFlags(details, document) & kImportedField) != 0;
}

bool UnlinkDetailsParentField(ztfForm* details, ztfDocument* document) {
  ztfForm* parent = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (document == nullptr || !GetDetailsParentField(details, document, &parent, &field, &row)) return false;
  return UnlinkImportData(document, parent, field, row) == 0;
}

AFX_BEGIN_MESSAGE_MAP(ztpSupportingDetailsDialog, zweSupportingDetailsDialog)
AFX_ON_BN_CLICKED(zweDetailsIds::kRemove, OnProductRemove)
AFX_END_MESSAGE_MAP()

zweFormView* ztpSupportingDetailsDialog::CreateTable(RECT* area) {
  if (m_form == nullptr) return nullptr;
  zwePageViewSettings page;
  zweFormViewSettings settings;
  GetListSettings(&page, &settings);
  // Set after GetListSettings, which fills in page and could otherwise overwrite it.
  page.horizontalScroll = true;
  zbsStatus status = 0;
  return PlaceView(zbs::New<ztpFormView>(&status, m_document, m_form, page, settings).release(), page,
                   area, kZtpDetailsTableId);
}

bool ztpSupportingDetailsDialog::ConfirmImportedRemoval(ztfForm* form, std::uint16_t textId, std::uint32_t style) {
  zafMessageBox box(zafLoadText(textId), style);
  // Yes to any other text still answers false, and nothing is unlinked.
  if (box.DoModal(this) != IDYES || textId != kIdsRemoveLinkedDetails) return false;
  return UnlinkDetailsParentField(form, m_document);
}

void ztpSupportingDetailsDialog::OnProductRemove() {
  zafMessageBox box(zafLoadText(kIdsRemoveDetails), MB_OKCANCEL | MB_ICONINFORMATION);
  if (box.DoModal(this) != IDOK) return;
  // The second question comes up only for imported data. No, or an unlink that fails, returns here
  // before m_remove is set.
  if (IsDetailsFieldImported(m_form, m_document) &&
      !ConfirmImportedRemoval(m_form, kIdsRemoveLinkedDetails, kImportedRemovalStyle))
    return;
  // Marked before OnOK, so that whatever runs on closing already sees the request.
  m_remove = 1;
  OnOK();
}
