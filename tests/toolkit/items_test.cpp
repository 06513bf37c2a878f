// Image, tile and text items of the draw list, painted headless into a
// window and read back pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdRect.h"
#include "toolkit/zwdText.h"

namespace {

using zwdRect::Same;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

class ItemTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
    m_fonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Items", WS_POPUP | WS_VISIBLE, RECT{0, 0, 80, 40}, nullptr, 0));
    root.SetRect(RECT{0, 0, 80, 40});
  }
  void TearDown() override {
    host.DestroyWindow();
    wgSetFontBackend(m_fonts);
    ToolkitTest::TearDown();
  }
  zafResourceKey Frames(std::uint32_t table = 25820) { return zafResourceKey(25820, Module(), table, Module()); }
  zwdBitmap* Picture(std::uint32_t sub, const RECT& rect, int mode = 0) {
    auto* item = new zwdBitmap(rect, Frames());
    item->SetSubImage(sub);
    item->SetStretchMode(mode);
    EXPECT_EQ(root.AddChild(item, true), 0);
    return item;
  }
  void PaintAll() {
    InvalidateRect(host, nullptr, TRUE);
    root.Paint(host);
  }
  // The window's row y from x0 to x1 (exclusive) as 0x00RRGGBB pixels.
  std::vector<COLORREF> Row(int y, int x0, int x1) {
    std::vector<COLORREF> row;
    for (int x = x0; x < x1; ++x) row.push_back(wgGetBitmapPixel(wgGetWindowSurface(host), x, y));
    return row;
  }
  COLORREF Pixel(int x, int y) { return wgGetBitmapPixel(wgGetWindowSurface(host), x, y); }

  afxWnd host;
  zwdDraw root;

 private:
  std::shared_ptr<wgFontBackend> m_fonts;
};

TEST(StretchGridTest, CellsKeepTheCornersAndGrowTheMiddle) {
  struct Case {
    int mode;
    RECT dest, source;
    int count, cell;
    RECT cellSource, cellDest;
  };
  const RECT nine{0, 16, 9, 25}, odd{16, 16, 26, 23};
  const Case cases[] = {
      // One row, one pixel wider: the middle column takes the pixel.
      {1, {0, 0, 10, 9}, nine, 3, 1, {3, 16, 6, 25}, {3, 0, 7, 9}},
      {1, {0, 0, 10, 9}, nine, 3, 2, {6, 16, 9, 25}, {7, 0, 10, 9}},
      // One column, taller.
      {2, {5, 5, 14, 16}, nine, 3, 1, {0, 19, 9, 22}, {5, 8, 14, 13}},
      {2, {5, 5, 14, 16}, nine, 3, 2, {0, 22, 9, 25}, {5, 13, 14, 16}},
      // Both: the middle cell grows both ways, the last corner moves.
      {3, {0, 0, 12, 11}, nine, 9, 4, {3, 19, 6, 22}, {3, 3, 9, 8}},
      {3, {0, 0, 12, 11}, nine, 9, 8, {6, 22, 9, 25}, {9, 8, 12, 11}},
      // A source that does not divide by three: the remainder goes to the middle.
      {3, {0, 0, 12, 9}, odd, 9, 4, {19, 18, 23, 21}, {3, 2, 9, 7}},
      {3, {0, 0, 12, 9}, odd, 9, 8, {23, 21, 26, 23}, {9, 7, 12, 9}},
  };
  for (const Case& c : cases) {
    zwdStretchGrid grid = MakeStretchGrid(c.dest, c.source, c.mode);
    ASSERT_EQ(grid.count, c.count) << c.mode;
    EXPECT_TRUE(Same(grid.source[c.cell], c.cellSource)) << c.mode << " cell " << c.cell;
    EXPECT_TRUE(Same(grid.dest[c.cell], c.cellDest)) << c.mode << " cell " << c.cell;
  }
}

