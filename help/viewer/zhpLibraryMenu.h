// The help target the return documents make: its help window is the
// library viewer, in a pop-up frame of its own.
#pragma once

#include "help/viewer/zhpMenu.h"

class zhpLibraryMenu : public zhpMenu {
 public:
  using zhpMenu::zhpMenu;
  void CreateHelpWindow(HWND parent) override;
};
