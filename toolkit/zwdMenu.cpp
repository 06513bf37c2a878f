/*
 * Opens one sub-menu of a menu resource as a context menu, after the target's update handlers have
 * set the state of its commands.
 */
#include "toolkit/zwdMenu.h"

#include "platform/afx/afxCtrl.h"

zwdPopupMenu::zwdPopupMenu(UINT menuId, int subMenu, bool disableIfNoHandler)
    : zafMenu(menuId), m_subMenu(subMenu), m_disable(disableIfNoHandler) {}

HMENU zwdPopupMenu::GetPopup() const { return GetMenu() ? ::GetSubMenu(GetMenu(), m_subMenu) : nullptr; }

void zwdPopupMenu::UpdateItems(HMENU menu, afxCmdTarget* target) const {
  if (!menu || !target) return;
  afxMenuItems items(menu);
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // Sub-menus are tested first, because GetMenuItemID has no command id for them and answers -1.
    if (HMENU sub = ::GetSubMenu(menu, i)) {
      UpdateItems(sub, target);
      continue;
    }
    UINT id = ::GetMenuItemID(menu, i);
    // Separators have id 0 and no command to update.
    if (id == 0) continue;
    afxCmdUI ui;
    ui.m_nID = id;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nIndexMax = static_cast<UINT>(count);
    ui.m_pMenu = &items;
    ui.DoUpdate(target, m_disable);
  }
}

BOOL zwdPopupMenu::Track(afxWnd* window, int x, int y, UINT flags, afxWnd* target) {
  HMENU popup = GetPopup();
  if (!window || !window->GetSafeHwnd() || !popup) return 0;
  POINT p{x, y};
  window->ClientToScreen(&p);
  UpdateItems(popup, target);
  return ::TrackPopupMenu(popup, flags, p.x, p.y, 0, target ? target->GetSafeHwnd() : window->m_hWnd, nullptr);
}
