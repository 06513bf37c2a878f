/*
 * Runs the question pages of an interview: it steps an item group from page to page, builds the
 * controls of the current page in one reused dialog, and keeps the form the questions concern open
 * beside them. Moving on follows a fixed order: LeavePage stores the pending edit and clears the
 * controls, the group steps, CountPage adjusts m_page and the history, and ShowPage builds the new
 * page from the group's screen. Recalculations and answers can also rebuild the current page in
 * place when its questions change. Forms created just to be shown are watched and taken out again
 * once another page or the end makes them unneeded.
 */
#include "interviewui/questions/ztrQAHandler.h"

#include <strings.h>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "formviews/ztfDocument.h"
#include "interview/zinItemSet.h"
#include "interview/zinPCMStateList.h"
#include "interview/zinScreen.h"
#include "interview/ztfItemGroup.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdShared.h"

namespace {
// Window classes Enter moves on from like Tab.
bool IsClass(HWND window, const char* name) {
  // The zeroed buffer stays an empty string when GetClassName fails, so a dead window matches no
  // class name. Longer names are cut at 63 characters.
  char text[64] = {};
  ::GetClassName(window, text, sizeof text);
  return ::strcasecmp(text, name) == 0;
}
// The button-type bits of a bitmap button's style.
std::uint32_t ButtonType(HWND window) { return static_cast<std::uint32_t>(::GetWindowLongPtr(window, GWL_STYLE)) & 0xF; }
// Looks only among windows that already have a lasting wrapper object, so a plain system control
// gives null here instead of a temporary wrapper.
zwdBitmapButton* AsBitmapButton(HWND window) {
  return dynamic_cast<zwdBitmapButton*>(afxWnd::FromHandlePermanent(window));
}

// The active return's item group: kind 2 for the planning component, else 1.
ztfItemGroup* ActiveItemGroup(ztrBaseComponent* owner) {
  ztrCmdBase* base = GetCmdBaseTarget();
  // Without a command base there is no group; the constructor turns that null into kCannotShow.
  if (base == nullptr) return nullptr;
  const std::uint16_t kind = owner != nullptr && owner->GetKind() == ztrBaseComponent::kPlanning ? 2 : 1;
  return base->GetItemGroup(nullptr, kind);
}
}  // namespace

// Sets just the name and the owner. The group, the size table and the page number from the history
// are the work of the longer constructor.
ztrQAHandler::ztrQAHandler(ztrBaseComponent* owner) : zafNamedTarget(kName), m_owner(owner) {}

ztrQAHandler::ztrQAHandler(zbsStatus* status, ztrBaseComponent* owner, std::uint16_t type)
    : ztrQAHandler(status, owner, type, ActiveItemGroup(owner)) {}

// A status that has already failed stops the setup at once. A null group is reported in the
// status, but the sizes and the page are still read, and the methods that step the group check it
// for null again.
ztrQAHandler::ztrQAHandler(zbsStatus* status, ztrBaseComponent* owner, std::uint16_t type, ztfItemGroup* group)
    : zafNamedTarget(kName), m_owner(owner), m_group(group), m_type(type) {
  if (*status != 0) return;
  if (m_group == nullptr) *status = ztr::kCannotShow;
  // The push buttons' sizes; a table the library lacks or cannot give
  // whole sizes nothing.
  if (HINSTANCE library = ztrNavigationLibrary())
    m_sizesLoaded = m_sizes.Load(ZTR_IDR_SIZE_TABLE, library) == 0;
  // The page of the screen shown now, from its history entry.
  ztrView* view = GetView();
  // view can be used in the test below without a check of its own, because a history is found only
  // through a view. With the last entry for the current screen at page 3, m_page starts at 3; an
  // entry for another screen leaves m_page alone, and screen 99 gives 0.
  ztrHistoryList* history = view != nullptr && view->GetSite() != nullptr ? view->GetSite()->GetHistory() : nullptr;
  if (const ztrHistoryEntry* last = history != nullptr ? history->GetLast() : nullptr;
      last != nullptr && last->screenId == view->GetCurrentScreen())
    m_page = last->screenId == 99 ? 0 : last->page;
}

// The order matters: the page is left while the dialog and its edit window still exist, so a
// pending answer can be stored. The form pane is hidden before the watched forms are removed, so
// it is not left showing one of them.
ztrQAHandler::~ztrQAHandler() {
  ztrView* view = GetView();
  if (view != nullptr) view->SuspendRedraw(true);
  (void)LeavePage();  // a destructor has no one to tell
  if (view != nullptr) {
    view->SuspendRedraw(false);
    view->HideFormPane();
  }
  m_dialog.reset();
  // With true, even the form that was beside the last question is a candidate for removal.
  DropFormsMadeForShowing(true);
}

// The other getters go through here, so a handler without an owner gives null for the pane, the
// fonts and the colours alike.
ztrView* ztrQAHandler::GetView() const { return m_owner != nullptr ? m_owner->GetView() : nullptr; }

ztrDialogPane* ztrQAHandler::GetDialogPane() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetDialogPane() : nullptr;
}

HWND ztrQAHandler::GetDialogPaneWindow() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetPaneWindow() : nullptr;
}

const ztrScreenFontSet* ztrQAHandler::GetFontSet() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetFontSet() : nullptr;
}

const ztrScreenColors* ztrQAHandler::GetColors() const {
  ztrView* view = GetView();
  return view != nullptr ? view->GetColors() : nullptr;
}

