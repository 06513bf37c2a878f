// Two small controls on the draw list: the monitor control, base of the
// controls that refresh themselves at idle time, and the bitmap control,
// which shows one image of an image set.
#pragma once

#include <cstdint>

#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdControl.h"

class zwdMonitorControl : public zwdControl {
 public:
  // Called once per idle pass of the frame with the same counter each time;
  // the control counts and resets it as it likes.
  virtual void UpdateMonitor(std::uint32_t* idleCounter) = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::uint32_t m_idleCounter = 0;
};

class zwdBitmapControl : public zwdControl {
 public:
  explicit zwdBitmapControl(const zafResourceKey& images) : m_images(images) {}

  int CreateDrawItems() override;
  // Both are meant for before the window is made: afterwards they change
  // nothing on the screen.
  virtual void SetImageId(std::uint32_t kind);
  // Non-zero when the rectangle is the one already stored.
  virtual int SetImageRect(const RECT& rect);
  virtual zwdBitmap* NewBitmapItem(const RECT& rect);

  zwdBitmap* GetBitmapItem() { return static_cast<zwdBitmap*>(GetRootItem().FindChild(m_bitmapKey)); }

 protected:
  zafResourceKey m_images;
  std::uint32_t m_bitmapKey = 0;
  RECT m_imageRect{};
  std::uint32_t m_imageKind = 0;
};
