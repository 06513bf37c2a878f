/*
 * Turns the choices an opener has collected into a wizard sheet and the outcome into a form, and
 * gives form windows their new, next and previous copy commands. RunChooser starts the sheet
 * through RunSheet, keeps its status, and leaves finding or making the form to
 * GetFormAndFinishLink. The command target lists the sibling copies afresh for each request, so it
 * holds no list that could go stale. A new copy goes through the document's form opener, and the
 * resulting form is then shown by the document.
 */
#include "formviews/zweCopyChooser.h"

#include <algorithm>

#include "calc/zCalcFormDataCache.h"
#include "calc/zbsEnvironment.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweCopyPage.h"
#include "formviews/zweFormDialog.h"
#include "formviews/zwePageView.h"
#include "foundation/alloc.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafResString.h"

// ---- The chooser -------------------------------------------------------------------------

zweCopyChooser::~zweCopyChooser() = default;

// Mode 2 picks the full templates, where link mode has its own pair; any other mode picks the fast
// pair, linking or not. A single child gets 11307 in mode 2, or 11310 when linking, and 11308 in
// another mode.
std::uint16_t zweCopyChooser::PageTemplateFor(const ztfCopySelector* item) const {
  const std::uint16_t kind = item->GetKind();
  if (kind == ztfCopySelector::kDefinition) return kZweCopyPageFormType;
  const bool single = kind == ztfCopySelector::kSingleChild;
  if (item->GetMode() == 2) {
    if (IsLinkMode()) return single ? kZweCopyPageLinkSingle : kZweCopyPageLinkMulti;
    return single ? kZweCopyPageSingle : kZweCopyPageMulti;
  }
  return single ? kZweCopyPageFastSingle : kZweCopyPageFastMulti;
}

zwdPropertyPage* zweCopyChooser::CreateTypePage(zweCopySheet*, ztfCopySelector*, std::uint16_t) { return nullptr; }

INT_PTR zweCopyChooser::RunModalSheet(zweCopySheet* sheet) { return sheet->DoModal() == 1 ? 1 : 0; }

std::uint16_t zweCopyChooser::RunSheet(zbsStatus* status) {
  if (GetSelectorCount() == 0) {
    *status = 0;
    return 0;
  }
  auto sheet = zbs::New<zweCopySheet>(status);
  if (*status != 0) return 0;
  for (std::uint16_t i = 0; i < GetSelectorCount(); ++i) {
    ztfCopySelector* item = GetSelector(i);
    const std::uint16_t templateId = PageTemplateFor(item);
    zwdPropertyPage* page = nullptr;
    if (item->GetKind() == ztfCopySelector::kDefinition) {
      page = CreateTypePage(sheet.get(), item, templateId);
    } else {
      // The smart pointer gives up the page here, because the sheet takes it as a raw pointer.
      page = zbs::New<zweCopyPage>(nullptr, this, item, sheet.get(), templateId, 0).release();
    }
    if (page == nullptr || !sheet->AddWizardPage(page, true)) {
      *status = zbs::kNoMemory;
      return 0;
    }
    zbsString name(item->GetName());
    if (name.GetLength() == 0) {
      zbsStatus ignored = 0;
      zafResString untitled(&ignored, kIdsUntitledPage);
      if (ignored == 0) (void)name.SetText(untitled.GetText());  // an untitled page keeps an empty title
    }
    page->m_strCaption = name.GetText();
  }
  // The running sheet is published only while the modal call lasts. It is destroyed when this
  // function ends, so the pointer has to be cleared before that.
  m_sheet = sheet.get();
  const INT_PTR result = RunModalSheet(sheet.get());
  m_sheet = nullptr;
  if (result == 1) return 1;
  *status = zbs::kCancelled;
  return 0;
}

ztfForm* zweCopyChooser::RunChooser(zbsStatus* status) {
  if (*status != 0) return nullptr;
  if (m_ran == 0) {
    // Set before the sheet runs, so a call arriving while it is open does not start a second one.
    // A cancel is kept in m_result as well and answers later calls without asking the user again.
    m_ran = 1;
    (void)RunSheet(&m_result);  // the status tells the outcome
  }
  *status = m_result;
  if (*status != 0) return nullptr;
  return GetFormAndFinishLink(status);
}

// ---- Copies of a form --------------------------------------------------------------------

zbsStatus zweListSiblingCopies(ztfForm* form, std::vector<ztfForm*>* copies) {
  copies->clear();
  if (form == nullptr) return zbs::kBadArgument;
  auto* formSet = dynamic_cast<ztfFormSet*>(form->GetFormSet());
  if (formSet == nullptr) return zbs::kBadArgument;
  zbsStatus status = 0;
  ztfFormIterator iterator(&status, formSet, 1, 1, 0, 0, ztfFormIterator::Conditions{});
  if (status != 0) return status;
  for (ztfFormBase* each = iterator.First(); each != nullptr; each = iterator.Next()) {
    ztfForm* other = ztfForm::AsForm(each);
    // Siblings share the definition and the parent, compared by pointer. The form itself passes
    // this test too, which is why the callers ask for at least two entries.
    if (other != nullptr && other->GetDefinition() == form->GetDefinition() && other->GetParent() == form->GetParent())
      copies->push_back(other);
  }
  std::stable_sort(copies->begin(), copies->end(),
                   [](ztfForm* a, ztfForm* b) { return a->GetCopyNumber() < b->GetCopyNumber(); });
  return 0;
}

