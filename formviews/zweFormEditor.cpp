/*
 * Keeps at most one field editor open on a form and moves it from field to field. ActivateField is
 * the hub: it commits and hides the open editor, has a kind chosen for the new field, opens the
 * factory's editor of that kind there and tells the table handler, the form set and the main
 * window. Stepping asks the locator first and, when that answers kNoBlock, uses a list of fields
 * sorted by their place on the page, which is kept until ForgetPageOrder. Initialise has to fill
 * the factory before fields can be opened. Commands reach the open editor first, then the table
 * handler, then this object.
 */
#include "formviews/zweFormEditor.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweOverride.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfValueEntry.h"

namespace {
// The error mark of a value record's flag byte.
constexpr std::uint8_t kErrorMark = 0x80;
}  // namespace

AFX_BEGIN_MESSAGE_MAP(zweFormEditor, zafNamedTarget)
AFX_ON_COMMAND(kZweCmdOverride, OnOverride)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdOverride, OnUpdateOverride)
AFX_END_MESSAGE_MAP()

zweFormEditor::zweFormEditor(zweFieldEditorFactory* factory, zweFormRenderer* renderer, zweEditorHost* view)
    : zafNamedTarget("zweFormEditor"), m_factory(factory), m_renderer(renderer), m_view(view) {
  if (m_renderer && m_renderer->GetForm()) m_locator.Attach(m_renderer->GetForm(), nullptr);
}

zweFormEditor::~zweFormEditor() = default;

// Without a view the answer is 2, a mode in which ActivateField keeps the editor kind chosen for
// the field; modes 0 and 1 replace it.
int zweFormEditor::GetEditingMode() const { return m_view ? m_view->GetEditingMode() : 2; }

// Stops at the first failure and returns its status; what was created up to then is not undone
// here.
zbsStatus zweFormEditor::Initialise(afxWnd* parent) {
  m_parent = parent ? parent->GetSafeHwnd() : nullptr;
  if (!m_factory) return zbs::kNotFound;
  zbsStatus status = m_factory->CreateTableHandler(this, parent);
  if (status != 0) return status;
  for (std::uint16_t kind = 1; kind <= kZweEditorKinds; ++kind) {
    status = m_factory->CreateEditor(kind, this, parent);
    if (status != 0) return status;
  }
  return m_factory->CreateDrillAction();
}

// Hides the editor without calling Commit, so callers that want the entry kept must commit it
// beforehand.
void zweFormEditor::CloseOpenEditor() {
  if (!m_open) return;
  // While this is set ShowEditor returns at once. Hiding a window can move the focus, and a
  // ShowEditor call caused by that would otherwise commit or show the editor in the middle of
  // being closed.
  m_hiding = 1;
  m_open->Show(false);
  m_hiding = 0;
  m_open = nullptr;
  m_openKind = 0;
}

