/*
 * Converts between form units and 16-bit device coordinates, and works out where a form lies on a
 * page. The setters store an input and call Refresh, which queries the form resolution and lets
 * Recompute derive the scales, inverses, unit factors and offsets that the conversions use.
 * FitToPage sets the resolutions, origin and magnification itself and goes straight to Recompute.
 * A setter called after it queries the resolution anew and resets the point reference.
 */
#include "formlib/zfdPageMapper.h"

#include <algorithm>
#include <cmath>

#include "formlib/zfdSortedEntry.h"

namespace {

// Truncates toward zero and keeps the low 16 bits, as the device
// coordinates are 16-bit.
std::int16_t To16(double v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(std::trunc(v))); }
std::int16_t To16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// form x scale, the multiplication skipped for a scale of exactly 1.0.
std::int32_t Scale(std::int32_t v, double scale) {
  // Truncation is toward zero: 7 at scale 0.5 gives 3, and -7 gives -3.
  return scale == 1.0 ? v : static_cast<std::int32_t>(std::trunc(v * scale));
}

// Line-width factors of the width codes 0-13.
constexpr double kLineFactors[] = {0.2, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

// Splits the place into equal cells along its longer side and centres the largest square in cell
// n, counted from 1. With 3 boxes in a place 100 wide and 20 high, cell 2 runs from 33 to 66 and
// its square from 39 to 59. A number out of range gives an empty rectangle.
zfdRect zfdBoxRect(const zfdRect& place, std::uint16_t boxes, std::uint16_t n) {
  if (n < 1 || n > boxes) return zfdRect{};
  const bool across = place.Width() > place.Height();
  const std::int64_t along = across ? place.Width() : place.Height();
  // Cell n runs from (n - 1) / boxes to n / boxes of the place's length.
  const std::int32_t start = static_cast<std::int32_t>(along * (n - 1) / boxes);
  // The end of cell n is computed like the start of cell n + 1, so rounding leaves no gaps between
  // cells.
  const std::int32_t end = static_cast<std::int32_t>(along * n / boxes);
  zfdRect cell = across ? zfdRect{place.left + start, place.top, place.left + end, place.bottom}
                        : zfdRect{place.left, place.top + start, place.right, place.top + end};
  const std::int32_t side = std::min(cell.Width(), cell.Height());
  const std::int32_t left = cell.left + (cell.Width() - side) / 2;
  const std::int32_t top = cell.top + (cell.Height() - side) / 2;
  return zfdRect{left, top, left + side, top + side};
}

zbsStatus zfdTextDrawing::Check() const {
  if (lineCount == 0 || fonts == nullptr || lengths == nullptr || texts == nullptr) return zbs::kBadArgument;
  // A line may have a null text only when its length is 0.
  for (std::uint16_t i = 0; i < lineCount; ++i)
    if (texts[i] == nullptr && lengths[i] != 0) return zbs::kBadArgument;
  return zbs::kOk;
}

// This body and the drawing bodies after it draw nothing and report that there is no device,
// whatever the arguments.
zbsStatus zfdPageMapper::DrawLineKind0(const zfdRect&, std::uint8_t, std::uint8_t) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawLineKind1(const zfdRect&, std::uint8_t, std::uint8_t) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawLineKind2(const zfdRect&, std::uint8_t, std::uint8_t) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawLineKind3(const zfdRect&, std::uint8_t, std::uint8_t) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawBox(const zfdRect&, std::uint8_t, std::uint8_t) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawBitmap(const zfdRect&, const zfdBitmapDrawing&) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawText(const zfdRect&, const zfdTextDrawing&) { return zfd::kNoDevice; }
zbsStatus zfdPageMapper::DrawField(const zfdRect&, const zfdFieldDrawing&) { return zfd::kNoDevice; }

// Derives the factors from the stored resolutions, origin and magnification. Form resolution 72
// and device resolution 144 give scale 2 and inverse 0.5; magnification 200 turns them into 4 and
// 0.25.
zbsStatus zfdPageMapper::Recompute() {
  const std::uint16_t rx = m_formResX, ry = m_formResY;
  // A zero form resolution cannot serve as a divisor, so the mapping falls back to factors of 1
  // with the origin as offset.
  if (rx == 0 || ry == 0) {
    m_scaleX = m_scaleY = m_inverseX = m_inverseY = m_unitX = m_unitY = 1.0;
    m_deviceOffsetX = m_formOffsetX = m_originX;
    m_deviceOffsetY = m_formOffsetY = m_originY;
    return zfd::kNoDevice;
  }
  if (rx != m_deviceResX || ry != m_deviceResY) {
    m_scaleX = double(m_deviceResX) / rx;
    m_scaleY = double(m_deviceResY) / ry;
    m_inverseX = double(rx) / m_deviceResX;
    m_inverseY = double(ry) / m_deviceResY;
  } else {
    m_scaleX = m_scaleY = m_inverseX = m_inverseY = 1.0;
  }
  // The unit factors serve line widths and ScaleLength, not positions: form resolution 144 over a
  // point reference of 72 gives 2.
  if (rx != 72 || rx != ry) {
    m_unitX = double(rx) / m_pointRefX;
    m_unitY = double(ry) / m_pointRefY;
  } else {
    m_unitX = m_unitY = 1.0;
  }
  if (m_magnification != 100) {
    // A magnification above 100 enlarges: device distances and line
    // thicknesses grow, form distances per device unit shrink.
    const double up = m_magnification / 100.0, down = 100.0 / m_magnification;
    m_scaleX *= up;
    m_scaleY *= up;
    m_inverseX *= down;
    m_inverseY *= down;
    m_unitX *= up;
    m_unitY *= up;
  }
  m_formOffsetX = m_originX;
  m_formOffsetY = m_originY;
  // The device offset is the origin after scaling, because it is subtracted from scaled values;
  // the form offset stays unscaled, because it is added after the inverse.
  m_deviceOffsetX = To16(Scale(m_originX, m_scaleX));
  m_deviceOffsetY = To16(Scale(m_originY, m_scaleY));
  return zbs::kOk;
}

zbsStatus zfdPageMapper::Refresh() {
  m_pointRefX = m_pointRefY = 72;
  std::uint16_t x = 0, y = 0;
  zbsStatus query = GetFormResolution(&x, &y);
  // When the query fails, the previous form resolution stays and the factors are still computed,
  // but the query's status is the one returned.
  if (query == zbs::kOk) {
    m_formResX = x;
    m_formResY = y;
  }
  zbsStatus status = Recompute();
  return query != zbs::kOk ? query : status;
}

zbsStatus zfdPageMapper::SetMagnification(std::uint16_t m) {
  // Recompute divides by the magnification.
  if (m == 0) return zbs::kBadArgument;
  m_magnification = m;
  return Refresh();
}

zbsStatus zfdPageMapper::SetViewExtent(std::int16_t x, std::int16_t y) {
  m_originX = x;
  m_originY = y;
  return Refresh();
}

zbsStatus zfdPageMapper::SetDeviceResolution(std::uint16_t x, std::uint16_t y) {
  // The inverse scales divide by the device resolution.
  if (x == 0 || y == 0) return zbs::kBadArgument;
  m_deviceResX = x;
  m_deviceResY = y;
  return Refresh();
}

// With scale 2, origin 10 and pixel offset 5, x = 30 becomes 60 - 20 - 5 = 35.
void zfdPageMapper::ToDevicePoint(std::int32_t x, std::int32_t y, std::int16_t* dx, std::int16_t* dy) const {
  *dx = To16(Scale(x, m_scaleX) - m_deviceOffsetX - m_pixelX);
  *dy = To16(Scale(y, m_scaleY) - m_deviceOffsetY - m_pixelY);
}

void zfdPageMapper::ToDeviceY(std::int32_t y, std::int16_t* dy) const {
  *dy = To16(Scale(y, m_scaleY) - m_deviceOffsetY - m_pixelY);
}

void zfdPageMapper::ToFormPoint(std::int32_t x, std::int32_t y, std::int16_t* fx, std::int16_t* fy) const {
  *fx = ToFormX(x);
  *fy = ToFormY(y);
}

// Undoes ToDevicePoint in reverse order: with the same numbers, 35 + 5 = 40, halved to 20, plus 10
// gives 30. Truncation can lose a unit at other scales.
std::int16_t zfdPageMapper::ToFormX(std::int32_t x) const { return To16(Scale(x + m_pixelX, m_inverseX) + m_formOffsetX); }
std::int16_t zfdPageMapper::ToFormY(std::int32_t y) const { return To16(Scale(y + m_pixelY, m_inverseY) + m_formOffsetY); }

std::int16_t zfdPageMapper::GetLineWidth(std::uint16_t code, int vertical) const {
  // Codes above 13 count as factor 1. At unit factor 2, code 3 gives 4, while code 0 gives 0.4,
  // truncated to 0 and raised to the minimum of 1.
  const double factor = code < std::size(kLineFactors) ? kLineFactors[code] : 1.0;
  const std::int32_t width = static_cast<std::int32_t>(std::trunc((vertical ? m_unitY : m_unitX) * factor));
  return To16(std::max<std::int32_t>(width, 1));
}

std::int16_t zfdPageMapper::ScaleLength(std::int32_t length) const {
  const std::int32_t scaled = static_cast<std::int32_t>(std::trunc(length * m_unitY));
  return To16(std::max<std::int32_t>(scaled, 1));
}

// Converts a size given at resolution r to the form resolution and magnification: with r = 300 and
// a form resolution of 600, a width of 50 becomes 100. Returns 1 when a factor other than 1 was
// applied, even if truncation left the number as it was.
int zfdPageMapper::AdjustSize(std::uint16_t r, std::int16_t* width, std::int16_t* height) const {
  if (r == 0) return 0;
  if (m_formResX == r && m_formResY == r && m_magnification == 100) return 0;
  double kx = double(m_formResX) / r, ky = double(m_formResY) / r;
  if (m_magnification != 100) {
    kx *= m_magnification / 100.0;
    ky *= m_magnification / 100.0;
  }
  int changed = 0;
  if (kx != 1.0) {
    *width = To16(*width * kx);
    changed = 1;
  }
  if (ky != 1.0) {
    *height = To16(*height * ky);
    changed = 1;
  }
  return changed;
}

void zfdPageMapper::GetPrintableExtent(std::int16_t* width, std::int16_t* height) const {
  std::int16_t x0, y0, x1, y1;
  // Mapping both corners and subtracting makes the offsets cancel out. The printable size is the
  // one FitToPage last stored.
  ToDevicePoint(0, 0, &x0, &y0);
  ToDevicePoint(m_printableWidth, m_printableHeight, &x1, &y1);
  *width = To16(std::int32_t{x1} - x0);
  *height = To16(std::int32_t{y1} - y0);
}

void zfdPageMapper::SetStoredPlacement(std::int16_t originX, std::int16_t originY, std::int16_t magnificationOffset) {
  m_storedOriginX = originX;
  m_storedOriginY = originY;
  // Kept as the difference from 100: 25 makes FitToPage use magnification 125.
  m_storedMagOffset = magnificationOffset;
  m_storedInUse = 1;
  m_savedWord = 0;
}

void zfdPageMapper::ClearStoredPlacement(std::uint16_t* word) {
  // Only the flag is dropped; the stored numbers stay but FitToPage no longer uses them.
  m_storedInUse = 0;
  if (word) *word = m_savedWord;
}

// Measures the extent with the mapping in force on entry, then replaces that mapping. A stored
// placement supplies origin and magnification and ignores the points and alignLeft; otherwise the
// form is placed within the printable area at magnification 100.
zbsStatus zfdPageMapper::FitToPage(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t w,
                                   std::int32_t h, int alignLeft) {
  if (w <= 0 || h <= 0) return zbs::kBadArgument;
  const bool stored = m_storedInUse != 0;
  // 1. The extent and the two points in form units, relative to the mapped
  // corner.
  std::int16_t x0, y0, ew, eh, ax, ay, cx, cy;
  // The mapped corner is subtracted from the other points, so the old origin drops out of the
  // distances.
  ToFormPoint(0, 0, &x0, &y0);
  ToFormPoint(w, h, &ew, &eh);
  ToFormPoint(stored ? 0 : a, stored ? 0 : b, &ax, &ay);
  ToFormPoint(stored ? 0 : c, stored ? 0 : d, &cx, &cy);
  std::int32_t extentW = ew - x0, extentH = eh - y0;
  const std::int32_t pointAX = ax - x0;
  std::int32_t pointCY = cy - y0;

  // 2. The device's page.
  std::int16_t pageW = 0, pageH = 0, printW = 0, printH = 0, offX = 0, offY = 0;
  zbsStatus status = GetPageSize(&pageW, &pageH);
  if (status == zbs::kOk) status = GetPrintableSize(&printW, &printH);
  zbsStatus offsetStatus = status == zbs::kOk ? GetPrintableOffset(&offX, &offY) : status;
  // No member has changed up to here, so a failed query leaves the old mapping intact.
  if (offsetStatus != zbs::kOk) return offsetStatus;
  m_printableWidth = printW;
  m_printableHeight = printH;
  std::int32_t printableH = printH;

  // 3. A third of an inch stays free at the top.
  if (!stored) {
    const std::int32_t t = m_formResY / 3;
    pointCY = std::max(pointCY, t);
    std::int32_t u = 0;
    if (offY < t) {
      u = t - offY;
      printableH -= u;
    }
    // The same margin is kept at the bottom. With t = 200, a page height of 6600, offset 50 and
    // printable height 6500, u is 150 and the height first 6350, then cut to 6200, which ends at
    // 6400.
    if (pageH - t < offY + u + printableH) printableH = pageH - t - offY - u;
  }

  // 4. The point reference: the extent in points.
  if (m_formResX != 0 && m_formResY != 0) {
    // Must precede step 6, which overwrites the form resolution. An extent of 1200 at resolution
    // 600 gives 144 points; 0.5 rounds to the nearest.
    m_pointRefX = static_cast<std::uint16_t>(extentW * 72.0 / m_formResX + 0.5);
    m_pointRefY = static_cast<std::uint16_t>(extentH * 72.0 / m_formResY + 0.5);
  }

  // 5. Placement.
  if (stored) {
    m_originX = m_storedOriginX;
    m_originY = m_storedOriginY;
    m_magnification = static_cast<std::uint16_t>(m_storedMagOffset + 100);
  } else {
    extentW = std::min<std::int32_t>(extentW, printW);
    extentH = std::min<std::int32_t>(extentH, printableH);
    const std::int32_t freeW = std::max<std::int32_t>(printW - extentW, 0);
    const std::int32_t freeH = std::max<std::int32_t>(printableH - extentH, 0);
    std::int32_t shiftY = 0;
    if (offY < pointCY) shiftY = std::min(pointCY - offY, freeH);
    // Shifts count from the printable corner, hence the subtraction of offX. Page width 5100,
    // extent 4200 and offset 100 give 450 - 100 = 350; the next line keeps the shift between 0 and
    // the free width.
    std::int32_t shiftX = alignLeft ? pointAX - offX : (pageW - extentW) / 2 - offX;
    shiftX = std::min(std::max<std::int32_t>(shiftX, 0), freeW);
    // Negative because the mapping subtracts the origin, which moves the form right and down by
    // the shift.
    m_originX = To16(-shiftX);
    m_originY = To16(-shiftY);
    m_magnification = 100;
  }

  // 6. The extent maps onto (w, h) device units.
  m_deviceResX = static_cast<std::uint16_t>(w);
  m_deviceResY = static_cast<std::uint16_t>(h);
  // The extent takes the place of the form resolution, so an extent of 4200 on w = 2100 gives
  // scale 0.5. An extent of 0 or less ends as 0, which Recompute reports as no device.
  m_formResX = static_cast<std::uint16_t>(std::max<std::int32_t>(extentW, 0));
  m_formResY = static_cast<std::uint16_t>(std::max<std::int32_t>(extentH, 0));
  // Refresh would query the form resolution again and reset the point reference, undoing steps 4
  // and 6.
  return Recompute();
}
