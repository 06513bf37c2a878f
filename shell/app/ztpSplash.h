// The product's splash window: the framework's splash window with the
// product sound, played from the resource module while the window shows.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/zafSplash.h"

// The product's splash resources: bitmap 30000, template 8002, wave 30002,
// shown at least 5000 ms.
inline constexpr std::uint16_t kSplashBitmap = 30000;
inline constexpr std::uint16_t kSplashWave = 30002;
inline constexpr std::uint16_t kSplashTemplate = 8002;
inline constexpr std::uint32_t kSplashMinimumMs = 5000;

class ztpSplashWnd : public zafSplashWnd {
 public:
  using zafSplashWnd::zafSplashWnd;
  // Stops the sound.
  ~ztpSplashWnd() override;
  // Starts the sound, then the framework's initialisation.
  bool OnInitDialog() override;

 private:
  std::span<const std::uint8_t> m_wave;  // the module's bytes
};

class ztpSplashInfo : public zafSplashInfo {
 public:
  ztpSplashInfo() : zafSplashInfo(kSplashBitmap, kSplashMinimumMs, true, kSplashTemplate) {}
  zafSplashWnd* CreateWindowObject(zbsStatus* status) override;
};
