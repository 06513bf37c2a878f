/*
 * Runs an interview screen that walks from stop to stop and shows the pages of each stop as
 * question pages. The walker yields a context, PagesOf takes the page list out of it, and the
 * question handler receives the list and shows it; when those pages run out, GetNextTopicItems
 * supplies the next stop's. Prepare has to make the handler and the walker before a page can be
 * shown, and the buttons are made before the first page because their strip shortens its area.
 * Back combines the walker's own order with m_visited, the trail of stops reached by jumping. The
 * state variant fetches an interview tree before the same preparation and releases it on leaving.
 */
#include "interviewui/questions/ztrReviewComponent.h"

#include <algorithm>
#include <cstdio>

#include "formviews/ztfDocument.h"
#include "formviews/zweReviewList.h"
#include "foundation/alloc.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"
#include "interview/zinTextItems.h"
#include "interview/zouNodeDescription.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/questions/ztrInterviewComponent.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/resources/ztrResourceLibrary.h"
#include "interviewui/view/ztrReviewWalker.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/winsvc/winsvc.h"
#include "printing/device/zafScreenPrintSession.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/status.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdShared.h"

namespace {

// The layout buttons' tips: their delay, and the id of a tip of the button
// window itself.
constexpr std::uint16_t kTipDelay = 500;
constexpr std::uint16_t kNoToolId = 0xFFFF;

ztfDocument* ActiveDocument() { return ztrActiveTaxDocument(); }

// Consumes the context: its pages move into a new list and the context is destroyed on return. The
// context must not be null; a null result comes with a status.
std::unique_ptr<ztrQAHandler::ItemList> PagesOf(zbsStatus* status, std::unique_ptr<zouNodeDescription> context) {
  auto list = zbs::New<ztrQAHandler::ItemList>(status);
  if (*status != 0) return nullptr;
  if ((*status = zbs::Try([&] { *list = context->TakePages(); })) != 0) return nullptr;
  return list;
}

// A colour string "r,g,b" of the navigation resource library; the
// fallback when it is missing or unreadable.
COLORREF LoadColour(std::uint16_t id, COLORREF fallback) {
  const ztrScreenResources* resources = ztrScreenResources::Get();
  if (resources == nullptr || resources->GetModule() == nullptr) return fallback;
  std::string text;
  if (!LoadResourceText(resources->GetModule(), id, &text)) return fallback;
  int r = 0, g = 0, b = 0;
  // All three numbers are needed: "0,128" converts two, so the fallback is used. RGB keeps the low
  // byte of each number, so 256 would count as 0.
  if (std::sscanf(text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return fallback;
  return RGB(r, g, b);
}

}  // namespace

ztrReviewComponent::ztrReviewComponent(ztrView* view, int kind, std::uint16_t mode)
    : ztrBaseComponent(view, kind), m_mode(mode) {
  SetValue(ztr::kComponentValue);
}

// The handler goes while the component it points to as owner is still whole, and before the walker
// whose contexts supplied its pages.
ztrReviewComponent::~ztrReviewComponent() {
  DeleteButtons();
  m_handler.reset();
  m_walker.reset();
}

// Call this before Prepare makes the walker, since the flag is read in CreateWalker. The separate
// flag lets an empty selection reach the walker as a list instead of as null, which stands for no
// selection given.
void ztrReviewComponent::SetSelection(const std::vector<bool>& selection) {
  m_selection = selection;
  m_hasSelection = true;
}

std::unique_ptr<ztrReviewWalker> ztrReviewComponent::CreateWalker(zbsStatus* status) {
  // The status is passed twice, once for the allocation and once for the walker's constructor. The
  // walker receives the address of m_selection, not a copy made here.
  return zbs::New<ztrReviewWalker>(status, status, m_view, m_hasSelection ? &m_selection : nullptr);
}

void ztrReviewComponent::WaitForCalculations() {
  zbsStatus status = 0;
  CalcBusyWait(&status, ztr::kCalcWaitThreshold, ztr::kIdsCalculating, ztr::kCalcWaitMs);
}

// Waits for calculations first, then makes whichever of the handler and walker is missing;
// existing ones are reused when the screen is shown again. One whose constructor reports a status
// is thrown away, so a later call tries afresh instead of using a half-made object.
zbsStatus ztrReviewComponent::Prepare() {
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(1);
  WaitForCalculations();
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(-1);
  zbsStatus status = 0;
  if (!m_handler) {
    m_handler = zbs::New<ztrQAHandler>(&status, &status, this, m_mode);
    if (!m_handler) return zbs::kNoMemory;
    if (status != 0) {
      m_handler.reset();
      return status;
    }
  }
  if (!m_walker) {
    m_walker = CreateWalker(&status);
    // A null walker without a status becomes kNoPart, so a return of 0 guarantees a walker to
    // ShowFirstItem, which uses it unchecked.
    if (!m_walker) return status != 0 ? status : ztr::kNoPart;
    if (status != 0) {
      m_walker.reset();
      return status;
    }
  }
  if (m_view != nullptr) m_view->ApplyScreenAreas();
  return 0;
}

// Makes the pane's buttons from the layout template and measures the strip they need. It appends
// to m_buttons, so DeleteButtons must have run since the last call or the pane gets a second set.
void ztrReviewComponent::CreateButtons() {
  HWND pane = m_view != nullptr ? m_view->GetPaneWindow() : nullptr;
  const ztrScreenResources* resources = ztrScreenResources::Get();
  if (pane == nullptr || resources == nullptr || resources->GetModule() == nullptr) return;
  zwdLayoutReader reader(true, ztr::kReviewLayout, false, resources->GetModule());
  if (reader.ReadTemplate(ztr::kReviewLayout, false, resources->GetModule()) != 0) return;  // no buttons
  int strip = reader.cy;
  for (const zwdLayoutRecord& record : reader.records) {
    if (record.className != "BUTTON" || record.cx == 25 || record.cx == 26) continue;
    // The record's picture (cx) and tip (cy), as the view makes its own.
    auto font = reinterpret_cast<HFONT>(::SendMessage(pane, WM_GETFONT, 0, 0));
    HWND button = ztrView::CreateLayoutButton(record, record.style | WS_CHILD | WS_VISIBLE, pane, font);
    if (button == nullptr) continue;
    // DeleteButtons knows only the windows in the list, so a button that can't be recorded is
    // destroyed at once.
    if (zbs::Try([&] { m_buttons.push_back(button); }) != 0) {
      ::DestroyWindow(button);
      continue;
    }
    // A picture taller than the strip widens it: the button keeps the same
    // room below it as above.
    RECT place{};
    ::GetWindowRect(button, &place);
    ::MapWindowPoints(nullptr, pane, reinterpret_cast<POINT*>(&place), 2);
    // With a template height of 26, a button at y 4 whose bottom lies at 28 gives max(26, 28 + 4),
    // a strip of 32.
    strip = std::max(strip, static_cast<int>(place.bottom) + record.y);
  }
  // Without buttons the template's height is dropped too, and the pages start at the top of the
  // pane.
  m_buttonStrip = m_buttons.empty() ? 0 : strip;
}

void ztrReviewComponent::DeleteButtons() {
  // Windows destroys child windows with their parent, so the buttons may already be gone along
  // with the pane; IsWindow skips those handles.
  for (HWND button : m_buttons)
    if (::IsWindow(button)) ::DestroyWindow(button);
  m_buttons.clear();
  m_buttonStrip = 0;
}

// Takes the context over, also when it fails. With `first` the handler starts afresh with the
// items; otherwise they follow as a further topic.
zbsStatus ztrReviewComponent::ShowContext(std::unique_ptr<zouNodeDescription> context, bool first) {
  if (!context || !m_handler) return ztr::kNoPart;
  zbsStatus status = 0;
  std::unique_ptr<ztrQAHandler::ItemList> pages = PagesOf(&status, std::move(context));
  if (status != 0) return status;
  return first ? m_handler->StartWithItems(std::move(pages)) : m_handler->StartTopic(std::move(pages));
}

// Builds the walk anew, so the trail is cleared first: its plain node pointers belong to the
// earlier walk. A walk that yields no context at all is reported as kCannotShow.
zbsStatus ztrReviewComponent::ShowFirstItem() {
  m_visited.clear();
  if (zbsStatus status = m_walker->Build(); status != 0) return status;
  zbsStatus status = 0;
  std::unique_ptr<zouNodeDescription> context = m_walker->GetNextContext(&status);
  if (status != 0) return status;
  if (!context) return ztr::kCannotShow;
  return ShowContext(std::move(context), true);
}

std::uint16_t ztrReviewComponent::ShowScreen(zbsStatus* status, std::uint16_t id) {
  *status = Prepare();
  if (*status != 0) return id;
  // Before the first page, because ComputeRects takes the strip's height off the page area.
  CreateButtons();
  *status = ShowFirstItem();
  return id;
}

// Shows a chosen node's pages. The current item is read before GetContextForNode and again after
// it, because that call may move the walker; with `push` both ends of the jump go on the trail.
// GoBack passes false, otherwise stepping back would lengthen the trail it is shortening.
zbsStatus ztrReviewComponent::ShowReviewItem(ztfTreeNode* item, bool push) {
  if (!m_walker || !m_handler) return ztr::kCannotShow;
  ztfTreeNode* before = m_walker->GetCurrentItem();
  zbsStatus status = 0;
  std::unique_ptr<zouNodeDescription> context = m_walker->GetContextForNode(&status, item);
  if (status != 0) return status;
  if (!context) return ztr::kNoPart;
  if (push) {
    ztfTreeNode* now = m_walker->GetCurrentItem();
    if ((status = zbs::Try([&] {
           // Jumping from A to B gives A, B; a jump on to C adds only C, as B is already last. If
           // Next has led from B to D before the jump, the trail becomes A, B, D, C.
           if (before != nullptr && (m_visited.empty() || m_visited.back() != before)) m_visited.push_back(before);
           if (now != nullptr) m_visited.push_back(now);
         })) != 0)
      return status;
  }
  return ShowContext(std::move(context), false);
}

zbsStatus ztrReviewComponent::GoToOutlineNode(ztfTreeNode* node) { return ShowReviewItem(node, true); }

// The trail's last entry is the stop jumped to, so there must be a second one to go back to.
bool ztrReviewComponent::CanGoBack() {
  if (m_visited.size() > 1 || (m_walker && m_walker->CanGoBack())) return true;
  return ztrBaseComponent::CanGoBack();
}

// Tries four ways back in order: the trail of jumps, an earlier page of the same stop, the
// walker's previous stop, and last the base class.
zbsStatus ztrReviewComponent::GoBack() {
  if (!m_walker) return ztr::kCannotShow;
  // The trail counts only while its last stop is the one on show. After Next has walked on from
  // there, Back uses pages and the walker until that stop is current again.
  if (m_visited.size() > 1 && m_visited.back() == m_walker->GetCurrentItem()) {
    m_visited.pop_back();
    return ShowReviewItem(m_visited.back(), false);
  }
  if (m_handler && m_handler->GetItemGroup() != nullptr && m_handler->GetPageNumber() > 1 &&
      m_handler->GetItemGroup()->HasPrevious())
    return m_handler->GoBackOnePage();
  zbsStatus status = 0;
  std::unique_ptr<zouNodeDescription> context = m_walker->GetPrevContext(&status);
  if (status != 0) return status;
  if (context) return ShowContext(std::move(context), false);
  return ztrBaseComponent::GoBack();
}

// Each call moves the walk on by one stop, so it must not be used just to look ahead. Null stands
// for the end of the walk and for a failure alike, as the status stays local.
std::unique_ptr<ztrBaseComponent::ItemList> ztrReviewComponent::GetNextTopicItems(int* flag) {
  if (flag != nullptr) *flag = 0;
  if (!m_walker) return nullptr;
  zbsStatus status = 0;
  std::unique_ptr<zouNodeDescription> context = m_walker->GetNextContext(&status);
  if (status != 0 || !context) return nullptr;
  return PagesOf(&status, std::move(context));
}

// The buttons go even when the handler reports a failure, and its status is still returned.
// Handler and walker are kept for the next Prepare.
zbsStatus ztrReviewComponent::LeaveScreen() {
  zbsStatus status = m_handler ? m_handler->LeaveForRebuild() : 0;
  DeleteButtons();
  return status;
}

std::uint16_t ztrReviewComponent::GetDefaultTarget() {
  std::uint16_t saved = 0;
  std::string name;
  if (ztfDocument* document = ActiveDocument()) GetInterviewScreen3(&saved, &name, document);
  return saved != 0 ? saved : ztr::kScreenReview;
}

bool ztrReviewComponent::PreTranslateMessage(MSG* msg) { return m_handler && m_handler->PreTranslateMessage(msg); }

int ztrReviewComponent::OnRecalculated() {
  if (m_handler) m_handler->OnRecalculated(m_handler->GetCurrentForm());
  return 0;
}

void ztrReviewComponent::OnActivate(bool active) {
  if (m_handler) m_handler->OnActivate(active);
}

bool ztrReviewComponent::OnCommandFirst(WPARAM wParam, LPARAM) {
  const UINT command = LOWORD(wParam);
  // BN_CLICKED is 0 as well, so menu choices and button clicks both pass. Accelerators carry 1 and
  // go straight to the handler.
  if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED) {
    switch (command) {
      case ztr::kCmdReviewRestart: {
        if (!m_handler || !m_walker) return true;
        // A page that can't be left stops the restart here, before the walker or the trail has
        // changed.
        if (m_handler->LeaveForRebuild() != 0) return true;
        (void)m_walker->Reset();  // nothing chosen: nothing shown below
        m_visited.clear();
        zbsStatus status = 0;
        std::unique_ptr<zouNodeDescription> context = m_walker->GetNextContext(&status);
        if (context) (void)ShowContext(std::move(context), false);  // a context not shown leaves the review page empty
        else m_answered = 1;
        return true;
      }
      case ztr::kCmdReviewDone:
        m_answered = 1;
        if (m_view != nullptr) m_view->PostGotoPrompt(ztr::kScreenStart, std::string());
        return true;
      case ztr::kCmdReviewPrint:
        (void)Print();  // a failed print is reported by the print run
        return true;
      default: break;
    }
  }
  if (!m_handler) return false;
  zbsStatus status = 0;
  bool handled = false;
  const bool took = m_handler->OnCommand(&status, command, HIWORD(wParam), &handled);
  ztfItemGroup* group = m_handler->GetItemGroup();
  // The group's state is read after the handler has run, since Next itself may finish the group.
  // That happens when no further stop was supplied, and the review then ends as with
  // kCmdReviewDone.
  if (took && command == ztr::kCmdNext && status == 0 && group != nullptr && group->GetState() == zin::kGroupFinished) {
    m_answered = 1;
    // A view without a site counts as being in interview mode; with a site, the start screen is
    // requested only while that mode is on.
    if (m_view != nullptr && (m_view->GetSite() == nullptr || m_view->GetSite()->IsInterviewModeOn()))
      m_view->PostGotoPrompt(ztr::kScreenStart, std::string());
  }
  return took;
}

int ztrReviewComponent::ShowProgramHelp() {
  if (m_walker && m_walker->GetCurrentKind() == 2) {
    // Help shows its own failure.
    if (ztrHelpServices* help = ztrHelpServices::Get()) (void)help->OpenHelpTopic(ztr::kTipHelpTopic, 0, 0);
    return 1;
  }
  if (m_view != nullptr && m_view->GetSite() != nullptr) m_view->GetSite()->PostMainCommand(ztr::kCmdContextHelp);
  return 1;
}

// Asking has an effect: a typed answer in the focused edit window is committed, and a refused
// commit keeps the user on the screen.
bool ztrReviewComponent::CanLeaveScreen() { return !m_handler || m_handler->CommitFieldEdit() != 0; }

void ztrReviewComponent::GetScreenRect(RECT* rect) {
  ComputeRects();
  *rect = m_screenRect;
}

void ztrReviewComponent::Relayout() {
  // The page's layout chose the pane's size: the component keeps it.
  if (m_view != nullptr && m_view->GetPaneSize() >= 1) SetDialogSize(m_view->GetPaneSize());
  ComputeRects();
}

// Works in view coordinates. A pane covering 10,20 to 610,420 with a strip of 32 gives a page area
// from top 52 to bottom 420, and a lower area that begins at 429, nine below the pane.
void ztrReviewComponent::ComputeRects() {
  m_screenRect = m_view != nullptr ? m_view->GetDialogArea() : RECT{};
  HWND pane = m_view != nullptr ? m_view->GetPaneWindow() : nullptr;
  // Once both windows exist, the pane's real client area replaces the view's computed one.
  // MapWindowPoints treats the rectangle as two points.
  if (pane != nullptr && m_view->m_hWnd != nullptr) {
    RECT client;
    ::GetClientRect(pane, &client);
    ::MapWindowPoints(pane, m_view->m_hWnd, reinterpret_cast<POINT*>(&client), 2);
    m_screenRect = client;
  }
  const RECT screen = m_view != nullptr ? m_view->GetScreenArea() : RECT{};
  m_lowerRect = RECT{m_screenRect.left, m_screenRect.bottom + 9, screen.right, screen.bottom};
  // The review's buttons have the top of the pane to themselves: the pages
  // are laid out below their strip.
  m_screenRect.top = std::min(m_screenRect.top + m_buttonStrip, m_screenRect.bottom);
  // With no room left under or beside the pane the lower area becomes all zeros instead of an
  // inverted rectangle.
  if (m_lowerRect.top >= m_lowerRect.bottom || m_lowerRect.left >= m_lowerRect.right) m_lowerRect = RECT{};
}

// Ignores the rectangle and uses the call to refresh the print button's tip for the stop on show.
// The button is found by its command id; without one there is nothing to refresh.
zbsStatus ztrReviewComponent::SetDialogRect(const RECT&, int) {
  // The print button's tip tells what it prints.
  m_printTip = m_walker && m_walker->GetCurrentKind() == 2 ? ztr::kIdsPrintTip : ztr::kIdsPrintScreen;
  HWND pane = m_view != nullptr ? m_view->GetPaneWindow() : nullptr;
  HWND print = pane != nullptr ? ::GetDlgItem(pane, ztr::kCmdReviewPrint) : nullptr;
  const ztrScreenResources* resources = ztrScreenResources::Get();
  if (print != nullptr && resources != nullptr)
    (void)AddFlyoverTool(print, m_printTip, resources->GetModule(), kNoToolId, 1, nullptr, kTipDelay, nullptr,
                         nullptr);  // a pane without a tip owner shows no tips
  return 0;
}

bool ztrReviewComponent::CanPasteValue(int) { return m_handler && m_handler->IsEditTargetAlive(); }

zbsStatus ztrReviewComponent::PasteValue(int, const char* text) {
  if (m_handler && text != nullptr) m_handler->SetEditText(text);
  return 0;
}

bool ztrReviewComponent::GetMonitorColours(int, COLORREF* text, COLORREF* back) {
  int pair = 2;  // before the first stop, and without a walker
  // Walk state 1 takes pair 1 (ids at 2 and 3), state 2 takes pair 0 (ids at 0 and 1), and other
  // states pair 2 (ids at 4 and 5). The first id of a pair is the text colour.
  if (m_walker) pair = m_walker->GetWalkState() == 1 ? 1 : m_walker->GetWalkState() == 2 ? 0 : 2;
  *text = LoadColour(ztr::kIdsReviewColours[pair * 2], RGB(255, 255, 255));
  *back = LoadColour(ztr::kIdsReviewColours[pair * 2 + 1], RGB(0, 0, 128));
  return true;
}

// Where the walker offers a choice, a dialog asks whether to print the item or the page; otherwise
// the page is printed. Cancelling, or having no report printer, prints nothing and returns 0.
zbsStatus ztrReviewComponent::Print() {
  if (!m_walker) return 0;
  // The default printer, asked without a dialog; none: nothing is printed.
  PRINTDLG defaults{};
  defaults.lStructSize = sizeof defaults;
  // PD_RETURNDEFAULT requires hDevMode and hDevNames to be null on entry, which the zeroed
  // structure ensures. PrintDlg then allocates both, and this method owns them.
  defaults.Flags = PD_RETURNDEFAULT;
  if (!::PrintDlg(&defaults)) return 0;
  zbsStatus status = 0;
  if (m_walker->CurrentHasPrintChoice()) {
    zweReviewReportPrinter* printer = zweGetReviewReportPrinter();
    std::uint16_t choice = 0;
    const std::uint16_t templateId = m_walker->GetCurrentKind() == 2 ? kZwePrintReviewTip : kZwePrintReviewScreen;
    const INT_PTR answer =
        printer != nullptr
            ? printer->RunPrintReviewDialog(&status, templateId, &defaults, afxGetMainWnd() != nullptr ? afxGetMainWnd()->m_hWnd : nullptr, &choice)
            : IDCANCEL;
    // Choice 0 prints the walker's current item, another value the question page.
    if (answer == IDOK && status == 0) status = choice == 0 ? m_walker->PrintCurrentItem(&defaults) : PrintPage(defaults);
  } else {
    status = PrintPage(defaults);
  }
  // Freed only after printing has returned, since the print calls above work with these handles.
  // Early returns added between PrintDlg and here would leak them.
  if (defaults.hDevMode != nullptr) ::GlobalFree(defaults.hDevMode);
  if (defaults.hDevNames != nullptr) ::GlobalFree(defaults.hDevNames);
  return status;
}

// Gathers the page's text in item order. Null with status 0 means there is no page or it has no
// text, which PrintPage treats as nothing to do.
std::unique_ptr<ztfObjectList> ztrReviewComponent::ComposePage(zbsStatus* status) const {
  zinScreen* page = m_handler ? m_handler->GetQuestionScreen() : nullptr;
  if (page == nullptr) return nullptr;
  auto content = zbs::New<ztfObjectList>(status);
  if (*status != 0) return nullptr;
  for (std::uint16_t i = 0; i < page->GetItemCount() && *status == 0; ++i) {
    const zinItem* item = page->GetItem(i);
    if (item == nullptr) continue;
    if (const auto* rich = dynamic_cast<const zinItem1413*>(item)) {
      if (rich->GetText() != nullptr) content->AppendList(status, *rich->GetText(), 0);
      continue;
    }
    zbsString text;
    // An item whose text is empty or can't be read is left out and does not fail the print.
    if (item->GetItemText(text) != 0 || text.GetText() == nullptr || text.GetText()[0] == '\0') continue;
    content->AppendText(status, text, true, false, false);
  }
  if (*status != 0 || content->GetCount() == 0) return nullptr;
  return content;
}

zbsStatus ztrReviewComponent::PrintPage(const PRINTDLG& defaults) {
  if (defaults.hDevNames == nullptr || defaults.hDevMode == nullptr) return 0;
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> content = ComposePage(&status);
  if (status != 0 || !content) return status;  // a page without text prints nothing
  // Content was composed, so m_handler can't be null here: ComposePage returns null without it.
  const std::string heading = m_handler->GetHeading();
  zbsString title(&status, heading.c_str());
  if (status != 0) return status;
  const zafPrinterChoice choice{defaults.hDevNames, defaults.hDevMode};
  // The session takes over the content but is given the addresses of `choice` and `title`, so both
  // are declared before it and outlive it.
  zafScreenPrintSession session(std::move(content), &choice, kPrintStatusTemplate, kPrintStatusAnimation,
                                kPrintStatusFrames);
  session.SetTitle(&title);
  afxWnd* main = afxGetMainWnd();
  return session.Print(heading.c_str(), main != nullptr ? main->GetSafeHwnd() : nullptr);
}

// ---- The state review ---------------------------------------------------------------------

ztrStateReviewComponent::ztrStateReviewComponent(ztrView* view) : ztrReviewComponent(view, kStateReview, 5) {}

ztrStateReviewComponent::~ztrStateReviewComponent() = default;

// Keeps a saved screen from 10501 to 10550, both ends included. 10551 leads to the state list, and
// so does 0, the value left when there is no document.
std::uint16_t ztrStateReviewComponent::FallbackFor(std::uint16_t saved) {
  return saved >= 10501 && saved <= 10550 ? saved : ztr::kScreenStateList;
}

std::uint16_t ztrStateReviewComponent::GetDefaultTarget() {
  std::uint16_t saved = 0;
  std::string name;
  if (ztfDocument* document = ActiveDocument()) GetInterviewScreen3(&saved, &name, document);
  return FallbackFor(saved);
}

zbsStatus ztrStateReviewComponent::Prepare() {
  ztfDocument* document = ActiveDocument();
  // Remembered so that LeaveScreen releases the trees of this same form set, even if another
  // document is active by then.
  m_stateFormSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (m_stateFormSet == nullptr) return ztr::kNoScreen;
  // Fetched once per visit and before the base class makes handler and walker. Without a step bar
  // the tree stays null and preparation goes on.
  if (m_tree == nullptr) {
    zbsStatus status = 0;
    auto* bar = dynamic_cast<ztrStepBar*>(GetCmdBaseTarget());
    ztrStepTree* steps = bar != nullptr ? bar->GetStepTree(&status) : nullptr;
    m_tree = steps != nullptr ? steps->GetInterviewTree(&status, 10609, 1, m_stateFormSet) : nullptr;
    if (status != 0) return status;
  }
  return ztrReviewComponent::Prepare();
}

// The base class leaves the page first, because that needs the handler, which is then dropped
// before the trees are released. Clearing m_tree makes the next Prepare fetch the tree again.
zbsStatus ztrStateReviewComponent::LeaveScreen() {
  zbsStatus status = ztrReviewComponent::LeaveScreen();
  zbsStatus steps = 0;
  auto* bar = dynamic_cast<ztrStepBar*>(GetCmdBaseTarget());
  if (ztrStepTree* tree = bar != nullptr ? bar->GetStepTree(&steps) : nullptr; tree != nullptr && m_stateFormSet != nullptr) {
    m_handler.reset();  // its pages may stand on the trees
    const zbsStatus released = tree->ReleaseInterviewTrees(m_stateFormSet);
    // The first failure wins: a failed release is returned only if leaving the page succeeded.
    if (status == 0) status = released;
    m_tree = nullptr;
  }
  return status;
}