// Returns 1 when the requested position is current, 0 when it is not. A 0 with *status still 0
// means that the open editor refused its Commit without an error code. With reopen set, the open
// editor is closed without a Commit, even on the same position. Field 0 closes the editor and
// opens none.
int zweFormEditor::ActivateField(zbsStatus* status, std::uint16_t field, std::uint16_t row, bool reopen, bool focus) {
  *status = 0;
  ztfForm* form = m_locator.GetHeldForm();
  if (field != 0 && form && form->GetDefinition()) {
    // Tested before the open editor is touched, so asking for an extension field leaves the
    // present edit as it is. The answer is kept in a local variable so that the definition is
    // unlocked again before any decision is made on it.
    zfdFormDef* definition = form->GetDefinition();
    *status = definition->Lock(0);
    if (*status != 0) return 0;
    const bool extension = definition->IsExtensionField(field) != 0;
    *status = definition->Unlock();
    if (*status != 0) return 0;
    if (extension) {
      *status = zbs::kNotSupported;
      return 0;
    }
  }
  if (m_open) {
    std::uint16_t f = 0, r = 0;
    m_open->GetPosition(&f, &r);
    // Already there: the editor is only shown again and focused, with no commit and no message to
    // the main window.
    if (f == field && r == row && !reopen) {
      if (!m_open->IsVisible()) m_open->Show(true);
      if (focus) m_open->Focus(false);
      return 1;
    }
    if (!reopen) {
      zbsStatus committed = 0;
      const int result = m_open->Commit(&committed);
      // A refused value keeps the editor open on its old field, and the move does not happen.
      if (committed != 0 || result == 0) {
        *status = committed;
        return 0;
      }
    }
    CloseOpenEditor();
  }
  // The old editor is closed by now; this also clears the table handler's current table and the
  // form's current field.
  if (field == 0) {
    NoteCurrentTable(0, 0, 0);
    SetCurrentFieldOfForm(0, row);
    return 1;
  }
  ztfTableCellLocator* table = nullptr;
  ztfTableCellLocator* cell = nullptr;
  std::uint16_t kind = ChooseEditorKind(status, &table, &cell, field, row);
  if (*status != 0) return 0;
  if (kind == 0) {
    *status = zbs::kNotSupported;
    return 0;
  }
  // The mode replaces the kind only after the choice has run, because that choice also rejects
  // unsupported fields and decides between the cell and the table locator used for opening.
  const int mode = GetEditingMode();
  if (mode == 0) kind = kZweBlankEditor;
  if (mode == 1) kind = kZweImageEditor;
  zweFieldEditor* editor = m_factory ? m_factory->GetEditor(kind) : nullptr;
  if (!editor) {
    *status = zbs::kNotSupported;
    return 0;
  }
  *status = cell ? editor->OpenOnCell(cell, field, row) : editor->OpenOnField(table, field, row);
  // m_open is assigned only after a successful open. On failure no editor is open, as the former
  // one has already been closed.
  if (*status != 0) return 0;
  m_open = editor;
  m_openKind = kind;
  // ChooseEditorKind has set m_currentTable for this field, with 0 for a field outside a table.
  NoteCurrentTable(m_currentTable, field, row);
  editor->Show(true);
  if (focus) editor->Focus(true);
  // In mode 0 the form is left without a current field even though an editor is open.
  if (mode == 0) {
    SetCurrentFieldOfForm(0, 0);
  } else {
    SetCurrentFieldOfForm(field, row);
  }
  // Posted and not sent, so the main window reacts after this call has returned and the state here
  // is complete.
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr)
    ::PostMessage(main, WM_COMMAND, kZweCmdFieldActivated, 0);
  return 1;
}

// Commits the open editor but does not close it. Returns 1 when there was nothing to commit and 0
// when the commit failed, even if the editor gave an error status along with a non-zero result.
int zweFormEditor::EndEdit(bool report) {
  if (!m_open || !m_open->IsModified()) return 1;
  // Error reports are switched off only for this one commit; the editor's own setting, on or off,
  // is put back afterwards.
  const bool kept = m_open->GetReportErrors();
  if (!report) m_open->SetReportErrors(false);
  zbsStatus status = 0;
  int result = m_open->Commit(&status);
  if (status != 0) result = 0;
  m_open->SetReportErrors(kept);
  return result;
}

// Hiding tries a silent commit first and goes on whatever its result. m_open is kept, so a later
// call with show set brings the same editor back at its position.
void zweFormEditor::ShowEditor(bool show, bool extra) {
  if (m_hiding || !m_open) return;
  if (show) {
    if (!m_open->IsVisible()) m_open->Show(true);
    m_open->OnShow(true, extra);
    m_open->Focus(false);
    return;
  }
  (void)EndEdit(false);
  if (m_hideOnDeactivate && m_open->IsVisible()) {
    m_hiding = 1;
    m_open->Show(false);
    m_hiding = 0;
  }
  m_open->OnShow(false, extra);
}

// Gives 0,0 when no editor is open, the same pair StepEntry takes as the start outside all fields.
void zweFormEditor::GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) const {
  *field = *row = 0;
  if (m_open) m_open->GetPosition(field, row);
}

bool zweFormEditor::IsOpenEditorModified() const { return m_open && m_open->IsModified(); }

bool zweFormEditor::IsInSmartWorksheet(std::uint16_t field, std::uint16_t row) {
  if (field == 0) return false;
  ztfFieldDescription description;
  // A position that cannot be described counts as outside.
  return m_locator.Describe(field, row, &description) == 0 && description.smartWorksheet;
}

// StepEntry builds the order once and then reuses it, so a changed layout affects stepping only
// after this call.
void zweFormEditor::ForgetPageOrder() {
  m_pageOrderBuilt = false;
  m_pageOrder.clear();
}

