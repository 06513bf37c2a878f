// The dialog the interview shows when it cannot go on for want of memory
// (a screen that cannot be shown): the user goes on with the forms method,
// or leaves the program to free memory. Enter and Escape only beep: one of
// the two buttons must be chosen. No other program is started.
#pragma once

#include <cstdint>

#include "shell/framework/zafDialog.h"

class ztrLowMemoryDialog : public zafDialog {
  AFX_DECLARE_DYNAMIC(ztrLowMemoryDialog)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Templates: 21002 on platform kind 3, else 21001.
  static constexpr std::uint16_t kTemplate = 21001;
  static constexpr std::uint16_t kTemplateKind3 = 21002;
  static constexpr UINT kIconControl = 21000;
  static constexpr UINT kGoToForms = 21505;
  static constexpr UINT kLeave = 21506;
  // Commands posted to the main window.
  static constexpr UINT kCmdSwitchToForms = 21002;
  static constexpr UINT kCmdExit = 57665;

  ztrLowMemoryDialog();
  ~ztrLowMemoryDialog() override;

  // The application's name as caption and the error icon.
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  HICON GetIcon() const { return m_icon; }

 protected:
  void OnGoToForms();
  void OnLeave();

 private:
  HICON m_icon = nullptr;
};
