/*
 * Gives the list, combo box, radio group and check box controls one common behaviour. Construction
 * hands the item to the base class and then reports kNotBuilt unless the status already holds an
 * error. The window lookups answer null and Show does nothing, so a caller must test the status
 * after construction.
 */
#include "interviewui/ztrChoiceControls.h"

#include "shell/framework/status.h"

ztrListItemControl::ztrListItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrChoiceItemControl(status, dialog, index) {
  // An error from the base constructor is kept, so the caller sees the first cause; only 0 is
  // replaced.
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrListItemControl::~ztrListItemControl() = default;

afxWnd* ztrListItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrListItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrListItemControl::Show() {}

ztrComboItemControl::ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrChoiceItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrComboItemControl::ztrComboItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd*, std::uint16_t*)
    : ztrChoiceItemControl(dialog, item) {
  // This base constructor takes no status, so the test reads what the caller stored. The caller
  // must set *status before the call.
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrComboItemControl::~ztrComboItemControl() = default;

afxWnd* ztrComboItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrComboItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrComboItemControl::Show() {}

ztrRadioGroupItemControl::ztrRadioGroupItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrChoiceItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrRadioGroupItemControl::~ztrRadioGroupItemControl() = default;

afxWnd* ztrRadioGroupItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrRadioGroupItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrRadioGroupItemControl::Show() {}

ztrCheckItemControl::ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrValueItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrCheckItemControl::ztrCheckItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd*, std::uint16_t*)
    : ztrValueItemControl(dialog, item) {
  // As with the combo box cell, *status is an input here: 0 becomes kNotBuilt and an earlier error
  // passes through.
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrCheckItemControl::~ztrCheckItemControl() = default;

afxWnd* ztrCheckItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrCheckItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrCheckItemControl::Show() {}