bool zweHasSeveralCopies(ztfForm* form) {
  // A form limited to one copy is answered without walking the form set.
  if (form == nullptr || form->GetDefinition() == nullptr || form->GetDefinition()->GetMaxCopies() == 1) return false;
  std::vector<ztfForm*> copies;
  return zweListSiblingCopies(form, &copies) == 0 && copies.size() >= 2;
}

ztfForm* zweNeighbourCopy(ztfForm* form, bool next) {
  std::vector<ztfForm*> copies;
  if (zweListSiblingCopies(form, &copies) != 0 || copies.size() < 2) return nullptr;
  const auto at = std::find(copies.begin(), copies.end(), form);
  if (at == copies.end()) return nullptr;
  const std::size_t i = static_cast<std::size_t>(at - copies.begin());
  const std::size_t n = copies.size();
  // With three copies, next from index 2 gives 3 % 3 = 0, and previous from index 0 gives (0 + 3 -
  // 1) % 3 = 2. Adding n first keeps the unsigned index from going below zero.
  return copies[next ? (i + 1) % n : (i + n - 1) % n];
}

// ---- The copy commands -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(znvFastAccessMultipleCopyForm, zafNamedTarget)
AFX_ON_COMMAND(kZweCmdNextCopy, OnNextCopy)
AFX_ON_COMMAND(kZweCmdPreviousCopy, OnPreviousCopy)
AFX_ON_COMMAND(kZweCmdNewCopy, OnNewCopy)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdNextCopy, OnUpdateSeveral)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdPreviousCopy, OnUpdateSeveral)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdNewCopy, OnUpdateNewCopy)
AFX_END_MESSAGE_MAP()

znvFastAccessMultipleCopyForm::znvFastAccessMultipleCopyForm(zweView* view, std::uint32_t value)
    : zafNamedTarget("znvFastAccessMultipleCopyForm"), m_view(view), m_value(value) {}

ztfDocument* znvFastAccessMultipleCopyForm::Document() const {
  return m_view != nullptr ? dynamic_cast<ztfDocument*>(m_view->GetOwnerDocument()) : nullptr;
}

ztfForm* znvFastAccessMultipleCopyForm::Form() const { return m_view != nullptr ? m_view->GetForm() : nullptr; }

void znvFastAccessMultipleCopyForm::Show(ztfForm* form) {
  if (ztfDocument* document = Document(); document != nullptr && form != nullptr)
    (void)document->ShowForm(form, 0, 0);  // a form that cannot be shown leaves the window as it is
}

void znvFastAccessMultipleCopyForm::OnUpdateSeveral(afxCmdUI* ui) { ui->Enable(zweHasSeveralCopies(Form())); }

void znvFastAccessMultipleCopyForm::OnUpdateNewCopy(afxCmdUI* ui) {
  ztfForm* form = Form();
  ui->Enable(form != nullptr && form->GetDefinition() != nullptr && form->GetDefinition()->GetMaxCopies() != 1);
}

void znvFastAccessMultipleCopyForm::OnNextCopy() { Show(zweNeighbourCopy(Form(), true)); }

void znvFastAccessMultipleCopyForm::OnPreviousCopy() { Show(zweNeighbourCopy(Form(), false)); }

void znvFastAccessMultipleCopyForm::OnNewCopy() {
  ztfDocument* document = Document();
  ztfForm* form = Form();
  if (document == nullptr || form == nullptr || form->GetDefinition() == nullptr) return;
  // Repeats the test of OnUpdateNewCopy, so the command does nothing even if it arrives while its
  // menu item is disabled.
  if (form->GetDefinition()->GetMaxCopies() == 1) return;
  auto* formSet = dynamic_cast<ztfFormSet*>(form->GetFormSet());
  std::unique_ptr<ztfFormOpener> opener = document->CreateFormOpener();
  if (opener == nullptr || formSet == nullptr) return;
  zbsStatus status = 0;
  // A multi-copy form is opened by its definition alone. Any other kind goes through a copy
  // selection based on the active form, with groups that are null when there is no environment.
  if (form->GetKind() == zfdFormDef::kMultiCopy) {
    status = opener->Open(formSet, form->GetDefinition(), nullptr, 0);
  } else {
    zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
    const ztfFormGroupSource* groups = environment != nullptr ? environment->GetFormDataCache() : nullptr;
    status = opener->SelectOrCreateCopyOfActiveForm(formSet, form, groups);
  }
  if (status != 0) return;
  // This may run the copy sheet; a cancel comes back in the status and leaves the window on its
  // present form.
  ztfForm* chosen = opener->GetSelectedForm(&status);
  opener.reset();
  if (status == 0) Show(chosen);
}
