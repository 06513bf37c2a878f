// zcmEFileCmd: the application's named target "zcmEFileCmd" for the
// electronic-filing commands of the menus and of the start-up messages. It
// files nothing itself: it decides whether a filing command is available
// and sends the user to the filing step's screen of the guided interview.
//
// What it needs of the return, the interview and the filing code comes
// through zcmEFileServices, which the product installs at start-up
// (zcmSetEFileServices). Without services every command is disabled and
// does nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;

// The filing services the target uses.
class zcmEFileServices {
 public:
  virtual ~zcmEFileServices() = default;
  // Whether the guided interview is active for the active form set.
  virtual bool IsInterviewActive() = 0;
  // The filing check of the active return's current form set.
  virtual bool CanFile() = 0;
  // The name of the return's main form set.
  virtual std::string GetMainFormSetName() = 0;
  // The return's filing status text (empty when absent).
  virtual std::string GetEFileStatusText() = 0;
  // The state of the reply stored under the key; false when the return has
  // no filing status or no reply under that key.
  virtual bool FindEFileReply(const std::string& key, std::uint32_t* state) = 0;
  // The names of the open return's form sets.
  virtual std::vector<std::string> GetFormSetNames() = 0;
  // When the return's filing status was stored; false when never.
  virtual bool GetEFileStatusTime(std::time_t* stored) = 0;
  // Shows the interview screen (through the interview's command base).
  virtual void GoToScreen(std::uint16_t screen) = 0;
};

// Installs the services (not owned); answers the previous ones.
zcmEFileServices* zcmSetEFileServices(zcmEFileServices* services);
zcmEFileServices* zcmGetEFileServices();

// True when more than 43200 seconds (12 hours) have passed, by the
// program's clock, since the filing status was stored.
bool IsEFileStatusStale(std::time_t stored);

namespace zcmEFile {
// Commands.
inline constexpr std::uint16_t kFileElectronically = 12001;
inline constexpr std::uint16_t kCheckStatus = 12002;
inline constexpr std::uint16_t kPrintFilingForms = 12003;
inline constexpr std::uint16_t kStartupStatusCheck = 12004;
inline constexpr std::uint16_t kShowStatus = 12005;
// The start-up message chain goes on with this command.
inline constexpr std::uint16_t kNextStartupMessage = 20027;
// Screens of the filing step.
inline constexpr std::uint16_t kStatusScreen = 10525;
inline constexpr std::uint16_t kFilingFormsByMainSet = 10529;
inline constexpr std::uint16_t kFilingFormsByStatus = 10531;
inline constexpr std::uint16_t kFilingScreen = 10538;
// Reply states.
inline constexpr std::uint32_t kStateFiled = 1;    // filed, not yet acknowledged
inline constexpr std::uint32_t kStatePending = 4;  // transmitted, not confirmed
// Texts of the product resources: the questions, and the buttons of 508.
inline constexpr std::uint16_t kFiledQuestion = 463;
inline constexpr std::uint16_t kRejectedQuestion = 508;
inline constexpr std::uint16_t kCancelButton = 305;
inline constexpr std::uint16_t kContinueButton = 307;
// The age of a filing status that is checked again.
inline constexpr std::time_t kStaleSeconds = 43200;
}  // namespace zcmEFile

class zcmEFileCmd : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zcmEFileCmd();

  // Set whenever the target sent the user to the status screen from the
  // start-up check or the print warning.
  std::uint16_t GetStatusShownFlag() const { return m_statusShown; }
  // The status screen cleared it when it ran the check asked for.
  void ClearStatusShownFlag() { m_statusShown = 0; }

  void OnFileElectronically();
  void OnUpdateFileElectronically(afxCmdUI* ui);
  void OnCheckStatus();
  void OnUpdateCheckStatus(afxCmdUI* ui);
  void OnPrintFilingForms();
  void OnUpdatePrintFilingForms(afxCmdUI* ui);
  void OnStartupStatusCheck();
  void OnShowStatus();

 protected:
  // Asks the question of the text id; true for the first button.
  virtual bool AskUser(std::uint16_t textId);

 private:
  bool InterviewActive() const;
  bool CanFile() const;
  // The screen the print command shows (0: none).
  std::uint16_t FilingFormsScreen() const;

  std::uint16_t m_statusShown = 0;
};
