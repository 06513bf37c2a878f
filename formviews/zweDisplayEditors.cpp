/*
 * Shows single form fields in small child windows laid over the form: as a value, as plain text,
 * as a push button, or as a check box or row of choice boxes. Each window passes paints, keys and
 * clicks to the editor that owns it, and the editor asks the renderer for the picture and the form
 * for the value. CreateWindows must come before a field is opened, as opening fails without a
 * window. Opening keeps a copy of the field's flags and puts its value in the window's text.
 * CheckAfterCalculation later compares both with the form and refreshes what differs.
 */
#include "formviews/zweDisplayEditors.h"

#include <algorithm>
#include <new>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweOverride.h"
#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfTableBase.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdFlyover.h"

namespace {

// Makes an editor's window, hidden and empty, as a child of the form
// window; kNotSupported when the window cannot be made.
template <class W, class Owner>
zbsStatus MakeEditorWindow(std::unique_ptr<W>& window, Owner* owner, afxWnd* parent, const char* text, UINT id) {
  // When CreateEx fails, the window object still stays in the caller's pointer without a handle.
  // That is why later code tests GetSafeHwnd as well as the pointer.
  zbsStatus status = 0;
  window = zbs::New<W>(&status, owner);
  if (!window) return status;
  RECT r{0, 0, 0, 0};
  return window->CreateEx(0, nullptr, text, WS_CHILD, r, parent ? parent->GetSafeHwnd() : nullptr, id)
             ? zbs::kOk
             : zbs::kNotSupported;
}

// Shared by the whole process. While it is null, zweShowFieldTip uses the flyover; a hook replaces
// the flyover entirely.
zweFieldTipHook g_tipHook = nullptr;

// Whether the command is enabled by the handlers of the window's chain.
void EnableCommand(void* extra, bool on) {
  // Without an afxCmdUI nothing is switched, and the caller can still report the command as
  // handled.
  if (auto* ui = static_cast<afxCmdUI*>(extra)) ui->Enable(on);
}

}  // namespace

void zweSetFieldTipHook(zweFieldTipHook hook) { g_tipHook = hook; }

void zweShowFieldTip(HWND window, std::uint16_t textId) {
  if (g_tipHook) {
    g_tipHook(window, textId);
    return;
  }
  // Shown at once below the window, once, as the edit box's entry tips.
  RemoveFlyoverTool(window, kZweEntryTipId);
  // The tip registered under the same id was removed just above, so a repeated call replaces it.
  // Only a tip that was really added is activated.
  if (AddFlyoverTool(window, textId, nullptr, kZweEntryTipId, kZwdTipWrap | kZwdTipOneShot, nullptr, 500, nullptr,
                     nullptr))
    ActivateFlyoverTool(window, kZweEntryTipId);
}

// ---- the display window -------------------------------------------------------------

zweFieldDisplay::zweFieldDisplay()
    : m_border(::GetSystemMetrics(SM_CXBORDER)), m_inset(3 * ::GetSystemMetrics(SM_CXBORDER)) {}

// Makes the window larger than the field by m_inset on each side. Paint draws the field at that
// same inset, so the picture lies exactly over the field on the form. With a border of 1 the inset
// is 3, and a field at (50,40)-(150,60) gets a window at (47,37)-(153,63).
zbsStatus zweFieldDisplay::FitToField() {
  zweDisplayEditorBase* editor = GetEditor();
  RECT r;
  const zbsStatus status = editor ? editor->GetFieldRect(&r) : zbs::kNotSupported;
  if (status != 0) return status;
  ::InflateRect(&r, m_inset, m_inset);
  // No repaint is asked for here; callers that need one invalidate the window themselves.
  MoveWindow(r, false);
  return zbs::kOk;
}

// The order matters: white ground first, then the field's picture, then the frame on top of
// whatever the picture put in the margin.
void zweFieldDisplay::Paint(HDC dc) {
  RECT client;
  GetClientRect(&client);
  RECT inner = client;
  ::InflateRect(&inner, -m_inset, -m_inset);
  ::FillRect(dc, &inner, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // a field that cannot be drawn leaves the box white
  if (zweDisplayEditorBase* editor = GetEditor()) (void)editor->DrawField(dc, m_inset, m_inset);
  // PS_INSIDEFRAME keeps a pen this wide wholly inside the client rectangle, so the frame fills
  // just the margin that FitToField added.
  HPEN pen = ::CreatePen(PS_INSIDEFRAME, m_inset, ::GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ oldPen = pen ? ::SelectObject(dc, pen) : nullptr;
  // The hollow brush keeps Rectangle from filling over the field just drawn.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, client.left, client.top, client.right, client.bottom);
  ::SelectObject(dc, oldBrush);
  // The old pen goes back before the delete, because a GDI object must not be deleted while it is
  // selected into a device context.
  if (oldPen) ::SelectObject(dc, oldPen);
  if (pen) ::DeleteObject(pen);
}

LRESULT zweFieldDisplay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Claims the background as erased. Paint covers the whole client area, and an erase before it
    // would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Nothing is drawn outside the client area; the frame belongs to Paint.
    case WM_NCPAINT: return 0;
    case WM_KEYDOWN:
      // The form window gets the key first. A nonzero answer means it used the key; otherwise the
      // default handling goes on.
      if (HWND parent = ::GetParent(m_hWnd))
        if (::SendMessage(parent, kZweMsgFieldKey, wParam, lParam)) return 0;
      break;
    case WM_CHAR:
      OnTypedCharacter(static_cast<char>(wParam));
      return 0;
    // The capture brings the release here even when the pointer has left the window by then.
    case WM_LBUTTONDOWN: ::SetCapture(m_hWnd); return 0;
    case WM_LBUTTONUP: {
      // A release counts as a click only if the press was taken here. In press, release,
      // double-click, release, the last one finds no capture and is ignored. The test is made
      // before ReleaseCapture, which would change its answer.
      const bool captured = ::GetCapture() == m_hWnd;
      if (captured) ::ReleaseCapture();
      if (captured) OnLeftButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      // a field that cannot be edited keeps its value
      if (zweDisplayEditorBase* editor = GetEditor()) (void)editor->Activate();
      return 0;
    case WM_RBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Mouse messages carry client coordinates, while the menu is given screen coordinates.
      ClientToScreen(&p);
      if (zweDisplayEditorBase* editor = GetEditor()) editor->ShowContextMenu(p.x, p.y);
      return 0;
    }
    // Asks for all keys, so that a dialog's own key handling does not take Tab, Enter or the
    // arrows before WM_KEYDOWN can offer them to the form.
    case WM_GETDLGCODE: return afxWnd::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    default: break;
  }
  return afxWnd::WindowProc(message, wParam, lParam);
}