// The locator handed back tells ActivateField how to open: kind 0 sets the table, kinds 4 and 5
// set the cell, and 1 to 3 set neither. A cell leads to OpenOnCell, everything else to
// OpenOnField.
std::uint16_t zweFormEditor::ChooseEditorKind(zbsStatus* status, ztfTableCellLocator** table,
                                              ztfTableCellLocator** cell, std::uint16_t field, std::uint16_t row) {
  *table = nullptr;
  *cell = nullptr;
  // Reset before the field is described, so a failure cannot leave the previous field's table
  // behind.
  m_currentTable = 0;
  ztfFieldDescription description;
  *status = m_locator.Describe(field, row, &description);
  if (*status != 0) return 0;
  switch (description.kind) {
    case 0:
      // In a table: the table's locator answers the element.
      if (description.table != m_boundTable) m_boundTable = description.table;
      m_currentTable = description.table;
      *table = &m_tableLocator;
      return ChooseValueFieldKind(status, *table, field, row);
    case 1: return ChooseValueFieldKind(status, nullptr, field, row);
    case 2: return KindForSecondElement(status, nullptr, field, row);
    case 3: return KindForThirdElement(status, nullptr, field, row);
    case 4:
    case 5:
      *cell = &m_cellLocator;
      return KindForCheckElement(status, *cell, field, row);
    default: *status = zbs::kNotSupported; return 0;
  }
}

std::uint16_t zweFormEditor::ChooseValueFieldKind(zbsStatus* status, ztfTableCellLocator*, std::uint16_t field,
                                                  std::uint16_t row) {
  ztfValueEntry entry;
  zbsString text;
  *status = entry.Bind(text, &m_locator, field, row);
  if (*status != 0) return 0;
  // A field the page draws as a check box or a row of choice boxes is
  // edited in its boxes, as it shows, whether or not it has a choice list;
  // a page that cannot say leaves the field to its value's editor.
  std::uint16_t boxes = 0, first = 0;
  if (m_renderer && m_renderer->GetPlacedBoxes(field, &boxes, &first) == 0 && boxes != 0) return kZweCheckBox;
  // Choices are tested before enterability: a field with a choice list gets the list editor even
  // if it is not enterable.
  if (entry.HasChoices()) return kZweListEditor;
  return entry.IsEnterable() ? kZweTextEditor : kZweValueDisplay;
}

bool zweFormEditor::IsErrorMarked(std::uint16_t field, std::uint16_t row) {
  ztfForm* form = m_locator.GetHeldForm();
  if (!form) return false;
  ztfFlagFilter filter(form, kErrorMark, 0);
  bool accept = false;
  // A failing filter counts as not marked, so searches for errors pass over such a field.
  return filter.Accept(field, row, &accept) == 0 && accept;
}

zbsStatus zweFormEditor::BuildPageOrder() {
  // Set before anything can fail: after a failure later steps work on an empty list and find
  // nothing, until ForgetPageOrder clears the flag.
  m_pageOrderBuilt = true;
  m_pageOrder.clear();
  ztfForm* form = m_locator.GetHeldForm();
  zfdFormDef* definition = form ? form->GetDefinition() : nullptr;
  if (!definition || !m_renderer) return zbs::kNotFound;
  HWND window = m_view ? m_view->GetHostWindow() : m_parent;
  HDC dc = ::GetDC(window);
  struct Placed {
    Position at;
    std::int32_t top, left;
  };
  std::vector<Placed> placed;
  const std::uint16_t count = definition->GetFieldCount();
  for (std::uint16_t field = 1; field <= count; ++field) {
    zbsStatus status = 0;
    const std::uint16_t rows = m_renderer->GetRowCount(&status, field);
    // A field with 3 rows is visited as rows 1, 2 and 3. One without rows, or whose count fails,
    // is visited once as row 0.
    const std::uint16_t first = status == 0 && rows > 0 ? 1 : 0;
    const std::uint16_t last = status == 0 && rows > 0 ? rows : 0;
    for (std::uint16_t row = first; row <= last; ++row) {
      std::int32_t x = 0, y = 0, w = 0, h = 0;
      // Fields without a place on the page are left out and so cannot be reached through this
      // order.
      if (m_renderer->GetFieldRectAt(field, row, dc, &x, &y, &w, &h) != 0 || w <= 0 || h <= 0) continue;
      placed.push_back(Placed{Position{field, row}, y, x});
    }
  }
  ::ReleaseDC(window, dc);
  // Top to bottom, then left to right. Tops are compared exactly: fields at top 99 left 400, top
  // 100 left 50 and top 100 left 300 come in that order. The stable sort keeps fields at the same
  // spot in definition order.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  m_pageOrder.reserve(placed.size());
  for (const Placed& p : placed) m_pageOrder.push_back(p.at);
  return zbs::kOk;
}

