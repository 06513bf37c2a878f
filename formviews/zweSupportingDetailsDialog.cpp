/*
 * Shows one form as a list inside a dialog and decides, when the dialog object goes, whether that
 * form is kept. The constructor picks title and help screen from the form's definition, CreateView
 * builds the embedded view and PlaceView shrinks the layout to a short page. OnIdleRefresh keeps
 * Sort and Delete Line in step with the form and the current row, and those two buttons only pass
 * a command to the main window. Remove merely sets m_remove and closes; the destructor does the
 * deleting, also when the form has no entries left.
 */
#include "formviews/zweSupportingDetailsDialog.h"

#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/zfmMagnify.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormEntries.h"
#include "formviews/zweFormView.h"
#include "foundation/alloc.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

using namespace zweDetailsIds;

namespace {

// Whether a field of the row holds a value that was typed (not calculated).
bool RowHasEntry(ztfForm* form, std::uint16_t row) {
  // Row 0 stands for no current row, which is what OnIdleRefresh passes when there is no view.
  if (row == 0) return false;
  return zweAnyEntry(form, [row](std::uint16_t at, const ztfField& entry) {
    // Masking both flags and comparing with kCalculated alone leaves out only a plain calculated
    // value: a calculated field that also carries kOverride counts as typed, and so does one with
    // neither flag.
    return at == row && entry.HasValue() &&
           (entry.GetFlags() & (ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride)) != ztfEntryFlag::kCalculated;
  });
}

}  // namespace

AFX_IMPLEMENT_DYNAMIC(zweSupportingDetailsDialog, zweFormDialog)

AFX_BEGIN_MESSAGE_MAP(zweSupportingDetailsDialog, zweFormDialog)
AFX_ON_BN_CLICKED(kSort, OnSort)
AFX_ON_BN_CLICKED(kDeleteLine, OnDeleteLine)
AFX_ON_BN_CLICKED(kRemove, OnRemove)
AFX_ON_BN_CLICKED(kHelp, OnHelp)
AFX_END_MESSAGE_MAP()

zweSupportingDetailsDialog::zweSupportingDetailsDialog(ztfDocument* document, ztfForm* form, std::uint16_t templateId)
    : zweFormDialog(document, form, templateId) {
  zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  if (definition != nullptr && definition->HasFlag(kZweSplitStatementFlag)) {
    m_titleId = kIdsSplitStatement;
    m_helpScreen = "Scr30796";
  }
}

zweSupportingDetailsDialog::~zweSupportingDetailsDialog() {
  if (m_form == nullptr) return;
  zbsStatus status = 0;
  // The status is tested before this answer is used: a failed count must not be taken for an empty
  // list, or the list would be lost.
  const bool empty = m_form->HasEntries(&status, 1) == 0;
  if (status != 0 || (!empty && m_remove == 0)) return;
  // Read before Delete, since the form cannot be asked afterwards; the broadcast below carries
  // this pointer.
  ztfFormBase* parent = m_form->GetParent();
  m_form->Delete(&status);
  // Cleared so that the base destructor, which runs next, does not meet a deleted form.
  m_form = nullptr;
  // The parent's field no longer shows supporting details.
  if (zafApp* app = GetAppObject())
    app->BroadcastMessage(kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(parent), 0);
}

void zweSupportingDetailsDialog::GetListSettings(zwePageViewSettings* page, zweFormViewSettings* settings) {
  *page = zwePageViewSettings{};
  page->horizontalScroll = false;
  page->verticalScroll = true;
  page->zoom = 100;
  page->fitOnResize = true;
  page->marginsOn = true;
  page->margins = RECT{5, 5, 5, 5};
  page->offScreen = false;
  *settings = zweFormViewSettings{};
  settings->contextMenu = kZweEmbeddedFormMenu;
  settings->keepCurrentOnMiss = true;
  settings->hideOnDeactivate = true;
  settings->centre = false;
  settings->band = RECT{0, 15, 0, 15};
}

zweFormView* zweSupportingDetailsDialog::CreateView(RECT* area) {
  if (m_form == nullptr) return nullptr;
  zwePageViewSettings page;
  zweFormViewSettings settings;
  GetListSettings(&page, &settings);
  return PlaceView(zbs::New<zweFormView>(nullptr, m_document, m_form, page, settings).release(), page, area);
}