bool zweFieldDisplay::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // Copy works on the window's text, not on the field. With empty text it is disabled and does
  // nothing, yet it still counts as handled and goes no further along the chain.
  if (id == kZweCmdCopy) {
    if (code == CN_UPDATE_COMMAND_UI) {
      EnableCommand(extra, !GetWindowText().empty());
      return true;
    }
    if (code == CN_COMMAND) {
      const std::string text = GetWindowText();
      if (!text.empty()) (void)wsSetClipboardText(text);
      return true;
    }
  }
  return afxWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- the shared base -------------------------------------------------------------------

zweDisplayEditorBase::~zweDisplayEditorBase() {
  // The derived destructors run before this one and have already dropped their display window, so
  // only the side buttons are left.
  m_details.reset();
  m_delvix.reset();
  m_split.reset();
}

namespace {
// The side buttons' pictures and tips, as beside the edit box.
constexpr UINT kDetailsImage = 10001;
constexpr UINT kDelvixImage = 10002;
constexpr UINT kSplitImage = 10014;
constexpr std::uint16_t kDetailsTip = 10607;
constexpr std::uint16_t kDelvixTip = 10608;
constexpr std::uint16_t kSplitTip = 10610;
}  // namespace

// All button objects are allocated before the first button window is made, so a memory shortage
// leaves no window behind. Without details only the one button for kZweCmdDelvix is made.
zbsStatus zweDisplayEditorBase::CreateSideButtons(afxWnd* parent, bool details) {
  if (details) m_details = zbs::New<zweFieldSideButton>(nullptr, kDetailsImage, kDetailsTip);
  m_delvix = zbs::New<zweFieldSideButton>(nullptr, kDelvixImage, kDelvixTip);
  if (details) m_split = zbs::New<zweFieldSideButton>(nullptr, kSplitImage, kSplitTip);
  if ((details && (!m_details || !m_split)) || !m_delvix) return zbs::kNoMemory;
  if (details && !m_details->CreateButton("I", kZweCmdDetails, parent)) return zbs::kNotSupported;
  if (details && !m_split->CreateButton("T", kZweCmdSplitStatement, parent)) return zbs::kNotSupported;
  return m_delvix->CreateButton("Q", kZweCmdDelvix, parent) ? zbs::kOk : zbs::kNotSupported;
}

// Null for kNone and also for a kind whose button this editor never made, so callers test the
// result before using it.
zweFieldSideButton* zweDisplayEditorBase::GetSideButton(zweSideButtonKind kind) const {
  if (kind == zweSideButtonKind::kDetails) return m_details.get();
  if (kind == zweSideButtonKind::kDelvix) return m_delvix.get();
  if (kind == zweSideButtonKind::kSplit) return m_split.get();
  return nullptr;
}

// Goes by m_shown, so that must be set before the call. Placing does not make a hidden button
// visible.
void zweDisplayEditorBase::PlaceSideButton() {
  zweFieldSideButton* button = GetSideButton(m_shown);
  afxWnd* window = GetDisplayWindow();
  if (!button || !button->GetSafeHwnd() || !window || !window->GetSafeHwnd()) return;
  button->MoveWindow(ComputeButtonRect(window->GetSafeHwnd()), true);
}

// Hiding is treated as choosing kNone, so one path serves both cases: buttons other than the
// chosen one are hidden, then the chosen one is placed and shown.
void zweDisplayEditorBase::Show(bool show) {
  zweFieldEditor::Show(show);
  const zweSideButtonKind kind = show ? ChooseSideButton() : zweSideButtonKind::kNone;
  for (zweFieldSideButton* button : {m_details.get(), m_delvix.get(), m_split.get()})
    if (button && button->GetSafeHwnd() && button != GetSideButton(kind)) button->ShowWindow(SW_HIDE);
  // Set before PlaceSideButton, which looks the button up by it.
  m_shown = kind;
  if (zweFieldSideButton* button = GetSideButton(kind); button && button->GetSafeHwnd()) {
    PlaceSideButton();
    button->ShowWindow(SW_SHOW);
  }
}

afxWnd* zweDisplayEditorBase::GetFormWindow() {
  afxWnd* window = GetDisplayWindow();
  HWND parent = window && window->GetSafeHwnd() ? ::GetParent(window->GetSafeHwnd()) : nullptr;
  return parent ? afxWnd::FromHandle(parent) : nullptr;
}

zbsStatus zweDisplayEditorBase::GetFieldRect(RECT* rect) {
  afxWnd* window = GetDisplayWindow();
  if (!window || !window->GetSafeHwnd()) return zbs::kNotSupported;
  return GetRendererFieldRect(::GetParent(window->GetSafeHwnd()), rect);
}

