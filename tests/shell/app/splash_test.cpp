// The product's splash window: the product bitmap and its sound, played
// from the program's resources while the window shows.
#include <gtest/gtest.h>

#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "platform/wintest/wtFixture.h"
#include "shell/app/ztpSplash.h"

namespace {

class SplashTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(module, nullptr);
    afxSetResourceHandle(module);
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
  }
  HINSTANCE module = nullptr;
};

TEST_F(SplashTest, TheWindowPlaysTheProductSoundAndGoesAfterFiveSeconds) {
  auto info = std::make_unique<ztpSplashInfo>();
  ASSERT_EQ(info->Show(), 0);
  ASSERT_NE(GetSplashWindow(), nullptr);
  HWND hwnd = GetSplashWindow()->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(hwnd));
  // The whole wave resource went to the sound service.
  HRSRC wave = FindResource(module, kSplashWave, "WAVE");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wsLastSoundBytes(), SizeofResource(module, wave));
  HideSplashWindow();
  info.reset();
  clock.RunFor(kSplashMinimumMs + 250);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetSplashWindow(), nullptr);
}

}  // namespace
