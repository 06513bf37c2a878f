// The item controls of choices: the list box (item type 13), the combo box
// (14), the radio group (15, one bitmap radio button per entry) and the
// check box (12).
#pragma once

#include <cstdint>

#include "interviewui/ztrItemControl.h"

class ztrListItemControl : public ztrChoiceItemControl {
 public:
  ztrListItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrListItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};

class ztrComboItemControl : public ztrChoiceItemControl {
 public:
  ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                      std::uint16_t* ids);
  ~ztrComboItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};

class ztrRadioGroupItemControl : public ztrChoiceItemControl {
 public:
  // Takes one id per button: the first the counter's value, each further
  // one the counter after adding 1.
  ztrRadioGroupItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  ~ztrRadioGroupItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};

class ztrCheckItemControl : public ztrValueItemControl {
 public:
  ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // A table cell: the item and the table window as parent.
  ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd* parent,
                      std::uint16_t* ids);
  ~ztrCheckItemControl() override;

  afxWnd* FindControl(std::uint16_t id) override;
  afxWnd* OwnsWindow(afxWnd* window) override;
  void Show() override;
};
