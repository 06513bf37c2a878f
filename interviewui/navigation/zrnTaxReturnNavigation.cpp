/*
 * Moves the user between a federal return and the returns that depend on it, removes dependent
 * returns, and works out which of these commands are enabled. Returns form a tree known by form
 * set name: a target is reached by stepping up or down from the open return, one level at a time,
 * with each child updated from its parent on the way down. Command states are cached against the
 * current definition, and handlers clear them with ResetCommandState around a change. GoToReturn
 * is the one place here that makes another form set current. PromptForStateReturn separately
 * decides whether to ask about state returns and then posts kCmdInitNext.
 */
#include "interviewui/navigation/zrnTaxReturnNavigation.h"

#include <strings.h>

#include <algorithm>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/status.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrStateListDialog.h"
#include "interviewui/navigation/ztrStateReturnList.h"
#include "platform/afx/afxCmdTarget.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/ztfApp.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"

namespace {

// How far a chain of dependent returns is followed.
constexpr int kMaxDepth = 16;

// A missing definition counts as not having the flag, so callers need no null check of their own.
bool HasDefinitionFlag(const zfdFormDefBase* definition, std::int32_t flag) {
  return definition != nullptr && definition->HasFlag(flag);
}

// Keeps idle work suspended for the life of the object, so every way out of the enclosing block
// resumes it. When the application object is not a ztfApp, it does nothing.
class IdleSuspension {
 public:
  IdleSuspension() : m_app(dynamic_cast<ztfApp*>(GetAppObject())) {
    if (m_app != nullptr) m_app->SuspendIdle();
  }
  ~IdleSuspension() {
    if (m_app != nullptr) m_app->ResumeIdle();
  }
  // A copy would call ResumeIdle a second time for a single SuspendIdle.
  IdleSuspension(const IdleSuspension&) = delete;
  IdleSuspension& operator=(const IdleSuspension&) = delete;

 private:
  ztfApp* m_app;
};

}  // namespace

// Compares the state returns on offer with the list recorded earlier and tells the caller whether
// to ask the user and what to record. With states CA and NY and "CA;" recorded, NY is not found,
// so it asks and writes "CA;NY;". With "CA;NY;" recorded it neither asks nor writes. States that
// have since dropped out of the offer do not trigger anything.
zrn::StatePrompt zrn::DecideStatePrompt(const std::string& recorded, const std::vector<std::string>& states) {
  StatePrompt result;
  // Recording kNoStates rather than leaving the record empty matters later: once states are
  // offered, this marker leads to a question, while an empty record does not.
  if (states.empty()) {
    result.write = true;
    result.value = kNoStates;
    return result;
  }
  std::string value = recorded;
  const bool firstTime = value.empty();
  bool prompt = false;
  if (value == kNoStates) {
    value.clear();
    prompt = true;
  }
  std::string all;
  for (const std::string& name : states) all += name + ";";
  for (const std::string& name : states) {
    if (prompt || value.empty()) break;
    if (value.find(name) == std::string::npos) prompt = true;
  }
  result.ask = prompt;
  // An empty record is filled without asking: the loop stops at once on an empty value, so prompt
  // stays false and only firstTime causes the write.
  result.write = prompt || firstTime;
  result.value = result.write ? all : recorded;
  return result;
}

// kCmdRefresh is the command ResetCommandState posts, so the refresh runs from the message queue
// and not inside the handler that asked for it. GoToFederal is reachable through two ids, of which
// only kCmdGoToFederal has an update handler.
AFX_BEGIN_MESSAGE_MAP(zrnTaxReturnNavigation, zafNamedTarget)
AFX_ON_COMMAND(zrn::kCmdGoToFederal, GoToFederal)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdGoToFederal, OnUpdateGoToFederal)
AFX_ON_COMMAND(zrn::kCmdGoToState, GoToState)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdGoToState, OnUpdateGoToState)
AFX_ON_COMMAND(zrn::kCmdRemoveState, RemoveState)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdRemoveState, OnUpdateRemoveState)
AFX_ON_COMMAND(zrn::kCmdRemoveThisState, RemoveThisState)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdRemoveThisState, OnUpdateRemoveThisState)
AFX_ON_COMMAND(zrn::kCmdSwitchReturn, OnSwitch)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdSwitchReturn, OnUpdateSwitch)
AFX_ON_COMMAND(zrn::kCmdRemoveEither, OnRemoveEither)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdRemoveEither, OnUpdateRemoveEither)
AFX_ON_UPDATE_COMMAND_UI(zrn::kCmdTransferPriorYear, OnUpdateTransfer)
AFX_ON_COMMAND(zrn::kCmdTransferPriorYear, OnTransfer)
AFX_ON_COMMAND(zrn::kCmdRefresh, RefreshCommandState)
AFX_ON_COMMAND(zrn::kCmdGoToFederalPosted, GoToFederal)
AFX_ON_COMMAND(zrn::kCmdOfferStateReturn, PromptForStateReturn)
AFX_END_MESSAGE_MAP()

