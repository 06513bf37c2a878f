// The single-line edit controls that type values into fields. Every
// keystroke, Backspace, Delete and paste first goes through the field's
// entry, which decides what the text and the selection become, so that a
// field only ever holds what its type allows. zweEntryEdit carries the
// keyboard, clipboard, undo and error behaviour; zweEditControl binds it to
// the value entry of a form's field (commit, estimate mark).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxCtrl.h"

class zbsString;
class ztfFieldEditContext;
class ztfFormFieldEditContext;
class ztfValueEntry;

// Commands of the field edit controls.
inline constexpr UINT kZweCmdClear = 57632;
inline constexpr UINT kZweCmdCopy = 57634;
inline constexpr UINT kZweCmdCut = 57635;
inline constexpr UINT kZweCmdPaste = 57637;
inline constexpr UINT kZweCmdSelectAll = 57642;
inline constexpr UINT kZweCmdUndo = 57643;
inline constexpr UINT kZweCmdMarkEstimated = 10014;
// The flyover tip of an edit control's messages.
inline constexpr std::uint16_t kZweEntryTipId = 8008;
// Menu texts.
inline constexpr UINT kZweTextMarkEstimated = 10515;
inline constexpr UINT kZweTextUnmarkEstimated = 10516;
inline constexpr UINT kZweTextUndo = 10531;
// The message of a ZIP code box whose text is not a ZIP code.
inline constexpr UINT kZweTextNotZipCode = 10593;

// The message id of an entry error for a field of the value type; 0 when
// the error shows nothing.
UINT zweEntryErrorMessage(int code, std::uint8_t valueType);

class zweEntryEdit : public afxEdit {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Stores a committed text: the entry code, *status for other failures.
  using StoreText = std::function<int(const zbsString& text, zbsStatus* status)>;

  virtual ztfFieldEditContext* GetFieldEntry() = 0;
  // Loads a text with the range [start, end) selected (end -1: to the end);
  // the control counts as unmodified afterwards.
  virtual void SetText(const char* text, int start, int end);
  virtual bool IsModified();
  // The entry error code of the store, 0 when stored; *status carries the
  // failures that are not entry errors.
  virtual int Commit(zbsStatus* status) = 0;
  // Backspace (8) or Delete (VK_DELETE) through the field entry, only
  // without Ctrl or Shift; true when it acted.
  virtual bool HandleDeleteKey(UINT key);
  virtual void ShowEntryError(int code);
  virtual void ToggleEstimate();
  // The tip naming what the field takes, and a beep.
  virtual void RejectCharacter();
  virtual bool AcceptsReplacement(char) { return true; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsClicked() const { return m_clicked != 0; }
  // Escape in the field: a text changed since it was loaded or last
  // committed goes back to what it was then, all selected; false (nothing
  // done) when the text is unchanged.
  bool RevertEdit();
  // The text of the control (window text).
  std::string GetWindowString() const;
  // The message shown for an entry error (empty for none).
  std::string GetEntryErrorText(int code);

 protected:
  // Key down after the form window had its chance; true when handled here.
  virtual bool OnFieldKeyDown(UINT key);
  void OnCharacter(UINT ch);
  void OnPasteCommand();
  // Whether the field entry marks the value estimated.
  bool IsMarkedEstimated();
  // The commit every field edit window makes: nothing to do (answer 0)
  // when neither the window nor the entry's value changed; else the text,
  // passed once more through the entry so that the stored text is the
  // normalised one, goes to `store`, which answers the entry code and sets
  // *status on other failures. The code kInputIncomplete counts as
  // accepted; an accepted text clears the changed and modified marks. So
  // does kInputNotZipCode, which is answered all the same: the text was
  // stored, the caller tells the user once, and leaving the box again
  // commits nothing.
  int CommitThrough(ztfFieldEditContext* entry, zbsStatus* status, const StoreText& store);
  virtual bool CanMarkEstimated() { return false; }
  // Selects the action's range, puts its text in and places the caret.
  void ApplyAction(const void* action);
  // The window's text and selection; false when the text cannot be held.
  bool ReadTextAndSelection(zbsString* text, std::uint32_t* start, std::uint32_t* end);
  void ShowTip(const std::string& text);
  void RemoveTip();

  void OnCut();
  void OnCopy() { Copy(); }
  void OnClear();
  // Undo brings back the text the field had before the edit (typing,
  // deleting, pasting and cutting since it was loaded, committed or last
  // undone are one edit); Undo again brings the edit back.
  void OnUndo();
  void OnSelectAll();
  void OnMarkEstimated();
  void OnUpdateSelection(afxCmdUI* ui);
  void OnUpdatePaste(afxCmdUI* ui);
  void OnUpdateUndo(afxCmdUI* ui);
  void OnUpdateSelectAll(afxCmdUI* ui);
  void OnUpdateMarkEstimated(afxCmdUI* ui);

  std::uint16_t m_clicked = 0;

 private:
  // Replaces the selection as part of the edit: its first change keeps the
  // text before it for Undo, the others run on.
  void ReplaceInEdit(const std::string& text);

  bool m_editing = false;    // an edit runs: Undo goes back to before its start
  std::string m_loadedText;  // the text loaded or committed last
};

class zweEditControl : public zweEntryEdit {
 public:
  virtual ztfValueEntry* GetValueEntry() = 0;
  // The form field's entry the control types, marks and commits through:
  // the value entry unless a control keeps another kind of entry.
  virtual ztfFormFieldEditContext* GetFormFieldEntry();
  ztfFieldEditContext* GetFieldEntry() override;
  int Commit(zbsStatus* status) override;
  void ToggleEstimate() override;

 protected:
  bool CanMarkEstimated() override;
};
