/*
 * Runs a return document's named commands: picking or listing forms, toggling worksheets, moving a
 * form to another parent, opening key forms and reviewing. A command looks up what it needs from
 * m_document when it runs, because the current form set can be missing. Forms reached by
 * definition go through OpenForm, which finds or makes the form, and are then handed to ShowForm
 * or to the tax summary window. The update handlers repeat the tests their commands make, so a
 * command is enabled under the same conditions it checks itself. The summary and review windows
 * outlive the command that opened them, so their targets keep m_window and close the window in
 * their destructors.
 */
#include "formviews/ztfDocumentTargets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "calc/zCalcFormDataCache.h"
#include "calc/zbsEnvironment.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweFormSelectDialog.h"
#include "formviews/zweFormView.h"
#include "formviews/zweReviewList.h"
#include "formviews/zweTaxSummaryDialog.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsId8.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafResString.h"
#include "shell/framework/zafWindowObject.h"

namespace {

// Idle calculation waits while a chooser is open.
class CalcHold {
 public:
  // Suspends on construction and resumes on destruction, so the scope of the object is the length
  // of the hold and an early return still resumes. Without an application both steps are skipped.
  CalcHold() : m_app(GetTaxApp()) {
    if (m_app != nullptr) m_app->SuspendIdle();
  }
  ~CalcHold() {
    if (m_app != nullptr) m_app->ResumeIdle();
  }
  // A copy would resume a second time for a single suspend.
  CalcHold(const CalcHold&) = delete;
  CalcHold& operator=(const CalcHold&) = delete;

 private:
  ztfApp* m_app;
};

// Null for a null document, for a document without a form set, and for a set of another type,
// since dynamic_cast passes null through. Callers test this one result and may then use the
// document without a test of its own.
ztfFormSet* CurrentFormSet(ztfDocument* document) {
  return document != nullptr ? dynamic_cast<ztfFormSet*>(document->FindFormSet()) : nullptr;
}

// The form of the definition in the current form set, found or made
// through the document's form opener.
ztfFormBase* OpenForm(ztfDocument* document, zfdFormDef* definition) {
  // A null definition ends here as a null form, so callers pass on the result of a failed lookup
  // without testing it first.
  ztfFormSet* formSet = CurrentFormSet(document);
  if (formSet == nullptr || definition == nullptr) return nullptr;
  std::unique_ptr<ztfFormOpener> opener = document->CreateFormOpener();
  // Open must succeed before the selected form is asked for. The selection reports its own status,
  // and a form that comes with a nonzero status is dropped.
  if (opener == nullptr || opener->Open(formSet, definition, nullptr, 0) != 0) return nullptr;
  zbsStatus status = 0;
  ztfForm* form = opener->GetSelectedForm(&status);
  return status == 0 ? form : nullptr;
}

// A line of the chooser: a form definition of the form set.
class DefinitionItem : public zweSelectItem {
 public:
  explicit DefinitionItem(zfdFormDef* definition) : m_definition(definition) {}
  std::string GetName() const override {
    zbsString title;
    m_definition->GetTitle(title);
    // A definition with an empty title is listed under its name, so its line is not blank.
    return title.GetLength() != 0 ? title.GetText() : m_definition->GetName();
  }
  std::string GetDescription() const override {
    zbsString text;
    m_definition->GetLongTitle(text);
    return text.GetText();
  }
  zfdFormDef* GetDefinition() const { return m_definition; }

 private:
  zfdFormDef* m_definition;
};

// The chooser with the lines it shows and the choice it fills in.
class FormChooser : public zweFormSelectDialog {
 public:
  FormChooser(std::vector<std::unique_ptr<DefinitionItem>> owned, std::vector<zweSelectItem*> items,
              zfdFormDef** definition)
      : zweFormSelectDialog(m_items, &m_chosen),
        m_owned(std::move(owned)),
        m_items(std::move(items)),
        m_definition(definition) {}
  void OnOK() override {
    zweFormSelectDialog::OnOK();
    // The base runs first, because it settles m_chosen. The cast holds because CreateChooser puts
    // nothing but DefinitionItem objects in the list. The result is written to the caller's
    // variable, which must therefore outlive the dialog.
    if (m_chosen != nullptr) *m_definition = static_cast<DefinitionItem*>(m_chosen)->GetDefinition();
  }

