#include "interviewui/questions/ztrEditWnd.h"

#include "formlib/zfdFormDef.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweFieldItemize.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/zinFieldItems.h"
#include "interview/ztrEntities.h"
#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/questions/ztrEditItemControl.h"
#include "interviewui/navigation/ztrImportedData.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdMenu.h"

namespace {

HWND MainWindow() { return afxGetApp() ? afxGetApp()->GetMainWnd() : nullptr; }

// The first focus: the whole text selected and the caret in view.
void SelectAllOnce(afxEdit& edit, std::uint16_t* entered) {
  if (*entered != 0) return;
  edit.SetSel(0, -1);
  edit.SendMessage(EM_SCROLLCARET);
  *entered = 1;
}

// The field context menu at the click (client coordinates); its commands
// go to the main window, which also updates their states.
void TrackFieldMenu(afxWnd& edit, LPARAM lParam) {
  zwdPopupMenu menu(ztrEditIds::kFieldMenu, 0, false);
  afxWnd* main = afxWnd::FromHandle(MainWindow());
  menu.Track(&edit, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), TPM_RIGHTBUTTON, main);
}

// A refused commit: the host waits for the report, which the window makes
// once the focus change has completed.
void PostRefusal(afxWnd& edit, int code, ztrBaseComponent* host) {
  if (host) host->SetInputReady(0);
  ::PostMessage(edit.m_hWnd, ztrEditIds::kFieldRefused, static_cast<WPARAM>(code), 0);
}

// The posted report: the focus back, the refusal shown with the text
// selected.
void ReportRefusal(zweEntryEdit& edit, int code, ztrBaseComponent* host) {
  edit.SetFocus();
  edit.ShowEntryError(code);
  if (host) host->SetInputReady(1);
}

// The item's check of the text: its refusal code.
zweEntryEdit::StoreText ItemStore(zinItem1415* item) {
  return [item](const zbsString& text, zbsStatus* status) {
    int code = 0;
    item->CheckItemFieldInput(status, text, &code);
    return code;
  };
}

}  // namespace

ztfDocument* ztrDocumentOf(ztrBaseComponent* host) {
  ztrView* view = host ? host->GetView() : nullptr;
  return view ? dynamic_cast<ztfDocument*>(view->GetDocument()) : nullptr;
}

// ---- ztrEditWnd ------------------------------------------------------------------------

ztrEditWnd::ztrEditWnd(ztrEditItemControl* control, zinItem1415* item) : m_control(control), m_item(item) {}

ztrEditWnd::~ztrEditWnd() {
  if (GetSafeHwnd()) DestroyWindow();
}

ztfFieldEditContext* ztrEditWnd::GetFieldEntry() { return m_item ? m_item->GetEditContext() : nullptr; }

ztrBaseComponent* ztrEditWnd::GetHost() const {
  ztrQAHandler* handler = m_control ? m_control->GetHandler() : nullptr;
  return handler ? handler->GetComponent() : nullptr;
}

zbsStatus ztrEditWnd::Create(const RECT& rect, UINT id, afxWnd* parent) {
  if (!CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, rect,
                parent ? parent->GetSafeHwnd() : nullptr, id))
    return zbs::kNoMemory;
  zbsStatus status = 0;
  zbsString text;
  if (m_item) m_item->ApplyItemFieldInput(&status, text);
  SetText(status == 0 ? text.GetText() : "", 0, -1);
  return status;
}

int ztrEditWnd::Commit(zbsStatus* status) {
  ztfFieldEditContext* answer = GetFieldEntry();
  if (!m_item || !answer) return 0;
  return CommitThrough(answer, status, ItemStore(m_item));
}

