// The interview command base's way between the guided interview and the
// forms: "Go back to Interview" (21000), "Go to Forms" (21001, 21002),
// "Guide Me" (21003), the resume commands (21004-21006) and the click-sound
// preference (21012); opening and leaving the interview view, going to the
// question of a form field, and the "One moment..." busy dialog.
#include <strings.h>

#include <new>

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrBusyDialog.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/status.h"
#include "shell/framework/zafIniSetting.h"

namespace {

// The interview's federal start component (ztrBaseComponent::Kind).
constexpr int kFederalStartComponent = 2;

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Null when there is no document or it has no form set, so callers must be ready for a null
// definition.
const zfdFormDefSet* CurrentDefinition(ztfDocument* document) {
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

}  // namespace

zbsStatus ztrInterviewView::ShowScreenAtField(std::uint16_t) { return zaf::kNotBuilt; }

zbsStatus ztrInterviewView::GoToFieldItem(ztfFormBase*, std::uint16_t, std::uint16_t) { return zaf::kNotBuilt; }

// Null means there is no form to return to; LeaveInterview then falls back on the active or main
// form.
std::unique_ptr<ztfFieldReference> ztrInterviewView::CopyFormPaneReference() { return nullptr; }

// Leaving takes two commands: OnGoToForms only posts kCmdLeaveInterview, and OnSwitchToForms does
// the work when that arrives.
AFX_BEGIN_MESSAGE_MAP(ztrCmdBase, zafNamedTarget)
AFX_ON_COMMAND(ztr::kCmdGoBackToInterview, OnGoBackToInterview)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdGoBackToInterview, OnUpdateGoBackToInterview)
AFX_ON_COMMAND(ztr::kCmdGoToForms, OnGoToForms)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdGoToForms, OnUpdateGoToForms)
AFX_ON_COMMAND(ztr::kCmdLeaveInterview, OnSwitchToForms)
AFX_ON_COMMAND(ztr::kCmdGuideMe, OnGuideMe)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdGuideMe, OnUpdateGuideMe)
AFX_ON_COMMAND(ztr::kCmdResumeInterview, OnResumeInterview)
AFX_ON_COMMAND(ztr::kCmdResumeFederal, OnResumeFederalInterview)
AFX_ON_COMMAND(ztr::kCmdResumeState, OnResumeStateInterview)
AFX_ON_COMMAND(ztr::kCmdToggleClickSound, OnToggleClickSound)
AFX_ON_UPDATE_COMMAND_UI(ztr::kCmdToggleClickSound, OnUpdateToggleClickSound)
AFX_END_MESSAGE_MAP()

void ztrCmdBase::CloseInterviewView() { m_view.reset(); }