// The owner's screen rectangle less the view's margin, moved into the pane's coordinates. For
// 0,0,400,300 and a margin of 10 by 8 the result is 10,8,390,292 in the view; if the pane's client
// corner lies at 10,8 of the view, it becomes 0,0,380,284. Without an owner or a view the
// rectangle is empty.
RECT ztrQAHandler::GetDialogRect() const {
  RECT rect{};
  ztrView* view = GetView();
  if (m_owner == nullptr || view == nullptr) return rect;
  m_owner->GetScreenRect(&rect);
  SIZE margin = view->GetDialogMargin();
  rect.left += margin.cx;
  rect.right -= margin.cx;
  rect.top += margin.cy;
  rect.bottom -= margin.cy;
  // From view coordinates to the pane's.
  if (ztrDialogPane* pane = GetDialogPane(); pane != nullptr && pane->GetSafeHwnd() != nullptr) {
    // One corner is converted by way of the screen and the whole rectangle is shifted by the
    // difference, which keeps its size. Without a pane window the rectangle stays in view
    // coordinates.
    POINT corner{rect.left, rect.top};
    view->ClientToScreen(&corner);
    pane->ScreenToClient(&corner);
    OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top);
  }
  return rect;
}

// Made on first use and kept for later pages, since LeavePage clears the dialog but does not
// destroy it. Callers take null as lack of memory.
ztrScreenDialog* ztrQAHandler::GetScreenDialog() {
  if (!m_dialog) m_dialog = zbs::New<ztrScreenDialog>(nullptr, this);
  return m_dialog.get();
}

zinScreen* ztrQAHandler::GetQuestionScreen() const {
  return m_group != nullptr ? dynamic_cast<zinScreen*>(m_group->GetScreen()) : nullptr;
}

// Looks the form up without making one, so a question about a form not yet in the return gives
// null, as does a failed lookup.
ztfForm* ztrQAHandler::GetCurrentForm() const {
  zbsStatus status = 0;
  ztfForm* form = m_form != nullptr ? m_form->Resolve(&status) : nullptr;
  return status == 0 ? form : nullptr;
}

void ztrQAHandler::SetCurrentField(zbsStatus* status, const ztfFieldReference* field, std::uint16_t row,
                                   std::uint16_t) {
  // status may be null, in which case a failure shows only in the current field staying unchanged.
  // A status that has already failed makes the call do nothing.
  if (field == nullptr || (status != nullptr && *status != 0)) return;
  auto reference = zbs::New<ztfFieldReference>(nullptr, *field);
  if (!reference) {
    if (status != nullptr) *status = zbs::kNoMemory;
    return;
  }
  // A row the field does not have is refused: the status says so and the
  // current field stays what it was.
  if (row != 0 && reference->GetRow() != row) {
    const zbsStatus refused = reference->SetField(reference->GetFieldKey(), row);
    if (refused != zbs::kOk) {
      if (status != nullptr) *status = refused;
      return;
    }
  }
  m_form = std::move(reference);
}

// Both pointers are just remembered, not owned. LeavePage sets them to null when the page's
// controls go.
void ztrQAHandler::SetEditField(const void* entry, afxWnd* window) {
  m_editEntry = entry;
  m_editWindow = window;
}

afxWnd* ztrQAHandler::GetFormWindow() const {
  ztrView* view = GetView();
  return view != nullptr && IsFormShown() ? view->GetFormPane() : nullptr;
}

namespace {
// The form, field and row a reference names. With `made` a missing form is
// made when it stands alone and allows one copy (Form 1040 of a new return,
// a schedule), and *made says so: showing a question never adds a copy of a
// form that may have many (the question of another W-2 is answered to make
// one). Without `made` a missing form is not made.
bool ResolveShown(ztfFieldReference* reference, ztfForm** form, std::uint16_t* field, std::uint16_t* row,
                  bool* made = nullptr) {
  zbsStatus status = 0;
  *form = reference != nullptr ? reference->Resolve(&status) : nullptr;
  if (made != nullptr) *made = false;
  // A form is made only when the lookup itself succeeded and found nothing, so a failed lookup
  // does not add a form to the return.
  if (*form == nullptr && status == 0 && made != nullptr && reference != nullptr &&
      reference->GetComponentCount() == 1) {
    const zfdFormDef* definition = reference->FindFormDefinition(&status);
    if (definition != nullptr && status == 0 && definition->GetMaxCopies() == 1) {
      *form = reference->ResolveOrCreate(&status);
      *made = *form != nullptr && status == 0;
    }
  }
  // field and row are left unwritten on this path, so callers set them to 0 beforehand.
  if (*form == nullptr || status != 0) return false;
  *field = reference->GetFieldNumber(&status);
  if (status != 0) *field = 0;  // the form without a field
  *row = *field != 0 ? reference->GetRow() : 0;
  return true;
}
}  // namespace

// Having no view, no form to show or no pane counts as success. On the other paths a failure is
// returned, but the callers here ignore it, because the question must stay usable without its
// form.
zbsStatus ztrQAHandler::ShowFormBeside() {
  ztrView* view = GetView();
  if (view == nullptr) return 0;
  ztfForm* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  bool made = false;
  if (!IsFormShown() || !ResolveShown(m_form.get(), &form, &field, &row, &made)) {
    view->HideFormPane();
    return 0;
  }
  // The new form is noted before the pane is opened, so DropFormsMadeForShowing can still remove
  // it if showing it fails.
  if (made) {
    zbsStatus noted = 0;
    auto reference = zbs::New<ztfFormReference>(&noted, &noted, static_cast<ztfFormBase*>(form));
    // A form that cannot be watched stays in the return, as one the user
    // opened would.
    if (reference != nullptr && noted == 0) (void)zbs::Try([&] { m_madeForShowing.push_back(std::move(reference)); });
  }
  if (zbsStatus status = view->ShowFormPane(); status != 0) return status;
  ztrFormPane* pane = view->GetFormPane();
  if (pane == nullptr) return 0;  // compact: no form beside the questions
  pane->Layout(view->GetFormPaneRect());
  if (zbsStatus status = pane->ShowForm(form, field, row); status != 0) {
    view->HideFormPane();  // the question goes on without the form beside it
    return status;
  }
  return 0;
}

