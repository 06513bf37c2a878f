/*
 * Owns a menu handle and a hosted pane, releasing the old one when another replaces it and both on
 * destruction.
 */
#include "shell/framework/zafMenu.h"

#include "platform/afx/afxWinApp.h"

namespace {
void DropPane(afxWnd* pane) {
  if (!pane) return;
  if (pane->GetSafeHwnd()) pane->DestroyWindow();
  delete pane;
}
}  // namespace

zafMenu::zafMenu(UINT menuId) {
  auto id = static_cast<std::uint16_t>(menuId);
  HINSTANCE module = afxFindResourceHandle(id, zbsResType::kMenu);
  if (module) m_menu = ::LoadMenu(module, id);
}

zafMenu::~zafMenu() {
  DropPane(m_pane);
  if (m_menu) ::DestroyMenu(m_menu);
}

void zafMenu::SetMenu(HMENU menu) {
  // Setting the same handle again must not destroy it; SetHostedPane guards its pane likewise.
  if (m_menu && m_menu != menu) ::DestroyMenu(m_menu);
  m_menu = menu;
}

void zafMenu::SetHostedPane(afxWnd* pane) {
  if (m_pane != pane) DropPane(m_pane);
  m_pane = pane;
}
