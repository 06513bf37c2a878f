// Shared pieces of the toolkit's tests: a 256-colour palette (a 6 × 6 × 6
// colour cube and 40 greys), the colour-cube table over it, and the test
// resource module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/wintest/wtFixture.h"
#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "toolkit/zafResourceCache.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace toolkittest {

inline std::vector<RGBQUAD> CubeColours() {
  std::vector<RGBQUAD> colours(256);
  for (int i = 0; i < 216; ++i)
    colours[i] = RGBQUAD{static_cast<BYTE>((i % 6) * 51), static_cast<BYTE>((i / 6 % 6) * 51),
                         static_cast<BYTE>((i / 36) * 51), 0};
  for (int i = 216; i < 256; ++i) {
    auto g = static_cast<BYTE>((i - 216) * 255 / 39);
    colours[i] = RGBQUAD{g, g, g, 0};
  }
  return colours;
}
// The index of (r, g, b) in steps of 51.
inline int CubeIndex(int r, int g, int b) { return r / 51 * 36 + g / 51 * 6 + b / 51; }

inline std::vector<std::uint8_t> CubeTable(HPALETTE palette) {
  std::vector<std::uint8_t> table(4096);
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 16; ++g)
      for (int b = 0; b < 16; ++b)
        table[r * 256 + g * 16 + b] = static_cast<std::uint8_t>(GetNearestPaletteIndex(palette, RGB(r * 17, g * 17, b * 17)));
  return table;
}

// A memory DC over a 32-bit bitmap, filled with one colour.
struct Surface {
  Surface(int width, int height, COLORREF fill = RGB(255, 255, 255)) {
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
    dc.SelectObject(&bitmap);
    RECT all{0, 0, width, height};
    dc.FillSolidRect(&all, fill);
  }
  afxDC dc;
  afxBitmap bitmap;
};

class ToolkitTest : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    zbsStatus status = 0;
    auto colours = CubeColours();
    auto palette = std::make_unique<zwdPalette>(&status, colours);
    ASSERT_EQ(status, 0);
    zwdApp::SetPalette(std::move(palette));
    zwdApp::SetColorIndexTable(CubeTable(zwdApp::GetPaletteHandle()));
    InitSystemMetrics();
    zwdGetDrawOptions().Reset();
  }
  void TearDown() override {
    if (m_fontsSet) wgSetFontBackend(m_fonts);
    if (m_moduleSet) wrSetCurrentModule(m_previousModule);
    if (m_program) FreeResourceModule(m_program);
    wgSetScreenColourDepth(32);
    zwdGetDrawOptions().Reset();
    zwdApp::SetPalette(nullptr);
    zwdApp::SetColorIndexTable({});
    zafGetResourceCache().DropUnused();
    if (m_module) FreeResourceModule(m_module);
    wtWindowTest::TearDown();
  }
  HINSTANCE Module() {
    if (!m_module) m_module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/toolkit/toolkit.res");
    return m_module;
  }
  // Makes the tests' module the current resource module (its strings:
  // labels and faces) until TearDown.
  void UseTestStrings() {
    ASSERT_NE(Module(), nullptr);
    m_previousModule = wrSetCurrentModule(Module());
    m_moduleSet = true;
  }
  // Opens the program's resource module (its tab arrows and palette) until
  // TearDown.
  HINSTANCE ProgramModule() {
    if (!m_program) m_program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    return m_program;
  }
  // Realises fonts through the backend until TearDown.
  void UseFonts(std::shared_ptr<wgFontBackend> backend) {
    if (!m_fontsSet) m_fonts = wgGetFontBackend();
    m_fontsSet = true;
    wgSetFontBackend(std::move(backend));
  }
  // A blank 8-bit DIB on the application's palette.
  static std::unique_ptr<zwdDIBitmap> Blank(int w, int h) {
    zbsStatus status = 0;
    auto dib = std::make_unique<zwdDIBitmap>(&status, w, h, nullptr);
    EXPECT_EQ(status, 0);
    return dib;
  }

 private:
  HINSTANCE m_module = nullptr;
  HINSTANCE m_program = nullptr;
  HINSTANCE m_previousModule = nullptr;
  bool m_moduleSet = false;
  std::shared_ptr<wgFontBackend> m_fonts;
  bool m_fontsSet = false;
};

// A window of the given size whose draw tree (root) the test builds, the
// tests' image set 25820 and the window's pixels.
template <int W, int H>
class ItemWindowTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Items", WS_POPUP | WS_VISIBLE, RECT{0, 0, W, H}, nullptr, 0));
    root.SetRect(RECT{0, 0, W, H});
  }
  void TearDown() override {
    host.DestroyWindow();
    ToolkitTest::TearDown();
  }
  zafResourceKey Frames(std::uint32_t table = 25820) { return zafResourceKey(25820, Module(), table, Module()); }
  void PaintAll() {
    InvalidateRect(host, nullptr, TRUE);
    root.Paint(host);
  }
  COLORREF Pixel(int x, int y) { return wgGetBitmapPixel(wgGetWindowSurface(host), x, y); }

  afxWnd host;
  zwdDraw root;
};

}  // namespace toolkittest
