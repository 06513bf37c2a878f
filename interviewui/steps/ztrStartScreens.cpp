/*
 * Runs the screens that begin a return: a new one, a transfer from last year's file, and the list
 * of transferred forms. A transfer goes through the document's return navigation, and a successful
 * one records a command that GetNextTarget later turns into the transferred forms screen. That
 * screen keeps each form's pointer in its list line and shows the selected form in the view's form
 * pane. The prior-year screen keeps indexes into its paths instead. Leaving these screens also
 * marks the start topic done in several of the handlers.
 */
#include "interviewui/steps/ztrStartScreens.h"

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interviewui/navigation/znvEnteredData.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrFormPane.h"
#include "interviewui/navigation/ztrHistoryList.h"
#include "interviewui/navigation/ztrPriorYearReturns.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/steps/ztrStepScreens.h"
#include "interviewui/view/ztrView.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfFieldValueTable.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

// The document's return navigation, or null.
zrnTaxReturnNavigation* Navigation() {
  ztfDocument* document = ztrActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

// Last year's return into this one: the file, or (null) one the user
// chooses. True when a transfer ran and succeeded.
bool TransferPriorYear(const char* path) {
  zrnTaxReturnNavigation* navigation = Navigation();
  return navigation != nullptr && navigation->TransferPriorYear(false, false, path) != 0;
}

int SelectedLine(HWND list) {
  // A missing list and a list without a selection both give -1, as LB_GETCURSEL answers LB_ERR, so
  // callers need only test for a negative line.
  if (list == nullptr) return -1;
  return static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
}

// The fields of a form that hold an entry (under the form's lock).
class HoldsData : public ztfFieldFilter {
 public:
  explicit HoldsData(ztfForm* form) : m_form(form) {}
  // A read failure rejects just that field and the cursor goes on; returning the status instead
  // would report the failure to the cursor.
  zbsStatus Accept(std::uint16_t field, std::uint16_t row, bool* accept) override {
    zbsStatus status = 0;
    *accept = m_form->GetField(&status, field, row, false) != nullptr && status == 0;
    return 0;  // a field that cannot be read holds nothing to show
  }

 private:
  ztfForm* m_form;
};

// The form's first field that holds data, in the order the form shows its
// fields; a form without a field order block gives its entry of the lowest
// field and row (0, 0 when there is none).
void FirstFieldWithData(ztfForm* form, std::uint16_t* field, std::uint16_t* row) {
  *field = *row = 0;
  // A form that cannot be locked gives 0, 0, the same answer as a form without data.
  if (form->Lock() != 0) return;
  HoldsData filter(form);
  ztfFieldCursor cursor;
  ztfCursorPlace place;
  if (cursor.Attach(form, &filter) == 0) {
    if (cursor.MoveFirst(&place) == 0 && place.found != 0) {
      *field = place.field;
      *row = place.row;
    }
  } else if (ztfFieldValueTable* values = form->GetFieldValueTable()) {
    // The value table is not taken to be in field order, so every entry is compared.
    for (std::uint16_t i = 0; i < values->GetCount(); ++i) {
      const ztfField* entry = values->GetAt(i);
      if (entry == nullptr) continue;
      // A field of 0 means nothing was found yet. Entries (7, 2), (3, 5) and (3, 1) are each taken
      // in turn, as field and then row get lower, and the result is field 3, row 1.
      const bool lower = *field == 0 || entry->GetFieldNumber() < *field ||
                         (entry->GetFieldNumber() == *field && entry->GetRow() < *row);
      if (lower) *field = entry->GetFieldNumber(), *row = entry->GetRow();
    }
  }
  (void)form->Unlock();  // the lock taken above is held, so its release succeeds
}

// The file name with its extension of a path.
std::string FileNameOf(const std::string& path) {
  // "a/b/last.tax" gives "last.tax"; a path without a slash is returned whole, and one ending in a
  // slash gives an empty name.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- welcome screens ---------------------------------------------------------

ztrStartScreenCmd::ztrStartScreenCmd(ztrScreenHost* owner, std::uint16_t screen) : ztrScreenCmd(owner, screen) {
  // The Forms button stays hidden for as long as the screen object lives; the destructor shows it
  // again.
  if (ztrView* view = GetView()) view->ShowFormsButton(false);
}

ztrStartScreenCmd::~ztrStartScreenCmd() {
  ztrView* view = GetView();
  if (view == nullptr) return;
  // This timer's id is the screen number plus one, so screen 100 would use 101. A timer belongs to
  // a window, hence the test for the handle.
  if (view->m_hWnd != nullptr) (void)view->KillTimer(static_cast<UINT_PTR>(m_screen) + 1);  // the base stops m_screen's
  view->ShowFormsButton(true);
}

// ---- a new return ----------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrNewReturnScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdNewReturn, OnNewReturn)
AFX_ON_COMMAND(ztr::kCmdStartHere, OnStartHere)
AFX_END_MESSAGE_MAP()

void ztrNewReturnScreenCmd::OnNewReturn() { (void)PostCommandToMainWnd(ztr::kCmdOpenNewReturn); }

void ztrNewReturnScreenCmd::OnStartHere() {
  SetPendingCommand(ztr::kCmdStartHere);
  ztrMarkStepTopicDone(GetView(), ztr::kTopicStartDone);
}

// The choice rests on the return's data and not on the last command, so transferred values lead to
// their list however the screen is left.
std::uint16_t ztrNewReturnScreenCmd::GetNextTarget() {
  ztfDocument* document = ztrActiveTaxDocument();
  if (document != nullptr && znvHasTransferredData(document->GetFormSet())) return ztr::kScreenTransferred;
  return ztrScreenCmd::GetNextTarget();
}

// ---- transfer from a chosen file -------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrTransferStartScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdTransfer, OnTransfer)
AFX_END_MESSAGE_MAP()

void ztrTransferStartScreenCmd::OnTransfer() {
  // The command is recorded only after a successful transfer. When the user cancels or it fails,
  // GetNextTarget keeps to the base's next screen.
  if (TransferPriorYear(nullptr)) SetPendingCommand(ztr::kCmdTransfer);
}

std::uint16_t ztrTransferStartScreenCmd::GetNextTarget() {
  if (GetLastCommand() == ztr::kCmdTransfer) return ztr::kScreenTransferred;
  return ztrScreenCmd::GetNextTarget();
}

void ztrTransferStartScreenCmd::OnShown() {
  zrnTaxReturnNavigation* navigation = Navigation();
  // Without a return navigation the button is disabled, since TransferPriorYear could only fail.
  if (HWND transfer = FindControl(ztr::kCmdTransfer))
    ::EnableWindow(transfer, navigation != nullptr && navigation->CanTransfer());
}

void ztrTransferStartScreenCmd::GoBack() {
  ztrScreenCmd::GoBack();
  ztrMarkStepTopicDone(GetView(), ztr::kTopicStartDone);
}

// ---- the transferred forms -------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrTransferScreenCmd, ztrScreenCmd)
AFX_ON_CONTROL(LBN_SELCHANGE, ztr::kListTransferred, OnSelectionChange)
AFX_ON_COMMAND(ztr::kCmdRemoveTransferred, OnRemove)
AFX_END_MESSAGE_MAP()

ztrTransferScreenCmd::ztrTransferScreenCmd(ztrScreenHost* owner, std::uint16_t screen) : ztrScreenCmd(owner, screen) {
  ztfDocument* document = ztrActiveTaxDocument();
  if (document == nullptr) return;
  std::vector<ztfForm*> forms;
  // Only the forms that hold transferred values: Remove deletes the form, so
  // one the user filled in must not be offered here.
  if (FormsWithCellKind(document, kFieldTransferred, &forms) != 0) return;  // no list: nothing to show
  (void)zbs::Try([&] { m_forms.assign(forms.begin(), forms.end()); });  // a list that cannot be had stays empty
}

ztrTransferScreenCmd::~ztrTransferScreenCmd() {
  if (ztrView* view = GetView()) view->HideFormPane();
}

ztfDocument* ztrTransferScreenCmd::GetListDocument() { return ztrActiveTaxDocument(); }

// A missing list does not end the method at once: the failure is kept in status, the form pane is
// not opened, and ShowSelection still disables the Remove button before the status is returned.
zbsStatus ztrTransferScreenCmd::LoadLayout() {
  zbsStatus status = ztrScreenCmd::LoadLayout();
  if (status != 0) return status;
  HWND list = FindControl(ztr::kListTransferred);
  if (list == nullptr) status = ztr::kNoPart;
  for (ztfFormBase* form : m_forms) {
    if (list == nullptr) break;
    zbsString title;
    form->GetTitle(title, false, false);
    // The list may sort its lines, so the form is attached to the line number the list answers and
    // not to the loop's position. A negative answer means the line was not added.
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.GetText()));
    if (line >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(form));
  }
  // On an empty list this selects nothing, and ShowSelection then finds line -1.
  if (list != nullptr) ::SendMessage(list, LB_SETCURSEL, 0, 0);
  if (status == 0) {
    // The pane has to be opened before ShowSelection, which asks the view for it and shows no form
    // without one.
    if (ztrView* view = GetView()) (void)view->ShowFormPane();  // the pane's failure leaves the list
  }
  ShowSelection();
  return status;
}