 private:
  // Owns the objects that m_items points to, so both lists have to live as long as the dialog.
  std::vector<std::unique_ptr<DefinitionItem>> m_owned;
  std::vector<zweSelectItem*> m_items;
  zweSelectItem* m_chosen = nullptr;
  zfdFormDef** m_definition;
};

}  // namespace

ztfFormBase* ztfOpenDefinedForm(ztfDocument* document, zfdFormDef* definition) {
  return OpenForm(document, definition);
}

// ---- zfmSelectForm

AFX_BEGIN_MESSAGE_MAP(zfmSelectForm, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kSelectForm, OnSelectForm)
AFX_END_MESSAGE_MAP()

std::unique_ptr<zafDialog> zfmSelectForm::CreateChooser(zfdFormDef** definition, ztfFormBase**, void**) {
  // This version reports its choice through definition alone and leaves the other two arguments
  // untouched; an override can use them.
  ztfFormSet* formSet = CurrentFormSet(m_document);
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (set == nullptr) return nullptr;
  std::vector<std::unique_ptr<DefinitionItem>> owned;
  std::vector<zweSelectItem*> items;
  const zbsStatus listed = zbs::Try([&] {
    for (std::uint16_t i = 0; i < set->GetFormCount(); ++i) {
      // Supporting details hang under the line they itemize and are
      // opened from it; on their own they would belong to no line.
      if (set->GetForm(i)->GetKind() == zfdFormDef::kSupportingDetails) continue;
      owned.push_back(std::make_unique<DefinitionItem>(set->GetForm(i)));
      // The raw pointer stays good when owned grows or is moved into the dialog: the unique_ptrs
      // change place, the items they point to do not.
      items.push_back(owned.back().get());
    }
  });
  // A list that could not be built completely is dropped, so the user is not offered a partial
  // choice.
  if (listed != 0) return nullptr;
  zbsStatus status = 0;
  return zbs::New<FormChooser>(&status, std::move(owned), std::move(items), definition);
}

void zfmSelectForm::OnSelectForm() {
  if (CurrentFormSet(m_document) == nullptr) return;
  zfdFormDef* definition = nullptr;
  ztfFormBase* form = nullptr;
  void* reference = nullptr;
  // Declared before the chooser and held to the end of the method, so idle calculation also waits
  // while the chosen form is opened and shown.
  CalcHold hold;
  std::unique_ptr<zafDialog> chooser = CreateChooser(&definition, &form, &reference);
  if (chooser == nullptr) return;
  if (chooser->RunModal() == IDOK && definition != nullptr) form = OpenForm(m_document, definition);
  // The dialog goes before the form is shown. The chosen definition came from the form set's
  // definitions, not from the chooser's items, so it does not go with them.
  chooser.reset();
  if (form != nullptr) (void)m_document->ShowForm(form, 0, 0);  // a form that cannot show says so itself
}

// ---- zfmSmartWorksheets

AFX_BEGIN_MESSAGE_MAP(zfmSmartWorksheets, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kSmartWorksheets, OnToggle)
AFX_ON_UPDATE_COMMAND_UI(ztfDocCmd::kSmartWorksheets, OnUpdateToggle)
AFX_END_MESSAGE_MAP()

void zfmSmartWorksheets::OnUpdateToggle(afxCmdUI* ui) {
  ztfFormSet* formSet = CurrentFormSet(m_document);
  ui->Enable(formSet != nullptr);
  // Any nonzero setting counts as on. Without a form set the command is both disabled and
  // unchecked.
  ui->SetCheck(formSet != nullptr && formSet->GetCollapsibleWorksheets() != 0 ? 1 : 0);
}

