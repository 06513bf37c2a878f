/*
 * Runs the review step's screens and the helpers they share. Handlers act on the view, post
 * commands to the main window or record a pending command. The topic choice screen has a fixed
 * order: the base layout hands over one button record as a template, one check box per topic is
 * stacked from it, and each click writes the checks back to the topics. Continue then reads the
 * topics, not the boxes, to decide between going forward and going back. The installed browser
 * setup is one process-wide pointer that is never deleted here.
 */
#include "interviewui/steps/ztrReviewScreens.h"

#include <strings.h>

#include "formviews/zrvChoice.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweReviewList.h"
#include "foundation/alloc.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {
ztrInternetSetup* g_internetSetup = nullptr;
}  // namespace

// The caller keeps ownership of both pointers. Handing the answer back to a later Set restores the
// earlier setup.
ztrInternetSetup* ztrInternetSetup::Set(ztrInternetSetup* setup) {
  ztrInternetSetup* before = g_internetSetup;
  g_internetSetup = setup;
  return before;
}
ztrInternetSetup* ztrInternetSetup::Get() { return g_internetSetup; }

// ---- ztrStepScreenCmd ---------------------------------------------------------------------

void ztrStepScreenCmd::ShowScreenFor(std::uint16_t screen, const std::string& name) {
  m_completed = 0;
  ztrView* view = GetView();
  if (view == nullptr) return;
  view->PostGotoPrompt(screen, name);
}

void ztrStepScreenCmd::PostMainCommand(std::uint16_t command) {
  // With no view, or a view that has no site, the command still goes out through the framework's
  // main window helper.
  ztrView* view = GetView();
  if (view != nullptr && view->GetSite() != nullptr)
    view->GetSite()->PostMainCommand(command);
  else
    (void)PostCommandToMainWnd(command);
}

std::string ztrStepScreenCmd::GetMainFormSetName() const {
  ztfDocument* document = ztrActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  auto* navigation = targets != nullptr
                         ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                         : nullptr;
  std::string name;
  // A failed call may have left part of a name behind, so any nonzero status empties it.
  if (navigation == nullptr || navigation->GetMainFormSetName(&name) != 0) name.clear();
  return name;
}

// ---- Review start and offers --------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrReviewStartScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kDownloadUpdates, OnDownloadUpdates)
AFX_END_MESSAGE_MAP()

AFX_BEGIN_MESSAGE_MAP(ztrReviewOffersScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztrSteps::kSpecialOffers, OnSpecialOffers)
AFX_END_MESSAGE_MAP()

void ztrReviewOffersScreenCmd::IssueDefaultCommand() {
  ztrStepScreenCmd::IssueDefaultCommand();
  SetItemsState(1, ztrSteps::kReviewTopic, nullptr);
}

// AOL's own browser cannot show the offers page: the user is told to pick
// another one; any other browser (or none known) gets the offers command.
void ztrReviewOffersScreenCmd::OnSpecialOffers() {
  std::string browser;
  // A type shorter than 20 characters is taken whole. The comparison ignores case but needs the
  // full text, so "aol" is refused while "AOL 9" is not.
  if (ztrInternetSetup* setup = ztrInternetSetup::Get()) browser = setup->GetBrowserType().substr(0, 20);
  if (strcasecmp(browser.c_str(), "AOL") == 0) {
    zafMessageBox box(zafLoadText(ztrSteps::kIdsNoOffersInBrowser), MB_OK | MB_ICONINFORMATION);
    (void)box.DoModal();
    return;
  }
  PostMainCommand(ztrSteps::kCmdSpecialOffers);
}

// ---- Review topics ------------------------------------------------------------------------

ztrFormSetReviewTopics::ztrFormSetReviewTopics(std::unique_ptr<zweReviewList> list) : m_list(std::move(list)) {}
ztrFormSetReviewTopics::~ztrFormSetReviewTopics() = default;

std::uint16_t ztrFormSetReviewTopics::GetCount() const { return m_list->GetReviewCount(); }
std::string ztrFormSetReviewTopics::GetName(std::uint16_t index) const {
  const zbsString name = m_list->GetReviewName(index);
  // Building a std::string from a null pointer is undefined, so a name without text becomes an
  // empty one here.
  return name.GetText() != nullptr ? std::string(name.GetText()) : std::string();
}
bool ztrFormSetReviewTopics::IsSelected(std::uint16_t index) const {
  // A form set without a choice record counts as nothing selected, and the two writers below then
  // do nothing.
  return m_list->GetChoice() != nullptr && m_list->GetChoice()->IsSelected(index);
}
void ztrFormSetReviewTopics::ClearSelection() {
  if (m_list->GetChoice() != nullptr) m_list->GetChoice()->ClearSelection();
}
void ztrFormSetReviewTopics::Select(std::uint16_t index) {
  if (m_list->GetChoice() != nullptr) m_list->GetChoice()->Select(index);
}