void ztrTransferScreenCmd::OnShown() {
  ShowSelection();
  if (HWND list = FindControl(ztr::kListTransferred)) ::SetFocus(list);
}

void ztrTransferScreenCmd::ShowSelection() {
  HWND list = FindControl(ztr::kListTransferred);
  const int line = SelectedLine(list);
  // The Remove button is set before the pane is looked at, so it follows the selection even when
  // there is no pane.
  if (HWND remove = FindControl(ztr::kCmdRemoveTransferred)) ::EnableWindow(remove, line >= 0);
  ztrView* view = GetView();
  ztrFormPane* pane = view != nullptr ? view->GetFormPane() : nullptr;
  if (line < 0 || pane == nullptr) return;
  // The line holds the address as a ztfFormBase pointer, so it must be read back as that very type
  // before the cast to ztfForm. Reading it directly as the derived type could give a wrong
  // address.
  auto* form = dynamic_cast<ztfForm*>(
      reinterpret_cast<ztfFormBase*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0)));
  if (form == nullptr) return;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  FirstFieldWithData(form, &field, &row);  // none: the form from its top
  // The guard lives until the method returns, so the pane's layout and the showing of the form
  // both run under the navigation library's resources.
  zwdResourceModuleGuard library(ztrNavigationLibrary());
  pane->Layout(view->GetFormPaneRect());
  (void)pane->ShowForm(form, field, row);  // a form that cannot be shown leaves the list as it is
}

