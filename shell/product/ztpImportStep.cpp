/*
 * Reaches a document's two imports through its target list, looking them up by name on each call
 * and keeping no pointer.
 */
#include "shell/product/ztpImportStep.h"

#include "formviews/ztfDocument.h"
#include "import/zimImport.h"
#include "import/zimSornellTarget.h"
#include "shell/framework/status.h"

namespace {

// Null when the document, its list or the target is missing, or when the target is of another
// class.
zimImport* TxfImportOf(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zimImport*>(targets->FindTarget("zimImport")) : nullptr;
}

}  // namespace

ztrImportSource* ztpImportStepServices::FindImportSource(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zimSornellTarget*>(targets->FindTarget("SornellTarget")) : nullptr;
}

bool ztpImportStepServices::HasTxfImport(ztfDocument* document) { return TxfImportOf(document) != nullptr; }

zbsStatus ztpImportStepServices::ImportTxf(ztfDocument* document, int source, bool quiet) {
  zimImport* import = TxfImportOf(document);
  // Uses the same lookup as HasTxfImport, so a document without the import gets kNotBuilt.
  return import != nullptr ? import->ImportTxf(source, quiet) : zaf::kNotBuilt;
}
