/*
 * Passes status, dialog and index to ztrItemControl, then sets zaf::kNotBuilt unless an error is
 * already there; its lookups answer null and Show does nothing.
 */
#include "interviewui/ztrRefIconItemControl.h"

#include "shell/framework/status.h"

ztrRefIconItemControl::ztrRefIconItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrRefIconItemControl::~ztrRefIconItemControl() = default;

afxWnd* ztrRefIconItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrRefIconItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrRefIconItemControl::Show() {}