TEST_F(ItemTest, StretchedPicturesRepeatTheirMiddleAndKeepTheirEnds) {
  Picture(5641, RECT{0, 0, 9, 9}, 1);    // exactly as wide: plain
  Picture(5641, RECT{20, 0, 30, 9}, 1);  // one pixel wider
  Picture(5641, RECT{40, 0, 52, 12}, 3);
  Picture(5642, RECT{60, 0, 72, 9}, 3);  // columns 3, 4, 3 and rows 2, 3, 2
  PaintAll();
  std::vector<COLORREF> plain = Row(1, 0, 9);
  EXPECT_EQ(plain, (std::vector<COLORREF>{kRed, kRed, kRed, kGreen, kGreen, kGreen, kBlue, kBlue, kBlue}));
  EXPECT_EQ(Row(1, 20, 30),
            (std::vector<COLORREF>{kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen, kBlue, kBlue, kBlue}));
  // Both ways: row 4 and row 7 lie in the repeated middle row (yellow, cyan, magenta).
  const COLORREF yellow = RGB(255, 255, 0), cyan = RGB(0, 255, 255), magenta = RGB(255, 0, 255);
  for (int y : {4, 7})
    EXPECT_EQ(Row(y, 40, 52), (std::vector<COLORREF>{yellow, yellow, yellow, cyan, cyan, cyan, cyan, cyan, cyan,
                                                       magenta, magenta, magenta}))
        << y;
  EXPECT_EQ(Row(10, 40, 41)[0], RGB(153, 0, 0));  // the last corner moved down by 3
  // The odd picture's middle column is 4 wide in the source, repeated over 6.
  EXPECT_EQ(Row(3, 60, 72), (std::vector<COLORREF>{yellow, yellow, yellow, cyan, cyan, cyan, cyan, cyan, cyan,
                                                     magenta, magenta, magenta}));
}

TEST_F(ItemTest, HitTestsFollowStretchingAndTransparency) {
  zwdBitmap* square = Picture(5643, RECT{0, 0, 8, 8});
  ASSERT_TRUE(square->IsTransparent());
  EXPECT_EQ(square->GetKeyColor(), PALETTERGB(255, 0, 255));
  EXPECT_FALSE(square->HitTest(POINT{2, 4}));  // the magenta pixel
  EXPECT_TRUE(square->HitTest(POINT{3, 4}));
  EXPECT_FALSE(square->HitTest(POINT{8, 0}));
  EXPECT_FALSE(square->HitTest(POINT{-1, 0}));

  // 12 wide over 8: cells 2, 4 and 2; x 6 repeats source x 2, x 11 is source 7.
  zwdBitmap* wide = Picture(5643, RECT{0, 10, 12, 18}, 1);
  EXPECT_FALSE(wide->HitTest(POINT{6, 4}));
  EXPECT_TRUE(wide->HitTest(POINT{7, 4}));
  EXPECT_TRUE(wide->HitTest(POINT{11, 4}));
  EXPECT_FALSE(wide->HitTest(POINT{12, 4}));
  // Taller too (14 over 8).
  zwdBitmap* both = Picture(5643, RECT{20, 10, 32, 24}, 3);
  EXPECT_FALSE(both->HitTest(POINT{6, 8}));  // the middle row repeats: y 8 shows source y 4
  EXPECT_TRUE(both->HitTest(POINT{6, 9}));

  // A picture without a transparent colour hits everywhere in its source.
  zwdBitmap opaque(RECT{0, 0, 8, 8}, zafResourceKey(25805, Module(), 25806, Module()));
  EXPECT_FALSE(opaque.IsTransparent());
  EXPECT_TRUE(opaque.HitTest(POINT{0, 0}));
}

