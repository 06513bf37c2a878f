/*
 * Routes typing, deletion and paste in a Windows edit box through a field entry object, which
 * answers each one with an edit action: a range, its replacement, a caret and whether to refuse.
 * The box applies that action, beeps and may show a tip on a refusal. SetText records the loaded
 * text as the state to revert to, and a successful commit moves that state forward. CommitThrough
 * normalises the text, hands it to a store callback and clears the edit marks if the result is
 * accepted. The form field control at the end supplies its value entry as both the rule source and
 * the store.
 */
#include "formviews/zweEditControl.h"

#include <cctype>

#include "platform/afx/afxWinApp.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFlyover.h"

namespace {

constexpr std::uint16_t kTipStyle = 4;  // shown once, removed when it hides
constexpr std::uint16_t kTipDelay = 500;
// The digit-string kind of a ZIP code field, whose prompt a ZIP code box
// shows.
constexpr std::uint8_t kZipCodeSubkind = 1;

// The high bit of GetKeyState tells whether the key is down as of the message being handled; the
// low bit is only the toggle state and is masked out.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

std::string ToString(const zbsString& text) { return std::string(text.GetText(), text.GetLength()); }

}  // namespace

// Code 0 and unlisted value types of a text that is not a value give 0, which means no message. An
// incomplete entry depends on the type: type 5 gives 10538, while type 7 falls to the default
// 10583.
UINT zweEntryErrorMessage(int code, std::uint8_t valueType) {
  switch (code) {
    case 0: return 0;
    case ztf::kInputTooLarge: return 10536;
    case ztf::kInputBelowMinimum: return 10581;
    case ztf::kInputAboveMaximum: return 10582;
    case ztf::kInputIncomplete:
      switch (valueType) {
        case 4: return 10537;
        case 5: return 10538;
        case 6: return 10539;
        case 8: return 10584;
        case 9: return 10587;
        default: return 10583;
      }
    case ztf::kInputNotAValue:
      switch (valueType) {
        case 4: return 10537;
        case 5: return 10538;
        case 6: return 10539;
        default: return 0;
      }
    case ztf::kInputBadSsn: return 10584;
    case ztf::kInputBadEin: return 10587;
    case ztf::kInputNotZipCode: return kZweTextNotZipCode;
    default: return 10585;
  }
}

// ---- zweEntryEdit -----------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zweEntryEdit, afxEdit)
AFX_ON_COMMAND(kZweCmdCut, OnCut)
AFX_ON_COMMAND(kZweCmdCopy, OnCopy)
AFX_ON_COMMAND(kZweCmdClear, OnClear)
AFX_ON_COMMAND(kZweCmdPaste, OnPasteCommand)
AFX_ON_COMMAND(kZweCmdUndo, OnUndo)
AFX_ON_COMMAND(kZweCmdSelectAll, OnSelectAll)
AFX_ON_COMMAND(kZweCmdMarkEstimated, OnMarkEstimated)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdCut, OnUpdateSelection)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdCopy, OnUpdateSelection)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdClear, OnUpdateSelection)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdPaste, OnUpdatePaste)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdUndo, OnUpdateUndo)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdSelectAll, OnUpdateSelectAll)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdMarkEstimated, OnUpdateMarkEstimated)
AFX_END_MESSAGE_MAP()

