/*
 * Keeps one field of a form page current and turns keys, mouse, focus and worksheet changes into
 * moves of it. A move to a field goes through SelectFieldAt, which has the form editor activate it
 * and, unless the mouse is still tracking, stores it in m_field and m_row. The finders only work
 * out a position; their caller selects it. Editor and factory are built at the first sizing, so
 * code that can run earlier tests m_editor. Whatever scrolls or scales the page has to lay out the
 * open editor again afterwards.
 */
#include "formviews/zweFormView.h"

#include <cstdlib>

#include "formlib/zfdFormDef.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditorFactory.h"
#include "formviews/zweFormWindowList.h"
#include "formviews/zweFormEditor.h"
#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxDialog.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/base/status.h"
#include "toolkit/zwdMenu.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"

namespace {
// Set only while Draw runs the page's drawing, and null between draws. One slot serves all views,
// so it tells whose editor belongs to the page being painted now.
zweFormEditor* g_drawing = nullptr;

// GetKeyState reports a held key in the high bit and a toggled one in the low bit: 0x0001 gives
// false here, a value with 0x8000 set gives true.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
}  // namespace

zweFormEditor* zweGetDrawingFormEditor() { return g_drawing; }

// The messages lead to the same routines as direct input: kZweMsgFieldKey ends in OnFieldKey and
// kZweMsgSelectField in SelectFieldAt. OnSetFocus posts two of them to the view itself.
AFX_IMPLEMENT_DYNAMIC(zweFormView, zwePageView)

AFX_BEGIN_MESSAGE_MAP(zweFormView, zwePageView)
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_WM_LBUTTONDOWN()
AFX_ON_WM_LBUTTONUP()
AFX_ON_WM_LBUTTONDBLCLK()
AFX_ON_WM_MOUSEMOVE()
AFX_ON_WM_RBUTTONDOWN()
AFX_ON_WM_KEYDOWN()
AFX_ON_MESSAGE(kZweMsgFormCalculated, OnFormCalculatedView)
AFX_ON_MESSAGE(kZweMsgFieldKey, OnFieldKeyMessage)
AFX_ON_MESSAGE(kZweMsgShowEditor, OnShowEditorMessage)
AFX_ON_MESSAGE(kZweMsgSelectField, OnSelectFieldMessage)
AFX_ON_MESSAGE(kZweMsgFormActivated, OnFormActivatedMessage)
AFX_ON_MESSAGE(kZweMsgRetitle, OnRetitleMessage)
AFX_ON_MESSAGE(kZweMsgEndEdit, OnEndEditMessage)
AFX_END_MESSAGE_MAP()

zweFormView::zweFormView(zafDocument* owner, ztfForm* form, const zwePageViewSettings& page,
                         const zweFormViewSettings& settings)
    : zwePageView(false, owner, form, page),
      m_keepCurrentOnMiss(settings.keepCurrentOnMiss ? 1 : 0),
      m_hideOnDeactivate(settings.hideOnDeactivate ? 1 : 0),
      m_centre(settings.centre ? 1 : 0),
      m_band(settings.band),
      m_contextMenu(settings.contextMenu) {
  // Only an owner that also keeps a form window list learns of the view. The destructor takes the
  // entry out again, so that the list holds no pointer to a destroyed view.
  if (auto* list = dynamic_cast<zweFormWindowList*>(owner)) list->AddFormWindow(this);
}

zweFormView::~zweFormView() {
  // The editor was built with a plain pointer to the factory, so it has to go first.
  m_editor.reset();
  m_factory.reset();
  if (auto* list = dynamic_cast<zweFormWindowList*>(GetOwnerDocument())) list->RemoveFormWindow(this);
}

std::unique_ptr<zweFieldEditorFactory> zweFormView::CreateEditorFactory() {
  return zbs::New<zweFormEditorFactory>(nullptr, this);
}

afxCmdTarget* zweFormView::GetCommandHook() { return m_editor.get(); }

bool zweFormView::CanAcceptValue(int kind) { return m_editor && m_editor->CanAcceptValue(kind); }

// Without an editor the text is dropped and the answer is still kOk; CanAcceptValue says false in
// that case.
zbsStatus zweFormView::AcceptValue(int kind, const char* text) {
  return m_editor ? m_editor->AcceptValue(kind, text) : zbs::kOk;
}

