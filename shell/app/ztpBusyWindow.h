// The calculation wait's progress window: the toolkit's status window in
// text mode with an icon and a progress bar, behind the wait's interface.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/app/ztfIdleCalc.h"
#include "toolkit/zwdStatus.h"

class ztpBusyStatusWindow : public ztfBusyWindow {
 public:
  explicit ztpBusyStatusWindow(std::uint16_t textId);
  void SetRange(std::uint32_t range) override;
  void SetPosition(std::uint32_t position) override;
  void SetIcon(std::uint16_t iconId) override;
  void Close() override;
  zwdStatusWindow* GetWindow() const { return m_window.get(); }

 private:
  std::unique_ptr<zwdStatusWindow> m_window;
};

// The maker installed at start-up (ztfSetBusyWindowMaker).
std::unique_ptr<ztfBusyWindow> ztpMakeBusyStatusWindow(std::uint16_t textId);
