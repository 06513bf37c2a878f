/*
 * Checks the rectangle arithmetic behind clipped drawing, then the contexts that use it. Rectangle
 * lists feed SubtractRects, the walkers and the areas of FillSolid; the contexts draw fills and
 * resource images on a DIB or a DC, and the tests read the pixels back as colour cube indices or
 * RGB values. The images come from the test module through resource keys, so SetUp stops a test
 * when the module is missing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/afxWinApp.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdDrawContext.h"
#include "toolkit/zwdShared.h"

namespace {

using toolkittest::CubeIndex;

std::vector<RECT> Rects(const zwdRectList& list) { return list.Rects(); }
// Uses EXPECT because an ASSERT returns without a value and so does not compile in a function that
// has to return one.
zwdRectList List(std::initializer_list<RECT> rects) {
  zwdRectList list;
  for (const RECT& r : rects) EXPECT_EQ(list.Add(r), 0);
  return list;
}

class DrawContextTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_NE(Module(), nullptr);
  }
};

// A hole leaves up to four pieces in a fixed order: the full-width band above, the parts to its
// left and right, and the band below. Further rectangles cut what is left: after {1, 0, 3, 4}, the
// hole {6, 0, 8, 4} splits {3, 0, 10, 4} into {3, 0, 6, 4} and {8, 0, 10, 4}.
TEST_F(DrawContextTest, SubtractRectsLeavesTheUncoveredBands) {
  struct Case {
    const char* what;
    RECT rect;
    std::vector<RECT> listed;
    std::vector<RECT> expected;
  } cases[] = {
      {"nothing listed", {0, 0, 10, 10}, {}, {{0, 0, 10, 10}}},
      {"covered", {0, 0, 10, 10}, {{-5, -5, 20, 20}}, {}},
      {"hole in the middle", {0, 0, 10, 10}, {{3, 4, 6, 7}},
       {{0, 0, 10, 4}, {0, 4, 3, 7}, {6, 4, 10, 7}, {0, 7, 10, 10}}},
      {"disjoint", {0, 0, 10, 10}, {{20, 20, 30, 30}}, {{0, 0, 10, 10}}},
      {"left strip", {0, 0, 10, 10}, {{0, 0, 4, 10}}, {{4, 0, 10, 10}}},
      {"two holes", {0, 0, 10, 4}, {{1, 0, 3, 4}, {6, 0, 8, 4}}, {{0, 0, 1, 4}, {3, 0, 6, 4}, {8, 0, 10, 4}}},
  };
  for (const Case& c : cases) {
    zwdRectList listed;
    for (const RECT& r : c.listed) ASSERT_EQ(listed.Add(r), 0);
    EXPECT_EQ(Rects(SubtractRects(c.rect, listed)), c.expected) << c.what;
  }
}

TEST_F(DrawContextTest, WalkersYieldThePiecesInsideTheAreas) {
  RECT d, s;
  // The walker does not stretch: the 20 x 20 destination is cut to the source's 10 x 10, and the
  // area starting at x 5 moves the source by the same 5, to 105.
  zwdRectWalker plain(nullptr, RECT{0, 0, 20, 20}, RECT{100, 100, 110, 110}, RECT{5, 0, 50, 50});
  ASSERT_TRUE(plain.Next(&d, &s));
  EXPECT_EQ(d, (RECT{5, 0, 10, 10}));
  EXPECT_EQ(s, (RECT{105, 100, 110, 110}));
  EXPECT_FALSE(plain.Next(&d, &s));

  // An empty list restricts nothing, like a null one, and yields the whole rectangle; a list whose
  // rectangles all miss yields no piece.
  zwdRectList empty;
  zwdRectWalker none(&empty, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, RECT{0, 0, 50, 50});
  EXPECT_TRUE(none.Next(&d, &s));
  EXPECT_FALSE(none.Next(&d, &s));

  zwdRectList missing = List({{30, 30, 40, 40}});
  zwdRectWalker miss(&missing, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, RECT{0, 0, 50, 50});
  EXPECT_FALSE(miss.Next(&d, &s));

  zwdRectList two = List({{0, 0, 4, 10}, {30, 30, 40, 40}, {6, 2, 8, 4}});
  zwdRectWalker walker(&two, RECT{0, 0, 10, 10}, RECT{50, 50, 60, 60}, RECT{0, 0, 50, 50});
  std::vector<RECT> dests, sources;
  while (walker.Next(&d, &s)) dests.push_back(d), sources.push_back(s);
  EXPECT_EQ(dests, (std::vector<RECT>{{0, 0, 4, 10}, {6, 2, 8, 4}}));
  EXPECT_EQ(sources, (std::vector<RECT>{{50, 50, 54, 60}, {56, 52, 58, 54}}));
}

TEST_F(DrawContextTest, TilesStayAlignedToTheirOriginAndInsideTheArea) {
  auto dib = Blank(50, 40);
  // Index 250 cannot be confused with the tile's 0 and 1, so it shows which pixels were left
  // untouched.
  dib->FillRect(RECT{0, 0, 50, 40}, PALETTEINDEX(250));
  zwdDraw item;
  zwdDIBDrawContext context(&item, dib.get(), RECT{0, 0, 50, 40});
  zafResourceKey strip(25805, Module(), 0, nullptr);
  // The tile is the strip's 20 x 10 top-left corner: indices 0 and 1 (and
  // the magenta pixel at its own (0, 0)).
  const RECT area{3, 2, 45, 33};
  ASSERT_EQ(context.TileImage(area, RECT{0, 0, 20, 10}, strip, nullptr, POINT{-5, -4}), 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      POINT p{x, y};
      int expected = 250;
      if (PtInRect(&area, p)) {
        // With the origin at (-5, -4) a tile starts at (15, 6): (15 + 5) % 20 and (6 + 4) % 10 are
        // both 0, the magenta pixel. Elsewhere tx / 10 tells the two cells apart, 0 for the left
        // and 1 for the right.
        int tx = ((x + 5) % 20), ty = ((y + 4) % 10);
        expected = (tx == 0 && ty == 0) ? CubeIndex(255, 0, 255) : tx / 10;
      }
      ASSERT_EQ(*dib->PixelAt(x, y), expected) << x << "," << y;
    }
  EXPECT_NE(zafGetResourceCache().FindUnused(strip), nullptr);  // the reference went back
  EXPECT_EQ(context.TileImage(area, RECT{0, 0, 20, 10}, zafResourceKey(31999, Module(), 0, nullptr), nullptr,
                              POINT{0, 0}),
            zwd::kBadImage);
}

TEST_F(DrawContextTest, DibContextsKeepToClipAndAreasOnly) {
  auto dib = Blank(20, 10);
  zwdDraw item;
  zwdDIBDrawContext context(&item, dib.get(), RECT{2, 0, 18, 10});
  // Neither call narrows a DIB context: (2, 5) lies in the excluded rectangle and outside the new
  // clip, yet it is filled. The clip that counts is the constructor's, x from 2 to 18.
  context.ExcludeRects(List({{0, 0, 20, 10}}));
  context.SetClipRect(RECT{0, 0, 1, 1});
  zwdRectList areas = List({{0, 0, 5, 10}, {15, 0, 20, 5}});
  context.FillSolid(RECT{0, 0, 20, 10}, RGB(255, 0, 0), &areas);
  const int red = CubeIndex(255, 0, 0);
  EXPECT_EQ(*dib->PixelAt(1, 5), 0);   // outside the clip
  EXPECT_EQ(*dib->PixelAt(2, 5), red);
  EXPECT_EQ(*dib->PixelAt(5, 5), 0);   // outside the areas
  EXPECT_EQ(*dib->PixelAt(17, 4), red);
  EXPECT_EQ(*dib->PixelAt(17, 5), 0);
  EXPECT_TRUE(context.IsOffscreen());
  EXPECT_EQ(context.GetExtent().cx, 20);
}

TEST_F(DrawContextTest, DcContextsDrawKeyedResourceImages) {
  toolkittest::Surface surface(30, 20);
  afxDC& dc = surface.dc;
  zwdDraw item;
  zwdDCDrawContext context(&item, &dc, RECT{0, 0, 30, 20});
  context.FillSolid(RECT{0, 0, 30, 20}, RGB(0, 255, 0), nullptr);
  zafResourceKey strip(25805, Module(), 0, nullptr);
  // The strip's first cell at (5, 5): its magenta corner keeps the green.
  EXPECT_TRUE(context.DrawResourceImageTransparent(RECT{5, 5, 15, 15}, RECT{0, 0, 10, 10}, strip, RGB(255, 0, 255)));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 6, 5), RGB(0, 0, 0));  // index 0 of the cube
  EXPECT_EQ(GetPixel(dc, 4, 5), RGB(0, 255, 0));
  EXPECT_TRUE(context.DrawResourceImage(RECT{20, 5, 30, 15}, RECT{10, 0, 20, 10}, strip));
  EXPECT_EQ(GetPixel(dc, 20, 5), RGB(0, 0, 51));  // index 1
  EXPECT_EQ(context.BlitTo(&context), 0);

  zwdDCDrawContext none(&item, nullptr, RECT{0, 0, 30, 20});
  EXPECT_FALSE(none.DrawResourceImage(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, strip));
  EXPECT_EQ(none.BlitTo(&context), zwd::kBadImage);

  // A bitmap DC keeps its bitmap and the shared palette selected.
  zwdBitmapDC memory(8, 4);
  ASSERT_NE(memory.GetSafeHdc(), nullptr);
  ASSERT_TRUE(memory.BlitFrom(&dc, RECT{0, 0, 8, 4}, RECT{18, 4, 26, 8}));
  // Pixel (2, 1) of the copy is (18 + 2, 4 + 1) = (20, 5) of the source, in the index 1 cell drawn
  // above.
  EXPECT_EQ(GetPixel(memory, 2, 1), RGB(0, 0, 51));
  // Escapes reach the system on the bitmap's DC, which offers none.
  afxDC* asDC = &memory;
  const int asked = QUERYESCSUPPORT;
  EXPECT_EQ(asDC->Escape(QUERYESCSUPPORT, sizeof asked, &asked, nullptr), 0);
}

}  // namespace
