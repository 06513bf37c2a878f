/*
 * Carries out the interview's step commands and keeps the tab strip that issues them. A step
 * command goes through GoToStep, which moves to the main return first when another one is current,
 * while Resume starts from the saved screen. The bar makes one step tree on first use and hands
 * out its topic roots from there. Bar and tabs share the order of kStepCommands, so index i means
 * step i + 1. The tabs are told of a screen in two calls: SelectStepOfScreen picks the tab, and
 * OnScreenShown marks a finished step.
 */
#include "interviewui/view/ztrStepBar.h"

#include <strings.h>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "foundation/alloc.h"
#include "interviewui/resources/resids.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrFilingServices.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrView.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdFrameItems.h"

// Not interchangeable with kStepScreens: step 3 gives 10300 here but its command goes to 98, and
// step 1 gives 10101 instead of 10100. Steps 5 and 6 run against the screen numbers, 10601 before
// 10501.
std::uint16_t ztr::FirstScreenOfStep(std::uint16_t step) {
  switch (step) {
    case 2: return 10201;
    case 3: return 10300;
    case 4: return 10401;
    case 5: return 10601;
    case 6: return 10501;
    case 7: return 10701;
    default: return 10101;
  }
}

// The ranges are inclusive and leave gaps: 10530 is a filing screen to resume from, while 10525,
// 10540 and 10545 are not and are resumed as they were saved.
bool ztr::IsResumeFilingScreen(std::uint16_t s) {
  return (s >= 10520 && s <= 10523) || (s >= 10527 && s <= 10539) || (s >= 10541 && s <= 10543) || s == 10546;
}

// The two ranges hold exactly the seven ids of kStepCommands. A step command outside them would
// need its own entries here, for the command and for its update.
AFX_BEGIN_MESSAGE_MAP(ztrStepBar, ztrCmdBase)
AFX_ON_COMMAND_RANGE(21010, 21011, OnStepCommand)
AFX_ON_COMMAND_RANGE(21040, 21044, OnStepCommand)
AFX_ON_UPDATE_COMMAND_UI_RANGE(21010, 21011, OnUpdateStep)
AFX_ON_UPDATE_COMMAND_UI_RANGE(21040, 21044, OnUpdateStep)
AFX_ON_COMMAND(ztr::kCmdResumeInterview, OnResume)
AFX_END_MESSAGE_MAP()

ztrStepBar::ztrStepBar(zbsStatus* status, ztfDocument* document, bool planningMode)
    : ztrCmdBase(status, document), m_planning(planningMode) {
  // LoadString returns 0 on success. The built-in text stands in when the string cannot be loaded,
  // so step 7 still has a caption and a mnemonic.
  zafResString caption;
  if (caption.LoadString(planningMode ? ZTR_IDS_STEP7_PLANNING : ZTR_IDS_STEP7_FINISH) == 0) m_step7 = caption.GetText();
  else m_step7 = planningMode ? "&7. Planning" : "&7. Finish";
}

// The view's screen host still marks its topic items in the step tree's
// roots when it leaves its screen: the view goes first.
ztrStepBar::~ztrStepBar() { CloseInterviewView(); }

ztrStepTree* ztrStepBar::GetStepTree(zbsStatus* status) {
  // A status that already holds a failure gives null and is left as it is, so calls can be chained
  // and checked once.
  if (*status != 0 || GetDocument() == nullptr) return nullptr;
  if (!m_tree) {
    m_tree = zbs::New<ztrStepTree>(status, status, static_cast<ztrStepTreeHost*>(this));
    // A tree whose making failed is dropped, so the next call tries again instead of handing out a
    // half-made one.
    if (*status != 0) m_tree.reset();
  }
  return m_tree.get();
}

ztrTopicRoot* ztrStepBar::GetStepRoot(zbsStatus* status, std::uint16_t step) {
  ztrStepTree* tree = GetStepTree(status);
  // The document needs no check of its own here: GetStepTree returns null without one.
  return tree != nullptr ? tree->GetStepRoot(status, step, GetDocument()->GetFormSet()) : nullptr;
}

ztrHistoryList* ztrStepBar::GetHistory() {
  zbsStatus status = 0;
  return GetDocument() != nullptr ? GetHistoryList(&status, GetDocument()) : nullptr;
}

