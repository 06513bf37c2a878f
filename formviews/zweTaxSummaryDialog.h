// The tax summary window: a modeless dialog (template 10002 "Tax Form
// Dialog") that shows the return's tax summary form in an embedded form
// view, titled "Tax Summary". Print prints the current form through the
// main window's print command; Help stays grey until the help library
// exists.
#pragma once

#include <cstdint>

#include "shell/framework/zafDialog.h"

class zafDocument;
class ztfForm;
class zweFormView;

class zweTaxSummaryDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr int kPrint = 1004;
  static constexpr int kClose = 1003;
  static constexpr int kHelp = 1006;
  static constexpr std::uint16_t kTitle = 10570;
  // The form context menu without zoom items.
  static constexpr UINT kContextMenu = 10004;
  // The view's control id.
  static constexpr UINT kViewId = 65535;

  zweTaxSummaryDialog(zafDocument* owner, ztfForm* form, std::uint16_t templateId);

  bool OnInitDialog() override;
  // Runs once: a second call answers false and does nothing.
  bool DestroyWindow() override;
  // Makes the form view at the rectangle; null when it cannot be made.
  virtual zweFormView* CreateFormView(const RECT& rect);
  void SetValue(std::uint32_t value) { m_value = value; }
  std::uint32_t GetValue() const { return m_value; }
  zweFormView* GetView() const { return m_view; }
  ztfForm* GetForm() const { return m_form; }

 protected:
  void OnCloseCommand() { DestroyWindow(); }
  void OnPrint();
  // Escape, on the form or on a button, closes the window as Close does.
  LRESULT OnEscape(WPARAM, LPARAM) {
    DestroyWindow();
    return 0;
  }
  void OnUpdateNotBuilt(afxCmdUI* ui) { ui->Enable(false); }

  zafDocument* m_owner;
  ztfForm* m_form;
  zweFormView* m_view = nullptr;
  std::uint32_t m_value = 0;
  std::uint32_t m_destroyed = 0;
};
