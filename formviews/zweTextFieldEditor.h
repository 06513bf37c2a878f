// The text field editor (editor kind 3): an edit box laid over the field in
// the field's own font at the window's zoom, with a grey border on its right
// and bottom edges and at most one small square button beside it: "I" (add
// supporting details), "Q" (Delvix to the source form) or "T" (taxpayer,
// spouse or joint allocation).
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/zweEditControl.h"
#include "formviews/zweFieldEditor.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxGdi.h"
#include "returnmodel/model/ztfFieldSpanReader.h"
#include "returnmodel/model/ztfValueEntry.h"

class zweTextFieldEditor;

// Window ids and commands of the text editor's windows.
inline constexpr UINT kZweTextEditorId = 1104;
inline constexpr UINT kZweCmdDetails = 10011;
inline constexpr UINT kZweCmdDelvix = 10009;
inline constexpr UINT kZweCmdAllocation = 10034;
// The value display's split "T" opens the field's split statement.
inline constexpr UINT kZweCmdSplitStatement = 10037;

// Which side button a field shows: "I", "Q", the text editor's allocation
// "T" or the value display's split "T".
enum class zweSideButtonKind { kNone, kDetails, kDelvix, kAllocation, kSplit };

// What the choice of the side button depends on.
struct zweSideButtonFacts {
  bool iconButtons = true;         // [Preferences] IconButtons
  bool delvixSource = false;       // the value entry has a source form
  bool suppressDetails = false;    // the table's handler suppresses the buttons
  bool mayTakeDetails = false;     // the value entry may take supporting details
  std::uint16_t entrySpan = 0;     // of the field's record
  bool allocatable = false;
  bool allocationAllowed = false;  // the field definition allows allocation
  bool supportingForm = false;     // the form is a supporting-details form
  bool allocationOn = false;
};
zweSideButtonKind zweChooseSideButton(const zweSideButtonFacts& facts);

// What the value display's choice depends on.
struct zweDisplayButtonFacts {
  bool iconButtons = true;      // [Preferences] IconButtons
  bool detailsTotal = false;    // the field is a total of supporting details
  bool delvixSource = false;    // the value entry has a source form
  bool mayTakeDetails = false;  // the value entry may take supporting details
  bool supportingForm = false;  // the form is a supporting-details form
  bool splitStatement = false;  // the field has a split statement
  bool allocationOn = false;
  bool allocatable = false;
};
zweSideButtonKind zweChooseDisplaySideButton(const zweDisplayButtonFacts& facts);

// The allocation target of the document a form window shows; none with a
// library without allocation records.
class ztfAllocationCmdTarget;
ztfAllocationCmdTarget* zweAllocationTargetOf(zweFieldEditorHost* formEditor);

// An owner-drawn square button with an image (a bitmap of the program's
// module; its caption when the bitmap is missing) and a flyover tip.
class zweFieldSideButton : public afxButton {
 public:
  zweFieldSideButton(UINT imageId, std::uint16_t tipId) : m_imageId(imageId), m_tipId(tipId) {}
  ~zweFieldSideButton() override;
  bool CreateButton(const char* caption, UINT id, afxWnd* parent);
  void DrawItem(DRAWITEMSTRUCT* item) override;
  virtual void DrawFace(HDC dc, int x, int y, int width, int height, bool pressed);
  virtual void DrawImage(HDC dc, int left, int top, int right, int bottom);
  // The button's picture; none draws the button's letter.
  HBITMAP GetImage() const { return m_image; }

 protected:
  UINT m_imageId;
  std::uint16_t m_tipId;
  HBITMAP m_image = nullptr;
};

// A side button that sits beside a text editor's edit box; it draws a black
// frame round its face and carries on the edit box's grey strips in its
// non-client area: on its right and bottom edges when attached on the
// right, along its bottom (from one strip height in) when on the left.
class zweEditSideButton : public zweFieldSideButton {
 public:
  zweEditSideButton(zweTextFieldEditor* editor, UINT imageId, std::uint16_t tipId)
      : zweFieldSideButton(imageId, tipId), m_editor(editor) {}
  void DrawItem(DRAWITEMSTRUCT* item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  zweTextFieldEditor* m_editor;

 private:
  // The strip widths of the edit box (false without one) and whether the
  // button placed at `placed` (parent client coordinates) sits on its right.
  bool GetStrips(const RECT& placed, int* right, int* bottom, bool* onRight) const;
  void PaintStrips();
};

// The edit box of a text field editor.
class zweFieldEdit : public zweEditControl {
 public:
  explicit zweFieldEdit(zweTextFieldEditor* editor);
  ~zweFieldEdit() override;
  ztfValueEntry* GetValueEntry() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The field's font from the renderer at the window's zoom: status 4
  // without a renderer, 3 when the font cannot be made.
  ZBS_NODISCARD zbsStatus ApplyFieldFont();
  // Moves the box onto the field, grown so that its text fits.
  ZBS_NODISCARD zbsStatus FitToField();
  HFONT GetFieldFont() const { return m_font ? static_cast<HFONT>(m_font->GetSafeHandle()) : nullptr; }
  const TEXTMETRIC& GetMetrics() const { return m_metrics; }
  int GetRightBorder() const { return m_rightBorder; }
  int GetBottomBorder() const { return m_bottomBorder; }

