/*
 * Makes the field editors of a form window and keeps one per kind, together with the window's
 * table handler and drill action, all owned here. CreateEditor fills the slot of a kind, and the
 * getters hand out plain pointers that stay valid until the slot is filled again or the factory
 * goes. An editor is kept even when making its windows fails, so the caller learns of that failure
 * from the status alone while GetEditor still returns the editor.
 */
#include "formviews/zweFormEditorFactory.h"

#include "formviews/zfmFormCommands.h"
#include "formviews/zweDisplayEditors.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweListFieldEditor.h"
#include "formviews/zweTextFieldEditor.h"
#include "foundation/alloc.h"

zweFormEditorFactory::zweFormEditorFactory(zweEditorHost* view) : m_view(view) {}

zweFormEditorFactory::~zweFormEditorFactory() {
  // The editors go first, while the table handler and the drill action still exist; left to the
  // members' own order they would go last.
  for (auto& editor : m_editors) editor.reset();
}

namespace {

// Keeps a made editor in its slot once its windows are made (also when they
// are not: the editor goes with the factory); the windows' status answers.
template <class Editor, class MakeWindows>
zbsStatus Keep(std::unique_ptr<zweFieldEditor>* slot, std::unique_ptr<Editor> editor, MakeWindows makeWindows) {
  if (!editor) return zbs::kNoMemory;
  // The windows are made before the slot is touched, so an editor already there lives until the
  // move replaces it. After a failed allocation the slot stays as it was.
  const zbsStatus status = makeWindows(*editor);
  *slot = std::move(editor);
  return status;
}

}  // namespace

zbsStatus zweFormEditorFactory::CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) {
  // A kind out of range is passed over with kOk, so success alone does not prove that an editor
  // exists. Kind 1 lies in slot 0.
  if (kind < 1 || kind > kZweEditorKinds) return zbs::kOk;
  std::unique_ptr<zweFieldEditor>* slot = &m_editors[kind - 1];
  const auto window = [parent](auto& editor) { return editor.CreateEditorWindow(parent); };
  const auto windows = [parent](auto& editor) { return editor.CreateWindows(parent); };
  if (kind == kZweBlankEditor) return Keep(slot, zbs::New<zweBlankEditor>(nullptr, formEditor), window);
  if (kind == kZweTextEditor) return Keep(slot, zbs::New<zweTextFieldEditor>(nullptr, formEditor), windows);
  if (kind == kZweListEditor) return Keep(slot, zbs::New<zweListFieldEditor>(nullptr, formEditor), windows);
  // The display kinds share a base class, so one Keep call serves the four of them; a failed
  // allocation arrives there as a null pointer. A kind below kZweValueDisplay that is still
  // unanswered gets the image editor at the end.
  if (kind >= kZweValueDisplay) {
    std::unique_ptr<zweDisplayEditorBase> editor;
    switch (kind) {
      case kZweValueDisplay: editor = zbs::New<zweValueDisplayEditor>(nullptr, formEditor); break;
      case kZwePlainDisplay: editor = zbs::New<zwePlainDisplayEditor>(nullptr, formEditor); break;
      case kZweButtonField: editor = zbs::New<zweButtonFieldEditor>(nullptr, formEditor); break;
      default: editor = zbs::New<zweCheckBoxEditor>(nullptr, formEditor); break;
    }
    return Keep(slot, std::move(editor), windows);
  }
  return Keep(slot, zbs::New<zweImageEditor>(nullptr, formEditor), window);
}

zbsStatus zweFormEditorFactory::CreateTableHandler(zweFieldEditorHost* formEditor, afxWnd*) {
  m_tableHandler = zbs::New<zweFormDLTHandler>(nullptr, formEditor);
  return m_tableHandler ? zbs::kOk : zbs::kNoMemory;
}

zbsStatus zweFormEditorFactory::CreateDrillAction() {
  zbsStatus status = 0;
  m_drill = zbs::New<zweFieldDrill>(&status, m_view, m_view ? m_view->GetHostForm() : nullptr);
  return status;
}

afxCmdTarget* zweFormEditorFactory::GetTableHandler() { return m_tableHandler.get(); }

zweFieldEditor* zweFormEditorFactory::GetEditor(std::uint16_t kind) {
  // The range test comes before the index: kind 0 would otherwise wrap round to a slot far outside
  // the array.
  return kind >= 1 && kind <= kZweEditorKinds ? m_editors[kind - 1].get() : nullptr;
}

UINT zweFormEditorFactory::GetFieldMenuId(zweFieldEditor* editor) {
  if (editor && editor->GetTable() && editor->IsSupportingDetailsForm()) return kZweTableFieldMenu;
  return kZweFieldMenu;
}
