// The filing steps' command objects. ztrStepCmd is the base of the filing
// workflow's screens (shown by the filing-step host): it has the print
// step's commands, next screens and Continue rule. ztrFilingCheckStepCmd
// serves the filing screen 10538: its Continue checks the filed return and
// from the result chooses the next screen, sets the return's e-file state
// and the host's pending step record, and tells the user why a return may
// not be filed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/zbsId8.h"
#include "interviewui/steps/ztrPrintStepCmd.h"

class ztfForm;
class ztfFormSetBase;
class ztrEntityEFPersistentObj;
class ztrFilingStepHost;
struct ztrFiledReturnResult;

class ztrStepCmd : public ztrPrintStepCmd {
 public:
  using ztrPrintStepCmd::ztrPrintStepCmd;
  // Whether the form set has the form of that name (copy 0) with a field
  // of that key; the form is left unlocked.
  static bool HasFormField(ztfFormSetBase* formSet, const char* formName, const char* fieldKey);
  // Whether copy 0 of the form in the form set holds an entry for the
  // field (a value, or an entry without one).
  static bool HasFieldEntry(ztfFormSetBase* formSet, const zbsId8& formKey, const zbsId8& fieldKey);
  // Whether the form holds a value (not a blank) in the field (row 0).
  static bool HasFieldValue(ztfForm* form, const zbsId8& fieldKey);
};

class ztrFilingCheckStepCmd : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kScreen = 10538;
  static constexpr std::uint16_t kCmdChecked = 21423;

  using ztrStepCmd::ztrStepCmd;
  // After Continue: the host's record is cleared and the filed return
  // checked; Back keeps the screen's back target.
  std::uint16_t GetNextTarget() override;
  // The screen that follows the check of the return (10501 when the check
  // cannot run).
  std::uint16_t CheckFilingEligibility(ztrEntityEFPersistentObj* entity);

 protected:
  void OnChecked();
  // Shows the message with the navigation library's caption; its answer
  // (-1 when it could not be shown).
  virtual int ShowMessage(const std::string& caption, const std::string& text);
  ztrFilingStepHost* GetFilingHost() const;
};

// The names joined for a message: ", " between them and " and " before the
// last of more than one.
std::string ztrJoinFormNames(const std::vector<std::string>& names);