TEST_F(ItemTest, AnEmptyItemTakesTheImagesSizeAndNoImageDrawsNothing) {
  zwdBitmap* whole = Picture(0, RECT{0, 0, 0, 0});
  EXPECT_TRUE(Same(whole->GetSourceRect(), RECT{0, 0, 64, 32}));
  EXPECT_TRUE(Same(whole->GetRect(), RECT{0, 0, 64, 32}));

  auto* none = new zwdBitmap(RECT{70, 0, 80, 10}, zafResourceKey());
  ASSERT_EQ(root.AddChild(none, true), 0);
  PaintAll();
  EXPECT_EQ(Pixel(72, 2), kWhite);
  EXPECT_EQ(Pixel(0, 9), kRed);  // the whole image's first frame
}

TEST_F(ItemTest, TilesFillOnlyAroundTheirOpaqueChildren) {
  auto* tile = new zwdTile;
  tile->SetBitmap(Frames());
  tile->SetSubImage(5641);
  tile->SetRect(RECT{0, 0, 40, 20});
  ASSERT_EQ(root.AddChild(tile, true), 0);
  auto* hole = new zwdDraw;  // opaque, draws nothing itself
  hole->SetRect(RECT{10, 5, 20, 15});
  hole->SetTransparent(false);
  ASSERT_EQ(tile->AddChild(hole, true), 0);
  tile->SetTileOrigin(1, 0);
  PaintAll();
  // Tiles start one pixel right of the corner: x 0 shows the tile's last column.
  EXPECT_EQ(Row(1, 0, 5), (std::vector<COLORREF>{kBlue, kRed, kRed, kRed, kGreen}));
  EXPECT_EQ(Pixel(15, 10), kWhite);
  EXPECT_EQ(Pixel(9, 10), Pixel(9 + 18, 10));  // the pattern goes on around the hole
  EXPECT_NE(Pixel(21, 10), kWhite);
}

// ---- Text items --------------------------------------------------------------------------------------

TEST_F(ItemTest, TextChangesRebuildWhatAMoveReuses) {
  root.SetOffscreenMode(1);
  zwdTextStyle style("Tax", zwdLogFont());
  auto* text = new zwdText(RECT{5, 5, 45, 20}, &style);
  ASSERT_EQ(root.AddChild(text, true), 0);
  PaintAll();
  auto* painter = dynamic_cast<zwdTextImagePainter*>(text->GetPainter());
  ASSERT_NE(painter, nullptr);  // off-screen: the text is rendered into an image
  EXPECT_EQ(painter->GetRenderCount(), 1);
  EXPECT_EQ(Pixel(6, 12), 0x000000u);
  EXPECT_EQ(Pixel(30, 12), kWhite);

  text->SetRect(RECT{25, 5, 65, 20});
  PaintAll();
  EXPECT_EQ(text->GetPainter(), painter);
  EXPECT_EQ(painter->GetRenderCount(), 1);
  EXPECT_EQ(Pixel(26, 12), 0x000000u);

  style.SetText("Due");
  PaintAll();
  EXPECT_EQ(text->GetPainter(), painter);
  EXPECT_EQ(painter->GetRenderCount(), 2);
  EXPECT_FALSE(style.IsChanged());

  style.SetColors(0x020000FF, 0x02FFFFFF);
  PaintAll();
  auto* fresh = dynamic_cast<zwdTextImagePainter*>(text->GetPainter());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetRenderCount(), 1);
  EXPECT_EQ(Pixel(26, 12), kRed);

  // A new size renders anew too.
  text->SetRect(RECT{25, 5, 75, 20});
  EXPECT_EQ(text->GetPainter(), nullptr);
}

