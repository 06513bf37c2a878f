// Field editing of forms shown inside the interview (the form pane and the
// form windows opened from it). The interview's editing context hands the
// form editor three classes of its own in place of the form windows':
// - ztrDLTHandler, the table handler: the form windows' handler unchanged;
// - ztrFieldEditor, the text field editor, which types through
// - ztrFieldEditControl, its edit box: it filters typed characters more
//   strictly, refuses changes to imported data until the user agrees to
//   unlink it, and asks before a change to a return already filed
//   electronically.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweFormEditorFactory.h"
#include "formviews/zweTextFieldEditor.h"

class zweEditorHost;
class ztfDocument;
class ztfForm;

// The form windows' table handler under a message map of the interview's
// own, which adds no entries: every message and command goes to the base.
class ztrDLTHandler : public zweFormDLTHandler {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztrDLTHandler(zweFieldEditorHost* editor) : zweFormDLTHandler(editor) {}
  ~ztrDLTHandler() override;
};

// The edit box of the interview's text field editor.
class ztrFieldEditControl : public zweFieldEdit {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  explicit ztrFieldEditControl(zweTextFieldEditor* editor) : zweFieldEdit(editor), m_editor(editor) {}
  ~ztrFieldEditControl() override;

  // Whether the character may be typed at all: Backspace and the printable
  // characters 0x20-0x7E (Tab is not one of them).
  static bool IsTypable(UINT ch) { return ch == VK_BACK || (ch >= 0x20 && ch <= 0x7E); }

  // 1 when a change may go on: the field holds no imported data (else the
  // warning is shown and the answer is 0, even when the user unlinked) and
  // the return's filing state allows the change (ConfirmChangeAfterEFile).
  virtual std::uint16_t CanEdit();
  // Unlinks the field's imported data (the import services' removal pass
  // over the items linked to the field), tells the windows showing the form
  // and opens the field again: zbs::kNotSupported without the form, its
  // document or the field's position, ztr::kUnlinkFailed when nothing
  // linked was unlinked, else the status of opening the field again.
  ZBS_NODISCARD virtual zbsStatus Unlink();
  virtual int QueryReserved() { return 0; }
  // Shows the imported-data message (ztr's text and style) and, on Yes to
  // the editing question (20500), unlinks.
  virtual void ShowImportMessage(std::uint16_t textId, std::uint32_t flags);
  // The warning before a field holding imported data is changed: on
  // Schedule D 20501 (OK) only, elsewhere 20500 (Yes/No, No the default).
  virtual void WarnImported();
  virtual void Reserved() {}

  // The field's flag word carries the linked-import mark.
  bool HoldsImportedData();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnUpdateCut(afxCmdUI* ui);
  void OnUpdatePasteImported(afxCmdUI* ui);

 private:
  // The edited field's form and document (null when the editor has none)
  // and its number and row.
  ztfForm* EditedForm(ztfDocument** document, std::uint16_t* field, std::uint16_t* row) const;

  zweTextFieldEditor* m_editor;
};

// The interview's text field editor: the form windows' editor typing
// through a ztrFieldEditControl.
class ztrFieldEditor : public zweTextFieldEditor {
 public:
  explicit ztrFieldEditor(zweFieldEditorHost* formEditor) : zweTextFieldEditor(formEditor) {}
  ~ztrFieldEditor() override;
  std::unique_ptr<zweFieldEdit> CreateEditWindow() override;
};

// The editor factory of forms edited inside the interview: the form
// windows' factory with the interview's text field editor and table
// handler.
class ztrFieldEditContext : public zweFormEditorFactory {
 public:
  explicit ztrFieldEditContext(zweEditorHost* view) : zweFormEditorFactory(view) {}
  ~ztrFieldEditContext() override;

  // Kind 3 makes a ztrFieldEditor (3 without memory) and starts it; every
  // other kind is the base's.
  ZBS_NODISCARD zbsStatus CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) override;
  // A ztrDLTHandler; 3 without memory.
  ZBS_NODISCARD zbsStatus CreateTableHandler(zweFieldEditorHost* formEditor, afxWnd* parent) override;
  zweFieldEditor* GetEditor(std::uint16_t kind) override;
  afxCmdTarget* GetTableHandler() override { return m_tableHandler.get(); }
  // The field's context menu: 10003 on a supporting-details form (kind 8),
  // else the interview's own 21001 (also without an editor or a form).
  UINT GetFieldMenuId(zweFieldEditor* editor) override;
  static constexpr UINT kFieldMenu = 21001;

 private:
  std::unique_ptr<ztrFieldEditor> m_textEditor;
  std::unique_ptr<ztrDLTHandler> m_tableHandler;
};
