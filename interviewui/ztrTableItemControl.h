// The item control of a table (item type 2): one ztrTableControl whose
// cells are edit, check-box and combo item controls.
#pragma once

#include <cstdint>

#include "interviewui/ztrItemControl.h"

class ztrTableItemControl : public ztrItemControl {
 public:
  ztrTableItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrTableItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};
