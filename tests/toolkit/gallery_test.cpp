// The toolkit's frame items, tab strips and smoothed text in one window,
// drawn headlessly with the bundled fonts and written to the build tree as
// "toolkit_gallery.png" to be looked at: a panel with its outline and
// shadow around a child window, a shadowed label, raised and sunken 3-D
// frames, anti-aliased text drawn through an 8-bit off-screen image, and a
// tab strip in one row (cut at its arrows) and in several rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/wingdi/wgfont.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdTabStrip.h"
#include "toolkit/zwdText.h"

namespace {

class FontParent : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()
 public:
  HFONT font = nullptr;
  zwdDraw* root = nullptr;
  LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); }
  void OnPaint() { root->Paint(m_hWnd); }
  BOOL OnEraseBkgnd(HDC) { return 1; }
};
AFX_BEGIN_MESSAGE_MAP(FontParent, afxWnd)
AFX_ON_MESSAGE(WM_GETFONT, OnGetFont)
AFX_ON_WM_PAINT()
AFX_ON_WM_ERASEBKGND()
AFX_END_MESSAGE_MAP()

class GalleryTest : public toolkittest::ToolkitTest {
 protected:
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    program = LoadResourceModule(CALVARIN_BUILD_DIR "/resources/program.res");
    ASSERT_NE(program, nullptr);
    previousModule = wrSetCurrentModule(Module());
    fonts = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
  }
  void TearDown() override {
    wgSetFontBackend(fonts);
    wrSetCurrentModule(previousModule);
    FreeResourceModule(program);
    ToolkitTest::TearDown();
  }
  HINSTANCE program = nullptr;
  HINSTANCE previousModule = nullptr;
  std::shared_ptr<wgFontBackend> fonts;
};

class NoTarget : public afxCmdTarget {
 public:
  bool OnCmdMsg(UINT, int, void*, void*) override { return true; }
};

TEST_F(GalleryTest, TheGalleryIsDrawn) {
  zafResourceKey frames(25820, Module(), 25820, Module());
  FontParent host;
  zwdDraw root;
  host.root = &root;
  host.font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Gallery", WS_POPUP, RECT{0, 0, 360, 250}, nullptr, 0));
  root.SetRect(RECT{0, 0, 360, 250});
  root.SetOffscreenMode(1);

  zwdFill background(RECT{0, 0, 360, 250}, RGB(0xC0, 0xC0, 0xC0));
  ASSERT_EQ(root.AddChild(&background, false), 0);

  // A panel around a child window.
  afxWnd pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{20, 20, 140, 80}, host, 1));
  zwdPanel panel;
  ASSERT_EQ(background.AddChild(&panel, false), 0);
  ASSERT_TRUE(panel.Setup(pane, frames));

  // A shadowed label.
  zwdDraw labelled;
  labelled.SetRect(RECT{170, 20, 330, 60});
  zwdShadowLabel label;
  ASSERT_EQ(background.AddChild(&label, false), 0);
  zwdLogFont bold;
  bold.Set("Arial", -16, true);
  zwdTextStyle labelStyle("Refund 1998", bold);
  labelStyle.SetColors(0x02000080, 0x0200FFFF);
  ASSERT_TRUE(label.Setup(&labelled, frames, "Refund 1998", labelStyle, RGB(255, 255, 0), zwdShadowLabel::kBoth));

  // Raised and sunken 3-D frames.
  zwd3DFrame raised, sunken;
  raised.SetRaised(true);
  raised.SetWidth(2);
  ASSERT_EQ(background.AddChild(&raised, false), 0);
  ASSERT_EQ(background.AddChild(&sunken, false), 0);
  raised.SetAround(RECT{24, 104, 84, 144});
  sunken.SetWidth(2);
  sunken.SetAround(RECT{104, 104, 164, 144});
  zwdFill raisedInside(RECT{24, 104, 84, 144}, RGB(0xC0, 0xC0, 0xC0)), sunkenInside(RECT{104, 104, 164, 144});
  ASSERT_EQ(background.AddChild(&raisedInside, false), 0);
  ASSERT_EQ(background.AddChild(&sunkenInside, false), 0);

  // Anti-aliased text through the 8-bit off-screen image.
  zwdLogFont big;
  big.Set("Arial", -22, false);
  zwdTextStyle smooth("Smooth 1040", big);
  smooth.SetColors(0x02800000, 0x02C0C0C0);
  smooth.SetAntiAlias(0x02C0C0C0, 0);
  smooth.SetBackMode(TRANSPARENT);
  zwdText text(RECT{186, 100, 350, 150}, &smooth);
  ASSERT_EQ(background.AddChild(&text, false), 0);
  SIZE fitted{};
  EXPECT_TRUE(text.FitToStyle(&fitted));
  EXPECT_EQ(smooth.GetScale(), 2);

  // Tab strips in one row and in several.
  NoTarget target;
  zwdTabStrip oneRow, rows;
  ASSERT_TRUE(oneRow.Create(WS_CHILD | WS_VISIBLE, RECT{0, 175, 175, 205}, &host, &target, 2, 0));
  ASSERT_TRUE(rows.Create(WS_CHILD | WS_VISIBLE | zwdTabStrip::kMultiRow, RECT{180, 170, 360, 240}, &host,
                          &target, 3, 0));
  for (std::uint16_t i = 0; i < 6; ++i) {
    ASSERT_EQ(oneRow.AddTab(101 + i, 2001 + i), 0);
    ASSERT_EQ(rows.AddTab(101 + i, 2001 + i), 0);
  }
  // Sized again once the tabs are there, the strips take their height.
  rows.MoveWindow(RECT{180, 170, 360, 240});
  ASSERT_TRUE(oneRow.SelectTab(1));
  ASSERT_TRUE(rows.SelectTab(4));
  EXPECT_GT(rows.GetStripHeight(), 2 * oneRow.GetStripHeight() - 8);

  host.ShowWindow(SW_SHOW);
  HBITMAP shot = wxCaptureWindow(host);
  ASSERT_NE(shot, nullptr);
  const std::string path = CALVARIN_BUILD_DIR "/toolkit_gallery.png";
  EXPECT_TRUE(wgSaveBitmapPng(shot, path.c_str()));
  // The panel's outline above the pane, its shadow's right edge, the label's
  // fill, the raised frame's white ring and the sunken frame's grey one
  // (through the 8-bit image: the palette's nearest grey).
  EXPECT_EQ(wgGetBitmapPixel(shot, 60, 19), 0x000000u);
  EXPECT_EQ(wgGetBitmapPixel(shot, 141, 50), 0x828282u);
  EXPECT_EQ(wgGetBitmapPixel(shot, 175, 25), RGB(255, 255, 0));
  EXPECT_EQ(wgGetBitmapPixel(shot, 50, 100), 0xFFFFFFu);
  EXPECT_EQ(wgGetBitmapPixel(shot, 130, 100), 0x828282u);
  DeleteObject(shot);
  oneRow.DestroyWindow();
  rows.DestroyWindow();
  pane.DestroyWindow();
  host.DestroyWindow();
  DeleteObject(host.font);
}

}  // namespace
