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
#include "tests/support/picture_compare.h"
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

TEST_F(DemoPicture, TheDemoFrameLooksLikeItsReferencePicture) {
  afxMDIFrameWnd* frame = pdBuildDemoFrame();
  ASSERT_NE(frame, nullptr);
  const std::string drawn = CALVARIN_BUILD_DIR "/platform_demo.png";
  ASSERT_TRUE(pdRenderPng(frame, drawn.c_str()));
  frame->DestroyWindow();
  HBITMAP got = wgLoadBitmapPng(drawn.c_str());
  ASSERT_NE(got, nullptr);
  int w = 0, h = 0;
  wgBitmapPixels(got, &w, &h, nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // Text may rasterise a little differently; the layout may not move.
  ExpectLikeReference(got, drawn, CALVARIN_TEST_DATA "/../platform/data/platform_demo.png");
  DeleteObject(got);
}

}  // namespace
