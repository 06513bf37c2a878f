// The edit windows of the interview's question pages. Text entry on a page
// goes through two kinds of "EDIT" window laid over the dialog pane:
// - ztrEditWnd, for an item that keeps its own answer in the interview;
// - ztrFieldEditWnd, for a value that lives in a form field: an item bound
//   to a field (item mode), or a field placed directly on a screen by a
//   screen command or a table cell (direct mode).
// Both commit the typed text when the focus leaves them for a window of the
// program, and only once the user has been in them (the entered flag). A
// refused text stays: the window takes the focus back through a posted
// kFieldRefused, shows the refusal as a tip with the whole text selected,
// and the user corrects it before leaving. While the report is pending the
// screen component's input-ready flag is 0.
//
// Answers reach the return only through the items (zinItem1415's value
// entry) or, in direct mode, through the field's own value entry.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/zweEditControl.h"
#include "foundation/status.h"
#include "shell/framework/zafNamedTarget.h"

class ztfDocument;
class ztfFieldEditContext;
class ztfFieldLocator;
class ztfFieldReference;
class ztfFormFieldEditContext;
class ztfValueEntry;
class zinItem1415;
class ztrBaseComponent;
class ztrEditItemControl;

namespace ztrEditIds {
// Posted to an edit window whose commit was refused (wParam: the code).
inline constexpr UINT kFieldRefused = 2325;
// The dialog pane asks an edit child for its colours (wParam: its DC); a
// brush in answer, 0 for the pane's own.
inline constexpr UINT kGetEditColors = 2331;
// Ends the editing of the field: the window commits when it has the focus.
inline constexpr UINT kCancelEdit = 2143;
// Commands the field edit window posts to the main window.
inline constexpr UINT kCmdEditItemization = 12213;
inline constexpr UINT kCmdSupportingDetails = 10011;
// The right-click menu ("Field Context" is its first popup).
inline constexpr UINT kFieldMenu = 10002;
// The read-only look: light-grey back, grey text.
inline constexpr COLORREF kReadOnlyBack = 0xC0C0C0;
inline constexpr COLORREF kReadOnlyText = 0x808080;
}  // namespace ztrEditIds

// An item's own answer.
class ztrEditWnd : public zweEntryEdit {
 public:
  // The owning control and the item whose answer the window edits.
  ztrEditWnd(ztrEditItemControl* control, zinItem1415* item);
  ~ztrEditWnd() override;

  // Creates the window on the dialog pane with the item's current answer
  // as text, all of it selected; 3 when it cannot be made.
  ZBS_NODISCARD zbsStatus Create(const RECT& rect, UINT id, afxWnd* parent);
  ztfFieldEditContext* GetFieldEntry() override;
  // Hands the text to the item; the item's refusal code, 0 when accepted
  // or there was nothing to commit. *status carries other failures.
  int Commit(zbsStatus* status) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsEntered() const { return m_entered != 0; }
  ztrEditItemControl* GetItemControl() const { return m_control; }

 private:
  ztrBaseComponent* GetHost() const;

  ztrEditItemControl* m_control;  // not owned
  zinItem1415* m_item;            // not owned
  std::uint16_t m_entered = 0;
};

// A value of a form field.
class ztrFieldEditWnd : public zweEditControl {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Item mode: the owning control and the item's field entry (not owned).
  ztrFieldEditWnd(ztrEditItemControl* control, ztfFormFieldEditContext* editor);
  // Direct mode: the window binds the field itself.
  ztrFieldEditWnd();
  ~ztrFieldEditWnd() override;

  // Item mode: creates the window with the item's current text.
  ZBS_NODISCARD zbsStatus CreateForItem(ztrBaseComponent* host, afxWnd* parent, const RECT& rect, UINT id);
  // Direct mode: creates the window bound to the field and row with the
  // field's current text, all of it selected.
  ZBS_NODISCARD zbsStatus CreateForField(ztrBaseComponent* host, afxWnd* parent, const RECT& rect,
                                         const ztfFieldReference& field, std::uint16_t row, std::uint16_t column,
                                         UINT id);

  // The window's own value entry (direct mode), else null.
  ztfValueEntry* GetValueEntry() override;
  // The entry typed through: the item's (item mode) or the window's own.
  ztfFormFieldEditContext* GetFormFieldEntry() override;
  int Commit(zbsStatus* status) override;
  // After the return changed: the text is read again unless the user is
  // typing in it (and the field did not become itemized meanwhile).
  ZBS_NODISCARD virtual zbsStatus Refresh();
  // Item mode: takes the item's new field entry and shows its text;
  // answers the previous one.
  ztfFormFieldEditContext* SetValueEditor(ztfFormFieldEditContext* editor);
  // The warning before a field holding imported data is changed; the key
  // that brought it is never applied.
  virtual void WarnImportedData();

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsEntered() const { return m_entered != 0; }
  bool IsItemMode() const { return m_itemMode != 0; }
  bool IsExtensionField() const { return m_extension != 0; }
  ztrEditItemControl* GetItemControl() const { return m_control; }
  ztrBaseComponent* GetHost() const { return m_host; }
  zafTargetList& GetTargets() { return m_targets; }
  // The control answers read-only (a calculated field not overridden).
  bool IsReadOnly() const;
  // The field's flags as they are now (0 when they cannot be read).
  std::uint16_t ReadFieldFlags();
  bool HoldsImportedData();
  bool IsItemized();

 protected:
  void OnUpdateCut(afxCmdUI* ui);
  void OnUpdatePasteImported(afxCmdUI* ui);

 private:
  ZBS_NODISCARD zbsStatus CreateWindowOn(afxWnd* parent, const RECT& rect, UINT id);
  // The itemization target (command 12213); `bound` carries the field.
  ZBS_NODISCARD zbsStatus AttachTargets();
  // The item's current text (item mode) or the field's (direct mode).
  ZBS_NODISCARD zbsStatus FetchText(zbsString& text);
  // Typed characters and Delete after the read-only, itemization,
  // imported-data and filing checks; true when the key was dropped.
  bool DropsChar(UINT ch);
  bool DropsDelete();
  void OnKillFocus(HWND next);

  zafTargetList m_targets;
  ztrEditItemControl* m_control = nullptr;  // not owned
  std::uint16_t m_itemMode = 0;
  std::unique_ptr<ztfFieldLocator> m_locator;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::uint16_t m_column = 0;
  std::uint16_t m_extension = 0;
  ztfFormFieldEditContext* m_editor = nullptr;  // the item's; not owned
  std::unique_ptr<ztfValueEntry> m_ownEditor;   // direct mode
  ztrBaseComponent* m_host = nullptr;           // not owned
  std::uint16_t m_entered = 0;
};

// The document the interview view shows (null without one).
ztfDocument* ztrDocumentOf(ztrBaseComponent* host);
