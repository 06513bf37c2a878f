// The frame resources a document or a window hands to the main frame while
// it is active: a menu bar, a hosted pane and an accelerator table id.
#pragma once

#include <cstdint>

#include "platform/afx/afxWnd.h"

// The accelerator id that names no table.
inline constexpr std::uint16_t kZafNoAccelerators = 0xFFFF;

class zafMenu {
 public:
  // A record with no menu, no pane and no accelerators.
  zafMenu() = default;
  // Loads menu resource menuId from the module that holds it (the current
  // resource module first); IsLoaded tells whether it was found.
  explicit zafMenu(UINT menuId);
  // Destroys and deletes the hosted pane (a pane must not delete itself when
  // its window goes), then destroys the menu.
  virtual ~zafMenu();
  zafMenu(const zafMenu&) = delete;
  zafMenu& operator=(const zafMenu&) = delete;

  bool IsLoaded() const { return m_menu != nullptr; }
  HMENU GetMenu() const { return m_menu; }
  // Takes over a menu handle (the previous one is destroyed).
  void SetMenu(HMENU menu);
  afxWnd* GetHostedPane() const { return m_pane; }
  // The record owns the pane from now on; a previous pane is destroyed.
  void SetHostedPane(afxWnd* pane);
  std::uint16_t GetAccelId() const { return m_accelId; }
  void SetAccelId(std::uint16_t id) { m_accelId = id; }

 private:
  HMENU m_menu = nullptr;
  afxWnd* m_pane = nullptr;
  std::uint16_t m_accelId = kZafNoAccelerators;
};