void zfmSmartWorksheets::ToggleSmartWorksheets() {
  ztfFormSet* formSet = CurrentFormSet(m_document);
  if (formSet == nullptr) return;
  // Turns any nonzero setting into 0 and 0 into 1, so a stored 2 becomes 0 and the next toggle
  // gives 1.
  const std::uint16_t shown = formSet->GetCollapsibleWorksheets() != 0 ? 0 : 1;
  // Stored before the windows are visited, because they read the setting from the form set when
  // they lay out their pages.
  formSet->SetCollapsibleWorksheets(shown);
  // The form windows lay their pages out from the form set's setting: each
  // takes the new height and moves its current field off a hidden
  // worksheet, the one the user works in last. (A window may close while
  // another one moves its field: the list is copied.)
  afxView* current = dynamic_cast<afxView*>(m_document->GetCurrentWindow());
  const std::vector<afxView*> windows = m_document->GetFormWindows();
  auto apply = [&](afxView* view) {
    const auto& now = m_document->GetFormWindows();
    // The pointer is looked up in the document's present list before it is used. A window that
    // closed during the loop is thus merely compared, not called. The same test skips a current
    // window that is not one of the form windows.
    if (std::find(now.begin(), now.end(), view) == now.end() || view->GetSafeHwnd() == nullptr) return;
    if (auto* form = dynamic_cast<zweFormView*>(view)) {
      (void)form->ApplyWorksheetDisplay(shown != 0);  // a field that cannot move keeps its place
    } else {
      ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
    }
  };
  for (afxView* view : windows)
    if (view != current) apply(view);
  // The loop left this one out so that it comes last; it is null when the current window is not a
  // view.
  if (current != nullptr) apply(current);
}

// ---- zfmFormsInUse

namespace {

class FormsInUseDialog : public zafDialog {
 public:
  FormsInUseDialog(std::uint16_t templateId, ztfDocument* document) : zafDialog(templateId), m_document(document) {}
  bool OnInitDialog() override {
    zafDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, ztfDocCmd::kFormsInUseList);
    const std::string incomplete = zafLoadText(ztfDocCmd::kIncompleteText);
    zbsStatus status = 0;
    zweDocumentFormList forms(&status, m_document);
    // If the list of forms cannot be made, the loop starts at null and the dialog opens with an
    // empty list.
    for (ztfFormBase* form = status == 0 ? forms.First() : nullptr; form != nullptr; form = forms.Next()) {
      ztfForm* shown = ztfForm::AsForm(form);
      if (shown == nullptr) continue;
      zbsString title;
      shown->GetTitleWithDescription(title, false);
      std::string line = title.GetText();
      zbsStatus checked = 0;
      if (!shown->IsComplete(&checked)) line += incomplete;
      const LRESULT index = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      // LB_ADDSTRING answers with the line's position, which in a sorted list need not be the
      // last, or with a negative error. The form's address is tied to the line itself, so OnOK
      // needs no parallel list that would have to match the order.
      if (index >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(form));
    }
    return true;
  }
  void OnOK() override {
    HWND list = ::GetDlgItem(m_hWnd, ztfDocCmd::kFormsInUseList);
    std::vector<ztfFormBase*> chosen;
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETSEL gives a positive value for a selected line, 0 for an unselected one and a
      // negative value on error, so both of the latter are passed over.
      if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
      auto* form = reinterpret_cast<ztfFormBase*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      // When memory runs out the gathering stops, and the forms collected so far are still shown.
      if (form != nullptr && zbs::Try([&] { chosen.push_back(form); }) != 0) break;
    }
    // The selection was copied to chosen beforehand, so showing the forms no longer depends on the
    // list box.
    EndDialog(IDOK);
    for (ztfFormBase* form : chosen) (void)m_document->ShowForm(form, 0, 0);  // each says itself when it cannot
  }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    // A double-click on a form works like OK.
    if (LOWORD(wParam) == ztfDocCmd::kFormsInUseList && HIWORD(wParam) == LBN_DBLCLK) {
      // Takes the same path as the button, so every selected line is opened, not just the one
      // clicked.
      OnOK();
      return true;
    }
    return zafDialog::OnCommand(wParam, lParam);
  }

 private:
  ztfDocument* m_document;
};

}  // namespace

AFX_BEGIN_MESSAGE_MAP(zfmFormsInUse, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kFormsInUse, OnFormsInUse)
AFX_END_MESSAGE_MAP()

