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
class ztfFormSetBase;

class zcmEFileSendStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kList = 21414;
  static constexpr std::uint16_t kCmdSend = 21392;
  // Texts of the product module: the steps' titles (504 checking, 505
  // sending), the confirmation before saving, the pending submission
  // (509, 510), the missing state (538-541), no choice (542, 543), the
  // "File Federal Only" question (its caption 525, lead 526, then by the
  // count of joined states 552-554, 555, 556-558, 559 or 560, and 561).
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
  static constexpr std::uint16_t kIdsFederalOnlyCaption = 525;
  static constexpr std::uint16_t kIdsFederalOnlyLead = 526;
  static constexpr std::uint16_t kIdsJoinedOne = 552;
  static constexpr std::uint16_t kIdsJoinedTwo = 553;
  static constexpr std::uint16_t kIdsJoinedMany = 554;
  static constexpr std::uint16_t kIdsFederalAloneNow = 555;
  static constexpr std::uint16_t kIdsMailOne = 556;
  static constexpr std::uint16_t kIdsMailTwo = 557;
  static constexpr std::uint16_t kIdsMailMany = 558;
  static constexpr std::uint16_t kIdsAskOne = 559;
  static constexpr std::uint16_t kIdsAskMany = 560;
  static constexpr std::uint16_t kIdsGoBack = 561;
  // The program's button texts of the pending question.
  static constexpr std::uint16_t kIdsCancel = 305;
  static constexpr std::uint16_t kIdsCheckStatus = 306;
  // The question when the returns to file still have errors (product
  // module), its buttons (the program's), and the Review step's screen it
  // may lead to.
  static constexpr std::uint16_t kIdsReviewFirst = 589;
  static constexpr std::uint16_t kIdsReviewCaption = 590;
  static constexpr std::uint16_t kIdsReviewErrors = 1300;
  static constexpr std::uint16_t kIdsFileAnyway = 1301;
  static constexpr std::uint16_t kReviewScreen = 10401;
  // The program's button texts of the "File Federal Only" question.
  static constexpr std::uint16_t kIdsNo = 1298;
  static constexpr std::uint16_t kIdsYesFederalOnly = 1299;

  // One choice of the list: ztrFilingStepRecord's kinds (1 both, 2 the
  // federal return only, 3 the state return only), the names and the text.
  struct Choice {
    std::uint32_t kind = 0;
    std::string federal;
    std::string state;
    std::string text;
    bool withFederalOnly = false;  // a state return filed only with the federal return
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
  // when the chosen state return is not in the return: zef::kUnknownFormSet
  // (539) when the form library has no definition of it either.
  void OnChoiceChanged();
  ZBS_NODISCARD zbsStatus ChoiceChanged();
  // Files the chosen returns (command 21392).
  void Send();

  // The "File Federal Only" question naming the joined states' titles:
  // one, two, or (any other count) none.
  static std::string FederalOnlyQuestion(const std::vector<std::string>& joined);
  // Whether the federal return alone may go: asks the question when the
  // library has a state return filed only with the federal return.
  static bool ConfirmFederalOnly(zefFilingDocument& document);

  // The review before the named returns are filed: pending calculations
  // finish, the progress callback (position, range) follows the returns,
  // and the errors their forms' checks found are counted. True to file;
  // with errors the user chooses: "File Anyway" files, "Review Errors"
  // stops with the Review step's screen in *followUp, a closed question
  // stops with none.
  static bool RunFilingReview(zefFilingDocument& document, const std::vector<std::string>& names,
                              void (*progress)(std::uint32_t, std::uint32_t),
                              std::uint16_t (*countErrors)(ztfFormSetBase*), std::uint16_t* followUp);

  // The filing command over a document: 0 when it stopped or filed, or the
  // screen to show after it (the status screen); *filed when the server
  // took the return.
  static std::uint16_t FileReturn(zefFilingDocument& document, bool* filed);

 protected:
  std::vector<Choice> m_choices;
};
