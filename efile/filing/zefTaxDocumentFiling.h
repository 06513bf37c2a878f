// The document being filed as the filing transactions see it, over a tax
// document of the program: its return and form sets (loaded through its
// return navigation without being made current), its file and its save,
// and the filer's identification number and name as the federal return's
// definition names them (ztrFiling).
#pragma once

#include <string>

#include "efile/filing/zefTransmissionManager.h"

class ztfDocument;
class zrnTaxReturnNavigation;

class zefTaxDocumentFiling : public zefFilingDocument {
 public:
  explicit zefTaxDocumentFiling(ztfDocument* document) : m_document(document) {}

  ztfTaxReturnBase* GetReturn() override;
  bool IsFederalReturn() override;
  std::string GetMainFormSetName() override;
  std::string GetCurrentFormSetName() override;
  std::string GetPathName() override;
  ZBS_NODISCARD zbsStatus Save() override;
  ztfFormSetBase* FindFormSet(zbsStatus* status, const std::string& name) override;
  ZBS_NODISCARD zbsStatus QueryTaxpayerSsn(std::string* out) override;
  ZBS_NODISCARD zbsStatus QueryTaxpayerName(std::string* out) override;
  ZBS_NODISCARD zbsStatus GetFormSetTitle(const std::string& name, std::string* title) override;

  // The document's return navigation, or null.
  static zrnTaxReturnNavigation* Navigation(ztfDocument* document);

 private:
  ztfDocument* m_document;
};
