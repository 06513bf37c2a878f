// The printing status dialog of print sessions: the toolkit's dialog behind
// the printer device's interface.
#pragma once

#include <cstdint>
#include <memory>

#include "printing/device/zflPrintSession.h"
#include "toolkit/zwdAnimatedDialog.h"

class ztpPrintStatusWindow : public zflPrintStatusWindow {
 public:
  ztpPrintStatusWindow(HWND parent, std::uint32_t dialogTemplate, std::uint32_t animation, std::uint32_t frames);
  ~ztpPrintStatusWindow() override;
  void Show() override;
  void SetPageText(const char* text) override;
  zwdPrintStatusDialog* GetDialog() const { return m_dialog.get(); }

 private:
  HWND m_parent;
  std::unique_ptr<zwdPrintStatusDialog> m_dialog;
};

// The maker installed at start-up (zflSetPrintStatusMaker).
std::unique_ptr<zflPrintStatusWindow> ztpMakePrintStatusWindow(HWND parent, std::uint32_t dialogTemplate,
                                                               std::uint32_t animation, std::uint32_t frames);