// Prepares the main window first and creates the view last, so a failure here leaves m_view empty
// but the window already in its interview layout. The caller has to deal with that.
zbsStatus ztrCmdBase::OpenInterviewView() {
  if (m_document != nullptr) m_document->SendToWindows(ztr::kMsgInterviewOpening, 0, 0);
  auto* frame = dynamic_cast<afxMDIFrameWnd*>(afxGetMainWnd());
  // Without an MDI frame the thread's main window still gets the layout message; only the scroll
  // bar step is skipped.
  HWND main = frame != nullptr ? frame->GetSafeHwnd() : GetThreadMainWnd();
  if (frame != nullptr && frame->m_hWndMDIClient != nullptr) {
    HWND client = frame->m_hWndMDIClient;
    const LONG_PTR style = GetWindowLongPtr(client, GWL_STYLE);
    SetWindowLongPtr(client, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL));
    // Windows caches frame styles, so the cleared scroll bar bits take effect only with
    // SWP_FRAMECHANGED. The other flags keep position, size, order and activation as they were.
    SetWindowPos(client, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Sent rather than posted, so the layout has been handled before the view is created.
  if (main != nullptr) SendMessage(main, ztr::kMsgInterviewLayout, 0, 0);
  zbsStatus status = 0;
  // The setter hands back the previous maker, so setting null and putting the old one back serves
  // as a read. The two calls must stay together, as no maker is set between them.
  ztrInterviewMaker* maker = ztrSetInterviewMaker(nullptr);
  (void)ztrSetInterviewMaker(maker);
  if (maker == nullptr) return ztr::kUnavailable;
  m_view = maker->CreateInterviewView(&status, this);
  // The maker's own status is preferred; kNoPart covers a maker that returned no view yet reported
  // no error.
  if (!m_view) return status != 0 ? status : ztr::kNoPart;
  return 0;
}

// Closes the interview view and, with switchToForms, records mode 0 and shows a form. With false
// the view still goes, but the recorded mode, the start name and the step roots stay untouched.
// Refused when no interview mode is on.
zbsStatus ztrCmdBase::LeaveInterview(bool switchToForms) {
  if (m_document == nullptr || GetInterviewModeValue(m_document) == 0) return ztr::kUnavailable;
  BeginWaitCursor();
  HWND main = GetThreadMainWnd();
  // Painting is held off while view and layout change. There must be no return between here and
  // the matching WM_SETREDRAW below, or the main window stays frozen and the wait cursor stays on.
  if (main != nullptr) SendMessage(main, WM_SETREDRAW, FALSE, 0);
  std::unique_ptr<ztfFieldReference> shown;
  if (m_view) {
    // The reference is copied while the view still exists, because the view is destroyed before
    // the form is chosen.
    shown = m_view->CopyFormPaneReference();
    (void)m_view->LeaveScreen();  // the screen's answers are kept as far as they go
  }
  if (switchToForms && main != nullptr)
    SendMessage(main, ztr::kMsgFormsLayout, 0, reinterpret_cast<LPARAM>(static_cast<zafDocument*>(m_document)));
  m_view.reset();
  if (switchToForms) {
    (void)SetInterviewModeValue(0, m_document);       // the forms show whatever the record says
    // a start name not kept: the next interview starts at its first screen
    (void)SetInterviewStartName(m_document, m_document->GetCurrentFormSetName());
    // The form is chosen in order: the form set's active form, then the one the interview's form
    // pane showed, then the main form.
    ztfFormSetBase* formSet = m_document->GetFormSet();
    ztfFormBase* form = formSet != nullptr ? dynamic_cast<ztfFormBase*>(formSet->GetActiveForm()) : nullptr;
    if (form == nullptr && shown) {
      zbsStatus status = 0;
      form = shown->ResolveOrCreate(&status);
      // A nonzero status counts as failure even when a form came back.
      if (form == nullptr || status != 0) form = m_document->GetMainForm();
    }
    if (form == nullptr) form = m_document->GetMainForm();
    if (form != nullptr) (void)m_document->ShowForm(form, 0, 0);  // a form that cannot show leaves the forms empty
    // The flag is cleared after locking, so leaving a second time does not lock again.
    if (m_rootsUnlocked) {
      LockStepRoots(true);
      m_rootsUnlocked = false;
    }
  }
  shown.reset();
  if (main != nullptr) {
    SendMessage(main, WM_SETREDRAW, TRUE, 0);
    // Turning WM_SETREDRAW back on paints nothing by itself, so the window and its children are
    // invalidated explicitly.
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  EndWaitCursor();
  return 0;
}

// Asks the federal definition whatever return is shown, so the way back does not depend on the
// current return having an interview of its own.
bool ztrCmdBase::CanGoBackToInterview() {
  if (m_document == nullptr) return false;
  const zfdFormDefSet* federal = m_document->GetFederalDefinition();
  return federal != nullptr && IsInterviewActive(federal) && GetInterviewModeValue(m_document) == 0;
}

// Outputs are reset first, but on false some may be filled in: the form set is set even when it
// has no active position. Use them only after true. An active member that is not a ztfFormBase, or
// a field number of 0, also gives false.
bool ztrCmdBase::GetCurrentField(ztfFormSetBase** formSet, ztfFormBase** form, std::uint16_t* field,
                                 std::uint16_t* row) {
  *formSet = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  *form = nullptr;
  *field = 0;
  *row = 0;
  if (*formSet == nullptr) return false;
  ztfFormSetMember* member = nullptr;
  if ((*formSet)->GetActivePosition(&member, field, row) != 0) return false;
  *form = dynamic_cast<ztfFormBase*>(member);
  return *form != nullptr && *field != 0;
}

bool ztrCmdBase::HasInterviewItem(ztfFormSetBase* formSet, ztfFormBase* form, std::uint16_t field) {
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (definition == nullptr || form == nullptr) return false;
  zbsStatus status = 0;
  // Both are needed: a nonzero item, and a status that shows the search itself did not fail.
  return zinInterviewTree::FindItemForField(&status, 1, definition, form, field) != 0 && status == 0;
}

bool ztrCmdBase::CanGuideMe() {
  ztfFormSetBase* formSet = nullptr;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  return GetCurrentField(&formSet, &form, &field, &row) && HasInterviewItem(formSet, form, field);
}

// Meaningful only while GoToInterviewItem is inside GoToScreen; at other times its clean-up leaves
// null and zeros here.
void ztrCmdBase::GetPromptField(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) const {
  *form = m_promptForm;
  *field = m_promptField;
  *row = m_promptRow;
}

// Takes one of two ways to the question. An open view of the federal start component is told the
// field directly; otherwise the field is parked in the m_prompt members and GoToScreen opens the
// interview screen, during which GetPromptField can hand it out.
zbsStatus ztrCmdBase::GoToInterviewItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  if (m_document == nullptr) return ztr::kUnavailable;
  BeginWaitCursor();
  (void)SendCommandToMainWnd(ztr::kCmdCloseTopicList);
  if (m_view && m_view->GetComponentKind() == kFederalStartComponent) {
    const zbsStatus status = m_view->GoToFieldItem(form, field, row);
    EndWaitCursor();
    return status;
  }
  // An interview that is already open switches without the busy dialog; HideBusyDialog below runs
  // in both cases.
  if (!m_view) ShowBusyDialog();
  const std::uint16_t screen =
      m_document->IsFederalReturn() ? ztr::kScreenFederalInterview : ztr::kScreenStateInterviewStart;
  const std::string name = m_document->GetCurrentFormSetName();
  m_promptForm = form;
  m_promptField = field;
  m_promptRow = row;
  const zbsStatus status = GoToScreen(screen, name.c_str(), 0);
  // Cleared on success and failure alike, so a later GoToScreen neither jumps to an old field nor
  // meets a pointer to a form that may be gone.
  m_promptForm = nullptr;
  m_promptField = 0;
  m_promptRow = 0;
  HideBusyDialog();
  EndWaitCursor();
  return status;
}

zbsStatus ztrCmdBase::SuspendScreen() { return m_view ? m_view->DetachScreen() : ztr::kNoScreen; }

zbsStatus ztrCmdBase::ResumeScreen() { return m_view ? m_view->ReattachScreen() : ztr::kNoScreen; }

void ztrCmdBase::ShowBusyDialog() { m_busy.Show(); }

void ztrCmdBase::HideBusyDialog() { m_busy.Hide(); }

// Tries three ways in turn: the saved screen if the user left from this same return, the question
// of the current field, and last a start screen picked by the kind of return.
void ztrCmdBase::OnGoBackToInterview() {
  if (!CanGoBackToInterview()) return;
  const std::string current = m_document->GetCurrentFormSetName();
  std::uint16_t saved = 0;
  std::string savedName;
  GetInterviewScreen(&saved, &savedName, m_document);
  const std::string left = GetInterviewStartName(m_document);
  // The current return and the saved screen must both carry the name recorded on leaving. If "A"
  // was left and "B" is now shown, the saved screen is not used, even though it still belongs to
  // "A".
  if (SameName(current, left) && SameName(savedName, left)) {
    // The user left the interview from this very return: back to where
    // they were.
    ShowBusyDialog();
    // The mode is switched on before the screen is shown, and this old value is put back if the
    // screen fails.
    const std::uint16_t old = GetInterviewModeValue(m_document);
    // a mode not recorded is recorded again on the next switch; the screen below decides
    (void)SetInterviewModeValue(1, m_document);
    if (GoToScreen(saved, savedName.c_str(), 1) != 0) (void)SetInterviewModeValue(old, m_document);  // as above
  } else if (CanGuideMe()) {
    OnGuideMe();
  } else {
    ShowBusyDialog();
    const zfdFormDefSet* definition = CurrentDefinition(m_document);
    // Stays in force when the return is not federal, its interview is not active and its
    // definition lacks the local flag.
    std::uint16_t screen = ztr::kScreenStateNoInterview;
    if (m_document->IsFederalReturn()) {
      screen = ztr::kScreenFederalInterview;
      // a screen not recorded: the interview resumes at its start
      (void)SetInterviewScreen1(screen, current.c_str(), m_document);
    } else if (IsInterviewActive(definition)) {
      screen = ztr::kScreenStateInterviewStart;
      (void)SetInterviewScreen2(screen, current.c_str(), m_document);  // as above
    } else if (definition != nullptr && definition->HasFlag(ztr::kLocalFlag)) {
      screen = ztr::kScreenStateStart;
      std::uint16_t first = 0;
      std::string firstName;
      // For a local return the start screen is recorded under the name kept with the first screen
      // record, while GoToScreen below still gets the current return's name.
      GetInterviewScreen1(&first, &firstName, m_document);
      (void)SetInterviewScreen2(screen, firstName.c_str(), m_document);  // as above
    } else {
      (void)SetInterviewScreen2(screen, current.c_str(), m_document);  // as above
    }
    (void)GoToScreen(screen, current.c_str(), 1);  // a failure leaves for the forms on the way
  }
  HideBusyDialog();
}

void ztrCmdBase::OnUpdateGoBackToInterview(afxCmdUI* ui) { ui->Enable(CanGoBackToInterview()); }

// Posted so that the interview is torn down after this command has finished, not from inside it.
void ztrCmdBase::OnGoToForms() { (void)PostCommandToMainWnd(ztr::kCmdLeaveInterview); }

// The counterpart of CanGoBackToInterview, which needs mode 0: the two commands are not enabled
// together.
void ztrCmdBase::OnUpdateGoToForms(afxCmdUI* ui) {
  ui->Enable(m_document != nullptr && GetInterviewModeValue(m_document) != 0);
}

void ztrCmdBase::OnSwitchToForms() { (void)LeaveInterview(true); }  // 10250: the forms already show

void ztrCmdBase::OnGuideMe() {
  ztfFormSetBase* formSet = nullptr;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  // an item with no question stays on the form
  if (GetCurrentField(&formSet, &form, &field, &row)) (void)GoToInterviewItem(form, field, row);
}

void ztrCmdBase::OnUpdateGuideMe(afxCmdUI* ui) {
  // The null check must come first, since the mode is read from the document. CanGuideMe searches
  // the interview tree and is asked last, only when the cheaper tests pass.
  ui->Enable(m_document != nullptr && IsInterviewActive(CurrentDefinition(m_document)) &&
             GetInterviewModeValue(m_document) == 0 && CanGuideMe());
}

void ztrCmdBase::OnResumeInterview() {
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen(&screen, &name, m_document);
  (void)GoToScreen(screen, name.c_str(), 1);  // a screen that cannot be shown leaves the interview (GoToScreen)
}

void ztrCmdBase::OnResumeFederalInterview() {
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen1(&screen, &name, m_document);
  (void)GoToScreen(screen, name.c_str(), 1);  // as above
}

void ztrCmdBase::OnResumeStateInterview() {
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen2(&screen, &name, m_document);
  (void)GoToScreen(screen, name.c_str(), 1);  // as above
}

void ztrCmdBase::ToggleClickSound() {
  // Flipped before the texts are loaded, so the new choice holds for this run even if the
  // setting's names cannot be read and nothing is written.
  m_mediaClick = m_mediaClick != 0 ? 0 : 1;
  zafResString section;
  zafResString key;
  if (section.LoadString(kIdsMediaSection) != 0 || key.LoadString(kIdsClickKey) != 0) return;
  zafIniSetting click("", section.GetText(), key.GetText());
  (void)click.SetNumber(m_mediaClick);  // a choice not written is asked again next run
  (void)click.Write();  // a preference that cannot be written holds for this run
}

void ztrCmdBase::OnToggleClickSound() { ToggleClickSound(); }

void ztrCmdBase::OnUpdateToggleClickSound(afxCmdUI* ui) {
  ui->Enable(true);
  ui->SetCheck(m_mediaClick != 0 ? 1 : 0);
}
