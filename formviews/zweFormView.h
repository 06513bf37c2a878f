// The view of a form window: a page view that adds field editing. Keys and
// clicks move the current field through the window's form editor; the view
// follows activation, zoom and recalculation, and exchanges its private
// messages with field windows, host dialogs and other form windows.
#pragma once

#include <cstdint>
#include <memory>

#include "formviews/status.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zwePageView.h"

class zweFieldEditorFactory;

// Commands sent to the main window.
inline constexpr UINT kZweCmdShowWorksheets = 12214;
inline constexpr UINT kZweCmdCopyNameLeft = 10500;
// The form context menu of ordinary form windows.
inline constexpr UINT kZweFormMenu = 10001;

// The form view's own settings after the page view's.
struct zweFormViewSettings {
  UINT contextMenu = kZweFormMenu;
  bool keepCurrentOnMiss = true;
  bool hideOnDeactivate = true;
  bool centre = false;
  RECT band{0, 15, 0, 15};
};

class zweFormView : public zwePageView, public zweEditorHost {
  AFX_DECLARE_DYNAMIC(zweFormView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  zweFormView(zafDocument* owner, ztfForm* form, const zwePageViewSettings& page,
              const zweFormViewSettings& settings = zweFormViewSettings());
  ~zweFormView() override;

  zbsStatus SetActiveSelf(int active) override;
  bool CanAcceptValue(int kind) override;
  ZBS_NODISCARD zbsStatus AcceptValue(int kind, const char* text) override;
  afxCmdTarget* GetCommandHook() override;
  void OnFirstSize(UINT type, int cx, int cy) override;
  void SetZoom(std::uint16_t percent, bool redraw) override;
  void SetFitZoom(bool redraw) override;
  int OnKey(UINT key) override;
  ZBS_NODISCARD zbsStatus Draw(const RECT& rect, HDC dc, bool valuesOnly) override;

  // Whether a selected field is scrolled to the middle of the window.
  void SetCentre(bool on) { m_centre = on ? 1 : 0; }
  bool IsCentred() const { return m_centre != 0; }

  ZBS_NODISCARD virtual zbsStatus GoToNextField(bool backwards);
  ZBS_NODISCARD zbsStatus SelectFieldAt(std::uint16_t field, std::uint16_t row, bool scroll, bool tracking) override;
  virtual void SetHideOnDeactivate(bool on);
  // After the form set's smart worksheets were shown or hidden: the scroll
  // bars follow the page's new height, and a current field in a worksheet
  // that was hidden gives way to the next field outside worksheets.
  ZBS_NODISCARD virtual zbsStatus ApplyWorksheetDisplay(bool shown);
  ZBS_NODISCARD zbsStatus FindFirstField(std::uint16_t* field, std::uint16_t* row, bool backwards) override;
  ZBS_NODISCARD zbsStatus FindNextField(std::uint16_t* outField, std::uint16_t* outRow, std::uint16_t field,
                                        std::uint16_t row, bool backwards, bool* found, bool* wrapped) override;
  ZBS_NODISCARD virtual zbsStatus FindNextFieldPlain(std::uint16_t* outField, std::uint16_t* outRow,
                                                     std::uint16_t field, std::uint16_t row, bool backwards);
  ZBS_NODISCARD virtual zbsStatus FindHorizontalNeighbour(std::uint16_t* outField, std::uint16_t* outRow,
                                                          std::uint16_t field, std::uint16_t row, bool left);
  ZBS_NODISCARD virtual zbsStatus FindVerticalNeighbour(std::uint16_t* outField, std::uint16_t* outRow,
                                                        std::uint16_t field, std::uint16_t row, bool up);
  ZBS_NODISCARD virtual zbsStatus FindNextFieldFrom(std::uint16_t* outField, std::uint16_t* outRow,
                                                    std::uint16_t field, std::uint16_t row, bool backwards);
  virtual UINT GetContextMenuId() { return m_contextMenu; }
  virtual std::unique_ptr<zweFieldEditorFactory> CreateEditorFactory();
  // A key a field window passes first; 1 when the view handled it.
  virtual int OnFieldKey(UINT key);
  ZBS_NODISCARD virtual zbsStatus SelectFieldAtPoint(int x, int y);

  HWND GetHostWindow() const override { return GetSafeHwnd(); }
  zafDocument* GetHostDocument() const override { return GetOwnerDocument(); }
  ztfForm* GetHostForm() const override { return GetForm(); }
  ZBS_NODISCARD zbsStatus SetEditingMode(int mode) override;
  int GetEditingMode() const override { return m_mode; }
  bool IsBackToEditOnClick() const override { return m_backToEdit != 0; }
  void SetBackToEditOnClick(bool on) { m_backToEdit = on ? 1 : 0; }
  zweFormEditor* GetFormEditor() const override { return m_editor.get(); }
  void GetCurrentField(std::uint16_t* field, std::uint16_t* row) const override {
    *field = m_field;
    *row = m_row;
  }

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(HWND old);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  LRESULT OnFormCalculatedView(WPARAM wParam, LPARAM lParam);
  LRESULT OnFieldKeyMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowEditorMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnSelectFieldMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnFormActivatedMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRetitleMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnEndEditMessage(WPARAM wParam, LPARAM lParam);
  // Waits up to the double-click time for a second press and release
  // inside this view near the first click.
  void WaitForSecondClick(POINT first);
  void RefreshCopyNameTitles(std::uint16_t oldField);
  HWND HostDialog() const;
  // The first field after the current one, in entry order and round the
  // form, that lies outside smart worksheets; 11050 when there is none.
  ZBS_NODISCARD zbsStatus FindFieldOutsideWorksheets(std::uint16_t* field, std::uint16_t* row);

 private:
  std::unique_ptr<zweFieldEditorFactory> m_factory;
  std::unique_ptr<zweFormEditor> m_editor;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::int16_t m_copyNameField = -1;
  std::uint16_t m_pressedField = 0;
  std::uint16_t m_pressedRow = 0;
  // The field under the press that began the click.
  std::uint16_t m_downField = 0;
  std::uint16_t m_downRow = 0;
  std::uint32_t m_keepCurrentOnMiss = 1;
  std::uint32_t m_hideOnDeactivate = 1;
  std::uint32_t m_centre = 0;
  RECT m_band{0, 15, 0, 15};
  int m_mode = 2;
  std::uint32_t m_backToEdit = 0;
  UINT m_contextMenu = kZweFormMenu;
  bool m_captured = false;
  // The last release of a click: a press near it soon after is a double click.
  DWORD m_lastUp = 0;
  POINT m_lastUpAt{-1000, -1000};
};

// The form editor being drawn (the allocation marks ask it), else null.
zweFormEditor* zweGetDrawingFormEditor();