zweFormView* zweSupportingDetailsDialog::PlaceView(zweFormView* view, const zwePageViewSettings& page, RECT* area,
                                                   UINT controlId) {
  if (view == nullptr) return nullptr;
  if (!view->CreateAsChild(this, nullptr, WS_CHILD | WS_TABSTOP, *area, controlId, nullptr)) {
    // The view was handed over by the caller, so a failed window creation has to free it here.
    delete view;
    return nullptr;
  }
  // The page's height at the width it fits: a shorter form makes the
  // dialog shorter, the buttons move up with its bottom.
  view->OnFirstSize(SIZE_RESTORED, area->right - area->left, area->bottom - area->top);
  // With a page 200 high and margins of 5, needed is 210; an area 300 high then saves 90, and the
  // other children move up by 90. A page taller than the area changes nothing here and has to
  // scroll.
  const int needed = view->GetPageSize().cy + page.margins.top + page.margins.bottom;
  const int height = area->bottom - area->top;
  if (needed > 0 && height > needed) {
    const int saved = height - needed;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (child == view->m_hWnd) continue;
      RECT r{0, 0, 0, 0};
      ::GetWindowRect(child, &r);
      POINT at{r.left, r.top};
      ::ScreenToClient(m_hWnd, &at);
      ::SetWindowPos(child, nullptr, at.x, at.y - saved, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The caller's rectangle is shortened too, so that after the call it describes the view as
    // placed.
    area->bottom -= saved;
    ::SetWindowPos(view->m_hWnd, nullptr, 0, 0, area->right - area->left, area->bottom - area->top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The magnify commands act on the list; without memory for them the list
  // still shows.
  zbsStatus status = 0;
  (void)view->GetTargets().AddTarget(zbs::New<zfmCmdMagnifyForm>(&status, view).release());
  const std::string title = zafLoadText(kIdsSupportingDetails);
  ::SetWindowText(view->m_hWnd, title.c_str());
  return view;
}

bool zweSupportingDetailsDialog::OnInitDialog() {
  const bool result = zweFormDialog::OnInitDialog();
  if (m_view != nullptr) OnIdleRefresh();
  return result;
}

void zweSupportingDetailsDialog::SetEnabled(int id, bool on) {
  HWND button = ::GetDlgItem(m_hWnd, id);
  if (button == nullptr) return;
  // Only a change is made, so that the buttons do not flicker at idle time.
  if ((::IsWindowEnabled(button) != 0) != on) ::EnableWindow(button, on ? 1 : 0);
}

void zweSupportingDetailsDialog::OnIdleRefresh() {
  if (m_form == nullptr) return;
  zbsStatus status = 0;
  // HasEntries runs before status is tested, left to right; a failure greys the button.
  SetEnabled(kSort, m_form->HasEntries(&status, 1) == 1 && status == 0);
  std::uint16_t field = 0, row = 0;
  if (m_view != nullptr) m_view->GetCurrentField(&field, &row);
  SetEnabled(kDeleteLine, RowHasEntry(m_form, row));
}

void zweSupportingDetailsDialog::SendIfEnabled(UINT command) {
  zafApp* app = GetAppObject();
  if (app != nullptr && app->IsCommandEnabled(command)) (void)SendCommandToMainWnd(static_cast<std::uint16_t>(command));
}

void zweSupportingDetailsDialog::OnSort() { SendIfEnabled(kZweCmdSortTable); }

void zweSupportingDetailsDialog::OnDeleteLine() { SendIfEnabled(kZweCmdDeleteTableRow); }

void zweSupportingDetailsDialog::OnRemove() {
  zafMessageBox box(zafLoadText(kIdsRemoveDetails), MB_OKCANCEL | MB_ICONINFORMATION);
  if (box.DoModal(this) != IDOK) return;
  // Nothing is deleted yet: the destructor reads this flag and then removes the form even if it
  // has entries.
  m_remove = 1;
  OnOK();
}

void zweSupportingDetailsDialog::OnHelp() {
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(m_helpScreen.c_str());
}