// The outputs are zeroed first, so they hold zeros rather than old values on every failure. A
// field without an entry is no error: its flags stay zero and the result is kOk.
zbsStatus zweDisplayEditorBase::ReadFieldState(std::uint16_t* fieldFlags, std::uint8_t* cellFlags,
                                               std::uint32_t* definitionValue) {
  *fieldFlags = 0;
  *cellFlags = 0;
  *definitionValue = 0;
  if (m_field == 0 || !m_formEditor) return zbs::kNotSupported;
  zbsStatus status = 0;
  // The narrowest locator wins: the cell if one is bound, else the table, else the form itself.
  ztfFieldLocator* locator = m_cell ? m_cell : m_table ? m_table : &m_formEditor->GetLocator();
  ztfForm* form = locator->GetForm(&status);
  if (!form) return status != 0 ? status : zbs::kNotSupported;
  // From here to Unlock there must be no early return, or the form would stay locked.
  if ((status = form->Lock()) != 0) return status;
  zbsStatus lookup = 0;
  // The lookup's own status is deliberately kept apart from the result; a missing entry just
  // leaves the flags at zero.
  if (ztfField* entry = form->GetField(&lookup, m_field, m_row, true)) {
    *fieldFlags = entry->GetFlags();
    *cellFlags = entry->GetValue().GetFlags();
  }
  // The options come from the form's definition, so they can be read even when the field has no
  // entry.
  if (zfdFormDef* definition = form->GetDefinition())
    if (const zfdFieldRecordView record = definition->GetFieldView(m_field); record.IsPresent())
      *definitionValue = record.GetOptions();
  (void)form->Unlock();  // the lock above succeeded
  return zbs::kOk;
}

// Gives empty text and kOk for a field that is missing or has no value, so callers cannot tell
// these from a value that formats to nothing.
zbsStatus zweDisplayEditorBase::FormatFieldText(std::string* text) {
  text->clear();
  if (m_field == 0 || !m_formEditor) return zbs::kNotSupported;
  zbsStatus status = 0;
  ztfFieldLocator* locator = m_cell ? m_cell : m_table ? m_table : &m_formEditor->GetLocator();
  ztfForm* form = locator->GetForm(&status);
  if (!form) return status != 0 ? status : zbs::kNotSupported;
  if ((status = form->Lock()) != 0) return status;
  zbsStatus lookup = 0;
  if (ztfField* entry = form->GetField(&lookup, m_field, m_row, true); entry && entry->HasValue()) {
    zbsString formatted;
    // A formatting error is carried in status past the Unlock and returned after it, with the text
    // left empty.
    status = entry->FormatText(form, formatted, 1);
    if (status == 0) *text = formatted.GetText();
  }
  (void)form->Unlock();  // the lock above succeeded
  return status;
}

// Takes the copy that CompareWithField later measures against. A failed read leaves all three
// members at zero, because ReadFieldState clears its outputs first.
zbsStatus zweDisplayEditorBase::RefreshState() {
  return ReadFieldState(&m_fieldFlags, &m_cellFlags, &m_definitionValue);
}

// The window's text doubles as the record of the last value shown. If formatting fails, the old
// text and position stay as they were.
zbsStatus zweDisplayEditorBase::ShowFieldText() {
  afxWnd* window = GetDisplayWindow();
  if (!window || !window->GetSafeHwnd()) return zbs::kNotSupported;
  std::string text;
  zbsStatus status = FormatFieldText(&text);
  if (status != 0) return status;
  window->SetWindowText(text.c_str());
  return Relayout(true);
}

zbsStatus zweDisplayEditorBase::DrawField(HDC dc, int x, int y) {
  return DrawFieldPicture(dc, x, y, RGB(255, 255, 255), false);
}

zbsStatus zweDisplayEditorBase::Relayout(bool isOpen) {
  if (!isOpen || m_field == 0) return zbs::kOk;
  afxWnd* window = GetDisplayWindow();
  // Only zweFieldDisplay windows know how to fit themselves. For another kind of window the
  // fitting is skipped and just the side button is placed.
  auto* display = dynamic_cast<zweFieldDisplay*>(window);
  const zbsStatus status = display ? display->FitToField() : zbs::kOk;
  // The button's place is computed from the display window, so it is moved only after that window
  // has been.
  if (status == 0) PlaceSideButton();
  return status;
}

// Compares the form with what was last read and shown, and changes neither. The definition's
// options are read along with the flags but take no part in the comparison. Without a window the
// text counts as unchanged.
zbsStatus zweDisplayEditorBase::CompareWithField(bool* flagsChanged, bool* textChanged) {
  *flagsChanged = *textChanged = false;
  std::uint16_t flags = 0;
  std::uint8_t cellFlags = 0;
  std::uint32_t definitionValue = 0;
  zbsStatus status = ReadFieldState(&flags, &cellFlags, &definitionValue);
  if (status != 0) return status;
  *flagsChanged = flags != m_fieldFlags || cellFlags != m_cellFlags;
  std::string text;
  if ((status = FormatFieldText(&text)) != 0) return status;
  afxWnd* window = GetDisplayWindow();
  *textChanged = window && window->GetSafeHwnd() && window->GetWindowText() != text;
  return zbs::kOk;
}

zbsStatus zweDisplayEditorBase::CheckAfterCalculation(bool* reload) {
  *reload = false;
  if (m_field == 0) return zbs::kOk;
  bool flagsChanged = false, textChanged = false;
  zbsStatus status = CompareWithField(&flagsChanged, &textChanged);
  if (status != 0) return status;
  // Brings the kept flags up to date, or the next calculation would report the same change again.
  if (flagsChanged && (status = RefreshState()) != 0) return status;
  // Virtual, so the check box can renew its chosen box along with the text.
  if (textChanged && (status = ShowNewValue()) != 0) return status;
  afxWnd* window = GetDisplayWindow();
  if ((flagsChanged || textChanged) && window && window->GetSafeHwnd()) {
    window->UpdateWindow();
    ::InvalidateRect(window->GetSafeHwnd(), nullptr, 1);
  }
  return zbs::kOk;
}