void zfmFormsInUse::OnFormsInUse() {
  FormsInUseDialog dialog(m_template, m_document);
  (void)dialog.RunModal();
}

// ---- znvChangeAssociatedFormParent

AFX_BEGIN_MESSAGE_MAP(znvChangeAssociatedFormParent, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kChangeParent, OnChange)
AFX_ON_UPDATE_COMMAND_UI(ztfDocCmd::kChangeParent, OnUpdateChange)
AFX_END_MESSAGE_MAP()

bool znvChangeAssociatedFormParent::ActiveFormAllowsChange() const {
  ztfFormBase* active = m_document != nullptr ? m_document->GetActiveForm() : nullptr;
  const zfdFormDef* definition = active != nullptr ? active->GetDefinition() : nullptr;
  // Tests the one bit and ignores the others: flags of 96 (64 + 32) pass, flags of 32 do not. A
  // form without a parent has nothing to be moved from.
  return definition != nullptr && (definition->GetFlags() & ztfDocCmd::kChangeableParent) != 0 &&
         active->GetParent() != nullptr;
}

void znvChangeAssociatedFormParent::OnUpdateChange(afxCmdUI* ui) { ui->Enable(ActiveFormAllowsChange()); }

zbsStatus znvChangeAssociatedFormParent::ChangeParent() {
  // Tested again here because ChangeParent is public and can be called without the update handler
  // having run. It also guarantees that the document and the active form used below are not null.
  if (!ActiveFormAllowsChange()) return zbs::kBadArgument;
  ztfFormBase* form = m_document->GetActiveForm();
  znvParentChange change(m_document, form);
  zbsStatus status = 0;
  ztfFormBase* parent = nullptr;
  {
    // The inner block ends the hold as soon as the choice is made, so windows are closed and the
    // form is moved with idle calculation running again.
    CalcHold hold;
    parent = change.ChooseParent(&status);
  }
  // A failed or cancelled choice returns its status before any window is closed. Choosing the
  // present parent returns 0 and likewise changes nothing.
  if (status != 0 || parent == nullptr || parent == form->GetParent()) return status;
  zfmDestroyFormWindows(m_document, form);
  status = change.MoveTo(parent);
  // Moved or not, the form shows again (in its new place when it moved); a
  // form that cannot be shown is still where the answer says.
  (void)m_document->ShowForm(form, 0, 0);
  return status;
}

ztfFormBase* znvParentChange::ChooseParent(zbsStatus* status) {
  // The current parent serves as the starting point: its kind decides how the opener is asked, and
  // its definition or the form itself is what the opener receives.
  ztfFormBase* parent = m_form != nullptr ? m_form->GetParent() : nullptr;
  auto* formSet = m_form != nullptr ? dynamic_cast<ztfFormSet*>(m_form->GetFormSet()) : nullptr;
  if (m_document == nullptr || parent == nullptr || formSet == nullptr) {
    *status = zbs::kBadArgument;
    return nullptr;
  }
  std::unique_ptr<ztfFormOpener> opener = m_document->CreateFormOpener();
  if (opener == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  // The parent's level as "select or create a copy" of the parent sees it.
  if (parent->GetKind() == zfdFormDef::kMultiCopy) {
    *status = opener->Open(formSet, parent->GetDefinition(), nullptr, 0);
  } else {
    zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
    // Without an environment the groups are null and the opener is still asked.
    const ztfFormGroupSource* groups = environment != nullptr ? environment->GetFormDataCache() : nullptr;
    *status = opener->SelectOrCreateCopyOfActiveForm(formSet, ztfForm::AsForm(parent), groups);
  }
  if (*status != 0) return nullptr;
  // Overwrites the status of the opening step, which was 0 to get here, so the caller sees the
  // outcome of the selection.
  ztfForm* chosen = opener->GetSelectedForm(status);
  return *status == 0 ? chosen : nullptr;
}

zbsStatus znvParentChange::MoveTo(ztfFormBase* parent) {
  if (m_form == nullptr || parent == nullptr) return zbs::kBadArgument;
  // A refused move returns before SetModified, so the return is not marked changed for it.
  if (zbsStatus status = m_form->MoveToParent(parent); status != 0) return status;
  if (ztfFormSetBase* formSet = m_form->GetFormSet()) formSet->SetModified();
  return 0;
}

// ---- ztfTaxSummaryTarget

AFX_BEGIN_MESSAGE_MAP(ztfTaxSummaryTarget, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kTaxSummary, OnTaxSummary)
AFX_ON_UPDATE_COMMAND_UI(ztfDocCmd::kTaxSummary, OnUpdateTaxSummary)
AFX_ON_COMMAND_RANGE(ztfDocCmd::kWhatIf, ztfDocCmd::kKeyForm, OnKeyForm)
AFX_ON_UPDATE_COMMAND_UI_RANGE(ztfDocCmd::kWhatIf, ztfDocCmd::kKeyForm, OnUpdateKeyForm)
AFX_END_MESSAGE_MAP()

namespace {
// The key-form entry of a command: 2 What-if, 3 History, 10 the key form.
std::uint16_t KeyEntryOf(UINT id) {
  // Command 10021 gives entry 2 and 10022 gives entry 3; any other id gives 10. The message map
  // sends the range 10021 to 10023 here, so in practice that is 10023. A command added to the
  // range needs its own case.
  return id == ztfDocCmd::kWhatIf ? 2 : id == ztfDocCmd::kHistory ? 3 : 10;
}
}  // namespace

ztfTaxSummaryTarget::~ztfTaxSummaryTarget() {
  // The open window goes with the target (it deletes itself and clears
  // m_window).
  if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr) m_window->DestroyWindow();
}