// Moves one entry on or back; field 0 with row 0 stands before the first and after the last entry.
// Running off either end is no error: the status is kOk and *found is false, which NextField takes
// as its sign to wrap.
zbsStatus zweFormEditor::StepEntry(std::uint16_t field, std::uint16_t row, bool backward, bool* found,
                                   std::uint16_t* outField, std::uint16_t* outRow) {
  *found = false;
  ztfFieldDescription description;
  zbsStatus status = m_locator.Step(field, row, backward, found, &description, nullptr);
  if (status == 0) {
    *outField = description.field;
    *outRow = description.row;
    return zbs::kOk;
  }
  // Only kNoBlock leads to the page order; other errors go straight to the caller.
  if (status != zfd::kNoBlock) return status;
  if (!m_pageOrderBuilt && (status = BuildPageOrder()) != 0) return status;
  // Signed, so that stepping back from index 0 gives -1 and is caught by the range test below.
  const auto size = static_cast<std::ptrdiff_t>(m_pageOrder.size());
  std::ptrdiff_t at = -1;
  if (field != 0 || row != 0) {
    for (std::ptrdiff_t i = 0; i < size; ++i)
      if (m_pageOrder[i].field == field && m_pageOrder[i].row == row) at = i;
    // A position missing from the page order has no neighbours, so nothing is found.
    if (at < 0) return zbs::kOk;
    at += backward ? -1 : 1;
  } else {
    at = backward ? size - 1 : 0;
  }
  if (at < 0 || at >= size) return zbs::kOk;
  *found = true;
  *outField = m_pageOrder[at].field;
  *outRow = m_pageOrder[at].row;
  return zbs::kOk;
}

// Steps inwards from outside the form, so backwards finds the last field. With errorsOnly it goes
// on until a marked field turns up; if there is none, the status is kOk and *found stays false.
zbsStatus zweFormEditor::FirstField(std::uint16_t* field, std::uint16_t* row, bool* found, bool backwards,
                                    bool errorsOnly) {
  *field = *row = 0;
  *found = false;
  std::uint16_t f = 0, r = 0;
  for (;;) {
    bool stepped = false;
    const zbsStatus status = StepEntry(f, r, backwards, &stepped, &f, &r);
    if (status != 0) return status;
    if (!stepped) return zbs::kOk;
    if (!errorsOnly || IsErrorMarked(f, r)) break;
  }
  *field = f;
  *row = r;
  *found = true;
  return zbs::kOk;
}

// Steps on from the given position and, past the end, starts again from the other side with
// *wrapped set. The restart does not leave out the starting field: if that is the only one marked,
// an errorsOnly search comes back to it. *wrapped can be true while *found is false.
zbsStatus zweFormEditor::NextField(std::uint16_t field, std::uint16_t row, std::uint16_t* outField,
                                   std::uint16_t* outRow, bool* found, bool* wrapped, bool backwards,
                                   bool errorsOnly) {
  *outField = *outRow = 0;
  *found = *wrapped = false;
  std::uint16_t f = field, r = row;
  for (;;) {
    bool stepped = false;
    const zbsStatus status = StepEntry(f, r, backwards, &stepped, &f, &r);
    if (status != 0) return status;
    if (!stepped) {
      *wrapped = true;
      return FirstField(outField, outRow, found, backwards, errorsOnly);
    }
    if (f == field && r == row) return zbs::kOk;  // round the form without a step
    if (!errorsOnly || IsErrorMarked(f, r)) break;
  }
  *outField = f;
  *outRow = r;
  *found = true;
  return zbs::kOk;
}

