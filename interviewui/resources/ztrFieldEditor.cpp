/*
 * Edits form fields for the interview and guards those that hold linked imported data. The context
 * makes the text editor, the editor makes the edit control, and the control's WindowProc asks
 * CanEdit before a typed character or Delete reaches the base class. On an imported field that
 * shows a warning, and a Yes to the linked-data question unlinks the field and opens it again.
 */
#include "interviewui/resources/ztrFieldEditor.h"

#include "formlib/zfdFormDef.h"
#include "formviews/zweEditControl.h"
#include "formviews/zweFieldItemize.h"
#include "foundation/alloc.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweEditorHost.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/ztrImportLinks.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfValueEntry.h"

// ---- ztrDLTHandler ------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrDLTHandler, zweFormDLTHandler)
AFX_END_MESSAGE_MAP()

ztrDLTHandler::~ztrDLTHandler() = default;

// ---- ztrFieldEditControl --------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(ztrFieldEditControl, zweFieldEdit)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdCut, OnUpdateCut)
AFX_ON_UPDATE_COMMAND_UI(kZweCmdPaste, OnUpdatePasteImported)
AFX_END_MESSAGE_MAP()

ztrFieldEditControl::~ztrFieldEditControl() = default;

// A field without a value entry counts as not imported, so it stays editable.
bool ztrFieldEditControl::HoldsImportedData() {
  ztfValueEntry* entry = GetValueEntry();
  return entry != nullptr && (entry->GetFlagWord() & kFieldLinkedImport) != 0;
}

// Answers 1 when the key may go on. The import test comes first, so an imported field gets its own
// warning and not the e-file confirmation as well.
std::uint16_t ztrFieldEditControl::CanEdit() {
  if (HoldsImportedData()) {
    // The key that brought the warning is dropped even when the user
    // unlinked: the next one types normally.
    WarnImported();
    return 0;
  }
  zbsStatus status = 0;
  if (GetEFPersistentObj(&status, nullptr) == nullptr || status != 0) return 0;
  return ConfirmChangeAfterEFile(&status) == 1 && status == 0 ? 1 : 0;
}

// Fills the outputs step by step, so a null return can still leave document, field and row set.
// Without a view they are null, 0 and 0.
ztfForm* ztrFieldEditControl::EditedForm(ztfDocument** document, std::uint16_t* field, std::uint16_t* row) const {
  *document = nullptr;
  *field = *row = 0;
  zweFieldEditorHost* formEditor = m_editor != nullptr ? m_editor->GetFormEditor() : nullptr;
  zweEditorHost* view = formEditor != nullptr ? formEditor->GetView() : nullptr;
  if (view == nullptr) return nullptr;
  *document = dynamic_cast<ztfDocument*>(view->GetHostDocument());
  m_editor->GetPosition(field, row);
  zbsStatus status = 0;
  ztfForm* form = formEditor->GetLocator().GetForm(&status);
  return status == 0 ? form : nullptr;
}

zbsStatus ztrFieldEditControl::Unlink() {
  ztfDocument* document = nullptr;
  std::uint16_t field = 0, row = 0;
  // Position and form are read before the unlinking because the same field and row are needed to
  // open the editor again at the end.
  ztfForm* form = EditedForm(&document, &field, &row);
  if (form == nullptr || document == nullptr || field == 0) return zbs::kNotSupported;
  if (zbsStatus s = ztrUnlinkImportedField(document, form, field, row); s != 0) return s;
  // Every window showing the form draws the field unlinked; the field is
  // opened again on its value, and the next key edits it.
  ztrBroadcastFormChanged(form);
  return m_editor->OpenOnField(m_editor->GetTable(), field, row);
}

void ztrFieldEditControl::ShowImportMessage(std::uint16_t textId, std::uint32_t flags) {
  // A Yes counts only for the linked-data question; the Schedule D message never leads to an
  // unlink, whatever the answer.
  if (ztrShowImportMessage(textId, flags) != IDYES || textId != ztr::kIdsEditLinkedData) return;
  if (Unlink() != 0) ::MessageBeep(MB_ICONEXCLAMATION);  // the field stays linked and unchanged
}