std::string ztrStepBar::GetFormSetName() {
  return GetDocument() != nullptr ? GetDocument()->GetCurrentFormSetName() : std::string();
}

zbsStatus ztrStepBar::SaveScreen(std::uint16_t id) {
  return SetInterviewScreen(id, GetFormSetName().c_str(), GetDocument());
}

void ztrStepBar::PostMainCommand(std::uint16_t command) { (void)PostCommandToMainWnd(command); }

ztfTaxReturn* ztrStepBar::GetReturn() { return GetDocument() != nullptr ? GetDocument()->GetTaxReturn() : nullptr; }

ztfFormSetBase* ztrStepBar::GetMainFormSet() {
  ztfDocument* document = GetDocument();
  if (document == nullptr) return nullptr;
  zbsStatus status = 0;
  ztfFormSetBase* main = document->GetOrLoadFormSet(&status, document->GetMainFormSetName().c_str());
  // When the main form set cannot be loaded the current one stands in, so the result may be a
  // state's form set, and it may still be null.
  return status == 0 && main != nullptr ? main : document->GetFormSet();
}

ztrEntityDocument* ztrStepBar::GetEntityDocument() { return GetDocument(); }

std::vector<ztfFormSetBase*> ztrStepBar::GetStateFormSets() {
  std::vector<ztfFormSetBase*> states;
  ztfDocument* document = GetDocument();
  std::vector<ztfDocumentFormSet> sets;
  if (document == nullptr || document->ListFormSets(&sets) != 0) return states;
  // Without memory for the list the State step lists no state.
  if (zbs::Try([&] {
        // Entries without a form set object are left out, so callers get no null pointers in the
        // list.
        for (const ztfDocumentFormSet& set : sets)
          if (set.state && set.formSet != nullptr) states.push_back(set.formSet);
      }) != zbs::kOk)
    states.clear();
  return states;
}

bool ztrStepBar::IsBusinessReturn() {
  ztrFilingServices* services = ztrGetFilingServices();
  return services != nullptr && GetDocument() != nullptr && services->IsBusinessReturn(GetDocument());
}

void ztrStepBar::LockStepRoots(bool lock) {
  // A tree is not made just to be locked.
  if (!m_tree) return;
  if (lock) m_tree->LockRoots();
  else m_tree->UnlockRoots();
}

bool ztrStepBar::IsInterviewAvailable() {
  if (m_available == 2) {
    std::vector<zfdFormDefSet*> definitions;
    ztfDocument* document = GetDocument();
    // The answer starts as no, so whichever test fails below leaves 0, and it is then kept: later
    // calls do not ask the document again.
    m_available = 0;
    // Only the first definition's flag decides; further ones are not looked at.
    if (document != nullptr && document->CollectFormSetDefinitions(&definitions, 1) && !definitions.empty() &&
        definitions.front() != nullptr && definitions.front()->HasFlag(1))
      m_available = 1;
  }
  return m_available == 1;
}

zbsStatus ztrStepBar::GoToStep(std::uint16_t screen) {
  ztfDocument* document = GetDocument();
  // Without a current form set there is nowhere to go, and that counts as success.
  if (document == nullptr || document->GetFormSet() == nullptr) return 0;
  zafTargetList* targets = document->GetTargets();
  auto* navigation = targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(
                                              targets->FindTarget(zrnTaxReturnNavigation::kName))
                                        : nullptr;
  // Without the navigation target the main return's name is unknown, so the screen is shown in the
  // current return.
  if (navigation == nullptr) return GoToScreen(screen, nullptr, 1);
  std::string main;
  if (navigation->GetMainFormSetName(&main) != 0) return 0;  // nothing happens on a navigation error
  // Form set names are compared without regard to case, so a mere difference in spelling does not
  // cause a switch.
  if (strcasecmp(main.c_str(), document->GetCurrentFormSetName().c_str()) != 0) return SwitchReturn(main, screen, 1, 0);
  return GoToScreen(screen, nullptr, 1);
}

