// In-place field editors: a small child window of a form window laid over
// the current field. zweFieldEditor is the common base of the editor kinds;
// zweFieldEditorFactory is what makes a form window's eight editors (the
// form windows' own is zweFormEditorFactory.h). The blank
// editor (kind 1) only holds the focus; the field-image editor (kind 2)
// shows a highlighted picture of its field; the text editor (kind 3) types
// values; the list editor (kind 4) and the display, button and check-box
// editors (kinds 5-8) have files of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/zweFieldEditorHost.h"
#include "foundation/status.h"
#include "platform/afx/afxWnd.h"
#include "shell/framework/zafNamedTarget.h"

class zweFieldDrill;
class ztfTableCellLocator;

// Editor kinds.
inline constexpr std::uint16_t kZweBlankEditor = 1;
inline constexpr std::uint16_t kZweImageEditor = 2;
inline constexpr std::uint16_t kZweTextEditor = 3;
inline constexpr std::uint16_t kZweListEditor = 4;
inline constexpr std::uint16_t kZweValueDisplay = 5;
inline constexpr std::uint16_t kZwePlainDisplay = 6;
inline constexpr std::uint16_t kZweButtonField = 7;
inline constexpr std::uint16_t kZweCheckBox = 8;
inline constexpr std::uint16_t kZweEditorKinds = 8;
// Window ids of the editors' windows.
inline constexpr UINT kZweBlankEditorId = 1102;
inline constexpr UINT kZweImageEditorId = 1103;
// The field context menus.
inline constexpr UINT kZweFieldMenu = 10002;
inline constexpr UINT kZweTableFieldMenu = 10003;
// The look of the current field's picture.
inline constexpr COLORREF kZweSelectedColour = 0x00808000;  // RGB(0, 128, 128)

class zweFieldEditor : public zafNamedTarget {
 public:
  explicit zweFieldEditor(zweFieldEditorHost* formEditor);
  ~zweFieldEditor() override;

  ZBS_NODISCARD virtual zbsStatus OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row);
  ZBS_NODISCARD virtual zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row);
  virtual ztfTableCellLocator* GetTable() { return m_table; }
  virtual ztfTableCellLocator* GetCellLocator() { return m_cell; }
  virtual afxWnd* GetWindow() { return nullptr; }
  virtual afxWnd* GetFocusWindow() { return GetWindow(); }
  // The window's screen rectangle while it is visible; false otherwise.
  virtual bool GetEditorRect(RECT* rect);
  virtual void Show(bool show);
  virtual void OnShow(bool show, bool extra) {
    (void)show;
    (void)extra;
  }
  virtual bool IsVisible();
  virtual void Focus(bool noRedraw);
  virtual bool IsModified() { return false; }
  virtual void MoveBy(int dx, int dy);
  ZBS_NODISCARD virtual zbsStatus Relayout(bool isOpen) = 0;
  ZBS_NODISCARD virtual zbsStatus GetFieldRect(RECT* rect) = 0;
  // 1 committed or nothing to commit, 0 refused.
  virtual int Commit(zbsStatus* status) = 0;
  ZBS_NODISCARD virtual zbsStatus CheckAfterCalculation(bool* reload) {
    *reload = false;
    return zbs::kOk;
  }
  // The drill action of the window; status 4 until it exists.
  ZBS_NODISCARD virtual zbsStatus Activate();
  virtual void ShowContextMenu(int x, int y);
  virtual void Click() {}
  virtual bool IsOverridable() { return false; }
  virtual bool IsOverridden() { return false; }
  virtual void SetOverride(bool on) { (void)on; }
  virtual bool CanSetOverride(bool on) {
    (void)on;
    return true;
  }
  virtual void SetReportErrors(bool on) { m_reportErrors = on ? 1 : 0; }
  virtual bool CanAccept(int format) {
    (void)format;
    return false;
  }
  ZBS_NODISCARD virtual zbsStatus Accept(int format, const char* text) {
    (void)format;
    (void)text;
    return 0;
  }
  virtual bool IsSupportingDetailsForm();
  // The side button: a square as high as the window, right of it when
  // there is room before the parent's edge (less its vertical scroll bar),
  // else over the field's left end; empty without a parent.
  virtual RECT ComputeButtonRect(HWND window);

  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  void GetPosition(std::uint16_t* field, std::uint16_t* row) const {
    *field = m_field;
    *row = m_row;
  }
  bool GetReportErrors() const { return m_reportErrors != 0; }
  zweFieldEditorHost* GetFormEditor() const { return m_formEditor; }

 protected:
  // The open field's rectangle in the parent's client area, from the form
  // window's renderer.
  ZBS_NODISCARD zbsStatus GetRendererFieldRect(HWND parent, RECT* rect);
  // Draws the field's picture (the page drawn over the field's rectangle on
  // the colour back) at (x, y) of the DC; fixedWhite draws its texts white.
  ZBS_NODISCARD zbsStatus DrawFieldPicture(HDC dc, int x, int y, COLORREF back, bool fixedWhite);
  void Bind(ztfTableCellLocator* table, ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) {
    m_table = table;
    m_cell = cell;
    m_field = field;
    m_row = row;
  }

  zweFieldEditorHost* m_formEditor;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::uint16_t m_reportErrors = 1;
  ztfTableCellLocator* m_table = nullptr;
  ztfTableCellLocator* m_cell = nullptr;
};