// Builds the editing side once the page has a size. An early return before the editor is made
// leaves m_editor null, and the view then shows the form without editing.
void zweFormView::OnFirstSize(UINT type, int cx, int cy) {
  zwePageView::OnFirstSize(type, cx, cy);
  if (!m_form || !m_renderer) return;
  std::uint16_t field = 0, row = 0;
  if (m_form->GetCurrentField(&field, &row) != 0) field = row = 0;
  if (field != 0 && m_form->GetDefinition()) {
    zfdFormDef* definition = m_form->GetDefinition();
    if (definition->Lock(0) == 0) {
      // The definition is asked only under its lock. An extension field is not taken as the
      // starting field; the view starts as if the form had no current one.
      if (definition->IsExtensionField(field)) field = row = 0;
      (void)definition->Unlock();  // the lock above succeeded
    }
  }
  m_factory = CreateEditorFactory();
  if (!m_factory) return;
  m_editor = zbs::New<zweFormEditor>(nullptr, m_factory.get(), m_renderer.get(), this);
  if (!m_editor) return;
  m_editor->SetHideOnDeactivate(m_hideOnDeactivate != 0);
  // In a dialog the view may start with no current field, and OnSetFocus chooses one when the
  // focus arrives. Elsewhere the first field is looked up now, and a form without one goes no
  // further.
  if (field == 0 && !IsHostedInDialog() && FindFirstField(&field, &row, false) != 0) return;
  if (m_editor->Initialise(this) != 0) return;
  const int mode = m_mode;
  m_mode = 2;
  (void)SetEditingMode(mode);  // no editor is open yet: the mode is stored
  (void)SelectFieldAt(field, row, true, false);  // a field that cannot be edited leaves none current
}

// Field 0 with row 0 closes the open editor and leaves no field current. While tracking, the
// editor follows the mouse but m_field and m_row keep the last settled position, so that a release
// elsewhere can return to it.
zbsStatus zweFormView::SelectFieldAt(std::uint16_t field, std::uint16_t row, bool scroll, bool tracking) {
  if (!m_editor) return zwe::kNoFormEditor;
  RECT r;
  if (field != 0) {
    const zbsStatus status = GetFieldRect(&r, field, row);
    // A field without a place on the page makes the main window show the worksheets. The command
    // is sent, not posted, so it has been handled before the field is activated below.
    if (status == ztf::kNoSpace) {
      if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr)
        ::SendMessage(main, WM_COMMAND, kZweCmdShowWorksheets, 0);
    }
  }
  const std::uint16_t oldField = m_field;
  zbsStatus status = 0;
  // A refusal that comes with status 0 is turned into kNotSupported, so kOk from here means that
  // the activation went through. A refusal leaves m_field and m_row alone.
  if (!m_editor->ActivateField(&status, field, row, false, true)) return status != 0 ? status : zbs::kNotSupported;
  if (field != 0 || row != 0) {
    if (scroll) (void)ScrollFieldIntoView(field, row, m_band, m_centre != 0);  // a field off the page stays where it is
    m_editor->ShowEditor(true, tracking);
  }
  if (oldField != 0 || field != 0) RefreshCopyNameTitles(oldField);
  if (!tracking) {
    m_field = field;
    m_row = row;
  }
  return zbs::kOk;
}

// Walks forward from the current field, feeding each position found into the next search, until
// one lies outside the worksheets. The outputs are written only on success.
zbsStatus zweFormView::FindFieldOutsideWorksheets(std::uint16_t* field, std::uint16_t* row) {
  std::uint16_t f = m_field, r = m_row;
  bool wrappedBefore = false;
  for (;;) {
    bool found = false, wrapped = false;
    const zbsStatus status = FindNextField(&f, &r, f, r, false, &found, &wrapped);
    if (status != 0) return status;
    // Once round the form without a field outside the worksheets: none.
    if ((wrapped && wrappedBefore) || (f == m_field && r == m_row)) return zwe::kNoFieldFound;
    // One wrap is normal for a start in mid-page; a second ends the walk even if the start never
    // comes up again. With fields 4, 5 and 6 all in worksheets and 5 current, it visits 6, then 4
    // (wrapped), then 5, and stops there with kNoFieldFound.
    wrappedBefore = wrappedBefore || wrapped;
    if (!m_editor->IsInSmartWorksheet(f, r)) break;
  }
  *field = f;
  *row = r;
  return zbs::kOk;
}