void ztrStepBar::OnStepCommand(UINT id) {
  // The command ids do not follow the step order, so the screen is found by position: 21043 sits
  // at index 4 and goes to 10601, 21042 at index 5 and goes to 10501.
  for (int i = 0; i < 7; ++i)
    if (ztr::kStepCommands[i] == id) (void)GoToStep(ztr::kStepScreens[i]);  // failures leave for the forms on the way
}

void ztrStepBar::OnUpdateStep(afxCmdUI* ui) {
  ui->Enable(IsInterviewAvailable());
  // Only step 7 changes its wording with the planning mode, so only its text is set here.
  if (ui->m_nID == 21044) ui->SetText(m_step7.c_str());
}

zbsStatus ztrStepBar::Resume() {
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen(&screen, &name, GetDocument());
  if (screen == 0) screen = ztr::kScreenStart;  // nothing saved yet: the first screen
  // A filing screen is not reopened itself. A saved 10530 resumes at 10501, and since that belongs
  // to the main return, a name that is empty, unknown or without the federal flag is replaced by
  // the main form set's. Other screens keep their saved name.
  if (ztr::IsResumeFilingScreen(screen)) {
    screen = 10501;
    ztfDocument* document = GetDocument();
    zfdFormLibrary* library = document != nullptr && document->GetTaxReturn() != nullptr
                                  ? document->GetTaxReturn()->GetFormLibrary()
                                  : nullptr;
    zfdFormDefSet* named = library != nullptr && !name.empty() ? library->FindForm(name.c_str()) : nullptr;
    if ((named == nullptr || !named->HasFlag(ztr::kFederalFlag)) && document != nullptr) name = document->GetMainFormSetName();
  }
  return GoToScreen(screen, name.c_str(), 1);
}

void ztrStepBar::OnResume() { (void)Resume(); }  // failures leave for the forms on the way

// ---- Step tabs ---------------------------------------------------------------

ztrStepTabControl::ztrStepTabControl(ztrView* view, ztrStepBar* bar) : m_view(view), m_bar(bar) {}

int ztrStepTabControl::TabOfCommand(std::uint16_t command) {
  for (int i = 0; i < 7; ++i)
    if (ztr::kStepCommands[i] == command) return i + 1;
  return 0;
}

// The numbers follow no formula: step 5 ends at 10607 rather than in the 108xx row, and step 7 has
// two completion screens.
int ztrStepTabControl::TabOfCompletionScreen(std::uint16_t screen) {
  switch (screen) {
    case 10801: return 1;
    case 10802: return 2;
    case 10803: return 3;
    case 10804: return 4;
    case 10607: return 5;
    case 10805: return 6;
    case 10703:
    case 10807: return 7;
    default: return 0;
  }
}

bool ztrStepTabControl::Create(afxWnd* parent, const RECT& rect, UINT id) {
  if (m_bar == nullptr || parent == nullptr) return false;
  HINSTANCE library = ztrNavigationLibrary();
  const bool small = GetSystemMetrics(SM_CXSCREEN) <= 640;
  // The band fills the whole strip under the tabs' pieces (it is the root's
  // first child, so the pieces laid out later draw over it).
  auto back = zbs::New<zwdTile>(nullptr);
  if (!back) return false;
  back->SetBitmap(zafResourceKey(kBackImages, library, small ? kBackTableSmall : kBackTable, library));
  back->SetSubImage(kBandKind);
  back->SetRect(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
  // The pointer is released only after AddChild succeeded; until then the local owner frees the
  // tile on an early return.
  if (GetRootItem().AddChild(back.get(), true) != 0) return false;
  m_back = back.release();
  for (int i = 0; i < 7; ++i) {
    const bool planning = i == 6 && m_bar->IsPlanningMode();
    zwdTabItem tab;
    tab.id = ztr::kStepCommands[i];
    if (planning) tab.imageNumber = kPlanningImage;
    std::string caption;
    // Captions run from 385 to 391 and tips from 395 to 401, so tab 3 takes 387 and 397. Planning
    // uses the number after each run, 392 and 402.
    const std::uint16_t captionId = planning ? kPlanningCaption : static_cast<std::uint16_t>(kFirstCaption + i);
    // A tab whose caption cannot be loaded shows its step number instead.
    if (library == nullptr || !LoadResourceText(library, captionId, &caption)) caption = std::to_string(i + 1);
    tab.text = caption;
    tab.tipText = planning ? kPlanningTip : static_cast<std::uint16_t>(kFirstTip + i);
    if (AddTab(tab) != 0) return false;
  }
  // The tabs' pieces and their captions.
  SetFrameImages(zafResourceKey(kTabImages, library, kTabTable, library));
  zwdLogFont font;
  font.Set("Arial", 13, true);
  zwdTextStyle caption("", font);
  caption.SetColors(RGB(22, 51, 127), RGB(255, 255, 255));
  caption.SetBackMode(TRANSPARENT);
  caption.SetMnemonics(true);
  caption.SetFormat(DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (AddTextDecoration(caption) != 0) return false;
  // The done steps' marks over the tabs.
  m_status = zafResourceKey(kStatusImages, library, small ? kStatusTableSmall : kStatusTable, library);
  // AnimateStatus asks for decoration 1, so this must stay the second one added.
  // GetDecorationImage recognises the marks by comparing with m_status, which is why the key is
  // set first.
  if (AddImageDecoration(m_status) != 0) return false;
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_GROUP | WS_VISIBLE, rect, parent->GetSafeHwnd(), id)) return false;
  Layout();
  ShowWindow(SW_SHOW);
  return true;
}

