// The item control of a reference icon (item type 4): one zmmRefIconCtrl
// with id 0xFFFF.
#pragma once

#include <cstdint>

#include "interviewui/ztrItemControl.h"

class ztrRefIconItemControl : public ztrItemControl {
 public:
  ztrRefIconItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrRefIconItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};
