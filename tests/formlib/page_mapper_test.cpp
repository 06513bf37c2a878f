// The page mapper over a device whose page queries a test sets: scales,
// units and offsets after each setter, mapping both ways, line widths, and
// fitting a form onto a printer page.
#include <gtest/gtest.h>

#include <vector>

#include "formlib/zfdPageMapper.h"

namespace {

class TestDevice : public zfdPageMapper {
 public:
  zbsStatus GetFormResolution(std::uint16_t* x, std::uint16_t* y) override {
    if (!attached) return zfd::kNoDevice;
    *x = formX;
    *y = formY;
    return 0;
  }
  zbsStatus GetPageSize(std::int16_t* w, std::int16_t* h) override { return Give(pageW, pageH, w, h); }
  zbsStatus GetPrintableSize(std::int16_t* w, std::int16_t* h) override { return Give(printW, printH, w, h); }
  zbsStatus GetPrintableOffset(std::int16_t* x, std::int16_t* y) override { return Give(offX, offY, x, y); }

  bool attached = true;
  std::uint16_t formX = 300, formY = 300;
  std::int16_t pageW = 2550, pageH = 3300, printW = 2400, printH = 3200, offX = 75, offY = 50;

 private:
  zbsStatus Give(std::int16_t a, std::int16_t b, std::int16_t* x, std::int16_t* y) const {
    if (!attached) return zfd::kNoDevice;
    *x = a;
    *y = b;
    return 0;
  }
};

TEST(PageMapper, ScalesAndUnitsFollowResolutionsAndMagnification) {
  struct Case {
    std::uint16_t form, device, magnification;
    double scale, inverse, unit;
    std::int16_t x, y;  // the device point of the form point (300, 600)
  };
  const Case cases[] = {
      {300, 96, 100, 0.32, 3.125, 300.0 / 72, 96, 192},
      // A magnification of 200 doubles device distances and line widths.
      {300, 96, 200, 0.64, 1.5625, 300.0 / 72 * 2, 192, 384},
      {72, 72, 100, 1.0, 1.0, 1.0, 300, 600},
      {300, 300, 50, 0.5, 2.0, 300.0 / 72 / 2, 150, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form * 1000 + c.magnification);
    TestDevice device;
    device.formX = device.formY = c.form;
    ASSERT_EQ(device.SetDeviceResolution(c.device, c.device), 0);
    ASSERT_EQ(device.SetMagnification(c.magnification), 0);
    EXPECT_DOUBLE_EQ(device.GetScaleX(), c.scale);
    EXPECT_DOUBLE_EQ(device.GetScaleY(), c.scale);
    EXPECT_DOUBLE_EQ(device.GetInverseX(), c.inverse);
    EXPECT_DOUBLE_EQ(device.GetUnitX(), c.unit);
    EXPECT_DOUBLE_EQ(device.GetUnitY(), c.unit);
    std::int16_t x, y;
    device.ToDevicePoint(300, 600, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    std::int16_t fx, fy;
    device.ToFormPoint(x, y, &fx, &fy);
    EXPECT_EQ(fx, 300);
    EXPECT_EQ(fy, 600);
  }
}

TEST(PageMapper, OriginShiftsBothWays) {
  TestDevice device;
  device.formX = device.formY = 72;
  ASSERT_EQ(device.SetDeviceResolution(72, 72), 0);
  ASSERT_EQ(device.SetViewExtent(10, 20), 0);
  std::int16_t x, y, ox, oy;
  device.GetOrigin(&ox, &oy);
  EXPECT_EQ(ox, 10);
  EXPECT_EQ(oy, 20);
  // Scales of 1.0: the origin alone moves the points.
  device.ToDevicePoint(100, 100, &x, &y);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 80);
  device.ToDeviceY(20, &y);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(device.ToFormX(90), 100);
  EXPECT_EQ(device.ToFormY(80), 100);

  // At a scale of 2 the origin is scaled too.
  ASSERT_EQ(device.SetDeviceResolution(144, 144), 0);
  device.ToDevicePoint(100, 100, &x, &y);
  EXPECT_EQ(x, 180);
  EXPECT_EQ(y, 160);
  EXPECT_EQ(device.ToFormX(180), 100);
}

TEST(PageMapper, CharacterGridAndLineWidths) {
  TestDevice device;
  // Ten columns and six lines per inch.
  ASSERT_EQ(device.SetDeviceResolution(10, 6), 0);
  std::int16_t x, y;
  device.ToDevicePoint(300, 300, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 6);

  // Units of 300 / 72 per point: code 0 gives 0.83 (raised to 1), code 2
  // one unit, code 13 twelve units; codes beyond the table one unit.
  EXPECT_EQ(device.GetLineWidth(0, 0), 1);
  EXPECT_EQ(device.GetLineWidth(1, 1), 2);
  EXPECT_EQ(device.GetLineWidth(2, 0), 4);
  EXPECT_EQ(device.GetLineWidth(13, 1), 50);
  EXPECT_EQ(device.GetLineWidth(99, 0), 4);
  EXPECT_EQ(device.ScaleLength(3), 12);
  EXPECT_EQ(device.ScaleLength(0), 1);

  TestDevice plain;
  plain.formX = plain.formY = 72;
  ASSERT_EQ(plain.SetMagnification(100), 0);
  EXPECT_DOUBLE_EQ(plain.GetUnitX(), 1.0);
  EXPECT_EQ(plain.GetLineWidth(0, 0), 1);  // 0.2 truncates to 0
  EXPECT_EQ(plain.GetLineWidth(5, 0), 4);
}

TEST(PageMapper, RefusedSettingsAndMissingDevice) {
  TestDevice device;
  EXPECT_EQ(device.SetMagnification(0), zbs::kBadArgument);
  EXPECT_EQ(device.SetDeviceResolution(0, 5), zbs::kBadArgument);
  EXPECT_EQ(device.SetDeviceResolution(5, 0), zbs::kBadArgument);
  EXPECT_EQ(device.GetMagnification(), 100);

  // A form resolution of 0 leaves every scale at 1.0 and maps by the origin.
  device.formX = 0;
  EXPECT_EQ(device.SetViewExtent(5, 7), zfd::kNoDevice);
  EXPECT_DOUBLE_EQ(device.GetScaleX(), 1.0);
  EXPECT_DOUBLE_EQ(device.GetUnitY(), 1.0);
  std::int16_t x, y;
  device.ToDevicePoint(50, 50, &x, &y);
  EXPECT_EQ(x, 45);
  EXPECT_EQ(y, 43);

  device.attached = false;
  EXPECT_EQ(device.SetDeviceResolution(96, 96), zfd::kNoDevice);
  EXPECT_EQ(device.FitToPage(0, 0, 0, 0, 100, 100, 0), zfd::kNoDevice);

  // The base draws nothing.
  EXPECT_EQ(device.DrawBox(zfdRect{}, 0, 0), zfd::kNoDevice);
  EXPECT_TRUE(zfdIsDrawn(0));
  EXPECT_TRUE(zfdIsDrawn(zfd::kTextFitted));
  EXPECT_TRUE(zfdIsDrawn(zfd::kTextTooWide));
  EXPECT_FALSE(zfdIsDrawn(zfd::kNoDevice));
}

TEST(PageMapper, AdjustSizeAndPrintableExtent) {
  TestDevice device;
  ASSERT_EQ(device.SetDeviceResolution(300, 300), 0);
  std::int16_t w = 10, h = 20;
  EXPECT_EQ(device.AdjustSize(300, &w, &h), 0);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(device.AdjustSize(100, &w, &h), 1);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 60);
  ASSERT_EQ(device.SetMagnification(50), 0);
  w = 10, h = 20;
  EXPECT_EQ(device.AdjustSize(300, &w, &h), 1);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 10);
}

