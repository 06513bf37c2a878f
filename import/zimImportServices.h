// The import engine's services as the program installs them at start-up:
// the TXF import and the removal of imported data for the File menu
// (zcvImportService), and the imported data the interview asks about
// before the user edits an imported field (ztrImportServices).
#pragma once

#include <memory>

#include "import/zcvImportService.h"
#include "interviewui/navigation/ztrImportedData.h"

class zimImportServices : public zcvImportService, public ztrImportServices {
 public:
  // --- zcvImportService
  std::unique_ptr<zcvTxfImportJob> ImportTxf(zbsStatus* status, ztfFormSetBase* mainSet, zbsFile* file) override;
  ZBS_NODISCARD zbsStatus RemoveImportedItems(ztfFormSetBase* mainSet) override;
  ZBS_NODISCARD zbsStatus RemoveImportedForms(ztfFormSetBase* mainSet) override;

  // --- ztrImportServices
  // The source kind the form set's import record names (0, 2 or 4).
  int HasImportedData(ztfFormSetBase* formSet) override;
  // A removal pass of the import kinds of the mode (every kind for 0).
  std::unique_ptr<ztrImportRemovalPass> CreateRemovalPass(ztfDocument* document, int mode) override;

  // The one object the program installs.
  static zimImportServices& Get();
};