zrnTaxReturnNavigation::zrnTaxReturnNavigation(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {}

zrnTaxReturnNavigation::~zrnTaxReturnNavigation() = default;

// A form set without a definition counts as not federal, but a null form set gives false.
bool zrnTaxReturnNavigation::IsNotFederal(ztfFormSetBase* formSet) const {
  return formSet != nullptr && !HasDefinitionFlag(formSet->GetFormDefinition(), ztr::kFederalFlag);
}

const zfdFormDefBase* zrnTaxReturnNavigation::CurrentDefinition() const {
  ztfFormSetBase* formSet = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

bool zrnTaxReturnNavigation::InterviewModeOn() const { return ztrIsInterviewModeOn(m_document); }

// --- names and parents ---------------------------------------------------------

zbsStatus zrnTaxReturnNavigation::GetMainFormSetName(std::string* name) const {
  const zfdFormDefBase* definition = CurrentDefinition();
  if (definition == nullptr) return zbs::kBadArgument;
  std::string at = definition->GetName();
  // Climbs until a name has no parent. The bound ends the walk even if the parent lookups were to
  // form a loop; the name reached by then is returned.
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    std::string parent = GetParentName(at);
    if (parent.empty()) break;
    at = std::move(parent);
  }
  *name = at;
  return 0;
}

// Finds the return that the named one depends on. Null with a zero status means there is none, as
// for a federal return or a name the library lacks; a failure to read the state list is reported
// through status.
zfdFormDefBase* zrnTaxReturnNavigation::FindParentDefinition(zbsStatus* status, const std::string& name) const {
  ztfTaxReturn* ret = m_document != nullptr ? m_document->GetTaxReturn() : nullptr;
  zfdFormLibrary* library = ret != nullptr ? ret->GetFormLibrary() : nullptr;
  zfdFormDefSet* definition = library != nullptr ? library->FindForm(name.c_str()) : nullptr;
  if (definition == nullptr || definition->HasFlag(ztr::kFederalFlag)) return nullptr;
  std::vector<zfdFormDefSet*> above;
  // The group searched for a parent depends on the child: 1 when the child carries the state flag,
  // otherwise 2.
  if (!m_document->CollectFormSetDefinitions(&above, definition->HasFlag(ztr::kStateFlag) ? 1 : 2)) return nullptr;
  // A single candidate is taken as the parent without reading the state list. With several, the
  // parent is the first whose conversions include this definition.
  if (above.size() == 1) return above.front();
  ztrStateReturnList list(status, library, std::string());
  if (*status != 0) return nullptr;
  for (zfdFormDefSet* candidate : above) {
    std::vector<zfdFormDefBase*> dependents;
    if ((*status = list.CollectConversionsOf(candidate, &dependents, false)) != 0) return nullptr;
    if (std::find(dependents.begin(), dependents.end(), definition) != dependents.end()) return candidate;
  }
  return nullptr;
}

// The lookup status is dropped, so an empty name means that no parent was found for whatever
// reason. Callers treat such a name as the top of the tree.
std::string zrnTaxReturnNavigation::GetParentName(const std::string& name) const {
  zbsStatus status = 0;
  zfdFormDefBase* parent = FindParentDefinition(&status, name);
  return parent != nullptr ? parent->GetName() : std::string();
}

zbsStatus zrnTaxReturnNavigation::LoadStateList(const std::string& mainName,
                                                std::vector<zfdFormDefBase*>* list) const {
  ztfTaxReturn* ret = m_document != nullptr ? m_document->GetTaxReturn() : nullptr;
  if (ret == nullptr) return ztr::kUnavailable;
  zbsStatus status = 0;
  ztrStateReturnList states(&status, ret->GetFormLibrary(), std::string());
  if (status != 0) return status;
  return states.CollectConversions(mainName, list, false);
}

// Climbs from name towards ancestor and reports the return directly beneath ancestor on that path.
// If C is under B and B under A, IsBelow(A, C) first sees parent B, recurses, finds that B's
// parent is A and sets child to B; on the way back direct becomes false. For IsBelow(A, B), child
// is B and direct stays true. The two outputs are meaningful only when the result is true.
bool zrnTaxReturnNavigation::IsBelow(const std::string& ancestor, const std::string& name, std::string* child,
                                     bool* direct, int depth) const {
  const std::string parent = GetParentName(name);
  if (parent.empty() || depth >= kMaxDepth) return false;
  if (strcasecmp(parent.c_str(), ancestor.c_str()) == 0) {
    *child = name;
    *direct = true;
    return true;
  }
  if (!IsBelow(ancestor, parent, child, direct, depth + 1)) return false;
  *direct = false;
  return true;
}

// --- opening returns -------------------------------------------------------------

ztfFormSetBase* zrnTaxReturnNavigation::OpenFormSetPath(zbsStatus* status, ztfFormSetBase* start,
                                                        const std::string& name, int depth) {
  // An error already in status stops the walk, so the recursive calls need no separate check. Each
  // step up or down adds one to depth, and reaching kMaxDepth ends in kUnavailable.
  if (*status != 0) return nullptr;
  if (depth >= kMaxDepth || start == nullptr) {
    *status = ztr::kUnavailable;
    return nullptr;
  }
  // A name without a parent is loaded directly, with no path to follow and no parent to update it
  // from.
  if (GetParentName(name).empty()) return m_document->GetOrLoadFormSet(status, name.c_str());
  const std::string current = start->GetName();
  std::string child;
  bool direct = false;
  // The target lies beneath the current return, so only the next level down is opened here. Going
  // from A to C through B opens B, updates it from A, then recurses from B to open C.
  if (IsBelow(current, name, &child, &direct, 0)) {
    // GoToState sets this window for the length of its switch. It is activated and repainted
    // before the load, provided it still exists.
    if (m_activeWindow != nullptr && IsWindow(m_activeWindow)) {
      SetActiveWindow(m_activeWindow);
      UpdateWindow(m_activeWindow);
    }
    ztfFormSetBase* opened = m_document->GetOrLoadFormSet(status, child.c_str());
    if (*status != 0 || opened == nullptr) return opened;
    // The child must take its parent's data before anything beneath it is opened, since it becomes
    // the parent in the next step. A non-zero result abandons the whole path.
    if (UpdateFromParent(start, opened) != 0) {
      *status = ztr::kUpdateFailed;
      return nullptr;
    }
    if (direct) return opened;
    return OpenFormSetPath(status, opened, name, depth + 1);
  }
  // The target is not beneath this return, so the search moves to the parent and tries again.
  // Going from one state return to another under the same federal return climbs once and then
  // descends once.
  const std::string up = GetParentName(current);
  if (up.empty()) {
    *status = ztr::kUnavailable;
    return nullptr;
  }
  ztfFormSetBase* parent = m_document->GetOrLoadFormSet(status, up.c_str());
  if (*status != 0 || parent == nullptr) return nullptr;
  return OpenFormSetPath(status, parent, name, depth + 1);
}

// Opens the named return and, when makeCurrent is set, shows it in the document. A null start
// means the current form set. Status must be zero on entry, and a null result means the return was
// not opened or could not be made current.
ztfFormSetBase* zrnTaxReturnNavigation::GoToReturn(zbsStatus* status, const std::string& name, bool makeCurrent,
                                                   ztfFormSetBase* start) {
  if (*status != 0 || m_document == nullptr) return nullptr;
  if (start == nullptr) start = m_document->GetFormSet();
  start = m_document->FindFormSet(start);
  ztfFormSetBase* result = OpenFormSetPath(status, start, name, 0);
  if (result == nullptr || !makeCurrent) return result;
  ResetCommandState();
  // Idle work stays suspended while the document changes form sets and through the prior-year
  // offer, until the function returns.
  IdleSuspension idle;
  *status = m_document->SetFormSet(result);
  if (*status != 0) return nullptr;
  if (IsNotFederal(result)) OfferPriorYearData(result);
  return result;
}

int zrnTaxReturnNavigation::TransferPriorYear(bool, bool, const char*) { return 0; }

zbsStatus zrnTaxReturnNavigation::UpdateFromParent(ztfFormSetBase*, ztfFormSetBase*) { return 0; }

void zrnTaxReturnNavigation::OfferPriorYearData(ztfFormSetBase*) {}

// --- command state -----------------------------------------------------------------

void zrnTaxReturnNavigation::ValidateCommandState() {
  // Each cached answer is kept with the definition it was worked out for and dropped when another
  // definition is current. Zero means not yet known, so the next query computes it again.
  const zfdFormDefBase* current = CurrentDefinition();
  if (current == nullptr || current != m_federalDefinition) m_federalState = 0;
  if (current == nullptr || current != m_statesDefinition) m_hasStates = 0;
  if (current == nullptr || current != m_removeStateDefinition) m_removeState = 0;
  if (current == nullptr || current != m_removeThisDefinition) m_removeThis = 0;
}

void zrnTaxReturnNavigation::ResetCommandState() {
  // Clearing the values makes the next query recompute even if the definition is unchanged, which
  // matters when a return has been added or removed beneath it.
  m_federalState = m_hasStates = m_removeState = m_removeThis = 0;
  (void)PostCommandToMainWnd(zrn::kCmdRefresh);
}

void zrnTaxReturnNavigation::RefreshCommandState() {
  ValidateCommandState();
  if (zafApp* app = GetAppObject()) (void)app->IsCommandEnabled(zrn::kCmdGoToFederal);
}

// Gives 2 for a federal return, 1 for any other and 0 when there is no current definition. The 0
// is not a cached answer, so the next call looks again.
int zrnTaxReturnNavigation::FederalState() {
  ValidateCommandState();
  if (m_federalState == 0) {
    const zfdFormDefBase* current = CurrentDefinition();
    if (current == nullptr) return 0;
    m_federalDefinition = current;
    m_federalState = current->HasFlag(ztr::kFederalFlag) ? 2 : 1;
  }
  return m_federalState;
}

bool zrnTaxReturnNavigation::HasStateReturns() {
  ValidateCommandState();
  if (m_hasStates == 0) {
    m_statesDefinition = CurrentDefinition();
    // The negative answer is stored first, so a failed lookup also counts as having no states and
    // is not repeated at every menu update. m_states is filled here, and GoToState relies on it.
    m_hasStates = 2;
    m_states.clear();
    std::string main;
    if (GetMainFormSetName(&main) == 0 && LoadStateList(main, &m_states) == 0 && !m_states.empty()) m_hasStates = 1;
  }
  return m_hasStates == 1;
}

bool zrnTaxReturnNavigation::CanRemoveAState() {
  ValidateCommandState();
  if (m_removeState == 0) {
    m_removeStateDefinition = CurrentDefinition();
    m_removeState = 2;
    std::vector<zfdFormDefSet*> dependents;
    // Only a federal return can offer its dependents for removal. The order of the tests matters
    // too: FederalState gives 2 only when there is a document, so m_document can be used after it.
    if (FederalState() == 2 && m_document->CollectFormSetDefinitions(&dependents, 2 | 4) && !dependents.empty())
      m_removeState = 1;
  }
  return m_removeState == 1;
}

bool zrnTaxReturnNavigation::CanRemoveThisState() {
  ValidateCommandState();
  if (m_removeThis == 0) {
    m_removeThisDefinition = CurrentDefinition();
    m_removeThis = FederalState() == 1 ? 1 : 2;
  }
  return m_removeThis == 1;
}

void zrnTaxReturnNavigation::OnUpdateGoToFederal(afxCmdUI* ui) { ui->Enable(FederalState() == 1 && !InterviewModeOn()); }

void zrnTaxReturnNavigation::OnUpdateGoToState(afxCmdUI* ui) {
  zafResString text;
  if (text.LoadString(zrn::kIdsGoToState) == 0 && text.GetLength() != 0) ui->SetText(text.GetText());
  // The interview check comes first, so the state list is not loaded while the answer is already
  // no.
  ui->Enable(!InterviewModeOn() && HasStateReturns());
}

void zrnTaxReturnNavigation::OnUpdateRemoveState(afxCmdUI* ui) {
  zafResString text;
  if (text.LoadString(zrn::kIdsRemoveState) == 0 && text.GetLength() != 0) ui->SetText(text.GetText());
  ui->Enable(CanRemoveAState());
}

void zrnTaxReturnNavigation::OnUpdateRemoveThisState(afxCmdUI* ui) {
  zafResString text;
  if (text.LoadString(zrn::kIdsRemoveThisState) == 0 && text.GetLength() != 0) ui->SetText(text.GetText());
  ui->Enable(CanRemoveThisState());
}

void zrnTaxReturnNavigation::OnUpdateSwitch(afxCmdUI* ui) {
  const int state = FederalState();
  zafResString text;
  if (text.LoadString(state == 1 ? zrn::kIdsGoToFederal : zrn::kIdsGoToState) == 0 && text.GetLength() != 0)
    ui->SetText(text.GetText());
  // This command serves both directions. On a non-federal return it leads to the federal one; on a
  // federal return it needs states to go to. With no current definition the state is 0 and it is
  // disabled.
  if (state == 1) ui->Enable(!InterviewModeOn());
  else ui->Enable(state == 2 && !InterviewModeOn() && HasStateReturns());
}

void zrnTaxReturnNavigation::OnUpdateRemoveEither(afxCmdUI* ui) {
  const int state = FederalState();
  zafResString text;
  if (text.LoadString(state == 1 ? zrn::kIdsRemoveThisState : zrn::kIdsRemoveState) == 0 && text.GetLength() != 0)
    ui->SetText(text.GetText());
  if (InterviewModeOn()) ui->Enable(false);
  else ui->Enable(state == 1 ? CanRemoveThisState() : CanRemoveAState());
}

// Federal current and not in the interview: the rule of the transfer
// command itself (the main return's definition offers transfers).
void zrnTaxReturnNavigation::OnUpdateTransfer(afxCmdUI* ui) {
  zafResString text;
  if (text.LoadString(zrn::kIdsTransfer) == 0 && text.GetLength() != 0) ui->SetText(text.GetText());
  if (!CanTransfer() || FederalState() != 2 || InterviewModeOn()) {
    ui->Enable(false);
    return;
  }
  ztfFormSetBase* current = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  ztfFormSetBase* main = current != nullptr ? m_document->FindFormSet(current) : nullptr;
  const zfdFormDefBase* definition = main != nullptr ? main->GetFormDefinition() : nullptr;
  ui->Enable(HasDefinitionFlag(definition, zrn::kOffersTransfer));
}

void zrnTaxReturnNavigation::OnTransfer() {
  if (FederalState() != 2) return;
  ResetCommandState();
  (void)TransferPriorYear(false, true, nullptr);
}

void zrnTaxReturnNavigation::OnSwitch() {
  const int state = FederalState();
  ResetCommandState();
  // State 0 also takes the second branch, but GoToFederal returns at once unless the state is 1.
  if (state == 2) GoToState();
  else GoToFederal();
}

void zrnTaxReturnNavigation::OnRemoveEither() {
  zbsStatus status = 0;
  // A zero answer stops the removal only when entity services exist; without them the removal goes
  // on.
  if (ConfirmChangeAfterEFile(&status) == 0 && ztrGetEntityServices() != nullptr) return;
  const int state = FederalState();
  ResetCommandState();
  if (state == 2) RemoveState();
  else if (state == 1) RemoveThisState();
}

// --- commands -------------------------------------------------------------------------

void zrnTaxReturnNavigation::SwitchTo(const std::string& name) {
  BeginWaitCursor();
  // Repaints the main window before the load, which may hold up normal painting.
  if (HWND main = GetThreadMainWnd()) UpdateWindow(main);
  zbsStatus status = 0;
  (void)GoToReturn(&status, name, true);
  EndWaitCursor();
}

void zrnTaxReturnNavigation::GoToFederal() {
  if (FederalState() != 1) return;
  const zfdFormDefBase* current = CurrentDefinition();
  // Read before the switch, while the state return is still current. The mode carries over as 1
  // only if that return has the state flag and its own mode value is non-zero; otherwise the
  // federal value becomes 0.
  const bool stateMode = HasDefinitionFlag(current, ztr::kStateFlag) && GetInterviewModeValue2(m_document) != 0;
  (void)SetInterviewModeValue1(stateMode ? 1 : 0, m_document);  // the entity is made on first access
  std::string main;
  if (GetMainFormSetName(&main) == 0) SwitchTo(main);
  ResetCommandState();
}

int zrnTaxReturnNavigation::RunStateChoice(ztrStateListDialog& dialog) {
  return static_cast<int>(dialog.DoModal());
}

int zrnTaxReturnNavigation::AskRemove(bool defaultOk) {
  zafResString text;
  (void)text.LoadString(zrn::kIdsConfirmRemove);  // an empty question still asks
  zafMessageBox box(text.GetText(), MB_OKCANCEL | MB_ICONQUESTION | (defaultOk ? MB_DEFBUTTON1 : MB_DEFBUTTON2));
  return box.DoModal();
}

void zrnTaxReturnNavigation::GoToState() {
  if (InterviewModeOn() || !HasStateReturns()) return;
  // The reverse of the carry-over in GoToFederal: the federal mode value, reduced to 0 or 1,
  // becomes the state one. Going from one state return to another leaves both values alone.
  if (FederalState() == 2)
    // a mode not recorded: the state return opens in the forms
    (void)SetInterviewModeValue2(GetInterviewModeValue1(m_document) != 0 ? 1 : 0, m_document);
  ResetCommandState();
  (void)HasStateReturns();  // the list again after the reset
  std::string chosen;
  // With a single state there is nothing to choose, so the dialog is skipped.
  if (m_states.size() == 1) {
    chosen = m_states.front()->GetName();
  } else {
    ztrGoToStateChoice choice(m_document->GetCurrentFormSetName(), m_states);
    ztrStateListDialog dialog(ztrStateListDialog::kTemplate, &choice);
    if (RunStateChoice(dialog) != IDOK) return;  // declined
    chosen = choice.GetChosenName();
  }
  if (chosen.empty()) return;
  // Held only during the switch, for OpenFormSetPath to reactivate. It is cleared straight
  // afterwards so that later navigation does not bring an old window forward.
  m_activeWindow = GetActiveWindow();
  SwitchTo(chosen);
  m_activeWindow = nullptr;
  ResetCommandState();
}

void zrnTaxReturnNavigation::RemoveState() {
  ResetCommandState();
  std::vector<zfdFormDefSet*> loaded;
  // Uses the same selection as CanRemoveAState, so the dialog lists the returns that enabled the
  // command.
  if (!m_document->CollectFormSetDefinitions(&loaded, 2 | 4)) return;
  std::vector<zfdFormDefBase*> formSets(loaded.begin(), loaded.end());
  ztrRemoveStateChoice choice(formSets);
  ztrStateListDialog dialog(ztrStateListDialog::kTemplate, &choice);
  if (RunStateChoice(dialog) != IDOK || choice.GetChosenName().empty()) return;
  // Cancel is the default button here, while RemoveThisState makes OK the default.
  if (AskRemove(false) != IDOK) return;
  m_document->RemoveFormSet(choice.GetChosenName().c_str());
  ResetCommandState();
}

void zrnTaxReturnNavigation::RemoveThisState() {
  ResetCommandState();
  if (AskRemove(true) != IDOK) return;
  // The name must be taken before the switch, because afterwards the current form set is the main
  // return.
  const std::string name = m_document->GetCurrentFormSetName();
  std::string main;
  if (GetMainFormSetName(&main) != 0) return;
  zbsStatus status = 0;
  // The return is removed only once the main return is open and current, so the document is not
  // left showing a form set that has been removed. This calls GoToReturn directly because SwitchTo
  // discards the status.
  if (GoToReturn(&status, main, true) != nullptr && status == 0) m_document->RemoveFormSet(name.c_str());
  ResetCommandState();
}

// Offers to start a state return when the available states differ from those recorded for this
// main return. Each failed step skips the rest of the offer, but kCmdInitNext is posted in every
// case, so whatever waits for it still goes on.
void zrnTaxReturnNavigation::PromptForStateReturn() {
  std::string main;
  if (GetMainFormSetName(&main) == 0) {
    std::vector<zfdFormDefBase*> states;
    if (LoadStateList(main, &states) == 0) {
      std::vector<std::string> names;
      for (zfdFormDefBase* state : states) names.emplace_back(state->GetName());
      zafResString section;
      if (section.LoadString(zrn::kIdsStatesSection) == 0 && section.GetLength() != 0) {
        // The record is kept under the main return's name, so each main return has its own list of
        // states already asked about.
        zafIniSetting setting("", section.GetText(), main.c_str());
        const zrn::StatePrompt decision = zrn::DecideStatePrompt(setting.GetText(), names);
        if (decision.ask) {
          zafResString text;
          (void)text.LoadString(zrn::kIdsPrepareStateNow);  // an empty question still asks
          zafMessageBox box(text.GetText(), MB_YESNO | MB_ICONQUESTION);
          if (box.DoModal() == IDYES) {
            // a screen that cannot be shown leaves the interview (GoToScreen)
            if (ztrCmdBase* base = GetCmdBaseTarget()) (void)base->GoToScreen(ztr::kScreenStateStart, nullptr, 0, 0, 0, 1);
          }
        }
        // an answer not written is asked for again next time
        if (decision.write && setting.SetText(decision.value.c_str()) == 0) (void)setting.Write();
      }
    }
  }
  (void)PostCommandToMainWnd(kCmdInitNext);
}
