// Lines, borders, fills, 3-D frames and the composites made of image-set
// pieces: their placement, how they follow a resize, and the frame
// animation on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/wingdi/wgfont.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdRect.h"

namespace {

using zwdRect::Same;

::testing::AssertionResult IsRect(const RECT& actual, const RECT& expected) {
  if (Same(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.left << ", " << actual.top << ", " << actual.right << ", "
                                       << actual.bottom << ") instead of (" << expected.left << ", " << expected.top
                                       << ", " << expected.right << ", " << expected.bottom << ")";
}

// Only geometry is checked here: nothing is painted, so the items need neither a window nor a
// parent.
TEST(LineTest, LinesRunFromTheirStartWithTheirThickness) {
  struct Case {
    POINT start;
    bool vertical;
    int length, thickness;
    RECT rect;
  };
  // The sign of the length decides which corner the start point is. With a positive length it is
  // the top left, with a negative one the bottom right: -10 with thickness 2 from (20, 5) covers x
  // 10 to 20 and y 3 to 5. Length 0 gives an empty width but keeps the thickness.
  const Case cases[] = {
      {{20, 5}, false, -10, 2, {10, 3, 20, 5}},
      {{20, 5}, false, 10, 2, {20, 5, 30, 7}},
      {{20, 5}, true, 10, 3, {20, 5, 23, 15}},
      {{20, 5}, true, -4, 3, {17, 1, 20, 5}},
      {{0, 0}, false, 0, 1, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    zwdLine line(c.start, c.vertical, c.length);
    line.SetThickness(c.thickness);
    EXPECT_TRUE(IsRect(line.GetRect(), c.rect)) << c.length;
    EXPECT_FALSE(line.IsTransparent());
  }
  zwdBorder border;
  border.SetWidth(3);
  // SetAround takes the inner rectangle and lays the band outside it: 10 - 3 = 7 and 50 + 3 = 53.
  border.SetAround(RECT{10, 10, 50, 30});
  EXPECT_TRUE(IsRect(border.GetRect(), RECT{7, 7, 53, 33}));
  zwd3DFrame frame;
  frame.SetWidth(2);
  // The width set is that of one ring and the frame has two, so 2 becomes 4 and the frame below
  // starts at 10 - 4 = 6.
  EXPECT_EQ(frame.GetWidth(), 4);
  frame.SetAround(RECT{10, 10, 50, 30});
  EXPECT_TRUE(IsRect(frame.GetRect(), RECT{6, 6, 54, 34}));
}

// Gives a test a visible 100 x 60 popup and a draw list of the same size. Both start at (0, 0), so
// an item's rectangle in the root can be read back as window pixels.
class FrameItemTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // The image sets come from this module. A fatal failure in SetUp makes gtest skip the test
    // body, while TearDown still runs.
    ASSERT_NE(Module(), nullptr);
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Frames", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 60}, nullptr, 0));
    root.SetRect(RECT{0, 0, 100, 60});
  }
  void TearDown() override {
    host.DestroyWindow();
    ToolkitTest::TearDown();
  }
  // Only the table varies: 25820 has the pieces the composites need, 25821 is the one the shadow
  // and the panel must refuse.
  zafResourceKey Frames(std::uint32_t table = 25820) { return zafResourceKey(25820, Module(), table, Module()); }
  void PaintAll() {
    // Erasing the whole client area keeps an earlier paint from showing through; pixels that no
    // item covers then read back as white.
    InvalidateRect(host, nullptr, TRUE);
    root.Paint(host);
  }
  COLORREF Pixel(int x, int y) { return wgGetBitmapPixel(wgGetWindowSurface(host), x, y); }

  afxWnd host;
  zwdDraw root;
};

TEST_F(FrameItemTest, BordersAndFramesPaintOnlyTheirBands) {
  auto* border = new zwdBorder;
  border->SetColor(RGB(255, 0, 0));
  border->SetWidth(3);
  // Items made with new go in with true and are not deleted by the test; a local item goes in with
  // false. 0 means the child was added.
  ASSERT_EQ(root.AddChild(border, true), 0);
  border->SetAround(RECT{10, 10, 50, 30});
  auto* raised = new zwd3DFrame;
  ASSERT_EQ(root.AddChild(raised, true), 0);
  raised->SetRaised(true);
  raised->SetAround(RECT{62, 12, 72, 22});  // rings at 60-61 and 72-73
  // The constructor takes the outer rectangle, unlike SetAround: across, the rings lie at 80-81
  // and 88-89, and the inside starts at 82.
  auto* sunken = new zwd3DFrame(RECT{80, 10, 90, 20});
  ASSERT_EQ(root.AddChild(sunken, true), 0);
  PaintAll();
  // The red band covers 7 to 9 and 50 to 52 across, 7 to 9 and 30 to 32 down, so (51, 31) is in
  // its bottom right corner, while (30, 20) is inside and stays unpainted.
  EXPECT_EQ(Pixel(8, 20), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(51, 31), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(30, 20), 0xFFFFFFu);
  // Raised: white then light grey at the top and left, grey then black at
  // the right and bottom; sunken the other way round.
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  for (const Probe& p : std::vector<Probe>{{65, 10, 0xFFFFFF}, {65, 11, 0xC0C0C0}, {73, 15, 0x808080}, {72, 15, 0x000000},
                                           {85, 10, 0x808080}, {85, 11, 0x000000}, {89, 15, 0xFFFFFF}, {88, 15, 0xC0C0C0},
                                           {85, 15, 0xFFFFFF}})
    EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST_F(FrameItemTest, DropShadowsFramePiecesAroundTheirItemAndFollowItsSize) {
  auto* item = new zwdDraw;
  item->SetRect(RECT{10, 10, 50, 30});
  ASSERT_EQ(root.AddChild(item, true), 0);
  zwdDropShadow shadow;
  ASSERT_EQ(root.AddChild(&shadow, false), 0);
  ASSERT_TRUE(shadow.AttachToItem(item, Frames()));
  EXPECT_TRUE(IsRect(shadow.GetRect(), RECT{10, 10, 54, 34}));
  // Pieces are placed relative to the shadow's corner, in the order bottom left, bottom, bottom
  // right, right, top right. The item is 40 x 20 and the shadow adds 4 to the right and below, so
  // it is 44 x 24.
  const RECT placed[5] = {{0, 20, 4, 24}, {4, 20, 40, 24}, {40, 20, 44, 24}, {40, 4, 44, 20}, {40, 0, 44, 4}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsRect(shadow.GetPiece(i)->GetRect(), placed[i])) << i;

  // The item grows by 20 x 10: the corners stay at its corners, the edges stretch.
  shadow.SetRect(RECT{10, 10, 74, 44});
  const RECT grown[5] = {{0, 30, 4, 34}, {4, 30, 60, 34}, {60, 30, 64, 34}, {60, 4, 64, 30}, {60, 0, 64, 4}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsRect(shadow.GetPiece(i)->GetRect(), grown[i])) << i;
  // Reaches the same placement from the item's side: Refit takes its 60 x 30 and adds the 4 again,
  // which gives 64 x 34.
  item->SetRect(RECT{10, 10, 70, 40});
  ASSERT_TRUE(shadow.Refit());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsRect(shadow.GetPiece(i)->GetRect(), grown[i])) << i;

  PaintAll();
  // The points are the shadow's corner plus an offset: x 61 is the second column of the right
  // edge, which spans 60 to 63.
  EXPECT_EQ(Pixel(10 + 61, 10 + 10), 0x828282u) << "the right edge's grey";
  EXPECT_EQ(Pixel(10 + 0, 10 + 31), 0xFFFFFFu) << "the bottom-left corner's transparent half";
  EXPECT_NE(Pixel(10 + 3, 10 + 31), 0xFFFFFFu);

  // A set without the top-right piece gives no shadow at all.
  EXPECT_FALSE(shadow.AttachToItem(item, Frames(25821)));
  // The refused set leaves the rectangle of the last Refit in place.
  EXPECT_TRUE(IsRect(shadow.GetRect(), RECT{10, 10, 74, 44}));
  root.RemoveChild(shadow.GetKey());
}

TEST_F(FrameItemTest, FocusFramesTileAroundTheirItemAndMeetOnlyTheirTiles) {
  auto* item = new zwdDraw;
  item->SetRect(RECT{10, 10, 50, 30});
  ASSERT_EQ(root.AddChild(item, true), 0);
  auto* frame = new zwdFocusFrame(item, Frames());
  ASSERT_EQ(root.AddChild(frame, true), 0);
  EXPECT_TRUE(IsRect(frame->GetRect(), RECT{10, 10, 51, 31}));
  // The order here is top, left, bottom, right, and a tile is one pixel thick. The frame is 41 x
  // 21, one pixel more each way than the item.
  const RECT placed[4] = {{1, 0, 41, 1}, {0, 0, 1, 21}, {1, 20, 41, 21}, {40, 0, 41, 21}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsRect(frame->GetPiece(i)->GetRect(), placed[i])) << i;
  zwdDCDrawContext context(&root, nullptr, RECT{0, 0, 100, 60});
  // The clip is tested against the tiles, not the frame's bounds: this one lies wholly within the
  // bounds and still misses.
  EXPECT_FALSE(frame->IntersectsClip(context, RECT{20, 15, 40, 25}));  // inside
  EXPECT_TRUE(frame->IntersectsClip(context, RECT{5, 15, 12, 25}));    // over the left tile
  frame->SetRect(RECT{10, 10, 61, 41});
  EXPECT_TRUE(IsRect(frame->GetPiece(3)->GetRect(), RECT{50, 0, 51, 31}));
  EXPECT_TRUE(IsRect(frame->GetPiece(2)->GetRect(), RECT{1, 30, 51, 31}));
}

TEST_F(FrameItemTest, PanelsOutlineAndShadowTheirWindow) {
  afxWnd child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{20, 10, 60, 30}, host, 5));
  auto* panel = new zwdPanel;
  ASSERT_EQ(root.AddChild(panel, true), 0);
  ASSERT_TRUE(panel->Setup(child, Frames()));
  // The outline takes one pixel at the left and top, the shadow 4 at the right and bottom: 20 - 1
  // = 19 and 60 + 4 = 64. The parts below are relative to the panel's corner, where the window
  // starts at (1, 1).
  EXPECT_TRUE(IsRect(panel->GetRect(), RECT{19, 9, 64, 34}));
  EXPECT_TRUE(IsRect(panel->GetHorizontalLine().GetRect(), RECT{0, 0, 41, 1}));
  EXPECT_TRUE(IsRect(panel->GetVerticalLine().GetRect(), RECT{0, 0, 1, 21}));
  EXPECT_TRUE(IsRect(panel->GetShadow().GetRect(), RECT{1, 1, 45, 25}));
  // Growing the panel stretches the outline and the shadow with it.
  panel->SetRect(RECT{19, 9, 84, 44});
  // The panel is now 65 x 35; less the shadow's 4 that leaves lines of 61 and 31.
  EXPECT_TRUE(IsRect(panel->GetHorizontalLine().GetRect(), RECT{0, 0, 61, 1}));
  EXPECT_TRUE(IsRect(panel->GetVerticalLine().GetRect(), RECT{0, 0, 1, 31}));
  EXPECT_TRUE(IsRect(panel->GetShadow().GetRect(), RECT{1, 1, 65, 35}));
  EXPECT_TRUE(IsRect(panel->GetShadow().GetPiece(2)->GetRect(), RECT{60, 30, 64, 34}));
  EXPECT_FALSE(zwdPanel().Setup(child, Frames(25821)));
  child.DestroyWindow();
}

