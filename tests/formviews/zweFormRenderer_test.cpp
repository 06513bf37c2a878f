// The screen form renderer and device over Form 1040 of the default
// library: the marks beside fields, margins, the measure at another zoom,
// the mapping at the screen's resolution, and check boxes and choice boxes
// drawn with their mark.
#include "formviews/zweFormRenderer.h"

#include <gtest/gtest.h>

#include "formlib/zfdPageMapper.h"
#include "tests/support/formview_fixture.h"
#include "tests/support/picture_compare.h"

namespace formviewtest {
namespace {

TEST(ScreenMarks, TheMarkOfAFieldComesFromItsDrillFlagAndItsAllocationLetter) {
  struct Case {
    std::uint16_t flags;
    char letter;
    std::uint16_t mark;
  } cases[] = {
      {0, 0, 0},           {kZweDrillFlag, 0, 10003}, {0, 'T', 10004},
      {0, 'S', 10005},     {0, 'J', 10006},           {kZweDrillFlag, 'T', 10007},
      {kZweDrillFlag, 'S', 10008}, {kZweDrillFlag | 0x2, 'J', 10009}, {0, 'X', 0},
      {kZweDrillFlag, 'X', 10003},
  };
  for (const Case& c : cases) EXPECT_EQ(zweMarkFor(c.flags, c.letter), c.mark) << c.flags << " " << c.letter;
}

// An allocation that shows or hides its marks and excludes one field.
class FakeAllocation : public zweAllocationSource {
 public:
  bool IsShowingAllocations() override { return showing; }
  bool IsExcluded(ztfForm*, std::uint16_t field) override { return field == 7; }
  std::string AllocationText(ztfForm*, std::uint16_t) override { return "Spouse"; }
  std::uint16_t AllocationCode(ztfForm*, std::uint16_t field) override { return static_cast<std::uint16_t>(field + 100); }
  bool showing = true;
};

class RendererTest : public FormWindowTest {};

TEST_F(RendererTest, TheAllocationTargetChoosesTheLetterOnlyWhileShowingAndForFieldsItKeeps) {
  FakeAllocation allocation;
  zweScreenDevice device(&allocation);
  for (std::uint16_t id = 10003; id <= 10009; ++id) EXPECT_TRUE(device.HasMark(id)) << id;
  EXPECT_EQ(device.ChooseMark(kZweDrillFlag, form, 3), 10008);
  EXPECT_EQ(device.ChooseMark(0, form, 3), 10005);
  EXPECT_EQ(device.ChooseMark(kZweDrillFlag, form, 7), 10003) << "an excluded field shows only its drill mark";
  EXPECT_EQ(device.GetAllocationCode(form, 3), 103);
  allocation.showing = false;
  EXPECT_EQ(device.ChooseMark(0, form, 3), 0);
  zweScreenDevice plain;
  EXPECT_TRUE(plain.HasMark(10003));
  EXPECT_FALSE(plain.HasMark(10004)) << "without an allocation target the allocation marks are not loaded";
  EXPECT_EQ(plain.GetAllocationCode(form, 3), 0);
}

TEST_F(RendererTest, FieldTextsTakeTheColourRuleUnlessTheFixedColourIsOn) {
  zweScreenDevice device;
  struct Case {
    std::uint16_t flags, more;
    COLORREF colour;
  } cases[] = {{0x8, 0, RGB(255, 0, 0)}, {0x2, 0x80, RGB(255, 0, 0)}, {0x20, 0, RGB(0, 128, 0)},
               {0x4, 0, RGB(0, 128, 128)}, {0x10, 0, RGB(128, 0, 128)}, {0x0, 0, RGB(0, 0, 255)},
               {0x2, 0, RGB(0, 0, 0)}};
  for (const Case& c : cases) EXPECT_EQ(device.GetMarkColour(c.flags, c.more), c.colour) << c.flags;
  device.SetFixedColour(true);
  EXPECT_EQ(device.GetMarkColour(0x8, 0), 0x0000FFFFu);
  device.SetFixedColour(false);
  EXPECT_EQ(device.GetMarkColour(0x8, 0), RGB(255, 0, 0));
}

TEST_F(RendererTest, MarginsMoveThePageAndGrowItsSizeAndOtherZoomsLeaveTheMagnification) {
  zbsStatus status = 0;
  zweFormRenderer renderer(&status, form);
  ASSERT_EQ(status, 0);
  HDC dc = ::GetDC(mdi->m_hWnd);
  std::int32_t w0 = 0, h0 = 0, x0 = 0, y0 = 0, fw = 0, fh = 0;
  ASSERT_EQ(renderer.GetPageSizeAt(dc, &w0, &h0), 0);
  // The page is dpi / 100 pixels a layout unit: 850 units at 96 dpi.
  EXPECT_EQ(w0, 850 * 92 / 96);
  ASSERT_EQ(renderer.GetFieldRectAt(2, 0, dc, &x0, &y0, &fw, &fh), 0);
  ASSERT_EQ(renderer.SetMargins(5, 5, 5, 5, dc), 0);
  std::int32_t w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(renderer.GetPageSizeAt(dc, &w, &h), 0);
  EXPECT_EQ(w, w0 + 10);
  EXPECT_EQ(h, h0 + 10);
  ASSERT_EQ(renderer.GetFieldRectAt(2, 0, dc, &x, &y, &fw, &fh), 0);
  EXPECT_EQ(x, x0 + 5);
  EXPECT_EQ(y, y0 + 5);

  std::int32_t w2 = 0, h2 = 0;
  ASSERT_EQ(renderer.MeasureAtZoom(200, dc, &w2, &h2), 0);
  EXPECT_EQ(renderer.GetMagnification(dc), 100) << "measuring keeps the magnification";
  EXPECT_NEAR(w2 - 10, 2 * (w0), 2);
  EXPECT_NEAR(h2 - 10, 2 * (h0), 2);
  EXPECT_EQ(renderer.SetMagnification(0, dc), zbs::kBadArgument);
  EXPECT_EQ(renderer.GetMagnification(dc), 100);

  // A hit in the middle of a field finds it, at any origin.
  ASSERT_EQ(renderer.SetOrigin(-30, -40, dc), 0);
  ASSERT_EQ(renderer.GetFieldRectAt(2, 0, dc, &x, &y, &fw, &fh), 0);
  EXPECT_EQ(x, x0 + 30) << "the origin replaces the margins' shift";
  std::uint16_t field = 0, row = 0;
  ASSERT_EQ(renderer.HitTestAt(x + fw / 2, y + fh / 2, dc, &field, &row), 0);
  EXPECT_EQ(field, 2);
  EXPECT_EQ(renderer.GetDevice()->GetDC(), nullptr) << "each operation gives the DC back";
  ::ReleaseDC(mdi->m_hWnd, dc);
}

// Form 1040's Presidential fund, filing status and exemption lines on the
// screen at 200 per cent with the fund's No, filing status Single and box
// 6a entered: every box shows its edges, and the box chosen an X in the
// colour of an entered value in its middle; the picture looks like its
// reference (drawn to the build tree as formviews_check_boxes.png; after an
// intended change of the look, copy it over
// tests/fixtures/formviews/check_boxes.png).
TEST_F(RendererTest, CheckBoxesAndChoiceBoxesShowAnXInTheBoxChosen) {
  zbsStatus status = 0;
  auto number = [&](const char* name) {
    const std::uint16_t n = form->FindFieldNumber(zbsId8(name), &status);
    EXPECT_EQ(status, 0) << name;
    return n;
  };
  const std::uint16_t fund = number("PECYOU"), spouseFund = number("PECSP"), filing = number("FS"),
                      yourself = number("L6A"), someone = number("CANCLAIM"), spouse = number("L6B");
  ASSERT_EQ(form->StoreValue(fund, "2"), 0);
  ASSERT_EQ(form->StoreValue(filing, "1"), 0);
  ASSERT_EQ(form->StoreValue(yourself, "1"), 0);
  zweFormRenderer renderer(&status, form);
  ASSERT_EQ(status, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_EQ(renderer.SetMagnification(200, dc), 0);
  // The places, each with its boxes and the box chosen.
  struct Place {
    std::uint16_t field, boxes, chosen;
    zfdRect rect;
  };
  Place places[] = {{fund, 2, 2, {}},     {spouseFund, 2, 0, {}}, {filing, 5, 1, {}},
                    {yourself, 1, 1, {}}, {someone, 1, 0, {}},    {spouse, 1, 0, {}}};
  for (Place& p : places) {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(renderer.GetFieldRectAt(p.field, 0, dc, &x, &y, &w, &h), 0);
    p.rect = zfdRect{x, y, x + w, y + h};
  }
  // From a little left of the filing status boxes to the right of the
  // fund's boxes, from above the fund to below box 6b.
  const std::int32_t left = places[2].rect.left - 40, top = places[0].rect.top - 20;
  const std::int32_t width = places[0].rect.right + 40 - left, height = places[5].rect.bottom + 20 - top;
  HBITMAP got = ::CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, got);
  ASSERT_EQ(renderer.SetOrigin(left, top, dc), 0);
  ASSERT_EQ(renderer.DrawRegion(0, 0, width, height, dc), 0);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  for (const Place& p : places) {
    for (std::uint16_t k = 1; k <= p.boxes; ++k) {
      const zfdRect box = zfdBoxRect(p.rect, p.boxes, k);
      SCOPED_TRACE("field " + std::to_string(p.field) + " box " + std::to_string(k));
      const int midX = (box.left + box.right) / 2 - left, midY = (box.top + box.bottom) / 2 - top;
      EXPECT_LT(GetRValue(wgGetBitmapPixel(got, box.left - left, midY)), 96) << "its left edge";
      EXPECT_LT(GetRValue(wgGetBitmapPixel(got, midX, box.bottom - 1 - top)), 96) << "its bottom edge";
      const COLORREF middle = wgGetBitmapPixel(got, midX, midY);
      if (k == p.chosen) {
        EXPECT_LT(GetRValue(middle), 96) << "the X of an entered value";
        EXPECT_GT(GetBValue(middle), 128) << "in blue";
      } else {
        EXPECT_GT(GetRValue(middle), 200) << "an empty box";
      }
    }
  }
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/formviews_check_boxes.png",
                      CALVARIN_TEST_DATA "/formviews/check_boxes.png");
  ::DeleteObject(got);
}

// Values drawn again after a change (the refresh after a recalculation)
// replace what their places showed and leave the page around them: a
// filing status changed from Single to Married filing jointly moves its X
// from box 1 to box 2, and an amount's box keeps all four edges.
TEST_F(RendererTest, ValuesDrawnAgainReplaceTheOldOnesAndKeepTheBoxes) {
  zbsStatus status = 0;
  const std::uint16_t filing = form->FindFieldNumber(zbsId8("FS"), &status);
  const std::uint16_t wages = form->FindFieldNumber(zbsId8("L7"), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(form->StoreValue(filing, "1"), 0);
  ASSERT_EQ(form->StoreValue(wages, "45000"), 0);
  zweFormRenderer renderer(&status, form);
  ASSERT_EQ(status, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_EQ(renderer.SetMagnification(200, dc), 0);
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(renderer.GetPageSizeAt(dc, &w, &h), 0);
  HBITMAP page = ::CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, page);
  ASSERT_EQ(renderer.DrawRegion(0, 0, w, h, dc), 0);
  zfdRect boxes[2], amount;
  for (zfdRect* r : {&boxes[0], &amount}) {
    std::int32_t x = 0, y = 0, fw = 0, fh = 0;
    ASSERT_EQ(renderer.GetFieldRectAt(r == &amount ? wages : filing, 0, dc, &x, &y, &fw, &fh), 0);
    *r = zfdRect{x, y, x + fw, y + fh};
  }
  const zfdRect place = boxes[0];
  boxes[0] = zfdBoxRect(place, 5, 1);
  boxes[1] = zfdBoxRect(place, 5, 2);
  auto middle = [&](const zfdRect& r) {
    return GetRValue(wgGetBitmapPixel(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
  };
  // The amount's edges that show (a dark pixel within a pixel of the edge,
  // across its middle), and the pixels of an entered value's blue in a
  // stretch of the box.
  auto dark = [&](std::int32_t x, std::int32_t y) { return GetRValue(wgGetBitmapPixel(page, x, y)) < 128; };
  auto edges = [&]() {
    const std::int32_t midX = (amount.left + amount.right) / 2, midY = (amount.top + amount.bottom) / 2;
    int shown = 0;
    for (int edge = 0; edge < 4; ++edge) {
      bool found = false;
      for (int d = -1; d <= 1; ++d) {
        const std::int32_t x = edge == 0 ? amount.left + d : edge == 1 ? amount.right - 1 + d : midX;
        const std::int32_t y = edge == 2 ? amount.top + d : edge == 3 ? amount.bottom - 1 + d : midY;
        found = found || dark(x, y);
      }
      shown += found ? 1 : 0;
    }
    return shown;
  };
  auto blue = [&](std::int32_t from, std::int32_t to) {
    int count = 0;
    for (std::int32_t x = from; x < to; ++x) {
      for (std::int32_t y = amount.top + 2; y < amount.bottom - 2; ++y) {
        const COLORREF c = wgGetBitmapPixel(page, x, y);
        count += GetBValue(c) > 128 && GetRValue(c) < 128 ? 1 : 0;
      }
    }
    return count;
  };
  EXPECT_EQ(edges(), 4);
  EXPECT_LT(middle(boxes[0]), 96);
  EXPECT_GT(middle(boxes[1]), 200);
  // "45,000" ends at the right of the box; a "5" takes its last digit's place.
  const std::int32_t from = amount.right - 50, to = amount.right - 20;
  EXPECT_GT(blue(from, to), 0) << "45,000";

  ASSERT_EQ(form->StoreValue(filing, "2"), 0);
  ASSERT_EQ(form->StoreValue(wages, "5"), 0);
  ASSERT_EQ(renderer.RedrawValues(0, 0, w, h, dc), 0);
  EXPECT_GT(middle(boxes[0]), 200) << "box 1 emptied";
  EXPECT_LT(middle(boxes[1]), 96) << "box 2 checked";
  EXPECT_EQ(edges(), 4) << "the amount's box keeps its edges";
  EXPECT_EQ(blue(from, to), 0) << "nothing is left of 45,000";
  EXPECT_GT(blue(to, amount.right), 0) << "5";
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(page);
}

// A figure redrawn shorter leaves nothing of the longer one: line 7 at
// 12,345 redrawn as 45 the way a form window refreshes its values after a
// calculation looks as line 7 drawn afresh with 45, at every zoom. The
// comma's tail reached onto the box's bottom edge, and at large zooms the
// erase took the inner half of the box's edges. A picture that differs is
// left in the build tree as formviews_shorter_ZOOM.png (beside
// formviews_fresh_ZOOM.png).
TEST_F(RendererTest, AShorterFigureLeavesNothingOfTheLongerOne) {
  zbsStatus status = 0;
  const std::uint16_t wages = form->FindFieldNumber(zbsId8("L7"), &status);
  ASSERT_EQ(status, 0);
  for (const std::uint16_t zoom : {60, 75, 100, 125, 140, 150, 200, 300}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    zweFormRenderer renderer(&status, form);
    ASSERT_EQ(status, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ASSERT_EQ(renderer.SetMagnification(zoom, dc), 0);
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(renderer.GetFieldRectAt(wages, 0, dc, &x, &y, &w, &h), 0);
    // The field with some of the page around it.
    const std::int32_t margin = 12, width = w + 2 * margin, height = h + 2 * margin;
    ASSERT_EQ(renderer.SetOrigin(x - margin, y - margin, dc), 0);
    auto draw = [&](HBITMAP into, bool valuesOnly) {
      HGDIOBJ old = ::SelectObject(dc, into);
      const zbsStatus drawn = valuesOnly ? renderer.RedrawValues(0, 0, width, height, dc)
                                         : renderer.DrawRegion(0, 0, width, height, dc);
      ::SelectObject(dc, old);
      return drawn;
    };
    HBITMAP redrawn = ::CreateBitmap(width, height, 1, 32, nullptr);
    HBITMAP fresh = ::CreateBitmap(width, height, 1, 32, nullptr);
    ASSERT_EQ(form->StoreValue(wages, "12345"), 0);
    ASSERT_EQ(draw(redrawn, false), 0);
    ASSERT_EQ(form->StoreValue(wages, "45"), 0);
    ASSERT_EQ(draw(redrawn, true), 0);
    ASSERT_EQ(draw(fresh, false), 0);
    const int different = DifferentPixels(redrawn, fresh, 48);
    EXPECT_EQ(different, 0);
    if (different != 0) {
      const std::string suffix = std::to_string(zoom) + ".png";
      (void)wgSaveBitmapPng(redrawn, (CALVARIN_BUILD_DIR "/formviews_shorter_" + suffix).c_str());
      (void)wgSaveBitmapPng(fresh, (CALVARIN_BUILD_DIR "/formviews_fresh_" + suffix).c_str());
    }
    ::DeleteObject(redrawn);
    ::DeleteObject(fresh);
    ::DeleteDC(dc);
  }
}

}  // namespace
}  // namespace formviewtest
