// The e-filing entity services as the interview tests install them: a
// federal return's document, and services over the active document that
// answer the filing replies the test gives (no filing status for any
// other return), say No and Cancel to every question and keep the
// commands posted to the main window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interview/ztrEntities.h"

namespace entitytest {

class FederalDocument : public ztrEntityDocument {
 public:
  explicit FederalDocument(ztfTaxReturnBase* ret) : m_return(ret) {}
  ztfTaxReturnBase* GetReturn() override { return m_return; }
  bool IsFederalReturn() override { return true; }
  std::string GetMainFormSetName() override { return "FED"; }
  std::string GetCurrentFormSetName() override { return "FED"; }

 private:
  ztfTaxReturnBase* m_return;
};

class EntityServices : public ztrEntityServices {
 public:
  ztrEntityDocument* GetActiveTaxDocument() override { return active; }
  std::int32_t FindEFileReply(zbsStatus* status, ztfTaxReturnBase*, const std::string& name) override {
    auto found = replies.find(name);
    if (found == replies.end()) {
      *status = ztr::kNoFilingStatus;
      return 0;
    }
    return found->second;
  }
  ztrAnswer AskYesNo(const std::string&) override { return ztrAnswer::kNo; }
  ztrAnswer AskContinueCheckCancel(const std::string&, const std::string (&)[3]) override {
    return ztrAnswer::kCancel;
  }
  void PostCommandToMainWnd(std::uint16_t command) override { posted.push_back(command); }

  ztrEntityDocument* active = nullptr;
  std::map<std::string, std::int32_t> replies;
  std::vector<std::uint16_t> posted;
};

}  // namespace entitytest