// Unlike ShowFieldText, this neither moves the window nor treats a missing window as an error.
zbsStatus zweDisplayEditorBase::ShowNewValue() {
  afxWnd* window = GetDisplayWindow();
  if (!window || !window->GetSafeHwnd()) return zbs::kOk;
  std::string text;
  const zbsStatus status = FormatFieldText(&text);
  if (status != 0) return status;
  window->SetWindowText(text.c_str());
  return zbs::kOk;
}

// ---- kind 5: the value display ----------------------------------------------------------

class zweValueDisplayEditor::Window : public zweFieldDisplay {
 public:
  explicit Window(zweValueDisplayEditor* editor) : m_editor(editor) {}
  zweDisplayEditorBase* GetEditor() override { return m_editor; }
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    // Only the enabling is answered here. Copy goes on to the base class, which enables it when
    // there is text.
    if ((id == kZweCmdCut || id == kZweCmdPaste || id == kZweCmdClear) && code == CN_UPDATE_COMMAND_UI) {
      EnableCommand(extra, false);
      return true;
    }
    return zweFieldDisplay::OnCmdMsg(id, code, extra, handlerInfo);
  }

 protected:
  void OnTypedCharacter(char c) override {
    // Control characters such as Enter or Tab are dropped. The cast matters where char is signed:
    // 0xE9 would be -23 and be dropped too, though it is a letter in Western code pages.
    if (static_cast<unsigned char>(c) < 0x20) return;
    if (m_editor->IsDetailsTotal()) {
      // The command is posted, not sent, so this character is finished with before the main window
      // acts on it.
      if (afxWnd* main = afxGetApp() ? afxGetApp()->m_pMainWnd : nullptr)
        main->PostMessage(WM_COMMAND, kZweCmdSupportingDetails, 0);
      return;
    }
    // Typing never changes the value in this window; at most it brings up the tip about
    // overriding.
    if (m_editor->IsOverridable()) zweShowFieldTip(m_hWnd, kZweIdsOverrideTip);
  }

 private:
  // Not owned: the editor owns this window and must outlive it.
  zweValueDisplayEditor* m_editor;
};

zweValueDisplayEditor::zweValueDisplayEditor(zweFieldEditorHost* formEditor) : zweDisplayEditorBase(formEditor) {}

// The window goes first, while the editor it points back to is still whole. Window is defined only
// in this source, so the code that destroys it has to be here too.
zweValueDisplayEditor::~zweValueDisplayEditor() { m_window.reset(); }

afxWnd* zweValueDisplayEditor::GetDisplayWindow() { return m_window.get(); }

zbsStatus zweValueDisplayEditor::CreateWindows(afxWnd* parent) {
  const zbsStatus status = MakeEditorWindow(m_window, this, parent, "", kZweValueDisplayId);
  return status != 0 ? status : CreateSideButtons(parent, true);
}

// Only collects the facts; zweChooseDisplaySideButton makes the choice. Facts that cannot be asked
// for keep their default values.
zweSideButtonKind zweValueDisplayEditor::ChooseSideButton() {
  if (m_field == 0) return zweSideButtonKind::kNone;
  ztfFieldBinding& binding = m_entry.GetBinding();
  zweDisplayButtonFacts facts;
  facts.iconButtons = ztpIconButtons() != 0;
  facts.detailsTotal = binding.HasSupportingDetails();
  facts.delvixSource = binding.HasLinkedForm();
  facts.mayTakeDetails = binding.OffersSupportingDetails();
  facts.supportingForm = IsSupportingDetailsForm();
  // The split statement and the allocation are the allocation target's;
  // without one (a library without allocation records) every answer is no.
  if (ztfAllocationCmdTarget* target = zweAllocationTargetOf(m_formEditor)) {
    if (ztfForm* form = m_formEditor->GetLocator().GetHeldForm()) {
      facts.splitStatement = target->HasSplitStatement(form, m_field, m_row);
      facts.allocationOn = target->IsOn();
      facts.allocatable = target->IsAllocatableField(form, m_field);
    }
  }
  return zweChooseDisplaySideButton(facts);
}

zbsStatus zweValueDisplayEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  // Drops a pending override mark, so the field shown before has to be committed before another is
  // opened.
  m_dirty = 0;
  if (!m_window || !m_window->GetSafeHwnd() || !m_formEditor) return zbs::kNotSupported;
  zbsString text;
  ztfFieldLocator* locator = table ? table : &m_formEditor->GetLocator();
  // Binding fills m_entry, which Commit and the override calls use. The text shown does not come
  // from here but from FormatFieldText.
  zbsStatus status = m_entry.Bind(text, locator, field, row);
  if (status != 0) return status;
  if ((status = RefreshState()) != 0) return status;
  return ShowFieldText();
}

// Returns 1 when nothing is left to store or the store worked, and also when it failed with code 0
// or 5; any other code gives 0. The status tells a failure from a success in both cases. After a
// failed store m_dirty stays set, so a later call tries again.
int zweValueDisplayEditor::Commit(zbsStatus* status) {
  *status = 0;
  if (!m_window || !m_window->GetSafeHwnd() || !m_dirty) return 1;
  zbsString text;
  if ((*status = text.SetText(m_window->GetWindowText().c_str())) != 0) return 1;
  int code = 0;
  *status = m_entry.Store(text, &code);
  if (*status != 0) return code == 0 || code == 5 ? 1 : 0;
  m_dirty = 0;
  return 1;
}