// True when the pane does not stand on the question's field, and also when there is no pane or no
// form to compare. It resolves without making a form, so asking does not change the return.
bool ztrQAHandler::IsFormBesideElsewhere() const {
  auto* pane = dynamic_cast<ztrFormPane*>(GetFormWindow());
  if (pane == nullptr || pane->GetHost() == nullptr) return true;
  ztfForm* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (!ResolveShown(m_form.get(), &form, &field, &row)) return true;
  // A question without a field number needs only the right form. Otherwise the field is compared
  // with the one the pane would select for it, which may differ from the number in the reference.
  const zafFormPane::Record& shown = pane->GetHost()->GetRecord();
  return shown.form != form || (field != 0 && (shown.field != pane->GetHost()->FieldToSelect(form, field, row) ||
                                               shown.row != row));
}

// A command is offered to the form pane first, then to the page's dialog, then to the handler
// itself, and the first to take it ends the search.
bool ztrQAHandler::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (afxWnd* pane = GetFormWindow(); pane != nullptr && pane->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (m_dialog != nullptr && m_dialog->RouteCommand(id, code, extra, handlerInfo)) return true;
  return zafNamedTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

void ztrQAHandler::DropFormsMadeForShowing(bool all) {
  ztrView* view = GetView();
  // With all set, or without a view, shown is null, and since the forms compared below are not
  // null, none is spared.
  const ztfForm* shown = all || view == nullptr ? nullptr : view->GetFormPaneForm();
  std::vector<std::unique_ptr<ztfFormReference>> watched;
  // The list is emptied into a local one first, so forms still on show can be put back into
  // m_madeForShowing while the loop runs over the old entries.
  watched.swap(m_madeForShowing);
  for (std::unique_ptr<ztfFormReference>& reference : watched) {
    zbsStatus status = 0;
    ztfForm* form = reference->Resolve(&status);
    if (form == nullptr || status != 0) continue;  // gone already
    if (form == shown) {
      // Without memory to keep watching it, the form stays like one the user opened.
      (void)zbs::Try([&] { m_madeForShowing.push_back(std::move(reference)); });
      continue;
    }
    // A form that may not be discarded stays in the return. Its reference goes with the local
    // list, so it is not looked at again.
    if (form->CanBeDiscarded(&status) && status == 0) form->Remove();
  }
}

// Waits nest: GoBackOnePage holds one around the whole of ShowPage. m_waiting counts those begun
// here, and each needs its EndWait on every way out.
void ztrQAHandler::BeginWait() {
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(1);
  ++m_waiting;
}

void ztrQAHandler::EndWait() {
  // An EndWait without a BeginWait is ignored, so it cannot take away a wait cursor that someone
  // else asked for.
  if (m_waiting == 0) return;
  --m_waiting;
  if (afxWinApp* app = afxGetApp()) app->DoWaitCursor(-1);
}

void ztrQAHandler::StorePageInHistory() {
  ztrView* view = GetView();
  ztrHistoryList* history = view != nullptr && view->GetSite() != nullptr ? view->GetSite()->GetHistory() : nullptr;
  const ztrHistoryEntry* last = history != nullptr ? history->GetLast() : nullptr;
  // The page is written only when the last entry belongs to the screen now shown; otherwise the
  // number would land on another screen's entry.
  if (last != nullptr && last->screenId == view->GetCurrentScreen()) history->SetLastPage(m_page);
}

// ---- Leaving and showing pages ------------------------------------------------------------

zbsStatus ztrQAHandler::LeavePage() {
  // Storing the edit can set off a recalculation. While this flag is set OnRecalculated returns at
  // once, so it does not refresh or rebuild a page that is being taken down.
  m_leaving = 1;
  (void)CommitPendingEdit();  // the page is left whether or not the edit could be kept
  ztrView* view = GetView();
  if (view != nullptr) view->SuspendRedraw(true);
  if (view != nullptr) (void)view->ShowBubble(POINT{0, 0}, std::string());  // only hides the bubble
  // The controls are cleared after the edit was stored, since the edit is read from the window
  // with the focus. A failure here is returned, but the steps below still run.
  const zbsStatus status = m_dialog ? m_dialog->Clear() : 0;
  // These point at windows of the page just cleared. They must not outlive it, or a later call
  // would use controls that are gone.
  m_nextButton = m_backButton = nullptr;
  m_editTarget = nullptr;
  m_editEntry = nullptr;
  m_editWindow = nullptr;
  if (view != nullptr) view->SuspendRedraw(false);
  // Next, Back and CommitFieldEdit do nothing while the owner is not ready for input, so leaving a
  // page opens that gate again for the next one.
  if (m_owner != nullptr) m_owner->SetInputReady(1);
  m_leaving = 0;
  return status;
}

// For a page that is to be built again at once: the flag makes the next ShowPage call OnPageShown
// on the form pane, and ShowPage then clears it.
zbsStatus ztrQAHandler::LeaveForRebuild() {
  const zbsStatus status = LeavePage();
  if (status == 0) m_showFormAfterLoad = 1;
  return status;
}

// Takes a fresh reference from the screen's subject, so SetCurrentField can later replace it
// without touching the screen. A screen without a subject is no error and leaves m_form null.
zbsStatus ztrQAHandler::UpdateFormReference(zinScreen* screen) {
  m_form.reset();
  m_hideForm = 0;
  if (screen == nullptr || screen->GetSubject() == nullptr) return 0;
  m_form = zbs::New<ztfFieldReference>(nullptr, *screen->GetSubject());
  return m_form ? 0 : zbs::kNoMemory;
}

// Builds the page for the screen the group stands on; it does not step the group or count the
// page. The caller must have done both, because Back is worked out from m_page. An error return
// can leave the page partly built.
zbsStatus ztrQAHandler::ShowPage() {
  // The item belonged to the page before. It is set again below from the control that gets the
  // focus.
  m_answeredItem = nullptr;
  if (m_group == nullptr) return ztr::kCannotShow;
  ztrView* view = GetView();
  zinScreen* screen = GetQuestionScreen();
  // Heading, Next and the form beside the questions from the page's screen.
  m_heading.clear();
  zbsString heading;
  if (screen != nullptr && screen->GetHeading(heading) == 0) m_heading = heading.GetText();
  m_nextEnabled = screen != nullptr && screen->GetNextFlag() != 0 ? 1 : 0;
  m_ownFlag = screen != nullptr ? screen->GetDoneFlag() : 0;
  if (screen != nullptr && m_owner != nullptr) m_owner->SetDialogSize(static_cast<int>(screen->GetPageSizeSetting()) + 1);
  if (zbsStatus status = UpdateFormReference(screen); status != 0) return status;
  // This must come after UpdateFormReference, which resets m_hideForm to 0.
  if (screen != nullptr && screen->GetDisplayOption() == 2) m_hideForm = 1;
  if (view != nullptr) {
    view->ClearFaq();
    // The page's own help followed by the help of the fields it asks; the
    // page's help alone when the fields' help cannot be had.
    zbsStatus built = 0;
    std::unique_ptr<zinDisplayText> help = screen != nullptr ? screen->BuildHelpText(&built) : nullptr;
    if (built == 0 && help != nullptr)
      view->SetFaqText(help.get(), m_heading);
    else if (screen != nullptr && screen->GetHelpText() != nullptr)
      view->SetFaqText(screen->GetHelpText(), m_heading);
  }
  // Back, the questions' rectangle and the heading.
  m_colourMode = m_type == 2 ? 2 : m_type == 4 ? 1 : 0;
  ComputeBackEnabled();
  if (m_owner != nullptr && view != nullptr) {
    RECT rect{};
    m_owner->GetScreenRect(&rect);
    const SIZE margin = view->GetDialogMargin();
    ::InflateRect(&rect, -margin.cx, -margin.cy);
    if (zbsStatus status = m_owner->SetDialogRect(rect, m_owner->GetDialogSize()); status != 0) return status;
  }
  if (view != nullptr) view->SetTopicHeading(m_heading);
  // The page's controls.
  ztrScreenDialog* dialog = GetScreenDialog();
  if (dialog == nullptr) return zbs::kNoMemory;
  zbsStatus status = 0;
  dialog->Build(&status);
  if (status != 0) return status;
  // The buttons exist once Build has made the controls. Their enabled state is set after LayOut
  // from m_nextEnabled and m_backEnabled, worked out above.
  m_nextButton = dialog->GetNextButton();
  m_backButton = dialog->GetBackButton();
  dialog->LayOut(&status);
  if (status != 0) return status;
  if (m_nextButton != nullptr) m_nextButton->EnableWindow(m_nextEnabled != 0);
  if (m_backButton != nullptr) m_backButton->EnableWindow(m_backEnabled != 0);
  (void)UpdateFormBeside(false);  // the page shows with or without its form beside it
  // The answers are loaded after the form beside was brought up, so a form made there already
  // exists when the controls read their values.
  status = dialog->LoadAll();
  if (status != 0) return status;
  // The focus: the dialog's first, else Next, else Back.
  afxWnd* focus = dialog->GetInitialFocusWindow();
  if (focus != nullptr && IsClass(focus->m_hWnd, "BUTTON") && ButtonType(focus->m_hWnd) == BS_PUSHBUTTON)
    focus->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
  // A disabled button is passed over, and with both disabled the focus stays where it is.
  if (focus == nullptr) focus = m_nextEnabled != 0 ? m_nextButton : m_backEnabled != 0 ? m_backButton : nullptr;
  dialog->ShowAll();
  (void)dialog->NoteCurrentFieldForWindow(focus);  // the page shows whether or not the field is noted
  if (view != nullptr && !IsFormShown()) view->HideFormPane();
  if (HWND pane = GetDialogPaneWindow()) {
    ::InvalidateRect(pane, nullptr, true);
    ::UpdateWindow(pane);
  }
  m_editTarget = nullptr;
  if (focus != nullptr) focus->SetFocus();
  if (ztrItemControl* first = focus != nullptr ? dialog->FindByWindow(focus) : nullptr) m_answeredItem = first->GetItem();
  if (auto* pane = dynamic_cast<ztrFormPane*>(GetFormWindow())) {
    pane->Notify(4);
    if (m_showFormAfterLoad != 0) pane->OnPageShown();
  }
  m_pressedText.clear();
  m_showFormAfterLoad = 0;
  // The pages before left their forms behind.
  DropFormsMadeForShowing(false);
  return 0;
}

// Decides whether Back is enabled and how far it goes. On page 2 with an earlier page in the
// group, m_nextPossible is 1 and Back stays inside the topic; on page 1 it is 0 and Back leaves
// the screen, if the owner allows that.
void ztrQAHandler::ComputeBackEnabled() {
  m_previousPage = m_group != nullptr && m_group->HasPrevious() ? 1 : 0;
  // Despite its name this flag is what OnBack reads to choose between one page back and the
  // previous screen.
  m_nextPossible = m_previousPage;
  if (m_previousPage != 0 && m_page > 1) {
    m_backEnabled = 1;
    return;
  }
  m_nextPossible = 0;
  m_backEnabled = m_owner != nullptr && m_owner->CanGoBack() ? 1 : 0;
  // While a nested group is active, Back out of the screen is barred even if the owner would allow
  // it.
  if (m_group != nullptr && m_group->IsNestedActive()) m_backEnabled = 0;
}

void ztrQAHandler::CountPage(bool backward) {
  // Pages of a nested group do not change the number, so the page kept in the history stays that
  // of the outer topic.
  if (m_group != nullptr && m_group->IsNestedActive()) return;
  if (backward) {
    if (m_page > 0) --m_page;
  } else {
    ++m_page;
  }
  StorePageInHistory();
}

void ztrQAHandler::AskToSave() {
  int answer = 0;
  {
    // The guard makes the navigation library the source of the texts. The inner block ends before
    // the save command is sent, so saving does not run with that library still set.
    zwdResourceModuleGuard library(ztrNavigationLibrary());
    zafMessageBox box(zafLoadText(ztr::kIdsSaveQuestion), MB_YESNO | MB_ICONQUESTION);
    box.SetCaption(zafLoadText(ztr::kIdsSaveCaption));
    answer = box.DoModal();
  }
  if (answer != IDYES) return;
  zafApp* app = GetAppObject();
  afxWnd* main = afxGetMainWnd();
  // Sent, not posted: the save has run by the time this returns and Advance steps on.
  if (app != nullptr && main != nullptr && app->IsCommandEnabled(ztr::kCmdSaveReturn))
    main->SendMessage(WM_COMMAND, ztr::kCmdSaveReturn, 0);
}

void ztrQAHandler::WaitForCalculations() {
  // The status stays local, so a wait that fails does not stop the interview.
  zbsStatus status = 0;
  CalcBusyWait(&status, ztr::kCalcWaitThreshold, ztr::kIdsCalculating, ztr::kCalcWaitMs);
}

// Used when a start or a redisplay runs to the end without finding a page. The callers then return
// 0, so a topic without questions is not treated as an error.
void ztrQAHandler::ShowNoDialogs() {
  ::MessageBox(afxGetMainWnd() != nullptr ? afxGetMainWnd()->m_hWnd : nullptr, ztr::kNoDialogsText,
               ztr::kNoDialogsCaption, MB_OK);
  ztrView* view = GetView();
  if (view != nullptr && view->GetSite() != nullptr) view->GetSite()->PostMainCommand(ztr::kCmdGoBackToInterview);
}

// Steps the group until it reaches a page, fails, or runs out of topics, in which case ended is
// set. For the steps save point, calculation point, page, it notes the save, waits for the
// calculations, asks about saving, and counts the page. The caller shows the page.
zbsStatus ztrQAHandler::Advance(bool* ended) {
  *ended = false;
  if (m_group == nullptr) return ztr::kCannotShow;
  BeginWait();
  bool saveDue = false;
  zbsStatus status = 0;
  for (;;) {
    std::uint32_t step = 0;
    bool finished = false;
    m_group->Next(&status, &step, &finished);
    // The save point is only noted here. The question comes when the next page or the end is
    // reached, so several save points in a row ask once.
    if (step == ztr::kStepSavePoint) saveDue = true;
    if ((step == ztr::kStepPage || step == ztr::kStepFinished) && saveDue) {
      // The wait cursor is taken off while the message box is up and put back after it, which
      // keeps the count even.
      EndWait();
      AskToSave();
      BeginWait();
      saveDue = false;
    }
    if (step == ztr::kStepCalcPoint) WaitForCalculations();
    if (status != 0) break;
    if (finished) {
      // The wait ends here because every return in this branch leaves without passing the EndWait
      // after the loop. The branch begins a new one before it goes round again.
      EndWait();
      int flag = 0;
      std::unique_ptr<ItemList> items = m_owner != nullptr ? m_owner->GetNextTopicItems(&flag) : nullptr;
      if (items == nullptr || items->empty()) {
        *ended = true;
        return 0;
      }
      m_group->Reset(&status);
      if (status == 0) m_group->Start(&status, std::move(items));
      if (status != 0) return status;
      // Page numbers start anew with each topic: from 0 here, the first page found makes it 1
      // through CountPage.
      m_page = 0;
      StorePageInHistory();
      BeginWait();
      continue;
    }
    if (step == ztr::kStepPage) {
      CountPage(false);
      break;
    }
  }
  EndWait();
  return status;
}

// ---- Commands -----------------------------------------------------------------------------

zbsStatus ztrQAHandler::OnNext(bool* handled) {
  if (handled != nullptr) *handled = true;
  if (m_owner != nullptr && m_owner->GetInputReady() == 0) return 0;
  // Going forward breaks the run of Backs, so the hint about Continue counts only uninterrupted
  // ones.
  if (ztrHistoryList::IsCounting()) ztrHistoryList::ResetBackCount();
  zbsStatus status = LeavePage();
  if (status != 0) return status;
  // An answer that brings questions onto this page (or takes some away)
  // shows them before the interview goes on.
  if (PageItemsChanged()) return RebuildChangedPage(false);
  bool ended = false;
  status = Advance(&ended);
  if (status != 0) return status;
  if (ended) {
    // No page follows to drop what the pages before made for showing.
    DropFormsMadeForShowing(false);
    return 0;
  }
  return ShowPage();
}

zbsStatus ztrQAHandler::OnBack() {
  if (m_owner != nullptr && m_owner->GetInputReady() == 0) return 0;
  zbsStatus status = 0;
  // m_nextPossible was set when the page was shown. Zero means the step back leaves this screen,
  // so the owner makes it; otherwise the group steps back one page.
  if (m_nextPossible == 0) {
    // Back to the previous screen: the history counts it.
    if (m_previousPage != 0 && m_group != nullptr) m_group->Previous(&status);
    if (m_owner != nullptr) status = m_owner->GoBack();
  } else {
    // A step inside the topic does not go through the history, so it is counted here.
    if (ztrHistoryList::IsCounting()) ztrHistoryList::CountBack();
    status = GoBackOnePage();
  }
  // A user who keeps going back is told once that Continue goes on.
  if (status == 0 && ztrHistoryList::IsCounting() && ztrHistoryList::TooManyBacks()) {
    if (ztrView* view = GetView()) (void)view->PromptContinue();  // without a Back button the beep is the prompt
  }
  return status;
}

zbsStatus ztrQAHandler::GoBackOnePage() {
  if (m_group == nullptr) return ztr::kCannotShow;
  zbsStatus status = LeavePage();
  if (status != 0) return status;
  BeginWait();
  m_group->Previous(&status);
  if (status != 0) {
    EndWait();
    return status;
  }
  // The number goes down before the page is shown, because ShowPage works out Back from it. Going
  // from page 2 to page 1 therefore makes the next Back leave the screen.
  CountPage(true);
  status = ShowPage();
  EndWait();
  return status;
}

bool ztrQAHandler::OnCommand(zbsStatus* status, UINT command, UINT code, bool* handled) {
  *status = 0;
  const bool ready = m_owner == nullptr || m_owner->GetInputReady() != 0;
  switch (command) {
    case ztr::kCmdNext:
    case ztr::kCmdBack:
      // Button notifications other than a click are passed on as not handled.
      if (code != 0 && code != BN_CLICKED) return false;
      // Until the owner is ready the command is swallowed, so that nobody else acts on it.
      if (!ready) return true;
      *status = command == ztr::kCmdNext ? OnNext(handled) : OnBack();
      if (handled != nullptr) *handled = true;
      return true;
    case ztr::kCmdDeleteTopicData: {
      BeginWait();
      *status = LeavePage();
      if (*status == 0 && m_group != nullptr && m_group->GetCurrentSet() != nullptr) {
        m_group->GetCurrentSet()->DeleteData(status);
        if (*status == 0) *status = RedisplayPage();
      }
      EndWait();
      return true;
    }
    // Posted by PreTranslateMessage after it turned Enter into Tab. If that Tab brought the focus
    // to the forward button, a click on it is posted, so Enter in the last field also moves on.
    case ztr::kCmdEnterOnButton:
      if (ready && m_dialog != nullptr) {
        afxWnd* forward = m_dialog->GetForwardButton();
        if (forward != nullptr && ::GetFocus() == forward->m_hWnd) {
          if (HWND pane = GetDialogPaneWindow())
            ::PostMessage(pane, WM_COMMAND, static_cast<WPARAM>(::GetDlgCtrlID(forward->m_hWnd)),
                          reinterpret_cast<LPARAM>(forward->m_hWnd));
        }
      }
      return true;
    case ztr::kCmdQuietCommand:
      if (handled != nullptr) *handled = true;
      return true;
    default:
      // The id and the code are packed back into one value, the id in the low word, as WM_COMMAND
      // carries them.
      return m_dialog != nullptr && m_dialog->OnControlCommand(status, MAKEWPARAM(command, code), 0) != 0;
  }
}

// Leaves the page and starts the group afresh with these items. The page number returns to 0
// before the start, so the topic's first page counts as 1.
zbsStatus ztrQAHandler::StartTopic(std::unique_ptr<ItemList> items) {
  if (items == nullptr || m_group == nullptr) return ztr::kCannotShow;
  zbsStatus status = LeavePage();
  if (status != 0) return status;
  m_group->Reset(&status);
  if (status != 0) return status;
  m_page = 0;
  StorePageInHistory();
  return StartWithItems(std::move(items));
}

zbsStatus ztrQAHandler::StartWithItems(std::unique_ptr<ItemList> items) {
  if (m_group == nullptr) return ztr::kCannotShow;
  zbsStatus status = 0;
  m_group->Start(&status, std::move(items));
  if (status != 0) return status;
  return ShowFirstPage();
}

// Differs from StartTopic in using the group's Restart instead of Reset and Start.
zbsStatus ztrQAHandler::StartAtItem(std::unique_ptr<ItemList> items) {
  if (items == nullptr || m_group == nullptr) return ztr::kCannotShow;
  zbsStatus status = LeavePage();
  if (status != 0) return status;
  m_group->Restart(&status, std::move(items));
  if (status != 0) return status;
  m_page = 0;
  return ShowFirstPage();
}

zbsStatus ztrQAHandler::ShowFirstPage() {
  // Checked before the group is stepped, so lack of memory does not move the interview past a page
  // nobody saw. The callers have already made sure that m_group is not null.
  if (GetScreenDialog() == nullptr) return zbs::kNoMemory;
  bool ended = false;
  // A group that stands on its first page already shows it.
  zbsStatus status = 0;
  // The page still has to be counted, since Advance, which normally does so, is skipped.
  if (m_group->GetState() == zin::kGroupQuestion) {
    CountPage(false);
  } else {
    status = Advance(&ended);
  }
  if (status != 0) return status;
  if (ended) {
    ShowNoDialogs();
    return 0;
  }
  return ShowPage();
}

// Takes the interview up again where its saved state left it and returns the group's state. A page
// is shown only when that state is a question; any failure goes into status.
std::uint32_t ztrQAHandler::ShowStepPage(zbsStatus* status) {
  if (m_group == nullptr) {
    *status = ztr::kCannotShow;
    return 0;
  }
  // A group made after the return was opened takes up the place that the
  // return kept for it when it was saved.
  if (m_group->GetEntry() == nullptr && zinPCMStateList::Find(m_group->GetFormSet()) != nullptr)
    m_group->GetStateEntry(status);
  m_group->RestoreState(status);
  if (*status != 0) return 0;
  if (m_group->GetState() == zin::kGroupFinished) {
    // A finished group has no page of its own, so it steps back to the last one it had. Without
    // one there is nothing to show.
    if (m_group->HasPrevious()) {
      m_group->Previous(status);
      if (*status != 0) return 0;
    } else {
      *status = ztr::kCannotShow;
      return zin::kGroupFinished;
    }
  }
  const std::uint32_t state = m_group->GetState();
  if (state != zin::kGroupQuestion) return state;
  if (GetScreenDialog() == nullptr) {
    *status = zbs::kNoMemory;
    return state;
  }
  // m_page comes from the history when the handler is made. If no number was found there, the page
  // shown counts as the first.
  if (m_page == 0) m_page = 1;
  *status = ShowPage();
  return state;
}

// Builds the current page again from the return's data without changing its number. A group that
// does not stand on a question is moved on to the next page instead.
zbsStatus ztrQAHandler::RedisplayPage() {
  if (m_group == nullptr) return ztr::kCannotShow;
  zbsStatus status = 0;
  if (m_group->GetState() == zin::kGroupQuestion && m_group->GetCurrentSet() != nullptr) {
    (void)m_group->GetCurrentSet()->BuildScreen(&status, true);  // answers in status
  } else {
    bool ended = false;
    status = Advance(&ended);
    if (status == 0 && ended) {
      ShowNoDialogs();
      return 0;
    }
  }
  if (status != 0) return status;
  if (GetScreenDialog() == nullptr) return zbs::kNoMemory;
  return ShowPage();
}

void ztrQAHandler::OnActivate(bool active) {
  if (!active) return;
  ztrView* view = GetView();
  if (view == nullptr) return;
  if (!IsFormShown()) {
    view->HideFormPane();
    return;
  }
  // The pane is refreshed before the question's form and field are shown in it again.
  if (ztrFormPane* pane = view->GetFormPane()) pane->Refresh(1);
  (void)ShowFormBeside();  // a form that cannot be shown leaves the question alone
}

void ztrQAHandler::OnRecalculated(ztfForm* form) {
  // Without controls, or while the page is being taken down, there is nothing to refresh.
  if (m_dialog == nullptr || m_dialog->IsCleared() || m_leaving != 0) return;
  // The answers given so far decide which of the page's questions show.
  if (PageItemsChanged()) {
    (void)RebuildChangedPage(true);  // a page that cannot be built again keeps what it showed
    return;
  }
  // When the questions stay the same, only a recalculation of the form the page is about reloads
  // the controls.
  if (m_form == nullptr || form == nullptr) return;
  zbsStatus status = 0;
  // A notice has no one to tell: a page that cannot refresh shows what it had.
  if (m_form->Resolve(&status) == form && status == 0) (void)m_dialog->RefreshAll();
}

// A failed check counts as no change, so an error keeps the page as it is. Screens without show
// conditions are answered without examining their items.
bool ztrQAHandler::PageItemsChanged() {
  if (m_group == nullptr || m_group->GetState() != zin::kGroupQuestion) return false;
  zinItemSet* set = m_group->GetCurrentSet();
  auto* screen = dynamic_cast<zinScreen*>(GetQuestionScreen());
  if (set == nullptr || screen == nullptr || !screen->HasShowConditions()) return false;
  zbsStatus status = 0;
  return set->ScreenItemsChanged(&status, m_answeredItem) && status == 0;
}

// leave is false when OnNext has already left the page and true when a recalculation finds it
// still up. m_page stays the same, because it is the same page with other questions.
zbsStatus ztrQAHandler::RebuildChangedPage(bool leave) {
  // The question with the focus, known by its kind and text: the items are
  // made anew.
  std::uint16_t focusType = 0;
  std::string focusText;
  // The focus must be read before LeavePage clears the controls. A focusType of 0 means no
  // question was remembered, and then the focus ShowPage chose stays.
  if (m_dialog != nullptr && !m_dialog->IsCleared()) {
    const HWND focused = ::GetFocus();
    ztrItemControl* control = focused != nullptr ? m_dialog->FindByWindow(afxWnd::FromHandle(focused)) : nullptr;
    zbsString text;
    if (control != nullptr && control->GetItem() != nullptr && control->GetItem()->GetItemText(text) == 0) {
      focusType = control->GetItemType();
      focusText = text.GetText() != nullptr ? text.GetText() : "";
    }
  }
  if (leave) {
    if (zbsStatus status = LeavePage(); status != 0) return status;
  }
  if (m_group == nullptr || m_group->GetCurrentSet() == nullptr) return ztr::kCannotShow;
  zbsStatus status = 0;
  (void)m_group->GetCurrentSet()->BuildScreen(&status, true);  // answers in status
  if (status != 0) return status;
  if ((status = ShowPage()) != 0) return status;
  if (focusType == 0 || m_dialog == nullptr) return 0;
  // The first control of the same kind and text gets the focus. If the question has gone from the
  // page, ShowPage's choice stands.
  for (std::uint16_t i = 0; i < m_dialog->GetCount(); ++i) {
    ztrItemControl* control = m_dialog->GetControl(i);
    zbsString text;
    if (control == nullptr || control->GetItemType() != focusType || control->GetItem() == nullptr ||
        control->GetItem()->GetItemText(text) != 0 || focusText != (text.GetText() != nullptr ? text.GetText() : ""))
      continue;
    if (afxWnd* window = control->GetFocusWindow()) {
      window->SetFocus();
      (void)m_dialog->NoteCurrentFieldForWindow(window);  // the focus moved whether or not the field is noted
    }
    break;
  }
  return 0;
}

int ztrQAHandler::UpdateFormBeside(bool) {
  ztrView* view = GetView();
  if (view == nullptr) return 1;
  // The view's areas are set first, because ShowFormBeside lays the pane out in the rectangle the
  // view gives for it.
  view->ApplyScreenAreas();
  (void)ShowFormBeside();  // a form that cannot be shown leaves the question alone
  return 1;
}

// The handle alone is not enough: the window may have been destroyed while m_editTarget still held
// its old value.
bool ztrQAHandler::IsEditTargetAlive() const { return m_editTarget != nullptr && ::IsWindow(m_editTarget); }

void ztrQAHandler::SetEditText(const std::string& text) {
  // The text replaces the content and is selected whole. Setting text from a program clears the
  // edit's modified flag, so the last message sets it again and the text counts as a change.
  if (!IsEditTargetAlive() || !IsClass(m_editTarget, "EDIT")) return;
  ::SetWindowText(m_editTarget, text.c_str());
  ::SendMessage(m_editTarget, EM_SETSEL, 0, -1);
  ::SendMessage(m_editTarget, EM_SCROLLCARET, 0, 0);
  ::SendMessage(m_editTarget, EM_SETMODIFY, 1, 0);
}

// Returns 1 when there is nothing to store, so 0 means that a value control did not accept its
// edit.
int ztrQAHandler::CommitPendingEdit() {
  // The edit window with the focus, anywhere inside the view (the page's
  // edit windows are children of the dialog pane).
  ztrView* view = GetView();
  HWND focus = ::GetFocus();
  if (m_dialog == nullptr || view == nullptr || view->m_hWnd == nullptr || focus == nullptr ||
      !::IsChild(view->m_hWnd, focus))
    return 1;
  // The focus may also be in the form pane, which lies in the view but has no item control on the
  // page; that ends as nothing to store.
  ztrItemControl* control = m_dialog->FindByWindow(afxWnd::FromHandle(focus));
  auto* value = dynamic_cast<ztrValueItemControl*>(control);
  if (value == nullptr) return 1;
  return value->CommitEdit(afxWnd::FromHandle(focus));
}

int ztrQAHandler::CommitFieldEdit() {
  if (m_owner != nullptr && m_owner->GetInputReady() == 0) return 0;
  if (CommitPendingEdit() == 0) return 0;
  // The gate is asked again, so a commit that leaves the owner not ready for input also answers 0.
  return m_owner == nullptr || m_owner->GetInputReady() != 0 ? 1 : 0;
}

bool ztrQAHandler::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return false;
  HWND focus = ::GetFocus();
  if (focus == nullptr) return false;
  if (msg->wParam == VK_RETURN) {
    // Enter with Shift, Ctrl or Alt held keeps its own meaning.
    if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return false;
    zwdBitmapButton* button = AsBitmapButton(focus);
    const bool field = IsClass(focus, "EDIT") || IsClass(focus, "COMBOBOX") || IsClass(focus, "LISTBOX");
    // The mask sorts the buttons by type: 0 and 4 give 0, so Enter is left alone there, while 1,
    // 2, 3 and 9 give a nonzero value and Enter moves on.
    if (!field && (button == nullptr || (ButtonType(focus) & 0xB) == 0)) return false;
    // Enter inside the form beside the questions belongs to that form.
    if (afxWnd* form = GetFormWindow();
        IsFormShown() && form != nullptr && (focus == form->m_hWnd || ::IsChild(form->m_hWnd, focus)))
      return false;
    // The message itself is changed, so when this returns false the caller goes on to treat the
    // key as Tab.
    msg->wParam = VK_TAB;
    bool handled = false;
    if (button != nullptr && (ButtonType(focus) & 0x9) != 0) handled = button->PreTranslateMessage(msg);
    // Posted so that it is handled after this key message, when the Tab has moved the focus.
    if (HWND pane = GetDialogPaneWindow()) ::PostMessage(pane, WM_COMMAND, ztr::kCmdEnterOnButton, 0);
    return handled;
  }
  if (msg->wParam == VK_TAB && m_dialog != nullptr) {
    HWND parent = ::GetParent(focus);
    HWND next = parent != nullptr ? ::GetNextDlgTabItem(parent, focus, ::GetKeyState(VK_SHIFT) < 0) : nullptr;
    // Only a bitmap button whose type has bit 1 or 8 needs help: type 9 passes, type 2 does not,
    // and other windows take the ordinary Tab.
    if (next == nullptr || AsBitmapButton(next) == nullptr || (ButtonType(next) & 0x9) == 0) return false;
    ztrItemControl* control = m_dialog->FindByWindow(afxWnd::FromHandle(next));
    // The question's control names the window that should get the focus, which need not be the
    // next one in tab order. Without one, Tab takes its usual course.
    if (afxWnd* target = control != nullptr ? control->GetFocusWindow() : nullptr; target != nullptr) {
      target->SetFocus();
      return true;
    }
  }
  return false;
}
