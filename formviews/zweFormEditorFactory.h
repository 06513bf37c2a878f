// The form windows' maker of field editors. It stands above the editor
// kinds it makes, so that the editors' base knows none of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "formviews/zweFieldEditor.h"

class zweEditorHost;

// The form windows' factory: the blank, field-image, text, list, display,
// button and check-box editors, the form window's table handler and its
// drill action (Delvix on the form the window shows).
class zweFormEditorFactory : public zweFieldEditorFactory {
 public:
  explicit zweFormEditorFactory(zweEditorHost* view);
  ~zweFormEditorFactory() override;
  ZBS_NODISCARD zbsStatus CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) override;
  ZBS_NODISCARD zbsStatus CreateTableHandler(zweFieldEditorHost* formEditor, afxWnd* parent) override;
  ZBS_NODISCARD zbsStatus CreateDrillAction() override;
  zweFieldEditor* GetEditor(std::uint16_t kind) override;
  afxCmdTarget* GetTableHandler() override;
  zweFieldDrill* GetDrillAction() override { return m_drill.get(); }
  UINT GetFieldMenuId(zweFieldEditor* editor) override;
  zweEditorHost* GetView() const { return m_view; }

 private:
  zweEditorHost* m_view;
  std::array<std::unique_ptr<zweFieldEditor>, kZweEditorKinds> m_editors;
  std::unique_ptr<zafNamedTarget> m_tableHandler;
  std::unique_ptr<zweFieldDrill> m_drill;
};
