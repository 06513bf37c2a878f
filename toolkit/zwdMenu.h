// Context menus: a sub-menu of a menu resource whose items are enabled,
// checked and greyed by the command routing before it opens.
#pragma once

#include <cstdint>

#include "platform/afx/afxWnd.h"
#include "shell/framework/zafMenu.h"

class zwdPopupMenu : public zafMenu {
 public:
  // The menu resource, the index of the sub-menu shown, and whether items
  // without a handler are disabled.
  zwdPopupMenu(UINT menuId, int subMenu, bool disableIfNoHandler);

  // The sub-menu shown, or null when the menu has none at that index.
  HMENU GetPopup() const;
  // Updates every item against the target and tracks the sub-menu at the
  // point of the window's client area, its commands going to target. 0
  // without a window or sub-menu.
  BOOL Track(afxWnd* window, int x, int y, UINT flags, afxWnd* target);
  // Every item (sub-menus recursively) through the target's update
  // handlers.
  void UpdateItems(HMENU menu, afxCmdTarget* target) const;

 private:
  int m_subMenu;
  bool m_disable;
};
