// The demo's MDI frame drawn headlessly with the bundled fonts (the offscreen
// Qt platform) and compared with a reference picture within a tolerance:
// frame, menu bar, tool bar, two children with their views, status bar.
// The picture drawn is written to the build tree as "platform_demo.png";
// after an intended change of the look, copy it over the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "platform/wintest/wtFixture.h"
#include "tools/platformdemo/demo.h"

namespace {

class DemoPicture : public wtWindowTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    previous = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    wgSetFontBackend(previous);
  }
  std::shared_ptr<wgFontBackend> previous;
};

// Pixels whose largest channel difference exceeds the tolerance.
int DifferentPixels(HBITMAP a, HBITMAP b, int tolerance) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  const std::uint32_t* pa = wgBitmapPixels(a, &wa, &ha, nullptr);
  const std::uint32_t* pb = wgBitmapPixels(b, &wb, &hb, nullptr);
  if (!pa || !pb || wa != wb || ha != hb) return -1;
  int count = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(wa) * static_cast<std::size_t>(ha); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      int ca = static_cast<int>((pa[i] >> shift) & 0xFF), cb = static_cast<int>((pb[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(ca - cb));
    }
    if (worst > tolerance) ++count;
  }
  return count;
}

TEST_F(DemoPicture, TheDemoFrameLooksLikeItsReferencePicture) {
  afxMDIFrameWnd* frame = pdBuildDemoFrame();
  ASSERT_NE(frame, nullptr);
  const std::string drawn = CALVARIN_BUILD_DIR "/platform_demo.png";
  ASSERT_TRUE(pdRenderPng(frame, drawn.c_str()));
  frame->DestroyWindow();
  HBITMAP got = wgLoadBitmapPng(drawn.c_str());
  HBITMAP want = wgLoadBitmapPng(CALVARIN_TEST_DATA "/../platform/data/platform_demo.png");
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr) << "no reference picture; the one drawn is " << drawn;
  int w = 0, h = 0;
  wgBitmapPixels(got, &w, &h, nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // Text may rasterise a little differently; the layout may not move.
  int different = DifferentPixels(got, want, 48);
  EXPECT_GE(different, 0) << "the pictures differ in size";
  EXPECT_LE(different, w * h / 200) << different << " pixels differ; the picture drawn is " << drawn;
  DeleteObject(got);
  DeleteObject(want);
}

}  // namespace