void ztrFieldEditControl::WarnImported() {
  ztfDocument* document = nullptr;
  std::uint16_t field = 0, row = 0;
  if (ztrIsScheduleD(EditedForm(&document, &field, &row)))
    ShowImportMessage(ztr::kIdsScheduleDLinked, ztr::kStyleScheduleD);
  else
    ShowImportMessage(ztr::kIdsEditLinkedData, ztr::kStyleEditLinked);
}

LRESULT ztrFieldEditControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: {
      const auto ch = static_cast<UINT>(wParam);
      // Tested before CanEdit, so a character the field would not take raises no warning or
      // confirmation.
      if (!IsTypable(ch)) return 0;
      // A period always reaches the field's entry, which decides by the
      // field's type whether it is a decimal point; every other character
      // is checked (and Backspace performed) there too.
      if (CanEdit() != 1) return 0;
      break;
    }
    case WM_KEYDOWN:
      // Delete produces no WM_CHAR, so it has to be caught as a key press. Other keys, such as the
      // arrows, pass without a question.
      if (wParam == VK_DELETE && CanEdit() != 1) return 0;
      break;
    default: break;
  }
  return zweFieldEdit::WindowProc(message, wParam, lParam);
}

void ztrFieldEditControl::OnUpdateCut(afxCmdUI* ui) {
  // The menu commands do not pass through the key checks in WindowProc, so they are disabled here
  // while the field is linked.
  if (HoldsImportedData()) ui->Enable(false);
  else OnUpdateSelection(ui);
}

void ztrFieldEditControl::OnUpdatePasteImported(afxCmdUI* ui) {
  if (HoldsImportedData()) ui->Enable(false);
  else OnUpdatePaste(ui);
}

// ---- ztrFieldEditor -----------------------------------------------------------------

ztrFieldEditor::~ztrFieldEditor() = default;

std::unique_ptr<zweFieldEdit> ztrFieldEditor::CreateEditWindow() {
  return zbs::New<ztrFieldEditControl>(nullptr, this);
}

// ---- ztrFieldEditContext ------------------------------------------------------------

ztrFieldEditContext::~ztrFieldEditContext() = default;

zbsStatus ztrFieldEditContext::CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) {
  if (kind != kZweTextEditor) return zweFormEditorFactory::CreateEditor(kind, formEditor, parent);
  // The editor is stored before its windows are made, so GetEditor returns it even when
  // CreateWindows fails; the caller has to go by the status.
  m_textEditor = zbs::New<ztrFieldEditor>(nullptr, formEditor);
  if (!m_textEditor) return zbs::kNoMemory;
  return m_textEditor->CreateWindows(parent);
}

zbsStatus ztrFieldEditContext::CreateTableHandler(zweFieldEditorHost* formEditor, afxWnd*) {
  m_tableHandler = zbs::New<ztrDLTHandler>(nullptr, formEditor);
  return m_tableHandler ? zbs::kOk : zbs::kNoMemory;
}

UINT ztrFieldEditContext::GetFieldMenuId(zweFieldEditor* editor) {
  zweFieldEditorHost* formEditor = editor != nullptr ? editor->GetFormEditor() : nullptr;
  zbsStatus status = 0;
  ztfForm* form = formEditor != nullptr ? formEditor->GetLocator().GetForm(&status) : nullptr;
  // With no editor, host or form the choice falls to kFieldMenu; only a supporting-details form
  // gets the table menu.
  return form != nullptr && form->GetKind() == zfdFormDef::kSupportingDetails ? kZweTableFieldMenu : kFieldMenu;
}

zweFieldEditor* ztrFieldEditContext::GetEditor(std::uint16_t kind) {
  // Must test the same kind as CreateEditor, since the text editor is held here and not handed to
  // the base factory.
  if (kind == kZweTextEditor) return m_textEditor.get();
  return zweFormEditorFactory::GetEditor(kind);
}