TEST_F(ItemTest, TextItemsDrawPlainOnWindowsAndFitTheirStyle) {
  zwdTextStyle style("Ab", zwdLogFont());
  style.SetShadow(0x02808080, 2);
  auto* text = new zwdText(RECT{10, 10, 11, 11}, &style);
  ASSERT_EQ(root.AddChild(text, true), 0);
  SIZE size{};
  EXPECT_TRUE(text->FitToStyle(&size));
  EXPECT_EQ(size.cx, 8 + 2);
  EXPECT_EQ(size.cy, 10 + 2);
  EXPECT_TRUE(Same(text->GetRect(), RECT{10, 10, 20, 22}));
  EXPECT_FALSE(text->UpdateLayout());  // already fitted

  zwdTextStyle plainStyle("x", zwdLogFont());
  plainStyle.SetBackMode(TRANSPARENT);
  auto* plain = new zwdText(RECT{40, 10, 60, 20}, &plainStyle);
  ASSERT_EQ(root.AddChild(plain, true), 0);
  EXPECT_TRUE(plain->IsTransparent());
  PaintAll();
  EXPECT_NE(dynamic_cast<zwdTextImagePainter*>(text->GetPainter()), nullptr);  // a shadow needs the image
  ASSERT_NE(plain->GetPainter(), nullptr);
  EXPECT_EQ(dynamic_cast<zwdTextImagePainter*>(plain->GetPainter()), nullptr);
  EXPECT_EQ(Pixel(41, 15), 0x000000u);
}

// Hands out its pieces in doubled coordinates.
class PieceSource : public zwdTextSource {
 public:
  bool Start(zwdTextStyle& style, const RECT& rect) override {
    area = rect;
    SIZE size{};
    (void)Measure(style, &size);
    next = 0;
    return true;
  }
  bool NextPiece(zwdTextStyle& style, RECT* rect) override {
    if (next >= pieces.size()) return false;
    style.SetText("II");
    *rect = pieces[next++];
    return true;
  }
  void End() override { ++ended; }
  std::vector<RECT> pieces;
  std::size_t next = 0;
  RECT area{};
  int ended = 0;
};

TEST_F(ItemTest, SourcesDrawDoubledOnDIBsAndPlainElsewhere) {
  PieceSource source;
  source.pieces = {RECT{20, 10, 60, 31}};
  ASSERT_EQ(root.AddChild(new zwdFill(RECT{0, 0, 80, 40}), true), 0);
  auto* text = new zwdText(RECT{0, 0, 80, 40}, &source);
  ASSERT_EQ(root.AddChild(text, true), 0);
  root.SetOffscreenMode(1);
  source.Setup(text, RGB(255, 255, 255));
  ASSERT_TRUE(source.IsEnabled());
  EXPECT_EQ(source.ScaleUp(7), 14);
  EXPECT_EQ(source.ScaleDown(7), 3);
  PaintAll();
  EXPECT_TRUE(Same(source.area, RECT{0, 0, 160, 80}));
  EXPECT_EQ(source.ended, 1);
  EXPECT_EQ(text->GetStyle()->GetScale(), 2);
  // The piece shows at half its place: (10, 5) to (30, 16); "II" at the
  // doubled font's cells is 16 wide there.
  EXPECT_NE(Pixel(11, 9), kWhite);
  EXPECT_EQ(Pixel(21, 9), kWhite);
  EXPECT_EQ(Pixel(45, 9), kWhite);

  // Not buffered: no doubling, the piece where it is given.
  PieceSource plain;
  plain.pieces = {RECT{20, 10, 60, 31}};
  zwdDraw other;
  other.SetRect(RECT{0, 0, 80, 40});
  auto* single = new zwdText(RECT{0, 0, 80, 40}, &plain);
  ASSERT_EQ(other.AddChild(single, true), 0);
  plain.Setup(single, RGB(255, 255, 255));
  EXPECT_FALSE(plain.IsEnabled());
  InvalidateRect(host, nullptr, TRUE);
  other.Paint(host);
  EXPECT_TRUE(Same(plain.area, RECT{0, 0, 80, 40}));
  EXPECT_EQ(Pixel(11, 9), kWhite);
  EXPECT_EQ(Pixel(21, 14), 0x000000u);
}

}  // namespace
