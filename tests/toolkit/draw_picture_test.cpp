// A window whose draw tree holds a tiled background, keyed pictures and
// text images, painted headless and compared with golden images: once
// straight into the window's DC and once through a cached 8-bit DIB.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/afx/afxWinApp.h"
#include "tests/support/golden.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdTextImage.h"

namespace {

// Repeats one cell of the resource image over its own rectangle, painting only the parts that the
// uncovered rectangles leave to it.
class TileItem : public zwdDraw {
 public:
  TileItem(zafResourceKey key, RECT tile, RECT rect) : m_key(key), m_tile(tile) {
    m_type = kTile;
    SetRect(rect);
    SetUseUncovered(true);
  }
  void Draw(zwdDrawContext& context) override {
    RECT area = ToContextCoords(context, GetRect());
    // An empty result becomes a null pointer in the call below. The last argument starts the
    // pattern at the item's own top left corner, so the tiles move with the item and not with the
    // window.
    auto areas = GetUncoveredRects(context);
    (void)context.TileImage(area, m_tile, m_key, areas ? &*areas : nullptr, POINT{area.left, area.top});
  }

 private:
  zafResourceKey m_key;
  RECT m_tile;
};

// Draws one part of the resource image at its natural size, with m_keyColour handed on as the
// colour to leave out.
class PictureItem : public zwdDraw {
 public:
  PictureItem(zafResourceKey key, RECT source, POINT at, COLORREF keyColour)
      : m_key(key), m_source(source), m_keyColour(keyColour) {
    m_type = kBitmap;
    // The source gives the size and the point gives the place: source {70, 20, 100, 30} at (50,
    // 20) becomes {50, 20, 80, 30}, so the drawing never has to stretch.
    SetRect(RECT{at.x, at.y, at.x + source.right - source.left, at.y + source.bottom - source.top});
  }
  void Draw(zwdDrawContext& context) override {
    (void)context.DrawResourceImageTransparent(ToContextCoords(context, GetRect()), m_source, m_key, m_keyColour);
  }

 private:
  zafResourceKey m_key;
  RECT m_source;
  COLORREF m_keyColour;
};

class TextItem : public zwdDraw {
 public:
  // The item owns the image and takes over its rectangle, so the image must already have its final
  // place and size when it is handed in.
  TextItem(std::unique_ptr<zwdTextImage> image) : m_image(std::move(image)) {
    m_type = kText;
    SetRect(m_image->GetRect());
  }
  void Draw(zwdDrawContext& context) override {
    RECT r = ToContextCoords(context, GetRect());
    // The image carries a position of its own, so it has to follow the context's coordinates on
    // every draw. The item's rectangle stays in the tree's coordinates.
    m_image->MoveTo(r.left, r.top, false);
    context.DrawImageObject(r, m_image.get());
  }

 private:
  std::unique_ptr<zwdTextImage> m_image;
};

class DrawPictureTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    // A negative height asks for 14 pixel characters rather than a 14 pixel cell, and 700 is the
    // bold weight.
    font = CreateFont(-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  void TearDown() override {
    // By now the root in Check has gone out of scope, and no text of its tree can still need the
    // font.
    DeleteObject(font);
    ToolkitTest::TearDown();
  }
  // The tree: the strip's second cell row as a tiled background with an
  // opaque panel, two keyed pictures and two texts.
  void Build(zwdDraw* root) {
    zafResourceKey strip(25805, Module(), 0, nullptr);
    auto* back = new TileItem(strip, RECT{0, 10, 40, 20}, RECT{0, 0, 200, 120});
    ASSERT_EQ(root->AddChild(back, true), 0);
    // The panel lies inside the background. The note placed later falls wholly on it, while the
    // title only overlaps its top left corner by 10 by 15 pixels.
    auto* panel = new TileItem(strip, RECT{60, 20, 100, 30}, RECT{100, 60, 190, 110});
    panel->SetTransparent(false);
    ASSERT_EQ(back->AddChild(panel, true), 0);
    ASSERT_EQ(root->AddChild(new PictureItem(strip, RECT{0, 0, 30, 10}, POINT{10, 20}, RGB(255, 0, 255)), true), 0);
    ASSERT_EQ(root->AddChild(new PictureItem(strip, RECT{70, 20, 100, 30}, POINT{50, 20}, RGB(255, 0, 255)), true), 0);
    zbsStatus status = 0;
    auto title = std::make_unique<zwdTextImage>(&status, "&Refund", RECT{10, 50, 110, 75}, font,
                                                DT_LEFT | DT_TOP | DT_SINGLELINE,
                                                zwdFontBitmap::kMnemonics | zwdFontBitmap::kShadow);
    // The constructor reports through status, so it is checked before the image is used.
    ASSERT_EQ(status, 0);
    (void)title->SetColors(RGB(255, 255, 255), RGB(0, 0, 0), false);
    title->SetShadow(RGB(0, 0, 0), nullptr, 2, false);
    ASSERT_EQ(root->AddChild(new TextItem(std::move(title)), true), 0);
    auto note = std::make_unique<zwdTextImage>(&status, "1998", RECT{110, 70, 180, 100}, font,
                                               DT_LEFT | DT_TOP | DT_SINGLELINE, 0);
    ASSERT_EQ(status, 0);
    (void)note->SetColors(RGB(255, 255, 0), RGB(0, 0, 0), false);
    ASSERT_EQ(root->AddChild(new TextItem(std::move(note)), true), 0);
  }
  void Check(int mode, const char* name) {
    afxWnd host;
    // A popup without a border has a client area as large as the window, so the 200 by 120 root
    // fills the picture exactly.
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Draw", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 120}, nullptr, 0));
    zwdDraw root;
    root.SetRect(RECT{0, 0, 200, 120});
    // The mode is the only difference between the two tests in how the tree is painted; the tree
    // itself is the same.
    root.SetOffscreenMode(mode);
    Build(&root);
    // With the whole client area invalid, even a paint limited to the update region covers every
    // pixel.
    InvalidateRect(host.GetSafeHwnd(), nullptr, TRUE);
    root.Paint(host.GetSafeHwnd());
    HBITMAP picture = wgGetWindowSurface(host.GetSafeHwnd());
    ASSERT_NE(picture, nullptr);
    // The picture is saved before the comparison, so it is there to look at when the golden image
    // does not match.
    wgSaveBitmapPng(picture, (std::string(CALVARIN_BUILD_DIR) + "/" + name + ".png").c_str());
    testsupport::ExpectGolden(picture, std::string(CALVARIN_TEST_DATA) + "/toolkit/" + name + ".pgm");
    host.DestroyWindow();
  }
  HFONT font = nullptr;
};

TEST_F(DrawPictureTest, TilesPicturesAndTextsStraightIntoTheWindow) { Check(0, "draw_direct"); }

// This mode has a golden image of its own, so the two ways of painting are not required to match
// each other pixel for pixel.
TEST_F(DrawPictureTest, TheSameTreeThroughACachedDib) { Check(2, "draw_cached"); }

}  // namespace
