/*
 * Builds the product's form views and equips them with their command targets. One table drives the
 * registration for both form windows and the interview's pane, which takes only the entries marked
 * for it. The itemize and edit-itemization targets put a question in front of the inherited
 * behaviour when imported data is linked, and both unlink through UnlinkImportData before they go
 * on.
 */
#include "shell/product/ztpFormView.h"

#include <string>

#include "formviews/zfmFormCommands.h"
#include "formviews/zfmMagnify.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweCopyChooser.h"
#include "formviews/zweErrorSummary.h"
#include "foundation/alloc.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "interviewui/resources/ztrFieldEditor.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpProductFactory.h"
#include "shell/product/ztpSupportingDetailsDialog.h"
#include "shell/product/ztpTaxApp.h"

namespace {

// The named targets of a form window in their routing order; the kinds
// still to be built leave their slot empty.
using ViewTargetMaker = zafNamedTarget* (*)(ztfDocument*, ztpFormView*);
struct ViewTargetSlot {
  const char* name;
  ViewTargetMaker make;
  bool inPane;  // the form pane's views carry it too
};
// Gives targets with different constructors one common signature, so that the table can hold plain
// function pointers. release() gives up ownership along with the pointer.
template <class T>
zafNamedTarget* OnView(ztfDocument*, ztpFormView* view) {
  zbsStatus status = 0;
  return zbs::New<T>(&status, view).release();
}
template <class T>
zafNamedTarget* OnDocument(ztfDocument* document, ztpFormView*) {
  zbsStatus status = 0;
  return zbs::New<T>(&status, document).release();
}
// This target takes both the view and the document, which neither template passes.
zafNamedTarget* MakeEditItemization(ztfDocument* document, ztpFormView* view) {
  zbsStatus status = 0;
  return zbs::New<ztpEditItemization>(&status, view, document).release();
}
// The order here is the order in which the targets are added, so moving a line changes the
// routing. A form window gets all nine, a pane the seven marked true.
constexpr ViewTargetSlot kFormWindowTargets[] = {
    {"zfmEditItemization", &MakeEditItemization, true},
    {"zfmCmdMagnifyForm", &OnView<zfmCmdMagnifyForm>, false},
    {"zfmCmdMagnifyAllForm", &OnDocument<zfmCmdMagnifyAllForm>, false},
    {"zfmCmdSelectField", &OnView<zfmCmdSelectField>, true},
    {"zfmCmdNextErrorField", &OnView<zfmCmdNextErrorField>, true},
    {"ztfFieldItemizeTarget", &OnView<ztfFieldItemizeTarget>, true},
    {"ztfFieldDelvixTarget", &OnView<ztfFieldDelvixTarget>, true},
    {"ztfFieldDynamicLinkTarget", &OnView<ztfFieldDynamicLinkTarget>, true},
    {"znvFastAccessMultipleCopyForm", &OnView<znvFastAccessMultipleCopyForm>, true},
};

// Stops at the first target that cannot be added and leaves the earlier ones on the view; the form
// pane deletes its view in that case.
zbsStatus RegisterTargets(ztfDocument* document, ztpFormView* view, bool pane) {
  if (view == nullptr) return zbs::kBadArgument;
  for (const ViewTargetSlot& slot : kFormWindowTargets) {
    if (pane && !slot.inPane) continue;
    if (zbsStatus s = view->GetTargets().AddTarget(slot.make(document, view)); s != 0) return s;
  }
  return 0;
}

}  // namespace

// ---- The product's form view -------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztpFormView, zweFormView)

std::unique_ptr<zweFieldEditorFactory> ztpFormView::CreateEditorFactory() {
  return zbs::New<ztrFieldEditContext>(nullptr, this);
}

// Other kinds, another application class, or a factory that makes no frame all end at the base's
// frame.
afxFrameWnd* ztpFormView::CreateFrame(int kind) {
  if (kind == 0) {
    auto* app = dynamic_cast<ztpTaxApp*>(afxGetApp());
    ztpProductFactory* factory = app != nullptr ? app->GetProductFactory() : nullptr;
    if (factory != nullptr)
      if (afxFrameWnd* frame = factory->CreateBackToInterviewFrame(this)) return frame;
  }
  return zweFormView::CreateFrame(kind);
}

zbsStatus ztpRegisterFormWindowTargets(ztfDocument* document, ztpFormView* view) {
  return RegisterTargets(document, view, false);
}

zbsStatus ztpRegisterFormPaneTargets(ztfDocument* document, ztpFormView* view) {
  return RegisterTargets(document, view, true);
}

// ---- The product's itemize target ----------------------------------------------------

int ztfFieldItemizeTarget::ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form,
                                          std::uint16_t field, std::uint16_t row) {
  // The base's check comes first, so an itemization refused there never costs the user the import
  // link.
  if (ztfFieldItemizeViewTarget::ConfirmItemize(flags, document, form, field, row) == 0) return 0;
  if ((flags & kFieldLinkedImport) == 0) return 1;
  // No is the default button, so pressing Enter keeps the link.
  zafMessageBox box(zafLoadText(kIdsItemizeLinkedData), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  // Field 0 is refused because UnlinkImportData takes it to mean the whole form, while the user
  // agreed to a single field.
  if (box.DoModal() != IDYES || form == nullptr || field == 0) return 0;
  // Agreement is not enough: if the unlinking fails, the answer is 0 and the value is not
  // itemized.
  return UnlinkImportData(document, form, field, row) == 0 ? 1 : 0;
}

void ztfFieldItemizeTarget::OpenSupportingDetails(ztfDocument* document, ztfForm* details) {
  ztpSupportingDetailsDialog dialog(document, details, kZweSupportingDetailsTemplate);
  (void)dialog.RunModal();
}

// ---- Finance-product data ---------------------------------------------------------------

zbsStatus UnlinkImportData(ztfDocument* document, ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (document == nullptr || form == nullptr) return zbs::kBadArgument;
  if (ztrImportServices::Get() == nullptr) return zaf::kNotBuilt;
  return ztrUnlinkImportedField(document, form, field, row);
}

void ztpEditItemization::RemoveDetails(ztfFormBase* details) {
  if (ConfirmRemoveItemization(GetDocument(), ztfForm::AsForm(details)) == 0) return;
  zfmEditItemization::RemoveDetails(details);
}

// A form without linked data goes on unasked. After a Yes the call below leaves out field and row,
// so the whole form is unlinked, and a failure there keeps the details.
int ConfirmRemoveItemization(ztfDocument* document, ztfForm* form) {
  if (form == nullptr || !HasLinkedImportData(form)) return 1;
  zafMessageBox box(zafLoadText(kIdsRemoveLinkedDetails), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  if (box.DoModal() != IDYES) return 0;
  return UnlinkImportData(document, form) == 0 ? 1 : 0;
}
