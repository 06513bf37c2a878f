// The editors of fields the user does not type into: calculated values in a
// framed display window (kind 5), other display elements in a plain display
// (kind 6), button elements drawn as push buttons (kind 7) and check boxes
// and rows of choice boxes, used by a click or the keyboard (kind 8). All
// keep the field's flags and text current after recalculations, in place
// and without moving the focus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "formviews/zweEditControl.h"
#include "formviews/zweFieldEditor.h"
#include "formviews/zweTextFieldEditor.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfValueEntry.h"

class zweDisplayEditorBase;

// Window ids.
inline constexpr UINT kZweValueDisplayId = 1105;
inline constexpr UINT kZwePlainDisplayId = 1108;
inline constexpr UINT kZweFieldButtonId = 1109;
inline constexpr UINT kZweCheckBoxId = 1110;
// Commands.
inline constexpr UINT kZweCmdSupportingDetails = 12213;
// "This value is automatically calculated.\nTo override the value, click it
// with the\nright mouse button."
inline constexpr std::uint16_t kZweIdsOverrideTip = 10609;

// Shows a field tip below the window, as the edit box shows its entry
// errors; a hook (tests) may take the tips instead.
using zweFieldTipHook = void (*)(HWND window, std::uint16_t textId);
void zweSetFieldTipHook(zweFieldTipHook hook);
void zweShowFieldTip(HWND window, std::uint16_t textId);

// The framed display window of kinds 5, 6 and 8.
class zweFieldDisplay : public afxWnd {
 public:
  zweFieldDisplay();
  virtual zweDisplayEditorBase* GetEditor() = 0;
  // Lays the window over the field, grown by the insets.
  ZBS_NODISCARD virtual zbsStatus FitToField();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  int GetInset() const { return m_inset; }

 protected:
  virtual void OnTypedCharacter(char c) { (void)c; }
  virtual void OnLeftButtonUp(POINT at) { (void)at; }
  void Paint(HDC dc);

  int m_border;
  int m_inset;
};

class zweDisplayEditorBase : public zweFieldEditor {
 public:
  using zweFieldEditor::zweFieldEditor;
  ~zweDisplayEditorBase() override;

  ZBS_NODISCARD virtual zbsStatus CompareWithField(bool* flagsChanged, bool* textChanged);
  virtual afxWnd* GetDisplayWindow() = 0;
  ZBS_NODISCARD virtual zbsStatus CreateWindows(afxWnd* parent) = 0;

  afxWnd* GetWindow() override { return GetDisplayWindow(); }
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  ZBS_NODISCARD zbsStatus GetFieldRect(RECT* rect) override;
  ZBS_NODISCARD zbsStatus CheckAfterCalculation(bool* reload) override;

  // The field's flags, value-cell flags and definition value; status 4
  // while unbound.
  ZBS_NODISCARD zbsStatus ReadFieldState(std::uint16_t* fieldFlags, std::uint8_t* cellFlags,
                                         std::uint32_t* definitionValue);
  // The field's value as text, empty without a value.
  ZBS_NODISCARD zbsStatus FormatFieldText(std::string* text);
  std::uint16_t GetFieldFlags() const { return m_fieldFlags; }
  std::uint8_t GetCellFlags() const { return m_cellFlags; }
  // Draws the field as the form shows it at (x, y) of the DC.
  ZBS_NODISCARD virtual zbsStatus DrawField(HDC dc, int x, int y);
  // The field's kind: a total of supporting details opens them on typing.
  bool IsDetailsTotal() const { return (m_fieldFlags & ztfFieldFlag::kSupportingDetails) != 0; }
  // The side button shown beside the window (kNone for none).
  zweSideButtonKind GetShownButton() const { return m_shown; }
  void Show(bool show) override;

 protected:
  // The side button the field gets when the editor is shown.
  virtual zweSideButtonKind ChooseSideButton() { return zweSideButtonKind::kNone; }
  // Makes the "I", "Q" and split "T" buttons beside the window.
  ZBS_NODISCARD zbsStatus CreateSideButtons(afxWnd* parent, bool details);
  zweFieldSideButton* GetSideButton(zweSideButtonKind kind) const;
  void PlaceSideButton();

  ZBS_NODISCARD zbsStatus RefreshState();
  // Fits the display window and shows the field's text in it.
  ZBS_NODISCARD zbsStatus ShowFieldText();
  // After a calculation changed the field's value: the window shows it.
  ZBS_NODISCARD virtual zbsStatus ShowNewValue();
  afxWnd* GetFormWindow();

  std::uint16_t m_fieldFlags = 0;
  std::uint8_t m_cellFlags = 0;
  std::uint32_t m_definitionValue = 0;
  std::unique_ptr<zweFieldSideButton> m_details;
  std::unique_ptr<zweFieldSideButton> m_delvix;
  std::unique_ptr<zweFieldSideButton> m_split;
  zweSideButtonKind m_shown = zweSideButtonKind::kNone;
};

// Kind 5: calculated values and other values that take no typing.
class zweValueDisplayEditor : public zweDisplayEditorBase {
 public:
  explicit zweValueDisplayEditor(zweFieldEditorHost* formEditor);
  ~zweValueDisplayEditor() override;
  ZBS_NODISCARD zbsStatus CreateWindows(afxWnd* parent) override;
  afxWnd* GetDisplayWindow() override;
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  int Commit(zbsStatus* status) override;
  bool IsOverridable() override;
  bool IsOverridden() override;
  void SetOverride(bool on) override;
  ztfValueEntry& GetEntry() { return m_entry; }
  bool IsDirty() const { return m_dirty != 0; }