LRESULT ztrEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      const LRESULT result = zweEntryEdit::WindowProc(message, wParam, lParam);
      SelectAllOnce(*this, &m_entered);
      return result;
    }
    case WM_KILLFOCUS: {
      // Only a move to another window of the same dialog commits: a click
      // into another program leaves the typing as it is.
      const auto next = reinterpret_cast<HWND>(wParam);
      int code = 0;
      zbsStatus status = 0;
      if (next && m_entered && ::GetParent(next) == ::GetParent(m_hWnd)) code = Commit(&status);
      const LRESULT result = zweEntryEdit::WindowProc(message, wParam, lParam);
      SetSel(0, -1);
      SendMessage(EM_SCROLLCARET);
      if (code != 0) PostRefusal(*this, code, GetHost());
      return result;
    }
    case WM_RBUTTONDOWN: TrackFieldMenu(*this, lParam); return 0;
    case ztrEditIds::kFieldRefused: ReportRefusal(*this, static_cast<int>(wParam), GetHost()); return 0;
    default: break;
  }
  return zweEntryEdit::WindowProc(message, wParam, lParam);
}

// ---- ztrFieldEditWnd -------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrFieldEditWnd, zweEditControl)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdCut, OnUpdateCut)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdPaste, OnUpdatePasteImported)
AFX_END_MESSAGE_MAP()

ztrFieldEditWnd::ztrFieldEditWnd(ztrEditItemControl* control, ztfFormFieldEditContext* editor)
    : m_control(control), m_itemMode(1), m_editor(editor) {
  if (zafApp* app = GetAppObject()) (void)app->RegisterWindow(this);  // unlisted: no app-wide notices
}

ztrFieldEditWnd::ztrFieldEditWnd() {
  if (zafApp* app = GetAppObject()) (void)app->RegisterWindow(this);  // unlisted: no app-wide notices
}

ztrFieldEditWnd::~ztrFieldEditWnd() {
  if (zafApp* app = GetAppObject()) app->UnregisterWindow(this);
  if (GetSafeHwnd()) DestroyWindow();
}

ztfValueEntry* ztrFieldEditWnd::GetValueEntry() { return m_ownEditor.get(); }

ztfFormFieldEditContext* ztrFieldEditWnd::GetFormFieldEntry() {
  if (m_itemMode) return m_editor;
  return m_ownEditor.get();
}

bool ztrFieldEditWnd::IsReadOnly() const { return m_control && m_control->IsReadOnly() != 0; }

std::uint16_t ztrFieldEditWnd::ReadFieldFlags() {
  // A fresh entry on the same field reads the flags as they are now (a
  // calculation or an itemization may have changed them since binding).
  ztfFormFieldEditContext* entry = GetFormFieldEntry();
  if (!entry || !entry->GetLocator()) return 0;
  ztfValueEntry fresh;
  zbsString ignored;
  if (fresh.Bind(ignored, entry->GetLocator(), entry->GetFieldNumber(), entry->GetRow()) != 0) return 0;
  return fresh.GetFlagWord();
}

bool ztrFieldEditWnd::HoldsImportedData() { return (ReadFieldFlags() & kFieldLinkedImport) != 0; }

bool ztrFieldEditWnd::IsItemized() { return (ReadFieldFlags() & ztfFieldFlag::kSupportingDetails) != 0; }

zbsStatus ztrFieldEditWnd::CreateWindowOn(afxWnd* parent, const RECT& rect, UINT id) {
  if (!CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, rect,
                parent ? parent->GetSafeHwnd() : nullptr, id))
    return zbs::kNoMemory;
  return 0;
}

zbsStatus ztrFieldEditWnd::AttachTargets() {
  // The itemization command asks the return for its current field; the
  // field this window edits is made current when it takes the focus.
  return m_targets.AddTarget(zbs::New<zfmEditItemization>(nullptr, nullptr, ztrDocumentOf(m_host)).release());
}

zbsStatus ztrFieldEditWnd::FetchText(zbsString& text) {
  zbsStatus status = 0;
  if (m_itemMode) {
    auto* item = m_control ? dynamic_cast<zinItem1415*>(m_control->GetItem()) : nullptr;
    if (item) item->ApplyItemFieldInput(&status, text);
    return status;
  }
  if (!m_ownEditor || !m_locator) return zbs::kNotSupported;
  return m_ownEditor->Bind(text, m_locator.get(), m_field, m_row);
}

