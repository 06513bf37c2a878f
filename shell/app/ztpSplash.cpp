/*
 * Plays a wave resource in the background while the splash window is up, and carries on silently
 * when the wave cannot be loaded or played.
 */
#include "shell/app/ztpSplash.h"

#include <new>

#include "foundation/alloc.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"

ztpSplashWnd::~ztpSplashWnd() {
  // m_wave is non-empty only when the sound started, so a silent splash stops nothing.
  if (!m_wave.empty()) PlaySound(nullptr, nullptr, SND_SYNC);
}

bool ztpSplashWnd::OnInitDialog() {
  HINSTANCE module = afxGetResourceHandle();
  if (wrLoadResource(module, "WAVE", kSplashWave, &m_wave) != 0) m_wave = {};
  if (!m_wave.empty() && !PlaySound(m_wave.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) m_wave = {};
  return zafSplashWnd::OnInitDialog();
}

zafSplashWnd* ztpSplashInfo::CreateWindowObject(zbsStatus* status) {
  return zbs::New<ztpSplashWnd>(status, m_templateId, m_bitmapId, m_minimumMs, m_usePalette).release();
}