// Works only from the position of the open editor; any other position is answered with
// kNotSupported. The fields are compared by their rectangles on the page, not by their stepping
// order.
zbsStatus zweFormEditor::MoveInDirection(zweDirection direction, std::uint16_t field, std::uint16_t row,
                                         std::uint16_t* outField, std::uint16_t* outRow, bool* found) {
  *outField = *outRow = 0;
  *found = false;
  std::uint16_t f = 0, r = 0;
  GetCurrentPosition(&f, &r);
  if (!m_open || f != field || r != row || !m_renderer) return zbs::kNotSupported;
  HWND window = m_view ? m_view->GetHostWindow() : m_parent;
  HDC dc = ::GetDC(window);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  zbsStatus status = m_renderer->GetFieldRectAt(field, row, dc, &x, &y, &w, &h);
  // The nearest element whose rectangle lies wholly on that side and
  // overlaps the current one across the direction; nearer across wins ties.
  long best = LONG_MAX;
  std::uint16_t sf = 0, sr = 0;
  while (status == 0) {
    bool stepped = false;
    status = StepEntry(sf, sr, false, &stepped, &sf, &sr);
    // Leaves the loop and not the method, so that the device context is still released.
    if (status != 0 || !stepped) break;
    if (sf == field && sr == row) continue;
    std::int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    if (m_renderer->GetFieldRectAt(sf, sr, dc, &cx, &cy, &cw, &ch) != 0) continue;
    long along = 0, across = 0;
    switch (direction) {
      case zweDirection::kUp:
        if (cy + ch > y) continue;
        along = y - (cy + ch);
        // The horizontal gap, 0 when the two overlap. With the current field from 100 to 150, one
        // ending at 90 gives 10, one starting at 170 gives 20 and one starting at 120 gives 0.
        across = cx + cw <= x ? x - (cx + cw) : cx >= x + w ? cx - (x + w) : 0;
        break;
      case zweDirection::kDown:
        if (cy < y + h) continue;
        along = cy - (y + h);
        across = cx + cw <= x ? x - (cx + cw) : cx >= x + w ? cx - (x + w) : 0;
        break;
      case zweDirection::kLeft:
        // Left and right demand a real overlap in height; a field that merely touches the upper or
        // lower edge is passed over. Up and down accept fields to the side and let the score weigh
        // them.
        if (cx + cw > x || cy + ch <= y || cy >= y + h) continue;
        along = x - (cx + cw);
        break;
      case zweDirection::kRight:
        if (cx < x + w || cy + ch <= y || cy >= y + h) continue;
        along = cx - (x + w);
        break;
    }
    const long score = across * 4 + along;
    if (score < best) {
      best = score;
      *outField = sf;
      *outRow = sr;
      *found = true;
    }
  }
  ::ReleaseDC(window, dc);
  // An error while stepping is returned even if a candidate was already stored, so the status has
  // to be checked before *found.
  return status;
}

// end is passed on as the backwards flag. When the form has no reachable field, the result is 0,0
// with kOk.
zbsStatus zweFormEditor::JumpToEnd(std::uint16_t* field, std::uint16_t* row, bool end) {
  bool found = false;
  return FirstField(field, row, &found, end, false);
}

// Null without a factory or when its table handler is of another type; the callers here test for
// that.
zweDLTHandler* zweFormEditor::GetTableHandler() const {
  return m_factory ? dynamic_cast<zweDLTHandler*>(m_factory->GetTableHandler()) : nullptr;
}

HWND zweFormEditor::GetTableScrollBar() const {
  zweDLTHandler* handler = GetTableHandler();
  return handler && handler->GetCurrentTable() ? handler->GetScrollBarControl() : nullptr;
}

void zweFormEditor::NoteCurrentTable(std::uint16_t table, std::uint16_t field, std::uint16_t row) {
  if (zweDLTHandler* handler = GetTableHandler())
    (void)handler->SetCurrentTable(table, field, row);  // a table that cannot be shown stays unframed
}

// Returns 1 only when a current table actually took the scroll, and 0 for other keys or a failed
// scroll.
int zweFormEditor::ScrollTableByKey(UINT key) {
  zweDLTHandler* handler = GetTableHandler();
  if (!handler || !handler->GetCurrentTable() || (key != VK_PRIOR && key != VK_NEXT)) return 0;
  const int code = key == VK_PRIOR ? zweScrollCode::kPageUp : zweScrollCode::kPageDown;
  return handler->ScrollTable(code, 0, nullptr) == 0 ? 1 : 0;
}

// Also makes this form the active one of its set, a side effect that ReopenEditor has to reverse.
void zweFormEditor::SetCurrentFieldOfForm(std::uint16_t field, std::uint16_t row) {
  ztfForm* form = m_locator.GetHeldForm();
  if (!form) return;
  if (ztfFormSetBase* set = form->GetFormSet()) set->SetActiveForm(form);
  form->SetCurrentField(field, row);
}

