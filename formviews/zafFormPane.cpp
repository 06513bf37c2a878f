/*
 * Hosts one form view in a child window and keeps it on a recorded form, field and row. A
 * reference is resolved to a form, ShowFormField stores the target in m_record, and UpdatePane
 * makes the view match that record, building or replacing it as needed. m_shown holds the record
 * as of the last paint or refresh, and RefreshPane compares the two to decide how much to do. The
 * view can go away on its own, so the closing and destroy handlers clear m_view before it can be
 * used again.
 */
#include "formviews/zafFormPane.h"

#include <new>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "formviews/status.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweCopyChooser.h"
#include "formviews/zweErrorSummary.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormView.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessages.h"

AFX_IMPLEMENT_DYNAMIC(zafFormPane, afxWnd)

AFX_BEGIN_MESSAGE_MAP(zafFormPane, afxWnd)
AFX_ON_WM_SIZE()
AFX_ON_WM_PAINT()
AFX_ON_MESSAGE(kZweMsgFormRemoved, OnFormDeleted)
AFX_ON_MESSAGE(ZWM_VIEWCLOSING, OnViewClosing)
AFX_END_MESSAGE_MAP()

namespace {

// The pane's view targets in their routing order.
template <class T>
zafNamedTarget* OnView(zweFormView* view, ztfDocument*) {
  return zbs::New<T>(nullptr, view).release();
}
zafNamedTarget* MakeEditItemization(zweFormView* view, ztfDocument* document) {
  return zbs::New<zfmEditItemization>(nullptr, view, document).release();
}
zafNamedTarget* MakeItemize(zweFormView* view, ztfDocument*) {
  return zbs::New<ztfFieldItemizeViewTarget>(nullptr, "ztfFieldItemizeTarget", view).release();
}
zafNamedTarget* MakeCopies(zweFormView* view, ztfDocument*) {
  return zbs::New<znvFastAccessMultipleCopyForm>(nullptr, view).release();
}
using PaneTargetMaker = zafNamedTarget* (*)(zweFormView*, ztfDocument*);
// Targets are added in this order, so moving an entry changes which target is asked first. The
// makers share one signature, though only MakeEditItemization uses the document.
constexpr PaneTargetMaker kPaneTargets[] = {
    &MakeEditItemization,          &OnView<zfmCmdSelectField>,         &OnView<zfmCmdNextErrorField>, &MakeItemize,
    &OnView<ztfFieldDelvixTarget>, &OnView<ztfFieldDynamicLinkTarget>, &MakeCopies,
};

}  // namespace

zbsStatus zafFormPane::RegisterPaneTargets(zweFormView* view, ztfDocument* document) {
  if (!view) return zbs::kBadArgument;
  for (PaneTargetMaker make : kPaneTargets) {
    zafNamedTarget* target = make(view, document);
    if (!target) return zbs::kNoMemory;
    // The first failure ends the loop and leaves the targets added so far on the view; the caller
    // must then discard the view.
    if (zbsStatus status = view->GetTargets().AddTarget(target); status != 0) return status;
  }
  return 0;
}

zwePageViewSettings zafFormPane::PaneViewSettings() {
  zwePageViewSettings page;
  page.zoom = kPaneZoom;
  page.margins = RECT{9, 5, 9, 5};
  return page;
}

// For a group head at field 40, a cell value of 2 selects field 42, and an empty or unreadable
// cell selects 41. The field comes back unchanged when the definition is missing or cannot be
// locked, when the form is locked, or when the sum exceeds 65535.
std::uint16_t zafFormPane::FieldToSelect(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  zfdFormDef* definition = form->GetDefinition();
  if (!definition || field == 0 || definition->Lock() != 0) return field;
  const zfdFieldRecordView record = definition->GetFieldView(field);
  // The kind is copied out while the definition is locked, because the record is a view into it.
  const std::uint8_t kind = record.IsPresent() ? record.GetValueType() : 0;
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (kind != 1 || form->IsLocked()) return field;
  zbsStatus status = 0;
  const zfdValueCell* cell = form->GetValueCell(&status, field, row, false);
  const std::uint32_t value = status == 0 && cell ? cell->GetPayload() : 0;
  const std::uint32_t selected = value != 0 ? field + value : field + 1u;
  return selected <= 0xFFFF ? static_cast<std::uint16_t>(selected) : field;
}

