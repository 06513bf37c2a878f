// The conversion engine's service to the transfer commands: the packages of
// a target definition as matches, the conversion of last year's return file
// into a form set and of a parent return's form set into its dependent one
// (both through the front end, zcvConversion), and the questions about
// return files: whether one holds a form set, its form-set index, and the
// file a converted return records it was transferred from (its zdxfPath
// record). Installed by the start-up installer.
#pragma once

#include "import/zcvConversionService.h"

class zcvEngineService : public zcvConversionService {
 public:
  static zcvEngineService& Get();

  ZBS_NODISCARD zbsStatus FindMatches(const std::string& source, const std::string& target, int mode,
                                      std::vector<zcvMatch>* matches) override;
  std::unique_ptr<zcvConversionTask> FromFile(zbsStatus* status, ztfFormSetBase* target, const zcvMatch& match,
                                          const std::string& path, int option) override;
  std::unique_ptr<zcvConversionTask> FromParent(zbsStatus* status, const zcvMatch& match, ztfFormSetBase* child,
                                            ztfFormSetBase* parent, int option) override;
  ZBS_NODISCARD zbsStatus FileHoldsSource(const zcvMatch& match, const std::string& path, bool* found) override;
  ZBS_NODISCARD zbsStatus ReadFormSets(const std::string& path, std::vector<zcvFileFormSet>* sets) override;
  ZBS_NODISCARD zbsStatus ReadTransferSource(const std::string& path, std::string* source) override;
};
