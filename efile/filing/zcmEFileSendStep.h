// The send screen of the filing step (10523): the returns that can be
// filed now, as choices of list 21414 (the federal return with a state
// return, the federal return alone, a state return alone), the choice kept
// as the return's e-file state, and Send (21392), which files the chosen
// returns with the filing server: the confirmation, saving the return, the
// volume check, validation and submission, the first replies stored, the
// filed states, the return saved again and its filed copy kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/steps/ztrStepCmd.h"

class zefFilingDocument;

class zcmEFileSendStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kList = 21414;
  static constexpr std::uint16_t kCmdSend = 21392;
  // Texts of the product module: the steps' titles (504 checking, 505
  // sending), the confirmation before saving, the pending submission
  // (509, 510), the missing state (538-541), no choice (542, 543).
  static constexpr std::uint16_t kIdsConfirm = 459;
  static constexpr std::uint16_t kIdsTitleCheck = 504;
  static constexpr std::uint16_t kIdsTitleSend = 505;
  static constexpr std::uint16_t kIdsPending1 = 509;
  static constexpr std::uint16_t kIdsPending2 = 510;
  static constexpr std::uint16_t kIdsMissingCaption = 538;
  static constexpr std::uint16_t kIdsMissing1 = 539;
  static constexpr std::uint16_t kIdsMissing2 = 540;
  static constexpr std::uint16_t kIdsMissing3 = 541;
  static constexpr std::uint16_t kIdsNoChoiceCaption = 542;
  static constexpr std::uint16_t kIdsNoChoice = 543;
  // The program's button texts of the pending question.
  static constexpr std::uint16_t kIdsCancel = 305;
  static constexpr std::uint16_t kIdsCheckStatus = 306;

  // One choice of the list: ztrFilingStepRecord's kinds (1 both, 2 the
  // federal return only, 3 the state return only), the names and the text.
  struct Choice {
    std::uint32_t kind = 0;
    std::string federal;
    std::string state;
    std::string text;
  };

  using ztrStepCmd::ztrStepCmd;
  // The layout, then the choices.
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  // After Send: the filed list (10539).
  std::uint16_t GetNextTarget() override;
  bool IsContinueEnabled() override { return false; }

  // The choices of the document's return: with the federal return (when it
  // may be filed) each state return that may be filed, the federal return
  // alone, then each state return alone (not those filed only with the
  // federal return).
  ZBS_NODISCARD static zbsStatus ListChoices(zefFilingDocument& document, std::vector<Choice>* out);
  // Fills the list and selects the choice the return keeps.
  ZBS_NODISCARD zbsStatus FillChoices();
  const std::vector<Choice>& GetChoices() const { return m_choices; }
  // Keeps the selected choice as the return's e-file state; tells the user
  // when the chosen state return is not in the return.
  void OnChoiceChanged();
  // Files the chosen returns (command 21392).
  void Send();

  // The filing command over a document: 0 when it stopped or filed, or the
  // screen to show after it (the status screen); *filed when the server
  // took the return.
  static std::uint16_t FileReturn(zefFilingDocument& document, bool* filed);

 protected:
  std::vector<Choice> m_choices;
};