std::string zweEntryEdit::GetWindowString() const {
  const int length = ::GetWindowTextLength(m_hWnd);
  // GetWindowText counts the terminator in its buffer size but not in its result: five characters
  // need a buffer of six, the call returns 5 and the resize drops the spare character.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = ::GetWindowText(m_hWnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

// Loads a text as the new unedited state. The selection is set after the text because replacing
// the text resets it, and a null text counts as empty.
void zweEntryEdit::SetText(const char* text, int start, int end) {
  ::SetWindowText(m_hWnd, text ? text : "");
  SetSel(start, end);
  SendMessage(EM_SCROLLCARET);
  SetModify(false);
  m_clicked = 0;
  m_editing = false;
  m_loadedText = text ? text : "";
}

// Answers true only if a changed text was put back, so a caller can tell an Escape that was used
// up from one that had nothing to undo here.
bool zweEntryEdit::RevertEdit() {
  if (!m_hWnd || !GetModify() || GetWindowString() == m_loadedText) return false;
  RemoveTip();
  // SetText assigns m_loadedText, so it is given a copy and not a pointer into that same string.
  const std::string loaded = m_loadedText;
  SetText(loaded.c_str(), 0, -1);
  return true;
}

// Only the first replacement of an edit is passed as undoable. m_editing then stays set until
// SetText, an undo or an accepted commit starts a new edit.
void zweEntryEdit::ReplaceInEdit(const std::string& text) {
  ReplaceSel(text.c_str(), !m_editing);
  m_editing = true;
}

void zweEntryEdit::OnCut() {
  Copy();
  OnClear();
}

void zweEntryEdit::OnClear() {
  int start = 0, end = 0;
  GetSel(&start, &end);
  // ReplaceSel is a program's edit, which the read-only style does not stop, so the style is
  // tested here. A cut in a read-only box therefore only copies.
  if (start != end && !(GetStyle() & ES_READONLY)) ReplaceInEdit(std::string());
}

void zweEntryEdit::OnUndo() {
  (void)Undo();
  m_editing = false;
}

// A click, F2, Home or End counts as a modification here even if the text is the same;
// CommitThrough looks at the real modify flag instead.
bool zweEntryEdit::IsModified() { return GetModify() || m_clicked != 0; }

LRESULT zweEntryEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (OnFieldKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    // Characters never reach the edit control itself, so its own insertion and Backspace handling
    // do not run beside the entry's.
    case WM_CHAR: OnCharacter(static_cast<UINT>(wParam)); return 0;
    case WM_PASTE:
      // The clipboard's text reaches the field only through its entry.
      OnPasteCommand();
      return 0;
    case WM_LBUTTONDOWN: {
      const LRESULT result = afxEdit::WindowProc(message, wParam, lParam);
      // Set after the base call so that a SetText run during the click cannot clear it.
      m_clicked = 1;
      return result;
    }
    default: break;
  }
  return afxEdit::WindowProc(message, wParam, lParam);
}

// Answers true when the key is used up and must not reach the edit control.
bool zweEntryEdit::OnFieldKeyDown(UINT key) {
  RemoveTip();
  // Backspace also arrives as a WM_CHAR and is handled there; taking it here too would delete
  // twice. Delete sends no character, so this is its only chance.
  if (key != VK_BACK && HandleDeleteKey(key)) return true;
  const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
  UINT command = 0;
  // Shift+Delete gets this far because HandleDeleteKey declines keys held with Ctrl or Shift.
  if (!alt) {
    if (key == VK_INSERT && ctrl) command = kZweCmdCopy;
    else if (key == VK_INSERT && shift) command = kZweCmdPaste;
    else if (key == VK_DELETE && shift) command = kZweCmdCut;
    else if (ctrl && !shift && key == 'C') command = kZweCmdCopy;
    else if (ctrl && !shift && key == 'V') command = kZweCmdPaste;
    else if (ctrl && !shift && key == 'X') command = kZweCmdCut;
  }
  const bool plain = !ctrl && !shift && !alt;
  if (key == VK_F8 && plain) command = kZweCmdMarkEstimated;
  const bool hasText = ::GetWindowTextLength(m_hWnd) > 0;
  // The first F2 drops the selection and puts the caret at the end. Once m_clicked is set, a
  // further F2 goes on to the default handling.
  if (key == VK_F2 && plain && hasText && m_clicked == 0) {
    const int length = ::GetWindowTextLength(m_hWnd);
    SetSel(length, length);
    SendMessage(EM_SCROLLCARET);
    m_clicked = 1;
    return true;
  }
  // Only marks the box; the key still goes to the edit control, which moves the caret.
  if ((key == VK_HOME || key == VK_END) && hasText) m_clicked = 1;
  if (command == 0) return false;
  // Commands go through the main window so that its routing decides.
  zafApp* app = GetAppObject();
  HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr;
  if (app && main && app->IsCommandEnabled(command)) ::PostMessage(main, WM_COMMAND, command, 0);
  // A disabled command uses up its key as well, or the edit control would carry out its own cut,
  // copy or paste.
  return true;
}