zfdFormDef* ztfTaxSummaryTarget::FindKeyDefinition(std::uint16_t entry) const {
  ztfFormSet* formSet = CurrentFormSet(m_document);
  zfdFormDefSet* set = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  if (set == nullptr) return nullptr;
  // The block is opened anew for each question, so the answer follows the form set that is current
  // now. The update handlers come through here as well.
  zfdKeyFormNamesBlock block(set);
  if (block.Open() != 0) {
    (void)block.Close();  // a block without data stays fetched until closed
    return nullptr;
  }
  // Copied out by value, so the block can be closed before the name is looked up.
  const zbsId8 name = block.GetId(entry);
  (void)block.Close();  // the name is read
  return name.IsBlank() ? nullptr : set->Find(name);
}

bool ztfTaxSummaryTarget::HasKeyForm(std::uint16_t entry) const { return FindKeyDefinition(entry) != nullptr; }

bool ztfTaxSummaryTarget::IsTaxSummaryForm(const zfdFormDefBase* definition) {
  const zfdFormDef* summary = FindKeyDefinition(0);
  // Compares names as zbsId8 values, not addresses, so a different definition object with the same
  // name also counts. A null definition or a form set without entry 0 gives false.
  return summary != nullptr && definition != nullptr && zbsId8(summary->GetName()) == zbsId8(definition->GetName());
}

bool ztfTaxSummaryTarget::IsTaxSummaryAvailable() { return HasKeyForm(0); }

zafDialog* ztfTaxSummaryTarget::CreateTaxSummaryWindow(ztfFormBase* form) {
  zbsStatus status = 0;
  // Ownership passes to the caller as a raw pointer, because an open window deletes itself. A
  // caller that fails to open it must delete it.
  return zbs::New<zweTaxSummaryDialog>(&status, m_document, ztfForm::AsForm(form), ztfDocCmd::kTaxSummaryTemplate)
      .release();
}

void ztfTaxSummaryTarget::ShowTaxSummaryWindow(zfdFormDef* definition) {
  // One summary window per target: while it is open it is raised, and the definition passed in is
  // not looked at.
  if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr) {
    ::BringWindowToTop(m_window->GetSafeHwnd());
    return;
  }
  ztfFormBase* form = OpenForm(m_document, definition);
  if (form == nullptr) return;
  zafDialog* window = CreateTaxSummaryWindow(form);
  if (window == nullptr) return;
  // The window names itself in m_window while it is open and clears it when
  // it goes.
  if (!window->CreateModeless(&m_window, afxGetMainWnd())) delete window;
}