zbsStatus ztrStepTabControl::SelectStepOfScreen(std::uint16_t screen) {
  const std::uint16_t step = m_bar != nullptr ? m_bar->GetStepOfScreen(screen) : ztr::StepOfScreen(screen);
  // A screen without a step leaves the earlier selection in place.
  if (step < 1 || step > 7) return ztr::kUnavailable;
  m_selected = step;
  // Before the window exists only the step number is remembered. Step 5, for example, selects
  // command 21043.
  if (m_hWnd != nullptr) SelectTab(ztr::kStepCommands[step - 1]);
  return 0;
}

void ztrStepTabControl::OnScreenShown(std::uint16_t screen, bool animate) {
  const int tab = TabOfCompletionScreen(screen);
  ztfDocument* document = m_bar != nullptr ? m_bar->GetDocument() : nullptr;
  // The tab number is also the number of the status flag. A flag already set ends the call, so the
  // mark is animated only when the step is first completed.
  if (tab == 0 || TestInterviewStatusFlag(static_cast<std::uint32_t>(tab), document)) return;
  (void)SetInterviewStatusFlag(static_cast<std::uint32_t>(tab), true);  // a flag that cannot be kept is set again next time
  // Only the selected tab is refreshed at once, so SelectStepOfScreen has to run before this for
  // the new mark to appear with the screen.
  if (tab == m_selected && m_hWnd != nullptr) {
    // Layout goes before the animation, which needs a visible mark item on the tab.
    Layout();
    if (animate) AnimateStatus(tab);
    RedrawTab(tab - 1);
    UpdateWindow();
  }
}

bool ztrStepTabControl::GetDecorationImage(RECT* rect, const zafResourceKey& images, int n, bool current, bool hot) {
  if (!(images == m_status) || m_status.bitmapId == 0) return zwdTabControl::GetDecorationImage(rect, images, n, current, hot);
  // Image numbers are the tabs' (tab 7 may carry the planning image).
  const int tab = n == static_cast<int>(kPlanningImage) ? 7 : n;
  ztfDocument* document = m_bar != nullptr ? m_bar->GetDocument() : nullptr;
  // A step that is not done gets no image, and so no mark.
  if (tab < 1 || tab > 7 || !TestInterviewStatusFlag(static_cast<std::uint32_t>(tab), document)) return false;
  return images.FindTableEntry(current ? zwdTabKind::kBodyCurrent : zwdTabKind::kBody, rect, 1);
}

void ztrStepTabControl::AnimateStatus(int tab) {
  // The status marks are the second decoration, after the captions.
  auto* mark = dynamic_cast<zwdBitmap*>(GetDecorationItem(1, static_cast<std::size_t>(tab - 1)));
  if (mark == nullptr || !mark->IsVisible() || m_hWnd == nullptr) return;
  zwdFrameAnimation animation(m_hWnd, mark->GetRect(), mark, zwdImageKind::kCheckFrames);
  (void)animation.Run(false);
}
