// The product's side of the interview's Import step: the document's TXF
// import ("zimImport") and its import from the finance programs
// ("SornellTarget").
#pragma once

#include "interviewui/steps/ztrImportScreens.h"

class ztpImportStepServices : public ztrImportStepServices {
 public:
  ztrImportSource* FindImportSource(ztfDocument* document) override;
  bool HasTxfImport(ztfDocument* document) override;
  ZBS_NODISCARD zbsStatus ImportTxf(ztfDocument* document, int source, bool quiet) override;
};