TEST_F(FrameItemTest, ShadowLabelsCentreTheirTextByTheMode) {
  std::shared_ptr<wgFontBackend> fonts = wgGetFontBackend();
  // With this backend "Tax" measures 12 x 10, so in the 80 x 30 item it centres at (80 - 12) / 2 =
  // 34 and (30 - 10) / 2 = 10. A direction the mode leaves out starts at 0.
  wgSetFontBackend(wgFixedFontBackend());
  auto* item = new zwdDraw;
  item->SetRect(RECT{10, 10, 90, 40});
  ASSERT_EQ(root.AddChild(item, true), 0);
  zwdTextStyle style;
  style.Enable(false);
  struct Case {
    int mode;
    RECT text;
  };
  for (const Case& c : {Case{zwdShadowLabel::kBoth, {34, 10, 46, 20}}, Case{zwdShadowLabel::kVertical, {0, 10, 12, 20}},
                        Case{zwdShadowLabel::kHorizontal, {34, 0, 46, 10}}}) {
    zwdShadowLabel label;
    ASSERT_TRUE(label.Setup(item, Frames(), "Tax", style, RGB(255, 255, 0), c.mode));
    EXPECT_TRUE(IsRect(label.GetBox().GetText().GetRect(), c.text)) << c.mode;
    EXPECT_TRUE(IsRect(label.GetRect(), RECT{10, 10, 94, 44}));
    // The style passed in was disabled; the label's own is enabled all the same.
    EXPECT_TRUE(label.GetBox().GetStyle().IsEnabled());
    EXPECT_EQ(label.GetBox().GetStyle().GetText(), "Tax");
  }
  wgSetFontBackend(fonts);
}