// The pointer must be to a ztfEditAction. For instance, start 0, end 4 and replacement "1,234"
// turn "1234" into "1,234"; without caretSet the caret stays after the inserted text.
void zweEntryEdit::ApplyAction(const void* data) {
  const auto& action = *static_cast<const ztfEditAction*>(data);
  SetSel(action.start, action.end);
  ReplaceInEdit(ToString(action.replacement));
  if (action.caretSet) SetSel(action.caret, action.caret);
}

namespace {
// The tip of a letter beyond ASCII.
constexpr UINT kZweNotAsciiTip = 20532;
}  // namespace

void zweEntryEdit::OnCharacter(UINT ch) {
  // VK_DELETE has the value 0x2E, which is also the character '.', so a typed period must skip
  // this test or it would delete.
  if (ch != '.' && HandleDeleteKey(ch)) return;
  // Ctrl+C, Ctrl+V and Ctrl+X also arrive here as control codes; OnFieldKeyDown has already dealt
  // with them.
  if (ch < 0x20 || ch == 0x7F) return;  // not printable
  // The return's text fields take ASCII letters only (the filing format
  // and the printed forms do): a letter beyond them is refused aloud, as
  // any character the field does not take.
  if (ch > 0x7F) {
    if (GetFieldEntry() != nullptr) {
      ShowTip(zafLoadText(kZweNotAsciiTip));
      ::MessageBeep(static_cast<UINT>(-1));
    }
    return;
  }
  ztfFieldEditContext* entry = GetFieldEntry();
  if (!entry) return;
  zbsString text;
  std::uint32_t start = 0, end = 0;
  if (!ReadTextAndSelection(&text, &start, &end)) return;
  ztfEditAction action;
  if (entry->OnChar(text, start, end, static_cast<char>(ch), action) != 0) return;
  // Refusing and applying are separate answers, so one character can both beep and change the
  // text.
  if (action.reject) RejectCharacter();
  if (!action.apply) return;
  // If the replacement is not accepted, the range it would have replaced is only selected.
  if (!AcceptsReplacement(static_cast<char>(ch))) {
    SetSel(action.start, action.end);
    return;
  }
  ApplyAction(&action);
}

bool zweEntryEdit::HandleDeleteKey(UINT key) {
  if (key != VK_BACK && key != VK_DELETE) return false;
  if (KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT)) return false;
  ztfFieldEditContext* entry = GetFieldEntry();
  if (!entry) return false;
  zbsString text;
  std::uint32_t start = 0, end = 0;
  if (!ReadTextAndSelection(&text, &start, &end)) return false;
  ztfEditAction action;
  // A failed call still counts as handled, which keeps the edit control from deleting behind the
  // entry's back.
  if (entry->OnDelete(text, start, end, key == VK_BACK ? ztf::kKeyBackspace : ztf::kKeyDelete, action) != 0)
    return true;
  if (action.reject) RejectCharacter();
  if (action.apply) ApplyAction(&action);
  return true;
}

// Serves both WM_PASTE and the paste command. The entry sees the whole pasted text with the
// current selection and decides what replaces it.
void zweEntryEdit::OnPasteCommand() {
  ztfFieldEditContext* entry = GetFieldEntry();
  if (!entry) return;
  zbsString pasted;
  if (PasteTextFromClipboard(&pasted) != 0) return;
  zbsString text;
  std::uint32_t start = 0, end = 0;
  if (!ReadTextAndSelection(&text, &start, &end)) return;
  ztfEditAction action;
  if (entry->OnReplace(text, start, end, pasted, action) != 0) return;
  if (action.reject) ::MessageBeep(static_cast<UINT>(-1));
  if (action.apply) ApplyAction(&action);
}