zbsStatus ztrFieldEditWnd::CreateForItem(ztrBaseComponent* host, afxWnd* parent, const RECT& rect, UINT id) {
  m_host = host;
  zbsStatus status = CreateWindowOn(parent, rect, id);
  if (status != 0) return status;
  zbsString text;
  status = FetchText(text);
  SetText(status == 0 ? text.GetText() : "", 0, 0);
  if (status != 0) return status;
  return AttachTargets();
}

zbsStatus ztrFieldEditWnd::CreateForField(ztrBaseComponent* host, afxWnd* parent, const RECT& rect,
                                          const ztfFieldReference& field, std::uint16_t row, std::uint16_t column,
                                          UINT id) {
  m_host = host;
  m_itemMode = 0;
  zbsStatus status = CreateWindowOn(parent, rect, id);
  if (status != 0) return status;
  ztfFieldReference reference(field);
  m_field = reference.GetFieldNumber(&status);
  if (status != 0) return status;
  m_row = row;
  m_column = column;
  m_locator = zbs::New<ztfFieldLocator>(&status, &status, reference);
  if (!m_locator) return status != 0 ? status : zbs::kNoMemory;
  if (status != 0) return status;
  m_ownEditor = zbs::New<ztfValueEntry>(&status);
  if (!m_ownEditor) return zbs::kNoMemory;
  zbsString text;
  if ((status = FetchText(text)) != 0) return status;
  SetText(text.GetText(), 0, -1);
  if (zfdFormDef* definition = m_locator->GetFormDefinition(&status)) {
    if (definition->Lock() == 0) {
      m_extension = definition->IsExtensionField(m_field);
      (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    }
  }
  if (status != 0) return status;
  return AttachTargets();
}

int ztrFieldEditWnd::Commit(zbsStatus* status) {
  if (*status != 0) return 1;
  if (!m_itemMode) return zweEditControl::Commit(status);
  ztfFormFieldEditContext* editor = GetFormFieldEntry();
  auto* item = m_control ? dynamic_cast<zinItem1415*>(m_control->GetItem()) : nullptr;
  if (!editor || !item) return 0;
  return CommitThrough(editor, status, ItemStore(item));
}

zbsStatus ztrFieldEditWnd::Refresh() {
  // Unsaved typing stays unless the field became itemized meanwhile.
  ztfFormFieldEditContext* editor = GetFormFieldEntry();
  const bool typing = GetModify() || (editor && editor->GetFormat().changed != 0);
  if (typing && !IsItemized()) return 0;
  zbsString text;
  const zbsStatus status = FetchText(text);
  if (status != 0) return status;
  if (m_itemMode) {
    SetText(text.GetText(), 0, -1);
    return 0;
  }
  if (GetWindowString() != text.GetText()) SetText(text.GetText(), 0, -1);
  if (editor) editor->GetFormat().changed = 0;
  SetModify(false);
  return 0;
}

ztfFormFieldEditContext* ztrFieldEditWnd::SetValueEditor(ztfFormFieldEditContext* editor) {
  ztfFormFieldEditContext* previous = m_editor;
  m_editor = editor;
  zbsString text;
  if (FetchText(text) == 0) SetText(text.GetText(), 0, -1);
  return previous;
}

// The imported-data question belongs to the imported-data services; until
// they are wired here the change is refused with a beep and the field stays
// linked.
void ztrFieldEditWnd::WarnImportedData() {
  ztfFormFieldEditContext* entry = GetFormFieldEntry();
  ztfFieldLocator* locator = entry != nullptr ? entry->GetLocator() : nullptr;
  zbsStatus status = 0;
  ztfForm* form = locator != nullptr ? locator->GetForm(&status) : nullptr;
  if (form == nullptr || status != 0) return;
  if (ztrWarnImportedData(ztrActiveTaxDocument(), form, entry->GetFieldNumber(), entry->GetRow()) == 0) return;
  // Unlinked: the field's value afresh, all of it selected, and every
  // window showing the form repaints.
  (void)Refresh();  // a window not refreshed shows the old text until the next paint
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  ztrBroadcastFormChanged(form);
}

bool ztrFieldEditWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (RouteCmdMsgThrough(&m_targets, id, code, extra, handlerInfo)) return true;
  return zweEditControl::OnCmdMsg(id, code, extra, handlerInfo);
}

