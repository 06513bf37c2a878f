// The product's tax summary command: the summary opens in the interview
// layer's summary window (ztrTaxSummaryDialog).
#pragma once

#include "formviews/ztfDocumentTargets.h"

class ztpTaxSummaryTarget : public ztfTaxSummaryTarget {
 public:
  explicit ztpTaxSummaryTarget(ztfDocument* document) : ztfTaxSummaryTarget(document) {}
  zafDialog* CreateTaxSummaryWindow(ztfFormBase* form) override;
};
