/*
 * Drives trees of draw items through anchored layout, coordinate conversion, painting with and
 * without offscreen images, uncovered areas, text parsing and trace output. The Recorded items log
 * their name when drawn, so a test reads the log to see what was drawn and in what order, and the
 * pixels to see what reached the surface. An empty log beside the right pixels means that a kept
 * image was copied. PaintAll clears the log first; a test that calls DrawInto itself has to do the
 * same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afxWinApp.h"
#include "platform/wincore/wincore.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/status.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdShared.h"

namespace {

// An item that fills its rectangle with a colour and records its Draw calls.
class Recorded : public zwdDraw {
 public:
  Recorded(std::vector<std::string>* log, std::string name, RECT rect, COLORREF colour)
      : m_log(log), m_name(std::move(name)), m_colour(colour) {
    SetRect(rect);
  }
  // The rectangle is in the parent's coordinates and has to be converted to the context's before
  // filling. The children are drawn by the tree after this call, which is why the logs read parent
  // first: "group", then "leaf".
  void Draw(zwdDrawContext& context) override {
    m_log->push_back(m_name);
    context.FillSolid(ToContextCoords(context, GetRect()), m_colour, nullptr);
  }

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  COLORREF m_colour;
};

class DrawListTest : public toolkittest::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    root.SetRect(RECT{0, 0, 120, 80});
  }
  Recorded* Add(zwdDraw* parent, const char* name, RECT rect, COLORREF colour) {
    auto* item = new Recorded(&log, name, rect, colour);
    EXPECT_EQ(parent->AddChild(item, true), 0);
    return item;
  }
  void PaintAll() {
    log.clear();
    root.DrawInto(&dc, RECT{0, 0, 120, 80});
  }
  // Declared before root so that it is destroyed after it: the items under root hold a pointer to
  // this log.
  std::vector<std::string> log;
  toolkittest::Surface surface{120, 80};
  afxDC& dc = surface.dc;
  zwdDraw root;
};

// The change in the parent's size is added to the child. Mode 1 moves the far edge alone (60 + 50
// = 110), mode 2 moves both edges (60 + 100 = 160). A shrinking child in mode 1 stops at its near
// edge or at the minimum's far edge; in mode 2 a move past the minimum takes the minimum rectangle
// whole, top and bottom included.
TEST_F(DrawListTest, AnchorsFollowTheParentsSize) {
  zwdDraw* parent = Add(&root, "parent", RECT{0, 0, 100, 100}, 0);
  struct Case {
    const char* what;
    RECT child;
    int horzMode, vertMode;
    RECT min;
    int newWidth;
    RECT expected;
  } cases[] = {
      {"stretch", {10, 10, 60, 60}, 1, 0, {}, 150, {10, 10, 110, 60}},
      {"stretch never inverts", {10, 10, 60, 60}, 1, 0, {}, 30, {10, 10, 10, 60}},
      {"stretch stops at the minimum", {10, 10, 60, 60}, 1, 0, {10, 10, 50, 60}, 30, {10, 10, 50, 60}},
      {"move", {60, 10, 90, 20}, 2, 0, {}, 200, {160, 10, 190, 20}},
      {"move takes the minimum", {60, 10, 90, 20}, 2, 0, {40, 5, 70, 15}, 50, {40, 5, 70, 15}},
      {"both ways", {10, 10, 60, 60}, 1, 2, {}, 150, {10, 60, 110, 110}},
      {"not anchored", {10, 10, 60, 60}, 0, 0, {}, 150, {10, 10, 60, 60}},
  };
  for (const Case& c : cases) {
    parent->SetRect(RECT{0, 0, 100, 100});
    zwdDraw* child = Add(parent, c.what, c.child, 0);
    child->SetMinRect(c.min);
    if (c.horzMode) child->AnchorRightToParent(c.horzMode);
    if (c.vertMode) child->AnchorBottomToParent(c.vertMode);
    // The parent stays square, so its height changes too; the rows without a vertical mode show
    // that the child's top and bottom then stay put.
    parent->SetRect(RECT{0, 0, c.newWidth, c.newWidth});
    EXPECT_EQ(child->GetRect(), c.expected) << c.what;
    parent->RemoveChild(child->GetKey());
  }
  // Moving without resizing leaves the children alone.
  parent->SetRect(RECT{0, 0, 100, 100});
  zwdDraw* child = Add(parent, "still", RECT{10, 10, 60, 60}, 0);
  child->AnchorRightToParent(1);
  parent->SetRect(RECT{5, 5, 105, 105});
  EXPECT_EQ(child->GetRect(), (RECT{10, 10, 60, 60}));
  EXPECT_EQ(parent->GetChildCount(), 1u);
  // Keys that belong to no child are ignored.
  parent->RemoveChild(0);
  parent->RemoveChild(999);
  EXPECT_EQ(parent->GetChildCount(), 1u);
  // The rectangle is read in the space of the child's parent, as the child's own rectangle is: the
  // parent's (5, 5) is added, the child's (10, 10) is not.
  EXPECT_EQ(child->ToRootCoords(RECT{0, 0, 1, 1}), (RECT{5, 5, 6, 6}));
  // An item attached without ownership leaves its parent when it goes.
  {
    zwdDraw attached;
    EXPECT_FALSE(attached.AttachToBufferedParent(parent));  // not buffered
    parent->SetOffscreenMode(2);
    EXPECT_TRUE(attached.AttachToBufferedParent(parent));
    EXPECT_EQ(parent->GetChildCount(), 2u);
  }
  EXPECT_EQ(parent->GetChildCount(), 1u);
  EXPECT_EQ(child->FromRootCoords(RECT{5, 5, 6, 6}), (RECT{0, 0, 1, 1}));
}

TEST_F(DrawListTest, CachedSubtreesAreCopiedUntilSomethingChanges) {
  // A dirty parent redraws all its children; a cache pays off where nothing
  // above it draws: at a window's root.
  for (int depth : {32, 4}) {  // DIB images, then screen bitmaps
    SCOPED_TRACE(depth);
    wgSetScreenColourDepth(depth);
    InitSystemMetrics();
    zwdGetDrawOptions().Reset();
    Recorded cached(&log, "cached", RECT{0, 0, 60, 40}, RGB(0, 0, 255));
    cached.SetOffscreenMode(2);
    Recorded* inner = Add(&cached, "inner", RECT{5, 5, 25, 25}, RGB(255, 0, 0));
    Recorded* leaf = Add(inner, "leaf", RECT{0, 0, 4, 4}, RGB(0, 255, 0));
    log.clear();
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_EQ(log, (std::vector<std::string>{"cached", "inner", "leaf"}));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255));
    ASSERT_NE(cached.GetOffscreenImage(), nullptr);

    // Nothing dirty: one copy of the image, no Draw.
    RECT all{0, 0, 120, 80};
    // Painted black first so that the red and blue below can only come from the kept image; (70,
    // 50) lies outside the 60 x 40 item and stays black.
    dc.FillSolidRect(&all, RGB(0, 0, 0));
    log.clear();
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 70, 50), RGB(0, 0, 0));

    // A dirty descendant redraws the cached item.
    leaf->SetVisible(false);
    log.clear();
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_EQ(log, (std::vector<std::string>{"cached", "inner"}));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    leaf->SetVisible(true);
    log.clear();
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_EQ(log, (std::vector<std::string>{"cached", "inner", "leaf"}));
    // Mode 1 drops its image after each paint (the first one still copies
    // the clean image), so the next paint draws again.
    cached.SetOffscreenMode(1);
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_EQ(cached.GetOffscreenImage(), nullptr);
    log.clear();
    cached.DrawInto(&dc, RECT{0, 0, 120, 80});
    EXPECT_EQ(log, (std::vector<std::string>{"cached", "inner", "leaf"}));
    EXPECT_EQ(cached.GetOffscreenImage(), nullptr);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  }
}

TEST_F(DrawListTest, HiddenSubtreesAreSkippedAndShowingDoesNotInvalidate) {
  Recorded* group = Add(&root, "group", RECT{0, 0, 60, 60}, RGB(0, 255, 0));
  Add(group, "leaf", RECT{0, 0, 10, 10}, RGB(255, 0, 0));
  Add(&root, "other", RECT{70, 0, 100, 30}, RGB(0, 0, 255));
  PaintAll();
  EXPECT_EQ(log, (std::vector<std::string>{"group", "leaf", "other"}));
  group->SetVisible(false);
  PaintAll();
  EXPECT_EQ(log, (std::vector<std::string>{"other"}));

  afxWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 150}, nullptr, 0));
  root.SetOwner(host.GetSafeHwnd());
  // A new visible window starts with its whole area to paint; without this the check that showing
  // adds no update area would fail.
  ValidateRect(host.GetSafeHwnd(), nullptr);
  group->SetVisible(true);
  EXPECT_TRUE(group->IsDirtyTree());
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(host.GetSafeHwnd(), &update, FALSE));
  // Showing marks the items dirty but asks for no paint, so a caller who wants them on the screen
  // has to invalidate them.
  group->Invalidate();
  ASSERT_TRUE(GetUpdateRect(host.GetSafeHwnd(), &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 60, 60}));
  host.DestroyWindow();
}

TEST_F(DrawListTest, PaintsWindowsAroundTheirClipControls) {
  afxWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 120, 80}, nullptr, 0));
  afxWnd control;
  ASSERT_TRUE(control.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, host.GetSafeHwnd(), 5));
  zwdDraw window;
  Recorded* fill = new Recorded(&log, "fill", RECT{0, 0, 120, 80}, RGB(255, 0, 0));
  ASSERT_EQ(window.AddChild(fill, true), 0);
  ASSERT_EQ(window.AddClipControl(5), 0);
  ASSERT_EQ(window.AddClipControl(5), 0);
  InvalidateRect(host.GetSafeHwnd(), nullptr, TRUE);
  window.Paint(host.GetSafeHwnd());
  HBITMAP store = wgGetWindowSurface(host.GetSafeHwnd());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(store, 5, 5), RGB(255, 0, 0));
  // The point lies under the control at {10, 10, 30, 30}, which the fill has to leave alone.
  EXPECT_NE(wgGetBitmapPixel(store, 15, 15), RGB(255, 0, 0));
  EXPECT_EQ(window.GetRect(), (RECT{0, 0, 0, 0}));  // the root's own rectangle is put back

  // Nothing to update: the paint DC is begun and ended, nothing drawn.
  log.clear();
  window.Paint(host.GetSafeHwnd());
  EXPECT_TRUE(log.empty());
  // A redraw of one area outside a paint.
  window.RedrawRect(RECT{40, 40, 50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"fill"}));
  control.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(DrawListTest, UncoveredAreasLeaveOpaqueChildrenOut) {
  Recorded* fill = Add(&root, "fill", RECT{10, 10, 50, 50}, 0);
  Recorded* opaque = Add(fill, "opaque", RECT{10, 0, 20, 40}, 0);
  opaque->SetTransparent(false);
  Add(fill, "clear", RECT{0, 0, 5, 5}, 0);
  zwdDCDrawContext context(&root, &dc, RECT{0, 0, 120, 80});
  EXPECT_FALSE(fill->GetUncoveredRects(context).has_value());
  fill->SetUseUncovered(true);
  auto areas = fill->GetUncoveredRects(context);
  ASSERT_TRUE(areas.has_value());
  // In root coordinates the opaque child is {20, 10, 30, 50}, a cut of full height that splits the
  // fill in two. The child "clear" takes nothing away, being transparent as items are by default,
  // and neither does an opaque child once it is hidden.
  EXPECT_EQ(areas->Rects(), (std::vector<RECT>{{10, 10, 20, 50}, {30, 10, 50, 50}}));
  opaque->SetVisible(false);
  EXPECT_EQ(fill->GetUncoveredRects(context)->Rects(), (std::vector<RECT>{{10, 10, 50, 50}}));
}

// Commas and spaces separate the numbers, in rectangles colons too, and a parsed colour gets the
// high byte 2. A component keeps its low eight bits: 300 is 0x12C and ends as 0x2C, the blue of
// 0x022C140A. With too few numbers the output is left alone, so the 7 remains.
TEST_F(DrawListTest, ColourAndRectangleTexts) {
  struct Case {
    const char* text;
    zbsStatus status;
    COLORREF colour;
  } colours[] = {
      {"255, 0, 0", 0, 0x020000FF}, {"255,0,255", 0, 0x02FF00FF}, {"1,2", zwd::kBadImage, 7},
      {"1,2,", zwd::kBadImage, 7},  {"10 20 300", 0, 0x022C140A},
  };
  for (const Case& c : colours) {
    COLORREF colour = 7;
    EXPECT_EQ(ParseColorText(c.text, &colour), c.status) << c.text;
    EXPECT_EQ(colour, c.colour) << c.text;
  }
  RECT r{1, 1, 1, 1};
  EXPECT_EQ(ParseRectText("0:0:10:20", &r), 0);
  EXPECT_EQ(r, (RECT{0, 0, 10, 20}));
  // Too few numbers change nothing.
  EXPECT_EQ(ParseRectText("5, 6, 7 ", &r), zwd::kBadImage);
  EXPECT_EQ(r, (RECT{0, 0, 10, 20}));
  EXPECT_EQ(ParseRectText("1,2", &r), zwd::kBadImage);
}

TEST_F(DrawListTest, TraceLinesGoToTheDebugOutput) {
  std::vector<std::string> lines;
  wcDebugOutputHook previous = wcSetDebugOutputHook([&](const char* text) { lines.push_back(text); });
  Add(&root, "a", RECT{0, 0, 10, 10}, 0);
  zwdGetDrawOptions().SetTrace(true);
  PaintAll();
  // Trace and hook are put back before the checks: the hook's lambda refers to the local vector,
  // and an ASSERT that returned early would leave it installed after the vector is gone.
  zwdGetDrawOptions().SetTrace(false);
  wcSetDebugOutputHook(previous);
  ASSERT_EQ(lines.size(), 2u);
  // Recorded gives no type name of its own, so its trace line carries that of zwdDraw.
  EXPECT_NE(lines[1].find("DrawType=zwdDraw: ID=1\n"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[0].rfind("Draw time=", 0), 0u);
}

}  // namespace