bool ztrFieldEditWnd::DropsChar(UINT ch) {
  // A letter beyond ASCII goes on to the entry, which refuses it with its
  // tip: it changes nothing, so nothing is asked before.
  if (ch > 0x7F && !IsReadOnly()) return false;
  const bool typable = ch == VK_BACK || (ch >= 0x20 && ch <= 0x7E);
  if (!typable || IsReadOnly()) return true;
  if (IsItemized()) {
    // Typing into an itemized field opens its itemization.
    if (HWND main = MainWindow()) ::PostMessage(main, WM_COMMAND, ztrEditIds::kCmdEditItemization, 0);
    return true;
  }
  if (HoldsImportedData()) {
    WarnImportedData();
    return true;
  }
  return ConfirmChangeAfterEFile() != 1;
}

bool ztrFieldEditWnd::DropsDelete() {
  if (IsReadOnly()) return true;
  if (HoldsImportedData()) {
    WarnImportedData();
    return true;
  }
  if (ConfirmChangeAfterEFile() != 1) return true;
  if (IsItemized()) {
    if (HWND main = MainWindow()) ::PostMessage(main, WM_COMMAND, ztrEditIds::kCmdEditItemization, 0);
    return true;
  }
  return false;
}

void ztrFieldEditWnd::OnKillFocus(HWND next) {
  // Only a move to another window of the program commits.
  HWND main = MainWindow();
  int code = 0;
  zbsStatus status = 0;
  if (next && main && m_entered && (next == main || ::IsChild(main, next))) code = Commit(&status);
  (void)zweEditControl::WindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);  // a message result
  SetSel(0, 0);
  SendMessage(EM_SCROLLCARET);
  if (code == 0) return;
  // The focus comes back only from a window of the interview view (the
  // window's parent stands for it when there is no view).
  HWND hostWindow = m_host && m_host->GetView() ? m_host->GetView()->GetSafeHwnd() : ::GetParent(m_hWnd);
  if (hostWindow && ::IsChild(hostWindow, next)) PostRefusal(*this, code, m_host);
}

LRESULT ztrFieldEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      const LRESULT result = zweEditControl::WindowProc(message, wParam, lParam);
      SelectAllOnce(*this, &m_entered);
      return result;
    }
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_RBUTTONDOWN: TrackFieldMenu(*this, lParam); return 0;
    case WM_LBUTTONDBLCLK:
      if (::GetFocus() == m_hWnd)
        if (zafApp* app = GetAppObject(); app && app->IsCommandEnabled(ztrEditIds::kCmdSupportingDetails))
          PostCommandToMainWnd(ztrEditIds::kCmdSupportingDetails);
      return 0;
    case WM_CHAR:
      if (DropsChar(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_DELETE && DropsDelete()) return 0;
      break;
    case ztrEditIds::kFieldRefused: ReportRefusal(*this, static_cast<int>(wParam), m_host); return 0;
    case ztrEditIds::kGetEditColors: {
      if (!IsReadOnly()) return 0;
      auto dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ztrEditIds::kReadOnlyBack);
      ::SetTextColor(dc, ztrEditIds::kReadOnlyText);
      return reinterpret_cast<LRESULT>(::GetStockObject(LTGRAY_BRUSH));
    }
    case ztrEditIds::kCancelEdit: {
      if (::GetFocus() != m_hWnd || !m_entered) return 0;
      zbsStatus status = 0;
      const int code = Commit(&status);
      if (code != 0 && status == 0) PostRefusal(*this, code, m_host);
      return 0;
    }
    default: break;
  }
  return zweEditControl::WindowProc(message, wParam, lParam);
}

void ztrFieldEditWnd::OnUpdateCut(afxCmdUI* ui) {
  if (HoldsImportedData()) ui->Enable(false);
  else OnUpdateSelection(ui);
}

void ztrFieldEditWnd::OnUpdatePasteImported(afxCmdUI* ui) {
  if (HoldsImportedData()) ui->Enable(false);
  else OnUpdatePaste(ui);
}