TEST_F(FrameItemTest, AnAnimationPlaysItsFramesOnTheClockAndEndsOnThePreviousImage) {
  auto* picture = new zwdBitmap(RECT{0, 0, 8, 8}, Frames());
  picture->SetSubImage(5643);
  ASSERT_EQ(root.AddChild(picture, true), 0);
  PaintAll();
  // Fixes the pixel's colour before the run, so that finding it again afterwards shows the old
  // image was painted, not just selected.
  ASSERT_EQ(Pixel(1, 1), RGB(0, 102, 204));

  zwdFrameAnimation animation(host, RECT{0, 0, 8, 8}, picture, 5610);
  EXPECT_EQ(animation.GetFrameCount(), 6);
  DWORD start = GetTickCount();
  EXPECT_EQ(animation.Run(false), 6);
  // Six frames take 300 milliseconds, 50 a frame. The fake clock makes an exact comparison
  // possible.
  EXPECT_EQ(GetTickCount() - start, 300u);
  EXPECT_EQ(picture->GetSubImage(), 5643u);
  EXPECT_EQ(Pixel(1, 1), RGB(0, 102, 204));

  start = GetTickCount();
  EXPECT_EQ(animation.Run(true), 6);
  EXPECT_EQ(GetTickCount() - start, 300u);
  zwdFrameAnimation none(host, RECT{0, 0, 8, 8}, picture, 5611);
  EXPECT_EQ(none.Run(false), 0);
}

}  // namespace