zbsStatus zweFormView::ApplyWorksheetDisplay(bool shown) {
  (void)NotifyTitleChanged(kZweScrollBarsOnly);  // always 1
  if (!m_hWnd) return zbs::kOk;
  // With no current field there is no editor to move, so forgetting the page order and repainting
  // is enough.
  if (!m_editor || m_field == 0) {
    if (m_editor) m_editor->ForgetPageOrder();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return zbs::kOk;
  }
  // A current field that the worksheets take away hands over to the next
  // field outside them, found in the order the page had before; none when
  // every field lies in a worksheet. (The field itself would answer "not
  // shown" and show the worksheets again.)
  zbsStatus status = zbs::kOk;
  bool move = false, wasHidden = false;
  std::uint16_t field = 0, row = 0;
  if (!shown && m_editor->IsInSmartWorksheet(m_field, m_row)) {
    zweFieldEditor* open = m_editor->GetOpenEditor();
    // SelectFieldAt shows the editor of the field it selects. If none was visible before, the new
    // one is hidden again after the move.
    wasHidden = !open || !open->IsVisible();
    status = FindFieldOutsideWorksheets(&field, &row);
    if (status == zwe::kNoFieldFound) field = row = 0;
    // Finding no field still counts as a move, to field 0, which clears the current field. Any
    // other failure leaves the field as it is.
    move = status == 0 || status == zwe::kNoFieldFound;
    if (status == zwe::kNoFieldFound) status = zbs::kOk;
  }
  // This has to follow the search above, which needs the old order, and come before the selection
  // below, which needs the new one.
  m_editor->ForgetPageOrder();
  ::SendMessage(m_hWnd, WM_SETREDRAW, 0, 0);
  if (move) {
    // Activating a field can take the keyboard focus. A view that is not the document's current
    // window gives it back, provided the window that had it still exists.
    HWND focus = ::GetFocus();
    status = SelectFieldAt(field, row, true, false);
    if (wasHidden)
      if (zweFieldEditor* open = m_editor->GetOpenEditor(); open && open->IsVisible()) open->Show(false);
    zafDocument* document = GetOwnerDocument();
    const bool active = document && dynamic_cast<zweFormView*>(document->GetCurrentWindow()) == this;
    if (!active && focus && ::IsWindow(focus)) ::SetFocus(focus);
  } else if (ScrollFieldIntoView(m_field, m_row, m_band, m_centre != 0) == 0) {
    // The current field is kept, but its place on the page may have changed, so its editor is laid
    // out again.
    status = m_editor->RelayoutEditors();
  }
  ::SendMessage(m_hWnd, WM_SETREDRAW, 1, 0);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
  return status;
}

void zweFormView::RefreshCopyNameTitles(std::uint16_t oldField) {
  if (m_copyNameField < 0) {
    m_copyNameField = 0;
    // The definition's text record 12 names the field of the copy name; no
    // library of this year has one.
  }
  if (m_copyNameField == 0 || oldField != static_cast<std::uint16_t>(m_copyNameField)) return;
  if (zafApp* app = GetAppObject()) app->BroadcastMessage(kZweMsgRetitle, 0, 0, 0);
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr)
    ::PostMessage(main, WM_COMMAND, kZweCmdCopyNameLeft, 0);
}

// An open editor is closed and opened again at the same position, so that it starts under the new
// mode. With no open editor, or with the mode unchanged, storing the value is enough. A close that
// fails with a status leaves m_mode as it was.
zbsStatus zweFormView::SetEditingMode(int mode) {
  std::uint16_t f = 0, r = 0;
  if (m_editor) m_editor->GetCurrentPosition(&f, &r);
  if (!m_editor || mode == m_mode || !m_editor->GetOpenEditor()) {
    m_mode = mode;
    return zbs::kOk;
  }
  zweFieldEditor* old = m_editor->GetOpenEditor();
  const bool report = old->GetReportErrors();
  // The user did not ask for this close, so the editor reports no errors during it; the earlier
  // setting is put back at the end.
  old->SetReportErrors(false);
  zbsStatus status = 0;
  int closed = m_editor->ActivateField(&status, 0, 0, false, true);
  if (status == 0) {
    // A close can be refused without an error status. The position is then activated once more
    // with the fourth argument on, and the close is tried a second time.
    if (!closed) {
      (void)m_editor->ActivateField(&status, f, r, true, true);
      closed = m_editor->ActivateField(&status, 0, 0, false, true);
    }
    m_mode = mode;
    (void)m_editor->ActivateField(&status, f, r, false, true);
  }
  old->SetReportErrors(report);
  return status;
}

