/*
 * Passes the idle message on to a virtual update with a counter the control keeps between calls,
 * and builds the single bitmap item of an image control from the settings stored before its window
 * is made.
 */
#include "toolkit/zwdMonitorControl.h"

#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxFrame.h"

LRESULT zwdMonitorControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IDLEUPDATECMDUI) {
    UpdateMonitor(&m_idleCounter);
    return 0;
  }
  return zwdControl::WindowProc(message, wParam, lParam);
}

int zwdBitmapControl::CreateDrawItems() {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  zwdBitmap* item = NewBitmapItem(client);
  if (!item) return -1;
  if (GetRootItem().AddChild(item, true) != 0) return -1;
  // The key is kept instead of the pointer; GetBitmapItem finds the item in the tree by it.
  m_bitmapKey = item->GetKey();
  item->SetSourceRect(m_imageRect);
  if (m_imageKind) item->SetSubImage(m_imageKind);
  return 0;
}

void zwdBitmapControl::SetImageId(std::uint32_t kind) {
  if (kind != m_imageKind) m_imageKind = kind;
}

int zwdBitmapControl::SetImageRect(const RECT& rect) {
  if (EqualRect(&rect, &m_imageRect)) return 1;
  m_imageRect = rect;
  return 0;
}

zwdBitmap* zwdBitmapControl::NewBitmapItem(const RECT& rect) {
  return zbs::New<zwdBitmap>(nullptr, rect, m_images).release();
}
