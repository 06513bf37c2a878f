/*
 * Handles the commands of three small document targets: the error alert and its switch, the two
 * Open Form commands, and the topic search. A command checks that it can run, shows a modal dialog
 * through an overridable RunDialog, and then acts on what the dialog left behind. The alert switch
 * is kept in the application's entry table, not in the alert target. The open-form target holds
 * the running dialog and the user's choice between its steps, while the search reaches the
 * interview through the document's ztrCmdBase target.
 */
#include "interviewui/navigation/znvTargets.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "calc/zbsEnvironment.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/zofOpenFormDialog.h"
#include "interviewui/resources/ztrChildRect.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/navigation/ztrTopicSearch.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/base/ztfTreeNode.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/status.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

// The first mark of the text replaced by the value.
void ReplaceFirst(std::string* text, const char* mark, const std::string& value) {
  // A text without the mark is left as it is, so a template that omits a mark still displays.
  const std::size_t at = text->find(mark);
  if (at != std::string::npos) text->replace(at, std::strlen(mark), value);
}

// Shifts a control by dy pixels and keeps its size. The rectangle must be in the dialog's client
// coordinates because MoveWindow places a child relative to its parent. A missing control is
// skipped.
void MoveDown(HWND dialog, int id, int dy) {
  HWND child = ::GetDlgItem(dialog, id);
  if (child == nullptr) return;
  const RECT r = ztrChildClientRect(dialog, child);
  ::MoveWindow(child, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

// Null when the application object is not a ztfApp; the callers below then treat the alerts as
// off.
ztpEntryTable* znvGetEntryTable() {
  auto* app = dynamic_cast<ztfApp*>(GetAppObject());
  return app != nullptr ? app->GetEntryTable() : nullptr;
}

// --- the alert dialog ------------------------------------------------------------------

znvErrorAlertDialog::znvErrorAlertDialog(const std::string& text, afxWnd* parent)
    : zafDialog(kTemplate, parent), m_text(text) {
  // Idle work is suspended for the whole life of this object, not just while the window is up. The
  // destructor makes the matching ResumeIdle call, so the two must stay paired.
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) app->SuspendIdle();
}

znvErrorAlertDialog::~znvErrorAlertDialog() {
  if (auto* app = dynamic_cast<ztfApp*>(GetAppObject())) app->ResumeIdle();
}

// Fits the dialog to its text before it is shown: measure, grow the window, stretch the text
// control, push the lower controls down, then centre.
bool znvErrorAlertDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND text = ::GetDlgItem(m_hWnd, kText);
  if (text != nullptr) {
    // The text's height, word-wrapped to the static's width in the
    // dialog's font; the dialog grows by the difference and 2 pixels.
    const RECT place = ztrChildClientRect(m_hWnd, text);
    // DT_CALCRECT with DT_WORDBREAK keeps this width and extends the bottom, so the width must be
    // set before the call.
    RECT measure{0, 0, place.right - place.left, 0};
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = nullptr;
    // The measuring must use the font the dialog draws with, or the wrapping would differ. The old
    // font goes back into the DC before the DC is released.
    if (HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
    DrawText(dc, m_text.c_str(), -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (old != nullptr) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int height = measure.bottom - measure.top;
    // A text of 65 pixels in a 40 pixel control gives 65 - 40 + 2 = 27 pixels of growth. One of 30
    // pixels gives -8, which becomes 0, so the dialog never shrinks.
    const int grow = std::max(0, height - (place.bottom - place.top) + 2);
    if (grow > 0) {
      RECT outer{};
      ::GetWindowRect(m_hWnd, &outer);
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + grow,
                     SWP_NOMOVE | SWP_NOZORDER);
      ::MoveWindow(text, place.left, place.top, place.right - place.left, place.bottom - place.top + grow, TRUE);
      // The check box and the OK button sit below the text and move by the same amount, otherwise
      // the taller text would cover them.
      MoveDown(m_hWnd, kHide, grow);
      MoveDown(m_hWnd, IDOK, grow);
    }
    ::SetWindowText(text, m_text.c_str());
  }
  // Centred last, so that the final height counts.
  CenterWindowOnParent(m_hWnd, 0, 0);
  return true;
}

void znvErrorAlertDialog::OnOK() {
  // The check box is read before the base class ends the dialog, because HideChecked is asked
  // after the window has gone. Cancel does not pass here and leaves m_hide false.
  m_hide = IsDlgButtonChecked(m_hWnd, kHide) == BST_CHECKED;
  zafDialog::OnOK();
}

// --- the alert target -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(znvErrorAlert, zafNamedTarget)
AFX_ON_COMMAND(znvErrorAlert::kCmdToggleAlerts, ToggleAlerts)
AFX_ON_UPDATE_COMMAND_UI(znvErrorAlert::kCmdToggleAlerts, OnUpdateToggleAlerts)
AFX_END_MESSAGE_MAP()

znvErrorAlert::znvErrorAlert(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}

ztpEntryTable* znvErrorAlert::GetEntryTable() const { return znvGetEntryTable(); }

// The form, code and text are recorded before any check, so GetText and GetCode tell of the latest
// error even when no alert is shown. An answer of 0 means the alert did not take the error; that
// covers alerts switched off, a code above the limit (26 is shown, 27 is not), another form being
// active, and Cancel.
zbsStatus znvErrorAlert::ShowAlert(const std::string& text, ztfFormBase* form, std::uint16_t code) {
  m_form = form;
  m_code = code;
  m_text = text;
  ztpEntryTable* table = GetEntryTable();
  if (table == nullptr || !table->AreAlertsOn() || code > kLastAlertCode) return 0;
  // The form must be the active form of the active tax document, so an error on a form the user is
  // not looking at raises no dialog.
  ztfDocument* active = ztrActiveTaxDocument();
  if (active == nullptr || form == nullptr || active->GetActiveForm() != form) return 0;
  znvErrorAlertDialog dialog(text);
  if (RunDialog(dialog) != IDOK) return 0;
  // Reached after OK only, so ticking the box and then cancelling leaves the alerts on.
  if (dialog.HideChecked()) table->SetAlertsOn(0);
  return ztf::kAlertTookIt;
}

void znvErrorAlert::ToggleAlerts() {
  if (ztpEntryTable* table = GetEntryTable()) table->SetAlertsOn(table->AreAlertsOn() ? 0 : 1);
}

// The check mark shows the state of the switch. The command is greyed without an entry table and
// while the document is in interview mode.
void znvErrorAlert::OnUpdateToggleAlerts(afxCmdUI* ui) {
  ztpEntryTable* table = GetEntryTable();
  ui->SetCheck(table != nullptr && table->AreAlertsOn() ? 1 : 0);
  ui->Enable(table != nullptr && !ztrIsInterviewModeOn(m_document));
}

// --- open form ----------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zofPerOpenForm, zafNamedTarget)
AFX_ON_COMMAND(zofPerOpenForm::kCmdOpenForm, OnOpenForm)
AFX_ON_COMMAND(zofPerOpenForm::kCmdShowMyReturn, OnShowMyReturn)
AFX_ON_UPDATE_COMMAND_UI(zofPerOpenForm::kCmdOpenForm, OnUpdateOpenForm)
AFX_ON_UPDATE_COMMAND_UI(zofPerOpenForm::kCmdShowMyReturn, OnUpdateOpenForm)
AFX_END_MESSAGE_MAP()

zCalcFormDataCache* zofPerOpenForm::GetFormDataCache() const {
  zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
  return environment != nullptr ? environment->GetFormDataCache() : nullptr;
}

INT_PTR zofPerOpenForm::RunDialog(zofOpenFormDialog& dialog) { return dialog.DoModal(); }

// m_dialog doubles as the "dialog is up" flag: it blocks a second run here and greys both commands
// in OnUpdateOpenForm. It is set just before the modal loop and must be cleared after it, or the
// commands would stay disabled.
zbsStatus zofPerOpenForm::RunOpenFormDialog(int mode) {
  if (m_dialog != nullptr) return 0;
  zbsStatus status = 0;
  std::unique_ptr<zofOpenFormDialog> dialog = zbs::New<zofOpenFormDialog>(&status, this, mode);
  // A creation that fails without setting a status is reported as no memory.
  if (dialog == nullptr) return status != 0 ? status : zbs::kNoMemory;
  m_dialog = dialog.get();
  const INT_PTR result = RunDialog(*dialog);
  dialog.reset();
  m_dialog = nullptr;
  if (result == zof::kOpen) OpenChosenForm();
  return 0;
}

// A form chosen directly wins over a catalogue entry. The entry is turned into a form first, so
// that both kinds of choice end in the same ShowForm call. When neither yields a form, m_last
// keeps its value and the form opened before is shown again.
void zofPerOpenForm::OpenChosenForm() {
  if (m_chosen == nullptr && m_chosenEntry != nullptr && m_document != nullptr) {
    // A catalogue entry: its form is found in the return, or added to it.
    auto* formSet = dynamic_cast<ztfFormSet*>(m_document->GetFormSet());
    std::unique_ptr<ztfFormOpener> opener = formSet != nullptr ? m_document->CreateFormOpener() : nullptr;
    if (opener != nullptr) {
      zbsStatus status = opener->OpenGroup(formSet, m_chosenEntry);
      // The selected form is asked for only after OpenGroup succeeded; a failure in either call
      // leaves m_chosen null.
      ztfForm* form = status == 0 ? opener->GetSelectedForm(&status) : nullptr;
      if (status == 0 && form != nullptr) m_chosen = form;
    }
  }
  // Both choices are used up here, so a later run cannot open a choice left from this one.
  m_chosenEntry = nullptr;
  if (m_chosen != nullptr) m_last = m_chosen;
  m_chosen = nullptr;
  if (m_last != nullptr && m_document != nullptr) (void)m_document->ShowForm(m_last, 0, 0);  // stays when it cannot show
}

void zofPerOpenForm::OnOpenForm() { (void)RunOpenFormDialog(0); }  // a dialog that cannot be made opens nothing

void zofPerOpenForm::OnShowMyReturn() { (void)RunOpenFormDialog(1); }  // as above

void zofPerOpenForm::OnUpdateOpenForm(afxCmdUI* ui) {
  ui->Enable(m_dialog == nullptr && m_document != nullptr && m_document->GetFormSet() != nullptr);
}

// --- topic search ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrSearch, zafNamedTarget)
AFX_ON_COMMAND(ztrSearch::kCmdSearchTopics, SearchTopics)
AFX_ON_UPDATE_COMMAND_UI(ztrSearch::kCmdSearchTopics, OnUpdateSearchTopics)
AFX_END_MESSAGE_MAP()

namespace {
// Looked up by name on every call and not kept. Null without a document, without a target list, or
// when the target found is not a ztrCmdBase.
ztrCmdBase* CmdBase(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr;
}
}  // namespace

bool ztrSearch::IsInterviewViewOpen() {
  ztrCmdBase* base = CmdBase(m_document);
  return base != nullptr && base->GetInterviewView() != nullptr;
}

ztrTopicRoot* ztrSearch::GetCurrentTopicRoot() {
  ztrCmdBase* base = CmdBase(m_document);
  ztrInterviewView* view = base != nullptr ? base->GetInterviewView() : nullptr;
  return view != nullptr ? view->GetTopicRoot() : nullptr;
}

// Goes by the definition of the main form set, which need not be the form set now shown. A missing
// document, return, library, name or definition counts as no interview.
bool ztrSearch::MainReturnOffersInterview() {
  if (m_document == nullptr) return false;
  ztfTaxReturn* ret = m_document->GetTaxReturn();
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  const std::string main = m_document->GetMainFormSetName();
  zfdFormDefSet* definition = library != nullptr && !main.empty() ? library->FindForm(main.c_str()) : nullptr;
  return definition != nullptr && IsInterviewActive(definition);
}

// An open interview view is enough. Otherwise two definitions must agree: the main return's must
// offer the interview, and the current form set's must carry the index flag.
bool ztrSearch::CanSearch() {
  if (IsInterviewViewOpen()) return true;
  ztfFormSetBase* current = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  zfdFormDefSet* definition = current != nullptr ? current->GetFormDefinition() : nullptr;
  return MainReturnOffersInterview() && definition != nullptr && definition->HasFlag(ztr::kInterviewIndexFlag);
}

void ztrSearch::OnUpdateSearchTopics(afxCmdUI* ui) { ui->Enable(CanSearch()); }

INT_PTR ztrSearch::RunDialog(ztrTopicSearchDialog& dialog) { return dialog.DoModal(); }

void ztrSearch::SearchTopics() {
  // Two searches share the command. The first looks through the topic tree of the open view, and
  // its root is null when no view is open; the second looks through the document's topic index and
  // needs no view.
  if (IsInterviewViewOpen() || !MainReturnOffersInterview()) {
    ztrTopicSearchDialog dialog(this, GetCurrentTopicRoot());
    // a topic that cannot be shown leaves the view as it was
    if (RunDialog(dialog) == IDOK && dialog.GetChosenNode() != nullptr) (void)JumpToNode(dialog.GetChosenNode());
    return;
  }
  ztrTopicIndexSource source(m_document);
  ztrTopicIndexSearchDialog dialog(&source);
  // The jump is executed while the dialog and its source are still in scope.
  if (RunDialog(dialog) == IDOK && dialog.GetChosenJump() != nullptr) (void)dialog.GetChosenJump()->Execute();
}

// The old hits are deleted one by one before RemoveAll drops the pointers, so the array must hold
// nothing but zbsObject pointers that it owns. It is emptied even when no root is found and the
// answer is false.
bool ztrSearch::SearchOutline(const std::string& text, zbsPtrArray* hits, ztrTopicRoot* root) {
  if (hits == nullptr) return false;
  for (std::uint16_t i = 0; i < hits->GetCount(); ++i) delete static_cast<zbsObject*>(hits->GetAt(i));
  hits->RemoveAll();
  if (root == nullptr) root = GetCurrentTopicRoot();
  if (root == nullptr) return false;
  zbsStatus status = 0;
  root->Search(&status, text, hits);
  return hits->GetCount() > 0;
}

int ztrSearch::AskOtherReturn(const std::string& text) {
  zafMessageBox box(text, MB_OKCANCEL | MB_ICONQUESTION);
  return box.DoModal();
}

// Answers the node itself when there is nothing to ask: it is no topic item, it names no form set,
// or it names the current one, compared without regard to case. The question is asked for a
// different form set only, and any answer but OK gives null.
ztfTreeNode* ztrSearch::ConfirmJump(ztfTreeNode* node, HWND) {
  auto* topic = dynamic_cast<ztrTopicItem*>(node);
  if (topic == nullptr || m_document == nullptr) return node;
  const std::string other = topic->GetFormSetName().GetText() != nullptr ? topic->GetFormSetName().GetText() : "";
  if (other.empty() || strcasecmp(other.c_str(), m_document->GetCurrentFormSetName().c_str()) == 0) return node;
  std::string text;
  {
    // The guard is needed just for loading the text; the braces end it before the question is put
    // to the user.
    zwdResourceModuleGuard library(ztrNavigationLibrary());
    text = zafLoadText(ztr::kIdsSearchOtherReturn);
  }
  const std::string name = node->GetNameText().GetText() != nullptr ? node->GetNameText().GetText() : "";
  ReplaceFirst(&text, "%1", name);
  ReplaceFirst(&text, "%2", other);
  return AskOtherReturn(text) == IDOK ? node : nullptr;
}

// Without the interview's command target or without a node nothing is shown, and the caller gets
// kBadArgument.
zbsStatus ztrSearch::JumpToNode(ztfTreeNode* node) {
  ztrCmdBase* base = CmdBase(m_document);
  if (base == nullptr || node == nullptr) return zbs::kBadArgument;
  return base->GoToNode(node);
}