void zweFormView::SetHideOnDeactivate(bool on) {
  m_hideOnDeactivate = on ? 1 : 0;
  if (m_editor) m_editor->SetHideOnDeactivate(on);
}

zbsStatus zweFormView::GoToNextField(bool backwards) {
  std::uint16_t field = 0, row = 0;
  // The search moves nothing, so a failure leaves the current field and its editor untouched.
  // Without a current field it starts from 0, 0.
  const zbsStatus status = FindNextFieldFrom(&field, &row, m_field, m_field ? m_row : 0, backwards);
  if (status != 0) return status;
  return SelectFieldAt(field, row, true, false);
}

zbsStatus zweFormView::FindFirstField(std::uint16_t* field, std::uint16_t* row, bool backwards) {
  if (!m_editor) return zbs::kNotSupported;
  bool found = false;
  const zbsStatus status = m_editor->FirstField(field, row, &found, backwards, false);
  if (status != 0) return status;
  return found ? zbs::kOk : zwe::kNoFieldFound;
}

zbsStatus zweFormView::FindNextField(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                     std::uint16_t row, bool backwards, bool* found, bool* wrapped) {
  if (!m_editor) return zbs::kNotSupported;
  const zbsStatus status = m_editor->NextField(field, row, outField, outRow, found, wrapped, backwards, false);
  if (status != 0) return status;
  // found is read here, so it must not be null. A search without a result becomes kNoFieldFound,
  // while wrapped is passed on for callers that care about going past the end.
  return *found ? zbs::kOk : zwe::kNoFieldFound;
}

zbsStatus zweFormView::FindNextFieldPlain(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                          std::uint16_t row, bool backwards) {
  bool found = false, wrapped = false;
  return FindNextField(outField, outRow, field, row, backwards, &found, &wrapped);
}

zbsStatus zweFormView::FindNextFieldFrom(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                         std::uint16_t row, bool backwards) {
  if (!m_editor) return zbs::kNotSupported;
  bool found = false, wrapped = false;
  // Differs from FindNextField in the last argument, and wrapping stays hidden from the caller.
  const zbsStatus status = m_editor->NextField(field, row, outField, outRow, &found, &wrapped, backwards, true);
  if (status != 0) return status;
  return found ? zbs::kOk : zwe::kNoFieldFound;
}

zbsStatus zweFormView::FindHorizontalNeighbour(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                               std::uint16_t row, bool left) {
  if (!m_editor) return zbs::kNotSupported;
  bool found = false;
  const zbsStatus status = m_editor->MoveInDirection(left ? zweDirection::kLeft : zweDirection::kRight, field, row,
                                                     outField, outRow, &found);
  // Having no neighbour on that side is not an error: the start position comes back with status 0.
  // An arrow key at the edge therefore selects the same field again and counts as handled.
  // FindVerticalNeighbour keeps the same rule.
  if (status == 0 && !found) {
    *outField = field;
    *outRow = row;
  }
  return status;
}

zbsStatus zweFormView::FindVerticalNeighbour(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                             std::uint16_t row, bool up) {
  if (!m_editor) return zbs::kNotSupported;
  bool found = false;
  const zbsStatus status =
      m_editor->MoveInDirection(up ? zweDirection::kUp : zweDirection::kDown, field, row, outField, outRow, &found);
  if (status == 0 && !found) {
    *outField = field;
    *outRow = row;
  }
  return status;
}

// Climbs from the view's parent to the nearest window whose attached object is an afxDialog;
// windows without an attached object are passed over. If the climb finds none, the direct parent
// is the answer, as it is for a view outside a dialog.
HWND zweFormView::HostDialog() const {
  HWND parent = ::GetParent(m_hWnd);
  if (!IsHostedInDialog()) return parent;
  for (HWND w = parent; w; w = ::GetParent(w)) {
    afxWnd* object = afxWnd::FromHandlePermanent(w);
    if (object && object->IsKindOf(AFX_RUNTIME_CLASS(afxDialog))) return w;
  }
  return parent;
}

