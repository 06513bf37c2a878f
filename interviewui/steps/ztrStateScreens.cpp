/*
 * Drives the State step from the list of state returns that the form library offers for the main
 * return. The screens ask for that list afresh when they need it, and its size decides the way on:
 * none leads to the order screen, one opens that state directly, and more lead to the list screen.
 * Opening a state goes by name through one shared routine, which picks its interview or its forms
 * screen. The list screen alone keeps its copy of the states, because its list box lines refer to
 * them by index.
 */
#include "interviewui/steps/ztrStateScreens.h"

#include <strings.h>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafIniSetting.h"

namespace {

// Null when the document, its target list or the target itself is missing. The cast also gives
// null when the target found under that name is of another type, so callers need just one test.
zrnTaxReturnNavigation* FindNavigation(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

// A definition without a title text is shown by its name, so a list line does not come out blank
// for want of a title.
std::string TitleOf(zfdFormDefBase* definition) {
  zbsString title;
  definition->GetTitle(title);
  if (title.GetLength() == 0 || title.GetText() == nullptr) return definition->GetName();
  return title.GetText();
}

}  // namespace

// ---- ztrStateScreenCmd --------------------------------------------------------------------

std::vector<zfdFormDefBase*> ztrStateScreenCmd::ListStateReturns() const {
  std::vector<zfdFormDefBase*> states;
  zrnTaxReturnNavigation* navigation = FindNavigation(ztrActiveTaxDocument());
  const std::string main = GetMainFormSetName();
  // The calls stand in this order because LoadStateList needs both a navigation and a main form
  // set name. A failed load may have filled part of the list, so it is cleared: callers see a full
  // list or an empty one and cannot tell a failure from a return without states.
  if (navigation == nullptr || main.empty() || navigation->LoadStateList(main, &states) != 0) states.clear();
  return states;
}

// The name is looked up again in a fresh list, ignoring case. A name that is not in the list is
// not refused: it goes to the forms screen, like a state whose interview is not active.
void ztrStateScreenCmd::SelectStateReturn(const std::string& name) {
  const zfdFormDefBase* definition = nullptr;
  for (zfdFormDefBase* state : ListStateReturns())
    if (strcasecmp(state->GetName(), name.c_str()) == 0) definition = state;
  if (definition != nullptr && IsInterviewActive(definition)) {
    // Both interview topics are marked for this state's name before the screen is shown; the forms
    // path marks neither.
    SetItemsState(1, ztrSteps::kStateInterviewTopicA, name.c_str());
    SetItemsState(1, ztrSteps::kStateInterviewTopicB, name.c_str());
    ShowScreenFor(ztrSteps::kScreenStateInterview, name);
    return;
  }
  ShowScreenFor(ztrSteps::kScreenStateForms, name);
}

// ---- ztrStateStartScreenCmd ---------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrStateStartScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kContinueToStates, ContinueToStates)
AFX_END_MESSAGE_MAP()

void ztrStateStartScreenCmd::GoBack() {
  // The base class steps back first, and the State topic is marked afterwards, with no return
  // name.
  ztrStateScreenCmd::GoBack();
  SetItemsState(1, ztrSteps::kStateTopic, nullptr);
}

void ztrStateStartScreenCmd::ContinueToStates() {
  const std::vector<zfdFormDefBase*> states = ListStateReturns();
  if (states.empty()) {
    ShowScreenFor(ztrSteps::kScreenStateOrder, GetMainFormSetName());
  } else if (states.size() == 1) {
    // With a single state there is nothing to choose, so the list screen is passed over. The
    // current items are marked here because SelectStateReturn marks just the interview topics.
    SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
    SelectStateReturn(states.front()->GetName());
  } else {
    ShowScreenFor(ztrSteps::kScreenStateList, GetMainFormSetName());
  }
}

// ---- ztrStateOrderScreenCmd ---------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrStateOrderScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kOrderStates, OnOrderStates)
AFX_END_MESSAGE_MAP()

void ztrStateOrderScreenCmd::GoBack() {
  ztrStateScreenCmd::GoBack();
  SetItemsState(1, ztrSteps::kStateTopic, nullptr);
}

std::string ztrStateOrderScreenCmd::GetOrderAddress() {
  // The setting is read at each call, with text 11465 as its default. The result is an empty
  // string when neither gives a text, and OpenOrderPage then opens nothing.
  zafIniSetting address("", "OnLine", "State", ztrSteps::kIdsStateOrderAddress);
  return address.GetLength() != 0 ? std::string(address.GetText()) : std::string();
}

// Only web addresses are opened, and only by the system's browser.
void ztrStateOrderScreenCmd::OpenOrderPage() {
  afxWinApp* app = afxGetApp();
  if (app != nullptr) app->BeginWaitCursor();
  const std::string address = GetOrderAddress();
  if (strncasecmp(address.c_str(), "http://", 7) == 0 || strncasecmp(address.c_str(), "https://", 8) == 0)
    (void)wsOpenUrl(address.c_str());
  if (app != nullptr) app->EndWaitCursor();
}

// ---- ztrStateListScreenCmd ----------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrStateListScreenCmd, ztrStateStartScreenCmd)
AFX_ON_CONTROL(LBN_SELCHANGE, ztrSteps::kStateList, OnSelChange)
AFX_ON_CONTROL(LBN_DBLCLK, ztrSteps::kStateList, OnDoubleClick)
AFX_END_MESSAGE_MAP()

zbsStatus ztrStateListScreenCmd::LoadLayout() {
  if (zbsStatus status = ztrStateStartScreenCmd::LoadLayout(); status != 0) return status;
  HWND list = FindControl(ztrSteps::kStateList);
  // A layout without the list still counts as loaded. m_states then stays as it was and m_selected
  // keeps its -1, so the default command leads to the order screen.
  if (list == nullptr) return 0;
  m_states = ListStateReturns();
  std::vector<zfdFormDefSet*> present;
  ztfDocument* document = ztrActiveTaxDocument();
  // A failed collection is treated as a return holding no state, which affects just the line
  // selected at first and not which states are listed.
  if (document == nullptr || !document->CollectFormSetDefinitions(&present, 2)) present.clear();
  ::SendMessage(list, WM_SETREDRAW, FALSE, 0);
  int first = -1;
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    const std::string title = TitleOf(m_states[i]);
    const LRESULT row = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
    // A negative row means the list box took no line. The state stays in m_states, so the indexes
    // stored with the other lines remain right.
    if (row < 0) continue;
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
    bool inReturn = false;
    for (zfdFormDefSet* definition : present)
      if (strcasecmp(definition->GetName(), m_states[i]->GetName()) == 0) inReturn = true;
    // Keeps the row given to the first state, in m_states order, that the return does not hold
    // yet. If the first of three is already in the return and the second is not, the second's row
    // is kept.
    if (!inReturn && first < 0) first = static_cast<int>(row);
  }
  // When the return already holds the listed states, the top line is selected instead.
  if (first < 0 && !m_states.empty()) first = 0;
  if (first >= 0) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(first), 0);
  ::SendMessage(list, WM_SETREDRAW, TRUE, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so m_selected has to be brought up to date by hand here.
  OnSelChange();
  return 0;
}