zbsStatus zweFormEditor::RefreshAfterCalculation() {
  if (!m_open) return zbs::kOk;
  bool reload = false;
  zbsStatus status = m_open->CheckAfterCalculation(&reload);
  if (status != 0 || !reload) return status;
  return ReopenEditor();
}

zbsStatus zweFormEditor::ReopenEditor() {
  if (!m_open) return zbs::kOk;
  zbsStatus status = 0;
  std::uint16_t field = 0, row = 0;
  // Position, focus and active form are all read before the close, because closing clears m_open
  // and opening again changes the active form.
  m_open->GetPosition(&field, &row);
  if (field == 0) return zbs::kNotSupported;
  afxWnd* focusWindow = m_open->GetFocusWindow();
  const bool hadFocus = focusWindow && ::GetFocus() == focusWindow->GetSafeHwnd();
  ztfForm* own = m_locator.GetHeldForm();
  ztfFormSetBase* set = own ? own->GetFormSet() : nullptr;
  ztfFormSetMember* active = set ? set->GetActiveForm() : nullptr;
  ztfFormBase* activeForm = active ? ztfForm::AsForm(active) : nullptr;
  std::uint16_t activeField = 0, activeRow = 0;
  const bool hadCurrent = activeForm && activeForm->GetCurrentField(&activeField, &activeRow) == 0;
  CloseOpenEditor();
  const int result = ActivateField(&status, field, row, false, hadFocus);
  // If another form was active, say B while the editor of A is refreshed, ActivateField has just
  // made A active; B and its current field are put back.
  if (set && static_cast<ztfFormBase*>(own) != activeForm) {
    set->SetActiveForm(active);
    if (activeForm && hadCurrent) activeForm->SetCurrentField(activeField, activeRow);
  }
  // A refusal without an error code is turned into one, so the caller does not take it for
  // success.
  if (result == 0 && status == 0) status = zbs::kNotSupported;
  return status;
}

zbsStatus zweFormEditor::RelayoutEditors() {
  if (!m_factory) return zbs::kOk;
  for (std::uint16_t kind = 1; kind <= kZweEditorKinds; ++kind) {
    zweFieldEditor* editor = m_factory->GetEditor(kind);
    if (!editor) continue;
    // Kinds without their own editor share the field-image editor: the open
    // one is laid out once, as open.
    const zbsStatus status = editor->Relayout(editor == m_open);
    if (status != 0) return status;
  }
  return zbs::kOk;
}

zbsStatus zweFormEditor::ActivateOpenEditor() { return m_open ? m_open->Activate() : zbs::kOk; }

void zweFormEditor::ShowFieldMenu(int x, int y) {
  if (m_open) m_open->ShowContextMenu(x, y);
}

void zweFormEditor::ClickOpenEditor() {
  if (m_open) m_open->Click();
}

bool zweFormEditor::CanAcceptValue(int format) { return m_open && m_open->CanAccept(format); }

// With no editor open this does nothing and still returns kOk, whereas CanAcceptValue answers
// false; ask that first to know whether a value will be taken.
zbsStatus zweFormEditor::AcceptValue(int format, const char* text) {
  return m_open ? m_open->Accept(format, text) : zbs::kOk;
}

// The first taker ends the search, so an open editor can claim a command, Override included,
// before the message map of this class sees it.
bool zweFormEditor::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_open && m_open->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  if (m_factory)
    if (afxCmdTarget* table = m_factory->GetTableHandler())
      if (table->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return zafNamedTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- the Override command ------------------------------------------------------------

void zweFormEditor::OnUpdateOverride(afxCmdUI* ui) { zweUpdateOverrideUI(m_open, ui); }

void zweFormEditor::OnOverride() {
  if (!m_open) return;
  const bool overridden = m_open->IsOverridden();
  // The question is put for the state to be reached: false when an existing override is to be
  // cancelled.
  if (!m_open->CanSetOverride(!overridden)) return;
  m_open->SetOverride(!overridden);
  // Read now because the first ActivateField call below, with field 0, commits and closes the
  // editor. If that commit is refused, the editor stays open and the second call is not made.
  std::uint16_t field = 0, row = 0;
  m_open->GetPosition(&field, &row);
  zbsStatus status = 0;
  // Closing and opening again gives the field the editor of its new state:
  // an overridden calculated value is typed into, a value whose override
  // was cancelled is shown.
  if (ActivateField(&status, 0, 0, false, true) == 0) return;
  (void)ActivateField(&status, field, row, false, true);  // a field that cannot open stays closed
}
