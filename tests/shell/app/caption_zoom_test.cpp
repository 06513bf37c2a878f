// The caption zoom: a box that slides from a top corner toward the centre
// and grows until it reaches the window's edge.
#include <gtest/gtest.h>

#include <vector>

#include "shell/app/zafCaptionZoom.h"

namespace {

TEST(CaptionZoom, TheBoxSlidesFromItsCornerToTheCentreAndGrowsToTheEdge) {
  zafZoomMetrics m;
  m.window = RECT{100, 50, 400, 250};  // 300 x 200
  m.captionHeight = 18;
  m.iconWidth = 32;
  m.iconHeight = 32;
  m.frameWidth = 3;
  for (bool fromRight : {false, true}) {
    const std::vector<RECT> steps = zafCaptionZoomSteps(m, fromRight);
    ASSERT_GE(steps.size(), 3u) << fromRight;
    // Start: a fifth of the width, caption + half an icon high, at the top
    // corner.
    const RECT& first = steps.front();
    EXPECT_EQ(first.right - first.left, 60);
    EXPECT_EQ(first.bottom - first.top, 18 + 16);
    EXPECT_EQ(first.top, 50);
    EXPECT_EQ(fromRight ? first.right : first.left, fromRight ? 400 : 100);
    // Sliding: down by half an icon and toward the centre by half an icon
    // and the frame, same width.
    EXPECT_EQ(steps[1].top, 66);
    EXPECT_EQ(steps[1].left, fromRight ? 340 - 19 : 119);
    EXPECT_EQ(steps[1].right - steps[1].left, 60);
    // No box passes the window's left or top edge, and the last one is the
    // widest: growing stops at the edge it reaches first.
    for (const RECT& box : steps) {
      EXPECT_GT(box.left, 100 - 1);
      EXPECT_GE(box.top, 50);
      EXPECT_LE(box.right - box.left, steps.back().right - steps.back().left);
    }
  }
}

TEST(CaptionZoom, AnEmptyOrTinyWindowGivesAFewStepsAndEnds) {
  zafZoomMetrics m;
  m.window = RECT{0, 0, 0, 0};
  EXPECT_TRUE(zafCaptionZoomSteps(m, false).empty());
  m.window = RECT{0, 0, 3, 2};  // no icon, no frame: steps of one pixel
  EXPECT_FALSE(zafCaptionZoomSteps(m, true).empty());
  CaptionZoom(nullptr, RGB(0, 0, 128), RGB(255, 255, 255), false);  // no window: nothing
}

}  // namespace