 protected:
  zweSideButtonKind ChooseSideButton() override;

 private:
  class Window;
  ztfValueEntry m_entry;
  std::unique_ptr<Window> m_window;
  std::uint16_t m_dirty = 0;
};

// Kind 6: other display elements.
class zwePlainDisplayEditor : public zweDisplayEditorBase {
 public:
  explicit zwePlainDisplayEditor(zweFieldEditorHost* formEditor);
  ~zwePlainDisplayEditor() override;
  ZBS_NODISCARD zbsStatus CreateWindows(afxWnd* parent) override;
  afxWnd* GetDisplayWindow() override;
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  int Commit(zbsStatus* status) override {
    *status = 0;
    return 1;
  }

 private:
  class Window;
  std::unique_ptr<Window> m_window;
};

// Kind 7: a button printed on the form.
class zweButtonFieldEditor;
class zweFieldButton : public afxWnd {
 public:
  static constexpr std::uint16_t kReleased = 16;
  static constexpr std::uint16_t kPressed = 1;
  explicit zweFieldButton(zweButtonFieldEditor* editor) : m_editor(editor) {}
  ZBS_NODISCARD zbsStatus FitToField();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  void SetState(std::uint16_t state, bool redraw);
  std::uint16_t GetState() const { return m_state; }

 private:
  bool IsInside(POINT at) const;
  zweButtonFieldEditor* m_editor;
  std::uint16_t m_state = kReleased;
  bool m_spaceDown = false;
};

class zweButtonFieldEditor : public zweDisplayEditorBase {
 public:
  explicit zweButtonFieldEditor(zweFieldEditorHost* formEditor);
  ~zweButtonFieldEditor() override;
  ZBS_NODISCARD zbsStatus CreateWindows(afxWnd* parent) override;
  afxWnd* GetDisplayWindow() override { return m_window.get(); }
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  void Show(bool show) override;
  void Click() override;
  int Commit(zbsStatus* status) override {
    *status = 0;
    return 1;
  }
  // How many times the drill action was asked for (the action itself is the
  // form window's).
  int GetActivations() const { return m_activations; }
  ZBS_NODISCARD zbsStatus Activate() override;

 private:
  std::unique_ptr<zweFieldButton> m_window;
  int m_activations = 0;
};

// Kind 8: a check box, or a row of choice boxes (a value field whose place
// on the page draws its value as boxes; box k stands for the value k). A
// check box is toggled by a click, Space or "X". In a row of boxes a click
// on a box checks it and a click on the box checked empties the field, the
// digit of a box checks it, and Space moves the mark to the next box and
// from the last to none. The window shows the field as the page draws it.
class zweCheckBoxEditor : public zweDisplayEditorBase {
 public:
  explicit zweCheckBoxEditor(zweFieldEditorHost* formEditor);
  ~zweCheckBoxEditor() override;
  ZBS_NODISCARD zbsStatus CreateWindows(afxWnd* parent) override;
  afxWnd* GetDisplayWindow() override;
  ZBS_NODISCARD zbsStatus OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  int Commit(zbsStatus* status) override;
  // A click of the form window on the editor: on the box under the pointer.
  void Click() override;
  // A click at a point of the window's client area.
  void ClickAt(POINT at);
  // A character typed into the window.
  void TypeCharacter(char c);
  bool IsOverridable() override;
  bool IsOverridden() override;
  void SetOverride(bool on) override;
  ZBS_NODISCARD zbsStatus CompareWithField(bool* flagsChanged, bool* textChanged) override;
  // The page under the field, the captions inside its place included (the
  // "Yes" and "No" beside their boxes stay readable).
  ZBS_NODISCARD zbsStatus DrawField(HDC dc, int x, int y) override;
  bool IsChecked() const { return m_chosen != 0; }
  // The boxes of the field (1 for a check box) and the one checked (from
  // 1; 0 for none).
  std::uint16_t GetBoxes() const { return m_boxes; }
  std::uint16_t GetChosen() const { return m_chosen; }
  // The box under a point of the window's client area (from 1; 0 for none):
  // the field's place is cut into equal cells as the page cuts it.
  std::uint16_t BoxAt(POINT at);

 protected:
  zweSideButtonKind ChooseSideButton() override;
  // The box the field's value checks.
  ZBS_NODISCARD zbsStatus ShowNewValue() override;

 private:
  class Window;
  ZBS_NODISCARD zbsStatus Open(ztfFieldLocator* locator, std::uint16_t field, std::uint16_t row);
  // The box the field's value checks (0 for none).
  ZBS_NODISCARD zbsStatus ReadChosen(std::uint16_t* chosen);
  // Stores the box as the field's value (0: no value).
  ZBS_NODISCARD zbsStatus StoreChosen(std::uint16_t box);
  // Checks the box the user chose (0: none) when the field takes entry.
  void Choose(std::uint16_t box);
  void SetChosen(std::uint16_t box);
  ztfBoundFieldValue m_entry;
  std::unique_ptr<Window> m_window;
  std::uint16_t m_boxes = 1;
  // The value box 1 stands for; 0 for a check mark field (or a field the page
  // does not draw as boxes), checked by any value and stored as 1.
  std::uint16_t m_first = 0;
  std::uint16_t m_chosen = 0;
  std::uint16_t m_dirty = 0;
};