void ztrStateListScreenCmd::OnSelChange() {
  // Cleared first, so that each early return below leaves "none selected" and not the previous
  // choice.
  m_selected = -1;
  HWND list = FindControl(ztrSteps::kStateList);
  if (list == nullptr) return;
  const LRESULT row = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  const LRESULT data = ::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  // The item data is an index into m_states, not a row number. The range test also rejects LB_ERR
  // (-1), which lets IssueDefaultCommand index m_states with no test beyond the one for a negative
  // value.
  if (data >= 0 && static_cast<std::size_t>(data) < m_states.size()) m_selected = static_cast<int>(data);
}

void ztrStateListScreenCmd::IssueDefaultCommand() {
  if (m_selected < 0) {
    ShowScreenFor(ztrSteps::kScreenStateOrder, GetMainFormSetName());
    return;
  }
  SelectStateReturn(m_states[static_cast<std::size_t>(m_selected)]->GetName());
}

// ---- ztrStateDoneScreenCmd, ztrStateNextScreenCmd -----------------------------------------

void ztrStateDoneScreenCmd::IssueDefaultCommand() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetItemsState(1, ztrSteps::kStateTopic, nullptr);
  // Counts the states offered, not those finished: 0 or 1 leads to 10501, 2 or more back to the
  // list 10606.
  const std::uint16_t next = ListStateReturns().size() < 2 ? ztrSteps::kScreenFilePrint : ztrSteps::kScreenStateList;
  ShowScreenFor(next, GetMainFormSetName());
}

AFX_BEGIN_MESSAGE_MAP(ztrStateNextScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kOtherStates, OnOtherStates)
AFX_END_MESSAGE_MAP()

void ztrStateNextScreenCmd::IssueDefaultCommand() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetItemsState(1, ztrSteps::kStateTopic, nullptr);
  ShowScreenFor(ztrSteps::kScreenFilePrint, GetMainFormSetName());
}

// Unlike Continue, this leaves the State topic unmarked, since the user is going on to another
// state.
void ztrStateNextScreenCmd::OnOtherStates() {
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  ShowScreenFor(ztrSteps::kScreenStateList, GetMainFormSetName());
}

// ---- ztrStateFormsScreenCmd ---------------------------------------------------------------

void ztrStateFormsScreenCmd::IssueDefaultCommand() {
  ztfDocument* document = ztrActiveTaxDocument();
  // The place is kept under the current form set's name, or an empty one when there is no form
  // set.
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (document != nullptr)
    // a place not kept resumes at the start
    (void)SetInterviewScreen(ztrSteps::kStateTopic, formSet != nullptr ? formSet->GetName() : "",
                             document);  // the forms open all the same
  // Posted even without a document or when the place could not be kept.
  PostMainCommand(ztr::kCmdLeaveInterview);
}

// ---- ztrStateUpdateScreenCmd --------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrStateUpdateScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kDownloadUpdates, OnDownloadUpdates)
AFX_END_MESSAGE_MAP()

std::uint16_t ztrStateUpdateScreenCmd::GetNextTarget() {
  if (IsCompleted() && GetLastCommand() == kCmdContinue) {
    ztfDocument* document = ztrActiveTaxDocument();
    ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
    const zfdFormDefBase* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
    // A missing form set or definition also leads to the review, 94. Just a known definition
    // without flag 0x20 goes to 10607.
    return definition == nullptr || definition->HasFlag(0x20) ? ztrSteps::kScreenStateReview : ztrSteps::kStateTopic;
  }
  if (IsCompleted() && GetLastCommand() == kCmdBack) return ztrSteps::kStateTopic;
  return ztrStateScreenCmd::GetNextTarget();
}