bool zweValueDisplayEditor::IsOverridable() {
  if (m_field == 0 || !zweIsOverridable(m_entry)) return false;
  // A value split on a split statement is changed there, not overridden.
  ztfAllocationCmdTarget* target = zweAllocationTargetOf(m_formEditor);
  // The form is looked up only when there is a target, so a non-null form below also means that
  // target can be used. With no form the flags alone decide.
  ztfForm* form = target ? m_formEditor->GetLocator().GetHeldForm() : nullptr;
  return form == nullptr || !target->HasSplitStatement(form, m_field, m_row);
}

bool zweValueDisplayEditor::IsOverridden() { return m_entry.GetBinding().IsOverridden(); }

void zweValueDisplayEditor::SetOverride(bool on) {
  // The shown value is stored again with the mark when the editor closes.
  m_entry.GetBinding().SetOverride(on);
  // Without this, Commit would return at once and the mark would not be stored.
  m_dirty = 1;
}

// ---- kind 6: the plain display --------------------------------------------------------------

class zwePlainDisplayEditor::Window : public zweFieldDisplay {
 public:
  explicit Window(zwePlainDisplayEditor* editor) : m_editor(editor) {}
  zweDisplayEditorBase* GetEditor() override { return m_editor; }

 private:
  zwePlainDisplayEditor* m_editor;
};

zwePlainDisplayEditor::zwePlainDisplayEditor(zweFieldEditorHost* formEditor) : zweDisplayEditorBase(formEditor) {}

zwePlainDisplayEditor::~zwePlainDisplayEditor() { m_window.reset(); }

afxWnd* zwePlainDisplayEditor::GetDisplayWindow() { return m_window.get(); }

// No side buttons are made, so GetSideButton finds none and Show handles the window alone.
zbsStatus zwePlainDisplayEditor::CreateWindows(afxWnd* parent) {
  return MakeEditorWindow(m_window, this, parent, "", kZwePlainDisplayId);
}

zbsStatus zwePlainDisplayEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  // This editor binds no entry: it only reads the field and has nothing of its own to store.
  if (!m_window || !m_window->GetSafeHwnd()) return zbs::kNotSupported;
  zbsStatus status = RefreshState();
  if (status != 0) return status;
  return ShowFieldText();
}

// ---- kind 7: the button field -----------------------------------------------------------------

zbsStatus zweFieldButton::FitToField() {
  RECT r;
  zbsStatus status = m_editor->GetFieldRect(&r);
  if (status != 0) return status;
  zweFormRenderer* renderer = m_editor->GetFormEditor() ? m_editor->GetFormEditor()->GetRenderer() : nullptr;
  zweScreenDevice* device = renderer ? renderer->GetDevice() : nullptr;
  // Without a device there is no line width to measure by, so the window stays where it was.
  if (!device) return zfd::kNoDevice;
  // At least one pixel, so the button always reaches past the field and leaves room for its edges.
  const int line = std::max<int>(1, device->GetLineWidth(3, 0));
  ::InflateRect(&r, line, line);
  MoveWindow(r, false);
  return zbs::kOk;
}

void zweFieldButton::SetState(std::uint16_t state, bool redraw) {
  // Mouse moves call this again and again while the button is held; without this test each of them
  // would repaint it.
  if (state == m_state) return;
  m_state = state;
  if (redraw && GetSafeHwnd()) {
    Invalidate(false);
    UpdateWindow();
  }
}

// PtInRect leaves out the right and bottom edges: in a client area of 60 by 20, (59,19) is inside
// and (60,10) is not.
bool zweFieldButton::IsInside(POINT at) const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  return ::PtInRect(&client, at) != 0;
}

LRESULT zweFieldButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client;
      GetClientRect(&client);
      ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
      const bool pressed = m_state == kPressed;
      // While pressed, the picture moves one pixel right and down, from (1,1) to (2,2), so the
      // button seems to sink.
      const int shift = pressed ? 1 : 0;
      // a field that cannot be drawn leaves the button blank
      (void)m_editor->DrawField(dc, client.left + 1 + shift, client.top + 1 + shift);
      // The button's edges: light above and left, dark below and right
      // (the other way round while pressed).
      HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
      HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
      // The edges are one continuous line from the bottom left corner: up and right with the first
      // pen, then down and back left with the second. LineTo goes on from the last point, so the
      // order of the calls decides which edge gets which pen.
      HGDIOBJ old = ::SelectObject(dc, light);
      ::MoveToEx(dc, client.left, client.bottom - 1, nullptr);
      ::LineTo(dc, client.left, client.top);
      ::LineTo(dc, client.right - 1, client.top);
      ::SelectObject(dc, dark);
      ::LineTo(dc, client.right - 1, client.bottom - 1);
      ::LineTo(dc, client.left, client.bottom - 1);
      ::SelectObject(dc, old);
      ::DeleteObject(light);
      ::DeleteObject(dark);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        // Space is turned into a mouse press. Auto-repeat sends WM_KEYDOWN again while the key is
        // held, and m_spaceDown lets only the first one through.
        if (!m_spaceDown) PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        m_spaceDown = true;
        return 0;
      }
      if (HWND parent = ::GetParent(m_hWnd))
        if (::SendMessage(parent, kZweMsgFieldKey, wParam, lParam)) return 0;
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        m_spaceDown = false;
        // The zero position means the point (0,0), which lies inside the client area, so the
        // release handler accepts it and activates the field.
        PostMessage(WM_LBUTTONUP, 0, 0);
        return 0;
      }
      break;
    // Swallowed, because WM_KEYDOWN and WM_KEYUP already deal with the space bar.
    case WM_CHAR: return 0;
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      SetState(kPressed, true);
      return 0;
    case WM_MOUSEMOVE:
      // While the mouse holds the button, it follows the pointer: out of the window it rises, back
      // inside it sinks. During a press by space bar the pointer's place must not matter.
      if (::GetCapture() == m_hWnd && !m_spaceDown)
        SetState(IsInside(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) ? kPressed : kReleased, true);
      return 0;
    case WM_LBUTTONUP: {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (IsInside(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        // SetState repaints at once, so the button is seen released before Activate starts its
        // work.
        SetState(kReleased, true);
        (void)m_editor->Activate();  // a field that cannot be edited keeps its value
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: return 0;
    case WM_RBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&p);
      m_editor->ShowContextMenu(p.x, p.y);
      return 0;
    }
    case WM_GETDLGCODE: return afxWnd::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    default: break;
  }
  return afxWnd::WindowProc(message, wParam, lParam);
}

