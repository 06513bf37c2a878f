/*
 * Answers the filing transactions' questions about a tax document by passing them on to the
 * document, its return, its file or its return navigation; the filer's number and name come from
 * ztrFiling, which is not handed the document. The object holds a plain pointer and does not own
 * the document, so the document must outlive it. Where the document, its return or its navigation
 * is absent, the answer is an empty text, false, null or a status.
 */
#include "efile/filing/zefTaxDocumentFiling.h"

#include "efile/filing/status.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrFilingReturn.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafNamedTarget.h"

zrnTaxReturnNavigation* zefTaxDocumentFiling::Navigation(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

ztfTaxReturnBase* zefTaxDocumentFiling::GetReturn() {
  ztfFormSetBase* set = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  return set != nullptr ? set->GetReturn() : nullptr;
}

bool zefTaxDocumentFiling::IsFederalReturn() { return m_document != nullptr && m_document->IsFederalReturn(); }

std::string zefTaxDocumentFiling::GetMainFormSetName() {
  zrnTaxReturnNavigation* navigation = Navigation(m_document);
  std::string name;
  if (navigation == nullptr || navigation->GetMainFormSetName(&name) != 0) name.clear();
  return name;
}

std::string zefTaxDocumentFiling::GetCurrentFormSetName() {
  return m_document != nullptr ? m_document->GetCurrentFormSetName() : std::string();
}

std::string zefTaxDocumentFiling::GetPathName() {
  return m_document != nullptr ? m_document->GetPathName() : std::string();
}

zbsStatus zefTaxDocumentFiling::Save() {
  zafDocumentFiles* files = m_document != nullptr ? m_document->GetFileIO() : nullptr;
  if (files == nullptr) return zef::kNoReturn;
  zbsStatus status = 0;
  // A save may answer false and still leave the status at 0; kNoReturn then stands in, so that a
  // failed save is not taken for a good one.
  if (!files->Save(&status, m_document) && status == 0) status = zef::kNoReturn;
  return status;
}

ztfFormSetBase* zefTaxDocumentFiling::FindFormSet(zbsStatus* status, const std::string& name) {
  ztfTaxReturnBase* ret = GetReturn();
  if (ret != nullptr)
    if (ztfFormSetBase* found = ret->FindFormSet(name.c_str())) return found;
  // The navigation is used only when the return does not hold the form set yet. A form set found
  // above comes back with *status untouched, so the caller has to pass it in as 0.
  zrnTaxReturnNavigation* navigation = Navigation(m_document);
  if (navigation == nullptr) {
    *status = zef::kNoReturn;
    return nullptr;
  }
  return navigation->GoToReturn(status, name, false);
}

zbsStatus zefTaxDocumentFiling::QueryTaxpayerSsn(std::string* out) {
  zbsStatus status = 0;
  ztrFiling::ReadFilerIdentifier(&status, out);
  return status;
}

zbsStatus zefTaxDocumentFiling::QueryTaxpayerName(std::string* out) {
  zbsStatus status = 0;
  ztrFiling::ReadFilerName(&status, out);
  return status;
}

zbsStatus zefTaxDocumentFiling::GetFormSetTitle(const std::string& name, std::string* title) {
  title->clear();
  ztfTaxReturnBase* ret = GetReturn();
  ztfEngine* engine = ret != nullptr ? ret->GetEngine() : nullptr;
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  zfdFormDefSet* definition = library != nullptr ? library->FindForm(name.c_str()) : nullptr;
  // Any gap in the chain from return to engine to library to definition ends here, with the title
  // already emptied.
  if (definition == nullptr) return zef::kUnknownFormSet;
  zbsString text;
  definition->GetTitle(text);
  if (text.GetText() != nullptr) *title = text.GetText();
  return 0;
}
