#include "formviews/zweFormEditorFactory.h"

#include "formviews/zfmFormCommands.h"
#include "formviews/zweDisplayEditors.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweFormView.h"
#include "formviews/zweListFieldEditor.h"
#include "formviews/zweTextFieldEditor.h"
#include "foundation/alloc.h"

zweFormEditorFactory::zweFormEditorFactory(zweFormView* view) : m_view(view) {}

zweFormEditorFactory::~zweFormEditorFactory() {
  for (auto& editor : m_editors) editor.reset();
}

zbsStatus zweFormEditorFactory::CreateEditor(std::uint16_t kind, zweFormEditor* formEditor, afxWnd* parent) {
  if (kind < 1 || kind > kZweEditorKinds) return zbs::kOk;
  if (kind == kZweBlankEditor) {
    auto editor = zbs::New<zweBlankEditor>(nullptr, formEditor);
    if (!editor) return zbs::kNoMemory;
    const zbsStatus status = editor->CreateEditorWindow(parent);
    m_editors[kind - 1] = std::move(editor);
    return status;
  }
  if (kind == kZweTextEditor) {
    auto editor = zbs::New<zweTextFieldEditor>(nullptr, formEditor);
    if (!editor) return zbs::kNoMemory;
    const zbsStatus status = editor->CreateWindows(parent);
    m_editors[kind - 1] = std::move(editor);
    return status;
  }
  if (kind == kZweListEditor) {
    auto editor = zbs::New<zweListFieldEditor>(nullptr, formEditor);
    if (!editor) return zbs::kNoMemory;
    const zbsStatus status = editor->CreateWindows(parent);
    m_editors[kind - 1] = std::move(editor);
    return status;
  }
  if (kind >= kZweValueDisplay) {
    std::unique_ptr<zweDisplayEditorBase> editor;
    switch (kind) {
      case kZweValueDisplay: editor = zbs::New<zweValueDisplayEditor>(nullptr, formEditor); break;
      case kZwePlainDisplay: editor = zbs::New<zwePlainDisplayEditor>(nullptr, formEditor); break;
      case kZweButtonField: editor = zbs::New<zweButtonFieldEditor>(nullptr, formEditor); break;
      default: editor = zbs::New<zweCheckBoxEditor>(nullptr, formEditor); break;
    }
    if (!editor) return zbs::kNoMemory;
    const zbsStatus status = editor->CreateWindows(parent);
    m_editors[kind - 1] = std::move(editor);
    return status;
  }
  auto editor = zbs::New<zweImageEditor>(nullptr, formEditor);
  if (!editor) return zbs::kNoMemory;
  const zbsStatus status = editor->CreateEditorWindow(parent);
  m_editors[kind - 1] = std::move(editor);
  return status;
}

zbsStatus zweFormEditorFactory::CreateTableHandler(zweFormEditor* formEditor, afxWnd*) {
  m_tableHandler = zbs::New<zweFormDLTHandler>(nullptr, formEditor);
  return m_tableHandler ? zbs::kOk : zbs::kNoMemory;
}

zbsStatus zweFormEditorFactory::CreateDrillAction() {
  zbsStatus status = 0;
  m_drill = zbs::New<zweFieldDrill>(&status, m_view, m_view ? m_view->GetForm() : nullptr);
  return status;
}

afxCmdTarget* zweFormEditorFactory::GetTableHandler() { return m_tableHandler.get(); }

zweFieldEditor* zweFormEditorFactory::GetEditor(std::uint16_t kind) {
  return kind >= 1 && kind <= kZweEditorKinds ? m_editors[kind - 1].get() : nullptr;
}

UINT zweFormEditorFactory::GetFieldMenuId(zweFieldEditor* editor) {
  if (editor && editor->GetTable() && editor->IsSupportingDetailsForm()) return kZweTableFieldMenu;
  return kZweFieldMenu;
}
