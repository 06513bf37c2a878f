// The screens of the State step: the start (10601-10603), the state-product
// order page (10604/10605), the list of the return's state returns (10606),
// the done and next screens (10607/10608), the state forms (10611) and the
// state update (10613). The state returns are those the form library
// offers for the main return (the return navigation's state list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interviewui/steps/ztrReviewScreens.h"

class zfdFormDefBase;

namespace ztrSteps {
inline constexpr std::uint16_t kStateTopic = 10607;
inline constexpr std::uint16_t kStateInterviewTopicA = 10610;
inline constexpr std::uint16_t kStateInterviewTopicB = 10612;
inline constexpr std::uint16_t kContinueToStates = 21361;
inline constexpr std::uint16_t kStateList = 21363;
inline constexpr std::uint16_t kOtherStates = 21362;
inline constexpr std::uint16_t kOrderStates = 21151;
// Screens the State step leads to.
inline constexpr std::uint16_t kScreenStateInterview = 93;
inline constexpr std::uint16_t kScreenStateReview = 94;
inline constexpr std::uint16_t kScreenFilePrint = 10501;
inline constexpr std::uint16_t kScreenStateOrder = 10604;
inline constexpr std::uint16_t kScreenStateList = 10606;
inline constexpr std::uint16_t kScreenStateForms = 10611;
// The state-product order page: [OnLine] "State", else text 11465.
inline constexpr std::uint16_t kIdsStateOrderAddress = 11465;
}  // namespace ztrSteps

// The State step's screens share the state returns of the main return.
class ztrStateScreenCmd : public ztrStepScreenCmd {
 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;
  // The state-return definitions of the main return (empty when there is
  // none or they cannot be listed).
  std::vector<zfdFormDefBase*> ListStateReturns() const;
  // Opens the state return: its interview (93) when its definition offers
  // one, after marking its interview topics; else its forms screen (10611).
  void SelectStateReturn(const std::string& name);
};

// 10601-10603: 21361 goes on to the state returns; Back also marks the
// State topic; the view's Continue stays off.
class ztrStateStartScreenCmd : public ztrStateScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  void GoBack() override;
  bool IsContinueEnabled() override { return false; }
  // None: the order screen; one: that state; more: the list.
  void ContinueToStates();
};

// 10604/10605: 21151 opens the page where state products are ordered.
class ztrStateOrderScreenCmd : public ztrStateScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  void GoBack() override;
  // The order page's address.
  static std::string GetOrderAddress();
  // Opens the order page in the system's browser, under the wait cursor;
  // only a web address (http or https) is opened.
  static void OpenOrderPage();

 protected:
  void OnOrderStates() { OpenOrderPage(); }
};

// 10606: list 21363 of the state returns; 21070 or a double click opens the
// selected one (none selected: the order screen).
class ztrStateListScreenCmd : public ztrStateStartScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStateStartScreenCmd::ztrStateStartScreenCmd;
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  void IssueDefaultCommand() override;
  // The remembered selection (-1: none) and the listed states.
  int GetSelected() const { return m_selected; }
  const std::vector<zfdFormDefBase*>& GetStates() const { return m_states; }

 protected:
  void OnSelChange();
  void OnDoubleClick() { IssueDefaultCommand(); }

  std::vector<zfdFormDefBase*> m_states;
  int m_selected = -1;
};

// 10607: Continue goes to File && Print, or back to the list when the
// return has more than one state return.
class ztrStateDoneScreenCmd : public ztrStateScreenCmd {
 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  void IssueDefaultCommand() override;
};

// 10608: Continue goes to File && Print; 21362 to the list.
class ztrStateNextScreenCmd : public ztrStateScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  void IssueDefaultCommand() override;

 protected:
  void OnOtherStates();
};

// 10611: Continue keeps 10607 as the return's resume screen and leaves the
// interview for the state return's forms.
class ztrStateFormsScreenCmd : public ztrStateScreenCmd {
 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  void IssueDefaultCommand() override;
};

// 10613: 21152 downloads updates; Continue goes to the state review (94)
// when the current return's definition asks for it, else to 10607.
class ztrStateUpdateScreenCmd : public ztrStateScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStateScreenCmd::ztrStateScreenCmd;
  std::uint16_t GetNextTarget() override;

 protected:
  void OnDownloadUpdates() { PostMainCommand(ztrSteps::kCmdDownloadUpdates); }
};
