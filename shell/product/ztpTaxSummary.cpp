/*
 * Makes the tax summary dialog for the target's document and a form.
 */
#include "shell/product/ztpTaxSummary.h"

#include "foundation/alloc.h"
#include "interviewui/navigation/ztrTaxSummaryDialog.h"
#include "returnmodel/model/ztfForm.h"

zafDialog* ztpTaxSummaryTarget::CreateTaxSummaryWindow(ztfFormBase* form) {
  zbsStatus status = 0;
  // release() leaves the dialog's lifetime to the caller.
  return zbs::New<ztrTaxSummaryDialog>(&status, GetDocument(), ztfForm::AsForm(form), ztrTaxSummaryDialog::kTemplate)
      .release();
}
