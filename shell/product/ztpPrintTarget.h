// The product's print target of a return document and its print factory:
// the document's output device, printing dialogs, abort handler and
// printing status dialog ("Printing Form(s)").
#pragma once

#include <memory>

#include "printing/jobs/zflFormsPrintJob.h"

class ztpPrintFactory : public zflPrintFactory {
 public:
  // The printing dialog of the template over the job's options: the plain
  // one for 12007, else the paper (12003) or paper-or-1040ZI (12004) one,
  // which opens on 1040ZI for a return marked for it.
  std::unique_ptr<zafDialog> CreatePrintDialog(zbsStatus* status, std::uint16_t templateId,
                                               zflFormsPrintJob* job) override;
  // Template 10005, animation 8000 of six frames, no parent.
  std::unique_ptr<zflPrintStatusWindow> CreateStatusDialog(zbsStatus* status) override;
};

class ztpTaxDocumentPrintTarget : public zflTaxDocumentPrintTarget {
 public:
  explicit ztpTaxDocumentPrintTarget(ztfDocument* document);

  // Prints the return's state returns one after the other, each made the
  // document's current form set by the document's return navigation and
  // printed as a list of its forms; a state the return does not hold is
  // skipped. Then the job's form set is the one to restore. The first
  // failing step's status.
  ZBS_NODISCARD zbsStatus PrintStateReturns(ztfFormSetBase* restore, ztfDocument* document);
  using zflTaxDocumentPrintTarget::PrintStateReturns;
};