// Answers 1 when the key is used up; on 0 OnKeyDown hands it to Default. The moving keys end the
// current edit first, and an edit that will not end stops the move. They then only find a target,
// which the common end of the function selects.
int zweFormView::OnFieldKey(UINT key) {
  if (!m_editor) return 0;
  const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
  std::uint16_t field = 0, row = 0;
  zbsStatus status = 0;
  bool handled = false;
  switch (key) {
    case VK_TAB: {
      if (alt || ctrl) return 0;
      if (m_field != 0) {
        if (!m_editor->EndEdit(true)) return 0;
        bool found = false, wrapped = false;
        status = m_editor->NextField(m_field, m_row, &field, &row, &found, &wrapped, shift, false);
        // Tabbing past either end first offers the move to the host dialog, with 1 for backwards.
        // A nonzero answer closes the editor and clears the current field; 0 lets the move go on
        // round the form.
        if (status == 0 && wrapped) {
          HWND host = HostDialog();
          if (IsHostedInDialog() && host && ::SendMessage(host, kZweMsgLeaveForm, shift ? 1 : 0, 0)) {
            zbsStatus ignored = 0;
            (void)m_editor->ActivateField(&ignored, 0, 0, false, false);
            m_field = m_row = 0;
            return 0;
          }
        }
        if (status == 0 && !found) status = zwe::kNoFieldFound;
      } else {
        status = FindFirstField(&field, &row, shift);
      }
      handled = true;
      break;
    }
    // Unlike Tab, Return ignores Shift and does not ask the host when the search wraps.
    case VK_RETURN:
      if (m_field != 0) {
        if (!m_editor->EndEdit(true)) return 0;
        status = FindNextFieldPlain(&field, &row, m_field, m_row, false);
      } else {
        status = FindFirstField(&field, &row, false);
      }
      handled = true;
      break;
    case VK_ESCAPE: {
      if (shift || ctrl || alt) return 0;
      HWND host = HostDialog();
      if (!host) return 0;
      // Posted, so that this function has returned before the host acts on the key.
      if (IsHostedInDialog()) ::PostMessage(host, WM_KEYDOWN, VK_ESCAPE, 0);
      ::PostMessage(host, kZweMsgEscape, 0, 0);
      return 1;
    }
    case VK_PRIOR:
    case VK_NEXT:
      // The table gets the first chance to scroll, but only while the current field is visible;
      // otherwise the key goes to the page.
      if (m_field != 0 && IsFieldVisible(m_field, m_row) && m_editor->ScrollTableByKey(key)) return 1;
      return OnKey(key);
    case VK_HOME:
    case VK_END:
      // Plain Home and End are not used here while a field is current. With Ctrl, or with no
      // current field, they jump to an end of the form.
      if (!ctrl && m_field != 0) return 0;
      if (!m_editor->EndEdit(true)) return 0;
      status = m_editor->JumpToEnd(&field, &row, key == VK_END);
      handled = true;
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // Once the open editor's value is modified, Left and Right no longer change the field. Up
      // and Down have no such test and just end the edit.
      if (m_editor->IsOpenEditorModified()) return 0;
      if (m_field != 0) {
        if (!m_editor->EndEdit(true)) return 0;
        status = FindHorizontalNeighbour(&field, &row, m_field, m_row, key == VK_LEFT);
      } else {
        status = FindFirstField(&field, &row, key == VK_LEFT);
      }
      handled = true;
      break;
    case VK_UP:
    case VK_DOWN:
      if (m_field != 0) {
        if (!m_editor->EndEdit(true)) return 0;
        status = FindVerticalNeighbour(&field, &row, m_field, m_row, key == VK_UP);
      } else {
        status = FindFirstField(&field, &row, key == VK_UP);
      }
      handled = true;
      break;
    default: return OnKey(key);
  }
  if (!handled || status != 0) return 0;
  // A search that succeeds with field 0 counts as handled but selects nothing.
  if (field != 0 && SelectFieldAt(field, row, true, false) != 0) return 0;
  return 1;
}

int zweFormView::OnKey(UINT key) {
  const bool modified = m_editor && m_editor->IsOpenEditorModified();
  if (modified && (key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT)) return 0;
  return zwePageView::OnKey(key);
}

void zweFormView::OnKeyDown(UINT key, UINT, UINT) {
  if (!OnFieldKey(key)) Default();
}

zbsStatus zweFormView::SelectFieldAtPoint(int x, int y) {
  std::uint16_t field = 0, row = 0;
  if (HitTest(&field, &row, x, y) != 0) field = row = 0;
  // Stored even if the selection below is refused, because OnLButtonDown takes it as the place
  // where the press began. Scrolling is off, so the page stays still under the mouse.
  m_pressedField = field;
  m_pressedRow = row;
  return SelectFieldAt(field, row, false, true);
}