bool ztrTransferScreenCmd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  ztrView* view = GetView();
  // The form pane gets each command first, so the form shown in it can answer its own; only what
  // it leaves unhandled reaches this screen's message map.
  if (ztrFormPane* pane = view != nullptr ? view->GetFormPane() : nullptr;
      pane != nullptr && pane->OnCmdMsg(id, code, extra, handlerInfo))
    return true;
  return ztrScreenCmd::OnCmdMsg(id, code, extra, handlerInfo);
}

void ztrTransferScreenCmd::RemoveSelected() {
  HWND list = FindControl(ztr::kListTransferred);
  const int line = SelectedLine(list);
  if (line < 0) return;
  auto* form = reinterpret_cast<ztfFormBase*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
  // An answer of 0 means the form was not removed, so its line must stay.
  if (RemoveFormFromList(this, form) == 0) return;
  ::SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  if (count > 0) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(line < count ? line : count - 1), 0);
  // Setting the selection by message sends no LBN_SELCHANGE, so the button and pane are brought up
  // to date by hand.
  ShowSelection();
}

void ztrTransferScreenCmd::IssueDefaultCommand() {
  ztrScreenCmd::IssueDefaultCommand();
  ztrMarkStepTopicDone(GetView(), ztr::kTopicStartDone);
}