bool zweFieldButton::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The edit commands are turned off only while the button has the focus; otherwise the question
  // goes on along the chain.
  if ((id == kZweCmdCut || id == kZweCmdCopy || id == kZweCmdPaste || id == kZweCmdClear) &&
      code == CN_UPDATE_COMMAND_UI && ::GetFocus() == m_hWnd) {
    EnableCommand(extra, false);
    return true;
  }
  return afxWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

zweButtonFieldEditor::zweButtonFieldEditor(zweFieldEditorHost* formEditor) : zweDisplayEditorBase(formEditor) {}

zweButtonFieldEditor::~zweButtonFieldEditor() { m_window.reset(); }

zbsStatus zweButtonFieldEditor::CreateWindows(afxWnd* parent) {
  return MakeEditorWindow(m_window, this, parent, "", kZweFieldButtonId);
}

zbsStatus zweButtonFieldEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  if (!m_window || !m_window->GetSafeHwnd()) return zbs::kNotSupported;
  zbsStatus status = RefreshState();
  if (status != 0) return status;
  // The button paints the field's picture, not its text. The text is still set because
  // CompareWithField needs it to notice a new value.
  return ShowFieldText();
}

zbsStatus zweButtonFieldEditor::Relayout(bool isOpen) {
  if (!isOpen || m_field == 0 || !m_window) return zbs::kOk;
  // The button measures its margin by the device's line width instead of the frame inset, and it
  // has no side button to place.
  return m_window->FitToField();
}

void zweButtonFieldEditor::Show(bool show) {
  zweDisplayEditorBase::Show(show);
  if (!show || !m_window || !m_window->GetSafeHwnd()) return;
  // Pressed while the left button is down with the pointer inside.
  POINT at;
  ::GetCursorPos(&at);
  m_window->ScreenToClient(&at);
  RECT client;
  m_window->GetClientRect(&client);
  // The high bit says the mouse button is down at this moment. If the field was opened by a press
  // that is still held, the button comes up already sunk.
  const bool down = (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  m_window->SetState(down && ::PtInRect(&client, at) ? zweFieldButton::kPressed : zweFieldButton::kReleased, true);
}

void zweButtonFieldEditor::Click() {
  if (m_window) m_window->SetState(zweFieldButton::kReleased, true);
  (void)Activate();  // as above
}

zbsStatus zweButtonFieldEditor::Activate() {
  // Counted before the attempt, so activations that fail are included.
  ++m_activations;
  return zweDisplayEditorBase::Activate();
}

// ---- kind 8: the check box and the choice boxes ----------------------------------------------

class zweCheckBoxEditor::Window : public zweFieldDisplay {
 public:
  explicit Window(zweCheckBoxEditor* editor) : m_editor(editor) {}
  zweDisplayEditorBase* GetEditor() override { return m_editor; }

 protected:
  void OnTypedCharacter(char c) override { m_editor->TypeCharacter(c); }
  void OnLeftButtonUp(POINT at) override { m_editor->ClickAt(at); }

 private:
  zweCheckBoxEditor* m_editor;
};

zweCheckBoxEditor::zweCheckBoxEditor(zweFieldEditorHost* formEditor) : zweDisplayEditorBase(formEditor) {}

zweCheckBoxEditor::~zweCheckBoxEditor() { m_window.reset(); }

afxWnd* zweCheckBoxEditor::GetDisplayWindow() { return m_window.get(); }

zbsStatus zweCheckBoxEditor::CreateWindows(afxWnd* parent) {
  // The single space is the text of an unchecked box, the same as SetChosen(0) gives.
  const zbsStatus status = MakeEditorWindow(m_window, this, parent, " ", kZweCheckBoxId);
  return status != 0 ? status : CreateSideButtons(parent, false);
}

zweSideButtonKind zweCheckBoxEditor::ChooseSideButton() {
  if (!ztpIconButtons() || m_field == 0 || !m_entry.GetBinding().HasLinkedForm()) return zweSideButtonKind::kNone;
  return zweSideButtonKind::kDelvix;
}

void zweCheckBoxEditor::SetChosen(std::uint16_t box) {
  // 0 means no box; otherwise the boxes count from 1. The number is kept even without a window,
  // and nothing is stored in the field here.
  m_chosen = box;
  if (!m_window || !m_window->GetSafeHwnd()) return;
  // The window's text is what it shows: the check mark, or the box checked.
  if (m_boxes == 1) {
    m_window->SetWindowText(box != 0 ? "X" : " ");
  } else {
    m_window->SetWindowText(box != 0 ? std::to_string(box).c_str() : " ");
  }
}

zbsStatus zweCheckBoxEditor::ReadChosen(std::uint16_t* chosen) {
  *chosen = 0;
  std::string text;
  const zbsStatus status = FormatFieldText(&text);
  if (status != 0) return status;
  // A first value of 0 marks an on-or-off field: any text at all means checked.
  if (m_first == 0) {
    *chosen = text.empty() ? 0 : 1;
    return zbs::kOk;
  }
  std::int32_t value = 0;
  // Turns the field's number into a box. With a first value of 3 and four boxes, 5 gives box 3,
  // while 7 is past the last box and leaves none chosen.
  if (ztfBoxValue(text.c_str(), &value) && value >= m_first && value - m_first < m_boxes)
    *chosen = static_cast<std::uint16_t>(value - m_first + 1);
  return zbs::kOk;
}

zbsStatus zweCheckBoxEditor::StoreChosen(std::uint16_t box) {
  // The reverse of ReadChosen: with a first value of 3, box 3 is stored as 5. No box is stored as
  // the number 0.
  if (m_first == 0) return m_entry.Commit(box != 0);
  return m_entry.CommitNumber(box == 0 ? 0 : static_cast<std::uint16_t>(m_first + box - 1));
}

zbsStatus zweCheckBoxEditor::Open(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row) {
  // Everything goes back to one unchecked box first, so nothing of the last field remains if
  // opening fails.
  m_dirty = 0;
  m_boxes = 1;
  m_first = 0;
  m_chosen = 0;
  if (!m_window || !m_window->GetSafeHwnd() || !locator) return zbs::kNotSupported;
  bool hadValue = false;
  zbsStatus status = m_entry.Bind(locator, field, row, &hadValue);
  if (status != 0) return status;
  if ((status = RefreshState()) != 0) return status;
  // A value field the page draws as boxes is edited in them; a check mark
  // field is on or off whatever its place.
  zweFormRenderer* renderer = m_formEditor ? m_formEditor->GetRenderer() : nullptr;
  std::uint16_t boxes = 0, first = 0;
  if (renderer && m_entry.GetFormat().type != zfd::kTypeCheck &&
      renderer->GetPlacedBoxes(field, &boxes, &first) == 0 && boxes != 0 && first != 0) {
    m_boxes = boxes;
    m_first = first;
  }
  // Read only now, because ReadChosen depends on the box count and first value settled above.
  std::uint16_t chosen = 0;
  if ((status = ReadChosen(&chosen)) != 0) return status;
  SetChosen(chosen);
  return Relayout(true);
}

zbsStatus zweCheckBoxEditor::OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) {
  // The table stays bound beside the cell; the reads prefer the cell.
  Bind(m_table, cell, field, row);
  return Open(cell, field, row);
}

