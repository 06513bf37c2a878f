/*
 * Hands a field entry's item to the base class and reports kNotBuilt unless an error is already
 * set; the window lookups answer null.
 */
#include "interviewui/ztrEditItemControl.h"

#include "shell/framework/status.h"

ztrEditItemControl::ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index,
                                       std::uint16_t*)
    : ztrValueItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrEditItemControl::ztrEditItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, afxWnd*,
                                       std::uint16_t*)
    : ztrValueItemControl(dialog, item) {
  // The base constructor for a table cell gets no status, so *status must hold a value before the
  // call.
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrEditItemControl::~ztrEditItemControl() = default;

afxWnd* ztrEditItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrEditItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrEditItemControl::Show() {}
