// The product's side of the interview's Import step: the document's TXF
// import ("zimImport"). The finance products' import target
// ("SornellTarget") is not part of this program yet, so no document has
// one and the Import step offers only the TXF import and the interview.
#pragma once

#include "interviewui/steps/ztrImportScreens.h"

class ztpImportStepServices : public ztrImportStepServices {
 public:
  ztrImportSource* FindImportSource(ztfDocument* document) override;
  bool HasTxfImport(ztfDocument* document) override;
  ZBS_NODISCARD zbsStatus ImportTxf(ztfDocument* document, int source, bool quiet) override;
};