// Beeps in every case; the tip needs an entry, the application object and a label for the field's
// kind.
void zweEntryEdit::RejectCharacter() {
  ztfFieldEditContext* entry = GetFieldEntry();
  auto* app = dynamic_cast<ztfApp*>(GetAppObject());
  if (entry && app) {
    const ztfFieldFormat& format = entry->GetFormat();
    // The character is flagged as an invalid entry: a text field says so,
    // a ZIP code box asks for a ZIP code as a ZIP code field does.
    const bool zip = entry->IsZipCode();
    const std::uint16_t label = app->GetFieldKindLabel(zip ? zfd::kTypeDigits : format.type,
                                                       zip ? kZipCodeSubkind : format.subkind, 0, 0, true, false, true);
    if (label != ztfApp::kNoFieldLabel) ShowTip(zafLoadText(label));
  }
  ::MessageBeep(static_cast<UINT>(-1));
}

std::string zweEntryEdit::GetEntryErrorText(int code) {
  ztfFieldEditContext* entry = GetFieldEntry();
  const std::uint8_t type = entry ? entry->GetFormat().type : 0;
  const UINT id = zweEntryErrorMessage(code, type);
  if (id == 0) return std::string();
  std::string message = zafLoadText(id);
  // These two messages are completed with the limit itself: a limit formatted as "100" is appended
  // and a period closes the sentence. If there is no limit or it cannot be formatted, only the
  // period is added.
  if (id == 10581 || id == 10582) {
    const zfdValueCell* limit = entry ? (id == 10581 ? entry->GetMinimum() : entry->GetMaximum()) : nullptr;
    zbsString value;
    if (limit && limit->Format(value, 1) == 0) message += ToString(value);
    if (message.empty() || message.back() != '.') message += '.';
  }
  return message;
}

void zweEntryEdit::ShowEntryError(int code) {
  const std::string message = GetEntryErrorText(code);
  if (!message.empty()) ShowTip(message);
  // The whole text is selected so that the next character typed replaces the refused entry.
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
  // Ends a mouse drag under way, whose next move could change the selection just made.
  if (::GetCapture()) ::ReleaseCapture();
  ::MessageBeep(static_cast<UINT>(-1));
}

void zweEntryEdit::ShowTip(const std::string& text) {
  // The tip has one fixed id for the window, so the old one is removed before another is added.
  RemoveTip();
  if (AddFlyoverTool(m_hWnd, 0xFFFF, nullptr, kZweEntryTipId, kTipStyle, text.c_str(), kTipDelay, nullptr,
                     nullptr))
    ActivateFlyoverTool(m_hWnd, kZweEntryTipId);
}

void zweEntryEdit::RemoveTip() { RemoveFlyoverTool(m_hWnd, kZweEntryTipId); }

bool zweEntryEdit::ReadTextAndSelection(zbsString* text, std::uint32_t* start, std::uint32_t* end) {
  if (text->SetText(GetWindowString().c_str()) != 0) return false;
  int from = 0, to = 0;
  GetSel(&from, &to);
  *start = static_cast<std::uint32_t>(from);
  *end = static_cast<std::uint32_t>(to);
  return true;
}

// The caller must set *status to 0 first, since the early return leaves it untouched. The status
// reports a failure to store, the returned code an entry the field objects to.
int zweEntryEdit::CommitThrough(ztfFieldEditContext* entry, zbsStatus* status, const StoreText& store) {
  // A changed format is enough to store again, even when the text was not touched.
  if (!GetModify() && entry->GetFormat().changed == 0) return 0;
  zbsString text(status, GetWindowString().c_str());
  if (*status != 0) return 0;
  const std::uint32_t length = text.GetLength();
  ztfEditAction action;
  // The text is entered over itself as if pasted, so the entry can put it in its normal form. If
  // "1234" is answered with the range 0 to 4 and "1,234", then "1,234" is stored; a refused action
  // leaves the text as typed.
  if (length > 0 && entry->OnReplace(text, 0, length, text, action) == 0 && action.apply && !action.reject) {
    std::string normal = ToString(text);
    normal.replace(action.start, static_cast<std::size_t>(action.end - action.start), ToString(action.replacement));
    *status = text.SetText(normal.c_str());
    if (*status != 0) return 0;
  }
  int code = store(text, status);
  if (*status != 0) return code;
  // An incomplete entry counts as accepted, so it is stored without an error and the edit marks
  // are cleared.
  if (code == ztf::kInputIncomplete) code = 0;
  // A text that is not a ZIP code is stored all the same; its code is
  // answered so that the user is told once.
  if (code == 0 || code == ztf::kInputNotZipCode) {
    // Reached only for accepted texts; after other codes the modify flag stays set, so the next
    // commit tries again and RevertEdit can still go back.
    entry->GetFormat().changed = 0;
    SetModify(false);
    m_clicked = 0;
    // What was stored is the text an Escape goes back to; a new edit starts.
    m_editing = false;
    // Read from the window because the text passed to the store may have been normalised and
    // differ from what is shown.
    m_loadedText = GetWindowString();
  }
  return code;
}

