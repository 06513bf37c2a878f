// A dialog child's rectangle in the dialog's client coordinates.
#pragma once

#include "platform/wincore/wincore.h"

// The child's window rectangle mapped into the parent's client area.
inline RECT ztrChildClientRect(HWND parent, HWND child) {
  RECT rect{};
  if (child == nullptr) return rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}
// The same for the child with the id; empty when there is none.
inline RECT ztrChildClientRect(HWND parent, int id) { return ztrChildClientRect(parent, ::GetDlgItem(parent, id)); }
