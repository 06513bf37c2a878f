/*
 * Builds the base item control and reports zaf::kNotBuilt through status, keeping an earlier error
 * if there is one; it finds no windows and shows nothing.
 */
#include "interviewui/ztrTableItemControl.h"

#include "shell/framework/status.h"

ztrTableItemControl::ztrTableItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
    : ztrItemControl(status, dialog, index) {
  if (*status == 0) *status = zaf::kNotBuilt;
}

ztrTableItemControl::~ztrTableItemControl() = default;

afxWnd* ztrTableItemControl::FindControl(std::uint16_t) { return nullptr; }

afxWnd* ztrTableItemControl::OwnsWindow(afxWnd*) { return nullptr; }

void ztrTableItemControl::Show() {}