// Kind 1: an empty, zero-sized window that only holds the focus; every
// commit succeeds.
class zweBlankEditor : public zweFieldEditor {
 public:
  using zweFieldEditor::zweFieldEditor;
  ~zweBlankEditor() override;
  ZBS_NODISCARD zbsStatus CreateEditorWindow(afxWnd* parent);
  ZBS_NODISCARD zbsStatus OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  afxWnd* GetWindow() override { return m_window.get(); }
  void Focus(bool) override {}
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  ZBS_NODISCARD zbsStatus GetFieldRect(RECT* rect) override;
  int Commit(zbsStatus* status) override {
    *status = 0;
    return 1;
  }

 private:
  std::unique_ptr<afxWnd> m_window;
};

// Kind 2: the field's picture drawn in the selected look.
class zweImageEditor : public zweFieldEditor {
 public:
  using zweFieldEditor::zweFieldEditor;
  ~zweImageEditor() override;
  ZBS_NODISCARD zbsStatus CreateEditorWindow(afxWnd* parent);
  ZBS_NODISCARD zbsStatus OpenOnCell(ztfTableCellLocator* cell, std::uint16_t field, std::uint16_t row) override;
  ZBS_NODISCARD zbsStatus OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) override;
  afxWnd* GetWindow() override;
  ZBS_NODISCARD zbsStatus Relayout(bool isOpen) override;
  ZBS_NODISCARD zbsStatus GetFieldRect(RECT* rect) override;
  int Commit(zbsStatus* status) override {
    *status = 0;
    return 1;
  }
  ZBS_NODISCARD zbsStatus CheckAfterCalculation(bool* reload) override;
  // Builds the picture and copies it onto the DC.
  ZBS_NODISCARD zbsStatus PaintPicture(HDC dc);
  void OnImageClick();

 private:
  class Window;
  ZBS_NODISCARD zbsStatus MoveOntoField();
  std::unique_ptr<afxWnd> m_window;
};

// Makes and owns a form window's editors.
class zweFieldEditorFactory {
 public:
  virtual ~zweFieldEditorFactory() = default;
  ZBS_NODISCARD virtual zbsStatus CreateEditor(std::uint16_t kind, zweFieldEditorHost* formEditor, afxWnd* parent) = 0;
  ZBS_NODISCARD virtual zbsStatus CreateTableHandler(zweFieldEditorHost* formEditor, afxWnd* parent) = 0;
  ZBS_NODISCARD virtual zbsStatus CreateDrillAction() = 0;
  virtual zweFieldEditor* GetEditor(std::uint16_t kind) = 0;
  virtual afxCmdTarget* GetTableHandler() = 0;
  virtual zweFieldDrill* GetDrillAction() = 0;
  virtual UINT GetFieldMenuId(zweFieldEditor* editor) = 0;
};
