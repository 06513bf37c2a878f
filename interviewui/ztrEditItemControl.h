// The item control of a field entry (item type 11): one edit window, a
// ztrFieldEditWnd when the item is bound to a form field, else a
// ztrEditWnd; the typed text is committed when the window loses the focus.
#pragma once

#include <cstdint>

#include "interviewui/ztrItemControl.h"

class ztrEditItemControl : public ztrValueItemControl {
 public:
  ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                     std::uint16_t* ids);
  ~ztrEditItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};