zbsStatus zafFormPane::ShowFieldReference(ztfFieldReference* reference) {
  if (!reference || m_resolving) return 0;
  // Resolving may create forms, and a call that comes back into the pane meanwhile must not start
  // a second resolve. Each path below reaches the reset of the flag.
  m_resolving = true;
  zbsStatus status = 0;
  ztfForm* form = reference->ResolveOrCreate(&status);
  std::uint16_t field = 0;
  if (status == 0 && form) field = reference->GetFieldNumber(&status);
  // A reference that yields no form and no error passes null on, which ShowFormField answers with
  // 0.
  if (status == 0) status = ShowFormField(form, field, reference->GetRow());
  m_resolving = false;
  return status;
}

zafFormPane::~zafFormPane() {
  // The view goes first, while its parent window still exists; then the window, then the entry in
  // the application's window list.
  DropView();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_registered)
    if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
}

zbsStatus zafFormPane::Create(HWND parent, const RECT& rect, UINT id) {
  if (!CreateEx(0, afxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent,
                id))
    return zwe::kPaneNotMade;
  // A failed registration does not fail Create; it only leaves m_registered false, so the
  // destructor skips the matching UnregisterWindow.
  if (zafApp* app = GetAppObject()) m_registered = app->RegisterWindow(this) == 0;
  return 0;
}

void zafFormPane::SelectOnForm(ztfForm* form, std::uint16_t field, std::uint16_t row) { Select(form, field, row); }

void zafFormPane::Select(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (!form) return;
  // A form whose form set is not a ztfFormSet skips the activation but still gets its current
  // field.
  if (auto* set = dynamic_cast<ztfFormSet*>(form->GetFormSet())) set->SetActiveForm(form);
  form->SetCurrentField(field, field ? row : 0);
}

bool zafFormPane::GetFormTitle(std::string* title) const { return TitleOf(m_record.form, title); }

bool zafFormPane::TitleOf(ztfForm* form, std::string* title) {
  if (!form || !title) return false;
  zbsString text;
  form->GetTitle(text, false, true);
  *title = text.GetText() ? text.GetText() : "";
  return true;
}

zbsStatus zafFormPane::ShowFormField(ztfForm* form, std::uint16_t field, std::uint16_t row) {
  if (!form || m_showing) return 0;
  m_showing = true;
  // The choice is resolved before anything is stored, so the form's current field, the record and
  // the view's selection all name the same field.
  if (field) field = FieldToSelect(form, field, row);
  SelectOnForm(form, field, row);
  // UpdatePane works from m_record alone, so the record must be set before the call.
  m_record = Record{form, field, static_cast<std::uint16_t>(field ? row : 0)};
  zbsStatus status = UpdatePane();
  m_showing = false;
  return status;
}

zafDocument* zafFormPane::GetPaneDocument() {
  auto* app = dynamic_cast<ztfApp*>(afxGetApp());
  return app ? app->GetActiveTaxDocument() : nullptr;
}

// May return a view together with an error, when a command target could not be added; the caller
// then has to delete it.
zweView* zafFormPane::CreatePaneView(zbsStatus* status, zafDocument* document, ztfForm* form) {
  *status = zbs::kOk;
  auto* view = zbs::New<zweFormView>(status, document, form, PaneViewSettings()).release();
  if (!view) return nullptr;
  *status = RegisterPaneTargets(view, dynamic_cast<ztfDocument*>(document));
  return view;
}

void zafFormPane::DropView() {
  if (!m_view) return;
  zweView* view = m_view;
  // Cleared before the window is destroyed, so messages sent during the destruction find no view
  // in the pane.
  m_view = nullptr;
  if (view->GetSafeHwnd()) view->DestroyWindow();  // the view deletes itself
}

