// The question-and-answer handler ("ztrQAHandler") of a screen component
// that asks questions: it walks the return's item group page by page and
// shows each page in its screen dialog (ztrScreenDialog). This part holds
// what the dialog and its item controls ask of the handler: the view and
// its dialog pane, the screen being shown, the fonts and colours, the
// dialog rectangle, the current field, the field being edited, the form
// window beside the questions and the text of the last pressed button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafNamedTarget.h"

class zinScreen;
class ztfFieldReference;
class ztfForm;
class ztrBaseComponent;
class ztrDialogPane;
class ztrScreenColors;
class ztrScreenDialog;
class ztrScreenFontSet;
class ztrSizeTable;
class ztrView;

class ztrQAHandler : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztrQAHandler";

  explicit ztrQAHandler(ztrBaseComponent* owner);
  ~ztrQAHandler() override;
  ztrQAHandler(const ztrQAHandler&) = delete;
  ztrQAHandler& operator=(const ztrQAHandler&) = delete;

  ztrBaseComponent* GetComponent() const { return m_owner; }
  // The owner's view (null without one).
  virtual ztrView* GetView() const;
  // The view's dialog pane: the parent of the page's controls.
  virtual ztrDialogPane* GetDialogPane() const;
  // The question the interview item manager loaded (null: none).
  virtual zinScreen* GetQuestionScreen() const { return nullptr; }
  virtual const ztrScreenFontSet* GetFontSet() const;
  virtual const ztrScreenColors* GetColors() const;
  // The component's screen rectangle within the view's dialog margins, in
  // dialog-pane coordinates.
  virtual RECT GetDialogRect() const;
  // The size table of the navigation resource library (null: none).
  virtual const ztrSizeTable* GetSizeTable() const { return nullptr; }
  // The form window beside the questions (null: none).
  virtual afxWnd* GetFormWindow() const { return nullptr; }
  // The form of the current field (null: none).
  virtual ztfForm* GetCurrentForm() const { return nullptr; }

  // The field a control edits: its reference, row and column.
  virtual void SetCurrentField(zbsStatus* status, const ztfFieldReference* field, std::uint16_t row,
                               std::uint16_t column);
  // The field entry being edited and its edit window (null, null: none).
  virtual void SetEditField(const void* entry, afxWnd* window);
  const void* GetEditEntry() const { return m_editEntry; }
  afxWnd* GetEditWindow() const { return m_editWindow; }
  // The form beside the questions shows the current form (the view's form
  // pane); 0, or zaf::kNotBuilt while there is none.
  ZBS_NODISCARD virtual zbsStatus ShowFormBeside();

  void KeepPressedText(const char* text) { m_pressedText = text != nullptr ? text : ""; }
  const std::string& GetPressedText() const { return m_pressedText; }
  // The screen dialog, made on first use (null when memory runs out).
  ztrScreenDialog* GetScreenDialog();

 private:
  ztrBaseComponent* m_owner;  // not owned
  std::unique_ptr<ztrScreenDialog> m_dialog;
  std::string m_pressedText;
  const void* m_editEntry = nullptr;
  afxWnd* m_editWindow = nullptr;
};