// ---- ztrReviewChoiceScreenCmd -------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrReviewChoiceScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND_RANGE(ztrSteps::kFirstReviewBox, ztrSteps::kLastRoutedReviewBox, OnReviewBox)
AFX_END_MESSAGE_MAP()

ztrReviewChoiceScreenCmd::~ztrReviewChoiceScreenCmd() = default;

std::unique_ptr<ztrReviewTopics> ztrReviewChoiceScreenCmd::CreateReviewTopics(zbsStatus* status) {
  ztfDocument* document = ztrActiveTaxDocument();
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (formSet == nullptr) {
    *status = ztr::kUnavailable;
    return nullptr;
  }
  std::unique_ptr<zweReviewList> list = zbs::New<zweReviewList>(status, status, nullptr, formSet);
  // The status is tested along with the pointer, so a list that was made but reported a failure is
  // dropped too.
  if (!list || *status != 0) return nullptr;
  return zbs::New<ztrFormSetReviewTopics>(status, std::move(list));
}

bool ztrReviewChoiceScreenCmd::AddButton(const zwdLayoutRecord& record) {
  // Once the template is held, a record with the same id goes to the base. LoadLayout relies on
  // this: its first topic box has id 21100 as well and must become a real control.
  if (!m_template && record.id == ztrSteps::kFirstReviewBox) {
    if (zbs::Try([&] { m_template = record; }) != zbs::kOk) return false;
    // The low four bits of a button style are its type, a number and not flags, so they are
    // cleared first. Type 9 (auto radio button) or-ed with 3 (auto check box) would give 11, an
    // owner-drawn button.
    m_template->style = (m_template->style & ~0xFU) | BS_AUTOCHECKBOX | WS_TABSTOP;
    return true;
  }
  return ztrStepScreenCmd::AddButton(record);
}

zbsStatus ztrReviewChoiceScreenCmd::LoadLayout() {
  if (zbsStatus status = ztrStepScreenCmd::LoadLayout(); status != 0) return status;
  zbsStatus status = 0;
  m_topics = CreateReviewTopics(&status);
  if (!m_template || !m_topics) return ztr::kUnavailable;
  zwdLayoutRecord box = *m_template;
  // Only the first box starts a group; the flag is cleared after it, so the boxes form one group
  // for the arrow keys.
  box.style |= WS_GROUP;
  bool any = false;
  for (std::uint16_t i = 0; i < m_topics->GetCount(); ++i) {
    box.text = m_topics->GetName(i);
    if (AddButton(box)) {
      HWND made = FindControl(box.id);
      // A box's position in m_boxes is what SaveSelection later uses as its topic index.
      if (made != nullptr && zbs::Try([&] { m_boxes.push_back(made); }) == zbs::kOk && m_topics->IsSelected(i)) {
        ::SendMessage(made, BM_SETCHECK, BST_CHECKED, 0);
        any = true;
      }
    }
    // Id and place advance even when no box was made. With a template at y 100 and height 20,
    // topic 2 gets id 21102 at y 140.
    box.id = static_cast<std::uint16_t>(box.id + 1);
    box.y = static_cast<std::uint16_t>(box.y + box.cy);
    box.style &= ~static_cast<std::uint32_t>(WS_GROUP);
  }
  if (!any) ShowContinue(false);
  return 0;
}

void ztrReviewChoiceScreenCmd::ShowContinue(bool show) {
  if (HWND button = FindControl(kCmdContinue)) ::ShowWindow(button, show ? SW_SHOW : SW_HIDE);
}

void ztrReviewChoiceScreenCmd::OnReviewBox(UINT) {
  // The id is ignored because Continue depends on all the boxes together. An auto check box has
  // already changed its state when its click arrives, so the checks read here are the new ones.
  bool any = false;
  for (HWND box : m_boxes)
    if (::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED) any = true;
  ShowContinue(any);
  SaveSelection();
}

void ztrReviewChoiceScreenCmd::SaveSelection() {
  if (!m_topics) return;
  // Select only adds, so the old picks are cleared first; otherwise an unchecked topic would stay
  // selected.
  m_topics->ClearSelection();
  for (std::size_t i = 0; i < m_boxes.size() && i < m_topics->GetCount(); ++i)
    if (::SendMessage(m_boxes[i], BM_GETCHECK, 0, 0) == BST_CHECKED) m_topics->Select(static_cast<std::uint16_t>(i));
}

// Continue with a topic picked goes on to the forward screen; with none it
// is Back.
void ztrReviewChoiceScreenCmd::IssueDefaultCommand() {
  // The boxes are saved before the test below, which looks only at the topics. Without topics,
  // nothing counts as picked and the screen goes back.
  SaveSelection();
  bool any = false;
  for (std::uint16_t i = 0; m_topics && i < m_topics->GetCount(); ++i)
    if (m_topics->IsSelected(i)) any = true;
  if (!any) {
    GoBack();
    return;
  }
  SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  SetPendingCommand(ztrSteps::kReviewChosen);
}
