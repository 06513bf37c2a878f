// The tax summary window: a modeless form dialog (template 10002 "Tax Form
// Dialog") that shows the return's tax summary form in an embedded form
// view, titled "Tax Summary", with the magnify commands of its own. Print
// prints the current form through the main window's print command; Help
// stays grey until the help library exists.
#pragma once

#include <cstdint>

#include "formviews/zweFormDialog.h"

class ztfDocument;
class ztfForm;
class zweFormView;

class zweTaxSummaryDialog : public zweFormDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kPrint = kZweDialogPrint;
  static constexpr int kClose = kZweDialogButtonRow;
  static constexpr int kHelp = 1006;
  // The Program Help topic of the Help button.
  static constexpr const char* kHelpTopic = "Scr8662";
  static constexpr std::uint16_t kTitle = 10570;
  // The form context menu without zoom items.
  static constexpr UINT kContextMenu = 10004;
  // The view's control id.
  static constexpr UINT kViewId = 65535;

  zweTaxSummaryDialog(ztfDocument* owner, ztfForm* form, std::uint16_t templateId);

  bool OnInitDialog() override;
  // Runs once: a second call answers false and does nothing.
  bool DestroyWindow() override;
  // The form dialog's view: the form view over the area, as it is asked.
  zweFormView* CreateView(RECT* area) override { return CreateFormView(*area); }
  // Makes the form view at the rectangle, with its magnify commands; null
  // when it cannot be made.
  virtual zweFormView* CreateFormView(const RECT& rect);
  void SetValue(std::uint32_t value) { m_value = value; }
  std::uint32_t GetValue() const { return m_value; }

 protected:
  void OnCloseCommand() { DestroyWindow(); }
  void OnHelp();
  // Escape, on the form or on a button, closes the window as Close does.
  LRESULT OnEscape(WPARAM, LPARAM) {
    DestroyWindow();
    return 0;
  }

  std::uint32_t m_value = 0;
  std::uint32_t m_destroyed = 0;
};