zbsStatus zweCheckBoxEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  // With neither a table nor a form editor the locator is null, and Open refuses it.
  return Open(table ? table : (m_formEditor ? &m_formEditor->GetLocator() : nullptr), field, row);
}

zbsStatus zweCheckBoxEditor::CompareWithField(bool* flagsChanged, bool* textChanged) {
  *flagsChanged = *textChanged = false;
  std::uint16_t flags = 0;
  std::uint8_t cellFlags = 0;
  std::uint32_t definitionValue = 0;
  zbsStatus status = ReadFieldState(&flags, &cellFlags, &definitionValue);
  if (status != 0) return status;
  *flagsChanged = flags != m_fieldFlags || cellFlags != m_cellFlags;
  // The window's text is the box checked.
  std::uint16_t chosen = 0;
  // Box numbers are compared because the window's text is not the formatted value: with a first
  // value of 3, a field holding 5 shows "3", and the base class would report a change every time.
  if ((status = ReadChosen(&chosen)) != 0) return status;
  *textChanged = chosen != m_chosen;
  return zbs::kOk;
}

zbsStatus zweCheckBoxEditor::ShowNewValue() {
  std::uint16_t chosen = 0;
  const zbsStatus status = ReadChosen(&chosen);
  if (status != 0) return status;
  SetChosen(chosen);
  return zbs::kOk;
}

// Lets the renderer draw this part of the page into a bitmap and copies it over in one step, so
// the boxes look as they do on the form and do not flicker.
zbsStatus zweCheckBoxEditor::DrawField(HDC dc, int x, int y) {
  zweFormRenderer* renderer = m_formEditor ? m_formEditor->GetRenderer() : nullptr;
  if (!renderer || !m_window || !m_window->GetSafeHwnd() || m_field == 0) return zbs::kNotSupported;
  RECT field;
  zbsStatus status = GetRendererFieldRect(::GetParent(m_window->GetSafeHwnd()), &field);
  if (status != 0) return status;
  const int w = field.right - field.left, h = field.bottom - field.top;
  // A field without area has nothing to draw, which is not a failure.
  if (w <= 0 || h <= 0) return zbs::kOk;
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  if (!memory || !bitmap) {
    status = zbs::kNoMemory;
  } else {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // The page is drawn so that the field's corner lands at the bitmap's.
    std::int32_t ox = 0, oy = 0;
    // The origin is saved here and put back after drawing, as the renderer is shared with the
    // form's own painting.
    renderer->GetOrigin(memory, &ox, &oy);
    (void)renderer->SetOrigin(ox + field.left, oy + field.top, memory);  // the renderer has its device
    status = renderer->DrawRegion(0, 0, w, h, memory);
    (void)renderer->SetOrigin(ox, oy, memory);  // as above
    ::BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
  }
  // Either object may have failed alone, so each is tested. The old bitmap was selected back
  // above, which lets this one be deleted.
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
  return status;
}

int zweCheckBoxEditor::Commit(zbsStatus* status) {
  *status = 0;
  if (!m_dirty) return 1;
  *status = StoreChosen(m_chosen);
  // After a failed store m_dirty stays set, so the choice can be committed again.
  if (*status != 0) return 0;
  m_dirty = 0;
  return 1;
}