void zweFormView::OnLButtonDown(UINT, POINT point) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!::PtInRect(&client, point)) {
    Default();
    return;
  }
  const int dx = ::GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // The distance is measured from the last release to either side: a system width of 4 gives dx =
  // 2, so 2 pixels off still pass and 3 do not. The unsigned subtraction stays right when the tick
  // count wraps. This catches a second press that arrives after WaitForSecondClick has returned.
  if (::GetTickCount() - m_lastUp <= ::GetDoubleClickTime() && std::abs(point.x - m_lastUpAt.x) <= dx &&
      std::abs(point.y - m_lastUpAt.y) <= dy) {
    // No press in the view comes near this point, so a third press cannot pair with the same
    // release.
    m_lastUpAt = POINT{-1000, -1000};
    OnLButtonDblClk(0, point);
    return;
  }
  ::SetCapture(m_hWnd);
  m_captured = true;
  if (m_backToEdit) (void)SetEditingMode(2);  // a refused close keeps the mode
  (void)SelectFieldAtPoint(point.x, point.y);  // a miss leaves the editor where it was
  // A separate copy is needed for OnLButtonUp, because m_pressedField changes while the mouse is
  // dragged.
  m_downField = m_pressedField;
  m_downRow = m_pressedRow;
}

void zweFormView::OnMouseMove(UINT, POINT point) {
  if (!m_captured || ::GetCapture() != m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (::PtInRect(&client, point)) {
    (void)SelectFieldAtPoint(point.x, point.y);  // the editor follows the mouse where it can
    return;
  }
  // Outside the client area each mouse move scrolls one line and selects nothing. Past a corner
  // the vertical direction wins.
  if (point.y < client.top) OnScroll(SB_VERT, SB_LINEUP, 0);
  else if (point.y >= client.bottom) OnScroll(SB_VERT, SB_LINEDOWN, 0);
  else if (point.x < client.left) OnScroll(SB_HORZ, SB_LINEUP, 0);
  else OnScroll(SB_HORZ, SB_LINEDOWN, 0);
}

void zweFormView::OnLButtonUp(UINT, POINT point) {
  if (!m_captured) return;
  m_captured = false;
  std::uint16_t field = 0, row = 0;
  if (HitTest(&field, &row, point.x, point.y) != 0) field = row = 0;
  // With field 7 current, a press on 12 and a release on 15 goes back to 7 when
  // m_keepCurrentOnMiss is set, and to 15 otherwise. Tracking left m_field at 7, which makes the
  // return possible.
  if ((field != m_downField || row != m_downRow) && m_keepCurrentOnMiss) {
    field = m_field;
    row = m_row;
  }
  (void)SelectFieldAt(field, row, false, false);  // a refused move keeps the current field
  m_pressedField = m_pressedRow = 0;
  if (m_editor && m_editor->GetOpenEditor()) {
    RECT editor;
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // GetEditorRect answers in screen coordinates, hence the converted point. The view received
    // the click itself, so it passes it on to the editor now lying there.
    if (m_editor->GetOpenEditor()->GetEditorRect(&editor) && ::PtInRect(&editor, screen)) m_editor->ClickOpenEditor();
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_lastUp = ::GetTickCount();
  m_lastUpAt = point;
  // This call stays last: it dispatches other messages, and the view may be gone when it returns.
  WaitForSecondClick(point);
}

void zweFormView::WaitForSecondClick(POINT first) {
  // Only a second press and release inside this view, near the first click
  // and within the double-click time, becomes a double click; every other
  // message goes on as it came. Nothing is waited for beyond what is queued.
  const DWORD start = ::GetTickCount();
  const DWORD limit = ::GetDoubleClickTime();
  const int dx = ::GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = ::GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // A dispatched message can destroy the view, so the loop tests this copy of the handle and not
  // the member.
  HWND self = m_hWnd;
  bool pressed = false;
  MSG msg;
  while (::IsWindow(self) && ::GetTickCount() - start <= limit && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessage has already removed the quit message, so it is posted again for the message loop
    // outside.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    const bool mine = msg.hwnd == self || (msg.hwnd && ::IsChild(self, msg.hwnd));
    POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    // Mouse positions are relative to the window that received them, so a child's are converted
    // before they are compared with the first click.
    if (mine && msg.hwnd != self) ::MapWindowPoints(msg.hwnd, self, &at, 1);
    const bool near = std::abs(at.x - first.x) <= dx && std::abs(at.y - first.y) <= dy;
    if (mine && near && msg.message == WM_LBUTTONDOWN) {
      pressed = true;
      continue;
    }
    if (mine && near && pressed && msg.message == WM_LBUTTONUP) {
      m_lastUpAt = POINT{-1000, -1000};
      ::SendMessage(self, WM_LBUTTONDBLCLK, msg.wParam, MAKELPARAM(at.x, at.y));
      return;
    }
    if (pressed && (msg.message == WM_LBUTTONUP || msg.message == WM_MOUSEMOVE)) {
      // The second press moved away: it was an ordinary press after all.
      ::SendMessage(self, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
      pressed = false;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (pressed && ::IsWindow(self)) ::SendMessage(self, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
}

void zweFormView::OnLButtonDblClk(UINT, POINT point) {
  std::uint16_t field = 0, row = 0;
  if (!m_editor || HitTest(&field, &row, point.x, point.y) != 0) return;
  // Only a double click on the field that is already current does anything.
  if (field != 0 && field == m_field && row == m_row) (void)m_editor->ActivateOpenEditor();  // no drill action yet
}

void zweFormView::OnRButtonDown(UINT, POINT point) {
  if (m_backToEdit) (void)SetEditingMode(2);  // a refused close keeps the mode
  std::uint16_t field = 0, row = 0;
  if (HitTest(&field, &row, point.x, point.y) != 0) field = row = 0;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  if (field == 0) {
    zwdPopupMenu menu(GetContextMenuId(), 0, false);
    afxWnd* main = afxGetApp() ? afxGetApp()->m_pMainWnd : nullptr;
    if (main) menu.Track(this, point.x, point.y, TPM_RIGHTBUTTON, main);
    return;
  }
  // The screen point was taken before this selection, which may scroll the page, so the menu opens
  // where the click was.
  if (SelectFieldAt(field, row, true, false) == 0 && m_editor) m_editor->ShowFieldMenu(screen.x, screen.y);
}

zbsStatus zweFormView::SetActiveSelf(int active) {
  const zbsStatus status = zwePageView::SetActiveSelf(active);
  // The editor is shown or hidden along with the view's activation. The broadcast that follows
  // reaches the other views, whose OnFormActivatedMessage may hide their editors.
  if (m_editor) m_editor->ShowEditor(active != 0, true);
  if (active && m_form && m_form->GetKind() != 8)
    if (zafApp* app = GetAppObject()) app->BroadcastMessage(kZweMsgFormActivated, 0, reinterpret_cast<LPARAM>(this), 0);
  return status;
}

void zweFormView::SetZoom(std::uint16_t percent, bool redraw) {
  if (m_hWnd) ::SendMessage(m_hWnd, WM_SETREDRAW, 0, 0);
  zwePageView::SetZoom(percent, false);
  // Scrolling comes before the layout, since the editor is placed by where the field ends up.
  // Drawing is off meanwhile, so the steps in between are not seen. SetFitZoom follows the same
  // order.
  if (m_field != 0) (void)ScrollFieldIntoView(m_field, m_row, m_band, m_centre != 0);  // a hidden field stays hidden
  if (m_editor) (void)m_editor->RelayoutEditors();  // an editor that cannot move stays
  if (!m_hWnd) return;
  ::SendMessage(m_hWnd, WM_SETREDRAW, 1, 0);
  // The frame too: a scroll bar shown or hidden while drawing was off has
  // not been drawn, and its strip still shows the page as it was.
  if (redraw)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void zweFormView::SetFitZoom(bool redraw) {
  if (m_hWnd) ::SendMessage(m_hWnd, WM_SETREDRAW, 0, 0);
  zwePageView::SetFitZoom(false);
  if (m_field != 0) (void)ScrollFieldIntoView(m_field, m_row, m_band, m_centre != 0);  // a hidden field stays hidden
  if (m_editor) (void)m_editor->RelayoutEditors();  // an editor that cannot move stays
  if (!m_hWnd) return;
  ::SendMessage(m_hWnd, WM_SETREDRAW, 1, 0);
  // The frame too: a scroll bar shown or hidden while drawing was off has
  // not been drawn, and its strip still shows the page as it was.
  if (redraw)
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

zbsStatus zweFormView::Draw(const RECT& rect, HDC dc, bool valuesOnly) {
  // Code called while the page is drawn can get this editor from zweGetDrawingFormEditor.
  g_drawing = m_editor.get();
  zbsStatus status = zwePageView::Draw(rect, dc, valuesOnly);
  g_drawing = nullptr;
  // The current table's frame goes over the page.
  if (zweDLTHandler* table = m_editor ? m_editor->GetTableHandler() : nullptr)
    if (status == 0) status = table->PaintTable(dc);
  return status;
}

void zweFormView::OnSize(UINT type, int cx, int cy) {
  zwePageView::OnSize(type, cx, cy);
  // A minimised window reports a size of 0 by 0, for which there is no sensible editor position.
  if (m_editor && cx > 0 && cy > 0) (void)m_editor->RelayoutEditors();  // an editor that cannot move stays
}

void zweFormView::OnSetFocus(HWND old) {
  // Focus that reaches the view while the editor is being hidden must not bring the editor back.
  if (m_editor && m_editor->IsHiding()) return;
  if (!IsHostedInDialog() || m_field != 0) {
    ::PostMessage(m_hWnd, kZweMsgShowEditor, 0, 0);
    return;
  }
  HWND host = HostDialog();
  // The host gets the window that lost the focus and answers with the direction: nonzero starts at
  // the last field, 0 at the first.
  const bool backwards = host && ::SendMessage(host, kZweMsgFirstFieldWay, reinterpret_cast<WPARAM>(old), 0) != 0;
  std::uint16_t field = 0, row = 0;
  // The selection is posted, so that it runs after the focus change is complete.
  if (FindFirstField(&field, &row, backwards) == 0) ::PostMessage(m_hWnd, kZweMsgSelectField, field, row);
}

LRESULT zweFormView::OnFormCalculatedView(WPARAM, LPARAM lParam) {
  // Returns 0 for another form's calculation and 1 once this view has dealt with its own.
  if (!IsOwnForm(lParam)) return 0;
  if (m_editor) (void)m_editor->RefreshAfterCalculation();  // the editor stays as it was when it cannot reopen
  afxClientDC dc(m_hWnd);
  RECT editor;
  // Editor reopening comes first because its final rectangle is cut out of the repaint; otherwise
  // the page's values would be drawn over it. The rectangle is converted from screen to client
  // coordinates for the clipping.
  if (m_editor && m_editor->GetOpenEditor() && m_editor->GetOpenEditor()->GetEditorRect(&editor)) {
    POINT corners[2] = {{editor.left, editor.top}, {editor.right, editor.bottom}};
    ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
    ::ExcludeClipRect(dc, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  (void)Repaint(dc);  // a failed repaint leaves the old values until the next paint
  return 1;
}

LRESULT zweFormView::OnFieldKeyMessage(WPARAM wParam, LPARAM) { return OnFieldKey(static_cast<UINT>(wParam)); }

LRESULT zweFormView::OnShowEditorMessage(WPARAM, LPARAM) {
  if (m_editor) m_editor->ShowEditor(true, true);
  return 0;
}

LRESULT zweFormView::OnSelectFieldMessage(WPARAM wParam, LPARAM lParam) {
  // Turns the status round for the sender: 1 for a field selected, 0 for a failure.
  return SelectFieldAt(static_cast<std::uint16_t>(wParam), static_cast<std::uint16_t>(lParam), true, false) == 0;
}

LRESULT zweFormView::OnFormActivatedMessage(WPARAM wParam, LPARAM lParam) {
  // A view ignores its own broadcast from SetActiveSelf, which carries wParam 0; with any other
  // wParam its own editor is hidden too.
  if (lParam == reinterpret_cast<LPARAM>(this) && wParam == 0) return 0;
  if (!m_editor || !m_editor->GetOpenEditor() || !m_hideOnDeactivate) return 0;
  if (m_editor->GetOpenEditor()->IsVisible()) m_editor->GetOpenEditor()->Show(false);
  return 0;
}

LRESULT zweFormView::OnRetitleMessage(WPARAM, LPARAM) {
  zbsString title;
  GetTitle(title);
  if (HWND parent = ::GetParent(m_hWnd)) ::SetWindowText(parent, title.GetText());
  return 0;
}

LRESULT zweFormView::OnEndEditMessage(WPARAM, LPARAM) {
  // The result is dropped, so the 1 returned here does not tell whether the edit really ended.
  if (m_editor) (void)m_editor->EndEdit(false);
  return 1;
}