bool zweEntryEdit::IsMarkedEstimated() {
  ztfFieldEditContext* entry = GetFieldEntry();
  return entry && entry->GetFormat().IsEstimated();
}

void zweEntryEdit::ToggleEstimate() {
  if (ztfFieldEditContext* entry = GetFieldEntry()) entry->SetEstimated(!entry->GetFormat().IsEstimated());
}

void zweEntryEdit::OnSelectAll() {
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET);
}

// Commits at once so that the mark is stored together with the current text.
void zweEntryEdit::OnMarkEstimated() {
  ToggleEstimate();
  zbsStatus status = 0;
  const int code = Commit(&status);
  if (code != 0) ShowEntryError(code);
  // An entry error is shown but does not stop the command below; only a failed status does.
  if (status != 0) return;
  if (HWND main = afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr) ::PostMessage(main, WM_COMMAND, 10027, 0);
}

void zweEntryEdit::OnUpdateSelection(afxCmdUI* ui) {
  int start = 0, end = 0;
  GetSel(&start, &end);
  ui->Enable(start != end);
}

void zweEntryEdit::OnUpdatePaste(afxCmdUI* ui) { ui->Enable(::IsClipboardFormatAvailable(CF_TEXT) != 0); }

void zweEntryEdit::OnUpdateUndo(afxCmdUI* ui) {
  ui->SetText(zafLoadText(kZweTextUndo).c_str());
  ui->Enable(CanUndo());
}

void zweEntryEdit::OnUpdateSelectAll(afxCmdUI* ui) { ui->Enable(::GetWindowTextLength(m_hWnd) > 0); }

void zweEntryEdit::OnUpdateMarkEstimated(afxCmdUI* ui) {
  // The caption names what the command will do next, so a marked field offers to unmark.
  ui->SetText(zafLoadText(IsMarkedEstimated() ? kZweTextUnmarkEstimated : kZweTextMarkEstimated).c_str());
  ui->Enable(CanMarkEstimated());
}

// ---- zweEditControl ---------------------------------------------------------------

ztfFormFieldEditContext* zweEditControl::GetFormFieldEntry() { return GetValueEntry(); }

// Through this the base class's typing, paste and error handling work on the form field's entry.
ztfFieldEditContext* zweEditControl::GetFieldEntry() { return GetFormFieldEntry(); }

bool zweEditControl::CanMarkEstimated() {
  ztfFormFieldEditContext* entry = GetFormFieldEntry();
  return entry && entry->GetBinding().CanMarkEstimated();
}

void zweEditControl::ToggleEstimate() {
  ztfFormFieldEditContext* entry = GetFormFieldEntry();
  if (!entry) return;
  const bool marked = entry->GetFormat().IsEstimated();
  // A mark can be taken off even where the binding no longer allows one to be set.
  if (marked || entry->GetBinding().CanMarkEstimated()) entry->SetEstimated(!marked);
}

int zweEditControl::Commit(zbsStatus* status) {
  *status = 0;
  ztfFormFieldEditContext* entry = GetFormFieldEntry();
  if (!entry) {
    *status = zbs::kNotSupported;
    return 0;
  }
  // The entry's two answers are kept apart: its return value becomes the status and its out
  // parameter the entry code.
  return CommitThrough(entry, status, [entry](const zbsString& text, zbsStatus* failure) {
    int code = 0;
    *failure = entry->Commit(text, &code);
    return code;
  });
}
