// The splash window of the program's start: a borderless modeless dialog
// showing the product bitmap. A descriptor made before start-up shows it;
// deleting the descriptor lets the window go, which it does at its first
// timer tick once its minimum time since it was shown has passed.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "shell/framework/zafDialog.h"
#include "toolkit/zwdPicture.h"

class zafSplashWnd;

class zafSplashInfo {
 public:
  zafSplashInfo(std::uint16_t bitmapId, std::uint32_t minimumMs, bool usePalette, std::uint16_t templateId)
      : m_bitmapId(bitmapId), m_minimumMs(minimumMs), m_usePalette(usePalette), m_templateId(templateId) {}
  // Lets the splash window close once its time is up.
  virtual ~zafSplashInfo();
  zafSplashInfo(const zafSplashInfo&) = delete;
  zafSplashInfo& operator=(const zafSplashInfo&) = delete;

  // Makes and shows the one splash window (a second call only brings it to
  // the top); the maker's status, or zwd::kSplashNotCreated when the window
  // cannot be made.
  ZBS_NODISCARD virtual zbsStatus Show();
  // A new window object from the four values; zbs::kNoMemory without one.
  virtual zafSplashWnd* CreateWindowObject(zbsStatus* status);

 protected:
  std::uint16_t m_bitmapId;
  std::uint32_t m_minimumMs;
  bool m_usePalette;
  std::uint16_t m_templateId;
};

// Hides the splash window when there is one.
void HideSplashWindow();
// The splash window while it exists (tests).
zafSplashWnd* GetSplashWindow();

class zafSplashWnd : public zafDialog {
 public:
  zafSplashWnd(std::uint16_t templateId, std::uint16_t bitmapId, std::uint32_t minimumMs, bool usePalette);
  ~zafSplashWnd() override;

  bool OnInitDialog() override;
  void SetMayClose() { m_mayClose = true; }
  bool HasTimer() const { return m_timer != 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint();
  ZBS_NODISCARD zbsStatus LoadImage();

  std::uint16_t m_bitmapId;
  std::uint32_t m_minimumMs;
  bool m_usePalette;
  bool m_mayClose = false;
  DWORD m_deadline = 0;
  UINT_PTR m_timer = 0;
  std::unique_ptr<zwdPicture> m_image;  // only while painting
};
