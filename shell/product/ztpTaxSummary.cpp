#include "shell/product/ztpTaxSummary.h"

#include "foundation/alloc.h"
#include "interviewui/ztrTaxSummaryDialog.h"
#include "returnmodel/ztfForm.h"

zafDialog* ztpTaxSummaryTarget::CreateTaxSummaryWindow(ztfFormBase* form) {
  zbsStatus status = 0;
  return zbs::New<ztrTaxSummaryDialog>(&status, GetDocument(), ztfForm::AsForm(form), ztrTaxSummaryDialog::kTemplate)
      .release();
}