// Gives the box under a client point, counted from 1, or 0 for none.
std::uint16_t zweCheckBoxEditor::BoxAt(POINT at) {
  if (!m_window || !m_window->GetSafeHwnd()) return 0;
  RECT client;
  m_window->GetClientRect(&client);
  if (!::PtInRect(&client, at)) return 0;
  // A lone box takes up the whole window, frame included.
  if (m_boxes <= 1) return 1;
  // The field lies inside the window's frame.
  const int inset = m_window->GetInset();
  const int width = client.right - client.left - 2 * inset, height = client.bottom - client.top - 2 * inset;
  // The boxes are taken to run along the longer side; a square field counts as running downward.
  const bool across = width > height;
  const std::int64_t length = across ? width : height;
  const std::int64_t along = across ? at.x - client.left - inset : at.y - client.top - inset;
  // A point on the frame belongs to no box when there are several.
  if (length <= 0 || along < 0 || along >= length) return 0;
  // Divides the length evenly. With three boxes over 90 pixels, a point 47 along gives 47 * 3 / 90
  // = 1, so box 2. The range test above keeps the result from passing m_boxes.
  return static_cast<std::uint16_t>(along * m_boxes / length + 1);
}

void zweCheckBoxEditor::Click() {
  // The caller gives no position, so the pointer's present one is used. With several boxes a
  // pointer outside chooses nothing, since there is no telling which box was meant.
  if (!m_window || !m_window->GetSafeHwnd()) return;
  POINT at;
  ::GetCursorPos(&at);
  m_window->ScreenToClient(&at);
  RECT client;
  m_window->GetClientRect(&client);
  // A check box asked to click without the pointer on it still toggles.
  if (m_boxes == 1 && !::PtInRect(&client, at)) at = POINT{client.right / 2, client.bottom / 2};
  ClickAt(at);
}

void zweCheckBoxEditor::ClickAt(POINT at) {
  const std::uint16_t box = BoxAt(at);
  if (box == 0) return;
  // A click on the box already chosen clears it.
  Choose(box == m_chosen ? 0 : box);
}

void zweCheckBoxEditor::TypeCharacter(char c) {
  if (m_boxes == 1) {
    if (c == ' ' || c == 'X' || c == 'x') Choose(m_chosen != 0 ? 0 : 1);
    return;
  }
  // Space steps through the boxes and then to none: with three boxes 0, 1, 2, 3 and back to 0. A
  // digit picks its box directly, but typing the chosen box's digit does not clear it as a click
  // would. Boxes past 9 need the mouse or the space bar.
  if (c == ' ') {
    Choose(static_cast<std::uint16_t>((m_chosen + 1) % (m_boxes + 1)));
  } else if (c >= '1' && c <= '9' && c - '0' <= m_boxes) {
    Choose(static_cast<std::uint16_t>(c - '0'));
  }
}

// Clicks and typed characters both end here, and the choice is stored at once instead of waiting
// for Commit.
void zweCheckBoxEditor::Choose(std::uint16_t box) {
  if (m_field == 0 || !m_window || !m_window->GetSafeHwnd()) return;
  const std::uint16_t flags = m_entry.GetBinding().GetFlagWord();
  // A calculated field takes a choice only once it is overridden or open to entry; otherwise the
  // user gets at most the tip.
  const bool enterable = (flags & ztfFieldFlag::kCalculated) == 0 ||
                         (flags & (ztfFieldFlag::kOverridden | ztfFieldFlag::kOpenToEntry)) != 0;
  if (!enterable) {
    if (IsOverridable()) zweShowFieldTip(m_window->GetSafeHwnd(), kZweIdsOverrideTip);
    return;
  }
  if (box == m_chosen) return;
  // On failure the old box stays chosen and shown, so the window still agrees with the field.
  if (StoreChosen(box) != 0) return;
  SetChosen(box);
  // The field already holds the choice, so Commit has nothing left to do.
  m_dirty = 0;
  (void)RefreshState();  // the value is stored; a box not redrawn shows it at the next paint
  // Comes after the store because DrawField draws from the form, not from m_chosen.
  m_window->Invalidate(true);
  m_window->UpdateWindow();
  // The field on the form shows the new state too, under the window.
  zweFormRenderer* renderer = m_formEditor ? m_formEditor->GetRenderer() : nullptr;
  HWND form = ::GetParent(m_window->GetSafeHwnd());
  if (renderer && form) {
    HDC dc = ::GetDC(form);
    // The window's own area is cut out of the form's device context, so redrawing the field
    // beneath does not paint over the window.
    RECT shown;
    ::GetWindowRect(m_window->GetSafeHwnd(), &shown);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&shown), 2);
    ::ExcludeClipRect(dc, shown.left, shown.top, shown.right, shown.bottom);
    (void)renderer->RedrawField(m_field, m_row, dc);  // a field not redrawn shows at the next paint
    ::ReleaseDC(form, dc);
  }
}

bool zweCheckBoxEditor::IsOverridable() {
  // Goes by the binding's flags alone, without the split statement test that the value display
  // makes.
  return m_field != 0 && zweIsOverridable(m_entry.GetBinding().GetFlagWord(), false, false);
}

bool zweCheckBoxEditor::IsOverridden() { return m_entry.GetBinding().IsOverridden(); }

void zweCheckBoxEditor::SetOverride(bool on) {
  m_entry.GetBinding().SetOverride(on);
  // Has the box stored again when the editor commits, this time with the changed mark.
  m_dirty = 1;
  if (on) return;
  // Taking the override away also clears the box, so it is the empty choice that Commit stores.
  // Setting it returns above and keeps the chosen box.
  SetChosen(0);
  m_dirty = 1;
  if (m_window && m_window->GetSafeHwnd()) m_window->Invalidate(true);
}