 private:
  void PaintStrips();

  zweTextFieldEditor* m_editor;
  int m_rightBorder;
  int m_bottomBorder;
  int m_leftInset = 0;
  int m_topInset = 0;
  int m_rightInset;
  int m_bottomInset;
  std::unique_ptr<afxFont> m_font;
  TEXTMETRIC m_metrics{};
  int m_lineWidth = 1;  // a line of width code 2 at the font's zoom
};

class zweTextFieldEditor : public zweFieldEditor {
 public:
  explicit zweTextFieldEditor(zweFieldEditorHost* formEditor);
  ~zweTextFieldEditor() override;

  // Status 4 when a window exists already or cannot be made, 3 without
  // memory.
  ZBS_NODISCARD virtual zbsStatus CreateWindows(afxWnd* parent);
  // The edit box CreateWindows makes (a product may type through its own
  // kind of box); null when memory runs out.
  virtual std::unique_ptr<zweFieldEdit> CreateEditWindow();
  ZBS_NODISCARD zbsStatus OpenOnCell(ztfTableCellLocator*, std::uint16_t, std::uint16_t) override {
    return zbs::kNotSupported;
  }
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  afxWnd* GetWindow() override { return m_edit.get(); }
  bool IsModified() override { return m_edit && m_edit->GetSafeHwnd() && m_edit->IsModified(); }
  bool GetEditorRect(RECT* rect) override;
  void Show(bool show) override;
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  ZBS_NODISCARD zbsStatus GetFieldRect(RECT* rect) override;
  int Commit(zbsStatus* status) override;
  // After a recalculation: the box shows the field's new value unless the
  // user is typing over it; a calculated value typed over may be kept as
  // an override when the user says so.
  ZBS_NODISCARD zbsStatus CheckAfterCalculation(bool* reload) override;
  bool CanAccept(int format) override;
  ZBS_NODISCARD zbsStatus Accept(int format, const char* text) override;

  // The facts of the side-button choice for the open field.
  virtual zweSideButtonFacts GetSideButtonFacts();
  // The field may be allocated and allocation is on for the return.
  virtual bool IsAllocatable();
  // The document's allocation target's on-switch (no when it has none, as
  // for a form set without allocation records).
  virtual bool IsAllocationOn();
  // The field's record allows allocation, whatever the return says.
  virtual bool AllowsAllocation();
  // The table's handler keeps details buttons off the cells of a linked
  // table.
  virtual bool SuppressesDetailsButton();
  // The span of the field's record in the form's layout (its last bound
  // less its first, plus 1), read through the span reader made at the
  // first open; a status ends the open.
  ZBS_NODISCARD virtual zbsStatus ReadEntrySpan(std::uint16_t* span);

  ztfValueEntry& GetValueEntry() { return m_entry; }
  zweFieldEdit* GetEdit() const { return m_edit.get(); }
  zweFieldSideButton* GetSideButton(zweSideButtonKind kind) const;
  // The side button shown now (kNone when none is).
  zweSideButtonKind GetShownButton() const { return m_shown; }

 private:
  void ShowSideButton(zweSideButtonKind kind);
  // Moves the button beside the edit box, the box made narrower so that
  // both lie inside the field.
  void PlaceSideButton(zweFieldSideButton* button);

  ztfValueEntry m_entry;
  std::unique_ptr<zweFieldEdit> m_edit;
  std::uint16_t m_entrySpan = 0;
  std::unique_ptr<ztfFieldSpanReader> m_spanReader;
  std::unique_ptr<zweEditSideButton> m_details;
  std::unique_ptr<zweEditSideButton> m_delvix;
  std::unique_ptr<zweEditSideButton> m_allocation;
  std::uint16_t m_needsFit = 1;
  zweSideButtonKind m_shown = zweSideButtonKind::kNone;
};
