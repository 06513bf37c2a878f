// The document being filed as the filing transactions see it, over a
// return the test or benchmark made: its federal form set "FED", a file
// path, a save that only counts, the taxpayer's number and name as given,
// and form-set titles from a table.
#pragma once

#include <map>
#include <string>

#include "efile/filing/status.h"
#include "efile/filing/zefTransmissionManager.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace testsupport {

class FilingDocument : public zefFilingDocument {
 public:
  explicit FilingDocument(ztfTaxReturnBase* r = nullptr) : ret(r) {}
  ztfTaxReturnBase* GetReturn() override { return ret; }
  bool IsFederalReturn() override { return true; }
  std::string GetMainFormSetName() override { return "FED"; }
  std::string GetCurrentFormSetName() override { return "FED"; }
  std::string GetPathName() override { return path; }
  zbsStatus Save() override {
    ++saves;
    return 0;
  }
  ztfFormSetBase* FindFormSet(zbsStatus* status, const std::string& name) override {
    ztfFormSetBase* found = ret->FindFormSet(name.c_str());
    if (found == nullptr) *status = zbs::kNotFound;
    return found;
  }
  zbsStatus QueryTaxpayerSsn(std::string* out) override {
    *out = ssn;
    return 0;
  }
  zbsStatus QueryTaxpayerName(std::string* out) override {
    *out = name;
    return 0;
  }
  zbsStatus GetFormSetTitle(const std::string& setName, std::string* title) override {
    const auto found = titles.find(setName);
    if (found == titles.end()) return zef::kUnknownFormSet;
    *title = found->second;
    return 0;
  }

  ztfTaxReturnBase* ret;
  std::string path;
  std::string ssn = "123-45-6789";
  std::string name = "ANN LEE";
  std::map<std::string, std::string> titles;
  int saves = 0;
};

}  // namespace testsupport
