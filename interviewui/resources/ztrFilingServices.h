// What the File && Print step and the filing steps need from the layers
// above the interview screens: the electronic-filing code's check of a
// filed return with its pre-check, the command objects of its filing
// screens, and the product's business-return test. The product installs
// the services at start-up; tests install a fake. Without services, or
// while electronic filing is not part of the program, the check answers
// zaf::kNotBuilt, no filing screen has a command object of its own (the
// filing-step host makes a plain ztrStepCmd) and no return is a business
// return.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"

class ztfDocument;
class ztrFilingStepHost;
class ztrNavItem;

// The answer of the filed-return check and its pre-check.
struct ztrFiledReturnResult {
  // 0: the check's result code decides; 1: forms of the return cannot be
  // filed (listed in forms); 2: the return cannot be filed at all.
  int kind = 0;
  std::vector<std::string> forms;
  // The check's result code (1-14) and its text.
  int result = 0;
  std::string text;
  // The filing service acknowledged the main return as accepted (it gave
  // the date it accepted it).
  bool accepted = false;
};

class ztrFilingServices {
 public:
  virtual ~ztrFilingServices() = default;
  // Checks the document's return, filed under the main form set's name,
  // and runs the filing workflow's pre-check over the check.
  ZBS_NODISCARD virtual zbsStatus CheckFiledReturn(ztfDocument* document, const std::string& mainName,
                                                   ztrFiledReturnResult* out) = 0;
  // The filing workflow's command object of the screen, or null when it
  // has none of its own (or no memory: *status says which).
  virtual ztrNavItem* CreateStepCommand(zbsStatus* status, ztrFilingStepHost* host, std::uint16_t screen) = 0;
  // Whether the document's current form set is a business return.
  virtual bool IsBusinessReturn(ztfDocument* document) = 0;
  // Whether the name is among those the return's latest filing sent (its
  // conversion list); a return that keeps no list answers true.
  virtual bool WasInLatestFiling(ztfDocument*, const std::string&) { return true; }
};

// Installs the services (not owned; null removes them); answers the
// previous ones.
ztrFilingServices* ztrSetFilingServices(ztrFilingServices* services);
ztrFilingServices* ztrGetFilingServices();
