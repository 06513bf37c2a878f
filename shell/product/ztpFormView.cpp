#include "shell/product/ztpFormView.h"

#include <string>

#include "formviews/ztfDocument.h"
#include "formviews/zweCopyChooser.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/ztfForm.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "shell/product/ztpProductFactory.h"
#include "shell/product/ztpTaxApp.h"

namespace {

std::string Text(std::uint16_t id) {
  zbsStatus status = 0;
  zafResString text(&status, id);
  return status == 0 ? std::string(text.GetText()) : std::string();
}

// The named targets of a form window in their routing order; the kinds
// still to be built leave their slot empty.
using ViewTargetMaker = zafNamedTarget* (*)(ztfDocument*, ztpFormView*);
struct ViewTargetSlot {
  const char* name;
  ViewTargetMaker make;
};
zafNamedTarget* NotBuiltYet(ztfDocument*, ztpFormView*) { return nullptr; }
zafNamedTarget* MakeItemize(ztfDocument*, ztpFormView* view) { return new (std::nothrow) ztfFieldItemizeTarget(view); }
zafNamedTarget* MakeCopyCommands(ztfDocument*, ztpFormView* view) {
  return new (std::nothrow) znvFastAccessMultipleCopyForm(view);
}
constexpr ViewTargetSlot kFormWindowTargets[] = {
    {"zfmEditItemization", &NotBuiltYet},
    {"zfmCmdMagnifyForm", &NotBuiltYet},
    {"zfmCmdMagnifyAllForm", &NotBuiltYet},
    {"zfmCmdSelectField", &NotBuiltYet},
    {"zfmCmdNextErrorField", &NotBuiltYet},
    {"ztfFieldItemizeTarget", &MakeItemize},
    {"ztfFieldDelvixTarget", &NotBuiltYet},
    {"ztfFieldDynamicLinkTarget", &NotBuiltYet},
    {"znvFastAccessMultipleCopyForm", &MakeCopyCommands},
};

}  // namespace

// ---- The product's form view -------------------------------------------------------------

AFX_IMPLEMENT_DYNAMIC(ztpFormView, zweFormView)

afxFrameWnd* ztpFormView::CreateFrame(int kind) {
  if (kind == 0) {
    auto* app = dynamic_cast<ztpTaxApp*>(afxGetApp());
    ztpProductFactory* factory = app != nullptr ? app->GetProductFactory() : nullptr;
    if (factory != nullptr)
      if (afxFrameWnd* frame = factory->CreateBackToInterviewFrame(nullptr)) return frame;
  }
  return zweFormView::CreateFrame(kind);
}

zbsStatus ztpRegisterFormWindowTargets(ztfDocument* document, ztpFormView* view) {
  if (view == nullptr) return zbs::kBadArgument;
  for (const ViewTargetSlot& slot : kFormWindowTargets) {
    if (zbsStatus s = view->GetTargets().AddTarget(slot.make(document, view)); s != 0) return s;
  }
  return 0;
}

// ---- The product's itemize target ----------------------------------------------------

int ztfFieldItemizeTarget::ConfirmItemize(std::uint16_t flags, ztfDocument* document, ztfForm* form,
                                          std::uint16_t field, std::uint16_t row) {
  if (ztfFieldItemizeViewTarget::ConfirmItemize(flags, document, form, field, row) == 0) return 0;
  if ((flags & kFieldLinkedImport) == 0) return 1;
  zafMessageBox box(Text(kIdsItemizeLinkedData), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  if (box.DoModal() != IDYES || form == nullptr || field == 0) return 0;
  return UnlinkImportData(form, field, row) == 0 ? 1 : 0;
}

// ---- Finance-product data ---------------------------------------------------------------

zbsStatus UnlinkImportData(ztfForm* form, std::uint16_t, std::uint16_t) {
  if (form == nullptr) return zbs::kBadArgument;
  return zaf::kNotBuilt;
}

int ConfirmRemoveItemization(ztfForm* form) {
  if (form == nullptr || !HasLinkedImportData(form)) return 1;
  zafMessageBox box(Text(kIdsRemoveLinkedDetails), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  if (box.DoModal() != IDYES) return 0;
  return UnlinkImportData(form) == 0 ? 1 : 0;
}

