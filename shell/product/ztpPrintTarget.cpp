#include "shell/product/ztpPrintTarget.h"

#include "foundation/alloc.h"
#include "printing/device/zflPrintSession.h"
#include "shell/framework/status.h"
#include "shell/framework/zafDialog.h"
#include "shell/product/ztpPrintStatus.h"

std::unique_ptr<zafDialog> ztpPrintFactory::CreatePrintDialog(zbsStatus* status, std::uint16_t, zflFormsPrintJob*) {
  *status = zaf::kNotBuilt;
  return nullptr;
}

std::unique_ptr<zflPrintStatusWindow> ztpPrintFactory::CreateStatusDialog(zbsStatus* status) {
  *status = 0;
  std::unique_ptr<zflPrintStatusWindow> dialog;
  try {
    dialog = ztpMakePrintStatusWindow(nullptr, kZflDocumentPrintStatusTemplate, kPrintStatusAnimation,
                                      kPrintStatusFrames);
  } catch (const std::bad_alloc&) {
    *status = zbs::kNoMemory;
  }
  return dialog;
}

ztpTaxDocumentPrintTarget::ztpTaxDocumentPrintTarget(ztfDocument* document)
    : zflTaxDocumentPrintTarget(std::make_unique<ztpPrintFactory>(), document) {}