TEST(PageMapper, FitToPageCentresBelowTheTopMargin) {
  TestDevice device;
  ASSERT_EQ(device.SetDeviceResolution(300, 300), 0);
  // A 2000 x 2600 form on a 2550 x 3300 page printable from (75, 50): a
  // third of an inch (100) stays free at the top, so the form moves down by
  // 50; centred, it moves right by (2550 - 2000) / 2 - 75 = 200.
  ASSERT_EQ(device.FitToPage(0, 0, 0, 0, 2000, 2600, 0), 0);
  EXPECT_EQ(device.GetPrintableWidth(), 2400);
  EXPECT_EQ(device.GetPrintableHeight(), 3200);
  EXPECT_EQ(device.GetFormResolutionX(), 2000);
  EXPECT_EQ(device.GetFormResolutionY(), 2600);
  EXPECT_EQ(device.GetPointReferenceX(), 480);  // 2000 x 72 / 300 + 0.5
  EXPECT_EQ(device.GetPointReferenceY(), 624);
  EXPECT_EQ(device.GetMagnification(), 100);
  std::int16_t x, y;
  device.ToDevicePoint(0, 0, &x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 50);

  // Aligned left, the point (300, 0) stays clear of the printable edge.
  TestDevice left;
  ASSERT_EQ(left.SetDeviceResolution(300, 300), 0);
  ASSERT_EQ(left.FitToPage(300, 0, 0, 0, 2000, 2600, 1), 0);
  left.ToDevicePoint(0, 0, &x, &y);
  EXPECT_EQ(x, 225);

  // A form as wide as the printable area has no room to move across.
  TestDevice wide;
  ASSERT_EQ(wide.SetDeviceResolution(300, 300), 0);
  ASSERT_EQ(wide.FitToPage(0, 0, 0, 0, 2550, 3300, 0), 0);
  wide.ToDevicePoint(0, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(wide.GetFormResolutionX(), 2400);
  EXPECT_EQ(wide.GetFormResolutionY(), 3100);

  EXPECT_EQ(wide.FitToPage(0, 0, 0, 0, 0, 100, 0), zbs::kBadArgument);
}

TEST(PageMapper, StoredPlacementReplacesTheFit) {
  TestDevice device;
  ASSERT_EQ(device.SetDeviceResolution(300, 300), 0);
  device.SetStoredPlacement(-10, -20, 50);
  EXPECT_TRUE(device.HasStoredPlacement());
  ASSERT_EQ(device.FitToPage(700, 700, 700, 700, 2000, 2600, 1), 0);
  EXPECT_EQ(device.GetMagnification(), 150);
  std::int16_t x, y;
  device.ToDevicePoint(0, 0, &x, &y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 30);
  std::uint16_t word = 7;
  device.ClearStoredPlacement(&word);
  EXPECT_EQ(word, 0);
  EXPECT_FALSE(device.HasStoredPlacement());
}

// The boxes of a check-box or choice place: equal cells across a place
// wider than high (else down), each box the largest square centred in its
// cell; nothing for a box number outside the row.
TEST(PageMapper, BoxesOfAPlaceAreSquaresCentredInEqualCells) {
  struct Case {
    zfdRect place;
    std::uint16_t boxes, n;
    zfdRect box;
  };
  const Case cases[] = {
      {{10, 20, 20, 30}, 1, 1, {10, 20, 20, 30}},       // a check box is its place
      {{0, 0, 30, 10}, 1, 1, {10, 0, 20, 10}},          // ... or the square in its middle
      {{520, 129, 600, 139}, 2, 1, {535, 129, 545, 139}},  // across: cells of 40
      {{520, 129, 600, 139}, 2, 2, {575, 129, 585, 139}},
      {{104, 4, 114, 79}, 5, 1, {104, 6, 114, 16}},      // down: cells of 15
      {{104, 4, 114, 79}, 5, 5, {104, 66, 114, 76}},
      {{0, 0, 10, 10}, 3, 2, {3, 3, 6, 6}},              // down when square: cells of 3 or 4
      {{0, 0, 100, 10}, 2, 0, {}},
      {{0, 0, 100, 10}, 2, 3, {}},
  };
  for (const Case& c : cases) {
    const zfdRect got = zfdBoxRect(c.place, c.boxes, c.n);
    EXPECT_EQ(std::vector<std::int32_t>({got.left, got.top, got.right, got.bottom}),
              std::vector<std::int32_t>({c.box.left, c.box.top, c.box.right, c.box.bottom}))
        << c.place.left << "," << c.place.top << " box " << c.n << " of " << c.boxes;
  }
}

}  // namespace