zbsStatus zafFormPane::UpdatePane() {
  if (m_view && m_view->GetForm() != m_record.form) {
    // The old view must end its field editing while its window still exists to receive the
    // message.
    if (m_view->GetSafeHwnd()) m_view->SendMessage(kMsgEndFieldEdit);
    DropView();
  }
  // A view zoomed away from the pane's zoom selects its field again at the
  // pane's (below).
  if (auto* page = dynamic_cast<zwePageView*>(m_view); page && page->GetZoom() != GetPaneZoom())
    page->SetZoom(GetPaneZoom(), true);
  if (!m_view) {
    // With no form recorded there is nothing to show, and that is not an error.
    if (!m_record.form) return 0;
    zafDocument* document = GetPaneDocument();
    if (!document) return zwe::kPaneNotMade;
    zbsStatus status = 0;
    zweView* view = CreatePaneView(&status, document, m_record.form);
    if (!view) return status ? status : zbs::kNoMemory;
    // This view has no window yet, so no window destruction will delete it.
    if (status) {
      delete view;
      return status;
    }
    RECT client{};
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    if (!view->CreateAsChild(this, "", WS_CHILD | WS_VISIBLE, client, 0, nullptr)) {
      delete view;
      return zwe::kPaneNotMade;
    }
    // Stored only once the window exists, so a failed attempt leaves the pane without a view and
    // the next update tries again.
    m_view = view;
  }
  // Sent on every update, also to a view that was kept; field 0 leaves the selection alone.
  if (m_record.field) m_view->SendMessage(kZweMsgSelectField, m_record.field, m_record.row);
  return 0;
}

void zafFormPane::Refetch() {
  if (m_view) m_view->SendMessage(kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(m_record.form));
}

void zafFormPane::RefreshPane(int kind) {
  if (!m_view) return;
  if (kind != 1 && kind != 2 && kind != 3 && kind != 4) {
    ::RedrawWindow(m_view->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  if (kind == 3) {
    Refetch();
    // A value given elsewhere (a question beside the form) is not in the
    // field's open editor until the editor is made again.
    if (auto* form = dynamic_cast<zweFormView*>(m_view); form != nullptr && form->GetFormEditor() != nullptr)
      (void)form->GetFormEditor()->ReopenEditor();  // an editor that cannot reopen keeps its old text
    return;
  }
  // Compares what is recorded with what was last shown. If the record says field 12 and m_shown
  // says field 9 of the same form, this call only brings m_shown up to date; the next call finds
  // them equal and refetches. With equal records and field 0, only kind 4 refetches.
  if (m_record.form != m_shown.form) {
    ::UpdateWindow(m_view->m_hWnd);
  } else if (m_record.field != m_shown.field || m_record.row != m_shown.row) {
    m_shown = m_record;
  } else if (kind == 4 || m_record.field) {
    Refetch();
  }
}

// UpdatePane runs on deactivation too; only the immediate repaint depends on the flag.
void zafFormPane::ActivatePane(bool active) {
  if (active && m_hWnd) ::UpdateWindow(m_hWnd);
  (void)UpdatePane();  // a pane that cannot be refreshed keeps its last picture
}

void zafFormPane::OnSize(UINT, int cx, int cy) {
  if (m_view && m_view->GetSafeHwnd()) ::MoveWindow(m_view->m_hWnd, 0, 0, cx, cy, TRUE);
}

// Draws nothing itself, but the BeginPaint and EndPaint pair is needed to validate the window, or
// Windows would keep sending WM_PAINT. The record counts as shown from here on.
void zafFormPane::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(m_hWnd, &paint);
  EndPaint(m_hWnd, &paint);
  m_shown = m_record;
}

LRESULT zafFormPane::OnFormDeleted(WPARAM, LPARAM lParam) {
  // The pointer is only compared, never followed, and a notice about another form changes nothing.
  if (!lParam || reinterpret_cast<ztfFormBase*>(lParam) != m_record.form) return 0;
  DropView();
  m_record = Record{};
  return 0;
}

LRESULT zafFormPane::OnViewClosing(WPARAM, LPARAM lParam) {
  // Both sides are compared as zwdView pointers, the type the message carries; a notice from
  // another view is ignored.
  if (m_view && reinterpret_cast<zwdView*>(lParam) == static_cast<zwdView*>(m_view)) m_view = nullptr;
  return 0;
}

void zafFormPane::OnNcDestroy() {
  // Windows destroys child windows before the parent gets this message, so the view that deletes
  // itself with its window is already gone.
  m_view = nullptr;
  afxWnd::OnNcDestroy();
}

bool zafFormPane::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_view && m_view->GetSafeHwnd() && m_view->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return afxWnd::OnCmdMsg(id, code, extra, handlerInfo);
}