// ---- last year's returns found ------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrPriorYearReturnsScreenCmd, ztrScreenCmd)
AFX_ON_COMMAND(ztr::kCmdTransfer, OnTransferSelected)
AFX_ON_COMMAND(ztr::kCmdTransferOther, OnTransferOther)
AFX_ON_CONTROL(LBN_DBLCLK, ztr::kListPriorYear, OnDoubleClick)
AFX_ON_COMMAND(ztrNavItem::kCmdContinue, OnStartWithout)
AFX_END_MESSAGE_MAP()

ztrPriorYearReturnsScreenCmd::ztrPriorYearReturnsScreenCmd(ztrScreenHost* owner, std::uint16_t screen)
    : ztrScreenCmd(owner, screen) {
  // With an answer of 0 the list is emptied, so no partly filled paths are shown.
  if (FindPriorYearReturns(&m_paths, true) == 0) m_paths.clear();
}

zbsStatus ztrPriorYearReturnsScreenCmd::LoadLayout() {
  if (zbsStatus status = ztrScreenCmd::LoadLayout(); status != 0) return status;
  HWND list = FindControl(ztr::kListPriorYear);
  if (list == nullptr) return ztr::kNoPart;
  for (std::size_t i = 0; i < m_paths.size(); ++i) {
    const std::string name = FileNameOf(m_paths[i]);
    const LRESULT line = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Only file names are shown, so the line carries the index of its full path. Two files of the
    // same name in different folders stay distinct, even in a sorted list.
    if (line >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(i));
  }
  ::SendMessage(list, LB_SETCURSEL, 0, 0);
  return 0;
}

void ztrPriorYearReturnsScreenCmd::OnShown() {
  if (HWND list = FindControl(ztr::kListPriorYear)) ::SetFocus(list);
}

// With selected, the path comes from the current line, and no selection ends the call without a
// transfer. Otherwise the path stays null and the user chooses the file.
bool ztrPriorYearReturnsScreenCmd::Transfer(bool selected) {
  const char* path = nullptr;
  if (selected) {
    HWND list = FindControl(ztr::kListPriorYear);
    const int line = SelectedLine(list);
    if (line < 0) return false;
    const auto index = static_cast<std::size_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    // LB_GETITEMDATA answers -1 on failure, which becomes the largest size_t value and is turned
    // away here along with any other index past the end.
    if (index >= m_paths.size()) return false;
    path = m_paths[index].c_str();
  }
  if (!TransferPriorYear(path)) return false;
  // Both kinds of transfer record this same command. It is set only after success, and
  // OnDoubleClick and GetNextTarget test for it.
  SetPendingCommand(ztr::kCmdTransferOther);
  ztrView* view = GetView();
  ztrViewSite* site = view != nullptr ? view->GetSite() : nullptr;
  // The history is stepped back only once a transfer has succeeded, so a cancelled one leaves it
  // as it was.
  if (ztrHistoryList* history = site != nullptr ? site->GetHistory() : nullptr) (void)history->Back();
  return true;
}

void ztrPriorYearReturnsScreenCmd::OnDoubleClick() {
  // A double click is a list notification and not a command that leaves the screen, so the move to
  // the transferred forms is asked for explicitly.
  if (Transfer(true) && GetLastCommand() == ztr::kCmdTransferOther) ztrShowStepScreen(this, ztr::kScreenTransferred);
}

std::uint16_t ztrPriorYearReturnsScreenCmd::GetNextTarget() {
  const std::int32_t command = GetLastCommand();
  if (command == ztr::kCmdTransfer || command == ztr::kCmdTransferOther) return ztr::kScreenTransferred;
  return ztrScreenCmd::GetNextTarget();
}

// Continue is mapped to this handler, which therefore has to call IssueDefaultCommand itself after
// marking the topic; without that call the button would only mark it.
void ztrPriorYearReturnsScreenCmd::OnStartWithout() {
  ztrMarkStepTopicDone(GetView(), ztr::kTopicStartDone);
  IssueDefaultCommand();
}

// Going back marks the start topic as done too, just as starting without a transfer does.
void ztrPriorYearReturnsScreenCmd::GoBack() {
  ztrScreenCmd::GoBack();
  ztrMarkStepTopicDone(GetView(), ztr::kTopicStartDone);
}
