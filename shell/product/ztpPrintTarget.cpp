/*
 * Supplies a return document's print target with its dialogs. The target hands a ztpPrintFactory
 * to its base class, whose print jobs get their printing and status dialogs from it; state returns
 * go to the interview's print step, with this target passed along.
 */
#include "shell/product/ztpPrintTarget.h"

#include "calc/zCalcQueue.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/zouPrintOutlineAccess.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/steps/ztrPrintStepCmd.h"
#include "printing/jobs/zrnStatePrintList.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztfIdleCalc.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zfl1040ZIPrintDll.h"
#include "printing/jobs/zflPrintDialog.h"
#include "printing/jobs/ztpPrintDialog.h"
#include "shell/framework/zafDialog.h"
#include "shell/product/ztpPrintStatus.h"

std::unique_ptr<zafDialog> ztpPrintFactory::CreatePrintDialog(zbsStatus* status, std::uint16_t templateId,
                                                              zflFormsPrintJob* job) {
  *status = 0;
  ztfDocument* document = job->GetDocument();
  if (templateId == kZflAllFormsPrintDialog) return zbs::New<zflSimplePrintDialog>(status, job->GetOptions(), document);
  std::unique_ptr<zflPrintDialog> dialog = zbs::New<ztpPrintDialog>(status, templateId, job->GetOptions(), document);
  if (dialog != nullptr && templateId == kZflPaperOr1040ZIPrintDialog) {
    // The library is opened only to ask whether the return is marked for 1040ZI. Its status is
    // then cleared, so a library that fails to open does not turn into a failed dialog.
    zfl1040ZIPrintDll library(status, job->GetFormSet(), 0, true);
    *status = 0;
    dialog->SetMarkedFor1040ZI(library.IsMarkedFor1040ZI(document));
  }
  return dialog;
}

std::unique_ptr<zflPrintStatusWindow> ztpPrintFactory::CreateStatusDialog(zbsStatus* status) {
  std::unique_ptr<zflPrintStatusWindow> dialog;
  *status = zbs::Try([&] {
    // The maker allocates with make_unique, which throws when memory runs out; Try turns that into
    // the status, and dialog stays null.
    dialog = ztpMakePrintStatusWindow(nullptr, kZflDocumentPrintStatusTemplate, kPrintStatusAnimation,
                                      kPrintStatusFrames);
  });
  return dialog;
}

ztpTaxDocumentPrintTarget::ztpTaxDocumentPrintTarget(ztfDocument* document)
    : zflTaxDocumentPrintTarget(std::make_unique<ztpPrintFactory>(), document) {}

zbsStatus ztpTaxDocumentPrintTarget::PrintStateReturns(ztfFormSetBase* restore, ztfDocument* document) {
  return ztrPrintStateReturnsOf(this, restore, document);
}