void ztfTaxSummaryTarget::OnTaxSummary() {
  if (zfdFormDef* definition = FindKeyDefinition(0)) ShowTaxSummaryWindow(definition);
}

void ztfTaxSummaryTarget::OnUpdateTaxSummary(afxCmdUI* ui) { ui->Enable(IsTaxSummaryAvailable()); }

bool ztfTaxSummaryTarget::OpenKeyForm(std::uint16_t entry) {
  zfdFormDef* definition = FindKeyDefinition(entry);
  ztfFormBase* form = OpenForm(m_document, definition);
  if (form == nullptr) return false;
  (void)m_document->ShowForm(form, 0, 0);  // a form that cannot show says so itself
  // True says that the form was found or made; whether it could be shown does not change the
  // answer.
  return true;
}

void ztfTaxSummaryTarget::OnKeyForm(UINT id) { (void)OpenKeyForm(KeyEntryOf(id)); }

void ztfTaxSummaryTarget::OnUpdateKeyForm(afxCmdUI* ui) { ui->Enable(HasKeyForm(KeyEntryOf(ui->m_nID))); }

bool ShowTaxSummary(ztfDocument* document, zfdFormDefBase* definition) {
  auto* target = document != nullptr
                     ? dynamic_cast<ztfTaxSummaryTarget*>(document->GetTargets()->FindTarget(ztfTaxSummaryTarget::kName))
                     : nullptr;
  // IsTaxSummaryForm is virtual and turns down a null definition, so the cast below starts from a
  // real one.
  if (target == nullptr || !target->IsTaxSummaryForm(definition)) return false;
  target->ShowTaxSummaryWindow(dynamic_cast<zfdFormDef*>(definition));
  return true;
}

// ---- zrvCmd

AFX_BEGIN_MESSAGE_MAP(zrvCmd, zafNamedTarget)
AFX_ON_COMMAND(ztfDocCmd::kFinalReview, OnReview)
AFX_ON_UPDATE_COMMAND_UI(ztfDocCmd::kFinalReview, OnUpdateReview)
AFX_END_MESSAGE_MAP()

zrvCmd::~zrvCmd() {
  // The command goes with its return: the window that reviews the return
  // goes too, before the return it points to is gone.
  if (zrvReviewWindow* window = m_window) {
    // Cleared before the window is told to go, so a ForgetWindow call made while it closes finds
    // nothing to clear. The window forgets the command first and then closes, so that it does not
    // call back into an object being destroyed.
    m_window = nullptr;
    window->ForgetCommand();
    window->CloseForReturn();
  }
}

bool zrvCmd::CanReview() {
  ztfFormSet* formSet = CurrentFormSet(m_document);
  const zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  // The answer is kept per definition and worked out again when the definition pointer changes. At
  // the start both the tested definition and the current one may be null; they match, and the
  // initial false stands.
  if (definition != m_testedDefinition) {
    m_testedDefinition = definition;
    m_canReview = definition != nullptr && (definition->GetFlags() & ztfDocCmd::kReviewable) != 0;
  }
  return m_canReview;
}

// The overridable step between the command and RunReview; this version puts nothing in between.
zbsStatus zrvCmd::OpenReview() { return RunReview(); }

zbsStatus zrvCmd::RunReview() {
  zbsStatus status = 0;
  zrvReviewWindow* window = m_factories.makeWindow(&status, this, m_document);
  // A factory that returns no window and reports no error still yields a failure status, so 0
  // means that a window exists.
  if (window == nullptr) return status != 0 ? status : zbsStatus{zbs::kNoMemory};
  // Set after success alone; the window undoes it through ForgetWindow when it goes.
  m_window = window;
  return 0;
}

void zrvCmd::OnReview() {
  if (!CanReview()) return;
  // A missing window and a window without a frame are treated alike: both lead on to OpenReview.
  if (afxWnd* frame = m_window != nullptr ? m_window->GetReviewFrame() : nullptr; frame != nullptr) {
    ::BringWindowToTop(frame->GetSafeHwnd());
    return;
  }
  (void)OpenReview();  // a review that cannot open leaves nothing behind
}

void zrvCmd::OnUpdateReview(afxCmdUI* ui) { ui->Enable(CanReview()); }
